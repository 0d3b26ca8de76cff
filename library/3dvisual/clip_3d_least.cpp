/*
 * Cuts eye-space polygons, lines and points to the view pyramid. Outcode bits choose the planes
 * that matter. For a polygon, each needed plane gets one pass that relinks the surviving records
 * in place and takes new corners from the pool, and the OR of the survivors' outcodes decides
 * which later planes still need a pass. Lines cut their ends separately, and points are only
 * tested. Projection comes last, on vertices whose outcode is zero, except in
 * get_3d_clipped_polygon, which stays in eye space.
 */
#include "library/3dvisual/clip_3d_least.h"

#include <cstdlib>

#include "library/3dvisual/ground_projection.h"
#include "library/3dvisual/view_core_least.h"
#include "library/graphics/screen.h"

namespace vrel {

namespace {

// The depth plane goes first, so the four side planes work on vertices that already have a depth
// of at least 1.
constexpr uint32_t PLANES[5] = {0x80, 8, 4, 2, 1};

// Signed distance, zero on the plane and negative outside it. It is not normalised, which is
// enough because intersect uses only the ratio of two distances to the same plane. The 64-bit sum
// cannot overflow.
int64_t distance(uint32_t plane, const PolygonVertex& v) {
  switch (plane) {
    case 0x80: return int64_t{v.y} - 1;
    case 8: return int64_t{v.y} - v.z;
    case 4: return int64_t{v.y} + v.z;
    case 2: return int64_t{v.y} - v.x;
    default: return int64_t{v.y} + v.x;
  }
}

// t is a fraction with 31 binary places, and the added half rounds to nearest: from 10 to 20 with
// t = 1 << 30 gives 15.
int32_t lerp(int32_t from, int32_t to, int64_t t) {
  return static_cast<int32_t>(from + ((static_cast<int64_t>(to - int64_t{from}) * t + (1ll << 30)) >> 31));
}

// Finds the crossing at the fraction |dv| / |dv - dp| of the way from v to p. For plane 2, v at x
// 30, depth 10 has distance -20 and p at x 0, depth 20 has distance 20, so the fraction is a half
// and the crossing is x 15, depth 15. A fraction above 1 fails.
bool intersect(uint32_t plane, const PolygonVertex& v, const PolygonVertex& p, PolygonVertex& out) {
  const int64_t dv = distance(plane, v), e = dv - distance(plane, p);
  const int64_t a = std::llabs(dv), b = std::llabs(e);
  if (b < a) return false;
  out = v;
  // A fraction of exactly 1 takes p whole. This also catches two zero distances, so the division
  // below never has a zero divisor.
  if (b == a) {
    out = p;
  } else {
    const int64_t t = (a << 31) / b;
    out.x = lerp(v.x, p.x, t), out.y = lerp(v.y, p.y, t), out.z = lerp(v.z, p.z, t);
    out.u = lerp(v.u, p.u, t), out.v = lerp(v.v, p.v, t);
    out.intensity = lerp(v.intensity, p.intensity, t);
  }
  // Rounding can leave the point just off the plane, so the coordinate is forced onto it.
  // Otherwise the fresh outcode could still carry this plane's bit and the polygon would be
  // rejected.
  switch (plane) {
    case 0x80: out.y = 1; break;
    case 8: out.z = out.y; break;
    case 4: out.z = -out.y; break;
    case 2: out.x = out.y; break;
    default: out.x = -out.y; break;
  }
  out.outcode = get_3d_outcode(out.x, out.y, out.z);
  return true;
}

// One plane pass; null when nothing is left.
PolygonVertex* pass(uint32_t plane, PolygonVertex* first, PolygonVertex*& pool, uint32_t& or_codes) {
  PolygonVertex* last = first;
  while (last->next) last = last->next;
  PolygonVertex *head = nullptr, *tail = nullptr;
  uint32_t all = 0xff;
  or_codes = 0;
  const auto append = [&](PolygonVertex* v) {
    if (tail) tail->next = v;
    else head = v;
    tail = v;
    or_codes |= v->outcode, all &= v->outcode;
  };
  // Starting from the last vertex makes the closing edge, last to first, the first one tested.
  PolygonVertex* previous = last;
  for (PolygonVertex* v = first; v;) {
    PolygonVertex* following = v->next;
    // An edge crosses when just one end has the plane's bit. The crossing goes in before v, which
    // keeps the winding: with A outside and B, C inside, ABC becomes CA-crossing, AB-crossing, B,
    // C.
    if (((v->outcode ^ previous->outcode) & plane) != 0) {
      if (pool == vertex_buffer + VERTEX_BUFFER_SIZE) return nullptr;
      if (!intersect(plane, *v, *previous, *pool)) return nullptr;
      append(pool++);
    }
    if (!(v->outcode & plane)) append(v);
    previous = v;
    v = following;
  }
  if (!head) return nullptr;
  // The last kept record may still link to a dropped vertex, so the list is ended here.
  tail->next = nullptr;
  if ((or_codes & plane) || all) return nullptr;
  return head;
}

// pass rewrites or_codes, so each plane is tested against the current polygon and not the one
// first given. A bit left after the last plane gives null.
PolygonVertex* clip_polygon(uint32_t or_codes, PolygonVertex* first, PolygonVertex* pool) {
  for (uint32_t plane : PLANES) {
    if (!(or_codes & plane)) continue;
    first = pass(plane, first, pool, or_codes);
    if (!first) return nullptr;
  }
  return or_codes ? nullptr : first;
}

PolygonVertex* clip_and_project(uint32_t or_codes, PolygonVertex* first, PolygonVertex* pool) {
  first = clip_polygon(or_codes, first, pool);
  for (PolygonVertex* v = first; v; v = v->next) project_eye_vertex(*v);
  return first;
}

}  // namespace

PolygonVertex* clip_raw_3d_polygon(uint32_t or_outcodes, PolygonVertex* first, PolygonVertex*,
                                   PolygonVertex* first_free) {
  return clip_and_project(or_outcodes, first, first_free);
}
PolygonVertex* clip_raw_3d_gouraud_shaded_polygon(uint32_t or_outcodes, PolygonVertex* first,
                                                  PolygonVertex*, PolygonVertex* first_free) {
  return clip_and_project(or_outcodes, first, first_free);
}
PolygonVertex* clip_raw_3d_gouraud_shaded_textured_polygon(uint32_t or_outcodes, PolygonVertex* first,
                                                           PolygonVertex*, PolygonVertex* first_free) {
  return clip_and_project(or_outcodes, first, first_free);
}

// Copies fill vertex_buffer from its start and crossings take the records after them, so both
// share one limit. An empty list gives null.
PolygonVertex* get_3d_clipped_polygon(const PolygonVertex* first) {
  PolygonVertex* pool = vertex_buffer;
  PolygonVertex *head = nullptr, *tail = nullptr;
  uint32_t any = 0, all = 0xff;
  for (const PolygonVertex* v = first; v; v = v->next) {
    if (pool == vertex_buffer + VERTEX_BUFFER_SIZE) return nullptr;
    PolygonVertex* copy = pool++;
    *copy = *v;
    copy->z = scale_eye_z(v->z);
    copy->outcode = get_3d_outcode(copy->x, copy->y, copy->z);
    copy->next = nullptr;
    any |= copy->outcode, all &= copy->outcode;
    if (tail) tail->next = copy;
    else head = copy;
    tail = copy;
  }
  if (!head || all) return nullptr;
  return any ? clip_polygon(any, head, pool) : head;
}

int clip_raw_3d_line(PolygonVertex** a, PolygonVertex** b) {
  PolygonVertex* ends[2] = {*a, *b};
  PolygonVertex clipped[2];
  for (int e = 0; e < 2; ++e) {
    PolygonVertex end = *ends[e];
    // The other end is read as it was passed in, so both cuts lie along the original line.
    const PolygonVertex& other = *ends[1 - e];
    if (!end.outcode) continue;
    for (uint32_t plane : PLANES) {
      if (!(end.outcode & plane)) continue;
      PolygonVertex cut;
      if (!intersect(plane, end, other, cut)) return 0;
      end = cut;
      if ((end.outcode & plane) || (end.outcode & other.outcode)) return 0;
    }
    if (end.outcode) return 0;
    project_eye_vertex(end);
    clipped[e] = end;
  }
  // Results are stored only after both ends succeed, so a rejected line leaves the pointers and
  // vertex_buffer as they were.
  for (int e = 0; e < 2; ++e)
    if (ends[e]->outcode) {
      vertex_buffer[e] = clipped[e];
      (e == 0 ? *a : *b) = &vertex_buffer[e];
    }
  return 1;
}

void set_3d_point(int32_t x, int32_t depth, int32_t z, uint8_t colour) {
  PolygonVertex v{};
  v.x = x, v.y = depth, v.z = scale_eye_z(z);
  // Rejecting before projection keeps the pixel write below to points inside the view.
  if (get_3d_outcode(v.x, v.y, v.z) != 0) return;
  project_eye_vertex(v);
  screen_line_start[v.screen_y][v.screen_x] = colour;
}

}  // namespace vrel
