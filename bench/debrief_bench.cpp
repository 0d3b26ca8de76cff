// The flight record and the debrief's kill counts: an hour of flying
// recorded as the game loop and the flight models record it, and the kill
// lists of a busy flight counted and folded into their listed objects.
#include <benchmark/benchmark.h>

#include "source/menus/debrief.h"
#include "source/menus/flight_record.h"
#include "source/menus/gameplay_grid.h"

namespace vrel {
namespace {

constexpr int32_t STEPS_PER_HOUR = 200 * 3600;
constexpr int32_t STEPS_PER_POSITION = 100;  // the track moves on every half second

void BM_RecordFlightHour(benchmark::State& state) {
  for (auto _ : state) {
    clear_debrief_record();
    int32_t x = 1 << 26;
    for (int32_t step = 0; step < STEPS_PER_HOUR; ++step) {
      record_time_elapsed(1);
      if (step % STEPS_PER_POSITION == 0) record_player_position(x += 130000, 1 << 26);
    }
    benchmark::DoNotOptimize(flight_record.total_number_debrief_records);
  }
  clear_debrief_record();
  state.SetItemsProcessed(state.iterations() * STEPS_PER_HOUR);
}
BENCHMARK(BM_RecordFlightHour)->Unit(benchmark::kMillisecond);

// A thousand kills by peers' reports, every object number in turn.
void BM_DebriefKillCounts(benchmark::State& state) {
  initialise_debrief();
  clear_debrief_record();
  constexpr int32_t KILLS = 1000;
  for (int32_t i = 0; i < KILLS; ++i)
    actually_add_debrief_record(DEBRIEF_MOBILE_OBJECT_DESTROYED, NO_RECORD_HANDLE, NO_RECORD_HANDLE,
                                i % DEBRIEF_OBJECTS, KILL_BY_ALLIED + i % 2, NO_RECORD_HANDLE,
                                GAMEPLAY_SIDE_ALLIED + i % 3);
  for (auto _ : state) {
    debrief_count_object_kills();
    benchmark::DoNotOptimize(debrief.debrief_count[1][156][1]);
  }
  clear_debrief_record();
  state.SetItemsProcessed(state.iterations() * KILLS);
}
BENCHMARK(BM_DebriefKillCounts);

}  // namespace
}  // namespace vrel
