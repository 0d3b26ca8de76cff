// Starting and stopping the 3D engine, advancing its effects each step, and
// drawing one frame of the 3D view from an eye in a fixed order: ground,
// distant scenery, terrain sectors with their scenery and ground objects,
// sky, effects, the game's per-frame hook, mobile objects, the object buffer
// far to near, and the palette.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "library/3dvisual/view_core.h"

namespace vrel {

extern int32_t alternative_scan_method;
// Kept between 0 and 100 by the debug keys; read by nothing while drawing.
extern int32_t scan_size_counter;
extern int32_t visual_delta_time;   // 1 second = 2^31
extern int32_t visual_clock_ticks;  // the step in 1/200 second ticks

// The debug keys, bound once per key layer: Alt+Shift+S switches the
// sector scan, Alt+Shift+U and Alt+Shift+D raise and lower the counter.
inline constexpr int32_t FRAME_DEBUG_KEY_MODIFIERS = 0x1000 | 0x4000;

void initialise_3d_visual(const VisualInitialisation* initialisation);
void deinitialise_3d_visual();
void update_3d_visual(int32_t delta_time);
void draw_3d_visual(const Viewpoint& eye);

// The eye-space origin of the sector (dx, dy) sectors from the eye's.
EyePoint get_sector_origin(int32_t dx, int32_t dy);

// For tests: while on, the frame and the step record the names of the
// engine operations they call, in order.
void set_3d_visual_tracing(bool on);
const std::vector<std::string>& get_3d_visual_trace();

}  // namespace vrel
