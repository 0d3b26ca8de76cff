// A scripted pilot for whole-flight tests. Once a frame it reads what a pilot
// sees (height over the ground, the ground sliding by, the instruments) and
// holds or lets go of the keys a player would, to fly a short circuit in any
// of the four flight models: lift off, climb, turn, let down and land.
//
// It touches the helicopter only through the keyboard: windows_key_int, as
// the window thread does, so held keys drive the control ramps and presses
// reach the models' key bindings through the loop's event dispatch.
#pragma once
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "library/3dvisual/terrain.h"
#include "library/system/input.h"
#include "library/system/keys.h"
#include "source/game_loop.h"
#include "source/models/flight_model.h"
#include "source/models/flight_units.h"

namespace vrel::flight_test {

enum PilotPhase : int32_t {
  PILOT_ON_GROUND,  // sitting on the ground with the rotor turning
  PILOT_TAKE_OFF,   // pulling power until the wheels leave the ground
  PILOT_CLIMB,      // climbing away to the circuit height
  PILOT_TURN,       // a level turn to the right, or towards the destination and on to it
  PILOT_DESCEND,    // letting down towards the ground
  PILOT_LAND,       // the last few feet, slowly
  PILOT_LANDED,     // touched down; power off
  PILOT_AT_REST,    // stopped on the ground, every key let go
  PILOT_PHASES,
};

inline const char* pilot_phase_name(PilotPhase phase) {
  static const char* const names[PILOT_PHASES] = {"on ground", "take off", "climb", "turn",
                                                  "descend", "land", "landed", "at rest"};
  return phase >= 0 && phase < PILOT_PHASES ? names[phase] : "?";
}

// When a phase began, in simulated seconds since the pilot's first frame.
struct PhaseMark {
  PilotPhase phase;
  double seconds;
};

// The circuit, in feet, knots, feet per second and degrees.
struct PilotPlan {
  double circuit_height = 300.0;
  double turn_degrees = 100.0;  // to the right
  double cruise_speed = 30.0;
  double climb_rate = 20.0;
  double descent_rate = 20.0;
  double final_height = 40.0;  // where the slow last part begins
  double touch_down_rate = 2.5;
  double seconds_on_ground = 1.0;
  // A circuit to a destination (world units) in place of the turn: the turn
  // heads there and flies on until `let_down_feet` short of it, and the
  // let-down slows the helicopter so as to stop over it.
  bool to_destination = false;
  double destination_x = 0.0, destination_y = 0.0;
  double let_down_feet = 600.0;
};

namespace pilot_detail {

inline constexpr double PI = 3.14159265358979;
inline constexpr double FEET_PER_UNIT = 1.0 / 256.0;
inline constexpr double KNOTS_PER_UNIT = 1.0 / 432.0;  // per second
inline constexpr double TICKS_PER_SECOND = 100.0;      // the keyboard counts 10 ms ticks
inline constexpr double RAMP_TICKS = 64.0;              // a held key's ramp is full after these

inline double radians_of(int32_t binary_angle) { return signed_angle_to_radians(binary_angle); }
inline double wrap_pi(double angle) { return std::remainder(angle, 2.0 * PI); }

// What each control does with its key ramp r (-1..1): the models' own laws.
inline double linear(double r) { return r; }
inline double squared(double r) { return r * std::fabs(r); }
inline double cyclic_pitch(double r) {
  const double lambda = 0.3 * std::fabs(r) * r + 0.7 * r;
  return lambda < 0.0 ? lambda * 0.7 : lambda;
}
inline double cyclic_roll(double r) { return 0.5 * std::fabs(r) * r + 0.5 * r; }

// The keyboard as the pilot's hands: which keys are down.
class PilotKeys {
 public:
  void hold(KeyCode key) {
    if (held_[key]) return;
    held_[key] = true;
    windows_key_int(key);
  }
  void let_go(KeyCode key) {
    if (!held_[key]) return;
    held_[key] = false;
    windows_key_int(key | KEY_RELEASE);
  }
  bool held(KeyCode key) const { return held_[key]; }
  // A press the loop dispatches to the key's binding; let go next frame.
  void tap(KeyCode key) {
    let_go(key);
    hold(key);
    tapped_.push_back(key);
  }
  void let_go_of_taps() {
    for (KeyCode key : tapped_) let_go(key);
    tapped_.clear();
  }
  void let_go_of_all() {
    tapped_.clear();
    for (KeyCode key = 0; key < static_cast<KeyCode>(held_.size()); ++key) let_go(key);
  }

