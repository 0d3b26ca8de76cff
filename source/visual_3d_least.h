// What a flight needs of the 3D engine beyond what library/3dvisual already
// offers (the view's records, the engine's start, one frame's drawing): the
// engine's stop, the per-step effects, the sub-instances and the 3D palette.
#pragma once
#include <cstdint>

#include "library/3dvisual/frame_driver_least.h"
#include "library/3dvisual/view_core_least.h"

namespace vrel {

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

constexpr int32_t VISUAL_LOAD_3D_PALETTE = 1 << 0;
constexpr int32_t VISUAL_LOAD_THEATRE = 1 << 1;

void deinitialise_3d_visual();
// One simulation step of the effects; one second is 2^31.
void update_3d_visual(int32_t delta_time);
// The sub-instances' world blocks from their parent's.
void maintain_3d_object(Object3dInstance* instance);
void initialise_3d_palette();

}  // namespace vrel
