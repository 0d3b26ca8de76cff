/*
 * Builds the planning map's screen and turns the player's mouse and button input into changes of
 * the view, the layers shown and the route. Events enter at notify_map_screen: press_map and
 * move_over_map turn the pixel into a world point, then hand it to the tool chosen in
 * notify_map_tool. Whatever moves the view goes through the setters, which clamp it, pull it
 * inside the world and end in redraw_map. The key's buttons change a layer flag, request that
 * layer's redraw and save the preference. The point data text is built apart from the input: a
 * pointer move records a pixel and raises a flag, and the loop in update_point_data_box does the
 * slow lookups. reset_map_object has to run first, since it creates the objects and sets the first
 * view.
 */
#include "source/menus/map_screen.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "library/2dvisual/visual_2d.h"
#include "library/3dvisual/effects_support.h"
#include "library/3dvisual/ground_objects.h"
#include "library/3dvisual/palette_3d.h"
#include "library/3dvisual/terrain.h"
#include "library/config/preferences.h"
#include "library/debug/debug_log.h"
#include "library/graphics/display.h"
#include "library/graphics/mouse.h"
#include "library/graphics/palette.h"
#include "library/install/install_lib.h"
#include "library/system/input.h"
#include "library/system/threads.h"
#include "library/ui/ui_object.h"
#include "library/ui/ui_repaint.h"
#include "library/ui/ui_widgets.h"
#include "source/drone/drone_tasks.h"
#include "source/game_state.h"
#include "source/game_thread.h"
#include "source/menus/debrief.h"
#include "source/menus/front_end.h"
#include "source/menus/game_flow.h"
#include "source/menus/gameplay_grid.h"
#include "source/menus/map_layers.h"
#include "source/menus/map_waypoints.h"
#include "source/menus/menu_fonts.h"
#include "source/menus/menu_screens.h"
#include "source/menus/mission_select.h"
#include "source/menus/mission_writer.h"
#include "source/menus/payload_screen.h"
#include "source/models/arcade_model.h"
#include "source/zknet/links.h"