 private:
  std::array<bool, 128> held_{};
  std::vector<KeyCode> tapped_;
};

// One control axis worked by a pair of ramp keys. A held key's ramp grows by
// its held time and drops to zero when let go, so a steady part deflection is
// flown as a pattern of holds whose average is the one wanted (error
// diffusion over the control's own law).
class KeyAxis {
 public:
  KeyAxis(KeyCode more, KeyCode less, double (*law)(double)) : more_(more), less_(less), law_(law) {}

  // `wanted` is in the law's units; `seconds` the frame just flown, taken as
  // the length of the next.
  void drive(PilotKeys& keys, double wanted, double seconds) {
    const double ticks = std::max(1.0, std::round(seconds * TICKS_PER_SECOND));
    const int direction = wanted > 0.0 ? 1 : (wanted < 0.0 ? -1 : (error_ > 0.0 ? 1 : -1));
    const double ramp = std::min(RAMP_TICKS, (direction == direction_ ? held_ticks_ : 0.0) + ticks);
    const double pressed = law_(direction * ramp / RAMP_TICKS);
    const double if_let_go = error_ + wanted * seconds;
    const double if_pressed = if_let_go - pressed * seconds;
    if (wanted != 0.0 && std::fabs(if_pressed) < std::fabs(if_let_go)) {
      if (direction != direction_) let_go_of(keys);
      keys.hold(direction > 0 ? more_ : less_);
      direction_ = direction;
      held_ticks_ = ramp;
      error_ = if_pressed;
    } else {
      let_go_of(keys);
      error_ = wanted != 0.0 ? if_let_go : 0.0;
    }
    error_ = std::clamp(error_, -MAX_ERROR, MAX_ERROR);
  }
  void let_go_of(PilotKeys& keys) {
    keys.let_go(more_);
    keys.let_go(less_);
    direction_ = 0;
    held_ticks_ = 0.0;
  }

 private:
  static constexpr double MAX_ERROR = 0.25;  // law units times seconds
  KeyCode more_, less_;
  double (*law_)(double);
  int direction_ = 0;
  double held_ticks_ = 0.0;
  double error_ = 0.0;
};

// What the pilot sees this frame, with rates from the last.
struct Sight {
  double height = 0.0;   // feet over the ground, from where the helicopter stood at the start
  double climb = 0.0;    // feet per second
  double forward = 0.0;  // ground speed along the nose, knots
  double side = 0.0;     // ground speed to the right, knots
  double heading = 0.0, pitch = 0.0, roll = 0.0;  // radians
  double yaw_rate = 0.0, pitch_rate = 0.0, roll_rate = 0.0;  // radians per second
  bool landed = false;
};

}  // namespace pilot_detail

// One pilot a flight. Call fly() once a frame after the frame's simulation
// (the loop's frame end) with the frame's length in seconds, frame_time;
// frames of no length are only looked at. The helicopter must start on the
// ground, level, and the gear down (as the models start it on the ground).
// The pilot flies the circuit of its plan: a take-off straight ahead, a climb
// with the speed building to the cruise, a level right turn, a let-down
// slowing to a hover-taxi and a touch-down at the touch-down rate (or, with
// a destination, the turn towards it and the let-down stopping over it); then it
// lowers the collective (digit 1) or closes the throttle, waits until the
// helicopter stands still for a second and lets go of every key.
class ScriptedPilot {
 public:
  explicit ScriptedPilot(int32_t flight_model, PilotPlan plan = {})
      : model_(flight_model),
        plan_(plan),
        pitch_(KEY_DOWN, KEY_UP, law_of(flight_model, AXIS_PITCH)),
        roll_(KEY_RIGHT, KEY_LEFT, law_of(flight_model, AXIS_ROLL)),
        yaw_(KEY_Z, KEY_X, law_of(flight_model, AXIS_YAW)),
        collective_(KEY_Q, KEY_A, pilot_detail::linear) {}
  ~ScriptedPilot() { release_all(); }
  ScriptedPilot(const ScriptedPilot&) = delete;
  ScriptedPilot& operator=(const ScriptedPilot&) = delete;

