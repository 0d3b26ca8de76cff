// The flight record behind the debrief, the mission's target counts and the
// debrief itself.
#pragma once
#include <cstdint>

namespace vrel {

void clear_debrief_record();
// Game clock ticks flown; once per simulation step.
void record_time_elapsed(int32_t ticks);
void initialise_bill();
// Puts back the ground objects destroyed during the flight.
void debrief_restore_ground_objects();
void do_debrief();

// Ticks recorded since the last clear_debrief_record.
extern int32_t debrief_time_elapsed;
// The last position recorded, the number of position records, and the
// flight's landing grades in order.
extern int32_t debrief_last_x, debrief_last_y, debrief_positions;
constexpr int DEBRIEF_LANDINGS = 16;
extern int32_t debrief_landing_grades[DEBRIEF_LANDINGS];
extern int32_t debrief_landings;

// A position record when either coordinate moved 128000 or more.
void record_player_position(int32_t x, int32_t y);
// A touch-down's LandingGrade.
void record_landing_evaluation(int32_t grade);

}  // namespace vrel
