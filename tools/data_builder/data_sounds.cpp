// The effect samples: engines, weapons, impacts, explosions, warnings and
// switches, each made here from noise and tones at the rate its row plays.
#include <functional>

#include "source/sound/sound_effects.h"
#include "tools/data_builder/data_audio.h"
#include "tools/data_builder/data_builder.h"

namespace vrel::data_builder {

namespace {

using Maker = std::function<Signal(int32_t rate)>;

// Noise through a low-pass filter, rising in `attack` and dying by e every
// `decay` seconds: the body of every bang, thud and shot.
Signal burst(int32_t rate, double seconds, double cutoff, double attack, double decay,
             uint32_t seed, double q = 0.7) {
  Signal s(samples_of(seconds, rate));
  Noise noise(seed);
  Biquad low(Biquad::LOW_PASS, cutoff, q, rate);
  for (std::size_t i = 0; i < s.size(); ++i) {
    const double t = static_cast<double>(i) / rate;
    // The noise is filtered before it is shaped, so the filter runs on steady noise and the
    // envelope alone decides how the sound starts and dies.
    s[i] = low.step(noise.next()) * envelope(t, 0, attack, decay);
  }
  return s;
}

// A sine whose pitch glides from f0 to f1, shaped by the envelope.
Signal glide(int32_t rate, double seconds, double f0, double f1, double attack, double decay) {
  Signal s(samples_of(seconds, rate));
  double phase = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const double t = static_cast<double>(i) / rate;
    // The phase is summed sample by sample because the pitch moves. Taking the sine of 2 pi f(t) t
    // instead would slide twice as far: a glide from 60 to 32 Hz would end at 60 - 2 * 28 = 4 Hz.
    phase += TWO_PI * (f0 + (f1 - f0) * t / seconds) / rate;
    s[i] = std::sin(phase) * envelope(t, 0, attack, decay);
  }
  return s;
}

// A blast: a broad crack, a roaring body and a long low rumble, all longer
// and lower the bigger it is.
Signal explosion(int32_t rate, double size, uint32_t seed) {
  const double seconds = 0.8 + 2.0 * size;
  // Size 1 gives 2.8 s with the body cut off at 1000 Hz; size 0.25 gives 1.3 s and 625 Hz. The
  // gains of the layers matter only against each other, since add_sound_files sets the final peak.
  Signal s = burst(rate, seconds, 500 + 500 * size, 0.003, 0.15 + 0.35 * size, seed, 0.9);
  add_into(s, burst(rate, 0.3, 6000, 0.0005, 0.04 + 0.03 * size, seed + 1), 0, 0.8);
  // The rumble has the largest gain because a 140 Hz low-pass leaves little of the noise's power.
  // Each noise layer takes its own seed, so the layers do not move together.
  add_into(s, burst(rate, seconds, 140, 0.01, 0.3 + 0.7 * size, seed + 2, 1.5), 0, 2.0);
  // At 0.6 + size seconds the tone stays shorter than the blast's 0.8 + 2 * size, so it ends
  // inside the signal.
  add_into(s, glide(rate, 0.6 + size, 60, 32, 0.004, 0.15 + 0.3 * size), 0, 0.5);
  return s;
}

// Spray over a deeper slap of water, then thirty short chirps of rising pitch scattered through
// the tail.
Signal splash(int32_t rate, double seconds, uint32_t seed) {
  Signal s = burst(rate, seconds, 2500, 0.01, seconds / 4, seed);
  add_into(s, burst(rate, seconds, 400, 0.003, seconds / 6, seed + 1, 2.0), 0, 1.5);
  Noise bubbles(seed + 2);
  for (int i = 0; i < 30; ++i) {
    // Adding 1 makes a draw from -1..1 positive, so with 1.4 s a bubble starts between 0.05 and
    // 1.17 s. Two draws are taken per bubble from one generator; another draw in this loop would
    // move and retune the bubbles after it.
    const double at = 0.05 + (bubbles.next() + 1) * 0.4 * seconds;
    const double f = 500 + (bubbles.next() + 1) * 600;
    add_into(s, glide(rate, 0.04, f, f * 1.6, 0.003, 0.012), samples_of(at, rate), 0.15);
  }
  return s;
}

// Shots every `interval` seconds, each a noise crack over a low punch.
Signal shots(int32_t rate, double seconds, double interval, double punch, double decay,
             uint32_t seed, double crack = 3500) {
  Signal s(samples_of(seconds, rate));
  int n = 0;
  // The bound leaves the last shot at least one `decay` before the end. An interval longer than
  // `seconds` gives a single shot: row 441 asks for 0.5 s at an interval of 1.0.
  for (double at = 0; at < seconds - decay; at += interval, ++n) {
    // Six decays bring the crack down to about 0.25 percent, so its tail ends unheard. The seed
    // moves on with n, so that successive shots do not sound like one repeated recording.
    Signal shot = burst(rate, decay * 6, crack, 0.0008, decay, seed + n);
    add_into(shot, glide(rate, decay * 6, punch * 1.5, punch, 0.001, decay * 1.5), 0, 0.8);
    add_into(s, shot, samples_of(at, rate));
  }
  return s;
}

// A motor: a buzzing tone with its harmonics, rising then settling.
Signal motor(int32_t rate, double seconds, double f0, double f1, uint32_t seed, double hiss = 0.2) {
  Signal s(samples_of(seconds, rate));
  Noise noise(seed);
  Biquad band(Biquad::BAND_PASS, 3000, 1.0, rate);
  double phase = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const double t = static_cast<double>(i) / rate;
    // The pitch reaches f1 after 30 percent of the run and then holds: 110 to 150 Hz over 1.6 s
    // arrives at 0.48 s.
    const double f = f0 + (f1 - f0) * std::min(1.0, t / (seconds * 0.3));
    phase += TWO_PI * f / rate;
    // The harmonics are multiples of one running phase, so they stay locked to the fundamental
    // while it glides.
    const double body = std::sin(phase) + 0.5 * std::sin(2 * phase) + 0.3 * std::sin(3 * phase) +
                        0.15 * std::sin(5 * phase);
    // A 50 ms rise and an 80 ms fall to zero at the end; the motor uses no envelope, so without
    // these it would start and stop with a click.
    const double level = std::min(1.0, t / 0.05) * std::min(1.0, (seconds - t) / 0.08);
    s[i] = (body * 0.4 + band.step(noise.next()) * hiss) * level;
  }
  return s;
}

