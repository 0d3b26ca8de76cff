// Routes on the planning map: the display list built from a task's routes
// and its bound, the quick drawing's legs, fitting the view, and waypoints
// edited through pointer events and the two boxes on a headless map.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "library/2dvisual/visual_2d.h"
#include "library/3dvisual/terrain.h"
#include "library/config/preferences.h"
#include "library/graphics/screen.h"
#include "library/maths/trig_tables.h"
#include "library/system/input.h"
#include "library/testkit/test_support.h"
#include "library/testkit/test_theatre.h"
#include "library/ui/ui_object.h"
#include "library/ui/ui_repaint.h"
#include "source/drone/drone_tasks.h"
#include "source/drone/waypoints.h"
#include "source/game_state.h"
#include "source/menus/front_end.h"
#include "source/menus/game_flow.h"
#include "source/menus/map_layers.h"
#include "source/menus/map_screen.h"
#include "source/menus/map_waypoints.h"
#include "source/menus/menu_screens.h"
#include "source/menus/missions.h"
#include "source/menus/tests/menu_test_support.h"
#include "tools/data_builder/data_3d.h"
#include "tools/data_builder/data_builder.h"

namespace vrel {
namespace {

constexpr int32_t CENTRE = 0x8000000;
constexpr int32_t ZOOM = 1000;
constexpr uint16_t GROUND_FEET = 1000;

struct Command {
  int32_t type, x, y;
  bool operator==(const Command&) const = default;
};

std::vector<Command> display_list() {
  std::vector<Command> out;
  const MapWaypointRedraw& r = map_waypoint_redraw;
  for (int32_t i = 0; i < MAP_WAYPOINT_COMMANDS && r.map_waypoint_command[i].type; ++i)
    out.push_back({r.map_waypoint_command[i].type, r.map_waypoint_command[i].x, r.map_waypoint_command[i].y});
  return out;
}

class MapRoutes : public ::testing::Test {
 protected:
  void SetUp() override {
    compute_trig_tables();
    set_preferences_filename("prefs.cfg");
    // Ground 1000 feet up everywhere: a waypoint at 0 is below it.
    std::vector<uint8_t> grid = test_support::make_test_grid();
    for (int i = 0; i < test_support::TEST_GRID_POSTS; ++i)
      for (int j = 0; j < test_support::TEST_GRID_POSTS; ++j) test_support::set_test_post(grid, i, j, GROUND_FEET);
    test_support::write_test_theatre(tree_.cwd(), "vurav.wz", grid);
    // The drones' models over the theatre's empty library.
    std::vector<data_builder::DataFile> files;
    data_builder::add_toolkit_files(files);
    data_builder::add_menu_screen_files(files);
    data_builder::add_3d_palette_files(files);
    data_builder::add_3d_object_files(files);
    menu_test::write_data_files(tree_, files);
    menu_test::use_menu_display();
    create_menu_objects();
    ASSERT_EQ(set_map(MAP_VURAV), 1);
    set_map_position(CENTRE, CENTRE, ZOOM, 0);
    task_ = create_task();
    set_current_task(task_);
  }
  void TearDown() override { destroy_all_tasks(); }

  // A route through the given world points, offsets from the centre.
  Drone* route(const std::vector<std::pair<int32_t, int32_t>>& points, const std::vector<int32_t>& types = {}) {
    Drone* d = create_drone(task_);
    for (size_t i = 0; i < points.size(); ++i) {
      Waypoint* w = append_waypoint(d);
      w->x = CENTRE + points[i].first;
      w->y = CENTRE + points[i].second;
      w->speed = 30000;
      if (i < types.size()) w->type = types[i];
    }
    return d;
  }
  static Waypoint* nth(Drone* d, int n) {
    Waypoint* w = d->first_waypoint;
    while (n-- > 0 && w) w = w->next;
    return w;
  }
  static void pixel_of(const Waypoint* w, int32_t* sx, int32_t* sy) {
    initialise_map_2d_viewport();
    get_2d_screen_coords(w->x, w->y, sx, sy);
  }
  static void pointer(int32_t type, int32_t buttons, int32_t x, int32_t y) {
    InputEvent e{type, buttons, x, y, 0};
    notify_map_screen(map_screen, &e);
  }
  static void press(UiObject* button) {
    ASSERT_NE(button, nullptr);
    InputEvent action{EVENT_ACTION, 1, 0, 0, 0};
    button->callback(button, &action);
  }
  static void choose_way_tool() {
    map_tools.map_tool = MAP_TOOL_NONE;
    InputEvent action{EVENT_ACTION, 1, 0, 0, 0};
    notify_map_tool(map_objects.map_tool_waypoint_button, &action);
  }
  static std::string button_letters() {
    std::string s;
    for (UiObject* b : map_waypoint_objects.map_waypoint_button)
      if (get_object_displayable(b)) s += get_object_on(b) ? '*' : get_object_text(b)[0];
    return s;
  }

