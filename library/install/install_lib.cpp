/*
 * Holds the table of start-up steps, the call that runs them, and an optional trace of step names.
 * Tracing is off at first; once on, a traced name is stored and then passed to the hook, if one is
 * set.
 */
#include "library/install/install_lib.h"

#include "library/config/preferences.h"
#include "library/debug/debug_log.h"
#include "library/graphics/mouse.h"
#include "library/maths/maths.h"
#include "library/system/files.h"
#include "library/system/joystick.h"
#include "library/system/threads.h"
#include "library/ui/ui_object.h"

namespace vrel {

namespace {
bool startup_tracing = false;
// Stores the pointers, not the text, so a traced name must outlive the trace; string literals do.
std::vector<const char*> startup_trace;
TraceHook trace_hook = nullptr;
}  // namespace

void set_startup_tracing(bool on) {
  startup_tracing = on;
  // Turning tracing off keeps the names, so they can still be read afterwards.
  if (on) startup_trace.clear();
}

void trace_startup_step(const char* name) {
  if (!startup_tracing) return;
  // Stored before the hook runs, so a hook that reads the trace finds its own step last.
  startup_trace.push_back(name);
  if (trace_hook) trace_hook(name);
}

void set_startup_trace_hook(TraceHook hook) { trace_hook = hook; }

const std::vector<const char*>& get_startup_trace() { return startup_trace; }

namespace {
using Marker = const char*;
// Only find_read_only_path uses the marker; the other entries accept it so that they share one
// signature.
constexpr InstallStep install_step_table[] = {
    {"install_debug_log", [](const Marker&) { install_debug_log(); }},
    {"find_read_only_path", [](const Marker& marker) { find_read_only_path(marker); }},
    {"create_system_thread", [](const Marker&) { create_system_thread(); }},
    {"install_mouse", [](const Marker&) { install_mouse(); }},
    {"set_preferences_filename", [](const Marker&) { set_preferences_filename("prefs.cfg"); }},
    {"install_joystick", [](const Marker&) { install_joystick(); }},
    {"initialise_maths_library", [](const Marker&) { initialise_maths_library(); }},
    {"install_object_manager", [](const Marker&) { install_object_manager(); }},
};
}  // namespace

std::span<const InstallStep> install_steps() { return install_step_table; }

void install_lib32(const char* marker) { run_start_up_steps(install_steps(), marker); }

}  // namespace vrel
