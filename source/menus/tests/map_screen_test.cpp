// The planning map: the view's clamps and restriction, the zoom stack under
// the zoom tool, the rotate drag, the key layers and their preferences, the
// met box, and the layers' redraw protocol.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "library/2dvisual/visual_2d.h"
#include "library/config/preferences.h"
#include "library/graphics/mouse.h"
#include "library/graphics/screen.h"
#include "library/maths/trig_tables.h"
#include "library/os/timer.h"
#include "library/system/input.h"
#include "library/system/threads.h"
#include "library/testkit/test_support.h"
#include "library/testkit/test_theatre.h"
#include "library/ui/ui_object.h"
#include "library/ui/ui_repaint.h"
#include "source/game_state.h"
#include "source/menus/map_layers.h"
#include "source/menus/map_screen.h"
#include "source/menus/menu_screens.h"
#include "source/menus/missions.h"
#include "source/menus/tests/menu_test_support.h"
#include "source/menus/tests/missions_fixture.h"
#include "library/graphics/palette.h"
#include "library/3dvisual/palette_3d.h"
#include "library/system/exit_list.h"
#include "source/drone/drone_tasks.h"
#include "source/drone/waypoints.h"
#include "library/system/files.h"
#include "source/models/arcade_model.h"
#include "tools/data_builder/data_3d.h"
#include "tools/data_builder/data_builder.h"

namespace vrel {
namespace {

constexpr int32_t LOW = 0x2000000, HIGH = 0xE000000;

class MapScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    compute_trig_tables();
    set_preferences_filename("prefs.cfg");
    std::vector<data_builder::DataFile> files;
    data_builder::add_toolkit_files(files);
    data_builder::add_menu_screen_files(files);
    data_builder::add_3d_palette_files(files);
    menu_test::write_data_files(tree_, files);
    test_support::write_test_theatre(tree_.cwd(), "vurav.wz", {});
    menu_test::use_menu_display();
    build();
  }
  // Tests that run the map's threads start them first.
  virtual void build() { create_menu_objects(); }

  static void view(int32_t x, int32_t y, int32_t zoom, BinaryAngle rotation = 0) {
    set_map_position(x, y, zoom, rotation);
  }
  static InputEvent mouse(int32_t type, int32_t buttons, int32_t x, int32_t y) {
    return InputEvent{type, buttons, x, y, 0};
  }
  static void click(int32_t buttons, int32_t x, int32_t y) {
    InputEvent press = mouse(EVENT_MOUSE_BUTTON, buttons, x, y);
    notify_map_screen(map_screen, &press);
    InputEvent release = mouse(EVENT_MOUSE_BUTTON, 0, x, y);
    notify_map_screen(map_screen, &release);
  }
  static void choose_tool(int32_t item) {
    UiObject* button = nullptr;
    for (UiObject* c = map_objects.map_tool_box->first_child; c; c = c->next_sibling)
      if (get_object_item(c) == item && c->kind == UI_RADIO_BUTTON) button = c;
    ASSERT_NE(button, nullptr);
    InputEvent action{EVENT_ACTION, 1, 0, 0, 0};
    notify_map_tool(button, &action);
  }
  static std::vector<int32_t> now() {
    return {map_view.ui_map_centre_x, map_view.ui_map_centre_y, map_view.ui_map_zoom,
            static_cast<int32_t>(map_view.ui_map_rotation)};
  }

  test_support::TemporaryTree tree_;
};

