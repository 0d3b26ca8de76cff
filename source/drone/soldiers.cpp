/*
 * Sets up soldiers, heavy machine guns and stretcher casualties, poses their bodies, and handles
 * team order, route steps and deaths. Each drone owns one HumanData block whose flags, phase and
 * sequence tie the parts together. update_human drives a step: guns go to operate_dshk, soldiers
 * to perform_action_states. The playback methods only advance the phase and mark the pose as
 * changed; the joint matrices are written later, when articulate_because_visible finds the soldier
 * in view. Those matrices are reached through pointers into the drone's own instance tree, so the
 * state must not outlive that tree.
 */
#include "source/drone/soldiers.h"

#include <cstring>

#include "library/3dvisual/mobile_objects.h"
#include "library/3dvisual/object_library.h"
#include "library/debug/debug_log.h"
#include "library/install/install_lib.h"
#include "library/maths/angles.h"
#include "library/maths/matrix.h"
#include "library/maths/trig_tables.h"
#include "library/maths/vectors.h"
#include "library/system/memory.h"
#include "source/drone/drone.h"
#include "source/drone/drone_tasks.h"
#include "source/drone/formation_table.h"
#include "source/game_state.h"
#include "source/models/flight_model.h"
#include "source/time_of_day.h"
#include "source/warmodel/target_acquisition.h"
#include "source/weapons/targets.h"

