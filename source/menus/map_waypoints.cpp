/*
 * Keeps a list of redraw commands describing the drones' routes, plays it back on the map, and
 * lets the player pick, drag, insert, delete and retype waypoints. update_waypoint_path rebuilds
 * the list from the linked waypoints, and draw_waypoints, set_map_to_fit and
 * display_rubber_waypoints later walk it up to its end command. Pointer events enter through
 * notify_map_waypoint, widget events through the other notify routines; they alter the selected
 * waypoint, then refresh whichever of path and boxes shows the change. The command list, the drag
 * state with the numbers shown, and the widget pointers are three globals shared by all of this.
 * The tool box must be initialised before the information box, because it clears the widget
 * pointers of both.
 */
#include "source/menus/map_waypoints.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "library/2dvisual/clip_2d.h"
#include "library/2dvisual/visual_2d.h"
#include "library/3dvisual/effects_support.h"
#include "library/3dvisual/terrain.h"
#include "library/debug/debug_log.h"
#include "library/graphics/display.h"
#include "library/graphics/fonts.h"
#include "library/graphics/lines.h"
#include "library/graphics/palette.h"
#include "library/maths/fixed.h"
#include "library/maths/trig_tables.h"
#include "library/maths/vectors.h"
#include "library/system/input.h"
#include "library/ui/ui_clipped_drawing.h"
#include "library/ui/ui_object.h"
#include "library/ui/ui_repaint.h"
#include "source/drone/drone_tasks.h"
#include "source/drone/waypoints.h"
#include "source/game_state.h"
#include "source/menus/front_end.h"
#include "source/menus/gameplay_grid.h"
#include "source/menus/map_layers.h"
#include "source/menus/map_screen.h"
#include "source/menus/menu_fonts.h"
#include "source/menus/missions.h"

namespace vrel {

MapWaypointRedraw map_waypoint_redraw;
MapWaypointEdit map_waypoint_edit = {-1, -1, 0, 0, 0, 0, 0, 0, 0, 0};
MapWaypointObjects map_waypoint_objects;

namespace {

// Half the width of a square and the radius of a circle. Multiplied by the map zoom, which is in
// world units per pixel, it gives a size in world units, so symbols stay the same size on the
// screen at any zoom.
constexpr int32_t SYMBOL_PIXELS = 8;
// Pixels the pointer moves from the press before the waypoint follows it.
constexpr int32_t DRAG_THRESHOLD_PIXELS = 4;
constexpr int32_t WORLD_UNITS_PER_FOOT = 256;
constexpr int32_t WORLD_UNITS_PER_MILE = 5280 * 256;
constexpr int32_t SPEED_UNITS_PER_KNOT = 432;
// Waypoint delays and arrival times are held in these ticks; the information box turns them into
// seconds, minutes and hours.
constexpr int32_t TICKS_PER_SECOND = 200;
constexpr int32_t TICKS_PER_MINUTE = 60 * TICKS_PER_SECOND;
constexpr int32_t TICKS_PER_HOUR = 60 * TICKS_PER_MINUTE;
// Given to a waypoint that is switched from departure to soldiers deploy while its own attack
// radius is still zero.
constexpr int32_t DEPLOY_ATTACK_RADIUS = 2520000;
constexpr FillPattern WAYPOINT_BOX_COLOUR = 0xFCFCFCFC;

MapWaypointRedraw& list() { return map_waypoint_redraw; }
MapWaypointEdit& edit() { return map_waypoint_edit; }
MapWaypointObjects& boxes() { return map_waypoint_objects; }

// Appends one command and writes the end command after it, so the list can be walked after any
// add. With N slots the last command accepted goes into slot N - 2 and its end into N - 1; further
// commands are dropped silently, which is why update_waypoint_path works out the room beforehand.
void add_command(int32_t type, int32_t x, int32_t y) {
  MapWaypointRedraw& r = list();
  // The last slot is the end command's.
  if (r.last_waypoint_command < 0 || r.last_waypoint_command >= MAP_WAYPOINT_COMMANDS - 1) return;
  r.map_waypoint_command[r.last_waypoint_command++] = {type, x, y};
  r.map_waypoint_command[r.last_waypoint_command] = {WAYPOINT_REDRAW_END, 0, 0};
}

// Decides between triangle and circle for both the clear and the outline pass, so the blanked
// shape matches the one drawn over it.
bool is_target_symbol(const Waypoint* w) {
  return w->type == WAYPOINT_TARGET || w->type == WAYPOINT_RECON || w->type == WAYPOINT_MINE_LAY;
}

// Walks the whole chain on each call; a route without waypoints gives 0.
int32_t route_length(const Drone* drone) {
  int32_t n = 0;
  for (const Waypoint* w = drone->first_waypoint; w; w = w->next) ++n;
  return n;
}

// Adds as many commands as the route has waypoints: one move, then a line to each later waypoint.
// The room sum in update_waypoint_path counts on this.
void add_route_lines(const Drone* drone) {
  const Waypoint* first = drone->first_waypoint;
  if (!first) return;
  add_waypoint_redraw_move(first->x, first->y);
  for (const Waypoint* w = first->next; w; w = w->next) add_waypoint_redraw_line(w->x, w->y);
}

// One clear per waypoint. It blanks the inside of the symbol so that the legs added before it do
// not show through, and must therefore come after the lines and before the outlines.
void add_route_clears(const Drone* drone) {
  for (const Waypoint* w = drone->first_waypoint; w; w = w->next) {
    if (!w->previous) add_waypoint_redraw_clear_square(w->x, w->y);
    else if (is_target_symbol(w)) add_waypoint_redraw_clear_triangle(w->x, w->y);
    else add_waypoint_redraw_clear_circle(w->x, w->y);
  }
}

// One outline per waypoint, plus one letter if asked for. The letter must directly follow its
// symbol, because a letter command holds no position and is drawn at the point the symbol left
// behind.
void add_route_outlines(const Drone* drone, bool letters) {
  for (const Waypoint* w = drone->first_waypoint; w; w = w->next) {
    if (!w->previous) add_waypoint_redraw_square(w->x, w->y);
    else if (is_target_symbol(w)) add_waypoint_redraw_triangle(w->x, w->y);
    else add_waypoint_redraw_circle(w->x, w->y);
    if (letters) add_waypoint_redraw_letter(w->letter);
  }
}

// The drone whose route the list draws as the player's.
Drone* route_owner() {
  // In the cooperative modes the first task's first drone belongs to the leader and the one after
  // it to the other player. The result is null if that drone does not exist, and the list then
  // gets no player's route.
  if (game_mode == GAME_MODE_COOPERATIVE || game_mode == GAME_MODE_ZARNOK_COOPERATIVE) {
    Task* first = get_first_task();
    Drone* leader = first ? first->first_drone : nullptr;
    if (rank_mode == RANK_LEADER) return leader;
    return leader ? leader->next : nullptr;
  }
  return get_current_drone();
}

// Symbols stand upright on the turned map: their offsets are turned back.
struct SymbolTurn {
  // Sine and cosine of the negated map rotation, in fixed point. apply adds the turned offset to
  // what x and y already hold, so the caller must first set them to the symbol's centre.
  int32_t sn, cs;
  void apply(int32_t u, int32_t v, int32_t* x, int32_t* y) const {
    *x += multiply_fixed(u, cs) - multiply_fixed(v, sn);
    *y += multiply_fixed(u, sn) + multiply_fixed(v, cs);
  }
};

// A line between two world points, by the screen: both ends transformed,
// clipped to the active screen, drawn.
void draw_map_line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint8_t colour) {
  // Nothing is drawn when the clip finds no part of the line on the screen.
  int32_t sx1 = 0, sy1 = 0, sx2 = 0, sy2 = 0;
  get_2d_screen_coords(x1, y1, &sx1, &sy1);
  get_2d_screen_coords(x2, y2, &sx2, &sy2);
  if (clip_screen_line(&sx1, &sy1, &sx2, &sy2)) draw_line(colour, sx1, sy1, sx2, sy2);
}

// Plays the command list like a pen: it remembers the current point, the colour and whether the
// present route is shown, and each command works from that state. A non-zero mode draws through
// the 2D viewport calls; zero draws straight to the screen, where nothing can be cleared
// underneath the symbols. z is the map zoom.
struct RouteDrawing {
  int32_t mode;
  int32_t z;
  SymbolTurn turn;
  // Nothing is drawn until a current drone or other drone command has set this and the colour.
  bool on = false;
  uint8_t colour = 0;
  int32_t x = 0, y = 0;  // the current point

