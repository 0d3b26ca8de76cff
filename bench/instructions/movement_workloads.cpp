// One dispatch step of the moving mission's 400 drones of every class
// (bench/movement_bench.cpp), per drone; beside the steering of aircraft and
// ships alone.
#include "bench/instructions/workloads.h"
#include "bench/moving_mission.h"

namespace vrel::bench {
namespace {

const WorkloadRegistration movement{
    {"update_drones_step", "drone", [] { return static_cast<int64_t>(make_moving_mission()); },
     [] { update_drones(); }, "steering_step"},
};

}  // namespace
}  // namespace vrel::bench
