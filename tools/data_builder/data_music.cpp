// The title music: an original march in D minor for lead, counter-melody,
// bass, strings and drums, composed here note by note. Four bars of
// introduction, then 24 bars that repeat for as long as the menus stay: the
// file's loop point is where the repeat starts, and the repeating part is
// drawn round a circle, so its end runs into its start without a seam.
#include <array>

#include "source/sound/music.h"
#include "tools/data_builder/data_audio.h"
#include "tools/data_builder/data_builder.h"

namespace vrel::data_builder {

namespace {

constexpr int32_t RATE = TITLE_MUSIC_RATE;
// The loop point is four bars in: one beat is a sixteenth of it.
constexpr int32_t BEAT = TITLE_MUSIC_LOOP_OFFSET / 2 / 16;
constexpr int32_t BAR = 4 * BEAT;
constexpr int32_t INTRO_BARS = 4, BODY_BARS = 24;
static_assert(BEAT * 16 * 2 == TITLE_MUSIC_LOOP_OFFSET);

enum Voice { LEAD, COUNTER, BASS, PAD, KICK, SNARE, HAT };

struct Note {
  Voice voice;
  double beat, length;  // in beats from the start of its part
  int32_t pitch;        // MIDI number
  double velocity;
};

// One cycle of a waveform, read with linear interpolation.
constexpr int32_t TABLE = 2048;
struct WaveTable {
  std::array<double, TABLE + 1> v;
  double at(double phase) const {  // phase in cycles
    const double x = (phase - std::floor(phase)) * TABLE;
    const auto i = static_cast<int32_t>(x);
    return v[i] + (v[i + 1] - v[i]) * (x - i);
  }
};
WaveTable make_table(int harmonics, double power) {
  WaveTable t{};
  for (int32_t i = 0; i <= TABLE; ++i) {
    double s = 0;
    for (int k = 1; k <= harmonics; ++k) {
      const double odd_only = power > 1.5 && k % 2 == 0 ? 0 : 1;
      s += odd_only * std::sin(TWO_PI * k * i / TABLE) / std::pow(k, power);
    }
    t.v[i] = s;
  }
  return t;
}

struct Stereo {
  Signal left, right;
  explicit Stereo(std::size_t n) : left(n), right(n) {}
};

// Sound of one note, added at `start` frames; `wrap` folds it round a
// circle of the buffer's length, otherwise what overhangs is dropped.
class Band {
 public:
  Band() : bright_(make_table(7, 1.0)), soft_(make_table(7, 2.0)), strings_(make_table(9, 1.0)) {}

  void play(const Note& n, Stereo& out, int32_t start, bool wrap) {
    const double f = note_frequency(n.pitch);
    const auto length = static_cast<int32_t>(n.length * BEAT);
    switch (n.voice) {
      case LEAD: {
        double phase = 0;
        voice(out, start, length, wrap, n.velocity, 0.01, 0.09, -0.25, 0, [&](double t) {
          // A vibrato that grows in after the note's start.
          phase += f * (1 + 0.004 * std::min(1.0, t / 0.4) * soft_.at(5.2 * t)) / RATE;
          return bright_.at(phase) * 0.8 + soft_.at(2 * phase) * 0.1;
        });
        break;
      }
      case COUNTER: voice(out, start, length, wrap, n.velocity, 0.02, 0.12, 0.3, 0, [&](double t) {
          return soft_.at(f * t);
        });
        break;
      case BASS: voice(out, start, length, wrap, n.velocity, 0.005, 0.05, 0.0, 2.5, [&](double t) {
          return soft_.at(f * t) + 0.35 * soft_.at(2 * f * t);
        });
        break;
      case PAD:
        for (int side = 0; side < 2; ++side) {
          const double detune = side ? 1.003 : 0.997;
          voice(out, start, length, wrap, n.velocity, 0.35, 0.45, side ? 0.6 : -0.6, 0, [&](double t) {
            return strings_.at(f * detune * t);
          });
        }
        break;
      case KICK: {
        // The pitch falls from 110 Hz to 45 Hz.
        double phase = 0, sweep = 65;
        const double fall = std::exp(-30.0 / RATE);
        voice(out, start, BEAT, wrap, n.velocity, 0.002, 0.05, 0.0, 9, [&](double) {
          phase += (45 + sweep) / RATE;
          sweep *= fall;
          return soft_.at(phase);
        });
        break;
      }
      case SNARE: {
        Noise noise(static_cast<uint32_t>(start));
        Biquad band(Biquad::BAND_PASS, 2500, 0.8, RATE);
        voice(out, start, BEAT / 2, wrap, n.velocity, 0.001, 0.03, 0.15, 22, [&](double t) {
          return band.step(noise.next()) * 1.6 + 0.4 * soft_.at(190 * t);
        });
        break;
      }
      case HAT: {
        Noise noise(static_cast<uint32_t>(start) + 7);
        Biquad high(Biquad::HIGH_PASS, 7000, 0.7, RATE);
        voice(out, start, BEAT / 4, wrap, n.velocity, 0.001, 0.02, 0.35, 60, [&](double) {
          return high.step(noise.next());
        });
        break;
      }
    }
  }

