// One step of a full pool of rounds in flight (bench/rounds_bench.cpp), per round.
#include "bench/instructions/workloads.h"
#include "bench/rounds_in_flight.h"

namespace vrel::bench {
namespace {

const WorkloadRegistration rounds{
    {"rounds_step", "round",
     [] {
       make_rounds_in_flight();
       step_rounds();
       fill_rounds();
       return static_cast<int64_t>(MAX_ROUNDS);
     },
     [] { step_rounds(); }},
};

}  // namespace
}  // namespace vrel::bench
