/*
 * Keeps the planning map as off-screen layers for ground, overlay and routes, and joins them when
 * the map object is painted. The redraw functions mark a layer's request as REQUESTED; the layer's
 * thread turns that into DRAWING, runs its pass, and on success sets a changed flag and returns
 * the request to IDLE. draw_map_screen reacts to the flags: ground plus overlay goes into one
 * screen, that plus routes into another, which is copied to the display. A request made during a
 * pass overwrites DRAWING, which is how the pass learns that its result is out of date. All of
 * this state lives in `map_layers`, whose screens initialise_map_redraw must create first.
 */
#include "source/menus/map_layers.h"

#include <algorithm>
#include <cstring>

#include "library/2dvisual/visual_2d.h"
#include "library/graphics/display.h"
#include "library/graphics/mouse.h"
#include "library/graphics/palette.h"
#include "library/graphics/screen.h"
#include "library/graphics/sprites.h"
#include "library/system/exit_list.h"
#include "library/system/threads.h"
#include "library/ui/ui_clipped_drawing.h"
#include "library/ui/ui_object.h"
#include "library/ui/ui_repaint.h"
#include "source/menus/flight_record.h"
#include "source/menus/gameplay_grid.h"
#include "source/menus/map_screen.h"
#include "source/menus/map_waypoints.h"
#include "source/menus/missions.h"

namespace vrel {

MapLayers map_layers;
const MapConfig map_config = {250, MAP_YIELD | MAP_DRAW_TERRAIN | MAP_DRAW_CONTOURS | MAP_DRAW_OBJECT_OUTLINES |
                                       MAP_DRAW_EXTRA_OBJECTS};

namespace {

// A sector is 1 << 22 = 4194304 world units wide, so sector 3 starts at 12582912.
constexpr int32_t SECTOR_SHIFT = 22;
constexpr int32_t HALF_SECTOR = 0x200000;
constexpr int32_t TEN_KILOMETRES = 10 * MAP_GRID_KILOMETRE;
// Below this zoom the kilometre lines are drawn as well.
constexpr int32_t KILOMETRE_LINES_ZOOM = 41994;
constexpr int32_t COMPASS_WINDOW = 51200;
constexpr int32_t COMPASS_TAIL = 12800;
constexpr int32_t COMPASS_RING = 10240;
// A quarter of a sector: offsets of this size either way from a sector's centre fall on the
// centres of its four quarters.
constexpr int32_t SIDE_CIRCLE_OFFSET = 0x100000;
constexpr int32_t DESTROY_MARKER_RADIUS = 10000;
// Radii in world units, so the circles grow and shrink with the map's zoom.
constexpr int32_t AAA_RANGE = 3110912;
constexpr int32_t SAM_RANGE = 7777280;
constexpr int32_t VEHICLE_HALF_LENGTH = 12800, VEHICLE_HALF_WIDTH = 6400;
constexpr int32_t RECON_HALF_SIZE = 256000;
constexpr int32_t SITE_HALF_SIZE = 51200;
constexpr int32_t POSITION_MARK_WIDTH = 18, POSITION_MARK_HEIGHT = 12;

MapLayers& layers() { return map_layers; }

UiObject* map_object() { return map_objects.map_object; }

// The extent is reset with every change of screen, so clipping left by earlier drawing does not
// cut this layer.
void use_layer(Screen* screen) {
  set_active_screen(screen);
  reset_screen_extent();
}

// One screen of the display's size onto another.
void copy_layer(Screen* to, const Screen* from) {
  // Rows are copied one at a time, because each screen's rows lie width plus modulo bytes apart
  // and the two may differ. The smaller size of the two bounds the copy.
  const int32_t rows = std::min(to->height, from->height);
  const int32_t width = std::min(to->width, from->width);
  for (int32_t y = 0; y < rows; ++y)
    std::memcpy(to->pixels + static_cast<intptr_t>(y) * (to->width + to->modulo),
                from->pixels + static_cast<intptr_t>(y) * (from->width + from->modulo), static_cast<size_t>(width));
}

// The sprite refers to the screen's own pixels. Drawing on the layer therefore changes the sprite
// at once, and the sprite must not outlive the screen.
Sprite sprite_over(const Screen* screen) { return Sprite{screen->width, screen->height, 0, 0, screen->pixels}; }

bool route_layer_on() {
  return map_key_layers.draw_map_key_waypoints || map_key_layers.draw_map_key_other_waypoints;
}

void repaint_map_object() {
  if (map_object()) repaint_object(map_object(), 0);
}

// Keeps the low 32 bits, so a coordinate past the range wraps round instead of stopping at the
// limit: 2147483648 becomes -2147483648. Going through unsigned types avoids signed overflow.
int32_t wrap(int64_t value) { return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(value))); }

