// The effects' sprite frames: ground bursts, air bursts, flak and smoke
// puffs, raw 8-bit texels in the common 3D directory, colour 0 see-through.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "tools/data_builder/data_builder.h"

namespace vrel::data_builder {

namespace {

// Burst of `size` rows of 64 texels (a ground burst stands on its bottom
// row, an air burst is centred) at `progress` 0..1 through its life.
std::vector<uint8_t> burst_frame(int rows, bool ground, double progress, int variant) {
  std::vector<uint8_t> texels(64 * rows, 0);
  const double cx = 31.5, cy = 31.5;
  const double radius = 6.0 + 24.0 * std::sqrt(progress);
  const double hollow = progress > 0.5 ? (progress - 0.5) * 2.0 * radius * 0.8 : 0.0;
  for (int y = 0; y < rows; ++y)
    for (int x = 0; x < 64; ++x) {
      // Ground bursts: a dome rising from the bottom row.
      const double dx = x - cx;
      const double dy = ground ? (31.0 - y) * 1.6 : y - cy;
      // Ragged tongues of flame round the rim.
      const double angle = std::atan2(dy, dx);
      const double wobble = 2.5 * std::sin(5.0 * angle + variant * 2.1 + progress * 9.0) +
                            1.2 * std::sin(11.0 * angle - variant + progress * 5.0);
      const double d = std::max(0.0, std::sqrt(dx * dx + dy * dy) + wobble);
      if (d > radius || d < hollow) continue;
      // Hot in the middle and young, darker and smoky at the rim and late.
      const double heat = (1.0 - d / radius) * (1.0 - 0.8 * progress);
      const int shade = static_cast<int>(heat * EFFECT_FIRE_COUNT + 0.5);
      texels[64 * y + x] = heat > 0.05 ? static_cast<uint8_t>(EFFECT_FIRE_FIRST + std::min(shade, EFFECT_FIRE_COUNT - 1))
                                       : static_cast<uint8_t>(EFFECT_SMOKE_FIRST + 4);
    }
  return texels;
}

std::vector<uint8_t> smoke_frame(int image) {
  std::vector<uint8_t> texels(32 * 32, 0);
  const double progress = image / 7.0;
  const double radius = 8.0 + 7.0 * progress;
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      const double dx = x - 15.5, dy = y - 15.5;
      const double d =
          std::max(0.0, std::sqrt(dx * dx + dy * dy) + 1.5 * std::sin(3.0 * std::atan2(dy, dx) + image));
      if (d > radius) continue;
      // Thinning as it ages: a sparser checker of grey.
      if (progress > 0.6 && (x + y) % 2) continue;
      const int shade = 12 - static_cast<int>(6.0 * d / radius) - static_cast<int>(4.0 * progress);
      texels[32 * y + x] = static_cast<uint8_t>(EFFECT_SMOKE_FIRST + std::max(shade, 0));
    }
  return texels;
}

}  // namespace

void add_effects_files(std::vector<DataFile>& files) {
  struct Animation {
    const char* pattern;
    int frames, rows;
    bool ground;
    int variant;
  };
  const Animation animations[] = {{"GNDEXP%d.BMP", 32, 32, true, 0},
                                  {"NEWGND%d.BMP", 32, 32, true, 1},
                                  {"AIREXP%d.BMP", 20, 64, false, 0},
                                  {"AIREXL%d.BMP", 20, 64, false, 1},
                                  {"FLKEXP%d.BMP", 20, 64, false, 2}};
  char name[64];
  for (const Animation& a : animations)
    for (int f = 1; f <= a.frames; ++f) {
      std::snprintf(name, sizeof name, "3DDATA\\%s", a.pattern);
      std::string path(name);
      std::snprintf(name, sizeof name, path.c_str(), f);
      files.push_back({name, burst_frame(a.rows, a.ground, (f - 1) / double(a.frames - 1), a.variant)});
    }
  for (int i = 1; i <= 8; ++i) {
    std::snprintf(name, sizeof name, "3DDATA\\SMOKE%d.BMP", i);
    files.push_back({name, smoke_frame(i - 1)});
  }
}

}  // namespace vrel::data_builder