  void edge(int32_t x1, int32_t y1, int32_t x2, int32_t y2) const {
    if (mode) draw_2d_line(x1, y1, x2, y2, colour);
    else draw_map_line(x1, y1, x2, y2, colour);
  }

  // The symbol's corners about the point, in order around it.
  int32_t corners(int32_t type, int32_t px, int32_t py, int32_t* cx, int32_t* cy) const {
    // The offsets add up to zero on both axes, so the point lies at the triangle's centre of
    // gravity. With z = 3 the corners are (-30, -20), (0, 40) and (30, -20).
    const int32_t triangle[3][2] = {{-20 * z / 2, -20 * z / 3}, {0, 40 * z / 3}, {20 * z / 2, -20 * z / 3}};
    const int32_t r = SYMBOL_PIXELS * z;
    const int32_t square[4][2] = {{-r, -r}, {-r, r}, {r, r}, {r, -r}};
    const bool three = type == WAYPOINT_REDRAW_TRIANGLE || type == WAYPOINT_REDRAW_CLEAR_TRIANGLE;
    const int32_t n = three ? 3 : 4;
    for (int32_t i = 0; i < n; ++i) {
      // The centre goes in first because apply adds to it.
      cx[i] = px;
      cy[i] = py;
      turn.apply(three ? triangle[i][0] : square[i][0], three ? triangle[i][1] : square[i][1], &cx[i], &cy[i]);
    }
    return n;
  }

  // The modulo joins the last corner back to the first, closing the shape.
  void outline(int32_t type, int32_t px, int32_t py) const {
    int32_t cx[4], cy[4];
    const int32_t n = corners(type, px, py, cx, cy);
    for (int32_t i = 0; i < n; ++i) edge(cx[i], cy[i], cx[(i + 1) % n], cy[(i + 1) % n]);
  }

  void clear(int32_t type, int32_t px, int32_t py) const {
    // Drawing straight to the screen skips clears; line_to keeps the legs out of the symbols there
    // instead.
    if (!mode) return;
    if (type == WAYPOINT_REDRAW_CLEAR_CIRCLE) {
      fill_2d_circle(px, py, SYMBOL_PIXELS * z, 0);
      return;
    }
    int32_t cx[4], cy[4];
    const int32_t n = corners(type, px, py, cx, cy);
    // Zeroed so that the last vertex keeps a null next, which ends the chain; only the vertices
    // before it are linked.
    PolygonVertex v[4]{};
    for (int32_t i = 0; i < n; ++i) {
      v[i].x = cx[i];
      v[i].y = cy[i];
      if (i + 1 < n) v[i].next = &v[i + 1];
    }
    // Clockwise on the screen (y grows up in the window).
    const int64_t cross = (int64_t{cx[1]} - cx[0]) * (int64_t{cy[2]} - cy[0]) -
                          (int64_t{cy[1]} - cy[0]) * (int64_t{cx[2]} - cx[0]);
    // A positive cross product means the corners run anticlockwise. Only the coordinates are
    // swapped end for end, so the next links stay valid; with three corners the middle one stays
    // put. An unturned square gives a negative value and is left as it is.
    if (cross > 0) {
      for (int32_t i = 0; i < n / 2; ++i) std::swap(v[i].x, v[n - 1 - i].x), std::swap(v[i].y, v[n - 1 - i].y);
    }
    fill_2d_polygon(v, 0);
  }

  void line_to(int32_t px, int32_t py) const {
    // The full leg can be drawn here, because the clear commands that follow blank its ends under
    // the symbols.
    if (mode) {
      draw_2d_line(x, y, px, py, colour);
      return;
    }
    // On the screen the leg stops at the symbols' edges; a leg shorter than
    // a symbol waits for the layer.
    const int64_t dx = int64_t{px} - x, dy = int64_t{py} - y;
    // Worked in 64 bits, since the squares of world distances overflow 32.
    const int64_t length = isqrt64(static_cast<uint64_t>(dx * dx + dy * dy));
    const int64_t inset = int64_t{SYMBOL_PIXELS} * z;
    if (length + 1 < inset) return;
    // Moves both ends inwards by one symbol radius along the leg. The + 1 keeps the divisor above
    // zero when both points coincide. With z = 100 the inset is 800, and a level leg of 3999 units
    // gives ox = 3999 * 800 / 4000 = 799.
    const auto ox = static_cast<int32_t>(dx * inset / (length + 1));
    const auto oy = static_cast<int32_t>(dy * inset / (length + 1));
    draw_map_line(x + ox, y + oy, px - ox, py - oy, colour);
  }

