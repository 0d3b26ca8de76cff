// The cockpit's window and panels, its dial table, the shading mask, the
// instrument lights and the fault word, without any data files.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "library/3dvisual/view_core.h"
#include "library/debug/debug_log.h"
#include "library/graphics/screen.h"
#include "library/maths/trig_tables.h"
#include "source/avionics/cockpits.h"
#include "source/avionics/views.h"
#include "source/weapons/silicon_gunner.h"

namespace vrel {
namespace {

// A full turn is 2^32, so 90 degrees becomes 0x40000000. The step through int64_t matters for
// negative headings: converting a negative double straight to an unsigned type is undefined, while
// the 64-bit integer wraps modulo 2^32, giving -90 the bit pattern 0xC0000000.
constexpr BinaryAngle degrees(double d) {
  return static_cast<BinaryAngle>(static_cast<int64_t>(d / 360.0 * 4294967296.0));
}

TEST(CockpitWindow, FollowsTheHeadAcrossThreeFacesAndStopsAtTheEnds) {
  compute_trig_tables();
  struct Case {
    double heading;
    int32_t column;
  };
  // Past 90 degrees either way the column holds at its end, 0 or 1280. The two ends meet directly
  // behind the head: 179.99 still gives 1280, while 180 is the same binary angle as -180 and so
  // gives 0.
  const Case ends[] = {{0, 640}, {90, 1280}, {-90, 0}, {135, 1280}, {-135, 0},
                       {180, 0}, {179.99, 1280}, {-179.99, 0}};
  for (const Case& c : ends) EXPECT_EQ(get_cockpit_window_column(degrees(c.heading)), c.column) << c.heading;
  // Between the ends, each face is flat: 320 tan of the angle from its centre.
  for (double h = -89; h <= 89; h += 7) {
    // The angle from the centre of the face that holds the heading. At h = -82 the left face
    // applies: face is 8, centre is 0 and the expected column is 320 tan 8, about 45. At h = 51
    // the right face gives 1280 - 320 tan 39, about 1021.
    const double face = h < -45 ? h + 90 : h >= 45 ? h - 90 : h;
    const double centre = h < -45 ? 0 : h >= 45 ? 1280 : 640;
    const double expected = centre + 320 * std::tan(face * 3.141592653589793 / 180);
    EXPECT_NEAR(get_cockpit_window_column(degrees(h)), expected, 1.5) << h;
  }
  // The faces meet without a jump.
  EXPECT_NEAR(get_cockpit_window_column(0x1FFFFFFFu), get_cockpit_window_column(0x20000000u), 1);
  // 0xE0000000 is -45 degrees, where the left face gives 0 + 320 and the middle face 640 - 320,
  // both column 320. The pair above does the same at +45 degrees, column 960.
  EXPECT_NEAR(get_cockpit_window_column(0xE0000000u), get_cockpit_window_column(0xDFFFFFFFu), 1);
}

// How many panels cover each column and row of the window, counted the slow
// way from the tables.
std::vector<int> coverage(const CockpitPanel* panels, int32_t count, int32_t offset,
                          bool clip) {
  // One counter for each window pixel, row by row. Counts rather than flags, so a panel lost or
  // doubled where others overlap it still shows as a difference.
  std::vector<int> cover(COCKPIT_WINDOW_WIDTH * PANORAMIC_HEIGHT, 0);
  for (int32_t i = 0; i < count; ++i) {
    const CockpitPanel& p = panels[i];
    for (int32_t y = p.y; y < p.y + p.height; ++y)
      for (int32_t x = p.x; x < p.x + p.width; ++x) {
        // Panels keep panoramic coordinates even after clipping, so the offset is taken off here
        // to get a window column.
        const int32_t column = x - offset;
        // With clip set, columns outside the window are dropped quietly, which is how the raw
        // tables are cut. Without it they fail the test, as clipped panels must already fit.
        // Either way the pixel is skipped, since its index would fall in another row or outside
        // the array. Rows have no such check: panels must lie within PANORAMIC_HEIGHT.
        if (column < 0 || column >= COCKPIT_WINDOW_WIDTH) {
          EXPECT_TRUE(clip) << "visible panel " << i << " leaves the window at column " << x;
          continue;
        }
        ++cover[y * COCKPIT_WINDOW_WIDTH + column];
      }
  }
  return cover;
}

TEST(CockpitWindow, VisiblePanelsAreTheTablesClippedToTheWindow) {
  struct Seat {
    const CockpitPanel* panels;
    int32_t count;
  };
  const Seat seats[] = {{initial_pilots_panels.data(), NUM_PILOTS_PANELS},
                        {initial_gunners_panels.data(), NUM_GUNNERS_PANELS}};
  for (const Seat& seat : seats) {
    // 0 and 1280 are the extreme columns that get_cockpit_window_column gives; the others include
    // neighbours of 0, 640 and 1280, where an off-by-one in the clipping would show.
    for (int32_t offset : {0, 1, 320, 639, 640, 701, 961, 1279, 1280}) {
      std::vector<CockpitPanel> visible(seat.count);
      const int32_t n = calculate_visible_panels(seat.panels, seat.count, offset, visible.data());
      for (int32_t i = 0; i < n; ++i) EXPECT_GT(visible[i].width, 0) << offset;
      EXPECT_EQ(coverage(visible.data(), n, offset, false),
                coverage(seat.panels, seat.count, offset, true))
          << "offset " << offset;
    }
  }
  // At the left end the panels from column 640 on are left out, in order.
  CockpitPanel visible[NUM_PILOTS_PANELS];
  const int32_t n = calculate_visible_panels(initial_pilots_panels.data(), NUM_PILOTS_PANELS, 0,
                                             visible);
  // Stops the test on a wrong count, because the lines below read entries up to index 3, which are
  // only filled when four panels are visible.
  ASSERT_EQ(n, 4);
  EXPECT_EQ(visible[0].width, 640);  // the full-width panel, cut at the window
  EXPECT_EQ(visible[1].x, 0);
  EXPECT_EQ(visible[2].width, 12);   // 628, 288, 684 wide
  EXPECT_EQ(visible[3].x, 629);
  // The window ends at column 640, so 640 - 629 leaves 11.
  EXPECT_EQ(visible[3].width, 11);
  // A panel that starts left of the window begins at the window's edge.
  const int32_t m = calculate_visible_panels(initial_pilots_panels.data(), NUM_PILOTS_PANELS, 700,
                                             visible);
  ASSERT_GE(m, 3);
  EXPECT_EQ(visible[1].x, 701);
  EXPECT_EQ(visible[2].x, 700);  // 628, 288, 684 wide
  // Only the left edge is cut: the panel still ends at 628 + 684 = 1312, short of the window's end
  // at 1340, so 612 columns remain.
  EXPECT_EQ(visible[2].width, 628 + 684 - 700);
}

TEST(CockpitTables, EveryDialSitsOnItsPanelsAndNamesPicturesOfItsSize) {
  std::set<std::string> names;
  for (const InstrumentPicture& p : instrument_pictures) {
    // insert reports false for a name already present. Names must be unique because
    // find_instrument_picture is given nothing but the name.
    EXPECT_TRUE(names.insert(p.name).second) << p.name;
    EXPECT_GT(p.width * p.height * p.count, 0) << p.name;
  }
  EXPECT_EQ(names.size(), 59u);
  for (int32_t i = 0; i < NUM_DIALS; ++i) {
    const DialLayout& d = dial_layouts[i];
    const bool gunner = is_gunners_dial(i);
    const auto& pilot = initial_pilots_panels;
    const auto& gunners = initial_gunners_panels;
    const CockpitPanel* panels = gunner ? gunners.data() : pilot.data();
    const int32_t count = gunner ? NUM_GUNNERS_PANELS : NUM_PILOTS_PANELS;
    // Every pixel of the dial is on a panel of its seat: none is drawn
    // into glass that is never copied.
    for (int32_t y = d.y; y < d.y + d.height; ++y)
      for (int32_t x = d.x; x < d.x + d.width; ++x) {
        bool covered = false;
        for (int32_t k = 0; k < count && !covered; ++k)
          covered = x >= panels[k].x && x < panels[k].x + panels[k].width && y >= panels[k].y &&
                    y < panels[k].y + panels[k].height;
        // An assertion rather than an expectation, so a misplaced dial is reported once and not
        // for each of its uncovered pixels.
        ASSERT_TRUE(covered) << "dial " << i << " at " << x << ", " << y;
      }
    // Any of the four may be null, meaning the dial has no such picture; only names that are given
    // must be found.
    for (const char* name : {d.background, d.second, d.shade_mask, d.overlay}) {
      if (name) {
        EXPECT_NE(find_instrument_picture(name), nullptr) << "dial " << i << " " << name;
      }
    }
    // A background is copied over the dial's whole rectangle.
    if (d.background) {
      const InstrumentPicture* p = find_instrument_picture(d.background);
      EXPECT_EQ(p->width, d.width) << d.background;
      // The pictures of a background count together towards the height: three pictures 10 rows
      // high would suit a dial 30 rows high.
      EXPECT_EQ(p->height * p->count, d.height) << d.background;
    }
  }
  // The sizes the instruments draw with.
  struct Size {
    const char* name;
    int32_t width, height, count;
  };
  const Size sizes[] = {
      {"HOZSHADE.640", 42, 42, 1}, {"HOZPITCH.640", 8, 40, 1},  {"COMSHADE.640", 38, 18, 1},
      {"HSISHADS.640", 24, 9, 1},  {"HSISHADL.640", 27, 9, 1},  {"FUELSHAD.640", 32, 9, 1},
      {"DIGBAR.640", 6, 99, 1},    {"HSINUMS.640", 5, 7, 12},   {"WEAP_TXT.640", 6, 8, 39},
      {"RWR.640", 9, 9, 29},       {"WARNING.640", 20, 12, 36}, {"ENDMISS.640", 248, 40, 1},
      {"MAPBEZ.640", 168, 120, 1}, {"RWRBLAT.640", 79, 75, 1},  {"HMAPBAR.640", 168, 11, 1},
  };
  for (const Size& s : sizes) {
    const InstrumentPicture* p = find_instrument_picture(s.name);
    ASSERT_NE(p, nullptr) << s.name;
    EXPECT_EQ(p->width, s.width) << s.name;
    EXPECT_EQ(p->height, s.height) << s.name;
    EXPECT_EQ(p->count, s.count) << s.name;
  }
}

// Gives each test a small 8 by 4 screen of its own. It must be made active before pixel() is used,
// since that reads through the global screen_line_start and not through screen_; coordinates are
// not checked.
class CockpitScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    initialise_palette();
    screen_ = create_screen(8, 4);
    set_active_screen(screen_);
  }
  void TearDown() override { destroy_screen(screen_); }
  uint8_t& pixel(int32_t x, int32_t y) { return screen_line_start[y][x]; }
  Screen* screen_ = nullptr;
};

