// The toolkit's redraw: a whole 640 by 480 menu screen of 200 objects
// repainted, beside a plain copy of the same bytes, and the repaint queue
// taking 1000 overlapping rectangles.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "library/graphics/display.h"
#include "library/ui/ui_object.h"
#include "library/ui/ui_repaint.h"

namespace {

using namespace vrel;

constexpr int WIDTH = 640, HEIGHT = 480;

std::vector<uint8_t> copy_source(WIDTH * HEIGHT, 0x12);
std::vector<uint8_t> copy_target(WIDTH * HEIGHT);

void copy_screen() {
  std::memcpy(copy_target.data(), copy_source.data(), copy_source.size());
  // Makes the compiler assume the copied bytes are read afterwards; without it the copy could be
  // dropped as dead work.
  benchmark::ClobberMemory();
}

double seconds_per_copy() {
  // The static initialiser measures once per process, and later calls return the stored mean.
  // Fifty copies run before the clock starts, so page faults and cold caches stay out of the
  // average.
  static const double seconds = [] {
    constexpr int rounds = 2000;
    for (int i = 0; i < 50; ++i) copy_screen();
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < rounds; ++i) copy_screen();
    const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
    return spent.count() / rounds;
  }();
  return seconds;
}

void use_640_by_480() {
  video_screen_width = WIDTH;
  video_screen_height = HEIGHT;
  video_screen_x_min = video_screen_y_min = 0;
  // The maxima are inclusive, hence 639 and 479.
  video_screen_x_max = WIDTH - 1;
  video_screen_y_max = HEIGHT - 1;
}

// A root, 9 overlapping windows and their contents: 200 objects in all.
void build_menu_screen() {
  // The benchmark library may call a benchmark function several times, so a screen that already
  // stands is reused.
  if (root_object) return;
  use_640_by_480();
  create_menu_screen();
  UiObject* root = create_object(UI_AREA, nullptr, "Root", TAG_POSITION, 0, 0, WIDTH - 1,
                                 HEIGHT - 1, TAG_COLOUR, 0x30303030, 0);
  int objects = 1;
  for (int w = 0; w < 9; ++w) {
    // Each window is 240 by 180 but only 45 right of and 33 below the one before, so neighbours
    // overlap. The last, w = 8, spans 380, 274 to 619, 453 and stays on the screen.
    const int32_t x = 20 + w * 45, y = 10 + w * 33;
    UiObject* window = create_object(UI_BOX, root, "Window", TAG_POSITION, x, y, x + 239,
                                     y + 179, 0);
    ++objects;
    for (int c = 0; c < 21 && objects < 200; ++c, ++objects) {
      // Three columns and seven rows: c = 20 gives 160, 154 to 233, 175, within a window's extent.
      const int32_t cx = 4 + (c % 3) * 78, cy = 4 + (c / 3) * 25;
      create_object(c % 2 ? UI_BOX : UI_AREA, window, "Part", TAG_POSITION, cx, cy, cx + 73,
                    cy + 21, TAG_ON, c % 4 == 0, TAG_COLOUR, 0x40404040 + c * 0x01010101, 0);
    }
  }
  // Drops whatever building the screen queued, so the first timed pass starts with its own
  // rectangle alone.
  clear_repaint_queue();
}

void BM_RepaintWholeMenuScreen(benchmark::State& state) {
  build_menu_screen();
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    repaint_area(0, 0, WIDTH - 1, HEIGHT - 1, 1);
    while (repaint_head) update_screen();
    benchmark::ClobberMemory();
  }
  const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
  state.counters["objects"] = object_count;
  // Mean seconds per repaint over seconds per copy: 300 microseconds against 20 would give 15. The
  // elapsed time is already fixed above, so the copy measurement cannot leak into it.
  state.counters["x_memcpy"] =
      spent.count() / static_cast<double>(state.iterations()) / seconds_per_copy();
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * WIDTH * HEIGHT);
}
BENCHMARK(BM_RepaintWholeMenuScreen)->Unit(benchmark::kMicrosecond);

void BM_CopyMenuScreenBytes(benchmark::State& state) {
  for (auto _ : state) copy_screen();
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * WIDTH * HEIGHT);
}
BENCHMARK(BM_CopyMenuScreenBytes)->Unit(benchmark::kMicrosecond);

void BM_QueueThousandOverlappingRectangles(benchmark::State& state) {
  use_640_by_480();
  std::vector<int32_t> corners;
  uint32_t seed = 1;
  for (int i = 0; i < 1000; ++i) {
    // The fixed seed and wrapping unsigned arithmetic give the same rectangles every run. The
    // first is 38, 74 to 117, 153; the moduli keep every far corner within 638, 478.
    seed = seed * 1103515245u + 12345u;
    corners.push_back(static_cast<int32_t>((seed >> 16) % 560));
    corners.push_back(static_cast<int32_t>((seed >> 4) % 400));
  }
  for (auto _ : state) {
    for (int i = 0; i < 1000; ++i) {
      const int32_t x = corners[i * 2], y = corners[i * 2 + 1];
      repaint_area(x, y, x + 79, y + 79, 0);
    }
    benchmark::DoNotOptimize(repaint_count);
    state.PauseTiming();
    // Emptied with the clock stopped, so each iteration fills an empty queue and pays only for the
    // queuing.
    clear_repaint_queue();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 1000);
}
BENCHMARK(BM_QueueThousandOverlappingRectangles)->Unit(benchmark::kMicrosecond);

}  // namespace