  void letter(int32_t character) const {
    // A waypoint without a letter has 0 here and prints nothing.
    if (!character) return;
    int32_t sx = 0, sy = 0;
    get_2d_screen_coords(x, y, &sx, &sy);
    print_5x9_character(character, sx - 2, sy - 3, colour);
  }

  // Cases that break make the command's point the current one; cases that return leave it alone.
  // The point moves even when the route is hidden, so the state stays right whatever the layers
  // are set to.
  void run(const WaypointRedrawCommand& c) {
    switch (c.type) {
      case WAYPOINT_REDRAW_CURRENT_DRONE:
        // The layer switches are read when the list is played, so a route already in the list can
        // be hidden without rebuilding it.
        on = map_key_layers.draw_map_key_waypoints != 0;
        colour = MAP_CURRENT_ROUTE_COLOUR;
        return;
      case WAYPOINT_REDRAW_OTHER_DRONE:
        on = map_key_layers.draw_map_key_other_waypoints != 0;
        colour = MAP_OTHER_ROUTE_COLOUR;
        return;
      case WAYPOINT_REDRAW_LETTER:
        // Returns rather than breaks: x holds a character here, and taking it for a position would
        // spoil the current point.
        if (on) letter(c.x);
        return;
      case WAYPOINT_REDRAW_MOVE:
        break;
      case WAYPOINT_REDRAW_LINE:
        if (on) line_to(c.x, c.y);
        break;
      case WAYPOINT_REDRAW_CIRCLE:
        if (on) draw_2d_circle(c.x, c.y, SYMBOL_PIXELS * z, colour);
        break;
      case WAYPOINT_REDRAW_TRIANGLE:
      case WAYPOINT_REDRAW_SQUARE:
        if (on) outline(c.type, c.x, c.y);
        break;
      case WAYPOINT_REDRAW_CLEAR_TRIANGLE:
      case WAYPOINT_REDRAW_CLEAR_CIRCLE:
      case WAYPOINT_REDRAW_CLEAR_SQUARE:
        if (on) clear(c.type, c.x, c.y);
        break;
      default:
        // Types inside the known range that have no case of their own are ignored; a number
        // outside it stops with a fatal error.
        if (c.type < 0 || c.type > WAYPOINT_REDRAW_LAST_KNOWN) VREL_FATAL("Unknown Waypoint Redraw Command");
        return;
    }
    x = c.x;
    y = c.y;
  }
};

Waypoint* selected() { return get_current_waypoint(); }

// True at both ends, and for a waypoint that is alone on its route. Such a waypoint can be
// selected but not dragged; a false result also promises that previous and next are both set.
bool is_route_end(const Waypoint* w) { return !w->previous || !w->next; }

void refresh_boxes() {
  update_waypoint_information_box();
  update_waypoint_tool_box();
}

void remove_drag_lines() {
  remove_rubber_line(0);
  remove_rubber_line(1);
}

void show(UiObject* o, int32_t on) {
  // Accepts a missing widget and sets the state only when it differs, so repeated refreshes cost
  // little.
  if (o && get_object_displayable(o) != (on ? 1 : 0)) set_object_displayable(o, on ? 1 : 0);
}

void set_text(UiObject* o, const char* text) {
  if (o) set_object_text(o, text);
}

}  // namespace

void reset_waypoint_redraw() {
  MapWaypointRedraw& r = list();
  // Writing the end command into the first slot is enough to empty the list; stale commands after
  // it are not reached.
  r.last_waypoint_command = 0;
  r.map_waypoint_command[0] = {WAYPOINT_REDRAW_END, 0, 0};
}

void add_waypoint_redraw_move(int32_t x, int32_t y) { add_command(WAYPOINT_REDRAW_MOVE, x, y); }
void add_waypoint_redraw_line(int32_t x, int32_t y) { add_command(WAYPOINT_REDRAW_LINE, x, y); }
void add_waypoint_redraw_triangle(int32_t x, int32_t y) { add_command(WAYPOINT_REDRAW_TRIANGLE, x, y); }
void add_waypoint_redraw_circle(int32_t x, int32_t y) { add_command(WAYPOINT_REDRAW_CIRCLE, x, y); }
void add_waypoint_redraw_square(int32_t x, int32_t y) { add_command(WAYPOINT_REDRAW_SQUARE, x, y); }
void add_waypoint_redraw_clear_triangle(int32_t x, int32_t y) { add_command(WAYPOINT_REDRAW_CLEAR_TRIANGLE, x, y); }
void add_waypoint_redraw_clear_circle(int32_t x, int32_t y) { add_command(WAYPOINT_REDRAW_CLEAR_CIRCLE, x, y); }
void add_waypoint_redraw_clear_square(int32_t x, int32_t y) { add_command(WAYPOINT_REDRAW_CLEAR_SQUARE, x, y); }
// The character travels in the x field, so code that reads positions from the list must skip
// letter commands.
void add_waypoint_redraw_letter(int32_t character) { add_command(WAYPOINT_REDRAW_LETTER, character, 0); }
void add_waypoint_redraw_current_drone() { add_command(WAYPOINT_REDRAW_CURRENT_DRONE, 0, 0); }
void add_waypoint_redraw_other_drone() { add_command(WAYPOINT_REDRAW_OTHER_DRONE, 0, 0); }

