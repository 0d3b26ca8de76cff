// Faders: what reaches the hardware palette from the base palette through
// the fader list, in priority order, and when an update happens at all.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "library/graphics/display.h"
#include "library/graphics/palette.h"
#include "library/os/window_requests.h"

namespace vrel {
namespace {

// Stands in for the hardware: keeps every palette handed to request 5.
std::vector<std::vector<uint8_t>> loads;

// Performs the request on the spot: p[0] holds the address of the colours, p[1] the first entry
// and p[2] the number of entries. Entries outside that range are recorded as zero, not as what an
// earlier load left there.
intptr_t capture_palette_load(int32_t, intptr_t param) {
  const auto& block = *reinterpret_cast<const DisplayRequestBlock*>(param);
  std::vector<uint8_t> palette(768, 0);
  // Three bytes an entry and no clamping here: p[1] + p[2] must not exceed 256, or the copy runs
  // past the 768 bytes.
  std::memcpy(palette.data() + block.p[1] * 3, reinterpret_cast<const uint8_t*>(block.p[0]),
              static_cast<std::size_t>(block.p[2]) * 3);
  loads.push_back(palette);
  return 0;
}

struct Rgb {
  int r, g, b;
  bool operator==(const Rgb&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Rgb& c) {
  return out << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

class Faders : public ::testing::Test {
 protected:
  void SetUp() override {
    loads.clear();
    // The handler has to be in place before the base palette is set below, since that call asks
    // for an update at once.
    set_window_request_handler(WindowRequest::SET_PALETTE, capture_palette_load);
    // Entry i of the base palette: (i, 255 - i, 128).
    uint8_t base[768];
    for (int i = 0; i < 256; ++i) {
      base[i * 3] = static_cast<uint8_t>(i);
      base[i * 3 + 1] = static_cast<uint8_t>(255 - i);
      base[i * 3 + 2] = 128;
    }
    set_palette_colours(base, 0, 256, 1);
  }
  // Tests may leave faders behind. The loop relies on destroy_fader taking the head off the list,
  // or it would never end.
  void TearDown() override {
    while (fader_list) destroy_fader(fader_list);
  }

  // Reads the newest load, so at least one must have happened since SetUp cleared the list; back()
  // on an empty vector is undefined.
  static Rgb loaded(int index) {
    const std::vector<uint8_t>& p = loads.back();
    return {p[index * 3], p[index * 3 + 1], p[index * 3 + 2]};
  }
  static Rgb base(int index) { return {index, 255 - index, 128}; }
};

TEST_F(Faders, AFadeTowardsAColourFollowsItsLevel) {
  struct Case {
    int32_t level;
    int index;
    int r, g, b;  // the target
    Rgb expected;
  };
  // With 0x40000000 as half, 0x20000000 is a quarter: entry 200 is (200, 55, 128) and loses 50,
  // 13.75 and 32 on its way to black, giving (150, 41, 96) with the fraction dropped. Zero and
  // negative levels leave the base colour.
  const Case cases[] = {
      {FADER_LEVEL_FULL, 0, 0, 0, 0, {0, 0, 0}},
      {FADER_LEVEL_FULL, 77, 0, 0, 0, {0, 0, 0}},
      {FADER_LEVEL_FULL, 77, 10, 20, 30, {10, 20, 30}},
      {FADER_LEVEL_FULL, 0, 255, 255, 255, {255, 255, 255}},
      {0, 77, 0, 0, 0, {77, 178, 128}},
      {-5, 77, 0, 0, 0, {77, 178, 128}},
      // Half way: 0 towards 255 and 255 towards 0 both give 127.
      {0x40000000, 0, 255, 0, 0, {127, 127, 64}},
      {0x40000000, 255, 0, 255, 128, {127, 127, 128}},
      {0x20000000, 200, 0, 0, 0, {150, 41, 96}},
  };
  for (const Case& c : cases) {
    Fader* fader = create_fader(FADER_TOWARDS_COLOUR, 0, 0, 256, c.level, c.r, c.g, c.b);
    EXPECT_EQ(loaded(c.index), c.expected) << "level " << c.level << " entry " << c.index;
    destroy_fader(fader);
  }
  // Destroying a fader reloads the palette: with the last quarter fade still in force, red would
  // be 57 here, not 77.
  EXPECT_EQ(loaded(77), base(77));
}

TEST_F(Faders, OnlyTheFadersRangeChanges) {
  create_fader(FADER_TOWARDS_COLOUR, 0, 10, 5, FADER_LEVEL_FULL, 1, 2, 3);
  EXPECT_EQ(loaded(9), base(9));
  EXPECT_EQ(loaded(10), (Rgb{1, 2, 3}));
  EXPECT_EQ(loaded(14), (Rgb{1, 2, 3}));
  EXPECT_EQ(loaded(15), base(15));
}

TEST_F(Faders, HigherPrioritiesWorkOnWhatLowerOnesLeft) {
  // Created out of order: the list keeps them by priority, later equals last.
  Fader* grey = create_fader(FADER_MONOCHROME, 1, 0, 256, 1, 1, 1, 1);
  Fader* to_white = create_fader(FADER_TOWARDS_COLOUR, 0, 0, 256, 0x40000000, 255, 255, 255);
  Fader* to_black = create_fader(FADER_TOWARDS_COLOUR, 1, 0, 256, FADER_LEVEL_FULL, 0, 0, 0);
  // The links are checked as well as the colours, because entry 100 cannot tell which of grey and
  // white ran first: its grey of 136 taken half way to white is also 195.
  ASSERT_EQ(fader_list, to_white);
  ASSERT_EQ(to_white->next, grey);
  ASSERT_EQ(grey->next, to_black);
  EXPECT_EQ(loaded(100), (Rgb{0, 0, 0}));
  // Without the last one: entry 100 goes half way to white, (177, 205, 191),
  // whose grey is 0.30 x 177 + 0.59 x 205 + 0.11 x 191 = 195.
  destroy_fader(to_black);
  EXPECT_EQ(loaded(100), (Rgb{195, 195, 195}));
}

TEST_F(Faders, AGreyFaderSendsTheGreyToItsChosenChannelsAtAnyLevel) {
  struct Case {
    int32_t level;
    int r, g, b;
    Rgb expected;  // entry 100 (100, 155, 128): grey 136
  };
  // A 7 chooses a channel just as a 1 does, and a channel not chosen goes to 0 instead of keeping
  // its base value. For entry 100, 30 + 91.45 + 14.08 = 135.53, rounded to 136.
  const Case cases[] = {
      {1, 1, 0, 0, {136, 0, 0}},
      {FADER_LEVEL_FULL, 1, 0, 0, {136, 0, 0}},
      {FADER_LEVEL_FULL, 0, 7, 1, {0, 136, 136}},
      {0, 1, 1, 1, {100, 155, 128}},  // off
  };
  for (const Case& c : cases) {
    Fader* fader = create_fader(FADER_MONOCHROME, 0, 0, 256, c.level, c.r, c.g, c.b);
    EXPECT_EQ(loaded(100), c.expected) << "level " << c.level;
    destroy_fader(fader);
  }
  // A range of one entry at the very end of the palette: 76.5 + 0 + 14.08 = 90.58, rounded to 91.
  Fader* last_entry = create_fader(FADER_MONOCHROME, 0, 255, 1, 1, 1, 1, 1);
  EXPECT_EQ(loaded(255), (Rgb{91, 91, 91}));  // (255, 0, 128)
  destroy_fader(last_entry);
}

TEST_F(Faders, UpdatesHappenOnlyWhenSomethingChanged) {
  Fader* fader = create_fader(FADER_TOWARDS_COLOUR, 0, 0, 256, 0x10000000, 0, 0, 0);
  const std::size_t after_create = loads.size();
  set_fader_level(fader, 0x10000000, 1);
  EXPECT_EQ(palette_modified, 0);
  set_fader_rgb(fader, 0, 0, 0, 1);
  set_fader_rgb(fader, 0x100, 0x200, 0x300, 1);  // taken as bytes: unchanged
  update_palette_registers();
  EXPECT_EQ(loads.size(), after_create);

  // Deferred: marked now, loaded at the next update.
  set_fader_level(fader, FADER_LEVEL_FULL, 0);
  EXPECT_EQ(palette_modified, 1);
  EXPECT_EQ(loads.size(), after_create);
  update_palette_registers();
  EXPECT_EQ(loaded(40), (Rgb{0, 0, 0}));
  set_fader_rgb(fader, 9, 8, 7, 1);
  EXPECT_EQ(fader->r, 9 << 16);
  EXPECT_EQ(loaded(40), (Rgb{9, 8, 7}));
}

TEST_F(Faders, ClearingAndRestoringKeepLevelsWithoutAnUpdate) {
  Fader* fader = create_fader(FADER_TOWARDS_COLOUR, 0, 0, 256, FADER_LEVEL_FULL, 0, 0, 0);
  const std::size_t before = loads.size();
  clear_all_faders();
  EXPECT_EQ(fader->level, 0);
  EXPECT_EQ(palette_modified, 0);
  palette_modified = 1;  // something else triggers the next update
  update_palette_registers();
  EXPECT_EQ(loaded(33), base(33));
  restore_all_faders();
  EXPECT_EQ(fader->level, FADER_LEVEL_FULL);
  // The one extra load is the update forced by hand above; neither clearing nor restoring made
  // one.
  EXPECT_EQ(loads.size(), before + 1);
}

TEST_F(Faders, BasePaletteChangesAreDeferredUnlessAskedFor) {
  const uint8_t colour[3] = {1, 2, 3};
  const std::size_t before = loads.size();
  set_palette_colours(colour, 5, 1, 0);
  EXPECT_EQ(loads.size(), before);
  update_palette_registers();
  EXPECT_EQ(loaded(5), (Rgb{1, 2, 3}));
  // Ranges past the last entry stop there.
  const uint8_t many[9] = {7, 7, 7, 8, 8, 8, 9, 9, 9};
  // Entry 254 takes the sevens and 255 the eights; the nines would belong to entry 256, which does
  // not exist.
  set_palette_colours(many, 254, 3, 1);
  EXPECT_EQ(loaded(255), (Rgb{8, 8, 8}));
}

}  // namespace
}  // namespace vrel