// Every setter clamps, then keeps a 640 by 480 view inside the theatre's
// inner square.
TEST_F(MapScreen, TheSettersClampAndTheViewStaysInsideTheTheatre) {
  struct Case {
    const char* what;
    int32_t x, y, zoom;
    int32_t centre_x, centre_y, zoom_after;
  } const cases[] = {
      {"whole theatre", MAP_WORLD_CENTRE, MAP_WORLD_CENTRE, MAP_MAX_ZOOM, 0x8000001, 0x8000001, 209715},
      {"beyond the widest", 0, 0, 300000, LOW + 320 * 300000, LOW + 240 * 300000, 209715},
      {"just past the widest", MAP_WORLD_CENTRE, MAP_WORLD_CENTRE, 209716, MAP_WORLD_CENTRE, MAP_WORLD_CENTRE,
       209715},
      {"zoom 255", MAP_WORLD_CENTRE, MAP_WORLD_CENTRE, 255, MAP_WORLD_CENTRE, MAP_WORLD_CENTRE, 256},
      {"top right corner", MAP_WORLD_MAX, MAP_WORLD_MAX, 1000, HIGH - 320000, HIGH - 240000, 1000},
      {"below the theatre", -5, -0x7FFFFFFF, 1000, LOW + 320000, LOW + 240000, 1000},
      {"left edge", 0, 0x6000000, 50000, LOW + 320 * 50000, 0x6000000, 50000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    view(c.x, c.y, c.zoom, 77);
    EXPECT_EQ(now(), (std::vector<int32_t>{c.centre_x, c.centre_y, c.zoom_after, 77}));
  }
  // Re-centring on a point near the edge stops at the same bounds.
  view(MAP_WORLD_CENTRE, MAP_WORLD_CENTRE, 4000);
  set_map_centre(HIGH, 10);
  EXPECT_EQ(now(), (std::vector<int32_t>{HIGH - 320 * 4000, LOW + 240 * 4000, 4000, 0}));
  // A right click re-centres on the point under the pointer, within them.
  view(MAP_WORLD_CENTRE, MAP_WORLD_CENTRE, 4000);
  int32_t x = 0, y = 0;
  initialise_map_2d_viewport();
  get_2d_world_coords(600, 40, &x, &y);
  click(2, 600, 40);
  EXPECT_EQ(now(), (std::vector<int32_t>{x, y, 4000, 0}));
  view(HIGH, LOW, 4000);
  click(2, 639, 479);
  EXPECT_EQ(now(), (std::vector<int32_t>{HIGH - 320 * 4000, LOW + 240 * 4000, 4000, 0}));
}

// A click of the zoom tool zooms in 16 times about the point and stacks the
// old view; the stack keeps 32, and Back past them shows the whole theatre.
TEST_F(MapScreen, ZoomClicksStackTheirViewsAndBackUnstacksThem) {
  clear_zoom_stack();
  view(MAP_WORLD_CENTRE, MAP_WORLD_CENTRE, MAP_MAX_ZOOM);
  choose_tool(MAP_ITEM_ZOOM);
  EXPECT_EQ(map_tools.map_tool, MAP_TOOL_ZOOM);
  click(1, 320, 240);
  EXPECT_EQ(map_view.ui_map_zoom, 209715 * 40 / 640);
  EXPECT_EQ(rubber_box, 0) << "the box goes with the release";
  std::vector<std::vector<int32_t>> seen = {{0x8000001, 0x8000001, 209715, 0}};
  for (int32_t i = 1; i < 33; ++i) {
    seen.push_back(now());
    // Wherever the view is, a click a little off its middle moves it.
    click(1, 300 + i, 250 - i);
  }
  for (int32_t i = 31; i >= 0; --i) {
    pop_zoom_stack();
    EXPECT_EQ(now(), seen[i]) << "back " << 32 - i;
  }
  pop_zoom_stack();
  EXPECT_EQ(now(), (std::vector<int32_t>{0x8000001, 0x8000001, 209715, 0}));
}

// A drag of the rotate tool turns the map by the press point's heading less
// the release point's, both seen from the view's centre.
TEST_F(MapScreen, ARotateDragTurnsByTheHeadingsOfPressAndRelease) {
  choose_tool(MAP_ITEM_ROTATE);
  view(MAP_WORLD_CENTRE, MAP_WORLD_CENTRE, 1000);
  EXPECT_EQ(get_map_heading_from_centre(MAP_WORLD_CENTRE, MAP_WORLD_CENTRE), 0u);
  struct Case {
    int32_t press_x, press_y, release_x, release_y;
    double turn;  // turns
  } const cases[] = {
      {620, 240, 320, 10, 0.25},    // from east to north
      {320, 10, 620, 240, -0.25},   // back again
      {20, 240, 620, 240, 0.5},     // west to east
  };
  for (const Case& c : cases) {
    view(MAP_WORLD_CENTRE, MAP_WORLD_CENTRE, 1000, 0);
    InputEvent press = mouse(EVENT_MOUSE_BUTTON, 1, c.press_x, c.press_y);
    notify_map_screen(map_screen, &press);
    InputEvent drag = mouse(EVENT_POINTER_MOVE, 1, c.release_x, c.release_y);
    notify_map_screen(map_screen, &drag);
    EXPECT_EQ(map_view.ui_map_rotation, 0u) << "the map turns on release only";
    EXPECT_EQ(rubber_line[0] + rubber_line[1], 2) << "the needle follows the drag";
    InputEvent release = mouse(EVENT_MOUSE_BUTTON, 0, c.release_x, c.release_y);
    notify_map_screen(map_screen, &release);
    EXPECT_EQ(rubber_lines, 0);
    const double turned = static_cast<int32_t>(map_view.ui_map_rotation) / 4294967296.0;
    // Half a turn either way is the same turn.
    EXPECT_NEAR(c.turn == 0.5 ? std::abs(turned) : turned, c.turn, 0.01);
  }
  // A press at the exact centre starts from heading 0.
  map_tools.map_tool = MAP_TOOL_ROTATE;
  int32_t x = 0, y = 0;
  initialise_map_2d_viewport();
  get_2d_world_coords(320, 240, &x, &y);
  view(x, y, 1000, 0);
  InputEvent press = mouse(EVENT_MOUSE_BUTTON, 1, 320, 240);
  notify_map_screen(map_screen, &press);
  if (map_tools.map_x == map_view.ui_map_centre_x && map_tools.map_y == map_view.ui_map_centre_y) {
    EXPECT_EQ(map_tools.rotate_start_angle, 0u);
  }
  InputEvent release = mouse(EVENT_MOUSE_BUTTON, 0, 320, 240);
  notify_map_screen(map_screen, &release);
}

// Each code sets its flag, asks its own layer for a redraw and writes its
// preference.
TEST_F(MapScreen, EachKeyCodeSetsItsLayerRedrawsItAndWritesItsPreference) {
  struct Case {
    int32_t code;
    int32_t MapKey::*flag;
    const char* preference;
    int32_t MapLayers::*redraw;
  } const cases[] = {
      {1, &MapKey::draw_map_key_grid_lines, "Key Grid Lines", &MapLayers::map_overlay_redraw_required},
      {2, &MapKey::draw_map_key_waypoints, "Key Waypoints", &MapLayers::map_waypoint_redraw_required},
      {3, &MapKey::draw_map_key_other_waypoints, "Key Other Way", &MapLayers::map_waypoint_redraw_required},
      {4, &MapKey::draw_map_key_hill_contours, "Key Hill Contours", &MapLayers::map_ground_redraw_required},
      {5, &MapKey::draw_map_key_compass_rose, "Key Compass Rose", &MapLayers::map_overlay_redraw_required},
      {6, &MapKey::draw_map_key_allied_aaa, "Key Allied AAA", &MapLayers::map_overlay_redraw_required},
      {7, &MapKey::draw_map_key_allied_sam, "Key Allied SAM", &MapLayers::map_overlay_redraw_required},
      {8, &MapKey::draw_map_key_allied_ewr, "Key Allied EWR", &MapLayers::map_overlay_redraw_required},
      {9, &MapKey::draw_map_key_allied_tanks, "Key Allied Tanks", &MapLayers::map_overlay_redraw_required},
      {10, &MapKey::draw_map_key_enemy_aaa, "Key Enemy AAA", &MapLayers::map_overlay_redraw_required},
      {11, &MapKey::draw_map_key_enemy_sam, "Key Enemy SAM", &MapLayers::map_overlay_redraw_required},
      {12, &MapKey::draw_map_key_enemy_ewr, "Key Enemy EWR", &MapLayers::map_overlay_redraw_required},
      {13, &MapKey::draw_map_key_enemy_tanks, "Key Enemy Tanks", &MapLayers::map_overlay_redraw_required},
      {14, &MapKey::draw_map_key_sides, "Key Sides", &MapLayers::map_overlay_redraw_required},
      {15, &MapKey::draw_map_key_roads, "Key Roads", &MapLayers::map_ground_redraw_required},
      {16, &MapKey::draw_map_key_rails, "Key Rails", &MapLayers::map_ground_redraw_required},
  };
  int32_t MapLayers::*const all[] = {&MapLayers::map_ground_redraw_required, &MapLayers::map_overlay_redraw_required,
                                     &MapLayers::map_waypoint_redraw_required};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.preference);
    for (const int32_t value : {0, 1}) {
      for (auto f : all) map_layers.*f = MAP_LAYER_IDLE;
      set_map_key(c.code, value);
      EXPECT_EQ(map_key_layers.*c.flag, value);
      int stored = -1;
      ASSERT_TRUE(get_preferences_int(c.preference, &stored));
      EXPECT_EQ(stored, value);
      for (auto f : all) EXPECT_EQ(map_layers.*f, f == c.redraw ? MAP_LAYER_REQUESTED : MAP_LAYER_IDLE);
    }
  }
  for (const int32_t code : {0, 17})
    EXPECT_EXIT(set_map_key(code, 1), ::testing::ExitedWithCode(255), "Set Map Key \\?") << code;
  // The key box's buttons hand their new state to their layer.
  UiObject* sides = map_objects.map_key_buttons[MAP_KEY_BUTTONS - 1];
  EXPECT_STREQ(sides->name, "Key: Sides");
  InputEvent off{EVENT_ACTION, 0, 0, 0, 0};
  notify_map_key_button(sides, &off);
  EXPECT_EQ(map_key_layers.draw_map_key_sides, 0);
}