// Rebuilds the list from nothing, then asks for the redraw. The other routes go in first and the
// player's last, which leaves the player's on top. Letters are copied into the commands, so
// update_waypoint_letters has to run before this when waypoints were added, removed or retyped.
void update_waypoint_path() {
  reset_waypoint_redraw();
  Drone* const player = route_owner();
  add_waypoint_redraw_other_drone();
  const bool others = map_key_layers.draw_map_key_other_waypoints != 0;
  Task* const task = get_current_task();
  if (task) {
    // Three commands a waypoint for the other routes, four for the
    // player's: whole routes of the others are left out once the player's
    // would no longer fit.
    const int32_t own = player ? 1 + 4 * route_length(player) : 0;
    // One slot is held back for the end command, and the marker added above is already counted.
    int32_t room = MAP_WAYPOINT_COMMANDS - 1 - list().last_waypoint_command - own;
    const Drone* end = nullptr;
    for (const Drone* d = task->first_drone; d; d = d->next) {
      if (d == player) continue;
      room -= 3 * route_length(d);
      // The first route that does not fit ends the run, so later ones are left out too, even if
      // they are shorter.
      if (room < 0) {
        end = d;
        break;
      }
    }
    if (others) {
      // Three passes over the drones rather than one: all lines, then all clears, then all
      // outlines. This way a leg of one route cannot cross a symbol of another.
      for (const Drone* d = task->first_drone; d != end; d = d->next)
        if (d != player) add_route_lines(d);
      for (const Drone* d = task->first_drone; d != end; d = d->next)
        if (d != player) add_route_clears(d);
      for (const Drone* d = task->first_drone; d != end; d = d->next)
        if (d != player) add_route_outlines(d, false);
    }
    if (player) {
      add_waypoint_redraw_current_drone();
      add_route_lines(player);
      add_route_clears(player);
      add_route_outlines(player, true);
    }
  }
  redraw_map_waypoint();
}

void draw_waypoints(int32_t mode) {
  const int32_t z = map_view.ui_map_zoom;
  // Unsigned subtraction wraps around, giving the opposite angle without a signed overflow.
  const BinaryAngle back = 0u - map_view.ui_map_rotation;
  RouteDrawing drawing{mode, z, {get_sine(back), get_cosine(back)}};
  const MapWaypointRedraw& r = list();
  // The slot count bounds the walk as well as the end command.
  for (int32_t i = 0; i < MAP_WAYPOINT_COMMANDS && r.map_waypoint_command[i].type != WAYPOINT_REDRAW_END; ++i)
    drawing.run(r.map_waypoint_command[i]);
}

// Centres the map on the box around the routes in the list and zooms so that they fit. Without a
// move or line in the list the whole world is shown.
void set_map_to_fit() {
  const MapWaypointRedraw& r = list();
  int32_t x1 = 0, y1 = 0, x2 = MAP_WORLD_MAX, y2 = MAP_WORLD_MAX;
  bool any = false;
  for (int32_t i = 0; i < MAP_WAYPOINT_COMMANDS && r.map_waypoint_command[i].type != WAYPOINT_REDRAW_END; ++i) {
    const WaypointRedrawCommand& c = r.map_waypoint_command[i];
    // Moves and lines already visit the waypoints once; symbols would repeat them, and letter and
    // drone commands hold no position.
    if (c.type != WAYPOINT_REDRAW_MOVE && c.type != WAYPOINT_REDRAW_LINE) continue;
    if (!any) {
      x1 = x2 = c.x;
      y1 = y2 = c.y;
      any = true;
      continue;
    }
    x1 = std::min(x1, c.x);
    x2 = std::max(x2, c.x);
    y1 = std::min(y1, c.y);
    y2 = std::max(y2, c.y);
  }
  // World units per pixel, enlarged by half to leave a margin. The division comes first and drops
  // its remainder: a span of 1000000 over 640 pixels gives 1562, then 2343. The larger of the two
  // axes is used, so both fit, up to the maximum zoom.
  const int64_t zoom_x = (int64_t{x2} - x1) / std::max(1, video_screen_width) * 150 / 100;
  const int64_t zoom_y = (int64_t{y2} - y1) / std::max(1, video_screen_height) * 150 / 100;
  clear_zoom_stack();
  set_map_position(static_cast<int32_t>((int64_t{x1} + x2) / 2), static_cast<int32_t>((int64_t{y1} + y2) / 2),
                   static_cast<int32_t>(std::min<int64_t>(std::max(zoom_x, zoom_y), MAP_MAX_ZOOM)), 0);
}

void notify_map_waypoint(InputEvent* event, int32_t x, int32_t y) {
  // Clamping keeps a dragged waypoint inside the world, and also keeps real positions apart from
  // the -1 that do_waypoint_drag uses as a marker.
  x = std::clamp(x, 0, MAP_WORLD_MAX);
  y = std::clamp(y, 0, MAP_WORLD_MAX);
  // A null event becomes type -1 and ends in the fatal error, like an event of the wrong type.
  switch (event ? event->type : -1) {
    case EVENT_POINTER_MOVE:
      set_mission_requires_saving();
      do_waypoint_drag(x, y);
      return;
    case EVENT_MOUSE_BUTTON:
      // A non-zero z is the press, zero the release.
      if (event->z) do_waypoint_click(x, y);
      else do_waypoint_release();
      return;
    default:
      VREL_FATAL("Invalid EVENT for Notify Map Waypoint");
      return;
  }
}

void do_waypoint_click(int32_t x, int32_t y) {
  MapWaypointEdit& e = edit();
  // Cleared before the search, so a press on open ground leaves the old selection in place but
  // stops a drag from moving it.
  e.waypoint_pressed = 0;
  Waypoint* w = get_waypoint_at(x, y);
  if (!w) return;
  e.waypoint_start_x = x;
  e.waypoint_start_y = y;
  e.waypoint_pressed = 1;
  set_current_waypoint(w);
  update_waypoint_letters();
  refresh_boxes();
}

void do_waypoint_drag(int32_t x, int32_t y) {
  MapWaypointEdit& e = edit();
  Waypoint* w = selected();
  // A press on open ground drags nothing, whatever was picked before.
  if (!w || !e.waypoint_pressed) {
    refresh_boxes();
    return;
  }
  // Past this test previous and next are both set, which the rubber lines below depend on.
  if (is_route_end(w)) return;
  // A start of -1 means the threshold has already been passed in this press. From then on the
  // waypoint follows the pointer even if it comes back near where it began. At zoom 100 the
  // threshold is 400 units, and going beyond it on either axis is enough.
  if (e.waypoint_start_x != -1) {
    const int64_t threshold = int64_t{DRAG_THRESHOLD_PIXELS} * map_view.ui_map_zoom;
    if (std::abs(int64_t{x} - e.waypoint_start_x) <= threshold &&
        std::abs(int64_t{y} - e.waypoint_start_y) <= threshold)
      return;
    e.waypoint_start_x = e.waypoint_start_y = -1;
  }
  set_waypoint_x(w, x);
  set_waypoint_y(w, y);
  if (ui_continuous_move) {
    remove_drag_lines();
    update_waypoint_path();
  } else {
    display_rubber_waypoint_line(0, w->previous->x, w->previous->y, x, y);
    display_rubber_waypoint_line(1, x, y, w->next->x, w->next->y);
  }
  refresh_boxes();
}

