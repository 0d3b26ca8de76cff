// Installing the engine library, and a record of the steps (start-up,
// flight set-up, the neighbours a frame calls) that tests can switch on.
#pragma once
#include <vector>

namespace vrel {

// Installs the engine library in its fixed order: debug log, read-only data
// path (found by `marker`), thread system (the caller becomes "System"),
// mouse, preferences file "prefs.cfg", joystick, maths tables, toolkit.
void install_lib32(const char* marker);

// While tracing is on, each start-up step appends its name (a literal) to
// the trace; switching it on empties the trace.
void set_startup_tracing(bool on);
void trace_startup_step(const char* name);
const std::vector<const char*>& get_startup_trace();
// Called with each name traced while tracing is on (null: none), so a test
// can act at a chosen step: advance the clock, post a key.
using TraceHook = void (*)(const char* name);
void set_startup_trace_hook(TraceHook hook);

}  // namespace vrel