// A player's choice of layers outlives the program, buttonless layers too.
TEST_F(MapScreen, EveryLayerStartsFromItsPreference) {
  set_preferences_int("Key Compass Rose", 0);
  set_preferences_int("Key Other Way", 0);
  set_preferences_int("Key Hill Contours", 1);
  set_preferences_int("Key Enemy Tanks", 1);
  set_preferences_int("Key Rails", 1);
  map_key_layers = MapKey{};
  create_menu_objects();
  EXPECT_EQ(map_key_layers.draw_map_key_compass_rose, 0);
  EXPECT_EQ(get_object_on(map_objects.map_key_buttons[2]), 0);
  EXPECT_EQ(map_key_layers.draw_map_key_other_waypoints, 0);
  EXPECT_EQ(map_key_layers.draw_map_key_hill_contours, 1);
  EXPECT_EQ(map_key_layers.draw_map_key_enemy_tanks, 1);
  EXPECT_EQ(map_key_layers.draw_map_key_rails, 1);
  // Missing keys keep the defaults.
  EXPECT_EQ(map_key_layers.draw_map_key_allied_ewr, 0);
  EXPECT_EQ(get_object_on(map_objects.map_key_buttons[0]), 1);
}

TEST_F(MapScreen, TheMetBoxShowsWindAndWeather) {
  struct Case {
    int32_t strength;
    int32_t degrees;
    int32_t weather;
    const char* direction;
    const char* condition;
  } const cases[] = {
      {12, 45, 0, "45 Degs", "Clear"},
      {0, -90, 1, "270 Degs", "Overcast"},
      {30, 179, 2, "179 Degs", "Light Fog"},
      {5, -1, 3, "359 Degs", "Thick Fog"},
  };
  for (const Case& c : cases) {
    wind_strength = c.strength;
    wind_direction = static_cast<BinaryAngle>(c.degrees * static_cast<int32_t>(ANGLE_DEGREE));
    game_visual_config.clouds = c.weather;
    set_weather_text();
    EXPECT_EQ(std::string(get_object_text(map_objects.map_met_strength_text)), std::to_string(c.strength) + " Kts");
    EXPECT_STREQ(get_object_text(map_objects.map_met_direction_text), c.direction);
    EXPECT_STREQ(get_object_text(map_objects.map_met_weather_condition_text), c.condition);
  }
  wind_strength = 0;
  wind_direction = 0;
  game_visual_config.clouds = 0;
}