void do_waypoint_release() {
  edit().waypoint_pressed = 0;
  if (Waypoint* w = selected()) {
    if (get_terrain_elevation(w->x, w->y) > w->z) set_waypoint_z(w, w->z);
  }
  remove_drag_lines();
  update_waypoint_path();
  refresh_boxes();
}

void do_waypoint_insert() {
  Waypoint* w = selected();
  // The new waypoint goes before the selected one, halfway along the leg that leads to it and at
  // the previous waypoint's height. x values of 1000 and 4000 give 2500. The first waypoint has no
  // such leg, so nothing is inserted there.
  if (w && w->previous) {
    Waypoint* previous = w->previous;
    Waypoint* added = insert_after_waypoint(previous);
    set_waypoint_position(added, static_cast<int32_t>((int64_t{previous->x} + w->x) / 2),
                          static_cast<int32_t>((int64_t{previous->y} + w->y) / 2), previous->z);
    // The new waypoint becomes the selection, ready to be dragged or edited.
    set_current_waypoint(added);
    update_waypoint_letters();
    update_waypoint_path();
  }
  refresh_boxes();
}

void do_waypoint_delete() {
  Waypoint* w = selected();
  // delete_waypoint selects the next waypoint, else the previous, and moves
  // every drone of the route that was heading for it on to that one.
  if (w && (w->next || w->previous)) delete_waypoint(w);
  update_waypoint_letters();
  update_waypoint_path();
  refresh_boxes();
}

void display_rubber_waypoint_line(int32_t n, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  // The viewport has to be the map's before the clip. The clipped ends are then relative to it, so
  // the viewport's corner is added to get screen positions.
  initialise_map_2d_viewport();
  if (clip_2d_line(&x1, &y1, &x2, &y2))
    display_rubber_line(n, x1 + video_screen_x_min, y1 + video_screen_y_min, x2 + video_screen_x_min,
                        y2 + video_screen_y_min);
  else
    remove_rubber_line(n);
}

// Shows the player's legs as rubber lines, read from the list rather than from the waypoints.
// Unlike display_rubber_waypoint_line it does not set up the viewport, so the map's must already
// be in place.
void display_rubber_waypoints() {
  const MapWaypointRedraw& r = list();
  bool player = false;
  int32_t line = FIRST_ROUTE_RUBBER_LINE;
  int32_t px = 0, py = 0;
  for (int32_t i = 0; i < MAP_WAYPOINT_COMMANDS && r.map_waypoint_command[i].type != WAYPOINT_REDRAW_END; ++i) {
    const WaypointRedrawCommand& c = r.map_waypoint_command[i];
    // The two drone commands split the list into sections; only legs in the player's section are
    // taken.
    if (c.type == WAYPOINT_REDRAW_CURRENT_DRONE) player = true;
    if (c.type == WAYPOINT_REDRAW_OTHER_DRONE) player = false;
    if (!player) continue;
    if (c.type == WAYPOINT_REDRAW_LINE && line < RUBBER_LINE_COUNT) {
      // Copies are clipped, because the unclipped end is still needed as the start of the next
      // leg.
      int32_t x1 = px, y1 = py, x2 = c.x, y2 = c.y;
      // A leg wholly off the map takes its line away.
      if (clip_2d_line(&x1, &y1, &x2, &y2))
        display_rubber_line(line, x1 + video_screen_x_min, y1 + video_screen_y_min, x2 + video_screen_x_min,
                            y2 + video_screen_y_min);
      else
        remove_rubber_line(line);
      // A leg that was clipped away still uses up its line number, so the other legs keep theirs
      // while the map moves. Numbers left over at the end are removed, which takes away lines of
      // an earlier, longer route.
      ++line;
    }
    if (c.type == WAYPOINT_REDRAW_MOVE || c.type == WAYPOINT_REDRAW_LINE) {
      px = c.x;
      py = c.y;
    }
  }
  while (line < RUBBER_LINE_COUNT) remove_rubber_line(line++);
}

// --- The tool box -----------------------------------------------------------

void initialise_map_waypoint_tool_box(UiObject* parent) {
  MapWaypointObjects& o = boxes();
  // Clears the pointers of both boxes, so running this after the information box was set up would
  // lose its widgets.
  o = {};
  o.map_waypoint_tool_box = create_object(UI_BOX, parent, "Waypoint Tool Box", TAG_MOVE, 34, 0, TAG_SIZE, 201, 105,
                                          TAG_COLOUR, WAYPOINT_BOX_COLOUR, TAG_FONT, &menu_11x15, TAG_CLOSE_BOX,
                                          TAG_DISPLAYABLE, 0, 0);
  const auto push = [&](const char* name, const char* label, int32_t x, UiNotifyRoutine routine, int32_t kind) {
    return create_object(kind, o.map_waypoint_tool_box, name, TAG_MOVE, x, 2, TAG_SIZE, 37, 17, TAG_FONT,
                         &menu_11x15, TAG_TEXT, label, TAG_NOTIFY_ONLY, EVENT_ACTION, TAG_NOTIFY, routine, 0);
  };
  o.map_waypoint_insert = push("Waypoint Tool Insert", "Ins", 22, notify_waypoint_tool_insert, UI_PUSH_BUTTON);
  o.map_waypoint_delete = push("Waypoint Tool Delete", "Del", 62, notify_waypoint_tool_delete, UI_PUSH_BUTTON);
  // A button with an on state, unlike the two push buttons: its action event carries the state in
  // z, and notify_waypoint_information_box sets it when the box is shown or hidden by other means.
  o.map_waypoint_info = push("Waypoint Tool Information", "Info", 102, notify_waypoint_tool_info, UI_BUTTON);
  for (int32_t i = 0; i < WAYPOINT_BUTTONS; ++i) {
    o.map_waypoint_button[i] =
        create_object(UI_RADIO_BUTTON, o.map_waypoint_tool_box, "Waypoint Button", TAG_MOVE, 2 + 20 * (i % 10),
                      22 + 20 * (i / 10), TAG_SIZE, 17, 17, TAG_FONT, &menu_11x15, TAG_TEXT, " ", TAG_ITEM, i,
                      TAG_NOTIFY_ONLY, EVENT_ACTION, TAG_NOTIFY, notify_waypoint_tool_button, 0);
  }
}

