/*
 * Draws the helmet sight's symbols for the pilot, gunner, turret and optics views from the
 * instruments, the current weapon and the current target. draw_ihadss_display runs a frame: it
 * turns the gunner's head angles into a reticle position, sets the view's window, then calls the
 * drawing helpers that view needs. The helpers work in window units with y upwards and share
 * helmet_sight, the sight's colour and the current 2D window. In the pilot's view, symbols cut off
 * at the glass narrow that window for a moment, and the full one must be set again before the next
 * symbol.
 */
#include "source/avionics/helmet_sight.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "library/2dvisual/clip_2d.h"
#include "library/2dvisual/visual_2d.h"
#include "library/3dvisual/palette_3d.h"
#include "library/3dvisual/view_core.h"
#include "library/debug/debug_log.h"
#include "library/graphics/palette.h"
#include "library/graphics/polygon.h"
#include "library/graphics/text.h"
#include "library/maths/angles.h"
#include "library/maths/matrix.h"
#include "library/maths/trig_tables.h"
#include "library/maths/vectors.h"
#include "source/avionics/cockpits.h"
#include "source/avionics/instruments.h"
#include "source/avionics/views.h"
#include "source/drone/drone_tasks.h"
#include "source/drone/waypoints.h"
#include "source/menus/game_flow.h"
#include "source/models/flight_model.h"
#include "source/weapons/player_weapons.h"
#include "source/weapons/sights.h"
#include "source/weapons/silicon_gunner.h"
#include "source/weapons/targets.h"
#include "source/weapons/weapon_table.h"

namespace vrel {

int32_t hud_mode = HUD_MODE_WEAPONS;
int32_t armed = 0;
// A palette index, used both directly and to pick an entry of solid_colours.
int32_t ihadss_colour = IHADSS_DAY_COLOUR;
// The reticle position is worked out afresh at the start of each draw, before a helper reads it.
// The release flag instead keeps what release_cue last wrote.
HelmetSightFlight helmet_sight{};

namespace {

constexpr int32_t CHAR_Y_ADJUST = -3;
constexpr int32_t HEADING_CHAR_X_ADJUST_SINGLE = -2;
constexpr int32_t HEADING_CHAR_X_ADJUST_DOUBLE = -5;
constexpr int32_t HEADING_CHAR_Y_ADJUST = -8;
constexpr int32_t UNITS_PER_METRE = 840;
// The clock runs at 200 ticks a second.
constexpr int32_t TICKS_PER_MINUTE = 12000;
// A full turn is 2^32, so this is a thirty-sixth of it rounded down. Thirty-six of them fall 4
// short of a turn, so a heading in the last 4 units divides to 36; the % 36 where it is used folds
// that back to north.
constexpr BinaryAngle TEN_DEGREES = 119304647u;
constexpr BinaryAngle NINETY_DEGREES = 0x40000000u;
constexpr int32_t QUICK_START_FLOW = 1;

// Works in 64 bits and keeps the low 32, so whole turns and negative angles wrap: 90 gives
// 0x40000000 and 360 gives 0.
constexpr BinaryAngle degrees(int64_t d) {
  return static_cast<BinaryAngle>(static_cast<uint64_t>(d * 0x100000000LL / 360));
}

int32_t colour() { return ihadss_colour; }

// A window point to its pixel.
void to_screen(int32_t x, int32_t y, int32_t* sx, int32_t* sy) { get_2d_screen_coords(x, y, sx, sy); }

// The alignment and CHAR_Y_ADJUST are applied after the conversion to pixels, because the text
// width is in pixels and not in window units.
void text_at(int32_t x, int32_t y, const char* text, bool right_aligned) {
  int32_t sx, sy;
  to_screen(x, y, &sx, &sy);
  text_x_position = right_aligned ? sx - get_text_string_width(text) : sx;
  text_y_position = sy + CHAR_Y_ADJUST;
  text_colour = colour();
  print_text_string(text);
}

void line(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  draw_2d_line(x1, y1, x2, y2, static_cast<uint32_t>(colour()));
}

void filled_triangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3) {
  PolygonVertex v[3]{};
  v[0].x = x1, v[0].y = y1, v[1].x = x2, v[1].y = y2, v[2].x = x3, v[2].y = y3;
  v[0].next = &v[1];
  v[1].next = &v[2];
  // Clockwise on the screen (y grows up in the window).
  const int64_t cross = int64_t{x2 - x1} * (y3 - y1) - int64_t{y2 - y1} * (x3 - x1);
  // A positive cross product means anticlockwise with y upwards, and swapping two corners reverses
  // the order. (0,0), (10,0), (0,10) gives +100 and is swapped. Callers can therefore pass the
  // corners in either order.
  if (cross > 0) std::swap(v[1].x, v[2].x), std::swap(v[1].y, v[2].y);
  fill_2d_polygon(v, solid_colours[colour()]);
}

void boresight_cross(int32_t x, int32_t y) {
  line(x, y + 8847, x, y + 17694);
  line(x, y - 8847, x, y - 17694);
  line(x - 8847, y, x - 17694, y);
  line(x + 8847, y, x + 17694, y);
}

// (x, y) turned by `angle` anticlockwise about the origin.
void rotate(int32_t& x, int32_t& y, BinaryAngle angle) {
  // Sine and cosine are scaled by 2^31, hence the 64-bit products and the shift. Both results are
  // computed before x is overwritten, as the second still needs the old x.
  const int64_t s = get_sine(angle), c = get_cosine(angle);
  const auto nx = static_cast<int32_t>((x * c - y * s) >> 31);
  const auto ny = static_cast<int32_t>((x * s + y * c) >> 31);
  x = nx;
  y = ny;
}

void rotated_line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, BinaryAngle angle) {
  rotate(x1, y1, angle);
  rotate(x2, y2, angle);
  line(x1, y1, x2, y2);
}

