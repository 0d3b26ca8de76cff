// Named workloads for instruction counting (scripts/bench-instructions runs
// each under callgrind). A workload prepares its data unmeasured, then its
// run is counted once; the count is divided by the units the preparation
// reports (pixels, polygons, frames, steps).
//
// A topic adds a file beside this one that registers its workloads:
//   const WorkloadRegistration lines{{"lines_across", "pixel", prepare, run}};
#pragma once
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

namespace vrel::bench {

struct Workload {
  std::string name;
  std::string unit;                  // what one unit of the count is
  std::function<int64_t()> prepare;  // returns the units one run processes
  std::function<void()> run;
  std::string baseline = "";  // workload to print beside this one
};

std::vector<Workload>& workloads();

struct WorkloadRegistration {
  WorkloadRegistration(std::initializer_list<Workload> list) {
    for (const Workload& w : list) workloads().push_back(w);
  }
};

}  // namespace vrel::bench
