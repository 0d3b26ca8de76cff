// The sample data tree the whole-engine benchmarks and workloads share,
// built once (or named by VREL_BENCH_DATA) with its first theatre.
#pragma once
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "library/3dvisual/view_core.h"
#include "library/graphics/palette.h"
#include "library/maths/trig_tables.h"
#include "tools/data_builder/data_builder.h"

namespace vrel::bench {

// The sample tree, built once into a scratch directory that is the current one.
inline VisualInitialisation* sample_theatre() {
  static VisualInitialisation init = [] {
    // VREL_BENCH_DATA names a tree built already (for runs under a profiler).
    if (const char* given = std::getenv("VREL_BENCH_DATA")) {
      std::filesystem::current_path(given);
    } else {
      const std::string dir = std::filesystem::temp_directory_path() / ("vrel_ground_bench_" + std::to_string(getpid()));
      if (data_builder::build_data_tree(dir) < 0) std::abort();
      std::filesystem::current_path(dir);
      std::atexit([] { std::filesystem::remove_all(std::filesystem::current_path()); });
    }
    compute_trig_tables();
    initialise_palette();
    initialise_colour_intensity();
    initialise_solid_colours();
    VisualInitialisation v{3, "3DDATA\\", "vurav.wz\\", nullptr};
    return v;
  }();
  return &init;
}

}  // namespace vrel::bench