void aircraft_datum() {
  // The aircraft symbol carries the roll while horizon_line stays level. rotate turns
  // anticlockwise, so the negated roll turns the symbol clockwise for a positive roll.
  const BinaryAngle a = 0u - instrument_values.display_roll;
  rotated_line(-150365, 0, -35389, 0, a);
  rotated_line(35389, 0, 150365, 0, a);
  rotated_line(-106168, -17694, -106168, 0, a);
  rotated_line(106168, -17694, 106168, 0, a);
  rotated_line(0, 35389, 0, 106168, a);
}

void horizon_line() {
  const auto pitch = static_cast<int32_t>(instrument_values.display_pitch);
  // Linear in the angle, at about 1573 window units a degree: 10 degrees nose up puts the line
  // some 15700 units below the centre.
  const auto y = static_cast<int32_t>(-pitch * 0.0001318342895713804);
  line(-185597, y, 239075, y);
  char text[8];
  std::snprintf(text, sizeof text, "%d", static_cast<int32_t>(int64_t{pitch} * 360 / 0x100000000LL));
  text_at(239075, static_cast<int32_t>(y + 21233.39858251772), text, true);
}

void bank_scale() {
  struct Mark {
    int32_t degrees, outer;
  };
  // Angles are measured downwards from the horizontal and mirrored to both sides. The marks start
  // at radius 150365, where the wings of aircraft_datum end, so the lower wing tip points at the
  // bank angle. The 5 and 10 degree marks are the shorter ones.
  constexpr Mark marks[] = {{0, 185807}, {5, 168097}, {10, 168097}, {15, 185807}, {30, 185807}, {60, 185807}};
  for (const Mark& m : marks) {
    const BinaryAngle a = degrees(m.degrees);
    const int64_t c = get_cosine(a), s = get_sine(a);
    const auto x1 = static_cast<int32_t>(150365 * c >> 31), y1 = static_cast<int32_t>(-(150365 * s >> 31));
    const auto x2 = static_cast<int32_t>(m.outer * c >> 31), y2 = static_cast<int32_t>(-(m.outer * s >> 31));
    line(x1, y1, x2, y2);
    line(-x1, y1, -x2, y2);
  }
}

void heading_scale() {
  // Everything up to the reset at the end is relative to this origin; left in place it would shift
  // the symbols drawn afterwards.
  set_2d_object_origin(0, 212333);
  line(0, 0, 0, -17694);
  // Of 19 neighbouring ticks at most 7 are multiples of three, so 8 entries are enough.
  HeadingLabel labels[8];
  const int32_t n = get_heading_scale_labels(instrument_values.display_heading, labels);
  const BinaryAngle heading = instrument_values.display_heading;
  // The first tick is 9 steps of 17694 to the left, less the part of a step the heading has
  // passed. At 45 degrees x starts at -8847 - 159246 = -168093 and number at 31, the 310 degree
  // tick. get_heading_scale_labels uses the same sums, which keeps the labels over their ticks;
  // change both together.
  int32_t x = -static_cast<int32_t>(int64_t{heading % TEN_DEGREES} * 17694 / TEN_DEGREES) - 159246;
  int32_t number = (static_cast<int32_t>(heading / TEN_DEGREES) - 9 + 36) % 36;
  for (int32_t i = 0; i < 19; ++i, x += 17694, number = (number + 1) % 36)
    line(x, 21233, x, number % 3 == 0 ? 3539 : 10617);
  for (int32_t i = 0; i < n; ++i) {
    int32_t sx, sy;
    to_screen(labels[i].x, 21233, &sx, &sy);
    // A second character means a two-digit label, which is moved further left to stay centred on
    // its tick.
    text_x_position =
        sx + (labels[i].text[1] ? HEADING_CHAR_X_ADJUST_DOUBLE : HEADING_CHAR_X_ADJUST_SINGLE);
    text_y_position = sy + HEADING_CHAR_Y_ADJUST;
    text_colour = colour();
    print_text_string(labels[i].text);
  }
  // The wrapped difference read as signed takes the shorter turn, and the clamp parks the pointer
  // at the end of the scale when the turn is over 90 degrees. From 350 to 10 degrees the gap is
  // +20, which puts it about 35388 units right of the centre.
  const auto to_go = static_cast<int32_t>(instrument_values.display_command_heading - heading);
  const int64_t limited = std::clamp<int64_t>(to_go, -int64_t{NINETY_DEGREES}, int64_t{NINETY_DEGREES});
  const auto f = static_cast<int32_t>(limited * 159246 / NINETY_DEGREES);
  line(f, 0, f - 8847, -8847);
  line(f, 0, f + 8847, -8847);
  set_2d_object_origin(0, 0);
}