TEST_F(CockpitScreen, ShadingMaskShiftsAlongTheRampsAndSkipsItsColour) {
  // The expected result is pixel + mask - 238, modulo 256. Column 2 gives 240 + 236 - 238 = 238,
  // column 5 gives 1 - 2 = 255 and column 6 gives 255 + 2 = 1. Column 4 holds 230 and stays,
  // although its mask value is 236.
  const uint8_t before[8] = {240, 240, 240, 240, 230, 1, 255, 240};
  uint8_t mask_pixels[6] = {238, 236, 0, 236, 236, 240};
  const Sprite mask{6, 1, 0, 0, mask_pixels};
  for (int32_t x = 0; x < 8; ++x) pixel(x, 1) = before[x];
  apply_shading_mask(SHADING_MASK_BASE, 1, SHADING_SKIP_COLOUR, 1, mask);
  // Column 1 on: unchanged, two down, mask 0, skip colour, wraps below 0,
  // wraps above 255; column 7 is past the mask.
  const uint8_t after[8] = {240, 240, 238, 240, 230, 255, 1, 240};
  for (int32_t x = 0; x < 8; ++x) EXPECT_EQ(pixel(x, 1), after[x]) << x;
  for (int32_t x = 0; x < 8; ++x) EXPECT_EQ(pixel(x, 0), 0) << "row above, " << x;
}

