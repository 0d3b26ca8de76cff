// What every drawing module of the 3D engine reads while a frame is drawn:
// the viewport and projection constants, the active configuration, the eye
// with everything derived from it once per frame, the light, the grid
// transform tables, and the small geometric services (outcodes, visibility,
// winding, the object-to-eye matrix, angles of a matrix).
//
// Eye space: for d = p - eye, x = right . d, depth = forward . d,
// z = up . d. Every 1.31 product sum is formed in 64 bits and rounded once.
#pragma once
#include <cstdint>

#include "library/graphics/palette.h"
#include "library/graphics/polygon.h"
#include "library/maths/fixed.h"

namespace vrel {

struct Object3dInstance;

// A position (1/256 foot) and an orientation whose rows are the right,
// forward and up axes in world coordinates.
struct Viewpoint {
  int32_t x, y, z;
  Matrix3 matrix;
};
static_assert(sizeof(Viewpoint) == 48);

enum VisualMode : int32_t {
  VISUAL_MODE_NORMAL = 0,
  VISUAL_MODE_SENSOR = 1,     // monochrome fader on, no night, no horizon band
  VISUAL_MODE_INFRA_RED = 2,  // infra-red remap, detail 0, no glass or haze
};

enum CloudMode : int32_t {
  CLOUD_MODE_BELOW = 0,  // or no clouds
  CLOUD_MODE_INSIDE = 1,
  CLOUD_MODE_ABOVE = 2,
};

// Object detail bits.
inline constexpr int32_t OBJECT_DETAIL_TEXTURES = 1;
inline constexpr int32_t OBJECT_DETAIL_GOURAUD = 2;

// Configuration flag bits (low byte of `flags`).
inline constexpr int32_t VISUAL_FLAG_YIELD = 0x01;         // after each column of sectors
inline constexpr int32_t VISUAL_FLAG_HORIZON_BAND = 0x02;
inline constexpr int32_t VISUAL_FLAG_DRAW_VIEWER = 0x04;
inline constexpr int32_t VISUAL_FLAG_SHADOWS = 0x08;

struct VisualConfig {
  int32_t scan_radius;  // sectors, at most 14
  int32_t near_depth_limit;
  int32_t far_depth_limit;
  int32_t light_heading;  // BinaryAngle: the way the light travels
  int32_t light_pitch;    // BinaryAngle; -0x40000000 straight down
  int32_t darkness;       // 0 day .. 2^31 - 1 darkest
  int32_t cloud_base;
  int32_t cloud_top;
  int32_t terrain_detail;  // 0 flat, 1 Gouraud, 2 textured
  int32_t object_detail;   // OBJECT_DETAIL_ bits
  int32_t clouds;          // 0 none, 1 to 3 cover
  int32_t visual_mode;     // VisualMode
  Object3dInstance* viewer_instance;
  int32_t flags;  // VISUAL_FLAG_ bits in the low byte
};

extern const VisualConfig default_visual_config;

// Load flag bits of a VisualInitialisation.
inline constexpr uint32_t LOAD_3D_PALETTE = 0x01;
inline constexpr uint32_t LOAD_THEATRE_DATA = 0x02;

// Kept by pointer for the engine's lifetime; the caller keeps it alive.
struct VisualInitialisation {
  uint32_t load_flags;
  char common_directory[100];   // ends with '\' ("3DDATA\")
  char theatre_directory[100];  // ends with '\'
  // 64 x 64 lists (x sector first) of the game's extra ground objects, each an
  // int16 count then its records, null for a sector without one; or null.
  int16_t* const* extra_ground_objects;
};

// Outcode bits against the square view pyramid.
inline constexpr uint32_t OUTCODE_3D_LEFT = 0x01;
inline constexpr uint32_t OUTCODE_3D_RIGHT = 0x02;
inline constexpr uint32_t OUTCODE_3D_BELOW = 0x04;
inline constexpr uint32_t OUTCODE_3D_ABOVE = 0x08;
inline constexpr uint32_t OUTCODE_3D_BEHIND = 0x80;

// The shadow limit: a sun lower than 10 degrees casts none.
inline constexpr int32_t SHADOW_PITCH_LIMIT = -119304647;
// Sector indices before the first eye set-up.
inline constexpr int32_t SECTOR_NOT_SET = 0x7fffffff;

extern VisualConfig visual_configuration;
// The engine start's record (null before the first start).
extern const VisualInitialisation* visual_initialisation;

extern int32_t viewport_x_min_3d, viewport_y_min_3d, viewport_width_3d, viewport_height_3d;
extern int32_t viewport_x_max_3d, viewport_y_max_3d;
extern int32_t half_viewport_width_3d, half_viewport_height_3d;
extern int32_t scale_z_eye, inverse_scale_z_eye;  // 27 fraction bits

extern Viewpoint vp;
extern int32_t vp_elevation, vp_rel_alt, vp_inside_sector_map_extent;
extern int32_t vp_x_sector, vp_y_sector, vp_x_offset, vp_y_offset;
extern int32_t vp_x_sector_ss, vp_y_sector_ss, vp_x_offset_ss, vp_y_offset_ss;
extern Matrix3 a_factors;
extern BinaryAngle vp_heading, vp_pitch, vp_roll;
extern int32_t vp_sinr, vp_cosr;
extern int32_t vp_xeo, vp_yeo, vp_zeo;
extern int32_t vp_xeo_ss, vp_yeo_ss, vp_zeo_ss;
extern int32_t cloud_mode, draw_shadows;

extern int32_t ls_uvec[3];  // toward the light, 1.31
extern int32_t shadow_cast_x_factor, shadow_cast_y_factor;  // 28 fraction bits

extern Matrix3 b_factors, c_factors;

// Grid transform tables: entry centre + j is floor(j x m x step / 2^31),
// centre - j its negation. Named by eye axis, 'g', world axis and grid.
inline constexpr int HUGE_GRID_ENTRIES = 17;    // step 2^26, centre 8
inline constexpr int LARGE_GRID_ENTRIES = 257;  // step 2^18, centre 128
inline constexpr int LARGE_Z_GRID_ENTRIES = 33; // step 2^18, 0..32
inline constexpr int MEDIUM_GRID_ENTRIES = 65;  // step 4096, centre 32
inline constexpr int SMALL_GRID_ENTRIES = 65;   // step 64, centre 32
extern int32_t xgx_h[HUGE_GRID_ENTRIES], xgy_h[HUGE_GRID_ENTRIES];
extern int32_t ygx_h[HUGE_GRID_ENTRIES], ygy_h[HUGE_GRID_ENTRIES];
extern int32_t zgx_h[HUGE_GRID_ENTRIES], zgy_h[HUGE_GRID_ENTRIES];
extern int32_t xgx_l[LARGE_GRID_ENTRIES], xgy_l[LARGE_GRID_ENTRIES];
extern int32_t ygx_l[LARGE_GRID_ENTRIES], ygy_l[LARGE_GRID_ENTRIES];
extern int32_t zgx_l[LARGE_GRID_ENTRIES], zgy_l[LARGE_GRID_ENTRIES];
extern int32_t xgz_l[LARGE_Z_GRID_ENTRIES], ygz_l[LARGE_Z_GRID_ENTRIES],
    zgz_l[LARGE_Z_GRID_ENTRIES];
extern int32_t xgx_m[MEDIUM_GRID_ENTRIES], xgy_m[MEDIUM_GRID_ENTRIES], xgz_m[MEDIUM_GRID_ENTRIES];
extern int32_t ygx_m[MEDIUM_GRID_ENTRIES], ygy_m[MEDIUM_GRID_ENTRIES], ygz_m[MEDIUM_GRID_ENTRIES];
extern int32_t zgx_m[MEDIUM_GRID_ENTRIES], zgy_m[MEDIUM_GRID_ENTRIES], zgz_m[MEDIUM_GRID_ENTRIES];
extern int32_t xgx_s[SMALL_GRID_ENTRIES], xgy_s[SMALL_GRID_ENTRIES], xgz_s[SMALL_GRID_ENTRIES];
extern int32_t ygx_s[SMALL_GRID_ENTRIES], ygy_s[SMALL_GRID_ENTRIES], ygz_s[SMALL_GRID_ENTRIES];
extern int32_t zgx_s[SMALL_GRID_ENTRIES], zgy_s[SMALL_GRID_ENTRIES], zgz_s[SMALL_GRID_ENTRIES];

// Also sets the active screen's clip extent to the viewport.
void set_3d_viewport(int32_t x, int32_t y, int32_t width, int32_t height);
void clear_3d_viewport(FillPattern pattern);
// Copies, normalises and recomputes the light when it changed.
void set_3d_visual_configuration(const VisualConfig& config);
void initialise_3d_core();
// The frame's eye; the caller's record is not changed.
void initialise_3d_viewpoint(const Viewpoint& viewpoint);

// z already multiplied by scale_z_eye.
uint32_t get_3d_outcode(int32_t x, int32_t depth, int32_t z);
// 0 none can be seen, 1 partly, 2 all inside; z unscaled.
int32_t get_3d_visibility(const int32_t* xs, const int32_t* depths, const int32_t* zs,
                          int32_t count);
// Only the sign matters: negative faces away. 0 for fewer than three vertices.
int32_t get_cyclic_order(const PolygonVertex* first);
// The same, judged on distinct screen points.
int32_t get_robust_cyclic_order(const PolygonVertex* first);

void get_object_transformation_matrix(const Viewpoint& block);
void get_light_source_unit_vector();
void get_heading_pitch_roll(const Matrix3& matrix, BinaryAngle* heading, BinaryAngle* pitch,
                            BinaryAngle* roll);
BinaryAngle get_heading(const Matrix3& matrix);

void subdiv_huge_grid(int32_t element, int32_t* table);
// Recognises the three z tables by their address and fills 33 entries.
void subdiv_large_grid(int32_t element, int32_t* table);
void subdiv_medium_grid(int32_t element, int32_t* table);
void subdiv_small_grid(int32_t element, int32_t* table);

// z x scale_z_eye brought back by 27 bits, rounded.
inline int32_t scale_eye_z(int32_t z) {
  return static_cast<int32_t>((static_cast<int64_t>(z) * scale_z_eye + (int64_t{1} << 26)) >> 27);
}

// Screen position of an eye-space point inside the view (depth > 0, z scaled).
inline void project_3d_point(int32_t x, int32_t depth, int32_t z, int32_t* sx, int32_t* sy) {
  const int64_t px = ((static_cast<int64_t>(x) + depth) * viewport_width_3d) >> 1;
  const int64_t py = ((static_cast<int64_t>(z) + depth) * viewport_height_3d) >> 1;
  int32_t x_out = viewport_x_min_3d + static_cast<int32_t>(px / depth);
  int32_t y_out = viewport_y_max_3d - static_cast<int32_t>(py / depth);
  if (x_out > viewport_x_max_3d) x_out = viewport_x_max_3d;
  if (y_out < viewport_y_min_3d) y_out = viewport_y_min_3d;
  *sx = x_out;
  *sy = y_out;
}

// Eye coordinate of an offset of n large steps (2^18 units) along one world
// axis: the large table alone within 128 steps, else split into huge steps
// q and large steps r, n = 256q + r.
inline int32_t get_grid_offset(const int32_t* huge, const int32_t* large, int32_t n) {
  if (n >= -128 && n <= 128) return large[128 + n];
  const int32_t q = n >= 0 ? (n + 128) / 256 : (n - 128) / 256;
  return huge[8 + q] + large[128 + n - 256 * q];
}

// Eye-space position of a world point.
struct EyePoint {
  int32_t x, depth, z;
};
EyePoint get_eye_position(int32_t x, int32_t y, int32_t z);

}  // namespace vrel
