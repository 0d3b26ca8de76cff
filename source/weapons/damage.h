// Damage and kills: the cheat that makes the player's helicopter unbreakable.
#pragma once
#include <cstdint>

namespace vrel {

// Crash reasons and heavy landings do not count while set.
extern int32_t invulnerable;

}  // namespace vrel