  // `frame_seconds`: the frame's own time. Under time acceleration the
  // flight moved on that many steps of it, and speeds and rates are judged
  // over them all: judged over one, the pilot would slow the helicopter
  // until a frame took it no farther than at normal speed.
  void fly(double frame_seconds) {
    using namespace pilot_detail;
    frame_seconds *= std::max(1, acceleration);
    keys_.let_go_of_taps();
    look(frame_seconds);
    if (frame_seconds <= 0.0 || phase_ == PILOT_AT_REST) return;
    seconds_ += frame_seconds;
    last_dt_ = frame_seconds;
    if (marks_.empty()) enter(PILOT_ON_GROUND);
    advance_phase();
    if (phase_ == PILOT_AT_REST) return;
    lower_the_gear();
    switch (model_) {
      case FLIGHT_MODEL_ARCADE: fly_arcade(frame_seconds); break;
      case FLIGHT_MODEL_VECTOR: fly_vector(frame_seconds); break;
      default: fly_physical(frame_seconds); break;
    }
  }

  // Lets go of every key the pilot holds.
  void release_all() { keys_.let_go_of_all(); }

  // Flying a route rather than the circuit's turn (a plan whose turn never
  // comes round): in the turn the pilot holds the heading (radians) and the
  // ground speed (knots) given last; let_down() ends the turn where it is.
  void steer(double heading, double knots) {
    heading_wanted_ = heading;
    plan_.cruise_speed = knots;
  }
  void let_down() {
    if (phase_ == PILOT_TURN) enter(PILOT_DESCEND);
  }

  PilotPhase phase() const { return phase_; }
  const std::vector<PhaseMark>& phases() const { return marks_; }
  // When the phase began, or a negative time when it never did.
  double seconds_at(PilotPhase phase) const {
    for (const PhaseMark& mark : marks_) {
      if (mark.phase == phase) return mark.seconds;
    }
    return -1.0;
  }
  double seconds() const { return seconds_; }
  // The highest the helicopter got over its start, feet; the heading turned
  // in the turn, degrees.
  double highest() const { return highest_; }
  double degrees_turned() const { return turned_ * 180.0 / pilot_detail::PI; }
  const pilot_detail::Sight& sight() const { return sight_; }
  // How far the destination is, feet.
  double feet_to_destination() const {
    return std::hypot(plan_.destination_x - last_x_, plan_.destination_y - last_y_) * pilot_detail::FEET_PER_UNIT;
  }
  // A key pressed once, let go at the next frame (the cargo doors' D).
  void tap(KeyCode key) { keys_.tap(key); }

 private:
  using KeyAxis = pilot_detail::KeyAxis;
  static constexpr double LEVEL = 0.0175;  // a degree, radians
  enum Axis { AXIS_PITCH, AXIS_ROLL, AXIS_YAW };

  // How each model turns a key ramp into a control.
  static double (*law_of(int32_t flight_model, Axis axis))(double) {
    using namespace pilot_detail;
    switch (flight_model) {
      case FLIGHT_MODEL_VECTOR: return linear;
      case FLIGHT_MODEL_ARCADE: return axis == AXIS_ROLL ? linear : squared;
      default: return axis == AXIS_PITCH ? cyclic_pitch : axis == AXIS_ROLL ? cyclic_roll : squared;
    }
  }

  void enter(PilotPhase phase) {
    phase_ = phase;
    marks_.push_back({phase, seconds_});
  }

