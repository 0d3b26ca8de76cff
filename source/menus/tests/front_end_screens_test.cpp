// The front end's screens as the start-up builds them over the sample
// pictures: every screen with its picture, Exit and GoTo, every picture at
// its object's size, the GoTo menu of each screen and where its items lead,
// the main road's first steps, the menu fonts and the cut-scene choice.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "library/debug/debug_log.h"
#include "library/graphics/fonts.h"
#include "library/graphics/picture.h"
#include "library/graphics/screen.h"
#include "library/maths/random.h"
#include "library/system/files.h"
#include "library/system/input.h"
#include "library/system/memory.h"
#include "library/testkit/test_support.h"
#include "library/testkit/test_theatre.h"
#include "library/ui/ui_object.h"
#include "library/ui/ui_repaint.h"
#include "library/ui/ui_widgets.h"
#include "source/menus/front_end.h"
#include "source/menus/game_flow.h"
#include "source/menus/goto_menu.h"
#include "source/menus/map_screen.h"
#include "source/menus/menu_fonts.h"
#include "source/menus/menu_screens.h"
#include "source/menus/modem_screen.h"
#include "source/menus/tests/menu_test_support.h"
#include "tools/data_builder/data_3d.h"
#include "tools/data_builder/data_builder.h"

namespace vrel {
namespace {

using test_support::TemporaryTree;

// The sample fonts, menu pictures and cut-scenes in the current directory,
// over a small theatre for the screens that show the 3D world.
void write_front_end_files(const TemporaryTree& tree) {
  test_support::write_test_theatre(tree.cwd(), "vurav.wz");
  std::vector<data_builder::DataFile> files;
  data_builder::add_toolkit_files(files);
  data_builder::add_menu_screen_files(files);
  data_builder::add_3d_object_files(files);
  // The map screen takes the engine's colours when it is shown.
  data_builder::add_3d_palette_files(files);
  menu_test::write_data_files(tree, files);
}

class FrontEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    write_front_end_files(tree_);
    menu_test::use_menu_display();
    create_menu_objects();
  }
  TemporaryTree tree_;
};

UiObject* child_named(const UiObject* parent, const std::string& name) {
  for (UiObject* c = parent->first_child; c; c = c->next_sibling)
    if (name == c->name) return c;
  return nullptr;
}

UiObject* goto_button_of(const UiObject* screen) {
  for (int i = 0; i < MAX_OPTIONS_BUTTONS && options_buttons[i]; ++i)
    if (options_buttons[i]->parent == screen) return options_buttons[i];
  return nullptr;
}

UiObject* top_screen() { return screen_stack_pointer ? screen_stack[screen_stack_pointer - 1] : nullptr; }

InputEvent action(int32_t z = 0) { return InputEvent{EVENT_ACTION, z, 0, 0, 0}; }

// Opens the screen's GoTo menu and chooses the item; the menu is left to go.
void choose_goto(UiObject* screen, int32_t value) {
  UiObject* button = goto_button_of(screen);
  ASSERT_NE(button, nullptr) << screen->name;
  InputEvent press = action();
  notify_options_button(button, &press);
  UiObject* menu = child_named(screen, "Menu");
  ASSERT_NE(menu, nullptr);
  InputEvent choice = action(value);
  notify_options_button_choice(menu, &choice);
  destroy_object(menu);
}

struct ScreenRow {
  UiObject* const* screen;
  const char* name;
  const char* picture;  // null: no picture
  bool has_exit;
  bool has_goto;
};

