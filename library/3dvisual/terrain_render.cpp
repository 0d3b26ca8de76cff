// Terrain drawing: the posts of the scan rectangle projected once per frame by
// table additions, each visible sector's triangles drawn at once or queued
// for the depth sort, and the renderer chosen by terrain detail and distance.
#include <algorithm>
#include <cstdlib>

#include "library/3dvisual/clip_3d.h"
#include "library/3dvisual/object_buffer.h"
#include "library/3dvisual/palette_3d.h"
#include "library/3dvisual/sector_scan.h"
#include "library/3dvisual/terrain.h"
#include "library/3dvisual/view_core.h"
#include "library/graphics/palette.h"
#include "library/graphics/polygon.h"
#include "library/graphics/texture_spans.h"

namespace vrel {

// Entry [r][c] is post (x_grid_ref + r, y_grid_ref + c) in eye space. The triangles around a post
// share its entry, including the next link and texture coordinates that drawing writes into it.
PolygonVertex grid_post_coords[GRID_POST_COORDS][GRID_POST_COORDS];
int32_t x_grid_ref, y_grid_ref, vp_x_grid, vp_y_grid;
// One lattice reused by every subdivided triangle. Only entries whose two indices add up to 8 or
// less are used, 45 points in all.
PolygonVertex subdiv[9][9];


// Must run before scan_terrain in each frame, since that reads the projected posts, the grid
// references and the eye's cell set here. The scan rectangle has to lie inside the grid and span
// at most 29 sectors, because the loops do not clamp it.
void get_terrain_coords() {
  if (!terrain_grid) return;
  vp_x_grid = vp.x >> 20, vp_y_grid = vp.y >> 20;
  // A sector is four cells wide and the last one needs its closing posts too: one sector gives 5
  // rows, 29 give 117.
  const int32_t rows = 4 * (sector_scan_x_max - sector_scan_x_min) + 5;
  const int32_t columns = 4 * (sector_scan_y_max - sector_scan_y_min) + 5;
  x_grid_ref = 4 * (vp_x_sector + sector_scan_x_min);
  y_grid_ref = 4 * (vp_y_sector + sector_scan_y_min);
  // Each row and column contributes its own sum once.
  int32_t column_part[GRID_POST_COORDS][3];
  // A post's eye position is a row sum plus a column sum plus a height part, so the grid offsets
  // are looked up once per row and column instead of once per post.
  for (int32_t c = 0; c < columns; ++c) {
    const int32_t n = 4 * (y_grid_ref + c - 4 * vp_y_sector);
    column_part[c][0] = get_grid_offset(xgy_h, xgy_l, n);
    column_part[c][1] = get_grid_offset(ygy_h, ygy_l, n);
    column_part[c][2] = get_grid_offset(zgy_h, zgy_l, n);
  }
  for (int32_t r = 0; r < rows; ++r) {
    const int32_t n = 4 * (x_grid_ref + r - 4 * vp_x_sector);
    const int32_t row_x = vp_xeo + get_grid_offset(xgx_h, xgx_l, n);
    const int32_t row_y = vp_yeo + get_grid_offset(ygx_h, ygx_l, n);
    const int32_t row_z = vp_zeo + get_grid_offset(zgx_h, zgx_l, n);
    const GridPost* posts = terrain_grid + (x_grid_ref + r) * GRID_POSTS + y_grid_ref;
    for (int32_t c = 0; c < columns; ++c) {
      const GridPost& post = posts[c];
      // The height enters rounded to 16 feet, halves upward.
      const int32_t h = post.height;
      // The height is split into a multiple of 1024 feet and a signed multiple of 16, biased by 32
      // to index its table. For 1000 feet, large is 1, fine is -2 and medium is 31, which stands
      // for 1024 - 16 = 1008. Heights up to 32767 keep large within 0 to 32 and medium within 0 to
      // 64.
      const int32_t large = (h >> 10) + ((h >> 9) & 1);
      int32_t fine = (h >> 4) & 63;
      if (fine >= 32) fine -= 64;
      const int32_t medium = 32 + fine + ((h >> 3) & 1);
      PolygonVertex& v = grid_post_coords[r][c];
      v.x = row_x + column_part[c][0] + xgz_l[large] + xgz_m[medium];
      v.y = row_y + column_part[c][1] + ygz_l[large] + ygz_m[medium];
      v.z = scale_eye_z(row_z + column_part[c][2] + zgz_l[large] + zgz_m[medium]);
      v.intensity = int32_t{post.shade} << 23;
      v.outcode = get_3d_outcode(v.x, v.y, v.z);
      // A post outside the view gets no screen position here, so triangles using it must go
      // through a clipper before they are filled.
      if (v.outcode == 0) project_3d_vertex(&v);
    }
  }
}

namespace {

bool forward_crease(const GridPost* post) { return (post->classes & CREASE_FORWARD) != 0; }

// The triangle's corners in its drawing order.
void triangle_corners(const GridPost* post, PolygonVertex* p00, bool first, PolygonVertex* out[3]) {
  // In all four cases the middle corner is the right angle, the outer two are the ends of the
  // crease, and the winding is the same. The facing test and the subdivision depend on this order.
  PolygonVertex* p10 = p00 + GRID_POST_COORDS;
  PolygonVertex* p01 = p00 + 1;
  PolygonVertex* p11 = p10 + 1;
  if (forward_crease(post)) {
    if (first) out[0] = p00, out[1] = p01, out[2] = p11;
    else out[0] = p11, out[1] = p10, out[2] = p00;
  } else {
    if (first) out[0] = p10, out[1] = p00, out[2] = p01;
    else out[0] = p01, out[1] = p11, out[2] = p10;
  }
}

uint8_t triangle_texture_byte(const TerrainTriangle* t) {
  return (t->flags & TERRAIN_FLAG_TRIANGLE_1) ? t->post->texture1 : t->post->texture2;
}
int triangle_class(const TerrainTriangle* t) {
  return (t->flags & TERRAIN_FLAG_TRIANGLE_1) ? (t->post->classes & 7) : ((t->post->classes >> 3) & 7);
}

// Neighbouring triangles overwrite each other's links in the shared posts, so linking has to
// happen right before a triangle is used.
void link_triangle(PolygonVertex* v[3]) {
  v[0]->next = v[1], v[1]->next = v[2], v[2]->next = nullptr;
}

// Picks both the clipper and the filler in render_terrain, which must agree on the values each
// vertex carries.
enum class TerrainFill { CONSTANT, GOURAUD, TEXTURED };

using RawClip = PolygonVertex* (*)(uint32_t, PolygonVertex*, PolygonVertex*, PolygonVertex*);

// The visible part of the triangle facing the eye, or null.
PolygonVertex* visible_triangle(const TerrainTriangle* t, PolygonVertex* v[3], RawClip clip) {
  // Triangles drawn at once skip the facing test and are filled from either side. For the others a
  // negative cyclic order means the triangle faces away.
  link_triangle(v);
  const bool at_once = (t->flags & TERRAIN_FLAG_AT_ONCE) != 0;
  if (t->outcode_or) {
    PolygonVertex* clipped = clip(t->outcode_or, v[0], v[2], vertex_buffer);
    if (!clipped) return nullptr;
    if (!at_once && get_robust_cyclic_order(clipped) < 0) return nullptr;
    return clipped;
  }
  // With no outcode bits set, all three posts were projected by get_terrain_coords, so their
  // screen positions can be compared directly.
  if (!at_once && get_cyclic_order(v[0]) < 0) return nullptr;
  return v[0];
}

// Stretches the texture over the whole cell, with u growing along x and v falling along y, so both
// triangles use one image. A post has different coordinates in each cell it touches, so they are
// set again for every triangle, and before clipping so that cut edges can inherit them.
void set_texture_coords(const TerrainTriangle* t) {
  PolygonVertex* p00 = t->coords;
  PolygonVertex* corners[4] = {p00, p00 + 1, p00 + GRID_POST_COORDS + 1, p00 + GRID_POST_COORDS};
  static constexpr int32_t UV[4][2] = {{0, 0x1fffff}, {0, 0}, {0x1fffff, 0}, {0x1fffff, 0x1fffff}};
  for (int k = 0; k < 4; ++k) corners[k]->u = UV[k][0], corners[k]->v = UV[k][1];
}

void render_terrain(const TerrainTriangle* t, TerrainFill kind) {
  PolygonVertex* v[3];
  triangle_corners(t->post, t->coords, (t->flags & TERRAIN_FLAG_TRIANGLE_1) != 0, v);
  if (kind == TerrainFill::TEXTURED) set_texture_coords(t);
  // New vertices made on a cut edge need the same values the filler reads: position alone, with
  // intensity, or with texture coordinates as well.
  const RawClip clip = kind == TerrainFill::CONSTANT   ? clip_raw_3d_polygon
                       : kind == TerrainFill::GOURAUD ? clip_raw_3d_gouraud_shaded_polygon
                                                      : clip_raw_3d_gouraud_shaded_textured_polygon;
  PolygonVertex* first = visible_triangle(t, v, clip);
  if (!first) return;
  switch (kind) {
    case TerrainFill::CONSTANT: {
      const uint8_t colour = (t->flags & TERRAIN_FLAG_TRIANGLE_1) ? t->post->colour1 : t->post->colour2;
      fill_polygon(first, solid_colours[remap_visual_colours.colour[colour]]);
      break;
    }
    case TerrainFill::GOURAUD:
      fill_gouraud_shaded_polygon(first, hatch_colours[triangle_class(t)]);
      break;
    case TerrainFill::TEXTURED: {
      const int n = triangle_texture_byte(t) & TRIANGLE_TEXTURE;
      const TextureDescriptor* texture =
          forward_crease(t->post) ? forward_crease_textures[n] : reverse_crease_textures[n];
      fill_gouraud_shaded_textured_polygon(first, *texture);
      break;
    }
  }
}

void render_constant_shaded_terrain(const TerrainTriangle* t) { render_terrain(t, TerrainFill::CONSTANT); }
void render_gouraud_shaded_terrain(const TerrainTriangle* t) { render_terrain(t, TerrainFill::GOURAUD); }
void render_gouraud_shaded_textured_terrain(const TerrainTriangle* t) {
  render_terrain(t, TerrainFill::TEXTURED);
}

// Fills the subdivision lattice between its three corners, projecting (or,
// partly visible, outcoding first) every new point.
void fill_lattice(bool partial) {
  // When the whole triangle is in view, no point between its corners can be outside, so the
  // outcode test is skipped and each point is projected directly.
  const auto finish = [partial](PolygonVertex& p) {
    p.outcode = partial ? get_3d_outcode(p.x, p.y, p.z) : 0;
    if (p.outcode == 0) project_3d_vertex(&p);
  };
  const auto along = [&](const PolygonVertex& from, const PolygonVertex& to, int k, PolygonVertex& out,
                          int steps) {
    // Edges from the first corner step by an eighth (arithmetic shift); the
    // rows across divide by their own length, truncating.
    const auto value = [&](int32_t a, int32_t b) {
      // The difference of two 32-bit values may need 33 bits. Going from 100 to 180 along an edge,
      // the step is 10 and k = 3 gives 130.
      const int64_t d = int64_t{b} - a;
      return static_cast<int32_t>(a + k * (steps == 0 ? (d >> 3) : d / steps));
    };
    out.x = value(from.x, to.x), out.y = value(from.y, to.y), out.z = value(from.z, to.z);
    out.intensity = value(from.intensity, to.intensity);
    finish(out);
  };
  // The two short edges come first, because the rows below run between their points.
  for (int k = 1; k < 8; ++k) {
    along(subdiv[0][0], subdiv[8][0], k, subdiv[k][0], 0);
    along(subdiv[0][0], subdiv[0][8], k, subdiv[0][k], 0);
  }
  // Row j joins [0][j] to [j][0] and has j - 1 inner points. Row 1 has none, and row 8 is the
  // crease itself.
  for (int j = 2; j <= 8; ++j)
    for (int k = 1; k < j; ++k) along(subdiv[0][j], subdiv[j][0], k, subdiv[k][j - k], j);
}

// The 64 small triangles in drawing order, each filled flat at its mean light.
template <typename Colour>
void draw_lattice(bool partial, Colour colour_of) {
  int index = 0;
  const auto small = [&](PolygonVertex* a, PolygonVertex* b, PolygonVertex* c) {
    // The number advances even for triangles that are then skipped, so k keeps matching the
    // position in the 64-colour table.
    const int k = index++;
    if (partial && (a->outcode & b->outcode & c->outcode)) return;
    a->next = b, b->next = c, c->next = nullptr;
    PolygonVertex* first = a;
    const uint32_t any = a->outcode | b->outcode | c->outcode;
    if (partial && any) {
      first = clip_raw_3d_polygon(any, a, c, vertex_buffer);
      if (!first) return;
    }
    const uint64_t sum = uint64_t{static_cast<uint32_t>(a->intensity)} + static_cast<uint32_t>(b->intensity) +
                         static_cast<uint32_t>(c->intensity);
    // Intensities hold the shade shifted up by 23, so this returns the mean to the range 0 to 255:
    // shades 100, 110 and 120 give 110. The sum is 64-bit because three such values can overflow
    // 32 bits.
    const int t = static_cast<int>(((sum / 3) >> 23) & 0xff);
    fill_polygon(first, colour_of(k, t));
  };
  // Strip s has 8 - s triangles laid like the large one and 7 - s inverted between them, so the
  // strips hold 15, 13 and so on down to 1, 64 together. The corner order keeps the large
  // triangle's winding.
  for (int s = 0; s < 8; ++s)
    for (int l = 0; l <= 7 - s; ++l) {
      small(&subdiv[l][s + 1], &subdiv[l][s], &subdiv[l + 1][s]);
      // The last place in a strip has no inverted partner, which would lie beyond the crease.
      if (l < 7 - s) small(&subdiv[l + 1][s], &subdiv[l + 1][s + 1], &subdiv[l][s + 1]);
    }
}

void render_subdivided(const TerrainTriangle* t, bool textured) {
  PolygonVertex* v[3];
  triangle_corners(t->post, t->coords, (t->flags & TERRAIN_FLAG_TRIANGLE_1) != 0, v);
  // Only the verdict is used here. The clipped polygon is dropped, because each small triangle is
  // clipped on its own later.
  if (!visible_triangle(t, v, clip_raw_3d_polygon)) return;
  // The right-angled corner goes to [0][0], where both lattice edges start. The corners are copied
  // with their outcodes and screen positions, which fill_lattice does not compute for them, and
  // the copies keep the lattice's links out of the shared posts.
  subdiv[0][8] = *v[0], subdiv[0][0] = *v[1], subdiv[8][0] = *v[2];
  const bool partial = t->outcode_or != 0;
  fill_lattice(partial);
  const int klass = triangle_class(t);
  if (!textured) {
    const uint8_t* major = colour_intensity[major_colours[klass]];
    const uint8_t* minor = colour_intensity[minor_colours[klass]];
    // Repeats the byte order of hatch_colours, major in the lowest byte, with both colours first
    // taken to the small triangle's light level.
    draw_lattice(partial, [major, minor](int, int i) {
      return FillPattern{major[i]} | FillPattern{minor[i]} << 8 | FillPattern{major[i]} << 16 |
             FillPattern{minor[i]} << 24;
    });
    return;
  }
  const int n = triangle_texture_byte(t) & TRIANGLE_TEXTURE;
  const bool first = (t->flags & TERRAIN_FLAG_TRIANGLE_1) != 0;
  // The crease kind and the triangle's side select one of the four table blocks, and n selects the
  // texture's 64 colours within it.
  const uint8_t* table = forward_crease(t->post) ? (first ? lhs_forward_crease_colours[n] : rhs_forward_crease_colours[n])
                                                 : (first ? lhs_reverse_crease_colours[n] : rhs_reverse_crease_colours[n]);
  draw_lattice(partial, [table](int k, int i) { return solid_colours[colour_intensity[table[k]][i]]; });
}

void render_subdiv_gouraud_shaded_terrain(const TerrainTriangle* t) { render_subdivided(t, false); }
void render_subdiv_gouraud_shaded_textured_terrain(const TerrainTriangle* t) { render_subdivided(t, true); }

}  // namespace

// Detail 0 ignores distance and flags. At detail 2, a near textured triangle is subdivided and
// textured at level 2, while at level 1 it is only Gouraud shaded. An untextured one at level 2 is
// treated as at detail 1.
TerrainRenderer choose_terrain_renderer(int32_t detail, int32_t level, uint32_t flags) {
  const bool near = (flags & TERRAIN_FLAG_NEAR) != 0;
  if (detail == 0) return TERRAIN_RENDER_CONSTANT;
  if (detail < 0 || detail > 2) return TERRAIN_RENDER_NONE;
  // Far triangles are flat, and those drawn at once are left out there.
  if (level == 0) return (flags & TERRAIN_FLAG_AT_ONCE) ? TERRAIN_RENDER_NONE : TERRAIN_RENDER_CONSTANT;
  if (detail == 2 && level == 1) return TERRAIN_RENDER_GOURAUD;
  if (detail == 1 || (flags & TERRAIN_FLAG_UNTEXTURED))
    return near ? TERRAIN_RENDER_SUBDIV_GOURAUD : TERRAIN_RENDER_GOURAUD;
  return near ? TERRAIN_RENDER_SUBDIV_TEXTURED : TERRAIN_RENDER_TEXTURED;
}

void draw_terrain(const TerrainTriangle* t) {
  using Renderer = void (*)(const TerrainTriangle*);
  // Indexed by TerrainRenderer, so the entries must stay in the order of its enumerators. The null
  // entry means nothing is drawn.
  static constexpr Renderer RENDERERS[] = {
      nullptr,
      render_constant_shaded_terrain,
      render_gouraud_shaded_terrain,
      render_gouraud_shaded_textured_terrain,
      render_subdiv_gouraud_shaded_terrain,
      render_subdiv_gouraud_shaded_textured_terrain,
  };
  const Renderer renderer = RENDERERS[choose_terrain_renderer(visual_configuration.terrain_detail, t->level, t->flags)];
  if (renderer) renderer(t);
}

void scan_terrain() {
  if (!terrain_grid) return;
  const int32_t dx = std::abs(x_sector - vp_x_sector), dy = std::abs(y_sector - vp_y_sector);
  // The larger of the two sector distances decides: the 5 by 5 block around the eye's sector is
  // level 2, the rest of the 9 by 9 block level 1, and everything beyond level 0.
  const int32_t level = dx < 3 && dy < 3 ? 2 : dx < 5 && dy < 5 ? 1 : 0;
  const bool low = vp_rel_alt < 0x200000;
  for (int32_t i = 4 * x_sector; i < 4 * x_sector + 4; ++i)
    for (int32_t j = 4 * y_sector; j < 4 * y_sector + 4; ++j) {
      const GridPost* post = terrain_grid + i * GRID_POSTS + j;
      PolygonVertex* p00 = &grid_post_coords[i - x_grid_ref][j - y_grid_ref];
      // Subdivision is kept for a low eye and the 5 by 5 cells around the one below it.
      const bool near = low && std::abs(vp_x_grid - i) < 3 && std::abs(vp_y_grid - j) < 3;
      for (int triangle = 1; triangle <= 2; ++triangle) {
        PolygonVertex* v[3];
        triangle_corners(post, p00, triangle == 1, v);
        // A bit common to all three corners puts the triangle wholly outside one limit of the
        // view. The combined bits stored further down say instead which limits it may cross.
        if (v[0]->outcode & v[1]->outcode & v[2]->outcode) continue;
        const uint8_t texture = triangle == 1 ? post->texture1 : post->texture2;
        TerrainTriangle t;
        t.range = std::max({v[0]->y, v[1]->y, v[2]->y});
        t.flags = (triangle == 1 ? TERRAIN_FLAG_TRIANGLE_1 : 0) |
                  ((texture & TRIANGLE_TEXTURE) == UNTEXTURED ? TERRAIN_FLAG_UNTEXTURED : 0) |
                  (near ? TERRAIN_FLAG_NEAR : 0);
        t.post = post;
        t.coords = p00;
        t.outcode_or = v[0]->outcode | v[1]->outcode | v[2]->outcode;
        // Three depths can add up to more than 32 bits, so the sum is allowed to wrap.
        t.tie_key = add_wrapping(add_wrapping(v[0]->y, v[1]->y), v[2]->y);
        t.level = level;
        if (texture & TRIANGLE_AT_ONCE) {
          const uint8_t colour = triangle == 1 ? post->colour1 : post->colour2;
          // Detail 0 fills with the triangle's own colour, and 255 means it has none. Higher
          // details do not need this test, since they leave out far triangles drawn at once and
          // shade the others by class or texture.
          if (visual_configuration.terrain_detail == 0 && colour == 255) continue;
          t.flags |= TERRAIN_FLAG_AT_ONCE;
          draw_terrain(&t);
          continue;
        }
        ObjectBufferEntry* entry = get_object_buffer_space();
        // Without space in the buffer this triangle is left out of the frame, and the scan goes on
        // because later ones may still be drawn at once.
        if (!entry) continue;
        entry->type = OBJECT_BUFFER_TERRAIN_TRIANGLE;
        entry->range = t.range;
        entry->payload.terrain = t;
        // Comes last, once the range and payload are filled in. The payload is a copy, as t ends
        // with this pass of the loop.
        distance_sort_object(entry);
      }
    }
}

}  // namespace vrel
