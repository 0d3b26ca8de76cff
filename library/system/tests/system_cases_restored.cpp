// Every case of this program leaves the system services as a fresh program
// has them, so that the program runs whole in one process too.
#include "library/os/timer.h"
#include "library/system/clock.h"
#include "library/system/exit_list.h"
#include "library/system/input.h"
#include "library/system/keys.h"
#include "library/system/threads.h"
#include "library/testkit/test_support.h"

namespace vrel {
namespace {

void restore_system_services() {
  close_cooperative_threads();
  destroy_key_mappings();
  clear_input_block();
  set_timer_virtual(false);
  restart_clock();
  // What a case left in the exit list runs as at a program's end.
  do_registered_exits();
  reopen_exit_list();
}

const bool system_services_restored = test_support::restore_after_each_case(restore_system_services);

}  // namespace
}  // namespace vrel
