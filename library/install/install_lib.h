// Installing the engine library, and a record of the start-up steps that
// tests can switch on.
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

}  // namespace vrel
