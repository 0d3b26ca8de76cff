// vrel-workloads list            names, units and baselines, one a line
// vrel-workloads run NAME        prepares NAME, runs it once unmeasured, then
//                                once inside measured_workload_run, the
//                                function callgrind counts; prints the units
// vrel-workloads time NAME       the best of 20 timed runs, in nanoseconds a
//                                unit (a rough check that fewer instructions
//                                are also less time)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>

#include "bench/instructions/workloads.h"

namespace vrel::bench {

std::vector<Workload>& workloads() {
  static std::vector<Workload> list;
  return list;
}

}  // namespace vrel::bench

// The one region callgrind collects (--toggle-collect=measured_workload_run).
extern "C" __attribute__((noinline)) void measured_workload_run(const std::function<void()>* run) {
  (*run)();
  asm volatile("" ::: "memory");
}

int main(int argc, char** argv) {
  using vrel::bench::workloads;
  if (argc == 2 && std::strcmp(argv[1], "list") == 0) {
    for (const auto& w : workloads()) {
      std::printf("%s %s %s\n", w.name.c_str(), w.unit.c_str(),
                  w.baseline.empty() ? "-" : w.baseline.c_str());
    }
    return 0;
  }
  const bool timed = argc == 3 && std::strcmp(argv[1], "time") == 0;
  if (argc == 3 && (timed || std::strcmp(argv[1], "run") == 0)) {
    for (const auto& w : workloads()) {
      if (w.name != argv[2]) continue;
      const int64_t units = w.prepare();
      w.run();  // first calls bind symbols and fault pages in, unmeasured
      if (timed) {
        double best = 1e30;
        for (int i = 0; i < 20; ++i) {
          const auto start = std::chrono::steady_clock::now();
          w.run();
          best = std::min(best, std::chrono::duration<double, std::nano>(
                                    std::chrono::steady_clock::now() - start)
                                    .count());
        }
        std::printf("%s %.3f ns/%s\n", w.name.c_str(), best / static_cast<double>(units),
                    w.unit.c_str());
        return 0;
      }
      measured_workload_run(&w.run);
      std::printf("%s %lld %s\n", w.name.c_str(), static_cast<long long>(units), w.unit.c_str());
      return 0;
    }
    std::fprintf(stderr, "no workload %s\n", argv[2]);
    return 2;
  }
  std::fprintf(stderr, "usage: vrel-workloads list | run NAME | time NAME\n");
  return 2;
}
