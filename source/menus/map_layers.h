// The planning map's picture in three layers, each redrawn by a thread of
// its own into a screen of its own: the ground (terrain, scenery,
// contours), the overlay (grid, compass rose, side shading, threat and
// objective marks, destroy markers) and the routes. A request marks a
// layer; its thread redraws it while the player goes on working, and the
// map object is repainted from a composite once it is done.
#pragma once
#include <cstdint>

#include "library/3dvisual/map_render.h"
#include "library/graphics/sprites.h"

namespace vrel {

struct Screen;
struct UiObject;

// A request flag: what a layer's thread is doing.
enum MapLayerRequest : int32_t {
  MAP_LAYER_IDLE = 0,
  MAP_LAYER_DRAWING = 1,
  MAP_LAYER_REQUESTED = 2,
};

constexpr uint32_t MAP_LAYER_THREAD_PRIORITY = 1000;
// The route thread gathers requests this long before drawing.
constexpr int32_t MAP_WAYPOINT_BATCH_TICKS = 20;
constexpr uint32_t MAP_GROUND_CLEAR_PATTERN = 0x12345678;
// World units in a kilometre of the map's grid.
constexpr int32_t MAP_GRID_KILOMETRE = 839895;

constexpr uint8_t MAP_GRID_COLOUR = 203;
constexpr uint8_t MAP_ALLIED_COLOUR = 205;
constexpr uint8_t MAP_ENEMY_COLOUR = 206;
constexpr uint8_t MAP_COMPASS_COLOUR = 251;
constexpr uint8_t MAP_DESTROY_MARKER_COLOUR = 1;
constexpr uint8_t MAP_FORCED_RED = 245;

// Made at start-up and kept to the end.
struct MapLayers {
  Screen* map_object_screen;     // ground
  Screen* map_object_overlay;    // overlay, colour 0 transparent
  Screen* map_object_waypoints;  // routes, colour 0 transparent
  Screen* map_object_ground;     // ground and overlay
  Screen* map_object_map;        // all three: the map object's sprite
  Sprite overlay_sprite;         // the overlay's pixels, not a copy
  Sprite waypoint_sprite;
  Sprite umap_3d_sprite;         // the 3D view's position mark
  uint8_t umap_3d_pixels[18 * 12];
  int32_t map_ground_redraw_required;  // MapLayerRequest
  int32_t map_overlay_redraw_required;
  int32_t map_waypoint_redraw_required;
  int32_t map_screen_has_changed;
  int32_t map_overlay_has_changed;
  int32_t map_waypoint_has_changed;
  int32_t map_waypoint_has_been_sprited;
  int32_t abort_draw_map;
  uint32_t map_ground_thread, map_overlay_thread, map_waypoint_thread;
};
extern MapLayers map_layers;
extern const MapConfig map_config;

// The layer screens, their sprites, the position mark and the threads
// (with "Point Data" and the routes' own); once, from reset_map_object.
void initialise_map_redraw();
void destroy_map_object_memory();

// Each leaves the layer it cleared as the caller's active screen.
void redraw_map_ground();
void redraw_map_overlay();
void redraw_map_waypoint();
// Every view change ends here.
void redraw_map();

// The map object's repaint: the composites renewed where a layer changed,
// then one clipped copy onto the menu screen.
void draw_map_screen(UiObject* object);
// The 2D view of the map object: every drawing and pointer conversion of
// the map starts with it.
void initialise_map_2d_viewport();
void set_map_sector_2d_origin(int32_t sx, int32_t sy);
void update_map_object_mouse();

// Grid metres from world units and back (signed, truncated toward zero).
void get_map_grid_coordinates(int32_t x, int32_t y, int32_t* gx, int32_t* gy);
void get_map_world_coordinates(int32_t gx, int32_t gy, int32_t* x, int32_t* y);

void draw_grid_lines();
void draw_compass_rose();
void draw_side(int32_t sx, int32_t sy);
void draw_allied_side(int32_t sx, int32_t sy);
void draw_gameplay_threats(int32_t sx, int32_t sy);

// One pass of each layer's thread, as the thread runs it: the whole layer
// drawn when its flag asks for it, the flag and change flag settled.
void draw_map_ground_layer();
void draw_map_overlay_layer();
// Without the batching wait, which belongs to the thread.
void draw_map_waypoint_layer();

// The threads' bodies.
void map_ground_draw_thread();
void map_overlay_draw_thread();
void map_waypoint_draw_thread();

}  // namespace vrel
