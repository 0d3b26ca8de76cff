/*
 * Flies the helicopter with simple kinematics rather than forces: each step turns the control
 * inputs into rates, moves attitude, speeds and fuel by them, then moves the position and checks
 * for touchdown. The working state sits in the shared arcade struct, while engine faults, the
 * landed and gear flags and the published model_ values are globals shared with flight_model.cpp.
 * That front end calls in through the operations table, and initialisation has to come before the
 * first update. The order within a step matters, since the instruments are read back from the
 * viewpoint matrix after the object has been placed.
 */
#include "source/models/arcade_model.h"

#include <algorithm>
#include <cmath>

#include "library/maths/angles.h"
#include "library/maths/matrix.h"
#include "source/models/flight_model.h"
#include "source/models/flight_model_table.h"
#include "source/models/flight_units.h"
#include "source/avionics/cockpits.h"
#include "source/avionics/comms_panel.h"
#include "source/avionics/views.h"
#include "source/drone/player_drone.h"
#include "source/weapons/damage.h"
#include "source/weapons/player_weapons.h"
#include "source/flight_controls.h"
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

int32_t wind_strength = 0;
BinaryAngle wind_direction = 0;
const char* const weather_conditions[4] = {"Clear", "Overcast", "Light Fog", "Thick Fog"};

ArcadeModelState arcade = {};

// The entries are matched by position, so their order must follow FlightModelOps. The closing true
// makes initialise_flight_model run the shared set-up first and lets reset_model start this model
// again.
const FlightModelOps arcade_flight_model_ops = {
    register_arcade_flight_model_keys, initialise_arcade_flight_model,
    update_arcade_flight_model,        get_arcade_world_velocity_vector,
    set_arcade_fuel,                   move_arcade_model,
    set_arcade_variables,              get_arcade_pitch,
    get_arcade_roll,                   true,
};

