/*
 * Passes each flight-model request to the model chosen by model_id and looks after what the models
 * share: published instruments, landing gear, cargo doors, passenger mass, landings and
 * collisions. A flight resets the shared state, registers keys and initialises before its updates.
 * Each update saves the old position, runs the model, moves the doors and then tests the path
 * flown for collisions. The models call back in to report touchdown and take-off and to place the
 * helicopter, which on a carrier follows the deck.
 */
#include "source/models/flight_model.h"

#include <cmath>

#include "library/debug/debug_log.h"
#include "library/maths/matrix.h"
#include "library/maths/vectors.h"
#include "source/models/flight_model_table.h"
#include "source/models/flight_units.h"
#include "source/avionics/cockpits.h"
#include "source/avionics/comms_panel.h"
#include "source/avionics/views.h"
#include "source/drone/player_drone.h"
#include "source/weapons/damage.h"
#include "source/weapons/player_weapons.h"
#include "source/menus/flight_record.h"
#include "source/menus/game_flow.h"
#include "source/menus/gameplay_grid.h"
#include "source/menus/pilot_log.h"
#include "source/game_loop.h"
#include "source/game_state.h"
#include "source/zknet/net_messages.h"
#include "source/zknet/two_player_packets.h"
#include "library/3dvisual/craters.h"
#include "library/3dvisual/features.h"
#include "library/3dvisual/ground_objects.h"
#include "library/3dvisual/mobile_objects.h"
#include "library/3dvisual/terrain.h"
#include "source/drone/carriers.h"
#include "source/drone/soldiers.h"
#include "source/sound/sound_effects.h"

