// The program's start-up on the sample tree up to its main menu, the intro
// left out: each iteration is a fresh child process (the start-up runs once
// a process), which times its own steps and hands the time back.
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/sample_tree.h"
#include "library/graphics/display.h"
#include "library/os/timer.h"
#include "library/os/window_requests.h"
#include "source/application_main.h"

namespace vrel {
namespace {

// In the child: the whole start-up but the intro, on the virtual clock, the
// display under SDL's dummy driver; -1 when it could not open.
double time_start_up() {
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  unsetenv("VUDUZA");
  set_timer_virtual(true);
  install_display_requests();
  int32_t display = 0;
  send_window_request(WindowRequest::START_DISPLAY, reinterpret_cast<intptr_t>(&display));
  if (!display) return -1;
  std::vector<char*> argv{const_cast<char*>("vrel"), nullptr};
  const auto start = std::chrono::steady_clock::now();
  for (const ApplicationStartUpStep& step : start_up_steps())
    if (std::string(step.name) != "intro_sequence") step.routine(StartUpArguments{1, argv.data()});
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_StartUpToTheMainMenu(benchmark::State& state) {
  bench::sample_theatre();
  // A pilot who has flown before: the start-up ends on the main menu.
  if (FILE* prefs = std::fopen("prefs.cfg", "w")) {
    std::fputs("Quick Start Game Runs=1\n", prefs);
    std::fclose(prefs);
  }
  for (auto _ : state) {
    int pipe_ends[2];
    if (pipe(pipe_ends) != 0) std::abort();
    const pid_t child = fork();
    if (child == 0) {
      close(pipe_ends[0]);
      const double seconds = time_start_up();
      if (write(pipe_ends[1], &seconds, sizeof seconds) != sizeof seconds) _exit(2);
      _exit(0);
    }
    close(pipe_ends[1]);
    double seconds = -1;
    if (read(pipe_ends[0], &seconds, sizeof seconds) != sizeof seconds) seconds = -1;
    close(pipe_ends[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (seconds < 0) {
      state.SkipWithError("the start-up did not reach the main menu");
      break;
    }
    state.SetIterationTime(seconds);
  }
}
BENCHMARK(BM_StartUpToTheMainMenu)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
}  // namespace vrel
