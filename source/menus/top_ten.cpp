#include "source/menus/top_ten.h"

#include "library/install/install_lib.h"

namespace vrel {

int32_t quick_start_score = 0;

void initialise_quick_start_score() {
  trace_startup_step("initialise_quick_start_score");
  quick_start_score = 0;
}

// The table and its screen come with the front end.
void record_quick_start_score(int32_t) { trace_startup_step("record_quick_start_score"); }
void do_top_ten() { trace_startup_step("do_top_ten"); }

}  // namespace vrel