// Every 640 by 480 screen (the manual has a display of its own).
std::vector<ScreenRow> screen_table() {
  return {
      {&exit_screen, "Exit Screen", "menuscrn\\exit.lbm", false, false},
      {&main_screen, "Main Screen", "menuscrn\\main.lbm", true, true},
      {&top_ten_screen, "Top Ten Screen", "menuscrn\\topten.lbm", true, false},
      {&world_screen, "Game Screen", "menuscrn\\world.lbm", true, true},
      {&flight_screen, "Flight Screen", "menuscrn\\flight.lbm", true, true},
      {&mission_select_screen, "Missions Select Screen", "menuscrn\\afghan.lbm", true, true},
      {&map_screen, "Map Screen", nullptr, true, true},  // drawn by its layers
      {&situation_screen, "Situation Screen", "menuscrn\\c_afghan.lbm", true, true},
      {&preferences_screen, "Preferences Screen", "menuscrn\\prefswin.lbm", true, true},
      {&log_screen, "Log Screen", "menuscrn\\log.lbm", true, true},
      {&promotion_screen, "Promo Screen", "menuscrn\\prm_lt.lbm", true, false},
      {&medal_1_screen, "Medal 1 Screen", "menuscrn\\med_red.lbm", true, false},
      {&medal_2_screen, "Medal 2 Screen", "menuscrn\\med_leni.lbm", true, false},
      {&medal_3_screen, "Medal 3 Screen", "menuscrn\\med_gold.lbm", true, false},
      {&network_screen, "Preferences Screen", "menuscrn\\network.lbm", true, true},
      {&modem_screen, "Preferences Screen", "menuscrn\\2p_1.lbm", true, true},
      {&vehicle_recognition_screen, "Vehicle Recognition Screen", "menuscrn\\v_recon.lbm", true, false},
  };
}

// Walks the objects under `o`, the object first.
template <typename F>
void walk(UiObject* o, F&& f) {
  f(o);
  for (UiObject* c = o->first_child; c; c = c->next_sibling) walk(c, f);
}

// The recognition viewer leaves the colours below its part of the palette
// to the 3D world it shows: its picture and its buttons' faces are drawn in
// that part alone, or they would show in the models' colours.
TEST_F(FrontEnd, TheRecognitionScreensPicturesKeepToTheirPartOfThePalette) {
  ASSERT_NE(vehicle_recognition_screen, nullptr);
  int32_t first = 0, count = 0;
  get_part_palette_range(vehicle_recognition_screen->part_palette, &first, &count);
  ASSERT_GT(first, 0);
  for (const char* name : {"menuscrn\\v_recon.lbm", "menuscrn\\rec_last.bbm", "menuscrn\\rec_next.bbm",
                           "menuscrn\\rec_air.bbm", "menuscrn\\rec_vehc.bbm", "menuscrn\\rec_ship.bbm"}) {
    SCOPED_TRACE(name);
    std::size_t size = 0;
    auto* file = static_cast<uint8_t*>(VREL_LOAD_VARIABLE_LENGTH_FILE(name, &size));
    ASSERT_NE(file, nullptr);
    uint8_t* pixels = nullptr;
    int32_t width = 0, height = 0;
    ASSERT_EQ(read_picture(file, size, &pixels, 0, 0, 0, nullptr, &width, &height), PICTURE_OK);
    int32_t below = 0;
    for (int32_t i = 0; i < width * height; ++i) below += pixels[i] < first;
    EXPECT_EQ(below, 0);
    VREL_FREE(pixels);
    VREL_FREE(file);
  }
}

TEST_F(FrontEnd, EveryScreenHasItsPictureAnExitAndItsGoToInTheBottomRightCorner) {
  std::set<const UiObject*> screens;
  for (const ScreenRow& row : screen_table()) {
    const UiObject* s = *row.screen;
    ASSERT_NE(s, nullptr) << row.name;
    EXPECT_TRUE(screens.insert(s).second) << row.name << " is one screen";
    EXPECT_EQ(s->parent, root) << row.name;
    EXPECT_STREQ(s->name, row.name);
    EXPECT_EQ(std::vector<int32_t>({s->x1, s->y1, s->x2, s->y2}), std::vector<int32_t>({0, 0, 639, 479}))
        << row.name << " covers the display";
    if (row.picture) {
      EXPECT_EQ(s->kind, UI_PICTURE) << row.name;
      EXPECT_STREQ(s->picture.file_name, row.picture);
    }
    // The Exit button: 55 by 15 in the very corner; the top-ten screen's
    // and the awards' have their own callbacks, every other one the
    // common protocol.
    EXPECT_EQ(goto_button_of(s) != nullptr, row.has_goto) << row.name;
    UiObject* exit = nullptr;
    for (UiObject* c = s->first_child; c; c = c->next_sibling)
      if (c->kind == UI_PUSH_BUTTON && c->x2 == 639 && c->y2 == 479) exit = c;
    EXPECT_EQ(exit != nullptr, row.has_exit) << row.name;
    if (!exit) continue;
    EXPECT_EQ(std::vector<int32_t>({exit->x1, exit->y1}), std::vector<int32_t>({585, 465})) << row.name;
    EXPECT_EQ(exit->text.font, &menu_11x15) << row.name;
    EXPECT_EQ(exit->notify_mask, 1u << EVENT_ACTION) << row.name;
    const UiObject* go = goto_button_of(s);
    if (go) {
      EXPECT_EQ(std::vector<int32_t>({go->x1, go->y1, go->x2, go->y2}),
                std::vector<int32_t>({584, 442, 638, 456}))
          << row.name << "'s GoTo sits just above its Exit";
      EXPECT_STREQ(go->text.text, "GoTo");
    }
  }
  // The blank screen is the one screen without a name or a picture.
  ASSERT_NE(blank_screen, nullptr);
  EXPECT_STREQ(blank_screen->name, "");
  EXPECT_STREQ(blank_screen->picture.file_name, "");
  EXPECT_EQ(blank_screen->notify_mask, 1u << EVENT_DISPLAYABLE_CHANGED);
  // The exit screen lies at the bottom of the stack, the only one shown.
  EXPECT_EQ(screen_stack_pointer, 1);
  EXPECT_EQ(top_screen(), exit_screen);
  for (const ScreenRow& row : screen_table())
    EXPECT_EQ(get_object_displayable(*row.screen), *row.screen == exit_screen) << row.name;
}

