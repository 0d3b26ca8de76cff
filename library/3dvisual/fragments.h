// Fragments: the parts of a destroyed object's instance tree, thrown up
// tumbling and falling until they rest on the ground or sink with a splash.
#pragma once
#include <cstdint>

#include "library/3dvisual/object_library.h"
#include "library/maths/fixed.h"

namespace vrel {

enum FragmentType : int32_t { FRAGMENT_FREE = 0, FRAGMENT_IN_USE = 1 };

struct FragmentRecord {
  int32_t type;
  Object3dInstance instance;  // drawn as a mobile object
  Viewpoint position;         // the instance's world block
  Vector3 spin_axis;          // 1.31 unit vector
  BinaryAngle spin_rate;      // per second
  Vector3 velocity;           // world units per second
};

inline constexpr int32_t FRAGMENT_RING_SIZE = 64;

extern FragmentRecord fragment_buffer[FRAGMENT_RING_SIZE];
extern int32_t next_fragment;

void initialise_fragments();
void deinitialise_fragments();
// One fragment of the instance, then of each sub-instance, depth first.
void fragment_3d_object(const Object3dInstance* instance);
void create_fragment(const Object3dInstance* instance);
void update_fragments();
void scan_fragments();

}  // namespace vrel
