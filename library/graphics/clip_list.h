// The working list of the polygon clippers (2D window and 3D view), each a
// Sutherland-Hodgman walk: vertices linked in order as they are appended,
// with the OR and the AND of their outcodes kept on the way.
#pragma once
#include <cstdint>

#include "library/graphics/polygon.h"

namespace vrel {

struct ClipList {
  PolygonVertex* head = nullptr;
  PolygonVertex* tail = nullptr;
  uint32_t any = 0;    // OR of the outcodes
  uint32_t all = ~0u;  // AND of the outcodes

  void append(PolygonVertex* v) {
    (tail ? tail->next : head) = v;
    tail = v;
    any |= v->outcode;
    all &= v->outcode;
  }
  void close() {
    if (tail) tail->next = nullptr;
  }
};

// A polygon copied into a clipper's pool: `take()` gives each record and
// `place(original, copy)` sets the copy's clip coordinates and outcode.
template <typename Take, typename Place>
ClipList copy_clip_list(const PolygonVertex* first, Take take, Place place) {
  ClipList list;
  for (const PolygonVertex* in = first; in; in = in->next) {
    PolygonVertex* n = take();
    *n = *in;
    place(in, n);
    list.append(n);
  }
  list.close();
  return list;
}

// One pass against the boundary `bit`, starting with the closing edge: the
// vertices inside it, and where an edge crosses it the crossing that
// `cross(v, previous)` makes. The list's records are relinked.
template <typename Cross>
ClipList clip_list_pass(const ClipList& list, uint32_t bit, Cross cross) {
  ClipList out;
  const PolygonVertex* previous = list.tail;
  for (PolygonVertex* v = list.head; v;) {
    PolygonVertex* next = v->next;  // before append relinks v
    if ((v->outcode ^ previous->outcode) & bit) out.append(cross(v, previous));
    if (!(v->outcode & bit)) out.append(v);
    previous = v;
    v = next;
  }
  out.close();
  return out;
}

}  // namespace vrel