 private:
  // Attack, a gentle fall to a held level, release after `length`; panned
  // from -1 (left) to 1 (right). A plucked or struck voice also dies away by
  // e every 1 / `pluck` seconds.
  template <typename Wave>
  void voice(Stereo& out, int32_t start, int32_t length, bool wrap, double velocity, double attack,
             double release, double pan, double pluck, Wave wave) {
    const auto size = static_cast<int32_t>(out.left.size());
    const int32_t total = length + samples_of(release, RATE);
    const double gain_left = velocity * std::sqrt(0.5 * (1 - pan));
    const double gain_right = velocity * std::sqrt(0.5 * (1 + pan));
    const double swell_fall = std::exp(-3.0 / RATE), pluck_fall = std::exp(-pluck / RATE);
    double swell = 1, struck = 1;
    for (int32_t i = 0; i < total; ++i, swell *= swell_fall, struck *= pluck_fall) {
      int32_t j = start + i;
      if (wrap) j %= size;
      else if (j >= size) break;
      const double t = static_cast<double>(i) / RATE;
      double e = std::min(1.0, t / attack) * (0.75 + 0.25 * swell) * struck;
      if (i >= length) e *= 1.0 - static_cast<double>(i - length) / (total - length);
      const double s = wave(t) * e;
      out.left[j] += s * gain_left;
      out.right[j] += s * gain_right;
    }
  }

