// Mixing one second of output from 16 looping buffers, each at its own rate
// and form (effects at 11025 and 22050 Hz, the music stream in stereo, a few
// 16-bit ones), beside the floor any output pays: a plain copy of one second
// of 16-bit stereo samples. The mix reports its time as a multiple of that
// copy. And the mix of silence, while nothing plays.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "library/os/audio.h"

namespace {

constexpr int32_t OUTPUT_RATE = vrel::DEFAULT_AUDIO_OUTPUT_RATE;
constexpr std::size_t SECOND_BYTES = std::size_t{OUTPUT_RATE} * 2 * sizeof(int16_t);

std::vector<uint8_t> copy_source(SECOND_BYTES, 0x5A);
std::vector<uint8_t> copy_target(SECOND_BYTES);

void copy_second() {
  std::memcpy(copy_target.data(), copy_source.data(), SECOND_BYTES);
  benchmark::ClobberMemory();
}

// Seconds per plain copy of one second of output, measured once.
double seconds_per_copy() {
  static const double seconds = [] {
    constexpr int rounds = 2000;
    for (int i = 0; i < 50; ++i) copy_second();
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < rounds; ++i) copy_second();
    const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
    return spent.count() / rounds;
  }();
  return seconds;
}

struct Channel {
  int32_t rate, channels, bits;
};
constexpr Channel CHANNELS[16] = {
    {11025, 1, 8},  {11025, 1, 8},  {11025, 1, 8},  {11025, 1, 8},  {11025, 1, 8}, {11025, 1, 8},
    {22050, 1, 8},  {22050, 1, 8},  {22050, 1, 8},  {22050, 1, 8},  {22050, 1, 8}, {44100, 1, 8},
    {22000, 2, 8},  {16000, 1, 16}, {32000, 2, 16}, {48000, 1, 16},
};

bool start_mixer() {
  vrel::use_audio_device(vrel::AUDIO_DEVICE_MANUAL, OUTPUT_RATE);
  if (!vrel::start_audio_system() || !vrel::open_audio_device()) return false;
  uint32_t noise = 12345;
  for (int i = 0; i < 16; ++i) {
    const Channel& c = CHANNELS[i];
    // A little under a second each, so that every buffer wraps.
    const int32_t bytes = c.rate * c.channels * c.bits / 8 * 9 / 10;
    vrel::AudioBuffer* buffer = vrel::create_audio_buffer(bytes, c.rate, c.channels, c.bits);
    if (!buffer) return false;
    uint8_t* data = vrel::lock_audio_buffer(buffer, 0, bytes);
    for (int32_t b = 0; b < bytes; ++b) {
      noise = noise * 1103515245u + 12345u;
      data[b] = static_cast<uint8_t>(noise >> 16);
    }
    vrel::set_audio_buffer_volume(buffer, -150 * i);
    vrel::set_audio_buffer_pan(buffer, (i - 8) * 1000);
    vrel::play_audio_buffer(buffer, true);
  }
  return true;
}

void BM_MixSixteenChannels(benchmark::State& state) {
  if (!start_mixer()) {
    state.SkipWithError("no mixer");
    return;
  }
  std::vector<int16_t> out(2 * static_cast<std::size_t>(OUTPUT_RATE));
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    vrel::mix_audio_frames(out.data(), OUTPUT_RATE);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
  const double per_second = spent.count() / static_cast<double>(state.iterations());
  state.counters["x_memcpy"] = per_second / seconds_per_copy();
  state.counters["realtime_x"] = 1.0 / per_second;
  vrel::stop_audio_system();
}
BENCHMARK(BM_MixSixteenChannels)->Unit(benchmark::kMicrosecond);

// What the idle program pays: one device callback's worth (1024 frames)
// with nothing playing.
void BM_MixSilence(benchmark::State& state) {
  vrel::use_audio_device(vrel::AUDIO_DEVICE_MANUAL, OUTPUT_RATE);
  if (!vrel::start_audio_system() || !vrel::open_audio_device()) {
    state.SkipWithError("no mixer");
    return;
  }
  std::vector<int16_t> out(2 * 1024);
  for (auto _ : state) {
    vrel::mix_audio_frames(out.data(), 1024);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  vrel::stop_audio_system();
}
BENCHMARK(BM_MixSilence)->Unit(benchmark::kNanosecond);

void BM_CopyOneSecondOfOutput(benchmark::State& state) {
  for (auto _ : state) copy_second();
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(SECOND_BYTES));
}
BENCHMARK(BM_CopyOneSecondOfOutput)->Unit(benchmark::kMicrosecond);

}  // namespace
