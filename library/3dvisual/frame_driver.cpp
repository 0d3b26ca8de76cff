/*
 * Sets up the 3D view, advances its effects and draws each frame in a fixed order. Initialisation
 * comes first; after that update_3d_visual moves the effects on by the elapsed time and
 * draw_3d_visual paints one view. Ground, features and sky are painted directly, while effects and
 * objects are queued and drawn together when the object buffer is flushed at the end. The current
 * sector, its eye-space origin and its visibility travel in globals, which must be set before each
 * drawer is called.
 */
#include "library/3dvisual/frame_driver.h"

#include <cstdlib>

#include "library/3dvisual/craters.h"
#include "library/3dvisual/explosions.h"
#include "library/3dvisual/smoke.h"
#include "library/3dvisual/fragments.h"
#include "library/3dvisual/features.h"
#include "library/3dvisual/object_buffer.h"
#include "library/3dvisual/object_library.h"
#include "library/3dvisual/palette_3d.h"
#include "library/3dvisual/ground_objects.h"
#include "library/3dvisual/mobile_objects.h"
#include "library/3dvisual/shadows.h"
#include "library/3dvisual/sector_scan.h"
#include "library/3dvisual/sky.h"
#include "library/3dvisual/terrain.h"
#include "library/3dvisual/visual_3d_hooks.h"
#include "library/maths/fixed.h"
#include "library/system/keys.h"
#include "library/system/threads.h"

