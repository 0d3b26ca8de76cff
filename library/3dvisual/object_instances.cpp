// Instance trees: one allocation per instance holding whatever the caller
// did not provide, sub-instances placed by their relative blocks.
#include <cstring>

#include "library/3dvisual/mobile_objects.h"
#include "library/3dvisual/object_library.h"
#include "library/debug/debug_log.h"
#include "library/maths/matrix.h"
#include "library/system/memory.h"

namespace vrel {

namespace {

// Builds one instance and, by recursion, its sub-instances. Whatever the caller passes as null is
// carved from a single zeroed block, in the order instance, world viewpoint, relative viewpoint,
// pointer array. Only a sub-instance (top false) gets a relative viewpoint.
Object3dInstance* construct(int32_t number, Object3dInstance* instance, Viewpoint* world,
                            const int32_t** variables, bool top) {
  check_3d_object_number(number);
  const Object3dLists& lists = object_3d_lists[number];
  const int32_t n = lists.sub_object_count;
  // This sum must match the carving below term for term. A top instance with both parts provided
  // and no sub-objects needs 0 bytes; its allocation is then null and destruct_3d_object frees
  // nothing.
  const std::size_t size = (instance ? 0 : sizeof(Object3dInstance)) +
                           (world ? 0 : sizeof(Viewpoint)) + (top ? 0 : sizeof(Viewpoint)) +
                           sizeof(Object3dInstance*) * static_cast<std::size_t>(n);
  uint8_t* block = nullptr;
  if (size > 0) {
    block = static_cast<uint8_t*>(VREL_MALLOC(size));
    std::memset(block, 0, size);
  }
  uint8_t* carve = block;
  if (!instance) {
    instance = reinterpret_cast<Object3dInstance*>(carve);
    carve += sizeof(Object3dInstance);
  }
  if (!world) {
    world = reinterpret_cast<Viewpoint*>(carve);
    carve += sizeof(Viewpoint);
  }
  Viewpoint* relative = nullptr;
  if (!top) {
    relative = reinterpret_cast<Viewpoint*>(carve);
    carve += sizeof(Viewpoint);
  }
  instance->allocation = block;
  instance->world = world;
  instance->relative = relative;
  instance->sub_instances = n > 0 ? reinterpret_cast<Object3dInstance**>(carve) : nullptr;
  instance->range = 0;
  instance->x_scale = instance->y_scale = instance->z_scale = 0;
  instance->scaled = 0;
  instance->object_number = number;
  instance->sub_instance_count = n;
  // A top instance keeps its owner kind, and below only the livery bit is cleared, so a reused
  // instance carries its other flags over.
  if (!top) instance->owner_kind = INSTANCE_OWNER_NONE;
  instance->flags &= ~INSTANCE_ALTERNATIVE_LIVERY;

  for (int32_t i = 0; i < n; ++i) {
    const uint8_t* entry = lists.sub_objects + i * SUB_OBJECT_ENTRY_SIZE;
    int32_t sub = read_image_32(entry);
    // A stored number of 0 takes the next number from the caller's list. The cursor is shared by
    // the whole recursion, so a child uses up its own variable entries before its next sibling
    // does. A 0 in the list itself leaves the slot null.
    if (sub == 0) {
      if (!*variables) {
        VREL_FATAL("Variable sub-object list is a NULL pointer.");
        return instance;
      }
      sub = *(*variables)++;
    }
    instance->sub_instances[i] = nullptr;
    if (sub == 0) continue;
    Object3dInstance* child = construct(sub, nullptr, nullptr, variables, false);
    // The entry holds a 4-byte number and then the relative viewpoint. The child's world viewpoint
    // stays zero until maintain_3d_object runs.
    std::memcpy(child->relative, entry + 4, sizeof(Viewpoint));
    instance->sub_instances[i] = child;
  }
  return instance;
}

// The scale has 24 fraction bits, so 1 << 24 leaves the value unchanged. Adding 1 << 23 rounds to
// nearest with halves going up: 3 at half scale gives 2, and -3 gives -1. The product needs 64
// bits.
int32_t scale_offset(int32_t value, int32_t scale) {
  return static_cast<int32_t>((static_cast<int64_t>(value) * scale + (1 << 23)) >> 24);
}

// Works from the top down, because each child's world viewpoint must be finished before its own
// children are placed from it. Scaling alters the child's offset only, not its matrix.
void place_sub_instances(const Object3dInstance* parent) {
  const Viewpoint& p = *parent->world;
  for (int32_t i = 0; i < parent->sub_instance_count; ++i) {
    Object3dInstance* child = parent->sub_instances[i];
    if (!child) continue;
    const Viewpoint& r = *child->relative;
    int32_t a = r.x, b = r.y, c = r.z;
    if (child->scaled) {
      a = scale_offset(a, child->x_scale);
      b = scale_offset(b, child->y_scale);
      c = scale_offset(c, child->z_scale);
    }
    Viewpoint& w = *child->world;
    if (a == 0 && b == 0 && c == 0) {
      w.x = p.x;
      w.y = p.y;
      w.z = p.z;
    } else {
      // The offset is a row vector: a, b and c weight the parent's matrix rows 0, 1 and 2.
      const Matrix3& m = p.matrix;
      w.x = add_wrapping(p.x, dot_fixed(a, m.m[0][0], b, m.m[1][0], c, m.m[2][0]));
      w.y = add_wrapping(p.y, dot_fixed(a, m.m[0][1], b, m.m[1][1], c, m.m[2][1]));
      w.z = add_wrapping(p.z, dot_fixed(a, m.m[0][2], b, m.m[1][2], c, m.m[2][2]));
    }
    mat_mul_3x3_3x3(r.matrix, p.matrix, w.matrix);
    place_sub_instances(child);
  }
}

}  // namespace

Object3dInstance* construct_3d_object(int32_t number, Object3dInstance* instance,
                                      Viewpoint* world, const int32_t* variable_list) {
  const int32_t* cursor = variable_list;
  // A new instance is listed nowhere yet: only a reused one may change what
  // the line tests find where it stands.
  const int32_t was = instance ? instance->object_number : -1;
  Object3dInstance* made = construct(number, instance, world, &cursor, true);
  if (instance) note_line_collision_object_change(made, was, world != nullptr);
  return made;
}

// Sub-instances go first, since the array that points to them lies in this instance's block. Parts
// the caller provided are not freed.
void destruct_3d_object(Object3dInstance* instance) {
  if (!instance) return;
  for (int32_t i = 0; i < instance->sub_instance_count; ++i) {
    if (!instance->sub_instances || !instance->sub_instances[i]) continue;
    destruct_3d_object(instance->sub_instances[i]);
    instance->sub_instances[i] = nullptr;
  }
  // The block may hold the instance itself: nothing of it is read after.
  if (void* block = instance->allocation) VREL_FREE(block);
}

// Call this after the top instance's viewpoint changes; that viewpoint is read and never written
// here.
void maintain_3d_object(Object3dInstance* instance) {
  if (instance && instance->world) place_sub_instances(instance);
}

}  // namespace vrel