void vertical_speed_scale() {
  line(272629, -146800, 272629, 137625);
  line(272629, -146800, 293601, -146800);
  line(272629, 137625, 293601, 137625);
  for (int32_t i = 1; i <= 9; ++i) {
    const auto y = static_cast<int32_t>(i * 284426.24 * 0.1 - 146800.64);
    line(272629, y, 283115, y);
  }
  line(272629, -4587, 293601, -4587);
  // The rate times 60 is held to 840000, which is 1000 metres, and spread over half the scale's
  // length from a zero at -4587. A rate of 7000 becomes 420000, half of full scale, and the
  // pointer's tip lands at 66518.
  const int64_t value = std::clamp<int64_t>(int64_t{instrument_values.display_rate_of_climb} * 60, -840000, 840000);
  const auto y = static_cast<int32_t>(value * 142213 / 840000 - 4587.520000000019);
  filled_triangle(272629, y, 283114, static_cast<int32_t>(y - 10485.76), 283114,
                  static_cast<int32_t>(y + 10485.76));
}

void waypoint_read_outs() {
  char text[16];
  std::snprintf(text, sizeof text, "%c", instrument_values.display_waypoint_letter);
  text_at(-272629, -165675, text, false);
  const int32_t metres = instrument_values.display_waypoint_distance_to_go;
  // Kilometres with one decimal, cut off and not rounded: 12345 gives 12.3.
  std::snprintf(text, sizeof text, "%d.%d", metres / 1000, metres % 1000 / 100);
  text_at(-209715, -165675, text, false);
  text_at(157286, -165675, get_waypoint_time_text(instrument_values.display_waypoint_time_to_go, text, sizeof text), false);
}

// y0 moves the whole line of text; the gunner's view passes the reticle's height so that the
// read-outs travel with the head's pitch.
void flight_data(int32_t y0) {
  char text[16];
  std::snprintf(text, sizeof text, "%d", instrument_values.airspeed_km);
  text_at(-209715, static_cast<int32_t>(y0 + 178257.92), text, true);
  text_at(272629, static_cast<int32_t>(y0 + 178257.92),
          get_altitude_text(instrument_values.display_barometric_altitude,
                            instrument_values.display_radar_altitude, text, sizeof text),
          true);
}

void torque() {
  char text[16];
  std::snprintf(text, sizeof text, "%d", instrument_values.display_engine_torque);
  text_at(31457, 157286, text, true);
}

void weapon_read_out(int32_t y0) {
  char text[48];
  if (hud_mode == HUD_MODE_NAVIGATION) {
    std::snprintf(text, sizeof text, "Unarmed");
  } else {
    // The type is checked before it is used as an index, and a type without a name prints as an
    // empty one.
    const char* name = is_weapon_type_valid(current_weapon) && weapon_names[current_weapon]
                           ? weapon_names[current_weapon]
                           : "";
    std::snprintf(text, sizeof text, "%s:%d", name, get_vrel_current_weapon_rounds_left());
  }
  text_at(-272629, static_cast<int32_t>(y0 - 165675.008), text, false);
}

int32_t range_scale_y(int32_t y0, int32_t range) {
  // The clamp puts anything beyond 6000 metres at the top of the scale. A range of 2520000 units
  // is 3000 metres, half way up, at y0 - 4587.
  const int32_t metres = std::clamp(range / UNITS_PER_METRE, 0, 6000);
  return static_cast<int32_t>(y0 - 146800.64 + int64_t{metres} * 284426 / 6000);
}

void range_scale(int32_t y0) {
  const auto bottom = static_cast<int32_t>(y0 - 146800.64), top = static_cast<int32_t>(y0 + 137625.6);
  line(-272629, bottom, -272629, top);
  line(-272629, bottom, -251658, bottom);
  line(-272629, top, -251658, top);
  for (int32_t m = 1000; m <= 5000; m += 1000) {
    const int32_t y = range_scale_y(y0, m * UNITS_PER_METRE);
    line(-272629, y, -262144, y);
  }
  if (!is_weapon_type_valid(current_weapon)) return;
  const WeaponData& w = weapons_data[current_weapon];
  // The weapon's range limits are drawn to the left of the scale, the thousand metre ticks to the
  // right, so the two can't be confused.
  for (int32_t range : {w.minimum_range, w.maximum_range}) {
    const int32_t y = range_scale_y(y0, range);
    line(-293601, y, -272629, y);
  }
  // The lasered target's range.
  const int32_t range = get_vrel_range_to_target();
  // At 6000 metres or more the pointer is left out, since range_scale_y would hold it at the top
  // and show a false range.
  if (silicon_gunner.current_target.kind == TARGET_NONE || !get_laser_designation_state() ||
      range / UNITS_PER_METRE >= 6000)
    return;
  const int32_t y = range_scale_y(y0, range);
  filled_triangle(-272629, y, -262143, static_cast<int32_t>(y - 10485.76), -262143,
                  static_cast<int32_t>(y + 10485.76));
}

void time_to_impact(int32_t y0) {
  if (silicon_gunner.current_target.kind == TARGET_NONE || current_weapon != WEAPON_ATGM_9M114) return;
  char text[16];
  std::snprintf(text, sizeof text, "%d", current_weapon_time_till_impact());
  text_at(209715, static_cast<int32_t>(y0 - 165675.008), text, false);
}

void set_ihadss_viewport_and_window();
bool clip_to_glass();

bool has_current_target() { return silicon_gunner.current_target.kind != TARGET_NONE; }