  WaveTable bright_, soft_, strings_;
};

// D minor; chords as their three notes from the root.
struct Chord {
  int32_t root, third, fifth;
};
constexpr Chord Dm{50, 53, 57}, Bb{46, 50, 53}, F{53, 57, 60}, C{48, 52, 55}, Gm{43, 46, 50},
    A{45, 49, 52}, Eb{51, 55, 58};

// The theme and its answer: {beat in the bar, length, pitch} by bar.
using Phrase = std::vector<std::vector<std::array<double, 3>>>;
const Phrase theme = {
    {{0, 1, 69}, {1, 1.5, 74}, {2.5, 0.5, 76}, {3, 1, 77}},
    {{0, 2, 74}, {2, 1, 72}, {3, 1, 70}},
    {{0, 3, 69}, {3, 1, 72}},
    {{0, 2, 67}, {2, 1, 64}, {3, 1, 67}},
    {{0, 1, 69}, {1, 1.5, 74}, {2.5, 0.5, 76}, {3, 1, 77}},
    {{0, 2, 79}, {2, 1, 77}, {3, 1, 74}},
    {{0, 1, 74}, {1, 1, 70}, {2, 1, 74}, {3, 1, 79}},
    {{0, 3, 76}, {3, 1, 73}},
};
const Phrase bridge = {
    {{0, 2, 70}, {2, 2, 74}},
    {{0, 2, 69}, {2, 2, 65}},
    {{0, 1, 70}, {1, 1, 72}, {2, 2, 74}},
    {{0, 3, 73}, {3, 1, 69}},
    {{0, 2, 79}, {2, 1, 77}, {3, 1, 74}},
    {{0, 3, 77}, {3, 1, 74}},
    {{0, 2, 75}, {2, 1, 70}, {3, 1, 67}},
    {{0, 4, 69}},
};
const std::vector<Chord> theme_chords = {Dm, Bb, F, C, Dm, Bb, Gm, A};
const std::vector<Chord> bridge_chords = {Gm, Dm, Bb, A, Gm, Dm, Eb, A};

void add_phrase(std::vector<Note>& notes, const Phrase& phrase, int32_t first_bar, Voice voice,
                int32_t shift, double velocity) {
  for (std::size_t bar = 0; bar < phrase.size(); ++bar)
    for (const auto& [beat, length, pitch] : phrase[bar])
      notes.push_back({voice, (first_bar + static_cast<double>(bar)) * 4 + beat, length * 0.95,
                       static_cast<int32_t>(pitch) + shift, velocity});
}

// The counter-melody: chord tones that move against the theme's long notes.
void add_counter(std::vector<Note>& notes, const std::vector<Chord>& chords, int32_t first_bar) {
  for (std::size_t bar = 0; bar < chords.size(); ++bar) {
    const Chord& c = chords[bar];
    const double at = (first_bar + static_cast<double>(bar)) * 4;
    notes.push_back({COUNTER, at, 1.9, c.fifth + 12, 0.35});
    notes.push_back({COUNTER, at + 2, 0.9, c.third + 12, 0.3});
    notes.push_back({COUNTER, at + 3, 0.9, c.root + 12, 0.3});
  }
}

void add_harmony(std::vector<Note>& notes, const std::vector<Chord>& chords, int32_t first_bar,
                 double pad, bool drive) {
  for (std::size_t bar = 0; bar < chords.size(); ++bar) {
    const Chord& c = chords[bar];
    const double at = (first_bar + static_cast<double>(bar)) * 4;
    for (int32_t p : {c.root, c.third, c.fifth}) notes.push_back({PAD, at, 3.9, p + 12, pad});
    // The bass marches in quavers, root and fifth.
    for (int q = 0; q < 8; ++q) {
      const int32_t pitch = q == 6 ? c.fifth - 12 : c.root - 12;
      notes.push_back({BASS, at + q * 0.5, 0.45, pitch, drive ? (q % 2 ? 0.55 : 0.75) : 0.5});
    }
  }
}

void add_drums(std::vector<Note>& notes, int32_t first_bar, int32_t bars, bool hats) {
  for (int32_t bar = 0; bar < bars; ++bar) {
    const double at = (first_bar + bar) * 4.0;
    notes.push_back({KICK, at, 1, 0, 0.9});
    notes.push_back({KICK, at + 2, 1, 0, 0.8});
    notes.push_back({SNARE, at + 1, 1, 0, 0.45});
    notes.push_back({SNARE, at + 3, 1, 0, 0.45});
    notes.push_back({SNARE, at + 3.75, 1, 0, 0.25});  // the march's drag
    if (hats)
      for (int e = 0; e < 8; ++e) notes.push_back({HAT, at + e * 0.5, 1, 0, e % 2 ? 0.15 : 0.25});
    if (bar % 8 == 7)  // a roll into the next phrase
      for (int s = 0; s < 8; ++s) notes.push_back({SNARE, at + 2 + s * 0.25, 1, 0, 0.2 + 0.04 * s});
  }
}

std::vector<Note> introduction() {
  std::vector<Note> notes;
  const std::vector<Chord> chords = {Dm, Dm, Bb, A};
  for (std::size_t bar = 0; bar < chords.size(); ++bar) {
    const Chord& c = chords[bar];
    const double at = static_cast<double>(bar) * 4;
    for (int32_t p : {c.root, c.third, c.fifth}) notes.push_back({PAD, at, 3.7, p + 12, 0.12 + 0.05 * bar});
    notes.push_back({BASS, at, 3.5, c.root - 12, 0.7});
    notes.push_back({KICK, at, 1, 0, 0.9});
  }
  for (int s = 0; s < 32; ++s)  // a roll that swells into the march
    notes.push_back({SNARE, 8 + s * 0.25, 1, 0, 0.08 + 0.012 * s});
  notes.push_back({LEAD, 14, 0.9, 57, 0.5});  // the pick-up: A, then D below the theme
  notes.push_back({LEAD, 15, 0.8, 62, 0.55});
  return notes;
}

std::vector<Note> body() {
  std::vector<Note> notes;
  add_phrase(notes, theme, 0, LEAD, 0, 0.55);
  add_harmony(notes, theme_chords, 0, 0.12, true);
  add_drums(notes, 0, 8, false);
  add_phrase(notes, bridge, 8, LEAD, 0, 0.5);
  add_counter(notes, bridge_chords, 8);
  add_harmony(notes, bridge_chords, 8, 0.16, false);
  add_drums(notes, 8, 8, true);
  add_phrase(notes, theme, 16, LEAD, 0, 0.6);
  add_phrase(notes, theme, 16, COUNTER, -12, 0.3);  // the theme doubled below
  add_counter(notes, theme_chords, 16);
  add_harmony(notes, theme_chords, 16, 0.14, true);
  add_drums(notes, 16, 8, true);
  return notes;
}

}  // namespace

std::vector<uint8_t> make_title_music() {
  Band band;
  Stereo intro(INTRO_BARS * BAR), repeat(BODY_BARS * BAR);
  for (const Note& n : introduction()) band.play(n, intro, static_cast<int32_t>(n.beat * BEAT), false);
  for (const Note& n : body()) band.play(n, repeat, static_cast<int32_t>(n.beat * BEAT), true);
  // What of the introduction still sounds at the loop point fades out, so
  // the repeat (which never follows it again) starts the same both times.
  const int32_t fade = samples_of(0.05, RATE);
  for (int32_t i = 0; i < fade; ++i) {
    const double g = static_cast<double>(i) / fade;
    intro.left[intro.left.size() - 1 - i] *= g;
    intro.right[intro.right.size() - 1 - i] *= g;
  }
  Signal interleaved;
  interleaved.reserve(2 * (intro.left.size() + repeat.left.size()));
  for (const Stereo* part : {&intro, &repeat})
    for (std::size_t i = 0; i < part->left.size(); ++i) {
      interleaved.push_back(part->left[i]);
      interleaved.push_back(part->right[i]);
    }
  // A soft start, then one level for the whole piece.
  for (int32_t i = 0; i < 2 * fade; ++i) interleaved[i] *= static_cast<double>(i) / (2 * fade);
  normalise(interleaved, 0.9);
  return to_unsigned_8(interleaved, 2026);
}

namespace {

// The debrief's short pieces: the band plays them once, stereo at the
// music's rate.
std::vector<uint8_t> play_jingle(const std::vector<Note>& notes, double beats, uint32_t seed) {
  Band band;
  Stereo out(static_cast<std::size_t>(beats * BEAT) + samples_of(0.6, RATE));
  for (const Note& n : notes) band.play(n, out, static_cast<int32_t>(n.beat * BEAT), false);
  Signal interleaved;
  interleaved.reserve(2 * out.left.size());
  for (std::size_t i = 0; i < out.left.size(); ++i) {
    interleaved.push_back(out.left[i]);
    interleaved.push_back(out.right[i]);
  }
  fade_ends(interleaved, 2 * RATE, 0.02);
  normalise(interleaved, 0.85);
  return to_unsigned_8(interleaved, seed);
}

// A chord held under a line: the pad and the bass.
void add_chord(std::vector<Note>& notes, const Chord& c, double at, double length, double level) {
  for (int32_t p : {c.root, c.third, c.fifth}) notes.push_back({PAD, at, length, p + 12, level});
  notes.push_back({BASS, at, length, c.root - 12, 0.6});
}

void add_line(std::vector<Note>& notes, Voice voice, std::initializer_list<std::pair<double, int32_t>> line,
              double length, double velocity) {
  for (const auto& [at, pitch] : line) notes.push_back({voice, at, length, pitch, velocity});
}

// The pilot lost: a muffled drum and a falling minor line.
std::vector<uint8_t> make_death_jingle() {
  std::vector<Note> notes;
  for (double at : {0.0, 2.0, 4.0}) notes.push_back({KICK, at, 1, 0, 0.7});
  notes.push_back({SNARE, 4.75, 1, 0, 0.2});
  add_chord(notes, Dm, 0, 5.5, 0.16);
  add_chord(notes, Gm, 6, 4, 0.14);
  add_line(notes, LEAD, {{0, 62}, {2, 60}, {4, 58}, {6, 55}}, 1.8, 0.4);
  return play_jingle(notes, 10, 41);
}

// A mission failed: two falling steps that settle on the minor chord.
std::vector<uint8_t> make_failure_jingle() {
  std::vector<Note> notes;
  add_chord(notes, Bb, 0, 2, 0.14);
  add_chord(notes, Dm, 2, 4, 0.15);
  add_line(notes, LEAD, {{0, 65}, {1, 64}, {2, 62}}, 0.9, 0.45);
  notes.back().length = 3.5;
  notes.push_back({KICK, 2, 1, 0, 0.6});
  return play_jingle(notes, 6, 42);
}

// A mission won: a rising call over the major chord.
std::vector<uint8_t> make_success_jingle() {
  std::vector<Note> notes;
  add_line(notes, LEAD, {{0, 62}, {0.5, 66}, {1, 69}}, 0.45, 0.5);
  notes.push_back({LEAD, 1.5, 3, 74, 0.6});
  add_chord(notes, Chord{50, 54, 57}, 1.5, 3, 0.15);
  notes.push_back({KICK, 1.5, 1, 0, 0.8});
  notes.push_back({SNARE, 1.25, 1, 0, 0.3});
  return play_jingle(notes, 5, 43);
}

// Outstanding: the call answered a third higher, with a roll and cymbal hats.
std::vector<uint8_t> make_outstanding_jingle() {
  std::vector<Note> notes;
  add_line(notes, LEAD, {{0, 62}, {0.5, 66}, {1, 69}, {1.5, 74}, {2, 69}, {2.5, 74}}, 0.45, 0.5);
  notes.push_back({LEAD, 3, 3, 78, 0.6});
  add_line(notes, COUNTER, {{3, 69}, {3, 74}}, 3, 0.3);
  add_chord(notes, Chord{50, 54, 57}, 3, 3, 0.16);
  for (int s = 0; s < 8; ++s) notes.push_back({SNARE, 1 + s * 0.25, 1, 0, 0.12 + 0.03 * s});
  notes.push_back({KICK, 3, 1, 0, 0.9});
  for (int e = 0; e < 6; ++e) notes.push_back({HAT, 3 + e * 0.5, 1, 0, 0.2});
  return play_jingle(notes, 6.5, 44);
}

// An award: a slow march figure and a held major chord.
std::vector<uint8_t> make_medal_jingle() {
  std::vector<Note> notes;
  add_line(notes, LEAD, {{0, 57}, {0.75, 57}, {1, 62}, {2, 66}, {3, 69}}, 0.7, 0.5);
  notes.push_back({LEAD, 4, 4, 74, 0.6});
  add_chord(notes, Chord{43, 47, 50}, 0, 4, 0.12);
  add_chord(notes, Chord{50, 54, 57}, 4, 4, 0.16);
  for (double at : {0.0, 1.0, 2.0, 3.0, 4.0}) notes.push_back({KICK, at, 1, 0, 0.7});
  for (double at : {0.5, 1.5, 2.5, 3.5}) notes.push_back({SNARE, at, 1, 0, 0.3});
  return play_jingle(notes, 8, 45);
}

}  // namespace

void add_music_files(std::vector<DataFile>& files) {
  files.push_back({title_music_name, make_title_music()});
  files.push_back({"sound\\death.raw", make_death_jingle()});
  files.push_back({"sound\\fail.raw", make_failure_jingle()});
  files.push_back({"sound\\success.raw", make_success_jingle()});
  files.push_back({"sound\\outstand.raw", make_outstanding_jingle()});
  files.push_back({"sound\\medal.raw", make_medal_jingle()});
}

}  // namespace vrel::data_builder
