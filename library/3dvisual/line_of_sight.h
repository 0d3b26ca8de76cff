// Whether a straight line between two world points clears the terrain.
#pragma once
#include <cstdint>

#include "library/maths/fixed.h"

namespace vrel {

// 1 when clear, 0 when the ground blocks it. With s the low 5 bits of
// `shift`, tests 2^s points 1/4^s of the line apart from `from`, then 2^s - 1
// points 1/2^s apart; the end itself is not tested, and a point exactly at
// the ground's height is clear.
int32_t terrain_weighted_los_clear(const Vector3& from, const Vector3& to, int32_t shift);

// The ground height each test reads; tests may count or replace it.
using LosElevation = int32_t (*)(int32_t x, int32_t y);
void set_los_elevation_hook(LosElevation hook);

}  // namespace vrel
