// The night sky of each theatre and the terrain textures all theatres share.
#include <algorithm>
#include <cmath>

#include "tools/data_builder/data_theatre.h"

namespace vrel::data_builder {

std::vector<uint8_t> make_star_map_file(const TheatreStyle& style) {
  Random rng{style.seed ^ 0x57a25u};
  std::vector<uint8_t> file;
  // A band of faint stars across the sky, tilted by the theatre's latitude.
  const double tilt = rng.range(0.3, 0.9), turn = rng.range(0, 2 * M_PI);
  for (int k = 0; k < style.stars; ++k) {
    double x, y, z;
    const bool band = k % 5 >= 3;
    if (band) {
      const double a = rng.range(0, 2 * M_PI), spread = rng.range(-0.12, 0.12);
      x = std::cos(a), y = std::sin(a) * std::cos(tilt), z = std::sin(a) * std::sin(tilt) + spread;
      const double rx = x * std::cos(turn) - y * std::sin(turn), ry = x * std::sin(turn) + y * std::cos(turn);
      x = rx, y = ry;
      const double length = std::sqrt(x * x + y * y + z * z);
      x /= length, y /= length, z /= length;
      if (z < 0.03) z = -z + 0.03;  // folded up into the visible sky
    } else {
      z = rng.range(0.03, 1.0);
      const double a = rng.range(0, 2 * M_PI), r = std::sqrt(1 - z * z);
      x = r * std::cos(a), y = r * std::sin(a);
    }
    // Few bright stars, many faint ones; the band is faint throughout.
    const int roll = rng.below(100);
    int klass;
    if (band) klass = roll < 50 ? 4 : 3;
    else if (roll < 3) klass = 0;
    else if (roll < 8) klass = 1;
    else if (roll < 11) klass = 5 + rng.below(3);
    else if (roll < 30) klass = 2;
    else if (roll < 55) klass = 3;
    else klass = 4;
    put_u8(file, klass);
    for (double c : {x, y, z}) put_u8(file, std::clamp(static_cast<int>(std::lround(32 + 31.5 * c)), 0, 64));
  }
  return file;
}

namespace {

constexpr int TEXTURES_PER_KIND = 97;
constexpr int TEXTURE_SIZE = 32;

// Texels darker than the class colour by 0..`depth` steps of its ramp.
uint8_t texel(int klass, int darker) {
  const int major = CLASS_COLOUR[klass];
  int first = RAMP_FIRST[0];
  for (int r = 0; r < RAMP_COUNT; ++r)
    if (RAMP_FIRST[r] <= major) first = RAMP_FIRST[r];
  return static_cast<uint8_t>(std::max(first, major - darker));
}

// Soft drifts that tile: a wrapping 8 by 8 lattice of depths 0 to `depth`
// blended over 4-texel cells, the size of the small triangles near the eye
// (a texel is 128 feet).
void add_drifts(std::vector<int>& d, Random& rng, double depth) {
  double lattice[8][8];
  for (auto& row : lattice)
    for (double& v : row) v = rng.unit();
  for (int y = 0; y < TEXTURE_SIZE; ++y)
    for (int x = 0; x < TEXTURE_SIZE; ++x) {
      const int i = x / 4, j = y / 4;
      const double fx = (x % 4 + 0.5) / 4, fy = (y % 4 + 0.5) / 4;
      const double top = lattice[j][i] * (1 - fx) + lattice[j][(i + 1) & 7] * fx;
      const double bottom = lattice[(j + 1) & 7][i] * (1 - fx) + lattice[(j + 1) & 7][(i + 1) & 7] * fx;
      d[y * TEXTURE_SIZE + x] += static_cast<int>(depth * (top * (1 - fy) + bottom * fy));
    }
}

int& wrapped(std::vector<int>& d, double x, double y) {
  return d[(static_cast<int>(std::floor(y)) & 31) * TEXTURE_SIZE + (static_cast<int>(std::floor(x)) & 31)];
}

// Scattered stones, dark with a darker heart.
void add_stones(std::vector<int>& d, Random& rng, int count, int depth) {
  for (int t = 0; t < count; ++t) {
    const int x0 = rng.below(TEXTURE_SIZE), y0 = rng.below(TEXTURE_SIZE), big = rng.below(3) == 0;
    for (int y = -1; y <= big; ++y)
      for (int x = -1; x <= big; ++x) {
        int& v = wrapped(d, x0 + x, y0 + y);
        v = std::max(v, (x == 0 && y == 0) ? depth + 1 : depth - 1 + rng.below(2));
      }
  }
}

// A wandering track or gully `width` texels wide and `steps` long, at `depth`.
void add_trail(std::vector<int>& d, Random& rng, double angle, int steps, int width, int depth) {
  double x = rng.below(TEXTURE_SIZE), y = rng.below(TEXTURE_SIZE);
  for (int s = 0; s < steps; ++s) {
    for (int w = 0; w < width; ++w) {
      int& v = wrapped(d, x - w * std::sin(angle), y + w * std::cos(angle));
      v = std::max(v, depth);
    }
    angle += rng.range(-0.25, 0.25);
    x += std::cos(angle), y += std::sin(angle);
  }
}

void draw_texture(uint8_t* out, int number, bool reverse) {
  const int klass = number < 91 ? number / 13 : number - 91;
  const int variant = number < 91 ? number % 13 : 0;
  Random rng{static_cast<uint32_t>(number * 7919 + (reverse ? 104729 : 0) + 17)};
  std::vector<int> d(TEXTURE_SIZE * TEXTURE_SIZE, 0);
  for (int& v : d) v = rng.below(100) < 25 ? 1 : 0;  // speckle everywhere
  const double angle = variant * M_PI / 13 + (reverse ? M_PI / 2 : 0);
  const double cu = std::cos(angle), sv = std::sin(angle);
  switch (klass) {
    case CLASS_DARK_GREEN:  // tree crowns on dark ground
      for (int& v : d) v = 3;
      for (int t = 0; t < 14 + variant; ++t) {
        const int x0 = rng.below(TEXTURE_SIZE), y0 = rng.below(TEXTURE_SIZE), r = 2 + rng.below(3);
        for (int y = -r; y <= r; ++y)
          for (int x = -r; x <= r; ++x)
            if (x * x + y * y <= r * r) {
              int& v = d[((y0 + y) & 31) * TEXTURE_SIZE + ((x0 + x) & 31)];
              v = std::min(v, x * x + y * y <= (r - 1) * (r - 1) ? 0 : 1);
            }
      }
      break;
    case CLASS_GREEN:
    case CLASS_LIGHT_GREEN:  // furrows along the field
      for (int y = 0; y < TEXTURE_SIZE; ++y)
        for (int x = 0; x < TEXTURE_SIZE; ++x) {
          const double w = x * cu + y * sv;
          const double f = w / 4 - std::floor(w / 4);
          if (f < 0.3) d[y * TEXTURE_SIZE + x] += klass == CLASS_GREEN ? 2 : 1;
        }
      break;
    case CLASS_ROCK:  // broken ground: drifts of scree, boulders and cracks
      add_drifts(d, rng, 3.0);
      add_stones(d, rng, 6 + variant % 5, 5);
      for (int t = 0; t < 3 + variant % 4; ++t) {
        double x = rng.below(TEXTURE_SIZE), y = rng.below(TEXTURE_SIZE), a = rng.range(0, 2 * M_PI);
        for (int s = 0; s < 20; ++s) {
          wrapped(d, x, y) = 5;
          a += rng.range(-0.6, 0.6);
          x += std::cos(a), y += std::sin(a);
        }
      }
      break;
    case CLASS_WATER:  // ripples
      for (int y = 0; y < TEXTURE_SIZE; ++y)
        for (int x = 0; x < TEXTURE_SIZE; ++x)
          d[y * TEXTURE_SIZE + x] = (y + static_cast<int>(2 * std::sin(x * 0.4 + variant))) % 6 == 0 ? 2 : 0;
      break;
    case CLASS_GROUND:  // sand: grain, drifts, ripples across the wind, stones, tracks and gullies
      // Lit below full light the ramp's top colours merge, so the grain
      // reaches two and three steps down.
      for (int& v : d) v = rng.below(100) < 25 ? 1 + rng.below(3) : 0;
      add_drifts(d, rng, 2.6);
      if (variant % 2 == 0)
        for (int y = 0; y < TEXTURE_SIZE; ++y)
          for (int x = 0; x < TEXTURE_SIZE; ++x) {
            const double w = x * cu + y * sv + 1.5 * std::sin(0.5 * (y * cu - x * sv));
            if (w / 3 - std::floor(w / 3) < 0.34) d[y * TEXTURE_SIZE + x] += 1;
          }
      add_stones(d, rng, 4 + variant % 4, 5);
      if (variant % 3 == 0) add_trail(d, rng, angle + M_PI / 3, 48, 1, 4);  // a track
      if (variant % 4 == 1) add_trail(d, rng, angle + 1.2, 40, 2, 3);      // a dry gully
      break;
    default:  // high ground: speckle on soft drifts
      add_drifts(d, rng, 2.0);
      break;
  }
  for (int k = 0; k < TEXTURE_SIZE * TEXTURE_SIZE; ++k) out[k] = texel(klass, d[k]);
}

}  // namespace

std::vector<uint8_t> make_terrain_texture_file() {
  std::vector<uint8_t> file(2 * TEXTURES_PER_KIND * TEXTURE_SIZE * TEXTURE_SIZE);
  for (int kind = 0; kind < 2; ++kind)
    for (int n = 0; n < TEXTURES_PER_KIND; ++n)
      draw_texture(&file[(kind * TEXTURES_PER_KIND + n) * TEXTURE_SIZE * TEXTURE_SIZE], n, kind == 1);
  return file;
}

std::vector<uint8_t> make_terrain_colour_map_file(const std::vector<uint8_t>& textures) {
  // Corners (cell fractions x, y) of triangle 1 and 2 of each crease kind.
  static constexpr double CORNERS[2][2][3][2] = {
      {{{0, 0}, {0, 1}, {1, 1}}, {{1, 1}, {1, 0}, {0, 0}}},   // forward crease
      {{{1, 0}, {0, 0}, {0, 1}}, {{0, 1}, {1, 1}, {1, 0}}}};  // reverse crease
  std::vector<uint8_t> file;
  // Blocks: triangle 1 forward, triangle 2 forward, triangle 1 reverse, triangle 2 reverse.
  for (int block = 0; block < 4; ++block) {
    const int kind = block / 2, triangle = block % 2;
    const auto& c = CORNERS[kind][triangle];
    for (int n = 0; n < TEXTURES_PER_KIND; ++n) {
      const uint8_t* texture = &textures[(kind * TEXTURES_PER_KIND + n) * TEXTURE_SIZE * TEXTURE_SIZE];
      // Small triangles in drawing order, each the colour under its middle.
      for (int s = 0; s < 8; ++s)
        for (int l = 0; l <= 7 - s; ++l)
          for (int half = 0; half < (l < 7 - s ? 2 : 1); ++half) {
            const double a = (l + (half ? 2.0 : 1.0) / 3) / 8, b = (s + (half ? 2.0 : 1.0) / 3) / 8;
            // Lattice (a, b): from the second corner toward the third by a and the first by b.
            const double fx = c[1][0] + a * (c[2][0] - c[1][0]) + b * (c[0][0] - c[1][0]);
            const double fy = c[1][1] + a * (c[2][1] - c[1][1]) + b * (c[0][1] - c[1][1]);
            const int column = std::clamp(static_cast<int>(fx * TEXTURE_SIZE), 0, TEXTURE_SIZE - 1);
            const int row = std::clamp(static_cast<int>((1 - fy) * TEXTURE_SIZE), 0, TEXTURE_SIZE - 1);
            file.push_back(texture[row * TEXTURE_SIZE + column]);
          }
    }
  }
  return file;
}

}  // namespace vrel::data_builder