TEST_F(CockpitScreen, InstrumentLightsToggleAndNightVisionKeepsTheCockpitBright) {
  // Set before the lights are initialised, because the fader levels checked below are derived from
  // it.
  visual_configuration.darkness = 0x60000000;
  initialise_cockpit_instrument_lights();
  Fader* background = cockpit_graphics.instrument_lights_fader_background;
  Fader* numerics = cockpit_graphics.instrument_lights_fader_numerics;
  // Just under half the darkness, multiplied in 64 bits because the product overflows 32. The
  // division truncates, so 0x60000000 gives 0x2FFFFFFF and not 0x30000000.
  const int32_t dark_numerics = static_cast<int32_t>(int64_t{0x60000000} * 0x3FFFFFFF / 0x7FFFFFFF);
  EXPECT_EQ(background->level, 0);
  EXPECT_EQ(numerics->level, dark_numerics);
  toggle_instrument_lights();
  EXPECT_EQ(cockpit_graphics.instrument_lights_status, 1);
  // The two faders work in opposition: lights on puts the background at the full darkness and the
  // numerics at 0, lights off puts the background at 0 and dims the numerics.
  EXPECT_EQ(background->level, 0x60000000);
  EXPECT_EQ(numerics->level, 0);
  toggle_instrument_lights();
  EXPECT_EQ(cockpit_graphics.instrument_lights_status, 0);
  EXPECT_EQ(background->level, 0);
  EXPECT_EQ(numerics->level, dark_numerics);
  EXPECT_EQ(cockpit_graphics.instrument_lights_fader_background, background);  // made once

  // The cockpit and the map darken half as much as the scene, not at all
  // under night vision; outside views draw nothing of the cockpit.
  cockpit.cockpit_fader = create_fader(FADER_TOWARDS_COLOUR, 0, 224, 32, 0, 0, 0, 0);
  cockpit.map_fader = create_fader(FADER_TOWARDS_COLOUR, 0, 192, 16, 0, 0, 0, 0);
  view_mode = VIEW_EXTERNAL;
  visual_configuration.darkness = 0x7FFFFFFF;
  draw_cockpit();
  // Half of 0x7FFFFFFF falls between two integers, and the upper one is expected here, unlike the
  // truncated numerics level above.
  EXPECT_EQ(cockpit.cockpit_fader->level, 0x40000000);
  EXPECT_EQ(cockpit.map_fader->level, 0x40000000);
  pnvs_status = 1;
  draw_cockpit();
  EXPECT_EQ(cockpit.cockpit_fader->level, 0);
  EXPECT_EQ(cockpit.map_fader->level, 0);
  // The status is a global that outlives this test, so it is put back for the tests that follow.
  pnvs_status = 0;
  deinitialise_cockpits();
  EXPECT_EQ(cockpit.cockpit_fader, nullptr);
  EXPECT_EQ(cockpit.map_fader, nullptr);
}

