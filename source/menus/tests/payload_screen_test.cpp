// The payload panel over the sample pictures: which pairs each weapon fits,
// what each choice loads and shows, the information texts, the removers.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "library/graphics/palette.h"
#include "library/graphics/picture.h"
#include "library/system/files.h"
#include "library/system/input.h"
#include "library/system/memory.h"
#include "library/testkit/test_support.h"
#include "library/testkit/test_theatre.h"
#include "library/ui/ui_object.h"
#include "library/ui/ui_repaint.h"
#include "source/menus/map_screen.h"
#include "source/menus/menu_screens.h"
#include "source/menus/payload_screen.h"
#include "source/menus/tests/menu_test_support.h"
#include "source/weapons/player_weapons.h"
#include "tools/data_builder/data_3d.h"
#include "tools/data_builder/data_builder.h"

namespace vrel {
namespace {

class Payload : public ::testing::Test {
 protected:
  void SetUp() override {
    menu_test::build_menus_over_samples(tree_);
    // The stations are globals and keep their load between tests; type 0 is an empty station.
    for (WeaponStation& station : vrel_weapons.stations) station.type = 0;
  }
  test_support::TemporaryTree tree_;
};

// Codes come in station order: 0 and 1 are the inner pair, 2 and 3 the outer, and 4 to 7 the
// wingtips.
std::vector<int32_t> pylons() {
  std::vector<int32_t> codes;
  for (int32_t s = 0; s < VREL_PYLONS; ++s) codes.push_back(vrel_weapons.stations[s].type);
  return codes;
}

// The station pictures shown, by object name.
std::set<std::string> shown() {
  // A set, so the checks do not depend on the order in which the panel keeps its objects.
  std::set<std::string> names;
  for (const UiObject* o : payload_panel.station_objects)
    if (o && get_object_displayable(o)) names.insert(o->name);
  return names;
}

// nth goes down only on a child whose name matches, because the name is tested first. So 1 means
// the second child of that name, and null comes back when there are too few.
UiObject* child_named(const char* name, int32_t nth = 0) {
  for (UiObject* c = payload_panel.map_payload_box->first_child; c; c = c->next_sibling)
    if (std::string(c->name) == name && nth-- == 0) return c;
  return nullptr;
}

TEST_F(Payload, EachWeaponLoadsOnThePairsItsMenuOffersAndShowsItsPictures) {
  // pylons lists the stations in order: an inner or outer load fills two of them, a wingtip load
  // all four tips.
  struct Case {
    int32_t row, pair;
    std::vector<int32_t> pylons;
    std::set<std::string> pictures;
  } const cases[] = {
      {0, PYLON_INNER, {17, 17, 0, 0, 0, 0, 0, 0}, {"57mm inner left", "57mm inner right"}},
      {1, PYLON_INNER, {16, 16, 0, 0, 0, 0, 0, 0}, {"80mm inner left", "80mm inner right"}},
      {1, PYLON_OUTER, {0, 0, 16, 16, 0, 0, 0, 0}, {"80mm outer left", "80mm outer right"}},
      {2, PYLON_OUTER, {0, 0, 9, 9, 0, 0, 0, 0}, {"R60 outer left", "R60 outer right"}},
      {3, PYLON_OUTER, {0, 0, 18, 18, 0, 0, 0, 0}, {"spiral wingtip left", "spiral outer right"}},
      {3, PYLON_WINGTIP, {0, 0, 0, 0, 18, 18, 18, 18}, {"spiral wingtip left", "spiral wingtip right"}},
      {4, PYLON_INNER, {11, 11, 0, 0, 0, 0, 0, 0}, {"kmgu inner left", "kmgu inner right"}},
      {5, PYLON_INNER, {10, 10, 0, 0, 0, 0, 0, 0}, {"cannon inner left", "cannon inner right"}},
      {6, PYLON_INNER, {13, 13, 0, 0, 0, 0, 0, 0}, {"fab250 inner left", "fab250 inner right"}},
      {6, PYLON_OUTER, {0, 0, 13, 13, 0, 0, 0, 0}, {"fab250 outer left", "fab250 outer right"}},
      {7, PYLON_INNER, {12, 12, 0, 0, 0, 0, 0, 0}, {"fab500 inner left", "fab500 inner right"}},
      {8, PYLON_INNER, {14, 14, 0, 0, 0, 0, 0, 0}, {"ofab250 inner left", "ofab250 inner right"}},
      {8, PYLON_OUTER, {0, 0, 14, 14, 0, 0, 0, 0}, {"ofab250 outer left", "ofab250 outer right"}},
      {9, PYLON_INNER, {15, 15, 0, 0, 0, 0, 0, 0}, {"fae500 inner left", "fae500 inner right"}},
  };
  // Counts every weapon and pair the catalogue allows, 14 at present. A fit added there without a
  // row in the table makes the totals differ.
  int32_t offered = 0;
  for (int32_t row = 0; row < PAYLOAD_CATALOGUE_ROWS; ++row)
    for (int32_t pair = PYLON_INNER; pair <= PYLON_WINGTIP; ++pair) offered += does_payload_fit(payload_catalogue[row].code, pair);
  EXPECT_EQ(offered, static_cast<int32_t>(std::size(cases))) << "every offered pair has its case";
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(payload_catalogue[c.row].info_text) + " on pair " + std::to_string(c.pair));
    // Emptied before each case, or the load of the one before would remain on the other pairs and
    // spoil both comparisons.
    for (WeaponStation& station : vrel_weapons.stations) station.type = 0;
    EXPECT_TRUE(does_payload_fit(payload_catalogue[c.row].code, c.pair));
    choose_payload_pair(c.row, c.pair);
    EXPECT_EQ(pylons(), c.pylons);
    EXPECT_EQ(shown(), c.pictures);
    // The pairs start at stations 0, 2 and 4. For the wingtips, pair 2, this is the first of the
    // four tips.
    const int32_t first_station = c.pair * 2;
    EXPECT_GT(get_payload_rounds(payload_catalogue[c.row].code, first_station), 0);
  }
  // A new load on a pair replaces the old on both its stations; the other
  // pairs keep theirs.
  choose_payload_pair(1, PYLON_INNER);
  // Row 1 put code 16 on the inner pair; row 7 must turn both stations to 12 and leave no 16
  // behind.
  choose_payload_pair(7, PYLON_INNER);
  EXPECT_EQ(pylons(), (std::vector<int32_t>{12, 12, 0, 0, 0, 0, 0, 0}));
  choose_payload_pair(3, PYLON_WINGTIP);
  choose_payload_pair(2, PYLON_OUTER);
  EXPECT_EQ(pylons(), (std::vector<int32_t>{12, 12, 9, 9, 18, 18, 18, 18}));
  // Three loaded pairs with a left and a right picture each.
  EXPECT_EQ(shown().size(), 6u);
}

