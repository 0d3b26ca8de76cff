// One steering step of the steered mission's 400 aircraft and ships
// (bench/steering_bench.cpp), per drone.
#include <vector>

#include "bench/instructions/workloads.h"
#include "bench/steered_mission.h"

namespace vrel::bench {
namespace {

std::vector<Drone*> steered;

const WorkloadRegistration steering{
    {"steering_step", "drone",
     [] {
       steered = make_steered_mission();
       steer_mission(steered);
       return static_cast<int64_t>(steered.size());
     },
     [] { steer_mission(steered); }},
};

}  // namespace
}  // namespace vrel::bench