void set_waypoint_tool_box_displayable(int32_t on) {
  UiObject* box = boxes().map_waypoint_tool_box;
  if (!box) return;
  show(box, on);
  // Raised on each call with on set, even if the box was already showing.
  if (on) object_top(box);
}

void update_waypoint_tool_box() {
  Waypoint* current = selected();
  // Selecting a waypoint of another drone's route makes that drone the current one, so the buttons
  // below show the route that holds the selection.
  if (current && current->drone && current->drone != get_current_drone()) set_current_drone(current->drone);
  Drone* drone = get_current_drone();
  if (!drone) {
    set_waypoint_tool_box_displayable(0);
  } else {
    // Stays true if the selection is not found among the buttons, which hides both Insert and
    // Delete.
    bool ends = true;
    Waypoint* w = drone->first_waypoint;
    for (int32_t i = 0; i < WAYPOINT_BUTTONS; ++i) {
      set_waypoint_button_displayable(i, w != nullptr);
      // Past the end of the route the loop goes on only to hide the buttons that are left over.
      if (!w) continue;
      set_waypoint_button_letter(i, w->letter ? w->letter : ' ');
      set_waypoint_button_on(i, w == current);
      if (w == current) ends = i == 0 || !w->next;
      w = w->next;
    }
    // Nothing is inserted or deleted at either end of a route, nor without
    // a waypoint of it picked.
    set_waypoint_insert_displayable(!ends);
    set_waypoint_delete_displayable(!ends);
    // A full set of buttons blocks further inserts, since a new waypoint would leave one without a
    // button.
    if (route_length(drone) >= WAYPOINT_BUTTONS) set_waypoint_insert_displayable(0);
  }
  update_waypoint_information_box();
}

void notify_waypoint_tool_insert(UiObject*, InputEvent* event) {
  if (event && event->type == EVENT_ACTION) do_waypoint_insert();
}

void notify_waypoint_tool_delete(UiObject*, InputEvent* event) {
  if (event && event->type == EVENT_ACTION) do_waypoint_delete();
}

void notify_waypoint_tool_info(UiObject*, InputEvent* event) {
  if (!event || event->type != EVENT_ACTION) return;
  UiObject* box = boxes().map_waypoint_information_box;
  if (!box) return;
  // z is the button's new state: off hides the box, on shows it, raises it and fills it in.
  if (!event->z) {
    show(box, 0);
    return;
  }
  show(box, 1);
  object_top(box);
  update_waypoint_information_box();
}

void notify_waypoint_tool_button(UiObject* button, InputEvent* event) {
  if (!button || !event || event->type != EVENT_ACTION) return;
  set_current_waypoint_number(static_cast<int32_t>(get_object_item(button)));
  update_waypoint_tool_box();
}

void set_waypoint_insert_displayable(int32_t on) { show(boxes().map_waypoint_insert, on); }
void set_waypoint_delete_displayable(int32_t on) { show(boxes().map_waypoint_delete, on); }

void set_waypoint_button_displayable(int32_t i, int32_t on) {
  if (i >= 0 && i < WAYPOINT_BUTTONS) show(boxes().map_waypoint_button[i], on);
}

void set_waypoint_button_on(int32_t i, int32_t on) {
  if (i < 0 || i >= WAYPOINT_BUTTONS || !boxes().map_waypoint_button[i]) return;
  UiObject* b = boxes().map_waypoint_button[i];
  if (get_object_on(b) != (on ? 1 : 0)) set_object_on(b, on ? 1 : 0);
}

void set_waypoint_button_letter(int32_t i, int32_t character) {
  if (i < 0 || i >= WAYPOINT_BUTTONS || !boxes().map_waypoint_button[i]) return;
  const char text[2] = {static_cast<char>(character), '\0'};
  UiObject* b = boxes().map_waypoint_button[i];
  const char* now = get_object_text(b);
  // Replaces the text if it is missing, starts with another character or is longer than one
  // character; an equal letter is left alone.
  if (!now || now[0] != text[0] || now[1]) set_object_text(b, text);
}

// --- The information box ----------------------------------------------------

void initialise_map_waypoint_information_box(UiObject* parent) {
  MapWaypointObjects& o = boxes();
  MapWaypointEdit& e = edit();
  UiObject* box = o.map_waypoint_information_box =
      create_object(UI_BOX, parent, "Waypoint Information Box", TAG_MOVE, 100, 100, TAG_SIZE, 235, 167, TAG_COLOUR,
                    WAYPOINT_BOX_COLOUR, TAG_FONT, &menu_11x15, TAG_CLOSE_BOX, TAG_RESIZE_BOX, TAG_DISPLAYABLE, 0,
                    TAG_NOTIFY_ONLY, EVENT_DISPLAYABLE_CHANGED, TAG_NOTIFY, notify_waypoint_information_box, 0);
  const auto label = [&](const char* name, int32_t x, int32_t y, const char* text) {
    return create_object(UI_TEXT, box, name, TAG_MOVE, x, y, TAG_FONT, &menu_11x15, TAG_TEXT, text, TAG_AUTO_SIZE,
                         TAG_INTERACTION, 0, 0);
  };
  o.title_text = create_object(UI_TEXT, box, "Title Text", TAG_MOVE, 32, 4, TAG_SIZE, 199, 19, TAG_INTERACTION, 0,
                               TAG_FONT, &menu_11x15, TAG_TEXT, "Waypoint", 0);
  label("Position Text", 4, 16, "Position");
  // One digit widget per decimal place of the shared integer.
  const auto digits = [&](UiObject** out, int32_t count, const char* name, int32_t x, int32_t y, int32_t* value,
                          int32_t top, UiNotifyRoutine routine, bool settled) {
    // Starts at the highest place and drops by ten per widget: with a count of 4 the places are
    // 1000, 100, 10 and 1. The widgets share one integer, so it holds the whole number at any
    // time.
    int32_t place = 1;
    for (int32_t i = 1; i < count; ++i) place *= 10;
    for (int32_t i = 0; i < count; ++i, place /= 10) {
      out[i] = create_object(UI_NUMBER, box, name, TAG_MOVE, x + 12 * i, y, TAG_SIZE, 10, 12, TAG_FONT, &menu_11x15,
                             TAG_UNITS, place, TAG_VALUE, value, TAG_MIN_VALUE, 0, TAG_MAX_VALUE, top,
                             TAG_NOTIFY_ONLY, EVENT_ACTION, TAG_NOTIFY, routine, 0);
      // The position digits also report when the number has settled, because the route is redrawn
      // only then; speed and time do not ask for it.
      if (settled) set_attr(out[i], TAG_NOTIFY_ALSO, EVENT_NUMBER_SETTLED, 0);
    }
  };
  digits(o.position_x, WAYPOINT_POSITION_DIGITS, "X", 7, 32, &e.map_waypoint_information_position_x, 999999,
         notify_waypoint_position, true);
  digits(o.position_y, WAYPOINT_POSITION_DIGITS, "Y", 89, 32, &e.map_waypoint_information_position_y, 999999,
         notify_waypoint_position, true);
  digits(o.position_z, WAYPOINT_HEIGHT_DIGITS, "Z", 171, 32, &e.map_waypoint_information_position_z, 99999,
         notify_waypoint_position, true);
  UiObject* type_label = label("Type Label", 4, 56, "Type");
  // Placed from the label's measured width, so the label has to be created first.
  o.type_text = create_object(UI_PUSH_BUTTON, box, "Type Text", TAG_MOVE, get_object_width(type_label) + 1 + 12, 56,
                              TAG_SIZE, 123, 11, TAG_FONT, &menu_11x15, TAG_TEXT, "Target (Optional)",
                              TAG_NOTIFY_ONLY, EVENT_ACTION, TAG_NOTIFY, notify_waypoint_type, 0);
  UiObject* speed_label = label("Speed Label", 4, 80, "Speed (Kt)");
  digits(o.speed, WAYPOINT_SPEED_DIGITS, "Speed", get_object_width(speed_label) + 1 + 12, 80,
         &e.map_waypoint_information_speed, 9999, notify_waypoint_speed, false);
  UiObject* time_label = label("Time Label", 4, 104, "Total Delay");
  digits(o.time, WAYPOINT_SPEED_DIGITS, "time", get_object_width(time_label) + 1 + 14, 104,
         &e.map_waypoint_information_time, 9999, notify_waypoint_time, false);
  o.travel_time = label("Travel Time", 4, 128, "Time to this Waypoint: 0s               ");
  o.distance = label("Distance", 4, 152, "Length this leg: 0ft                    ");
}

