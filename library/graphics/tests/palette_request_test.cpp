// The hardware palette requests: 8-bit and 6-bit ranges, run lists and
// reading back, as the display's palette object holds them.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "library/graphics/display.h"
#include "library/graphics/palette.h"
#include "library/graphics/tests/display_test_support.h"

namespace vrel {
namespace {

using test_support::start_test_display;

class PaletteRequests : public ::testing::Test {
 protected:
  // A failed ASSERT here makes googletest skip the test body, so no request reaches a display that
  // did not start.
  void SetUp() override {
    ASSERT_TRUE(start_test_display());
    ASSERT_EQ(initialise_graphics_library(0, VIDEO_MODE_640_480), 1);
  }

  // The buffer starts as 0xEE, so entries that get_palette_registers leaves unwritten do not pass
  // for black.
  static std::vector<uint8_t> hardware(int32_t first, int32_t count) {
    std::vector<uint8_t> rgb(static_cast<std::size_t>(count) * 3, 0xEE);
    get_palette_registers(rgb.data(), first, count);
    return rgb;
  }
};

TEST_F(PaletteRequests, RangesOfEightAndSixBitComponentsReadBackAsEightBits) {
  const uint8_t eight[6] = {1, 2, 3, 250, 251, 252};
  set_windows_palette_registers(eight, 10, 2);
  EXPECT_EQ(hardware(10, 2), std::vector<uint8_t>(eight, eight + 6));
  const uint8_t six[6] = {63, 0, 32, 1, 2, 3};
  // Six-bit components are multiplied by 4 on the way in: 63 becomes 252 and 32 becomes 128.
  // Entries 254 and 255 also test the very end of the palette.
  quick_set_palette_registers(six, 254, 2);
  EXPECT_EQ(hardware(254, 2), (std::vector<uint8_t>{252, 0, 128, 4, 8, 12}));
  // Entries outside the request keep their colours.
  EXPECT_EQ(hardware(9, 1), (std::vector<uint8_t>{0, 0, 0}));
}

TEST_F(PaletteRequests, RangesReachingPastTheLastEntryStopAtIt) {
  std::vector<uint8_t> white(20 * 3, 255);
  // Entries 250 to 269 are asked for, and 250 to 255 are set.
  set_windows_palette_registers(white.data(), 250, 20);
  EXPECT_EQ(hardware(250, 6), std::vector<uint8_t>(18, 255));
  std::vector<uint8_t> back(6 * 3, 0);
  // Three entries exist from 253 on, so 9 bytes are filled and the other 9 keep the zeros they
  // started with.
  get_palette_registers(back.data(), 253, 6);
  EXPECT_EQ(back, (std::vector<uint8_t>{255, 255, 255, 255, 255, 255, 255, 255, 255, 0, 0, 0,
                                        0, 0, 0, 0, 0, 0}));
}

// A list is a run count, then for each run its first entry, its number of entries and their
// six-bit triples. The first case sets entry 3 to (4, 8, 12), then 200 to (40, 80, 120) and 201 to
// (160, 200, 240).
TEST_F(PaletteRequests, RunListsSetTheirRunsAndReturnTheByteAfterTheList) {
  struct Case {
    const char* name;
    std::vector<uint8_t> list;
    std::vector<std::array<int, 4>> entries;  // index, r, g, b expected afterwards
  };
  const Case cases[] = {
      {"two runs", {2, 3, 1, 1, 2, 3, 200, 2, 10, 20, 30, 40, 50, 60},
       {{{3, 4, 8, 12}}, {{200, 40, 80, 120}}, {{201, 160, 200, 240}}, {{4, 0, 0, 0}}}},
      {"a run of no entries", {1, 7, 0}, {{{7, 0, 0, 0}}}},
      {"no runs", {0}, {{{0, 0, 0, 0}}}},
      {"a run past the last entry", {1, 255, 2, 63, 63, 63, 1, 1, 1}, {{{255, 252, 252, 252}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> black(768, 0);
    // Back to black, so colours set by an earlier case cannot satisfy this one.
    set_windows_palette_registers(black.data(), 0, 256);
    std::vector<uint8_t> list = c.list;
    list.push_back(0xAB);  // the byte after the list
    const uint8_t* after = quick_set_palette_registers_using_run_list(list.data());
    // The result must count bytes that set nothing: in the last case the triple for entry 256 is
    // dropped but still stepped over.
    EXPECT_EQ(after, list.data() + c.list.size());
    for (const auto& e : c.entries)
      EXPECT_EQ(hardware(e[0], 1), (std::vector<uint8_t>{static_cast<uint8_t>(e[1]),
                                                         static_cast<uint8_t>(e[2]),
                                                         static_cast<uint8_t>(e[3])}))
          << "entry " << e[0];
  }
}

TEST_F(PaletteRequests, APaletteChangeIsShownWithoutACopy) {
  capture_presented_frames(true);
  present_display();
  PresentedFrame before;
  ASSERT_TRUE(read_presented_frame(&before));
  EXPECT_EQ(before.argb[0], 0xFF000000u);
  const uint8_t blue[3] = {0, 0, 255};
  // Only palette entry 0 changes between the two presents. Pixel 0 keeps its value 0, yet its
  // shown colour goes from black to blue, and the present still counts as one.
  set_windows_palette_registers(blue, 0, 1);
  present_display();
  PresentedFrame after;
  ASSERT_TRUE(read_presented_frame(&after));
  EXPECT_EQ(after.argb[0], 0xFF0000FFu);
  EXPECT_EQ(after.presents, before.presents + 1);
  EXPECT_EQ(after.pixels[0], 0);
}

TEST_F(PaletteRequests, TheBasePaletteIsReadFromTheHardware) {
  const uint8_t colours[6] = {9, 8, 7, 6, 5, 4};
  set_windows_palette_registers(colours, 100, 2);
  initialise_palette();
  // Entry 100 starts at byte 300, three bytes to an entry.
  EXPECT_EQ(std::vector<uint8_t>(original_rgb_values + 300, original_rgb_values + 306),
            std::vector<uint8_t>(colours, colours + 6));
}

}  // namespace
}  // namespace vrel
