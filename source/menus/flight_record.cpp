#include "source/menus/flight_record.h"

#include "library/install/install_lib.h"

namespace vrel {

int32_t debrief_time_elapsed = 0;

// The records of kills, landings and positions come with the debrief screen.
void clear_debrief_record() {
  trace_startup_step("clear_debrief_record");
  debrief_time_elapsed = 0;
}

void record_time_elapsed(int32_t ticks) { debrief_time_elapsed += ticks; }
void initialise_bill() { trace_startup_step("initialise_bill"); }
void debrief_restore_ground_objects() { trace_startup_step("debrief_restore_ground_objects"); }
void do_debrief() { trace_startup_step("do_debrief"); }

}  // namespace vrel