// A latch or lever: a resonant knock, a low thud and a faint ring. More weight lowers and
// lengthens the knock: weight 0 cuts off at 900 Hz and weight 1 at 500 Hz. Keep the weight below
// 2, where the thud's end pitch, 120 - 60 * weight, reaches zero.
Signal clunk(int32_t rate, double weight, uint32_t seed) {
  Signal s = burst(rate, 0.35, 900 - 400 * weight, 0.001, 0.04 + 0.05 * weight, seed, 3.0);
  add_into(s, glide(rate, 0.3, 180 - 80 * weight, 120 - 60 * weight, 0.001, 0.06), 0, 0.7);
  add_into(s, glide(rate, 0.25, 1450, 1440, 0.001, 0.05), 0, 0.12);  // the ring of metal
  return s;
}

// A launch: one noise through a falling low-pass, with `roar` setting how much of a 700 Hz band is
// laid over it.
Signal rocket(int32_t rate, double seconds, uint32_t seed, double roar) {
  Signal s(samples_of(seconds, rate));
  Noise noise(seed);
  Biquad low(Biquad::LOW_PASS, 3000, 0.7, rate);
  Biquad band(Biquad::BAND_PASS, 700, 1.5, rate);
  for (std::size_t i = 0; i < s.size(); ++i) {
    const double t = static_cast<double>(i) / rate;
    // With a decay of 0.45 of the length, about a tenth of the level is left at the end; fade_ends
    // in add_sound_files takes that down.
    const double e = envelope(t, 0, 0.03, seconds * 0.45);
    // Retuned at every sample, from 4500 Hz at the start to 1500 Hz at the end, so the 3000 Hz
    // given at construction is never heard.
    low.set(Biquad::LOW_PASS, 4500 - 3000 * t / seconds, 0.7, rate);  // going away
    // Drawn once per sample and fed to both filters, so the roar is part of the same noise and not
    // a second source.
    const double n = noise.next();
    s[i] = (low.step(n) + roar * band.step(n)) * e;
  }
  add_into(s, clunk(rate, 0.5, seed + 9), 0, 0.6);  // leaving the rail
  return s;
}