// Until the map object and the layer exist (they are made before the
// threads, so this rarely waits), then gated on the layer's request.
void wait_for_layer(Screen* const* layer, int32_t* request) {
  while (!map_object() || !*layer) sleep(1);
  set_active_screen(*layer);
  sleep_on(request);
}

// While the map is not on show a layer's request waits for it; true when
// the thread waited.
bool wait_while_hidden(int32_t* request) {
  UiObject* o = map_object();
  // The usual case: the map is on show and the caller goes on to draw without waiting.
  if (o->displayed) return false;
  sleep_on(&o->displayed);
  yield();
  sleep_on(request);
  yield();
  // The map may have been hidden again during these waits, so callers start their loop over and
  // test once more.
  return true;
}

// `h` is half the side. Each pair of edges can be left out, which the EXTRA mark uses to drop its
// upright sides.
void draw_square(int32_t x, int32_t y, int32_t h, uint8_t colour, bool lower, bool upper, bool sides) {
  if (lower) draw_2d_line(x - h, y - h, x + h, y - h, colour);
  if (upper) draw_2d_line(x - h, y + h, x + h, y + h, colour);
  if (sides) {
    draw_2d_line(x - h, y - h, x - h, y + h, colour);
    draw_2d_line(x + h, y - h, x + h, y + h, colour);
  }
}

void draw_diagonals(int32_t x, int32_t y, int32_t h, uint8_t colour) {
  draw_2d_line(x - h, y - h, x + h, y + h, colour);
  draw_2d_line(x - h, y + h, x + h, y - h, colour);
}

void draw_vehicle(int32_t x, int32_t y, uint8_t colour) {
  const int32_t a = VEHICLE_HALF_LENGTH, b = VEHICLE_HALF_WIDTH;
  draw_2d_line(x - a, y - b, x + a, y - b, colour);
  draw_2d_line(x + a, y - b, x + a, y + b, colour);
  draw_2d_line(x + a, y + b, x - a, y + b, colour);
  draw_2d_line(x - a, y + b, x - a, y - b, colour);
}

// AAA, SAM and vehicle marks obey the map key's switch for their side; the other types are drawn
// whatever the key says. The position is in world coordinates, so the 2D origin must be at zero.
void draw_threat_mark(const GameplayObject& o, bool allied, uint8_t colour) {
  const MapKey& k = map_key_layers;
  switch (o.type) {
    case GAMEPLAY_AAA:
      if (allied ? k.draw_map_key_allied_aaa : k.draw_map_key_enemy_aaa) draw_2d_circle(o.x, o.y, AAA_RANGE, colour);
      return;
    case GAMEPLAY_SAM:
      if (allied ? k.draw_map_key_allied_sam : k.draw_map_key_enemy_sam) draw_2d_circle(o.x, o.y, SAM_RANGE, colour);
      return;
    case GAMEPLAY_TANKS:
    // Both vehicle types share the key's tanks switch and the same rectangle.
    case GAMEPLAY_APC:
      if (allied ? k.draw_map_key_allied_tanks : k.draw_map_key_enemy_tanks) draw_vehicle(o.x, o.y, colour);
      return;
    case GAMEPLAY_RECON:
      draw_square(o.x, o.y, RECON_HALF_SIZE, colour, true, true, true);
      draw_diagonals(o.x, o.y, RECON_HALF_SIZE, colour);
      return;
    case GAMEPLAY_LASER:
      draw_square(o.x, o.y, SITE_HALF_SIZE, colour, true, true, true);
      draw_diagonals(o.x, o.y, SITE_HALF_SIZE, colour);
      return;
    case GAMEPLAY_KEEP:
      draw_diagonals(o.x, o.y, SITE_HALF_SIZE, colour);
      return;
    // Lower and upper edges with both diagonals and no sides give an hourglass, which tells it
    // from the crossed box of a laser site.
    case GAMEPLAY_EXTRA:
      draw_square(o.x, o.y, SITE_HALF_SIZE, colour, true, true, false);
      draw_diagonals(o.x, o.y, SITE_HALF_SIZE, colour);
      return;
    default:
      return;
  }
}

