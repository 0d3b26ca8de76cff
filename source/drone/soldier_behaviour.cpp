// What soldiers do each step: the order each carries out (march, engage,
// hold, board, leave, wave) and what his body is doing meanwhile.
#include "library/3dvisual/mobile_objects.h"
#include "library/3dvisual/view_core.h"
#include "library/debug/debug_log.h"
#include "library/maths/angles.h"
#include "library/maths/matrix.h"
#include "library/maths/random.h"
#include "library/maths/trig_tables.h"
#include "library/maths/vectors.h"
#include "source/avionics/comms_panel.h"
#include "source/drone/drone_tasks.h"
#include "source/drone/drone_weapons.h"
#include "source/drone/formation_table.h"
#include "source/drone/soldiers.h"
#include "source/game_loop.h"
#include "source/game_state.h"
#include "source/menus/flight_record.h"
#include "source/sound/sound_effects.h"
#include "source/time_of_day.h"
#include "source/warmodel/target_acquisition.h"
#include "source/weapons/firing_solutions.h"
#include "source/weapons/targets.h"
#include "source/weapons/weapon_table.h"

namespace vrel {

namespace {

// Runs each soldier as two linked state machines: action_state holds his order and move_state what
// his body is doing. perform_action_states is the entry for a step; it starts or changes movements
// according to the order, then perform_move_states carries the body on. Walking works toward
// move_point, and move_point_kind decides what happens on arrival, which is how boarding, leaving
// and engaging pass from stage to stage. Leaders time the moves and hand orders down the team,
// while stretcher teams are moved by their front bearer. Standing is the state from which most new
// movements begin, so a man finishes his current one first.
constexpr int32_t BOARDING_REACH = 256000;
constexpr int32_t SOLDIER_ABOARD_EFFECT = 298;
// In world units, of which the movement files' conversion gives 840 to the metre, so about a metre
// and a half.
constexpr int32_t ARRIVAL_DISTANCE = 1280;
constexpr int32_t MIN_WALK_SPEED = 432;
constexpr int32_t MAX_SOLDIER_SPEED = 6048;
constexpr int32_t RUN_SPEED = 5184;
constexpr int32_t FRONT_BEARER_SPEED = 1728;

HumanData* human(Drone* d) { return d ? d->human_data : nullptr; }
int32_t slot_of(const HumanData* h) { return static_cast<int32_t>(h->flags & HUMAN_SLOT_MASK); }
bool is_leader(const HumanData* h) { return h->flags & HUMAN_LEADER; }
bool is_front_bearer(const HumanData* h) { return h->flags & HUMAN_FRONT_BEARER; }
// Scales a rate by the length of this step, so that speeds and turns don't depend on the frame
// rate.
int32_t times_dtq(int32_t value) { return multiply_fixed(value, delta_time); }

Vector3 position_of(const Drone* d) { return {d->viewpoint.x, d->viewpoint.y, d->viewpoint.z}; }

// An offset in the drone's frame (right, ahead, up) in the world.
Vector3 offset_from(const Drone* d, int32_t dx, int32_t dy, int32_t dz) {
  Vector3 turned{};
  mat_mul_transposed_vec3d(d->viewpoint.matrix, {dx, dy, dz}, turned);
  return {add_wrapping(d->viewpoint.x, turned.x), add_wrapping(d->viewpoint.y, turned.y),
          add_wrapping(d->viewpoint.z, turned.z)};
}

// A formation offset turned by a bearing about a point.
Vector3 rotated_about(int32_t x, int32_t y, int32_t dx, int32_t dy, BinaryAngle bearing) {
  // The bearing is measured from the y axis toward x, so dy runs along it and dx to its right.
  // With a quarter-turn bearing, an offset of (0, 12800) lands at x + 12800.
  const int32_t c = get_cosine(bearing), s = get_sine(bearing);
  return {add_wrapping(x, add_wrapping(multiply_fixed(dx, c), multiply_fixed(dy, s))),
          add_wrapping(y, subtract_wrapping(multiply_fixed(dy, c), multiply_fixed(dx, s))), 0};
}

int32_t distance_2d(int32_t dx, int32_t dy) {
  // The squares are taken in 64 bits because a difference above 46340 would already overflow 32.
  return static_cast<int32_t>(isqrt64(static_cast<uint64_t>(int64_t{dx} * dx) + static_cast<uint64_t>(int64_t{dy} * dy)));
}
int32_t distance_2d(const Drone* d, int32_t x, int32_t y) {
  return distance_2d(subtract_wrapping(x, d->viewpoint.x), subtract_wrapping(y, d->viewpoint.y));
}

// Null when there is no leader, no formation or no member for the slot; callers then use no
// offset.
const FormationMember* formation_entry(const Drone* leader, int32_t slot) {
  const Formation* f = leader ? get_formation(leader->formation) : nullptr;
  if (!f || slot >= f->member_count) return nullptr;
  return &f->members[slot];
}

// The drone a target record stands for, when it is one.
Drone* drone_of_target(const TargetRecord* target) {
  if (!target || target->kind != TARGET_MOBILE_OBJECT || !target->object) return nullptr;
  const auto* instance = static_cast<const Object3dInstance*>(target->object);
  return instance->owner_kind == INSTANCE_OWNER_DRONE ? static_cast<Drone*>(instance->owner) : nullptr;
}

DroneWeaponSlot& weapon_slot_of(Drone* d) {
  // An index past the last slot falls back to slot 0 rather than reaching outside the array.
  return d->weapon_slots[d->weapon_slot < DRONE_WEAPON_SLOTS ? d->weapon_slot : 0];
}

// A drone without a task counts as not allied, so its opponents are the allied side.
int32_t opposing_side(const Drone* d) { return d->task && d->task->side == SIDE_ALLIED ? SIDE_ENEMY : SIDE_ALLIED; }

// Ends any movement and returns the body to MOVE_STANDING, the state the orders wait for. Callers
// that want him to move on at once must set that after this call.
void stand(Drone* s) {
  HumanData* h = s->human_data;
  h->move_state = MOVE_STANDING;
  h->sequence = h_def(s);
  h->animation_phase = 0;
  s->speed = 0;
  h->flags |= HUMAN_POSE_CHANGED;
}

void fidget(Drone* s) {
  HumanData* h = s->human_data;
  h->sequence = next_fidget(s);
  h->move_state = MOVE_FIDGET;
  h->animation_phase = 0;
  // The wait grows with the slot so that a team doesn't fidget in unison: 4000 ticks for slot 0,
  // 4600 for slot 3.
  h->idle_timer = game_clock_time + 200 * (slot_of(h) + 20);
}

// The animation sets: which sequence each activity plays by object.
enum AnimationSet { SET_A, SET_M, SET_R, SET_S, SET_UNKNOWN };

// Sorts the soldier objects by the family of sequences they play. A new soldier object has to be
// added here, or choose() ends in a fatal error for it.
AnimationSet animation_set(const Drone* d) {
  switch (d->instance.object_number) {
    case 640: case 743: case 984: return SET_A;
    case 916: case 919: case 987: return SET_M;
    case 917: case 918: case 920: case 921: case 989: return SET_R;
    case 988: return SET_S;
    default: return SET_UNKNOWN;
  }
}

int32_t choose(const Drone* d, int32_t a, int32_t m, int32_t r, int32_t s) {
  switch (animation_set(d)) {
    case SET_A: return a;
    case SET_M: return m;
    case SET_R: return r;
    case SET_S: return s;
    default: break;
  }
  VREL_FATAL("Unknown");
  return 0;
}

void hide_muzzle_flash(HumanData* h) {
  // The flash is the weapon part's first sub-instance; make_human_fire links it in and this
  // unlinks it.
  if (h->weapon_part && h->weapon_part->sub_instances) h->weapon_part->sub_instances[0] = nullptr;
}

}  // namespace

// ---- Sequence choosers ---------------------------------------------------------------

int32_t h_def(Drone* s) { return choose(s, 0, 0, 11, 17); }
int32_t walk(Drone* s) {
  // A front bearer uses the stretcher sequence at walking pace whatever his object is.
  if (s->human_data && is_front_bearer(s->human_data)) return SEQUENCE_CASUALTY;
  return choose(s, 1, 6, 12, 18);
}
int32_t walk_jog(Drone* s) { return choose(s, 2, 7, 13, 19); }
int32_t jog(Drone* s) { return choose(s, 3, 8, 14, 20); }
int32_t jog_run(Drone* s) { return choose(s, 4, 9, 15, 21); }
int32_t run(Drone* s) { return choose(s, 5, 10, 16, 22); }
int32_t ishoot(Drone* s) { return choose(s, 37, 37, 40, 43); }
int32_t shoot_up(Drone* s) { return choose(s, 38, 38, 41, 44); }
int32_t oshoot(Drone* s) { return choose(s, 39, 39, 42, 45); }
// Set S has no kneeling sequences of its own: this and the next two return its shooting ones, 43
// to 45.
int32_t ikneel(Drone* s) { return choose(s, 31, 31, 34, 43); }
int32_t kneel_up(Drone* s) { return choose(s, 32, 32, 35, 44); }
int32_t okneel(Drone* s) { return choose(s, 33, 33, 36, 45); }
// The same sequence for every set, but going through choose() keeps the check for an unknown
// object.
int32_t get_in(Drone* s) { return choose(s, SEQUENCE_GET_IN, SEQUENCE_GET_IN, SEQUENCE_GET_IN, SEQUENCE_GET_IN); }
int32_t get_out(Drone* s) { return choose(s, SEQUENCE_GET_OUT, SEQUENCE_GET_OUT, SEQUENCE_GET_OUT, SEQUENCE_GET_OUT); }
int32_t wave(Drone* s) { return choose(s, 53, 53, 54, 55); }
// Steps through six fidgets, keeping the position in the flags. The sets' sequences are
// interleaved in threes, so set R at count 2 plays 57 + 6 = 63 and leaves the count at 3.
int32_t next_fidget(Drone* s) {
  HumanData* h = s->human_data;
  const auto c = static_cast<int32_t>((h->flags & HUMAN_FIDGET_MASK) >> HUMAN_FIDGET_SHIFT);
  h->flags = (h->flags & ~HUMAN_FIDGET_MASK) | (static_cast<uint32_t>((c + 1) % 6) << HUMAN_FIDGET_SHIFT);
  return choose(s, 56, 56, 57, 58) + 3 * c;
}

// ---- Orders ----------------------------------------------------------------------------

void give_order_to_man(Drone* s, int32_t order) {
  HumanData* h = s->human_data;
  if (!h) return;
  if (order == ACTION_ENGAGE) {
    Drone* leader = h->leader;
    const Waypoint* w = leader ? leader->current_waypoint : nullptr;
    if (w) {
      // The spot lies 12800 beyond the waypoint as seen from the man, with the formation spread
      // fourfold. A member at (1000, -500) is sent to (4000, 10800) relative to the waypoint.
      int32_t dx = 0, dy = 12800;
      if (!is_leader(h)) {
        if (const FormationMember* e = formation_entry(leader, slot_of(h))) {
          dx = 4 * e->dx;
          dy = 4 * e->dy + 12800;
        }
      }
      const BinaryAngle b = iarctan360f(subtract_wrapping(w->x, s->viewpoint.x), subtract_wrapping(w->y, s->viewpoint.y));
      h->move_point = rotated_about(w->x, w->y, dx, dy, b);
    }
    h->target_speed = RUN_SPEED;
    h->move_point_kind = POINT_ENGAGE;
    // Cleared so that he runs to the new spot before he fires; arriving there sets it again.
    h->flags &= ~HUMAN_IN_POSITION;
  }
  h->action_state = order;
}

void give_order_to_formation(Drone* leader, int32_t order) {
  for (Drone* d = leader; d; d = get_next_human_in_team(d)) give_order_to_man(d, order);
}

void tell_troops_to_want_to_board(Drone* leader) {
  for (Drone* d = leader; d; d = get_next_human_in_team(d)) {
    if (HumanData* h = human(d)) h->flags |= HUMAN_WANTS_TO_BOARD;
  }
}

// Sends a man toward the leader's current waypoint, members offset by their formation place turned
// to their own line of approach. Without a waypoint, or with a waypoint speed of 0, nothing
// changes and he stays standing.
void get_him_on_his_way(Drone* s) {
  HumanData* h = s->human_data;
  const Waypoint* w = h->leader ? h->leader->current_waypoint : nullptr;
  if (!w || w->speed == 0) return;
  if (is_leader(h)) {
    h->move_point = {w->x, w->y, 0};
  } else {
    const FormationMember* e = formation_entry(h->leader, slot_of(h));
    const BinaryAngle b = iarctan360f(subtract_wrapping(w->x, s->viewpoint.x), subtract_wrapping(w->y, s->viewpoint.y));
    h->move_point = rotated_about(w->x, w->y, e ? e->dx : 0, e ? e->dy : 0, b);
  }
  h->move_point_kind = POINT_ROUTE;
  h->target_speed = w->speed;
  h->move_state = MOVE_MOVING;
  h->sequence = walk(s);
  h->animation_phase = 0;
  s->speed = MIN_WALK_SPEED;
}

// ---- Boarding and leaving --------------------------------------------------------------

void human_board_or_disembark_now(Drone* s, Drone* q) {
  HumanData* h = human(s);
  if (!h) return;
  // Set before the early returns, since a man already on his way needs the renewed request most.
  h->flags |= HUMAN_REQUEST;
  if (h->action_state == ACTION_GO_TO_BOARD) return;
  if (distance_2d(s, q->viewpoint.x, q->viewpoint.y) > BOARDING_REACH) return;
  h->related_drone = q;
  if (h->flags & HUMAN_WANTS_TO_BOARD) {
    h->action_state = ACTION_GO_TO_BOARD;
    h->move_point_kind = POINT_DOOR;
    h->target_speed = RUN_SPEED;
    return;
  }
  if (!(h->flags & HUMAN_DEPLOY)) return;
  const bool player = q == user_drone;
  if (is_leader(h)) {
    h->threat_timer = game_clock_time + 1000;
    if (player) {
      play_cockpit_effect(EFFECT_TROOPS_DEPLOYED);
      add_comms_panel_message("Troops Deployed", 3, 400);
    }
  }
  // Men leave one after another: slot 3 waits 90 ticks, the leader none. ACTION_DISEMBARK watches
  // this timer.
  h->idle_timer = game_clock_time + (is_leader(h) ? 0 : 30 * slot_of(h));
  h->action_state = ACTION_DISEMBARK;
  // While this flag is set perform_action_states skips the man, so he could never climb out.
  s->flags &= ~DRONE_ON_BOARD;
  h->flags &= ~HUMAN_DEPLOY;
  if (player) {
    dec_number_of_passengers();
    number_of_humans_deployed++;
    check_mission_accomplished();
  }
}

namespace {

void take_out_of_world(Drone* d) {
  if (d) remove_mobile_object(&d->instance);
}

void climbed_aboard(Drone* s) {
  HumanData* h = s->human_data;
  Drone* q = h->related_drone;
  const bool player = q && q == user_drone;
  // The flag must go with ACTION_NO_MORE: it makes perform_action_states return before it reaches
  // that order, which is fatal there.
  s->flags |= DRONE_ON_BOARD;
  h->action_state = ACTION_NO_MORE;
  take_out_of_world(s);
  if (player) {
    play_cockpit_effect(SOLDIER_ABOARD_EFFECT);
    add_comms_panel_message("Soldier Aboard", 3, 100);
    inc_number_of_passengers();
    number_of_humans_boarded++;
    check_mission_accomplished();
  }
  // The rear bearer and the casualty board with the front bearer, so a stretcher team counts as
  // three passengers.
  if (is_front_bearer(h)) {
    Drone* rear = s->members;
    take_out_of_world(rear);
    if (rear) take_out_of_world(get_next_drone(rear));
    if (player) {
      inc_number_of_passengers();
      inc_number_of_passengers();
      number_of_humans_boarded += 2;
      check_mission_accomplished();
    }
  }
}

// Given up at a door nobody opens: run on a little and wave.
void give_up_boarding(Drone* s) {
  HumanData* h = s->human_data;
  // The inverse of the slowing rule in adjust_his_speed, as 0.5924 is 1 / 1.688. At speed 5184 the
  // point is 9213 ahead, just where that rule starts to slow him.
  const auto ahead = static_cast<int32_t>(3 * s->speed * 0.5924170616113744);
  const Vector3 p = offset_from(s, 0, ahead, 0);
  h->move_point = {p.x, p.y, 0};
  h->move_point_kind = POINT_WAVE;
}

}  // namespace

// ---- The body --------------------------------------------------------------------------

int32_t update_human_drone_to_point(Drone* s) {
  HumanData* h = s->human_data;
  const int32_t dx = subtract_wrapping(h->move_point.x, s->viewpoint.x);
  const int32_t dy = subtract_wrapping(h->move_point.y, s->viewpoint.y);
  const int32_t d = distance_2d(dx, dy);
  s->waypoint_distance = d;
  // Being close isn't enough: he also finishes the current stride, so that he doesn't freeze in
  // mid-step.
  if (d < ARRIVAL_DISTANCE && (h->flags & HUMAN_STEP_COMPLETE)) return 1;
  // Read as a signed number, the difference gives the shorter way round. Errors within a degree
  // are left alone.
  const auto off = static_cast<int32_t>(iarctan360f(dx, dy) - s->heading);
  if (off > static_cast<int32_t>(ANGLE_DEGREE) || off < -static_cast<int32_t>(ANGLE_DEGREE)) {
    const int32_t limit = times_dtq(0x20000000);
    s->heading += static_cast<BinaryAngle>(off > limit ? limit : off < -limit ? -limit : off);
  }
  const int32_t step = times_dtq(s->speed);
  move_mobile_object(&s->instance, multiply_fixed(step, get_sine(s->heading)), multiply_fixed(step, get_cosine(s->heading)), 0);
  return 0;
}

// Slows him as the point nears and otherwise eases him toward target_speed.
void adjust_his_speed(Drone* s) {
  HumanData* h = s->human_data;
  int32_t v = s->speed;
  const int32_t target = h->target_speed;
  // The speed allowed by the remaining distance: at 3000 it is 1000 * 1.688 = 1688. A front
  // bearer's is capped, which holds him to a walk however far he has to go.
  auto stopping = static_cast<int32_t>((s->waypoint_distance / 3) * 1.688);
  if (is_front_bearer(h) && stopping > FRONT_BEARER_SPEED) stopping = FRONT_BEARER_SPEED;
  // Climbing in is exempt from slowing, so he keeps his approach speed up to the door. Elsewhere
  // the floor keeps him from stalling short of the point.
  if (stopping <= v && h->move_point_kind != POINT_CLIMBING_IN) {
    v = stopping < MIN_WALK_SPEED ? MIN_WALK_SPEED : stopping;
  } else if (v != target) {
    const int32_t change = target - v;
    // The change is limited to 1296 per unit of time, and shrinks as the speed closes on the
    // target.
    v += times_dtq(change > 1296 ? 1296 : change < -1296 ? -1296 : change);
  }
  s->speed = v < 0 ? 0 : v > MAX_SOLDIER_SPEED ? MAX_SOLDIER_SPEED : v;
}

void articulate_accelerating_human(Drone* s) {
  HumanData* h = s->human_data;
  const int32_t v = s->speed;
  // The gait changes only when the cycle reports its end with 2, so one stride runs into the next
  // without a jump.
  if (speed_human(s) != 2) {
    h->flags &= ~HUMAN_STEP_COMPLETE;
    return;
  }
  if (h->move_point_kind == POINT_CLIMBING_IN && s->waypoint_distance < 3840) {
    h->sequence = get_in(s);
  } else if (v >= 5184) {
    h->sequence = run(s);
  } else if (v * 10 >= 40176) {
    // Ten times the speed allows thresholds with a decimal: 4017.6 here, so 4018 qualifies and
    // 4017 doesn't.
    h->sequence = jog_run(s);
  } else if (v * 10 >= 28512) {
    h->sequence = jog(s);
  } else if (v * 10 >= 17712) {
    h->sequence = walk_jog(s);
  } else {
    h->sequence = walk(s);
  }
  h->flags |= HUMAN_STEP_COMPLETE;
}

void update_moving_human(Drone* s) {
  HumanData* h = s->human_data;
  Drone* q = h->related_drone;
  const bool requested = h->flags & HUMAN_REQUEST;
  if (h->move_point_kind == POINT_DOOR && q) {
    // The player's helicopter must renew its request every step, and one step without it makes him
    // give up. Other helicopters need none.
    if (q != user_drone || requested) {
      h->flags &= ~HUMAN_REQUEST;
      // Despite the name this is an offset ahead: 1792 for slot 0, 1024 for slot 3, which spreads
      // the men along the side. It is worked out afresh each step, so the point follows a
      // helicopter that moves.
      const int32_t back = 1792 - 256 * slot_of(h);
      const Vector3 right = offset_from(q, 6144, back, 0), left = offset_from(q, -6144, back, 0);
      const bool nearer_left = distance_2d(s, left.x, left.y) < distance_2d(s, right.x, right.y);
      const Vector3& door = nearer_left ? left : right;
      h->move_point = {door.x, door.y, 0};
    } else {
      give_up_boarding(s);
    }
  } else if (h->move_point_kind == POINT_CLIMBING_IN && q) {
    // Once the climbing sequence plays he no longer depends on requests and completes the
    // boarding.
    if (q != user_drone || requested || h->sequence == SEQUENCE_GET_IN) {
      h->flags &= ~HUMAN_REQUEST;
      h->move_point = offset_from(q, 0, 768, 0);
    } else {
      give_up_boarding(s);
    }
  }
  if (!update_human_drone_to_point(s)) {
    adjust_his_speed(s);
    articulate_accelerating_human(s);
    return;
  }
  // Must come before the arrival is handled, because some cases set him moving again and this
  // would undo it.
  stand(s);
  switch (h->move_point_kind) {
    case POINT_ROUTE:
      if (is_leader(h)) perform_leader_waypoint_arrival(s);
      break;
    // In position, the members start looking for targets, while the leader times the end of the
    // engagement.
    case POINT_ENGAGE:
      h->sequence = h_def(s);
      h->flags |= HUMAN_IN_POSITION;
      if (is_leader(h)) h->threat_timer = game_clock_time + 1000;
      break;
    case POINT_DOOR:
      // He now stands at the side; ACTION_GO_TO_BOARD sees that on the next step and walks him to
      // the helicopter itself.
      h->move_point_kind = POINT_CLIMBING_IN;
      h->target_speed = 2160;
      break;
    case POINT_CLIMBING_IN:
      climbed_aboard(s);
      break;
    case POINT_CLEAR_OF_HELICOPTER:
      get_him_on_his_way(s);
      break;
    case POINT_WAVE:
      h->action_state = ACTION_WAVE;
      break;
    default:
      break;
  }
}

// Carries on the current movement. Raising or kneeling leads to aiming, aiming to lowering or
// getting up, and those back to standing, with 2 from cycle_human marking the end of a sequence.
void perform_move_states(Drone* s) {
  HumanData* h = s->human_data;
  switch (h->move_state) {
    case MOVE_STANDING:
      break;
    case MOVE_RAISING_RIFLE:
      if (cycle_human(s) == 2) {
        h->idle_timer = game_clock_time + 1000;
        h->sequence = shoot_up(s);
        h->move_state = MOVE_AIMING_STANDING;
      }
      break;
    // Here the phase isn't played but holds the aim's elevation, set by make_him_track_the_target.
    // He aims until the timer runs out, then the phase restarts from 0 for the way down.
    case MOVE_AIMING_STANDING:
    case MOVE_AIMING_KNEELING:
      human_acquire_air_or_ground_target(s);
      if (s->target) make_him_track_the_target(s);
      if (game_clock_time > h->idle_timer) {
        const bool standing = h->move_state == MOVE_AIMING_STANDING;
        h->sequence = standing ? oshoot(s) : okneel(s);
        h->animation_phase = 0;
        h->move_state = standing ? MOVE_LOWERING_RIFLE : MOVE_GETTING_UP;
      }
      break;
    case MOVE_LOWERING_RIFLE:
    case MOVE_GETTING_UP:
    case MOVE_FIDGET:
      if (cycle_human(s) == 2) stand(s);
      break;
    case MOVE_KNEELING_DOWN:
      if (cycle_human(s) == 2) {
        h->idle_timer = game_clock_time + 1000;
        h->sequence = kneel_up(s);
        h->move_state = MOVE_AIMING_KNEELING;
      }
      break;
    case MOVE_MOVING:
      // Someone set moving from standing still has the standing sequence, which has to be replaced
      // before he covers ground.
      if (h->sequence == h_def(s)) {
        h->sequence = walk(s);
        h->animation_phase = 0;
      }
      update_moving_human(s);
      break;
    case MOVE_DYING:
      // A finished man is skipped by perform_action_states from then on.
      if (cycle_human(s) == 2) h->flags |= HUMAN_FINISHED;
      break;
    default:
      if (h->move_state > MOVE_FIDGET || h->move_state < 0) VREL_FATAL("Unknown human state!");
      break;
  }
}

// ---- The order ---------------------------------------------------------------------------

namespace {

bool is_dead_drone(const Drone* d) { return d->instance.flags & INSTANCE_DESTROYED; }

// Set-up that runs once, on a man's first step. A formation of three whose leader has members is
// taken for a stretcher team and its bearers are marked.
void first_step(Drone* s) {
  HumanData* h = s->human_data;
  s->viewpoint.z = 0;
  const Formation* own = get_formation(s->formation);
  if (own && own->member_count == 3 && s->members) {
    h->flags |= HUMAN_FRONT_BEARER;
    if (HumanData* rear = human(s->members)) rear->flags |= HUMAN_REAR_BEARER;
  }
  if (h->leader == s) {
    s->current_waypoint = s->first_waypoint;
    h->leaders_next_move_time = game_clock_time + (s->first_waypoint ? s->first_waypoint->delay : 0);
  }
  h->idle_timer = game_clock_time + 200 * (slot_of(h) + 20);
  // Starting from the slot gives neighbours different fidgets: slot 7 begins with number 1.
  h->flags = (h->flags & ~HUMAN_FIDGET_MASK) | (static_cast<uint32_t>(slot_of(h) % 6) << HUMAN_FIDGET_SHIFT);
  h->flags |= HUMAN_STARTED;
}

// The rear bearer and the casualty go where the front bearer goes.
void carry_stretcher(Drone* s) {
  HumanData* h = s->human_data;
  if (is_dead_drone(s)) {
    if (cycle_human(s) == 2) h->flags |= HUMAN_FINISHED;
    return;
  }
  Drone* leader = h->leader;
  if (!leader) return;
  // The rear bearer is placed 2048 behind the front one and the casualty halfway between, raised
  // by 588. He copies the front bearer's sequence and phase to keep in step, so he needs no orders
  // of his own.
  const Vector3 rear = offset_from(leader, 0, -2048, 0);
  set_mobile_object(&s->instance, rear.x, rear.y, 0);
  s->heading = leader->heading;
  if (Drone* casualty = get_next_drone(s)) {
    const Vector3 c = offset_from(leader, 0, -1024, 0);
    set_mobile_object(&casualty->instance, c.x, c.y, add_wrapping(leader->viewpoint.z, 588));
    casualty->heading = leader->heading;
    get_skew_only_transformation_matrix(leader->heading, casualty->viewpoint.matrix);
  }
  if (HumanData* l = human(leader)) {
    h->sequence = l->sequence;
    h->animation_phase = l->animation_phase;
  }
  h->flags |= HUMAN_POSE_CHANGED;
}

// Puts a man on the ground beside the helicopter, odd slots on the left and even ones on the
// right, facing outward and walking clear. Without a related drone he keeps the order and tries
// again next step.
void leave_helicopter(Drone* s) {
  HumanData* h = s->human_data;
  Drone* q = h->related_drone;
  if (!q) return;
  const bool left_side = slot_of(h) & 1;
  const int32_t back = 1792 - 256 * slot_of(h);
  const Vector3 point = offset_from(q, left_side ? -6144 : 6144, back, 0);
  h->move_point = {point.x, point.y, 0};
  const Vector3 at = offset_from(q, left_side ? -512 : 512, 768, 0);
  // He is taken out of the world before his position changes and put back at the new one.
  remove_mobile_object(&s->instance);
  s->viewpoint.x = at.x;
  s->viewpoint.y = at.y;
  s->viewpoint.z = 0;
  s->heading = left_side ? q->heading - ANGLE_QUARTER : q->heading + ANGLE_QUARTER;
  h->move_point_kind = POINT_CLEAR_OF_HELICOPTER;
  place_mobile_object(&s->instance);
  h->action_state = ACTION_MOVE;
  // Speed and target start equal, so he walks away at an even pace.
  h->target_speed = s->speed = 2592;
  h->sequence = get_out(s);
  h->move_state = MOVE_MOVING;
  h->animation_phase = 0;
}

}  // namespace

// One step of one soldier. The early exits matter in their order: finished men do nothing,
// first_step must run before its bearer flags are tested, and men aboard or at the rear of a
// stretcher take no orders.
void perform_action_states(Drone* s) {
  HumanData* h = human(s);
  if (!h || (h->flags & HUMAN_FINISHED)) return;
  if (!(h->flags & HUMAN_STARTED)) first_step(s);
  if (s->flags & DRONE_ON_BOARD) return;
  if (h->flags & HUMAN_REAR_BEARER) {
    carry_stretcher(s);
    return;
  }
  // A shot sets the count to 2. The next step hides the flash and leaves 1, and the step after
  // brings it to 0, when a new flash is allowed; so the flash flickers even in steady fire.
  if (h->flags & HUMAN_FLASH_MASK) {
    h->flags -= 1u << HUMAN_FLASH_SHIFT;
    hide_muzzle_flash(h);
  }
  Drone* leader = h->leader;
  HumanData* l = human(leader);
  const int32_t m = h->move_state;
  const bool idle_passed = game_clock_time > h->idle_timer;
  switch (h->action_state) {
    case ACTION_IDLE:
    case ACTION_IDLE_WAITING_TO_BOARD:
      // A leader who wants to board doesn't move off, which keeps his team at the pick-up place.
      if (is_leader(h) && l && game_clock_time > l->leaders_next_move_time && !(h->flags & HUMAN_WANTS_TO_BOARD)) {
        leader_start_moving_to_next_waypoint(leader);
      } else if (m == MOVE_STANDING && idle_passed && !is_front_bearer(h)) {
        fidget(s);
      }
      break;
    case ACTION_MOVE:
      if (is_leader(h) && !is_front_bearer(h) && game_clock_time > h->threat_timer) {
        if (leader_check_for_threats(s)) {
          give_order_to_formation(s, ACTION_ENGAGE);
        } else {
          h->threat_timer = game_clock_time + 2000;
        }
      }
      // The order is read again because the threat check above may just have changed it to
      // ACTION_ENGAGE; sending him along the route would then overwrite his firing position.
      if (m == MOVE_STANDING && h->action_state == ACTION_MOVE) get_him_on_his_way(s);
      break;
    case ACTION_ENGAGE:
      if ((h->flags & HUMAN_IN_POSITION) && m == MOVE_STANDING) {
        if (is_leader(h)) {
          // The leader doesn't fire. His timer, started on arrival, ends the engagement for the
          // whole formation, and the 2000 ticks added here let them move on before the next threat
          // check.
          if (game_clock_time > h->threat_timer) {
            give_order_to_formation(s, ACTION_MOVE);
            h->threat_timer = game_clock_time + 2000;
          }
        } else {
          find_target_and_fire(s);
        }
      } else if (m == MOVE_STANDING) {
        h->move_state = MOVE_MOVING;
      }
      break;
    case ACTION_HOLD_AND_FIGHT:
      if (is_leader(h) && l && game_clock_time > l->leaders_next_move_time) {
        leader_start_moving_to_next_waypoint(leader);
      } else if (m == MOVE_STANDING) {
        find_target_and_fire(s);
        // Only without a target, since a fidget would overwrite the raising or kneeling just
        // begun.
        if (!s->target && idle_passed && !is_front_bearer(h)) fidget(s);
      }
      break;
    case ACTION_DISEMBARK:
      // Returns rather than breaks, so his body isn't animated while he waits his turn inside.
      if (!idle_passed) return;
      leave_helicopter(s);
      break;
    case ACTION_GO_TO_BOARD:
      if (m == MOVE_STANDING) {
        h->sequence = walk(s);
        h->move_state = MOVE_MOVING;
        s->speed = MIN_WALK_SPEED;
        h->animation_phase = 0;
      }
      break;
    case ACTION_REGROUP:
      VREL_FATAL("ACTION_REGROUP - uncoded action state");
      return;
    case ACTION_NO_MORE:
      VREL_FATAL("ACTION_NO_MORE - uncoded action state");
      return;
    // The order does nothing, but the body still runs below so that the death sequence can finish.
    case ACTION_DEAD:
      break;
    case ACTION_WAVE:
      if (m == MOVE_STANDING && idle_passed && !is_front_bearer(h)) {
        h->sequence = wave(s);
        h->move_state = MOVE_FIDGET;
        h->animation_phase = 0;
        h->idle_timer = game_clock_time + 200 * (slot_of(h) + 4);
      }
      break;
    default:
      VREL_FATAL("Unknown action state");
      return;
  }
  perform_move_states(s);
}

// ---- Targets and fire ---------------------------------------------------------------------

bool leader_check_for_threats(Drone* leader) {
  const Vector3 p = position_of(leader);
  const int32_t side = opposing_side(leader);
  if (get_random_air_target_in_range(p, side, 0, 1280000)) return true;
  return get_random_ground_target_in_range(p, side, 0, 640000) != nullptr;
}

void find_target_and_fire(Drone* s) {
  human_acquire_air_or_ground_target(s);
  if (!s->target) return;
  HumanData* h = s->human_data;
  // An even draw has him fire standing, an odd one kneeling. Without a target his state is left as
  // it was.
  if (get_runtime_random_number() % 2 == 0) {
    h->sequence = ishoot(s);
    h->move_state = MOVE_RAISING_RIFLE;
  } else {
    h->sequence = ikneel(s);
    h->move_state = MOVE_KNEELING_DOWN;
  }
  h->animation_phase = 0;
}

void human_acquire_air_or_ground_target(Drone* x) {
  HumanData* h = human(x);
  // flare_time serves as the time of the next search, limiting a soldier to one every 40 ticks.
  if (!h || !(h->flags & HUMAN_ARMED) || game_clock_time < x->flare_time) return;
  x->flare_time = game_clock_time + 40;
  switch (x->instance.object_number) {
    // The object decides which kind of target is tried first. The preference matters only to a man
    // without a target, as one still in range is kept whatever its kind.
    case 852: case 917: case 920: case 966: case 988:
      human_acquire_air_target(x);
      if (!x->target) human_acquire_ground_target(x);
      break;
    case 916: case 919: case 987:
      human_acquire_ground_target(x);
      if (!x->target) human_acquire_air_target(x);
      break;
    case 918: case 921: case 989:
      human_acquire_air_target(x);
      break;
    default:
      break;
  }
}

namespace {

using TargetSearch = TargetRecord* (*)(const Vector3&, int32_t, int32_t, int32_t);

void acquire_target(Drone* x, TargetSearch search) {
  const int32_t minimum = x->ranges[AIR_WEAPON_MIN_RANGE], maximum = x->ranges[AIR_WEAPON_MAX_RANGE];
  // Drops a target that has moved out of range; if one remains, the search is skipped.
  release_target_if_out_of_range(x, minimum, maximum);
  if (x->target) return;
  x->target = search(position_of(x), opposing_side(x), minimum, maximum);
  // The new target is held to the same horizontal distance check, so it may be released again at
  // once, and then nobody is notified.
  release_target_if_out_of_range(x, minimum, maximum);
  if (Drone* owner = drone_of_target(x->target)) notify_drone_targeted(owner, &x->own_target);
}

}  // namespace

void human_acquire_air_target(Drone* x) { acquire_target(x, get_random_air_target_in_range); }
void human_acquire_ground_target(Drone* x) { acquire_target(x, get_random_ground_target_in_range); }

void release_target_if_out_of_range(Drone* x, int32_t minimum, int32_t maximum) {
  if (!x->target) return;
  const Vector3 p = get_target_pos(x->target);
  const int32_t d = distance_2d(x, p.x, p.y);
  if (d > maximum || d < minimum) drone_release_target(x);
}

void make_him_track_the_target(Drone* s) {
  HumanData* h = s->human_data;
  s->weapon_type = get_drone_weapon_type(s);
  Vector3 u{};
  int32_t arcsine = 0;
  aim_at_target(s, &u, &arcsine);
  // Turns the elevation into a phase of the aiming sequence: a quarter turn, 2^30, gives 10000 and
  // half of that 5000. Aiming below the horizon is held at 0 further down.
  const int32_t wanted = arcsine / 107374;
  const int32_t limit = times_dtq(10000);
  const int32_t change = wanted - h->animation_phase;
  const int32_t step = change > limit ? limit : change < -limit ? -limit : change;
  h->animation_phase += step;
  if (h->animation_phase < 0) h->animation_phase = 0;
  if (h->animation_phase > 10000) h->animation_phase = 10000;
  const int32_t turn_limit = times_dtq(static_cast<int32_t>(ANGLE_QUARTER));
  const auto turn = static_cast<int32_t>(iarctan360f(u.x, u.y) - s->heading);
  const int32_t turned = turn > turn_limit ? turn_limit : turn < -turn_limit ? -turn_limit : turn;
  s->heading += static_cast<BinaryAngle>(turned);
  h->flags |= HUMAN_POSE_CHANGED;
  // He fires only when neither the elevation nor the turn was cut short by its limit, so the
  // weapon points at the target.
  if (step == change && turned == turn) make_human_fire(s);
}

bool human_can_fire(Drone* x, int32_t w) {
  if (game_clock_time < weapon_slot_of(x).next_fire_time || !x->target || w == 0) return false;
  if (weapon_slot_of(x).load <= 0) {
    // Out of rounds he is no longer armed, which also stops his target searches.
    if (HumanData* h = human(x)) h->flags &= ~HUMAN_ARMED;
    return false;
  }
  // Infra-red weapons are held back under cloud settings 2 and 3.
  if (is_weapon_type_valid(w) && get_weapon_data(w).guidance == GUIDANCE_INFRA_RED &&
      (visual_configuration.clouds == 2 || visual_configuration.clouds == 3)) {
    return false;
  }
  return true;
}

// Ticks until the next shot, from the rounds left after this one. With bursts of 30, the longer
// pause comes when 60 or 30 remain and the normal interval at 59.
int32_t non_randomiser(int32_t w, int32_t rounds_left, const Drone*) {
  const WeaponData& data = get_weapon_data(w);
  int32_t interval = data.shot_interval;
  if (data.flags & WEAPON_FIRES_IN_BURSTS) {
    int32_t b = data.burst_size * get_forces_burst_size_modifier() / 100;
    // A small burst cut by the modifier can reach 0, as 3 at 25 percent does, and would then
    // divide by zero below.
    if (b < 1) b = 1;
    if (rounds_left % b == 0) interval = data.burst_pause;
  }
  return interval * get_forces_fire_interval_modifier() / 100;
}

// Returns 1 when a round was fired. The weapon type is checked first because its data is looked up
// from here on.
int32_t make_human_fire(Drone* x) {
  const int32_t w = get_drone_weapon_type(x);
  if (!is_weapon_type_valid(w) || !human_can_fire(x, w)) return 0;
  if (!(get_weapon_data(w).flags & WEAPON_FIRES_WHILE_IN_FLIGHT) && x->round_in_flight) return 0;
  WeaponRound* round = shoot_at_aircraft(&x->own_target, x->target, w, x);
  // This marker isn't a real round, so it has to be caught before the result is stored as the
  // round in flight.
  if (round == SHOT_TARGET_LOST) {
    x->round_in_flight = nullptr;
    drone_release_target(x);
    return 0;
  }
  x->round_in_flight = round;
  if (!round) return 0;
  HumanData* h = x->human_data;
  if ((w == 23 || w == 24) && !(h->flags & HUMAN_FLASH_MASK) && h->weapon_part && h->weapon_part->sub_instances) {
    h->weapon_part->sub_instances[0] = h->muzzle_flash;
    h->flags |= 2u << HUMAN_FLASH_SHIFT;
  }
  DroneWeaponSlot& slot = weapon_slot_of(x);
  // The load drops before the interval is worked out, as non_randomiser expects. After the last
  // round the supply is checked instead of timing another shot.
  if (--slot.load > 0) {
    slot.next_fire_time = game_clock_time + non_randomiser(w, slot.load, x);
  } else {
    check_drone_weapon_supply(x);
  }
  if (Drone* owner = drone_of_target(x->target)) notify_drone_fired_at(owner, &x->own_target);
  return 1;
}

}  // namespace vrel
