/*
 * Turns the flight model's state into cockpit read-outs and paints them on the pilot's and
 * gunner's panels. Each update, update_avionics_systems copies the model into instrument_values
 * and then tests for arrival at the current waypoint. Later draw_avionics_displays moves the map
 * window, makes the panel screen active, draws the dials for the current view from those stored
 * values and restores the screen that was active. Dial angles are 32-bit fractions of a turn that
 * wrap freely, and needles go through a shared 2D viewport whose rotation and origin carry over
 * from one dial to the next. The lamp records and the radar altimeter's angle table must be filled
 * before the panels are drawn.
 */
#include "source/avionics/instruments.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "library/2dvisual/visual_2d.h"
#include "library/3dvisual/features.h"
#include "library/3dvisual/horizon.h"
#include "library/3dvisual/map_render.h"
#include "library/3dvisual/terrain.h"
#include "library/3dvisual/view_core.h"
#include "library/debug/debug_log.h"
#include "library/graphics/blocks.h"
#include "library/graphics/palette.h"
#include "library/graphics/screen.h"
#include "library/graphics/sprites.h"
#include "library/graphics/text.h"
#include "library/install/install_lib.h"
#include "library/maths/angles.h"
#include "library/maths/random.h"
#include "library/maths/trig_tables.h"
#include "library/maths/vectors.h"
#include "library/system/keys.h"
#include "source/avionics/cockpits.h"
#include "source/avionics/comms_panel.h"
#include "source/avionics/helmet_sight.h"
#include "source/avionics/night_vision.h"
#include "source/avionics/views.h"
#include "source/drone/drone_tasks.h"
#include "source/drone/waypoints.h"
#include "source/menus/flight_record.h"
#include "source/game_state.h"
#include "source/models/flight_model.h"
#include "source/sound/sound_effects.h"
#include "source/time_of_day.h"
#include "source/warmodel/war_model.h"
#include "source/weapons/player_weapons.h"
#include "source/weapons/targets.h"
#include "source/weapons/threat_warnings.h"
#include "source/zknet/two_player_packets.h"