void draw_side_circles(int32_t sx, int32_t sy, int32_t side, uint8_t colour) {
  // Side and distance are looked up at the sector's corner, while the circles are placed around
  // the 2D origin. The caller must have moved that to the sector's centre with
  // set_map_sector_2d_origin.
  const int32_t x = sx << SECTOR_SHIFT, y = sy << SECTOR_SHIFT;
  if (get_gameplay_side(x, y) != side) return;
  const int32_t distance = get_distance_to_front_line(x, y);
  // The radius grows with the distance from the front: distance 0 gives 125 << 14 = 2048000, just
  // under half a sector, and distance 1 gives 4096000.
  const int32_t radius = ((distance + 1) * 125) << 14;
  for (const int32_t dx : {-SIDE_CIRCLE_OFFSET, SIDE_CIRCLE_OFFSET})
    for (const int32_t dy : {-SIDE_CIRCLE_OFFSET, SIDE_CIRCLE_OFFSET})
      fill_2d_coarse_meshed_circle(dx, dy, radius, colour);
}

void finish_layer(int32_t* request, int32_t* changed, int32_t* other_a, int32_t* other_b) {
  // A new request came in while the pass was drawing. The result is not announced and the request
  // stays, so the thread draws the layer again.
  if (*request != MAP_LAYER_DRAWING) return;
  *changed = 1;
  *request = MAP_LAYER_IDLE;
  // With another layer still being drawn the repaint is left to that one. If the ground ends while
  // the overlay is drawing, the overlay's end shows both.
  if (*other_a != MAP_LAYER_DRAWING && *other_b != MAP_LAYER_DRAWING) {
    repaint_map_object();
    update_map_object_mouse();
  }
}

}  // namespace

void initialise_map_redraw() {
  MapLayers& l = layers();
  l.map_object_screen = create_screen(video_screen_width, video_screen_height);
  l.map_object_overlay = create_screen(video_screen_width, video_screen_height);
  l.map_object_waypoints = create_screen(video_screen_width, video_screen_height);
  l.map_object_ground = create_screen(video_screen_width, video_screen_height);
  l.map_object_map = create_screen(video_screen_width, video_screen_height);
  // Each new screen is cleared before it can be shown or used as a sprite.
  for (Screen* s : {l.map_object_screen, l.map_object_overlay, l.map_object_waypoints, l.map_object_ground,
                    l.map_object_map}) {
    use_layer(s);
    clear_screen(0);
  }
  // The joined map is the map object's picture; the other screens only feed it.
  if (map_object()) set_object_sprite(map_object(), l.map_object_map);
  l.overlay_sprite = sprite_over(l.map_object_overlay);
  l.waypoint_sprite = sprite_over(l.map_object_waypoints);
  // The mark is the 3D pointer's picture, as much of it as fits.
  std::memset(l.umap_3d_pixels, 0, sizeof l.umap_3d_pixels);
  if (mp_3d && mp_3d->pixels) {
    // The rows are laid out 18 wide whatever the picture's own width, so the rest of a smaller
    // picture stays at the zeros set above.
    for (int32_t y = 0; y < std::min(mp_3d->height, POSITION_MARK_HEIGHT); ++y)
      for (int32_t x = 0; x < std::min(mp_3d->width, POSITION_MARK_WIDTH); ++x)
        l.umap_3d_pixels[y * POSITION_MARK_WIDTH + x] = mp_3d->pixels[y * mp_3d->width + x];
  }
  l.umap_3d_sprite = Sprite{POSITION_MARK_WIDTH, POSITION_MARK_HEIGHT, 0, 0, l.umap_3d_pixels};
  register_exit_once(destroy_map_object_memory);
  // Outside the cooperative threads (a test building the menus) the layers
  // are drawn by whoever calls their passes.
  if (get_current_thread_id() == 0) return;
  // The threads come last, when the screens they draw on exist.
  l.map_ground_thread = create_thread("Map Ground Draw", map_ground_draw_thread);
  l.map_overlay_thread = create_thread("Map Overlay Draw", map_overlay_draw_thread);
  l.map_waypoint_thread = create_thread("Map Waypoint Draw", map_waypoint_draw_thread);
  create_thread("Point Data", update_point_data_box);
  create_thread("3D View", update_3d_viewport);
}

