/*
 * Moves a camera over the terrain and draws what it sees into the screen of a graphic object. The
 * thread body update_3d_viewport repeats draw_view, which advances the camera, draws and places
 * the map mark, and keep_layout, which fits the graphic to the box. The mode buttons and the
 * position setters draw nothing themselves: they change the shared map_3d_camera, and the next
 * frame acts on it. The objects have to be created first, as the thread waits for the graphic to
 * exist and be displayed before it starts the engine.
 */
#include "source/menus/map_view.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "library/3dvisual/frame_driver.h"
#include "library/3dvisual/mobile_objects.h"
#include "library/3dvisual/palette_3d.h"
#include "library/3dvisual/terrain.h"
#include "library/graphics/screen.h"
#include "library/maths/matrix.h"
#include "library/maths/trig_tables.h"
#include "library/maths/vectors.h"
#include "library/system/clock.h"
#include "library/system/input.h"
#include "library/system/threads.h"
#include "library/ui/ui_object.h"
#include "library/ui/ui_repaint.h"
#include "source/drone/drone_tasks.h"
#include "source/drone/waypoints.h"
#include "source/game_state.h"
#include "source/menus/menu_fonts.h"

namespace vrel {

namespace {

// Fields not named here are zero, among them the box size, so the first keep_layout always lays
// out.
constexpr Map3dCamera STARTING_CAMERA = [] {
  Map3dCamera c{};
  c.map_3d_vp = {0x8200000, 0x8200000, 256000, {}};
  c.map_3d_tool = MAP_3D_FLY;
  return c;
}();

// What a mode button gives the camera. In the table below, entry 0 only fills the place before
// MAP_3D_SAT. Pitches are fractions of a 32-bit turn: 0xC0000000 is 90 degrees down, 0xD5555555
// about 60 degrees down.
struct ModeSetting {
  int32_t height;
  BinaryAngle pitch;
};
// By Map3dTool; Fly's height is above the ground under the camera.
constexpr ModeSetting MODE_SETTINGS[] = {
    {0, 0}, {MAP_3D_SAT_HEIGHT, 0xC0000000u}, {MAP_3D_POINT_HEIGHT, 0xD5555555u}, {MAP_3D_FLY_HEIGHT, 0}};

constexpr uint32_t WAITING_PRIORITY = 10000, DRAWING_PRIORITY = 1000;
constexpr int32_t HIDDEN_SLEEP_TICKS = 100;
// 200 ticks make a second, so 20 ticks advance the camera by 0.1 seconds.
constexpr double SECONDS_PER_TICK = 0.005;
constexpr int32_t BUTTON_ROW_OFFSET = 17, BUTTON_ROW_HEIGHT = 18;
constexpr int32_t OPENED_WIDTH = 240, OPENED_HEIGHT = 200;
// The mark's hot spot within its sprite.
constexpr int32_t MARK_HOT_X = 7, MARK_HOT_Y = 4;

// Counts as height 0 while there is no terrain grid to ask.
int32_t ground_under(int32_t x, int32_t y) { return terrain_grid ? get_terrain_elevation(x, y) : 0; }

// Scales the range of -pi to pi onto the signed 32-bit range, so +x is 0 and +y about a quarter
// turn. The cast goes through int32_t because converting a negative double straight to an unsigned
// type is undefined.
BinaryAngle direction_of(int32_t dx, int32_t dy) {
  return static_cast<BinaryAngle>(static_cast<int32_t>(std::atan2(double(dy), double(dx)) * (2147483647.0 / M_PI)));
}

// The item carries the Map3dTool value that notify_map_3d_tool reads back.
UiObject* create_mode_button(UiObject* box, const char* name, int32_t x, int32_t y, const char* text, int32_t item,
                             int32_t on) {
  return create_object(UI_RADIO_BUTTON, box, name, TAG_MOVE, x, y, TAG_SIZE, 41, 15, TAG_FONT, &menu_11x15, TAG_TEXT,
                       text, TAG_ITEM, item, TAG_ON, on, TAG_NOTIFY_ONLY, EVENT_ACTION, TAG_NOTIFY,
                       notify_map_3d_tool, 0);
}

bool any_mode_button_shown() {
  const Map3dView& v = map_3d_view;
  for (UiObject* b : {v.map_3d_view_sat, v.map_3d_view_point, v.map_3d_view_rand})
    if (b && get_object_displayable(b)) return true;
  return false;
}

void draw_view(int32_t ticks) {
  Map3dView& v = map_3d_view;
  Screen* screen = get_object_screen(v.map_3d_view_graphic);
  if (!screen) return;
  // The cap keeps a long gap between frames from becoming one leap: 300 ticks would be 1.5 seconds
  // but count as 0.5.
  const double dt = std::min(ticks * SECONDS_PER_TICK, MAP_3D_LONGEST_STEP);
  set_3d_visual_configuration(get_front_end_visual_configuration());
  // Moved before drawing, so the picture and the mark below show the same position.
  move_map_3d_position(dt);
  set_active_screen(screen);
  v.screen_width = screen->width;
  v.screen_height = screen->height;
  set_3d_viewport(0, 0, screen->width, screen->height);
  draw_3d_visual(map_3d_camera.map_3d_vp);
  repaint_object(v.map_3d_view_graphic, 0);
  // The mark needs both its sprite and the map's conversion routine. Subtracting the hot spot puts
  // that pixel of the sprite, not its corner, on the camera's point.
  if (v.map_3d_position_sprite && v.world_to_map_screen) {
    int32_t sx = 0, sy = 0;
    v.world_to_map_screen(map_3d_camera.map_3d_vp.x, map_3d_camera.map_3d_vp.y, &sx, &sy);
    set_object_displayable(v.map_3d_position_sprite, 1);
    move_object(v.map_3d_position_sprite, sx - MARK_HOT_X, sy - MARK_HOT_Y);
  }
}

// The picture follows the box's size, the button row kept below it.
void keep_layout() {
  Map3dView& v = map_3d_view;
  Map3dCamera& c = map_3d_camera;
  UiObject* box = v.map_3d_view_box;
  const int32_t width = get_object_width(box), height = get_object_height(box);
  // Nothing is resized while the size is unchanged; a stored size of 0 forces a new layout.
  if (width == c.map_3d_box_width && height == c.map_3d_box_height) return;
  c.map_3d_box_width = width;
  c.map_3d_box_height = height;
  // A box of 240 by 200 with its buttons shown leaves a picture of 238 by 180.
  resize_object(v.map_3d_view_graphic, width - 2, height - 2 - (any_mode_button_shown() ? BUTTON_ROW_HEIGHT : 0));
  resize_screen_for_object(v.map_3d_view_graphic);
  if (const Screen* s = get_object_screen(v.map_3d_view_graphic)) {
    v.screen_width = s->width;
    v.screen_height = s->height;
  }
}

void start_engine_once() {
  Map3dView& v = map_3d_view;
  if (v.engine_started) return;
  initialise_3d_visual(&game_visual_init);
  v.engine_started = 1;
}

}  // namespace

// Works on a copy, so the flight's own configuration is untouched and its other flags carry over.
VisualConfig get_front_end_visual_configuration() {
  VisualConfig config = game_visual_config;
  config.light_heading = 0;
  config.light_pitch = static_cast<int32_t>(0xC0000000u);
  config.darkness = 0;
  config.clouds = 0;
  config.visual_mode = VISUAL_MODE_NORMAL;
  config.viewer_instance = nullptr;
  config.flags &= ~VISUAL_FLAG_DRAW_VIEWER;
  return config;
}

Map3dCamera map_3d_camera = STARTING_CAMERA;
Map3dView map_3d_view;

void reset_map_3d_camera() { map_3d_camera = STARTING_CAMERA; }

// On a 640 by 480 display the box is 320 by 260, the picture 318 by 238 and the buttons sit at y
// 241, just below it. Without a map object there is no mark, and the code that uses it tests for
// null.
void create_map_3d_view_objects(UiObject* parent, UiObject* map_object, Sprite* mark) {
  Map3dView& v = map_3d_view;
  const int32_t w = video_screen_width, h = video_screen_height;
  v.map_3d_view_box = create_object(UI_BOX, parent, "Map 3D View", TAG_MOVE, 100, 100, TAG_SIZE, w / 2, h / 2 + 20,
                                    TAG_CLOSE_BOX, TAG_RESIZE_BOX, TAG_DISPLAYABLE, 0, TAG_NOTIFY_ONLY, EVENT_RESIZED,
                                    TAG_NOTIFY, notify_map_3d_view, 0);
  v.map_3d_view_graphic = create_object(UI_GRAPHIC, v.map_3d_view_box, "Map 3D Graphic", TAG_MOVE, 1, 1, TAG_SIZE,
                                        w / 2 - 2, h / 2 - 2, TAG_INTERACTION, 0, 0);
  create_screen_for_object(v.map_3d_view_graphic);
  v.map_3d_view_sat = create_mode_button(v.map_3d_view_box, "Map 3D Satalite", 2, h / 2 + 1, "Sat", MAP_3D_SAT, 0);
  v.map_3d_view_point =
      create_mode_button(v.map_3d_view_box, "Map 3D Rotation", 47, h / 2 + 1, "Point", MAP_3D_POINT, 0);
  v.map_3d_view_rand = create_mode_button(v.map_3d_view_box, "Map 3D Random", 92, h / 2 + 1, "Fly", MAP_3D_FLY, 1);
  v.map_3d_position_sprite =
      map_object ? create_object(UI_SPRITE, map_object, "Map Sprite", TAG_MOVE, 320, 240, TAG_SIZE, 18, 11, TAG_SPRITE,
                                 mark, TAG_BACKGROUND, 1, TAG_DISPLAYABLE, 0, TAG_INTERACTION, 0, 0)
                 : nullptr;
}

void open_map_3d_view() {
  Map3dView& v = map_3d_view;
  if (!v.map_3d_view_box) return;
  const Drone* d = get_current_drone();
  // With the box already on screen the camera is left alone. Otherwise position and target are
  // both set, or the camera would head back to its old target.
  if (d && d->first_waypoint && !get_object_displayed(v.map_3d_view_box)) {
    set_map_3d_position_now(d->first_waypoint->x, d->first_waypoint->y);
    set_map_3d_position(d->first_waypoint->x, d->first_waypoint->y);
  }
  // Made displayable before the resize, because notify_map_3d_view skips hidden buttons when it
  // places the row.
  for (UiObject* o : {v.map_3d_view_box, v.map_3d_view_sat, v.map_3d_view_point, v.map_3d_view_rand})
    set_object_displayable(o, 1);
  resize_object(v.map_3d_view_box, OPENED_WIDTH, OPENED_HEIGHT);
  // Zeroed so that keep_layout runs even if the box already had this size.
  map_3d_camera.map_3d_box_width = map_3d_camera.map_3d_box_height = 0;
  // A flight in between has left the engine's colours and moving objects
  // as it had them.
  initialise_3d_palette();
  initialise_mobile_object_map();
  object_top(v.map_3d_view_box);
}

void notify_map_3d_tool(UiObject* button, InputEvent* event) {
  if (!event || event->type != EVENT_ACTION) return;
  const intptr_t item = get_object_item(button);
  // Also guards the index into MODE_SETTINGS.
  if (item < MAP_3D_SAT || item > MAP_3D_FLY) return;
  Map3dCamera& c = map_3d_camera;
  c.map_3d_tool = static_cast<int32_t>(item);
  const ModeSetting& m = MODE_SETTINGS[item];
  // Sat and Point take fixed heights, while Fly adds the ground: over ground at 10000 it gives
  // 35600.
  c.map_3d_vp.z = m.height + (item == MAP_3D_FLY ? ground_under(c.map_3d_vp.x, c.map_3d_vp.y) : 0);
  c.map_3d_pitch = m.pitch;
}

void notify_map_3d_view(UiObject* box, InputEvent* event) {
  if (!event || event->type != EVENT_RESIZED) return;
  const Map3dView& v = map_3d_view;
  // A box 200 high puts the row at y 183. With all three shown the buttons stand at x 2, 45 and
  // 88; a hidden one leaves no gap, as the next takes its place.
  const int32_t y = get_object_height(box) - BUTTON_ROW_OFFSET;
  int32_t x = 2;
  for (UiObject* b : {v.map_3d_view_sat, v.map_3d_view_point, v.map_3d_view_rand}) {
    if (!b || !get_object_displayable(b)) continue;
    move_object(b, x, y);
    x = b == v.map_3d_view_sat ? 45 : x + 43;
  }
}

// Only the target changes here. At the next move Sat jumps to it, Point circles it and Fly sets
// off towards it.
void set_map_3d_position(int32_t x, int32_t y) {
  Map3dCamera& c = map_3d_camera;
  if (c.map_3d_tool < MAP_3D_SAT || c.map_3d_tool > MAP_3D_FLY) return;
  c.map_3d_vp_target_x = x;
  c.map_3d_vp_target_y = y;
}

// Height and target stay as they were, so a caller that wants the camera to remain there sets the
// target too.
void set_map_3d_position_now(int32_t x, int32_t y) {
  map_3d_camera.map_3d_vp.x = x;
  map_3d_camera.map_3d_vp.y = y;
}

void move_map_3d_position(double dt) {
  Map3dCamera& c = map_3d_camera;
  Viewpoint& vp = c.map_3d_vp;
  if (c.map_3d_tool == MAP_3D_POINT) {
    // 268435456 is a sixteenth of a full turn, so one orbit takes 16 seconds. The unsigned angle
    // wraps round by itself.
    c.map_3d_angle += static_cast<BinaryAngle>(static_cast<int64_t>(dt * 268435456.0));
    vp.x = c.map_3d_vp_target_x + multiply_fixed(get_cosine(c.map_3d_angle), MAP_3D_POINT_RADIUS);
    vp.y = c.map_3d_vp_target_y + multiply_fixed(get_sine(c.map_3d_angle), MAP_3D_POINT_RADIUS);
    // Looks back at the point: at angle 0 the camera is on its +x side and faces -x. The height
    // stays as the mode button set it.
    c.map_3d_heading = 0xC0000000u - c.map_3d_angle;
  } else {
    const int32_t dx = c.map_3d_vp_target_x - vp.x, dy = c.map_3d_vp_target_y - vp.y;
    c.map_3d_dx = dx;
    c.map_3d_dy = dy;
    // Once both distances are below 65536 the heading is left alone, so the picture does not swing
    // about on tiny offsets.
    if (std::abs(dx) < MAP_3D_ARRIVED && std::abs(dy) < MAP_3D_ARRIVED) {
      c.map_3d_range = -1;
      c.map_3d_angle = static_cast<BinaryAngle>(-1);
    } else if (c.map_3d_tool == MAP_3D_SAT) {
      c.map_3d_angle = direction_of(dx, dy);
      c.map_3d_heading = 0;
      vp.x = c.map_3d_vp_target_x;
      vp.y = c.map_3d_vp_target_y;
    } else {
      c.map_3d_angle = direction_of(dx, dy);
      // Angles run from +x toward +y but headings start at +y, so travel along +x, angle 0,
      // becomes a quarter turn.
      c.map_3d_heading = ANGLE_QUARTER - c.map_3d_angle;
      // Squared in 64 bits, since distances across the theatre overflow 32 bits when squared.
      const int64_t squares = int64_t{dx} * dx + int64_t{dy} * dy;
      c.map_3d_range = static_cast<int32_t>(isqrt64(static_cast<uint64_t>(squares)));
      // Within one second's flight the speed falls to the range itself, easing the camera in: at
      // range 100000 a step of 0.1 seconds covers 10000.
      c.map_3d_speed = std::min(MAP_3D_FLY_SPEED, c.map_3d_range);
      // As the speed never exceeds the range, this fails only when dt is 1 or more, which
      // draw_view's cap rules out.
      if (c.map_3d_speed * dt < c.map_3d_range) {
        vp.x += static_cast<int32_t>(multiply_fixed(get_cosine(c.map_3d_angle), c.map_3d_speed) * dt);
        vp.y += static_cast<int32_t>(multiply_fixed(get_sine(c.map_3d_angle), c.map_3d_speed) * dt);
      } else {
        vp.x = c.map_3d_vp_target_x;
        vp.y = c.map_3d_vp_target_y;
      }
    }
    // Fly keeps its height over the ground every frame, arrived or not.
    if (c.map_3d_tool != MAP_3D_SAT) vp.z = ground_under(vp.x, vp.y) + MAP_3D_FLY_HEIGHT;
  }
  // Built last, from the heading settled above, so the matrix and position belong to the same
  // moment.
  get_transformation_matrix(c.map_3d_heading, c.map_3d_pitch, c.map_3d_roll, vp.matrix);
}

// Does not start the engine itself. The layout follows the drawing, so a new box size shows from
// the next frame.
void draw_map_3d_view_frame(int32_t ticks) {
  if (!map_3d_view.map_3d_view_graphic) return;
  draw_view(ticks);
  keep_layout();
}

// The two waits put off starting the engine until the box is first opened. After that the loop
// only draws while the graphic is displayed.
void update_3d_viewport() {
  Map3dView& v = map_3d_view;
  set_priority(WAITING_PRIORITY);
  while (!v.map_3d_view_graphic) sleep(HIDDEN_SLEEP_TICKS);
  while (!get_object_displayed(v.map_3d_view_graphic)) sleep(HIDDEN_SLEEP_TICKS);
  set_priority(DRAWING_PRIORITY);
  start_engine_once();
  for (;;) {
    if (!get_object_displayed(v.map_3d_view_graphic)) {
      // The mark lies on the map, not in the box, so it has to be hidden separately when the box
      // goes.
      if (v.map_3d_position_sprite) set_object_displayable(v.map_3d_position_sprite, 0);
      sleep(HIDDEN_SLEEP_TICKS);
      continue;
    }
    draw_view(get_delta_ticks());
    // Other threads can run here; a resize they make is picked up by keep_layout before the next
    // frame is drawn.
    yield();
    keep_layout();
  }
}

}  // namespace vrel