// Four ticks round the point while the laser designates.
void designator_cross_hairs(int32_t x, int32_t y, int32_t inner, int32_t outer) {
  if (!get_laser_designation_state()) return;
  line(x, y + inner, x, y + outer);
  line(x, y - inner, x, y - outer);
  line(x - inner, y, x - outer, y);
  line(x + inner, y, x + outer, y);
}

// In the pilot's view the circle shows where the gunner's head points, so it is drawn while the
// silicon gunner is on and the glass is on screen. The gunner's own view keeps it in the middle
// column and lets just its height follow the head.
void standard_reticle() {
  const int32_t x = helmet_sight.reticle_x, y = helmet_sight.reticle_y;
  if (view_mode == VIEW_PILOT) {
    if (get_silicon_gunner_state() && clip_to_glass()) {
      draw_2d_circle(x, y, 70777, static_cast<uint32_t>(colour()));
      designator_cross_hairs(x, y, 35388, 47184);
    }
    set_ihadss_viewport_and_window();
  } else if (view_mode == VIEW_CO_PILOT) {
    draw_2d_circle(0, y, 70777, static_cast<uint32_t>(colour()));
    designator_cross_hairs(0, y, 70777, 94369);
  } else if (view_mode == VIEW_OPTICS) {
    draw_2d_circle(x, y, 70777, static_cast<uint32_t>(colour()));
    designator_cross_hairs(x, y, 35388, 47184);
  } else {
    designator_cross_hairs(0, 0, 35388, 47184);  // the turret: no circle
  }
}

// A world point's direction from the helicopter as a window point held as
// the reticle; in views 1 and 4 seen from the gunner's head.
void world_point_on_screen(const Vector3& point, int32_t* x, int32_t* y) {
  BinaryAngle heading, pitch;
  get_heading_and_pitch_to_vec3d(point, &heading, &pitch);
  if (view_mode == VIEW_CO_PILOT || view_mode == VIEW_TURRET) {
    BinaryAngle head_heading, head_pitch;
    get_gunners_view_mode_position(&head_heading, &head_pitch);
    heading -= head_heading;
    pitch -= head_pitch;
  }
  calculate_screen_position(x, y, heading, pitch);
  bound_reticle_to_view_mode(x, y);
}

// A world point's direction from the helicopter's nose flattened to the
// horizontal, as a window point held as the reticle.
void level_point_on_screen(const Vector3& point, int32_t* x, int32_t* y) {
  // Callers check model_vp before coming here. The differences need 64 bits, as two far apart
  // int32_t positions can overflow 32.
  const int64_t dx = int64_t{point.x} - model_vp->x, dy = int64_t{point.y} - model_vp->y;
  const int64_t dz = int64_t{point.z} - model_vp->z;
  const auto range = static_cast<int64_t>(isqrt64(static_cast<uint64_t>(dx * dx + dy * dy)));
  // Both arguments of each call are divided by 4, which keeps the angle and brings the 64-bit
  // values back into the range of int32_t.
  const BinaryAngle bearing = iarctan360f(static_cast<int32_t>(dx >> 2), static_cast<int32_t>(dy >> 2));
  const BinaryAngle elevation = iarctan360f(static_cast<int32_t>(dz >> 2), static_cast<int32_t>(range >> 2));
  calculate_screen_position(x, y, bearing - instrument_values.display_heading, elevation);
  bound_reticle_to_view_mode(x, y);
}

// Draws in view 0 only within the glass; false when none of it is on screen.
bool begin_glass_clip() { return view_mode != VIEW_PILOT || clip_to_glass(); }
// Pairs with begin_glass_clip and is called even when that returned false; outside the pilot's
// view neither touches the window.
void end_glass_clip() {
  if (view_mode == VIEW_PILOT) set_ihadss_viewport_and_window();
}

void helicopter_velocity(Vector3& v) {
  v = {};
  get_model_world_velocity_vector(v);
}

// Finds where the weapon would land if released now, compares that with the target's position and
// lets get_release_cue turn the miss into a countdown and the release flag.
void release_cue(int32_t y0) {
  HelmetSightFlight& h = helmet_sight;
  TargetRecord& target = silicon_gunner.current_target;
  const auto cue_y = static_cast<int32_t>(y0 - 165675.008);
  // A target in the air: fire at will.
  if (get_target_classification(&target) != TARGET_CLASS_SURFACE) {
    text_at(157286, cue_y, "XXX", false);
    h.ready_to_do_cc_release = 1;
    return;
  }
  if (!model_vp) return;
  Vector3 velocity, impact;
  helicopter_velocity(velocity);
  if (current_weapon == WEAPON_S8 || current_weapon == WEAPON_S5) {
    const Viewpoint& launch = get_vrel_weapon_launch_viewpoint(current_weapon);
    // Held in 64 bits because it is multiplied by matrix elements scaled by 2^31. Row 1 of the
    // launch matrix times the speed gives the rocket's starting velocity.
    const int64_t speed = weapons_data[current_weapon].maximum_speed;
    const Matrix3& m = launch.matrix;
    const Vector3 direction{static_cast<int32_t>(m.m[1][0] * speed >> 31), static_cast<int32_t>(m.m[1][1] * speed >> 31),
                            static_cast<int32_t>(m.m[1][2] * speed >> 31)};
    compute_rocket_trajectory(launch, direction, impact);
  } else {
    compute_bomb_trajectory({model_vp->x, model_vp->y, model_vp->z}, velocity, impact);
    if (view_mode != VIEW_TURRET) {
      int32_t x, y;
      level_point_on_screen(impact, &x, &y);
      // The circle shows the sideways gap between reticle and impact point, and is centred when
      // they line up. A reticle at 50000 and an impact at 20000 put it at 30000.
      x = h.reticle_x - x;
      y = 0;
      bound_reticle_to_view_mode(&x, &y);
      if (begin_glass_clip()) draw_2d_circle(x, y, 29202, static_cast<uint32_t>(colour()));
      end_glass_clip();
    }
  }
  const Vector3 at = get_target_pos(&target);
  // The miss runs from the target to the impact point, so its product with the velocity is
  // negative while the impact point is still closing on the target.
  const double dx = static_cast<double>(impact.x) - at.x, dy = static_cast<double>(impact.y) - at.y;
  char text[16];
  text_at(157286, cue_y,
          get_release_cue(dx * dx + dy * dy, dx * velocity.x + dy * velocity.y, &h.ready_to_do_cc_release, text,
                          sizeof text),
          false);
}

