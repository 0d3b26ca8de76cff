// Polygon scan conversion and the non-textured span fills.
//
// A fill takes a clipped, convex, clockwise polygon (a null-terminated list
// of vertices whose screen x and y lie inside the active screen's clip
// rectangle), writes each covered row's inclusive left and right bounds (and
// the interpolated attributes at both ends) into the shared scan tables, then
// draws those rows into the active screen. Nothing here clips: callers do.
// Edges are per-octant Bresenham walks with both ends drawn, so polygons that
// share an edge both draw it.
#pragma once
#include <cstdint>

#include "library/graphics/palette.h"  // FillPattern, ShadeTable

namespace vrel {

struct PolygonVertex {
  int32_t x;  // caller's space; read only by point_inside_polygon
  int32_t y;
  int32_t z;          // not read by the rasterisers
  int32_t screen_x;   // pixel column in the active screen
  int32_t screen_y;   // pixel row (rows grow downward)
  int32_t u;          // 16.16 texture column
  int32_t v;          // 16.16 texture row
  int32_t intensity;  // 0.31; bits 23..30 pick the shade column
  uint32_t outcode;   // clip boundaries beyond; the clippers' business
  PolygonVertex* next;
};

// A FillPattern's bytes a, b, a, b colour pixel (x, y) with a where x + y is
// even and b where it is odd: one colour, or a checkerboard dither.

// Entry i is the colour that replaces colour i.
struct ColourMap {
  uint8_t colour[256];
};

constexpr int SCAN_TABLE_ROWS = 1000;

// Shared by every polygon, texture and circle fill for one fill at a time.
// Rows scan_y_min..scan_y_max hold valid bounds after a conversion; the rest
// are stale.
struct ScanTables {
  int32_t lhs_scan_x_crt[SCAN_TABLE_ROWS];  // inclusive left column
  int32_t rhs_scan_x_crt[SCAN_TABLE_ROWS];  // inclusive right column
  int32_t lhs_scan_intensity[SCAN_TABLE_ROWS];
  int32_t rhs_scan_intensity[SCAN_TABLE_ROWS];
  int32_t lhs_scan_x_texture[SCAN_TABLE_ROWS];  // u
  int32_t rhs_scan_x_texture[SCAN_TABLE_ROWS];
  int32_t lhs_scan_y_texture[SCAN_TABLE_ROWS];  // v
  int32_t rhs_scan_y_texture[SCAN_TABLE_ROWS];
  int32_t scan_y_min;
  int32_t scan_y_max;
  const PolygonVertex* first_vertex;
};

extern ScanTables scan_tables;

// Fixed vertex storage: the clippers' output, and a triangle and a quad that
// start linked in order (last next null) for callers drawing simple shapes.
constexpr int VERTEX_BUFFER_SIZE = 256;
extern PolygonVertex vertex_buffer[VERTEX_BUFFER_SIZE];
extern PolygonVertex triangle[3];
extern PolygonVertex quad[4];

// Every polygon fill entry point adds one; displays read and reset it.
extern int32_t polygons_per_frame;

// Row patterns of the heat haze; only entry heat_haze_index (0) is used.
extern int32_t heat_haze_offsets[4];
extern int32_t heat_haze_index;

// Fill entry points: convert, draw, count.
void fill_polygon(const PolygonVertex* first, FillPattern pattern);
void fill_gouraud_shaded_polygon(const PolygonVertex* first, FillPattern pattern);
void fill_fine_meshed_polygon(const PolygonVertex* first, uint32_t colour);    // x + y even
void fill_medium_meshed_polygon(const PolygonVertex* first, uint32_t colour);  // x, y even
void fill_coarse_meshed_polygon(const PolygonVertex* first, uint32_t colour);  // staggered 4
void fill_translucent_polygon(const PolygonVertex* first, const ColourMap& map);
void fill_translucent_heat_hazed_polygon(const PolygonVertex* first);

// Scan converters: bounds only, or bounds and intensities.
void scan_convert_polygon(const PolygonVertex* first);
void scan_convert_gouraud_shaded_polygon(const PolygonVertex* first);

// Span drawers over rows scan_y_min..scan_y_max; a row whose bounds are
// reversed has them exchanged in the tables first. The mesh colours are the
// low byte of the argument.
void draw_scan_lines(FillPattern pattern);
void draw_gouraud_shaded_scan_lines(FillPattern pattern);
void draw_fine_meshed_scan_lines(uint32_t colour);
void draw_medium_meshed_scan_lines(uint32_t colour);
void draw_coarse_meshed_scan_lines(uint32_t colour);
void draw_translucent_scan_lines(const ColourMap& map);
// Low 8 bits of pattern, rotated right once per row: a 0 leaving bit 0 moves
// the row one pixel left, a 1 one pixel right.
void draw_translucent_heat_hazed_scan_lines(uint32_t pattern);

// 1 when (x, y) lies inside or on the convex polygon of the vertices' x and y
// fields (clockwise with y growing upward), else 0.
int point_inside_polygon(const PolygonVertex* first, int32_t x, int32_t y);

}  // namespace vrel