// Looks through the whole tree, each child before what lies below it, and stops at the first
// match. The parent itself is not tested. child_named sees only the panel's direct children, which
// does not do for a tool deeper in the map screen.
UiObject* find_named(UiObject* parent, const std::string& name) {
  for (UiObject* c = parent->first_child; c; c = c->next_sibling) {
    if (name == c->name) return c;
    if (UiObject* below = find_named(c, name)) return below;
  }
  return nullptr;
}

// The map's Pay tool brings the panel up with the mission's load pictured.
TEST_F(Payload, ThePayToolShowsThePanelWithTheLoadPictured) {
  UiObject* pay = find_named(map_screen, "Map Payload");
  ASSERT_NE(pay, nullptr);
  EXPECT_EQ(get_object_displayable(payload_panel.map_payload_box), 0);
  // Written straight into the stations and not through choose_payload_pair, so the pictures
  // checked below can only come from opening the panel.
  vrel_weapons.stations[0].type = vrel_weapons.stations[1].type = 16;
  InputEvent press{EVENT_ACTION, 0, 0, 0, 0};
  notify_map_tool(pay, &press);
  EXPECT_EQ(get_object_displayable(payload_panel.map_payload_box), 1);
  EXPECT_EQ(shown(), (std::set<std::string>{"80mm inner left", "80mm inner right"}));
  EXPECT_STREQ(get_payload_info_text(), "Select Weapon");
}

