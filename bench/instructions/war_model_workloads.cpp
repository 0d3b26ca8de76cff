// One war-model step of the mission at war (bench/war_model_bench.cpp), per
// drone.
#include <vector>

#include "bench/instructions/workloads.h"
#include "bench/war_model_mission.h"

namespace vrel::bench {
namespace {

std::vector<Drone*> warring;

const WorkloadRegistration war_model{
    {"war_model_step", "drone",
     [] {
       warring = make_warring_mission();
       step_war_model();
       return static_cast<int64_t>(warring.size());
     },
     [] { step_war_model(); }},
};

}  // namespace
}  // namespace vrel::bench
