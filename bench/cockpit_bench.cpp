// The cockpit's share of a frame: the pilot's visible panels copied over a
// 640 by 480 scene, looking ahead and turned so that the window straddles
// two faces, and the gunner's ahead; then the same with every instrument
// drawn first.
#include <benchmark/benchmark.h>

#include "bench/cockpit_state.h"
#include "bench/sample_tree.h"
#include "source/avionics/instruments.h"
#include "library/graphics/screen.h"
#include "source/avionics/cockpits.h"
#include "source/avionics/views.h"

namespace vrel {
namespace {

void BM_DrawCockpit(benchmark::State& state) {
  bench::sample_theatre();
  initialise_cockpits();
  Screen* screen = create_screen(640, 480);
  set_active_screen(screen);
  view_mode = static_cast<int32_t>(state.range(0));
  const auto heading = static_cast<BinaryAngle>(state.range(1));
  set_pilots_view_mode_position(heading, 0);
  set_gunners_view_mode_position(heading, 0);
  for (auto _ : state) {
    draw_cockpit();
    benchmark::ClobberMemory();
  }
  destroy_screen(screen);
  deinitialise_cockpits();
}
BENCHMARK(BM_DrawCockpit)
    ->Args({VIEW_PILOT, 0})
    ->Args({VIEW_PILOT, 0x28000000})
    ->Args({VIEW_CO_PILOT, 0})
    ->Unit(benchmark::kMicrosecond);

void BM_DrawCockpitWithInstruments(benchmark::State& state) {
  bench::sample_theatre();
  Screen* screen = bench::set_up_cockpit_frame();
  view_mode = static_cast<int32_t>(state.range(0));
  set_pilots_view_mode_position(0, 0);
  set_gunners_view_mode_position(0, 0);
  for (auto _ : state) {
    draw_avionics_displays();
    draw_cockpit();
    benchmark::ClobberMemory();
  }
  destroy_screen(screen);
  deinitialise_cockpits();
  model_vp = nullptr;
}
BENCHMARK(BM_DrawCockpitWithInstruments)
    ->Arg(VIEW_PILOT)
    ->Arg(VIEW_CO_PILOT)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vrel