// Turning points are shown under a more telling name taken from their neighbours; the stored type
// is not changed. Later tests override earlier ones, so landing beats approach, approach beats
// initial point and that beats CAP end. In the route departure, turning, target, turning, turning,
// the second shows as initial point, the fourth as approach and the fifth as landing.
int32_t get_shown_waypoint_type(const Waypoint* w) {
  int32_t type = w->type;
  if (type != WAYPOINT_TURNING) return type;
  const Waypoint* previous = w->previous;
  const Waypoint* next = w->next;
  if (previous && previous->type == WAYPOINT_CAP_START) type = WAYPOINT_CAP_END;
  if (next && (next->type == WAYPOINT_TARGET || next->type == WAYPOINT_MINE_LAY)) type = WAYPOINT_INITIAL_POINT;
  if (next && !next->next) type = WAYPOINT_APPROACH;
  if (!next) type = WAYPOINT_LANDING;
  return type;
}

// Two separate cycles: departure and soldiers deploy swap with each other, the rest run from
// turning through to human boarding and back. Names that get_shown_waypoint_type derives fall to
// the default and give target, the same as the turning point they are stored as.
int32_t get_next_waypoint_type(int32_t shown) {
  switch (shown) {
    case WAYPOINT_DEPARTURE: return WAYPOINT_SOLDIERS_DEPLOY;
    case WAYPOINT_SOLDIERS_DEPLOY: return WAYPOINT_DEPARTURE;
    case WAYPOINT_TURNING: return WAYPOINT_TARGET;
    case WAYPOINT_TARGET: return WAYPOINT_RECON;
    case WAYPOINT_RECON: return WAYPOINT_MINE_LAY;
    case WAYPOINT_MINE_LAY: return WAYPOINT_CAP_START;
    case WAYPOINT_CAP_START: return WAYPOINT_HUMAN_TURN;
    case WAYPOINT_HUMAN_TURN: return WAYPOINT_HUMAN_DEFEND;
    case WAYPOINT_HUMAN_DEFEND: return WAYPOINT_HUMAN_ATTACK;
    case WAYPOINT_HUMAN_ATTACK: return WAYPOINT_HUMAN_AMBUSH;
    case WAYPOINT_HUMAN_AMBUSH: return WAYPOINT_HUMAN_BOARDING;
    case WAYPOINT_HUMAN_BOARDING: return WAYPOINT_TURNING;
    default: return WAYPOINT_TARGET;
  }
}