  void look(double dt) {
    using namespace pilot_detail;
    if (model_vp == nullptr) return;
    const double z = model_vp->z - static_cast<double>(get_terrain_elevation(model_vp->x, model_vp->y));
    if (!seen_) {
      ground_reading_ = z;
      seen_ = true;
    }
    Sight s;
    s.height = (z - ground_reading_) * FEET_PER_UNIT;
    s.heading = radians_of(model_heading);
    s.pitch = radians_of(model_pitch);
    s.roll = radians_of(model_roll);
    s.landed = model_ == FLIGHT_MODEL_VECTOR ? z - ground_reading_ < 1.0 : vrel_landed != 0;
    if (dt > 0.0 && looked_) {
      const double vx = (model_vp->x - last_x_) * KNOTS_PER_UNIT / dt;
      const double vy = (model_vp->y - last_y_) * KNOTS_PER_UNIT / dt;
      s.forward = vx * std::sin(s.heading) + vy * std::cos(s.heading);
      s.side = vx * std::cos(s.heading) - vy * std::sin(s.heading);
      s.climb = (z - last_z_) * FEET_PER_UNIT / dt;
      climb_change_ += ((s.climb - sight_.climb) / dt - climb_change_) * std::min(1.0, dt / 0.3);
      s.yaw_rate = wrap_pi(s.heading - sight_.heading) / dt;
      s.pitch_rate = (s.pitch - sight_.pitch) / dt;
      s.roll_rate = wrap_pi(s.roll - sight_.roll) / dt;
    } else if (looked_) {
      s.forward = sight_.forward;
      s.side = sight_.side;
      s.climb = sight_.climb;
    }
    last_x_ = model_vp->x;
    last_y_ = model_vp->y;
    last_z_ = z;
    looked_ = true;
    sight_ = s;
    highest_ = std::max(highest_, s.height);
  }

  // The circuit's phases, the same for every model.
  void advance_phase() {
    const pilot_detail::Sight& s = sight_;
    switch (phase_) {
      case PILOT_ON_GROUND:
        if (seconds_ >= plan_.seconds_on_ground) {
          heading_wanted_ = s.heading;
          enter(PILOT_TAKE_OFF);
        }
        break;
      case PILOT_TAKE_OFF:
        if (!s.landed && s.height > 15.0) enter(PILOT_CLIMB);
        break;
      case PILOT_CLIMB:
        if (s.height >= plan_.circuit_height - 20.0) {
          last_heading_ = s.heading;
          heading_wanted_ = s.heading + plan_.turn_degrees * pilot_detail::PI / 180.0;
          if (plan_.to_destination) heading_wanted_ = bearing_to_destination();
          enter(PILOT_TURN);
        }
        break;
      case PILOT_TURN:
        turned_ += pilot_detail::wrap_pi(s.heading - last_heading_);
        last_heading_ = s.heading;
        if (plan_.to_destination) {
          heading_wanted_ = bearing_to_destination();
          // Let down once lined up with it and near enough.
          constexpr double LINED_UP = 15.0 * pilot_detail::PI / 180.0;
          if (feet_to_destination() <= plan_.let_down_feet &&
              std::fabs(pilot_detail::wrap_pi(heading_wanted_ - s.heading)) < LINED_UP)
            enter(PILOT_DESCEND);
        } else if (turned_ * 180.0 / pilot_detail::PI >= plan_.turn_degrees - 8.0) {
          enter(PILOT_DESCEND);
        }
        break;
      case PILOT_DESCEND:
        steer_for_destination();
        if (s.height <= plan_.final_height) enter(PILOT_LAND);
        break;
      case PILOT_LAND:
        steer_for_destination();
        if (s.landed) enter(PILOT_LANDED);
        break;
      case PILOT_LANDED: {
        // The vector model's floor holds any attitude: level it first.
        const bool level = model_ != FLIGHT_MODEL_VECTOR ||
                           (std::fabs(s.pitch) < LEVEL && std::fabs(s.roll) < LEVEL);
        const bool still = std::fabs(s.forward) < 0.5 && std::fabs(s.side) < 0.5 &&
                           std::fabs(s.climb) < 0.2;
        rest_seconds_ = s.landed && level && still ? rest_seconds_ + last_dt_ : 0.0;
        if (rest_seconds_ >= 1.0) {
          enter(PILOT_AT_REST);
          release_all();
        }
        break;
      }
      default: break;
    }
  }