namespace vrel {

UiObject* map_screen = nullptr;
UiObject* map_exit_button = nullptr;
UiObject* map_debrief_exit_button = nullptr;
MapView map_view;
MapTools map_tools;
MapKey map_key_layers;
MapPointData map_point_data;
MapScreenObjects map_objects;

namespace {

constexpr int32_t IDLE_WAIT_TICKS = 50;
constexpr FillPattern MAP_BOX_COLOUR = 0xFCFCFCFC;
// The view restriction assumes a 640 by 480 view whatever the object's size.
constexpr int32_t RESTRICT_HALF_WIDTH = 320, RESTRICT_HALF_HEIGHT = 240;
// The view's edges are held between these two. They are 0xC000000 apart, so the widest view,
// 0x8000000, fits with room to move.
constexpr int32_t RESTRICT_LOW = 0x2000000, RESTRICT_HIGH = 0xE000000;
constexpr int32_t RESTRICT_WIDEST = 0x8000000;
// The rose's window reaches 51200 either way from its middle, and the needle's tail is a quarter
// of that.
constexpr int32_t COMPASS_WINDOW = 51200, COMPASS_TAIL = 12800;
constexpr int32_t WORLD_UNITS_PER_FOOT = 256;
constexpr int32_t KEY_BOX_WIDTH = 100;
constexpr int32_t KEY_BUTTON_PITCH = 20, KEY_BUTTON_HEIGHT = 18;

// Which of the three layers has to be redrawn when a key flag changes. set_map_key switches on it,
// so a wrong value in a row leaves the change unseen on the map.
enum class MapRedraw { ground, overlay, waypoints };

struct LayerRow {
  // A pointer to member, so one loop or one setter can reach any flag of map_key_layers by its
  // row.
  int32_t MapKey::*flag;
  // The key the setting is stored under. Changing the string loses the player's saved choice, and
  // the layer falls back to its default.
  const char* preference;
  MapRedraw redraw;
};

// By MapKeyLayer, from 1.
constexpr LayerRow LAYER_ROWS[] = {
    {&MapKey::draw_map_key_grid_lines, "Key Grid Lines", MapRedraw::overlay},
    {&MapKey::draw_map_key_waypoints, "Key Waypoints", MapRedraw::waypoints},
    {&MapKey::draw_map_key_other_waypoints, "Key Other Way", MapRedraw::waypoints},
    {&MapKey::draw_map_key_hill_contours, "Key Hill Contours", MapRedraw::ground},
    {&MapKey::draw_map_key_compass_rose, "Key Compass Rose", MapRedraw::overlay},
    {&MapKey::draw_map_key_allied_aaa, "Key Allied AAA", MapRedraw::overlay},
    {&MapKey::draw_map_key_allied_sam, "Key Allied SAM", MapRedraw::overlay},
    {&MapKey::draw_map_key_allied_ewr, "Key Allied EWR", MapRedraw::overlay},
    {&MapKey::draw_map_key_allied_tanks, "Key Allied Tanks", MapRedraw::overlay},
    {&MapKey::draw_map_key_enemy_aaa, "Key Enemy AAA", MapRedraw::overlay},
    {&MapKey::draw_map_key_enemy_sam, "Key Enemy SAM", MapRedraw::overlay},
    {&MapKey::draw_map_key_enemy_ewr, "Key Enemy EWR", MapRedraw::overlay},
    {&MapKey::draw_map_key_enemy_tanks, "Key Enemy Tanks", MapRedraw::overlay},
    {&MapKey::draw_map_key_sides, "Key Sides", MapRedraw::overlay},
    {&MapKey::draw_map_key_roads, "Key Roads", MapRedraw::ground},
    {&MapKey::draw_map_key_rails, "Key Rails", MapRedraw::ground},
};
// Counted from the table, so set_map_key's range check follows when a row is added: 16 rows accept
// codes 1 to 16.
constexpr int32_t MAP_KEY_LAYERS = static_cast<int32_t>(sizeof LAYER_ROWS / sizeof LAYER_ROWS[0]);

struct KeyButtonRow {
  const char* name;
  const char* label;
  // A MapKeyLayer code. initialise_map_key uses code - 1 as an index into LAYER_ROWS without a
  // check, so it must lie in 1 to MAP_KEY_LAYERS.
  int32_t code;
};
// The rows listed and MAP_KEY_BUTTONS have to agree. Too few rows would be filled up with zeros,
// and a code of 0 would index LAYER_ROWS at -1.
constexpr KeyButtonRow KEY_BUTTONS[MAP_KEY_BUTTONS] = {
    {"Key: Grid", "Grid Lines", MAP_KEY_GRID_LINES},     {"Key: Waypoints", "Waypoints", MAP_KEY_WAYPOINTS},
    {"Key: Compass Rose", "Compass", MAP_KEY_COMPASS_ROSE}, {"Key: Allied AAA", "Allied AAA", MAP_KEY_ALLIED_AAA},
    {"Key: Allied SAM", "Allied SAM", MAP_KEY_ALLIED_SAM}, {"Key: Enemy AAA", "Enemy AAA", MAP_KEY_ENEMY_AAA},
    {"Key: Enemy SAM", "Enemy SAM", MAP_KEY_ENEMY_SAM},   {"Key: Sides", "Sides", MAP_KEY_SIDES},
};

struct ToolButtonRow {
  int32_t kind;
  const char* name;
  const char* label;
  // Comes back through get_object_item, and notify_map_tool picks its action by it.
  int32_t item;
  int32_t x1, y1, x2, y2;
  // The field of map_objects that receives the button, for those that are switched or reached
  // later by code.
  UiObject* MapScreenObjects::*kept;  // null: not kept
};
constexpr ToolButtonRow TOOL_BUTTONS[] = {
    {UI_RADIO_BUTTON, "Map Zoom", "Zoom", MAP_ITEM_ZOOM, 2, 17, 40, 35, &MapScreenObjects::map_tool_zoom_button},
    {UI_RADIO_BUTTON, "Map Rotate", "Rotate", MAP_ITEM_ROTATE, 42, 17, 80, 35,
     &MapScreenObjects::map_tool_rotate_button},
    {UI_RADIO_BUTTON, "Map Waypoint", "Way", MAP_ITEM_WAY, 2, 37, 40, 55, &MapScreenObjects::map_tool_waypoint_button},
    {UI_RADIO_BUTTON, "No Tool", "Disable", MAP_ITEM_DISABLE, 42, 37, 80, 55, &MapScreenObjects::map_tool_no_tool},
    {UI_PUSH_BUTTON, "Map Zoom Out", "Back", MAP_ITEM_BACK, 2, 61, 40, 79, nullptr},
    {UI_PUSH_BUTTON, "Map Fit", "Fit", MAP_ITEM_FIT, 42, 61, 80, 79, nullptr},
    {UI_PUSH_BUTTON, "Map Key Button", "Key", MAP_ITEM_KEY, 2, 81, 40, 99, nullptr},
    {UI_PUSH_BUTTON, "Map Met Button", "Met", MAP_ITEM_MET, 42, 81, 80, 99, nullptr},
    {UI_PUSH_BUTTON, "Map 3D", "3D", MAP_ITEM_3D, 2, 101, 40, 119, nullptr},
    {UI_PUSH_BUTTON, "Map Payload", "Pay", MAP_ITEM_PAY, 42, 101, 80, 119, nullptr},
    {UI_PUSH_BUTTON, "Map Point Data", "Point", MAP_ITEM_POINT, 2, 121, 40, 139, nullptr},
    {UI_PUSH_BUTTON, "Map Task Button", "Task", MAP_ITEM_TASK, 42, 121, 80, 139, nullptr},
    {UI_PUSH_BUTTON, "Save", "Save", MAP_ITEM_SAVE, 2, 141, 40, 159, &MapScreenObjects::map_tool_save_button},
    {UI_PUSH_BUTTON, "Restore", "Restore", MAP_ITEM_RESTORE, 42, 141, 80, 159, nullptr},
};

int32_t clamp(int32_t value, int32_t low, int32_t high) { return value < low ? low : value > high ? high : value; }

// A null object is passed over, so a box that has not been created yet does no harm here.
void show_on_top(UiObject* object) {
  if (!object) return;
  set_object_displayable(object, 1);
  object_top(object);
}

// The route editor's own box comes and goes with the waypoint tool.
void select_tool(int32_t tool) {
  map_tools.map_tool = tool;
  // Here the box is just hidden. Showing it is left to the Way button's case, which first checks
  // that there is a route to edit.
  if (tool != MAP_TOOL_WAYPOINT) set_waypoint_tool_box_displayable(0);
}

// The map's 2D view, and the world point under a screen pixel in it.
void world_point(int32_t screen_x, int32_t screen_y, int32_t* x, int32_t* y) {
  // Set up again on each call, because the 2D view is shared state: trace_rotation, for one,
  // points it at the compass rose.
  initialise_map_2d_viewport();
  get_2d_world_coords(screen_x, screen_y, x, y);
}

// The reverse of world_point. The 3D view calls it through map_3d_view.world_to_map_screen.
void map_screen_point(int32_t x, int32_t y, int32_t* screen_x, int32_t* screen_y) {
  initialise_map_2d_viewport();
  get_2d_screen_coords(x, y, screen_x, screen_y);
}

// Sizes are passed one less than the width and height asked for, so a box 82 wide hands on 81. The
// closing 0 ends the tag list; where a call ends in "0, 0" the first is the last tag's value.
UiObject* create_box(UiObject* parent, const char* name, int32_t x, int32_t y, int32_t width, int32_t height) {
  return create_object(UI_BOX, parent, name, TAG_MOVE, x, y, TAG_SIZE, width - 1, height - 1, TAG_COLOUR,
                       MAP_BOX_COLOUR, TAG_FONT, &menu_11x15, 0);
}

UiObject* create_label(UiObject* parent, const char* name, int32_t x, int32_t y, const char* text) {
  return create_object(UI_TEXT, parent, name, TAG_MOVE, x, y, TAG_SIZE, 199, 199, TAG_INTERACTION, 0, TAG_FONT,
                       &menu_11x15, TAG_TEXT, text, 0);
}

void create_tool_box(UiObject* object) {
  MapScreenObjects& o = map_objects;
  o.map_tool_box = create_box(object, "Map Tool Box", video_screen_x_max - 82, 40, 82, 161);
  set_attr(o.map_tool_box, TAG_FOREGROUND, 1, 0);
  create_object(UI_TEXT, o.map_tool_box, "Map Tool Text", TAG_MOVE, 8, 1, TAG_FONT, &menu_11x15, TAG_TEXT,
                "Map Tool Box", TAG_AUTO_SIZE, TAG_INTERACTION, 0, 0);
  for (const ToolButtonRow& row : TOOL_BUTTONS) {
    UiObject* button = create_object(row.kind, o.map_tool_box, row.name, TAG_POSITION, row.x1, row.y1, row.x2,
                                     row.y2, TAG_FONT, &menu_11x15, TAG_TEXT, row.label, TAG_ITEM, row.item,
                                     TAG_NOTIFY_ONLY, EVENT_ACTION, TAG_NOTIFY, notify_map_tool, 0);
    // Disable is the one radio button that starts on; the other three start off.
    if (row.kind == UI_RADIO_BUTTON) set_object_on(button, row.item == MAP_ITEM_DISABLE);
    if (row.kept) o.*row.kept = button;
  }
}

void create_met_box(UiObject* object) {
  MapScreenObjects& o = map_objects;
  o.map_met_box = create_box(object, "Met Box", 10, 10, 210, 90);
  set_attr(o.map_met_box, TAG_CLOSE_BOX, TAG_DISPLAYABLE, 0, 0);
  create_label(o.map_met_box, "Met title", 40, 2, "Meteorological Information");
  const char* const labels[] = {"Wind Strength      :", "Wind Direction      :", "Weather condition  :"};
  const char* const names[] = {"wind strength", "wind direction", "weather condition"};
  // Where the three value texts are kept. They read "Unknown" until set_weather_text fills them
  // in, which the Met button does before it shows the box.
  UiObject** values[] = {&o.map_met_strength_text, &o.map_met_direction_text, &o.map_met_weather_condition_text};
  for (int32_t i = 0; i < 3; ++i) {
    create_label(o.map_met_box, "Met label", 4, 20 + 20 * i, labels[i]);
    *values[i] = create_label(o.map_met_box, names[i], 130, 20 + 20 * i, "Unknown");
  }
}

void create_point_data_box(UiObject* object) {
  MapScreenObjects& o = map_objects;
  o.map_point_data_box = create_box(object, "Point Data Box", 10, 10, 180, 75);
  set_attr(o.map_point_data_box, TAG_CLOSE_BOX, TAG_DISPLAYABLE, 0, 0);
  // update_point_data_box waits for this pointer to become non-null before it does anything, so
  // setting it lets that thread go on.
  o.map_point_data_text = create_label(o.map_point_data_box, "Point Data Text", 4, 20, "Point Data");
}

// The needle of the compass rose and the player's route, turned as the
// drag would leave them, as rubber lines over the unturned map.
void trace_rotation(BinaryAngle rotation) {
  // Integer sizes from the screen width: at 640 by 480 the rose's viewport starts at 480, 320 and
  // is 160 by 160. It is square like its window, so the needle keeps its length as it turns.
  const int32_t w = video_screen_width, h = video_screen_height, quarter = w / 4;
  set_2d_viewport(3 * w / 4, h - quarter, quarter, quarter);
  set_2d_window(-COMPASS_WINDOW, -COMPASS_WINDOW, COMPASS_WINDOW, COMPASS_WINDOW);
  set_2d_rotation(rotation);
  set_2d_object_origin(0, 0);
  const int32_t needle[2][4] = {{0, -COMPASS_TAIL, 0, COMPASS_WINDOW}, {-COMPASS_TAIL, 0, COMPASS_TAIL, 0}};
  for (int32_t i = 0; i < 2; ++i) {
    // Copies, because clip_2d_line takes the ends by address and may shorten them. A line wholly
    // outside is not drawn.
    int32_t x1 = needle[i][0], y1 = needle[i][1], x2 = needle[i][2], y2 = needle[i][3];
    if (clip_2d_line(&x1, &y1, &x2, &y2)) display_rubber_line(i, x1, y1, x2, y2);
  }
  // The view still belongs to the rose here, so the map's is restored before the route is traced.
  // The drag's rotation is then laid over it, while map_view keeps the old one until the button is
  // released.
  initialise_map_2d_viewport();
  set_2d_rotation(rotation);
  display_rubber_waypoints();
}

// The left button pressed (pressed) or held over the map at (x, y): the 3D
// view's camera follows it whatever the tool, and the tool answers.
void use_map_tool(InputEvent* e, int32_t x, int32_t y, bool pressed) {
  MapTools& t = map_tools;
  // Kept for the end of a rotate drag, which works from the last point held and not from the point
  // of release.
  t.map_x = x;
  t.map_y = y;
  set_map_3d_position(x, y);
  // 64 bits wide, so that the products with the zoom and the pixel distances below cannot
  // overflow.
  const int64_t w = video_screen_width, h = video_screen_height;
  switch (t.map_tool) {
    case MAP_TOOL_ZOOM: {
      if (pressed) {
        t.zoom_box_anchor_x = e->x;
        t.zoom_box_anchor_y = e->y;
        // A press without a drag already counts as the smallest box, a sixteenth of the screen's
        // width: at 640 it is 40 pixels, and releasing at once zooms in sixteen times.
        t.zoom_box_zoom = static_cast<int32_t>(int64_t{map_view.ui_map_zoom} * (w / 16) / w);
        display_rubber_box(static_cast<int32_t>(e->x - w / 32), static_cast<int32_t>(e->y - h / 32),
                           static_cast<int32_t>(e->x + w / 32), static_cast<int32_t>(e->y + h / 32));
        return;
      }
      // Half the box's width and height, since the anchor is its centre and not a corner. Neither
      // goes below a 32nd of the screen, which keeps the new zoom from reaching zero through a
      // tiny drag.
      int64_t dx = std::abs(int64_t{e->x} - t.zoom_box_anchor_x), dy = std::abs(int64_t{e->y} - t.zoom_box_anchor_y);
      if (dx < w / 32) dx = w / 32;
      if (dy < h / 32) dy = h / 32;
      // The box keeps the screen's shape.
      if (dy * w / h < dx) {
        // The drag was wider than the screen's shape, so the width decides. At 640 by 480, dx 100
        // and dy 30 give 30 * 640 / 480 = 40, below 100, so dy becomes 75.
        dy = dx * h / w;
      } else {
        // The height decides instead: dx 100 and dy 90 give 120, so dx becomes 120.
        dx = dy * w / h;
      }
      // The new view spans what the box spans. With dx 120 on a screen 640 wide, the zoom becomes
      // 120 / 320, or three eighths, of the present one.
      t.zoom_box_zoom = static_cast<int32_t>(int64_t{map_view.ui_map_zoom} * dx / (w / 2));
      display_rubber_box(static_cast<int32_t>(t.zoom_box_anchor_x - dx), static_cast<int32_t>(t.zoom_box_anchor_y - dy),
                         static_cast<int32_t>(t.zoom_box_anchor_x + dx), static_cast<int32_t>(t.zoom_box_anchor_y + dy));
      return;
    }
    case MAP_TOOL_ROTATE: {
      // Negated, so the view's rotation runs against the pointer: a drag from heading 10 to
      // heading 30 degrees gives a map_angle of -20. The angles are unsigned and wrap, so a drag
      // across the half turn needs no special case.
      const BinaryAngle heading = 0u - get_map_heading_from_centre(x, y);
      if (pressed) {
        t.rotate_start_angle = heading;
      } else {
        t.map_angle = heading - t.rotate_start_angle;
        trace_rotation(map_view.ui_map_rotation + t.map_angle);
      }
      return;
    }
    case MAP_TOOL_WAYPOINT:
      // Presses and held moves reach the route editor here; the release reaches it from press_map.
      notify_map_waypoint(e, x, y);
      return;
    default:
      return;
  }
}

// Takes the press and the release alike, told apart by e->z. A left press starts the current tool,
// a right press recentres at once, and any other value finishes what map_tool_used says was begun.
void press_map(UiObject* object, InputEvent* e) {
  MapTools& t = map_tools;
  int32_t x = 0, y = 0;
  world_point(e->x, e->y, &x, &y);
  if (e->z == MOUSE_BUTTON_RIGHT) {
    set_map_centre(x, y);
    // Recorded so that the release that follows matches no case below and does not finish an older
    // drag.
    t.map_tool_used = MAP_TOOL_RECENTRE;
    return;
  }
  if (e->z == MOUSE_BUTTON_LEFT) {
    if (t.map_tool == MAP_TOOL_ZOOM || t.map_tool == MAP_TOOL_ROTATE || t.map_tool == MAP_TOOL_WAYPOINT) {
      captured_object = object;
      // The release goes by this copy and not by map_tool, so a drag ends with the tool it began
      // with even if another has been chosen since.
      t.map_tool_used = t.map_tool;
    }
    use_map_tool(e, x, y, true);
    return;
  }
  // All buttons up, or both down: the held press ends.
  switch (t.map_tool_used) {
    case MAP_TOOL_ZOOM: {
      int32_t ax = 0, ay = 0;
      // The anchor was stored as a pixel, so it has to be converted while the view it was pressed
      // in still stands.
      world_point(t.zoom_box_anchor_x, t.zoom_box_anchor_y, &ax, &ay);
      // Saved before set_map_place changes the view, so that Back returns to it.
      push_zoom_stack();
      // The box goes before the map is drawn again under it.
      remove_rubber_box();
      set_map_place(ax, ay, t.zoom_box_zoom);
      break;
    }
    case MAP_TOOL_ROTATE:
      // Worked out afresh from the last held point, the same sum as during the drag, so the map
      // turns to where the trace lines showed it.
      t.map_angle = 0u - get_map_heading_from_centre(t.map_x, t.map_y) - t.rotate_start_angle;
      remove_all_rubber_lines();
      set_map_rotation(map_view.ui_map_rotation + t.map_angle);
      break;
    case MAP_TOOL_WAYPOINT:
      notify_map_waypoint(e, x, y);
      break;
    default:
      break;
  }
  // Released just when the map itself holds the capture, so another object's capture is left
  // alone.
  if (captured_object == object) captured_object = nullptr;
  t.map_tool_used = MAP_TOOL_NONE;
}

// Asks for new point data while its text is displayed, and passes a held left button on to the
// tool.
void move_over_map(InputEvent* e) {
  MapTools& t = map_tools;
  int32_t x = 0, y = 0;
  world_point(e->x, e->y, &x, &y);
  if (map_objects.map_point_data_text && get_object_displayed(map_objects.map_point_data_text))
    map_point_data.update_point_data_box_required = 1;
  // Kept as a pixel. build_point_data_text converts it later, through the view that stands by
  // then.
  map_point_data.point_data_x = e->x;
  map_point_data.point_data_y = e->y;
  if (e->z == MOUSE_BUTTON_LEFT) use_map_tool(e, x, y, false);
  t.map_x = x;
  t.map_y = y;
}

// Adds formatted text at *at and moves *at on, never past the last byte. snprintf returns the
// length it wanted, hence the cap: with 10 bytes left and 25 characters to write, 9 and the
// terminator are stored, *at becomes POINT_DATA_TEXT_SIZE - 1, and later calls return at once. A
// failed format leaves *at where it was.
void append_point_data(int32_t* at, const char* format, auto... values) {
  char* buffer = map_point_data.point_data_text_buffer;
  if (*at >= POINT_DATA_TEXT_SIZE - 1) return;
  const int n = std::snprintf(buffer + *at, static_cast<size_t>(POINT_DATA_TEXT_SIZE - *at), format, values...);
  if (n > 0) *at = std::min(*at + n, POINT_DATA_TEXT_SIZE - 1);
}

}  // namespace

void show_map_screen() {
  fade_out();
  push_screen_dark(map_screen);
  // Cleared after the push, so the wait below ends on an idle pass that came after the map was put
  // up. Nothing here sets it again, so this blocks until other code does.
  has_been_idle = 0;
  while (!has_been_idle) sleep(IDLE_WAIT_TICKS);
  set_display_screen_active();
  yield();
  fade_in();
  set_mouse_pointer(mp_arrow);
}

// The screen starts hidden and carries two exit buttons, each with its own handler. The debrief's
// starts hidden too.
void initialise_map_screen() {
  map_screen = create_object(UI_GRAPHIC, root, "Map Screen", TAG_NOTIFY, notify_map_screen, TAG_NOTIFY_WHEN_REDRAW,
                             1, TAG_DISPLAYABLE, 0, 0);
  reset_map_object(map_screen);
  map_exit_button = create_exit_button(map_screen, "Map exit button", "Exit");
  set_attr(map_exit_button, TAG_NOTIFY, notify_map_exit_button, 0);
  map_debrief_exit_button = create_exit_button(map_screen, "Debrief exit button", "Exit");
  set_attr(map_debrief_exit_button, TAG_NOTIFY, notify_debrief_exit_button, TAG_DISPLAYABLE, 0, 0);
}

void reset_map_object(UiObject* object) {
  // Empties every pointer first, so that the null checks elsewhere see objects not yet rebuilt as
  // missing.
  map_objects = {};
  map_objects.map_object = object;
  set_attr(object, TAG_POSITION, video_screen_x_min, video_screen_y_min, video_screen_x_max, video_screen_y_max,
           TAG_COLOUR, solid_colours[0], 0);
  // A zoom of 0 is raised to MAP_MIN_ZOOM by the clamp. The view is set before
  // initialise_map_redraw starts the layers' threads, so they find it already in range.
  set_map_position(MAP_WORLD_CENTRE, MAP_WORLD_CENTRE, 0, 0);
  initialise_map_redraw();
  create_tool_box(object);
  map_objects.map_remote_controlled_box =
      create_object(UI_BUTTON, object, "Remote Controlled message", TAG_POSITION, 0, 0, 120, 20, TAG_INTERACTION, 0,
                    TAG_DISPLAYABLE, 0, TAG_FOREGROUND, 1, TAG_FONT, &menu_11x15, TAG_TEXT, "Remote Controlled", 0);
  initialise_map_key(object);
  initialise_map_waypoint_tool_box(object);
  initialise_map_waypoint_information_box(object);
  // Comes after initialise_map_redraw, which makes the position mark passed here.
  create_map_3d_view_objects(object, object, &map_layers.umap_3d_sprite);
  map_3d_view.world_to_map_screen = map_screen_point;
  create_met_box(object);
  initialise_task_box(object);
  create_point_data_box(object);
  create_briefing_objects(object);
  init_payload_objects(object);
}

void notify_map_screen(UiObject* object, InputEvent* e) {
  if (!e) return;
  // The meaning of z depends on the event: a button for the mouse, the new state for a displayable
  // change. Anything but zero hides the options buttons, so showing the map does so as well.
  if (e->z) set_options_buttons_displayable(0);
  switch (e->type) {
    case EVENT_DISPLAYABLE_CHANGED:
      // The map's colours and the 3D view's are the engine's.
      if (e->z == 1) initialise_3d_palette();
      return;
    case EVENT_REDRAW:
      draw_map_screen(object);
      return;
    case EVENT_MOUSE_BUTTON:
      press_map(object, e);
      return;
    case EVENT_POINTER_MOVE:
      move_over_map(e);
      return;
    default:
      return;
  }
}

// Acts on the tool box's buttons, by item number rather than by button. Choosing a tool does
// nothing to the map yet; that waits for the next press on it.
void notify_map_tool(UiObject* button, InputEvent* e) {
  if (!e || e->type != EVENT_ACTION || !button) return;
  MapScreenObjects& o = map_objects;
  switch (get_object_item(button)) {
    case MAP_ITEM_DISABLE:
    case MAP_ITEM_ZOOM:
    case MAP_ITEM_ROTATE:
      // The item number is used as the tool number, so the MAP_ITEM values of these three have to
      // equal their MAP_TOOL values.
      select_tool(static_cast<int32_t>(get_object_item(button)));
      break;
    case MAP_ITEM_BACK:
      pop_zoom_stack();
      break;
    case MAP_ITEM_FIT:
      set_map_to_fit();
      break;
    case MAP_ITEM_KEY:
      show_on_top(o.map_key);
      break;
    case MAP_ITEM_WAY:
      if (get_current_task() && get_current_drone()) {
        select_tool(MAP_TOOL_WAYPOINT);
        // Brought up to date before it is shown, so the player does not see the previous route's
        // values.
        update_waypoint_tool_box();
        set_waypoint_tool_box_displayable(1);
      } else {
        // Nothing to edit: the tool box says so.
        select_tool(MAP_TOOL_NONE);
        if (o.map_tool_no_tool) do_radio_button_push(o.map_tool_no_tool);
      }
      break;
    case MAP_ITEM_MET:
      set_weather_text();
      show_on_top(o.map_met_box);
      break;
    case MAP_ITEM_POINT:
      show_on_top(o.map_point_data_box);
      // Raised by hand, so the box fills at once instead of at the next pointer move.
      map_point_data.update_point_data_box_required = 1;
      break;
    case MAP_ITEM_3D:
      open_map_3d_view();
      break;
    case MAP_ITEM_TASK:
      open_map_task_box();
      break;
    case MAP_ITEM_PAY:
      show_payload_panel();
      break;
    case MAP_ITEM_SAVE:
      save_current_mission();
      break;
    default:
      break;
  }
  update_map_object_mouse();
}

// Puts the tool box back to Disable from code. The buttons are set one by one and map_tool is
// changed to match, since the two are separate state.
void set_map_tool_none() {
  MapScreenObjects& o = map_objects;
  for (UiObject* b : {o.map_tool_zoom_button, o.map_tool_rotate_button, o.map_tool_waypoint_button})
    if (b) set_object_on(b, 0);
  if (o.map_tool_no_tool) set_object_on(o.map_tool_no_tool, 1);
  select_tool(MAP_TOOL_NONE);
}

// Keeps the rotation and sets the rest. The clamp bounds the centre alone, restrict_map_zoom then
// brings in the view's edges, and the redraw comes last so the layers are drawn from the final
// values.
void set_map_place(int32_t x, int32_t y, int32_t zoom) {
  map_view.ui_map_centre_x = clamp(x, 0, MAP_WORLD_MAX);
  map_view.ui_map_centre_y = clamp(y, 0, MAP_WORLD_MAX);
  map_view.ui_map_zoom = clamp(zoom, MAP_MIN_ZOOM, MAP_MAX_ZOOM);
  restrict_map_zoom();
  redraw_map();
}

void set_map_position(int32_t x, int32_t y, int32_t zoom, BinaryAngle rotation) {
  // Stored before set_map_place, whose redraw request has to find the new rotation.
  map_view.ui_map_rotation = rotation;
  set_map_place(x, y, zoom);
}

void set_map_centre(int32_t x, int32_t y) {
  map_view.ui_map_centre_x = clamp(x, 0, MAP_WORLD_MAX);
  map_view.ui_map_centre_y = clamp(y, 0, MAP_WORLD_MAX);
  restrict_map_zoom();
  redraw_map();
}

void set_map_rotation(BinaryAngle rotation) {
  map_view.ui_map_rotation = rotation;
  restrict_map_zoom();
  redraw_map();
}

void restrict_map_zoom() {
  MapView& v = map_view;
  // A copy in 64 bits, because the extents and edge sums below may pass the 32-bit range.
  const int64_t z = v.ui_map_zoom;
  const int64_t ex = RESTRICT_HALF_WIDTH * z, ey = RESTRICT_HALF_HEIGHT * z;
  // The full width is 640 * z, so a zoom of 209715 still passes and 209716 is replaced.
  if (2 * RESTRICT_HALF_WIDTH * z > RESTRICT_WIDEST) v.ui_map_zoom = MAP_WIDEST_ZOOM;
  // Both edges are tested against the unmoved centre; with both out the
  // two corrections add up.
  const auto pull_in = [](int64_t c, int64_t e) {
    // With one edge out, the centre moves by just the overshoot: c 0x3000000 and e 0x2000000 put
    // the low edge at 0x1000000, so c becomes 0x4000000 and the edge lands on RESTRICT_LOW.
    int64_t moved = c;
    if (c - e < RESTRICT_LOW) moved += RESTRICT_LOW - (c - e);
    if (c + e > RESTRICT_HIGH) moved += RESTRICT_HIGH - (c + e);
    return static_cast<int32_t>(moved);
  };
  v.ui_map_centre_x = pull_in(v.ui_map_centre_x, ex);
  v.ui_map_centre_y = pull_in(v.ui_map_centre_y, ey);
}

void clear_zoom_stack() { map_view.map_zoom_stack_pointer = 0; }

// Saves the present view for Back, restricted first so that what is stored can be shown as it is.
void push_zoom_stack() {
  restrict_map_zoom();
  MapView& v = map_view;
  // A full stack drops the new view and keeps the older ones, so Back then skips the view that was
  // not saved.
  if (v.map_zoom_stack_pointer >= MAP_ZOOM_STACK_SIZE) return;
  v.map_zoom_stack[v.map_zoom_stack_pointer++] = {v.ui_map_centre_x, v.ui_map_centre_y, v.ui_map_zoom,
                                                  static_cast<int32_t>(v.ui_map_rotation)};
}

// Returns to the last view saved. With none left it shows the world from its centre, unrotated, at
// the largest zoom the restriction lets through.
void pop_zoom_stack() {
  MapView& v = map_view;
  if (v.map_zoom_stack_pointer <= 0) {
    set_map_position(MAP_WORLD_CENTRE, MAP_WORLD_CENTRE, MAP_MAX_ZOOM, 0);
    return;
  }
  const ZoomStackEntry e = v.map_zoom_stack[--v.map_zoom_stack_pointer];
  set_map_position(e.centre_x, e.centre_y, e.zoom, static_cast<BinaryAngle>(e.rotation));
}

// The heading of a world point seen from the view's centre, as a binary angle, with 0 for the
// centre itself. The arguments of atan2 are x first, so 0 lies along +y and the angle grows toward
// +x: a point due +x gives 0x3FFFFFFF, one due -x gives 0xC0000001.
BinaryAngle get_map_heading_from_centre(int32_t x, int32_t y) {
  const double dx = static_cast<double>(x) - map_view.ui_map_centre_x;
  const double dy = static_cast<double>(y) - map_view.ui_map_centre_y;
  if (dx == 0 && dy == 0) return 0;
  const double turns = std::atan2(dx, dy) * 2147483647.0 / std::numbers::pi;
  return static_cast<BinaryAngle>(static_cast<int32_t>(std::trunc(turns)));
}

void set_map_key(int32_t code, int32_t value) {
  if (code < 1 || code > MAP_KEY_LAYERS) {
    VREL_FATAL("Set Map Key ?");
    return;
  }
  const LayerRow& row = LAYER_ROWS[code - 1];
  // Set before the request, so that the layer's thread draws with the new value.
  map_key_layers.*row.flag = value;
  // Just the layer that shows this flag is redrawn. Each of these calls leaves its layer as the
  // caller's active screen, so code that draws after set_map_key must select its own screen again.
  switch (row.redraw) {
    case MapRedraw::ground: redraw_map_ground(); break;
    case MapRedraw::overlay: redraw_map_overlay(); break;
    case MapRedraw::waypoints: redraw_map_waypoint(); break;
  }
  set_preferences_int(row.preference, value);
}

void initialise_map_key(UiObject* parent) {
  MapScreenObjects& o = map_objects;
  const int32_t height = video_screen_height - 1;
  o.map_key = create_box(parent, "Map Key Box", 0, 0, KEY_BOX_WIDTH, height);
  set_attr(o.map_key, TAG_CLOSE_BOX, TAG_MOVEABLE, 0, 0);
  const int32_t area_width = KEY_BOX_WIDTH - 2;
  o.map_key_area = create_object(UI_AREA, o.map_key, "Map Box Area", TAG_MOVE, 1, 18, TAG_SIZE, area_width - 1,
                                 height - 19 - 1, TAG_INTERACTION, 0, TAG_CLEAR, 1, 0);
  // Every layer starts as the player left it, those without a button too;
  // a missing key keeps the layer's default.
  for (const LayerRow& row : LAYER_ROWS) {
    // The default goes in as the starting value, which is what stays when the preference is
    // missing.
    int value = map_key_layers.*row.flag;
    get_preferences_int(row.preference, &value);
    map_key_layers.*row.flag = value;
  }
  for (int32_t i = 0; i < MAP_KEY_BUTTONS; ++i) {
    const KeyButtonRow& row = KEY_BUTTONS[i];
    const int32_t value = map_key_layers.*LAYER_ROWS[row.code - 1].flag;
    // Buttons stand 20 apart and reach 18 down, so the third runs from 40 to 58. Each starts on or
    // off by its layer's flag.
    o.map_key_buttons[i] = create_object(
        UI_BUTTON, o.map_key_area, row.name, TAG_POSITION, 0, KEY_BUTTON_PITCH * i, area_width - 1,
        KEY_BUTTON_PITCH * i + KEY_BUTTON_HEIGHT, TAG_FONT, &menu_11x15, TAG_TEXT, row.label, TAG_ITEM, row.code,
        TAG_ON, value, TAG_NOTIFY_ONLY, EVENT_ACTION, TAG_NOTIFY, notify_map_key_button, 0);
    // Besides requesting the redraw, this writes the value back, so a button's layer with no
    // stored preference has one from now on.
    set_map_key(row.code, value);
  }
}

void notify_map_key_button(UiObject* button, InputEvent* e) {
  if (!e || e->type != EVENT_ACTION || !button) return;
  // For this event z is the button's new state, and it becomes the layer's flag.
  set_map_key(static_cast<int32_t>(get_object_item(button)), e->z);
}

void set_map_sides(int32_t on) { set_map_key(MAP_KEY_SIDES, on); }

void set_weather_text() {
  MapScreenObjects& o = map_objects;
  char text[32];
  std::snprintf(text, sizeof text, "%d Kts", wind_strength);
  if (o.map_met_strength_text) set_object_text(o.map_met_strength_text, text);
  // Read as signed, a direction past the half turn comes out negative: three quarters of a turn
  // gives -90, and adding 360 makes it 270.
  int32_t degrees = static_cast<int32_t>(wind_direction) / static_cast<int32_t>(ANGLE_DEGREE);
  if (degrees < 0) degrees += 360;
  std::snprintf(text, sizeof text, "%d Degs", degrees);
  if (o.map_met_direction_text) set_object_text(o.map_met_direction_text, text);
  // Bounded because it indexes weather_conditions, which therefore needs entries 0 to 3.
  const int32_t weather = clamp(game_visual_config.clouds, 0, 3);
  std::snprintf(text, sizeof text, "%s", weather_conditions[weather]);
  if (o.map_met_weather_condition_text) set_object_text(o.map_met_weather_condition_text, text);
}

// Builds the text for the last recorded pixel, yielding between the lookups so that the rest of
// the game is not held up. The position is copied into locals, so a pointer move during a yield
// cannot mix two places in one text.
void build_point_data_text() {
  MapPointData& p = map_point_data;
  // 2 means being built. A pointer move meanwhile puts it back to 1, and the test at the end then
  // leaves it standing, so the text is built again for the newer position.
  p.update_point_data_box_required = 2;
  int32_t at = 0;
  p.point_data_text_buffer[0] = '\0';
  int32_t x = 0, y = 0;
  world_point(p.point_data_x, p.point_data_y, &x, &y);
  // The pixel may lie beyond the world's edge in a wide or turned view, so the point is brought
  // inside before the lookups.
  x = clamp(x, 0, MAP_WORLD_MAX);
  y = clamp(y, 0, MAP_WORLD_MAX);
  quick_yield();
  // Elevation is in world units, 256 to a foot: 2560 prints as 10.
  append_point_data(&at, "Ground Height: %6d feet\n", get_terrain_elevation(x, y) / WORLD_UNITS_PER_FOOT);
  quick_yield();
  const int32_t side = get_gameplay_side(x, y);
  append_point_data(&at, "Teritory: %s\n",
                    side == GAMEPLAY_SIDE_ALLIED ? "Allied" : side == GAMEPLAY_SIDE_ENEMY ? "Enemy" : "Neutral");
  quick_yield();
  const GroundObjectRecord* nearest = get_nearest_target_object(x, y);
  // Either step may come back null, no object near or no header for its number, and both print "No
  // Object".
  const Object3dHeader* header = nearest ? find_3d_object_header(nearest->object_number) : nullptr;
  append_point_data(&at, "Object: %s", header ? header->long_name : "No Object");
  quick_yield();
  if (map_objects.map_point_data_text) set_object_text(map_objects.map_point_data_text, p.point_data_text_buffer);
  if (p.update_point_data_box_required == 2) p.update_point_data_box_required = 0;
}

// The body of the point data thread; it never returns. It waits for the text object first, because
// the thread may be started before reset_map_object has created the box.
void update_point_data_box() {
  set_priority(POINT_DATA_THREAD_PRIORITY);
  while (!map_objects.map_point_data_text) sleep(1);
  sleep_on(&map_point_data.update_point_data_box_required);
  for (;;) {
    if (map_point_data.update_point_data_box_required) build_point_data_text();
    yield();
  }
}

void notify_map_exit_button(UiObject*, InputEvent* e) {
  // No partner leaves this screen for the player (a replayed press has y -1).
  if (!e || e->type != EVENT_ACTION || e->y == -1) return;
  // An optional hook that can refuse the exit by returning 0; without one the exit goes ahead.
  if (special_exit_button && special_exit_button() == 0) return;
  // Undoes the hiding done by notify_map_screen, so the screen returned to has its options buttons
  // again.
  set_options_buttons_displayable(1);
  stop_speech_and_restart_the_music_if_it_was_playing_in_the_first_place_as_it_is_very_rude_to_interupt_someone_whilst_they_are_playing();
  pop_screen();
}


}  // namespace vrel