void destroy_map_object_memory() {
  MapLayers& l = layers();
  for (Screen** s : {&l.map_object_screen, &l.map_object_overlay, &l.map_object_waypoints, &l.map_object_ground,
                     &l.map_object_map}) {
    // The active screen is let go before it is freed, so later drawing cannot land in released
    // memory. Setting the pointers to null makes a second call harmless and stops the redraw
    // functions and passes that test them.
    if (*s && get_active_screen() == *s) set_active_screen(nullptr);
    if (*s) destroy_screen(*s);
    *s = nullptr;
  }
  // Both sprites refer to pixels that have just been freed.
  l.overlay_sprite = l.waypoint_sprite = Sprite{};
  if (map_object()) set_object_sprite(map_object(), nullptr);
}

void redraw_map_ground() {
  MapLayers& l = layers();
  if (!l.map_object_screen) return;
  use_layer(l.map_object_screen);
  initialise_map_2d_viewport();
  // The layer shows a plain pattern until the pass has drawn over it.
  clear_screen(MAP_GROUND_CLEAR_PATTERN);
  // Raised for a drawing under way and lowered by draw_map_ground_layer just before its next
  // draw_map. The new request below also makes finish_layer turn down the interrupted pass.
  l.abort_draw_map = 1;
  l.map_ground_redraw_required = MAP_LAYER_REQUESTED;
  // The screen now holds only the pattern, so an earlier finished drawing that has not been joined
  // yet must not be announced any more.
  l.map_screen_has_changed = 0;
  update_map_object_mouse();
}

void redraw_map_overlay() {
  MapLayers& l = layers();
  if (!l.map_object_overlay) return;
  use_layer(l.map_object_overlay);
  clear_screen(0);
  initialise_map_2d_viewport();
  // Grid and compass rose are drawn at once, while shading and marks wait for the thread. The
  // overlay pass adds to what is here and so must not clear the layer.
  if (map_key_layers.draw_map_key_grid_lines) draw_grid_lines();
  // Has to come after the grid, because it replaces the map's viewport and window with its own.
  if (map_key_layers.draw_map_key_compass_rose) draw_compass_rose();
  l.map_overlay_redraw_required = MAP_LAYER_REQUESTED;
  l.map_overlay_has_changed = 0;
  update_map_object_mouse();
}

void redraw_map_waypoint() {
  MapLayers& l = layers();
  // The old routes go at once; the quick drawing covers the wait.
  if (l.map_object_map && l.map_waypoint_has_been_sprited) {
    use_layer(l.map_object_map);
    copy_layer(l.map_object_map, l.map_object_ground);
    l.map_waypoint_has_been_sprited = 0;
  }
  if (l.map_object_waypoints) {
    use_layer(l.map_object_waypoints);
    clear_screen(0);
  }
  l.map_waypoint_redraw_required = MAP_LAYER_REQUESTED;
  update_map_object_mouse();
  // The repaint finds the request set and draws the routes straight to the display, so they are
  // seen before their layer is ready.
  repaint_map_object();
}