  // The climb wanted now, feet per second: the let-down slows in
  // proportion to the height left, to the touch-down rate.
  double climb_wanted() const {
    const pilot_detail::Sight& s = sight_;
    switch (phase_) {
      case PILOT_TAKE_OFF: return plan_.climb_rate * 0.5;
      case PILOT_CLIMB:
        return std::clamp((plan_.circuit_height - s.height) * 0.4, 3.0, plan_.climb_rate);
      case PILOT_TURN: return std::clamp((plan_.circuit_height - s.height) * 0.4, -8.0, 8.0);
      case PILOT_DESCEND:
      case PILOT_LAND: {
        // The physical models answer the lever slowly: look a second ahead.
        const double lead = model_ == FLIGHT_MODEL_REALISTIC || model_ == FLIGHT_MODEL_STABLE ? 1.0 : 0.0;
        const double height = std::max(0.0, s.height + std::min(0.0, s.climb) * lead);
        return -std::clamp(height * 0.3, plan_.touch_down_rate, plan_.descent_rate);
      }
      default: return 0.0;
    }
  }
  // The bearing of the destination from the helicopter, radians as headings go.
  double bearing_to_destination() const {
    return std::atan2(plan_.destination_x - last_x_, plan_.destination_y - last_y_);
  }
  // The destination's feet ahead of the nose (behind it when negative).
  double feet_ahead_to_destination() const {
    const double dx = plan_.destination_x - last_x_, dy = plan_.destination_y - last_y_;
    return (dx * std::sin(sight_.heading) + dy * std::cos(sight_.heading)) * pilot_detail::FEET_PER_UNIT;
  }
  // On the let-down the nose keeps to the destination until nearly over it.
  void steer_for_destination() {
    if (plan_.to_destination && feet_to_destination() > 150.0) heading_wanted_ = bearing_to_destination();
  }
  // The ground speed wanted now, knots.
  double speed_wanted() const {
    if (plan_.to_destination && (phase_ == PILOT_DESCEND || phase_ == PILOT_LAND)) {
      // In proportion to what is left: the helicopter stops over it.
      const double top = phase_ == PILOT_DESCEND ? plan_.cruise_speed * 0.5 : 5.0;
      return std::clamp(feet_ahead_to_destination() * 0.08, -5.0, top);
    }
    switch (phase_) {
      case PILOT_CLIMB: return sight_.height > 50.0 ? plan_.cruise_speed : 0.0;
      case PILOT_TURN: return plan_.cruise_speed;
      case PILOT_DESCEND: return plan_.cruise_speed * 0.5;
      default: return 0.0;
    }
  }
  bool in_the_air_phase() const {
    return phase_ >= PILOT_TAKE_OFF && phase_ <= PILOT_LAND;
  }
  // A yaw rate towards the wanted heading, radians per second.
  double yaw_rate_wanted(double limit) const {
    return std::clamp(pilot_detail::wrap_pi(heading_wanted_ - sight_.heading) * 1.2, -limit, limit);
  }

  // Gear down for the landing, should it be up; the key takes a moment.
  void lower_the_gear() {
    if (model_ == FLIGHT_MODEL_VECTOR || landing_gear_up == 0) return;
    if (phase_ != PILOT_DESCEND && phase_ != PILOT_LAND) return;
    if (seconds_ < gear_tapped_at_ + 1.0) return;
    keys_.tap(KEY_U);
    gear_tapped_at_ = seconds_;
  }