// The bomb's impact point if it were released now.
void bomb_ccip() {
  if (!model_vp) return;
  Vector3 velocity, impact;
  helicopter_velocity(velocity);
  compute_bomb_trajectory({model_vp->x, model_vp->y, model_vp->z}, velocity, impact);
  int32_t x, y;
  world_point_on_screen(impact, &x, &y);
  if (begin_glass_clip()) {
    draw_2d_circle(x, y, 38937, static_cast<uint32_t>(colour()));
    draw_2d_circle(x, y, 3893, static_cast<uint32_t>(colour()));
  }
  end_glass_clip();
}

// The ring of dots unwinds as the lasered target comes into the gun's
// range; false (nothing drawn) unless a target is lasered within range.
bool unwinding_pipper() {
  // True means the gun's reticle has been dealt with, even if the glass was off screen and nothing
  // appeared; on false the caller draws standard_reticle instead.
  if (silicon_gunner.current_target.kind == TARGET_NONE || !get_laser_designation_state() ||
      !is_weapon_type_valid(current_weapon))
    return false;
  const WeaponData& w = weapons_data[current_weapon];
  const int64_t e = get_vrel_range_to_target();
  if (e > w.maximum_range) return false;
  // The number of dots, 4 degrees apart: 90 make the full ring at maximum range, none are left at
  // minimum range or nearer. With limits of 500 and 2500, a range of 1500 gives 45 dots, half the
  // ring. Equal limits give 0 and avoid a division by zero.
  const int32_t n = w.maximum_range > w.minimum_range
                        ? static_cast<int32_t>(std::clamp<int64_t>((e - w.minimum_range) * 90 / (w.maximum_range - w.minimum_range), 0, 90))
                        : 0;
  int32_t cx = helmet_sight.reticle_x, cy = helmet_sight.reticle_y;
  // The same centres as in standard_reticle, so the reticle doesn't jump when one replaces the
  // other.
  if (view_mode == VIEW_CO_PILOT) cx = 0;
  if (view_mode == VIEW_TURRET) cx = cy = 0;
  const auto at = [&](BinaryAngle clockwise, double radius, int32_t* x, int32_t* y) {
    *x = cx + static_cast<int32_t>(radius * get_sine(clockwise) / 2147483648.0);
    *y = cy + static_cast<int32_t>(radius * get_cosine(clockwise) / 2147483648.0);
  };
  if (begin_glass_clip()) {
    line(cx, static_cast<int32_t>(cy + 26541.74822814714), cx, static_cast<int32_t>(cy + 35388.99763752953));
    int32_t x = cx, y = cy;
    for (int32_t i = 1; i <= n; ++i) {
      at(degrees(4 * i), 35388, &x, &y);
      set_2d_point(x, y, static_cast<uint32_t>(colour()));
    }
    int32_t px, py;
    // A hand at the last dot marks the open end of the ring; the line at the top is its fixed
    // zero.
    at(degrees(4 * n), 35388, &x, &y);
    at(degrees(4 * n), 26541, &px, &py);
    line(x, y, px, py);
  }
  end_glass_clip();
  return true;
}

// Where the gun pod's rounds meet the target.
void cannon_pod_intercept_point() {
  Vector3 point;
  get_calculated_weapon_intercept_point(point);
  int32_t x, y;
  world_point_on_screen(point, &x, &y);
  line(x - 17694, y, x + 17694, y);
  line(x, y - 17694, x, y + 17694);
}

void aiming_reticles(int32_t y0) {
  const int32_t type = current_weapon;
  const bool target = has_current_target();
  // Every type numbered between these two is treated as a bomb, so the order of the weapon types
  // matters here. Without a target the impact point is shown; with one, the reticle and the
  // release cue.
  if (type >= WEAPON_KMGU && type <= WEAPON_FAE500) {
    if (!target) {
      bomb_ccip();
    } else {
      standard_reticle();
      release_cue(y0);
    }
  } else if (type == WEAPON_S8 || type == WEAPON_S5) {
    standard_reticle();
    if (target) release_cue(y0);
  } else if (type == WEAPON_UPK23_250) {
    if (unwinding_pipper()) {
      cannon_pod_intercept_point();
    } else {
      standard_reticle();
    }
  } else if (type == WEAPON_TURRET_GUN) {
    if (!unwinding_pipper()) standard_reticle();
  } else {
    standard_reticle();
  }
}