void redraw_map() {
  redraw_map_ground();
  redraw_map_overlay();
  redraw_map_waypoint();
  update_map_object_mouse();
  repaint_map_object();
}

void draw_map_screen(UiObject* object) {
  MapLayers& l = layers();
  // The caller's screen and clipping are kept, because joining the layers switches screens and
  // resets the extent. Both are put back before anything is drawn to the display.
  Screen* target = get_active_screen();
  if (!object || !target || !l.map_object_map) return;
  const int32_t clip_x1 = screen_x_min, clip_y1 = screen_y_min, clip_x2 = screen_x_max, clip_y2 = screen_y_max;
  const uint8_t red[3] = {255, 0, 0};
  set_palette_colours(red, MAP_FORCED_RED, 1, 0);
  if (l.map_screen_has_changed || l.map_overlay_has_changed) {
    l.map_screen_has_changed = l.map_overlay_has_changed = 0;
    use_layer(l.map_object_ground);
    copy_layer(l.map_object_ground, l.map_object_screen);
    draw_sprite(0, 0, &l.overlay_sprite);
    // The joined map is a copy of this screen, so a change here means the routes have to be laid
    // on again.
    l.map_waypoint_has_changed = 1;
  }
  if (l.map_waypoint_has_changed) {
    // Working on a copy keeps ground and overlay free of routes, so a change of route alone needs
    // only this step.
    use_layer(l.map_object_map);
    copy_layer(l.map_object_map, l.map_object_ground);
    draw_sprite(0, 0, &l.waypoint_sprite);
    l.map_waypoint_has_been_sprited = 1;
    l.map_waypoint_has_changed = 0;
  }
  set_active_screen(target);
  set_screen_extent(clip_x1, clip_y1, clip_x2, clip_y2);
  const Screen* map = l.map_object_map;
  // The far edges are inclusive, hence the 1 taken off; a layer smaller than the object limits the
  // block.
  const int32_t x2 = std::min(object->x2, object->x1 + map->width - 1);
  const int32_t y2 = std::min(object->y2, object->y1 + map->height - 1);
  // The last argument is what to skip from the end of one row to the start of the next. With a
  // layer 640 wide, no modulo and x from 100 to 499, 400 pixels are drawn and 240 skipped.
  set_clipped_block(object->x1, object->y1, x2, y2, map->pixels, map->width + map->modulo - (x2 - object->x1 + 1));
  if (l.map_waypoint_redraw_required && route_layer_on()) {
    initialise_map_2d_viewport();
    // Setting up the map's viewport can change the extent, so it is narrowed again to the area
    // being repainted, and the full clipping is restored afterwards.
    set_screen_extent(std::max(clip_x1, screen_x_min), std::max(clip_y1, screen_y_min),
                      std::min(clip_x2, screen_x_max), std::min(clip_y2, screen_y_max));
    draw_waypoints(0);
    set_screen_extent(clip_x1, clip_y1, clip_x2, clip_y2);
  }
}

void initialise_map_2d_viewport() {
  const UiObject* o = map_object();
  // The width and height used here are one less than the number of pixels, as the fallback to the
  // display's size shows; the viewport adds the 1 back.
  const int32_t w = o ? get_object_width(o) : video_screen_width - 1;
  const int32_t h = o ? get_object_height(o) : video_screen_height - 1;
  const MapView& v = map_view;
  set_2d_viewport(0, 0, w + 1, h + 1);
  // The zoom is world units per pixel, so a larger value shows more of the map. With w 639 and
  // zoom 1000 the window is 639000 wide and starts 319500 left of the centre. The products are
  // formed in 64 bits and then wrapped.
  const int32_t wide = wrap(int64_t{w} * v.ui_map_zoom), high = wrap(int64_t{h} * v.ui_map_zoom);
  const int32_t x1 = wrap(int64_t{v.ui_map_centre_x} - wide / 2);
  const int32_t y1 = wrap(int64_t{v.ui_map_centre_y} - high / 2);
  set_2d_window(x1, y1, wrap(int64_t{x1} + wide), wrap(int64_t{y1} + high));
  set_2d_rotation(v.ui_map_rotation);
  set_2d_object_origin(0, 0);
}

