// One clipper design carrying none, some or all of the vertex attributes.
// Planes in order behind (depth 1), above, below, right, left; each pass is
// a Sutherland-Hodgman step starting with the closing edge. Invisible
// polygons leave through the module's recovery point.
#include "library/3dvisual/clip_3d.h"

#include <initializer_list>

#include "library/3dvisual/view_core.h"
#include "library/graphics/clip_list.h"
#include "library/graphics/screen.h"
#include "library/maths/recover.h"

namespace vrel {

// Clips polygons and lines to the view volume, where x and scaled z lie between -depth and +depth
// and depth is at least 1, and projects what remains. Polygons pass through clip_planes one plane
// at a time, and intersect builds a new vertex at each crossing. New vertices come from the shared
// vertex_buffer, so a result must be used before another clip reuses the pool. The raw entry
// points expect scaled z and current outcodes, while clip_full copies its input and prepares both.
PolygonVertex* next_available_vertex_3d = vertex_buffer;
PolygonVertex* next_available_gouraud_vertex_3d = vertex_buffer;
PolygonVertex* next_available_textured_vertex_3d = vertex_buffer;
PolygonVertex* next_available_gouraud_textured_vertex_3d = vertex_buffer;

namespace {

constexpr uint32_t PLANES[5] = {OUTCODE_3D_BEHIND, OUTCODE_3D_ABOVE, OUTCODE_3D_BELOW,
                                OUTCODE_3D_RIGHT, OUTCODE_3D_LEFT};

RecoverRecord plain_recover, gouraud_recover, textured_recover, gouraud_textured_recover;
RecoverRecord line_recover;

template <bool INTENSITY, bool UV>
struct Clipper {
  // Returned by reference so that take_vertex advances the module variable itself.
  static PolygonVertex*& cursor() {
    if constexpr (INTENSITY && UV) return next_available_gouraud_textured_vertex_3d;
    else if constexpr (INTENSITY) return next_available_gouraud_vertex_3d;
    else if constexpr (UV) return next_available_textured_vertex_3d;
    else return next_available_vertex_3d;
  }
  static RecoverRecord* record() {
    if constexpr (INTENSITY && UV) return &gouraud_textured_recover;
    else if constexpr (INTENSITY) return &gouraud_recover;
    else if constexpr (UV) return &textured_recover;
    else return &plain_recover;
  }
};

[[noreturn]] void give_up(RecoverRecord* record) { recover(record, 1); }

PolygonVertex* take_vertex(PolygonVertex*& cursor, RecoverRecord* record) {
  // Running out of pool drops the whole polygon; the test comes before the vertex is handed out,
  // so nothing is written past the end.
  if (cursor < vertex_buffer || cursor >= vertex_buffer + VERTEX_BUFFER_SIZE) give_up(record);
  return cursor++;
}

// Signed distance to the plane, positive inside.
int64_t plane_distance(const PolygonVertex* v, uint32_t plane) {
  // Widened so that sums and differences of two 32-bit coordinates cannot overflow. For the right
  // plane, depth 100 and x 150 give -50, outside; a point on the plane gives 0 and counts as
  // inside.
  const int64_t x = v->x, y = v->y, z = v->z;
  switch (plane) {
    case OUTCODE_3D_BEHIND: return y - 1;
    case OUTCODE_3D_ABOVE: return y - z;
    case OUTCODE_3D_BELOW: return y + z;
    case OUTCODE_3D_RIGHT: return y - x;
    default: return y + x;
  }
}

int32_t interpolate(int32_t from, int32_t to, int64_t t) {
  // The difference takes 33 bits and t up to 31 more, too much for a signed 64-bit product. Adding
  // 2^30 before the shift rounds to nearest.
  const __int128 product = static_cast<__int128>(int64_t{to} - from) * t;
  return static_cast<int32_t>(from + static_cast<int64_t>((product + (int64_t{1} << 30)) >> 31));
}

// The crossing of the segment from V to P with the plane, written into `n`.
template <bool INTENSITY, bool UV>
void intersect(const PolygonVertex* v, const PolygonVertex* p, uint32_t plane,
               PolygonVertex* n, RecoverRecord* record) {
  const int64_t dv = plane_distance(v, plane);
  const int64_t e = dv - plane_distance(p, plane);
  // For a real crossing, dv and e have the same sign and e is at least as large. Distances -50 and
  // 150 give e = -200, so the crossing lies 50 / 200, a quarter of the way from V to P.
  if ((dv < 0) != (e < 0)) give_up(record);
  const int64_t a = dv < 0 ? -dv : dv;
  const int64_t b = e < 0 ? -e : e;
  if (b < a) give_up(record);
  *n = *v;
  // P lies on the plane, so its values are taken exactly. This also catches both distances being
  // zero, which would otherwise divide zero by zero.
  if (b == a) {
    n->x = p->x;
    n->y = p->y;
    n->z = p->z;
    if constexpr (INTENSITY) n->intensity = p->intensity;
    if constexpr (UV) {
      n->u = p->u;
      n->v = p->v;
    }
  } else {
    const int64_t t = (a << 31) / b;
    n->x = interpolate(v->x, p->x, t);
    n->y = interpolate(v->y, p->y, t);
    n->z = interpolate(v->z, p->z, t);
    if constexpr (INTENSITY) n->intensity = interpolate(v->intensity, p->intensity, t);
    if constexpr (UV) {
      n->u = interpolate(v->u, p->u, t);
      n->v = interpolate(v->v, p->v, t);
    }
  }
  // Rounding can leave the point a unit outside the plane, so one coordinate is forced onto it.
  // Otherwise the outcode could keep this plane's bit and clip_planes would give the polygon up.
  switch (plane) {
    case OUTCODE_3D_BEHIND: n->y = 1; break;
    case OUTCODE_3D_ABOVE: n->z = n->y; break;
    case OUTCODE_3D_BELOW: n->z = -n->y; break;
    case OUTCODE_3D_RIGHT: n->x = n->y; break;
    default: n->x = -n->y; break;
  }
  n->outcode = get_3d_outcode(n->x, n->y, n->z);
}

template <bool INTENSITY, bool UV>
PolygonVertex* clip_planes(ClipList list) {
  using C = Clipper<INTENSITY, UV>;
  for (const uint32_t plane : PLANES) {
    // list.any is read afresh for each plane, because new vertices can lie beyond planes still to
    // come.
    if (!(list.any & plane)) continue;
    list = clip_list_pass(list, plane, [plane](const PolygonVertex* v, const PolygonVertex* previous) {
      PolygonVertex* n = take_vertex(C::cursor(), C::record());
      intersect<INTENSITY, UV>(v, previous, plane, n, C::record());
      return n;
    });
    // Nothing is visible if no vertices are left, if some remain beyond this plane, or if all of
    // them share another outside plane.
    if (!list.head || (list.any & plane) || list.all) give_up(C::record());
  }
  // A bit left here belongs to a plane already passed or skipped, so the polygon is rejected.
  return list.any ? nullptr : list.head;
}

PolygonVertex* project_list(PolygonVertex* first) {
  for (PolygonVertex* v = first; v; v = v->next) project_3d_vertex(v);
  return first;
}

template <bool INTENSITY, bool UV>
PolygonVertex* clip_raw(uint32_t or_outcodes, PolygonVertex* first, PolygonVertex* last,
                        PolygonVertex* next_free) {
  using C = Clipper<INTENSITY, UV>;
  if (set_recover(C::record())) return nullptr;
  // New vertices are taken from next_free onward, so pool entries before it are left for the
  // caller's own list.
  C::cursor() = next_free;
  if (!first || !last) return nullptr;
  // The zero claims that no plane excludes every vertex; the caller must have rejected such
  // polygons. With or_outcodes zero no plane is clipped and the list is just projected.
  PolygonVertex* clipped = clip_planes<INTENSITY, UV>(ClipList{first, last, or_outcodes, 0});
  return clipped ? project_list(clipped) : nullptr;
}

// Copies the input into the pool with z scaled and clips it.
template <bool UV>
PolygonVertex* clip_full(const PolygonVertex* first) {
  using C = Clipper<false, UV>;
  if (set_recover(C::record())) return nullptr;
  C::cursor() = vertex_buffer;
  const auto take = [] { return take_vertex(C::cursor(), C::record()); };
  const auto place = [](const PolygonVertex* in, PolygonVertex* n) {
    // z must be scaled before the outcode is taken, since the planes above and below compare it
    // directly with depth.
    n->z = scale_eye_z(in->z);
    n->outcode = get_3d_outcode(n->x, n->y, n->z);
  };
  const ClipList list = copy_clip_list(first, take, place);
  if (!list.head || list.all) return nullptr;
  // With every vertex inside, the copied list is already the answer.
  if (!list.any) return list.head;
  return clip_planes<false, UV>(list);
}

// Clips the outside end `e` (a copy in the pool) against the other end `o`.
void clip_line_end(PolygonVertex* e, const PolygonVertex* o) {
  for (const uint32_t plane : PLANES) {
    if (!(e->outcode & plane)) continue;
    PolygonVertex moved;
    intersect<false, false>(e, o, plane, &moved, &line_recover);
    moved.next = e->next;
    *e = moved;
    // Still being beyond the plane, or now sharing an outside plane with the other end, means the
    // line misses the view.
    if ((e->outcode & plane) || (e->outcode & o->outcode)) give_up(&line_recover);
  }
  if (e->outcode) give_up(&line_recover);
}

}  // namespace

void project_3d_vertex(PolygonVertex* v) {
  project_3d_point(v->x, v->y, v->z, &v->screen_x, &v->screen_y);
}

PolygonVertex* clip_raw_3d_polygon(uint32_t or_outcodes, PolygonVertex* first,
                                   PolygonVertex* last, PolygonVertex* next_free) {
  return clip_raw<false, false>(or_outcodes, first, last, next_free);
}

PolygonVertex* clip_raw_3d_gouraud_shaded_polygon(uint32_t or_outcodes, PolygonVertex* first,
                                                  PolygonVertex* last, PolygonVertex* next_free) {
  return clip_raw<true, false>(or_outcodes, first, last, next_free);
}

PolygonVertex* clip_raw_3d_textured_polygon(uint32_t or_outcodes, PolygonVertex* first,
                                            PolygonVertex* last, PolygonVertex* next_free) {
  return clip_raw<false, true>(or_outcodes, first, last, next_free);
}

PolygonVertex* clip_raw_3d_gouraud_shaded_textured_polygon(uint32_t or_outcodes,
                                                           PolygonVertex* first,
                                                           PolygonVertex* last,
                                                           PolygonVertex* next_free) {
  return clip_raw<true, true>(or_outcodes, first, last, next_free);
}

// The result is not projected: its screen coordinates are not computed here, unlike those from
// clip_3d_textured_polygon.
PolygonVertex* get_3d_clipped_polygon(const PolygonVertex* first) {
  return clip_full<false>(first);
}

PolygonVertex* clip_3d_textured_polygon(const PolygonVertex* first) {
  PolygonVertex* clipped = clip_full<true>(first);
  return clipped ? project_list(clipped) : nullptr;
}

void fill_3d_masked_textured_polygon(const PolygonVertex* first, const TextureDescriptor& texture) {
  const PolygonVertex* clipped = clip_3d_textured_polygon(first);
  // A negative cyclic order is not drawn, while zero still is. The test takes the clipped and
  // projected list.
  if (clipped && get_robust_cyclic_order(clipped) >= 0) {
    fill_masked_textured_polygon(clipped, texture);
  }
}

int32_t clip_raw_3d_line(PolygonVertex** a, PolygonVertex** b) {
  if (set_recover(&line_recover)) return 0;
  PolygonVertex* new_a = *a;
  PolygonVertex* new_b = *b;
  // An inside end keeps its own vertex and is not projected here, so its screen coordinates must
  // already be set. An outside end is replaced by a pool copy, leaving the caller's vertex
  // unchanged.
  if ((*a)->outcode) {
    new_a = &vertex_buffer[0];
    *new_a = **a;
    clip_line_end(new_a, *b);
    project_3d_vertex(new_a);
  }
  if ((*b)->outcode) {
    new_b = &vertex_buffer[1];
    *new_b = **b;
    // *a still points to the original end, because the caller's pointers are replaced after both
    // clips succeed. A miss therefore leaves them unchanged.
    clip_line_end(new_b, *a);
    project_3d_vertex(new_b);
  }
  *a = new_a;
  *b = new_b;
  return 1;
}

void set_3d_point(int32_t x, int32_t depth, int32_t z, uint8_t colour) {
  const int32_t scaled = scale_eye_z(z);
  // This test must stay ahead of the projection and the direct screen write, which has no bounds
  // test of its own.
  if (get_3d_outcode(x, depth, scaled) != 0) return;
  int32_t sx, sy;
  project_3d_point(x, depth, scaled, &sx, &sy);
  screen_line_start[sy][sx] = colour;
}

}  // namespace vrel
