// The cockpit instruments: the values sampled from the flight model each
// step, the waypoint arrival test and keys, the dials, lamps, radar warning
// display and moving map drawn into the seat's panoramic picture, and the
// time-acceleration read-out.
#pragma once
#include <array>
#include <cstdint>

#include "library/maths/fixed.h"
#include "library/system/keys.h"

namespace vrel {

struct TargetRecord;

// Sampled once a simulation step from the flight model.
struct InstrumentValues {
  BinaryAngle display_heading, display_pitch, display_roll;
  int32_t display_fuel_times_ten;
  int32_t display_g_force;     // tenths of g
  int32_t display_clock_time;  // seconds since midnight
  int32_t display_barometric_altitude;  // world units above the datum
  int32_t display_radar_altitude;       // world units above the ground, never negative
  int32_t display_rate_of_climb;        // world units per second
  BinaryAngle display_command_heading;  // bearing to the current waypoint
  int32_t display_waypoint_letter;
  int32_t display_waypoint_distance_to_go;  // metres
  int32_t display_waypoint_time_to_go;      // clock ticks
  int32_t airspeed_km;
  int32_t display_airspeed;  // knots
  int32_t display_left_engine_rpm, display_right_engine_rpm;
  int32_t display_engine_torque;
  int32_t display_sidespeed;
};
extern InstrumentValues instrument_values;

// The values shown without a current waypoint.
constexpr BinaryAngle NO_WAYPOINT_COMMAND_HEADING = 0xA0000000u;
constexpr int32_t NO_WAYPOINT_LETTER = 3;
constexpr int32_t NO_WAYPOINT_DISTANCE = 8398949;
constexpr int32_t NO_WAYPOINT_TIME = 150400;
constexpr int32_t STANDING_WAYPOINT_TIME = 1200000;  // at airspeed 0
constexpr int32_t BAROMETRIC_OFFSET = 1472;
// Within this range (a mile) a waypoint counts as reached once the range grows.
constexpr int32_t WAYPOINT_ARRIVAL_RANGE = 0x14A000;

// The moving map's window in world coordinates and its re-centring.
constexpr int32_t MAP_X_RANGE_ADDITION = 0x800000;
constexpr int32_t MAP_Y_RANGE_ADDITION = 5991862;  // the same scale over 120 rows
constexpr int32_t MAP_SCROLL_TRIGGER = 0x400000;
constexpr int32_t MAP_X_CENTER = 1188, MAP_Y_CENTER = 404;
struct MovingMap {
  int32_t map_x_min, map_x_max, map_y_min, map_y_max;
  int32_t map_stored_model_x, map_stored_model_y;
  int32_t map_scrolling;
  int32_t velocity_x, velocity_y;    // world units a second
  int32_t remaining_x, remaining_y;  // still to scroll
  int32_t map_cursor_pos_x, map_cursor_pos_y;
};

constexpr int32_t THETA_TABLE_SIZE = 800;

// Reset at flight start.
struct AvionicsFlight {
  int32_t last_waypoint_range;
  int32_t played_landing_message;
  const TargetRecord* current_priority_aircraft_threat;
  int32_t bandit_warning_timer;  // game clock tick
  MovingMap map;
  std::array<BinaryAngle, THETA_TABLE_SIZE> theta_table;  // radar altimeter needle by metre
};
extern AvionicsFlight avionics;

// The warning and radar-warning lamps, filled with the instrument pictures.
struct WarningLight {
  int32_t x, y, width, height;
  const uint8_t* on;
  const uint8_t* off;
};
struct RwrLight {
  int32_t x, y, width, height;
  const uint8_t* picture;
};
constexpr int32_t NUM_WARNING_LIGHTS = 18;
constexpr int32_t NUM_RWR_LIGHTS = 33;
constexpr int32_t NUM_RWR_PICTURES = 29;
// Kept for the program.
struct LampRecords {
  std::array<WarningLight, NUM_WARNING_LIGHTS> light_data;
  std::array<RwrLight, NUM_RWR_LIGHTS> rwr_light_data;
};
extern LampRecords lamp_records;
// Which picture of "RWR.640" a radar-warning lamp shows: the first 29 their
// own, the last four (the bottom row's threat kinds) the pictures of the
// elevation and bottom-row lamps 25 to 28 again.
int32_t rwr_light_picture(int32_t light);
// From the loaded pictures; called once they are in.
void fill_lamp_records();

// Which warning lamps are lit for a fault word and the two engines' torques.
uint32_t get_lit_warning_lights(uint32_t faults, double torque_1, double torque_2);
// The radar-warning lamps lit by the threat lists (bit k for lamp k) and
// whether the missile-lock symbol shows; announces an aircraft threat.
uint64_t get_lit_rwr_lights(int32_t* lock_shown);

void register_avionics_keys();
void initialise_avionics_systems();
void update_avionics_systems();
void get_display_values();
// The waypoint arrival test of one simulation step.
void check_waypoint_arrival();
void draw_avionics_displays();
void initialise_mech_map();
void update_mech_map();
int do_next_waypoint(KeyCode key, KeyBinding* binding = nullptr);
int do_previous_waypoint(KeyCode key, KeyBinding* binding = nullptr);
// The clock-position call of an aircraft threat.
void bandits_sound_effects(const TargetRecord* target);
// The cockpit effect the call plays for a relative bearing and whether the
// target is above.
int32_t bandit_call_effect(BinaryAngle relative_bearing, bool above);
void update_rwr_display();
void draw_warning_lights();
void draw_time_acceleration();

// A drum digit's roll in rows for the digit below it, and the drum's
// digits of `value` (its lowest decimal place only rolls the lowest digit).
struct DrumDigit {
  int32_t digit, roll;
};
void get_drum_digits(int32_t value, int32_t count, DrumDigit* digits);

}  // namespace vrel
