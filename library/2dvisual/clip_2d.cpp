// The 2D polygon clippers: one design, a flat form and a Gouraud form that
// also carries intensity. Each edge pass is a Sutherland-Hodgman step that
// walks the list starting with the closing edge. Records come from
// vertex_buffer and are never given back; a polygon that proves invisible
// (or would need more than the whole pool) leaves through the clipper's
// recovery point with nothing drawn.
#include "library/2dvisual/clip_2d.h"

#include <cstdint>
#include <initializer_list>

#include "library/2dvisual/fixed_2d.h"
#include "library/2dvisual/visual_2d.h"
#include "library/graphics/clip_list.h"
#include "library/maths/recover.h"

namespace vrel {

PolygonVertex* next_available_vertex_2d = vertex_buffer;
PolygonVertex* next_available_gouraud_vertex_2d = vertex_buffer;

namespace {

RecoverRecord flat_recover;
RecoverRecord gouraud_recover;

template <bool GOURAUD>
struct Clipper {
  static PolygonVertex*& cursor() {
    return GOURAUD ? next_available_gouraud_vertex_2d : next_available_vertex_2d;
  }
  static RecoverRecord* record() { return GOURAUD ? &gouraud_recover : &flat_recover; }
  [[noreturn]] static void give_up() { recover(record(), 1); }

  static PolygonVertex* take_vertex() {
    PolygonVertex*& c = cursor();
    const auto at = reinterpret_cast<uintptr_t>(c);
    if (at < reinterpret_cast<uintptr_t>(vertex_buffer) ||
        at >= reinterpret_cast<uintptr_t>(vertex_buffer + VERTEX_BUFFER_SIZE)) {
      give_up();
    }
    return c++;
  }
};

// The crossing of the edge V-P with one window edge, measured from V.
template <bool GOURAUD>
PolygonVertex* make_intersection(const PolygonVertex* v, const PolygonVertex* p,
                                 uint32_t bit) {
  PolygonVertex* n = Clipper<GOURAUD>::take_vertex();
  *n = *v;
  int64_t t, d;
  if (bit & (OUTCODE_ABOVE | OUTCODE_BELOW)) {
    if (p->y == v->y) Clipper<GOURAUD>::give_up();
    const int32_t bound = bit == OUTCODE_ABOVE ? window_y_max_2d : window_y_min_2d;
    t = int64_t{bound} - v->y;
    d = int64_t{p->y} - v->y;
    n->x = step_toward(v->x, p->x, t, d);
    n->y = bound;
  } else {
    if (p->x == v->x) Clipper<GOURAUD>::give_up();
    const int32_t bound = bit == OUTCODE_RIGHT ? window_x_max_2d : window_x_min_2d;
    t = int64_t{bound} - v->x;
    d = int64_t{p->x} - v->x;
    n->y = step_toward(v->y, p->y, t, d);
    n->x = bound;
  }
  if constexpr (GOURAUD) n->intensity = step_toward(v->intensity, p->intensity, t, d);
  n->outcode = get_2d_outcode(n->x, n->y);
  return n;
}

// The edge passes the OR calls for, then the map to the screen.
template <bool GOURAUD>
PolygonVertex* clip_and_map(ClipList list) {
  for (const uint32_t bit : {OUTCODE_ABOVE, OUTCODE_BELOW, OUTCODE_RIGHT, OUTCODE_LEFT}) {
    if (!(list.any & bit)) continue;
    list = clip_list_pass(list, bit, [bit](const PolygonVertex* v, const PolygonVertex* previous) {
      return make_intersection<GOURAUD>(v, previous, bit);
    });
    if (!list.head || (list.any & bit) || list.all) Clipper<GOURAUD>::give_up();
  }
  if (list.any) return nullptr;
  for (PolygonVertex* v = list.head; v; v = v->next) {
    map_2d_window_to_screen(v->x, v->y, &v->screen_x, &v->screen_y);
  }
  return list.head;
}

template <bool GOURAUD>
PolygonVertex* clip_world_polygon(const PolygonVertex* first) {
  using C = Clipper<GOURAUD>;
  if (set_recover(C::record())) return nullptr;
  C::cursor() = vertex_buffer;
  const auto place = [](const PolygonVertex* in, PolygonVertex* n) {
    get_2d_window_coords(in->x, in->y, &n->x, &n->y);
    n->outcode = get_2d_outcode(n->x, n->y);
  };
  const ClipList list = copy_clip_list(first, C::take_vertex, place);
  if (!list.head || list.all) return nullptr;
  return clip_and_map<GOURAUD>(list);
}

}  // namespace

PolygonVertex* clip_2d_polygon(const PolygonVertex* first) {
  return clip_world_polygon<false>(first);
}

PolygonVertex* clip_2d_gouraud_shaded_polygon(const PolygonVertex* first) {
  return clip_world_polygon<true>(first);
}

PolygonVertex* clip_raw_2d_polygon(uint32_t or_outcodes, PolygonVertex* first,
                                   PolygonVertex* last, PolygonVertex* next_free) {
  if (set_recover(Clipper<false>::record())) return nullptr;
  next_available_vertex_2d = next_free;
  if (!first || !last) return nullptr;
  return clip_and_map<false>(ClipList{first, last, or_outcodes, 0});
}

void fill_2d_polygon(const PolygonVertex* first, FillPattern pattern) {
  if (const PolygonVertex* clipped = clip_2d_polygon(first)) fill_polygon(clipped, pattern);
}

void fill_2d_translucent_polygon(const PolygonVertex* first, const ColourMap& map) {
  if (const PolygonVertex* clipped = clip_2d_polygon(first)) {
    fill_translucent_polygon(clipped, map);
  }
}

void fill_2d_gouraud_shaded_polygon(const PolygonVertex* first, FillPattern value) {
  if (const PolygonVertex* clipped = clip_2d_gouraud_shaded_polygon(first)) {
    fill_gouraud_shaded_polygon(clipped, value);
  }
}

}  // namespace vrel
