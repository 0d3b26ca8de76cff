// The instruments drawn from the builder's pictures: needles where the
// flight state puts them, lamps by fault, the radar warning display by
// threat, the drums, the moving map's scale and scroll, and the two seats'
// cockpits with every instrument as golden pictures.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "library/graphics/palette.h"
#include "library/graphics/screen.h"
#include "library/graphics/text.h"
#include "library/testkit/test_support.h"
#include "source/avionics/cockpits.h"
#include "source/avionics/instruments.h"
#include "source/avionics/views.h"
#include "source/drone/drone_tasks.h"
#include "source/game_state.h"
#include "source/models/flight_model.h"
#include "source/weapons/player_weapons.h"
#include "source/weapons/targets.h"
#include "source/warmodel/war_model.h"
#include "source/weapons/threat_warnings.h"
#include "tools/tests/cockpit_data_fixture.h"

namespace vrel {
namespace {

constexpr double PI = 3.141592653589793;
constexpr uint8_t SCENE = 1;

// Fixture for drawing instruments from a known state. The flight state lives in globals that
// outlast a test, so SetUp puts the common ones back, and tests that change others restore those
// themselves. Instruments are drawn into the current seat's panoramic picture, which at() reads;
// the 640 by 480 screen is needed for the time read-out and for the finished cockpit view.
class Instruments : public CockpitData {
 protected:
  // The base class goes first, because initialise_cockpits reads its pictures from the data that
  // CockpitData sets up.
  void SetUp() override {
    CockpitData::SetUp();
    view_mode = VIEW_PILOT;
    model_vp = nullptr;
    user_drone = nullptr;
    vrel_faults = 0;
    accelerated_time = 1;
    // Twenty frames a second; the moving map's scroll test counts its frames on this.
    frame_time = 0.05;
    start_x = -0x100000;  // outside any theatre: no ground under it
    start_y = 0x4000000;
    initialise_cockpits();
    initialise_avionics_systems();
    screen = create_screen(640, 480);
    set_active_screen(screen);
    // The multiplication repeats the colour in all four bytes of the word.
    clear_screen(SCENE * 0x01010101u);
  }
  // Undone in the reverse order of SetUp.
  void TearDown() override {
    destroy_screen(screen);
    CockpitData::TearDown();
  }
  // Follows view_mode, so a test that switches seats must draw again before it reads pixels.
  const Screen* picture() const {
    return view_mode == VIEW_PILOT ? cockpit.pilots_panoramic_cockpit
                                   : cockpit.gunners_panoramic_cockpit;
  }
  // Coordinates are those of the whole panorama, not of the screen. A row is width + modulo bytes
  // long.
  uint8_t at(int32_t x, int32_t y) const {
    const Screen* p = picture();
    return p->pixels[y * (p->width + p->modulo) + x];
  }
  // Whether every point from 40 to 90 per cent along a needle of `reach`
  // pixels from (cx, cy), `degrees` clockwise from up, has the colour
  // within a pixel.
  bool needle(double cx, double cy, double reach, double degrees, uint8_t colour) const {
    // Six points, 0.4 to 0.9. The limit is 0.91 because repeatedly adding 0.1 does not land
    // exactly on 0.9.
    for (double f = 0.4; f <= 0.91; f += 0.1) {
      const double x = cx + f * reach * std::sin(degrees * PI / 180);
      // Rows count downwards, so the cosine is subtracted: 0 degrees points up, 90 to the right.
      const double y = cy - f * reach * std::cos(degrees * PI / 180);
      bool found = false;
      for (int dy = -1; dy <= 1 && !found; ++dy)
        for (int dx = -1; dx <= 1 && !found; ++dx)
          found = at(static_cast<int32_t>(std::lround(x)) + dx, static_cast<int32_t>(std::lround(y)) + dy) == colour;
      if (!found) return false;
    }
    return true;
  }
  // The expected pixels are packed, w bytes to a row, unlike the panorama's own rows.
  bool block_is(int32_t x, int32_t y, int32_t w, int32_t h, const uint8_t* pixels) const {
    for (int32_t j = 0; j < h; ++j)
      for (int32_t i = 0; i < w; ++i)
        if (at(x + i, y + j) != pixels[j * w + i]) return false;
    return true;
  }
  void draw() { draw_avionics_displays(); }
  Screen* screen = nullptr;
};

TEST_F(Instruments, NeedlesPointWhereTheFlightStatePutsThem) {
  // The cases fix each dial's scale. Airspeed turns 0.72 degrees per km/h, so 225 gives 162, and
  // it stops at 324 for 450 and above. Altitudes are in units of 1/840 m: 420000 is 500 m, half a
  // turn. Climb is in the same units per second, so 1000 m/min is 840 * 1000 / 60 = 14000. G force
  // is in tenths.
  struct Case {
    const char* what;
    void (*set)(InstrumentValues&);
    double cx, cy, reach, degrees;
  };
  // Dial centres and 3/4 radii; angles clockwise from straight up.
  const Case cases[] = {
      {"airspeed 0", [](InstrumentValues& v) { v.airspeed_km = 0; }, 844, 356, 27, 0},
      {"airspeed 225 km/h", [](InstrumentValues& v) { v.airspeed_km = 225; }, 844, 356, 27, 162},
      {"airspeed held at 450", [](InstrumentValues& v) { v.airspeed_km = 700; }, 844, 356, 27, 324},
      {"level: needle left", [](InstrumentValues& v) { v.display_rate_of_climb = 0; }, 1036.5, 356.5, 25.9, 270},
      {"climb 1000 m/min", [](InstrumentValues& v) { v.display_rate_of_climb = 14000; }, 1036.5, 356.5, 25.9, 0},
      {"sink 1000 m/min", [](InstrumentValues& v) { v.display_rate_of_climb = -14000; }, 1036.5, 356.5, 25.9, 180},
      {"climb held at 3000 m/min", [](InstrumentValues& v) { v.display_rate_of_climb = 99000; }, 1036.5, 356.5, 25.9, 90},
      {"altitude 500 m", [](InstrumentValues& v) { v.display_barometric_altitude = 420000; }, 844, 436, 27, 180},
      {"radar 60 m", [](InstrumentValues& v) { v.display_radar_altitude = 60 * 840; }, 756, 444, 26.25, 90},
      {"radar 799 m and more", [](InstrumentValues& v) { v.display_radar_altitude = 2000 * 840; }, 756, 444, 26.25, 355},
      {"g 2.0", [](InstrumentValues& v) { v.display_g_force = 20; }, 762, 288, 16.1, 90},
      {"g held at -2.0", [](InstrumentValues& v) { v.display_g_force = -35; }, 762, 288, 16.1, 270},
  };
  for (const Case& c : cases) {
    // Starts from default values, so that only the field under test is set.
    instrument_values = InstrumentValues{};
    c.set(instrument_values);
    draw();
    EXPECT_TRUE(needle(c.cx, c.cy, c.reach, c.degrees, 252)) << c.what;
    // And not half a turn away.
    EXPECT_FALSE(needle(c.cx, c.cy, c.reach, c.degrees + 180, 252)) << c.what;
  }
}

TEST_F(Instruments, TheClockShowsTheTimeOfDayAndTheGunnerHisOwnDials) {
  // 11745 seconds after midnight. That is 3.2625 hours at 30 degrees each, 97.875 degrees for the
  // hour hand, and 15.75 minutes at 6 degrees each, 94.5 for the minute hand. Both hands move
  // smoothly and do not jump from mark to mark.
  instrument_values.display_clock_time = 3 * 3600 + 15 * 60 + 45;  // 03:15:45
  draw();
  EXPECT_TRUE(needle(1120, 300, 12.5, 3.2625 * 30, 252));  // hour hand
  EXPECT_TRUE(needle(1120, 300, 18.75, 15.75 * 6, 252));   // minute hand
  EXPECT_TRUE(needle(1120, 300, 22.5, 45 * 6, 250));       // second hand

  // From here on at() reads the gunner's panorama, where the dials have other centres.
  view_mode = VIEW_CO_PILOT;
  instrument_values = InstrumentValues{};
  instrument_values.airspeed_km = 250;
  // 210000 / 840 = 250 m, a quarter of the long hand's 1000 m turn.
  instrument_values.display_barometric_altitude = 210000;  // 250 m
  draw();
  EXPECT_TRUE(needle(320, 423, 26.25, 180, 252));  // airspeed
  EXPECT_TRUE(needle(162, 423, 26.25, 90, 252));   // altimeter's long hand
  EXPECT_TRUE(needle(241, 423, 26.25, 270, 252));  // vertical speed at rest
}

TEST_F(Instruments, EachWarningLampLightsForItsFault) {
  // Each case lights exactly one lamp. Lamp 4 has no fault bit and comes from engine torque above
  // 100; lamp 17 serves the fires of both engines.
  struct Case {
    uint32_t faults;
    double torque;
    int32_t lamp;
  };
  const Case cases[] = {
      {FAULT_NAVIGATION, 0, 0},       {FAULT_LEFT_ENGINE_FAILED, 0, 1},
      {FAULT_RIGHT_ENGINE_FAILED, 0, 2}, {0, 100.5, 4},
      {FAULT_LOW_ROTOR_RPM, 0, 5},    {FAULT_COMMS, 0, 6},
      {FAULT_IR_JAMMER, 0, 7},        {FAULT_THREAT_WARNING, 0, 8},
      {FAULT_HUD, 0, 9},              {FAULT_LLTV, 0, 10},
      {FAULT_FLIR, 0, 11},            {FAULT_TURRET_GUN, 0, 12},
      {FAULT_HELMET_SIGHT, 0, 13},    {FAULT_LASER, 0, 14},
      {FAULT_LOW_FUEL, 0, 15},        {FAULT_LANDING_GEAR, 0, 16},
      {FAULT_LEFT_ENGINE_FIRE, 0, 17}, {FAULT_RIGHT_ENGINE_FIRE, 0, 17},
  };
  for (const Case& c : cases) {
    // Comparing the whole mask also proves that no other lamp is lit.
    EXPECT_EQ(get_lit_warning_lights(c.faults, c.torque, 0), 1u << c.lamp) << c.lamp;
    vrel_faults = c.faults;
    model_engine_torque_1 = c.torque;
    draw();
    for (int32_t k = 0; k < NUM_WARNING_LIGHTS; ++k) {
      if (k == 3) continue;  // never drawn
      const WarningLight& l = lamp_records.light_data[static_cast<std::size_t>(k)];
      const bool lit = k == c.lamp;
      // The threat lamp's lit picture is drawn one pixel further left and up than its dark one.
      const int32_t shift = lit && k == 8 ? 1 : 0;
      EXPECT_TRUE(block_is(l.x - shift, l.y - shift, 20, 12, lit ? l.on : l.off)) << c.lamp << " lamp " << k;
    }
  }
  // SetUp does not reset the torque, so it must not be left above 100 for later tests.
  model_engine_torque_1 = 0;
  // Exactly full torque is not over it; the other engine counts as well.
  EXPECT_EQ(get_lit_warning_lights(0, 100.0, 100.0), 0u);
  EXPECT_EQ(get_lit_warning_lights(0, 0, 101), 1u << 4);
  // The lamps take their own pair of the strip, the threat lamp its files.
  const uint8_t* strip = find_instrument_picture("WARNING.640")->pixels;
  // Pictures are 20 by 12, 240 bytes each, with the lit one before the dark one: lamp 5 has
  // numbers 10 and 11 in the strip.
  EXPECT_EQ(lamp_records.light_data[5].on, strip + 10 * 240);
  EXPECT_EQ(lamp_records.light_data[5].off, strip + 11 * 240);
  EXPECT_EQ(lamp_records.light_data[8].on, find_instrument_picture("TWION.640")->pixels);
}

// Builds the mask of lit lamps, with bit k for lamp k. It is 64 bits wide because lamp 32 does not
// fit in 32.
uint64_t lamps(std::initializer_list<int> ks) {
  uint64_t m = 0;
  for (int k : ks) m |= uint64_t{1} << k;
  return m;
}

TEST_F(Instruments, TheRadarWarningDisplayShowsTheNearestMissileAndTheFirstRadarInReach) {
  // A missile lights one direction lamp (sector 0 gives lamp 5, sector 4 lamp 9, sector 7 lamp 2),
  // lamp 25 for above, 26 for below or both for level, and 31 for a radar missile or 32 for
  // another. Lamps 10 to 24 show the time left, at 200 distance units a second: 2700 is 13.5 s. At
  // 2800, 14 s, none of them lights.
  struct Case {
    const char* what;
    IncomingMissile missile;
    // A radar counts only while its distance, the second field, is within its reach, the third:
    // 3000 against 4000 lights a lamp, 5000 against 4000 does not.
    RadarThreat radars[2];
    uint64_t lit;
    int32_t lock;
  };
  // Empty entries carry the largest distance, so they can never be the nearest.
  const IncomingMissile none{MISSILE_WARNING_NONE, 0, 0, 0x7FFFFFFF, nullptr};
  const RadarThreat empty{RADAR_WARNING_NONE, 0x7FFFFFFF, 0, nullptr};
  const Case cases[] = {
      {"nothing", none, {empty, empty}, 0, 0},
      {"radar missile ahead, level, half a second out",
       {MISSILE_WARNING_RADAR, 0, THREAT_LEVEL, 100, nullptr}, {empty, empty},
       lamps({10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 5, 25, 26, 31}), 1},
      {"missile 13.5 s out, sector 7, above",
       {MISSILE_WARNING_OTHER, 7, THREAT_ABOVE, 2700, nullptr}, {empty, empty},
       lamps({10, 24, 2, 25, 32}), 1},
      {"missile 14 s out: no time lamps, below",
       {MISSILE_WARNING_OTHER, 4, THREAT_BELOW, 2800, nullptr}, {empty, empty},
       lamps({9, 26, 32}), 1},
      {"a radar out of reach, then a SAM radar in reach",
       none, {{RADAR_WARNING_AAA, 5000, 4000, nullptr}, {RADAR_WARNING_SAM, 3000, 4000, nullptr}},
       lamps({30}), 0},
      {"an AAA radar in reach hides the next",
       none, {{RADAR_WARNING_AAA, 100, 4000, nullptr}, {RADAR_WARNING_SAM, 100, 4000, nullptr}},
       lamps({29}), 0},
      {"the list ends at its first empty entry",
       none, {empty, {RADAR_WARNING_SAM, 100, 4000, nullptr}}, 0, 0},
  };
  for (const Case& c : cases) {
    clear_threat_warnings();
    threat_warnings.threat_list[0] = c.missile;
    threat_warnings.radar_threat_list[0] = c.radars[0];
    threat_warnings.radar_threat_list[1] = c.radars[1];
    // Starts at a value no case expects, so the function has to write 0 or 1 itself.
    int32_t lock = -1;
    EXPECT_EQ(get_lit_rwr_lights(&lock), c.lit) << c.what;
    EXPECT_EQ(lock, c.lock) << c.what;
    draw();
    for (int32_t k = 0; k < NUM_RWR_LIGHTS; ++k) {
      // Only the lit lamps are looked at in the picture; the mask comparison above has already
      // covered the dark ones.
      if (!((c.lit >> k) & 1)) continue;
      const RwrLight& l = lamp_records.rwr_light_data[static_cast<std::size_t>(k)];
      // The lock symbol is drawn over the lamps under it.
      if (c.lock && l.x + 4 >= 1120 && l.x + 4 < 1153 && l.y + 4 >= 32 && l.y + 4 < 49) continue;
      // The lamps are round: their middle shows the lit picture.
      EXPECT_EQ(at(l.x + 4, l.y + 4), l.picture[4 * 9 + 4]) << c.what << " lamp " << k;
    }
  }
  // A failed indicator shows the bare display.
  vrel_faults = FAULT_THREAT_WARNING;
  draw();
  EXPECT_TRUE(block_is(1095, 0, 79, 75, find_instrument_picture("RWRBLAT.640")->pixels));
  // The last four lamps reuse pictures of the lamps above them.
  EXPECT_EQ(rwr_light_picture(28), 28);
  // Lamps 29 to 32 take the picture four places back, while 28 still has its own.
  EXPECT_EQ(rwr_light_picture(29), 25);
  EXPECT_EQ(rwr_light_picture(32), 28);
}

// The clock runs at 200 ticks a second here, so ten seconds are 2000 ticks. The timer holds the
// time from which the same threat may be called again.
TEST_F(Instruments, AnAircraftThreatIsCalledOutAgainOnlyAfterTenSecondsOrWhenItChanges) {
  TargetRecord first{}, second{};
  first.kind = second.kind = TARGET_FIXED_POINT;
  clear_threat_warnings();
  threat_warnings.radar_threat_list[0] = {RADAR_WARNING_AIRBORNE, 100, 4000, &first};
  int32_t lock = 0;
  game_clock_time = 1000;
  EXPECT_EQ(get_lit_rwr_lights(&lock), lamps({28}));
  EXPECT_EQ(avionics.current_priority_aircraft_threat, &first);
  EXPECT_EQ(avionics.bandit_warning_timer, 3000);
  // One tick before the timer runs out nothing changes.
  game_clock_time = 2999;
  get_lit_rwr_lights(&lock);
  EXPECT_EQ(avionics.bandit_warning_timer, 3000);
  // Another tracker restarts the wait at once, without waiting for the old one: 2999 + 2000 =
  // 4999.
  threat_warnings.radar_threat_list[0].tracker = &second;
  get_lit_rwr_lights(&lock);
  EXPECT_EQ(avionics.current_priority_aircraft_threat, &second);
  EXPECT_EQ(avionics.bandit_warning_timer, 4999);
  // Reaching the timer's exact value is enough for a new call.
  game_clock_time = 4999;
  get_lit_rwr_lights(&lock);
  EXPECT_EQ(avionics.bandit_warning_timer, 6999);
  // The clock is a global that SetUp does not reset.
  game_clock_time = 0;

  // The call names the nearest clock hour, high 40 to 51, low 52 to 63.
  struct Call {
    // Hour h, 1 to 12, gives 39 + h when high and 51 + h when low. Straight ahead is hour 12, not
    // 0, so it gives 51. The hours change halfway, at 15 degrees: 14 is still twelve o'clock, 16
    // is one. 344 degrees is nearest to eleven, and low gives 62.
    double degrees;
    bool above;
    int32_t effect;
  };
  const Call calls[] = {{0, true, 51}, {14, true, 51}, {16, true, 40}, {60, true, 41},
                        {90, false, 54}, {180, false, 57}, {344, false, 62}, {359.9, true, 51}};
  for (const Call& c : calls) {
    // A full turn is 2 to the power 32, so 90 degrees becomes 0x40000000.
    const auto r = static_cast<BinaryAngle>(static_cast<int64_t>(c.degrees / 360 * 4294967296.0));
    EXPECT_EQ(bandit_call_effect(r, c.above), c.effect) << c.degrees;
  }
}

// Needs no pictures, so it runs without the fixture.
TEST(InstrumentDrums, TheLowestDigitRollsAndHigherOnesOnlyOverNines) {
  struct Case {
    int32_t value;
    // Lowest digit first. The value's last decimal is not shown as a digit but sets the roll in
    // rows of a 9-row figure: 5 gives 4, 7 gives 6. A higher digit rolls along only while all the
    // digits below it are nines, so in 12345 only the 4 moves, but in 19995 all four do.
    DrumDigit digits[4];
  };
  const Case cases[] = {
      {12345, {{4, 4}, {3, 0}, {2, 0}, {1, 0}}},
      {19995, {{9, 4}, {9, 4}, {9, 4}, {1, 4}}},
      {10990, {{9, 0}, {9, 0}, {0, 0}, {1, 0}}},
      {7, {{0, 6}, {0, 0}, {0, 0}, {0, 0}}},
  };
  for (const Case& c : cases) {
    DrumDigit d[4];
    get_drum_digits(c.value, 4, d);
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(d[i].digit, c.digits[i].digit) << c.value << " digit " << i;
      EXPECT_EQ(d[i].roll, c.digits[i].roll) << c.value << " digit " << i;
    }
  }
}

TEST_F(Instruments, TheFuelDrumShowsItsDigitsRolledAndTheRadarAltimeterItsTable) {
  instrument_values.display_fuel_times_ten = 12345;
  draw();
  const uint8_t* strip = find_instrument_picture("DIGBAR.640")->pixels;
  // Right to left, lowest digit first, 8 pixels apart.
  const int32_t xs[4] = {689, 681, 673, 665};
  // First strip row for each digit at 9 rows a figure: the 4 starts at row 36 and is rolled 4
  // further, to row 40.
  const int32_t rows[4] = {9 * 4 + 4, 9 * 3, 9 * 2, 9 * 1};
  // Before the shading the drum's ink is the strip's; compare ink pixels.
  for (int i = 0; i < 4; ++i) {
    int32_t same = 0, ink = 0;
    for (int32_t j = 0; j < 9; ++j)
      for (int32_t k = 0; k < 6; ++k) {
        const uint8_t s = strip[(rows[i] + j) * 6 + k];
        if (s != 250) continue;
        ++ink;
        // Shading changes the ink's exact colour, so any of the bright colours from 245 up counts
        // as a match.
        same += at(xs[i] + k, 369 + j) >= 245;
      }
    EXPECT_GT(ink, 0);
    EXPECT_EQ(same, ink) << "digit " << i;
  }
  const auto deg = [](double d) { return static_cast<BinaryAngle>(static_cast<uint64_t>(d / 360 * 4294967296.0)); };
  // Indexed by height in whole metres, holding the needle's angle. The scale is finest near the
  // ground: the first 60 m take 90 degrees.
  const auto& t = avionics.theta_table;
  EXPECT_EQ(t[0], 0u);
  EXPECT_EQ(t[59], deg(89));
  EXPECT_EQ(t[60], deg(90));
  EXPECT_EQ(t[100], deg(157));
  EXPECT_EQ(t[700], deg(312));
  EXPECT_EQ(t[795], deg(355));
  EXPECT_EQ(t[799], deg(355));
  // 64-bit products: the 200-metre steps are not lost to overflow.
  EXPECT_NEAR(static_cast<double>(t[299]), static_cast<double>(deg(157 + 199.0 * 44 / 200)), 2);
  // From 500 to 700 m the needle goes from 249 to 312 degrees, and 699 m is 199 of those 200
  // steps, 311.685 degrees. The tolerance is two units out of 2 to the power 32, not two degrees.
  EXPECT_NEAR(static_cast<double>(t[699]), static_cast<double>(deg(249 + 199.0 * 63 / 200)), 2);
  // Rising to 794 m; from 795 m on the needle rests at 355 degrees.
  for (std::size_t m = 1; m < 795; ++m) EXPECT_GE(t[m], t[m - 1]) << m;
}

TEST_F(Instruments, TheMovingMapKeepsItsScaleAndRecentresWithinASecondOfAnEdge) {
  Viewpoint vp{};
  vp.x = 0x10000000;
  vp.y = 0x10000000;
  // Points at a local, so it is cleared again at the end of the test. It must be set before
  // initialise_mech_map, which centres the map on it.
  model_vp = &vp;
  initialise_mech_map();
  // A reference, so it shows the state after each update.
  const MovingMap& m = avionics.map;
  EXPECT_EQ(m.map_x_max - m.map_x_min, 2 * MAP_X_RANGE_ADDITION);
  EXPECT_EQ(m.map_y_max - m.map_y_min, 2 * MAP_Y_RANGE_ADDITION);
  // Offsets from the map's centre and the cursor expected there. 0x200000 * 168 / 0x1000000 = 21
  // pixels. Upwards, 0x100000 * 120 / 11983724 = 10.5, cut to 10. A larger y moves the cursor up,
  // to a smaller row.
  struct Case {
    int32_t dx, dy, cursor_x, cursor_y;
  };
  // 168 pixels across 2 x 0x800000 units, 120 down 2 x 5991862.
  const Case cases[] = {{0, 0, 1188, 404},
                        {0x200000, 0, 1188 + 21, 404},
                        {-0x200000, 0x100000, 1188 - 21, 404 - 10},
                        {0, -0x180000, 1188, 404 + 15}};
  for (const Case& c : cases) {
    vp.x = 0x10000000 + c.dx;
    vp.y = 0x10000000 + c.dy;
    update_mech_map();
    EXPECT_EQ(m.map_scrolling, 0);
    EXPECT_EQ(m.map_cursor_pos_x, c.cursor_x) << c.dx;
    EXPECT_EQ(m.map_cursor_pos_y, c.cursor_y) << c.dy;
  }
  // Within 0x400000 of the right edge the centre moves to where the
  // helicopter was, a twentieth each frame of 1/20 s.
  vp.x = 0x10000000 + 0x400000;
  vp.y = 0x10000000;
  // Exactly 0x400000 from the edge the map still stands; the single unit added next starts the
  // scroll.
  update_mech_map();
  EXPECT_EQ(m.map_scrolling, 0);
  vp.x += 1;
  // The position at the moment the scroll starts is the one the centre should end on.
  const int32_t target = vp.x;
  int32_t frames = 0;
  // The first update is the one that starts the scroll, so it has to run before the flag is
  // tested. The limit of 100 ends the loop if the map never settles.
  do {
    update_mech_map();
    ++frames;
  } while (m.map_scrolling && frames < 100);
  // One second is 20 frames of 0.05 s; the margin allows for rounding in the steps.
  EXPECT_GE(frames, 19);
  EXPECT_LE(frames, 22);
  // The centre may stop short of the target or pass it by about one frame's step.
  EXPECT_NEAR(m.map_stored_model_x, target, (target - 0x10000000) / 19);
  EXPECT_EQ(m.map_stored_model_y, 0x10000000);
  // Far off the map at once, the cursor waits at its edge while the map scrolls.
  vp.x = 0x10000000 - 0x4000000;
  vp.y = 0x10000000 + 0x4000000;
  update_mech_map();
  EXPECT_EQ(m.map_scrolling, 1);
  EXPECT_EQ(m.map_cursor_pos_x, 1104 + 7);
  EXPECT_EQ(m.map_cursor_pos_y, 344 + 7);
  model_vp = nullptr;
}

// This read-out goes straight to the screen, so the test reads screen->pixels and not the
// panorama.
TEST_F(Instruments, TheTimeAccelerationReadOutShowsOnlyAboveOne) {
  draw();
  EXPECT_EQ(screen->pixels[15 * 640 + 15], SCENE);
  accelerated_time = 16;
  draw();
  EXPECT_EQ(screen->pixels[14 * 640 + 14], 0);
  EXPECT_EQ(screen->pixels[15 * 640 + 15], 1);
  // "x16": three cells of 6 and the frame.
  EXPECT_EQ(screen->pixels[14 * 640 + 14 + 3 * 6 + 2], 0);
  // The frame's left side is at column 14 and its right side at 14 + 18 + 2 = 34, so column 35 is
  // scene again.
  EXPECT_EQ(screen->pixels[14 * 640 + 14 + 3 * 6 + 3], SCENE);
  accelerated_time = 1;
}

// Passes the full row length, so that bytes between the rows stay out of the sum.
uint32_t checksum(const Screen* s) {
  return test_support::picture_checksum(s->pixels, s->width, s->height, s->width + s->modulo);
}

TEST_F(Instruments, TheEarlyWarningLampShowsAnIntactEnemyRadarWhenNoRadarThreatIs) {
  // The helicopter's sector, with or without an enemy early-warning radar.
  start_x = 20 << 22;
  start_y = 30 << 22;
  // A sector is 1 << 22 units on a side and x picks the run of 64 cells, so sector (20, 30) is
  // cell 1310. The cell belongs to the global grid, hence the saved copy that is put back at the
  // end.
  WarModelCell& cell = war_model_grid.war_model[20 * 64 + 30];
  const WarModelCell saved = cell;
  // Local records that the grid will point at, so the cell must be restored before they go out of
  // scope.
  WarModelSectorSide enemy{};
  TargetRecord radar{};
  radar.kind = TARGET_FIXED_POINT;
  enemy.in_use = 1;
  enemy.early_warning_radar = &radar;
  int32_t lock = 0;
  clear_threat_warnings();
  EXPECT_EQ(get_lit_rwr_lights(&lock), 0u);  // no radar over the sector
  cell.enemy = &enemy;
  EXPECT_EQ(get_lit_rwr_lights(&lock), lamps({27}));
  draw();
  const RwrLight& l = lamp_records.rwr_light_data[27];
  EXPECT_EQ(at(l.x + 4, l.y + 4), l.picture[4 * 9 + 4]);
  // A radar threat in reach takes the lamp's place; a missile does not.
  threat_warnings.radar_threat_list[0] = {RADAR_WARNING_SAM, 100, 4000, nullptr};
  EXPECT_EQ(get_lit_rwr_lights(&lock), lamps({30}));
  clear_threat_warnings();
  threat_warnings.threat_list[0] = {MISSILE_WARNING_OTHER, 4, THREAT_BELOW, 2800, nullptr};
  // Lamps 9, 26 and 32 come from the missile, as in the case table above, and 27 is the
  // early-warning radar.
  EXPECT_EQ(get_lit_rwr_lights(&lock), lamps({9, 26, 32, 27}));
  // The enemy side's radar only.
  cell.enemy = nullptr;
  // The same record on the allied side lights nothing, so it is the side that decides.
  cell.allied = &enemy;
  clear_threat_warnings();
  EXPECT_EQ(get_lit_rwr_lights(&lock), 0u);
  cell = saved;
}

TEST_F(Instruments, TheGunnersPanelCountsEachGroupsRoundsAndLightsTheAutomaticDecoys) {
  view_mode = VIEW_CO_PILOT;
  const WeaponLoadout saved = vrel_weapons;
  // Stations 0 and 1 are counted together, 20 + 19 = 39, as are 2 and 3, 2 + 1 = 3, and 4 to 7, 1
  // + 1 + 1 + 0 = 3. Station 8 is the gun, 9 the flares and 10 the chaff.
  const int32_t rounds[VREL_WEAPON_STATIONS] = {20, 19, 2, 1, 1, 1, 1, 0, 1130, 57, 96};
  for (int32_t s = 0; s < VREL_WEAPON_STATIONS; ++s) vrel_weapons.stations[s].rounds = rounds[s];
  const uint8_t* right = find_instrument_picture("WEAP_NOS.640")->pixels;
  const uint8_t* left = find_instrument_picture("WEAPNOSL.640")->pixels;
  // Units digit first, each further digit 7 pixels left and a row up (the
  // right-hand counters) or down (the left-hand ones).
  struct Counter {
    int32_t x, y, dy;
    const uint8_t* glyphs;
    // Leading zeros are drawn, so 39 is expected as 9, 3, 0.
    std::vector<int32_t> digits;
  } const counters[] = {{1145, 438, -1, right, {0, 3, 1, 1}},  // the gun
                        {1153, 397, -1, right, {9, 3, 0}},     // pylons 0 and 1
                        {1200, 404, -1, right, {3, 0, 0}},     // 2 and 3
                        {1247, 411, -1, right, {3, 0, 0}},     // 4 to 7
                        {768, 409, 1, left, {6, 9, 0}},        // chaff
                        {775, 439, 1, left, {7, 5, 0}}};       // flares
  const uint8_t* lit = find_instrument_picture("LITE_ON.640")->pixels;
  const uint8_t* dark = find_instrument_picture("GLITEL.640")->pixels;
  // The two switches are always set opposite, so each lamp is seen both lit and dark and a mix-up
  // of the two would show.
  for (const int32_t flares_on : {1, 0}) {
    SCOPED_TRACE(flares_on);
    player_weapons.auto_flare_release = flares_on;
    player_weapons.auto_chaff_release = !flares_on;
    draw();
    for (const Counter& c : counters)
      for (std::size_t i = 0; i < c.digits.size(); ++i) {
        const int32_t n = static_cast<int32_t>(i);
        // A figure is 6 by 8, 48 bytes. The gun's second digit, 3, is expected at (1138, 437) from
        // byte 144 of the strip.
        EXPECT_TRUE(block_is(c.x - 7 * n, c.y + c.dy * n, 6, 8, c.glyphs + c.digits[i] * 48))
            << c.x << " digit " << i;
      }
    EXPECT_TRUE(block_is(765, 427, 5, 5, flares_on ? lit : dark));
    EXPECT_TRUE(block_is(758, 397, 5, 5, flares_on ? dark : lit));
  }
  player_weapons = PlayerWeaponsFlight{};
  vrel_weapons = saved;
}

// Compares the finished screen of each seat with a stored checksum, for one fixed flight state
// that sets something on most dials.
TEST_F(Instruments, BothCockpitsWithEveryInstrumentAsGoldenPictures) {
  uint8_t palette[PICTURE_PALETTE_BYTES];
  picture_palette(palette, SCENE);
  struct Case {
    int32_t view;
    const char* name;
    uint32_t checksum;
  };
  // The sums change with the builder's art: look at the pictures
  // (VREL_TEST_PICTURES) before taking new ones.
  const Case cases[] = {
      {VIEW_PILOT, "pilot", 0xf136a72au},
      {VIEW_CO_PILOT, "gunner", 0x0eb6ea18u},
  };
  for (const Case& c : cases) {
    view_mode = c.view;
    // The whole state is set again for each seat, so neither picture depends on what the other
    // left behind.
    instrument_values = InstrumentValues{};
    InstrumentValues& v = instrument_values;
    v.display_heading = 0x2AAAAAAAu;  // 60 degrees
    // Angles wrap round, so 0xFC000000 is minus 5.625 degrees; the roll of 0x05000000 is about
    // 7.03.
    v.display_pitch = 0xFC000000u;
    v.display_roll = 0x05000000u;
    v.display_fuel_times_ten = 8765;
    v.display_g_force = 12;
    v.display_clock_time = 10 * 3600 + 8 * 60 + 30;
    v.display_barometric_altitude = 305000;
    v.display_radar_altitude = 150 * 840;
    v.display_rate_of_climb = 5000;
    v.display_command_heading = 0x40000000u;
    v.display_waypoint_distance_to_go = 4560;
    v.airspeed_km = 180;
    v.display_sidespeed = 8;
    vrel_faults = FAULT_LOW_FUEL | FAULT_LEFT_ENGINE_FIRE;
    model_engine_rpm_1 = model_engine_rpm_2 = 100;
    model_rotor_rpm = 104;
    vrel_wheel_brake_on = 1;
    landing_gear_up = 0;
    current_weapon = 16;
    currently_armed_pod = 2;
    vrel_weapons.stations[TURRET_GUN_STATION].rounds = 1130;
    clear_threat_warnings();
    // Above, in sector 2, and at 200 units a second 6.5 s away, so that only part of the time
    // lamps light.
    threat_warnings.threat_list[0] = {MISSILE_WARNING_RADAR, 2, THREAT_ABOVE, 1300, nullptr};
    clear_screen(SCENE * 0x01010101u);
    // The instruments go into the panorama first and draw_cockpit then brings the seat's view of
    // it to the screen. In the other order the screen would lack this frame's instruments.
    draw();
    draw_cockpit();
    test_support::write_test_picture(test_support::test_picture_name(c.name), screen->pixels, 640,
                                     480, 640 + screen->modulo, palette);
    const Screen* p = picture();
    test_support::write_test_picture(test_support::test_picture_name(std::string(c.name) + "-panorama"),
                                     p->pixels, p->width, p->height, p->width + p->modulo, palette);
    // A failure prints the new sum in hexadecimal, in the form the table uses.
    EXPECT_EQ(checksum(screen), c.checksum) << c.name << std::hex << " 0x" << checksum(screen);
  }
}

}  // namespace
}  // namespace vrel
