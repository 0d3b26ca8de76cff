/*
 * Starts the engine's modules and draws a frame of ground, sectors and sky, holding terrain
 * triangles back until the end. The sector loops set shared position globals such as x_sector and
 * xeo before calling the terrain and feature drawers, which take no arguments. Triangles get a
 * slot from get_object_buffer_space, join the queue through distance_sort_object and are drawn by
 * flush_object_buffer, which also empties the buffer.
 */
#include "library/3dvisual/frame_driver_least.h"

#include <algorithm>
#include <cstdlib>

#include "library/3dvisual/features.h"
#include "library/3dvisual/ground_projection.h"
#include "library/3dvisual/sector_scan.h"
#include "library/3dvisual/sky.h"
#include "library/3dvisual/terrain.h"
#include "library/3dvisual/visual_3d_hooks.h"

namespace vrel {

VisualInitialisation* visual_initialisation = nullptr;
int32_t alternative_scan_method = 0;

namespace {

ObjectBufferEntry object_buffer[OBJECT_BUFFER_SIZE];
// Sorting moves these pointers, not the entries. There is one place per slot, so a slot may be
// queued only once per frame.
ObjectBufferEntry* queued[OBJECT_BUFFER_SIZE];
int32_t num_buffered_objects = 0;
int32_t num_queued = 0;

void draw_super_sectors() {
  if (!get_culled_super_sector_scan()) return;
  for (int32_t dx = super_sector_scan_x_min; dx <= super_sector_scan_x_max; ++dx)
    for (int32_t dy = super_sector_scan_y_min; dy <= super_sector_scan_y_max; ++dy) {
      x_super_sector = vp_x_sector_ss + dx, y_super_sector = vp_y_sector_ss + dy;
      // Index 8 is the middle of the huge-step tables, offset 0, so dx = -2 reads entry 6.
      xeo_ss = vp_xeo_ss + xgx_h[8 + dx] + xgy_h[8 + dy];
      yeo_ss = vp_yeo_ss + ygx_h[8 + dx] + ygy_h[8 + dy];
      zeo_ss = vp_zeo_ss + zgx_h[8 + dx] + zgy_h[8 + dy];
      if (get_super_sector_visibility()) draw_super_features();
    }
}

void draw_sectors() {
  const bool alternative = alternative_scan_method != 0;
  if (!(alternative ? get_alternative_culled_sector_scan() : get_culled_sector_scan())) return;
  get_terrain_coords();
  for (int32_t dx = sector_scan_x_min; dx <= sector_scan_x_max; ++dx)
    for (int32_t dy = sector_scan_y_min; dy <= sector_scan_y_max; ++dy) {
      x_sector = vp_x_sector + dx, y_sector = vp_y_sector + dy;
      // A sector is 16 large steps wide. For dx = 9, n is 144, past the 128 limit, so
      // get_grid_offset returns huge[9] + large[16], which is 256 - 112 steps.
      xeo = vp_xeo + get_grid_offset(xgx_h, xgx_l, 16 * dx) + get_grid_offset(xgy_h, xgy_l, 16 * dy);
      yeo = vp_yeo + get_grid_offset(ygx_h, ygx_l, 16 * dx) + get_grid_offset(ygy_h, ygy_l, 16 * dy);
      zeo = vp_zeo + get_grid_offset(zgx_h, zgx_l, 16 * dx) + get_grid_offset(zgy_h, zgy_l, 16 * dy);
      if (alternative) {
        // Untested sectors take the clipping path.
        sector_visibility = 1, approx_sector = 0;
      } else {
        if (!get_sector_visibility()) continue;
        approx_sector = std::abs(dx) > 3 || std::abs(dy) > 3;
      }
      scan_terrain();
      draw_features();
    }
}

}  // namespace

int32_t initialise_3d_visual(VisualInitialisation* initialisation) {
  // Only the pointer is kept, so the structure must stay alive while the engine runs.
  visual_initialisation = initialisation;
  alternative_scan_method = 0;
  initialise_3d_core();
  if (initialisation->load_flags & 2) {
    initialise_terrain();
    initialise_features();
  }
  initialise_horizon();
  if (initialisation->load_flags & 2) initialise_star_map();
  if (initialisation->load_flags & 1) initialise_terrain_palette();
  return 1;
}

void initialise_object_buffer() { num_buffered_objects = num_queued = 0; }

// Slots are handed out uncleared, so the caller fills in each field it needs. Null means the
// buffer is full.
ObjectBufferEntry* get_object_buffer_space() {
  if (num_buffered_objects == OBJECT_BUFFER_SIZE) return nullptr;
  return &object_buffer[num_buffered_objects++];
}

void distance_sort_object(ObjectBufferEntry* entry) { queued[num_queued++] = entry; }

void flush_object_buffer() {
  // Far to near; equal ranges by the larger tie key first.
  std::stable_sort(queued, queued + num_queued, [](const ObjectBufferEntry* a, const ObjectBufferEntry* b) {
    if (a->range != b->range) return a->range > b->range;
    return a->terrain.tie_key > b->terrain.tie_key;
  });
  for (int32_t k = 0; k < num_queued; ++k)
    if (queued[k]->type == OBJECT_BUFFER_TERRAIN) draw_terrain(&queued[k]->terrain);
  // Slots are reused from here on, so entry pointers from this frame must not be kept.
  initialise_object_buffer();
}

void draw_3d_visual(const Viewpoint* eye) {
  initialise_3d_viewpoint(eye);
  initialise_object_buffer();
  // The game's per-frame hook: a linked partner's data of this frame arrive
  // before anything is drawn.
  if (user_routine) user_routine();
  draw_ground();
  if (cloud_mode == CLOUD_MODE_BELOW) draw_super_sectors();
  if (terrain_grid) draw_sectors();
  draw_sky();
  // Comes last so that the sorted triangles are painted over the ground and sky.
  flush_object_buffer();
}

}  // namespace vrel
