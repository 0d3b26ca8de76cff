// The helmet sight's read-outs and scales as the player reads them, its
// window points and their bounds, and its weapon cues against a target as
// golden pictures.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "library/3dvisual/palette_3d.h"
#include "library/debug/debug_log.h"
#include "library/graphics/palette.h"
#include "library/graphics/screen.h"
#include "library/maths/matrix.h"
#include "library/maths/trig_tables.h"
#include "library/testkit/test_support.h"
#include "source/avionics/cockpits.h"
#include "source/avionics/helmet_sight.h"
#include "source/avionics/instruments.h"
#include "source/avionics/views.h"
#include "source/drone/drone_tasks.h"
#include "source/models/arcade_model.h"
#include "source/models/flight_model.h"
#include "source/weapons/player_weapons.h"
#include "source/weapons/silicon_gunner.h"
#include "source/weapons/weapon_table.h"

namespace vrel {
namespace {

// Maps a full circle onto 2^32, so 45 becomes 0x20000000. The step through int64_t matters for
// negative input: -45 wraps to 0xE0000000, whereas converting a negative double straight to an
// unsigned type is undefined.
constexpr BinaryAngle degrees(double d) {
  return static_cast<BinaryAngle>(static_cast<int64_t>(d / 360.0 * 4294967296.0));
}

// Collects the label texts from left to right and checks on the way that neighbours stand three
// ticks apart, 3 * 17694 = 53082. The array holds 8 labels, one more than the longest list
// expected below.
std::vector<std::string> labels_at(double heading) {
  HeadingLabel labels[8];
  const int32_t n = get_heading_scale_labels(degrees(heading), labels);
  std::vector<std::string> texts;
  for (int32_t i = 0; i < n; ++i) {
    if (i > 0) {
      EXPECT_EQ(labels[i].x - labels[i - 1].x, 3 * 17694) << heading;
    }
    texts.emplace_back(labels[i].text);
  }
  return texts;
}

TEST(HelmetSight, TheHeadingScaleReadsNinetyDegreesEitherSide) {
  compute_trig_tables();
  using V = std::vector<std::string>;
  // Labels come every 30 degrees and are written in tens, with letters at the four quarters. The
  // list stays centred on the nearest label: at heading 95 that is E, so N is still listed
  // although it lies 95 degrees to the left.
  EXPECT_EQ(labels_at(0), (V{"W", "30", "33", "N", "3", "6", "E"}));
  EXPECT_EQ(labels_at(95), (V{"N", "3", "6", "E", "12", "15", "S"}));
  EXPECT_EQ(labels_at(270), (V{"S", "21", "24", "W", "30", "33", "N"}));
  // At heading 0 north sits on the centre tick.
  HeadingLabel labels[8];
  get_heading_scale_labels(0, labels);
  EXPECT_EQ(labels[3].x, 0);
  // Half way between ticks the scale has moved half a tick left.
  get_heading_scale_labels(degrees(5), labels);
  // A tick is 10 degrees and 17694 wide, so 5 degrees moves north to -8847. The tolerance of 2
  // leaves room for fixed-point rounding.
  EXPECT_NEAR(labels[3].x, -17694 / 2, 2);
}

TEST(HelmetSight, ReadOutsAsThePlayerReadsThem) {
  char text[16];
  struct Time {
    int32_t ticks;
    const char* shown;
  };
  // The clock runs at 200 ticks a second, 12000 a minute, so 37400 ticks read 3:07. Fifty minutes
  // exactly is still shown; one tick more, or a negative time, gives dashes.
  const Time times[] = {{0, "0:00"}, {12000 * 3 + 200 * 7, "3:07"}, {600000, "50:00"},
                        {600001, "---"}, {-1, "---"}, {1200000, "---"}};
  for (const Time& t : times) EXPECT_STREQ(get_waypoint_time_text(t.ticks, text, sizeof text), t.shown) << t.ticks;
  struct Altitude {
    int32_t barometric, radar;
    const char* shown;
  };
  // Heights are 840 units to the metre. Radar height is preferred below 800 m, which is 672000
  // units; 671999 is cut down to 799, not rounded up, and at 672000 the barometric height takes
  // over without the R.
  const Altitude altitudes[] = {{840 * 900, 671999, "R:799"}, {840 * 900, 672000, "900"},
                                {840 * 50, 840 * 12, "R:12"}};
  for (const Altitude& a : altitudes)
    EXPECT_STREQ(get_altitude_text(a.barometric, a.radar, text, sizeof text), a.shown) << a.radar;
}

TEST(HelmetSight, TheReleaseCueSaysReleaseOnlyInTheSecondAfterThePointPasses) {
  struct Case {
    double dd, dv;
    const char* shown;
    int32_t release;
  };
  // t = -(d . d) / (d . v): closing gives a time, passing a negative one.
  const Case cases[] = {
      {100, -10, "10", 0},   {100, -1000, "0", 0},  {100, 200, "---", 1},
      {100, 100, "---", 0},  {1e9, -1, "100", 0},   {0, 5, "0", 0},
      {100, 0, "---", 0},
  };
  for (const Case& c : cases) {
    char text[16];
    // Starting from -1, which is neither expected answer, shows that the call writes the flag in
    // the cases without a release too.
    int32_t release = -1;
    EXPECT_STREQ(get_release_cue(c.dd, c.dv, &release, text, sizeof text), c.shown) << c.dd << " " << c.dv;
    EXPECT_EQ(release, c.release) << c.dd << " " << c.dv;
  }
}

TEST(HelmetSight, DirectionsBecomeWindowPointsHeldToTheView) {
  compute_trig_tables();
  int32_t x, y;
  calculate_screen_position(&x, &y, 0, 0);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
  calculate_screen_position(&x, &y, degrees(45), degrees(-45));
  // The tangent of 45 degrees is 1, so the point falls one IHADSS_UNIT from the centre on both
  // axes, and a negative pitch gives a negative y. The 1024 covers the coarseness of table
  // lookups.
  EXPECT_NEAR(x, IHADSS_UNIT, 1024);
  EXPECT_NEAR(y, -IHADSS_UNIT, 1024);
  // Beyond 88 and 85 degrees the tangent stops growing.
  int32_t x2, y2;
  calculate_screen_position(&x, &y, degrees(88), degrees(85));
  calculate_screen_position(&x2, &y2, degrees(120), degrees(89));
  EXPECT_EQ(x, x2);
  EXPECT_EQ(y, y2);
  // The tangent of 88 degrees is about 28.6, which shows that the limit lies near 88 degrees and
  // not at some smaller angle.
  EXPECT_GT(x, 28 * IHADSS_UNIT);

  struct Bound {
    int32_t view, x, y, bx, by;
  };
  // The limits are not symmetrical: the co-pilot's y runs from -0xE0000 up to 0xA0000. The fourth
  // row shows the axes held separately, since x = 10 passes unchanged while y is cut.
  const Bound bounds[] = {
      {VIEW_PILOT, 400000, 400000, GLASS_X_MAX, GLASS_Y_MAX},
      {VIEW_PILOT, -400000, -400000, GLASS_X_MIN, GLASS_Y_MIN},
      {VIEW_CO_PILOT, 0x200000, -0x200000, IHADSS_UNIT, -0xE0000},
      {VIEW_CO_PILOT, 10, 0x200000, 10, 0xA0000},
      {VIEW_OPTICS, -0x200000, 0x200000, -IHADSS_UNIT, 0xC0000},
  };
  for (const Bound& b : bounds) {
    // The bounding call takes just the point, so the view whose limits apply has to be set in the
    // global beforehand.
    view_mode = b.view;
    x = b.x, y = b.y;
    bound_reticle_to_view_mode(&x, &y);
    EXPECT_EQ(x, b.bx) << b.view;
    EXPECT_EQ(y, b.by) << b.view;
  }
}

TEST(HelmetSight, TheContrastKeyTogglesAndOtherViewsAreFatal) {
  compute_trig_tables();
  ihadss_colour = IHADSS_DAY_COLOUR;
  change_ihadss_contrast();
  EXPECT_EQ(ihadss_colour, IHADSS_NIGHT_COLOUR);
  change_ihadss_contrast();
  EXPECT_EQ(ihadss_colour, IHADSS_DAY_COLOUR);
  // In this style the child process starts the test program afresh and runs this test up to the
  // fatal statement, instead of forking in the middle of it.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  view_mode = VIEW_EXTERNAL;
  // The debug log is installed inside the statement, so it takes effect in the child alone. The
  // exit code and the message are both checked, so a crash for another reason does not pass.
  EXPECT_EXIT(
      {
        install_debug_log();
        draw_ihadss_display();
      },
      ::testing::ExitedWithCode(10),
              "Attempting to draw hud in a non applicable view mode!");
}

// The sight over a plain scene from a helicopter 300 m up flying north at
// 50 m/s, with a target on the ground ahead.
class WeaponCues : public ::testing::Test {
 protected:
  static constexpr uint8_t SCENE = 1;
  static constexpr int32_t MID = 1 << 27;
  void SetUp() override {
    compute_trig_tables();
    initialise_palette();
    initialise_solid_colours();
    initialise_weapon_data();
    // An identity table leaves colours seen through the glass as they are, so the background
    // reaches the checksum unchanged.
    for (int32_t c = 0; c < 256; ++c) remap_glass_colours.colour[c] = static_cast<uint8_t>(c);
    helicopter = Drone{};
    helicopter.instance.world = &helicopter.viewpoint;
    helicopter.viewpoint.x = helicopter.viewpoint.y = MID;
    helicopter.viewpoint.z = 300 * 840;
    mat_identity_3x3(helicopter.viewpoint.matrix);
    user_drone = &helicopter;
    model_vp = &helicopter.viewpoint;
    model_id = FLIGHT_MODEL_ARCADE;
    arcade = ArcadeModelState{};
    // The same speed is given twice in different units: 50 m/s is 42000 units a second here and
    // 180 km/h in the instruments below. Change them together, or the symbols will disagree about
    // the flight.
    arcade.y_dot = 50 * 840;
    instrument_values = InstrumentValues{};
    instrument_values.airspeed_km = 180;
    instrument_values.display_barometric_altitude = 300 * 840;
    instrument_values.display_radar_altitude = 300 * 840;
    vrel_landed = 0;
    vrel_faults = 0;
    cockpit.pilots_panoramic_cockpit_offset = 640;
    silicon_gunner = SiliconGunnerFlight{};
    set_pilots_view_mode_position(0, 0);
    set_gunners_view_mode_position(0, 0);
    // The sight keeps state between draws, so it is cleared here to keep a cue from an earlier
    // test out of this one.
    helmet_sight = HelmetSightFlight{};
    hud_mode = HUD_MODE_WEAPONS;
    ihadss_colour = IHADSS_DAY_COLOUR;
    screen = create_screen(640, 480);
    set_active_screen(screen);
  }
  // The globals point into this fixture, which is destroyed after the test, so they are cleared
  // before they can dangle.
  void TearDown() override {
    destroy_screen(screen);
    user_drone = nullptr;
    model_vp = nullptr;
    silicon_gunner = SiliconGunnerFlight{};
    current_weapon = 0;
  }
  // The current target `metres` ahead on the ground, a little right.
  static void target_ahead(int32_t metres) {
    TargetRecord& t = silicon_gunner.current_target;
    t = TargetRecord{};
    t.kind = TARGET_FIXED_POINT;
    t.classification = TARGET_CLASS_SURFACE;
    // The sideways offset is a tenth of the distance, 84 against 840 units a metre: a target 900 m
    // ahead lies 90 m to the right, about 5.7 degrees off the nose.
    t.position = {MID + metres * 84, MID + metres * 840, 0};
  }
  uint32_t draw(int32_t view) {
    view_mode = view;
    // Pixels are single bytes, so the colour index is repeated in the four bytes of the fill word.
    clear_screen(SCENE * 0x01010101u);
    draw_ihadss_display();
    // A row in memory is the visible 640 pixels plus the screen's modulo, and that sum is the
    // stride needed to find the next row.
    return test_support::picture_checksum(screen->pixels, 640, 480, 640 + screen->modulo);
  }
  // Whether the standard reticle's ring crosses the top of its circle in
  // the optics view (the window's centre is pixel 320, 240).
  bool ring_shown() const {
    // The small box about 20 pixels above the centre is enough to find the ring. A different
    // symbol drawn there in the day colour would be taken for it, so keep this in mind when moving
    // symbols.
    for (int32_t y = 216; y <= 221; ++y)
      for (int32_t x = 317; x <= 323; ++x)
        if (screen->pixels[y * (640 + screen->modulo) + x] == IHADSS_DAY_COLOUR) return true;
    return false;
  }
  Drone helicopter{};
  Screen* screen = nullptr;
};

TEST_F(WeaponCues, EachWeaponsCueAsAGoldenPicture) {
  const WeaponData& pod = weapons_data[WEAPON_UPK23_250];
  // The middle of the pod's reach, brought from world units to metres, keeps the case in range if
  // the weapon table changes. The picture itself may still change then.
  const int32_t in_range = (pod.minimum_range + pod.maximum_range) / 2 / 840;
  struct Case {
    const char* name;
    int32_t view, weapon, target_metres, laser, gunner;
    uint32_t checksum;
  };
  // The sums change with the symbols' drawing: look at the pictures
  // (VREL_TEST_PICTURES) before taking new ones.
  const Case cases[] = {
      {"gun-pod-pipper", VIEW_OPTICS, WEAPON_UPK23_250, in_range, 1, 1, 0xa2596746u},
      {"gun-pod-beyond-reach", VIEW_OPTICS, WEAPON_UPK23_250, 3 * pod.maximum_range / 840, 1, 1, 0xc0faad59u},
      {"turret-gun-pipper", VIEW_TURRET, WEAPON_TURRET_GUN, 600, 1, 1, 0x4ade98e8u},
      {"bomb-impact-point", VIEW_CO_PILOT, WEAPON_FAB250, 0, 0, 0, 0x90fc2269u},
      {"bomb-release-cue", VIEW_PILOT, WEAPON_FAB500, 900, 1, 1, 0xf6158b28u},
      {"rocket-release-cue", VIEW_OPTICS, WEAPON_S8, 2500, 1, 1, 0xa70b6bc2u},
      {"9m114-time-to-impact", VIEW_CO_PILOT, WEAPON_ATGM_9M114, 3000, 1, 1, 0xe75f2ad8u},
  };
  // This palette serves the written pictures alone: a dim grey ramp, with the scene blue and the
  // symbols green. The checksums are taken from colour indices and do not depend on it.
  uint8_t palette[768];
  for (int32_t i = 0; i < 256; ++i) palette[3 * i] = palette[3 * i + 1] = palette[3 * i + 2] = static_cast<uint8_t>(i / 2);
  palette[3 * SCENE] = 70, palette[3 * SCENE + 1] = 110, palette[3 * SCENE + 2] = 150;
  palette[3 * IHADSS_DAY_COLOUR] = 80, palette[3 * IHADSS_DAY_COLOUR + 1] = 255, palette[3 * IHADSS_DAY_COLOUR + 2] = 80;
  for (const Case& c : cases) {
    current_weapon = c.weapon;
    silicon_gunner.current_target = TargetRecord{};
    // A distance of 0 means no target, and the record cleared just above then stays empty, as in
    // the bomb-impact-point case.
    if (c.target_metres) target_ahead(c.target_metres);
    silicon_gunner.vrel_laser_designator_status = c.laser;
    silicon_gunner.sg_status = c.gunner;
    const uint32_t sum = draw(c.view);
    test_support::write_test_picture(test_support::test_picture_name(c.name), screen->pixels, 640, 480,
                                     640 + screen->modulo, palette);
    // A mismatch prints the new sum in hexadecimal, ready for the table, and the loop goes on, so
    // one run reports the remaining cases too.
    EXPECT_EQ(sum, c.checksum) << c.name << std::hex << " 0x" << sum;
  }
}

TEST_F(WeaponCues, TheGunsPipperShowsOnlyForALaseredTargetWithinReach) {
  const WeaponData& pod = weapons_data[WEAPON_UPK23_250];
  current_weapon = WEAPON_UPK23_250;
  silicon_gunner.sg_status = 1;
  struct Case {
    int32_t metres, laser;
    bool pipper;
  };
  // One condition is broken at a time: the second row has the range but no laser, the third the
  // laser but twice the maximum range.
  const Case cases[] = {{(pod.minimum_range + pod.maximum_range) / 2 / 840, 1, true},
                        {(pod.minimum_range + pod.maximum_range) / 2 / 840, 0, false},
                        {2 * pod.maximum_range / 840, 1, false}};
  // Without the pipper the standard reticle's ring shows.
  for (const Case& c : cases) {
    target_ahead(c.metres);
    silicon_gunner.vrel_laser_designator_status = c.laser;
    draw(VIEW_OPTICS);
    EXPECT_EQ(ring_shown(), !c.pipper) << c.metres << " " << c.laser;
  }
}

TEST_F(WeaponCues, TheReleaseCueSaysReleaseOnlyJustAfterTheImpactPointPassesTheTarget) {
  current_weapon = WEAPON_FAB500;
  silicon_gunner.sg_status = 1;
  // 300 m up at 50 m/s a bomb falls about 7.8 s and lands 391 m ahead.
  struct Case {
    int32_t metres;
    int32_t release;
  };
  // Against the impact at 391 m, a target at 380 m was passed 11 m or about 0.2 s ago, which is
  // inside the second. At 300 m it was passed 91 m or 1.8 s ago, too late, and at 900 m it is
  // still to come.
  const Case cases[] = {{900, 0}, {380, 1}, {300, 0}};
  for (const Case& c : cases) {
    target_ahead(c.metres);
    // Takes out the sideways offset that target_ahead adds, so the target lies on the flight path
    // and the distances in the table can be compared directly with the point of impact.
    silicon_gunner.current_target.position.x = MID;
    // Cleared for each case, so that an answer from the previous draw is not carried into this
    // one.
    helmet_sight.ready_to_do_cc_release = -1;
    draw(VIEW_CO_PILOT);
    EXPECT_EQ(is_time_to_release(), c.release) << c.metres;
  }
}

}  // namespace
}  // namespace vrel
