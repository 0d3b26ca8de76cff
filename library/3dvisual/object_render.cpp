/*
 * Draws an object instance by interpreting the face list of the level of detail its range selects.
 * draw_3d_object finds the origin in eye coordinates, tests the bounding box, transforms vertices
 * and normals into arrays for the current nesting depth, and hands them to run_list. The object
 * being drawn lives in globals, so a sub-instance is drawn between push_3d_object and
 * pop_3d_object, which save and restore them. List offsets and vertex numbers are followed
 * untested, relying on the checks made when the library was parsed.
 */
#include "library/3dvisual/object_render.h"

#include <cstring>

#include "library/3dvisual/clip_3d.h"
#include "library/3dvisual/face_draw.h"
#include "library/3dvisual/face_record.h"
#include "library/3dvisual/palette_3d.h"
#include "library/3dvisual/view_core.h"
#include "library/3dvisual/visual_3d_hooks.h"
#include "library/debug/debug_log.h"

namespace vrel {

// Set on entry to draw_3d_object; draw_sub_instance reads it to find the parent whose slot is
// called.
Object3dInstance* current_3d_instance = nullptr;
uint32_t animation_flags = 0;
// The current object's origin in eye coordinates, added to every rotated or table-built point.
int32_t xeo_object, yeo_object, zeo_object;
int32_t object_x_scale, object_y_scale, object_z_scale, object_is_scaled;
Object3dState object_3d_stack[OBJECT_STACK_DEPTH];
// Also the nesting depth: 0 while a top-level object is drawn, and the index of the vertex and
// intensity arrays in use.
int32_t object_stack_item = 0;

namespace {

// One vertex and intensity array per nesting level, so a sub-instance
// never overwrites its parent's.
PolygonVertex object_vertices[OBJECT_STACK_DEPTH + 1][MAX_OBJECT_VERTICES];
// One more than the stack holds, because after the last push that is allowed the depth equals
// OBJECT_STACK_DEPTH and still needs its own array.
int32_t object_intensities[OBJECT_STACK_DEPTH + 1][MAX_OBJECT_NORMALS];

// Offsets count from the byte after the 16-bit field: a field at p + 5 holding 10 leads to p + 17.
const uint8_t* jump(const uint8_t* field) { return field + 2 + read_image_16(field); }

int32_t scale_coordinate(int32_t v, int32_t scale) {
  // Multiplies in 64 bits and adds half a unit before dropping the 24 fraction bits, which rounds
  // to nearest: 3 at scale 0.5 is 1.5 and gives 2.
  return static_cast<int32_t>((static_cast<int64_t>(v) * scale + (1 << 23)) >> 24);
}

// Object-axis point of a true object: 16-unit coordinates, scaled when asked.
void object_point(const uint8_t* p, int32_t* x, int32_t* y, int32_t* z) {
  *x = read_image_16(p) * 16;
  *y = read_image_16(p + 2) * 16;
  *z = read_image_16(p + 4) * 16;
  if (object_is_scaled) {
    *x = scale_coordinate(*x, object_x_scale);
    *y = scale_coordinate(*y, object_y_scale);
    *z = scale_coordinate(*z, object_z_scale);
  }
}

// Rotates the object-axis point by c_factors and adds the origin, so both must belong to the
// current object before any point is asked for.
EyePoint true_eye_point(const uint8_t* p) {
  int32_t x, y, z;
  object_point(p, &x, &y, &z);
  const Matrix3& c = c_factors;
  return {add_wrapping(xeo_object, dot_fixed(c.m[0][0], x, c.m[0][1], y, c.m[0][2], z)),
          add_wrapping(yeo_object, dot_fixed(c.m[1][0], x, c.m[1][1], y, c.m[1][2], z)),
          add_wrapping(zeo_object, dot_fixed(c.m[2][0], x, c.m[2][1], y, c.m[2][2], z))};
}

// Needs no multiplication: the first three bytes pick the medium steps along the x, y and z axes,
// the last three the small steps, and the table entries are summed for each eye coordinate. The
// parser keeps all six at 64 or below.
EyePoint grid_eye_point(const uint8_t* b) {
  return {xeo_object + xgx_m[b[0]] + xgy_m[b[1]] + xgz_m[b[2]] + xgx_s[b[3]] + xgy_s[b[4]] + xgz_s[b[5]],
          yeo_object + ygx_m[b[0]] + ygy_m[b[1]] + ygz_m[b[2]] + ygx_s[b[3]] + ygy_s[b[4]] + ygz_s[b[5]],
          zeo_object + zgx_m[b[0]] + zgy_m[b[1]] + zgz_m[b[2]] + zgx_s[b[3]] + zgy_s[b[4]] + zgz_s[b[5]]};
}

template <bool GRID>
int32_t get_box_visibility(const Object3dLists& lists) {
  int32_t xs[8], depths[8], zs[8];
  for (int i = 0; i < 8; ++i) {
    const EyePoint e = GRID ? grid_eye_point(lists.corners + 6 * i) : true_eye_point(lists.corners + 6 * i);
    xs[i] = e.x;
    depths[i] = e.depth;
    zs[i] = e.z;
  }
  return get_3d_visibility(xs, depths, zs, 8);
}

int32_t get_true_3d_object_visibility(const Object3dLists& lists) { return get_box_visibility<false>(lists); }
int32_t get_grid_3d_object_visibility(const Object3dLists& lists) { return get_box_visibility<true>(lists); }

// With PARTIAL, the eye coordinates and outcode are kept for clipping, and only points with
// outcode 0 are projected. Otherwise only the screen position is written, so the remaining fields
// hold leftovers from earlier objects.
template <bool GRID, bool PARTIAL>
void scan_vertex_list(const Object3dLists& lists, PolygonVertex* out) {
  for (int32_t i = 0; i < lists.vertex_count; ++i) {
    const uint8_t* p = lists.vertices + 6 * i;
    const EyePoint e = GRID ? grid_eye_point(p) : true_eye_point(p);
    PolygonVertex& v = out[i];
    const int32_t z = scale_eye_z(e.z);
    if (PARTIAL) {
      v.x = e.x;
      v.y = e.depth;
      v.z = z;
      v.outcode = get_3d_outcode(e.x, e.depth, z);
      if (v.outcode == 0) project_3d_point(e.x, e.depth, z, &v.screen_x, &v.screen_y);
    } else {
      project_3d_point(e.x, e.depth, z, &v.screen_x, &v.screen_y);
    }
  }
}

void scan_completely_visible_true_3d_object_vertex_list(const Object3dLists& l, PolygonVertex* v) {
  scan_vertex_list<false, false>(l, v);
}
void scan_partially_visible_true_3d_object_vertex_list(const Object3dLists& l, PolygonVertex* v) {
  scan_vertex_list<false, true>(l, v);
}
void scan_completely_visible_grid_3d_object_vertex_list(const Object3dLists& l, PolygonVertex* v) {
  scan_vertex_list<true, false>(l, v);
}
void scan_partially_visible_grid_3d_object_vertex_list(const Object3dLists& l, PolygonVertex* v) {
  scan_vertex_list<true, true>(l, v);
}

void scan_true_3d_object_normal_list(const Object3dLists& lists, int32_t* intensities) {
  const Matrix3& b = b_factors;  // columns: the object's right, forward and up
  int32_t l[3];
  for (int axis = 0; axis < 3; ++axis) {
    // Turns the light into the object's axes once, by the transposed matrix, instead of turning
    // each normal into the world's.
    l[axis] = dot_fixed(ls_uvec[0], b.m[0][axis], ls_uvec[1], b.m[1][axis], ls_uvec[2], b.m[2][axis]);
  }
  const int32_t lit = (visual_configuration.object_detail & OBJECT_DETAIL_GOURAUD)
                          ? lists.gouraud_lit_count
                          : lists.flat_lit_count;
  for (int32_t i = 0; i < lists.normal_count; ++i) {
    // Cleared rather than skipped, as the array is reused and would still hold another object's
    // intensities.
    if (i >= lit) {
      intensities[i] = 0;
      continue;
    }
    const auto* n = reinterpret_cast<const int8_t*>(lists.normals + 3 * i);
    // Puts the signed byte at the top of a 32-bit value: 64 becomes 0x40000000, and -128 still
    // fits.
    const int32_t value = dot_fixed(n[0] * (1 << 24), l[0], n[1] * (1 << 24), l[1], n[2] * (1 << 24), l[2]);
    intensities[i] = value > 0 ? value : 0;
  }
}

// The winding of a decision plane's polygon.
int32_t plane_winding(const uint8_t* numbers, int32_t n, PolygonVertex* vertices, bool partial) {
  PolygonVertex* first = &vertices[numbers[0]];
  PolygonVertex* last = first;
  uint32_t any = first->outcode, all = first->outcode;
  for (int32_t i = 1; i < n; ++i) {
    PolygonVertex* v = &vertices[numbers[i]];
    last->next = v;
    last = v;
    any |= v->outcode;
    all &= v->outcode;
  }
  last->next = nullptr;
  // Outcodes were not set for a completely visible object, so those gathered above mean nothing
  // here and must not be tested.
  if (!partial) return get_cyclic_order(first);
  // All vertices share an outcode bit, so the polygon lies wholly outside one clipping plane and
  // counts as facing away. The same holds below when clipping leaves nothing.
  if (all) return -1;
  if (any) {
    const PolygonVertex* clipped = clip_raw_3d_polygon(any, first, last, vertex_buffer);
    return clipped ? get_robust_cyclic_order(clipped) : -1;
  }
  return get_cyclic_order(first);
}

// Recurses for branches and loops along the list itself, returning at FACE_END to the operation
// that called it. `p` must end each case at the next operation.
void run_list(const uint8_t* p, const FaceDrawer& d, PolygonVertex* vertices, const int32_t* intensities) {
  for (;;) {
    switch (*p) {
      case FACE_PRIMARY:
        p = d.primary(p + 1, vertices, intensities);
        break;
      case FACE_SECONDARY:
        // While the last winding is negative the face is passed over by its stored length, which
        // the parser has matched to the record's real size.
        p = face_cyclic >= 0 ? d.secondary(p + 2, vertices, intensities) : p + 2 + p[1];
        break;
      case FACE_DECISION_PLANE: {
        const int32_t n = p[1];
        const uint8_t* fields = p + 2 + n;
        face_cyclic = plane_winding(p + 2, n, vertices, d.partial);
        const uint8_t* a = jump(fields + 2);
        const uint8_t* b = jump(fields + 4);
        // Both lists run either way; the winding only decides which is drawn first. It is tested
        // once, before the nested lists can change face_cyclic.
        if (face_cyclic >= 0) {
          run_list(a, d, vertices, intensities);
          run_list(b, d, vertices, intensities);
        } else {
          run_list(b, d, vertices, intensities);
          run_list(a, d, vertices, intensities);
        }
        p = jump(fields);
        break;
      }
      case FACE_IF:
      case FACE_IF_ELSE: {
        const auto mask = static_cast<uint32_t>(read_image_32(p + 1));
        // One matching bit is enough: mask 6 with flags 4 runs the first list.
        if (animation_flags & mask) run_list(jump(p + 7), d, vertices, intensities);
        else if (*p == FACE_IF_ELSE) run_list(jump(p + 9), d, vertices, intensities);
        p = jump(p + 5);
        break;
      }
      case FACE_SELECT: {
        const auto mask = static_cast<uint32_t>(read_image_32(p + 2));
        const uint32_t shift = p[6] & 31;
        // Shifted first, then masked: flags 0xB0 with shift 4 and mask 7 give 0xB & 7 = 3, so the
        // entry at table + 6 is taken.
        const uint32_t value = (animation_flags >> shift) & mask;
        const uint8_t* table = jump(p + 9);
        run_list(jump(table + 2 * value), d, vertices, intensities);
        p = jump(p + 7);
        break;
      }
      case FACE_GOSUB:
        d.gosub(p[1]);
        p += 2;
        break;
      case FACE_END:
        return;
      default:
        VREL_FATAL("Illegal face type encountered in 3D object data.");
        return;
    }
  }
}

const FaceDrawer completely_visible_drawer = {draw_completely_visible_primary_face,
                                              draw_completely_visible_secondary_face,
                                              process_gosub, false};
const FaceDrawer partially_visible_drawer = {draw_partially_visible_primary_face,
                                             draw_partially_visible_secondary_face,
                                             process_gosub, true};

// Swaps in place, so a second call undoes the first.
void exchange_livery() {
  for (int i = 0; i < LIVERY_COLOUR_COUNT; ++i) {
    std::swap(remap_visual_colours.colour[LIVERY_COLOUR_FIRST + i],
              remap_visual_colours.colour[LIVERY_COLOUR_SECOND + i]);
  }
  for (const auto& pair : LIVERY_TEXTURE_PAIRS) {
    if (pair[0] < num_object_textures && pair[1] < num_object_textures) {
      std::swap(object_textures[pair[0]], object_textures[pair[1]]);
    }
  }
}

}  // namespace

// Runs a program with the caller's own drawer and vertices. animation_flags and face_cyclic are
// read from the globals, so they must be set beforehand, as must current_3d_instance if the
// drawer's gosub draws sub-instances.
void run_3d_face_list(const uint8_t* program, const FaceDrawer& drawer, PolygonVertex* vertices,
                      const int32_t* intensities) {
  run_list(program, drawer, vertices, intensities);
}

void push_3d_object() {
  if (object_stack_item >= OBJECT_STACK_DEPTH) {
    VREL_FATAL("Error - object complexity exceeded normal limits.");
    return;
  }
  // Holds everything a nested draw_3d_object overwrites and the parent's list still needs. The
  // values are given by position, so their order must follow the fields of Object3dState, and a
  // new global needs a line in pop_3d_object too.
  object_3d_stack[object_stack_item++] = {current_3d_instance, animation_flags, xeo_object,
                                          yeo_object, zeo_object, face_cyclic, object_x_scale,
                                          object_y_scale, object_z_scale, object_is_scaled,
                                          b_factors, c_factors};
}

void pop_3d_object() {
  if (object_stack_item <= 0) {
    VREL_FATAL("Error - attempted to recurse back past start of object stack.");
    return;
  }
  const Object3dState& s = object_3d_stack[--object_stack_item];
  current_3d_instance = s.instance;
  animation_flags = s.animation_flags;
  xeo_object = s.xeo;
  yeo_object = s.yeo;
  zeo_object = s.zeo;
  face_cyclic = s.face_cyclic;
  object_x_scale = s.x_scale;
  object_y_scale = s.y_scale;
  object_z_scale = s.z_scale;
  object_is_scaled = s.is_scaled;
  b_factors = s.b_factors;
  c_factors = s.c_factors;
}

// Does nothing for a slot the instance lacks or a null entry, since the parser leaves slot numbers
// unchecked. `draw` is a parameter so that other walks can reuse the same save and restore.
void draw_sub_instance(int32_t slot, void (*draw)(Object3dInstance*)) {
  Object3dInstance* parent = current_3d_instance;
  if (!parent->sub_instances || slot >= parent->sub_instance_count) return;
  Object3dInstance* sub = parent->sub_instances[slot];
  if (!sub) return;
  // The sub-instance selects its level by the parent's range, so no range of its own has to be
  // worked out.
  sub->range = parent->range;
  push_3d_object();
  draw(sub);
  pop_3d_object();
}

void process_gosub(int32_t slot) { draw_sub_instance(slot, draw_3d_object); }

// Changes the globals without restoring them, so nested calls must go through draw_sub_instance.
void draw_3d_object(Object3dInstance* instance) {
  check_3d_object_number(instance->object_number);
  current_3d_instance = instance;
  int32_t number = instance->object_number;
  const Object3dHeader* header = object_3d_headers[number];
  animation_flags = instance->animation_flags;
  const bool livery = instance->flags & INSTANCE_ALTERNATIVE_LIVERY;
  if (livery) exchange_livery();

  int32_t level = 0;
  // Moves to coarser levels while the range exceeds the switch range: at range 1500, a level
  // switching at 1000 is passed and one switching at 3000 is kept. The parser has made sure the
  // chain ends.
  while (header->switch_range != LAST_LEVEL_OF_DETAIL && header->switch_range < instance->range) {
    number = header->next_level;
    header = object_3d_headers[number];
    ++level;
  }
  const Object3dLists& lists = object_3d_lists[number];
  const bool grid = header->kind == OBJECT_KIND_GRID;
  if (grid) {
    object_is_scaled = 0;
  } else {
    object_x_scale = instance->x_scale;
    object_y_scale = instance->y_scale;
    object_z_scale = instance->z_scale;
    object_is_scaled = instance->scaled;
  }
  // Runs for top-level objects only, and before instance->world is read, so that changes made to
  // it show in this draw.
  if (!grid && object_stack_item == 0) {
    if (user_object_routine) user_object_routine(instance, level);
    if (lists.sub_objects) maintain_3d_object(instance);
  }

  const EyePoint origin = get_eye_position(instance->world->x, instance->world->y, instance->world->z);
  xeo_object = origin.x;
  yeo_object = origin.depth;
  zeo_object = origin.z;
  int32_t visibility;
  if (grid) {
    visibility = get_grid_3d_object_visibility(lists);
  } else {
    // Must come before the box test: true_eye_point reads c_factors and the normal scan b_factors,
    // and a sub-instance would otherwise be drawn with its parent's.
    get_object_transformation_matrix(*instance->world);
    visibility = get_true_3d_object_visibility(lists);
  }
  // With a box out of view the face list never runs, so sub-instances called from it are not drawn
  // either.
  if (visibility != 0) {
    PolygonVertex* vertices = object_vertices[object_stack_item];
    int32_t* intensities = object_intensities[object_stack_item];
    const bool partial = visibility == 1;
    if (grid) {
      if (partial) scan_partially_visible_grid_3d_object_vertex_list(lists, vertices);
      else scan_completely_visible_grid_3d_object_vertex_list(lists, vertices);
      // Grid objects do not rotate, so their stored intensities are used directly instead of being
      // computed for each draw.
      if (lists.grid_intensities) intensities = lists.grid_intensities;
    } else {
      if (partial) scan_partially_visible_true_3d_object_vertex_list(lists, vertices);
      else scan_completely_visible_true_3d_object_vertex_list(lists, vertices);
      if (lists.normals) scan_true_3d_object_normal_list(lists, intensities);
    }
    run_list(lists.face_list, partial ? partially_visible_drawer : completely_visible_drawer,
             vertices, intensities);
  }
  // Every path after the first exchange must reach this line, or later objects would be drawn in
  // the swapped colours and textures.
  if (livery) exchange_livery();
}

}  // namespace vrel