namespace {

constexpr uint32_t BOTH_ENGINES_FAILED = FAULT_LEFT_ENGINE_FAILED | FAULT_RIGHT_ENGINE_FAILED;
constexpr double QUICK_START_SPEED = 60480.0;  // 140 knots
constexpr double QUICK_START_HEIGHT = 25600.0;  // 100 feet
constexpr double FULL_CLIMB = 10240.0;          // 40 feet per second
constexpr double CLIMB_LIMIT_ALTITUDE = 2304000.0;  // 9000 feet
constexpr double CEILING = 2560000.0;               // 10000 feet
constexpr double LOW_FUEL_SECONDS = 360.0;

bool engines_both_failed() { return (vrel_faults & BOTH_ENGINES_FAILED) == BOTH_ENGINES_FAILED; }
bool engine_failed() { return (vrel_faults & BOTH_ENGINES_FAILED) != 0; }

// Brings an angle into the range from 0 up to 2 pi by one turn at most, so the input must lie less
// than a turn outside it: -0.1 becomes about 6.183.
double wrap_once(double angle) {
  if (angle >= MODEL_TWO_PI) return angle - MODEL_TWO_PI;
  if (angle < 0.0) return angle + MODEL_TWO_PI;
  return angle;
}

void update_model_inputs() {
  ArcadeModelState& a = arcade;
  a.delta_throttle_ss = model_throttle_input * FIXED_FRACTION;
  a.delta_heading_ss = -(model_heading_input * FIXED_FRACTION);
  a.delta_pitch_ss = model_pitch_input * FIXED_FRACTION;
  a.delta_roll_ss = model_roll_input * FIXED_FRACTION;
  a.delta_throttle = a.delta_throttle_ss / 3.0;
  // Multiplying by the absolute value squares the input but keeps its sign, which softens small
  // movements: 0.5 gives 0.25 and -0.5 gives -0.25. Roll and throttle stay linear.
  a.delta_heading = a.delta_heading_ss * std::fabs(a.delta_heading_ss);
  a.delta_pitch = a.delta_pitch_ss * std::fabs(a.delta_pitch_ss);
  a.delta_roll = a.delta_roll_ss * 1.5;
}

// One engine's fire: heat until it fails.
void heat_burning_engine(uint32_t fire, uint32_t failed, double& temperature, const char* message,
                         double f) {
  // From the resting value of 800, a rise of 20 a second passes 950 after about 7.5 seconds. The
  // test of the failed bit keeps the message from repeating once the engine has gone.
  if ((vrel_faults & fire) == 0 || (vrel_faults & failed) != 0) return;
  temperature += 20.0 * f;
  if (temperature > 950.0) {
    vrel_faults |= failed;
    add_comms_panel_message(message, 3, 2000);
  }
}

// Folds the three angles into one turn for the test below, then advances engine fires. model()
// takes angles above pi back to negative ones, so a pitch stored here as 350 degrees is clamped
// there as -10.
void update_control_rates(double f) {
  ArcadeModelState& a = arcade;
  a.heading = wrap_once(a.heading);
  a.pitch = wrap_once(a.pitch);
  a.roll = wrap_once(a.roll);
  // With pitch and roll both past the vertical, the same attitude can be written with the nose
  // within 90 degrees of level, so all three angles change together. Pitch 170, roll 180, heading
  // 0 degrees becomes pitch 10, roll 0, heading 180; changing only some of them would turn the
  // helicopter in the world.
  if (a.pitch > MODEL_HALF_PI && a.pitch < MODEL_THREE_HALVES_PI && a.roll > MODEL_HALF_PI &&
      a.roll < MODEL_THREE_HALVES_PI) {
    a.pitch = wrap_once(MODEL_PI - a.pitch);
    a.roll = wrap_once(MODEL_PI + a.roll);
    a.heading = wrap_once(MODEL_PI + a.heading);
  }
  const bool left_burning = (vrel_faults & FAULT_LEFT_ENGINE_FIRE) != 0 &&
                            (vrel_faults & FAULT_LEFT_ENGINE_FAILED) == 0;
  const bool right_burning = (vrel_faults & FAULT_RIGHT_ENGINE_FIRE) != 0 &&
                             (vrel_faults & FAULT_RIGHT_ENGINE_FAILED) == 0;
  // Both temperatures return to 800 when neither engine is burning, and an engine that burnt until
  // it failed no longer counts as burning. Its gauge does not jump back, because
  // update_engine_gauges winds a failed engine down from the last value shown.
  if (!left_burning && !right_burning) {
    a.left_engine_temperature = a.right_engine_temperature = 800.0;
  } else if (invulnerable == 0) {
    // Only initialise_arcade_flight_model clears this flag, so a second fire in the same flight
    // brings no second warning.
    if (a.overheat_message == 0) {
      add_comms_panel_message("ENGINE OVERHEAT", 3, 2000);
      a.overheat_message = 1;
    }
    heat_burning_engine(FAULT_LEFT_ENGINE_FIRE, FAULT_LEFT_ENGINE_FAILED,
                        a.left_engine_temperature, "LHS ENG FAILED", f);
    heat_burning_engine(FAULT_RIGHT_ENGINE_FIRE, FAULT_RIGHT_ENGINE_FAILED,
                        a.right_engine_temperature, "RHS ENG FAILED", f);
  }
  a.left_engine_temperature = std::clamp(a.left_engine_temperature, 0.0, 1000.0);
  a.right_engine_temperature = std::clamp(a.right_engine_temperature, 0.0, 1000.0);
}

void fuel_calculations(double f) {
  ArcadeModelState& a = arcade;
  // Returning here skips the burn, so the weight, the projected flight time and the low-fuel bit
  // keep their last values.
  if (infinite_fuel != 0 || invulnerable != 0) {
    a.fuel = start_fuel;
    return;
  }
  // The message needs at least one engine still working, and the fault bits set below end that, so
  // it does not repeat on later steps. Fuel that dipped below zero in the last step's burn is put
  // back to exactly 0.
  if (a.fuel <= 0.0) {
    if (!engines_both_failed()) add_comms_panel_message("OUT OF FUEL", 3, 2000);
    a.fuel = 0.0;
    projected_flight_time = 0.0;
    vrel_faults |= BOTH_ENGINES_FAILED;
    return;
  }
  a.weight_factor = a.Wt * 5e-05;
  // The base burn depends mostly on weight: at a Wt of 20000 and centred collective the weight
  // factor is 1.0 and c is 1.4. The collective adds very little, at most 0.05 / 130.
  const double c = a.max_fuel_consumption / 130.0 * a.delta_vertical_velocity + 0.4 + a.weight_factor;
  a.fuel_consumption = c;
  const double airspeed = model_airspeed;
  // The two branches meet at 60 knots, where both give half of c, the lowest burn. Hovering costs
  // 0.7 of c and 130 knots about 0.89. As c is above zero, the division for the projected time has
  // a positive divisor.
  a.delta_fuel = airspeed <= 60.0 ? 0.7 * c - c * airspeed / 300.0
                                  : c * airspeed / 180.0 + c * 3.0 / 18.0;
  // Fuel and weight fall by the same amount, which keeps Wt in step with the load without working
  // it out afresh.
  a.fuel -= a.delta_fuel * f;
  a.Wt -= a.delta_fuel * f;
  projected_flight_time = a.fuel / a.delta_fuel;
  if (projected_flight_time < LOW_FUEL_SECONDS) {
    vrel_faults |= FAULT_LOW_FUEL;
  } else {
    vrel_faults &= ~FAULT_LOW_FUEL;
  }
}

// Advances attitude, speeds, collective, rotor and fuel by one step, but not the position, which
// the caller moves. It overwrites the rates made by update_model_inputs, so those must be
// refreshed before each call.
void model(double f) {
  ArcadeModelState& a = arcade;
  a.pitch += a.delta_pitch * f * 0.7;
  a.roll += a.delta_roll * 2.0 * f * 0.7;
  if (a.pitch > MODEL_PI) a.pitch -= MODEL_TWO_PI;
  if (a.roll > MODEL_PI) a.roll -= MODEL_TWO_PI;

  // The neutral nose-down angle grows with speed, from nothing at 8400 units a second (about 19
  // knots) to 3.6 degrees at 58800 (about 136 knots).
  const double g = std::clamp((a.forward_velocity - 8400.0) / 50400.0, 0.0, 1.0);
  const double trim = g * 0.0628318530718;
  // Pitch springs back toward minus trim, not toward zero, and is held within 15 degrees of it.
  // Roll springs back to level and is held within 60 degrees.
  a.pitch -= (a.pitch + trim) * f * 0.8;
  a.pitch = std::clamp(a.pitch + trim, -0.2617993877991666, 0.2617993877991666) - trim;
  a.roll -= a.roll * f * 1.5;
  a.roll = std::clamp(a.roll, -1.047197551196667, 1.047197551196667);

  // Acceleration follows the pitch measured from trim, so a nose resting at minus trim holds its
  // speed. The full 15 degrees down gives about 16085 units, or 37 knots, a second.
  a.delta_forward_velocity = -(a.pitch + trim) * 3.0 * 80.0 * 256.0;
  a.lateral_ss = a.roll * 85.0 * 256.0;
  // The sideways limit shrinks as forward speed grows: 19456 (45 knots) at the hover, half of that
  // at 12800 forward and none from 25600 (59 knots) on.
  a.lateral_vmax = std::max(0.0, (1.0 - std::fabs(a.forward_velocity) / 25600.0) * 19456.0);
  a.lateral_velocity = std::clamp(a.lateral_velocity, -a.lateral_vmax, a.lateral_vmax);

  // Pedal turns are limited to about 46.8 degrees a second at the hover, falling to 1.8 at 76800
  // units a second.
  const double m = (76800.0 - a.forward_velocity) / 76800.0;
  a.max_heading = std::max(0.0, MODEL_QUARTER_PI * m * m + 0.0314159265359);
  a.delta_heading = std::clamp(a.delta_heading * MODEL_HALF_PI, -a.max_heading, a.max_heading);
  if (a.forward_velocity >= 2160.0) {
    // Banking adds its turn after the pedal limit, so max_heading does not hold it back. The
    // factor grows from 0 at 5 knots to 55 just below 60 and then falls with speed, reaching about
    // 29 at 140. A 30 degree bank makes the roll term 1, so at 60 knots it turns by about 0.9
    // radians a second.
    const double knots = a.forward_velocity / 432.0;
    const double c = a.forward_velocity < 25920.0 ? knots - 5.0 : 83.33 - 0.388 * knots;
    a.delta_heading += c * 0.01 * (a.roll * 1.9098593171026184) * 1.5;
  }

  // With both engines gone the pilot's collective is ignored, and the value left by the unpowered
  // descent below stays in force.
  if (!engines_both_failed()) {
    if (control_has_abs_throttle != 0 && control_input_type == 2) {
      // Reading the signed input as unsigned maps an absolute lever onto the collective's range: 0
      // gives 1.0, half of the 32-bit range gives 0.0 and the top comes close to -1.0.
      a.delta_vertical_velocity =
          1.0 - static_cast<uint32_t>(model_throttle_input) / 2147483648.0;
    } else {
      a.delta_vertical_velocity += a.delta_throttle;
    }
    // Snapping small values to exactly zero is what lets the altitude hold in
    // update_arcade_flight_model engage, as that tests for a climb of exactly 0.0.
    if (std::fabs(a.delta_vertical_velocity) < 0.1) a.delta_vertical_velocity = 0.0;
  }

  if (vrel_landed != 0) {
    a.delta_heading *= 0.25;
    a.forward_velocity *= 0.5 * f;
    a.lateral_velocity *= 0.5 * f;
    a.roll = a.delta_roll = a.delta_roll_ss = 0.0;
    a.pitch = a.delta_pitch = a.delta_pitch_ss = 0.0;
    // On the ground the collective can only ask for a climb, so the helicopter cannot sink through
    // the surface while landed.
    if (a.delta_vertical_velocity < 0.0) a.delta_vertical_velocity = 0.0;
  } else {
    a.forward_velocity =
        std::clamp(a.forward_velocity + a.delta_forward_velocity * f, -19456.0, 79360.0);
    a.lateral_velocity += (a.lateral_ss - a.lateral_velocity) * f;
    a.heading += a.delta_heading * f;
    // Nearly level and below about 3 knots, the speed loses 5 percent a step, so a hover settles
    // instead of drifting on. Trim is zero at these speeds, so plain pitch is the right measure.
    if (std::fabs(a.pitch) < 0.0001 && std::fabs(a.forward_velocity) < 1280.0) {
      a.forward_velocity *= 0.95;
    }
  }

  a.delta_vertical_velocity = std::clamp(a.delta_vertical_velocity, -1.0, 1.0);
  a.vertical_velocity = a.delta_vertical_velocity * FULL_CLIMB;
  // Climb fades out over the last 1000 feet: at 9500 feet half remains, at 10000 none, and above
  // that the factor turns negative and brings the helicopter down.
  if (a.vertical_velocity > 0.0 && a.z >= CLIMB_LIMIT_ALTITUDE) {
    a.vertical_velocity *= (CEILING - a.z) / 256000.0;
  }
  // One failed engine halves the best climb to 20 feet a second but leaves the sink limit alone.
  a.vertical_velocity =
      std::clamp(a.vertical_velocity, -FULL_CLIMB, engine_failed() ? FULL_CLIMB / 2 : FULL_CLIMB);

  if (engines_both_failed()) {
    if (a.engine_rpm > 0.0) a.engine_rpm -= 1.0;
    if (a.rotor_rpm > 0.0) a.rotor_rpm -= 1.0;
    model_engine_torque_1 = model_engine_torque_2 = 0.0;
    // This takes effect on the next step, as the vertical speed was set above. Level flight sinks
    // at the full rate, while raising the nose at speed slows the fall: 0.15 radians at 100 knots
    // gives -0.8, or 32 feet a second down.
    a.delta_vertical_velocity =
        vrel_landed != 0 ? 0.0 : a.pitch * 2.0 * model_airspeed / 150.0 - 1.0;
  } else {
    a.engine_rpm = a.rotor_rpm = 100.0;
  }
  a.engine_rpm = std::clamp(a.engine_rpm, 0.0, 110.0);
  a.rotor_rpm = std::clamp(a.rotor_rpm, 0.0, 110.0);

  fuel_calculations(f);
}

// Switches loops only on a change, so the sound is not restarted each step. With a single engine
// failed the current loop plays on, and the normal one returns only when both engines work.
void update_rotor_sound() {
  ArcadeModelState& a = arcade;
  if (engines_both_failed()) {
    if (a.rotor_sound != 2) {
      stop_rotor_sound();
      start_rotor2_sound();
      a.rotor_sound = 2;
    }
  } else if (!engine_failed() && a.rotor_sound != 1) {
    stop_rotor_sound();
    start_rotor1_sound();
    a.rotor_sound = 1;
  }
}

// A running engine shows the collective's torque; a failed one winds down.
void update_engine_gauges(uint32_t failed_bit, double temperature, double& torque, double& temp,
                          double& rpm) {
  const ArcadeModelState& a = arcade;
  if ((vrel_faults & failed_bit) == 0) {
    // Maps the collective from -1..1 onto 0..100 percent, so 0.4 reads as 70.
    torque = std::trunc((1.0 + a.delta_vertical_velocity) * 50.0);
    temp = temperature;
    rpm = std::trunc(a.engine_rpm);
    return;
  }
  if (torque > 0.0) torque -= 1.0;
  if (temp > 0.0) temp -= 5.0;
  if (rpm > 0.0) rpm -= 1.0;
}

void publish_instruments() {
  ArcadeModelState& a = arcade;
  // The angles come from the viewpoint's matrix, not from the struct, because position_vrel_object
  // may have replaced the matrix with the carrier's attitude. Airspeed published here is what the
  // next step's fuel burn and unpowered descent use.
  const PublishedAttitude attitude = get_published_attitude(*model_vp);
  model_pitch = attitude.pitch;
  model_heading = attitude.heading;
  model_roll = attitude.roll;
  model_rate_of_climb = static_cast<int32_t>(a.vertical_velocity);
  model_airspeed = static_cast<int32_t>(a.forward_velocity / 432.0);
  model_sidespeed = static_cast<int32_t>(a.lateral_velocity / 432.0);
  model_airspeed_km = a.forward_velocity * 3.6 / 840.0;
  update_rotor_sound();
  update_engine_gauges(FAULT_LEFT_ENGINE_FAILED, a.left_engine_temperature, model_engine_torque_1,
                       model_engine_temp_1, model_engine_rpm_1);
  update_engine_gauges(FAULT_RIGHT_ENGINE_FAILED, a.right_engine_temperature,
                       model_engine_torque_2, model_engine_temp_2, model_engine_rpm_2);
  model_combined_torque =
      static_cast<int32_t>(std::max(model_engine_torque_1, model_engine_torque_2));
  model_fuel = static_cast<int32_t>(a.fuel);
  model_fuel_times_ten = static_cast<int32_t>(a.fuel * 10.0);
  model_collective = std::clamp(std::trunc((1.0 + a.delta_vertical_velocity) * 50.0), 0.0, 100.0);
  model_rotor_rpm = std::trunc(a.rotor_rpm);
  record_player_position(model_vp->x, model_vp->y);
}

}  // namespace