// The panel's picture sets the low colours to the menus'; the map about it
// is drawn in the engine's, and has them back once the panel is closed.
TEST_F(Payload, ClosingThePanelGivesTheMapItsColoursBack) {
  // The map can only be drawn in the engine's colours when the palette and theatre files are
  // there, so they are written before the screen is pushed.
  std::vector<data_builder::DataFile> files;
  data_builder::add_3d_palette_files(files);
  menu_test::write_data_files(tree_, files);
  test_support::write_test_theatre(tree_.cwd(), "vurav.wz", {});
  push_screen_dark(map_screen);
  while (repaint_head) update_screen();
  // The colours the picture's part of the palette covers.
  const auto low_colours = [] { return std::vector<uint8_t>(original_rgb_values, original_rgb_values + 192 * 3); };
  // Taken once nothing is left to repaint, so it is the finished map's palette: 192 colours of
  // three bytes, 576 bytes in all.
  const std::vector<uint8_t> map_colours = low_colours();
  InputEvent press{EVENT_ACTION, 0, 0, 0, 0};
  notify_map_tool(find_named(map_screen, "Map Payload"), &press);
  while (repaint_head) update_screen();
  // If the panel did not change the colours, the last comparison would hold without anything
  // having been given back, so the test stops here.
  ASSERT_NE(low_colours(), map_colours) << "the panel's picture brings its own colours";
  // Hiding the box is all it takes: the colours are compared at once, with no repaint in between.
  set_object_displayable(payload_panel.map_payload_box, 0);
  EXPECT_EQ(low_colours(), map_colours);
  pop_screen_dark();
}

// A press on a weapon opens the menu of its pairs; its choice loads them.
TEST_F(Payload, AWeaponsMenuOffersItsPairsAndItsChoiceLoadsThem) {
  UiObject* spiral = child_named("9M114 spiral tube select");
  ASSERT_NE(spiral, nullptr);
  InputEvent press{EVENT_ACTION, 0, 100, 300, 0};
  spiral->callback(spiral, &press);
  // The menu is hung on the map screen and not on the panel. The loop runs to the end, so the last
  // menu among the children is the one taken.
  UiObject* menu = nullptr;
  for (UiObject* c = map_screen->first_child; c; c = c->next_sibling)
    if (c->kind == UI_MENU) menu = c;
  ASSERT_NE(menu, nullptr);
  EXPECT_STREQ(menu->name, "spiral tube menu");
  std::set<std::string> items;
  for (UiObject* c = menu->first_child; c; c = c->next_sibling)
    if (c->kind == UI_MENU_TEXT) items.insert(get_object_text(c));
  EXPECT_EQ(items, (std::set<std::string>{"Outer Pylon", "Wingtip Pylon"}));
  // The second field carries the pair chosen. The menu passes it on, and a wingtip choice loads
  // four stations with one press.
  InputEvent choice{EVENT_ACTION, PYLON_WINGTIP, 100, 300, 0};
  notify(menu, &choice);
  EXPECT_EQ(pylons(), (std::vector<int32_t>{0, 0, 0, 0, 18, 18, 18, 18}));
}

TEST_F(Payload, APairAWeaponDoesNotFitIsFatal) {
  for (int32_t row = 0; row < PAYLOAD_CATALOGUE_ROWS; ++row)
    for (int32_t pair = PYLON_INNER; pair <= PYLON_WINGTIP; ++pair) {
      // A pair that the weapon does not fit has its own message here, and null means there is none
      // to expect.
      const char* report = payload_catalogue[row].fit_reports[pair];
      if (!report) continue;
      // EXPECT_EXIT runs the call in a child process, so the fatal exit does not end the test run,
      // and the stations here stay as they were.
      EXPECT_EXIT(choose_payload_pair(row, pair), ::testing::ExitedWithCode(255), report) << row << "/" << pair;
    }
  // 3 and -1 lie just outside the pairs 0 to 2, one on each side.
  EXPECT_EXIT(choose_payload_pair(0, 3), ::testing::ExitedWithCode(255), "That pylon doesn't exist");
  EXPECT_EXIT(choose_payload_pair(0, -1), ::testing::ExitedWithCode(255), "That pylon doesn't exist");
}

