// Stand-in for the 3D view core (viewport, configuration, eye and grid
// transform tables) until the engine's own lands.
#pragma once
#include <cstdint>

#include "library/graphics/palette.h"
#include "library/graphics/polygon.h"
#include "library/maths/fixed.h"

namespace vrel {

struct Object3dInstance;

// initialise_3d_viewpoint copies this into vp and may raise the copy's z, so the two can differ.
struct Viewpoint {
  int32_t x, y, z;
  Matrix3 matrix;  // rows right, forward, up
};

// default_visual_config fills this by position, so a field added or moved here shifts its values.
struct VisualConfig {
  int32_t scan_radius;
  int32_t near_depth_limit;
  int32_t far_depth_limit;
  // Heading and pitch of the light's travel; ls_uvec points the opposite way.
  BinaryAngle light_heading;
  BinaryAngle light_pitch;
  int32_t darkness;
  // Same units as vp.z. Both limits are overwritten in the stored copy when clouds is 0.
  int32_t cloud_base;
  int32_t cloud_top;
  int32_t terrain_detail;
  int32_t object_detail;
  int32_t clouds;
  // 1 clears flag bit 2; 2 clears it and sets both detail levels to 0.
  int32_t visual_mode;
  Object3dInstance* own_instance;
  int32_t flags;
};

struct VisualInitialisation {
  uint32_t load_flags;
  char common_directory[100];
  char theatre_directory[100];
  void* extra_ground_object_lists;
};

enum CloudMode : int32_t { CLOUD_MODE_BELOW = 0, CLOUD_MODE_INSIDE = 1, CLOUD_MODE_ABOVE = 2 };

extern VisualConfig visual_configuration;
extern const VisualConfig default_visual_config;

// The maxima are the last column and row inside the viewport: min + size - 1.
extern int32_t viewport_x_min_3d, viewport_y_min_3d, viewport_width_3d, viewport_height_3d;
extern int32_t viewport_x_max_3d, viewport_y_max_3d;
extern int32_t half_viewport_width_3d, half_viewport_height_3d;
// Width / height and its inverse, with 27 fraction bits.
extern int32_t scale_z_eye, inverse_scale_z_eye;

extern Viewpoint vp;
// vp_rel_alt is height above the ground, at least 1 after the eye set-up.
extern int32_t vp_elevation, vp_rel_alt, vp_inside_sector_map_extent;
// Sector index and remainder of vp.x and vp.y for squares of 2^22 units.
extern int32_t vp_x_sector, vp_y_sector, vp_x_offset, vp_y_offset;
// The same split for squares of 2^26 units, with indices biased by 6.
extern int32_t vp_x_sector_ss, vp_y_sector_ss, vp_x_offset_ss, vp_y_offset_ss;
extern Matrix3 a_factors;
extern BinaryAngle vp_heading, vp_pitch, vp_roll;
extern int32_t vp_sinr, vp_cosr;
extern int32_t vp_xeo, vp_yeo, vp_zeo;
extern int32_t vp_xeo_ss, vp_yeo_ss, vp_zeo_ss;
extern int32_t cloud_mode;
extern int32_t draw_shadows;
extern Vector3 ls_uvec;

// Grid transform tables: eye axis, 'g', world axis, grid.
extern int32_t xgx_h[17], xgy_h[17], ygx_h[17], ygy_h[17], zgx_h[17], zgy_h[17];
// Step j, from -128 to 128, is at index 128 + j.
extern int32_t xgx_l[257], xgy_l[257], ygx_l[257], ygy_l[257], zgx_l[257], zgy_l[257];
// Indexed by the step directly, 0 to 32, so a negative step is out of range.
extern int32_t xgz_l[33], ygz_l[33], zgz_l[33];
extern int32_t xgx_m[65], xgy_m[65], xgz_m[65], ygx_m[65], ygy_m[65], ygz_m[65], zgx_m[65],
    zgy_m[65], zgz_m[65];
extern int32_t xgx_s[65], xgy_s[65], xgz_s[65], ygx_s[65], ygy_s[65], ygz_s[65], zgx_s[65],
    zgy_s[65], zgz_s[65];

void set_3d_viewport(int32_t x, int32_t y, int32_t width, int32_t height);
void clear_3d_viewport(FillPattern pattern);
void set_3d_visual_configuration(const VisualConfig* config);
void initialise_3d_core();
void initialise_3d_viewpoint(const Viewpoint* viewpoint);
// Expects z already multiplied by scale_z_eye, whereas get_3d_visibility scales it itself.
uint32_t get_3d_outcode(int32_t x, int32_t depth, int32_t z);
int32_t get_3d_visibility(const int32_t* xs, const int32_t* depths, const int32_t* zs, int32_t count);
int32_t get_cyclic_order(const PolygonVertex* first);
// Skips repeated screen points, which would make get_cyclic_order return 0.
int32_t get_robust_cyclic_order(const PolygonVertex* first);
void get_heading_pitch_roll(const Matrix3& matrix, BinaryAngle* heading, BinaryAngle* pitch,
                            BinaryAngle* roll);

}  // namespace vrel