  // Arcade: the digit keys set the climb rate (key 5 holds the height), the
  // cyclic sets the speed, the pedals the heading.
  void fly_arcade(double dt) {
    using namespace pilot_detail;
    const Sight& s = sight_;
    if (in_the_air_phase()) {
      static constexpr double settings[10] = {-0.8, -0.6, -0.4, -0.2, 0.0, 0.2, 0.4, 0.6, 0.8, 1.0};
      double lever = climb_wanted() / 40.0;
      if (phase_ == PILOT_LAND) lever = std::min(lever, -0.2);
      if (phase_ == PILOT_TURN && std::fabs(lever) < 0.1) lever = 0.0;
      int index = 0;
      for (int i = 1; i < 10; ++i) {
        if (std::fabs(settings[i] - lever) < std::fabs(settings[index] - lever)) index = i;
      }
      if (index != digit_) {
        keys_.tap(KEY_1 + index);
        digit_ = index;
      }
      pitch_.drive(keys_, std::clamp(-0.004 * (speed_wanted() - s.forward), -0.3, 0.3), dt);
      yaw_.drive(keys_, -yaw_rate_wanted(0.6) / (PI / 2.0), dt);
    } else {
      pitch_.let_go_of(keys_);
      yaw_.let_go_of(keys_);
    }
  }

  // Vector: a speed along the nose from keypad + and -, the cyclic points
  // the nose, the pedals turn it, and the ground is a floor.
  void fly_vector(double dt) {
    using namespace pilot_detail;
    const Sight& s = sight_;
    const double speed_step = 21760.0 * 0.002297794117647059;  // airspeed of one throttle step
    if (in_the_air_phase()) {
      if (model_airspeed < speed_step - 1.0) keys_.tap(KEY_KEYPAD_PLUS);
      const double speed = std::max(1.0, model_airspeed / speed_step * 85.0);  // feet per second
      const double pitch_wanted = std::asin(std::clamp(climb_wanted() / speed, -0.5, 0.5));
      const double pitch_rate = std::clamp((pitch_wanted - s.pitch) * 2.0, -0.6, 0.6);
      pitch_.drive(keys_, pitch_rate / (PI / 4.0), dt);
      roll_.drive(keys_, std::clamp(-s.roll * 2.0, -0.6, 0.6) / PI, dt);
      yaw_.drive(keys_, -yaw_rate_wanted(0.5) / PI, dt);
    } else {
      if (phase_ == PILOT_LANDED && model_airspeed > 0) keys_.tap(KEY_KEYPAD_MINUS);
      // One tap turns the nose by about a degree: leave the last fraction.
      const double pitch = std::fabs(s.pitch) < LEVEL / 2.0 ? 0.0 : s.pitch;
      const double roll = std::fabs(s.roll) < LEVEL / 2.0 ? 0.0 : s.roll;
      pitch_.drive(keys_, std::clamp(-pitch * 2.0, -0.6, 0.6) / (PI / 4.0), dt);
      roll_.drive(keys_, std::clamp(-roll * 2.0, -0.6, 0.6) / PI, dt);
      yaw_.let_go_of(keys_);
    }
  }