void update_waypoint_information_box() {
  MapWaypointObjects& o = boxes();
  MapWaypointEdit& e = edit();
  // Callers refresh freely, even before the box has been created.
  if (!o.map_waypoint_information_box) return;
  Waypoint* w = selected();
  char text[96];
  int32_t low = 0, high = 0, unused = 0;
  if (w) {
    update_current_waypoint();
    const int32_t letter = w->letter ? w->letter : ' ';
    if (w->type == WAYPOINT_TARGET || w->type == WAYPOINT_MINE_LAY) {
      const GroundObjectRecord* nearest = get_nearest_target_object(w->x, w->y);
      const Object3dHeader* header = nearest ? find_3d_object_header(nearest->object_number) : nullptr;
      // Without a nearby object or a header for it, the title falls back to the letter alone.
      if (header) std::snprintf(text, sizeof text, "Waypoint %c (%s)", letter, header->long_name);
      else std::snprintf(text, sizeof text, "Waypoint %c", letter);
    } else {
      std::snprintf(text, sizeof text, is_route_end(w) ? "Waypoint %c (Fixed)" : "Waypoint %c", letter);
    }
    // The grid values at the two corners of the world limit the position digits. Only the first
    // coordinate is kept, and it serves for both x and y.
    get_map_grid_coordinates(0, 0, &low, &unused);
    get_map_grid_coordinates(MAP_WORLD_MAX, MAP_WORLD_MAX, &high, &unused);
  } else {
    std::snprintf(text, sizeof text, "No Waypoint");
  }
  set_text(o.title_text, text);
  for (UiObject* const* digits : {o.position_x, o.position_y}) {
    for (int32_t i = 0; i < WAYPOINT_POSITION_DIGITS; ++i) {
      if (!digits[i]) continue;
      // Without a waypoint both limits are 0, which matches the zeros shown below.
      set_object_min_value(digits[i], low);
      set_object_max_value(digits[i], high);
    }
  }
  if (!w) {
    e.map_waypoint_information_position_x = e.map_waypoint_information_position_y = 0;
    e.map_waypoint_information_position_z = 0;
    set_text(o.type_text, "");
    repaint_object(o.map_waypoint_information_box, 0);
    return;
  }
  get_map_grid_coordinates(w->x, w->y, &e.map_waypoint_information_position_x,
                           &e.map_waypoint_information_position_y);
  // Whole feet, rounded towards zero: a height of 2700 units shows as 10.
  e.map_waypoint_information_position_z = w->z / WORLD_UNITS_PER_FOOT;
  e.map_waypoint_information_speed = w->speed / SPEED_UNITS_PER_KNOT;
  int32_t total = 0;
  // Adds up the delays from the start of the route to this waypoint, its own included. Each is cut
  // to whole seconds before adding, so delays of 500 and 300 ticks give 2 + 1 = 3.
  for (const Waypoint* v = get_first_waypoint(w); v; v = v->next) {
    total += v->delay / TICKS_PER_SECOND;
    if (v == w) break;
  }
  e.map_waypoint_information_time = total;
  e.map_waypoint_information_delay_time = w->delay / TICKS_PER_SECOND;
  // An arrival time of -1 marks a waypoint that is not reached and must not go into the sum below.
  if (w->arrival_time == -1) {
    std::snprintf(text, sizeof text, "Time to this waypoint: not reached");
  } else {
    // The delays are added on top of the arrival time. 734000 ticks come out as 1:01:10.
    const int64_t t = int64_t{w->arrival_time} + int64_t{total} * TICKS_PER_SECOND;
    std::snprintf(text, sizeof text, "Time to this waypoint: %d:%.2d:%.2d", static_cast<int>(t / TICKS_PER_HOUR),
                  static_cast<int>(t % TICKS_PER_HOUR / TICKS_PER_MINUTE),
                  static_cast<int>(t % TICKS_PER_MINUTE / TICKS_PER_SECOND));
  }
  set_text(o.travel_time, text);
  // The miles are whole ones: 2703360 units show as 10560ft (2 miles).
  std::snprintf(text, sizeof text, "Length this leg: %dft (%d miles)", w->leg_length / WORLD_UNITS_PER_FOOT,
                w->leg_length / WORLD_UNITS_PER_MILE);
  set_text(o.distance, text);
  const int32_t shown = get_shown_waypoint_type(w);
  e.map_waypoint_information_type = shown;
  // The range is checked before the name table is indexed, and an empty entry is caught on the
  // next line.
  const char* name = shown >= 0 && shown < WAYPOINT_TYPE_COUNT ? waypoint_type_names[shown] : nullptr;
  set_text(o.type_text, name ? name : "Unknown Waypoint");
  // The digits read the shared integers directly, so changing those shows only after a repaint.
  repaint_object(o.map_waypoint_information_box, 0);
}

void notify_waypoint_information_box(UiObject*, InputEvent* event) {
  if (!event || event->type != EVENT_DISPLAYABLE_CHANGED) return;
  UiObject* info = boxes().map_waypoint_info;
  // Keeps the Info button in step when the box is closed by its own close box. An equal state is
  // not set again.
  if (info && get_object_on(info) != (event->z ? 1 : 0)) set_object_on(info, event->z ? 1 : 0);
}

void notify_waypoint_position(UiObject*, InputEvent* event) {
  if (!event) return;
  MapWaypointEdit& e = edit();
  Waypoint* w = selected();
  if (!w) return;
  if (is_route_end(w)) {
    // The ends of a route stay where the mission put them.
    get_map_grid_coordinates(w->x, w->y, &e.map_waypoint_information_position_x,
                             &e.map_waypoint_information_position_y);
    e.map_waypoint_information_position_z = w->z / WORLD_UNITS_PER_FOOT;
    repaint_object(boxes().map_waypoint_information_box, 0);
    return;
  }
  if (event->type == EVENT_ACTION) {
    int32_t x = 0, y = 0;
    get_map_world_coordinates(e.map_waypoint_information_position_x, e.map_waypoint_information_position_y, &x, &y);
    int32_t z = e.map_waypoint_information_position_z * WORLD_UNITS_PER_FOOT;
    const int32_t ground = get_terrain_elevation(x, y);
    // A height below the terrain is raised to it and the digits follow. The waypoint keeps the
    // exact value while the digits show whole feet: ground at 2700 units reads as 10.
    if (z < ground) {
      z = ground;
      e.map_waypoint_information_position_z = z / WORLD_UNITS_PER_FOOT;
    }
    set_waypoint_position(w, x, y, z);
  } else if (event->type == EVENT_NUMBER_SETTLED) {
    // The waypoint has moved with each action already; rebuilding the route waits until the number
    // settles.
    update_waypoint_path();
  }
}

void notify_waypoint_type(UiObject*, InputEvent* event) {
  // Types can be changed only while the mission planner is enabled.
  if (!event || event->type != EVENT_ACTION || !mission_planner_enabled) return;
  Waypoint* w = selected();
  if (!w) return;
  const int32_t shown = get_shown_waypoint_type(w);
  // Stepping starts from the shown type, not the stored one.
  const int32_t type = get_next_waypoint_type(shown);
  set_waypoint_type(w, type);
  // An attack radius that is already set is kept.
  if (shown == WAYPOINT_DEPARTURE && type == WAYPOINT_SOLDIERS_DEPLOY && get_waypoint_attack_radius(w) == 0)
    set_waypoint_attack_radius(w, DEPLOY_ATTACK_RADIUS);
  update_waypoint_letters();
  update_waypoint_information_box();
  update_waypoint_path();
}

void notify_waypoint_speed(UiObject*, InputEvent* event) {
  if (!event || event->type != EVENT_ACTION) return;
  // The digits have written whole knots into the shared integer: 100 becomes 43200 speed units.
  if (Waypoint* w = selected()) set_waypoint_speed(w, edit().map_waypoint_information_speed * SPEED_UNITS_PER_KNOT);
}

// The total is worked out from the route each time: stepping it alters no
// waypoint.
void notify_waypoint_time(UiObject*, InputEvent*) {}

}  // namespace vrel