namespace vrel {

SoldierFlight soldier_flight = {};

namespace {

// Kept for the program: the count is set by the flight model's start.
int32_t number_of_passengers_in_vrel = 0;

// Gives null both for a null drone and for one without state, so callers can test a whole lookup
// at once.
HumanData* human(Drone* d) { return d ? d->human_data : nullptr; }
uint32_t slot_of(const HumanData* h) { return h->flags & HUMAN_SLOT_MASK; }

// A missing instance, list or index gives null, and null is accepted as input, so lookups can be
// nested without checks between levels. The index must not be negative.
Object3dInstance* child(Object3dInstance* instance, int32_t k) {
  if (!instance || !instance->sub_instances || k >= instance->sub_instance_count) return nullptr;
  return instance->sub_instances[k];
}
Object3dInstance* first(Object3dInstance* instance) { return child(instance, 0); }
// The result points into the part itself: writing through it turns the part directly.
Matrix3* orientation(Object3dInstance* sub) { return sub && sub->relative ? &sub->relative->matrix : nullptr; }

bool is_dead(const Drone* d) { return d->instance.flags & INSTANCE_DESTROYED; }

// A kill passed along a stretcher team acts once on each drone, so the
// bearers killing each other ends at the first who is already dead.
void kill_remote_soldier(Drone* d, int32_t code) {
  if (!d || is_dead(d)) return;
  if (d->human_data) {
    kill_human_drone(d, code);
  } else {
    d->instance.flags |= INSTANCE_DESTROYED;
    d->killed = 1;
  }
}

// The old state is released through free_human_data so that a detached flash returns to its weapon
// before the new set-up walks the instance tree.
HumanData* new_state(Drone* drone) {
  free_human_data(drone);
  drone->human_data = allocate_human_data();
  return drone->human_data;
}

// Takes the flash sub-object off the weapon it is fired from.
void detach_muzzle_flash(HumanData* h) {
  // The first sub-object of the weapon is the flash. Its slot is emptied and the pointer kept in
  // the state, which free_human_data needs to restore the tree.
  Object3dInstance* flash = first(h->weapon_part);
  if (!flash) return;
  h->muzzle_flash = flash;
  h->weapon_part->sub_instances[0] = nullptr;
}

}  // namespace

// ---- Passengers ----------------------------------------------------------------------

void set_number_of_passengers(int32_t count) { number_of_passengers_in_vrel = count; }
int32_t get_number_of_passengers() { return number_of_passengers_in_vrel; }
void inc_number_of_passengers() {
  ++number_of_passengers_in_vrel;
  // The count is already the new one when the notification runs.
  number_of_passengers_has_increased();
}
void dec_number_of_passengers() {
  --number_of_passengers_in_vrel;
  number_of_passengers_has_decreased();
}

// ---- Set-up ----------------------------------------------------------------------------

bool is_soldier_object(int32_t object) {
  switch (object) {
    case 640: case 743: case 916: case 917: case 918: case 919: case 920: case 921:
    case 984: case 987: case 988: case 989:
      return true;
    default:
      return false;
  }
}

HumanData* allocate_human_data() {
  auto* h = static_cast<HumanData*>(VREL_MALLOC(sizeof(HumanData)));
  // Zero is a meaningful start: standing, idle, no flags, and null pointers that the other methods
  // test for.
  std::memset(h, 0, sizeof(HumanData));
  return h;
}

void free_human_data(Drone* drone) {
  HumanData* h = drone->human_data;
  if (!h) return;
  if (h->muzzle_flash && h->weapon_part && h->weapon_part->sub_instances) {
    h->weapon_part->sub_instances[0] = h->muzzle_flash;
  }
  VREL_FREE(h);
  drone->human_data = nullptr;
}

void initialise_human(Drone* drone) {
  HumanData* h = new_state(drone);
  Object3dInstance* root = &drone->instance;
  // The order is a contract with artic_human: entry i is posed from joint slot i + 1. Entry 10,
  // the third level under child 3, is also the weapon part. A body lacking a part leaves a null
  // here, and posing skips it.
  Object3dInstance* const paths[BODY_PARTS] = {
      child(root, 3),
      first(child(root, 3)),
      child(root, 1),
      first(child(root, 1)),
      first(first(child(root, 1))),
      child(root, 2),
      first(child(root, 2)),
      child(root, 0),
      first(child(root, 0)),
      first(first(child(root, 0))),
      first(first(child(root, 3))),
  };
  for (int32_t i = 0; i < BODY_PARTS; ++i) h->body_parts[i] = orientation(paths[i]);
  h->weapon_part = paths[10];
  const int32_t object = drone->instance.object_number;
  if (object != 640 && object != 743 && object != 984) h->flags |= HUMAN_ARMED;
  if (object == 916 || object == 919 || object == 987) detach_muzzle_flash(h);
  h->move_state = MOVE_STANDING;
  h->action_state = ACTION_IDLE;
  h->idle_timer = h->leaders_next_move_time = game_clock_time;
  h->sequence = h_def(drone);
  // A new soldier leads himself until set_human_leader says otherwise, so one without a formation
  // still counts as a team of his own.
  h->leader = drone;
  h->flags |= HUMAN_LEADER | HUMAN_POSE_CHANGED;
  h->animation_phase = 0;
  h->threat_timer = 0;
  h->flags = (h->flags & ~HUMAN_FIDGET_MASK) | ((slot_of(h) % 6) << HUMAN_FIDGET_SHIFT);
}

// HUMAN_STARTED stays clear here, which makes the first operate_dshk call do the rest of the
// set-up, including linking the gunner.
void initialise_dshk(Drone* gun) {
  HumanData* h = new_state(gun);
  h->flags |= HUMAN_ARMED;
  h->weapon_part = child(&gun->instance, 0);
  detach_muzzle_flash(h);
  h->threat_timer = 0;
  h->leader = gun;
  h->gun_matrix = orientation(h->weapon_part);
}

// The casualty gets a blank state: with no leader set, get_next_human_in_team accepts him as part
// of the team before him.
void initialise_stretcher(Drone* drone) { new_state(drone); }

void set_human_leader(Drone* member, Drone* leader) {
  if (HumanData* h = human(member)) {
    h->leader = leader;
    h->flags &= ~HUMAN_LEADER;
  }
}

void init_human_shared_data() {
  trace_startup_step("init_human_shared_data");
  soldier_flight = {};
}

// ---- Playback and posing ---------------------------------------------------------------

int32_t cycle_human(Drone* drone) {
  HumanData* h = drone->human_data;
  h->flags |= HUMAN_POSE_CHANGED;
  const auto dt = static_cast<int32_t>(frame_time * 1000);
  return Manip_Cycle(&manipulator[h->sequence], dt, &h->animation_phase) ? 2 : 1;
}

int32_t fast_forward_human(Drone* drone) {
  HumanData* h = drone->human_data;
  h->flags |= HUMAN_POSE_CHANGED;
  // Ten seconds in a single step, used by kill_human_drone to carry a gun crew member forward
  // through his death animation at once.
  return Manip_Cycle(&manipulator[h->sequence], 10000, &h->animation_phase);
}

int32_t speed_human(Drone* drone) {
  HumanData* h = drone->human_data;
  h->flags |= HUMAN_POSE_CHANGED;
  const ManipulatorSequence& s = manipulator[h->sequence];
  // The phase follows ground speed rather than the clock, so the legs match the distance covered.
  // With speed 256, stride 300 and frame_time 0.125 the step is 125 ms, the same as real time;
  // twice the speed doubles it. The sequence needs a non-zero stride.
  const auto dt = static_cast<int32_t>(drone->speed * frame_time * 25 * 12 * 1000 / (s.stride * 256.0));
  return Manip_Cycle(&s, dt, &h->animation_phase) ? 2 : 1;
}

// Turns the pose in the shared `current` into matrices, so Man_Move must have run for this drone
// just before, with no other pose in between.
void artic_human(Drone* drone) {
  HumanData* h = drone->human_data;
  Object3dInstance* root = &drone->instance;
  // The body hangs from its root, which the model stands at the height of
  // its first part (a hip): every top-level part moves up or down with the
  // pose's root, so an instance nobody poses still stands on its feet.
  const Object3dLists& lists = object_3d_lists[root->object_number];
  if (lists.sub_objects && root->sub_instances) {
    // Offset 12 of an entry holds the part's modelled height. With a modelled root of 80 and a
    // pose root of 60 the lift is -20, so a part modelled at 100 goes to 80. Starting from the
    // model's value each time, not from the part's present height, keeps the lift from adding up.
    const int32_t modelled_root = read_image_32(lists.sub_objects + 12);
    const int32_t lift = subtract_wrapping(current.height_offset, modelled_root);
    for (int32_t k = 0; k < root->sub_instance_count; ++k) {
      Object3dInstance* part = root->sub_instances[k];
      if (!part || !part->relative) continue;
      const uint8_t* entry = lists.sub_objects + k * SUB_OBJECT_ENTRY_SIZE;
      part->relative->z = add_wrapping(read_image_32(entry + 12), lift);
    }
  }
  Matrix3 skew, heading;
  get_skew_only_transformation_matrix(0u - current.skew, skew);
  get_transformation_matrix(drone->heading, 0, 0, heading);
  mat_mul_3x3_3x3(skew, heading, drone->viewpoint.matrix);
  // Slots count from 1, and angle 0 of the pose is not used here. Slots 5, 10 and 11 are the
  // third-level parts of the body and turn about a different pair of axes from the rest.
  for (int32_t slot = 1; slot <= BODY_PARTS; ++slot) {
    Matrix3* m = h->body_parts[slot - 1];
    if (!m) continue;
    const BinaryAngle a = current.angle[slot], b = 0u - current.second_angle[slot];
    if (slot == 5 || slot == 10 || slot == 11) {
      get_XZ_matrix(a, b, *m);
    } else {
      get_XY_matrix(a, b, *m);
    }
  }
}

void operate_human_body(Drone* drone) {
  Man_Move(&manipulator[drone->human_data->sequence], drone->human_data->animation_phase);
  artic_human(drone);
}

// Posing waits until a soldier is seen, at detail level 0 or 1. One turned away for his detail
// level keeps the changed flag, so he is brought up to date when he is next seen closer.
void articulate_because_visible(Object3dInstance* instance, int32_t level_of_detail) {
  if (!instance || !is_soldier_object(instance->object_number) || level_of_detail > 1) return;
  if (instance->owner_kind != INSTANCE_OWNER_DRONE || !instance->owner) return;
  auto* owner = static_cast<Drone*>(instance->owner);
  HumanData* h = owner->human_data;
  if (!h || !(h->flags & HUMAN_POSE_CHANGED)) return;
  operate_human_body(owner);
  h->flags &= ~HUMAN_POSE_CHANGED;
}

// ---- Teams -----------------------------------------------------------------------------

void set_human_deploy(Drone* drone) {
  // Each drone in the walk is marked as on board, even one without a soldier's state.
  for (Drone* d = drone; d; d = get_next_human_in_team(d)) {
    if (HumanData* h = human(d)) h->flags |= HUMAN_DEPLOY;
    d->flags |= DRONE_ON_BOARD;
  }
}

// Walks a team: down into the members first, then along the drone list. The walk ends at a drone
// of another class or at a soldier who is his own leader, since he begins the next team.
Drone* get_next_human_in_team(Drone* d) {
  if (!d) return nullptr;
  if (d->members) return d->members;
  Drone* next = get_next_drone(d);
  if (next && next->drone_class == DRONE_CLASS_SOLDIER && (!next->human_data || next->human_data->leader != next)) {
    return next;
  }
  return nullptr;
}

void update_human(Drone* lead) {
  const int32_t object = lead->instance.object_number;
  if (object == OBJECT_DSHK || object == OBJECT_M2) {
    operate_dshk(lead);
    return;
  }
  perform_action_states(lead);
  for (Drone* member = lead->members; member;) {
    // The member acts before the test below, so a rear bearer still gets his step while the
    // casualty after him does not.
    perform_action_states(member);
    // The drone after a rear bearer is the casualty he carries.
    if (member->human_data && (member->human_data->flags & HUMAN_REAR_BEARER)) break;
    member = get_next_human_in_team(member);
  }
}

void perform_leader_waypoint_arrival(Drone* leader) {
  Waypoint* w = leader->current_waypoint;
  if (!w) return;
  // The wait counts from arrival: a clock of 50000 and a delay of 3000 give 53000.
  leader->human_data->leaders_next_move_time = game_clock_time + w->delay;
  switch (w->type) {
    case WAYPOINT_HUMAN_DEFEND: case WAYPOINT_HUMAN_ATTACK: case WAYPOINT_HUMAN_AMBUSH:
      give_order_to_formation(leader, ACTION_HOLD_AND_FIGHT);
      break;
    case WAYPOINT_HUMAN_BOARDING:
      tell_troops_to_want_to_board(leader);
      give_order_to_formation(leader, ACTION_IDLE_WAITING_TO_BOARD);
      break;
    case WAYPOINT_DEPARTURE: case WAYPOINT_TURNING: case WAYPOINT_LANDING: case WAYPOINT_HUMAN_TURN:
    case WAYPOINT_SOLDIERS_DEPLOY:
      give_order_to_formation(leader, ACTION_IDLE);
      break;
    default:
      VREL_FATAL("Leader reached NON-HUMAN waypoint! (%d)", w->type);
      break;
  }
}

void leader_start_moving_to_next_waypoint(Drone* leader) {
  Waypoint* w = leader->current_waypoint;
  // The route is a loop: after the last waypoint, or with none current, the leader starts again
  // from the first.
  leader->current_waypoint = w && w->next ? w->next : leader->first_waypoint;
  give_order_to_formation(leader, ACTION_MOVE);
}

// ---- Death -----------------------------------------------------------------------------

void actually_kill_him(Drone* d) {
  // A second call changes nothing, so the task's live count drops once per man. The drone must
  // have a soldier's state.
  if (is_dead(d)) return;
  d->instance.flags |= INSTANCE_DESTROYED;
  d->killed = 1;
  if (d->task) d->task->live_count--;
  d->speed = 0;
  drone_release_target(d);
  HumanData* h = d->human_data;
  h->action_state = ACTION_DEAD;
  h->move_state = MOVE_DYING;
  // The old phase belonged to another sequence, or was an aim elevation, so the death must start
  // from zero.
  h->animation_phase = 0;
  // Deaths take sequences 23 to 30 in turn, and the ninth uses 23 again.
  h->sequence = SEQUENCE_DIE_FIRST + soldier_flight.death_animation;
  soldier_flight.death_animation = (soldier_flight.death_animation + 1) % 8;
}

void kill_human_drone(Drone* d, int32_t code) {
  HumanData* h = d->human_data;
  if (!h) return;
  // He is marked dead before the kill is passed on. When a front bearer dies, the rear one is
  // killed next and kills the casualty; his call back to the front bearer then finds him dead and
  // stops.
  actually_kill_him(d);
  if (h->flags & HUMAN_GUN_CREW) fast_forward_human(d);
  if (h->flags & HUMAN_GUNNER) {
    // The gun learns of the death through this flag; operate_dshk then stops searching and
    // tracking.
    if (HumanData* gun = human(h->related_drone)) gun->flags |= HUMAN_GUNNER_DEAD;
    return;
  }
  if (h->flags & HUMAN_REAR_BEARER) {
    kill_remote_soldier(get_next_drone(d), code);
    kill_remote_soldier(h->leader, code);
    return;
  }
  if (h->flags & HUMAN_FRONT_BEARER) {
    Drone* rear = d->members;
    kill_remote_soldier(rear, code);
    if (rear) kill_remote_soldier(get_next_drone(rear), code);
    return;
  }
  // Leadership passes to the next living man, or to nobody if there is none. Only the flag moves:
  // the leader pointers stay, because get_next_human_in_team would stop at a man who pointed to
  // himself and cut the rest of the team off.
  if (h->flags & HUMAN_LEADER) {
    h->flags &= ~HUMAN_LEADER;
    Drone* next = get_next_human_in_team(d);
    while (next && is_dead(next)) next = get_next_human_in_team(next);
    if (HumanData* n = human(next)) n->flags |= HUMAN_LEADER;
  }
}

// ---- Heavy machine guns ----------------------------------------------------------------

void operate_dshk(Drone* gun) {
  HumanData* g = gun->human_data;
  Drone* gunner = gun->members;
  if (!g) return;
  if (!(g->flags & HUMAN_STARTED)) {
    if (HumanData* m = human(gunner)) {
      gunner->viewpoint.z = 0;
      m->flags |= HUMAN_GUNNER;
      m->related_drone = gun;
      m->sequence = gun->instance.object_number == OBJECT_DSHK ? SEQUENCE_DSHK : SEQUENCE_HMG;
    }
    get_skew_only_transformation_matrix(0, gun->viewpoint.matrix);
    if (g->gun_matrix) get_ZX_matrix(gun->heading, 0, *g->gun_matrix);
    // The first search waits for the delay of the gun's first waypoint, if it has one.
    g->threat_timer = game_clock_time + (gun->first_waypoint ? gun->first_waypoint->delay : 0);
    g->flags |= HUMAN_STARTED;
  }
  // A two-bit countdown sits inside the flags. Testing that it is not zero keeps the subtraction
  // from borrowing from the bits above. The flash is taken off on the first such step, not when
  // the count reaches zero.
  if (g->flags & HUMAN_FLASH_MASK) {
    g->flags -= 1u << HUMAN_FLASH_SHIFT;
    if (g->weapon_part && g->weapon_part->sub_instances) g->weapon_part->sub_instances[0] = nullptr;
  }
  if (g->flags & HUMAN_GUNNER_DEAD) {
    // The gun plays the dead gunner's animation, as his own update is not run from here. Once it
    // completes, the flag stops further cycling.
    if (!(g->flags & HUMAN_GUNNER_DEATH_OVER) && human(gunner) && cycle_human(gunner) == 2) {
      g->flags |= HUMAN_GUNNER_DEATH_OVER;
    }
    return;
  }
  // Searches are more than 1000 ms apart, while tracking below runs on each step that has a
  // target.
  if (game_clock_time > g->threat_timer) {
    g->threat_timer = game_clock_time + 1000;
    human_acquire_air_or_ground_target(gun);
  }
  if (gun->target) make_dshk_track_the_target(gun);
}

namespace {

// The clamped step toward a wanted value: true when it had to be cut.
bool limited_step(int32_t wanted_step, int32_t limit, int32_t* step) {
  if (wanted_step > limit) {
    *step = limit;
    return true;
  }
  if (wanted_step < -limit) {
    *step = -limit;
    return true;
  }
  *step = wanted_step;
  return false;
}

}  // namespace

// Where to aim at a drone's target from its position: the unit vector, its
// elevation as an arcsine angle.
void aim_at_target(const Drone* shooter, Vector3* unit, int32_t* elevation) {
  // The shooter must have a target, as it is used here without a test.
  Vector3 heading_vector{};
  get_target_heading_vector(shooter->target, heading_vector);
  const Vector3 from{shooter->viewpoint.x, shooter->viewpoint.y, shooter->viewpoint.z};
  Vector3 aim{};
  get_intercept_point(from, 0, get_target_pos(shooter->target), heading_vector, get_target_speed(shooter->target),
                      -1, aim);
  Vector3 u{subtract_wrapping(aim.x, from.x), subtract_wrapping(aim.y, from.y), subtract_wrapping(aim.z, from.z)};
  // Once the vector has unit length its z is the sine of the elevation, which is why the arcsine
  // below gives the angle.
  get_3d_normalised_unit_vector(u);
  *unit = u;
  *elevation = static_cast<int32_t>(get_arcsin(u.z));
}

void make_dshk_track_the_target(Drone* gun) {
  HumanData* g = gun->human_data;
  Drone* gunner = gun->members;
  HumanData* m = human(gunner);
  if (!m) return;
  Vector3 u{};
  int32_t arcsine = 0;
  aim_at_target(gun, &u, &arcsine);
  // The gunner's animation phase doubles as the gun's elevation, on a scale of 0 to 1000. An
  // arcsine of 268435000 becomes 500, and the same factor turns the phase back into an angle for
  // the gun's matrix, so gun and gunner stay in step.
  const int32_t wanted = arcsine / 536870;
  int32_t step = 0;
  const bool elevation_cut = limited_step(wanted - m->animation_phase, multiply_fixed(5000, delta_time), &step);
  m->animation_phase += step;
  // The clamp keeps the phase on the scale; a target below the gun leaves the barrel at zero
  // elevation.
  if (m->animation_phase < 0) m->animation_phase = 0;
  if (m->animation_phase > 1000) m->animation_phase = 1000;
  int32_t turn = 0;
  // Taking the wrapped difference as signed makes the gun turn the shorter way round, also across
  // heading zero.
  const auto wanted_turn = static_cast<int32_t>(iarctan360f(u.x, u.y) - gun->heading);
  const bool heading_cut =
      limited_step(wanted_turn, multiply_fixed(static_cast<int32_t>(ANGLE_QUARTER), delta_time), &turn);
  gun->heading += static_cast<BinaryAngle>(turn);
  if (g->gun_matrix) {
    get_ZX_matrix(gun->heading, static_cast<BinaryAngle>(m->animation_phase) * 536870u, *g->gun_matrix);
  }
  // The gunner stands behind his gun.
  gunner->viewpoint.x = add_wrapping(gun->viewpoint.x, multiply_fixed(-1024, get_sine(gun->heading)));
  gunner->viewpoint.y = add_wrapping(gun->viewpoint.y, multiply_fixed(-1024, get_cosine(gun->heading)));
  gunner->heading = gun->heading;
  // The phase was changed directly, not by cycle_human, so the pose must be marked here or the
  // gunner's body would not follow.
  m->flags |= HUMAN_POSE_CHANGED;
  // A cut step means the gun is still swinging, so it fires only when both elevation and heading
  // came within this step's reach.
  if (!elevation_cut && !heading_cut) make_human_fire(gun);
}

}  // namespace vrel
