// Routes on the planning map: a display list of drawing commands built from
// the selected task's routes, drawn into the route layer (or quickly onto
// the screen while that layer is redrawn), traced as rubber lines while the
// map is turned, and the view fitted to it; the waypoint tool's picking and
// dragging, with its tool box and the waypoint information box.
#pragma once
#include <cstdint>

namespace vrel {

struct InputEvent;
struct UiObject;
struct Waypoint;

constexpr uint8_t MAP_CURRENT_ROUTE_COLOUR = 251;
constexpr uint8_t MAP_OTHER_ROUTE_COLOUR = 248;
// The first rubber line of a route traced during a turn; 0 and 1 are the
// compass needle's (and the dragged waypoint's two legs).
constexpr int32_t FIRST_ROUTE_RUBBER_LINE = 2;

enum WaypointRedrawType : int32_t {
  WAYPOINT_REDRAW_END = 0,
  WAYPOINT_REDRAW_MOVE = 1,
  WAYPOINT_REDRAW_LINE = 2,
  WAYPOINT_REDRAW_TRIANGLE = 3,  // target, recon and mine-lay waypoints
  WAYPOINT_REDRAW_CIRCLE = 4,    // other waypoints
  WAYPOINT_REDRAW_SQUARE = 5,    // the first waypoint of a route
  WAYPOINT_REDRAW_CLEAR_TRIANGLE = 6,
  WAYPOINT_REDRAW_CLEAR_CIRCLE = 7,
  WAYPOINT_REDRAW_CLEAR_SQUARE = 8,
  WAYPOINT_REDRAW_LETTER = 9,          // x holds the character
  WAYPOINT_REDRAW_CURRENT_DRONE = 10,  // the player's route follows
  WAYPOINT_REDRAW_OTHER_DRONE = 11,    // the task's other routes follow
  WAYPOINT_REDRAW_LAST_KNOWN = 13,     // 12 and 13 draw nothing; above is fatal
};

struct WaypointRedrawCommand {
  int32_t type;  // WaypointRedrawType
  int32_t x, y;  // world units
};

// The end command included.
constexpr int32_t MAP_WAYPOINT_COMMANDS = 3072;

// Kept for the run; rebuilt whenever a route, the selection or the drones
// change.
struct MapWaypointRedraw {
  WaypointRedrawCommand map_waypoint_command[MAP_WAYPOINT_COMMANDS];
  int32_t last_waypoint_command;  // commands in use; the next one is the end
};
extern MapWaypointRedraw map_waypoint_redraw;

constexpr int32_t WAYPOINT_BUTTONS = 40;
constexpr int32_t WAYPOINT_POSITION_DIGITS = 6;
constexpr int32_t WAYPOINT_HEIGHT_DIGITS = 5;
constexpr int32_t WAYPOINT_SPEED_DIGITS = 4;

// The waypoint tool's press and the numbers the information box's digits
// edit; kept between visits.
struct MapWaypointEdit {
  // World point of the press that picked a waypoint; -1 once it is dragged.
  int32_t waypoint_start_x, waypoint_start_y;
  // 1 while the held press picked a waypoint: only such a press drags.
  int32_t waypoint_pressed;
  int32_t map_waypoint_information_position_x;  // grid metres
  int32_t map_waypoint_information_position_y;
  int32_t map_waypoint_information_position_z;  // feet
  int32_t map_waypoint_information_speed;       // knots
  int32_t map_waypoint_information_time;        // total delay, seconds
  int32_t map_waypoint_information_delay_time;  // the waypoint's own, seconds
  int32_t map_waypoint_information_type;        // the shown WaypointType
};
extern MapWaypointEdit map_waypoint_edit;

// The two boxes, built once with the map screen.
struct MapWaypointObjects {
  UiObject* map_waypoint_tool_box;
  UiObject* map_waypoint_insert;
  UiObject* map_waypoint_delete;
  UiObject* map_waypoint_info;
  UiObject* map_waypoint_button[WAYPOINT_BUTTONS];
  UiObject* map_waypoint_information_box;
  UiObject* title_text;
  UiObject* position_x[WAYPOINT_POSITION_DIGITS];
  UiObject* position_y[WAYPOINT_POSITION_DIGITS];
  UiObject* position_z[WAYPOINT_HEIGHT_DIGITS];
  UiObject* type_text;
  UiObject* speed[WAYPOINT_SPEED_DIGITS];
  UiObject* time[WAYPOINT_SPEED_DIGITS];
  UiObject* travel_time;
  UiObject* distance;
};
extern MapWaypointObjects map_waypoint_objects;

// The display list. Each appender writes the end command after its own and
// drops its command once only the end command's slot is left.
void reset_waypoint_redraw();
void add_waypoint_redraw_move(int32_t x, int32_t y);
void add_waypoint_redraw_line(int32_t x, int32_t y);
void add_waypoint_redraw_triangle(int32_t x, int32_t y);
void add_waypoint_redraw_circle(int32_t x, int32_t y);
void add_waypoint_redraw_square(int32_t x, int32_t y);
void add_waypoint_redraw_clear_triangle(int32_t x, int32_t y);
void add_waypoint_redraw_clear_circle(int32_t x, int32_t y);
void add_waypoint_redraw_clear_square(int32_t x, int32_t y);
void add_waypoint_redraw_letter(int32_t character);
void add_waypoint_redraw_current_drone();
void add_waypoint_redraw_other_drone();

// The list rebuilt from the routes, and the route layer asked to redraw.
// Routes that would not fit are left out whole, the player's last.
void update_waypoint_path();
// 1: into the active screen through the map's 2D view, world lines; 0:
// straight onto the screen while the route layer is being redrawn (legs
// shorter than 8 pixels left out, symbols not cleared).
void draw_waypoints(int32_t mode);
// The view that shows every point of the display list (the whole theatre
// for none): the zoom stack emptied, north up.
void set_map_to_fit();

// The waypoint tool's press, drag and release at a world point.
void notify_map_waypoint(InputEvent* event, int32_t x, int32_t y);
void do_waypoint_click(int32_t x, int32_t y);
void do_waypoint_drag(int32_t x, int32_t y);
void do_waypoint_release();
void do_waypoint_insert();
void do_waypoint_delete();

// Rubber line n between the screen images of two world points, through the
// map's 2D view.
void display_rubber_waypoint_line(int32_t n, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
// The player's route of the display list as rubber lines 2, 3, ... through
// the 2D view in force.
void display_rubber_waypoints();

// The tool box.
void initialise_map_waypoint_tool_box(UiObject* parent);
void set_waypoint_tool_box_displayable(int32_t on);
void update_waypoint_tool_box();
void notify_waypoint_tool_insert(UiObject* button, InputEvent* event);
void notify_waypoint_tool_delete(UiObject* button, InputEvent* event);
void notify_waypoint_tool_info(UiObject* button, InputEvent* event);
void notify_waypoint_tool_button(UiObject* button, InputEvent* event);
void set_waypoint_insert_displayable(int32_t on);
void set_waypoint_delete_displayable(int32_t on);
void set_waypoint_button_displayable(int32_t i, int32_t on);
void set_waypoint_button_on(int32_t i, int32_t on);
void set_waypoint_button_letter(int32_t i, int32_t character);

// The information box.
void initialise_map_waypoint_information_box(UiObject* parent);
void update_waypoint_information_box();
void notify_waypoint_information_box(UiObject* box, InputEvent* event);
void notify_waypoint_position(UiObject* digit, InputEvent* event);
void notify_waypoint_type(UiObject* button, InputEvent* event);
void notify_waypoint_speed(UiObject* digit, InputEvent* event);
void notify_waypoint_time(UiObject* digit, InputEvent* event);
// The type the box shows for a waypoint: a turning point is named by its
// neighbours.
int32_t get_shown_waypoint_type(const Waypoint* waypoint);
// The type the type button turns a shown type into.
int32_t get_next_waypoint_type(int32_t shown);

}  // namespace vrel
