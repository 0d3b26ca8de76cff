// The sample theatres: land, scenery and sky drawn from a seed and a style.
// Shared by the theatre files of the builder only.
#pragma once
#include <cstdint>
#include <vector>

namespace vrel::data_builder {

struct DataFile;

constexpr int THEATRE_POSTS = 257;  // grid posts per side
constexpr int THEATRE_CELLS = 256;
constexpr int THEATRE_SECTORS = 64;
constexpr int32_t CELL_UNITS = 1 << 20;
constexpr int32_t SECTOR_UNITS = 1 << 22;
constexpr int32_t SUPER_SECTOR_UNITS = 1 << 26;
constexpr int32_t UNITS_PER_FOOT = 256;

enum TerrainRamp : int {
  TERRAIN_RAMP_GROUND, TERRAIN_RAMP_GREEN, TERRAIN_RAMP_ROCK, TERRAIN_RAMP_HIGH, TERRAIN_RAMP_WATER, RAMP_COUNT
};
// Palette colours of the five ramps of the terrain block, first to last.
constexpr int RAMP_FIRST[RAMP_COUNT] = {83, 99, 115, 127, 139};
constexpr int RAMP_LENGTH[RAMP_COUNT] = {16, 16, 12, 12, 16};
// The class colours the renderers shade (each one's ramp and place in it).
constexpr int CLASS_COLOUR[7] = {98, 102, 106, 114, 126, 138, 154};
enum TerrainClass : int {
  CLASS_GROUND, CLASS_DARK_GREEN, CLASS_GREEN, CLASS_LIGHT_GREEN, CLASS_ROCK, CLASS_HIGH,
  CLASS_WATER
};

// Scenery colours, all inside the theatre's own palette block.
constexpr uint8_t COLOUR_RIVER = 150;
constexpr uint8_t COLOUR_LAKE = 148;
constexpr uint8_t COLOUR_SEA = 146;
constexpr uint8_t COLOUR_ROAD = 124;
constexpr uint8_t COLOUR_RAIL_1 = 118;
constexpr uint8_t COLOUR_RAIL_2 = 122;
constexpr uint8_t COLOUR_RUNWAY = 119;
constexpr uint8_t COLOUR_TAXIWAY = 121;
constexpr uint8_t COLOUR_MARKING = 126;

struct Rgb {
  uint8_t r, g, b;
};

// What makes one theatre look like itself.
struct TheatreStyle {
  const char* directory;  // "vurav.wz"
  uint32_t seed;
  Rgb ramp_dark[RAMP_COUNT];    // each ramp runs from its dark colour...
  Rgb ramp_bright[RAMP_COUNT];  // ...to its bright one
  int land;                     // LandKind
  int32_t peak_feet;            // the highest ground the style reaches
  int rivers, roads, railways, airfields, lakes;
  int sea_side;  // 0 none, 1 east, 2 south: the sea beyond the theatre's edge
  int stars;
  uint8_t ground_colour, horizon_colour;  // TERRCOLS.BIN, less 83
};

enum LandKind : int { LAND_HILLS, LAND_RANGE, LAND_DESERT, LAND_PLAIN };

// A southern sea reaches this far into the theatre (y, world units).
constexpr double SOUTH_COAST_UNITS = 14.0 * CELL_UNITS;

// A deterministic generator of our own (the same numbers on every build).
struct Random {
  uint32_t state;
  uint32_t next() {
    state = state * 1103515245u + 12345u;
    return (state >> 16) & 0x7fff;
  }
  double unit() { return next() / 32768.0; }                      // 0 <= u < 1
  double range(double low, double high) { return low + (high - low) * unit(); }
  int below(int n) { return static_cast<int>(next() % static_cast<uint32_t>(n)); }
};

struct Point2 {
  double x, y;  // world units
};

// A convex outline in world units, clockwise seen from above (x east, y north).
struct Shape {
  std::vector<Point2> points;
  uint8_t mode = 2;  // face render mode 0..5
  uint8_t surface = 0;
  uint8_t colour1 = 0, colour2 = 0;
  bool approximate = false;  // part of the distant form
};

struct Land {
  std::vector<int32_t> feet;      // 257 x 257, row = x post
  std::vector<uint8_t> flat;      // posts forced to ground level by scenery
  std::vector<Shape> shapes;      // every piece of scenery
  std::vector<Shape> far_shapes;  // the coarse scenery of the super-sectors
  std::vector<Point2> places;     // airfields first, then towns, for the ground objects
  std::vector<double> runway_angles;  // of each airfield, radians from east
  int32_t& at(int i, int j) { return feet[static_cast<std::size_t>(i) * THEATRE_POSTS + j]; }
  int32_t at(int i, int j) const { return feet[static_cast<std::size_t>(i) * THEATRE_POSTS + j]; }
};

// How far a point lies outside a shape (0 inside).
double distance_to_shape(const Shape& shape, double x, double y);
// GNDOBJS.BIN: the buildings of the airfields and towns and the trees about
// them, on the level ground the scenery has.
std::vector<uint8_t> make_ground_object_file(const TheatreStyle& style, const Land& land);

// The land's heights (with the ground under the scenery levelled).
void make_land(const TheatreStyle& style, Land& land);
// Rivers, lakes, roads, railways and airfields of the theatre.
void plan_scenery(const TheatreStyle& style, Land& land);

std::vector<uint8_t> make_grid_file(const TheatreStyle& style, const Land& land);
std::vector<uint8_t> make_terrain_palette_file(const TheatreStyle& style);
// FEATURES.BIN, FEATURE1.LYR, SUPER.BIN, SUPER1.LYR.
void make_feature_files(const Land& land, std::vector<uint8_t>& features,
                        std::vector<uint8_t>& layer, std::vector<uint8_t>& super_features,
                        std::vector<uint8_t>& super_layer);
std::vector<uint8_t> make_star_map_file(const TheatreStyle& style);
// The common terrain textures and their subdivision colours.
std::vector<uint8_t> make_terrain_texture_file();
std::vector<uint8_t> make_terrain_colour_map_file(const std::vector<uint8_t>& textures);

// The missions of theatre `map` (1 Vurav .. 4 Saratov) over its land:
// ".txt", ".mis" and ".dta" under "missdata\".
void add_theatre_missions(int32_t map, const Land& land, std::vector<DataFile>& files);

// Little-endian writers.
inline void put_u8(std::vector<uint8_t>& out, int value) { out.push_back(static_cast<uint8_t>(value)); }
inline void put_i16(std::vector<uint8_t>& out, int value) {
  out.push_back(static_cast<uint8_t>(value));
  out.push_back(static_cast<uint8_t>(value >> 8));
}
inline void put_i32(std::vector<uint8_t>& out, int32_t value) {
  for (int b = 0; b < 4; ++b) out.push_back(static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * b)));
}
inline void set_i32(std::vector<uint8_t>& out, std::size_t at, int32_t value) {
  for (int b = 0; b < 4; ++b) out[at + b] = static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * b));
}

}  // namespace vrel::data_builder
