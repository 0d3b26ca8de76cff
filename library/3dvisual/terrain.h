// The theatre's ground: a 257 by 257 grid of posts mapped from
// "GRIDPOST.BIN", its exact and approximate heights, the terrain textures and
// palette block, and the drawing of each visible sector's 32 triangles.
#pragma once
#include <bit>
#include <cstdint>

#include "library/graphics/polygon.h"
#include "library/graphics/texture_spans.h"
#include "library/os/mapped_file.h"

namespace vrel {

static_assert(std::endian::native == std::endian::little, "the grid is read in place");

struct GridPost {
  uint16_t height;  // feet
  uint8_t shade;
  uint8_t colour1, colour2;  // 255: none
  uint8_t classes;           // bits 0-2 triangle 1, 3-5 triangle 2, bit 6 forward crease
  uint8_t texture1, texture2;  // bit 7 drawn at once, bits 0-6 texture (127 none)
};
static_assert(sizeof(GridPost) == 8);

constexpr int GRID_POSTS = 257;
constexpr std::size_t GRID_FILE_SIZE = GRID_POSTS * GRID_POSTS * sizeof(GridPost);
constexpr int TERRAIN_TEXTURES = 97;  // per crease kind
constexpr int UNTEXTURED = 127;
constexpr int TERRAIN_CLASSES = 7;
constexpr std::size_t TERRAIN_TEXTURE_FILE_SIZE = 194 * 1024;
constexpr std::size_t TERRAIN_COLOUR_MAP_FILE_SIZE = 4 * 97 * 64;
constexpr int GRID_POST_COORDS = 117;  // 29 sectors of posts per side

constexpr uint8_t TRIANGLE_AT_ONCE = 0x80;
constexpr uint8_t TRIANGLE_TEXTURE = 0x7f;
constexpr uint8_t CREASE_FORWARD = 0x40;

// Drawing work for one triangle: queued in the object buffer or, for
// triangles drawn at once, passed straight to draw_terrain.
struct TerrainTriangle {
  int32_t range;       // greatest depth of the three posts
  uint32_t flags;      // TERRAIN_FLAG_*
  const GridPost* post;
  PolygonVertex* coords;  // the cell's P00 in grid_post_coords
  uint32_t outcode_or;
  int32_t tie_key;  // sum of the three depths
  int32_t level;    // 2, 1 or 0 by distance from the eye's sector
};
constexpr uint32_t TERRAIN_FLAG_TRIANGLE_1 = 1;
constexpr uint32_t TERRAIN_FLAG_AT_ONCE = 2;
constexpr uint32_t TERRAIN_FLAG_UNTEXTURED = 4;
constexpr uint32_t TERRAIN_FLAG_NEAR = 8;

extern const GridPost* terrain_grid;
extern MappedFile hTerrainMap;
extern int32_t max_terrain_elevation;
extern TextureDescriptor terrain_textures[2 * TERRAIN_TEXTURES];
extern uint8_t terrain_texture_bitmaps[TERRAIN_TEXTURE_FILE_SIZE];
extern const TextureDescriptor* forward_crease_textures[TERRAIN_TEXTURES];
extern const TextureDescriptor* reverse_crease_textures[TERRAIN_TEXTURES];
extern uint8_t terrain_texture_colmaps[TERRAIN_COLOUR_MAP_FILE_SIZE];
extern const uint8_t* lhs_forward_crease_colours[TERRAIN_TEXTURES];
extern const uint8_t* rhs_forward_crease_colours[TERRAIN_TEXTURES];
extern const uint8_t* lhs_reverse_crease_colours[TERRAIN_TEXTURES];
extern const uint8_t* rhs_reverse_crease_colours[TERRAIN_TEXTURES];
extern uint8_t terrain_colours[2];
extern const uint8_t major_colours[TERRAIN_CLASSES];
extern const uint8_t minor_colours[TERRAIN_CLASSES];
extern const FillPattern hatch_colours[TERRAIN_CLASSES];

extern PolygonVertex grid_post_coords[GRID_POST_COORDS][GRID_POST_COORDS];
extern int32_t x_grid_ref, y_grid_ref, vp_x_grid, vp_y_grid;
extern PolygonVertex subdiv[9][9];

// Maps the theatre's grid (replacing one mapped before) and loads the common
// terrain textures; every file is checked and a bad one is fatal.
void initialise_terrain();
// Colours 83 to 154 with their shading ramps, and the two ground colours.
void initialise_terrain_palette();
// Checks a grid image: 1 when it can be used, else 0 with what is wrong.
int check_terrain_grid(const uint8_t* bytes, std::size_t size, const char** fault);
// Checks "TERRCOLS.BIN": two colours, each stored less 83, inside the palette.
int check_terrain_colours(const uint8_t* bytes, std::size_t size, const char** fault);

// World z of the ground at world x, y; 0 outside the theatre.
int32_t get_terrain_elevation(int32_t x, int32_t y);
// The highest corner of the cell holding x, y; 0 outside the theatre.
int32_t get_approx_terrain_elevation(int32_t x, int32_t y);

// How a triangle is drawn, by terrain detail, its level and its flags.
enum TerrainRenderer : int {
  TERRAIN_RENDER_NONE,
  TERRAIN_RENDER_CONSTANT,
  TERRAIN_RENDER_GOURAUD,
  TERRAIN_RENDER_TEXTURED,
  TERRAIN_RENDER_SUBDIV_GOURAUD,
  TERRAIN_RENDER_SUBDIV_TEXTURED,
};
TerrainRenderer choose_terrain_renderer(int32_t detail, int32_t level, uint32_t flags);

// Per frame, after the sector scan: the posts of the scan rectangle.
void get_terrain_coords();
// Per visible sector (x_sector, y_sector): its triangles, drawn or queued.
void scan_terrain();
void draw_terrain(const TerrainTriangle* triangle);

}  // namespace vrel