// Gives the level at which the model's z counts as touching down, hence the lowered wheels' height
// in it. The struct's height field holds this level; the clearance is z minus height.
int32_t get_relative_ground_height(int32_t x, int32_t y) {
  if (user_drone != nullptr && (user_drone->flags & DRONE_ON_CARRIER) != 0) {
    return static_cast<int32_t>(get_drone_carrier_deck_level(user_drone) + 1472.0);
  }
  return get_terrain_elevation(x, y) + (landing_gear_up ? 0 : MODEL_WHEEL_HEIGHT);
}

void register_arcade_flight_model_keys() {
  register_gear_brake_and_collective_keys(set_arcade_model_collective);
}

// Takes its starting place from the viewpoint, so that must be positioned beforehand. The gear,
// landed flag and heading are then worked out from where the helicopter stands.
void initialise_arcade_flight_model() {
  ArcadeModelState& a = arcade;
  // Only these start afresh: the fuel left from the flight before still
  // counts in the weight that set_fuel adjusts.
  a.rotor_sound = 1;
  a.overheat_message = 0;
  a.reset_altitude = 1;
  a.lateral_velocity = a.vertical_velocity = a.delta_vertical_velocity = 0.0;
  a.pitch = a.delta_pitch = a.roll = a.delta_roll = 0.0;
  // Wt needs its value before set_fuel runs, since set_arcade_fuel adjusts it by the change in
  // fuel.
  a.Wt = 14058.0;
  model_g_force = 1.0;
  set_fuel(start_fuel);
  a.Wt += a.fuel;
  a.max_fuel_consumption = 0.05;

  a.x = model_vp->x;
  a.y = model_vp->y;
  a.z = model_vp->z;
  a.height = get_relative_ground_height(model_vp->x, model_vp->y);
  clear_control_inputs();
  // Game flow 1 begins in flight, 100 feet above the ground at 140 knots, whatever height the
  // viewpoint had.
  if (get_game_flow() == 1) {
    a.forward_velocity = QUICK_START_SPEED;
    a.z = a.height + QUICK_START_HEIGHT;
  }
  // Without this the first step would compare the ground with a level left from an earlier flight
  // when it tests for touchdown.
  a.last_frame_ground_height = a.height;
  const bool on_carrier = user_drone != nullptr && (user_drone->flags & DRONE_ON_CARRIER) != 0;
  if (a.z - a.height <= 0.0 || on_carrier) {
    landing_gear_up = 0;
    vrel_landed = 1;
  } else {
    landing_gear_up = 1;
    vrel_landed = 0;
  }
  actually_operate_landing_gear();
  position_vrel_object(static_cast<int32_t>(a.x), static_cast<int32_t>(a.y),
                       static_cast<int32_t>(a.z + MODEL_OBJECT_Z_OFFSET));

  if (user_drone != nullptr && user_drone->current_waypoint != nullptr) {
    const Waypoint& w = *user_drone->current_waypoint;
    // The x difference goes first because headings run from north toward east. A waypoint due east
    // gives a quarter turn, 0x40000000, which becomes pi / 2 below.
    start_heading = iarctan360f(subtract_wrapping(w.x, static_cast<int32_t>(a.x)),
                                subtract_wrapping(w.y, static_cast<int32_t>(a.y)));
  }
  a.heading = static_cast<double>(start_heading) * MODEL_TWO_PI / 4294967296.0;
  if (user_drone != nullptr) get_transformation_matrix(start_heading, 0, 0, user_drone->viewpoint.matrix);
}