// Sector 1 gives 4194304 + 2097152 = 6291456, its centre. Drawing is relative to this point until
// the origin is set back to zero.
void set_map_sector_2d_origin(int32_t sx, int32_t sy) {
  set_2d_object_origin((sx << SECTOR_SHIFT) + HALF_SECTOR, (sy << SECTOR_SHIFT) + HALF_SECTOR);
}

void update_map_object_mouse() {
  UiObject* o = map_object();
  if (!o) return;
  const MapLayers& l = layers();
  const MousePointer* shape = mp_arrow;
  // Any request that is not idle, waiting or being drawn, shows the wait pointer in place of the
  // tool's. This is why the function is called after each change of a request.
  if (l.map_ground_redraw_required || l.map_overlay_redraw_required || l.map_waypoint_redraw_required) {
    shape = mp_wait;
  } else if (map_tools.map_tool == MAP_TOOL_ZOOM) {
    shape = mp_zoom;
  } else if (map_tools.map_tool == MAP_TOOL_ROTATE) {
    shape = mp_rotate;
  } else if (map_tools.map_tool == MAP_TOOL_WAYPOINT) {
    shape = mp_waypoint;
  }
  set_object_mouse(o, shape);
}

// One MAP_GRID_KILOMETRE becomes 1000 grid units. The 128 makes up for the fraction
// get_map_world_coordinates cuts off, so a position made from a grid value does not fall to the
// unit below. The multiplication needs 64 bits.
void get_map_grid_coordinates(int32_t x, int32_t y, int32_t* gx, int32_t* gy) {
  *gx = static_cast<int32_t>((int64_t{x} + 128) * 1000 / MAP_GRID_KILOMETRE);
  *gy = static_cast<int32_t>((int64_t{y} + 128) * 1000 / MAP_GRID_KILOMETRE);
}

void get_map_world_coordinates(int32_t gx, int32_t gy, int32_t* x, int32_t* y) {
  *x = static_cast<int32_t>(int64_t{gx} * MAP_GRID_KILOMETRE / 1000);
  *y = static_cast<int32_t>(int64_t{gy} * MAP_GRID_KILOMETRE / 1000);
}

void draw_grid_lines() {
  const auto lines_every = [](int32_t step) {
    // The counter has 64 bits so that the step past MAP_WORLD_MAX cannot overflow and keep the
    // loop going.
    for (int64_t p = 0; p <= MAP_WORLD_MAX; p += step) {
      const auto q = static_cast<int32_t>(p);
      draw_2d_line(q, 0, q, MAP_WORLD_MAX, MAP_GRID_COLOUR);
      draw_2d_line(0, q, MAP_WORLD_MAX, q, MAP_GRID_COLOUR);
    }
  };
  // Close in, both sets of lines are drawn; further out only the ten-kilometre ones, and from
  // MAP_MAX_ZOOM on not even those.
  if (map_view.ui_map_zoom < KILOMETRE_LINES_ZOOM) lines_every(MAP_GRID_KILOMETRE);
  if (map_view.ui_map_zoom < MAP_MAX_ZOOM) lines_every(TEN_KILOMETRES);
}

void draw_compass_rose() {
  const int32_t quarter = video_screen_width / 4;
  // A square in the lower right corner, a quarter of the display's width: on 640 by 480 it is 160
  // wide and starts at 480, 320.
  set_2d_viewport(3 * video_screen_width / 4, video_screen_height - quarter, quarter, quarter);
  set_2d_window(-COMPASS_WINDOW, -COMPASS_WINDOW, COMPASS_WINDOW, COMPASS_WINDOW);
  set_2d_rotation(map_view.ui_map_rotation);
  set_2d_object_origin(0, 0);
  const auto colour = static_cast<uint8_t>(solid_colours[MAP_COMPASS_COLOUR]);
  // The long arm points along increasing y and turns with the map's rotation; the short tail and
  // the crossbar are a quarter of its length.
  draw_2d_line(0, -COMPASS_TAIL, 0, COMPASS_WINDOW, colour);
  draw_2d_circle(0, 0, COMPASS_RING, colour);
  draw_2d_line(-COMPASS_TAIL, 0, COMPASS_TAIL, 0, colour);
}

