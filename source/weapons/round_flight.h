// How rounds fly: speed and drag, the moves of each round class, the homing
// of guided rounds with their locks and decoys, and what a move hits.
#pragma once
#include <cstdint>

#include "library/maths/fixed.h"
#include "source/weapons/weapon_rounds.h"

namespace vrel {

inline constexpr int32_t AIR_DENSITY_ENTRIES = 71;
// The standard atmosphere's density ratio every 1000 feet.
extern const double air_density_table[AIR_DENSITY_ENTRIES];

// What one round's collision test shares.
struct CollisionState {
  Vector3 move_start;
  Vector3 move_end;
  Vector3 bounded_end;   // where the move meets the ground
  Vector3 bounded_move;  // the move cut there, horizontal only
};
extern CollisionState collision;

double sigma(int32_t height);

void set_round_velocity(WeaponRound* round);
void calculate_round_movement(WeaponRound* round, Vector3& move);
// 1 when the round is gone.
int32_t do_collisions(WeaponRound* round, const Vector3& move);
// 1 when it landed (and is gone).
int32_t check_balistic_round(WeaponRound* round);
// 1 when the move from the round's position meets the ground (collision
// holds where).
int32_t bound_move_with_ground(const WeaponRound* round, const Vector3& move);

TargetRecord* get_rounds_target(WeaponRound* round);
TargetRecord* get_rounds_adjusted_target(WeaponRound* round);
void check_round_target_lock(WeaponRound* round, TargetRecord* target);
int32_t weapon_distracted_by_decoy(WeaponRound* round);
void get_weapon_intercept_point(const WeaponRound* round, const TargetRecord* target, Vector3& out);
void get_rounds_direction_change_to_target(const WeaponRound* round, const Vector3& point,
                                           int32_t& heading_change, int32_t& pitch_change);
void pitch_round_down(WeaponRound* round);
// The largest turn of a guided round in one step (A of its steering).
int32_t get_round_turn_limit(int32_t lateral_acceleration, int32_t speed);

}  // namespace vrel