// Views 0, 1, 4 and 5: the sight's viewport and window.
void set_ihadss_viewport_and_window() {
  if (view_mode == VIEW_PILOT) {
    // Moves the window with the pilot's panoramic picture. Offset 640 gives 0; 740 gives 327680,
    // which moves the window right and the symbols left.
    const auto s = static_cast<int32_t>((cockpit.pilots_panoramic_cockpit_offset - 640) * 3276.8);
    set_2d_viewport_and_window(0, 0, 640, 342, s - IHADSS_UNIT, -560332, s + IHADSS_UNIT, 560332);
  } else if (view_mode == VIEW_CO_PILOT) {
    // The limits here and in the next branch are repeated in bound_reticle_to_view_mode, which
    // keeps the reticle inside them; change both together.
    set_2d_viewport_and_window(0, 0, 640, 480, -IHADSS_UNIT, -0xE0000, IHADSS_UNIT, 0xA0000);
  } else if (view_mode == VIEW_TURRET || view_mode == VIEW_OPTICS) {
    set_2d_viewport_and_window(0, 0, 640, 480, -IHADSS_UNIT, -0xC0000, IHADSS_UNIT, 0xC0000);
  } else {
    VREL_FATAL("Attempting to draw hud in a non applicable view mode!");
  }
  set_2d_rotation(0);
  set_2d_object_origin(0, 0);
}

// The window of view 0 cut down to the glass, so that every symbol stops at
// its edge; false when no glass is on screen.
bool clip_to_glass() {
  // Takes the current window's origin as the middle of the full window, so the full window must be
  // in place when this is called. Callers set it again through set_ihadss_viewport_and_window
  // after drawing.
  const int32_t s = window_x_org_2d;
  const int32_t x1 = std::max(s - IHADSS_UNIT, GLASS_X_MIN), x2 = std::min(s + IHADSS_UNIT, GLASS_X_MAX);
  if (x1 >= x2) return false;
  const auto px = [s](int32_t x) { return static_cast<int32_t>((int64_t{x} - (s - IHADSS_UNIT)) * 640 / (2 * IHADSS_UNIT)); };
  // Pixel rows grow downwards: y 560332 is row 0, y 0 is row 171 and y -560332 is row 342.
  const auto py = [](int32_t y) { return static_cast<int32_t>((560332 - int64_t{y}) * 342 / 1120664); };
  const int32_t left = px(x1), right = px(x2), top = py(GLASS_Y_MAX), bottom = py(GLASS_Y_MIN);
  // A strip under two pixels wide counts as no glass at all.
  if (right - left < 2) return false;
  set_2d_viewport_and_window(left, top, right - left, bottom - top, x1, GLASS_Y_MIN, x2, GLASS_Y_MAX);
  set_2d_object_origin(0, 0);
  return true;
}

void fill_pilots_glass() {
  const int32_t offset = cockpit.pilots_panoramic_cockpit_offset;
  // Both bounds lie 428 from 640, the offset at which the sight's window is centred; outside them
  // no glass is filled.
  if (offset <= 212 || offset >= 1068) return;
  helmet_sight.pilots_hud_visible = 1;
  PolygonVertex glass[4]{};
  const int32_t corners[4][2] = {{GLASS_X_MIN, GLASS_Y_MAX}, {GLASS_X_MAX, GLASS_Y_MAX},
                                 {GLASS_X_MAX, GLASS_Y_MIN}, {GLASS_X_MIN, GLASS_Y_MIN}};
  for (int32_t i = 0; i < 4; ++i) {
    glass[i].x = corners[i][0];
    glass[i].y = corners[i][1];
    glass[i].next = i < 3 ? &glass[i + 1] : nullptr;
  }
  // The glass is tinted three times over: one pass through the map taken
  // three times gives the same pixels.
  ColourMap thrice;
  for (int32_t c = 0; c < 256; ++c) {
    const uint8_t* m = remap_glass_colours.colour;
    thrice.colour[c] = m[m[m[c]]];
  }
  fill_2d_translucent_polygon(glass, thrice);
  if (clip_to_glass()) fill_2d_translucent_circle(0, -162529, 471859, thrice);
  set_ihadss_viewport_and_window();
}

void draw_pilots_symbols() {
  fill_pilots_glass();
  if (!helmet_sight.pilots_hud_visible) return;
  // A navigation fault removes the vertical speed, waypoint and heading symbols. Speed, altitude,
  // torque and the horizon stay.
  const bool navigation_failed = (vrel_faults & FAULT_NAVIGATION) != 0;
  if (hud_mode == HUD_MODE_NAVIGATION) {
    if (!navigation_failed) {
      vertical_speed_scale();
      waypoint_read_outs();
    }
    flight_data(0);
    torque();
    if (!navigation_failed) heading_scale();
    boresight_cross(0, 0);
    // The flight path marker.
    if (!navigation_failed && user_drone && user_drone->current_waypoint && model_vp) {
      // The circle stands at the current waypoint's direction relative to the heading, held at the
      // glass's edge when the waypoint lies outside it.
      const Waypoint* w = user_drone->current_waypoint;
      int32_t x, y;
      level_point_on_screen({w->x, w->y, w->z}, &x, &y);
      if (clip_to_glass()) draw_2d_circle(x, y, 38937, static_cast<uint32_t>(colour()));
      set_ihadss_viewport_and_window();
    }
    horizon_line();
  } else {
    weapon_read_out(0);
    flight_data(0);
    aiming_reticles(0);
    torque();
    if (!navigation_failed) heading_scale();
    range_scale(0);
    boresight_cross(0, 0);
    horizon_line();
    time_to_impact(0);
  }
  bank_scale();
  aircraft_datum();
}

