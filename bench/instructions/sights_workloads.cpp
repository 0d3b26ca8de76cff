// The sight calculations of a frame (bench/sights_frame.h).
#include "bench/instructions/workloads.h"
#include "bench/sights_frame.h"

namespace vrel::bench {
namespace {

const WorkloadRegistration sights{
    {"sights_frame", "frame",
     [] {
       sights_scene();
       return int64_t{1};
     },
     [] { sights_frame(); }},
};

}  // namespace
}  // namespace vrel::bench
