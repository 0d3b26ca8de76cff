/*
 * Keeps weapon rounds in a fixed array of slots, fills them in by class, moves them each step and
 * drives the sounds and flashes of firing. A round is first constructed, which takes a slot, and
 * then passed to launch_round; until that sets ROUND_IN_FLIGHT, update_rounds skips it. A slot
 * counts as free while its type is 0, so a slot taken from the pool must be given its type at
 * once. update_weapons is the per-step entry: it moves the rounds between the reset and the update
 * of the missile warnings, then turns firing flags left in the shared weapons state into gun
 * loops. initialise_weapons must run first, since it clears that state and seeds the weapons'
 * stream.
 */
#include "source/weapons/weapon_rounds.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "library/3dvisual/effects_support.h"
#include "library/3dvisual/mobile_objects.h"
#include "library/3dvisual/smoke.h"
#include "library/3dvisual/terrain.h"
#include "library/debug/debug_log.h"
#include "library/install/install_lib.h"
#include "library/maths/angles.h"
#include "library/maths/matrix.h"
#include "library/maths/random.h"
#include "library/maths/trig_tables.h"
#include "library/maths/vectors.h"
#include "source/avionics/comms_panel.h"
#include "source/avionics/views.h"
#include "source/drone/drone_tasks.h"
#include "source/drone/drone_weapons.h"
#include "source/drone/player_drone.h"
#include "source/game_loop.h"
#include "source/game_state.h"
#include "source/menus/flight_record.h"
#include "source/menus/game_flow.h"
#include "source/menus/missions.h"
#include "source/models/flight_model.h"
#include "source/sound/sound_effects.h"
#include "source/weapons/damage.h"
#include "source/weapons/round_flight.h"
#include "source/weapons/sights.h"
#include "source/weapons/threat_warnings.h"
#include "source/weapons/weapon_table.h"
#include "source/zknet/serial_link.h"

