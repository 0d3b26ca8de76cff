// One 640 by 480 frame of the flight's standard scene (tools/tests/
// sample_scene.h set_up_flight_frame): the default theatre at the game's
// own detail and scan radius, 150 feet up by the first airfield's pads
// looking across it, its buildings, pads and trees, five tanks casting
// shadows, a column of 100 smoke puffs and the sky, drawn through the
// engine's frame entry as the game's view does. The same frame is the
// "flight_frame" workload of scripts/bench-instructions.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/sample_theatre_bench.h"
#include "library/graphics/screen.h"
#include "tools/tests/sample_scene.h"

namespace vrel {
namespace {

void BM_FlightFrame(benchmark::State& state) {
  bench::sample_theatre();
  std::vector<uint8_t> pixels;
  const test::FlightFrame frame = test::set_up_flight_frame(pixels);
  bench::draw_counted_frames(state, frame.eye);
  test::remove_effects_scene();
  destroy_screen(frame.screen);
}
BENCHMARK(BM_FlightFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vrel