TEST_F(FrontEnd, EveryPictureOfTheMenusLoadsAtItsObjectsSize) {
  int32_t pictures = 0;
  walk(root, [&](UiObject* o) {
    if (!o->picture.file_name || !*o->picture.file_name) return;
    ++pictures;
    ASSERT_EQ(file_exists(o->picture.file_name), 1) << o->name << ": " << o->picture.file_name;
    load_object_picture_file(o);
    EXPECT_EQ(o->picture.width, get_object_width(o) + 1) << o->picture.file_name;
    EXPECT_EQ(o->picture.height, get_object_height(o) + 1) << o->picture.file_name;
    EXPECT_EQ(o->picture.cmap_colours, 256) << o->picture.file_name;
    free_picture_memory_of(o);
  });
  EXPECT_EQ(pictures, 18 + 29 + 1 + 1 + 16 * 5 + 3)
      << "screens with the manual's page and strip, picture buttons, the quick-start panel, the missions' "
         "info panel, the payload's helicopter, the lobby's sixteen login slots of five pictures and the "
         "two-player screen's three panels";
  // The pictures the game flow puts on the mission select and situation
  // screens, as their screens show them.
  for (const char* name : {"menuscrn\\vurav.lbm", "menuscrn\\saratov.lbm", "menuscrn\\c_vurav.lbm",
                           "menuscrn\\korea.lbm", "menuscrn\\c_korea.lbm"}) {
    set_attr(situation_screen, TAG_PICTURE_FILE, name, 0);
    load_object_picture_file(situation_screen);
    EXPECT_EQ(situation_screen->picture.width, 640) << name;
    EXPECT_EQ(situation_screen->picture.height, 480) << name;
  }
}

