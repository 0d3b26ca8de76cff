// The fast block, sprite and picture routines beside their plain versions,
// on an 800 by 600 menu-sized screen.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "library/graphics/blocks.h"
#include "library/graphics/picture.h"
#include "library/graphics/screen.h"
#include "library/graphics/sprites.h"

namespace vrel {
namespace {

constexpr int32_t width = 800, height = 600;

Screen* bench_screen() {
  // Both statics outlive the benchmarks, which share this one buffer and screen. The vector is
  // declared first because the screen is built on its data, and it must not be resized afterwards.
  static std::vector<uint8_t> pixels(std::size_t(width) * height);
  static Screen* screen = assign_screen(width, height, 0, pixels.data());
  set_active_screen(screen);
  return screen;
}

void fill_dither(benchmark::State& state) {
  bench_screen();
  // The fill starts one pixel in from the top left corner, and 798 by 598 pixels make the 477,204
  // bytes credited to each iteration.
  for (auto _ : state) fill_block(0x02010201, 1, 1, width - 2, height - 2);
  state.SetBytesProcessed(state.iterations() * (width - 2) * (height - 2));
}
BENCHMARK(fill_dither);

void fill_dither_reference(benchmark::State& state) {
  bench_screen();
  for (auto _ : state) fill_block_reference(0x02010201, 1, 1, width - 2, height - 2);
  state.SetBytesProcessed(state.iterations() * (width - 2) * (height - 2));
}
BENCHMARK(fill_dither_reference);

// A 64 by 64 sprite with a quarter of its pixels transparent in runs.
const Sprite& bench_sprite() {
  static std::vector<uint8_t> pixels = [] {
    std::vector<uint8_t> p(64 * 64);
    // Indices run on across rows, 12 transparent in every 48. As 48 does not divide 64, the gaps
    // shift from row to row: columns 0 to 11 and 48 to 59 in row 0, columns 32 to 43 in row 1.
    for (std::size_t i = 0; i < p.size(); ++i) p[i] = (i / 12) % 4 == 0 ? 0 : uint8_t(i);
    return p;
  }();
  static Sprite sprite{64, 64, 32, 32, pixels.data()};
  return sprite;
}

void sprite_fast(benchmark::State& state) {
  bench_screen();
  for (auto _ : state) draw_sprite(400, 300, &bench_sprite());
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(sprite_fast);

void sprite_reference(benchmark::State& state) {
  bench_screen();
  for (auto _ : state) draw_sprite_reference(400, 300, &bench_sprite(), nullptr);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(sprite_reference);

// Decoding a compressed 640 by 480 picture, as every menu screen does.
void picture_decode(benchmark::State& state) {
  std::vector<uint8_t> source(640 * 480);
  // Stays in a byte, at most 71 + 47 = 118. Column 100 of row 20 gives 100 / 9 + 12900 / 6400 = 11
  // + 2 = 13, so equal pixels come in runs of nine for the run-length encoder.
  for (std::size_t i = 0; i < source.size(); ++i) source[i] = uint8_t((i % 640) / 9 + i / 6400);
  const std::vector<uint8_t> file =
      encode_picture({source.data(), 640, 480, 640, nullptr, PICTURE_BYTERUN1, 0});
  std::vector<uint8_t> out(source.size());
  PictureChunks chunks;
  // Encoding and parsing are done once, untimed; the loop repeats only the body's decoding into
  // the same buffer.
  parse_picture(file.data(), file.size(), &chunks);
  for (auto _ : state)
    benchmark::DoNotOptimize(decode_picture_body(&chunks, out.data(), 640, 480, 640));
  // Counts decoded pixels, 307,200 an iteration, not the compressed size.
  state.SetBytesProcessed(state.iterations() * 640 * 480);
}
BENCHMARK(picture_decode);

}  // namespace
}  // namespace vrel
