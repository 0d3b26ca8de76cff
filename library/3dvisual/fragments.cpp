/*
 * Throws the parts of a destroyed object about as separate fragments held in a fixed ring.
 * fragment_3d_object walks the instance tree and fills one slot for each valid object;
 * update_fragments then turns, drops and lands them, and scan_fragments queues them for drawing.
 * Updating takes its time step from visual_delta_time, which must be set first, and scanning needs
 * the object buffer made ready for the frame. A fragment that lands on dry ground keeps its slot
 * until the ring comes round to it.
 */
#include "library/3dvisual/fragments.h"

#include "library/3dvisual/craters.h"
#include "library/3dvisual/effects_support.h"
#include "library/3dvisual/terrain.h"
#include "library/3dvisual/features.h"
#include "library/3dvisual/sector_scan.h"
#include "library/debug/debug_log.h"
#include "library/maths/matrix.h"
#include "library/maths/vectors.h"

namespace vrel {

// Each record's instance points at the position in the same record, so records must not be moved
// or copied between slots.
FragmentRecord fragment_buffer[FRAGMENT_RING_SIZE];
int32_t next_fragment = 0;

namespace {

// Half in 1.31 fixed point. It centres random fractions on zero, and also rounds to nearest before
// a shift right by 31.
constexpr int32_t HALF_FRACTION = 0x40000000;
// Speeds use 256 world units to the foot: 75 * 256 = 19200, and 32 * 256 = 8192 for gravity.
constexpr int32_t FRAGMENT_TOP_SPEED = 19200;  // 75 feet per second
constexpr int32_t GRAVITY = 8192;              // 32 feet per second squared

void free_fragments() {
  for (FragmentRecord& fragment : fragment_buffer) fragment.type = FRAGMENT_FREE;
  next_fragment = 0;
}

Vector3 draw_centred_vector(bool upward) {
  Vector3 v;
  v.x = draw_shared_random_fraction() - HALF_FRACTION;
  v.y = draw_shared_random_fraction() - HALF_FRACTION;
  // The upward form draws z from zero up, so a fragment never starts out moving down.
  v.z = upward ? draw_shared_random_fraction() / 2 : draw_shared_random_fraction() - HALF_FRACTION;
  get_3d_normalised_unit_vector(v);
  return v;
}

int32_t step_of(int32_t per_second, int32_t dt) { return multiply_fixed(per_second, dt); }

}  // namespace

void initialise_fragments() { free_fragments(); }
void deinitialise_fragments() { free_fragments(); }

void create_fragment(const Object3dInstance* instance) {
  FragmentRecord& fragment = fragment_buffer[next_fragment];
  // With 64 slots, the 65th fragment replaces the oldest, even if that one is still flying.
  next_fragment = (next_fragment + 1) % FRAGMENT_RING_SIZE;
  fragment.type = FRAGMENT_IN_USE;
  // The world block is copied, so the fragment moves without disturbing the object it came from.
  fragment.position = *instance->world;
  fragment.instance = {};
  fragment.instance.object_number = instance->object_number;
  fragment.instance.animation_flags = instance->animation_flags;
  fragment.instance.world = &fragment.position;
  fragment.instance.flags = 1;  // destroyed
  fragment.spin_axis = draw_centred_vector(false);
  fragment.spin_rate = 2u * static_cast<uint32_t>(draw_shared_random_fraction());
  const Vector3 direction = draw_centred_vector(true);
  // The product needs 64 bits. A random fraction of 0x40000000, one half, gives a speed of 9600.
  const auto speed = static_cast<int32_t>(
      (static_cast<int64_t>(FRAGMENT_TOP_SPEED) * draw_shared_random_fraction() + HALF_FRACTION) >> 31);
  fragment.velocity = {multiply_fixed(direction.x, speed), multiply_fixed(direction.y, speed),
                       multiply_fixed(direction.z, speed)};
}

void fragment_3d_object(const Object3dInstance* instance) {
  // An instance without a world block also ends the walk for its sub-instances. The null test lets
  // the recursion pass over empty entries in the sub-instance array.
  if (!instance || !instance->world) return;
  // A slot holding no object (a pylon fired empty) leaves nothing to throw
  // about, and a fragment of it could never be drawn.
  if (is_3d_object_number_valid(instance->object_number)) create_fragment(instance);
  for (int32_t i = 0; instance->sub_instances && i < instance->sub_instance_count; ++i)
    fragment_3d_object(instance->sub_instances[i]);
}

void update_fragments() {
  const int32_t dt = visual_delta_time;
  for (FragmentRecord& fragment : fragment_buffer) {
    if (fragment.type == FRAGMENT_FREE) continue;
    if (fragment.type != FRAGMENT_IN_USE) {
      VREL_FATAL("Invalid fragment type.");
      return;
    }
    // Rate times the 1.31 time step, rounded: 0x80000000 over half a second (0x40000000) turns by
    // 0x40000000.
    const auto turn = static_cast<BinaryAngle>(
        (static_cast<uint64_t>(fragment.spin_rate) * static_cast<uint32_t>(dt) + HALF_FRACTION) >> 31);
    Matrix3 rotation;
    get_arbitrary_rotation_matrix(fragment.spin_axis, turn, rotation);
    mat_mul_3x3_3x3(rotation, fragment.position.matrix, fragment.position.matrix);
    // Speed changes before position, so this step already falls at the new speed.
    fragment.velocity.z -= step_of(GRAVITY, dt);
    Viewpoint& p = fragment.position;
    p.x = add_wrapping(p.x, step_of(fragment.velocity.x, dt));
    p.y = add_wrapping(p.y, step_of(fragment.velocity.y, dt));
    p.z = add_wrapping(p.z, step_of(fragment.velocity.z, dt));
    const int32_t elevation = get_terrain_elevation(p.x, p.y);
    if (elevation < p.z) continue;
    // A landed fragment stays in use. Gravity pulls it down again at the next update and this
    // branch puts it back, so it rests on the ground.
    fragment.spin_rate = 0;
    fragment.velocity = {0, 0, 0};
    p.z = elevation;
    // Water is looked for only at elevation zero; on higher ground the fragment just lies where it
    // fell.
    if (elevation != 0) continue;
    const SurfaceType surface = get_surface_type(p.x, p.y);
    if (surface == SURFACE_RIVER || surface == SURFACE_LAKE || surface == SURFACE_OCEAN) {
      // The slot is freed even outside the theatre, where no splash is made.
      fragment.type = FRAGMENT_FREE;
      if (is_inside_theatre(p.x, p.y)) create_splash({p.x, p.y, p.z});
    }
  }
}

void scan_fragments() {
  if (cloud_mode == CLOUD_MODE_INSIDE) return;
  for (FragmentRecord& fragment : fragment_buffer) {
    if (fragment.type == FRAGMENT_FREE) continue;
    const Viewpoint& p = fragment.position;
    // Clouds hide what lies beyond them: from below, fragments at or above the base are left out;
    // from above, those at or below the top.
    if (cloud_mode == CLOUD_MODE_BELOW ? p.z >= visual_configuration.cloud_base
                                       : p.z <= visual_configuration.cloud_top)
      continue;
    // A full buffer ends the scan, as later fragments would not fit either. They stay in the ring
    // and are tried again next frame.
    if (queue_3d_visual_entry(OBJECT_BUFFER_MOBILE_OBJECT, p.x, p.y, p.z, &fragment.instance) ==
        QueueResult::buffer_full)
      return;
  }
}

}  // namespace vrel
