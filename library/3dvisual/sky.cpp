/*
 * Paints the backdrop of a frame in two steps, first the ground and then the sky with its stars
 * and sun or moon. draw_ground must run before draw_sky: it saves the 2D state and sets a flag by
 * which draw_sky knows to restore it. The cloud mode and the view's pitch decide whether a horizon
 * is needed or one colour fills the viewport. The star map is loaded separately and checked once,
 * so the drawing loop can use its bytes as table indices without further tests.
 */
#include "library/3dvisual/sky.h"

#include "library/2dvisual/clip_2d.h"
#include "library/2dvisual/visual_2d.h"
#include "library/3dvisual/clip_3d.h"
#include "library/3dvisual/view_core.h"
#include "library/3dvisual/horizon.h"
#include "library/3dvisual/object_render.h"
#include "library/3dvisual/palette_3d.h"
#include "library/3dvisual/terrain.h"
#include "library/3dvisual/theatre_files.h"
#include "library/debug/debug_log.h"
#include "library/graphics/circles.h"
#include "library/maths/matrix.h"
#include "library/graphics/screen.h"
#include "library/system/files.h"
#include "library/system/memory.h"

namespace vrel {

const int32_t night_level_threshold[STAR_CLASSES] = {0, 0, 536870912, 1073741824, 1610612736, 0,
                                                     536870912, 1073741824};
Star* star_map = nullptr;
int32_t num_stars = 0;
Object3dInstance sky_instance;
Viewpoint sky_viewpoint;

namespace {

constexpr uint8_t SKY_COLOUR = 156;
constexpr uint8_t CLOUD_TOP_COLOUR = 167;
constexpr uint8_t SUN_COLOUR = 191;
constexpr uint8_t FIRST_STAR_COLOUR = 168;
constexpr int32_t LOW_SUN_PITCH = -119304647;  // 10 degrees up

// Set by draw_ground when it changes the 2D state, for draw_sky to restore.
bool saved_2d_state = false;

// Makes angles beyond half a turn negative, so a view slightly below level compares as a small
// negative pitch and not as nearly a full turn.
int32_t signed_angle(BinaryAngle a) { return static_cast<int32_t>(a); }

FillPattern ground_colour() {
  const uint8_t colour = cloud_mode == CLOUD_MODE_ABOVE ? CLOUD_TOP_COLOUR : terrain_colours[0];
  return solid_colours[remap_visual_colours.colour[colour]];
}

}  // namespace

void initialise_horizon() {
  // The dome's matrix is set to identity here, and draw_sky_above_horizon later changes just its
  // position, so the dome follows the viewer without turning with the view.
  mat_identity_3x3(sky_viewpoint.matrix);
  sky_viewpoint.x = sky_viewpoint.y = sky_viewpoint.z = 0;
  sky_instance = Object3dInstance{};
  sky_instance.object_number = SKY_OBJECT;
  sky_instance.world = &sky_viewpoint;
}

// Returns 0 through the comma operator after storing the fault. An empty image passes as a map of
// no stars. The limits of 24 classes and 0 to 64 per direction are what keep the lookups in
// draw_stars inside their tables.
int check_star_map(const uint8_t* bytes, std::size_t size, const char** fault) {
  if (size % 4 != 0) return *fault = "STARMAP.BIN file length is not a multiple of (sizeof) star.", 0;
  for (std::size_t k = 0; k < size; k += 4) {
    if (bytes[k] >= STAR_CLASSES) return *fault = "a star class above 23", 0;
    if (bytes[k + 1] > 64 || bytes[k + 2] > 64 || bytes[k + 3] > 64)
      return *fault = "a star direction outside the medium grid", 0;
  }
  return 1;
}

void initialise_star_map() {
  // The old map goes first, so a failed load leaves a null map with a count of 0, and draw_stars
  // then does nothing.
  if (star_map) VREL_FREE(star_map);
  star_map = nullptr;
  num_stars = 0;
  char name[256];
  get_theatre_file_spec(name, sizeof name, "STARMAP.BIN");
  std::size_t size = 0;
  auto* bytes = static_cast<uint8_t*>(VREL_LOAD_LIMITED_FILE(name, &size, STAR_MAP_FILE_LIMIT));
  if (!bytes) {
    report_bad_theatre_file(name, "unreadable");
    return;
  }
  const char* fault = nullptr;
  if (!check_star_map(bytes, size, &fault)) {
    VREL_FREE(bytes);
    if (size % 4 != 0) VREL_FATAL("%s (%s)", fault, name);
    else report_bad_theatre_file(name, fault);
    return;
  }
  // The loaded buffer itself becomes the array, which works because a Star is four single bytes.
  // star_map owns it until the next load.
  star_map = reinterpret_cast<Star*>(bytes);
  num_stars = static_cast<int32_t>(size / 4);
}

void draw_ground() {
  saved_2d_state = false;
  if (cloud_mode == CLOUD_MODE_INSIDE) return;
  const int32_t pitch = signed_angle(vp_pitch);
  // Looking steeply up shows no ground, and looking steeply down shows nothing else; between the
  // two the horizon has to be built.
  if (pitch >= STEEP_PITCH) return;
  if (pitch <= -STEEP_PITCH) return clear_3d_viewport(ground_colour());
  store_2d_visual(&visual_2d);
  // Set before the early return below, so draw_sky restores the state even when no horizon line
  // crosses the view.
  saved_2d_state = true;
  if (!build_horizon_line(vp_pitch, vp_roll)) return;
  PolygonVertex quad[4];
  get_horizon_ground_polygon(quad);
  fill_2d_polygon(quad, ground_colour());
}

namespace {

void draw_sky_above_horizon() {
  const int32_t pitch = signed_angle(vp_pitch);
  // The dome is drawn only below the clouds with detail bit 0 set. Otherwise a steep view is one
  // plain fill, and a shallower one is filled from the horizon up.
  if ((visual_configuration.object_detail & 1) && cloud_mode == CLOUD_MODE_BELOW) {
    sky_viewpoint.x = vp.x, sky_viewpoint.y = vp.y, sky_viewpoint.z = vp.z;
    draw_3d_object(&sky_instance);
  } else if (pitch >= STEEP_PITCH) {
    clear_3d_viewport(solid_colours[remap_visual_colours.colour[SKY_COLOUR]]);
    return;
  } else if (build_horizon_line(vp_pitch, vp_roll)) {
    const HorizonState& h = horizon;
    PolygonVertex quad[4];
    if (visual_configuration.flags & 2) {
      // A band shaded from the horizon's haze up into the plain sky.
      const int32_t b = scale_eye_z(h.yw >> 2);
      // (bx, by) is at right angles to the horizon, with a length taken from a quarter of h.yw.
      // With no roll the sine is 0, and the band's top edge is shifted in y alone.
      const int32_t bx = multiply_fixed(b, -h.sin_roll), by = multiply_fixed(b, h.cos_roll);
      const int32_t top[4][2] = {{h.left_x + bx, h.left_y + by},
                                 {h.left_x + h.offset_x, h.left_y + h.offset_y},
                                 {h.right_x + h.offset_x, h.right_y + h.offset_y},
                                 {h.right_x + bx, h.right_y + by}};
      for (int k = 0; k < 4; ++k) {
        quad[k] = PolygonVertex{};
        quad[k].x = top[k][0], quad[k].y = top[k][1];
        quad[k].next = k < 3 ? &quad[k + 1] : nullptr;
      }
      // The plain part starts at the band's top edge, so the two quads meet there without
      // overlapping. 0x9c is 156, the SKY_COLOUR index, repeated in each byte.
      fill_2d_polygon(quad, 0x9c9c9c9c);
      // Intensity runs from full at the horizon to 0 at the band's top edge.
      const int32_t band[4][3] = {{h.left_x, h.left_y, 0x7fffffff},
                                  {h.left_x + bx, h.left_y + by, 0},
                                  {h.right_x + bx, h.right_y + by, 0},
                                  {h.right_x, h.right_y, 0x7fffffff}};
      for (int k = 0; k < 4; ++k) {
        quad[k] = PolygonVertex{};
        quad[k].x = band[k][0], quad[k].y = band[k][1], quad[k].intensity = band[k][2];
        quad[k].next = k < 3 ? &quad[k + 1] : nullptr;
      }
      fill_2d_gouraud_shaded_polygon(quad, 0xa6a7a6a7);
    } else {
      get_horizon_sky_polygon(quad);
      fill_2d_polygon(quad, solid_colours[remap_visual_colours.colour[SKY_COLOUR]]);
    }
  }
  // The horizon is built again because the dome branch has not built it. The steep plain fill has
  // returned already and gets no line.
  if (cloud_mode == CLOUD_MODE_BELOW && build_horizon_line(vp_pitch, vp_roll))
    draw_2d_line(horizon.left_x, horizon.left_y, horizon.right_x, horizon.right_y, terrain_colours[1]);
}

}  // namespace

void draw_sky() {
  if (cloud_mode == CLOUD_MODE_INSIDE) {
    clear_3d_viewport(solid_colours[remap_visual_colours.colour[SKY_COLOUR]]);
    return;
  }
  // draw_ground has filled the whole viewport in this case and saved no state, so there is nothing
  // to restore.
  if (signed_angle(vp_pitch) <= -STEEP_PITCH) return;
  draw_sky_above_horizon();
  if (saved_2d_state) {
    restore_2d_visual(&visual_2d);
    // Restoring the 2D state also affects the drawing limits, so the 3D viewport is set again
    // before the stars and disc are drawn.
    set_screen_extent(viewport_x_min_3d, viewport_y_min_3d, viewport_x_max_3d, viewport_y_max_3d);
    saved_2d_state = false;
  }
  draw_star_map();
}

namespace {

// The disc of the sun or moon in the light's direction; the sun also sets
// the glare when the view looks near it.
void draw_light_disc(bool sun) {
  // The light's pitch is negative when its source is up, so this drops a disc lower than 10
  // degrees above the level.
  if (signed_angle(visual_configuration.light_pitch) > LOW_SUN_PITCH) return;
  const auto& a = a_factors.m;
  const int32_t ux = ls_uvec[0] >> 8, uy = ls_uvec[1] >> 8, uz = ls_uvec[2] >> 8;
  if (sun) {
    const int32_t g = dot_fixed(a[1][0], ls_uvec[0], a[1][1], ls_uvec[1], a[1][2], ls_uvec[2]);
    // g measures how nearly the view points at the sun. The wrapping shift and add stretch the top
    // sixteenth of its range over the whole positive range: 0x78000000 would give 0, 0x7c000000
    // gives 0x40000000 and 0x7fffffff gives 0x7ffffff0.
    if (g > 0x78000000) sun_glare_level = static_cast<int32_t>((static_cast<uint32_t>(g) << 4) + 0x80000000u);
  }
  const int32_t depth = dot_fixed(a[1][0], ux, a[1][1], uy, a[1][2], uz);
  if (depth <= 0) return;
  const int32_t x = dot_fixed(a[0][0], ux, a[0][1], uy, a[0][2], uz);
  const int32_t z = scale_eye_z(dot_fixed(a[2][0], ux, a[2][1], uy, a[2][2], uz));
  // Maps -depth to one viewport edge and +depth to the other: in a width of 640, an offset of half
  // the depth lands at 480. It fails when the result does not fit 32 bits, as can happen when
  // depth is tiny.
  const auto screen = [depth](int64_t along, int64_t origin, int64_t size, bool down, int32_t* out) {
    const int64_t q = ((along + depth) * size / 2) / depth;
    const int64_t v = down ? origin - q : origin + q;
    if (v < INT32_MIN || v > INT32_MAX) return false;
    *out = static_cast<int32_t>(v);
    return true;
  };
  int32_t sx, sy, sx2;
  if (!screen(x, viewport_x_min_3d, viewport_width_3d, false, &sx) ||
      !screen(z, viewport_y_max_3d, viewport_height_3d, true, &sy) ||
      !screen(int64_t{x} + 500000, viewport_x_min_3d, viewport_width_3d, false, &sx2))
    return;
  // The radius is the distance on screen to a second point 500000 units to the side. At x 0, depth
  // 8388608 and width 640 that is 19 pixels.
  fill_circle(solid_colours[remap_visual_colours.colour[SUN_COLOUR]], sx, sy, sx2 - sx);
}

void draw_stars() {
  const int32_t darkness = visual_configuration.darkness;
  for (int32_t k = 0; k < num_stars; ++k) {
    const Star& s = star_map[k];
    if (darkness < night_level_threshold[s.klass]) continue;
    // Each axis is the sum of three table entries, so turning a star needs no multiplication. No
    // viewer position is added, so stars do not shift as the viewer moves.
    const int32_t x = xgx_m[s.x] + xgy_m[s.y] + xgz_m[s.z];
    const int32_t depth = ygx_m[s.x] + ygy_m[s.y] + ygz_m[s.z];
    const int32_t z = zgx_m[s.x] + zgy_m[s.y] + zgz_m[s.z];
    set_3d_point(x, depth, z, remap_visual_colours.colour[FIRST_STAR_COLOUR + s.klass]);
  }
}

}  // namespace

void draw_star_map() {
  if (visual_configuration.clouds != 0 && cloud_mode != CLOUD_MODE_ABOVE) return;
  // The limit is 0.3 of 2^31, so a darkness of 644245094 still counts as day and 644245095 as
  // night. At night the stars go first, so the disc covers those behind it.
  if (static_cast<double>(visual_configuration.darkness) < 644245094.1) {
    draw_light_disc(true);
  } else {
    draw_stars();
    draw_light_disc(false);
  }
}

}  // namespace vrel
