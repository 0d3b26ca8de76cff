// The whole engine on a sample theatre: one 640 by 480 frame of terrain,
// scenery, the sky dome and a few objects of the library from 500 and from
// 5,000 feet at each terrain detail level, counted in instructions where the
// system lets a process count its own, beside a memset of the same pixels;
// and the theatre load, the height and the line-of-sight queries.
//
// Where the system refuses a process its own counters, count the frame's
// instructions under callgrind: one frame is collected with
//   VREL_BENCH_DATA=<a built tree> valgrind --tool=callgrind
//     --toggle-collect='vrel::draw_3d_visual*' vrel-bench
//     --benchmark_filter='BM_GroundFrame/detail:2/feet:500$' --benchmark_min_time=0.001
#include <benchmark/benchmark.h>
#include <linux/perf_event.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "library/3dvisual/frame_driver.h"
#include "library/3dvisual/line_of_sight.h"
#include "library/3dvisual/visual_3d_hooks.h"
#include "library/3dvisual/terrain.h"
#include "library/graphics/palette.h"
#include "library/graphics/screen.h"
#include "library/maths/matrix.h"
#include "library/maths/trig_tables.h"
#include "tools/data_builder/data_builder.h"
#include "tools/tests/sample_scene.h"
#include "bench/sample_theatre_bench.h"

namespace {

using namespace vrel;
using namespace vrel::bench;

constexpr int WIDTH = 640, HEIGHT = 480;

double seconds_per_memset(uint8_t* pixels) {
  static const double seconds = [pixels] {
    constexpr int rounds = 400;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < rounds; ++i) {
      std::memset(pixels, i, WIDTH * HEIGHT);
      benchmark::ClobberMemory();
    }
    const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
    return spent.count() / rounds;
  }();
  return seconds;
}

void BM_GroundFrame(benchmark::State& state) {
  initialise_3d_visual(sample_theatre());
  std::vector<uint8_t> pixels(WIDTH * HEIGHT);
  Screen* screen = assign_screen(WIDTH, HEIGHT, 0, pixels.data());
  set_active_screen(screen);
  set_3d_viewport(0, 0, WIDTH, HEIGHT);
  VisualConfig config = default_visual_config;
  config.scan_radius = 7;  // the game's own
  config.terrain_detail = static_cast<int32_t>(state.range(0));
  config.object_detail = OBJECT_DETAIL_TEXTURES | OBJECT_DETAIL_GOURAUD;
  set_3d_visual_configuration(config);
  const int32_t feet = static_cast<int32_t>(state.range(1));
  // Over the theatre's middle, heading north-east, looking a little down.
  Viewpoint eye{0x7800000, 0x7400000, 0, {}};
  eye.z = get_terrain_elevation(eye.x, eye.y) + feet * 256;
  get_transformation_matrix(45 * ANGLE_DEGREE, static_cast<BinaryAngle>(-(feet > 1000 ? 12 : 4) * int32_t(ANGLE_DEGREE)),
                            0, eye.matrix);
  test::place_standing_objects(eye);
  shoe_horn_user_routine_into_3d_visual(test::queue_standing_objects);
  draw_counted_frames(state, eye);
  state.counters["memset_us"] = seconds_per_memset(pixels.data()) * 1e6;
  state.counters["pixels"] = WIDTH * HEIGHT;
  shoe_horn_user_routine_into_3d_visual(nullptr);
  test::remove_standing_objects();
  destroy_screen(screen);
}
BENCHMARK(BM_GroundFrame)
    ->ArgsProduct({{0, 1, 2}, {500, 5000}})
    ->ArgNames({"detail", "feet"})
    ->Unit(benchmark::kMicrosecond);

void BM_TheatreLoad(benchmark::State& state) {
  VisualInitialisation* init = sample_theatre();
  for (auto _ : state) initialise_3d_visual(init);
}
BENCHMARK(BM_TheatreLoad)->Unit(benchmark::kMillisecond);

void BM_TerrainElevation(benchmark::State& state) {
  initialise_3d_visual(sample_theatre());
  uint32_t seed = 1;
  int64_t sum = 0;
  for (auto _ : state) {
    seed = seed * 1103515245u + 12345u;
    sum += get_terrain_elevation(static_cast<int32_t>(seed >> 4), static_cast<int32_t>((seed * 69069u) >> 4));
  }
  benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_TerrainElevation);

void BM_LineOfSight(benchmark::State& state) {
  initialise_3d_visual(sample_theatre());
  uint32_t seed = 7;
  int32_t clear = 0;
  for (auto _ : state) {
    seed = seed * 1103515245u + 12345u;
    const Vector3 from{static_cast<int32_t>(seed >> 4), static_cast<int32_t>((seed * 69069u) >> 4), 400 * 256};
    const Vector3 to{from.x + 0x400000, from.y - 0x300000, 200 * 256};
    clear += terrain_weighted_los_clear({from.x, from.y, get_terrain_elevation(from.x, from.y) + from.z}, to, 3);
  }
  benchmark::DoNotOptimize(clear);
}
BENCHMARK(BM_LineOfSight);

}  // namespace
