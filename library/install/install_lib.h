// Installing the engine library, and a record of the steps (start-up,
// flight set-up, the neighbours a frame calls) that tests can switch on.
#pragma once
#include <span>
#include <vector>

namespace vrel {

// Installs the engine library in its fixed order, the steps of
// install_steps(): debug log, read-only data path (found by `marker`),
// thread system (the caller becomes "System"), mouse, preferences file
// "prefs.cfg", joystick, maths tables, toolkit.
void install_lib32(const char* marker);

// A start-up step: the name it is traced by, and what it does.
template <typename Argument>
struct StartUpStep {
  const char* name;
  void (*routine)(const Argument& argument);
};
using InstallStep = StartUpStep<const char*>;  // the marker file's name
std::span<const InstallStep> install_steps();

// Runs the steps in order, tracing each name first.
template <typename Argument>
void run_start_up_steps(std::span<const StartUpStep<Argument>> steps, const Argument& argument);

// While tracing is on, each start-up step appends its name (a literal) to
// the trace; switching it on empties the trace.
void set_startup_tracing(bool on);
void trace_startup_step(const char* name);
const std::vector<const char*>& get_startup_trace();
// Called with each name traced while tracing is on (null: none), so a test
// can act at a chosen step: advance the clock, post a key.
using TraceHook = void (*)(const char* name);
void set_startup_trace_hook(TraceHook hook);

template <typename Argument>
void run_start_up_steps(std::span<const StartUpStep<Argument>> steps, const Argument& argument) {
  for (const StartUpStep<Argument>& step : steps) {
    trace_startup_step(step.name);
    step.routine(argument);
  }
}

}  // namespace vrel
