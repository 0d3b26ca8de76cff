// Least stand-ins for the view core the effects and registries read: the
// eye, its matrix, the configuration, the light's shadow factors and the
// engine's start-up record.
#pragma once
#include <cstdint>

#include "library/graphics/polygon.h"
#include "library/maths/fixed.h"

namespace vrel {

struct Object3dInstance;

struct Viewpoint {
  int32_t x, y, z;
  Matrix3 matrix;  // rows right, forward, up
};

enum VisualMode : int32_t { VISUAL_MODE_NORMAL = 0, VISUAL_MODE_SENSOR = 1, VISUAL_MODE_INFRA_RED = 2 };
enum CloudMode : int32_t { CLOUD_MODE_BELOW = 0, CLOUD_MODE_INSIDE = 1, CLOUD_MODE_ABOVE = 2 };

struct VisualConfig {
  int32_t scan_radius;
  int32_t near_depth_limit;
  int32_t far_depth_limit;
  BinaryAngle light_heading;
  BinaryAngle light_pitch;
  int32_t darkness;
  int32_t cloud_base;
  int32_t cloud_top;
  int32_t terrain_detail;
  int32_t object_detail;
  int32_t clouds;
  int32_t visual_mode;
  Object3dInstance* own_instance;
  int32_t flags;  // bit 2 draw the viewer's own instance, bit 3 shadows
};

struct VisualInitialisation {
  uint32_t load_flags;
  char common_directory[100];
  char theatre_directory[100];
  // 64 x 64 extra ground object lists (x sector first), each an int16 count
  // then the records; null entries for sectors without one.
  int16_t* const* extra_ground_object_lists;
};

extern VisualConfig visual_configuration;
extern VisualInitialisation* visual_initialisation;
extern Viewpoint vp;
extern Matrix3 a_factors;
extern Matrix3 b_factors;
extern Matrix3 c_factors;
extern BinaryAngle vp_roll;
extern int32_t cloud_mode;
extern int32_t draw_shadows;
extern int32_t shadow_cast_x_factor;
extern int32_t shadow_cast_y_factor;
extern int32_t scale_z_eye;
extern int32_t viewport_x_min_3d, viewport_y_min_3d, viewport_x_max_3d, viewport_y_max_3d;
extern int32_t viewport_width_3d, viewport_height_3d;

uint32_t get_3d_outcode(int32_t x, int32_t depth, int32_t z);

int32_t get_3d_visibility(const int32_t* xs, const int32_t* depths, const int32_t* zs, int32_t count);
int32_t get_cyclic_order(const PolygonVertex* first);
int32_t get_robust_cyclic_order(const PolygonVertex* first);
void get_object_transformation_matrix(const Viewpoint* block);
void get_heading_pitch_roll(const Matrix3& matrix, BinaryAngle* heading, BinaryAngle* pitch,
                            BinaryAngle* roll);
void subdiv_huge_grid(int32_t element, int32_t* table);
void subdiv_large_grid(int32_t element, int32_t* table);
void subdiv_medium_grid(int32_t element, int32_t* table);
void subdiv_small_grid(int32_t element, int32_t* table);

}  // namespace vrel
