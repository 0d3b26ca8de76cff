/*
 * Loads the ground data and answers height queries from it. Initialising drops the old grid,
 * publishes terrain_grid only once the whole new image has passed its checks, then builds the
 * texture and colour tables and finds the highest post. Height queries read the mapped grid in
 * place and return 0 while terrain_grid is null, so they can be made before loading or after a
 * failed load. The palette is set up separately and does not need the grid.
 */
#include "library/3dvisual/terrain.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "library/3dvisual/theatre_files.h"
#include "library/debug/debug_log.h"
#include "library/graphics/palette.h"
#include "library/system/data_path.h"

namespace vrel {

const GridPost* terrain_grid = nullptr;
MappedFile hTerrainMap = {nullptr, 0};
int32_t max_terrain_elevation = 0;
TextureDescriptor terrain_textures[2 * TERRAIN_TEXTURES];
uint8_t terrain_texture_bitmaps[TERRAIN_TEXTURE_FILE_SIZE];
const TextureDescriptor* forward_crease_textures[TERRAIN_TEXTURES];
const TextureDescriptor* reverse_crease_textures[TERRAIN_TEXTURES];
uint8_t terrain_texture_colmaps[TERRAIN_COLOUR_MAP_FILE_SIZE];
const uint8_t* lhs_forward_crease_colours[TERRAIN_TEXTURES];
const uint8_t* rhs_forward_crease_colours[TERRAIN_TEXTURES];
const uint8_t* lhs_reverse_crease_colours[TERRAIN_TEXTURES];
const uint8_t* rhs_reverse_crease_colours[TERRAIN_TEXTURES];
uint8_t terrain_colours[2] = {83, 83};
const uint8_t major_colours[TERRAIN_CLASSES] = {98, 102, 106, 114, 126, 138, 154};
const uint8_t minor_colours[TERRAIN_CLASSES] = {97, 101, 105, 113, 125, 137, 153};
// Each pattern alternates the class's minor and major colours byte by byte: 0x61626162 is 97, 98,
// 97, 98.
const FillPattern hatch_colours[TERRAIN_CLASSES] = {0x61626162, 0x65666566, 0x696a696a,
                                                    0x71727172, 0x7d7e7d7e, 0x898a898a,
                                                    0x999a999a};

namespace {

constexpr const char* GRID_FILE = "GRIDPOST.BIN";

bool texture_number_ok(uint8_t texture) {
  const int n = texture & TRIANGLE_TEXTURE;
  return n < TERRAIN_TEXTURES || n == UNTEXTURED;
}

// terrain_grid points into the mapping, so both go together, and no post pointer may be kept
// across this call.
void release_grid() {
  unmap_file(&hTerrainMap);
  terrain_grid = nullptr;
  max_terrain_elevation = 0;
}

}  // namespace

int check_terrain_grid(const uint8_t* bytes, std::size_t size, const char** fault) {
  // The size comes first because the loops below read all 257 by 257 posts without another bounds
  // test.
  if (size != GRID_FILE_SIZE) {
    *fault = "not 528392 bytes";
    return 0;
  }
  const auto* posts = reinterpret_cast<const GridPost*>(bytes);
  for (int i = 0; i < GRID_POSTS; ++i)
    for (int j = 0; j < GRID_POSTS; ++j) {
      const GridPost& p = posts[i * GRID_POSTS + j];
      // The view's height tables reach 32,767 feet.
      if (p.height > 32767) {
        *fault = "a post higher than 32767 feet";
        return 0;
      }
      // A cell is described by its lowest-numbered post, so the last row and column start no cell
      // and their class and texture bytes go unchecked.
      if (i == GRID_POSTS - 1 || j == GRID_POSTS - 1) continue;  // height and shade only
      if ((p.classes & 7) >= TERRAIN_CLASSES || ((p.classes >> 3) & 7) >= TERRAIN_CLASSES) {
        *fault = "a terrain class above 6";
        return 0;
      }
      if (!texture_number_ok(p.texture1) || !texture_number_ok(p.texture2)) {
        *fault = "a texture number outside 0..96 and 127";
        return 0;
      }
    }
  return 1;
}

int check_terrain_colours(const uint8_t* bytes, std::size_t size, const char** fault) {
  if (size != 2) return *fault = "not 2 bytes", 0;
  // More than 172 would leave the palette.
  if (bytes[0] > 172 || bytes[1] > 172) return *fault = "a colour beyond the palette", 0;
  return 1;
}

void initialise_terrain() {
  char name[256];
  get_theatre_file_spec(name, sizeof name, GRID_FILE);
  release_grid();
  std::string path;
  if (!find_file_path(name, &path) || !map_file_read_only(path.c_str(), &hTerrainMap)) {
    VREL_FATAL("Cannot open : Load File %s", name);
    return;
  }
  const char* fault = nullptr;
  if (!check_terrain_grid(hTerrainMap.bytes, hTerrainMap.size, &fault)) {
    release_grid();
    report_bad_theatre_file(name, fault);
    return;
  }
  terrain_grid = reinterpret_cast<const GridPost*>(hTerrainMap.bytes);

  get_common_3d_file_spec(name, sizeof name, "TERRTEXT.BMP");
  load_exact_theatre_file(name, terrain_texture_bitmaps, sizeof terrain_texture_bitmaps);
  for (int n = 0; n < TERRAIN_TEXTURES; ++n) {
    terrain_textures[n] = {1, 32, terrain_texture_bitmaps + n * 1024};
    // The reverse-crease images follow the 97 forward ones, at 97 * 1024 = 99328.
    terrain_textures[TERRAIN_TEXTURES + n] = {1, 32, terrain_texture_bitmaps + 99328 + n * 1024};
    forward_crease_textures[n] = &terrain_textures[n];
    reverse_crease_textures[n] = &terrain_textures[TERRAIN_TEXTURES + n];
  }
  get_common_3d_file_spec(name, sizeof name, "TERRTEXT.CMP");
  load_exact_theatre_file(name, terrain_texture_colmaps, sizeof terrain_texture_colmaps);
  for (int n = 0; n < TERRAIN_TEXTURES; ++n) {
    // The file holds four blocks of 97 tables with 64 colours each, so the blocks start 97 * 64 =
    // 6208 bytes apart.
    lhs_forward_crease_colours[n] = terrain_texture_colmaps + n * 64;
    rhs_forward_crease_colours[n] = terrain_texture_colmaps + 6208 + n * 64;
    lhs_reverse_crease_colours[n] = terrain_texture_colmaps + 12416 + n * 64;
    rhs_reverse_crease_colours[n] = terrain_texture_colmaps + 18624 + n * 64;
  }
  int32_t highest = 0;
  for (int k = 0; k < GRID_POSTS * GRID_POSTS; ++k) highest = std::max<int32_t>(highest, terrain_grid[k].height);
  max_terrain_elevation = highest * 256;
}

void initialise_terrain_palette() {
  char name[256];
  get_theatre_file_spec(name, sizeof name, "TERRAIN.RGB");
  uint8_t rgb[72 * 3];
  if (!load_exact_theatre_file(name, rgb, sizeof rgb)) return;
  set_palette_colours(rgb, 83, 72, 0);
  static constexpr int RAMPS[5][2] = {{83, 16}, {99, 16}, {115, 12}, {127, 12}, {139, 16}};
  // The five ramps meet end to end from 83 to 154. Colour first + k is given the k + 1 colours
  // from its ramp's start up to itself, so 85 gets 83 to 85 and no colour reaches into a
  // neighbouring ramp.
  for (const auto& [first, count] : RAMPS)
    for (int k = 0; k < count; ++k) spread_colour_intensity(first + k, first, k + 1);
  get_theatre_file_spec(name, sizeof name, "TERRCOLS.BIN");
  uint8_t colours[2];
  if (!load_exact_theatre_file(name, colours, sizeof colours)) return;
  const char* fault = nullptr;
  if (!check_terrain_colours(colours, sizeof colours, &fault)) {
    report_bad_theatre_file(name, fault);
    return;
  }
  // Reached only when both bytes have passed, so a bad file leaves the earlier colours in place.
  // The highest accepted byte, 172, becomes 255 and still fits.
  terrain_colours[0] = static_cast<uint8_t>(colours[0] + 83);
  terrain_colours[1] = static_cast<uint8_t>(colours[1] + 83);
}

namespace {
inline int32_t post_height(int32_t i, int32_t j) { return terrain_grid[i * GRID_POSTS + j].height * 256; }
inline bool outside_theatre(int32_t x, int32_t y) {
  return !terrain_grid || x < 0 || y < 0 || x > 0x0fffffff || y > 0x0fffffff;
}
}  // namespace

// Follows the line from corner o through the point to the far side of its triangle, finds the
// height e there, then goes back along the line by major / 2^20. The crease bit decides which
// diagonal splits the cell.
int32_t get_terrain_elevation(int32_t x, int32_t y) {
  if (outside_theatre(x, y)) return 0;
  const int32_t gx = x >> 20, gy = y >> 20, fx = x & 0xfffff, fy = y & 0xfffff;
  int32_t o, nx, ny, d, a, b;
  if (terrain_grid[gx * GRID_POSTS + gy].classes & CREASE_FORWARD) {
    o = post_height(gx, gy), nx = post_height(gx + 1, gy), ny = post_height(gx, gy + 1);
    d = post_height(gx + 1, gy + 1), a = fx, b = fy;
  } else {
    // The reverse crease is the forward case mirrored in x, so o moves to the other side and a is
    // measured from there.
    o = post_height(gx + 1, gy), nx = post_height(gx, gy), ny = post_height(gx + 1, gy + 1);
    d = post_height(gx, gy + 1), a = 0x100000 - fx, b = fy;
  }
  int32_t major, minor, n;
  if (b > a) major = b, minor = a, n = ny;
  else major = a, minor = b, n = nx;
  // Only a point exactly on a forward-crease post gets here, as the mirrored a is at least 1. It
  // also keeps the division below from dividing by zero.
  if (major == 0) return o;
  // With o = 0, n = 25600, d = 51200, major = 0x80000 and minor = 0x40000, e is 38400 and the
  // result 19200. The products can pass 32 bits.
  const int64_t e = n + (int64_t{minor} * (d - n)) / major;
  return static_cast<int32_t>(o + ((int64_t{major} * (e - o)) >> 20));
}

// A cheap upper bound: both triangles are flat between their corners, so the exact height is never
// above this.
int32_t get_approx_terrain_elevation(int32_t x, int32_t y) {
  if (outside_theatre(x, y)) return 0;
  const int32_t gx = x >> 20, gy = y >> 20;
  return std::max({post_height(gx, gy), post_height(gx, gy + 1), post_height(gx + 1, gy + 1),
                   post_height(gx + 1, gy)});
}

}  // namespace vrel
