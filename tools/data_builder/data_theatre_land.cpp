// The theatres' land: heights from layered value noise shaped by the style,
// the ground under the scenery levelled, and each cell's two triangles given
// a class, a flat colour, a texture and a crease that follows the slope.
#include <algorithm>
#include <cmath>

#include "tools/data_builder/data_theatre.h"

namespace vrel::data_builder {

namespace {

// Negative coordinates are fine: the casts wrap to unsigned, so the same seed and point give the
// same value on every run. The shifts bring high bits down, since lattice keeps just the low 24.
uint32_t hash(uint32_t seed, int32_t x, int32_t y) {
  uint32_t h = seed ^ (static_cast<uint32_t>(x) * 0x8da6b343u) ^ (static_cast<uint32_t>(y) * 0xd8163841u);
  h ^= h >> 13;
  h *= 0x5bd1e995u;
  h ^= h >> 15;
  return h;
}

// Dividing 24 bits by 2^24 gives 0 up to just below 1.
double lattice(uint32_t seed, int32_t x, int32_t y) { return (hash(seed, x, y) & 0xffffff) / 16777216.0; }

// Runs from 0 to 1 with no slope at either end, so neighbouring noise cells and the levelled
// ground join without a kink; 0.25 gives about 0.156 and 0.5 stays 0.5.
double smooth(double t) { return t * t * (3 - 2 * t); }

// Value noise at post coordinates with the given period, 0..1.
double value_noise(uint32_t seed, double x, double y, double period) {
  const double fx = x / period, fy = y / period;
  // Floor rather than a plain cast keeps the fractions within 0..1 for negative coordinates too.
  const auto ix = static_cast<int32_t>(std::floor(fx)), iy = static_cast<int32_t>(std::floor(fy));
  const double tx = smooth(fx - ix), ty = smooth(fy - iy);
  const double a = lattice(seed, ix, iy), b = lattice(seed, ix + 1, iy);
  const double c = lattice(seed, ix, iy + 1), d = lattice(seed, ix + 1, iy + 1);
  return (a + (b - a) * tx) * (1 - ty) + (c + (d - c) * tx) * ty;
}

// Each octave halves both weight and period and takes its own seed, so the layers don't line up.
// Dividing by the summed weights keeps the result in 0..1; at least one octave is needed, or this
// is 0 / 0.
double layered_noise(uint32_t seed, double x, double y, double period, int octaves) {
  double sum = 0, weight = 1, total = 0;
  for (int o = 0; o < octaves; ++o) {
    sum += weight * value_noise(seed + 977u * o, x, y, period);
    total += weight;
    weight *= 0.5;
    period *= 0.5;
  }
  return sum / total;
}

double height_of(const TheatreStyle& style, int i, int j) {
  const uint32_t seed = style.seed;
  const double n = layered_noise(seed, i, j, 96, 6);
  double v = 0;
  switch (style.land) {
    case LAND_HILLS:
      // Clamping before the power matters, as a negative base with a fractional exponent gives
      // NaN. Noise up to 0.40 becomes valley floor, and 0.70 gives 0.5^1.3, about 0.41 of the
      // peak.
      v = std::pow(std::max(0.0, n - 0.40) / 0.60, 1.3);
      break;
    case LAND_RANGE: {
      // The fold makes a crest of 1 where the noise passes 0.5, falling to 0 at both extremes,
      // which draws long ridges instead of round hills.
      const double ridge = 1 - std::fabs(2 * layered_noise(seed + 71, i, j, 80, 5) - 1);
      v = std::max(0.0, ridge * ridge * (0.35 + 0.9 * n) - 0.22) / 0.9;
      break;
    }
    case LAND_DESERT:
      // An exponent below 1 climbs abruptly from the flat floor: noise 0.70 already gives about
      // 0.62. From 0.85 up the cap in the return cuts the tops level.
      v = n > 0.55 ? std::pow((n - 0.55) / 0.3, 0.7) : 0;
      break;
    case LAND_PLAIN:
      v = std::pow(std::max(0.0, n - 0.52) / 0.48, 2.0);
      break;
  }
  // The range and desert formulas can pass 1, so the cap is what holds land to the style's peak.
  return std::min(1.0, v) * style.peak_feet;
}

}  // namespace

// Gives exactly 0 inside the outline, otherwise the distance to its nearest edge. The inside test
// suits convex outlines only; with fewer than three points nothing counts as inside.
double distance_to_shape(const Shape& shape, double x, double y) {
  // Inside a clockwise outline every edge has the point on its right.
  bool inside = shape.points.size() >= 3;
  double best = 1e300;
  const std::size_t n = shape.points.size();
  for (std::size_t k = 0; k < n; ++k) {
    const Point2 a = shape.points[k], b = shape.points[(k + 1) % n];
    const double ex = b.x - a.x, ey = b.y - a.y;
    if ((x - a.x) * ey - (y - a.y) * ex < 0) inside = false;
    const double length2 = ex * ex + ey * ey;
    // Projects the point onto the edge; the clamp below makes the ends count as nearest beyond
    // them. Repeated points give an edge of no length, treated as a single point.
    double t = length2 > 0 ? ((x - a.x) * ex + (y - a.y) * ey) / length2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    const double dx = a.x + t * ex - x, dy = a.y + t * ey - y;
    best = std::min(best, dx * dx + dy * dy);
  }
  return inside ? 0 : std::sqrt(best);
}

// Reads land.shapes, so the scenery must be complete before this call; make_grid_file then needs
// the heights set here.
void make_land(const TheatreStyle& style, Land& land) {
  land.feet.assign(THEATRE_POSTS * THEATRE_POSTS, 0);
  land.flat.assign(THEATRE_POSTS * THEATRE_POSTS, 0);
  std::vector<double> nearest(THEATRE_POSTS * THEATRE_POSTS, 1e300);
  // Scenery lies at ground level: every cell it touches is flat, and the land
  // rises back to its own shape over the next few cells.
  constexpr double LEVEL = 1.5 * CELL_UNITS, RAMP = 4.0 * CELL_UNITS;
  for (const Shape& shape : land.shapes) {
    double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
    for (const Point2& p : shape.points) {
      x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
    }
    // Posts beyond LEVEL + RAMP keep their full height, so only the shape's bounding box widened
    // by that much is measured, cut to the grid.
    const int i0 = std::max(0, static_cast<int>(std::floor((x0 - LEVEL - RAMP) / CELL_UNITS)));
    const int i1 = std::min(THEATRE_CELLS, static_cast<int>(std::ceil((x1 + LEVEL + RAMP) / CELL_UNITS)));
    const int j0 = std::max(0, static_cast<int>(std::floor((y0 - LEVEL - RAMP) / CELL_UNITS)));
    const int j1 = std::min(THEATRE_CELLS, static_cast<int>(std::ceil((y1 + LEVEL + RAMP) / CELL_UNITS)));
    for (int i = i0; i <= i1; ++i)
      for (int j = j0; j <= j1; ++j) {
        double& d = nearest[static_cast<std::size_t>(i) * THEATRE_POSTS + j];
        // Keeping the minimum makes overlapping shapes independent of their order.
        d = std::min(d, distance_to_shape(shape, double(i) * CELL_UNITS, double(j) * CELL_UNITS));
      }
  }
  for (int i = 0; i < THEATRE_POSTS; ++i)
    for (int j = 0; j < THEATRE_POSTS; ++j) {
      const std::size_t k = static_cast<std::size_t>(i) * THEATRE_POSTS + j;
      double h = height_of(style, i, j);
      // A point in a cell is at most a diagonal, about 1.41 cells, from each corner, so 1.5 cells
      // levels all four posts of a touched cell.
      if (nearest[k] <= LEVEL) {
        h = 0;
        land.flat[k] = 1;
      } else if (nearest[k] < LEVEL + RAMP) {
        // At 3.5 cells from the scenery this is smooth(0.5), half the natural height; at 5.5 cells
        // the full height is back.
        h *= smooth((nearest[k] - LEVEL) / RAMP);
      }
      // The grid file stores heights as 16-bit signed values, hence the upper limit.
      land.feet[k] = std::clamp(static_cast<int32_t>(std::lround(h)), 0, 32767);
    }
}

namespace {

// Post light: the slope (exaggerated for relief) against a sun in the north-west.
uint8_t shade_of(const Land& land, int i, int j) {
  // On the border the missing neighbour is replaced by the post itself, and the divisor below uses
  // the actual gap, so the slope stays right.
  const int ia = std::max(0, i - 1), ib = std::min(THEATRE_CELLS, i + 1);
  const int ja = std::max(0, j - 1), jb = std::min(THEATRE_CELLS, j + 1);
  constexpr double POST_FEET = CELL_UNITS / double(UNITS_PER_FOOT), RELIEF = 5;
  const double gx = (land.at(ib, j) - land.at(ia, j)) / ((ib - ia) * POST_FEET) * RELIEF;
  const double gy = (land.at(i, jb) - land.at(i, ja)) / ((jb - ja) * POST_FEET) * RELIEF;
  const double nl = std::sqrt(gx * gx + gy * gy + 1);
  constexpr double LX = -0.5, LY = 0.5, LZ = 0.7071;
  // Dot product of the surface normal (-gx, -gy, 1) with a sun vector of about unit length. Level
  // ground gives 0.7071, which becomes a shade of 203.
  const double dot = (-gx * LX - gy * LY + LZ) / nl;
  const double t = 255 * (0.30 + 0.70 * std::max(0.0, dot));
  return static_cast<uint8_t>(std::clamp(std::lround(t), 40L, 255L));
}

// The class of a triangle by its land and the style.
int class_of(const TheatreStyle& style, double feet, double rise, double patch, bool wet) {
  if (wet) return CLASS_WATER;
  // Rise is the height difference in feet within the triangle and saturates at 900, so the 0.8
  // limit for hills means more than 720 feet.
  const double peak = style.peak_feet, steep = rise > 900 ? 1 : rise / 900;
  switch (style.land) {
    case LAND_HILLS:
      if (steep > 0.8) return CLASS_ROCK;
      if (feet > 0.72 * peak) return CLASS_HIGH;
      if (feet > 0.12 * peak) return patch < 0.6 ? CLASS_DARK_GREEN : CLASS_GREEN;
      return patch < 0.35 ? CLASS_GREEN : patch < 0.55 ? CLASS_LIGHT_GREEN : CLASS_GROUND;
    case LAND_RANGE:
      // Tested before steepness, so steep summits stay white. Patch moves the snow line by up to
      // 900 feet: with a 10000 foot peak it wanders between 4200 and 5100.
      if (feet > 0.42 * peak + 900 * patch) return CLASS_HIGH;  // the snow
      if (steep > 0.7) return CLASS_ROCK;
      if (feet > 0.08 * peak) return patch < 0.7 ? CLASS_DARK_GREEN : CLASS_ROCK;
      return patch < 0.3 ? CLASS_GREEN : CLASS_GROUND;
    case LAND_DESERT:
      if (feet > 0.6 * peak) return CLASS_HIGH;
      // Any mean height above 0 is rock here, leaving the sand to the level floor.
      if (feet > 0 || steep > 0.3) return CLASS_ROCK;
      return patch < 0.12 ? CLASS_GREEN : patch > 0.9 ? CLASS_LIGHT_GREEN : CLASS_GROUND;
    default:  // the plain: a patchwork of fields
      if (feet > 0.5 * peak) return CLASS_DARK_GREEN;
      return patch < 0.25 ? CLASS_GREEN : patch < 0.45 ? CLASS_LIGHT_GREEN : patch < 0.6 ? CLASS_HIGH
                                                                                       : CLASS_GROUND;
  }
}

bool inside_any(const std::vector<Shape>& shapes, uint8_t surface, double x, double y) {
  for (const Shape& s : shapes)
    if (s.surface == surface && distance_to_shape(s, x, y) == 0) return true;
  return false;
}

}  // namespace

// Writes eight bytes a post, j running fastest: height in two, then shade, two colours, packed
// classes and two textures.
std::vector<uint8_t> make_grid_file(const TheatreStyle& style, const Land& land) {
  std::vector<uint8_t> file;
  file.reserve(THEATRE_POSTS * THEATRE_POSTS * 8);
  std::vector<uint8_t> shades(THEATRE_POSTS * THEATRE_POSTS);
  // Shades are worked out first because a cell also reads those of its posts at i + 1 and j + 1.
  for (int i = 0; i < THEATRE_POSTS; ++i)
    for (int j = 0; j < THEATRE_POSTS; ++j) shades[i * THEATRE_POSTS + j] = shade_of(land, i, j);
  std::vector<Shape> lakes;
  for (const Shape& s : land.shapes)
    if (s.surface == 2) lakes.push_back(s);
  for (int i = 0; i < THEATRE_POSTS; ++i)
    for (int j = 0; j < THEATRE_POSTS; ++j) {
      put_i16(file, land.at(i, j));
      put_u8(file, shades[i * THEATRE_POSTS + j]);
      if (i == THEATRE_CELLS || j == THEATRE_CELLS) {  // height and shade only
        // The last row and column start no cell; these five filler bytes keep their records the
        // same length as the rest.
        put_u8(file, 255), put_u8(file, 255), put_u8(file, 0), put_u8(file, 127), put_u8(file, 127);
        continue;
      }
      const int32_t h00 = land.at(i, j), h10 = land.at(i + 1, j), h01 = land.at(i, j + 1),
                    h11 = land.at(i + 1, j + 1);
      const uint32_t noise = (static_cast<uint32_t>(i) * 73856093u) ^ (static_cast<uint32_t>(j) * 19349663u) ^ style.seed;
      // The crease runs along the smaller height difference, so ridges and
      // valleys keep their line; flat cells alternate.
      const int d_forward = std::abs(h00 - h11), d_reverse = std::abs(h10 - h01);
      const bool forward = d_forward != d_reverse ? d_forward < d_reverse : ((i + j) & 1) == 0;
      // Triangle 1 and 2 corners (forward: P00 P01 P11 / P11 P10 P00; reverse:
      // P10 P00 P01 / P01 P11 P10), as post offsets.
      static constexpr int CORNERS[2][2][3][2] = {
          {{{1, 0}, {0, 0}, {0, 1}}, {{0, 1}, {1, 1}, {1, 0}}},
          {{{0, 0}, {0, 1}, {1, 1}}, {{1, 1}, {1, 0}, {0, 0}}}};
      uint8_t colour[2], klass[2], texture[2];
      // Fields and woods come in patches of a few cells.
      const double patch = lattice(style.seed + 5, i / 3, j / 2) * 0.5 +
                           layered_noise(style.seed + 11, i, j, 24, 2) * 0.5;
      for (int t = 0; t < 2; ++t) {
        int32_t low = 32767, high = 0, sum = 0, light = 0;
        // The bool is the index, so row 0 of the table is the reverse crease and row 1 the forward
        // one.
        for (const auto& c : CORNERS[forward][t]) {
          const int32_t h = land.at(i + c[0], j + c[1]);
          low = std::min(low, h), high = std::max(high, h), sum += h;
          light += shades[(i + c[0]) * THEATRE_POSTS + j + c[1]];
        }
        const double cx = (i + (t == 0 ? 0.33 : 0.67)) * double(CELL_UNITS);
        const double cy = (j + (t == 0 ? 0.67 : 0.33)) * double(CELL_UNITS);
        // Heights are never negative, so a highest corner of 0 means all three are level; testing
        // that first spares the lake search on rising ground.
        const bool wet = high == 0 && inside_any(lakes, 2, cx, cy);
        klass[t] = static_cast<uint8_t>(class_of(style, sum / 3.0, high - low, patch, wet));
        // The flat colour is the class colour at the triangle's light.
        const int major = CLASS_COLOUR[klass[t]];
        // Finds the ramp holding the class colour, which relies on RAMP_FIRST ascending.
        int ramp = 0;
        while (ramp + 1 < RAMP_COUNT && RAMP_FIRST[ramp + 1] <= major) ++ramp;
        const int place = major - RAMP_FIRST[ramp];
        // Mean light scales the place within the ramp, so the result never leaves it. For place
        // 10, light 255 gives 10 and light 203 gives 8.
        colour[t] = static_cast<uint8_t>(RAMP_FIRST[ramp] + (light / 3) * (place + 1) / 256);
        const int variant = static_cast<int>((noise >> (t * 4 + 3)) % 13);
        const bool at_once = high == 0;  // flat ground, the scenery's bed
        // The low seven bits number the texture: class 2 with variant 5 is 31, which draw_texture
        // splits again by dividing by 13. The top bit marks level ground.
        texture[t] = static_cast<uint8_t>((klass[t] == CLASS_WATER ? 127 : klass[t] * 13 + variant) |
                                          (at_once ? 0x80 : 0));
      }
      put_u8(file, colour[0]);
      put_u8(file, colour[1]);
      // Three bits a class, then the crease bit: classes 3 and 5 with a forward crease pack to 3 +
      // 40 + 64 = 107. A class number above 7 would spill into its neighbour.
      put_u8(file, klass[0] | (klass[1] << 3) | (forward ? 0x40 : 0));
      put_u8(file, texture[0]);
      put_u8(file, texture[1]);
    }
  return file;
}

std::vector<uint8_t> make_terrain_palette_file(const TheatreStyle& style) {
  std::vector<uint8_t> file;
  for (int r = 0; r < RAMP_COUNT; ++r) {
    const Rgb a = style.ramp_dark[r], b = style.ramp_bright[r];
    for (int k = 0; k < RAMP_LENGTH[r]; ++k) {
      // Dividing by the length less one puts the dark and bright ends exactly on the first and
      // last entries; a ramp needs at least two entries, or this is 0 / 0.
      const double t = double(k) / (RAMP_LENGTH[r] - 1);
      put_u8(file, static_cast<int>(std::lround(a.r + (b.r - a.r) * t)));
      put_u8(file, static_cast<int>(std::lround(a.g + (b.g - a.g) * t)));
      put_u8(file, static_cast<int>(std::lround(a.b + (b.b - a.b) * t)));
    }
  }
  return file;
}

}  // namespace vrel::data_builder
