// The planning map's screen: the theatre from above in a zoomable,
// rotatable view with its tool box, key, met and point-data boxes and its
// mouse tools. What the view shows is drawn by the layers of map_layers.h.
#pragma once
#include <cstdint>

#include "library/maths/fixed.h"
#include "source/menus/map_briefing.h"
#include "source/menus/map_task_box.h"
#include "source/menus/map_view.h"
#include "source/menus/map_waypoints.h"  // set_map_to_fit

namespace vrel {

struct UiObject;
struct InputEvent;

extern UiObject* map_screen;
// Its own Exit, hidden while the debrief shows its own in the same place.
extern UiObject* map_exit_button;
extern UiObject* map_debrief_exit_button;

// World units: the theatre runs 0 to MAP_WORLD_MAX on both axes.
constexpr int32_t MAP_WORLD_MAX = 0xFFFFFFF;
constexpr int32_t MAP_WORLD_CENTRE = 0x7FFFFFF;
// World units per screen pixel, as a setter takes them and as the view
// restriction leaves them at most.
constexpr int32_t MAP_MIN_ZOOM = 256;
constexpr int32_t MAP_MAX_ZOOM = 2560000;
constexpr int32_t MAP_WIDEST_ZOOM = 209715;
constexpr int MAP_ZOOM_STACK_SIZE = 32;

struct ZoomStackEntry {
  int32_t centre_x, centre_y, zoom, rotation;
};

// The view, kept for the whole run.
struct MapView {
  int32_t ui_map_centre_x, ui_map_centre_y;
  int32_t ui_map_zoom;
  BinaryAngle ui_map_rotation;  // 0: +y up
  ZoomStackEntry map_zoom_stack[MAP_ZOOM_STACK_SIZE];
  int32_t map_zoom_stack_pointer;
};
extern MapView map_view;

enum MapTool : int32_t {
  MAP_TOOL_NONE = 0,
  MAP_TOOL_ZOOM = 1,
  MAP_TOOL_ROTATE = 4,
  MAP_TOOL_RECENTRE = 5,  // what a right press starts; never selected
  MAP_TOOL_WAYPOINT = 7,
};

// The tool box's buttons, by their item.
enum MapToolItem : int32_t {
  MAP_ITEM_DISABLE = 0,
  MAP_ITEM_ZOOM = 1,
  MAP_ITEM_BACK = 2,
  MAP_ITEM_FIT = 3,
  MAP_ITEM_ROTATE = 4,
  MAP_ITEM_KEY = 6,
  MAP_ITEM_WAY = 7,
  MAP_ITEM_MET = 8,
  MAP_ITEM_POINT = 9,
  MAP_ITEM_3D = 17,
  MAP_ITEM_PAY = 18,
  MAP_ITEM_SAVE = 19,
  MAP_ITEM_TASK = 21,
  MAP_ITEM_RESTORE = 28,
};

// The mouse tools, kept between visits.
struct MapTools {
  int32_t map_tool;       // MapTool: none, zoom, rotate or waypoint
  int32_t map_tool_used;  // MapTool the held press started
  int32_t zoom_box_anchor_x, zoom_box_anchor_y;  // screen pixel of the press
  int32_t zoom_box_zoom;                         // the zoom the box stands for
  BinaryAngle rotate_start_angle;
  int32_t map_x, map_y;  // world point of the last press or move
  BinaryAngle map_angle;
};
extern MapTools map_tools;

enum MapKeyLayer : int32_t {
  MAP_KEY_GRID_LINES = 1,
  MAP_KEY_WAYPOINTS = 2,
  MAP_KEY_OTHER_WAYPOINTS = 3,
  MAP_KEY_HILL_CONTOURS = 4,
  MAP_KEY_COMPASS_ROSE = 5,
  MAP_KEY_ALLIED_AAA = 6,
  MAP_KEY_ALLIED_SAM = 7,
  MAP_KEY_ALLIED_EWR = 8,
  MAP_KEY_ALLIED_TANKS = 9,
  MAP_KEY_ENEMY_AAA = 10,
  MAP_KEY_ENEMY_SAM = 11,
  MAP_KEY_ENEMY_EWR = 12,
  MAP_KEY_ENEMY_TANKS = 13,
  MAP_KEY_SIDES = 14,
  MAP_KEY_ROADS = 15,
  MAP_KEY_RAILS = 16,
};

// What the map shows, 0 hidden; kept for the run and in the preferences.
struct MapKey {
  int32_t draw_map_key_grid_lines = 1;
  int32_t draw_map_key_waypoints = 1;
  int32_t draw_map_key_other_waypoints = 1;
  int32_t draw_map_key_hill_contours = 0;
  int32_t draw_map_key_compass_rose = 1;
  int32_t draw_map_key_allied_aaa = 1;
  int32_t draw_map_key_allied_sam = 1;
  int32_t draw_map_key_allied_ewr = 0;
  int32_t draw_map_key_allied_tanks = 0;
  int32_t draw_map_key_enemy_aaa = 1;
  int32_t draw_map_key_enemy_sam = 1;
  int32_t draw_map_key_enemy_ewr = 0;
  int32_t draw_map_key_enemy_tanks = 0;
  int32_t draw_map_key_sides = 1;
  int32_t draw_map_key_roads = 0;
  int32_t draw_map_key_rails = 0;
  int32_t draw_map_key_destroy_markers = 1;
};
extern MapKey map_key_layers;

constexpr int32_t POINT_DATA_TEXT_SIZE = 256;
constexpr uint32_t POINT_DATA_THREAD_PRIORITY = 10;

struct MapPointData {
  int32_t point_data_x, point_data_y;  // screen pixel of the last move
  // 1 asks the "Point Data" thread for a new text, 2 while it builds one.
  int32_t update_point_data_box_required;
  char point_data_text_buffer[POINT_DATA_TEXT_SIZE];
};
extern MapPointData map_point_data;

constexpr int MAP_KEY_BUTTONS = 8;

// The screen's objects, built once at start-up.
struct MapScreenObjects {
  UiObject* map_object;  // whose view the map shows; the map screen
  UiObject* map_tool_box;
  UiObject* map_tool_zoom_button;
  UiObject* map_tool_rotate_button;
  UiObject* map_tool_waypoint_button;
  UiObject* map_tool_no_tool;
  UiObject* map_tool_save_button;
  UiObject* map_remote_controlled_box;
  UiObject* map_key;
  UiObject* map_key_area;
  UiObject* map_key_buttons[MAP_KEY_BUTTONS];
  UiObject* map_met_box;
  UiObject* map_met_strength_text;
  UiObject* map_met_direction_text;
  UiObject* map_met_weather_condition_text;
  UiObject* map_point_data_box;
  UiObject* map_point_data_text;
};
extern MapScreenObjects map_objects;

// The screen and its objects; once, while the menus are built.
void initialise_map_screen();
void reset_map_object(UiObject* object);
// Over a fade, the map screen with its mission; back once the display has
// been idle, the arrow pointer on.
void show_map_screen();

void notify_map_screen(UiObject* object, InputEvent* event);
void notify_map_tool(UiObject* button, InputEvent* event);
void set_map_tool_none();

// View setters: centres clamped into the theatre, zooms into 256 to
// 2560000, then the view restriction and a redraw.
void set_map_place(int32_t x, int32_t y, int32_t zoom);
void set_map_position(int32_t x, int32_t y, int32_t zoom, BinaryAngle rotation);
void set_map_centre(int32_t x, int32_t y);
void set_map_rotation(BinaryAngle rotation);
// Keeps a 640 by 480 view inside the theatre's inner square, whatever the
// map object's size.
void restrict_map_zoom();
void clear_zoom_stack();
// A push onto a full stack is dropped.
void push_zoom_stack();
// The whole theatre once the stack is empty.
void pop_zoom_stack();
// The heading from the view centre to a world point, 0 at the centre.
BinaryAngle get_map_heading_from_centre(int32_t x, int32_t y);

// A layer shown (non-zero) or hidden, its layer redrawn, its preference
// written; a code outside 1 to 16 is fatal.
void set_map_key(int32_t code, int32_t value);
void initialise_map_key(UiObject* parent);
void notify_map_key_button(UiObject* button, InputEvent* event);
// The sides layer on (1) or off (0), kept as the preference "Key Sides".
void set_map_sides(int32_t on);
void set_weather_text();

// Body of the "Point Data" thread, and one pass of it.
void update_point_data_box();
void build_point_data_text();

void notify_map_exit_button(UiObject* button, InputEvent* event);

}  // namespace vrel