TEST_F(Payload, TheInformationTextNamesWhatThePointerIsOver) {
  // Code 0 is nothing loaded; the weapons run from 9 to 18 without a gap.
  struct Case {
    int32_t code;
    const char* text;
  } const cases[] = {
      {0, "Select Weapon"},
      {9, "R60 (AA8-Aphid) Missile AAM"},
      {10, "UBK-23/250 twin cannon pod"},
      {11, "KMGU-2 area denial bomb"},
      {12, "FAB500 general purpose bomb"},
      {13, "FAB250 general purpose bomb"},
      {14, "OFAB250 blast fragmentation bomb"},
      {15, "FAE500 fuel - air bomb"},
      {16, "UB-32A-24 80mm rockets"},
      {17, "B8V20 57mm rockets"},
      {18, "9M114 Shturm (AT6 - Spiral) AGM"},
  };
  for (const Case& c : cases) {
    update_weapons_text(c.code);
    EXPECT_STREQ(get_payload_info_text(), c.text) << c.code;
    EXPECT_TRUE(is_payload_screen_code(c.code));
  }
  // 8 and 19 are the nearest codes on either side of the weapons. The others lie further out, with
  // a negative one among them.
  for (int32_t code : {1, 7, 8, 19, 20, -1}) EXPECT_FALSE(is_payload_screen_code(code)) << code;
  EXPECT_EXIT(update_weapons_text(7), ::testing::ExitedWithCode(255), "unknown weapon type on vrel pylons");

  // Over a catalogue area its own text (the dispenser's differs from the
  // loaded pair's), off it "Select Weapon".
  InputEvent enters{EVENT_POINTER_ENTERS, 0, 0, 0, 0}, leaves{EVENT_POINTER_LEAVES, 0, 0, 0, 0};
  // Two areas carry this name; the 1 picks the second.
  UiObject* kmgu = child_named("KMGU pod select", 1);
  ASSERT_NE(kmgu, nullptr);
  notify(kmgu, &enters);
  EXPECT_STREQ(get_payload_info_text(), "KMGU-2 Mine dispenser");
  notify(kmgu, &leaves);
  EXPECT_STREQ(get_payload_info_text(), "Select Weapon");

  // Over a remover, the pair's load; removed while the pointer is there,
  // "Select Weapon". The wingtip remover empties all four tip stations.
  choose_payload_pair(3, PYLON_WINGTIP);
  // The cannon is there to show that the wingtip remover leaves the inner pair alone.
  choose_payload_pair(5, PYLON_INNER);
  // The remover is found by its handler, so the test does not rely on its name.
  UiObject* wingtip = nullptr;
  for (UiObject* c = payload_panel.map_payload_box->first_child; c; c = c->next_sibling)
    if (c->callback == notify_remove_wingtip_weapon) wingtip = c;
  ASSERT_NE(wingtip, nullptr);
  notify(wingtip, &enters);
  EXPECT_STREQ(get_payload_info_text(), "9M114 Shturm (AT6 - Spiral) AGM");
  InputEvent press{EVENT_ACTION, 0, 0, 0, 0};
  // The pointer does not leave in between, so the press itself has to change the text, or it would
  // go on naming a weapon that is gone.
  notify(wingtip, &press);
  EXPECT_EQ(pylons(), (std::vector<int32_t>{10, 10, 0, 0, 0, 0, 0, 0}));
  EXPECT_STREQ(get_payload_info_text(), "Select Weapon");
  EXPECT_EQ(shown(), (std::set<std::string>{"cannon inner left", "cannon inner right"}));
}

// The station pictures fill their one area exactly, each at its size.
TEST_F(Payload, EveryStationPictureIsBuiltAtItsSize) {
  // Adds up one byte for each pixel. The sum must equal the size of the shared area exactly, so a
  // picture whose size changes needs STATION_PICTURE_BYTES changed with it.
  int32_t bytes = 0;
  for (const StationPicture& p : station_pictures) {
    SCOPED_TRACE(p.file);
    bytes += p.width * p.height;
    std::size_t size = 0;
    auto* file = static_cast<uint8_t*>(VREL_LOAD_VARIABLE_LENGTH_FILE(p.file, &size));
    ASSERT_NE(file, nullptr);
    // Left null for read_picture to allocate; the buffer and the file are both freed at the end of
    // each turn.
    uint8_t* pixels = nullptr;
    int32_t width = 0, height = 0;
    EXPECT_EQ(read_picture(file, size, &pixels, 0, 0, 0, nullptr, &width, &height), PICTURE_OK);
    EXPECT_EQ(width, p.width);
    EXPECT_EQ(height, p.height);
    // Counts the pixels that are not colour 0. A 64 by 32 picture, 2048 pixels, would need from
    // 257 to 2047 of them. After a failed read pixels is null, so the loop is skipped and the
    // count of 0 fails the check.
    int32_t ink = 0;
    for (int32_t i = 0; pixels && i < width * height; ++i) ink += pixels[i] != 0;
    EXPECT_GT(ink, width * height / 8) << "a load to see";
    EXPECT_LT(ink, width * height) << "colour 0 around it";
    VREL_FREE(pixels);
    VREL_FREE(file);
  }
  EXPECT_EQ(bytes, STATION_PICTURE_BYTES);
  EXPECT_TRUE(file_exists("menuscrn\\payload.lbm"));
}

}  // namespace
}  // namespace vrel
