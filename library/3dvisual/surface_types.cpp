/*
 * Finds which surface covers a point by testing it against the face polygons of the feature record
 * under it. The fine layer of 2^22-unit cells is tried first, and a miss there falls through to
 * the super layer of 2^26-unit cells. A record's packed vertices are decoded into a local array,
 * then its faces link those vertices into polygons, and the first one holding the point decides
 * the answer.
 */
#include "library/3dvisual/features.h"
#include "library/debug/debug_log.h"
#include "library/graphics/polygon.h"

namespace vrel {

const char* const surface_type_names[SURFACE_TYPES] = {"Unknown", "River",  "Lake",   "Ocean",
                                                       "Road",    "Railway", "Runway", "Taxiway"};

namespace {

// Vertex positions relative to the record's origin, in world units.
void scan_surface_vertex_list(const uint8_t* list, bool super, PolygonVertex* out) {
  const int count = read_feature_i16(list);
  const uint8_t* p = list + 2;
  for (int k = 0; k < count; ++k) {
    PolygonVertex& v = out[k];
    if (super) {
      v.x = (p[1] - 8) * (1 << 26) + (p[3] - 128) * (1 << 18);
      v.y = (p[2] - 8) * (1 << 26) + (p[4] - 128) * (1 << 18);
      p += 5;
      continue;
    }
    const uint8_t flags = p[0];
    int mx = 32, my = 32, sx = 32, sy = 32;
    v.x = (p[1] - 128) * (1 << 18), v.y = (p[2] - 128) * (1 << 18);
    p += 3;
    if (flags & 4) mx = p[0], my = p[1], p += 2;
    if (flags & 8) sx = p[0], sy = p[1], p += 2;
    // Each optional pair refines the one before by 64 and is centred on 32, so an absent pair adds
    // nothing. Bytes 130, 33 and 31 give 524288 + 4096 - 64 = 528320.
    v.x += (mx - 32) * 4096 + (sx - 32) * 64;
    v.y += (my - 32) * 4096 + (sy - 32) * 64;
  }
}

SurfaceType scan_surface_face_list(const uint8_t* list, PolygonVertex* vertices, int32_t x, int32_t y) {
  const int faces = read_feature_i16(list);
  const uint8_t* p = list + 2;
  for (int f = 0; f < faces; ++f) {
    const uint8_t mode = p[0], surface = p[1], n = p[2];
    const uint8_t* index = p + 3 + (mode == 3 ? 2 : 1);
    p = index + n;
    if (mode > 5) {
      VREL_FATAL("%s", ILLEGAL_RENDER_MODE_MESSAGE);
      return SURFACE_UNKNOWN;
    }
    if (mode < 2) continue;  // dots and lines cover nothing
    // Faces share vertices, so the links are rewritten for each face just before its test.
    for (int k = 0; k < n; ++k) vertices[index[k]].next = k + 1 < n ? &vertices[index[k + 1]] : nullptr;
    if (point_inside_polygon(&vertices[index[0]], x, y)) return static_cast<SurfaceType>(surface);
  }
  return SURFACE_UNKNOWN;
}

}  // namespace

SurfaceType get_record_surface_type(const FeatureRecord& record, bool super, int32_t x, int32_t y) {
  if (!record.vertex_list || !record.face_list) return SURFACE_UNKNOWN;
  PolygonVertex vertices[MAX_FEATURE_VERTICES];
  scan_surface_vertex_list(record.vertex_list, super, vertices);
  return scan_surface_face_list(record.face_list, vertices, x, y);
}

SurfaceType get_surface_type(int32_t x, int32_t y) {
  if (x >= 0 && y >= 0 && x <= 0x0fffffff && y <= 0x0fffffff) {
    const FeatureRecord* record = feature_layer_1[x >> 22][y >> 22];
    if (record) {
      const SurfaceType found = get_record_surface_type(*record, false, x & 0x3fffff, y & 0x3fffff);
      if (found != SURFACE_UNKNOWN) return found;
    }
  }
  // 0x18000000 is six super cells, so ground outside the theatre is covered too: x = -1 falls in
  // cell 5. The sum needs 64 bits for large x.
  const int64_t sx = int64_t{x} + 0x18000000, sy = int64_t{y} + 0x18000000;
  if (sx < 0 || sy < 0 || sx > 0x3fffffff || sy > 0x3fffffff) return SURFACE_UNKNOWN;
  const FeatureRecord* record = super_feature_layer_1[sx >> 26][sy >> 26];
  if (!record) return SURFACE_UNKNOWN;
  return get_record_surface_type(*record, true, x & 0x3ffffff, y & 0x3ffffff);
}

}  // namespace vrel
