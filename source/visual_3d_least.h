// What a flight needs of the 3D engine: the engine's start and stop, the
// per-step effects, one frame's drawing, the view's configuration record and
// the 3D palette.
#pragma once
#include <cstdint>

#include "library/maths/fixed.h"

namespace vrel {

struct Object3dInstance;

// A position in world units and an attitude (rows right, forward, up).
struct Viewpoint {
  int32_t x, y, z;
  Matrix3 matrix;
};

// Cloud settings and view modes of a configuration.
enum VisualMode : int32_t {
  VISUAL_MODE_NORMAL = 0,
  VISUAL_MODE_SENSOR = 1,
  VISUAL_MODE_INFRA_RED = 2,
};

constexpr int32_t VISUAL_FLAG_YIELD_PER_COLUMN = 1 << 0;
constexpr int32_t VISUAL_FLAG_HORIZON_BAND = 1 << 1;
constexpr int32_t VISUAL_FLAG_OWN_INSTANCE = 1 << 2;
constexpr int32_t VISUAL_FLAG_SHADOWS = 1 << 3;

struct VisualConfig {
  int32_t scan_radius;  // sectors
  int32_t near_depth_limit;
  int32_t far_depth_limit;
  int32_t light_heading;  // BinaryAngle
  int32_t light_pitch;    // BinaryAngle, -0x40000000 straight down
  int32_t darkness;       // 0 day .. 0x7fffffff
  int32_t cloud_base;
  int32_t cloud_top;
  int32_t terrain_detail;
  int32_t object_detail;
  int32_t clouds;
  int32_t visual_mode;  // VisualMode
  Object3dInstance* own_instance;
  int32_t flags;  // low byte: VISUAL_FLAG_*
};

constexpr int32_t VISUAL_LOAD_3D_PALETTE = 1 << 0;
constexpr int32_t VISUAL_LOAD_THEATRE = 1 << 1;
constexpr int VISUAL_DIRECTORY_SIZE = 100;

struct VisualInitialisation {
  int32_t load_flags;
  char common_directory[VISUAL_DIRECTORY_SIZE];   // ends with '\'
  char theatre_directory[VISUAL_DIRECTORY_SIZE];  // ends with '\'
  void* extra_ground_objects;  // 64 by 64 list pointers, or null
};

void initialise_3d_visual(VisualInitialisation* initialisation);
void deinitialise_3d_visual();
// One simulation step of the effects; one second is 2^31.
void update_3d_visual(int32_t delta_time);
// One frame from the eye; calls the per-frame hook on the way.
void draw_3d_visual(Viewpoint* eye);
void set_3d_visual_configuration(const VisualConfig* config);
// The sub-instances' world blocks from their parent's.
void maintain_3d_object(Object3dInstance* instance);
void initialise_3d_palette();

}  // namespace vrel