namespace vrel {

RoundPool round_pool;
WeaponsState weapons;
int32_t smoke_lifetime = 400;
int32_t smoke_density = 3;

const int32_t radio_effects[RADIO_EFFECTS] = {
    359, 360, 361, 362, 363, 364, 365, 366, 367, 368, 369, 370, 371, 372, 373, 374,
    375, 376, 377, 378, 379, 380, 381, 382, 383, 384, 385, 386, 387, 388, 389, 390,
    391, 392, 393, 394, 395, 396, 397, 398, 399, 400, 401, 402, 403, 404, 405, 406,
    407, 408, 409, 410, 411, 412, 413, 414, 415, 416, 417, 418, 419, 420, 421, 422,
    423, 424, 425, 426, 427, 428, 429, 430, 431, 432, 433, 434, 435, 436, 437, 438};

namespace {

constexpr int32_t RED_FLAME_OBJECT = 872;   // the PG7 rocket's motor
constexpr int32_t SPENT_FLAME_OBJECT = 873;  // and its glow once burnt out
constexpr int32_t FIRST_CHATTER_TIME = 6000;
// Compared with an approximate 2D range, so height plays no part; a waypoint at exactly this
// distance still counts.
constexpr int32_t MINE_LAY_REACH = 420000;
// 44 degrees: the widest a launch sound is panned.
constexpr int32_t PAN_LIMIT = 524940460;
constexpr int32_t PAN_CENTRE = 0x8000;
// Enough zeros for any round object's variable sub-objects.
constexpr int32_t NO_VARIABLES[16] = {};

// A fresh draw of the program-wide generator (two steps, bits kept as a
// private stream keeps them).
uint32_t fresh_program_draw() {
  uint32_t state = random_number_seed;
  step_private_random_stream(state);
  return state;
}


// The range test relies on the numeric order of the weapon types: a new type numbered between
// these two would take its launcher's velocity and leave no smoke trail.
bool is_bomb_or_mine(int32_t type) {
  return (type >= WEAPON_KMGU && type <= WEAPON_FAE500) || type == WEAPON_MINE_CLOUD;
}

// Compares the address of the target record, not its contents, and is false while there is no
// player drone.
bool is_players(const WeaponRound* round) {
  return user_drone && round->shooter == &user_drone->own_target;
}

bool is_cockpit_view() {
  return view_mode == VIEW_PILOT || view_mode == VIEW_CO_PILOT || view_mode == VIEW_TURRET ||
         view_mode == VIEW_OPTICS;
}

// Sets the fields common to all classes and relies on the slot being zeroed for the rest. Writing
// the type is what marks the slot as taken.
void initialise_weapon_round(WeaponRound* round, int32_t type, TargetRecord* shooter) {
  round->distance_flown = 0;
  round->type = type;
  round->shooter = shooter;
  round->random_state = fresh_program_draw();
  // A plain assignment, so the in-flight and homing bits start clear; the constructors and
  // launch_round add theirs afterwards.
  round->flags = get_weapon_data(type).acceleration != 0 ? ROUND_MOTOR_BURNING : 0;
  // Ballistic impact times count from here; launch_round sets it again.
  round->launch_time = game_clock_time;
}

int32_t clamp_to_theatre(int32_t c) { return std::clamp(c, 0, THEATRE_LIMIT); }

// The flame goes in as the first variable sub-object, and 0 means none. Owner and flag are set
// here so that the rebuilds in add_a_flame and remove_a_flame get them as well as the first build.
void build_instance(WeaponRound* round, int32_t flame) {
  const int32_t variables[2] = {flame, 0};
  construct_3d_object(get_weapon_data(round->type).round_object, &round->instance, &round->position,
                      flame > 0 ? variables : NO_VARIABLES);
  round->instance.owner_kind = INSTANCE_OWNER_WEAPON_ROUND;
  round->instance.owner = round;
  // Rounds are never hit, searched or aimed at as objects.
  round->instance.flags |= INSTANCE_DESTROYED;
}

// Bombs, dispensers and the mine cloud take over the launcher's velocity, while other rounds get a
// single speed along the launch direction. The object is built first because add_a_flame needs an
// existing instance, and it is placed in the world last, once its position is final.
void initialise_visible_weapon(WeaponRound* round, const Viewpoint& launch, const Drone* launcher) {
  const WeaponData& data = get_weapon_data(round->type);
  round->instance = {};
  build_instance(round, 0);
  if (is_bomb_or_mine(round->type)) {
    round->speed = launcher ? launcher->speed : 0;
    if (launcher && launcher == user_drone) {
      get_model_world_velocity_vector(round->velocity);
    } else if (launcher && delta_time > 0) {
      // Turns movement per step into movement per second, with delta_time as a fraction of a
      // second scaled by 2^31. At a twentieth of a second delta_time is 107374182, and a movement
      // of 100 gives 2000. The test for a positive delta_time above prevents a division by zero.
      const auto per_second = [](int32_t movement) {
        const int64_t v = (static_cast<int64_t>(movement) << 31) / delta_time;
        return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
      };
      round->velocity = {per_second(launcher->velocity.x), per_second(launcher->velocity.y),
                         per_second(launcher->velocity.z)};
    } else {
      round->velocity = {};
    }
    round->position.matrix = launch.matrix;
    if (round->type == WEAPON_MINE_CLOUD) {
      round->landed = 0;
      round->mines_left = 36;
      // The cloud's radius is fixed at launch from the height above the ground there: a height of
      // 10000 gives 5988.
      const int32_t height = launch.z - get_terrain_elevation(launch.x, launch.y);
      round->effect_radius = static_cast<int32_t>(height * 0.5988023952095808);
    }
  } else {
    // Added in 64 bits so that the sum cannot overflow, then held between 256 and 0x7FFFFFFE. A
    // standing shooter with a launch speed of 100 still gives 256.
    int64_t speed = int64_t{round->shooter ? get_target_speed(round->shooter) : 0} + data.launch_speed;
    speed = std::clamp<int64_t>(speed, 256, INT32_MAX);
    if (speed == INT32_MAX) speed = 0x7FFFFFFE;
    round->speed = static_cast<int32_t>(speed);
    round->position.matrix = launch.matrix;
  }
  round->position.x = clamp_to_theatre(launch.x);
  round->position.y = clamp_to_theatre(launch.y);
  round->position.z = launch.z;
  // Each of these starts lower by a random amount under 1000, so rounds released from one point do
  // not all begin at the same height.
  if (round->type == WEAPON_KMGU) round->position.z -= shared_fraction_of(1000);
  // Without this the first step would see a previous position of zero left from the cleared slot.
  round->previous_position = {round->position.x, round->position.y, round->position.z};

  // Levelled: heading and pitch of the launch's nose, no bank.
  Matrix3& m = round->position.matrix;
  // m refers to the round's own matrix, so heading and pitch must be read before
  // get_transformation_matrix overwrites it.
  round->heading = iarctan360f(m.m[1][0], m.m[1][1]);
  round->pitch = get_arcsin(m.m[1][2]);
  round->roll = 0;
  get_transformation_matrix(round->heading, round->pitch, 0, m);

  add_a_flame(round);
  place_mobile_object(&round->instance);
}

bool launch_point_on_map(const Viewpoint& launch) { return is_inside_theatre(launch.x, launch.y); }

// In the cockpit views left and right follow the helicopter's heading, however the head is turned;
// elsewhere they follow the camera.
int32_t listener_heading_view() {
  if (is_cockpit_view()) return static_cast<int32_t>(model_heading);
  return static_cast<int32_t>(iarctan360f(vp.matrix.m[1][0], vp.matrix.m[1][1]));
}

// The player's gun heard from outside: one loop that follows the helicopter.
void play_players_gun(int32_t row, int32_t volume, int32_t pan) {
  // The cockpit views have their own loops, started in update_guns. Outside, the first shot starts
  // the loop and keeps its channel; later shots only adjust volume and pan until update_guns sets
  // the channel back to -1.
  if (is_cockpit_view()) return;
  if (weapons.gun_channel < 0) {
    weapons.gun_channel = play_sound_effect(row, 0, volume, pan);
  } else {
    set_channel_volume(weapons.gun_channel, volume);
    set_channel_panning(weapons.gun_channel, pan);
  }
}

// Gives the sound row for a type, or -1 for silence. The gun sites' counter advances with each
// call, so this is to be called once per launch: counts 0, 3 and 6 sound, the ones between do not.
int32_t launch_effect(int32_t type) {
  switch (type) {
    case 2: case 18: return 17;
    case 3: case 6: case 9: return 18;
    case 4: case 5: case 16: case 17: return 16;
    case 7: case 8: return -1;
    case 11: case 20: return 21;
    case 12: case 13: case 14: case 15: case 36: case 37: return 19;
    case 21: case 22: case 27: return 443;
    case 23: case 31: case 38: case 40: case 41: case 56:
      // The gun sites' bursts: one sound for every third round.
      return weapons.rounds_since_launch_sound++ % 3 == 0 ? 439 : -1;
    case 24: return 440;
    case 25: return 441;
    case 28: case 35: case 39: case 49: case 55: case 61: return 34;
    case 44: case 45: case 46: return 37;
    default: return 25;
  }
}

void play_launch_sound(const WeaponRound* round) {
  const bool players = is_players(round);
  // Other shooters' launches are dropped when many explosion sounds are playing; the player's own
  // are exempt.
  if (!players && too_many_explosion_sounds_playing()) return;
  const Vector3 at{round->position.x, round->position.y, round->position.z};
  const int32_t volume = calculate_external_sound_volume(at);
  const int32_t pan = calculate_external_sound_panning(at);
  const int32_t type = round->type;
  if (type == WEAPON_CHAIN_GUN || type == WEAPON_TURRET_GUN || type == WEAPON_UPK23_250) {
    if (players) {
      // The player's guns are panned from the helicopter and not from the round, so that the loop
      // does not wander off with each shot. The UPK pod still takes its volume from the round's
      // position.
      const Vector3 helicopter = model_vp ? Vector3{model_vp->x, model_vp->y, model_vp->z} : at;
      const int32_t row = type == WEAPON_UPK23_250 ? EFFECT_CANNON : EFFECT_GATLING_GUN;
      const int32_t gun_volume = type == WEAPON_UPK23_250 ? volume : calculate_external_sound_volume(helicopter);
      play_players_gun(row, gun_volume, calculate_external_sound_panning(helicopter));
    } else {
      play_sound_effect(439, 0, volume, pan);
    }
    return;
  }
  const int32_t row = launch_effect(type);
  if (row >= 0) play_sound_effect(row, 0, volume, pan);
}

// An angle as a signed turn, -half to +half.
int32_t signed_angle(BinaryAngle a) { return static_cast<int32_t>(a); }

// A pod's muzzle flash is its first sub-object, hidden as object 0. The
// pods are looked up afresh each time: re-arming rebuilds them.
void show_cannon_flashes(bool shown) {
  const Object3dInstance* pods[2] = {cannon_pod_object, cannon_pod_object_2};
  for (int32_t i = 0; i < 2; ++i) {
    const Object3dInstance* pod = pods[i];
    Object3dInstance* flash = pod && pod->sub_instance_count > 0 && pod->sub_instances ? pod->sub_instances[0] : nullptr;
    if (!flash) continue;
    // The number is saved before it is overwritten with 0, and a 0 is not saved, so hiding twice
    // does not lose it. A flash showing object 500 is stored as 500, hidden as 0 and shown again
    // as 500.
    if (flash->object_number != 0) weapons.muzzle_objects[i] = flash->object_number;
    if (weapons.muzzle_objects[i] == 0) {
      // Hidden before it was seen: the pod's own sub-object table names it.
      const Object3dLists* lists = find_3d_object_lists(pod->object_number);
      if (lists && lists->sub_object_count > 0) weapons.muzzle_objects[i] = read_image_32(lists->sub_objects);
    }
    flash->object_number = shown ? weapons.muzzle_objects[i] : 0;
  }
}

// Compares this step's firing flags with the last step's, so the sounds and flashes change only on
// an edge. With flags 1, 1, 0 over three steps the loop starts in the first, runs on in the second
// and stops in the third.
void update_guns() {
  // The turret gun's loop starts and stops on the edges of its firing.
  if (weapons.turret_gun_fired_last && !weapons.turret_gun_fired) {
    stop_gattling_gun_sound();
    // Forgetting the channel makes the next shot heard from outside start a new loop instead of
    // adjusting this one.
    weapons.gun_channel = -1;
    show_turret_gun_flash(false);
  } else if (!weapons.turret_gun_fired_last && weapons.turret_gun_fired) {
    if (is_cockpit_view()) start_gattling_gun_sound();
    show_turret_gun_flash(true);
  }
  // The flag is moved on and cleared each step, so the firing code has to set it again in every
  // step the gun fires.
  weapons.turret_gun_fired_last = weapons.turret_gun_fired;
  weapons.turret_gun_fired = 0;

  if (inner_pod_cannon_flag) {
    // Done once, ahead of the edge tests, so the flashes are hidden and their object numbers known
    // before the first shot shows them.
    if (!weapons.muzzle_flashes_captured) {
      weapons.muzzle_flashes_captured = 1;
      show_cannon_flashes(false);
    }
    if (weapons.cannon_pod_fired_last && !weapons.cannon_pod_fired) {
      stop_cannon_gun_sound();
      weapons.gun_channel = -1;
      show_cannon_flashes(false);
    } else if (!weapons.cannon_pod_fired_last && weapons.cannon_pod_fired) {
      if (is_cockpit_view()) start_cannon_gun_sound();
      show_cannon_flashes(true);
    }
  }
  weapons.cannon_pod_fired_last = weapons.cannon_pod_fired;
  weapons.cannon_pod_fired = 0;
}

// Returns the first waypoint of the route whatever its type, so the caller must pick out the
// mine-lay ones. Null when there is no task or no leader.
Waypoint* first_mine_lay_route() {
  Task* task = get_user_task();
  Drone* leader = task ? get_task_drone(task) : nullptr;
  return leader ? leader->first_waypoint : nullptr;
}

}  // namespace

// ---- The pool ----------------------------------------------------------------

void initialise_rounds() {
  // Objects must leave the world before the slots are zeroed, since the memset wipes the instance
  // that refers to them.
  for (WeaponRound& round : round_pool.rounds_in_flight) {
    if (round.type != 0 && round.instance.world) {
      remove_mobile_object(&round.instance);
      destruct_3d_object(&round.instance);
    }
    std::memset(&round, 0, sizeof round);
  }
  round_pool.number_active_rounds = 0;
  round_pool.max_active_rounds = 0;
  round_pool.rover = 0;
}

// The search starts just after the slot last handed out and wraps round: slot 1023 is followed by
// slot 0. The count is raised before the search, and the full case returns ahead of that, leaving
// it unchanged.
WeaponRound* get_next_round_slot() {
  RoundPool& p = round_pool;
  if (p.number_active_rounds >= MAX_ROUNDS) return nullptr;
  ++p.number_active_rounds;
  p.max_active_rounds = std::max(p.max_active_rounds, p.number_active_rounds);
  for (int32_t pass = 0; pass < MAX_ROUNDS; ++pass) {
    const int32_t i = (p.rover + pass) % MAX_ROUNDS;
    if (p.rounds_in_flight[i].type == 0) {
      p.rover = (i + 1) % MAX_ROUNDS;
      return &p.rounds_in_flight[i];
    }
  }
  VREL_FATAL("Couldn't find empty weapon round slot");
  return nullptr;
}

// A null or already freed round is ignored, so destroying one twice does not lower the count
// twice. The shooter's record is read here, so it has to outlive its rounds.
void destroy_round(WeaponRound* round) {
  if (!round || round->type == 0) return;
  if (round->shooter && round->shooter->kind == TARGET_MOBILE_OBJECT && round->shooter->object) {
    const auto* instance = static_cast<const Object3dInstance*>(round->shooter->object);
    if (instance->owner_kind == INSTANCE_OWNER_DRONE) {
      // The drone is told while the round is still whole; after the memset its fields would all
      // read zero.
      notify_drone_round_destroyed(static_cast<Drone*>(instance->owner), round);
    }
  }
  // Ballistic rounds are constructed without an object, so there is nothing to take out of the
  // world.
  if (get_weapon_data(round->type).round_class != ROUND_BALLISTIC && round->instance.world) {
    remove_mobile_object(&round->instance);
    destruct_3d_object(&round->instance);
  }
  std::memset(round, 0, sizeof *round);
  --round_pool.number_active_rounds;
}

uint32_t round_random(WeaponRound* round) { return step_private_random_stream(round->random_state); }

int32_t get_number_active_rounds() { return round_pool.number_active_rounds; }

// ---- Construction and launch -------------------------------------------------

WeaponRound* construct_unguided_weapon(int32_t type, const Viewpoint& launch, TargetRecord* shooter,
                                       const Drone* launcher) {
  // Tested before a slot is taken, so a launch off the map costs nothing.
  if (!launch_point_on_map(launch)) return nullptr;
  WeaponRound* round = get_next_round_slot();
  if (!round) return nullptr;
  initialise_weapon_round(round, type, shooter);
  initialise_visible_weapon(round, launch, launcher);
  return round;
}

// Builds on the unguided round. The target is copied, so later changes to the caller's record do
// not reach the round, while the designator is kept as a pointer and must stay valid. Without a
// target the round is still marked as homing, only with LOCK_HAS_TARGET clear.
WeaponRound* construct_guided_weapon(int32_t type, const Viewpoint& launch, TargetRecord* shooter,
                                     TargetRecord* designator, const TargetRecord* target,
                                     const Drone* launcher) {
  WeaponRound* round = construct_unguided_weapon(type, launch, shooter, launcher);
  if (!round) return nullptr;
  if (target) {
    round->lock_word |= LOCK_HAS_TARGET;
    round->target = *target;
    // One value shared by all such missiles: each launch with a target draws it again, also for
    // those already flying.
    if (type == WEAPON_ATGM_9M114) weapons.spiral_offset = get_runtime_random_number() % 2 ? 840 : 0;
  } else {
    round->lock_word &= ~LOCK_HAS_TARGET;
  }
  round->lock_time = 0;
  round->designator = designator;
  round->flags |= ROUND_HOMING;
  return round;
}

// These rounds have no object and are not moved. Where and when they land is settled here, and
// update_rounds only hands them to check_balistic_round.
WeaponRound* construct_balistic_weapon(int32_t type, const Vector3& aim, TargetRecord* shooter) {
  const WeaponData& data = get_weapon_data(type);
  if (data.round_class != ROUND_BALLISTIC) return nullptr;
  if (!is_inside_theatre(aim.x, aim.y)) return nullptr;
  WeaponRound* round = get_next_round_slot();
  if (!round) return nullptr;
  initialise_weapon_round(round, type, shooter);
  const int32_t spread = data.seeker_or_spread;
  // Gives an offset from -spread to spread - 1: a spread of 100 takes the draw modulo 200 and
  // subtracts 100, so -100 to 99. Every call with a positive spread uses one draw of the weapons'
  // stream, so the number and order of calls must stay the same on linked machines.
  const auto scatter = [spread]() -> int32_t {
    if (spread <= 0) return 0;
    const int64_t width = 2 * int64_t{spread};
    return static_cast<int32_t>(static_cast<int64_t>(get_weapon_random() % width) - spread);
  };
  int64_t dx, dy;
  // Bombs scatter in a pattern turned to the shooter's heading: a is across it and b along it,
  // half as long. With heading 0 the offset is (a, b), and a quarter turn clockwise makes it (b,
  // -a). Without a shooter the heading is straight along y.
  if (type == WEAPON_BOMB) {
    const int32_t a = scatter();
    const int32_t b = scatter() / 2;
    Vector3 heading{0, FIXED_ONE, 0};
    if (shooter) get_target_heading_vector(shooter, heading);
    const BinaryAngle h = iarctan360f(heading.x, heading.y);
    const int64_t c = get_cosine(h), s = get_sine(h);
    dx = (a * c + b * s) >> 31;
    dy = (b * c - a * s) >> 31;
  } else {
    dx = scatter();
    dy = scatter();
  }
  const int32_t x = static_cast<int32_t>(std::clamp<int64_t>(aim.x + dx, INT32_MIN, INT32_MAX));
  const int32_t y = static_cast<int32_t>(std::clamp<int64_t>(aim.y + dy, INT32_MIN, INT32_MAX));
  round->position.x = clamp_to_theatre(x);
  round->position.y = clamp_to_theatre(y);
  round->position.z = get_terrain_elevation(round->position.x, round->position.y);
  // The impact point keeps the scattered x and y even when they lie off the map, while its height
  // is that of the clamped position.
  round->impact_point = {x, y, round->position.z};
  const Vector3 from = shooter ? get_target_pos(shooter) : aim;
  const int64_t range = get_approx_3d_range(subtract_wrapping(aim.x, from.x), subtract_wrapping(aim.y, from.y),
                                            subtract_wrapping(aim.z, from.z));
  // Speed is per second and the clock runs at 200 ticks a second: a range of 50000 at speed 25000
  // takes 400 ticks. Without a shooter the range is 0, leaving just the random delay of 0 to 999
  // ticks added below.
  const int64_t flight = data.maximum_speed > 0 ? range * 200 / data.maximum_speed : 0;
  const int64_t time = round->launch_time + flight + round_random(round) % 1000;
  // Fixed from the time of construction; launch_round renews launch_time but does not shift this.
  round->impact_time = static_cast<int32_t>(std::min<int64_t>(time, INT32_MAX));
  return round;
}

WeaponRound* construct_simple_weapon(int32_t type, const Viewpoint& launch, TargetRecord* shooter,
                                     int32_t value, const Drone* launcher) {
  WeaponRound* round = construct_unguided_weapon(type, launch, shooter, launcher);
  if (!round) return nullptr;
  // For this class the word holds the caller's value and must not be read as LOCK bits.
  round->lock_word = value;
  round->flags |= ROUND_MOTOR_BURNING;
  return round;
}

WeaponRound* launch_round(WeaponRound* round) {
  if (!round) return nullptr;
  round->flags |= ROUND_IN_FLIGHT;
  round->launch_time = game_clock_time;
  play_launch_sound(round);
  return round;
}

int32_t get_spiral_offset() { return weapons.spiral_offset; }

// Rebuilding keeps the instance where it is, on the mobile object map too.
void add_a_flame(WeaponRound* round) {
  // Only an object with room for a sub-object can carry a flame; rounds without an object are left
  // alone.
  if (!round->instance.world || round->instance.sub_instance_count == 0) return;
  int32_t flame = RED_FLAME_OBJECT;
  if (round->type != WEAPON_PG7_ROCKET) {
    const Object3dHeader* header = find_3d_object_header(round->instance.object_number);
    // For rounds the header's destroyed form names the flame object.
    flame = header ? header->destroyed_form : -1;
  }
  // Checked before the old instance is destroyed, so a round without a usable flame keeps the
  // object it has.
  if (flame <= 0 || !is_3d_object_number_valid(flame)) return;
  destruct_3d_object(&round->instance);
  build_instance(round, flame);
}

void remove_a_flame(WeaponRound* round) {
  Object3dInstance& instance = round->instance;
  if (!instance.world || instance.sub_instance_count == 0 || !instance.sub_instances[0]) return;
  destruct_3d_object(&instance);
  // The PG7 rocket exchanges its flame for the spent one if that object exists; other rounds are
  // rebuilt with none.
  build_instance(round, round->type == WEAPON_PG7_ROCKET && is_3d_object_number_valid(SPENT_FLAME_OBJECT)
                            ? SPENT_FLAME_OBJECT
                            : 0);
}

// ---- Sound -------------------------------------------------------------------

Vector3 get_sound_listener_position() { return {vp.x, vp.y, vp.z}; }

// Falls off in a straight line with distance: 100000 units give 63 - 30.76, cut to 32, and beyond
// about 188500 units the volume stays at 5.
int32_t calculate_external_sound_volume(const Vector3& position) {
  const Vector3 ear = get_sound_listener_position();
  const int32_t d = get_3d_range(subtract_wrapping(position.x, ear.x), subtract_wrapping(position.y, ear.y),
                                 subtract_wrapping(position.z, ear.z));
  const double volume = std::min(63.0, 63.0 - d * 0.0003076171875);
  return volume < 5 ? 5 : static_cast<int32_t>(volume);
}

int32_t calculate_external_sound_panning(const Vector3& position) {
  const Vector3 ear = get_sound_listener_position();
  const BinaryAngle bearing =
      iarctan360f(subtract_wrapping(position.x, ear.x), subtract_wrapping(position.y, ear.y));
  int32_t relative = signed_angle(bearing - static_cast<BinaryAngle>(listener_heading_view()));
  // Behind is heard as the mirror in front.
  if (relative > static_cast<int32_t>(ANGLE_QUARTER)) {
    relative = static_cast<int32_t>(ANGLE_HALF - static_cast<BinaryAngle>(relative));
  } else if (relative < -static_cast<int32_t>(ANGLE_QUARTER)) {
    relative = static_cast<int32_t>(0u - ANGLE_HALF - static_cast<BinaryAngle>(relative));
  }
  // At the limit the division gives 32039, so the pan runs from 729 to 64807 and stays within 16
  // bits.
  relative = std::clamp(relative, -PAN_LIMIT, PAN_LIMIT);
  return PAN_CENTRE + relative / 16384;
}

// ---- The weapons' stream -----------------------------------------------------

int32_t shared_fraction_of(int32_t range) {
  return static_cast<int32_t>((int64_t{draw_shared_random_fraction()} * range) >> 31);
}

uint32_t get_weapon_random() { return step_private_random_stream(weapons.random); }
uint32_t get_weapon_random_seed() { return weapons.random; }
void set_weapon_random_seed(uint32_t value) { weapons.random = value; }

// ---- The driver --------------------------------------------------------------

void initialise_weapons() {
  // Has to come first, because the lines below set values that this would wipe.
  weapons = {};
  weapons.user_damage_seed = fresh_program_draw();
  // Linked machines all start from the same fixed seed, since their weapon draws have to agree.
  weapons.random = serial_link_connected ? 1 : fresh_program_draw();
  initialise_rounds();
  clear_threat_warnings();
  forget_turret_gun();
  initialise_damage_state();
  reset_drone_warning_times();
  weapons.play_next_random_effect_time = FIRST_CHATTER_TIME;
  // Zero would pass for a channel in play_players_gun, so none has to be marked as -1.
  weapons.gun_channel = -1;
}

void update_rounds() {
  RoundPool& p = round_pool;
  // Counting first lets the loop end at the last round in flight instead of walking all 1024
  // slots.
  int32_t to_visit = 0;
  for (const WeaponRound& round : p.rounds_in_flight) {
    if (round.type != 0 && (round.flags & ROUND_IN_FLIGHT)) ++to_visit;
  }
  // Rounds made this step are not moved until the next. Only rounds move
  // while they are tested against the instances near them.
  begin_line_collision_batch();
  for (int32_t i = 0; i < MAX_ROUNDS && to_visit > 0; ++i) {
    WeaponRound* round = &p.rounds_in_flight[i];
    if (round->type == 0 || !(round->flags & ROUND_IN_FLIGHT)) continue;
    --to_visit;
    const WeaponData& data = get_weapon_data(round->type);
    switch (data.round_class) {
      case ROUND_UNGUIDED:
      case ROUND_GUIDED:
      case ROUND_SIMPLE: {
        set_round_velocity(round);
        Vector3 move{};
        calculate_round_movement(round, move);
        // A hit can destroy the round and zero its slot, so nothing below may touch it once this
        // test breaks off.
        if (do_collisions(round, move) || !(round->flags & ROUND_IN_FLIGHT)) break;
        round->distance_flown = add_wrapping(round->distance_flown, get_approx_3d_range(move.x, move.y, move.z));
        if ((round->flags & ROUND_MOTOR_BURNING) && !is_bomb_or_mine(round->type) &&
            round->type != WEAPON_LASER_GUIDED_BOMB) {
          const Matrix3& m = round->position.matrix;
          // Scales a matrix axis to a distance, rounded by the next lower bit: 0x7FFFFFFF gives
          // 511 + 1 = 512. The trail therefore begins 512 units behind the round's centre and runs
          // parallel to its movement.
          const auto behind = [](int32_t axis) { return (axis >> 22) + ((axis >> 21) & 1); };
          const Vector3 from{round->position.x - behind(m.m[1][0]), round->position.y - behind(m.m[1][1]),
                             round->position.z - behind(m.m[1][2])};
          const Vector3 to{from.x + move.x, from.y + move.y, from.z + move.z};
          const int32_t density = data.round_class == ROUND_SIMPLE ? smoke_density / 2 : smoke_density;
          draw_smoke_trail(from, to, 256, smoke_lifetime, density);
        }
        // Must precede the move, which shifts the position; the pair then spans this step's path.
        round->previous_position = {round->position.x, round->position.y, round->position.z};
        move_mobile_object(&round->instance, move.x, move.y, move.z);
        break;
      }
      case ROUND_BALLISTIC:
        check_balistic_round(round);
        break;
      default:
        VREL_FATAL("Trying to update unknown class of weapon round.");
    }
  }
  end_line_collision_batch();
}

void update_weapons() {
  trace_startup_step("update_weapons");
  reset_incoming_missile_warnings();
  update_rounds();
  // Once the flight is ending nothing fires: the turret is left as it is.
  if (!is_cockpit_view() && model_3d && die_flag == DIE_FLYING) position_turret_gun();
  update_incoming_missile_warnings();
  update_radar_threat_warnings();
  update_guns();
  play_random_radio_effect();
}

void play_random_radio_effect() {
  // Returns before any draw, so in the excluded modes the chatter leaves the weapons' stream
  // untouched.
  if (game_flow == GAME_FLOW_TRAINING || is_remote_players_mode(game_mode) || get_map() == MAP_AFGHAN ||
      accelerated_time != 1 || game_clock_time < weapons.play_next_random_effect_time) {
    return;
  }
  int32_t row = radio_effects[get_weapon_random() % RADIO_EFFECTS];
  // Row 377 is replaced by 359, which therefore comes up for two of the 80 indices.
  if (row == 377) row = 359;
  play_radio_effect(row);
  // The next call comes 0 to 3999 ticks later, so up to about 20 seconds.
  weapons.play_next_random_effect_time = game_clock_time + static_cast<int32_t>(get_weapon_random() % 4000);
}

// ---- Mine laying ----------------------------------------------------------------

void init_mine_waypoints() {
  trace_startup_step("init_mine_waypoints");
  weapons.mine_waypoints = 0;
  weapons.successful_mine_lays = 0;
  for (Waypoint* w = first_mine_lay_route(); w; w = get_next_waypoint(w)) {
    if (get_waypoint_type(w) != WAYPOINT_MINE_LAY) continue;
    w->mine_lay_done = 0;
    // Only the array writes are capped; the count goes on past MAX_MINE_WAYPOINTS, so a loop over
    // the array by this count needs its own limit.
    if (weapons.mine_waypoints < MAX_MINE_WAYPOINTS) weapons.mine_waypoints_done[weapons.mine_waypoints] = 0;
    ++weapons.mine_waypoints;
  }
}

// Measures from the task leader's present position, not from where the mines fell. One lay can
// score several waypoints if all are within reach.
void scan_for_mine_lay_success() {
  Task* task = get_user_task();
  Drone* leader = task ? get_task_drone(task) : nullptr;
  bool in_range = false;
  if (leader) {
    for (Waypoint* w = leader->first_waypoint; w; w = get_next_waypoint(w)) {
      if (get_waypoint_type(w) != WAYPOINT_MINE_LAY) continue;
      const int32_t d = get_approx_2d_range(subtract_wrapping(get_waypoint_x(w), leader->viewpoint.x),
                                            subtract_wrapping(get_waypoint_y(w), leader->viewpoint.y));
      if (d > MINE_LAY_REACH) continue;
      in_range = true;
      play_cockpit_effect(171);
      // Each waypoint scores once. Laying there again still counts as in range and plays the
      // sound, but adds no message or score.
      if (w->mine_lay_done) continue;
      w->mine_lay_done = 1;
      ++weapons.successful_mine_lays;
      add_comms_panel_message("GOOD MINES  ", 0, 200);
      // Called after the mark and the count are updated, so that the lay just made is included.
      check_mission_accomplished();
    }
  }
  // Also reached when there is no task or no leader, as no waypoint was examined then.
  if (!in_range) {
    add_comms_panel_message("OFF TARGET  ", 0, 200);
    play_cockpit_effect(172);
  }
}

}  // namespace vrel
