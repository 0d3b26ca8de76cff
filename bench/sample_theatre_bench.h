// What the whole-engine benchmarks share: the sample data tree built once
// (bench/sample_tree.h) and a frame drawn and counted per iteration.
#pragma once
#include <benchmark/benchmark.h>

#include "library/3dvisual/frame_driver.h"
#include "library/3dvisual/view_core.h"
#include "bench/instruction_counter.h"
#include "bench/sample_tree.h"

namespace vrel::bench {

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
