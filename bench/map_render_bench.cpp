// The 2D map of a whole made-up theatre at 640 by 480, with and without
// contour lines, and with the planning map's yield-free flags.
#include <benchmark/benchmark.h>

#include "library/2dvisual/visual_2d.h"
#include "library/3dvisual/map_render.h"
#include "library/3dvisual/tests/map_theatre_fixture.h"
#include "library/graphics/palette.h"
#include "library/graphics/screen.h"
#include "library/maths/trig_tables.h"

namespace vrel {
namespace {

void draw_whole_theatre(benchmark::State& state, int32_t flags) {
  compute_trig_tables();
  initialise_solid_colours();
  test_support::MapTheatre theatre;
  Screen* screen = create_screen(640, 480);
  set_active_screen(screen);
  // The theatre's height fills the 480 rows; its sides show background.
  const int32_t half_height = (1 << 27) + (1 << 22), half_width = half_height / 3 * 4;
  set_2d_viewport_and_window(0, 0, 640, 480, (1 << 27) - half_width, (1 << 27) - half_height,
                             (1 << 27) + half_width, (1 << 27) + half_height);
  set_2d_rotation(0);
  const MapConfig config{250, flags};
  set_map_configuration(&config);
  for (auto _ : state) {
    draw_map();
    benchmark::DoNotOptimize(screen_line_start[240][320]);
  }
  destroy_screen(screen);
}

void BM_MapWholeTheatreWithContours(benchmark::State& state) {
  draw_whole_theatre(state, MAP_DRAW_TERRAIN | MAP_DRAW_CONTOURS | MAP_DRAW_OBJECT_OUTLINES);
}
void BM_MapWholeTheatreTerrainOnly(benchmark::State& state) {
  draw_whole_theatre(state, MAP_DRAW_TERRAIN);
}
BENCHMARK(BM_MapWholeTheatreWithContours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MapWholeTheatreTerrainOnly)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vrel
