// Small screens with a row modulo (so that pitch mistakes show) and a
// deterministic byte stream.
#pragma once
#include <algorithm>
#include <cstdint>
#include <vector>

#include "library/graphics/screen.h"

namespace vrel::test_support {

constexpr uint8_t SENTINEL = 0xEE;

// A caller-memory screen filled with SENTINEL, active while it lives.
class SentinelScreen {
 public:
  SentinelScreen(int32_t width, int32_t height, int32_t modulo = 3)
      : width_(width), height_(height), pitch_(width + modulo),
        pixels_(std::size_t(pitch_) * height, SENTINEL) {
    screen_ = assign_screen(width, height, modulo, pixels_.data());
    set_active_screen(screen_);
  }
  ~SentinelScreen() { destroy_screen(screen_); }
  SentinelScreen(const SentinelScreen&) = delete;
  SentinelScreen& operator=(const SentinelScreen&) = delete;

  uint8_t at(int32_t x, int32_t y) const { return pixels_[std::size_t(y) * pitch_ + x]; }
  void fill(uint8_t value) { std::fill(pixels_.begin(), pixels_.end(), value); }
  // Every byte of the memory, modulo bytes included.
  const std::vector<uint8_t>& memory() const { return pixels_; }
  int32_t width() const { return width_; }
  int32_t height() const { return height_; }

 private:
  int32_t width_, height_, pitch_;
  std::vector<uint8_t> pixels_;
  Screen* screen_;
};

// A deterministic byte stream for test data.
class TestRandom {
 public:
  explicit TestRandom(uint32_t seed) : state_(seed) {}
  uint32_t next() {
    state_ = state_ * 1103515245u + 12345u;
    return (state_ >> 16) & 0x7fff;
  }
  // Bytes of which about one in `holes` is 0.
  uint8_t byte_with_holes(uint32_t holes) {
    return next() % holes == 0 ? 0 : static_cast<uint8_t>(1 + next() % 255);
  }

 private:
  uint32_t state_;
};

}  // namespace vrel::test_support
