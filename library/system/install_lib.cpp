/*
 * Brings the engine library up in one fixed sequence and can record the steps taken. install_lib32
 * names each step just before running it, so the trace shows steps begun rather than finished, and
 * a hook acts ahead of the step it is told about. The switch, list and hook are plain statics
 * without a lock.
 */
#include "library/system/install_lib.h"

#include "library/config/preferences.h"
#include "library/debug/debug_log.h"
#include "library/maths/maths.h"
#include "library/system/files.h"
#include "library/system/joystick.h"
#include "library/system/mouse.h"
#include "library/system/threads.h"
#include "library/ui/ui_object.h"

namespace vrel {

namespace {
bool startup_tracing = false;
// Holds the pointers, not copies, so a name must outlive the trace.
std::vector<const char*> startup_trace;
TraceHook trace_hook = nullptr;
}  // namespace

void set_startup_tracing(bool on) {
  startup_tracing = on;
  // Switching off keeps the list, so it can still be read afterwards.
  if (on) startup_trace.clear();
}

void trace_startup_step(const char* name) {
  if (!startup_tracing) return;
  startup_trace.push_back(name);
  if (trace_hook) trace_hook(name);
}

void set_startup_trace_hook(TraceHook hook) { trace_hook = hook; }

const std::vector<const char*>& get_startup_trace() { return startup_trace; }

void install_lib32(const char* marker) {
  trace_startup_step("install_debug_log");
  install_debug_log();
  trace_startup_step("find_read_only_path");
  find_read_only_path(marker);
  trace_startup_step("create_system_thread");
  create_system_thread();
  trace_startup_step("install_mouse");
  install_mouse();
  trace_startup_step("set_preferences_filename");
  set_preferences_filename("prefs.cfg");
  trace_startup_step("install_joystick");
  install_joystick();
  trace_startup_step("initialise_maths_library");
  initialise_maths_library();
  trace_startup_step("install_object_manager");
  install_object_manager();
}

}  // namespace vrel
