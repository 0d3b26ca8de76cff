// One step of the whole flight loop in the middle of a battle
// (bench/battle_step_bench.cpp), per step; the round pool's top-up before
// each step is counted with it.
#include "bench/battle_flight.h"
#include "bench/instructions/workloads.h"

namespace vrel::bench {
namespace {

constexpr int64_t STEPS = 200;  // ten seconds of the fight

const WorkloadRegistration battle_workloads{
    {"battle_step", "step",
     [] {
       // The unmeasured run and the measured one fight on from here.
       set_up_battle_flight();
       for (int64_t i = 0; i < STEPS; ++i) run_battle_step();
       return STEPS;
     },
     [] {
       for (int64_t i = 0; i < STEPS; ++i) run_battle_step();
     },
     "step_realistic"},
};

}  // namespace
}  // namespace vrel::bench
