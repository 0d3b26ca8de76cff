// A full redraw of the planning map's three layers
// (bench/planning_map_bench.cpp), per redraw.
#include "bench/instructions/workloads.h"
#include "bench/planning_map.h"

namespace vrel::bench {
namespace {

const WorkloadRegistration planning_map{
    {"planning_map_redraw", "redraw",
     [] {
       prepare_planning_map();
       redraw_planning_map();
       return int64_t{1};
     },
     [] { redraw_planning_map(); }},
};

}  // namespace
}  // namespace vrel::bench
