/*
 * Draws the backdrop and the instrument horizons on small screens and judges them by the palette
 * colours left there. The backdrop tests write a theatre with a three-star map, start the engine
 * on it, then call draw(), which sets the configuration and the eye, clears the screen, and draws
 * ground before sky. It returns a multiset, so a test can ask which colours appeared and how many
 * pixels each took. The instrument tests need no theatre, just the trig tables and solid colours,
 * and compare the row where sky meets ground in each column. Broken star maps are loaded in child
 * processes, because the report ends the program.
 */
#include <gtest/gtest.h>

#include <set>

#include "library/3dvisual/horizon.h"
#include "library/3dvisual/palette_3d.h"
#include "library/3dvisual/sky.h"
#include "library/3dvisual/terrain.h"
#include "library/3dvisual/tests/ground_test_fixture.h"
#include "library/graphics/palette.h"
#include "library/graphics/tests/polygon_test_support.h"
#include "library/maths/matrix.h"

namespace vrel {
namespace {

using test_support::TestScreen;
constexpr int32_t FOOT = 256;
constexpr BinaryAngle DEGREE = ANGLE_DEGREE;
// Pixels start at 0 before each backdrop, so none of these indices can be left over from the
// clear.
constexpr uint8_t SKY = 156, CLOUD_TOP = 167, SUN = 191, GROUND = 90, LINE = 92;

// The degrees are multiplied as signed numbers and cast afterwards, so a negative pitch wraps to
// the matching binary angle. The position stays zero for draw() to fill in.
Viewpoint attitude(int32_t pitch_degrees, int32_t roll_degrees = 0, BinaryAngle heading = 0) {
  Viewpoint v{0, 0, 0, {}};
  get_transformation_matrix(heading, static_cast<BinaryAngle>(pitch_degrees * int32_t(DEGREE)),
                            static_cast<BinaryAngle>(roll_degrees * int32_t(DEGREE)), v.matrix);
  return v;
}

class Backdrop : public GroundTest {
 public:
  void SetUp() override {
    // The theatre and its star map must be on disk before start_engine() and the palette calls,
    // which load from them.
    GroundTest::SetUp();
    write_theatre();
    // Three stars high in the north: classes 0, 2 and 4.
    test_support::write_bytes(theatre_file("STARMAP.BIN"), {0, 32, 40, 64, 2, 34, 40, 64, 4, 30, 40, 64});
    start_engine();
    initialise_palette();
    initialise_colour_intensity();
    initialise_solid_colours();
    initialise_terrain_palette();
    set_3d_viewport(0, 0, 64, 48);
    sun_glare_level = 0;
  }
  // One backdrop from an eye at 1000 feet; returns the colours it drew.
  std::multiset<uint8_t> draw(const Viewpoint& attitude_of, VisualConfig config) {
    set_3d_visual_configuration(config);
    Viewpoint eye = attitude_of;
    // The eye goes to the middle of a theatre 1 << 28 wide. A z of zero stands for 1000 feet, so
    // an eye at exactly zero height can't be asked for.
    eye.x = eye.y = 1 << 27, eye.z = eye.z ? eye.z : 1000 * FOOT;
    initialise_3d_viewpoint(eye);
    for (int y = 0; y < 48; ++y)
      for (int x = 0; x < 64; ++x) screen.at(x, y) = 0;
    draw_ground();
    draw_sky();
    std::multiset<uint8_t> colours;
    for (int y = 0; y < 48; ++y)
      for (int x = 0; x < 64; ++x) colours.insert(screen.at(x, y));
    return colours;
  }
  static VisualConfig plain() {
    VisualConfig c = default_visual_config;
    c.object_detail = 2;  // no sky dome
    c.flags = 0;
    // The light's pitch is the way it travels, so 30 degrees downward puts the sun 30 degrees up.
    c.light_pitch = static_cast<BinaryAngle>(-30 * int32_t(DEGREE));
    c.light_heading = 180 * DEGREE;  // travelling south: the sun stands in the north
    return c;
  }
  TestScreen screen{64, 48};
};

TEST_F(Backdrop, CloudsAndSteepViewsFillTheWholeView) {
  struct Case {
    const char* what;
    int32_t pitch;
    int32_t clouds, base, top;
    int32_t z;
    std::set<uint8_t> colours;
  };
  // The eye is at 1000 feet: a cloud from 500 to 2000 surrounds it, and one from 200 to 400 lies
  // below.
  const Case cases[] = {
      {"inside the cloud", 0, 1, 500 * FOOT, 2000 * FOOT, 0, {SKY}},
      {"inside the cloud looking down", -85, 1, 500 * FOOT, 2000 * FOOT, 0, {SKY}},
      {"steeply up", 85, 0, 0, 0, 0, {SKY}},
      {"steeply down", -85, 0, 0, 0, 0, {GROUND}},
      {"steeply down above the cloud top", -85, 1, 200 * FOOT, 400 * FOOT, 0, {CLOUD_TOP}},
      {"level above the cloud top: no horizon line", -10, 1, 200 * FOOT, 400 * FOOT, 0, {CLOUD_TOP, SKY}},
  };
  for (const Case& c : cases) {
    VisualConfig config = plain();
    config.clouds = c.clouds, config.cloud_base = c.base, config.cloud_top = c.top;
    // Heading 180 looks south, away from the sun, whose disc would otherwise add a colour.
    // Comparing whole sets also catches a stray horizon line or an unpainted pixel.
    const auto drawn = draw(attitude(c.pitch, 0, 180 * DEGREE), config);
    EXPECT_EQ(std::set<uint8_t>(drawn.begin(), drawn.end()), c.colours) << c.what;
  }
  EXPECT_TRUE(screen.guards_intact());
}

TEST_F(Backdrop, ALevelViewHasGroundSkyAndTheHorizonLine) {
  const auto drawn = draw(attitude(0, 0, 180 * DEGREE), plain());
  EXPECT_GT(drawn.count(SKY), 64 * 20);
  EXPECT_GT(drawn.count(GROUND), 64 * 20);
  // With no roll the line is one pixel high in each of the 64 columns.
  EXPECT_EQ(drawn.count(LINE), 64u);
  EXPECT_EQ(screen.at(10, 2), SKY);
  EXPECT_EQ(screen.at(10, 45), GROUND);
  // With the band: shades of the haze between the line and the plain sky.
  VisualConfig banded = plain();
  banded.flags = 2;
  const auto with_band = draw(attitude(0, 0, 180 * DEGREE), banded);
  EXPECT_GT(with_band.count(166) + with_band.count(167), 64u);
  // The haze takes rows from the plain sky, so less of it is demanded than in the view without the
  // band.
  EXPECT_GT(with_band.count(SKY), 64 * 10);
  EXPECT_TRUE(screen.guards_intact());
}

TEST_F(Backdrop, TheSunShinesByDayAndTheStarsAndMoonByNight) {
  // Looking at the sun, 30 degrees up in the north.
  const Viewpoint at_sun = attitude(30);
  auto drawn = draw(at_sun, plain());
  EXPECT_GT(drawn.count(SUN), 4u);
  // Drawing the sky sets this global as a side effect. It is cleared before looking away, or the
  // earlier glare could pass for a new one.
  EXPECT_GT(sun_glare_level, 0x70000000);
  // Looking away: no disc and no glare.
  sun_glare_level = 0;
  drawn = draw(attitude(30, 0, 180 * DEGREE), plain());
  EXPECT_EQ(drawn.count(SUN), 0u);
  EXPECT_EQ(sun_glare_level, 0);
  // The sun below 10 degrees is not drawn.
  VisualConfig low = plain();
  // 119304646 is just under 2^32 / 36, a tenth of a right angle short of nothing but a hair below
  // ten degrees. An eye pitched up 30 still has that spot in view, so the limit and not the view
  // removes the disc.
  low.light_pitch = static_cast<BinaryAngle>(-119304646);
  EXPECT_EQ(draw(at_sun, low).count(SUN), 0u);
  // Clouds above: nothing in the sky.
  VisualConfig cloudy = plain();
  cloudy.clouds = 1, cloudy.cloud_base = 5000 * FOOT, cloudy.cloud_top = 6000 * FOOT;
  EXPECT_EQ(draw(at_sun, cloudy).count(SUN), 0u);

  // The sun by day and the moon by night stand at the same place.
  struct Night {
    int32_t darkness;
    std::size_t stars;  // of colours 168..172
  };
  // Each pair steps one unit over a limit. At 644245094, about 0.3 of 2^31, no star shows, and one
  // more brings out two; the third waits for 1610612736, exactly 0.75 of 2^31.
  const Night nights[] = {{644245094, 0}, {644245095, 2}, {1610612735, 2}, {1610612736, 3}};
  for (const Night& n : nights) {
    VisualConfig dark = plain();
    dark.darkness = n.darkness;
    // Pitched up 60 degrees, the view holds both the high stars and the disc at 30 degrees.
    drawn = draw(attitude(60), dark);
    std::size_t stars = 0;
    // Each star is a single pixel in its own colour, so the pixel count is the star count.
    for (uint8_t c : {168, 170, 172}) stars += drawn.count(c);
    EXPECT_EQ(stars, n.stars) << n.darkness;
    EXPECT_GT(drawn.count(SUN), 0u) << n.darkness;
  }
}

TEST_F(Backdrop, DamagedStarMapsAreFatal) {
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    const char* report;
  };
  // A star takes four bytes: its class, then three directions. Five bytes leave a remainder, and
  // the other two cases are one step past the limits of 23 and 64.
  const Case cases[] = {
      {"a broken star", {1, 32, 32, 64, 2}, "FATAL \\*\\*\\* STARMAP.BIN file length is not a multiple of \\(sizeof\\) star."},
      {"class 24", {24, 32, 32, 64}, "STARMAP.BIN is damaged : a star class above 23"},
      {"direction 65", {3, 65, 32, 64}, "STARMAP.BIN is damaged : a star direction outside the medium grid"},
  };
  for (const Case& c : cases) {
    test_support::write_bytes(theatre_file("STARMAP.BIN"), c.bytes);
    // A map that loaded would leave through exit(0) and fail the check for code 10.
    EXPECT_EXIT(
        {
          install_debug_log();
          initialise_star_map();
          std::exit(0);
        },
        ::testing::ExitedWithCode(10), c.report)
        << c.what;
  }
  // Class 23 with directions 0 and 64 sits right on the limits and must load.
  test_support::write_bytes(theatre_file("STARMAP.BIN"), {23, 0, 64, 32});
  initialise_star_map();
  EXPECT_EQ(num_stars, 1);
}

class Instruments : public ::testing::Test {
 public:
  void SetUp() override {
    compute_trig_tables();
    initialise_solid_colours();
  }
  // The row where each column turns from sky (1) to ground (2).
  std::vector<int> horizon_rows() const {
    // A column that is sky throughout gives 30, the screen height, since the scan stops there.
    std::vector<int> rows;
    for (int x = 0; x < 40; ++x) {
      int y = 0;
      while (y < 30 && screen.at(x, y) == 1) ++y;
      rows.push_back(y);
    }
    return rows;
  }
  TestScreen screen{40, 30};
};

TEST_F(Instruments, FlatHorizonFollowsPitchAndRoll) {
  const Viewpoint level = attitude(0);
  // Each colour is one index repeated in four bytes, ground first and sky second.
  draw_user_horizon(0, 0, 40, 30, &level, 0x02020202, 0x01010101);
  // The two counts must add up to the full 1200 pixels, so no gap may open along the shared edge.
  EXPECT_EQ(screen.count(1) + screen.count(2), 40 * 30);
  // The sky, filled last, keeps the shared edge.
  for (int row : horizon_rows()) EXPECT_EQ(row, 16);
  const Viewpoint nose_up = attitude(10);
  draw_user_horizon(0, 0, 40, 30, &nose_up, 0x02020202, 0x01010101);
  EXPECT_GT(horizon_rows()[20], 16);  // the horizon drops as the nose rises
  const Viewpoint rolled = attitude(0, 20);
  draw_user_horizon(0, 0, 40, 30, &rolled, 0x02020202, 0x01010101);
  const std::vector<int> rows = horizon_rows();
  EXPECT_NE(rows.front(), rows.back());
  EXPECT_NEAR(std::abs(rows.front() - rows.back()), 14, 2);  // 39 columns at tan 20 degrees
  // Steep pitches leave no horizon in the instrument: at 81 degrees it is all sky, at -81 all
  // ground.
  const Viewpoint up = attitude(81), down = attitude(-81);
  draw_user_horizon(0, 0, 40, 30, &up, 0x02020202, 0x01010101);
  EXPECT_EQ(screen.count(1), 40 * 30);
  draw_user_horizon(0, 0, 40, 30, &down, 0x02020202, 0x01010101);
  EXPECT_EQ(screen.count(2), 40 * 30);
  EXPECT_TRUE(screen.guards_intact());
}

TEST_F(Instruments, CurvedHorizonBowsAwayFromThePitch) {
  const Viewpoint level = attitude(0);
  draw_curved_user_horizon(0, 0, 40, 30, &level, 0x02020202, 0x01010101);
  for (int row : horizon_rows()) EXPECT_EQ(row, 16);  // d = 0: the two half-squares alone
  const Viewpoint nose_up = attitude(30);
  draw_curved_user_horizon(0, 0, 40, 30, &nose_up, 0x02020202, 0x01010101);
  std::vector<int> rows = horizon_rows();
  // Rows count downward, so a larger row in the middle is a horizon that sags there; with the nose
  // down it arches instead.
  EXPECT_GT(rows[20], rows[0] + 3);  // lowest in the middle
  EXPECT_GT(rows[20], rows[39] + 3);
  const Viewpoint nose_down = attitude(-30);
  draw_curved_user_horizon(0, 0, 40, 30, &nose_down, 0x02020202, 0x01010101);
  rows = horizon_rows();
  EXPECT_LT(rows[20], rows[0] - 3);
  EXPECT_TRUE(screen.guards_intact());
}

}  // namespace
}  // namespace vrel
