#include "source/menus/map_waypoints.h"

#include <algorithm>

#include "library/2dvisual/visual_2d.h"
#include "library/graphics/display.h"
#include "library/graphics/text.h"
#include "library/ui/ui_repaint.h"
#include "source/drone/drone_tasks.h"
#include "source/drone/waypoints.h"
#include "source/menus/map_layers.h"
#include "source/menus/map_screen.h"

namespace vrel {

namespace {

// The task whose routes the map shows: the one picked on the map, else the
// player's.
Task* shown_task() {
  if (Task* task = get_current_task()) return task;
  return get_user_task();
}

Drone* shown_drone() {
  if (Drone* drone = get_current_drone()) return drone;
  return user_drone;
}

bool route_shown(const Drone* drone, const Drone* current) {
  return drone == current ? map_key_layers.draw_map_key_waypoints != 0
                          : map_key_layers.draw_map_key_other_waypoints != 0;
}

// A symbol of 8 pixels' radius whatever the zoom; targets as squares.
void draw_waypoint_symbol(const Waypoint* w, uint8_t colour) {
  const int32_t r = 8 * map_view.ui_map_zoom;
  if (w->type == WAYPOINT_TARGET || w->type == WAYPOINT_MINE_LAY || w->type == WAYPOINT_RECON) {
    draw_2d_line(w->x - r, w->y - r, w->x + r, w->y - r, colour);
    draw_2d_line(w->x + r, w->y - r, w->x + r, w->y + r, colour);
    draw_2d_line(w->x + r, w->y + r, w->x - r, w->y + r, colour);
    draw_2d_line(w->x - r, w->y + r, w->x - r, w->y - r, colour);
  } else {
    draw_2d_circle(w->x, w->y, r, colour);
  }
}

// The letter inside its symbol, where the whole glyph lies in the view.
void draw_waypoint_letter(const Waypoint* w, uint8_t colour) {
  if (!w->letter) return;
  int32_t sx = 0, sy = 0;
  get_2d_screen_coords(w->x, w->y, &sx, &sy);
  const int32_t x = sx - 2, y = sy - 4;
  if (x < viewport_x_min_2d || y < viewport_y_min_2d || x + standard_5x9.cell_width > viewport_x_max_2d ||
      y + standard_5x9.cell_height > viewport_y_max_2d)
    return;
  set_text_font(&standard_5x9);
  text_colour = colour;
  text_x_position = x;
  text_y_position = y;
  print_text_character(w->letter);
}

void draw_route(const Drone* drone, uint8_t colour, bool letters) {
  for (const Waypoint* w = drone->first_waypoint; w && w->next; w = w->next)
    draw_2d_line(w->x, w->y, w->next->x, w->next->y, colour);
  for (const Waypoint* w = drone->first_waypoint; w; w = w->next) {
    draw_waypoint_symbol(w, colour);
    if (letters) draw_waypoint_letter(w, colour);
  }
}

}  // namespace

void draw_waypoints(int32_t) {
  Task* task = shown_task();
  if (!task) return;
  const Drone* current = shown_drone();
  // The other routes first, so that the player's lies on top.
  for (const Drone* d = task->first_drone; d; d = d->next)
    if (d != current && route_shown(d, current)) draw_route(d, MAP_OTHER_ROUTE_COLOUR, false);
  if (current && route_shown(current, current)) draw_route(current, MAP_CURRENT_ROUTE_COLOUR, true);
}

void display_rubber_waypoints() {
  const Drone* drone = shown_drone();
  int32_t line = FIRST_ROUTE_RUBBER_LINE;
  if (drone) {
    for (const Waypoint* w = drone->first_waypoint; w && w->next && line < RUBBER_LINE_COUNT; w = w->next) {
      int32_t x1 = w->x, y1 = w->y, x2 = w->next->x, y2 = w->next->y;
      if (!clip_2d_line(&x1, &y1, &x2, &y2)) continue;
      display_rubber_line(line++, x1 + video_screen_x_min, y1 + video_screen_y_min, x2 + video_screen_x_min,
                          y2 + video_screen_y_min);
    }
  }
  while (line < RUBBER_LINE_COUNT) remove_rubber_line(line++);
}

// Picking and dragging waypoints come with the route editor.
void notify_map_waypoint(InputEvent*, int32_t, int32_t) {}

void set_map_to_fit() {
  int32_t x1 = MAP_WORLD_MAX, y1 = MAP_WORLD_MAX, x2 = 0, y2 = 0;
  bool any = false;
  if (Task* task = shown_task()) {
    for (const Drone* d = task->first_drone; d; d = d->next) {
      for (const Waypoint* w = d->first_waypoint; w; w = w->next) {
        x1 = std::min(x1, w->x);
        y1 = std::min(y1, w->y);
        x2 = std::max(x2, w->x);
        y2 = std::max(y2, w->y);
        any = true;
      }
    }
  }
  clear_zoom_stack();
  if (!any) {
    set_map_position(MAP_WORLD_CENTRE, MAP_WORLD_CENTRE, MAP_MAX_ZOOM, 0);
    return;
  }
  const int64_t w = video_screen_width > 0 ? video_screen_width : 640;
  const int64_t h = video_screen_height > 0 ? video_screen_height : 480;
  const int64_t zoom = std::max((int64_t{x2} - x1) / w, (int64_t{y2} - y1) / h) * 150 / 100;
  set_map_position(static_cast<int32_t>((int64_t{x1} + x2) / 2), static_cast<int32_t>((int64_t{y1} + y2) / 2),
                   static_cast<int32_t>(std::min<int64_t>(zoom, MAP_MAX_ZOOM)), 0);
}

}  // namespace vrel
