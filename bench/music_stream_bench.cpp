// Streaming one minute of title music through the 512 KB ring, the reader
// refilling it after every tenth of a second of output, with 8 effects
// looping beside it: the mixing and the reading together, in CPU time, as a
// share of the minute they play for.
#include <benchmark/benchmark.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "library/os/audio.h"
#include "library/os/window_requests.h"
#include "library/sound/sound.h"
#include "library/system/files.h"
#include "source/menus/front_end.h"
#include "source/sound/music.h"
#include "source/sound/sound_effects.h"

namespace {

constexpr int32_t OUTPUT_RATE = vrel::DEFAULT_AUDIO_OUTPUT_RATE;
constexpr int32_t STEP_FRAMES = OUTPUT_RATE / 10;
constexpr int32_t MINUTE_STEPS = 600;

double process_seconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// A scratch directory holding a minute of stereo music and eight effects.
bool make_stream_and_effects() {
  char directory[] = "/tmp/vrel_music_bench_XXXXXX";
  if (!mkdtemp(directory) || chdir(directory) != 0) return false;
  const std::string sound = std::string(directory) + "/sound";
  if (mkdir(sound.c_str(), 0700) != 0) return false;
  std::vector<uint8_t> bytes(2 * 22000 * 70);
  uint32_t noise = 99;
  for (auto& b : bytes) b = static_cast<uint8_t>((noise = noise * 1103515245u + 12345u) >> 16);
  if (!vrel::write_file_atomically((sound + "/theme.raw").c_str(), bytes.data(), bytes.size())) return false;
  for (int32_t row : {0, 12, 13, 444, 445, 446, 447, 1}) {
    std::vector<uint8_t> sample(20000 + 1000 * row % 7000, 0x90);
    const std::string name = std::string(vrel::effect[row].file_name).substr(6);
    if (!vrel::write_file_atomically((sound + "/" + name).c_str(), sample.data(), sample.size())) return false;
  }
  return true;
}

void BM_StreamAMinuteOfMusicWithEightEffects(benchmark::State& state) {
  vrel::stop_audio_system();
  vrel::use_audio_device(vrel::AUDIO_DEVICE_MANUAL, OUTPUT_RATE);
  vrel::install_sound_requests();
  int32_t started = 0;
  vrel::send_window_request(vrel::WindowRequest::START_SOUND, reinterpret_cast<intptr_t>(&started));
  if (!started || !make_stream_and_effects()) {
    state.SkipWithError("no sound or no scratch directory");
    return;
  }
  vrel::sound_effects_enabled = vrel::sound_music_enabled = 1;
  vrel::sound_music_volume = 63;
  vrel::initialise_sound_data();
  for (int32_t row : {0, 12, 13, 444, 445, 446, 447, 1}) {
    vrel::SoundEffectEntry& e = vrel::effect[row];
    e.loop = 1;  // all eight keep sounding for the whole minute
    vrel::play_sound_effect(row, 0, 40, 0x8000);
  }
  std::vector<int16_t> out(2 * static_cast<std::size_t>(STEP_FRAMES));
  double cpu = 0;
  for (auto _ : state) {
    vrel::start_music();
    const double before = process_seconds();
    for (int32_t step = 0; step < MINUTE_STEPS; ++step) {
      vrel::mix_audio_frames(out.data(), STEP_FRAMES);
      vrel::music_reader_pass();
      benchmark::DoNotOptimize(out.data());
    }
    cpu += process_seconds() - before;
    if (!vrel::music_state.music) state.SkipWithError("the stream stopped");
    vrel::terminate_music();
  }
  // CPU seconds spent per second of music played.
  state.counters["cpu_share_of_real_time"] = cpu / (60.0 * static_cast<double>(state.iterations()));
  vrel::reset_music_state();
  vrel::stop_game_sounds();
  vrel::deinitialise_sound_data();
  vrel::send_window_request(vrel::WindowRequest::RELEASE_SOUND, 0);
}
BENCHMARK(BM_StreamAMinuteOfMusicWithEightEffects)->Unit(benchmark::kMillisecond);

}  // namespace