void draw_side(int32_t sx, int32_t sy) { draw_side_circles(sx, sy, GAMEPLAY_SIDE_ENEMY, MAP_ENEMY_COLOUR); }

void draw_allied_side(int32_t sx, int32_t sy) { draw_side_circles(sx, sy, GAMEPLAY_SIDE_ALLIED, MAP_ALLIED_COLOUR); }

void draw_gameplay_threats(int32_t sx, int32_t sy) {
  // The indexes go straight into gameplay_data below, so sectors off the grid end here.
  if (sx < 0 || sx >= GAMEPLAY_SECTORS || sy < 0 || sy >= GAMEPLAY_SECTORS) return;
  const int32_t side = get_gameplay_side(sx << SECTOR_SHIFT, sy << SECTOR_SHIFT);
  if (side != GAMEPLAY_SIDE_ALLIED && side != GAMEPLAY_SIDE_ENEMY) return;
  const bool allied = side == GAMEPLAY_SIDE_ALLIED;
  const uint8_t colour = allied ? MAP_ALLIED_COLOUR : MAP_ENEMY_COLOUR;
  GameplayCell& cell = gameplay_grid.gameplay_data[sx][sy];
  // Marks go down in order of type. The test of the object's own type skips empty slots and slots
  // holding something else, so an object is drawn only on its own type's turn.
  for (int32_t type = GAMEPLAY_AAA; type <= LAST_GAMEPLAY_OBJECT_TYPE; ++type)
    for (const GameplayObject* o : get_gameplay_slots(cell, type))
      if (o && o->type == type) draw_threat_mark(*o, allied, colour);
}

void draw_map_ground_layer() {
  MapLayers& l = layers();
  // The pass does nothing without a request, so the thread can call it on every turn of its loop.
  if (!l.map_ground_redraw_required || !l.map_object_screen) return;
  l.map_ground_redraw_required = MAP_LAYER_DRAWING;
  use_layer(l.map_object_screen);
  set_map_configuration(&map_config);
  initialise_map_2d_viewport();
  // Other threads get a turn before the flag is lowered; it has to be down when draw_map starts,
  // since this is a new drawing.
  if (l.abort_draw_map) yield();
  l.abort_draw_map = 0;
  draw_map();
  finish_layer(&l.map_ground_redraw_required, &l.map_screen_has_changed, &l.map_overlay_redraw_required,
               &l.map_waypoint_redraw_required);
}

void draw_map_overlay_layer() {
  MapLayers& l = layers();
  if (!l.map_overlay_redraw_required || !l.map_object_overlay) return;
  l.map_overlay_redraw_required = MAP_LAYER_DRAWING;
  use_layer(l.map_object_overlay);
  initialise_map_2d_viewport();
  // The shading first, allied under enemy, then every mark on top.
  for (int32_t pass = 0; pass < 2; ++pass) {
    // The request doubles as the signal to stop: redraw_map_overlay sets it back to REQUESTED, and
    // both loops end at their next test.
    for (int32_t y = 0; y < GAMEPLAY_SECTORS && l.map_overlay_redraw_required == MAP_LAYER_DRAWING; ++y) {
      for (int32_t x = 0; x < GAMEPLAY_SECTORS && l.map_overlay_redraw_required == MAP_LAYER_DRAWING; ++x) {
        quick_yield();
        // Tested again straight after the yield, since that is when another thread can have
        // cleared the layer.
        if (l.map_overlay_redraw_required != MAP_LAYER_DRAWING) break;
        set_map_sector_2d_origin(x, y);
        if (map_key_layers.draw_map_key_sides) {
          if (pass == 0) draw_allied_side(x, y);
          else draw_side(x, y);
        }
        // The shading is placed from the sector's centre, but the threat marks use world
        // coordinates and need the origin at zero.
        set_2d_object_origin(0, 0);
        if (pass == 1) draw_gameplay_threats(x, y);
      }
    }
  }
  if (l.map_overlay_redraw_required == MAP_LAYER_DRAWING && map_key_layers.draw_map_key_destroy_markers) {
    int32_t x = 0, y = 0;
    // The markers are numbered from 0, and the first number without one ends the loop.
    for (int32_t i = 0; get_destroy_marker(i, &x, &y); ++i)
      draw_2d_circle(x, y, DESTROY_MARKER_RADIUS, MAP_DESTROY_MARKER_COLOUR);
  }
  finish_layer(&l.map_overlay_redraw_required, &l.map_overlay_has_changed, &l.map_ground_redraw_required,
               &l.map_waypoint_redraw_required);
}

