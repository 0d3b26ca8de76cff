// One step of the whole flight loop in the middle of a battle
// (bench/battle_step_bench.cpp), per step; the round pool's top-up before
// each step is counted with it: the fight along eight sectors of front, and
// gathered within the view range before the helicopter; the gathered fight's
// whole first minute from its placing, the span scripts/bench-flight battle
// flies, the drones finding their targets in it.
// A frame of the gathered fight drawn from the pilot's seat
// (set_up_battle_frame).
#include <vector>

#include "bench/battle_flight.h"
#include "bench/instructions/workloads.h"

namespace vrel::bench {
namespace {

constexpr int64_t STEPS = 200;  // ten seconds of the fight
constexpr int64_t MINUTE = 6 * STEPS;

std::vector<uint8_t> frame_pixels;
BattleFrame battle_frame{};

Workload step_workload(const char* name, void (*set_up)()) {
  return {name, "step",
          [set_up] {
            // The unmeasured run and the measured one fight on from here.
            set_up();
            for (int64_t i = 0; i < STEPS; ++i) run_battle_step();
            return STEPS;
          },
          [] {
            for (int64_t i = 0; i < STEPS; ++i) run_battle_step();
          },
          "step_realistic"};
}

const WorkloadRegistration battle_workloads{
    step_workload("battle_step", set_up_battle_flight),
    step_workload("fight_in_view_step", set_up_fight_in_view),
    {"fight_in_view_minute", "step",
     [] {
       set_up_fight_in_view();
       return MINUTE;
     },
     [] {
       for (int64_t i = 0; i < MINUTE; ++i) run_battle_step();
     },
     "step_realistic"},
    {"battle_frame", "frame",
     [] {
       battle_frame = set_up_battle_frame(frame_pixels);
       draw_battle_frame(battle_frame.eye);  // the pictures' first touch unmeasured
       return int64_t{1};
     },
     [] { draw_battle_frame(battle_frame.eye); }, "flight_frame"},
};

}  // namespace
}  // namespace vrel::bench