void turret_position_box() {
  // The window is in angles divided by 16: 105 degrees to either side, 90 down and 50 up. That is
  // the head's travel below (60 sideways, 60 down, 20 up) plus half the view rectangle (45 by 30),
  // so the rectangle always fits in the box. This viewport is left set on return, so the box must
  // be drawn last.
  set_2d_viewport_and_window(200, 300, 240, 50, -78293674, -67108864, 78293674, 37282702);
  set_2d_object_origin(0, 0);
  line(-78293674, -67108864, 78293674, -67108864);
  line(78293674, -67108864, 78293674, 37282702);
  line(78293674, 37282702, -78293674, 37282702);
  line(-78293674, 37282702, -78293674, -67108864);
  line(-3728270, 0, 3728270, 0);
  line(0, -3728270, 0, 3728270);
  BinaryAngle heading, pitch;
  get_gunners_view_mode_position(&heading, &pitch);
  const int32_t h = std::clamp(static_cast<int32_t>(heading), -static_cast<int32_t>(degrees(60)),
                               static_cast<int32_t>(degrees(60))) / 16;
  const int32_t p = std::clamp(static_cast<int32_t>(pitch), -static_cast<int32_t>(degrees(60)),
                               static_cast<int32_t>(degrees(20))) / 16;
  const int32_t half_w = static_cast<int32_t>(degrees(45) / 16), half_h = static_cast<int32_t>(degrees(30) / 16);
  line(h - half_w, p + half_h, h + half_w, p + half_h);
  line(h + half_w, p + half_h, h + half_w, p - half_h);
  line(h + half_w, p - half_h, h - half_w, p - half_h);
  line(h - half_w, p - half_h, h - half_w, p + half_h);
  // Two notches, each 10 degrees long, point inwards from the middle of the top and bottom edges.
  line(h, p + half_h, h, p + half_h - 7456540);
  line(h, p - half_h, h, p - half_h + 7456540);
}

}  // namespace

void set_hud_mode(int32_t mode) { hud_mode = mode; }

// The quick start begins armed with the weapon symbols, every other flow unarmed in navigation
// mode. Both heads start straight ahead.
void initialise_ihadss_display() {
  const bool quick_start = get_game_flow() == QUICK_START_FLOW;
  hud_mode = quick_start ? HUD_MODE_WEAPONS : HUD_MODE_NAVIGATION;
  armed = quick_start ? 1 : 0;
  set_pilots_view_mode_position(0, 0);
  set_gunners_view_mode_position(0, 0);
  ihadss_colour = visual_configuration.darkness != 0 ? IHADSS_NIGHT_COLOUR : IHADSS_DAY_COLOUR;
  helmet_sight = HelmetSightFlight{};
}

void change_ihadss_contrast() {
  ihadss_colour = ihadss_colour == IHADSS_DAY_COLOUR ? IHADSS_NIGHT_COLOUR : IHADSS_DAY_COLOUR;
}

// As old as the last release_cue, which writes the flag while drawing.
int32_t is_time_to_release() { return helmet_sight.ready_to_do_cc_release; }

void calculate_screen_position(int32_t* x, int32_t* y, BinaryAngle heading, BinaryAngle pitch) {
  // Projects an angle on to the flat window, where 45 degrees is one IHADSS_UNIT from the centre.
  // The limits keep the cosine above zero, so the division is valid and the result bounded: the
  // tangent of 88 degrees is about 28.6. A direction behind the helicopter, such as 120 degrees,
  // is held at 88.
  const auto tangent = [](BinaryAngle a, int32_t limit_degrees) {
    const int32_t limit = static_cast<int32_t>(degrees(limit_degrees));
    const auto held = static_cast<BinaryAngle>(std::clamp(static_cast<int32_t>(a), -limit, limit));
    return static_cast<int32_t>(int64_t{get_sine(held)} * IHADSS_UNIT / get_cosine(held));
  };
  *x = tangent(heading, 88);
  *y = tangent(pitch, 85);
}

void calculate_reticle_screen_position(int32_t* x, int32_t* y) {
  BinaryAngle heading, pitch;
  get_gunners_view_mode_position(&heading, &pitch);
  calculate_screen_position(x, y, heading, pitch);
}

void bound_reticle_to_view_mode(int32_t* x, int32_t* y) {
  if (view_mode == VIEW_PILOT) {
    *x = std::clamp(*x, GLASS_X_MIN, GLASS_X_MAX);
    *y = std::clamp(*y, GLASS_Y_MIN, GLASS_Y_MAX);
  } else if (view_mode == VIEW_CO_PILOT) {
    *x = std::clamp(*x, -IHADSS_UNIT, IHADSS_UNIT);
    *y = std::clamp(*y, -0xE0000, 0xA0000);
  } else if (view_mode == VIEW_TURRET || view_mode == VIEW_OPTICS) {
    *x = std::clamp(*x, -IHADSS_UNIT, IHADSS_UNIT);
    *y = std::clamp(*y, -0xC0000, 0xC0000);
  }
}