// Two tones alternating, `count` times.
Signal warble(int32_t rate, double f0, double f1, double step, int count, double shape) {
  Signal s(samples_of(step * count, rate));
  double phase = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const double t = static_cast<double>(i) / rate;
    const int k = static_cast<int>(t / step);
    const double local = t - k * step;
    phase += TWO_PI * (k % 2 ? f1 : f0) / rate;
    // `shape` is the part of a step that sounds. With a step of 0.15 s and shape 0.6, the tone
    // lasts 0.09 s; after that the second factor is negative and the max below turns it into
    // silence. The 5 ms ramps also hide the change of pitch when shape is 1.
    const double gate = std::min(1.0, local / 0.005) * std::min(1.0, (step * shape - local) / 0.005);
    s[i] = (std::sin(phase) + 0.3 * std::sin(3 * phase)) * std::max(0.0, gate);
  }
  return s;
}

// Steps alternating between a louder and a softer foot. `metal` from 0 to 1 brightens the tread
// from 700 to 2200 Hz and adds a ring.
Signal footsteps(int32_t rate, double seconds, double interval, double metal, uint32_t seed) {
  Signal s(samples_of(seconds, rate));
  Noise jitter(seed);
  // Stopping 0.2 s early leaves room for the last step: up to 0.05 s of delay and 0.12 s of sound.
  for (int n = 0; n * interval < seconds - 0.2; ++n) {
    Signal step = burst(rate, 0.12, 700 + 1500 * metal, 0.002, 0.02, seed + n, 1.5);
    if (metal > 0) add_into(step, glide(rate, 0.1, 900, 880, 0.001, 0.03), 0, 0.3 * metal);
    // The 0.03 s offset is larger than the 0.02 s jitter, so the first step cannot start before
    // time zero.
    add_into(s, step, samples_of(n * interval + 0.02 * jitter.next() + 0.03, rate), n % 2 ? 0.8 : 1.0);
  }
  return s;
}

// Loops: `period` seconds of sound drawn a little longer and folded.
Signal loop_of(int32_t rate, double period, const std::function<Signal(int32_t, double)>& draw) {
  // The draw function receives period + 0.1, not the period. A repeating pattern must fit the
  // period a whole number of times to keep its beat across the seam: 0.6 s holds six shots of 0.1
  // s, and 1.08 s holds 27 firings at 25 a second and 12 clanks of 0.09 s.
  const Signal longer = draw(rate, period + 0.1);
  return make_loop(longer, samples_of(period, rate));
}

// The rotor: blade slaps over a turbine whine. A whole number of slaps and
// of whine cycles fills the loop, so it repeats seamlessly at any rate.
Signal rotor(int32_t rate) {
  // Counted in samples, not seconds, so the loop is 613 * 18 = 11034 samples at any rate. At 11025
  // Hz that is just over a second.
  const int32_t slap_period = 613, slaps = 18;
  const int32_t length = slap_period * slaps;
  Signal s(length + slap_period);
  // One slap more than the loop holds: the nineteenth starts at sample 11034 and fills the extra
  // stretch that make_loop folds.
  for (int32_t n = 0; n <= slaps; ++n) {
    Signal slap = burst(rate, 0.09, 260, 0.006, 0.018, 40 + n, 2.0);
    add_into(slap, glide(rate, 0.09, 95, 70, 0.004, 0.02), 0, 1.2);
    add_into(s, slap, n * slap_period);
  }
  // At 11025 Hz, 1100 * 11034 / 11025 is 1100.9, rounded to 1101 whole cycles. An unrounded count
  // would break the sine at the seam.
  const double whine_cycles = std::round(1100.0 * length / rate);
  const double whine2_cycles = std::round(2350.0 * length / rate);
  Noise air(7);
  Biquad wash(Biquad::BAND_PASS, 500, 0.6, rate);
  for (int32_t i = 0; i < length + slap_period; ++i) {
    const double whine = std::sin(TWO_PI * whine_cycles * i / length);
    const double whine2 = std::sin(TWO_PI * whine2_cycles * i / length);
    s[i] += 0.05 * whine + 0.025 * whine2 + 0.12 * wash.step(air.next());
  }
  return make_loop(s, length);
}

