#include "library/3dvisual/shadows.h"

#include <algorithm>
#include <iterator>

#include "library/3dvisual/effects_clip_least.h"
#include "library/3dvisual/effects_palette_least.h"
#include "library/3dvisual/effects_render_least.h"
#include "library/3dvisual/effects_support.h"
#include "library/3dvisual/effects_terrain_least.h"
#include "library/3dvisual/mobile_objects.h"
#include "library/debug/debug_log.h"
#include "library/graphics/palette.h"

namespace vrel {

namespace {

constexpr int32_t HAS_DECK = 2;
constexpr int32_t SHADOW_BELOW_OBJECT = 256;
constexpr uint8_t SHADOW_COLOUR = 2;
constexpr int32_t MAX_SHADOW_VERTICES = 256;
constexpr uint8_t GLASS_MODE = 6;
constexpr uint8_t HEAT_HAZE_MODE = 21;

// Bytes of a face record after its mode and vertex count: the fixed part,
// then each vertex's group (its vertex number first).
struct FaceLayout {
  uint8_t fixed, per_vertex;
  bool casts_shadow;
};
constexpr FaceLayout face_layouts[22] = {
    {1, 1, false}, {1, 1, false}, {1, 1, true},  {2, 1, true},  {1, 1, true},  {1, 1, true},
    {0, 1, true},  {3, 3, true},  {3, 3, true},  {2, 1, false}, {2, 1, false}, {2, 1, true},
    {3, 1, true},  {2, 1, true},  {2, 1, true},  {4, 3, true},  {4, 3, true},  {2, 2, true},
    {3, 2, true},  {4, 4, true},  {4, 4, true},
    // Heat haze is see-through shimmer: it casts nothing.
    {0, 1, false}};

int32_t displace(int32_t height, int32_t factor) { return multiply_fixed(height * 8, factor); }

struct ShadowAnchor {
  Vector3 s;
  int32_t h;
};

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
  anchor.s.z = std::min(anchor.s.z, p.z - SHADOW_BELOW_OBJECT);
  if (anchor.s.z <= 0) anchor.s.z = 0;
  return anchor;
}

int32_t scale_coordinate(int32_t v, int32_t scale) {
  return static_cast<int32_t>((int64_t{v} * scale + (1 << 23)) >> 24);
}

// Eye space of the shadow of an object-space point given as three int16
// 16-unit coordinates.
Vector3 get_shadow_point(const uint8_t* coordinates, int32_t h) {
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
  const int32_t k = wz + h;
  const int32_t sx = wx + displace(k, shadow_cast_x_factor);
  const int32_t sy = wy + displace(k, shadow_cast_y_factor);
  const auto& a = a_factors.m;
  return {xeo_object + round_fixed_product(int64_t{a[0][0]} * sx + int64_t{a[0][1]} * sy),
          yeo_object + round_fixed_product(int64_t{a[1][0]} * sx + int64_t{a[1][1]} * sy),
          zeo_object + round_fixed_product(int64_t{a[2][0]} * sx + int64_t{a[2][1]} * sy)};
}

int32_t scale_eye_z(int32_t z) {
  return static_cast<int32_t>((int64_t{z} * scale_z_eye + (1 << 26)) >> 27);
}

void project(PolygonVertex& v) {
  const int64_t depth = v.y;
  v.screen_x = std::min<int32_t>(
      static_cast<int32_t>(viewport_x_min_3d + ((v.x + depth) * viewport_width_3d / 2) / depth),
      viewport_x_max_3d);
  v.screen_y = std::max<int32_t>(
      static_cast<int32_t>(viewport_y_max_3d - ((v.z + depth) * viewport_height_3d / 2) / depth),
      viewport_y_min_3d);
}

// The shadow face drawer of the display-program interpreter, wholly or
// partly inside the view.
template <bool Partly>
struct ShadowFaceDrawer {
  PolygonVertex vertices[MAX_SHADOW_VERTICES];
  int32_t vertex_count = 0;
  PolygonVertex polygon[MAX_SHADOW_VERTICES];

  // Links the listed vertices' shadow points into `polygon`; the AND and OR
  // of their outcodes. False when a number names no vertex.
  bool link(const uint8_t* numbers, int32_t n, int32_t stride, uint32_t& all, uint32_t& any) {
    all = 0xff;
    any = 0;
    if (n < 1) return false;
    for (int32_t i = 0; i < n; ++i) {
      const uint8_t number = numbers[i * stride];
      if (number >= vertex_count) return false;
      polygon[i] = vertices[number];
      polygon[i].next = i + 1 < n ? &polygon[i + 1] : nullptr;
      all &= polygon[i].outcode;
      any |= polygon[i].outcode;
    }
    return true;
  }

  // The polygon to fill or test, clipped when it crosses the view; null
  // when none of it is visible.
  PolygonVertex* visible_polygon(int32_t n, uint32_t any) {
    if (!Partly || any == 0) return polygon;
    return clip_raw_3d_polygon(any, polygon, &polygon[n - 1], vertex_buffer);
  }

  static void fill(const PolygonVertex* first, uint8_t mode) {
    const FillPattern colour = solid_colours[remap_visual_colours.colour[SHADOW_COLOUR]];
    if (mode == GLASS_MODE)
      fill_medium_meshed_polygon(first, colour);
    else
      fill_fine_meshed_polygon(first, colour);
  }

