// Rasteriser test support. TestScreen: a small active screen in caller
// memory with guard bytes around it and in every row's modulo, shown as text
// rows for readable golden comparisons ('.' is colour 0, '1'..'9' and 'a'..'z'
// colours 1..35, '#' anything above). TestPolygon: a linked vertex list.
#pragma once
#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "library/graphics/polygon.h"
#include "library/graphics/screen.h"

namespace vrel::test_support {

class TestScreen {
 public:
  static constexpr uint8_t GUARD = 0xEE;
  static constexpr int GUARD_BYTES = 256;

  TestScreen(int32_t width, int32_t height, int32_t modulo = 0, uint8_t fill = 0)
      : width_(width),
        height_(height),
        pitch_(width + modulo),
        memory_(2 * GUARD_BYTES + static_cast<size_t>(height) * (width + modulo), GUARD) {
    for (int32_t y = 0; y < height; ++y) {
      for (int32_t x = 0; x < width; ++x) at(x, y) = fill;
    }
    screen_ = assign_screen(width, height, modulo, memory_.data() + GUARD_BYTES);
    set_active_screen(screen_);
  }
  ~TestScreen() { destroy_screen(screen_); }
  TestScreen(const TestScreen&) = delete;
  TestScreen& operator=(const TestScreen&) = delete;

  uint8_t& at(int32_t x, int32_t y) {
    return memory_[GUARD_BYTES + static_cast<size_t>(y) * pitch_ + x];
  }
  uint8_t at(int32_t x, int32_t y) const {
    return memory_[GUARD_BYTES + static_cast<size_t>(y) * pitch_ + x];
  }

  static char symbol(uint8_t colour) {
    static constexpr std::string_view symbols = ".123456789abcdefghijklmnopqrstuvwxyz";
    return colour < symbols.size() ? symbols[colour] : '#';
  }

  // Rows joined by '\n', no trailing newline.
  std::string text() const {
    std::string out;
    for (int32_t y = 0; y < height_; ++y) {
      if (y) out += '\n';
      for (int32_t x = 0; x < width_; ++x) out += symbol(at(x, y));
    }
    return out;
  }

  // Paints rows given in text() form (symbols '.', '1'..'9', 'a'..'z').
  void paint(std::string_view rows) {
    static constexpr std::string_view symbols = ".123456789abcdefghijklmnopqrstuvwxyz";
    int32_t x = 0, y = 0;
    for (char c : rows) {
      if (c == '\n') {
        ++y;
        x = 0;
        continue;
      }
      at(x++, y) = static_cast<uint8_t>(symbols.find(c));
    }
  }

  int32_t count(uint8_t colour) const {
    int32_t n = 0;
    for (int32_t y = 0; y < height_; ++y) {
      for (int32_t x = 0; x < width_; ++x) n += at(x, y) == colour;
    }
    return n;
  }

  // Nothing written before, after or between the rows.
  bool guards_intact() const {
    for (size_t i = 0; i < memory_.size(); ++i) {
      const size_t offset = i - GUARD_BYTES;
      const bool pixel = i >= GUARD_BYTES && offset < static_cast<size_t>(height_) * pitch_ &&
                         static_cast<int32_t>(offset % pitch_) < width_;
      if (!pixel && memory_[i] != GUARD) return false;
    }
    return true;
  }

  // The whole memory, guards included, to save and put back between draws.
  const std::vector<uint8_t>& memory() const { return memory_; }
  void load(const std::vector<uint8_t>& memory) {
    std::copy(memory.begin(), memory.end(), memory_.begin());  // the screen keeps its address
  }
  Screen* screen() const { return screen_; }

 private:
  int32_t width_, height_, pitch_;
  std::vector<uint8_t> memory_;
  Screen* screen_ = nullptr;
};

struct ScreenPoint {
  int32_t x, y;
};

// Screen x and y from the points (also copied into x and y); every other
// field zero until set.
class TestPolygon {
 public:
  TestPolygon(std::initializer_list<ScreenPoint> points) {
    for (ScreenPoint p : points) add(p.x, p.y);
  }
  TestPolygon() = default;
  TestPolygon(const TestPolygon& other) : vertices_(other.vertices_) { relink(); }
  TestPolygon& operator=(const TestPolygon& other) {
    vertices_ = other.vertices_;
    relink();
    return *this;
  }

  PolygonVertex& add(int32_t x, int32_t y) {
    PolygonVertex v{};
    v.x = v.screen_x = x;
    v.y = v.screen_y = y;
    vertices_.push_back(v);
    relink();
    return vertices_.back();
  }
  PolygonVertex& operator[](size_t i) { return vertices_[i]; }
  const PolygonVertex& operator[](size_t i) const { return vertices_[i]; }
  size_t size() const { return vertices_.size(); }
  const PolygonVertex* first() const { return vertices_.data(); }

  // The same polygon starting at vertex `start`.
  TestPolygon rotated(size_t start) const {
    TestPolygon r;
    for (size_t i = 0; i < vertices_.size(); ++i) {
      r.vertices_.push_back(vertices_[(start + i) % vertices_.size()]);
    }
    r.relink();
    return r;
  }
  TestPolygon reversed() const {
    TestPolygon r;
    r.vertices_.assign(vertices_.rbegin(), vertices_.rend());
    r.relink();
    return r;
  }

 private:
  void relink() {
    for (size_t i = 0; i < vertices_.size(); ++i) {
      vertices_[i].next = i + 1 < vertices_.size() ? &vertices_[i + 1] : nullptr;
    }
  }
  std::vector<PolygonVertex> vertices_;
};

}  // namespace vrel::test_support
