/*
 * Stick input turns an attitude matrix, and the craft moves along that matrix's forward row at a
 * speed set by the throttle keys alone. Both work on the shared vector_model, which
 * initialise_vector_flight_model has to fill from the start position before the updates run. Each
 * update then moves the 3D object and publishes attitude, climb and airspeed through the model_
 * globals.
 */
#include <algorithm>
#include <cmath>

#include "library/system/joystick.h"
#include "source/models/arcade_model.h"
#include "source/models/flight_model.h"
#include "source/models/flight_model_table.h"
#include "source/models/flight_units.h"
#include "library/3dvisual/mobile_objects.h"
#include "library/3dvisual/terrain.h"
#include "source/flight_controls.h"
#include "source/menus/flight_record.h"
#include "source/menus/game_flow.h"
#include "source/menus/gameplay_grid.h"
#include "source/menus/pilot_log.h"
#include "source/game_loop.h"
#include "source/game_state.h"

namespace vrel {

VectorModelState vector_model = {};

// The vector model has no fuel, placing, carrier or attitude queries.
const FlightModelOps vector_flight_model_ops = {
    register_vector_flight_model_keys,
    initialise_vector_flight_model,
    update_vector_flight_model,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    false,
};

namespace {

// Twenty steps reach the top speed: 20 * 21760 = 435200. With the factor used for model_airspeed,
// one step reads as about 50 and the top as about 1000.
constexpr double VECTOR_SPEED_STEP = 21760.0;
constexpr double VECTOR_TOP_SPEED = 435200.0;
constexpr int32_t VECTOR_GROUND_CLEARANCE = 1024;

}  // namespace

void register_vector_flight_model_keys() {
  register_key(KEY_ANY_MODIFIERS | KEY_KEYPAD_PLUS, open_throttle);
  register_key(KEY_ANY_MODIFIERS | KEY_KEYPAD_MINUS, close_throttle);
}

void initialise_vector_flight_model() {
  VectorModelState& v = vector_model;
  reset_joystick();
  v.x = start_x;
  v.y = start_y;
  v.z = start_z;
  position_vrel_object(start_x, start_y, start_z);
  get_mat(binary_angle_to_radians(start_heading), binary_angle_to_radians(start_pitch),
          binary_angle_to_radians(start_roll), v.mat_attitude);
  v.velocity = 0.0;
}

void update_vector_flight_model() {
  VectorModelState& v = vector_model;
  const double f = frame_time;
  const double pitch = model_pitch_input * FIXED_FRACTION * MODEL_QUARTER_PI * f;
  const double roll = model_roll_input * FIXED_FRACTION * MODEL_PI * f;
  const double heading = -(model_heading_input * FIXED_FRACTION) * MODEL_PI * f;
  AttitudeMatrix step;
  get_mat(heading, pitch, roll, step);
  // Attitude is kept as a matrix and each frame's small turn is multiplied into it, so passing
  // through the vertical needs no special case as stored angles would.
  mat_mul(step, v.mat_attitude, v.mat_attitude);
  write_attitude_to_viewpoint(v.mat_attitude, *model_vp);

  const double old_z = v.z;
  const auto& forward = v.mat_attitude.m[1];
  v.x = std::clamp(v.x + v.velocity * f * forward[0], 0.0, static_cast<double>(THEATRE_EXTENT));
  v.y = std::clamp(v.y + v.velocity * f * forward[1], 0.0, static_cast<double>(THEATRE_EXTENT));
  v.z += v.velocity * f * forward[2];
  // Looked up after x and y are clamped, so the query stays within 0 to THEATRE_EXTENT.
  const double floor =
      get_terrain_elevation(static_cast<int32_t>(v.x), static_cast<int32_t>(v.y)) +
      VECTOR_GROUND_CLEARANCE;
  v.z = std::max(v.z, floor);
  // The move is worked out afresh from the doubles, so fractions cut off here do not add up over
  // the frames.
  move_mobile_object(model_3d, static_cast<int32_t>(v.x) - model_vp->x,
                     static_cast<int32_t>(v.y) - model_vp->y,
                     static_cast<int32_t>(v.z) - model_vp->z);

  const PublishedAttitude attitude = get_published_attitude(*model_vp);
  model_pitch = attitude.pitch;
  model_heading = attitude.heading;
  model_roll = attitude.roll;
  // Taken after the floor is applied, so being lifted by rising ground counts as climb.
  model_rate_of_climb = static_cast<int32_t>(v.z - old_z);
  model_airspeed = static_cast<int32_t>(v.velocity * 0.002297794117647059);
  record_player_position(model_vp->x, model_vp->y);
}

int open_throttle(int32_t key, KeyBinding*) {
  double& velocity = vector_model.velocity;
  velocity = (key & KEY_SHIFT_BIT) != 0 ? VECTOR_TOP_SPEED
                                        : std::min(velocity + VECTOR_SPEED_STEP, VECTOR_TOP_SPEED);
  return 1;
}

int close_throttle(int32_t key, KeyBinding*) {
  double& velocity = vector_model.velocity;
  velocity = (key & KEY_SHIFT_BIT) != 0 ? 0.0 : std::max(velocity - VECTOR_SPEED_STEP, 0.0);
  return 1;
}

}  // namespace vrel