  const uint8_t* draw_face(const uint8_t* record, bool primary) {
    const uint8_t mode = record[0], n = record[1];
    if (mode >= std::size(face_layouts)) {
      VREL_FATAL("Illegal render mode encountered in 3D object data.");
      return record;
    }
    const FaceLayout& layout = face_layouts[mode];
    const uint8_t* numbers = record + 2 + layout.fixed;
    const uint8_t* after = numbers + n * layout.per_vertex;
    uint32_t all, any;
    if (!layout.casts_shadow || !link(numbers, n, layout.per_vertex, all, any)) return after;
    if (Partly && all) return after;
    PolygonVertex* first = visible_polygon(n, any);
    if (!first) {
      face_cyclic = -1;
      return after;
    }
    if (primary) {
      face_cyclic = Partly && any ? get_robust_cyclic_order(first) : get_cyclic_order(first);
      if (face_cyclic < 0) return after;
    }
    fill(first, mode);
    return after;
  }

  const uint8_t* draw_primary_face(const uint8_t* record) { return draw_face(record, true); }
  const uint8_t* draw_secondary_face(const uint8_t* record) { return draw_face(record, false); }

  int32_t get_decision_plane_winding(const uint8_t* numbers, int32_t n) {
    uint32_t all, any;
    if (!link(numbers, n, 1, all, any)) return -1;
    if (Partly && all) return -1;
    PolygonVertex* first = visible_polygon(n, any);
    if (!first) return -1;
    return Partly && any ? get_robust_cyclic_order(first) : get_cyclic_order(first);
  }

  void process_gosub(int32_t slot) {
    Object3dInstance* parent = current_3d_instance;
    if (!parent->sub_instances || slot >= parent->sub_instance_count) return;
    Object3dInstance* sub = parent->sub_instances[slot];
    if (!sub) return;
    sub->range = parent->range;
    push_3d_object();
    draw_3d_object_shadow(sub);
    pop_3d_object();
  }

  // The shadow points of the object's vertex list; false when it holds
  // more than the array.
  bool scan_vertex_list(const uint8_t* list, int32_t h) {
    const int32_t count = static_cast<int16_t>(list[0] | list[1] << 8);
    if (count < 0 || count > MAX_SHADOW_VERTICES) return false;
    vertex_count = count;
    for (int32_t i = 0; i < count; ++i) {
      const Vector3 e = get_shadow_point(list + 2 + 6 * i, h);
      PolygonVertex& v = vertices[i];
      v = {};
      v.x = e.x;
      v.y = e.y;
      v.z = scale_eye_z(e.z);
      v.outcode = Partly ? get_3d_outcode(v.x, v.y, v.z) : 0;
      if (v.outcode == 0) project(v);
    }
    return true;
  }
};

// One drawer per gosub level (the top one and five saved), kept off the
// thread's stack.
int32_t shadow_nesting = 0;

template <bool Partly>
void draw_shadow_faces(const Object3dHeader& header, int32_t h) {
  static ShadowFaceDrawer<Partly> drawers[6];
  if (!header.vertex_list || !header.face_list || shadow_nesting >= 6) return;
  ShadowFaceDrawer<Partly>& drawer = drawers[shadow_nesting++];
  if (drawer.scan_vertex_list(header.vertex_list, h)) scan_3d_object_face_list(header.face_list, drawer);
  --shadow_nesting;
}

}  // namespace

void check_for_shadow_on_object(Vector3& anchor, const Vector3& position, int32_t& height) {
  if (anchor.z != 0 || !is_inside_theatre(anchor.x, anchor.y)) return;
  for (Object3dInstance* ship = mobile_object_map[(anchor.x >> SECTOR_SHIFT) * MAP_SECTORS +
                                                  (anchor.y >> SECTOR_SHIFT)];
       ship; ship = ship->next) {
    const Object3dHeader* header = find_3d_object_header(ship->object_number);
    if (!header || !(header->flags & HAS_DECK) || !get_rotated_mobile_object_collision_test(ship, anchor))
      continue;
    anchor.z = header->height;
    height = std::max(0, position.z - anchor.z);
    anchor.x = position.x + displace(height, shadow_cast_x_factor);
    anchor.y = position.y + displace(height, shadow_cast_y_factor);
    return;
  }
}

void draw_3d_object_shadow(Object3dInstance* instance) {
  const Object3dHeader* header = find_3d_object_header(instance->object_number);
  if (!header || !instance->world) return;
  current_3d_instance = instance;
  animation_flags = instance->animation_flags;
  if (header->kind == 0) {
    maintain_3d_object(instance);
    object_x_scale = instance->x_scale;
    object_y_scale = instance->y_scale;
    object_z_scale = instance->z_scale;
    object_is_scaled = instance->scaled;
  } else {
    object_is_scaled = 0;
  }
  while (header->switch_range != -1 && header->switch_range < instance->range) {
    header = find_3d_object_header(header->next_level);
    if (!header) return;
  }
  const Viewpoint& p = *instance->world;
  ShadowAnchor anchor = get_shadow_anchor(p);
  check_for_shadow_on_object(anchor.s, {p.x, p.y, p.z}, anchor.h);
  const Vector3 origin = transform_to_eye_space(get_eye_offset(p.x, p.y, anchor.s.z));
  xeo_object = origin.x;
  yeo_object = origin.y;
  zeo_object = origin.z;
  if (header->kind == 1 || !header->box_corners) return;
  get_object_transformation_matrix(instance->world);
  int32_t xs[8], depths[8], zs[8];
  for (int i = 0; i < 8; ++i) {
    const Vector3 e = get_shadow_point(header->box_corners + 6 * i, anchor.h);
    xs[i] = e.x, depths[i] = e.y, zs[i] = e.z;
  }
  switch (get_3d_visibility(xs, depths, zs, 8)) {
    case 2:
      draw_shadow_faces<false>(*header, anchor.h);
      break;
    case 1:
      draw_shadow_faces<true>(*header, anchor.h);
      break;
    default:
      break;
  }
}

}  // namespace vrel