  test_support::TemporaryTree tree_;
  Task* task_ = nullptr;
};

// Other routes first, in three passes (lines, cleared insides, outlines),
// then the player's with its letters; with the other routes' key off only
// the player's.
TEST_F(MapRoutes, TheDisplayListDrawsTheOtherRoutesBeneathThePlayersInItsOrder) {
  Drone* other = route({{1000, 2000}, {3000, 4000}});
  Drone* player = route({{10, 20}, {30, 40}, {50, 60}}, {WAYPOINT_DEPARTURE, WAYPOINT_TARGET, WAYPOINT_TURNING});
  set_current_waypoint(player->first_waypoint);
  ASSERT_EQ(get_current_drone(), player);
  (void)other;
  const int32_t c = CENTRE;
  const std::vector<Command> others = {
      {1, c + 1000, c + 2000}, {2, c + 3000, c + 4000},  // lines
      {8, c + 1000, c + 2000}, {7, c + 3000, c + 4000},  // insides
      {5, c + 1000, c + 2000}, {4, c + 3000, c + 4000},  // outlines
  };
  const std::vector<Command> own = {
      {10, 0, 0},
      {1, c + 10, c + 20}, {2, c + 30, c + 40}, {2, c + 50, c + 60},
      {8, c + 10, c + 20}, {6, c + 30, c + 40}, {7, c + 50, c + 60},
      {5, c + 10, c + 20}, {9, 'A', 0}, {3, c + 30, c + 40}, {9, 'X', 0}, {4, c + 50, c + 60}, {9, 'B', 0},
  };
  update_waypoint_path();
  std::vector<Command> expected = {{11, 0, 0}};
  expected.insert(expected.end(), others.begin(), others.end());
  expected.insert(expected.end(), own.begin(), own.end());
  EXPECT_EQ(display_list(), expected);
  EXPECT_EQ(map_waypoint_redraw.last_waypoint_command, static_cast<int32_t>(expected.size()));
  EXPECT_EQ(map_layers.map_waypoint_redraw_required, MAP_LAYER_REQUESTED);
  set_map_key(MAP_KEY_OTHER_WAYPOINTS, 0);
  update_waypoint_path();
  expected = {{11, 0, 0}};
  expected.insert(expected.end(), own.begin(), own.end());
  EXPECT_EQ(display_list(), expected);
  // A command the list never holds is fatal when drawn.
  map_waypoint_redraw.map_waypoint_command[3].type = 14;
  EXPECT_EXIT(draw_waypoints(1), ::testing::ExitedWithCode(255), "Unknown Waypoint Redraw Command");
}

// The appenders never write past the list's last slot, which stays the end
// command; a task too big for the list loses other routes whole, and the
// player's is kept.
TEST_F(MapRoutes, TheDisplayListStopsAtItsBoundAndKeepsThePlayersRoute) {
  reset_waypoint_redraw();
  for (int32_t i = 0; i < MAP_WAYPOINT_COMMANDS + 10; ++i) add_waypoint_redraw_move(i, i);
  add_waypoint_redraw_letter('A');
  EXPECT_EQ(map_waypoint_redraw.last_waypoint_command, MAP_WAYPOINT_COMMANDS - 1);
  EXPECT_EQ(map_waypoint_redraw.map_waypoint_command[MAP_WAYPOINT_COMMANDS - 1].type, WAYPOINT_REDRAW_END);
  EXPECT_EQ(map_waypoint_redraw.map_waypoint_command[MAP_WAYPOINT_COMMANDS - 2].x, MAP_WAYPOINT_COMMANDS - 2);

  std::vector<std::pair<int32_t, int32_t>> points;
  for (int32_t i = 0; i < 30; ++i) points.push_back({i * 5000, -i * 3000});
  for (int32_t d = 0; d < 90; ++d) route(points);
  Drone* player = route({{0, 0}, {100000, 0}, {100000, 100000}, {0, 100000}});
  set_current_waypoint(player->first_waypoint);
  update_waypoint_path();
  const std::vector<Command> list = display_list();
  ASSERT_LT(list.size(), static_cast<size_t>(MAP_WAYPOINT_COMMANDS));
  EXPECT_EQ(map_waypoint_redraw.map_waypoint_command[list.size()].type, WAYPOINT_REDRAW_END);
  // Whole routes of 30 waypoints, 90 commands each.
  EXPECT_EQ((list.size() - 1 - (1 + 4 * 4)) % 90, 0u);
  ASSERT_GE(list.size(), 17u);
  EXPECT_EQ(list[list.size() - 17].type, WAYPOINT_REDRAW_CURRENT_DRONE);
  EXPECT_EQ(list.back(), (Command{9, 'D', 0}));
  draw_waypoints(1);
}

// The quick drawing on the screen stops each leg at the symbols' edges and
// leaves out legs shorter than a symbol.
TEST_F(MapRoutes, TheQuickDrawingStopsLegsAtTheSymbolsAndLeavesOutShortOnes) {
  Screen* screen = create_screen(640, 480);
  struct Case {
    int32_t length;  // world units along +x
    int32_t first, last;  // lit columns, -1 none
  };
  int32_t sx = 0, sy = 0;
  initialise_map_2d_viewport();
  get_2d_screen_coords(CENTRE, CENTRE, &sx, &sy);
  const Case cases[] = {
      {8 * ZOOM - 2, -1, -1},
      {100 * ZOOM, sx + 8, sx + 92},
      {300 * ZOOM, sx + 8, sx + 292},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    set_active_screen(screen);
    reset_screen_extent();
    clear_screen(0);
    reset_waypoint_redraw();
    add_waypoint_redraw_current_drone();
    add_waypoint_redraw_move(CENTRE, CENTRE);
    add_waypoint_redraw_line(CENTRE + c.length, CENTRE);
    initialise_map_2d_viewport();
    draw_waypoints(0);
    int32_t first = -1, last = -1;
    for (int32_t x = 0; x < 640; ++x) {
      if (screen->pixels[sy * (screen->width + screen->modulo) + x] != MAP_CURRENT_ROUTE_COLOUR) continue;
      if (first < 0) first = x;
      last = x;
    }
    EXPECT_NEAR(first, c.first, c.first < 0 ? 0 : 1);
    EXPECT_NEAR(last, c.last, c.last < 0 ? 0 : 1);
  }
  set_active_screen(nullptr);
  destroy_screen(screen);
}

// Fit shows the list's moves and lines with half as much again about them;
// an empty list shows the whole theatre.
TEST_F(MapRoutes, FittingShowsTheListsPointsOrTheWholeTheatre) {
  push_zoom_stack();
  reset_waypoint_redraw();
  set_map_to_fit();
  EXPECT_EQ((std::vector<int32_t>{map_view.ui_map_centre_x, map_view.ui_map_centre_y, map_view.ui_map_zoom}),
            (std::vector<int32_t>{0x8000001, 0x8000001, MAP_WIDEST_ZOOM}));
  EXPECT_EQ(map_view.map_zoom_stack_pointer, 0);
  set_map_rotation(12345);
  add_waypoint_redraw_move(0x6000000, 0x7000000);
  add_waypoint_redraw_circle(0x1000000, 0x1000000);  // symbols do not count
  add_waypoint_redraw_line(0x6400000, 0x7100000);
  add_waypoint_redraw_line(0x6200000, 0x6F00000);
  set_map_to_fit();
  const int32_t zoom = std::max(0x400000 / 640, 0x200000 / 480) * 150 / 100;
  EXPECT_EQ((std::vector<int32_t>{map_view.ui_map_centre_x, map_view.ui_map_centre_y, map_view.ui_map_zoom,
                                  static_cast<int32_t>(map_view.ui_map_rotation)}),
            (std::vector<int32_t>{0x6200000, 0x7000000, zoom, 0}));
}

// The waypoint tool as a player uses it: a press picks a waypoint, four
// pixels of movement leave it where it is and the fifth drags it, the
// release sets it on the ground; the ends of the route do not move and a
// press on open ground drags nothing.
TEST_F(MapRoutes, APressPicksAWaypointAndADragBeyondFourPixelsMovesIt) {
  Drone* player = route({{-200000, 0}, {0, 0}, {100000, 100000}, {200000, 0}},
                        {WAYPOINT_DEPARTURE, WAYPOINT_TURNING, WAYPOINT_TARGET, WAYPOINT_LANDING});
  set_current_drone(player);
  set_current_waypoint(nullptr);
  choose_way_tool();
  ASSERT_EQ(map_tools.map_tool, MAP_TOOL_WAYPOINT);
  EXPECT_EQ(get_object_displayable(map_waypoint_objects.map_waypoint_tool_box), 1);
  EXPECT_EQ(button_letters(), "ABXC");
  ui_continuous_move = 1;
  Waypoint* b = nth(player, 1);
  int32_t sx = 0, sy = 0;
  pixel_of(b, &sx, &sy);
  pointer(EVENT_MOUSE_BUTTON, 1, sx + 3, sy);
  ASSERT_EQ(get_current_waypoint(), b);
  EXPECT_EQ(button_letters(), "A*XC");
  EXPECT_STREQ(get_object_text(map_waypoint_objects.title_text), "Waypoint B");
  EXPECT_EQ(get_object_displayable(map_waypoint_objects.map_waypoint_insert), 1);
  pointer(EVENT_POINTER_MOVE, 1, sx + 7, sy);
  EXPECT_EQ(b->x, CENTRE) << "four pixels";
  pointer(EVENT_POINTER_MOVE, 1, sx + 8, sy);
  EXPECT_NE(b->x, CENTRE) << "the fifth";
  pointer(EVENT_POINTER_MOVE, 1, sx + 50, sy - 20);
  int32_t wx = 0, wy = 0;
  initialise_map_2d_viewport();
  get_2d_world_coords(sx + 50, sy - 20, &wx, &wy);
  EXPECT_EQ(b->x, wx);
  EXPECT_EQ(b->y, wy);
  EXPECT_EQ(b->z, 0) << "in the air until released";
  pointer(EVENT_MOUSE_BUTTON, 0, sx + 50, sy - 20);
  EXPECT_EQ(b->z, get_terrain_elevation(b->x, b->y));
  EXPECT_EQ(b->z, GROUND_FEET * 256);
  EXPECT_EQ(rubber_lines, 0);
  const std::vector<Command> list = display_list();
  EXPECT_NE(std::find(list.begin(), list.end(), Command{WAYPOINT_REDRAW_LINE, wx, wy}), list.end());
  EXPECT_NE(std::string(get_object_text(map_waypoint_objects.distance)).find("Length this leg: "), std::string::npos);
  // A press on open ground picks nothing, and its drag leaves the waypoint
  // picked before where it is.
  pixel_of(b, &sx, &sy);
  pointer(EVENT_MOUSE_BUTTON, 1, sx, sy + 40);
  EXPECT_EQ(get_current_waypoint(), b);
  pointer(EVENT_POINTER_MOVE, 1, sx + 30, sy + 40);
  pointer(EVENT_MOUSE_BUTTON, 0, sx + 30, sy + 40);
  EXPECT_EQ(b->x, wx);

  // The first waypoint is picked but stays; without continuous moving the
  // two legs of a dragged waypoint follow as rubber lines.
  Waypoint* a = player->first_waypoint;
  pixel_of(a, &sx, &sy);
  pointer(EVENT_MOUSE_BUTTON, 1, sx, sy);
  ASSERT_EQ(get_current_waypoint(), a);
  EXPECT_STREQ(get_object_text(map_waypoint_objects.title_text), "Waypoint A (Fixed)");
  EXPECT_EQ(get_object_displayable(map_waypoint_objects.map_waypoint_delete), 0);
  pointer(EVENT_POINTER_MOVE, 1, sx + 40, sy + 40);
  pointer(EVENT_MOUSE_BUTTON, 0, sx + 40, sy + 40);
  EXPECT_EQ(a->x, CENTRE - 200000);
  ui_continuous_move = 0;
  pixel_of(b, &sx, &sy);
  pointer(EVENT_MOUSE_BUTTON, 1, sx, sy);
  pointer(EVENT_POINTER_MOVE, 1, sx - 30, sy);
  EXPECT_EQ(rubber_line[0] + rubber_line[1], 2);
  pointer(EVENT_MOUSE_BUTTON, 0, sx - 30, sy);
  EXPECT_EQ(rubber_lines, 0);
  ui_continuous_move = 1;
  InputEvent key{EVENT_KEY, 0, 0, 0, 0};
  EXPECT_EXIT(notify_map_waypoint(&key, 0, 0), ::testing::ExitedWithCode(255),
              "Invalid EVENT for Notify Map Waypoint");
}

// While the map is turned the player's route follows as rubber lines from
// the display list, turned as the release will leave the map; the release
// takes them off.
TEST_F(MapRoutes, ARotateDragTracesThePlayersRouteAndTheReleaseTakesItOff) {
  Drone* player = route({{-200000, 0}, {0, 0}, {100000, 100000}, {200000, 0}});
  set_current_waypoint(player->first_waypoint);
  update_waypoint_path();
  map_tools.map_tool = MAP_TOOL_ROTATE;
  pointer(EVENT_MOUSE_BUTTON, 1, 600, 240);
  pointer(EVENT_POINTER_MOVE, 1, 320, 40);
  EXPECT_EQ(rubber_lines, 2 + 3) << "the needle and three legs";
  EXPECT_EQ(rubber_line[FIRST_ROUTE_RUBBER_LINE + 3], 0);
  initialise_map_2d_viewport();
  set_2d_rotation(map_view.ui_map_rotation + map_tools.map_angle);
  for (int32_t leg = 0; leg < 3; ++leg) {
    int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    get_2d_screen_coords(nth(player, leg)->x, nth(player, leg)->y, &x1, &y1);
    get_2d_screen_coords(nth(player, leg + 1)->x, nth(player, leg + 1)->y, &x2, &y2);
    const int32_t n = FIRST_ROUTE_RUBBER_LINE + leg;
    EXPECT_EQ((std::vector<int32_t>{rubber_line_x1[n], rubber_line_y1[n], rubber_line_x2[n], rubber_line_y2[n]}),
              (std::vector<int32_t>{x1, y1, x2, y2}))
        << leg;
  }
  pointer(EVENT_MOUSE_BUTTON, 0, 320, 40);
  EXPECT_EQ(rubber_lines, 0);
}

// Ins puts a waypoint half way back to the previous one at its height; Del
// takes the picked one away, picks the next and moves every drone heading
// for it on to that one; the ends keep both buttons hidden, and a route of
// 40 has no Ins.
TEST_F(MapRoutes, InsertAndDeleteKeepTheRouteAndTheDronesOnIt) {
  Drone* player = route({{-200000, 0}, {-100001, 50001}, {100000, 100000}, {200000, 0}});
  Drone* member = create_simple_drone(player, DEFAULT_DRONE_OBJECT);
  set_current_drone(player);
  choose_way_tool();
  press(map_waypoint_objects.map_waypoint_button[0]);
  EXPECT_EQ(get_object_displayable(map_waypoint_objects.map_waypoint_insert), 0);
  EXPECT_EQ(get_object_displayable(map_waypoint_objects.map_waypoint_delete), 0);
  press(map_waypoint_objects.map_waypoint_button[1]);
  Waypoint* b = nth(player, 1);
  ASSERT_EQ(get_current_waypoint(), b);
  nth(player, 0)->z = 77777;
  press(map_waypoint_objects.map_waypoint_insert);
  Waypoint* added = nth(player, 1);
  ASSERT_NE(added, b);
  EXPECT_EQ(get_current_waypoint(), added);
  EXPECT_EQ(added->x, static_cast<int32_t>((int64_t{CENTRE - 200000} + (CENTRE - 100001)) / 2));
  EXPECT_EQ(added->y, CENTRE + 50001 / 2);
  EXPECT_EQ(added->z, GROUND_FEET * 256) << "the previous one's height, on the ground";
  EXPECT_EQ(button_letters(), "A*CDE");
  EXPECT_EQ(nth(player, 2)->letter, 'C');

  // The drone and its member are on their way to the waypoint deleted.
  press(map_waypoint_objects.map_waypoint_button[2]);
  player->current_waypoint = b;
  member->current_waypoint = b;
  press(map_waypoint_objects.map_waypoint_delete);
  Waypoint* next = nth(player, 2);
  EXPECT_EQ(get_current_waypoint(), next);
  EXPECT_EQ(player->current_waypoint, next);
  EXPECT_EQ(member->current_waypoint, next);
  EXPECT_EQ(player->waypoint_count, 4);
  EXPECT_EQ(button_letters(), "AB*D");

  // Forty waypoints: no room for another.
  while (player->waypoint_count < WAYPOINT_BUTTONS) insert_after_waypoint(player->first_waypoint);
  press(map_waypoint_objects.map_waypoint_button[20]);
  EXPECT_EQ(get_object_displayable(map_waypoint_objects.map_waypoint_insert), 0);
  EXPECT_EQ(get_object_displayable(map_waypoint_objects.map_waypoint_delete), 1);
  // Another tool hides the box.
  InputEvent action{EVENT_ACTION, 1, 0, 0, 0};
  notify_map_tool(map_objects.map_tool_zoom_button, &action);
  EXPECT_EQ(get_object_displayable(map_waypoint_objects.map_waypoint_tool_box), 0);
}

// The information box names a turning point by its neighbours, times the
// route with its delays and measures the leg; its type button steps
// through the types only for a mission planner.
TEST_F(MapRoutes, TheInformationBoxNamesTimesAndRetypesTheWaypoint) {
  struct Case {
    std::vector<int32_t> types;
    int32_t shown;  // of the second waypoint
  } const cases[] = {
      {{1, 2, 2, 2, 7}, WAYPOINT_TURNING},
      {{1, 2, 7}, WAYPOINT_APPROACH},
      {{1, 2}, WAYPOINT_LANDING},
      {{3, 2, 4, 2, 7}, WAYPOINT_INITIAL_POINT},
      {{3, 2, 2, 2, 7}, WAYPOINT_CAP_END},
      {{1, 6, 2, 7}, WAYPOINT_RECON},
  };
  for (const Case& c : cases) {
    std::vector<std::pair<int32_t, int32_t>> points;
    for (size_t i = 0; i < c.types.size(); ++i) points.push_back({static_cast<int32_t>(i) * 10000, 0});
    Drone* d = route(points, c.types);
    EXPECT_EQ(get_shown_waypoint_type(nth(d, 1)), c.shown);
  }
  const std::vector<int32_t> cycle = {2, 4, 6, 17, 3, 10, 11, 12, 13, 14, 2};
  for (size_t i = 0; i + 1 < cycle.size(); ++i) EXPECT_EQ(get_next_waypoint_type(cycle[i]), cycle[i + 1]);
  for (const int32_t other : {0, 5, 7, 8, 9, 16, 18}) EXPECT_EQ(get_next_waypoint_type(other), 4) << other;

  // 30000 units a second over legs of 120000 and 50000 units: 4 s and 1 s,
  // then the delays of 3 s and 2 s.
  Drone* d = route({{0, 0}, {120000, 0}, {120000, 50000 + 1351680}, {0, 0}},
                   {WAYPOINT_DEPARTURE, WAYPOINT_TARGET, WAYPOINT_TURNING, WAYPOINT_LANDING});
  nth(d, 1)->delay = 600;
  nth(d, 2)->delay = 400 + 199;
  set_current_waypoint(nth(d, 2));
  update_waypoint_information_box();
  const MapWaypointEdit& e = map_waypoint_edit;
  EXPECT_STREQ(get_object_text(map_waypoint_objects.title_text), "Waypoint B");
  EXPECT_EQ(e.map_waypoint_information_time, 5);
  EXPECT_EQ(e.map_waypoint_information_delay_time, 2);
  EXPECT_EQ(e.map_waypoint_information_speed, 30000 / 432);
  // 4 s and 1401680 / 30000 = 46 whole seconds, then 5 s of delays.
  EXPECT_STREQ(get_object_text(map_waypoint_objects.travel_time), "Time to this waypoint: 0:00:55");
  EXPECT_STREQ(get_object_text(map_waypoint_objects.distance), "Length this leg: 5475ft (1 miles)");
  EXPECT_STREQ(get_object_text(map_waypoint_objects.type_text), "Approach");
  nth(d, 2)->speed = 0;
  update_waypoint_information_box();
  EXPECT_STREQ(get_object_text(map_waypoint_objects.travel_time), "Time to this waypoint: not reached");

  // The type button, for a mission planner only; Departure and Deploy swap.
  Waypoint* first = d->first_waypoint;
  set_current_waypoint(first);
  mission_planner_enabled = 0;
  press(map_waypoint_objects.type_text);
  EXPECT_EQ(first->type, WAYPOINT_DEPARTURE);
  mission_planner_enabled = 1;
  press(map_waypoint_objects.type_text);
  EXPECT_EQ(first->type, WAYPOINT_SOLDIERS_DEPLOY);
  EXPECT_EQ(first->attack_radius, 2520000);
  EXPECT_STREQ(get_object_text(map_waypoint_objects.type_text), "Deploy");
  press(map_waypoint_objects.type_text);
  EXPECT_EQ(first->type, WAYPOINT_DEPARTURE);
  set_current_waypoint(nullptr);
  update_waypoint_information_box();
  EXPECT_STREQ(get_object_text(map_waypoint_objects.title_text), "No Waypoint");
  EXPECT_EQ(get_object_text(map_waypoint_objects.type_text), nullptr) << "no type";
}

}  // namespace
}  // namespace vrel
