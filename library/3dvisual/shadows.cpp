/*
 * Projects an object's faces along the light onto a flat plane and fills the result as a mesh.
 * draw_3d_object_shadow picks the level of detail, finds the plane's height, tests the shadow's
 * eight corners against the view and then sends the face list through the shared display-program
 * interpreter with shadow drawers. Sub-objects come back into the same function through
 * process_shadow_gosub, so vertex storage is split by nesting level. Much state is passed in
 * globals: the object's eye origin, its scale and the rotation factors must be set before
 * get_shadow_point runs.
 */
#include "library/3dvisual/shadows.h"

#include <algorithm>
#include <iterator>

#include "library/3dvisual/clip_3d.h"
#include "library/3dvisual/palette_3d.h"
#include "library/3dvisual/object_render.h"
#include "library/3dvisual/face_draw.h"
#include "library/3dvisual/face_record.h"
#include "library/3dvisual/effects_support.h"
#include "library/3dvisual/terrain.h"
#include "library/3dvisual/features.h"
#include "library/3dvisual/sector_scan.h"
#include "library/3dvisual/mobile_objects.h"
#include "library/debug/debug_log.h"
#include "library/graphics/palette.h"

namespace vrel {

namespace {

constexpr int32_t SHADOW_BELOW_OBJECT = 256;
constexpr uint8_t SHADOW_COLOUR = 2;

// The height is multiplied by 8 in 32 bits before the fixed-point multiply, so heights have to
// stay below 2^28.
int32_t displace(int32_t height, int32_t factor) { return multiply_fixed(height * 8, factor); }

struct ShadowAnchor {
  Vector3 s;
  int32_t h;
};

// Finds where the light carries the object's origin, and the origin's height h above the surface.
// Above or inside cloud the surface is the cloud top. Below it the terrain is read twice, first
// under the object for h and then at the displaced point for the plane's z. h is not recomputed
// from the second reading.
ShadowAnchor get_shadow_anchor(const Viewpoint& p) {
  ShadowAnchor anchor;
  if (cloud_mode != CLOUD_MODE_BELOW) {
    const int32_t top = visual_configuration.cloud_top;
    anchor.h = std::max(0, p.z - top);
    anchor.s = {p.x + displace(anchor.h, shadow_cast_x_factor),
                p.y + displace(anchor.h, shadow_cast_y_factor), top};
  } else {
    anchor.h = std::max(0, p.z - get_terrain_elevation(p.x, p.y));
    anchor.s.x = p.x + displace(anchor.h, shadow_cast_x_factor);
    anchor.s.y = p.y + displace(anchor.h, shadow_cast_y_factor);
    anchor.s.z = get_terrain_elevation(anchor.s.x, anchor.s.y);
  }
  // Rising ground at the displaced point could put the plane level with the object or over it, so
  // the plane is held 256 units below the origin and then raised to 0 if negative. With p.z 1000
  // and ground at 900 it becomes 744; with p.z 100 and ground at 0 it goes to -156 and back to 0.
  anchor.s.z = std::min(anchor.s.z, p.z - SHADOW_BELOW_OBJECT);
  if (anchor.s.z <= 0) anchor.s.z = 0;
  return anchor;
}

// The scale has 24 fraction bits, so 1 << 24 leaves a coordinate unchanged and 0x1800000 turns 100
// into 150. The product needs 64 bits, and the added half rounds to nearest.
int32_t scale_coordinate(int32_t v, int32_t scale) {
  return static_cast<int32_t>((int64_t{v} * scale + (1 << 23)) >> 24);
}

// Eye space of the shadow of an object-space point given as three int16
// 16-unit coordinates.
Vector3 get_shadow_point(const uint8_t* coordinates, int32_t h) {
  // The bytes are joined low byte first and the cast to int16 restores the sign: ff ff gives -1,
  // hence -16.
  Vector3 v{16 * static_cast<int16_t>(coordinates[0] | coordinates[1] << 8),
            16 * static_cast<int16_t>(coordinates[2] | coordinates[3] << 8),
            16 * static_cast<int16_t>(coordinates[4] | coordinates[5] << 8)};
  if (object_is_scaled)
    v = {scale_coordinate(v.x, object_x_scale), scale_coordinate(v.y, object_y_scale),
         scale_coordinate(v.z, object_z_scale)};
  const auto& b = b_factors.m;
  const int32_t wx = dot_fixed(b[0][0], v.x, b[0][1], v.y, b[0][2], v.z);
  const int32_t wy = dot_fixed(b[1][0], v.x, b[1][1], v.y, b[1][2], v.z);
  const int32_t wz = dot_fixed(b[2][0], v.x, b[2][1], v.y, b[2][2], v.z);
  // k is the turned point's height above the shadow plane. A point 40 below the origin of an
  // object at h 1000 is shifted as for 960, so higher parts of the object are thrown further.
  const int32_t k = wz + h;
  const int32_t sx = wx + displace(k, shadow_cast_x_factor);
  const int32_t sy = wy + displace(k, shadow_cast_y_factor);
  const auto& a = a_factors.m;
  // The third column of a_factors is left out because a shadow point has no height over its plane.
  // The plane's own height is already in the eye origin set by draw_3d_object_shadow.
  return {xeo_object + round_fixed_product(int64_t{a[0][0]} * sx + int64_t{a[0][1]} * sy),
          yeo_object + round_fixed_product(int64_t{a[1][0]} * sx + int64_t{a[1][1]} * sy),
          zeo_object + round_fixed_product(int64_t{a[2][0]} * sx + int64_t{a[2][1]} * sy)};
}

// See-through shimmer and points and lines cast nothing.
bool casts_shadow(uint8_t mode) {
  return face_layouts[mode].polygon && mode != RENDER_HEAT_HAZE;
}

// One vertex array per gosub level (the top one and five saved), with the
// count the face records index.
PolygonVertex shadow_vertices[OBJECT_STACK_DEPTH + 1][MAX_OBJECT_VERTICES];
// Scratch space for one face at a time. The links are rebuilt for each face, so nothing may keep a
// pointer into it.
PolygonVertex shadow_polygon[MAX_OBJECT_VERTICES];
// Index of the next free row of shadow_vertices. A sub-object drawn from within a face list takes
// the next row, which leaves its parent's vertices intact for the faces that follow.
int32_t shadow_nesting = 0;

// The shadow face drawer of the display-program interpreter, for shadows
// wholly or partly inside the view.
template <bool Partly, bool Primary>
const uint8_t* draw_shadow_face(const uint8_t* face, PolygonVertex* vertices, const int32_t*) {
  const uint8_t mode = face[0], n = face[1];
  if (mode >= RENDER_MODE_COUNT) {
    VREL_FATAL("Illegal render mode encountered in 3D object data.");
    return face;
  }
  const FaceLayout& layout = face_layouts[mode];
  const uint8_t* entry = face + 2 + layout.leading;
  // Worked out before the tests so that a skipped face still moves the interpreter on to the next
  // record.
  const uint8_t* after = face + get_face_record_size(layout, n);
  // The count test also protects the code below, which takes the address of vertex n - 1.
  if (!casts_shadow(mode) || n < 1) return after;
  uint32_t all = 0xff, any = 0;
  for (int32_t i = 0; i < n; ++i, entry += layout.vertex_bytes) {
    shadow_polygon[i] = vertices[*entry];
    shadow_polygon[i].next = i + 1 < n ? &shadow_polygon[i + 1] : nullptr;
    all &= shadow_polygon[i].outcode;
    any |= shadow_polygon[i].outcode;
  }
  // A bit left in `all` means every vertex lies beyond the same view limit, so no part of the face
  // can show. A bit in `any` alone means the face must be clipped.
  if (Partly && all) return after;
  const PolygonVertex* first = shadow_polygon;
  if (Partly && any) {
    first = clip_raw_3d_polygon(any, shadow_polygon, &shadow_polygon[n - 1], vertex_buffer);
    if (!first) {
      face_cyclic = -1;
      return after;
    }
  }
  // A primary face sets face_cyclic from the projected shadow's winding and is dropped when that
  // is negative. The other variant draws without testing the winding.
  if (Primary) {
    face_cyclic = Partly && any ? get_robust_cyclic_order(first) : get_cyclic_order(first);
    if (face_cyclic < 0) return after;
  }
  const FillPattern colour = solid_colours[remap_visual_colours.colour[SHADOW_COLOUR]];
  if (mode == RENDER_GLASS)
    fill_medium_meshed_polygon(first, colour);
  else
    fill_fine_meshed_polygon(first, colour);
  return after;
}

void process_shadow_gosub(int32_t slot) { draw_sub_instance(slot, draw_3d_object_shadow); }

template <bool Partly>
constexpr FaceDrawer shadow_face_drawer = {draw_shadow_face<Partly, true>,
                                           draw_shadow_face<Partly, false>, process_shadow_gosub,
                                           Partly};

template <bool Partly>
void draw_shadow_faces(const Object3dLists& lists, int32_t h) {
  // The array has OBJECT_STACK_DEPTH + 1 rows, so a nesting equal to the depth is still a valid
  // index.
  if (!lists.vertices || !lists.face_list || shadow_nesting > OBJECT_STACK_DEPTH) return;
  PolygonVertex* vertices = shadow_vertices[shadow_nesting++];
  for (int32_t i = 0; i < lists.vertex_count; ++i) {
    const Vector3 e = get_shadow_point(lists.vertices + 6 * i, h);
    PolygonVertex& v = vertices[i];
    v = {};
    v.x = e.x;
    v.y = e.y;
    v.z = scale_eye_z(e.z);
    v.outcode = Partly ? get_3d_outcode(v.x, v.y, v.z) : 0;
    // Points outside the view are not projected here, since they may lie at or behind the eye.
    // Faces that use them go through the clipper.
    if (v.outcode == 0) project_3d_point(v.x, v.y, v.z, &v.screen_x, &v.screen_y);
  }
  run_3d_face_list(lists.face_list, shadow_face_drawer<Partly>, vertices, nullptr);
  --shadow_nesting;
}

}  // namespace

void check_for_shadow_on_object(Vector3& anchor, const Vector3& position, int32_t& height) {
  // The theatre test must come before the map lookup, because the shifted coordinates index the
  // array directly.
  if (anchor.z != 0 || !is_inside_theatre(anchor.x, anchor.y)) return;
  for (Object3dInstance* ship = mobile_object_map[(anchor.x >> SECTOR_SHIFT) * MAP_SECTORS +
                                                  (anchor.y >> SECTOR_SHIFT)];
       ship; ship = ship->next) {
    const Object3dHeader* header = find_3d_object_header(ship->object_number);
    if (!header || !(header->flags & OBJECT_HAS_DECK) || !get_rotated_mobile_object_collision_test(ship, anchor))
      continue;
    // The deck height is used as an absolute z, and height and anchor are recomputed for it: an
    // object at 1000 over a deck at 60 gets 940. The first matching ship in the anchor's sector
    // ends the search, and the moved anchor is not tested against the deck again.
    anchor.z = header->height;
    height = std::max(0, position.z - anchor.z);
    anchor.x = position.x + displace(height, shadow_cast_x_factor);
    anchor.y = position.y + displace(height, shadow_cast_y_factor);
    return;
  }
}

void draw_3d_object_shadow(Object3dInstance* instance) {
  int32_t number = instance->object_number;
  const Object3dHeader* header = find_3d_object_header(number);
  if (!header || !instance->world) return;
  current_3d_instance = instance;
  animation_flags = instance->animation_flags;
  if (header->kind == OBJECT_KIND_TRUE) {
    if (object_3d_lists[number].sub_objects) maintain_3d_object(instance);
    object_x_scale = instance->x_scale;
    object_y_scale = instance->y_scale;
    object_z_scale = instance->z_scale;
    object_is_scaled = instance->scaled;
  } else {
    object_is_scaled = 0;
  }
  // Steps to coarser models while the instance is beyond the current one's switch range. At range
  // 5000, a level switching at 2000 is passed over and one switching at 8000 is kept.
  while (header->switch_range != LAST_LEVEL_OF_DETAIL && header->switch_range < instance->range) {
    number = header->next_level;
    header = find_3d_object_header(number);
    if (!header) return;
  }
  const Object3dLists& lists = object_3d_lists[number];
  const Viewpoint& p = *instance->world;
  ShadowAnchor anchor = get_shadow_anchor(p);
  check_for_shadow_on_object(anchor.s, {p.x, p.y, p.z}, anchor.h);
  // Uses the object's own x and y, not the anchor's, because get_shadow_point adds the light's
  // displacement to each point. The anchor supplies just the plane's z and h from here on.
  const EyePoint origin = get_eye_position(p.x, p.y, anchor.s.z);
  xeo_object = origin.x;
  yeo_object = origin.depth;
  zeo_object = origin.z;
  if (header->kind == OBJECT_KIND_GRID || !lists.corners) return;
  get_object_transformation_matrix(p);
  int32_t xs[8], depths[8], zs[8];
  for (int i = 0; i < 8; ++i) {
    const Vector3 e = get_shadow_point(lists.corners + 6 * i, anchor.h);
    xs[i] = e.x, depths[i] = e.y, zs[i] = e.z;
  }
  // 2 means the corners are wholly in view, so outcodes and clipping are left out; 1 selects the
  // clipping drawer, and other results draw nothing.
  switch (get_3d_visibility(xs, depths, zs, 8)) {
    case 2:
      draw_shadow_faces<false>(lists, anchor.h);
      break;
    case 1:
      draw_shadow_faces<true>(lists, anchor.h);
      break;
    default:
      break;
  }
}

}  // namespace vrel