// Fills up to 7 labels and returns how many; the caller provides the room. At heading 0 the first
// tick is number 27 at x -159246, so W stands at the left end, N at 0 and E at the right end.
int32_t get_heading_scale_labels(BinaryAngle heading, HeadingLabel* labels) {
  int32_t x = -static_cast<int32_t>(int64_t{heading % TEN_DEGREES} * 17694 / TEN_DEGREES) - 159246;
  int32_t number = (static_cast<int32_t>(heading / TEN_DEGREES) - 9 + 36) % 36;
  int32_t n = 0;
  for (int32_t i = 0; i < 19; ++i, x += 17694, number = (number + 1) % 36) {
    if (number % 3) continue;
    HeadingLabel& l = labels[n++];
    l.x = x;
    switch (number) {
      case 0: std::snprintf(l.text, sizeof l.text, "N"); break;
      case 9: std::snprintf(l.text, sizeof l.text, "E"); break;
      case 18: std::snprintf(l.text, sizeof l.text, "S"); break;
      case 27: std::snprintf(l.text, sizeof l.text, "W"); break;
      default: std::snprintf(l.text, sizeof l.text, "%d", number); break;
    }
  }
  return n;
}

const char* get_waypoint_time_text(int32_t ticks, char* text, int32_t size) {
  // Fifty minutes exactly is still shown as 50:00. 25000 ticks give 2:05, as the remaining 1000
  // ticks are 5 seconds.
  if (ticks < 0 || ticks > 50 * TICKS_PER_MINUTE) {
    std::snprintf(text, static_cast<std::size_t>(size), "---");
  } else {
    std::snprintf(text, static_cast<std::size_t>(size), "%d:%02d", ticks / TICKS_PER_MINUTE,
                  ticks % TICKS_PER_MINUTE / 200);
  }
  return text;
}

const char* get_altitude_text(int32_t barometric, int32_t radar, char* text, int32_t size) {
  // The radar height is shown, marked with R, below 800 metres (672000 units); from there up the
  // barometric height takes over.
  if (radar > 671999) {
    std::snprintf(text, static_cast<std::size_t>(size), "%d", barometric / UNITS_PER_METRE);
  } else {
    std::snprintf(text, static_cast<std::size_t>(size), "R:%d", radar / UNITS_PER_METRE);
  }
  return text;
}

const char* get_release_cue(double d_dot_d, double d_dot_v, int32_t* release, char* text,
                            int32_t size) {
  if (d_dot_v == 0) {
    // No closing at all: nothing to release on.
    *release = 0;
    std::snprintf(text, static_cast<std::size_t>(size), "---");
    return text;
  }
  // The time until the impact point passes the target, positive while closing. A miss of -1000
  // along the track at speed 100 gives 10 and prints 10; once 50 past it gives -0.5, which sets
  // the release flag and prints dashes. The flag thus holds for the first unit of time after the
  // pass. The clamp keeps the number to three digits.
  const double t = std::clamp(-d_dot_d / d_dot_v, -100.0, 100.0);
  *release = t > -1 && t < 0;
  if (t < 0) {
    std::snprintf(text, static_cast<std::size_t>(size), "---");
  } else {
    std::snprintf(text, static_cast<std::size_t>(size), "%d", static_cast<int32_t>(t));
  }
  return text;
}

void draw_ihadss_display() {
  // Must come before the drawing, as the reticles, the steering circle and y0 read this position.
  calculate_reticle_screen_position(&helmet_sight.reticle_x, &helmet_sight.reticle_y);
  bound_reticle_to_view_mode(&helmet_sight.reticle_x, &helmet_sight.reticle_y);
  // Repeated on each frame on the ground, so a weapon mode chosen there doesn't last.
  if (vrel_landed) {
    set_hud_mode(HUD_MODE_NAVIGATION);
    armed = 0;
  }
  set_ihadss_viewport_and_window();
  set_text_font(&standard_5x9);
  text_colour = colour();
  const int32_t y0 = view_mode == VIEW_CO_PILOT ? helmet_sight.reticle_y : 0;
  switch (view_mode) {
    case VIEW_PILOT:
      draw_pilots_symbols();
      break;
    case VIEW_CO_PILOT: {
      weapon_read_out(y0);
      flight_data(y0);
      if (hud_mode == HUD_MODE_WEAPONS) {
        time_to_impact(y0);
        aiming_reticles(y0);
      }
      BinaryAngle heading, pitch;
      get_gunners_view_mode_position(&heading, &pitch);
      int32_t x, y;
      // The cross moves against the head's heading and so stays on the helicopter's nose: with the
      // head 20 degrees right it is drawn 20 degrees left.
      calculate_screen_position(&x, &y, 0u - heading, 0);
      boresight_cross(x, y);
      range_scale(y0);
      break;
    }
    case VIEW_TURRET:
      weapon_read_out(0);
      flight_data(0);
      range_scale(0);
      boresight_cross(0, 0);
      aiming_reticles(0);
      turret_position_box();
      break;
    default:  // optics
      weapon_read_out(0);
      flight_data(0);
      range_scale(0);
      boresight_cross(0, 0);
      aiming_reticles(0);
      break;
  }
  reset_screen_extent();
}

}  // namespace vrel
