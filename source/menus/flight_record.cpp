#include "source/menus/flight_record.h"

#include "library/install/install_lib.h"

namespace vrel {

int32_t debrief_time_elapsed = 0;
int32_t debrief_last_x = 0, debrief_last_y = 0, debrief_positions = 0;
int32_t debrief_landing_grades[DEBRIEF_LANDINGS] = {};
int32_t debrief_landings = 0;

namespace {
constexpr int32_t POSITION_RECORD_STEP = 128000;
}  // namespace

// The records of kills, landings and positions come with the debrief screen.
void clear_debrief_record() {
  trace_startup_step("clear_debrief_record");
  debrief_time_elapsed = 0;
  debrief_last_x = debrief_last_y = debrief_positions = 0;
  debrief_landings = 0;
}

void record_player_position(int32_t x, int32_t y) {
  const int64_t dx = static_cast<int64_t>(x) - debrief_last_x;
  const int64_t dy = static_cast<int64_t>(y) - debrief_last_y;
  if (debrief_positions > 0 && dx < POSITION_RECORD_STEP && dx > -POSITION_RECORD_STEP &&
      dy < POSITION_RECORD_STEP && dy > -POSITION_RECORD_STEP)
    return;
  debrief_last_x = x;
  debrief_last_y = y;
  ++debrief_positions;
}

// Past the record's room the later landings are not kept.
void record_landing_evaluation(int32_t grade) {
  if (debrief_landings < DEBRIEF_LANDINGS) debrief_landing_grades[debrief_landings++] = grade;
}

void record_time_elapsed(int32_t ticks) { debrief_time_elapsed += ticks; }
void initialise_bill() { trace_startup_step("initialise_bill"); }
void debrief_restore_ground_objects() { trace_startup_step("debrief_restore_ground_objects"); }
void do_debrief() { trace_startup_step("do_debrief"); }

}  // namespace vrel
