// The pilot's cockpit in one frame: its panels alone, and with every
// instrument drawn into the picture first (bench/cockpit_bench.cpp).
#include "bench/cockpit_state.h"
#include "bench/instructions/workloads.h"
#include "bench/sample_tree.h"
#include "source/avionics/views.h"

namespace vrel::bench {
namespace {

int64_t prepare_cockpit() {
  sample_theatre();
  set_up_cockpit_frame();
  view_mode = VIEW_PILOT;
  set_pilots_view_mode_position(0, 0);
  draw_avionics_displays();  // the map's and the pictures' first touch unmeasured
  draw_cockpit();
  return 1;
}

const WorkloadRegistration cockpit{
    {"cockpit_panels", "frame", prepare_cockpit, [] { draw_cockpit(); }},
    {"cockpit_instruments", "frame", prepare_cockpit,
     [] {
       draw_avionics_displays();
       draw_cockpit();
     },
     "cockpit_panels"},
};

}  // namespace
}  // namespace vrel::bench
