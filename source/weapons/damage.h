// Damage and kills: the cheat that makes the player's helicopter unbreakable.
#pragma once
#include <cstdint>

#include "library/maths/fixed.h"

namespace vrel {

// Crash reasons and heavy landings do not count while set.
extern int32_t invulnerable;

struct Object3dInstance;
struct GroundObjectRecord;

// Kills a mobile object locally; round is the weapon round, or null.
void kill_3d_instance(Object3dInstance* instance, void* round);
// Destroys a ground object once.
void kill_ground_object(GroundObjectRecord* object, const Vector3& position, void* round);

}  // namespace vrel
