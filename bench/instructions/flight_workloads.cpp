// The flight's standard frame (bench/flight_frame_bench.cpp) and one step
// of the whole loop with each flight model (bench/flight_step_bench.cpp).
#include <vector>

#include "bench/flight_step.h"
#include "bench/instructions/workloads.h"
#include "bench/sample_tree.h"
#include "library/3dvisual/frame_driver.h"
#include "tools/tests/sample_scene.h"

namespace vrel::bench {
namespace {

std::vector<uint8_t> frame_pixels;
test::FlightFrame flight_frame{};

constexpr int64_t STEPS = 500;  // 25 seconds of flight

Workload step_workload(const char* name, int32_t model) {
  return {name, "step",
          [model] {
            // The unmeasured run and the measured one fly on from here.
            check_flight_steps(model, 2 * STEPS);
            return STEPS;
          },
          [] {
            for (int64_t i = 0; i < STEPS; ++i) run_flight_step();
          }};
}

const WorkloadRegistration flight{
    {"flight_frame", "frame",
     [] {
       sample_theatre();
       flight_frame = test::set_up_flight_frame(frame_pixels);
       return int64_t{1};
     },
     [] { draw_3d_visual(flight_frame.eye); }},
    step_workload("step_realistic", FLIGHT_MODEL_REALISTIC),
    step_workload("step_stable", FLIGHT_MODEL_STABLE),
    step_workload("step_arcade", FLIGHT_MODEL_ARCADE),
    step_workload("step_vector", FLIGHT_MODEL_VECTOR),
};

}  // namespace
}  // namespace vrel::bench
