// What the whole-engine benchmarks share: the sample data tree built once
// (or named by VREL_BENCH_DATA) with its first theatre.
#pragma once
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "library/3dvisual/frame_driver.h"
#include "library/3dvisual/view_core.h"
#include "library/graphics/palette.h"
#include "library/maths/trig_tables.h"
#include "bench/instruction_counter.h"
#include "tools/data_builder/data_builder.h"

namespace vrel::bench {

// The sample tree, built once into a scratch directory that is the current one.
inline VisualInitialisation* sample_theatre() {
  static VisualInitialisation init = [] {
    // VREL_BENCH_DATA names a tree built already (for runs under a profiler).
    if (const char* given = std::getenv("VREL_BENCH_DATA")) {
      std::filesystem::current_path(given);
    } else {
      const std::string dir = std::filesystem::temp_directory_path() / ("vrel_ground_bench_" + std::to_string(getpid()));
      if (data_builder::build_data_tree(dir) < 0) std::abort();
      std::filesystem::current_path(dir);
      std::atexit([] { std::filesystem::remove_all(std::filesystem::current_path()); });
    }
    compute_trig_tables();
    initialise_palette();
    initialise_colour_intensity();
    initialise_solid_colours();
    VisualInitialisation v{3, "3DDATA\\", "vurav.wz\\", nullptr};
    return v;
  }();
  return &init;
}

// Draws the frame from `eye` for every iteration, counting its instructions.
inline void draw_counted_frames(benchmark::State& state, const Viewpoint& eye) {
  InstructionCounter counter;
  long long instructions = 0;
  int64_t frames = 0;
  for (auto _ : state) {
    counter.start();
    draw_3d_visual(eye);
    const long long counted = counter.stop();
    if (counted >= 0) instructions += counted;
    benchmark::ClobberMemory();
    ++frames;
  }
  if (counter.fd >= 0) state.counters["instructions"] = benchmark::Counter(double(instructions) / double(frames));
}

}  // namespace vrel::bench