// The map's threads under the cooperative scheduler, on a loaded theatre.
class MapThreads : public MapScreen {
 protected:
  void build() override {
    set_timer_virtual(true);
    create_system_thread();
    create_menu_objects();
    set_map(MAP_VURAV);
    set_object_displayable(map_screen, 1);
    retree();
  }
  void TearDown() override { close_cooperative_threads(); }
  // Yields until `done` holds, at most `limit` times.
  template <typename F>
  static bool run_until(F done, int limit = 100000) {
    for (int i = 0; i < limit; ++i) {
      if (done()) return true;
      // The clock moves on, for the threads that sleep.
      advance_virtual_ticks(1);
      yield();
    }
    return done();
  }
  static std::vector<uint8_t> ground() {
    const Screen* s = map_layers.map_object_screen;
    return {s->pixels, s->pixels + s->width * s->height};
  }
};

// A request that comes while the ground is being drawn lets that drawing
// finish unseen and draws the ground again from the start.
TEST_F(MapThreads, ARequestWhileTheGroundIsDrawnDrawsItAgain) {
  MapLayers& l = map_layers;
  view(MAP_WORLD_CENTRE, MAP_WORLD_CENTRE, 20000);
  ASSERT_TRUE(run_until([&] { return l.map_ground_redraw_required == MAP_LAYER_DRAWING; }));
  redraw_map_ground();
  EXPECT_EQ(l.map_ground_redraw_required, MAP_LAYER_REQUESTED);
  bool early = false;
  ASSERT_TRUE(run_until([&] {
    early |= l.map_screen_has_changed && l.map_ground_redraw_required != MAP_LAYER_IDLE;
    return l.map_ground_redraw_required == MAP_LAYER_IDLE;
  }));
  EXPECT_FALSE(early) << "the drawing cut across was not offered";
  EXPECT_EQ(l.map_screen_has_changed, 1);
  const std::vector<uint8_t> drawn = ground();
  // The same view drawn once, straight through.
  redraw_map_ground();
  draw_map_ground_layer();
  EXPECT_TRUE(drawn == ground()) << "the second drawing covered all the first left";
  // Every layer settles, and the pointer with them.
  ASSERT_TRUE(run_until([&] {
    return !l.map_ground_redraw_required && !l.map_overlay_redraw_required && !l.map_waypoint_redraw_required;
  }));
  EXPECT_EQ(map_screen->mouse_pointer, mp_arrow);
}