TEST(CockpitViews, LookForwardCentresTheSeatInViewOnly) {
  initialise_view_mode();
  // In the gunner's views looking ahead also takes the head back from the
  // computer gunner.
  struct Case {
    int32_t view;
    bool pilot_centred, gunner_centred;
  };
  const Case cases[] = {{VIEW_PILOT, true, false},   {VIEW_CO_PILOT, false, true},
                        {VIEW_TURRET, false, true},  {VIEW_OPTICS, false, true},
                        {VIEW_EXTERNAL, false, false}, {VIEW_DRONE, false, false}};
  for (const Case& c : cases) {
    // Both heads start away from zero, so a centred head can be told from one left alone.
    set_pilots_view_mode_position(0x100, 0x200);
    set_gunners_view_mode_position(0x300, 0x400);
    // The computer gunner starts out active, so a state of 0 after the call shows that the call
    // switched it off. In the pilot's and outside views it must stay on.
    silicon_gunner.sg_status = 1;
    silicon_gunner.manual_lock_mode = 1;
    view_mode = c.view;
    toggle_panoramic_cockpit_look_forward();
    BinaryAngle h = 0, p = 0;
    get_pilots_view_mode_position(&h, &p);
    EXPECT_EQ(h == 0 && p == 0, c.pilot_centred) << c.view;
    get_gunners_view_mode_position(&h, &p);
    EXPECT_EQ(h == 0 && p == 0, c.gunner_centred) << c.view;
    EXPECT_EQ(get_silicon_gunner_state() == 0, c.gunner_centred) << c.view;
  }
  silicon_gunner = {};
}

TEST(CockpitViews, AnUnknownViewIsFatal) {
  // The threadsafe style runs the test again from its start in a new process, so the view_mode
  // assignment below takes effect there too. The log is installed inside the tested statement and
  // therefore only in that child.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  view_mode = 14;
  EXPECT_EXIT(
      {
        install_debug_log();
        draw_cockpit();
      },
      ::testing::ExitedWithCode(10), "Unknown view mode.");
}

TEST(FaultWord, FlightStartClearsTheFaultsAndKeepsTheTopByte) {
  // All 24 lower bits are set so that any fault bit left uncleared shows, and 0xA5 in the top byte
  // is a mixed pattern that would reveal it being either cleared or filled.
  vrel_faults = 0xA5FFFFFF;
  initialise_vrel_fault_status();
  EXPECT_EQ(vrel_faults, 0xA5000000u);
}

}  // namespace
}  // namespace vrel