void draw_map_waypoint_layer() {
  MapLayers& l = layers();
  if (!l.map_waypoint_redraw_required || !l.map_object_waypoints) return;
  l.map_waypoint_redraw_required = MAP_LAYER_DRAWING;
  use_layer(l.map_object_waypoints);
  initialise_map_2d_viewport();
  clear_screen(0);
  if (route_layer_on()) draw_waypoints(1);
  // The track of the last flight, when the record holds one.
  draw_debrief_player_route();
  // Gives a new request the chance to arrive before the result is announced. If one does, it is
  // left standing for the thread's next turn.
  yield();
  if (l.map_waypoint_redraw_required != MAP_LAYER_DRAWING) return;
  l.map_waypoint_has_changed = 1;
  l.map_waypoint_redraw_required = MAP_LAYER_IDLE;
  // Repaints without looking at the other layers, unlike finish_layer; the waypoint thread has
  // checked them before calling.
  repaint_map_object();
  update_map_object_mouse();
}

void map_ground_draw_thread() {
  set_priority(MAP_LAYER_THREAD_PRIORITY);
  MapLayers& l = layers();
  wait_for_layer(&l.map_object_screen, &l.map_ground_redraw_required);
  retree();
  for (;;) {
    // After a wait the loop starts over, so nothing is drawn for a map that has been hidden again.
    if (wait_while_hidden(&l.map_ground_redraw_required)) continue;
    draw_map_ground_layer();
    yield();
  }
}

void map_overlay_draw_thread() {
  set_priority(MAP_LAYER_THREAD_PRIORITY);
  MapLayers& l = layers();
  wait_for_layer(&l.map_object_overlay, &l.map_overlay_redraw_required);
  for (;;) {
    if (wait_while_hidden(&l.map_overlay_redraw_required)) continue;
    draw_map_overlay_layer();
    yield();
  }
}

void map_waypoint_draw_thread() {
  set_priority(MAP_LAYER_THREAD_PRIORITY);
  MapLayers& l = layers();
  wait_for_layer(&l.map_object_waypoints, &l.map_waypoint_redraw_required);
  for (;;) {
    if (wait_while_hidden(&l.map_waypoint_redraw_required)) continue;
    if (l.map_waypoint_redraw_required) {
      // Requests gather for a while, and the routes wait for the other
      // layers to be drawn.
      l.map_waypoint_redraw_required = MAP_LAYER_DRAWING;
      // A redraw_map_waypoint during this sleep sets REQUESTED again, and the wait starts afresh,
      // so a quick run of changes ends in one drawing. When another layer is busy the request
      // stays at DRAWING, which is not idle, so the next turn sleeps and tries again.
      sleep(MAP_WAYPOINT_BATCH_TICKS);
      if (l.map_waypoint_redraw_required != MAP_LAYER_DRAWING ||
          l.map_overlay_redraw_required == MAP_LAYER_DRAWING ||
          l.map_ground_redraw_required == MAP_LAYER_DRAWING)
        continue;
      draw_map_waypoint_layer();
    }
    yield();
  }
}

}  // namespace vrel
