// The computer gunner's scan of 400 drones and 200 ground objects with no
// target held (bench/gunner_scene.h), and its frame once it holds one.
#include "bench/gunner_scene.h"
#include "bench/instructions/workloads.h"

namespace vrel::bench {
namespace {

const WorkloadRegistration gunner{
    {"gunner_scan", "frame",
     [] {
       gunner_scene();
       scan_gunner_frame();
       return int64_t{1};
     },
     [] { scan_gunner_frame(); }},
    {"gunner_locked", "frame",
     [] {
       gunner_scene();
       scan_gunner_frame();
       return int64_t{1};
     },
     [] { silicon_gunner_scan(); }},
};

}  // namespace
}  // namespace vrel::bench
