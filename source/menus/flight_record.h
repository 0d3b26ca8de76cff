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

}  // namespace vrel
