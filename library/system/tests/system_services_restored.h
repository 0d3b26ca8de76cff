// Included by one source of a test program: every case of the program leaves
// the system services as a fresh program has them (no cooperative threads,
// key bindings, input events or ticks, the real timer, an exit list that has
// run what the case left in it), so that the program runs whole in one
// process too.
#pragma once
#include "library/os/timer.h"
#include "library/system/clock.h"
#include "library/system/exit_list.h"
#include "library/system/input.h"
#include "library/system/keys.h"
#include "library/system/threads.h"
#include "library/testkit/test_support.h"

namespace vrel::test_support {

inline void restore_system_services() {
  close_cooperative_threads();
  destroy_key_mappings();
  clear_input_block();
  set_timer_virtual(false);
  restart_clock();
  do_registered_exits();
  reopen_exit_list();
}

inline const bool system_services_restored = restore_after_each_case(restore_system_services);

}  // namespace vrel::test_support
