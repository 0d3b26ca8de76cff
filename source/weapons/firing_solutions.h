// The computer shooters' firing solutions and their timing.
#pragma once
#include <cstdint>

namespace vrel {

struct TargetRecord;

// 0 no shot, -1 the target is out of reach for good, 1 a round is away.
int32_t shoot_at_aircraft(TargetRecord* shooter, TargetRecord* target, int32_t weapon,
                          TargetRecord* designator);
// Ticks before a side's shooter first fires at a new target.
int32_t aquire_randomiser(int32_t side);
// Ticks between shots of the weapon after `shots` shots.
int32_t fire_randomiser(int32_t weapon, int32_t shots, const TargetRecord* target);

}  // namespace vrel