  // Realistic and stable: the collective lever (Q and A) holds the climb, the
  // cyclic the attitude for the speed wanted, the pedals the heading.
  void fly_physical(double dt) {
    using namespace pilot_detail;
    const Sight& s = sight_;
    const double lever = model_collective + 0.5;
    if (phase_ == PILOT_ON_GROUND) return;
    if (phase_ == PILOT_LANDED) {
      if (digit_ != 0) {
        keys_.tap(KEY_1);  // collective 10
        digit_ = 0;
      }
      collective_.let_go_of(keys_);
      pitch_.let_go_of(keys_);
      roll_.let_go_of(keys_);
      yaw_.let_go_of(keys_);
      return;
    }
    // Above full power the engines overtorque and soon catch fire.
    constexpr double LOWEST_LEVER = 10.0, HIGHEST_LEVER = 100.0;
    constexpr double LEVER_PER_CLIMB = 0.7;  // about the lever a foot per second of climb takes
    double lever_wanted;
    if (phase_ == PILOT_TAKE_OFF && s.landed) {
      lever_wanted = lever + 15.0;  // pull steadily until she lifts
      lever_integral_ = 0.0;
      lever_trim_ = lever - LEVER_PER_CLIMB * climb_wanted();
    } else {
      const double error = climb_wanted() - s.climb;
      lever_integral_ = std::clamp(lever_integral_ + error * 0.4 * dt, LOWEST_LEVER - lever_trim_,
                                   HIGHEST_LEVER - lever_trim_);
      lever_wanted = lever_trim_ + lever_integral_ + LEVER_PER_CLIMB * climb_wanted() +
                     error * 1.5 - climb_change_ * 0.3;
    }
    lever_wanted = std::clamp(lever_wanted, LOWEST_LEVER, HIGHEST_LEVER);
    collective_.drive(keys_, std::clamp((lever_wanted - lever) * 3.0, -40.0, 40.0) / 50.0, dt);

    // The Vrel hovers a little nose up.
    constexpr double HOVER_PITCH = 0.058;
    if (s.landed) {
      pitch_.let_go_of(keys_);
      roll_.let_go_of(keys_);
      yaw_.let_go_of(keys_);
      return;
    }
    const double pitch_wanted =
        HOVER_PITCH + std::clamp(-(speed_wanted() - s.forward) * 0.012, -0.15, 0.12);
    const double lambda = 0.14 * (pitch_wanted - HOVER_PITCH) + 0.3 * (pitch_wanted - s.pitch) -
                          0.25 * s.pitch_rate;
    pitch_.drive(keys_, std::clamp(lambda / (PI * 0.1), -0.5, 0.5), dt);

    // Banked into the turn, and the slip flown out.
    const double rate_wanted = yaw_rate_wanted(0.3);
    const double metres_per_second = std::max(0.0, s.forward) * 0.5144;
    const double roll_wanted = std::clamp(
        std::atan(metres_per_second * rate_wanted / 9.8) - s.side * 0.04, -0.45, 0.45);
    const double mu = 0.086 * roll_wanted + 0.15 * (roll_wanted - s.roll) - 0.15 * s.roll_rate;
    roll_.drive(keys_, std::clamp(mu / (PI * 0.1), -0.5, 0.5), dt);

    // The pedals against the heading's drift, and in the realistic model
    // against the main rotor's torque as the gauge shows it, on the side the
    // rotor turns.
    const double rate_error = rate_wanted - s.yaw_rate;
    yaw_integral_ = std::clamp(yaw_integral_ + rate_error * 0.3 * dt, -0.5, 0.5);
    double pedal = -(rate_error * 1.5 + yaw_integral_);
    if (model_ == FLIGHT_MODEL_REALISTIC) {
      pedal -= (model_combined_torque * 0.01 - 0.5) * rotor_rotation_reversal;
    }
    yaw_.drive(keys_, std::clamp(pedal / 2.0, -0.6, 0.6), dt);
  }

  int32_t model_;
  PilotPlan plan_;
  pilot_detail::PilotKeys keys_;
  KeyAxis pitch_, roll_, yaw_, collective_;
  PilotPhase phase_ = PILOT_ON_GROUND;
  std::vector<PhaseMark> marks_;
  pilot_detail::Sight sight_;
  bool seen_ = false, looked_ = false;
  double ground_reading_ = 0.0;
  int32_t last_x_ = 0, last_y_ = 0;
  double last_z_ = 0.0;
  double seconds_ = 0.0, last_dt_ = 0.0, rest_seconds_ = 0.0;
  double highest_ = 0.0;
  double heading_wanted_ = 0.0, last_heading_ = 0.0, turned_ = 0.0;
  int digit_ = -1;
  double gear_tapped_at_ = -1.0;
  double climb_change_ = 0.0;  // feet per second per second, smoothed
  double lever_integral_ = 0.0, lever_trim_ = 0.0, yaw_integral_ = 0.0;
};

}  // namespace vrel::flight_test