namespace vrel {

int32_t model_id = FLIGHT_MODEL_ARCADE;
double rotor_rotation_reversal = 1.0;

int32_t model_heading = 0, model_pitch = 0, model_roll = 0;
int32_t model_airspeed = 0, model_sidespeed = 0;
double model_airspeed_km = 0.0;
int32_t model_rate_of_climb = 0;
double model_g_force = 1.0;
double model_yaw_rate = 0.0;
int32_t model_fuel = 0, model_fuel_times_ten = 0;
double projected_flight_time = 0.0;
double model_collective = 0.0;
int32_t model_combined_torque = 0;
double model_engine_torque_1 = 0.0, model_engine_torque_2 = 0.0;
double model_engine_rpm_1 = 0.0, model_engine_rpm_2 = 0.0, model_rotor_rpm = 0.0;
double model_engine_temp_1 = 0.0, model_engine_temp_2 = 0.0;
int32_t model_mass = 8500;
double blade_stall_factor = 0.0;

Object3dInstance* model_3d = nullptr;
Viewpoint* model_vp = nullptr;
// While the helicopter stands on a carrier, position_vrel_object places it from this instance and
// the relative viewpoint below, not from the model's coordinates.
Object3dInstance* model_rel_vp_instance = nullptr;
Viewpoint model_rel_vp = {};

int32_t vrel_landed = 0;
int32_t landing_gear_up = 1;
// Counts down once per update; the gear key is ignored until it reaches zero.
int32_t landing_gear_key_pressed = 0;
int32_t vrel_wheel_brake_on = 0;
int32_t auto_pilot_enabled = 0;
int32_t over_torque_flag = 0;
int32_t infinite_fuel = 0;
int32_t cargo_doors_state = CARGO_DOORS_CLOSED;
BinaryAngle cargo_doors_angle = 0;
int32_t landed_for_20sec = 0;
int32_t first_reload_since_landing = 0;
Vector3 prev_position = {};
Drone* collided_drone = nullptr;

namespace {

// Front-end state that only this file reads, reset with every flight.
struct FrontEndState {
  // The two flags work in opposite senses: here 1 means the message has been shown, while in the
  // next field 1 means a notification is still due. A new flight therefore notifies the drones
  // that the doors are closed without showing a message.
  int32_t doors_message_shown = 1;
  int32_t doors_change_notified = 1;
  int32_t next_award_check_time = 0;
};
FrontEndState front_end;

constexpr int32_t EMPTY_MASS = 8500;
constexpr int32_t PASSENGER_MASS = 120;
constexpr int32_t GEAR_DEBOUNCE_STEPS = 10;
constexpr int32_t FLAG_OBJECT = 995;
// In units of 1/256 foot this is 200 feet.
constexpr int32_t FLAG_CAPTURE_RANGE = 51200;
constexpr int32_t AWARD_CHECK_INTERVAL = 1000;
constexpr int32_t CRATER_COLLISION_OBJECT = 11;
// A step shorter than this, 30 feet, is tested at its end point only.
constexpr int32_t POINT_TEST_RANGE = 7680;
constexpr double STEEP_ROLL = 0.785398;
constexpr BinaryAngle DOORS_OPEN_ANGLE = 0x40000000;
// Door sub-instances and the undercarriage's two.
constexpr int GEAR_SUB_INSTANCE_A = 5, GEAR_SUB_INSTANCE_B = 8;
constexpr int32_t GEAR_DOWN_OBJECT_A = 623, GEAR_DOWN_OBJECT_B = 624;
constexpr int32_t GEAR_UP_OBJECT_A = 614, GEAR_UP_OBJECT_B = 620;

// A model's table, or null for an id no model has.
const FlightModelOps* get_flight_model_ops(int32_t id) {
  switch (id) {
    case FLIGHT_MODEL_REALISTIC: return &realistic_flight_model_ops;
    case FLIGHT_MODEL_STABLE: return &stable_flight_model_ops;
    case FLIGHT_MODEL_ARCADE: return &arcade_flight_model_ops;
    case FLIGHT_MODEL_VECTOR: return &vector_flight_model_ops;
    default: return nullptr;
  }
}

// The dereference at the end counts on VREL_FATAL not returning, since ops is still null for an
// unknown id.
const FlightModelOps& get_active_model(const char* fatal_text) {
  const FlightModelOps* ops = get_flight_model_ops(model_id);
  if (ops == nullptr) VREL_FATAL("%s", fatal_text);
  return *ops;
}

// Gives null when the model has no parts or too few of them, and the callers then skip the change.
// Only the upper end is tested, so the index must not be negative.
Object3dInstance* get_sub_instance(int index) {
  if (model_3d == nullptr || model_3d->sub_instances == nullptr) return nullptr;
  if (index >= model_3d->sub_instance_count) return nullptr;
  return model_3d->sub_instances[index];
}

void set_sub_instance_attitude(int index, const Matrix3& attitude) {
  Object3dInstance* door = get_sub_instance(index);
  if (door != nullptr && door->relative != nullptr) {
    door->relative->matrix = attitude;
  }
}

void set_sub_instance_object(int index, int32_t object_number) {
  if (Object3dInstance* part = get_sub_instance(index)) part->object_number = object_number;
}

bool user_on_carrier() {
  return user_drone != nullptr && (user_drone->flags & DRONE_ON_CARRIER) != 0;
}

// The pilot's seat hands the key to the partner first; the gunner's seat
// never acts on it. True when this machine may act.
bool take_shared_key(int32_t key) {
  if (control_mode == CONTROL_GUNNER) return false;
  if (control_mode == CONTROL_PILOT && notify_two_player_key_event(key) != 0) return false;
  return true;
}

Waypoint* get_player_last_waypoint() {
  if (user_drone == nullptr) return nullptr;
  return get_last_waypoint(user_drone->first_waypoint);
}

void rearm_and_refuel() {
  reinitialise_vrel_weapons();
  construct_vrel_drone(user_drone);
  initialise_vrel_fault_status();
  set_fuel(start_fuel);
}

// The capture-the-flag flag: the fourth task's first drone when it is the
// flag object; null when the mission has no such task or drone.
Drone* find_flag_drone() {
  Task* task = get_first_task();
  // Three steps on from the first task reach the fourth; a shorter list ends the loop with null.
  for (int i = 0; i < 3 && task != nullptr; ++i) task = get_next_task(task);
  Drone* flag = get_task_drone(task);
  if (flag == nullptr || flag->instance.object_number != FLAG_OBJECT) return nullptr;
  return flag;
}

// Lets a landing term count only for what exceeds its margin.
double positive_part(double value) { return value > 0.0 ? value : 0.0; }

// Counts the soldiers who begin the mission aboard, known by a first waypoint that is a
// deployment. Each drone stands for a group, so groups of 8 and 4 make 12 passengers.
int32_t count_passengers_at_take_off() {
  if (user_drone == nullptr) return 0;
  int32_t passengers = 0;
  for (Drone* soldier : user_drone->notify_list) {
    if (soldier == nullptr || !is_drone_human(soldier)) continue;
    if (soldier->first_waypoint == nullptr || soldier->first_waypoint->type != WAYPOINT_SOLDIERS_DEPLOY) {
      continue;
    }
    passengers += get_drone_group_size(soldier);
  }
  return passengers;
}

}  // namespace

// Puts the shared state back to an airborne helicopter with gear up, doors closed and no load. The
// arcade model's initialiser then corrects the gear and landed flags from its real position.
void reset_flight_model_front_end() {
  front_end = FrontEndState{};
  vrel_landed = 0;
  landing_gear_up = 1;
  landing_gear_key_pressed = 0;
  vrel_wheel_brake_on = 0;
  auto_pilot_enabled = 0;
  over_torque_flag = 0;
  infinite_fuel = 0;
  cargo_doors_state = CARGO_DOORS_CLOSED;
  cargo_doors_angle = 0;
  landed_for_20sec = 0;
  first_reload_since_landing = 0;
  prev_position = {};
  collided_drone = nullptr;
  model_rel_vp_instance = nullptr;
  model_mass = EMPTY_MASS;
}

void register_flight_model_keys() {
  const FlightModelOps& ops = get_active_model("Invalid Model Id - for register keys");
  register_key(KEY_D, toggle_cargo_doors_state);
  register_key(KEY_CTRL_BIT | KEY_A, toggle_auto_pilot);
  ops.register_keys();
}

void initialise_flight_model() {
  const FlightModelOps& ops = get_active_model("Invalid Model Id - for initialise");
  if (ops.shared_set_up) {
    // The doors go back before the model is initialised, because operating the gear there poses
    // them again from the stored angle.
    position_cargo_doors_instantly(0);
    cargo_doors_state = CARGO_DOORS_CLOSED;
    const int32_t passengers = count_passengers_at_take_off();
    set_number_of_passengers(passengers);
    // The load is added to the present mass, so this counts on the mass having been put back to
    // 8500 beforehand; ten passengers then make 9700.
    model_mass += PASSENGER_MASS * passengers;
    collided_drone = nullptr;
    vrel_wheel_brake_on = 0;
    front_end.next_award_check_time = 0;
  }
  ops.initialise();
}

// Restarts the model without recounting passengers, mass or doors. A model without the shared
// set-up has only its faults reset.
void reset_model() {
  const FlightModelOps& ops = get_active_model("Invalid Model Id - for reset");
  if (ops.shared_set_up) ops.initialise();
  initialise_vrel_fault_status();
}

// The crash view stops everything here, gear countdown and collision tests included. The gunner's
// seat does not run the model but still moves the doors and tests for collisions.
void update_flight_model() {
  const FlightModelOps& ops = get_active_model("Invalid Model Id - for update");
  if (view_mode == VIEW_CRASH) return;
  if (model_vp != nullptr) {
    // Saved before the model moves, so that the collision test has both ends of the step. The
    // offset comes off to match the point used there.
    prev_position = {model_vp->x, model_vp->y, model_vp->z - MODEL_OBJECT_Z_OFFSET};
  }
  if (landing_gear_key_pressed != 0) --landing_gear_key_pressed;
  if (control_mode != CONTROL_GUNNER) ops.update();
  update_cargo_doors();
  const double roll = get_model_roll();
  // Reads the roll after the model has moved. Past 45 degrees either way with the doors fully
  // open, the notice goes out on every update, not just the first.
  if ((roll > STEEP_ROLL || roll < -STEEP_ROLL) && cargo_doors_state == CARGO_DOORS_OPEN) {
    notify_drone_list(user_drone, NOTIFY_ROLLED_STEEPLY);
  }
  vrel_collision_test();
  maintain_3d_object(model_3d);
}

void get_model_world_velocity_vector(Vector3& result) {
  const FlightModelOps& ops = get_active_model("Invalid Model Id - for velocity");
  // A model may leave this operation out, and result then keeps whatever the caller put in it.
  if (ops.get_world_velocity_vector != nullptr) ops.get_world_velocity_vector(result);
}

void set_fuel(double fuel) {
  const FlightModelOps& ops = get_active_model("Invalid Model Id - for set fuel");
  if (ops.set_fuel != nullptr) ops.set_fuel(fuel);
}

void reposition_model(int32_t x, int32_t y, int32_t z) {
  const FlightModelOps& ops = get_active_model("Invalid Model Id - for reposition");
  if (ops.reposition != nullptr) ops.reposition(x, y, z);
}

void set_model_variables(int32_t speed, BinaryAngle heading) {
  const FlightModelOps& ops = get_active_model("Invalid Model Id - for set model variables");
  if (ops.set_variables != nullptr) ops.set_variables(speed, heading);
}

double get_model_pitch() {
  const FlightModelOps& ops = get_active_model("Invalid Model Id - for get pitch");
  return ops.get_pitch != nullptr ? ops.get_pitch() : 0.0;
}

double get_model_roll() {
  const FlightModelOps& ops = get_active_model("Invalid Model Id - for get roll");
  return ops.get_roll != nullptr ? ops.get_roll() : 0.0;
}

void initialise_model_mass() { model_mass = EMPTY_MASS; }
void add_model_mass(int32_t kg) { model_mass += kg; }
void number_of_passengers_has_increased() { add_model_mass(PASSENGER_MASS); }
void number_of_passengers_has_decreased() { add_model_mass(-PASSENGER_MASS); }

// The countdown starts even when the gear then refuses to move, as it does on the ground or with a
// gear fault. A key value of 1 works the gear without a message.
int operate_landing_gear(int32_t key, KeyBinding*) {
  if (!take_shared_key(key)) return 1;
  if (landing_gear_key_pressed != 0) return 1;
  landing_gear_key_pressed = GEAR_DEBOUNCE_STEPS;
  if (vrel_landed != 0 || (vrel_faults & FAULT_LANDING_GEAR) != 0) return 1;
  landing_gear_up = !landing_gear_up;
  actually_operate_landing_gear();
  if (key != 1) add_comms_panel_message(landing_gear_up ? "Gear Up" : "Gear Down", 2, 1000);
  return 1;
}

// Makes the model's parts match landing_gear_up, so it must be called after each change of that
// flag. It does not check whether the gear may move; that is left to operate_landing_gear.
void actually_operate_landing_gear() {
  const int32_t a = landing_gear_up ? GEAR_UP_OBJECT_A : GEAR_DOWN_OBJECT_A;
  const int32_t b = landing_gear_up ? GEAR_UP_OBJECT_B : GEAR_DOWN_OBJECT_B;
  set_sub_instance_object(GEAR_SUB_INSTANCE_A, a);
  set_sub_instance_object(GEAR_SUB_INSTANCE_B, b);
  vrel_pod_object_numbers[0] = a;
  vrel_pod_object_numbers[2] = b;
  // This poses the doors flat but keeps their angle, so doors that are open swing back to it at
  // the next update_cargo_doors.
  position_cargo_doors_instantly(cargo_doors_angle);
  if (inner_pod_cannon_flag != 0) {
    cannon_pod_object = vrel_pod_pointers[3];
    cannon_pod_object_2 = vrel_pod_pointers[7];
    for (Object3dInstance* pod : {cannon_pod_object, cannon_pod_object_2}) {
      if (pod != nullptr && pod->sub_instances != nullptr && pod->sub_instance_count > 0 &&
          pod->sub_instances[0] != nullptr) {
        pod->sub_instances[0]->object_number = 0;
      }
    }
  }
}

void register_gear_brake_and_collective_keys(KeyCallback collective) {
  register_key(KEY_U, operate_landing_gear);
  register_key(KEY_B, toggle_model_wheel_brake);
  // The loop relies on the codes for 1 to 9 and then 0 being consecutive, which
  // set_arcade_model_collective also assumes when it turns a key into an index.
  for (KeyCode key = KEY_1; key <= KEY_0; ++key) register_key(key, collective);
}

int toggle_model_wheel_brake(int32_t, KeyBinding*) {
  vrel_wheel_brake_on = !vrel_wheel_brake_on;
  return 1;
}

int32_t get_cargo_doors_state() { return cargo_doors_state; }

int toggle_cargo_doors_state(int32_t key, KeyBinding*) {
  if (!take_shared_key(key)) return 1;
  // Only resting doors respond; a press while they are moving is taken but changes nothing.
  if (cargo_doors_state == CARGO_DOORS_CLOSED) {
    cargo_doors_state = CARGO_DOORS_OPENING;
    play_cockpit_effect(EFFECT_CARGO_DOORS_OPEN);
  } else if (cargo_doors_state == CARGO_DOORS_OPEN) {
    cargo_doors_state = CARGO_DOORS_CLOSING;
    play_cockpit_effect(EFFECT_CARGO_DOORS_CLOSE);
  }
  return 1;
}

// Moves the doors through closed, opening, open and closing, and poses the four panels on every
// call. The end state is entered on the step after the limit is reached, when the angle is also
// set exactly to that limit.
void update_cargo_doors() {
  // Signed, so a closing step that overshoots reads as closed.
  auto angle = static_cast<int32_t>(cargo_doors_angle);
  switch (cargo_doors_state) {
    case CARGO_DOORS_OPENING:
      if (angle < static_cast<int32_t>(DOORS_OPEN_ANGLE)) {
        // This is 56.25 degrees a second, so the quarter turn takes about 1.6 seconds.
        angle += static_cast<int32_t>(frame_time * 536870912.0 * 1.25);
      } else {
        angle = static_cast<int32_t>(DOORS_OPEN_ANGLE);
        cargo_doors_state = CARGO_DOORS_OPEN;
      }
      // Every moving step arms both the message and the notification, which the resting states
      // then give out.
      front_end.doors_message_shown = 0;
      front_end.doors_change_notified = 1;
      break;
    case CARGO_DOORS_CLOSING:
      if (angle > 0) {
        // Closing is slower, at 37.5 degrees a second or about 2.4 seconds.
        angle -= static_cast<int32_t>(frame_time * 1.25 * 357913941.0);
      } else {
        angle = 0;
        cargo_doors_state = CARGO_DOORS_CLOSED;
      }
      front_end.doors_message_shown = 0;
      front_end.doors_change_notified = 1;
      break;
    case CARGO_DOORS_CLOSED:
      // The drones hear of closed doors once per closing, whereas open doors on the ground are
      // announced on every update below.
      if (front_end.doors_change_notified != 0) {
        notify_drone_list(user_drone, NOTIFY_DOORS_CLOSED);
        front_end.doors_change_notified = 0;
      }
      if (front_end.doors_message_shown == 0) {
        add_comms_panel_message("Doors Closed", 2, 200);
        front_end.doors_message_shown = 1;
      }
      break;
    case CARGO_DOORS_OPEN:
      if (vrel_landed != 0) notify_drone_list(user_drone, NOTIFY_LANDED_DOORS_OPEN);
      if (front_end.doors_message_shown == 0) {
        add_comms_panel_message("Doors Open", 2, 200);
        front_end.doors_message_shown = 1;
      }
      break;
    default: break;
  }
  cargo_doors_angle = static_cast<BinaryAngle>(angle);
  // The outer pair swings half as far again, 135 degrees for a 90 degree opening. Going through a
  // 64-bit integer lets a slightly negative angle wrap into the unsigned type as a small turn the
  // other way.
  const auto half_again = static_cast<BinaryAngle>(static_cast<int64_t>(angle * 1.5));
  // Each pair takes equal and opposite angles; subtracting from 0u gives the negative binary angle
  // by wrapping.
  const struct {
    int index;
    BinaryAngle roll;
  } doors[] = {{4, cargo_doors_angle}, {2, 0u - cargo_doors_angle}, {3, 0u - half_again},
               {1, half_again}};
  for (const auto& door : doors) {
    Matrix3 attitude;
    get_roll_only_transformation_matrix(door.roll, attitude);
    set_sub_instance_attitude(door.index, attitude);
  }
}

// Stores the angle but sets each panel to no rotation, whatever the angle is. The panels take up
// the stored angle when update_cargo_doors next runs.
void position_cargo_doors_instantly(BinaryAngle angle) {
  cargo_doors_angle = angle;
  Matrix3 identity;
  mat_identity_3x3(identity);
  for (int door = 1; door <= 4; ++door) set_sub_instance_attitude(door, identity);
}

// Scores a touchdown from forward, lateral and vertical speed in metres per second and pitch and
// roll in radians, then turns the score into a grade, awards or a crash. It marks the helicopter
// as landed before scoring, and does nothing once the player is dead.
void landing_evaluation(double f, double l, double v, double p, double r) {
  if (die_flag != 0) return;
  // This holds a game-clock time 4000 ahead, not a flag or a length of time.
  landed_for_20sec = game_clock_time + 4000;
  first_reload_since_landing = 1;
  vrel_landed = 1;
  if (cargo_doors_state == CARGO_DOORS_OPEN) {
    notify_drone_list(user_drone, NOTIFY_LANDED_DOORS_OPEN);
  }
  constexpr double LEVEL_PITCH = 0.058119464091415;
  constexpr double ATTITUDE_MARGIN = 0.1570796326795;
  double s;
  if (!landing_gear_up) {
    // With the gear down, nose-up pitch costs nothing until about 48 degrees, while nose-down
    // pitch is tripled and starts to count at about 16.
    const double pitch_term =
        p > 0.0 ? 2.0 * positive_part(p - LEVEL_PITCH - MODEL_QUARTER_PI)
                : 2.0 * positive_part(-3.0 * p - LEVEL_PITCH - MODEL_QUARTER_PI);
    // Forward speed is free up to 15 with wheels down. Level at 20 forward, 1 sideways and 3 down,
    // the score is 0.2 + 0.06 + 0.3 = 0.56, a fair landing; with the gear up the same touchdown
    // scores 3.9 and is a crash.
    s = 0.2 * std::fabs(l) + 0.012 * positive_part(std::fabs(f) - 15.0) + 0.1 * std::fabs(v) +
        pitch_term + 3.0 * positive_part(std::fabs(r) - ATTITUDE_MARGIN);
  } else {
    s = 0.3 * std::fabs(l) + 0.15 * std::fabs(f) + 0.2 * std::fabs(v) +
        2.0 * positive_part(std::fabs(p - LEVEL_PITCH) - ATTITUDE_MARGIN) +
        2.0 * positive_part(std::fabs(r) - ATTITUDE_MARGIN);
  }
  // The fixed 0.5 always grades as fair, but it does not prevent the ditching below, which ignores
  // the score.
  if (invulnerable != 0 || no_crashes != 0) s = 0.5;

  int32_t grade;
  const int32_t surface =
      model_vp != nullptr ? get_surface_type(model_vp->x, model_vp->y) : 0;
  // On a carrier the surface under the position is not what the helicopter stands on, so the test
  // is skipped there.
  if (!user_on_carrier() && surface >= 1 && surface <= 3) {
    set_die_flag(12);
    grade = LANDING_DITCHED;
  } else {
    if (s > 0.9) {
      set_die_flag(3);
      grade = LANDING_CRASH;
    } else if (s > 0.8) {
      grade = LANDING_VERY_HEAVY;
    } else if (s > 0.6) {
      grade = LANDING_HEAVY;
    } else if (s > 0.3) {
      grade = LANDING_FAIR;
    } else {
      grade = LANDING_GOOD;
    }
    // Counts on a crash being numbered above the other grades, so that a crash earns no award.
    if (grade <= LANDING_VERY_HEAVY) awards_for_landing();
  }
  record_landing_evaluation(grade);
  if (game_mode == 3) store_landing_type_for_two_player(grade);
}

// What a survivable landing brings depends on the game mode: the offer to end the mission, fresh
// weapons and fuel, or winning the flag game.
void awards_for_landing() {
  switch (game_mode) {
    case 0: {
      // Every call moves the next allowed check on, skipped ones included.
      const bool due = game_clock_time >= front_end.next_award_check_time;
      // Landings in quick succession keep pushing the check away: one at 5000 sets 6000, and
      // another at 5900 is skipped and sets 6900.
      front_end.next_award_check_time = game_clock_time + AWARD_CHECK_INTERVAL;
      if (due && model_id != FLIGHT_MODEL_REALISTIC && model_vp != nullptr &&
          close_enough_for_successful_landing(model_vp->x, model_vp->y,
                                              get_player_last_waypoint()) &&
          die_flag == 0) {
        prompt_for_game_quit = 1;
      }
      break;
    }
    case 1:
    case 4: rearm_and_refuel(); break;
    case 5: {
      Drone* flag = find_flag_drone();
      // The height difference is given as 0, so only the distance over the ground counts. Without
      // a flag drone, or beyond 200 feet, the landing rearms and refuels instead.
      if (flag != nullptr && model_vp != nullptr &&
          get_3d_range(subtract_wrapping(flag->viewpoint.x, model_vp->x),
                       subtract_wrapping(flag->viewpoint.y, model_vp->y), 0) <= FLAG_CAPTURE_RANGE) {
        network_send_capture_the_flag_won();
        game_loop_active = 0;
      } else {
        rearm_and_refuel();
      }
      break;
    }
    default: break;
  }
}

// Unlike the check made on landing, this has no waiting time and applies to the realistic model as
// well.
void check_for_end_of_mission() {
  if (die_flag == 0 && test_if_check_landing_message_needed()) prompt_for_game_quit = 1;
}

int32_t test_if_check_landing_message_needed() {
  if (model_vp == nullptr || user_drone == nullptr) return 0;
  return close_enough_for_successful_landing(model_vp->x, model_vp->y, get_player_last_waypoint())
             ? 1
             : 0;
}

// Tests moving objects, then ground objects, then craters, and stops at the first hit. It needs
// prev_position from before this step's movement.
void vrel_collision_test() {
  collided_drone = nullptr;
  if (model_vp == nullptr) return;
  const Vector3 point = {model_vp->x, model_vp->y, model_vp->z - MODEL_OBJECT_Z_OFFSET};
  // A long step is tested along its whole line, because testing only its end could jump over a
  // thin object.
  const bool point_tests =
      get_approx_3d_range(subtract_wrapping(point.x, prev_position.x),
                          subtract_wrapping(point.y, prev_position.y),
                          subtract_wrapping(point.z, prev_position.z)) < POINT_TEST_RANGE;

  Object3dInstance* hit =
      point_tests ? mobile_object_point_collision_test(point, model_3d, nullptr)
                  : mobile_object_line_collision_test(prev_position, point, model_3d, nullptr);
  // The first test proposes an object and this one confirms that the end point is inside its box.
  // If not, the ground and crater tests still run.
  if (hit != nullptr && bounding_box_point_collision_test(hit, point) != nullptr) {
    collision_object = hit->object_number;
    // The owner pointer is a drone only for kind 1, so the kind is checked before the cast.
    collided_drone = hit->owner_kind == 1 ? static_cast<Drone*>(hit->owner) : nullptr;
    // Where the helicopter came from decides: down through the deck is a
    // landing, into the hull below it a crash.
    if (vrel_landed == 0 && drone_has_landed(user_drone, hit, prev_position)) {
      // The helicopter is attached to the deck first, so that the evaluation sees it on a carrier
      // and skips the surface test. The zero speeds and angles score 0, a good landing, or the
      // fixed 0.5 when crashes are off.
      place_user_on_carrier(hit);
      model_pitch = 0;
      model_roll = 0;
      AttitudeMatrix level;
      get_mat(binary_angle_to_radians(static_cast<BinaryAngle>(model_heading)), 0.0, 0.0, level);
      write_attitude_to_viewpoint(level, *model_vp);
      landing_evaluation(0.0, 0.0, 0.0, 0.0, 0.0);
    } else {
      set_die_flag(2);
      if (connection_mode == CONNECTION_NETWORK) network_send_player_crashed();
      if (hit->owner_kind == 1) kill_3d_instance(hit, nullptr);
    }
    return;
  }

  Vector3 position = {};
  GroundObjectRecord* object =
      point_tests ? ground_object_point_collision_test(point, &position, nullptr)
                  : ground_object_line_collision_test(prev_position, point, &position, nullptr);
  if (object != nullptr) {
    set_die_flag(2);
    collision_object = object->object_number;
    // The object struck is destroyed along with the helicopter, and returning here keeps a crater
    // from replacing it as the recorded collision object.
    kill_ground_object(object, position, nullptr);
    return;
  }
  const int32_t crater = point_tests ? crater_object_point_collision_test(point)
                                     : crater_object_line_collision_test(prev_position, point);
  if (crater != 0) {
    set_die_flag(2);
    collision_object = CRATER_COLLISION_OBJECT;
  }
}

// The deck's speed and heading are handed to the model so that the helicopter leaves moving with
// the ship. The carrier flag goes first, and later placing then uses the model's own coordinates
// again.
void notify_vrel_has_taken_off() {
  if (user_on_carrier()) {
    user_drone->flags &= ~DRONE_ON_CARRIER;
    set_model_variables(get_drone_carrier_speed(user_drone),
                        get_drone_carrier_heading(user_drone));
  }
  notify_drone_list(user_drone, NOTIFY_TAKE_OFF);
  vrel_landed = 0;
}

// On a carrier the coordinates passed in are ignored: attitude and place are worked out from the
// deck, so the helicopter moves and tilts with it. This overwrites the viewpoint's matrix, so a
// model must write its own attitude before calling.
void position_vrel_object(int32_t x, int32_t y, int32_t z) {
  if (!user_on_carrier() || model_rel_vp_instance == nullptr ||
      model_rel_vp_instance->world == nullptr) {
    set_mobile_object(model_3d, x, y, z);
    return;
  }
  const Viewpoint& carrier = *model_rel_vp_instance->world;
  Matrix3 attitude;
  mat_mul_3x3_3x3(model_rel_vp.matrix, carrier.matrix, attitude);
  Vector3 offset;
  // The stored offset is in the carrier's axes, and the transposed matrix turns it into world axes
  // before it is added to the carrier's position.
  mat_mul_transposed_vec3d(carrier.matrix, {model_rel_vp.x, model_rel_vp.y, model_rel_vp.z},
                           offset);
  if (model_vp != nullptr) model_vp->matrix = attitude;
  set_mobile_object(model_3d, add_wrapping(carrier.x, offset.x), add_wrapping(carrier.y, offset.y),
                    add_wrapping(add_wrapping(carrier.z, offset.z), MODEL_OBJECT_Z_OFFSET));
}

int toggle_auto_pilot(int32_t, KeyBinding*) {
  // Without the model cheats the key has no effect, even to switch the autopilot off.
  if (model_cheats_enabled != 0) auto_pilot_enabled = !auto_pilot_enabled;
  return 1;
}

int toggle_overtorque(int32_t, KeyBinding*) {
  over_torque_flag = !over_torque_flag;
  return 1;
}

}  // namespace vrel
