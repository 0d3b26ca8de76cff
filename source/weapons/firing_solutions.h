// The firing solutions of the computer's shooters (drones, soldiers and the
// war model's gameplay objects): whether a weapon may fire at a target now,
// with its lead, and the times to a shooter's next shot and to its first.
#pragma once
#include <cstdint>

#include "library/maths/fixed.h"

namespace vrel {

struct Drone;
struct TargetRecord;
struct WeaponRound;

// shoot_at_aircraft's answer when the target is out of reach for good (the
// aim point off the map or the line to it blocked): the caller lets it go.
inline WeaponRound* const SHOT_TARGET_LOST = reinterpret_cast<WeaponRound*>(intptr_t{-1});

// The launched round; null when the weapon may not fire now (its height
// rule, range window or launcher limits, or no free round); SHOT_TARGET_LOST.
// The launcher is the drone whose speed the round starts with, or null.
WeaponRound* shoot_at_aircraft(TargetRecord* shooter, TargetRecord* target, int32_t type, Drone* launcher);

// The launcher limits of a type, widened by its seeker: the heading either
// side (0x7FFFFFFF for all round) and the pitch from the minimum to the
// maximum, as signed angles.
BinaryAngle get_heading_bound(int32_t type);
BinaryAngle get_pitch_min_bound(int32_t type);
BinaryAngle get_pitch_max_bound(int32_t type);

// Ticks to the shooter's next shot after `shots` shots (the burst pause
// between bursts), with a random part from the weapons' stream.
int32_t fire_randomiser(int32_t type, int32_t shots, const TargetRecord* shooter);
// Ticks a shooter needs to acquire a target: flag 1 (the allied side) at the
// strongest enemy level's pace, else at the current level's.
int32_t aquire_randomiser(int32_t flag);

}  // namespace vrel