// Runs one step: ground level, inputs, attitude and speeds, matrix, movement, touchdown or
// take-off, placing, instruments. Each stage reads what the one before it wrote.
void update_arcade_flight_model() {
  ArcadeModelState& a = arcade;
  const double f = frame_time;
  a.height = get_relative_ground_height(static_cast<int32_t>(a.x), static_cast<int32_t>(a.y));
  update_model_inputs();
  update_control_rates(f);
  model(f);

  get_mat(a.heading, a.pitch, a.roll, a.mat_attitude);
  write_attitude_to_viewpoint(a.mat_attitude, *model_vp);
  const auto& right = a.mat_attitude.m[0];
  const auto& forward = a.mat_attitude.m[1];
  // Only the horizontal parts of the nose and right vectors are used, so pitching does not itself
  // raise or lower the helicopter; the climb comes from the collective.
  a.x_dot = a.forward_velocity * forward[0] + a.lateral_velocity * right[0];
  a.y_dot = a.forward_velocity * forward[1] + a.lateral_velocity * right[1];
  a.z_dot = a.vertical_velocity;
  a.dx = a.x_dot * f;
  a.dy = a.y_dot * f;
  a.dz = a.vertical_velocity * f;

  // Holds the clearance over the ground, not the altitude, while no climb is asked for. The
  // clearance is captured on the first such step; if the ground then rises by 2560, a step of 0.05
  // seconds adds 128 to z. A climb, descent or engine failure releases it, to be captured afresh.
  if (a.dz == 0.0 && !engine_failed()) {
    if (a.reset_altitude != 0) {
      a.preset_altitude = a.z - a.height;
      a.reset_altitude = 0;
    }
    a.altitude_adjustment = a.preset_altitude - (a.z - a.height);
    a.dz += a.altitude_adjustment * f;
  } else {
    a.altitude_adjustment = 0.0;
    a.reset_altitude = 1;
  }

  a.x = std::clamp(a.x + a.dx, 0.0, static_cast<double>(THEATRE_EXTENT));
  a.y = std::clamp(a.y + a.dy, 0.0, static_cast<double>(THEATRE_EXTENT));

  if (a.z <= a.height && vrel_landed == 0) {
    const double rise =
        get_relative_ground_height(static_cast<int32_t>(a.x), static_cast<int32_t>(a.y)) -
        a.last_frame_ground_height;
    // At or below ground level, contact counts as a landing only if the collective's climb does
    // not exceed the ground's rise since the last step. A climb of 5120 against a rise of 1000
    // keeps the helicopter flying.
    if (a.delta_vertical_velocity * FULL_CLIMB - rise <= 0.0) {
      // Dividing by 840 turns the speeds into metres per second, the unit the landing score is
      // tuned to.
      landing_evaluation(a.forward_velocity / 840.0, a.lateral_velocity / 840.0,
                         a.vertical_velocity / 840.0, a.pitch, a.roll);
    }
  }
  // While landed z stays put. The first upward dz only clears the landed state, and z starts to
  // move on the following step.
  if (vrel_landed == 0) {
    a.z += a.dz;
  } else if (a.dz > 0.0) {
    notify_vrel_has_taken_off();
  }
  position_vrel_object(static_cast<int32_t>(a.x), static_cast<int32_t>(a.y),
                       static_cast<int32_t>(std::trunc(a.z) + MODEL_OBJECT_Z_OFFSET));
  publish_instruments();
  a.last_frame_ground_height = a.height;
}