namespace vrel {

int32_t alternative_scan_method = 0;
// The debug keys keep this within 0 to 100.
int32_t scan_size_counter = 7;
int32_t visual_delta_time = 0;
int32_t visual_clock_ticks = 0;

namespace {

struct Trace {
  bool on = false;
  std::vector<std::string> calls;
};
Trace trace;

// While tracing is on the list grows with each noted call, frame after frame, until
// set_3d_visual_tracing clears it.
void note(const char* call) {
  if (trace.on) trace.calls.emplace_back(call);
}

int toggle_scan_method(KeyCode, KeyBinding*) {
  alternative_scan_method = !alternative_scan_method;
  return 1;
}
int raise_scan_size(KeyCode, KeyBinding*) {
  if (scan_size_counter < 100) ++scan_size_counter;
  return 1;
}
int lower_scan_size(KeyCode, KeyBinding*) {
  if (scan_size_counter > 0) --scan_size_counter;
  return 1;
}

// Binds the debug keys unless the current layer already holds them, so the
// layer does not grow frame by frame.
void bind_debug_keys() {
  // The walk stops at the layer marker, so keys bound in a lower layer do not count and are bound
  // again in the new one. Finding the first of the three callbacks is enough, as they are
  // registered together.
  for (const KeyBinding* b = first_key_map; b && b->key != KEY_LAYER_MARKER; b = b->next) {
    if (b->callback == toggle_scan_method) return;
  }
  register_key(FRAME_DEBUG_KEY_MODIFIERS | KEY_S, toggle_scan_method);
  register_key(FRAME_DEBUG_KEY_MODIFIERS | KEY_U, raise_scan_size);
  register_key(FRAME_DEBUG_KEY_MODIFIERS | KEY_D, lower_scan_size);
}

void yield_between_columns() {
  if (visual_configuration.flags & VISUAL_FLAG_YIELD) quick_yield();
}

void draw_super_sectors() {
  if (!get_culled_super_sector_scan()) return;
  for (int32_t dx = super_sector_scan_x_min; dx <= super_sector_scan_x_max; ++dx) {
    for (int32_t dy = super_sector_scan_y_min; dy <= super_sector_scan_y_max; ++dy) {
      x_super_sector = vp_x_sector_ss + dx;
      y_super_sector = vp_y_sector_ss + dy;
      // Entry 8 is the middle of the coarse grid tables, so dx = -2 reads entry 6. The origin is
      // set before draw_super_features, which takes it from these globals.
      xeo_ss = vp_xeo_ss + xgx_h[8 + dx] + xgy_h[8 + dy];
      yeo_ss = vp_yeo_ss + ygx_h[8 + dx] + ygy_h[8 + dy];
      zeo_ss = vp_zeo_ss + zgx_h[8 + dx] + zgy_h[8 + dy];
      if (get_super_sector_visibility()) {
        note("draw_super_features");
        draw_super_features();
      }
    }
    // Yields once a column, not once a super-sector, and only if the configuration asks for it.
    yield_between_columns();
  }
}

void draw_sectors() {
  const bool alternative = alternative_scan_method != 0;
  note(alternative ? "get_alternative_culled_sector_scan" : "get_culled_sector_scan");
  if (!(alternative ? get_alternative_culled_sector_scan() : get_culled_sector_scan())) return;
  note("get_terrain_coords");
  // Runs once, after the scan has been found non-empty and before the first scan_terrain.
  get_terrain_coords();
  for (int32_t dx = sector_scan_x_min; dx <= sector_scan_x_max; ++dx) {
    for (int32_t dy = sector_scan_y_min; dy <= sector_scan_y_max; ++dy) {
      x_sector = vp_x_sector + dx;
      y_sector = vp_y_sector + dy;
      const EyePoint origin = get_sector_origin(dx, dy);
      xeo = origin.x;
      yeo = origin.depth;
      zeo = origin.z;
      if (alternative) {
        // Untested sectors take the scenery's clipping path.
        sector_visibility = 1;
      } else if (!get_sector_visibility()) {
        continue;
      }
      // Sectors more than 3 away on either axis use the approximate form: dx = 3 is still drawn in
      // full, dx = 4 is not. The alternative scan draws everything in full.
      approx_sector = !alternative && (std::abs(dx) > 3 || std::abs(dy) > 3) ? 1 : 0;
      note("scan_terrain");
      scan_terrain();
      // Features are painted straight onto the screen, so they must follow the terrain of their
      // sector or it would cover them.
      draw_features();
      // Ground objects are scanned only in the 3 by 3 sectors round the eye.
      if (std::abs(dx) <= 1 && std::abs(dy) <= 1) {
        note("scan_ground_objects");
        scan_ground_objects();
      }
    }
    yield_between_columns();
  }
}

}  // namespace

// Adds dx and dy sector steps to the eye-space origin of the eye's own sector. A sector is 16 grid
// units wide, so dx = -2 asks for an offset of -32.
EyePoint get_sector_origin(int32_t dx, int32_t dy) {
  return {vp_xeo + get_grid_offset(xgx_h, xgx_l, 16 * dx) + get_grid_offset(xgy_h, xgy_l, 16 * dy),
          vp_yeo + get_grid_offset(ygx_h, ygx_l, 16 * dx) + get_grid_offset(ygy_h, ygy_l, 16 * dy),
          vp_zeo + get_grid_offset(zgx_h, zgx_l, 16 * dx) + get_grid_offset(zgy_h, zgy_l, 16 * dy)};
}

// Switching either way empties the list, so read the trace before turning tracing off.
void set_3d_visual_tracing(bool on) {
  trace.on = on;
  trace.calls.clear();
}

const std::vector<std::string>& get_3d_visual_trace() { return trace.calls; }

void initialise_3d_visual(const VisualInitialisation* initialisation) {
  // The pointer itself is kept, so the structure must outlive this call. Null is accepted and
  // means that no theatre data or palette is loaded.
  visual_initialisation = initialisation;
  alternative_scan_method = 0;
  initialise_3d_core();
  const uint32_t flags = initialisation ? initialisation->load_flags : 0;
  if (flags & LOAD_THEATRE_DATA) {
    initialise_terrain();
    initialise_features();
    initialise_3d_objects();
  }
  initialise_mobile_object_map();
  // The flag is tested a second time so that the mobile object map is set up between the objects
  // and the ground objects.
  if (flags & LOAD_THEATRE_DATA) initialise_ground_objects();
  initialise_horizon();
  if (flags & LOAD_THEATRE_DATA) initialise_star_map();
  initialise_craters();
  initialise_explosions();
  initialise_smoke();
  initialise_fragments();
  if (flags & LOAD_3D_PALETTE) initialise_3d_palette();
  // Configuration and user routines go back to their defaults here, so a caller must set its own
  // after initialising.
  set_3d_visual_configuration(default_visual_config);
  shoe_horn_user_routine_into_3d_visual(nullptr);
  shoe_horn_user_object_routine_into_3d_visual(nullptr);
}

void deinitialise_3d_visual() {
  deinitialise_mobile_object_map();
  deinitialise_explosions();
  deinitialise_smoke();
  deinitialise_fragments();
  deinitialise_3d_palette();
  shoe_horn_user_routine_into_3d_visual(nullptr);
  shoe_horn_user_object_routine_into_3d_visual(nullptr);
}

void update_3d_visual(int32_t delta_time) {
  // delta_time is a 1.31 fraction of a second. Both globals are set before the updates, since the
  // effects read them and take no argument. The clock runs at 200 ticks a second, so a quarter
  // second (0x20000000) gives 50.
  visual_delta_time = delta_time;
  visual_clock_ticks = multiply_fixed(delta_time, 200);
  note("update_craters");
  update_craters();
  note("update_explosions");
  update_explosions();
  note("update_smoke");
  update_smoke();
  note("update_fragments");
  update_fragments();
}

void draw_3d_visual(const Viewpoint& eye) {
  bind_debug_keys();
  initialise_3d_viewpoint(eye);
  // Must come before the scans below, which add their entries to this buffer.
  initialise_object_buffer();
  sort_infra_red_colours();
  note("draw_ground");
  draw_ground();
  // With the eye in or above the cloud no sectors are drawn. Super-sectors go first, so the finer
  // sector scenery is painted over them.
  if (cloud_mode == CLOUD_MODE_BELOW) {
    draw_super_sectors();
    draw_sectors();
  }
  note("draw_sky");
  draw_sky();
  note("scan_effects");
  scan_craters();
  scan_explosions();
  scan_smoke();
  scan_fragments();
  if (user_routine) {
    note("user_routine");
    user_routine();
  }
  for (int32_t dx = -1; dx <= 1; ++dx) {
    for (int32_t dy = -1; dy <= 1; ++dy) {
      // Mobile objects come from the 3 by 3 sectors round the eye, less those off the 64 by 64
      // map: an eye in sector (0, 0) leaves 4 of the 9.
      const int32_t sx = vp_x_sector + dx, sy = vp_y_sector + dy;
      if (sx < 0 || sx > 63 || sy < 0 || sy > 63) continue;
      // Reuses the globals of the ground scan, because scan_mobile_objects takes no arguments.
      x_sector = sx;
      y_sector = sy;
      note("scan_mobile_objects");
      scan_mobile_objects();
    }
  }
  note("flush_object_buffer");
  // Everything queued above is drawn here, so a scan added after this line would not show in this
  // frame.
  flush_object_buffer();
  note("update_3d_palette");
  update_3d_palette();
}

}  // namespace vrel
