// The planning map's 3D view: a box showing the theatre in 3D from a camera
// the player steers by clicking on the map, straight down from high above
// (Sat), circling the point (Point) or flying to it low over the ground
// (Fly), drawn by the "3D View" thread; a mark on the map shows where the
// camera is.
#pragma once
#include <cstdint>

#include "library/3dvisual/view_core.h"
#include "library/maths/fixed.h"

namespace vrel {

struct UiObject;
struct InputEvent;
struct Sprite;

enum Map3dTool : int32_t {
  MAP_3D_SAT = 1,
  MAP_3D_POINT = 2,
  MAP_3D_FLY = 3,
};

inline constexpr int32_t MAP_3D_SAT_HEIGHT = 2560000;    // 10,000 feet
inline constexpr int32_t MAP_3D_POINT_HEIGHT = 256000;   // 1,000 feet
inline constexpr int32_t MAP_3D_FLY_HEIGHT = 25600;      // 100 feet above the ground
inline constexpr int32_t MAP_3D_POINT_RADIUS = 76800;
inline constexpr int32_t MAP_3D_FLY_SPEED = 512000;      // world units a second
inline constexpr int32_t MAP_3D_ARRIVED = 0x10000;       // nearer on both axes is there
inline constexpr double MAP_3D_LONGEST_STEP = 0.5;       // seconds

// The camera, kept for the program: it stays where it was between openings.
struct Map3dCamera {
  Viewpoint map_3d_vp;
  int32_t map_3d_vp_target_x, map_3d_vp_target_y;
  int32_t map_3d_tool;  // Map3dTool
  BinaryAngle map_3d_heading, map_3d_pitch, map_3d_roll;
  BinaryAngle map_3d_angle;  // Point's orbit, Fly's travel; from +x toward +y
  int32_t map_3d_speed;
  int32_t map_3d_range;  // -1 once arrived
  int32_t map_3d_dx, map_3d_dy;
  int32_t map_3d_box_width, map_3d_box_height;  // 0: lay out anew
};
extern Map3dCamera map_3d_camera;
// Where the camera starts: over the theatre's middle, Fly mode.
void reset_map_3d_camera();

// The box's objects. The map screen gives the position mark its sprite and
// the routine that puts a world point on the map's screen; without that
// routine the mark stays hidden.
struct Map3dView {
  UiObject* map_3d_view_box;
  UiObject* map_3d_view_graphic;
  UiObject* map_3d_view_sat;
  UiObject* map_3d_view_point;
  UiObject* map_3d_view_rand;
  UiObject* map_3d_position_sprite;
  void (*world_to_map_screen)(int32_t x, int32_t y, int32_t* screen_x, int32_t* screen_y);
  // The "3D View" thread's own: whether it has started the engine, and the
  // graphic's screen size it draws for.
  int32_t engine_started;
  int32_t screen_width, screen_height;
};
extern Map3dView map_3d_view;

// The box, hidden, into `parent`; the mark into `map_object`, showing `mark`.
void create_map_3d_view_objects(UiObject* parent, UiObject* map_object, Sprite* mark);
// The "3D" tool: the camera on the selected drone's first waypoint (unless
// the box is on screen already), the box at 240 by 200 on top.
void open_map_3d_view();

void notify_map_3d_tool(UiObject* button, InputEvent* event);
void notify_map_3d_view(UiObject* box, InputEvent* event);
// The camera goes to (or, circling, looks at) the point.
void set_map_3d_position(int32_t x, int32_t y);
// The camera there at once.
void set_map_3d_position_now(int32_t x, int32_t y);
// Advances the camera by `dt` seconds.
void move_map_3d_position(double dt);

// The flight's view configuration as the front end's 3D pictures take it:
// the sun straight overhead, day, no cloud, the plain colours, and no viewer
// of the flight's drawn at the eye.
VisualConfig get_front_end_visual_configuration();

// One frame of the view for `ticks` clock steps since the last: the camera
// moved, the theatre drawn into the graphic's screen with the view's own
// configuration and viewport, the mark moved, and the layout kept to the
// box's size.
void draw_map_3d_view_frame(int32_t ticks);
// Body of the "3D View" thread; never returns.
void update_3d_viewport();

}  // namespace vrel