void get_arcade_world_velocity_vector(Vector3& result) {
  // The altitude hold closes its error at a rate of one per second, so its correction is also a
  // speed and belongs in the vertical part.
  result = {static_cast<int32_t>(arcade.x_dot), static_cast<int32_t>(arcade.y_dot),
            static_cast<int32_t>(arcade.z_dot + arcade.altitude_adjustment)};
}

// Keeps the weight in step with the fuel. Any amount above zero clears both engine failures,
// whatever caused them, and exactly zero sets them.
void set_arcade_fuel(double fuel) {
  arcade.Wt += fuel - arcade.fuel;
  arcade.fuel = fuel;
  if (fuel > 0.0) vrel_faults &= ~BOTH_ENGINES_FAILED;
  if (fuel == 0.0) vrel_faults |= BOTH_ENGINES_FAILED;
}

void move_arcade_model(int32_t x, int32_t y, int32_t z) {
  arcade.x = x;
  arcade.y = y;
  arcade.z = z;
  position_vrel_object(x, y, z);
}

// Takes over the attitude and motion of the deck at take-off. The speed is used directly, so it
// must be in world units a second.
void set_arcade_variables(int32_t speed, BinaryAngle heading) {
  ArcadeModelState& a = arcade;
  const PublishedAttitude attitude = get_published_attitude(*model_vp, true);
  model_pitch = attitude.pitch;
  model_heading = attitude.heading;
  model_roll = attitude.roll;
  a.pitch = static_cast<double>(model_pitch) * MODEL_TWO_PI / 4294967296.0;
  a.heading = static_cast<double>(static_cast<BinaryAngle>(model_heading)) * MODEL_TWO_PI /
              4294967296.0;
  a.roll = static_cast<double>(model_roll) * MODEL_TWO_PI / 4294967296.0;
  // The carrier's heading as it is: cutting it to whole radians splits the
  // deck's speed along the wrong direction.
  const double relative =
      static_cast<double>(heading) * MODEL_TWO_PI / 4294967296.0 - a.heading;
  // Splits the deck's motion into parts along the nose and to the right: with the nose north and
  // the carrier moving east at 1000, forward is 0 and lateral 1000.
  a.forward_velocity = std::cos(relative) * speed;
  a.lateral_velocity = std::sin(relative) * speed;
  a.delta_pitch = a.delta_heading = a.delta_roll = 0.0;
  a.x = model_vp->x;
  a.y = model_vp->y;
  // The viewpoint sits above the model's own z by this offset, so it is taken off here and added
  // again when the object is placed.
  a.z = model_vp->z - MODEL_OBJECT_Z_OFFSET;
}

double get_arcade_pitch() { return arcade.pitch; }
double get_arcade_roll() { return arcade.roll; }

// Keys 1 to 9 and then 0 pick the ten settings in order, so 5 centres the collective and 0 gives
// full climb. With both engines failed the key does nothing, because the unpowered descent sets
// the collective itself.
int set_arcade_model_collective(int32_t key, KeyBinding*) {
  static constexpr double settings[10] = {-0.8, -0.6, -0.4, -0.2, 0.0, 0.2, 0.4, 0.6, 0.8, 1.0};
  if (control_mode == 1) return 1;
  if (control_mode == 0 && notify_two_player_key_event(key) != 0) return 1;
  if (engines_both_failed()) return 1;
  const int32_t index = (key & 0x7f) - KEY_1;
  if (index >= 0 && index < 10) arcade.delta_vertical_velocity = settings[index];
  return 1;
}

}  // namespace vrel
