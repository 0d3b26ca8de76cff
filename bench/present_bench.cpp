// Presenting one 640 by 480 frame (a fresh palette, the 8-bit to 32-bit
// conversion, the texture upload and the scaled copy) beside the floor any
// presentation pays: a plain copy of a 32-bit frame of the same size. The
// present benchmark reports its time as a multiple of that copy.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "library/os/display_device.h"

namespace {

constexpr int WIDTH = 640, HEIGHT = 480;
constexpr std::size_t FRAME_BYTES = std::size_t{WIDTH} * HEIGHT * sizeof(uint32_t);

std::vector<uint32_t> copy_source(WIDTH * HEIGHT, 0x12345678u);
std::vector<uint32_t> copy_target(WIDTH * HEIGHT);

void copy_frame() {
  std::memcpy(copy_target.data(), copy_source.data(), FRAME_BYTES);
  benchmark::ClobberMemory();
}

// Seconds per plain frame copy, measured once.
double seconds_per_copy() {
  static const double seconds = [] {
    constexpr int rounds = 400;
    for (int i = 0; i < 20; ++i) copy_frame();
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < rounds; ++i) copy_frame();
    const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
    return spent.count() / rounds;
  }();
  return seconds;
}

bool fill_surface(vrel::DisplaySurface surface) {
  uint8_t* pixels = nullptr;
  int32_t pitch = 0;
  if (vrel::lock_display_surface(surface, &pixels, &pitch) != vrel::DISPLAY_OK) return false;
  for (int y = 0; y < HEIGHT; ++y)
    for (int x = 0; x < WIDTH; ++x) pixels[y * pitch + x] = static_cast<uint8_t>(x * 3 + y);
  vrel::unlock_display_surface(surface);
  return true;
}

// With a back buffer, both surfaces hold the same picture.
bool open_bench_display(bool back_buffer = false) {
  // The offscreen driver draws as a window would; the dummy one is not drawn.
  if (!SDL_WasInit(SDL_INIT_VIDEO)) setenv("SDL_VIDEODRIVER", "offscreen", 1);
  if (!vrel::open_display() || !vrel::set_display_mode(WIDTH, HEIGHT, back_buffer)) return false;
  uint8_t palette[768];
  for (int i = 0; i < 768; ++i) palette[i] = static_cast<uint8_t>(i * 7);
  vrel::create_display_palette(palette);
  return fill_surface(vrel::DISPLAY_PRIMARY) && (!back_buffer || fill_surface(vrel::DISPLAY_BACK));
}

void BM_PresentFrame(benchmark::State& state) {
  if (!open_bench_display()) {
    state.SkipWithError("no display");
    return;
  }
  uint8_t entry[3] = {0, 0, 0};
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    // A fade changes the palette every frame: the conversion table is rebuilt.
    ++entry[0];
    vrel::set_display_palette(1, 1, entry);
    vrel::present_display();
  }
  const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
  const double per_frame = spent.count() / static_cast<double>(state.iterations());
  state.counters["x_memcpy"] = per_frame / seconds_per_copy();
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * WIDTH * HEIGHT);
  vrel::close_display();
}
BENCHMARK(BM_PresentFrame)->Unit(benchmark::kMicrosecond);

// The wait pointer's frame: a 32 by 32 block differs between the two
// surfaces and the rest stands, so each flip finds only the block changed.
void BM_PresentSmallChange(benchmark::State& state) {
  if (!open_bench_display(true)) {
    state.SkipWithError("no display");
    return;
  }
  uint8_t* pixels = nullptr;
  int32_t pitch = 0;
  if (vrel::lock_display_surface(vrel::DISPLAY_BACK, &pixels, &pitch) != vrel::DISPLAY_OK) {
    state.SkipWithError("no back buffer");
    return;
  }
  for (int y = 200; y < 232; ++y) std::memset(pixels + y * pitch + 300, 250, 32);
  vrel::unlock_display_surface(vrel::DISPLAY_BACK);
  vrel::present_display();
  for (auto _ : state) vrel::flip_display();
  vrel::close_display();
}
BENCHMARK(BM_PresentSmallChange)->Unit(benchmark::kMicrosecond);

void BM_CopyFrame32(benchmark::State& state) {
  for (auto _ : state) copy_frame();
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * FRAME_BYTES);
}
BENCHMARK(BM_CopyFrame32)->Unit(benchmark::kMicrosecond);

}  // namespace
