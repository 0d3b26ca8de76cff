// One drawer over two choices: whether the object is partly outside the view
// (outcodes and clipping) and whether the face is primary (it decides its
// own facing). The render mode picks the fill once, before any clipping, so
// the clip carries just the attributes that fill reads.
#include "library/3dvisual/face_draw.h"

#include "library/3dvisual/clip_3d.h"
#include "library/3dvisual/face_record.h"
#include "library/3dvisual/object_library.h"
#include "library/3dvisual/palette_3d.h"
#include "library/3dvisual/view_core.h"
#include "library/debug/debug_log.h"
#include "library/graphics/lines.h"
#include "library/graphics/screen.h"
#include "library/graphics/texture_spans.h"

namespace vrel {

// Facing of the last primary polygon: below zero when it faces away or lies wholly outside the
// view. Secondary faces, points and lines leave it as it was.
int32_t face_cyclic = 0;

namespace {

// The polygon routine to call once clipping is done. NONE paints nothing, yet the face still
// passes through the facing test, so face_cyclic is still set for a primary one.
enum class Fill {
  NONE,
  POLYGON,
  FINE_MESH,
  COARSE_MESH,
  GLASS,
  HEAT_HAZE,
  TEXTURED,
  MASKED_TEXTURED,
  CONSTANT_SHADED_TEXTURED,
  CONSTANT_SHADED_MASKED_TEXTURED,
  GOURAUD,
  GOURAUD_TEXTURED,
  GOURAUD_MASKED_TEXTURED,
};

// Must list each fill that reads u and v: clip_for picks the clipper from it, and one left out
// would be clipped without them.
constexpr bool carries_uv(Fill f) {
  return f == Fill::TEXTURED || f == Fill::MASKED_TEXTURED || f == Fill::CONSTANT_SHADED_TEXTURED ||
         f == Fill::CONSTANT_SHADED_MASKED_TEXTURED || f == Fill::GOURAUD_TEXTURED ||
         f == Fill::GOURAUD_MASKED_TEXTURED;
}
// The constant-shaded fills are absent because their one intensity travels in Choice, not in the
// vertices.
constexpr bool carries_intensity(Fill f) {
  return f == Fill::GOURAUD || f == Fill::GOURAUD_TEXTURED || f == Fill::GOURAUD_MASKED_TEXTURED;
}

// What a face record asks for under the active detail and visual mode.
struct Choice {
  Fill fill = Fill::NONE;
  FillPattern pattern = 0;  // polygon and Gouraud fills; low byte for meshes, points, lines
  int32_t intensity = 0;    // constant-shaded textures
  const TextureDescriptor* texture = nullptr;
};

uint8_t remapped(uint8_t colour) { return remap_visual_colours.colour[colour]; }
// The top bits choose the level: intensity 0x40000000 shifted by 23 is level 128, and non-negative
// intensities span 0 to 255.
uint8_t shade(uint8_t colour, int32_t intensity) {
  return colour_intensity[remapped(colour)][static_cast<uint32_t>(intensity) >> 23];
}
// Bytes alternate from the low end, so 0x12 and 0x34 give 0x34123412.
FillPattern two_colours(uint8_t a, uint8_t b) {
  return uint32_t{a} | uint32_t{b} << 8 | uint32_t{a} << 16 | uint32_t{b} << 24;
}

// Turns a record's leading bytes into a fill, dropping to plainer ones when the detail setting
// lacks textures or Gouraud shading. The mode must already be checked against RENDER_MODE_COUNT,
// as it indexes face_layouts.
Choice choose(uint8_t mode, const uint8_t* lead, const int32_t* intensities) {
  const FaceLayout& layout = face_layouts[mode];
  const int32_t detail = visual_configuration.object_detail;
  const bool textures = detail & OBJECT_DETAIL_TEXTURES;
  const bool gouraud = detail & OBJECT_DETAIL_GOURAUD;
  const bool infra_red = visual_configuration.visual_mode == VISUAL_MODE_INFRA_RED;
  const uint8_t c1 = layout.colours > 0 ? lead[0] : 0;
  // A one-colour record repeats its colour, so a two-colour pattern built from it comes out solid.
  const uint8_t c2 = layout.colours > 1 ? lead[1] : c1;
  // The face's own normal gives one intensity for the whole face; modes without one get 0.
  const int32_t k = layout.normal >= 0 ? intensities[lead[layout.normal]] : 0;
  Choice c;
  if (layout.texture >= 0) c.texture = object_textures[lead[layout.texture]];
  auto plain = [&](FillPattern p) {
    c.fill = Fill::POLYGON;
    c.pattern = p;
  };
  auto shaded_pair = [&] { plain(two_colours(shade(c1, k), shade(c2, k))); };
  switch (mode) {
    case RENDER_POINTS:
    case RENDER_LINES:
    case RENDER_FLAT: plain(solid_colours[remapped(c1)]); break;
    case RENDER_TWO_COLOUR: plain(two_colours(remapped(c1), remapped(c2))); break;
    case RENDER_FINE_MESHED: c.fill = Fill::FINE_MESH; c.pattern = remapped(c1); break;
    case RENDER_COARSE_MESHED: c.fill = Fill::COARSE_MESH; c.pattern = remapped(c1); break;
    case RENDER_GLASS: c.fill = infra_red ? Fill::NONE : Fill::GLASS; break;
    case RENDER_TEXTURED:
    case RENDER_MASKED_TEXTURED:
      if (textures) c.fill = mode == RENDER_TEXTURED ? Fill::TEXTURED : Fill::MASKED_TEXTURED;
      else plain(two_colours(remapped(c1), remapped(c2)));
      break;
    case RENDER_SHADED_POINTS:
    case RENDER_SHADED_LINES:
    case RENDER_SHADED_FLAT: plain(solid_colours[shade(c1, k)]); break;
    case RENDER_SHADED_TWO_COLOUR: shaded_pair(); break;
    case RENDER_SHADED_FINE_MESHED: c.fill = Fill::FINE_MESH; c.pattern = shade(c1, k); break;
    case RENDER_SHADED_COARSE_MESHED: c.fill = Fill::COARSE_MESH; c.pattern = shade(c1, k); break;
    case RENDER_CONSTANT_SHADED_TEXTURED:
    case RENDER_CONSTANT_SHADED_MASKED_TEXTURED:
      if (textures) {
        c.fill = mode == RENDER_CONSTANT_SHADED_TEXTURED ? Fill::CONSTANT_SHADED_TEXTURED
                                                         : Fill::CONSTANT_SHADED_MASKED_TEXTURED;
        c.intensity = k;
      } else {
        shaded_pair();
      }
      break;
    case RENDER_GOURAUD:
      if (gouraud) {
        c.fill = Fill::GOURAUD;
        // The pattern is left unshaded since the vertices bring the intensity; the plain fallback
        // shades it once with the face's k.
        c.pattern = solid_colours[remapped(c1)];
      } else {
        plain(solid_colours[shade(c1, k)]);
      }
      break;
    case RENDER_GOURAUD_TWO_COLOUR:
      if (gouraud) {
        c.fill = Fill::GOURAUD;
        c.pattern = two_colours(remapped(c1), remapped(c2));
      } else {
        shaded_pair();
      }
      break;
    case RENDER_GOURAUD_TEXTURED:
    case RENDER_GOURAUD_MASKED_TEXTURED: {
      const bool masked = mode == RENDER_GOURAUD_MASKED_TEXTURED;
      // Matches the whole detail value, not single bits: 1 has textures shaded evenly, 2 Gouraud
      // colours, 3 both, and a value outside 0 to 3 paints nothing.
      switch (detail) {
        case 0: shaded_pair(); break;
        case 1:
          c.fill = masked ? Fill::CONSTANT_SHADED_MASKED_TEXTURED : Fill::CONSTANT_SHADED_TEXTURED;
          c.intensity = k;
          break;
        case 2:
          c.fill = Fill::GOURAUD;
          c.pattern = two_colours(remapped(c1), remapped(c2));
          break;
        case 3: c.fill = masked ? Fill::GOURAUD_MASKED_TEXTURED : Fill::GOURAUD_TEXTURED; break;
        default: c.fill = Fill::NONE; break;
      }
      break;
    }
    case RENDER_HEAT_HAZE: c.fill = infra_red ? Fill::NONE : Fill::HEAT_HAZE; break;
    default: break;
  }
  return c;
}

// Textured fills dereference c.texture, so their modes need a layout that names a texture.
void fill(const PolygonVertex* polygon, const Choice& c) {
  switch (c.fill) {
    case Fill::NONE: break;
    case Fill::POLYGON: fill_polygon(polygon, c.pattern); break;
    case Fill::FINE_MESH: fill_fine_meshed_polygon(polygon, c.pattern); break;
    case Fill::COARSE_MESH: fill_coarse_meshed_polygon(polygon, c.pattern); break;
    case Fill::GLASS: fill_translucent_polygon(polygon, remap_glass_colours); break;
    case Fill::HEAT_HAZE: fill_translucent_heat_hazed_polygon(polygon); break;
    case Fill::TEXTURED: fill_textured_polygon(polygon, *c.texture); break;
    case Fill::MASKED_TEXTURED: fill_masked_textured_polygon(polygon, *c.texture); break;
    case Fill::CONSTANT_SHADED_TEXTURED:
      fill_constant_shaded_textured_polygon(polygon, *c.texture, c.intensity);
      break;
    case Fill::CONSTANT_SHADED_MASKED_TEXTURED:
      fill_constant_shaded_masked_textured_polygon(polygon, *c.texture, c.intensity);
      break;
    case Fill::GOURAUD: fill_gouraud_shaded_polygon(polygon, c.pattern); break;
    case Fill::GOURAUD_TEXTURED: fill_gouraud_shaded_textured_polygon(polygon, *c.texture); break;
    case Fill::GOURAUD_MASKED_TEXTURED:
      fill_gouraud_shaded_masked_textured_polygon(polygon, *c.texture);
      break;
  }
}

// The double test comes before the single ones, since a Gouraud texture satisfies either alone and
// would lose an attribute. The caller takes a null result as nothing left to paint.
PolygonVertex* clip_for(Fill f, uint32_t any, PolygonVertex* first, PolygonVertex* last) {
  const bool uv = carries_uv(f), intensity = carries_intensity(f);
  if (uv && intensity) return clip_raw_3d_gouraud_shaded_textured_polygon(any, first, last, vertex_buffer);
  if (uv) return clip_raw_3d_textured_polygon(any, first, last, vertex_buffer);
  if (intensity) return clip_raw_3d_gouraud_shaded_polygon(any, first, last, vertex_buffer);
  return clip_raw_3d_polygon(any, first, last, vertex_buffer);
}

// Points write straight to the screen rows, and lines join successive entries, so n entries make n
// - 1 lines and a single one draws none. Entries are read one byte apart.
template <bool PARTIAL>
void draw_points_and_lines(uint8_t mode, int32_t n, const uint8_t* entries, PolygonVertex* vertices,
                           uint8_t colour) {
  const bool lines = mode == RENDER_LINES || mode == RENDER_SHADED_LINES;
  if (!lines) {
    for (int32_t i = 0; i < n; ++i) {
      const PolygonVertex& v = vertices[entries[i]];
      // With PARTIAL off, the vertices must all be on screen, as the pixel is written with no
      // check.
      if (!PARTIAL || v.outcode == 0) screen_line_start[v.screen_y][v.screen_x] = colour;
    }
    return;
  }
  for (int32_t i = 0; i + 1 < n; ++i) {
    PolygonVertex* a = &vertices[entries[i]];
    PolygonVertex* b = &vertices[entries[i + 1]];
    if (PARTIAL) {
      // A shared bit puts both ends beyond the same side, so no part can show.
      if (a->outcode & b->outcode) continue;
      if ((a->outcode | b->outcode) && !clip_raw_3d_line(&a, &b)) continue;
    }
    draw_line(colour, a->screen_x, a->screen_y, b->screen_x, b->screen_y);
  }
}

// Draws one record and returns the address just after it, even when the face is culled, so a
// caller can walk a face list. A record is a mode byte, a count, the layout's leading bytes, then
// the vertex entries.
template <bool PARTIAL, bool PRIMARY>
const uint8_t* draw_face(const uint8_t* face, PolygonVertex* vertices, const int32_t* intensities) {
  const uint8_t mode = face[0];
  if (mode >= RENDER_MODE_COUNT) {
    VREL_FATAL("Illegal render mode encountered in 3D object data.");
    // With no layout to give the record's length, only the mode and count bytes are stepped over.
    return face + 2;
  }
  const int32_t n = face[1];
  const FaceLayout& layout = face_layouts[mode];
  const uint8_t* lead = face + 2;
  const uint8_t* entries = lead + layout.leading;
  const uint8_t* after = face + get_face_record_size(layout, n);
  const Choice choice = choose(mode, lead, intensities);

  if (!layout.polygon) {
    draw_points_and_lines<PARTIAL>(mode, n, entries, vertices, static_cast<uint8_t>(choice.pattern));
    return after;
  }

  // Link the vertices in the record's order with the attributes the mode carries.
  PolygonVertex* first = nullptr;
  PolygonVertex* last = nullptr;
  uint32_t any = 0, all = ~0u;
  for (int32_t i = 0; i < n; ++i) {
    const uint8_t* entry = entries + i * layout.vertex_bytes;
    PolygonVertex* v = &vertices[entry[0]];
    // Faces can share vertices, so the attributes a mode uses are written anew for each face; a
    // texel byte of 5 becomes 0x50000 in 16.16.
    if (layout.vertex_uv >= 0) {
      v->u = entry[layout.vertex_uv] << 16;
      v->v = entry[layout.vertex_uv + 1] << 16;
    }
    if (layout.vertex_normal >= 0) v->intensity = intensities[entry[layout.vertex_normal]];
    if (last) last->next = v;
    else first = v;
    last = v;
    if (PARTIAL) {
      any |= v->outcode;
      all &= v->outcode;
    }
  }
  // Clears a link that an earlier face may have left on this vertex; the record must name at least
  // one.
  last->next = nullptr;

  const PolygonVertex* polygon = first;
  if (PARTIAL && all) {
    // Marks the unseen face as turned away, rather than leaving the previous face's value.
    if (PRIMARY) face_cyclic = -1;
    return after;
  }
  if (PARTIAL && any) {
    polygon = clip_for(choice.fill, any, first, last);
    if (!polygon) {
      if (PRIMARY) face_cyclic = -1;
      return after;
    }
    // Facing is taken from the clipped outline, whose first vertices may differ from the record's.
    if (PRIMARY) face_cyclic = get_robust_cyclic_order(polygon);
  } else if (PRIMARY) {
    face_cyclic = get_cyclic_order(polygon);
  }
  // Zero counts as facing the eye, so an edge-on polygon still goes to the fill.
  if (PRIMARY && face_cyclic < 0) return after;
  fill(polygon, choice);
  return after;
}

}  // namespace

const uint8_t* draw_completely_visible_primary_face(const uint8_t* face, PolygonVertex* vertices,
                                                    const int32_t* intensities) {
  return draw_face<false, true>(face, vertices, intensities);
}

// Paints whichever way the face turns, so the caller has to decide beforehand whether it should be
// seen.
const uint8_t* draw_completely_visible_secondary_face(const uint8_t* face,
                                                      PolygonVertex* vertices,
                                                      const int32_t* intensities) {
  return draw_face<false, false>(face, vertices, intensities);
}

// Each vertex needs its outcode set beforehand; they decide whether the face is rejected, clipped
// or passed whole.
const uint8_t* draw_partially_visible_primary_face(const uint8_t* face, PolygonVertex* vertices,
                                                   const int32_t* intensities) {
  return draw_face<true, true>(face, vertices, intensities);
}

// Rejects and clips by outcode like the primary form, then paints with no facing test.
const uint8_t* draw_partially_visible_secondary_face(const uint8_t* face, PolygonVertex* vertices,
                                                     const int32_t* intensities) {
  return draw_face<true, false>(face, vertices, intensities);
}

}  // namespace vrel
