// The cockpit pictures read back with the game's loaders: every instrument
// picture at its size, files of the wrong length refused, and the two seats'
// cockpits over a plain scene at three head angles.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "library/debug/debug_log.h"
#include "library/graphics/picture.h"
#include "library/graphics/screen.h"
#include "library/maths/trig_tables.h"
#include "library/system/files.h"
#include "library/testkit/test_support.h"
#include "source/avionics/cockpits.h"
#include "source/avionics/views.h"
#include "tools/data_builder/data_builder.h"
#include "tools/tests/cockpit_data_fixture.h"

namespace vrel {
namespace {

constexpr uint8_t SCENE = 1;  // stands for the 3D scene behind the glass


TEST_F(CockpitData, EveryPictureLoadsAndEveryDialPointsAtItsPictures) {
  initialise_cockpits();
  ASSERT_EQ(cockpit_graphics.graphics_loaded, 1);
  for (const InstrumentPicture& p : instrument_pictures) EXPECT_NE(p.pixels, nullptr) << p.name;
  for (int32_t i = 0; i < NUM_DIALS; ++i) {
    const DialLayout& layout = dial_layouts[i];
    const Dial& d = cockpit_graphics.dial_data[i];
    EXPECT_EQ(d.x, layout.x);
    EXPECT_EQ(d.background != nullptr, layout.background != nullptr) << i;
    EXPECT_EQ(d.second != nullptr, layout.second != nullptr) << i;
    if (layout.shade_mask) {
      const InstrumentPicture* p = find_instrument_picture(layout.shade_mask);
      EXPECT_EQ(d.shade_mask.pixels, p->pixels) << i;
      EXPECT_EQ(d.shade_mask.width, p->width) << i;
      // The masks shade around the colour that changes nothing.
      for (int32_t k = 0; k < p->width * p->height; ++k) {
        const uint8_t m = p->pixels[k];
        ASSERT_TRUE(m == 0 || (m > SHADING_MASK_BASE - 8 && m <= SHADING_MASK_BASE)) << p->name;
      }
    }
  }
  EXPECT_EQ(end_mission_yn.pixels, find_instrument_picture("ENDMISS.640")->pixels);
  // The seats' pictures hold only glass and the cockpit's own colours.
  for (const Screen* s : {cockpit.pilots_panoramic_cockpit, cockpit.gunners_panoramic_cockpit}) {
    ASSERT_NE(s, nullptr);
    for (int32_t k = 0; k < PANORAMIC_WIDTH * PANORAMIC_HEIGHT; ++k) {
      const uint8_t c = s->pixels[k];
      ASSERT_TRUE(c == 0 || c >= COCKPIT_FIRST_COLOUR) << k;
    }
  }
  EXPECT_EQ(file(COCKPIT_PALETTE_FILE).size(), 3u * COCKPIT_COLOURS);
}

TEST_F(CockpitData, AnInstrumentPictureOfTheWrongLengthIsFatalNamingIt) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  struct Case {
    const char* name;
    int64_t change;  // bytes added to the right length; -1000000 for no file
  };
  const Case cases[] = {{"CLOCK.640", -1}, {"CLOCK.640", 1}, {"RWR.640", -81},
                        {"WARNING.640", 240}, {"uclup.640", -36}, {"DIGBAR.640", -1000000}};
  for (const Case& c : cases) {
    InstrumentPicture& p = *find_instrument_picture(c.name);
    const std::string name = instrument_picture_file_name(p);
    std::vector<uint8_t> bytes = file(name);
    if (c.change == -1000000) {
      std::remove(tree.in_cwd(std::string("COCKPITS/") + c.name).c_str());
    } else {
      bytes.resize(static_cast<std::size_t>(static_cast<int64_t>(bytes.size()) + c.change), 7);
      write(name, bytes);
    }
    EXPECT_EXIT(
        {
          install_debug_log();
          load_instrument_picture(p);
        },
        ::testing::ExitedWithCode(10), c.name)
        << c.name << " " << c.change;
    write(name, file(name));
  }
  // The right length loads.
  InstrumentPicture& clock = *find_instrument_picture("CLOCK.640");
  load_instrument_picture(clock);
  ASSERT_NE(clock.pixels, nullptr);
  EXPECT_EQ(clock.pixels[0], file("COCKPITS\\CLOCK.640")[0]);
}

uint32_t checksum(const Screen* s) {
  uint32_t h = 2166136261u;
  for (int32_t y = 0; y < s->height; ++y)
    for (int32_t x = 0; x < s->width; ++x) h = (h ^ s->pixels[y * (s->width + s->modulo) + x]) * 16777619u;
  return h;
}

TEST_F(CockpitData, TheSeatsShowTheirCockpitsAtThreeHeadAngles) {
  initialise_cockpits();
  Screen* screen = create_screen(640, 480);
  set_active_screen(screen);
  uint8_t palette[PICTURE_PALETTE_BYTES];
  picture_palette(palette, SCENE);
  struct Case {
    int32_t view;
    BinaryAngle heading;
    const char* name;
    int32_t column;
    uint32_t checksum;
  };
  // The sums change with the builder's art: look at the pictures
  // (VREL_TEST_PICTURES) before taking new ones.
  const Case cases[] = {
      {VIEW_PILOT, 0, "pilot-ahead", 640, 0x70a56da2u},
      {VIEW_PILOT, 0xE0000000u, "pilot-left", 320, 0xcaaac9bfu},
      {VIEW_PILOT, 0x40000000u, "pilot-right", 1280, 0x5044dc59u},
      {VIEW_CO_PILOT, 0, "gunner-ahead", 640, 0x3a2041fau},
      {VIEW_CO_PILOT, 0xC0000000u, "gunner-left", 0, 0x8cea0fd2u},
      {VIEW_CO_PILOT, 0x20000000u, "gunner-right", 960, 0xc65c5879u},
  };
  for (const Case& c : cases) {
    clear_screen(SCENE * 0x01010101u);
    view_mode = c.view;
    set_pilots_view_mode_position(c.heading, 0);
    set_gunners_view_mode_position(c.heading, 0);
    draw_cockpit();
    const int32_t column = c.view == VIEW_PILOT ? cockpit.pilots_panoramic_cockpit_offset
                                                : cockpit.gunners_panoramic_cockpit_offset;
    EXPECT_EQ(column, c.column) << c.name;
    test_support::write_test_picture(test_support::test_picture_name(c.name), screen->pixels, 640,
                                     480, 640 + screen->modulo, palette);
    // Glass shows the scene, the panels hide it, and the bottom rows are all
    // panel.
    int32_t scene = 0;
    for (int32_t k = 0; k < 640 * 480; ++k) scene += screen->pixels[k] == SCENE;
    EXPECT_GT(scene, 640 * 480 / 4) << c.name;
    EXPECT_LT(scene, 640 * 480 * 9 / 10) << c.name;
    for (int32_t x = 0; x < 640; ++x) ASSERT_NE(screen->pixels[479 * 640 + x], SCENE) << c.name;
    EXPECT_EQ(checksum(screen), c.checksum) << c.name << std::hex << " 0x" << checksum(screen);
  }
  destroy_screen(screen);
}

}  // namespace
}  // namespace vrel
