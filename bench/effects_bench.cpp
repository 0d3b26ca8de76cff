// The effects in a whole 640 by 480 frame of a sample theatre: the frame
// over a town with 100 shadow-casting tanks and a column of 2,000 smoke
// puffs, against the same frame with neither (no tanks, no puffs), counted
// in instructions where the system lets a process count its own. Under
// callgrind:
//   VREL_BENCH_DATA=<a built tree> valgrind --tool=callgrind
//     --toggle-collect='vrel::draw_3d_visual*' vrel-bench
//     --benchmark_filter='BM_EffectsFrame/effects:1$' --benchmark_min_time=0.001
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/sample_theatre_bench.h"
#include "library/3dvisual/frame_driver.h"
#include "library/graphics/screen.h"
#include "tools/tests/sample_scene.h"

namespace vrel {
namespace {

void BM_EffectsFrame(benchmark::State& state) {
  initialise_3d_visual(bench::sample_theatre());
  std::vector<uint8_t> pixels;
  Screen* screen = test::set_up_effects_frame(pixels);
  const Viewpoint eye = test::look_at_busiest_sector(300);
  const bool effects = state.range(0) != 0;
  test::place_effects_scene(eye, effects ? 100 : 0, effects ? 2000 : 0);
  bench::draw_counted_frames(state, eye);
  test::remove_effects_scene();
  destroy_screen(screen);
}
BENCHMARK(BM_EffectsFrame)->ArgName("effects")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vrel