// Held at a steady level with no envelope, because it is drawn for a loop. The 3100 Hz whine makes
// 3720 whole cycles in the 1.2 s period of row 444.
Signal jet(int32_t rate, double seconds) {
  Signal s(samples_of(seconds, rate));
  Noise noise(11);
  Biquad low(Biquad::LOW_PASS, 1200, 0.7, rate), band(Biquad::BAND_PASS, 2600, 4, rate);
  for (std::size_t i = 0; i < s.size(); ++i) {
    const double n = noise.next();
    s[i] = low.step(n) + 0.3 * band.step(n) + 0.04 * std::sin(TWO_PI * 3100.0 * i / rate);
  }
  return s;
}

// Separate firings over a low rumble, with `clank` as the gain of a track's ticking; 0 leaves the
// ticking out.
Signal diesel(int32_t rate, double seconds, double firing, double clank, uint32_t seed) {
  Signal s(samples_of(seconds, rate));
  // Times come from n / firing and not from a running sum, so rounding errors do not pile up.
  for (int n = 0; n / firing < seconds; ++n) {
    Signal pop = burst(rate, 0.08, 300, 0.002, 0.015, seed + n, 2.5);
    add_into(s, pop, samples_of(n / firing, rate), n % 4 == 0 ? 1.0 : 0.7);
  }
  if (clank > 0) {
    for (int n = 0; n * 0.09 < seconds; ++n)
      add_into(s, glide(rate, 0.05, 1300 + 90 * (n % 3), 1250, 0.001, 0.012), samples_of(n * 0.09, rate), clank);
  }
  // The offset of 99 keeps the rumble's seed clear of the firings' seeds, which run to about 36 in
  // the loops below.
  Noise rumble(seed + 99);
  Biquad low(Biquad::LOW_PASS, 120, 0.7, rate);
  for (double& v : s) v += 0.8 * low.step(rumble.next());
  return s;
}

Signal train(int32_t rate, double seconds) {
  Signal s(samples_of(seconds, rate));
  // Chuffs and rail joints both repeat every second, so the two second loop of row 445 holds each
  // pattern twice.
  for (int n = 0; n * 0.25 < seconds; ++n)  // the chuff, four to a turn of the wheels
    add_into(s, burst(rate, 0.22, 1800, 0.01, 0.06, 300 + n), samples_of(n * 0.25, rate), n % 4 ? 0.6 : 1.0);
  for (int n = 0; n * 1.0 < seconds; ++n) {  // the rail joints
    add_into(s, clunk(rate, 0.8, 400 + n), samples_of(n * 1.0 + 0.1, rate), 0.5);
    add_into(s, clunk(rate, 0.8, 500 + n), samples_of(n * 1.0 + 0.22, rate), 0.45);
  }
  return s;
}

// Twelve clunks trail the blast from 0.02 to 0.79 s, growing heavier (0.3 to 0.85) as they grow
// quieter (0.8 to 0.25).
Signal crash(int32_t rate) {
  Signal s = explosion(rate, 0.8, 900);
  for (int n = 0; n < 12; ++n)  // the airframe breaking up
    add_into(s, clunk(rate, 0.3 + 0.05 * n, 910 + n), samples_of(0.02 + 0.07 * n, rate), 0.8 - 0.05 * n);
  return s;
}

// A strike on plate: a crack and two ringing tones. Weight 0.2 rings from 2020 Hz with a decay of
// 0.08 s, weight 1 from 1300 Hz with 0.16 s.
Signal hit(int32_t rate, double weight, uint32_t seed) {
  Signal s = burst(rate, 0.4, 3000 - 1500 * weight, 0.0005, 0.03 + 0.05 * weight, seed);
  add_into(s, glide(rate, 0.4, 2200 - 900 * weight, 2150 - 900 * weight, 0.0005, 0.06 + 0.1 * weight), 0, 0.5);
  add_into(s, glide(rate, 0.4, 3300 - 1200 * weight, 3290 - 1200 * weight, 0.0005, 0.04), 0, 0.3);
  return s;
}

