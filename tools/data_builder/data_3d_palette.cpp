// The 3D world's colours and the object textures.
#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>
#include <vector>

#include "tools/data_builder/data_3d.h"
#include "tools/data_builder/data_3d_model.h"
#include "tools/data_builder/data_builder.h"

namespace vrel::data_builder {

namespace {

using Rgb = std::array<int, 3>;

struct ColourRamp {
  int first, count;
  Rgb dark, light;
};

// Dark to light, so that the shade table's ramps fall towards the first.
constexpr ColourRamp world_ramps[] = {
    {2, 3, {58, 58, 60}, {196, 196, 200}},       // greys
    {5, 16, {38, 44, 24}, {156, 166, 104}},      // olive drab
    {21, 16, {26, 38, 32}, {128, 152, 134}},     // livery: green-grey
    {37, 16, {72, 56, 34}, {222, 196, 146}},     // livery: desert sand
    {53, 8, {70, 70, 74}, {206, 204, 196}},      // concrete
    {61, 8, {72, 26, 20}, {206, 96, 72}},        // roof tiles and brick
    {69, 7, {18, 44, 14}, {96, 156, 62}},        // foliage
    {76, 7, {46, 30, 16}, {150, 108, 64}},       // bark and timber
    {83, 12, {40, 70, 26}, {120, 160, 80}},      // terrain greens (theatre palettes replace 83..154)
    {95, 12, {70, 60, 36}, {170, 150, 104}},
    {107, 12, {30, 60, 110}, {90, 140, 200}},
    {119, 12, {60, 80, 40}, {150, 170, 100}},
    {131, 12, {80, 80, 80}, {190, 190, 186}},
    {143, 12, {90, 70, 50}, {200, 170, 130}},
    {168, 23, {40, 40, 48}, {255, 255, 255}},    // stars and smoke (the fire takes 181 on)
    {208, 16, {4, 10, 4}, {226, 255, 220}},      // infra-red levels
};

Rgb mix(Rgb a, Rgb b, int i, int n) {
  Rgb c;
  for (int k = 0; k < 3; ++k) c[k] = n <= 1 ? b[k] : a[k] + (b[k] - a[k]) * i / (n - 1);
  return c;
}

void put(std::vector<uint8_t>& rgb, int colour, Rgb c) {
  for (int k = 0; k < 3; ++k) rgb[3 * colour + k] = static_cast<uint8_t>(std::clamp(c[k], 0, 255));
}

// Sky colours 155 (the horizon) to 167 (overhead).
std::vector<uint8_t> sky_file(Rgb horizon, Rgb zenith) {
  std::vector<uint8_t> rgb(39);
  for (int i = 0; i < 13; ++i) {
    const Rgb c = mix(horizon, zenith, i, 13);
    for (int k = 0; k < 3; ++k) rgb[3 * i + k] = static_cast<uint8_t>(c[k]);
  }
  return rgb;
}

// Deterministic noise for the textures.
uint32_t hash(uint32_t a) {
  a ^= a >> 16;
  a *= 0x7feb352d;
  a ^= a >> 15;
  a *= 0x846ca68b;
  a ^= a >> 16;
  return a;
}

using Texture = std::vector<uint8_t>;

// A camouflage of blotches in a 16-colour ramp starting at `base`.
Texture camouflage(int base, uint32_t seed) {
  Texture t(TEXTURE_SIDE * TEXTURE_SIDE);
  for (int y = 0; y < TEXTURE_SIDE; ++y) {
    for (int x = 0; x < TEXTURE_SIDE; ++x) {
      const uint32_t cell = hash(seed * 977 + (x / 8) * 31 + (y / 6) * 131);
      const uint32_t fine = hash(seed + x * 7919 + y * 104729) & 1;
      const int band = static_cast<int>(cell % 3);
      t[y * TEXTURE_SIDE + x] = static_cast<uint8_t>(base + 6 + band * 4 + static_cast<int>(fine));
    }
  }
  return t;
}

// A wall with rows of windows.
Texture facade(int wall, int window, int frame) {
  Texture t(TEXTURE_SIDE * TEXTURE_SIDE);
  for (int y = 0; y < TEXTURE_SIDE; ++y) {
    for (int x = 0; x < TEXTURE_SIDE; ++x) {
      const int wx = x % 8, wy = y % 11;
      uint8_t c = static_cast<uint8_t>(wall + ((x * 3 + y * 5) % 7 == 0 ? -1 : 0));
      if (wx >= 2 && wx <= 6 && wy >= 3 && wy <= 8) c = static_cast<uint8_t>(window);
      if ((wx == 1 || wx == 7) && wy >= 3 && wy <= 8) c = static_cast<uint8_t>(frame);
      t[y * TEXTURE_SIDE + x] = c;
    }
  }
  return t;
}

// Courses of bricks or tiles.
Texture courses(int base, int mortar) {
  Texture t(TEXTURE_SIDE * TEXTURE_SIDE);
  for (int y = 0; y < TEXTURE_SIDE; ++y) {
    for (int x = 0; x < TEXTURE_SIDE; ++x) {
      const int row = y / 4;
      const bool joint = y % 4 == 3 || (x + (row % 2) * 4) % 8 == 0;
      const int shade = static_cast<int>(hash(row * 64 + (x + (row % 2) * 4) / 8) % 3);
      t[y * TEXTURE_SIDE + x] = static_cast<uint8_t>(joint ? mortar : base + 4 + shade);
    }
  }
  return t;
}

// Planks, plates or foliage: noise in a ramp.
Texture grain(int base, int span, uint32_t seed, int stretch) {
  Texture t(TEXTURE_SIDE * TEXTURE_SIDE);
  for (int y = 0; y < TEXTURE_SIDE; ++y) {
    for (int x = 0; x < TEXTURE_SIDE; ++x) {
      const uint32_t n = hash(seed * 65537 + (x / stretch) * 131 + y * 7);
      t[y * TEXTURE_SIDE + x] = static_cast<uint8_t>(base + static_cast<int>(n % span));
    }
  }
  return t;
}

// A helicopter's side: camouflage with a star and a number band.
Texture marked_camouflage(int base, uint32_t seed) {
  Texture t = camouflage(base, seed);
  for (int y = 10; y < 22; ++y) {
    for (int x = 10; x < 22; ++x) {
      const int dx = x - 16, dy = y - 16;
      if (dx * dx + dy * dy < 30) t[y * TEXTURE_SIDE + x] = 66;  // red disc
      if (dx * dx + dy * dy < 9) t[y * TEXTURE_SIDE + x] = 1;
    }
  }
  return t;
}

}  // namespace

uint8_t ramp_top(int first) {
  for (const ColourRamp& r : world_ramps) {
    if (r.first == first) return static_cast<uint8_t>(r.first + r.count - 1);
  }
  return static_cast<uint8_t>(first);
}

void add_3d_palette_files(std::vector<DataFile>& files) {
  std::vector<uint8_t> rgb(224 * 3, 0);
  put(rgb, 1, {255, 255, 255});
  for (const ColourRamp& r : world_ramps) {
    for (int i = 0; i < r.count; ++i) {
      if (r.first + i < 224) put(rgb, r.first + i, mix(r.dark, r.light, i, r.count));
    }
  }
  // Fire over the stars' top colours, which the sample stars leave unused.
  const Rgb fire[] = {{150, 30, 6}, {236, 112, 18}, {255, 208, 56}, {255, 252, 226}};
  constexpr int STOPS = static_cast<int>(std::size(fire)) - 1;
  for (int i = 0; i < EFFECT_FIRE_COUNT; ++i) {
    const int at = i * STOPS * 64 / (EFFECT_FIRE_COUNT - 1), stop = std::min(at / 64, STOPS - 1);
    put(rgb, EFFECT_FIRE_FIRST + i, mix(fire[stop], fire[stop + 1], at - 64 * stop, 65));
  }
  // Sky in the palette until the sky files load.
  const std::vector<uint8_t> clear = sky_file({196, 212, 232}, {56, 98, 184});
  const std::vector<uint8_t> overcast = sky_file({176, 178, 182}, {112, 114, 122});
  std::copy(clear.begin(), clear.end(), rgb.begin() + 3 * 155);
  put(rgb, 191, {255, 250, 222});  // the sun
  const Rgb map[16] = {{232, 230, 212}, {122, 162, 92}, {110, 150, 82}, {172, 162, 112},
                       {160, 150, 100}, {142, 122, 92}, {130, 110, 80}, {96, 62, 30},
                       {72, 112, 192}, {84, 124, 204}, {100, 100, 100}, {64, 64, 128},
                       {0, 0, 0},       {40, 60, 220},  {220, 40, 40},  {230, 230, 60}};
  for (int i = 0; i < 16; ++i) put(rgb, 192 + i, map[i]);
  files.push_back({"3DDATA\\3DPAL.RGB", rgb});
  files.push_back({"3DDATA\\CLEAR.RGB", clear});
  files.push_back({"3DDATA\\OVERCAST.RGB", overcast});

  // Glass darkens what lies behind it within its own ramp.
  std::vector<uint8_t> glass(256, 2);
  for (int c = 0; c < 256; ++c) {
    for (const ColourRamp& r : world_ramps) {
      if (c >= r.first && c < r.first + r.count) {
        glass[c] = static_cast<uint8_t>(std::max(r.first, c - std::max(1, r.count / 3)));
      }
    }
  }
  files.push_back({"3DDATA\\GLASS.CMP", glass});
}

std::vector<std::vector<uint8_t>> make_object_textures() {
  std::vector<Texture> textures(OBJECT_TEXTURE_COUNT);
  for (int t = 0; t < OBJECT_TEXTURE_COUNT; ++t) {
    switch (t % 6) {
      case 0: textures[t] = facade(58, 3, 54); break;
      case 1: textures[t] = courses(61, 55); break;
      case 2: textures[t] = grain(77, 5, t, 1); break;
      case 3: textures[t] = grain(70, 5, t, 2); break;
      case 4: textures[t] = camouflage(5, t); break;
      default: textures[t] = grain(54, 4, t, 4); break;
    }
  }
  // The livery pairs: the same pattern in the two livery ramps.
  textures[TEXTURE_HELICOPTER_SIDE] = marked_camouflage(21, 14);
  textures[56] = marked_camouflage(37, 14);
  textures[TEXTURE_HELICOPTER_PLAIN] = camouflage(21, 92);
  textures[206] = camouflage(37, 92);
  textures[TEXTURE_HELICOPTER_TAIL] = camouflage(21, 98);
  textures[200] = camouflage(37, 98);
  textures[TEXTURE_WINDOWS] = facade(58, 3, 54);
  textures[TEXTURE_BRICK] = courses(61, 55);
  textures[TEXTURE_PLANKS] = grain(77, 5, 7, 1);
  textures[TEXTURE_VEHICLE_CAMO] = camouflage(5, 3);
  textures[TEXTURE_HANGAR] = grain(54, 4, 11, 1);
  return textures;
}

}  // namespace vrel::data_builder
