/*
 * Draws a flat, top-down map into the 2D viewport. draw_map clears it, rebuilds the rotated grid
 * tables from the 2D transform, then visits the coarse cells and after them the sectors that the
 * viewport's bounding rectangle covers. For each cell it sets the object origin, turns that into a
 * window position and finds the cell's visibility, all kept in globals that the drawing helpers
 * read, so that order has to hold. Points are placed by adding table entries to the window
 * position; in a wholly visible cell they skip clipping, in a partly visible one outcodes choose
 * between drawing, clipping and dropping.
 */
#include "library/3dvisual/map_render.h"

#include <algorithm>
#include <utility>

#include "library/2dvisual/clip_2d.h"
#include "library/2dvisual/visual_2d.h"
#include "library/3dvisual/palette_3d.h"
#include "library/3dvisual/effects_support.h"
#include "library/3dvisual/terrain.h"
#include "library/3dvisual/features.h"
#include "library/3dvisual/sector_scan.h"
#include "library/3dvisual/ground_objects.h"
#include "library/debug/debug_log.h"
#include "library/graphics/lines.h"
#include "library/graphics/palette.h"
#include "library/graphics/screen.h"
#include "library/maths/trig_tables.h"
#include "library/system/threads.h"

namespace vrel {

MapConfig map_configuration{0, 0};

// A grid point's window x is its xgx entry plus its xgy entry, and its window y is ygx plus ygy,
// so a rotated point costs four look-ups and no multiplication.
int32_t map_xgx_h[17], map_xgy_h[17], map_ygx_h[17], map_ygy_h[17];
int32_t map_xgx_l[257], map_xgy_l[257], map_ygx_l[257], map_ygy_l[257];
int32_t map_xgx_m[65], map_xgy_m[65], map_ygx_m[65], map_ygy_m[65];
int32_t map_xgx_s[65], map_xgy_s[65], map_ygx_s[65], map_ygy_s[65];

// Scan bounds include both ends. A scan that misses the grid sets them all to 0, which would still
// name cell 0, so the count has to be tested before walking them.
int32_t map_sector_scan_x_min, map_sector_scan_x_max;
int32_t map_sector_scan_y_min, map_sector_scan_y_max;
int32_t num_visible_map_sectors;
int32_t map_x_sector, map_y_sector, map_xeo, map_yeo, map_sector_visibility;
int32_t map_super_sector_scan_x_min, map_super_sector_scan_x_max;
int32_t map_super_sector_scan_y_min, map_super_sector_scan_y_max;
int32_t num_visible_map_super_sectors;
int32_t map_x_super_sector, map_y_super_sector, map_xeo_ss, map_yeo_ss,
    map_super_sector_visibility;

const uint8_t map_lhs_terrain_colours[7] = {193, 195, 195, 193, 197, 197, 200};
const uint8_t map_rhs_terrain_colours[7] = {194, 196, 196, 194, 198, 198, 200};
const uint8_t map_object_colour[4] = {0, 205, 206, 207};
const uint8_t map_object_hatch_colour[4] = {0, 205, 206, 207};

namespace {

constexpr FillPattern MAP_BACKGROUND = 0xC0C0C0C0u;
constexpr uint8_t CONTOUR_COLOUR = 199;
// Six coarse cells of 1 << 26: index 6 starts at world 0, and indices 0 to 5 lie at negative
// coordinates.
constexpr int32_t SUPER_SECTOR_ORIGIN = 0x18000000;
constexpr int32_t SUPER_SECTORS = 16;
constexpr int32_t MAX_FEATURE_VERTICES = 256;
constexpr int32_t MAX_OUTLINE_POINTS = 32;
constexpr int32_t SECTOR_CELLS = 4;
constexpr int32_t SECTOR_POSTS = SECTOR_CELLS + 1;
constexpr uint8_t DRAWN_AT_ONCE = 0x80;
constexpr uint8_t CREASE = 0x40;
constexpr int32_t LARGE_STEPS_PER_SECTOR = 16;

enum Visibility : int32_t { HIDDEN = 0, PARTLY = 1, WHOLLY = 2 };

struct ScanRectangle {
  int32_t x_min, x_max, y_min, y_max;
};

// Low byte first whatever the machine, with no need for p to be aligned; the cast restores the
// sign, so bytes FF FF give -1.
int16_t read_int16(const uint8_t* p) { return static_cast<int16_t>(p[0] | (p[1] << 8)); }

// Rectangle of cells under the viewport's corners, `offset` added before the
// shift; 0 cells when it misses the grid.
int32_t get_culled_scan(int64_t offset, int32_t shift, int32_t cells, ScanRectangle& scan) {
  // The walk over the coarse cells leaves the shared object origin at its last cell, so it goes
  // back to 0 before the corners are converted.
  set_2d_object_origin(0, 0);
  const int32_t xs[4] = {viewport_x_min_2d, viewport_x_max_2d, viewport_x_max_2d, viewport_x_min_2d};
  const int32_t ys[4] = {viewport_y_min_2d, viewport_y_min_2d, viewport_y_max_2d, viewport_y_max_2d};
  int64_t x_min = INT64_MAX, x_max = INT64_MIN, y_min = INT64_MAX, y_max = INT64_MIN;
  for (int i = 0; i < 4; ++i) {
    int32_t wx, wy;
    get_2d_world_coords(xs[i], ys[i], &wx, &wy);
    // offset makes the sum 64-bit, and the shift rounds down: a corner at world -1 falls in sector
    // -1, not 0, so a viewport just off the low edge counts as a miss.
    const int64_t cx = (wx + offset) >> shift, cy = (wy + offset) >> shift;
    x_min = std::min(x_min, cx), x_max = std::max(x_max, cx);
    y_min = std::min(y_min, cy), y_max = std::max(y_max, cy);
  }
  if (x_min > cells - 1 || y_min > cells - 1 || x_max < 0 || y_max < 0) {
    scan = {0, 0, 0, 0};
    return 0;
  }
  // A turned viewport is covered by its upright bounding rectangle, which may take in cells out of
  // sight; their visibility is tested later. Columns -2 to 5 are cut to 0 to 5, and with rows 3 to
  // 4 the count is 12.
  scan.x_min = static_cast<int32_t>(std::max<int64_t>(x_min, 0));
  scan.x_max = static_cast<int32_t>(std::min<int64_t>(x_max, cells - 1));
  scan.y_min = static_cast<int32_t>(std::max<int64_t>(y_min, 0));
  scan.y_max = static_cast<int32_t>(std::min<int64_t>(y_max, cells - 1));
  return (scan.x_max - scan.x_min + 1) * (scan.y_max - scan.y_min + 1);
}

// The window-space position of the current object origin.
void get_origin_in_window(int32_t& x, int32_t& y) {
  x = add_wrapping(round_fixed_product(int64_t{xt1_2d} * cos_theta_2d - int64_t{yt1_2d} * sin_theta_2d),
                   window_x_org_2d);
  y = add_wrapping(round_fixed_product(int64_t{xt1_2d} * sin_theta_2d + int64_t{yt1_2d} * cos_theta_2d),
                   window_y_org_2d);
}

int32_t get_cell_visibility(int32_t xeo, int32_t yeo, const int32_t* xgx, const int32_t* xgy,
                            const int32_t* ygx, const int32_t* ygy, int32_t low, int32_t high) {
  // The index pairs go round the cell's edge, low-low, low-high, high-high, high-low, so the four
  // points form a quadrilateral that does not cross itself.
  const int32_t is[4] = {low, low, high, high}, js[4] = {low, high, high, low};
  int32_t xs[4], ys[4];
  for (int k = 0; k < 4; ++k) {
    xs[k] = xeo + xgx[is[k]] + xgy[js[k]];
    ys[k] = yeo + ygx[is[k]] + ygy[js[k]];
  }
  return get_2d_visibility(xs, ys, 4);
}

// Window-space vertex: outcode, and screen position when it is inside or
// the whole cell is.
void place_vertex(PolygonVertex& v, int32_t x, int32_t y, bool wholly) {
  v.x = x;
  v.y = y;
  // screen_x and screen_y are set just for outcode 0; code using them has to check the outcode
  // first or know the cell is wholly visible.
  v.outcode = wholly ? 0 : get_2d_outcode(x, y);
  if (v.outcode == 0) map_2d_window_to_screen(x, y, &v.screen_x, &v.screen_y);
}

// Fills a polygon of window-space vertices (copies, linked here), clipping
// it in a partly visible cell.
template <typename Fill>
void fill_window_polygon(const PolygonVertex* const* corners, int32_t n, bool wholly, Fill&& fill) {
  PolygonVertex local[MAX_FEATURE_VERTICES];
  // any collects the edges that some vertex lies beyond, and all those that every vertex lies
  // beyond: any of 0 needs no clipping, while all above 0 means nothing can show.
  uint32_t all = 0xff, any = 0;
  for (int32_t i = 0; i < n; ++i) {
    local[i] = *corners[i];
    local[i].next = i + 1 < n ? &local[i + 1] : nullptr;
    all &= local[i].outcode;
    any |= local[i].outcode;
  }
  if (wholly || any == 0) {
    fill(local);
    return;
  }
  if (all) return;
  // The clipper is given the last vertex as well as the first, so n has to be at least 1; callers
  // pass 3 or more. Its null answer means nothing is left to fill.
  if (const PolygonVertex* clipped = clip_raw_2d_polygon(any, local, &local[n - 1], vertex_buffer))
    fill(clipped);
}

void draw_window_line(uint8_t colour, const PolygonVertex& a, const PolygonVertex& b, bool wholly) {
  if (wholly || (a.outcode | b.outcode) == 0) {
    draw_line(colour, a.screen_x, a.screen_y, b.screen_x, b.screen_y);
    return;
  }
  if (a.outcode & b.outcode) return;
  int32_t x1 = a.x, y1 = a.y, x2 = b.x, y2 = b.y;
  uint32_t o1 = a.outcode, o2 = b.outcode;
  if (clip_raw_2d_line(&x1, &y1, &o1, &x2, &y2, &o2)) draw_line(colour, x1, y1, x2, y2);
}

// The sector's 25 posts in window space.
void get_sector_vertices(PolygonVertex (&v)[SECTOR_POSTS * SECTOR_POSTS], bool wholly) {
  // Posts stand 4 large steps apart from entry 128: i = 4 reads entry 144, the far side that
  // get_map_sector_visibility tests as well.
  for (int32_t i = 0; i < SECTOR_POSTS; ++i)
    for (int32_t j = 0; j < SECTOR_POSTS; ++j)
      place_vertex(v[i * SECTOR_POSTS + j],
                   map_xeo + map_xgx_l[128 + 4 * i] + map_xgy_l[128 + 4 * j],
                   map_yeo + map_ygx_l[128 + 4 * i] + map_ygy_l[128 + 4 * j], wholly);
}

// Neighbouring sectors share their border posts: i = 4 in this sector is i = 0 in the next one
// along x. Sector 2, 3 with i = 1 and j = 2 reads row 9, post 14.
const GridPost& get_post(int32_t i, int32_t j) {
  return terrain_grid[(SECTOR_CELLS * map_x_sector + i) * GRID_POSTS + SECTOR_CELLS * map_y_sector + j];
}

// Vertex indices of a cell's two triangles, in the terrain's order.
void get_cell_triangles(int32_t i, int32_t j, bool crease, int32_t (&t1)[3], int32_t (&t2)[3]) {
  // For i = 1 and j = 2 the posts are 7, 12, 8 and 13. A crease splits the cell along 7 to 13, no
  // crease along 12 to 8.
  const int32_t p00 = i * SECTOR_POSTS + j, p10 = p00 + SECTOR_POSTS, p01 = p00 + 1,
                p11 = p10 + 1;
  if (crease) {
    t1[0] = p00, t1[1] = p01, t1[2] = p11;
    t2[0] = p11, t2[1] = p10, t2[2] = p00;
  } else {
    t1[0] = p10, t1[1] = p00, t1[2] = p01;
    t2[0] = p01, t2[1] = p11, t2[2] = p10;
  }
}

// Calls visit(triangle 0 or 1, its three vertex indices, its class) for
// every triangle of the sector that is not drawn at once.
template <typename Visit>
void for_each_sector_triangle(Visit&& visit) {
  for (int32_t i = 0; i < SECTOR_CELLS; ++i)
    for (int32_t j = 0; j < SECTOR_CELLS; ++j) {
      const GridPost& post = get_post(i, j);
      int32_t t[2][3];
      // The post at the cell's low corner describes both triangles. Classes of 0x53 set the crease
      // bit, give the first triangle class 3 and the second class 2.
      get_cell_triangles(i, j, post.classes & CREASE, t[0], t[1]);
      const uint8_t flags[2] = {post.texture1, post.texture2};
      const int32_t classes[2] = {post.classes & 7, (post.classes >> 3) & 7};
      for (int k = 0; k < 2; ++k)
        if (!(flags[k] & DRAWN_AT_ONCE)) visit(k, t[k], classes[k]);
    }
}

void draw_map_terrain() {
  if (!terrain_grid) return;
  const bool wholly = map_sector_visibility == WHOLLY;
  PolygonVertex v[SECTOR_POSTS * SECTOR_POSTS];
  get_sector_vertices(v, wholly);
  for_each_sector_triangle([&](int k, const int32_t (&t)[3], int32_t terrain_class) {
    if (terrain_class > 6) return;  // class 7 has no map colour: the background shows
    const uint8_t colour = (k == 0 ? map_lhs_terrain_colours : map_rhs_terrain_colours)[terrain_class];
    const PolygonVertex* corners[3] = {&v[t[0]], &v[t[1]], &v[t[2]]};
    fill_window_polygon(corners, 3, wholly, [colour](const PolygonVertex* first) {
      fill_polygon(first, solid_colours[colour]);
    });
  });
}

struct FeatureVertices {
  PolygonVertex v[MAX_FEATURE_VERTICES];
  int32_t count;
};

// Decodes a sector (or super-sector) feature's vertex list; false when it
// holds more vertices than the array or indices beyond the grid tables.
bool decode_feature_vertices(const uint8_t* list, bool super, bool wholly, FeatureVertices& out) {
  // A vertex takes 5 bytes in a super-sector list, whose first byte is not read, and 3, 5 or 7 in
  // a sector list, by its flags. The large table has 257 entries, so a byte index needs no check;
  // the others are smaller and do.
  const int32_t count = read_int16(list);
  if (count < 0 || count > MAX_FEATURE_VERTICES) return false;
  const uint8_t* p = list + 2;
  for (int32_t n = 0; n < count; ++n) {
    int32_t x, y;
    if (super) {
      const uint8_t hx = p[1], hy = p[2], lx = p[3], ly = p[4];
      p += 5;
      if (hx > 16 || hy > 16) return false;
      x = map_xeo_ss + map_xgx_h[hx] + map_xgy_h[hy] + map_xgx_l[lx] + map_xgy_l[ly];
      y = map_yeo_ss + map_ygx_h[hx] + map_ygy_h[hy] + map_ygx_l[lx] + map_ygy_l[ly];
    } else {
      const uint8_t flags = p[0], lx = p[1], ly = p[2];
      p += 3;
      x = map_xeo + map_xgx_l[lx] + map_xgy_l[ly];
      y = map_yeo + map_ygx_l[lx] + map_ygy_l[ly];
      if (flags & 4) {
        const uint8_t mx = p[0], my = p[1];
        p += 2;
        if (mx > 64 || my > 64) return false;
        x += map_xgx_m[mx] + map_xgy_m[my];
        y += map_ygx_m[mx] + map_ygy_m[my];
        // Flag 8 counts just inside flag 4: flags of 12 read two more pairs and make 7 bytes,
        // flags of 8 alone read none.
        if (flags & 8) {
          const uint8_t sx = p[0], sy = p[1];
          p += 2;
          if (sx > 64 || sy > 64) return false;
          x += map_xgx_s[sx] + map_xgy_s[sy];
          y += map_ygx_s[sx] + map_ygy_s[sy];
        }
      }
    }
    place_vertex(out.v[n], x, y, wholly);
  }
  out.count = count;
  return true;
}

// Dots are written straight into the screen, kept to the viewport.
void set_viewport_pixel(int32_t x, int32_t y, uint8_t colour) {
  if (x < viewport_x_min_2d || x > viewport_x_max_2d || y < viewport_y_min_2d || y > viewport_y_max_2d)
    return;
  screen_line_start[y][x] = colour;
}

void draw_feature_faces(const uint8_t* faces, FeatureVertices& vertices, bool wholly) {
  const int32_t face_count = read_int16(faces);
  const uint8_t* p = faces + 2;
  const uint8_t* remap = remap_map_colours.colour;
  for (int32_t f = 0; f < face_count; ++f) {
    const uint8_t mode = p[0], n = p[2];
    if (mode > 5) {
      VREL_FATAL("Illegal render mode encountered in feature or super feature data.");
      return;
    }
    const uint8_t a = remap[p[3]];
    const uint8_t b = mode == 3 ? remap[p[4]] : a;
    // The header is 4 bytes, or 5 in mode 3 for the second colour, and n vertex numbers follow:
    // four corners in mode 3 take 9 bytes.
    p += mode == 3 ? 5 : 4;
    const PolygonVertex* corners[MAX_FEATURE_VERTICES];
    for (int32_t k = 0; k < n; ++k) {
      if (p[k] >= vertices.count) return;  // a face naming a vertex the list lacks
      corners[k] = &vertices.v[p[k]];
    }
    p += n;
    switch (mode) {
      case 0:
        // place_vertex left no screen position for a vertex outside, so those dots are skipped.
        for (int32_t k = 0; k < n; ++k)
          if (corners[k]->outcode == 0) set_viewport_pixel(corners[k]->screen_x, corners[k]->screen_y, a);
        break;
      case 1:
        for (int32_t k = 1; k < n; ++k) draw_window_line(a, *corners[k - 1], *corners[k], wholly);
        break;
      default: {
        if (n < 3) break;
        // Two colours alternate byte by byte: a = 1 and b = 2 give 0x02010201.
        const FillPattern pattern = mode == 3 ? static_cast<FillPattern>(a | b << 8 | a << 16 | b << 24)
                                              : solid_colours[a];
        fill_window_polygon(corners, n, wholly, [mode, pattern](const PolygonVertex* first) {
          if (mode == 4)
            fill_fine_meshed_polygon(first, pattern);
          else if (mode == 5)
            fill_coarse_meshed_polygon(first, pattern);
          else
            fill_polygon(first, pattern);
        });
      }
    }
  }
}

void draw_map_feature_record(const FeatureRecord* record, bool super, bool wholly) {
  if (!record || !record->vertex_list || !record->face_list) return;
  FeatureVertices vertices;
  if (decode_feature_vertices(record->vertex_list, super, wholly, vertices))
    draw_feature_faces(record->face_list, vertices, wholly);
}

void draw_map_ground_object(const GroundObjectRecord& record) {
  // Bits 1 and 2 of the flags pick the colour; an object with 0 there is left off the map.
  const int32_t side = (record.flags >> 1) & 3;
  if (record.object_number == 0 || (record.flags & GROUND_OBJECT_DESTROYED) || side == 0) return;
  const Object3dHeader* header = find_3d_object_header(record.object_number);
  if (!header || !(header->game_flags & OBJECT_ON_MAP)) return;
  const int32_t px = 256 * record.x, py = 256 * record.y;
  const uint8_t* outline = object_3d_lists[record.object_number].plan_outline;
  if (!(map_configuration.flags & MAP_DRAW_OBJECT_OUTLINES) || !outline) {
    set_2d_point(px, py, map_object_colour[side]);
    return;
  }
  // The 16-bit heading moves to the top of a 32-bit angle and is negated by wrapping: a quarter
  // turn, 0x4000, becomes 0xC0000000.
  const BinaryAngle a = 0u - (static_cast<uint32_t>(record.heading) << 16);
  const int32_t sine = get_sine(a), cosine = get_cosine(a);
  const bool turned = header->kind == 0;
  const uint8_t* p = outline;
  const int32_t polygons = read_int16(p);
  p += 2;
  for (int32_t k = 0; k < polygons; ++k) {
    const int32_t n = read_int16(p);
    p += 2;
    if (n >= 3 && n <= MAX_OUTLINE_POINTS) {
      PolygonVertex points[MAX_OUTLINE_POINTS] = {};
      for (int32_t i = 0; i < n; ++i) {
        const int32_t x = 16 * read_int16(p + 4 * i), y = 16 * read_int16(p + 4 * i + 2);
        points[i].x = turned ? px + round_fixed_product(int64_t{x} * cosine - int64_t{y} * sine) : px + x;
        points[i].y = turned ? py + round_fixed_product(int64_t{x} * sine + int64_t{y} * cosine) : py + y;
        points[i].next = i + 1 < n ? &points[i + 1] : nullptr;
      }
      fill_2d_polygon(points, solid_colours[map_object_hatch_colour[side]]);
    }
    // A polygon with a count outside 3 to 32 is not drawn but still stepped over at 4 bytes a
    // point, so the next one is read from its own start; a negative count steps over nothing.
    p += 4 * std::max(n, 0);
  }
}

void draw_map_ground_objects() {
  const auto draw_list = [](int16_t* list) {
    const int32_t count = get_ground_object_count(list);
    for (int32_t i = 0; i < count; ++i) draw_map_ground_object(get_ground_object_records(list)[i]);
  };
  const int32_t sector = map_x_sector * MAP_SECTORS + map_y_sector;
  draw_list(static_sector_lists[sector]);
  if ((map_configuration.flags & MAP_DRAW_EXTRA_OBJECTS) && visual_initialisation &&
      visual_initialisation->extra_ground_objects)
    draw_list(visual_initialisation->extra_ground_objects[sector]);
}

void draw_map_contour_lines() {
  if (!terrain_grid) return;
  const bool wholly = map_sector_visibility == WHOLLY;
  PolygonVertex v[SECTOR_POSTS * SECTOR_POSTS];
  get_sector_vertices(v, true);  // the drawers find outcodes themselves
  for_each_sector_triangle([&](int, const int32_t (&t)[3], int32_t) {
    ContourVertex triangle[3];
    for (int c = 0; c < 3; ++c)
      triangle[c] = {v[t[c]].x, v[t[c]].y, get_post(t[c] / SECTOR_POSTS, t[c] % SECTOR_POSTS).height};
    if (wholly)
      draw_completely_visible_contour_lines(triangle);
    else
      draw_partially_visible_contour_lines(triangle);
  });
}

// Walks a triangle's heights one unit at a time, calling draw(a, b) at
// every positive multiple of the line spacing below its top vertex.
template <typename Draw>
void walk_contour_lines(const ContourVertex (&triangle)[3], Draw&& draw) {
  const int32_t interval = map_configuration.contour_interval;
  const int32_t m = interval / 10;
  if (m <= 0) return;  // no spacing to walk
  const int32_t spacing = interval / m;
  struct Point {
    int32_t x, y, h;
  };
  Point p[3];
  for (int k = 0; k < 3; ++k) p[k] = {triangle[k].x, triangle[k].y, triangle[k].height / m};
  // Flat in whole units: no line crosses it. Past this test the sorted heights differ somewhere,
  // which keeps the unit counts passed to aim above 0.
  if (p[0].h == p[1].h && p[1].h == p[2].h) return;
  if (p[0].h > p[2].h) std::swap(p[0], p[2]);
  if (p[1].h > p[2].h) std::swap(p[1], p[2]);
  if (p[0].h > p[1].h) std::swap(p[0], p[1]);

  // One end of a contour line, climbing a triangle edge by one height unit a step. The divisions
  // drop remainders, so it may stop slightly short of its goal.
  struct Walker {
    int32_t x, y, dx, dy;
    void aim(const Point& to, int32_t units) {
      dx = (to.x - x) / units;
      dy = (to.y - y) / units;
    }
    void step() {
      x += dx;
      y += dy;
    }
  };
  const auto stage = [&](Walker& a, Walker& b, int32_t from_height, int32_t units) {
    // Units left until the next multiple of spacing. With spacing 10, a start at 23 waits 7 units,
    // one at 30 draws at once, and one at 0 waits 10 and skips height 0 itself.
    int32_t countdown = (spacing - 1) - ((from_height - 1) % spacing);
    // The last height of a stage is left out, so that the middle vertex's height is drawn by the
    // second stage and not twice.
    for (int32_t u = 0; u < units; ++u) {
      if (countdown == 0) {
        countdown = spacing;
        draw(a, b);
      }
      a.step();
      b.step();
      --countdown;
    }
  };
  Walker a{p[0].x, p[0].y, 0, 0}, b{p[0].x, p[0].y, 0, 0};
  if (p[0].h == p[1].h) {
    b = {p[1].x, p[1].y, 0, 0};
    a.aim(p[2], p[2].h - p[0].h);
    b.aim(p[2], p[2].h - p[1].h);
    stage(a, b, p[0].h, p[2].h - p[0].h);
    return;
  }
  a.aim(p[2], p[2].h - p[0].h);
  b.aim(p[1], p[1].h - p[0].h);
  if (p[1].h == p[2].h) {
    stage(a, b, p[0].h, p[1].h - p[0].h);
    return;
  }
  stage(a, b, p[0].h, p[1].h - p[0].h);
  // b turns at the middle vertex, from wherever its steps left it, while a keeps climbing the long
  // edge.
  b.aim(p[2], p[2].h - p[1].h);
  stage(a, b, p[1].h, p[2].h - p[1].h);
}

template <typename Walker>
PolygonVertex window_vertex(const Walker& w, bool wholly) {
  PolygonVertex v{};
  place_vertex(v, w.x, w.y, wholly);
  return v;
}

}  // namespace

// Takes the triangle to lie wholly inside the window: its lines get no outcodes and no clipping,
// unlike those of the partial version below.
void draw_completely_visible_contour_lines(const ContourVertex (&triangle)[3]) {
  walk_contour_lines(triangle, [](const auto& a, const auto& b) {
    draw_window_line(CONTOUR_COLOUR, window_vertex(a, true), window_vertex(b, true), true);
  });
}

void draw_partially_visible_contour_lines(const ContourVertex (&triangle)[3]) {
  walk_contour_lines(triangle, [](const auto& a, const auto& b) {
    draw_window_line(CONTOUR_COLOUR, window_vertex(a, false), window_vertex(b, false), false);
  });
}

void set_map_configuration(const MapConfig* config) { map_configuration = *config; }

void initialise_map_grids() {
  // The tables follow the 2D rotation and are stale once it changes, so draw_map rebuilds them on
  // each call before it tests a cell.
  const int32_t c = cos_theta_2d, s = sin_theta_2d, n = -sin_theta_2d;
  subdiv_huge_grid(c, map_xgx_h), subdiv_huge_grid(n, map_xgy_h);
  subdiv_huge_grid(s, map_ygx_h), subdiv_huge_grid(c, map_ygy_h);
  subdiv_large_grid(c, map_xgx_l), subdiv_large_grid(n, map_xgy_l);
  subdiv_large_grid(s, map_ygx_l), subdiv_large_grid(c, map_ygy_l);
  subdiv_medium_grid(c, map_xgx_m), subdiv_medium_grid(n, map_xgy_m);
  subdiv_medium_grid(s, map_ygx_m), subdiv_medium_grid(c, map_ygy_m);
  subdiv_small_grid(c, map_xgx_s), subdiv_small_grid(n, map_xgy_s);
  subdiv_small_grid(s, map_ygx_s), subdiv_small_grid(c, map_ygy_s);
}

int32_t get_culled_map_super_sector_scan() {
  ScanRectangle scan;
  num_visible_map_super_sectors = get_culled_scan(SUPER_SECTOR_ORIGIN, 26, SUPER_SECTORS, scan);
  map_super_sector_scan_x_min = scan.x_min, map_super_sector_scan_x_max = scan.x_max;
  map_super_sector_scan_y_min = scan.y_min, map_super_sector_scan_y_max = scan.y_max;
  return num_visible_map_super_sectors;
}

int32_t get_culled_map_sector_scan() {
  ScanRectangle scan;
  num_visible_map_sectors = get_culled_scan(0, SECTOR_SHIFT, MAP_SECTORS, scan);
  map_sector_scan_x_min = scan.x_min, map_sector_scan_x_max = scan.x_max;
  map_sector_scan_y_min = scan.y_min, map_sector_scan_y_max = scan.y_max;
  return num_visible_map_sectors;
}

int32_t get_map_super_sector_visibility() {
  return map_super_sector_visibility = get_cell_visibility(
             map_xeo_ss, map_yeo_ss, map_xgx_h, map_xgy_h, map_ygx_h, map_ygy_h, 8, 9);
}

int32_t get_map_sector_visibility() {
  return map_sector_visibility =
             get_cell_visibility(map_xeo, map_yeo, map_xgx_l, map_xgy_l, map_ygx_l, map_ygy_l, 128,
                                 128 + LARGE_STEPS_PER_SECTOR);
}

void draw_map() {
  clear_2d_viewport(MAP_BACKGROUND);
  initialise_map_grids();
  const bool yield = map_configuration.flags & MAP_YIELD;
  if (get_culled_map_super_sector_scan()) {
    for (map_x_super_sector = map_super_sector_scan_x_min;
         map_x_super_sector <= map_super_sector_scan_x_max; ++map_x_super_sector) {
      for (map_y_super_sector = map_super_sector_scan_y_min;
           map_y_super_sector <= map_super_sector_scan_y_max; ++map_y_super_sector) {
        // Index 6 gives origin 0 and index 0 gives -0x18000000, undoing the offset that the scan
        // added.
        set_2d_object_origin((map_x_super_sector << 26) - SUPER_SECTOR_ORIGIN,
                             (map_y_super_sector << 26) - SUPER_SECTOR_ORIGIN);
        // Has to follow the origin and come before the visibility test, which reads the position
        // it stores.
        get_origin_in_window(map_xeo_ss, map_yeo_ss);
        if (get_map_super_sector_visibility() != HIDDEN)
          draw_map_feature_record(
              super_feature_layer_1[map_x_super_sector][map_y_super_sector], true,
              map_super_sector_visibility == WHOLLY);
      }
      if (yield) quick_yield();
    }
  }
  if (!get_culled_map_sector_scan()) return;
  const auto walk_sectors = [yield](auto&& draw_sector) {
    for (map_x_sector = map_sector_scan_x_min; map_x_sector <= map_sector_scan_x_max; ++map_x_sector) {
      for (map_y_sector = map_sector_scan_y_min; map_y_sector <= map_sector_scan_y_max;
           ++map_y_sector) {
        set_2d_object_origin(map_x_sector << SECTOR_SHIFT, map_y_sector << SECTOR_SHIFT);
        get_origin_in_window(map_xeo, map_yeo);
        if (get_map_sector_visibility() != HIDDEN) draw_sector();
      }
      if (yield) quick_yield();
    }
  };
  // Later drawing covers earlier: scenery goes over the terrain colours and objects over both.
  walk_sectors([] {
    if (map_configuration.flags & MAP_DRAW_TERRAIN) draw_map_terrain();
    draw_map_feature_record(feature_layer_1[map_x_sector][map_y_sector], false,
                            map_sector_visibility == WHOLLY);
    draw_map_ground_objects();
  });
  // A second walk over the sectors, so that scenery of a sector drawn later cannot cover contours
  // already drawn beside it.
  if (map_configuration.flags & MAP_DRAW_CONTOURS) walk_sectors(draw_map_contour_lines);
}

}  // namespace vrel