namespace vrel {

// instrument_values is refreshed by get_display_values and read by the dials, so a dial drawn
// before that call shows the previous values. avionics holds per-flight state, and lamp_records
// holds screen places with pointers into the loaded pictures.
InstrumentValues instrument_values{};
AvionicsFlight avionics{};
LampRecords lamp_records{};

namespace {

constexpr int32_t ONE = 1 << 20;  // the dials' window units
// World distances and heights use this scale, so 840000 units are 1000 m and 8400000 are 10000 m
// in the dial code below.
constexpr int32_t UNITS_PER_METRE = 840;
constexpr uint8_t NEEDLE_COLOUR = 252;
constexpr uint8_t SECOND_HAND_COLOUR = 250;
constexpr uint8_t BAR_COLOUR = 248;
constexpr uint8_t ROTOR_BAR_COLOUR = 249;
constexpr uint8_t MARK_COLOUR = SHADING_MASK_BASE;  // 238
constexpr uint8_t ROUTE_COLOUR = 230;
// Ten seconds, since the game clock is divided by 200 to give seconds.
constexpr int32_t BANDIT_WARNING_TICKS = 2000;
constexpr int32_t RADAR_ALTIMETER_TOP = THETA_TABLE_SIZE - 1;
constexpr KeyCode NEXT_WAYPOINT_KEY = 49;       // N
constexpr KeyCode PREVIOUS_WAYPOINT_KEY = 0x4031;  // Shift+N
constexpr KeyCode CONTRAST_KEY = 23;            // I
constexpr KeyCode NIGHT_VISION_KEY = 47;        // V
constexpr int32_t RECON_ARRIVAL_EFFECT = 363;
constexpr int32_t LANDING_CALL_EFFECT = 86;
// This is 0.33 of ONE. The tape is 38 pixels wide for a window of 2 * ONE, so ticks stand a little
// over 6 pixels apart.
constexpr int32_t COMPASS_TAPE_SPACING = 346030;
constexpr BinaryAngle TEN_DEGREES = 119304647u;

// A full turn is 2^32, so degrees(90) is 0x40000000. A negative argument wraps to the matching
// positive angle, and sums of angles wrap the same way.
constexpr BinaryAngle degrees(int64_t d) {
  return static_cast<BinaryAngle>(static_cast<uint64_t>(d * 0x100000000LL / 360));
}

// A fraction of a turn.
BinaryAngle turn_fraction(int64_t part, int64_t whole) {
  // The part must not be negative: it is cast to unsigned before the division, so a negative one
  // would give an unrelated angle. Callers clamp first or pass a remainder of a non-negative
  // value.
  return static_cast<BinaryAngle>(static_cast<uint64_t>(part) * 0x100000000ULL /
                                  static_cast<uint64_t>(whole));
}

int32_t scaled_sine(int32_t length, BinaryAngle angle) {
  // The sine table is scaled to 2^31, so the product needs 64 bits before the shift. A length of
  // ONE at 30 degrees gives about ONE / 2.
  return static_cast<int32_t>(int64_t{length} * get_sine(angle) >> 31);
}
int32_t scaled_cosine(int32_t length, BinaryAngle angle) {
  return static_cast<int32_t>(int64_t{length} * get_cosine(angle) >> 31);
}

const uint8_t* pixels_of(const char* name) { return find_instrument_picture(name)->pixels; }

void draw_picture(const char* name, int32_t x, int32_t y) {
  const InstrumentPicture* p = find_instrument_picture(name);
  set_block(x, y, p->width, p->height, p->pixels, 0);
}
void draw_masked_picture(const char* name, int32_t x, int32_t y) {
  const InstrumentPicture* p = find_instrument_picture(name);
  set_masked_block(x, y, p->width, p->height, p->pixels, 0);
}
void draw_shading(const char* name, int32_t x, int32_t y, int32_t skip) {
  const InstrumentPicture* p = find_instrument_picture(name);
  // The sprite is a temporary header around the picture's own pixels, so nothing is copied. Note
  // the argument order of apply_shading_mask: the row comes before the skip colour and the column
  // after it.
  const Sprite mask{p->width, p->height, 0, 0, p->pixels};
  apply_shading_mask(SHADING_MASK_BASE, y, skip, x, mask);
}

// A dial's 2D viewport with the window -1 to +1 both ways.
void dial_viewport(int32_t x, int32_t y, int32_t width, int32_t height) {
  set_2d_viewport_and_window(x, y, width, height, -ONE, -ONE, ONE, ONE);
  // Rotation and origin are 2D state that outlives a dial, so they are cleared here, or the needle
  // would inherit the previous instrument's.
  set_2d_rotation(0);
  set_2d_object_origin(0, 0);
}

// From the centre, `length` of the radius, clockwise from straight up.
void draw_needle(BinaryAngle angle, double length, uint8_t colour) {
  const auto l = static_cast<int32_t>(length * ONE);
  // Sine goes to x and cosine to y, which is what makes angle 0 point up and growing angles turn
  // clockwise. The line starts at the window's origin, so dial_viewport has to be called first.
  draw_2d_line(0, 0, scaled_sine(l, angle), scaled_cosine(l, angle), colour);
}

void draw_needle_dial(const char* background, int32_t x, int32_t y, int32_t size,
                      BinaryAngle angle) {
  draw_picture(background, x, y);
  dial_viewport(x, y, size, size);
  draw_needle(angle, 0.75, NEEDLE_COLOUR);
}

// The drum strip: digits 6 by 9, 0 to 9 and a last 0.
void draw_drum_digit(const DrumDigit& d, int32_t x, int32_t y) {
  // Each digit takes 9 rows of 6 bytes, and the roll moves the 9-row window down into the next
  // digit. Digit 3 with roll 4 starts at row 31, showing the last five rows of the 3 above the
  // first four of the 4. The extra 0 at the end is what a rolling 9 runs into.
  set_block(x, y, 6, 9, pixels_of("DIGBAR.640") + (9 * d.digit + d.roll) * 6, 0);
}

// A whole turn stands for 500 km/h and the needle stops at 450: 250 gives 180 degrees and 450
// gives 324.
BinaryAngle airspeed_angle(int32_t km) { return turn_fraction(std::clamp(km, 0, 450), 500); }

// The scale has two slopes. The first quarter turn covers 840000 and the second covers the next
// 1680000, so climbs near zero read finer. A rate of 14000 gives 840000, a quarter turn, and the
// needle points straight up; 28000 gives 1680000, a turn of 135 degrees, and it points to 45. The
// clamp stops both directions at half a turn, where the needle points right.
BinaryAngle vertical_speed_angle(int32_t rate_of_climb) {
  const int64_t d = std::clamp<int64_t>(int64_t{rate_of_climb} * 60, -2520000, 2520000);
  const int64_t quarter = 0x40000000LL;
  int64_t a;
  if (std::llabs(d) <= 840000) {
    a = d * quarter / 840000;
  } else {
    const int64_t beyond = quarter + (std::llabs(d) - 840000) * quarter / 1680000;
    a = d < 0 ? -beyond : beyond;
  }
  // At rest the needle points left.
  return static_cast<BinaryAngle>(degrees(270) + static_cast<uint32_t>(a));
}

BinaryAngle radar_altimeter_angle(int32_t radar_altitude) {
  int32_t m = radar_altitude / UNITS_PER_METRE;
  // Bit 22 acts as a sign test. A 32-bit altitude divided by 840 stays below 2^22 in size, so the
  // bit is clear for every positive result and set for every negative one, which then reads as 0
  // and cannot index before the table.
  if (m & 0x400000) m = 0;
  m = std::min(m, RADAR_ALTIMETER_TOP);
  return avionics.theta_table[static_cast<std::size_t>(m)];
}

// One g is ten tenths, or 45 degrees. The clamp holds the needle between -2 g at -90 degrees and 4
// g at 180.
BinaryAngle g_meter_angle(int32_t tenths) {
  // 4.5 degrees a tenth.
  return static_cast<BinaryAngle>(std::clamp(tenths, -20, 40) * static_cast<int64_t>(degrees(9)) / 2);
}

// Builds the radar altimeter's scale, indexed by whole metres, from straight segments that give
// low heights more of the dial. Within a segment the angle is start + (m - origin) * span / steps:
// 150 m gives 157 + 50 * 44 / 200 = 168 degrees. The product is taken in 64 bits because a span
// times its steps exceeds 32.
void build_theta_table(std::array<BinaryAngle, THETA_TABLE_SIZE>& table) {
  struct Segment {
    int32_t first, last, start_degrees, span_degrees, steps, origin;
  };
  static constexpr Segment segments[] = {
      {1, 59, 0, 89, 59, 0},          {60, 79, 90, 34, 20, 60},    {80, 99, 124, 33, 20, 80},
      {100, 299, 157, 44, 200, 100},  {300, 499, 201, 48, 200, 300}, {500, 699, 249, 63, 200, 500},
      {700, 794, 312, 48, 100, 700},
  };
  // Heights above the last segment keep this 355-degree stop, so the fill has to come before the
  // segments are written.
  table.fill(degrees(355));
  table[0] = 0;
  for (const Segment& s : segments) {
    const uint64_t span = degrees(s.span_degrees);
    for (int32_t m = s.first; m <= s.last; ++m) {
      table[static_cast<std::size_t>(m)] = static_cast<BinaryAngle>(
          degrees(s.start_degrees) + static_cast<uint64_t>(m - s.origin) * span / s.steps);
    }
  }
}

// Null when there is no player drone or it has no current waypoint. Each caller tests for that.
Waypoint* player_waypoint() { return user_drone ? user_drone->current_waypoint : nullptr; }

// Before the flight model's viewpoint exists, the start position stands in for it, so the map and
// read-outs can be set up early.
void helicopter_position(int32_t& x, int32_t& y, int32_t& z) {
  x = model_vp ? model_vp->x : start_x;
  y = model_vp ? model_vp->y : start_y;
  z = model_vp ? model_vp->z : start_z;
}

// ---- the pilot's instruments ----

void draw_clock() {
  // The time is in whole seconds. The remainders by 43200, 3600 and 60 turn the hour, minute and
  // second hands: 10800 puts the hour hand a quarter turn round, at three o'clock.
  const int32_t t = instrument_values.display_clock_time;
  draw_picture("CLOCK.640", 1095, 275);
  dial_viewport(1095, 275, 50, 50);
  draw_needle(turn_fraction(t % 43200, 43200), 0.5, NEEDLE_COLOUR);
  draw_needle(turn_fraction(t % 3600, 3600), 0.75, NEEDLE_COLOUR);
  draw_needle(turn_fraction(t % 60, 60), 0.9, SECOND_HAND_COLOUR);
}

void draw_small_horizon() {
  const Dial& d = cockpit_graphics.dial_data[2];
  // The horizons and the map are the 3D engine's, drawn once it has started.
  if (model_vp && visual_initialisation) {
    draw_curved_user_horizon(d.x, d.y, d.width, d.height, model_vp, solid_colours[242],
                             solid_colours[235]);
  }
  // The shading, bezel and pitch scale are laid over the horizon in this order, so they have to
  // follow it. They are drawn even when there is no horizon yet.
  apply_shading_mask(SHADING_MASK_BASE, d.y, 0, d.x, d.shade_mask);
  draw_masked_picture("HOZBEZEL.640", d.x, d.y);
  draw_masked_picture("HOZPITCH.640", d.overlay_x, d.overlay_y);
}

void draw_attitude_and_turn() {
  draw_picture("SAIBACK.640", 725, 325);
  set_2d_viewport_and_window(724, 330, 51, 52, -ONE, -ONE, ONE, ONE);
  set_2d_object_origin(0, 0);
  // The cast to a signed value makes a left bank negative instead of nearly a full turn, so the
  // clamp to 10 degrees works on both sides. The factor 5.8 then spreads that to at most 58
  // degrees of needle tilt.
  const auto roll = std::clamp(static_cast<int32_t>(instrument_values.display_roll),
                               -static_cast<int32_t>(degrees(10)), static_cast<int32_t>(degrees(10)));
  const auto tilt = static_cast<BinaryAngle>(int64_t{roll} * 58 / 10);
  // The needle rests pointing left and tilts with the bank.
  draw_needle(degrees(270) + tilt, 0.8, NEEDLE_COLOUR);
  draw_masked_picture("SAIBEZ.640", 725, 325);
  const auto pitch = static_cast<int32_t>(instrument_values.display_pitch);
  // The pitch bar grows about 0.6 pixel a degree, upwards from row 357 for negative pitch and
  // downwards from row 366 for positive. It tops out at 27 pixels (45 degrees) above and 17 (28
  // degrees) below. The lower limit of 1 keeps the smallest pitch visible.
  if (pitch < 0) {
    const auto length = std::clamp(static_cast<int32_t>(-int64_t{pitch} * 5.029141902923584e-08), 1, 27);
    fill_block(solid_colours[BAR_COLOUR], 759, 357 - length + 1, 2, length);
  } else if (pitch > 0) {
    const auto length = std::clamp(static_cast<int32_t>(pitch * 5.089012589110098e-08), 1, 17);
    fill_block(solid_colours[BAR_COLOUR], 759, 366, 2, length);
  }
  // Converts radians to binary angle units, 11930465 to a degree, so that the bar uses the same
  // pixel scale as the lower pitch bar. A rate of 10 degrees gives 6 pixels, to the left when
  // negative and to the right when positive.
  const double yaw = model_yaw_rate * 180 * 11930465 / 3.141592653589793;
  if (static_cast<int64_t>(yaw) != 0) {
    const auto length = std::clamp(static_cast<int32_t>(std::fabs(yaw) * 5.089012589110098e-08), 1, 17);
    fill_block(solid_colours[BAR_COLOUR], yaw < 0 ? 757 - length : 764, 361, length, 2);
  }
}

// The ball rides an arc of 53 pixels' radius centred on (938, 336). Sidespeed is scaled by about
// 1.85, held to 30 and halved into degrees, so the ball moves at most 15 degrees from the bottom.
// At rest it is placed at (938, 389); at the positive limit it is at (952, 387).
void draw_slip_ball() {
  draw_picture("SLIPBACK.640", 913, 381);
  const auto c = std::clamp(
      static_cast<int32_t>(int64_t{instrument_values.display_sidespeed} * 1555456 / 839895), -30, 30);
  const BinaryAngle a = degrees(180) - static_cast<BinaryAngle>(c * static_cast<int64_t>(degrees(1)) / 2);
  const int32_t x = 938 + static_cast<int32_t>(std::lround(53.0 * get_sine(a) / 2147483647.0));
  const int32_t y = 336 - static_cast<int32_t>(std::lround(53.0 * get_cosine(a) / 2147483647.0));
  draw_masked_picture("SLIPBALL.640", x, y);
}

// Pitch marks every 22.5 degrees over the master horizon, turned with the bank.
void draw_pitch_marks() {
  set_2d_viewport_and_window(910, 319, 60, 55, -200, -200, 200, 200);
  set_2d_object_origin(0, 0);
  set_2d_rotation(instrument_values.display_roll);
  constexpr int32_t step = 0x0FFFFFFF;  // 22.5 degrees
  // The remainder keeps the pitch's sign, so a negative one is moved up by a step: -5 degrees
  // becomes 17.5. The marks therefore run on smoothly as the pitch passes through zero.
  int32_t o = static_cast<int32_t>(instrument_values.display_pitch) % step;
  if (o < 0) o += step;
  for (uint32_t a = static_cast<uint32_t>(o); a < degrees(160); a += step) {
    // The 400 window units of height cover 90 degrees, 100 for each step. A pitch of 11.25 degrees
    // puts the visible marks at 150, 50, -50 and -150.
    const auto y = static_cast<int32_t>(200 - a * 3.725290298461914e-07);
    draw_2d_line(-100, y, 100, y, MARK_COLOUR);
  }
  // The rotation must be put back to 0, as draw_attitude_and_turn sets none of its own and draws
  // with whatever is in force.
  set_2d_rotation(0);
}

void draw_master_horizon() {
  if (model_vp && visual_initialisation) {
    draw_user_horizon(910, 314, 60, 69, model_vp, solid_colours[226], solid_colours[224]);
  }
  draw_pitch_marks();
  draw_masked_picture("MHOZBEZ.640", 910, 314);
}

int32_t engine_bar(double value) {
  // The scale is 53 pixels for 130, so a value of 100 gives 40. The clamp keeps a bar inside its
  // slot for negative or excessive values.
  return std::clamp(static_cast<int32_t>(value * 0.4076923131942749), 0, 53);
}

void draw_engine_gauges() {
  draw_picture("ENGGAUGE.640", 658, 415);
  const struct {
    double value;
    int32_t x;
    uint8_t colour;
  } bars[] = {{model_engine_rpm_1, 658, BAR_COLOUR},
              {model_engine_rpm_2, 667, BAR_COLOUR},
              {model_rotor_rpm, 684, ROTOR_BAR_COLOUR}};
  for (const auto& b : bars) {
    const int32_t length = engine_bar(b.value);
    // Bars stand on a fixed bottom edge, so the top row is worked out from the length. A zero
    // length draws nothing.
    if (length >= 1) fill_block(solid_colours[b.colour], b.x, 468 - length, 2, length);
  }
}

void draw_altimeter(const char* background, int32_t x, int32_t y, int32_t size) {
  // This is a reference, so the clamp changes the stored reading as well, and later readers see 0
  // until the next get_display_values. turn_fraction needs the non-negative value.
  int32_t& altitude = instrument_values.display_barometric_altitude;
  if (altitude < 0) altitude = 0;
  draw_picture(background, x, y);
  dial_viewport(x, y, size, size);
  // The long needle makes a turn every 1000 m and the short one every 10000 m. At 2500 m the long
  // needle is at 180 degrees and the short one at 90.
  draw_needle(turn_fraction(altitude % 840000, 840000), 0.75, NEEDLE_COLOUR);
  draw_needle(turn_fraction(altitude % 8400000, 8400000), 0.5, NEEDLE_COLOUR);
}

void draw_radar_altimeter(const char* background, int32_t x, int32_t y) {
  draw_picture(background, x, y);
  // The viewport is larger than a needle dial at the same corner would suggest: starting 7 pixels
  // up and left with a side of 70, it puts the needle's pivot 28 pixels into the picture.
  dial_viewport(x - 7, y - 7, 70, 70);
  draw_needle(radar_altimeter_angle(instrument_values.display_radar_altitude), 0.75,
              NEEDLE_COLOUR);
}

void draw_master_compass() {
  draw_picture("MCOMP.640", 910, 404);
  dial_viewport(910, 404, 61, 61);
  draw_picture("HSIBACK2.640", 914, 470);
  // These are local copies, so the fault below disturbs what this instrument shows and leaves the
  // stored values intact for other readers.
  BinaryAngle h = instrument_values.display_heading;
  BinaryAngle c = instrument_values.display_command_heading;
  int32_t g = instrument_values.display_waypoint_distance_to_go;
  if (vrel_faults & FAULT_NAVIGATION) {
    // A failed navigation computer wanders; the draws are the program's own
    // 15-bit ones, in this order.
    c = static_cast<BinaryAngle>((get_runtime_random_number() % 200) * static_cast<double>(degrees(1)) * frame_time) + degrees(60);
    h = static_cast<BinaryAngle>((get_runtime_random_number() % 60) * static_cast<double>(degrees(1)) * frame_time) + degrees(10);
    // The multiplier is drawn in a statement of its own, so its draw surely precedes the offset's.
    // The distance becomes 0, 1 or 2 times the real one plus 0 to 299.
    const int32_t times = get_runtime_random_number() % 3;
    g = g * times + get_runtime_random_number() % 300;
  }
  const InstrumentPicture* numerals = find_instrument_picture("HSINUMS.640");
  // The card turns against the heading: mark k stands at 30k degrees minus the heading, so at a
  // heading of 90 the fourth numeral is on top. Each long tick is followed by two short ones, 10
  // and 20 degrees on.
  for (int32_t k = 0; k < 12; ++k) {
    const BinaryAngle a = degrees(30 * k) - h;
    draw_2d_line(scaled_sine(ONE * 9 / 10, a), scaled_cosine(ONE * 9 / 10, a), scaled_sine(ONE, a),
                 scaled_cosine(ONE, a), NEEDLE_COLOUR);
    for (int32_t minor : {10, 20}) {
      const BinaryAngle m = a + degrees(minor);
      draw_2d_line(scaled_sine(ONE * 97 / 100, m), scaled_cosine(ONE * 97 / 100, m),
                   scaled_sine(ONE, m), scaled_cosine(ONE, m), NEEDLE_COLOUR);
    }
    // Numerals are placed on a 22-pixel circle round the compass centre and copied as upright 5 by
    // 7 blocks, so they move round the card without turning. The small offsets shift from the
    // centre of a glyph to its corner.
    const int32_t gx = 941 + static_cast<int32_t>(std::lround(22.0 * get_sine(a) / 2147483647.0)) - 4 + 2;
    const int32_t gy = 435 - static_cast<int32_t>(std::lround(22.0 * get_cosine(a) / 2147483647.0)) - 2 - 1;
    set_masked_block(gx, gy, 5, 7, numerals->pixels + k * 35, 0);
  }
  // The difference is the course relative to the nose: a command of 120 on a heading of 90 points
  // 30 degrees right of the top.
  draw_needle(c - h, 0.6, NEEDLE_COLOUR);
  // The command heading in whole degrees.
  int64_t tenths = std::llround(static_cast<int32_t>(c) * 1800.0 / 2147483648.0);
  // The signed cast gave bearings beyond 180 degrees as negative tenths. A bearing of 270 arrives
  // as -900 and becomes 2700.
  if (tenths < 0) tenths += 3600;
  int32_t whole = static_cast<int32_t>(tenths / 10) % 360;
  // The digits come out units first, so the columns run from right to left.
  for (int32_t x : {930, 922, 914}) {
    draw_drum_digit({whole % 10, 0}, x, 470);
    whole /= 10;
  }
  DrumDigit distance[3];
  // The distance is in metres and get_drum_digits uses its input's last digit for the roll, so the
  // drums show hundreds of metres. With 12340 the input is 1234, giving 12 kilometres, a tenths
  // digit of 3 and a roll of 3 rows. Digits above the third are dropped.
  get_drum_digits(std::max(g, 0) / 10, 3, distance);
  const int32_t xs[3] = {960, 949, 941};
  for (int32_t i = 0; i < 3; ++i) draw_drum_digit(distance[i], xs[i], 470);
  // The shading works on pixels already on the screen, so it has to come after the drums.
  draw_shading("HSISHADS.640", 914, 470, SHADING_SKIP_COLOUR);
  draw_shading("HSISHADL.640", 941, 470, SHADING_SKIP_COLOUR);
}

void draw_fuel_gauge() {
  draw_picture("FUELGAUG.640", 664, 369);
  DrumDigit digits[4];
  // The stored fuel is in tenths, and the tenths only roll the units drum. 12345 shows 1234 with
  // the last digit rolled by 4 rows.
  get_drum_digits(std::max(instrument_values.display_fuel_times_ten, 0), 4, digits);
  const int32_t xs[4] = {689, 681, 673, 665};
  for (int32_t i = 0; i < 4; ++i) draw_drum_digit(digits[i], xs[i], 369);
  draw_shading("FUELSHAD.640", 664, 369, SHADING_SKIP_COLOUR);
}

void draw_g_meter() {
  draw_picture("G_METER.640", 739, 265);
  dial_viewport(739, 265, 46, 46);
  draw_needle(g_meter_angle(instrument_values.display_g_force), 0.7, NEEDLE_COLOUR);
}

// Shows ten-degree ticks sliding against a fixed centre. Nine ticks start four places left of the
// current sector, shifted left by the part of it already passed, which is more than the window
// holds, so none is missing at the edges. At a heading of 95 the E tick stands half a spacing left
// of the centre.
void draw_compass_tape(int32_t x, int32_t y) {
  set_2d_viewport_and_window(x, y, 38, 18, -ONE, 0, ONE, 2 * ONE);
  set_2d_rotation(0);
  set_2d_object_origin(0, 0);
  clear_2d_viewport(solid_colours[SHADING_SKIP_COLOUR]);
  const BinaryAngle heading = instrument_values.display_heading;
  int32_t tick_x = -4 * COMPASS_TAPE_SPACING -
                   static_cast<int32_t>(int64_t{heading % TEN_DEGREES} * COMPASS_TAPE_SPACING / TEN_DEGREES);
  // Adding 36 keeps the sector non-negative for headings under 40 degrees. It also absorbs a
  // quotient of 36, which the very last angle values give because TEN_DEGREES is rounded down.
  int32_t sector = (static_cast<int32_t>(heading / TEN_DEGREES) - 4 + 36) % 36;
  set_text_font(&standard_5x9);
  text_colour = MARK_COLOUR;
  // The extent's last column and row are inclusive, so x + 37 matches a width of 38. It limits the
  // labels to the tape's area and is reset before the shading and bezel are drawn.
  set_screen_extent(x, y, x + 37, y + 17);
  for (int32_t i = 0; i < 9; ++i) {
    draw_2d_line(tick_x, ONE * 3 / 10, tick_x, ONE * 4 / 10, MARK_COLOUR);
    // A label falls on every third tick: a letter at the four main points, tens of degrees
    // elsewhere, so 120 degrees reads 12.
    if (sector % 3 == 0) {
      char label[4];
      switch (sector) {
        case 0: std::snprintf(label, sizeof label, "N"); break;
        case 9: std::snprintf(label, sizeof label, "E"); break;
        case 18: std::snprintf(label, sizeof label, "S"); break;
        case 27: std::snprintf(label, sizeof label, "W"); break;
        default: std::snprintf(label, sizeof label, "%d", sector); break;
      }
      int32_t sx, sy;
      // Text is placed in screen pixels, so the tick's window position is converted first. The
      // offset to the left then centres one or two characters on it.
      get_2d_screen_coords(tick_x, ONE * 3 / 10, &sx, &sy);
      text_x_position = sx + (label[1] ? -5 : -2);
      text_y_position = sy - 9;
      print_text_string(label);
    }
    tick_x += COMPASS_TAPE_SPACING;
    sector = (sector + 1) % 36;
  }
  reset_screen_extent();
  draw_shading("COMSHADE.640", x, y, SHADING_SKIP_COLOUR);
  draw_masked_picture("COMBEZEL.640", x, y);
}

void draw_wheel_brake_and_gear() {
  draw_picture(vrel_wheel_brake_on ? "brakeon.640" : "brakeoff.640", 604, 460);
  // The gear has two states here, up or down, and exactly one of the two rows of three lamps is
  // lit.
  const char* upper = landing_gear_up ? "uclup.640" : "ucloff.640";
  const char* lower = landing_gear_up ? "ucloff.640" : "ucldown.640";
  for (const auto& [x, y] : {std::pair{597, 429}, {611, 429}, {625, 429}}) draw_picture(upper, x, y);
  for (const auto& [x, y] : {std::pair{597, 444}, {611, 449}, {625, 444}}) draw_picture(lower, x, y);
}

// ---- the moving map ----

void draw_route_marker(int32_t x, int32_t y, int32_t type, bool first) {
  constexpr int32_t half = 755905;  // 755905.5 units
  if (first) {
    draw_2d_line(x - half, y - half, x + half, y - half, ROUTE_COLOUR);
    draw_2d_line(x + half, y - half, x + half, y + half, ROUTE_COLOUR);
    draw_2d_line(x + half, y + half, x - half, y + half, ROUTE_COLOUR);
    draw_2d_line(x - half, y + half, x - half, y - half, ROUTE_COLOUR);
  } else if (type == WAYPOINT_TARGET || type == WAYPOINT_RECON || type == WAYPOINT_MINE_LAY) {
    draw_2d_line(x, y + half, x + half, y - half, ROUTE_COLOUR);
    draw_2d_line(x + half, y - half, x - half, y - half, ROUTE_COLOUR);
    draw_2d_line(x - half, y - half, x, y + half, ROUTE_COLOUR);
  } else {
    draw_2d_circle(x, y, 671916, ROUTE_COLOUR);
  }
}

void draw_route_letter(const Waypoint* w) {
  if (!w->letter) return;
  int32_t sx, sy;
  get_2d_screen_coords(w->x, w->y, &sx, &sy);
  text_x_position = sx - 3;
  text_y_position = sy - 3;
  print_text_character(w->letter);
}

void draw_moving_map() {
  const MovingMap& m = avionics.map;
  // The window is set straight from world coordinates, so waypoints can be drawn at their own
  // positions without conversion.
  set_2d_viewport_and_window(1104, 344, 168, 120, m.map_x_min, m.map_y_min, m.map_x_max,
                             m.map_y_max);
  set_2d_rotation(0);
  set_2d_object_origin(0, 0);
  const MapConfig config{1000, MAP_DRAW_TERRAIN};
  set_map_configuration(&config);
  if (visual_initialisation) draw_map();
  // The origin is set again so that the route is drawn from zero whatever draw_map leaves behind.
  set_2d_object_origin(0, 0);
  set_screen_extent(1104, 344, 1104 + 167, 344 + 119);
  set_text_font(&standard_3x5);
  text_colour = ROUTE_COLOUR;
  Waypoint* w = user_drone ? user_drone->first_waypoint : nullptr;
  // The walk covers the whole route, not just what is left of it. previous is null on the first
  // pass, which gives the square marker and no leg, and it must take the old w before w moves on.
  for (const Waypoint* previous = nullptr; w; previous = w, w = w->next) {
    if (previous) draw_2d_line(previous->x, previous->y, w->x, w->y, ROUTE_COLOUR);
    draw_route_marker(w->x, w->y, w->type, !previous);
    draw_route_letter(w);
  }
  reset_screen_extent();
  // The cursor bars come after the map and route and before the bezel, which frames them all. The
  // offsets of 5 and 7 put the middle of each picture on the cursor.
  draw_masked_picture("VMAPBAR.640", m.map_cursor_pos_x - 5, 344);
  draw_masked_picture("HMAPBAR.640", 1104, m.map_cursor_pos_y - 5);
  draw_masked_picture("CMAPBAR.640", m.map_cursor_pos_x - 7, m.map_cursor_pos_y - 7);
  draw_masked_picture("MAPBEZ.640", 1104, 344);
}

// The window is centred on the stored position, not on the helicopter, so the map stands still
// while the cursor moves. Call this after changing the stored position, or the window and cursor
// disagree.
void set_map_window(MovingMap& m) {
  m.map_x_min = m.map_stored_model_x - MAP_X_RANGE_ADDITION;
  m.map_x_max = m.map_stored_model_x + MAP_X_RANGE_ADDITION;
  m.map_y_min = m.map_stored_model_y - MAP_Y_RANGE_ADDITION;
  m.map_y_max = m.map_stored_model_y + MAP_Y_RANGE_ADDITION;
}

// ---- the gunner's panel ----

int32_t station_rounds(int32_t station) { return vrel_weapons.stations[station].rounds; }

// Writes the units digit at x and steps 7 pixels left for each higher one, with dy a row's shift
// per digit to follow the slope of the panel. 123 puts 3 at x, 2 at x - 7 and 1 at x - 14. Leading
// zeros are drawn, and a value too large for the digits shows all nines.
void draw_counter(int32_t value, int32_t digits, int32_t x, int32_t y, const char* picture,
                  int32_t dy) {
  const uint8_t* glyphs = pixels_of(picture);
  value = std::clamp(value, 0, digits == 4 ? 9999 : 999);
  for (int32_t i = 0; i < digits; ++i, x -= 7, y += dy) {
    set_block(x, y, 6, 8, glyphs + (value % 10) * 48, 0);
    value /= 10;
  }
}

// One row for each weapon from 9 to 19, in that order. The codes index the 48-byte glyphs of
// WEAP_TXT.640, and 38 pads a row to twelve.
constexpr uint8_t weapons_text_lines[11][12] = {
    {17, 32, 26, 38, 18, 17, 0, 0, 12, 38, 38, 38},  {20, 15, 10, 38, 28, 29, 38, 28, 31, 26, 38, 38},
    {10, 12, 6, 20, 38, 15, 14, 3, 38, 38, 38, 38},  {5, 0, 1, 31, 26, 26, 38, 1, 14, 12, 1, 38},
    {5, 0, 1, 28, 31, 26, 38, 1, 14, 12, 1, 38},     {14, 5, 0, 1, 28, 31, 26, 38, 1, 14, 12, 1},
    {5, 0, 4, 31, 26, 26, 38, 1, 14, 12, 1, 38},     {34, 26, 12, 12, 38, 17, 14, 2, 10, 4, 19, 38},
    {31, 33, 12, 12, 38, 17, 14, 2, 10, 4, 19, 38},  {35, 12, 27, 27, 30, 38, 18, 7, 19, 20, 17, 12},
    {19, 20, 17, 17, 4, 19, 38, 6, 20, 13, 38, 38},
};
constexpr uint8_t BLANK_GLYPH = 38;

void draw_weapon_line(const uint8_t* codes) {
  const uint8_t* glyphs = pixels_of("WEAP_TXT.640");
  for (int32_t i = 0; i < 12; ++i) set_block(1180 + 7 * i, 444 + i, 6, 8, glyphs + codes[i] * 48, 0);
}

void draw_gunners_weapon_panel() {
  draw_counter(station_rounds(8), 4, 1145, 438, "WEAP_NOS.640", -1);
  draw_counter(station_rounds(0) + station_rounds(1), 3, 1153, 397, "WEAP_NOS.640", -1);
  draw_counter(station_rounds(2) + station_rounds(3), 3, 1200, 404, "WEAP_NOS.640", -1);
  draw_counter(station_rounds(4) + station_rounds(5) + station_rounds(6) + station_rounds(7), 3,
               1247, 411, "WEAP_NOS.640", -1);
  draw_counter(station_rounds(10), 3, 768, 409, "WEAPNOSL.640", 1);
  draw_counter(station_rounds(9), 3, 775, 439, "WEAPNOSL.640", 1);

  constexpr std::pair<int32_t, int32_t> station_lamps[4] = {{1111, 434}, {1126, 394}, {1173, 401}, {1220, 408}};
  for (const auto& [x, y] : station_lamps) draw_picture("GLITER.640", x, y);
  const int32_t pod = currently_armed_pod;
  if (pod >= 0 && pod <= 8) {
    // The lamps follow the counters' grouping of stations: 8 alone, 0 and 1, 2 and 3, 4 to 7. Pod
    // 5, for instance, lights the last one. All four were drawn unlit just before, so any other
    // pod number leaves them dark.
    const int32_t lamp = pod == 8 ? 0 : pod <= 1 ? 1 : pod <= 3 ? 2 : 3;
    draw_picture("LITE_ON.640", station_lamps[lamp].first, station_lamps[lamp].second);
  }
  draw_picture(player_weapons.auto_flare_release ? "LITE_ON.640" : "GLITEL.640", 765, 427);
  draw_picture(player_weapons.auto_chaff_release ? "LITE_ON.640" : "GLITEL.640", 758, 397);

  uint8_t blank[12];
  std::fill(std::begin(blank), std::end(blank), BLANK_GLYPH);
  // The blank line wipes the previous weapon's name, so a weapon outside 9 to 19 leaves the
  // display empty.
  draw_weapon_line(blank);
  if (current_weapon >= 9 && current_weapon <= 19) draw_weapon_line(weapons_text_lines[current_weapon - 9]);
}

// ---- lamps and the radar warning display ----

struct LampPlace {
  // lamp is both the index into light_data and the bit in the lit set. Any one of the bits in
  // faults lights the lamp, which is how both engine fires share lamp 17.
  int32_t lamp, x, y;
  uint32_t faults;
};
// In drawing order; lamp 4 (over-torque) has no fault bit.
constexpr LampPlace warning_places[] = {
    {0, 821, 267, FAULT_NAVIGATION},
    {1, 694, 288, FAULT_LEFT_ENGINE_FAILED},
    {2, 694, 304, FAULT_RIGHT_ENGINE_FAILED},
    {4, 694, 320, 0},
    {5, 694, 336, FAULT_LOW_ROTOR_RPM},
    {6, 821, 283, FAULT_COMMS},
    {11, 668, 304, FAULT_FLIR},
    {12, 642, 304, FAULT_TURRET_GUN},
    {15, 642, 320, FAULT_LOW_FUEL},
    {16, 642, 336, FAULT_LANDING_GEAR},
    {17, 694, 272, FAULT_LEFT_ENGINE_FIRE | FAULT_RIGHT_ENGINE_FIRE},
    {7, 795, 267, FAULT_IR_JAMMER},
    {8, 796, 284, FAULT_THREAT_WARNING},
    {9, 821, 299, FAULT_HUD},
    {10, 668, 288, FAULT_LLTV},
    {13, 668, 320, FAULT_HELMET_SIGHT},
    {14, 668, 336, FAULT_LASER},
};
constexpr int32_t OVER_TORQUE_LAMP = 4;
constexpr int32_t THREAT_WARNING_LAMP = 8;

// The index is the lamp number used by get_lit_rwr_lights: 0 to 9 give a missile's bearing, 10 to
// 23 its time to impact, 24 goes with the countdown, 25 and 26 give its height, and 27 to 32 the
// kind of threat.
constexpr std::pair<int32_t, int32_t> rwr_places[NUM_RWR_LIGHTS] = {
    {1124, 0},   {1112, 5},   {1104, 16},  {1102, 29},  {1114, 53},  {1140, 0},   {1152, 5},
    {1160, 16},  {1162, 29},  {1150, 53},  {1121, 49},  {1116, 44},  {1113, 37},  {1113, 28},
    {1114, 20},  {1118, 14},  {1125, 10},  {1141, 10},  {1148, 14},  {1154, 20},  {1157, 28},
    {1156, 37},  {1151, 43},  {1145, 50},  {1129, 56},  {1132, 28},  {1132, 34},  {1104, 67},
    {1115, 67},  {1126, 67},  {1137, 67},  {1148, 67},  {1159, 67},
};
constexpr int32_t RWR_LAMP_EWR = 27, RWR_LAMP_AIRCRAFT = 28, RWR_LAMP_AAA = 29, RWR_LAMP_SAM = 30,
                  RWR_LAMP_RADAR_MISSILE = 31, RWR_LAMP_OTHER_MISSILE = 32;

int next_waypoint_key(KeyCode key, KeyBinding* binding) { return do_next_waypoint(key, binding); }
int previous_waypoint_key(KeyCode key, KeyBinding* binding) {
  return do_previous_waypoint(key, binding);
}
int night_vision_key(KeyCode, KeyBinding*) {
  toggle_pnvs_on_off();
  return 1;
}
int contrast_key(KeyCode, KeyBinding*) {
  change_ihadss_contrast();
  return 1;
}

// Whether a waypoint key takes its step on this machine.
bool take_waypoint_step(KeyCode key) {
  // The gunner's machine leaves the route alone. The pilot's steps it locally only when
  // notify_two_player_key_event returns 0, and any other control mode steps it at once.
  if (control_mode == CONTROL_GUNNER) return false;
  if (control_mode == CONTROL_PILOT) return notify_two_player_key_event(key) == 0;
  return true;
}

}  // namespace

// Lamps from NUM_RWR_PICTURES up have no picture of their own and share that of the lamp four
// places before.
int32_t rwr_light_picture(int32_t light) {
  return light < NUM_RWR_PICTURES ? light : light - 4;
}

// The records keep pointers into the pictures, so this runs after they are loaded and again if
// they are loaded anew.
void fill_lamp_records() {
  const uint8_t* warnings = pixels_of("WARNING.640");
  for (const LampPlace& p : warning_places) {
    WarningLight& l = lamp_records.light_data[static_cast<std::size_t>(p.lamp)];
    // Each lamp has two adjoining pictures of 20 * 12 = 240 bytes, at 2 * lamp and 2 * lamp + 1.
    // Lamp 5's begin at bytes 2400 and 2640.
    l = {p.x, p.y, 20, 12, warnings + 2 * p.lamp * 240, warnings + (2 * p.lamp + 1) * 240};
  }
  // The threat-warning lamp has its own two pictures. They replace what the loop above stored, so
  // they have to be set after it.
  lamp_records.light_data[THREAT_WARNING_LAMP].on = pixels_of("TWION.640");
  lamp_records.light_data[THREAT_WARNING_LAMP].off = pixels_of("TWIOFF.640");
  const uint8_t* rwr = pixels_of("RWR.640");
  for (int32_t k = 0; k < NUM_RWR_LIGHTS; ++k) {
    lamp_records.rwr_light_data[static_cast<std::size_t>(k)] = {
        rwr_places[k].first, rwr_places[k].second, 9, 9, rwr + rwr_light_picture(k) * 81};
  }
}

uint32_t get_lit_warning_lights(uint32_t faults, double torque_1, double torque_2) {
  uint32_t lit = 0;
  for (const LampPlace& p : warning_places) {
    // Torque must exceed 100: exactly 100.0 on both engines leaves the lamp dark, and 100.1 on
    // either sets bit 4.
    const bool on = p.lamp == OVER_TORQUE_LAMP ? (torque_1 > 100.0 || torque_2 > 100.0)
                                               : (faults & p.faults) != 0;
    if (on) lit |= 1u << p.lamp;
  }
  return lit;
}

void draw_warning_lights() {
  const uint32_t lit =
      get_lit_warning_lights(vrel_faults, model_engine_torque_1, model_engine_torque_2);
  for (const LampPlace& p : warning_places) {
    const WarningLight& l = lamp_records.light_data[static_cast<std::size_t>(p.lamp)];
    const bool on = (lit >> p.lamp) & 1;
    int32_t x = l.x, y = l.y;
    // The threat-warning lamp's lit picture sits a pixel up and left.
    if (on && p.lamp == THREAT_WARNING_LAMP) x -= 1, y -= 1;
    set_block(x, y, l.width, l.height, on ? l.on : l.off, 0);
  }
}

// Builds the lit set as a bit per lamp, from one missile and at most one radar. It is more than a
// query: an airborne radar also updates the bandit timer and may start a spoken call, so call it
// once a frame.
uint64_t get_lit_rwr_lights(int32_t* lock_shown) {
  uint64_t lit = 0;
  const auto light = [&lit](int32_t k) { lit |= uint64_t{1} << k; };
  *lock_shown = 0;
  const IncomingMissile& missile = threat_warnings.threat_list[0];
  if (missile.kind != MISSILE_WARNING_NONE) {
    // Whole seconds to impact, from 200 ticks a second. More lamps light as the missile nears: at
    // 14 seconds or more none, at 13 just lamp 10, at 5 lamps 10 to 18, at 0 all fourteen.
    const int32_t k = missile.time_to_impact / 200;
    if (k >= 0 && k <= 13) {
      for (int32_t i = 23 - k; i >= 10; --i) light(i);
      light(24);
    }
    const int32_t s = missile.bearing;
    // Bearing sectors 0 to 4 use lamps 5 to 9, and sectors 5 to 9 use lamps 0 to 4. Any other
    // value lights no bearing lamp.
    if (s >= 0 && s <= 4) light(5 + s);
    if (s >= 5 && s <= 9) light(s - 5);
    if (missile.height == THREAT_LEVEL) light(25), light(26);
    if (missile.height == THREAT_ABOVE) light(25);
    if (missile.height == THREAT_BELOW) light(26);
    if (missile.kind == MISSILE_WARNING_RADAR) light(RWR_LAMP_RADAR_MISSILE), *lock_shown = 1;
    if (missile.kind == MISSILE_WARNING_OTHER) light(RWR_LAMP_OTHER_MISSILE), *lock_shown = 1;
  }
  bool radar_shown = false;
  // The list ends at its first empty entry. Radars at or beyond their reach are passed over, and
  // the first one within reach is shown and ends the search, so the list's order decides which
  // threat wins.
  for (const RadarThreat& r : threat_warnings.radar_threat_list) {
    if (r.kind == RADAR_WARNING_NONE) break;
    if (r.range >= r.reach) continue;
    radar_shown = true;
    if (r.kind == RADAR_WARNING_AAA) light(RWR_LAMP_AAA);
    if (r.kind == RADAR_WARNING_SAM) light(RWR_LAMP_SAM);
    if (r.kind == RADAR_WARNING_AIRBORNE) {
      light(RWR_LAMP_AIRCRAFT);
      // The call is made when a different aircraft takes over or the timer has run out, so a
      // lasting threat is repeated every ten seconds and not every frame.
      if (r.tracker != avionics.current_priority_aircraft_threat ||
          game_clock_time >= avionics.bandit_warning_timer) {
        avionics.current_priority_aircraft_threat = r.tracker;
        bandits_sound_effects(r.tracker);
        avionics.bandit_warning_timer = game_clock_time + BANDIT_WARNING_TICKS;
      }
    }
    break;
  }
  // Without a radar threat lamp 27 shows that the enemy's early-warning
  // radar over the helicopter's sector still stands.
  if (!radar_shown) {
    int32_t x, y, z;
    helicopter_position(x, y, z);
    // Sectors are 2^22 units square, just under 5 km a side.
    if (get_enemy_EWR_status(x >> 22, y >> 22) == 0) light(RWR_LAMP_EWR);
  }
  return lit;
}

void update_rwr_display() {
  draw_picture("RWRBLAT.640", 1095, 0);
  // A failed threat warning leaves the bare display. Returning here also skips get_lit_rwr_lights,
  // so no bandit calls are made while the fault lasts.
  if (vrel_faults & FAULT_THREAT_WARNING) return;
  int32_t lock = 0;
  const uint64_t lit = get_lit_rwr_lights(&lock);
  for (int32_t k = 0; k < NUM_RWR_LIGHTS; ++k) {
    if (!((lit >> k) & 1)) continue;
    const RwrLight& l = lamp_records.rwr_light_data[static_cast<std::size_t>(k)];
    set_masked_block(l.x, l.y, l.width, l.height, l.picture, 0);
  }
  if (lock) draw_masked_picture("RWRLOCK.640", 1120, 32);
}

int32_t bandit_call_effect(BinaryAngle relative_bearing, bool above) {
  // The call names the nearest clock hour; dead ahead is twelve o'clock.
  constexpr BinaryAngle hour = 357913941u;  // 30 degrees
  // Half an hour is added to round to the nearest, in 64 bits so that bearings near a full turn do
  // not wrap. 90 degrees gives 3; 10 gives 0 and 350 gives 12, both of which mean twelve o'clock.
  int32_t clock = static_cast<int32_t>((uint64_t{relative_bearing} + hour / 2) / hour);
  if (clock == 0 || clock > 12) clock = 12;
  // Effects 40 to 51 are the calls for a bandit above and 52 to 63 the rest. Three o'clock above
  // is 42.
  return (above ? 39 : 51) + clock;
}

void bandits_sound_effects(const TargetRecord* target) {
  if (!target) return;
  Vector3 position{};
  get_target_position(target, position);
  int32_t x, y, z;
  helicopter_position(x, y, z);
  const BinaryAngle bearing = iarctan360f(position.x - x, position.y - y);
  // The subtraction wraps, so the relative bearing is right across north. It needs display_heading
  // to be current. A target at exactly the same height gets the lower set of calls.
  play_cockpit_effect(bandit_call_effect(bearing - instrument_values.display_heading, position.z > z));
}

// Splits a value into drum digits, lowest first, with its last digit used only for the roll, 0 to
// 8 rows. A higher drum rolls only while all those below it show 9: 1997 gives 9, 9 and 1, all
// rolled by 6 rows, while 1987 rolls just the first. The value must not be negative, and digits
// beyond count are dropped.
void get_drum_digits(int32_t value, int32_t count, DrumDigit* digits) {
  const int32_t roll = (value % 10) * 9 / 10;
  value /= 10;
  bool lower_all_nines = true;
  for (int32_t i = 0; i < count; ++i) {
    const int32_t d = value % 10;
    digits[i] = {d, lower_all_nines ? roll : 0};
    lower_all_nines = lower_all_nines && d == 9;
    value /= 10;
  }
}

void register_avionics_keys() {
  trace_startup_step("register_avionics_keys");
  register_key(NEXT_WAYPOINT_KEY, next_waypoint_key);
  register_key(PREVIOUS_WAYPOINT_KEY, previous_waypoint_key);
  register_key(CONTRAST_KEY, contrast_key);
  register_key(NIGHT_VISION_KEY, night_vision_key);
}

void initialise_avionics_systems() {
  trace_startup_step("initialise_avionics_systems");
  const MovingMap map = avionics.map;
  avionics = AvionicsFlight{};
  avionics.map = map;  // centred with the cockpits
  // The table lives in avionics, so it has to be rebuilt after the reset above, or the radar
  // altimeter's needle would stay at 0.
  build_theta_table(avionics.theta_table);
  // The largest value makes the first range measured near a waypoint count as an approach.
  avionics.last_waypoint_range = 0x7FFFFFFF;
  instrument_values = InstrumentValues{};
  clear_threat_warnings();
}

void get_display_values() {
  InstrumentValues& v = instrument_values;
  int32_t x, y, z;
  helicopter_position(x, y, z);
  v.display_heading = static_cast<BinaryAngle>(model_heading);
  v.display_pitch = static_cast<BinaryAngle>(model_pitch);
  v.display_roll = static_cast<BinaryAngle>(model_roll);
  v.display_fuel_times_ten = model_fuel_times_ten;
  v.display_g_force = static_cast<int32_t>(model_g_force * 10);
  v.display_clock_time = (mission_time_of_day + game_clock_time) / 200;
  v.display_barometric_altitude = z - BAROMETRIC_OFFSET;
  // Uses the barometric altitude stored on the line above. Where the terrain is higher than that,
  // the result is held at 0.
  v.display_radar_altitude = std::max(v.display_barometric_altitude - get_terrain_elevation(x, y), 0);
  v.display_rate_of_climb = model_rate_of_climb;
  if (const Waypoint* w = player_waypoint()) {
    // The differences and their squares are taken in 64 bits, since squared world distances
    // overflow 32.
    const int64_t dx = int64_t{w->x} - x, dy = int64_t{w->y} - y;
    const auto distance = static_cast<int32_t>(isqrt64(static_cast<uint64_t>(dx * dx + dy * dy)));
    v.display_command_heading = iarctan360f(static_cast<int32_t>(dx), static_cast<int32_t>(dy));
    v.display_waypoint_letter = w->letter;
    v.display_waypoint_distance_to_go = distance / UNITS_PER_METRE;
    const auto s = static_cast<int32_t>(model_airspeed * 1.7);
    // Dividing before multiplying by 200 keeps the product in range and gives ticks in whole
    // seconds. A distance of 840000 with s = 100 gives 3281 / 100 = 32, so 6400. A speed that
    // truncates to 0 would divide by zero and takes the standing value instead.
    v.display_waypoint_time_to_go = s != 0 ? distance / 256 / s * 200 : STANDING_WAYPOINT_TIME;
  } else {
    v.display_command_heading = NO_WAYPOINT_COMMAND_HEADING;
    v.display_waypoint_letter = NO_WAYPOINT_LETTER;
    v.display_waypoint_distance_to_go = NO_WAYPOINT_DISTANCE;
    v.display_waypoint_time_to_go = NO_WAYPOINT_TIME;
  }
  v.airspeed_km = static_cast<int32_t>(model_airspeed_km);
  v.display_airspeed = model_airspeed;
  v.display_left_engine_rpm = static_cast<int32_t>(model_engine_rpm_1);
  v.display_right_engine_rpm = static_cast<int32_t>(model_engine_rpm_2);
  v.display_engine_torque = model_combined_torque;
  v.display_sidespeed = model_sidespeed;
}

// A waypoint counts as reached at the closest pass, not on entering the range: the smallest range
// is remembered, and the first larger one means the helicopter is moving away. Ranges of 900, 500
// and 520, all inside the limit, reach it on the third. An unchanged range still counts as
// approaching, so hovering there does not advance the route.
void check_waypoint_arrival() {
  Waypoint* w = player_waypoint();
  if (!w) return;
  int32_t x, y, z;
  helicopter_position(x, y, z);
  const int64_t dx = int64_t{w->x} - x, dy = int64_t{w->y} - y;
  const auto r = static_cast<int32_t>(isqrt64(static_cast<uint64_t>(dx * dx + dy * dy)));
  if (r >= WAYPOINT_ARRIVAL_RANGE) return;
  if (r <= avionics.last_waypoint_range) {
    avionics.last_waypoint_range = r;
    return;
  }
  // Forgetting the old minimum lets the next waypoint start its own approach.
  avionics.last_waypoint_range = 0x7FFFFFFF;
  if (w->next) {
    record_waypoint_achieved(w);
    if (w->type == WAYPOINT_RECON) play_cockpit_effect(RECON_ARRIVAL_EFFECT);
    user_drone->current_waypoint = w->next;
  } else if (!avionics.played_landing_message) {
    if (get_surface_type(w->x, w->y) != SURFACE_OCEAN) play_cockpit_effect(LANDING_CALL_EFFECT);
    avionics.played_landing_message = 1;
  }
}

void update_avionics_systems() {
  trace_startup_step("update_avionics_systems");
  get_display_values();
  // Runs after the read-outs are taken, so they still describe the waypoint just reached and
  // change to the next one on the following update.
  check_waypoint_arrival();
}

int do_next_waypoint(KeyCode key, KeyBinding*) {
  Waypoint* w = player_waypoint();
  // The waypoint is tested first, so without one no key event is sent to the other player. The
  // return value is 1 whether or not a step was taken.
  if (!w || !take_waypoint_step(key)) return 1;
  // The route is a ring for the keys: past the last waypoint it goes on from the first, and
  // do_previous_waypoint wraps the other way.
  user_drone->current_waypoint = w->next ? w->next : get_first_waypoint(w);
  return 1;
}

int do_previous_waypoint(KeyCode key, KeyBinding*) {
  Waypoint* w = player_waypoint();
  if (!w || !take_waypoint_step(key)) return 1;
  user_drone->current_waypoint = w->previous ? w->previous : get_last_waypoint(w);
  return 1;
}

void initialise_mech_map() {
  MovingMap& m = avionics.map;
  int32_t x, y, z;
  helicopter_position(x, y, z);
  // Clears any scroll in progress before the window is centred on the helicopter.
  m = MovingMap{};
  m.map_stored_model_x = x;
  m.map_stored_model_y = y;
  set_map_window(m);
  m.map_cursor_pos_x = MAP_X_CENTER;
  m.map_cursor_pos_y = MAP_Y_CENTER;
}

// The map stands still until the helicopter comes within the trigger distance of an edge, then
// slides until its centre reaches where the helicopter was at that moment. With the centre at
// 1000000, the helicopter at 1400000 and a frame_time of 0.25, the velocity is -400000 and each
// step moves the centre by 100000.
void update_mech_map() {
  MovingMap& m = avionics.map;
  int32_t x, y, z;
  helicopter_position(x, y, z);
  if (!m.map_scrolling &&
      (x < m.map_x_min + MAP_SCROLL_TRIGGER || x > m.map_x_max - MAP_SCROLL_TRIGGER ||
       y < m.map_y_min + MAP_SCROLL_TRIGGER || y > m.map_y_max - MAP_SCROLL_TRIGGER)) {
    m.map_scrolling = 1;
    m.velocity_x = m.remaining_x = m.map_stored_model_x - x;
    m.velocity_y = m.remaining_y = m.map_stored_model_y - y;
  }
  if (m.map_scrolling) {
    const auto step_x = static_cast<int32_t>(m.velocity_x * frame_time);
    const auto step_y = static_cast<int32_t>(m.velocity_y * frame_time);
    // An axis is finished when less than a step remains. A zero step also counts, or an axis with
    // no distance to cover would keep the scroll going for ever.
    const bool x_done = std::abs(m.remaining_x) < std::abs(step_x) || step_x == 0;
    const bool y_done = std::abs(m.remaining_y) < std::abs(step_y) || step_y == 0;
    if (x_done && y_done) {
      m.map_scrolling = 0;
    } else {
      // Each axis stops by itself, while the scroll lasts until both are done. Subtracting the
      // same step from the centre and the remainder keeps the two in agreement.
      if (!x_done) m.map_stored_model_x -= step_x, m.remaining_x -= step_x;
      if (!y_done) m.map_stored_model_y -= step_y, m.remaining_y -= step_y;
      set_map_window(m);
    }
  }
  // The window's width maps onto 168 pixels and its height onto 120, with the product in 64 bits.
  // Screen rows grow downwards, so y is subtracted.
  m.map_cursor_pos_x = static_cast<int32_t>(int64_t{x - m.map_stored_model_x} * 168 /
                                            (2 * MAP_X_RANGE_ADDITION)) + MAP_X_CENTER;
  m.map_cursor_pos_y = MAP_Y_CENTER - static_cast<int32_t>(int64_t{y - m.map_stored_model_y} * 120 /
                                                           (2 * MAP_Y_RANGE_ADDITION));
  // A helicopter moved far at once (a restart, a jump to the deck) is off the
  // map until it scrolls there; the cursor waits at the edge, where its bars
  // stay inside the bezel.
  m.map_cursor_pos_x = std::clamp(m.map_cursor_pos_x, MAP_X_CENTER - 84 + 7, MAP_X_CENTER + 83 - 7);
  m.map_cursor_pos_y = std::clamp(m.map_cursor_pos_y, MAP_Y_CENTER - 60 + 7, MAP_Y_CENTER + 59 - 7);
}

void draw_time_acceleration() {
  if (accelerated_time == 1) return;
  reset_screen_extent();
  const bool wide = active_screen && active_screen->width == 640;
  const Font& font = wide ? standard_5x9 : standard_3x5;
  const int32_t cell_w = wide ? 6 : 4, cell_h = wide ? 9 : 6;
  // The box is sized for the text, two characters below x10 and three from there. On a wide screen
  // x4 gets a frame of 15 by 12 pixels round a field of 13 by 10.
  const int32_t n = accelerated_time < 10 ? 2 : 3;
  fill_block(solid_colours[0], 14, 14, n * cell_w + 3, cell_h + 3);
  fill_block(solid_colours[1], 15, 15, n * cell_w + 1, cell_h + 1);
  char text[8];
  std::snprintf(text, sizeof text, "x%d", accelerated_time);
  set_text_font(&font);
  text_colour = 0;
  text_x_position = 16;
  text_y_position = 16;
  print_text_string(text);
}

void draw_avionics_displays() {
  trace_startup_step("draw_avionics_displays");
  // Done in every view, so the map has kept up with the helicopter when the pilot's panel is next
  // drawn.
  update_mech_map();
  if (view_mode < 0 || view_mode > VIEW_NONE) VREL_FATAL("Unknown view mode.");
  Screen* previous = get_active_screen();
  if (cockpit_graphics.graphics_loaded) {
    if (view_mode == VIEW_PILOT && cockpit.pilots_panoramic_cockpit) {
      set_active_screen(cockpit.pilots_panoramic_cockpit);
      draw_wheel_brake_and_gear();
      draw_comms_panel();
      draw_clock();
      draw_small_horizon();
      draw_attitude_and_turn();
      draw_moving_map();
      draw_slip_ball();
      draw_master_horizon();
      draw_engine_gauges();
      draw_radar_altimeter("RALT.640", 728, 416);
      draw_altimeter("ALT.640", 808, 400, 72);
      draw_master_compass();
      draw_needle_dial("AIRI.640", 808, 320, 72, airspeed_angle(instrument_values.airspeed_km));
      draw_needle_dial("VSI.640", 1002, 322, 69,
                       vertical_speed_angle(instrument_values.display_rate_of_climb));
      draw_warning_lights();
      draw_fuel_gauge();
      draw_g_meter();
      draw_compass_tape(781, 35);
      update_rwr_display();
      set_active_screen(previous);
      // Set in the pilot's branch alone, the one that draws the horizons and the map through the
      // 3D engine.
      set_3d_viewport(0, 0, 640, 342);
    } else if (view_mode == VIEW_CO_PILOT && cockpit.gunners_panoramic_cockpit) {
      set_active_screen(cockpit.gunners_panoramic_cockpit);
      draw_comms_panel();
      draw_needle_dial("GVSI.640", 206, 388, 70,
                       vertical_speed_angle(instrument_values.display_rate_of_climb));
      draw_radar_altimeter("GRALT.640", 372, 395);
      draw_needle_dial("GAIR.640", 285, 388, 70, airspeed_angle(instrument_values.airspeed_km));
      draw_altimeter("GBARO.640", 127, 388, 70);
      draw_compass_tape(777, 100);
      draw_gunners_weapon_panel();
      set_active_screen(previous);
    }
  }
  // The previous screen has to be active again by now, because the label picks its font and size
  // from the active screen's width. It is drawn even without cockpit graphics.
  draw_time_acceleration();
}

}  // namespace vrel