TEST_F(FrontEnd, TheGoToMenuOffersEachScreenItsOwnItemsAndEachLeadsToABuiltScreen) {
  using Items = std::vector<std::pair<int32_t, std::string>>;
  auto items_of = [](const UiObject* screen) {
    const GoToItems got = get_options_menu_items(screen);
    Items items;
    for (int32_t i = 0; i < got.count; ++i) items.emplace_back(got.items[i].value, got.items[i].text);
    return items;
  };
  const Items road = {{2, "Preferences"}, {4, "Quit"}, {5, "Recognition"}, {6, "Main"}, {7, "Animations"}};
  const Items road_panel_open = {
      {2, "Preferences"}, {4, "Exit"}, {5, "Recognition"}, {6, "Main"}, {7, "Animations"}};
  const Items preferences = {{3, "Logs"}, {4, "Quit"}, {5, "Recognition"}, {6, "Main"}, {7, "Animations"}};
  const Items other = {{2, "Preferences"}, {3, "Logs"}, {4, "Quit"}, {5, "Recognition"}, {7, "Animations"}};
  for (UiObject* s : {map_screen, situation_screen, log_screen}) EXPECT_EQ(items_of(s), road) << s->name;
  EXPECT_EQ(items_of(preferences_screen), preferences);
  for (UiObject* s : {main_screen, flight_screen, world_screen, mission_select_screen, network_screen,
                      modem_screen})
    EXPECT_EQ(items_of(s), other) << s->name;
  set_object_displayable(quick_start_options, 1);
  for (UiObject* s : {map_screen, situation_screen, log_screen}) EXPECT_EQ(items_of(s), road_panel_open);
  EXPECT_EQ(items_of(main_screen), other) << "the main screen keeps its Quit";
  set_object_displayable(quick_start_options, 0);

  // Ten GoTo buttons, one per screen, in their order.
  const std::vector<UiObject*> order = {flight_screen, main_screen,      map_screen,       network_screen,
                                        modem_screen,  world_screen,     situation_screen, log_screen,
                                        mission_select_screen, preferences_screen};
  for (std::size_t i = 0; i < order.size(); ++i) EXPECT_EQ(options_buttons[i]->parent, order[i]) << i;
  EXPECT_EQ(options_buttons[order.size()], nullptr);

  // Every item of every menu shows a screen that is built.
  const std::map<int32_t, UiObject*> leads_to = {
      {GOTO_PREFERENCES, preferences_screen}, {GOTO_LOGS, log_screen}, {GOTO_EXIT, exit_screen},
      {GOTO_RECOGNITION, vehicle_recognition_screen}, {GOTO_MAIN, main_screen}};
  for (UiObject* s : order) {
    for (const auto& [value, text] : items_of(s)) {
      if (value == GOTO_ANIMATIONS) continue;
      push_screen(s);
      choose_goto(s, value);
      EXPECT_EQ(top_screen(), leads_to.at(value)) << s->name << " / " << text;
      EXPECT_EQ(get_object_displayable(leads_to.at(value)), 1) << s->name << " / " << text;
    }
  }
}

TEST_F(FrontEnd, TheTwentyFirstGoToButtonIsFatal) {
  EXPECT_EXIT(
      {
        install_debug_log();
        for (int i = 0; i < 11; ++i) create_options_button(exit_screen);
      },
      ::testing::ExitedWithCode(10), "too many option buttons");
}

TEST_F(FrontEnd, TheMainRoadLeadsFromTheMainMenuToTheTheatreAndBack) {
  push_screen(main_screen);
  InputEvent shown{EVENT_DISPLAYABLE_CHANGED, 1, 0, 0, 0};
  notify_main_screen(main_screen, &shown);
  InputEvent go = action();
  // Quick start opens its options and the Exit closes them first.
  notify_quick_start_button(nullptr, &go);
  EXPECT_EQ(get_object_displayable(quick_start_options), 1);
  EXPECT_STREQ(exit_or_quit_btn->text.text, "Exit");
  notify_exit_button(exit_or_quit_btn, &go);
  EXPECT_EQ(get_object_displayable(quick_start_options), 0);
  EXPECT_STREQ(exit_or_quit_btn->text.text, "Quit");
  EXPECT_EQ(top_screen(), main_screen) << "only the panel closed";
  // Flight, then a single mission, reach the theatre choice; each Exit
  // goes back a screen.
  notify_flight_button(nullptr, &go);
  EXPECT_EQ(top_screen(), flight_screen);
  notify_single_button(nullptr, &go);
  EXPECT_EQ(get_game_flow(), GAME_FLOW_SINGLE_MISSIONS);
  EXPECT_EQ(top_screen(), world_screen);
  notify_exit_button(world_exit_button, &go);
  EXPECT_EQ(top_screen(), flight_screen);
  // The quick start's theatre choice starts from its options panel.
  notify_exit_button(nullptr, &go);
  EXPECT_EQ(top_screen(), main_screen);
  notify_quick_start_button(nullptr, &go);
  notify_quick_start_arcade_button(nullptr, &go);
  EXPECT_EQ(get_game_flow(), GAME_FLOW_QUICK_START);
  EXPECT_EQ(top_screen(), world_screen);
  // The main Exit with the panel closed goes down to the exit screen, whose
  // "no" comes back to the main menu.
  choose_goto(world_screen, GOTO_MAIN);
  EXPECT_EQ(top_screen(), main_screen);
  EXPECT_EQ(get_object_displayable(quick_start_options), 0);
  notify_exit_button(exit_or_quit_btn, &go);
  EXPECT_EQ(top_screen(), exit_screen);
  notify_cancel_quit_game(nullptr, &go);
  EXPECT_EQ(top_screen(), main_screen);
}