// Requests for the routes gather: three in quick succession, one drawing.
TEST_F(MapThreads, RouteRequestsGatherIntoOneDrawing) {
  MapLayers& l = map_layers;
  ASSERT_TRUE(run_until([&] {
    return !l.map_ground_redraw_required && !l.map_overlay_redraw_required && !l.map_waypoint_redraw_required;
  }));
  l.map_waypoint_has_changed = 0;
  for (int i = 0; i < 3; ++i) {
    redraw_map_waypoint();
    yield();
    EXPECT_EQ(l.map_waypoint_has_changed, 0) << i;
  }
  ASSERT_TRUE(run_until([&] { return l.map_waypoint_redraw_required == MAP_LAYER_IDLE; }));
  EXPECT_EQ(l.map_waypoint_has_changed, 1);
}

}  // namespace
}  // namespace vrel

namespace vrel {
namespace {

// The map of each sample theatre with a mission of its own: routes, sides
// and threats over the land, fitted to the routes, closer in, and turned.
class MapPictures : public Missions {
 protected:
  void SetUp() override {
    Missions::SetUp();
    set_preferences_filename("prefs.cfg");
    std::vector<data_builder::DataFile> files;
    data_builder::add_toolkit_files(files);
    data_builder::add_menu_screen_files(files);
    data_builder::add_theatre_files(files);
    data_builder::add_3d_object_files(files);
    data_builder::add_effects_files(files);
    menu_test::write_data_files(*tree_, files);
    menu_test::use_menu_display();
    create_menu_objects();
  }
  void TearDown() override {
    do_registered_exits();
    Missions::TearDown();
  }
  static const data_builder::DataFile* mission_of(int32_t map) {
    for (const auto& f : sample_missions())
      if (f.name.size() > 14 && f.name.compare(f.name.size() - 4, 4, ".dta") == 0 &&
          f.name.compare(9, 5, get_map_code(map)) == 0)
        return &f;
    return nullptr;
  }
  // The three layers drawn through, then the map object repainted.
  static uint32_t draw_and_sum(const std::string& name) {
    redraw_map();
    draw_map_ground_layer();
    draw_map_overlay_layer();
    draw_map_waypoint_layer();
    set_active_screen(menu_screen);
    set_screen_extent(0, 0, 639, 479);
    draw_map_screen(map_screen);
    uint8_t palette[256 * 3];
    get_palette_registers(palette, 0, 256);
    const int32_t pitch = menu_screen->width + menu_screen->modulo;
    test_support::write_test_picture(test_support::test_picture_name(name), menu_screen->pixels, 640, 480, pitch,
                                     palette);
    return test_support::picture_checksum(menu_screen->pixels, 640, 480, pitch);
  }
};

TEST_F(MapPictures, EachTheatreShowsItsLandRoutesSidesAndThreats) {
  struct Case {
    int32_t map;
    uint32_t fitted, closer, turned;
  };
  // The sums change with the builder's art: look at the pictures
  // (VREL_TEST_PICTURES) before taking new ones.
  const Case cases[] = {
      {MAP_VURAV, 0x3af1ddb6u, 0x2bd1fa43u, 0x82bfdaf4u},
      {MAP_KOREA, 0x41db03d2u, 0xdc353513u, 0xf972c4c6u},
      {MAP_AFGHAN, 0xf94b7125u, 0x14e5240fu, 0x41e8a3aeu},
      {MAP_SARATOV, 0x0c31744du, 0x0f07230eu, 0xe4205d92u},
  };
  initialise_palette();
  for (const Case& c : cases) {
    SCOPED_TRACE(get_map_code(c.map));
    ASSERT_EQ(set_map(c.map), 1);
    const data_builder::DataFile* mission = mission_of(c.map);
    ASSERT_NE(mission, nullptr);
    load_mission_data_from(reinterpret_cast<const char*>(mission->bytes.data()), mission->bytes.size(),
                           mission->name.c_str());
    initialise_3d_palette();
    set_map_sides(1);
    set_map_to_fit();
    const uint32_t fitted = draw_and_sum(std::string(get_map_code(c.map)) + "-fitted");
    const Waypoint* first = get_task_drone(get_user_task())->first_waypoint;
    ASSERT_NE(first, nullptr);
    set_map_place(first->x, first->y, map_view.ui_map_zoom / 4);
    const uint32_t closer = draw_and_sum(std::string(get_map_code(c.map)) + "-closer");
    set_map_rotation(ANGLE_QUARTER / 2);
    const uint32_t turned = draw_and_sum(std::string(get_map_code(c.map)) + "-turned");
    EXPECT_EQ(fitted, c.fitted);
    EXPECT_EQ(closer, c.closer);
    EXPECT_EQ(turned, c.turned);
    EXPECT_NE(fitted, closer);
    EXPECT_NE(closer, turned);
    destroy_all_tasks();
  }
}

}  // namespace
}  // namespace vrel