Signal chime(int32_t rate) {
  Signal s = glide(rate, 0.9, 1318.5, 1318.5, 0.003, 0.25);
  // Starting at 0.3 s and lasting 0.6 s, the lower second tone ends exactly with the first.
  add_into(s, glide(rate, 0.6, 1046.5, 1046.5, 0.003, 0.2), samples_of(0.3, rate), 1.0);
  return s;
}

// `row` indexes the effect table, which supplies the file name, the rate handed to `make` and the
// loop flag.
struct EffectSample {
  int32_t row;
  double level;  // peak, of 1
  Maker make;
};

// Rows 40 to 438 are left to the spoken clips in data_speech.cpp. The seeds are written out here,
// so a sound keeps its noise when rows are added or moved.
std::vector<EffectSample> effect_samples() {
  const auto loop = [](double period, std::function<Signal(int32_t, double)> draw) {
    // Captured by value, since the returned maker is called after this helper's own arguments are
    // gone.
    return [period, draw](int32_t rate) { return loop_of(rate, period, draw); };
  };
  return {
      {0, 0.85, rotor},
      {1, 0.7, [](int32_t r) { Signal s = motor(r, 1.6, 110, 150, 1, 0.1); add_into(s, clunk(r, 0.8, 2), samples_of(1.45, r)); return s; }},
      {2, 0.7, [](int32_t r) { return motor(r, 1.6, 90, 130, 3, 0.35); }},
      {3, 0.7, [](int32_t r) { Signal s = motor(r, 2.4, 130, 90, 4, 0.35); add_into(s, clunk(r, 1.0, 5), samples_of(2.3, r)); return s; }},
      {4, 0.6, [](int32_t r) { return burst(r, 1.2, 600, 0.3, 0.3, 6, 8.0); }},
      {5, 0.6, [](int32_t r) { return clunk(r, 0.6, 7); }},
      {6, 0.7, [](int32_t r) { return clunk(r, 0.75, 8); }},
      {7, 0.8, [](int32_t r) { Signal s = clunk(r, 0.9, 9); add_into(s, clunk(r, 0.8, 10), samples_of(0.12, r), 0.6); return s; }},
      {8, 0.9, [](int32_t r) { Signal s = clunk(r, 1.0, 11); add_into(s, hit(r, 1.0, 12), 0, 0.5); return s; }},
      {9, 0.95, [](int32_t r) { return crash(r); }},
      {10, 0.8, [](int32_t r) { return splash(r, 1.4, 13); }},
      {11, 0.6, [](int32_t r) { return motor(r, 0.7, 220, 260, 14, 0.1); }},
      {12, 0.8, loop(0.36, [](int32_t r, double d) { return shots(r, d, 0.02, 160, 0.006, 15, 5000); })},
      {13, 0.9, loop(0.6, [](int32_t r, double d) { return shots(r, d, 0.1, 90, 0.02, 16); })},
      {14, 0.8, [](int32_t r) { return rocket(r, 1.2, 17, 0.3); }},
      {15, 0.8, [](int32_t r) { return rocket(r, 1.0, 18, 0.5); }},
      {16, 0.85, [](int32_t r) { return rocket(r, 2.0, 19, 0.8); }},
      {17, 0.85, [](int32_t r) { return rocket(r, 1.8, 20, 0.4); }},
      {18, 0.85, [](int32_t r) { return rocket(r, 1.6, 21, 0.6); }},
      {19, 0.7, [](int32_t r) { Signal s = clunk(r, 0.7, 22); add_into(s, clunk(r, 0.4, 23), samples_of(0.08, r), 0.5); return s; }},
      {20, 0.6, [](int32_t r) { return warble(r, 880, 880, 0.15, 6, 0.6); }},
      {21, 0.7, [](int32_t r) { return clunk(r, 0.5, 24); }},
      {22, 0.7, [](int32_t r) { Signal s = clunk(r, 0.5, 25); add_into(s, burst(r, 0.5, 1500, 0.01, 0.1, 26), samples_of(0.05, r), 0.4); return s; }},
      {23, 0.7, [](int32_t r) { return shots(r, 0.9, 0.11, 300, 0.008, 27, 6000); }},
      {24, 0.85, [](int32_t r) { return shots(r, 1.2, 0.16, 110, 0.03, 28); }},
      {25, 0.85, [](int32_t r) { return rocket(r, 2.2, 29, 0.9); }},
      {26, 0.6, [](int32_t r) { return footsteps(r, 1.6, 0.18, 0.0, 30); }},
      {27, 0.6, [](int32_t r) { return footsteps(r, 1.2, 0.22, 1.0, 31); }},
      {28, 0.95, [](int32_t r) { return crash(r); }},
      {29, 0.8, [](int32_t r) { return hit(r, 0.7, 32); }},
      {30, 0.7, [](int32_t r) { return hit(r, 0.2, 33); }},
      {31, 0.95, [](int32_t r) { return explosion(r, 1.0, 34); }},
      {32, 0.95, [](int32_t r) { return explosion(r, 0.75, 35); }},
      {33, 0.9, [](int32_t r) { return explosion(r, 0.5, 36); }},
      {34, 0.85, [](int32_t r) { return explosion(r, 0.25, 37); }},
      {35, 0.9, [](int32_t r) { Signal s = explosion(r, 0.4, 38); add_into(s, splash(r, 1.6, 39), samples_of(0.05, r), 0.8); return s; }},
      {36, 0.6, chime},
      {37, 0.7, [](int32_t r) { return warble(r, 1000, 1400, 0.08, 8, 1.0); }},
      {38, 0.5, [](int32_t r) { Signal s = burst(r, 0.06, 6000, 0.0003, 0.004, 40); add_into(s, glide(r, 0.06, 2400, 2400, 0.0003, 0.006), 0, 0.5); return s; }},
      {39, 0.6, [](int32_t r) { Signal s = burst(r, 0.5, 2200, 0.002, 0.08, 41); add_into(s, clunk(r, 0.2, 42), 0, 0.4); return s; }},
      {439, 0.8, [](int32_t r) { return shots(r, 1.0, 0.1, 200, 0.012, 43, 4000); }},
      {440, 0.8, [](int32_t r) { return shots(r, 0.8, 0.085, 240, 0.01, 44, 4500); }},
      {441, 0.85, [](int32_t r) { Signal s = shots(r, 0.5, 1.0, 70, 0.05, 45, 800); add_into(s, glide(r, 1.4, 1800, 700, 0.3, 2.0), samples_of(0.6, r), 0.15); return s; }},
      {442, 0.95, [](int32_t r) { Signal s = explosion(r, 0.9, 46); add_into(s, explosion(r, 0.3, 47), samples_of(0.9, r), 0.4); return s; }},
      {444, 0.7, loop(1.2, [](int32_t r, double d) { return jet(r, d); })},
      {445, 0.7, loop(2.0, [](int32_t r, double d) { return train(r, d); })},
      {446, 0.75, loop(1.08, [](int32_t r, double d) { return diesel(r, d, 25, 0.25, 48); })},
      {447, 0.7, loop(0.96, [](int32_t r, double d) { return diesel(r, d, 33.333333, 0.0, 49); })},
  };
}

}  // namespace

// Draws each row at its entry's rate, scales it to its peak and converts it to bytes, appending to
// `files` in table order.
void add_sound_files(std::vector<DataFile>& files) {
  for (const EffectSample& e : effect_samples()) {
    const SoundEffectEntry& entry = effect[e.row];
    Signal s = e.make(entry.rate);
    normalise(s, e.level);
    // The entry's flag decides this, not the use of `loop` above, so the two must agree: a faded
    // loop would dip at every repeat.
    if (!entry.loop) fade_ends(s, entry.rate);
    files.push_back({entry.file_name, to_unsigned_8(s, 1000 + e.row)});
  }
}

}  // namespace vrel::data_builder