TEST(MenuFonts, CuttingTheSheetGivesBothFontsOneWidthTableAndTheTallerOneDrawsARowLower) {
  TemporaryTree tree;
  // A fixture sheet: 'A' three columns of ink, '1' two, '8' six, a pixel of
  // colour 3 in 'B', and grid colour 1 in the empty cell of 'C'.
  std::vector<uint8_t> sheet(GLYPH_SHEET_WIDTH * GLYPH_SHEET_HEIGHT, 0);
  auto ink = [&](int c, int x, int y, uint8_t v = 2) {
    sheet[(glyph_cell_y(c) + y) * GLYPH_SHEET_WIDTH + glyph_cell_x(c) + x] = v;
  };
  for (int x = 1; x <= 3; ++x) ink('A', x, 5);
  ink('1', 2, 4);
  ink('8', 6, 9);
  ink('B', 2, 2, 3);
  ink('C', 0, 0, 1);
  test_support::make_directories(tree.in_cwd("fonts"));
  test_support::write_bytes(tree.in_cwd("fonts/11x15.lbm"),
                            encode_picture({sheet.data(), GLYPH_SHEET_WIDTH, GLYPH_SHEET_HEIGHT,
                                            GLYPH_SHEET_WIDTH, nullptr, PICTURE_BYTERUN1, 0}));
  create_menu_fonts();
  EXPECT_EQ(menu_11x15_widths['A'], 3);
  EXPECT_EQ(menu_11x15_widths['C'], GLYPH_EMPTY_WIDTH) << "background colours are no ink";
  EXPECT_EQ(menu_11x15_widths[' '], GLYPH_EMPTY_WIDTH);
  for (int c = '0'; c <= '9'; ++c) EXPECT_EQ(menu_11x15_widths[c], 6) << "the widest digit's";
  EXPECT_EQ(menu_11x15_cells['B' * 256 + 2 * 16 + 2], 2) << "colour 3 is ink 2";
  EXPECT_EQ(std::vector<uint8_t>(menu_11x15_widths, menu_11x15_widths + 256),
            std::vector<uint8_t>(menu_11x18_widths, menu_11x18_widths + 256));
  EXPECT_EQ(menu_11x15.cell_height, 15);
  EXPECT_EQ(menu_11x18.cell_height, 19);
  EXPECT_EQ(menu_11x18.flags, FONT_PROPORTIONAL);

  // 'A' drawn by each font at (10, 10) on a screen of its own.
  auto drawn_rows = [](const Font& font) {
    std::vector<uint8_t> pixels(64 * 40, 0);
    Screen* screen = assign_screen(64, 40, 0, pixels.data());
    set_active_screen(screen);
    font.routine('A', 10, 10, 77);
    set_active_screen(nullptr);
    destroy_screen(screen);
    std::vector<int> rows;
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 64; ++x)
        if (pixels[y * 64 + x] == 77) rows.push_back(y);
    return rows;
  };
  EXPECT_EQ(drawn_rows(menu_11x15), (std::vector<int>{15, 15, 15}));
  EXPECT_EQ(drawn_rows(menu_11x18), (std::vector<int>{16, 16, 16}));
}

TEST(CutScenes, TheRandomChoiceTakesEveryEntryOfTheThreeTablesAndNothingElse) {
  std::set<std::string> tables;
  for (const auto* table : {vurav_campaign_animations, afghan_campaign_animations, korea_campaign_animations})
    for (int i = 0; i < CAMPAIGN_ANIMATIONS; ++i) tables.insert(table[i]);
  ASSERT_EQ(tables.size(), 24u);
  // The sample data has each of them.
  std::vector<data_builder::DataFile> files;
  data_builder::add_cut_scene_files(files);
  std::set<std::string> built;
  for (const auto& f : files) built.insert(f.name);
  EXPECT_EQ(built, tables);
  seed_runtime_random_number(1);
  std::set<std::string> chosen;
  for (int i = 0; i < 2000; ++i) chosen.insert(choose_random_cut_scene());
  EXPECT_EQ(chosen, tables);
  // Two draws a choice: table, then entry, from the run-time generator.
  seed_runtime_random_number(7);
  const int table = get_runtime_random_number() % 3, entry = get_runtime_random_number() % 8;
  const char* const* tables_in_order[] = {vurav_campaign_animations, afghan_campaign_animations,
                                          korea_campaign_animations};
  seed_runtime_random_number(7);
  EXPECT_STREQ(choose_random_cut_scene(), tables_in_order[table][entry]);
}

}  // namespace
}  // namespace vrel
