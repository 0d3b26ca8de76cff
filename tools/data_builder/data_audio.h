// Small sound-making kit of the data builder: a noise source with its own
// fixed sequence, filters, envelopes, and the conversion to the game's
// unsigned 8-bit samples. Everything is plain double arithmetic in a fixed
// order, so the same bytes come out on every run.
#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace vrel::data_builder {

using Signal = std::vector<double>;
constexpr double TWO_PI = 6.283185307179586;

// Uniform noise in -1..1 from a linear congruential sequence of its own.
class Noise {
 public:
  explicit Noise(uint32_t seed) : state_(seed * 2654435761u + 12345u) {}
  double next() {
    state_ = state_ * 1664525u + 1013904223u;
    return static_cast<double>(state_ >> 8) / 8388608.0 - 1.0;
  }

 private:
  uint32_t state_;
};

// A two-pole resonant filter (the usual biquad forms).
class Biquad {
 public:
  enum Kind { LOW_PASS, HIGH_PASS, BAND_PASS };
  Biquad(Kind kind, double frequency, double q, double rate) { set(kind, frequency, q, rate); }
  void set(Kind kind, double frequency, double q, double rate) {
    const double w = TWO_PI * std::min(frequency, rate * 0.45) / rate;
    const double alpha = std::sin(w) / (2 * q), c = std::cos(w);
    const double a0 = 1 + alpha;
    switch (kind) {
      case LOW_PASS: b0_ = (1 - c) / 2, b1_ = 1 - c, b2_ = (1 - c) / 2; break;
      case HIGH_PASS: b0_ = (1 + c) / 2, b1_ = -(1 + c), b2_ = (1 + c) / 2; break;
      case BAND_PASS: b0_ = alpha, b1_ = 0, b2_ = -alpha; break;
    }
    b0_ /= a0, b1_ /= a0, b2_ /= a0;
    a1_ = -2 * c / a0, a2_ = (1 - alpha) / a0;
  }
  double step(double x) {
    const double y = b0_ * x + b1_ * x1_ + b2_ * x2_ - a1_ * y1_ - a2_ * y2_;
    x2_ = x1_, x1_ = x, y2_ = y1_, y1_ = y;
    return y;
  }

 private:
  double b0_ = 0, b1_ = 0, b2_ = 0, a1_ = 0, a2_ = 0;
  double x1_ = 0, x2_ = 0, y1_ = 0, y2_ = 0;
};

inline int32_t samples_of(double seconds, int32_t rate) {
  return static_cast<int32_t>(std::lround(seconds * rate));
}

// 0 before `at`, rising over `attack` seconds, then falling by e every `decay`.
inline double envelope(double t, double at, double attack, double decay) {
  if (t < at) return 0;
  const double d = t - at;
  if (d < attack) return d / attack;
  return std::exp(-(d - attack) / decay);
}

// Mixes `part` into `out` from sample `at` on, scaled.
inline void add_into(Signal& out, const Signal& part, int32_t at, double scale = 1.0) {
  for (std::size_t i = 0; i < part.size(); ++i) {
    const std::size_t j = static_cast<std::size_t>(at) + i;
    if (j < out.size()) out[j] += part[i] * scale;
  }
}

// Scales the loudest sample to `peak`.
inline void normalise(Signal& s, double peak) {
  double top = 0;
  for (double v : s) top = std::max(top, std::abs(v));
  if (top > 0)
    for (double& v : s) v *= peak / top;
}

// Short fades at both ends so that a one-shot starts and stops without a click.
inline void fade_ends(Signal& s, int32_t rate, double seconds = 0.004) {
  const std::size_t n = std::min(s.size() / 2, static_cast<std::size_t>(samples_of(seconds, rate)));
  for (std::size_t i = 0; i < n; ++i) {
    const double g = static_cast<double>(i) / static_cast<double>(n);
    s[i] *= g;
    s[s.size() - 1 - i] *= g;
  }
}

// A loop of `length` samples from a longer signal: its overhang is faded
// into its start, so the end runs into the beginning without a seam.
inline Signal make_loop(const Signal& s, std::size_t length) {
  Signal loop(s.begin(), s.begin() + static_cast<std::ptrdiff_t>(length));
  const std::size_t overlap = s.size() - length;
  for (std::size_t i = 0; i < overlap; ++i) {
    const double g = static_cast<double>(i) / static_cast<double>(overlap);
    loop[i] = loop[i] * g + s[length + i] * (1 - g);
  }
  return loop;
}

// -1..1 to unsigned 8-bit with triangular dither, clipped.
inline std::vector<uint8_t> to_unsigned_8(const Signal& s, uint32_t seed) {
  Noise dither(seed);
  std::vector<uint8_t> out(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    const double v = 128.0 + s[i] * 127.0 + 0.5 * (dither.next() + dither.next());
    out[i] = static_cast<uint8_t>(std::clamp(std::lround(v), 0l, 255l));
  }
  return out;
}

// Frequency of a note by its MIDI number (69 = A 440 Hz).
inline double note_frequency(double note) { return 440.0 * std::pow(2.0, (note - 69.0) / 12.0); }

}  // namespace vrel::data_builder
