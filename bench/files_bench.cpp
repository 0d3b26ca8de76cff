// Finding data files by name: as written on disk, in another case, and
// behind the current directory under the read-only path.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "library/system/data_path.h"
#include "library/system/files.h"
#include "library/system/input.h"

namespace {

// 300 files in "<tree>/rop/3DDATA", with the current directory empty.
struct DataTree {
  DataTree() {
    // mkdtemp writes the chosen name over the X characters, so this has to be a writable array
    // rather than a pointer to a literal.
    char pattern[] = "/tmp/vrel_files_bench_XXXXXX";
    root = mkdtemp(pattern);
    mkdir((root + "/cwd").c_str(), 0755);
    mkdir((root + "/rop").c_str(), 0755);
    mkdir((root + "/rop/3DDATA").c_str(), 0755);
    for (int i = 0; i < 300; ++i) {
      std::string name = root + "/rop/3DDATA/OBJ" + std::to_string(i) + ".BIN";
      // Opening for writing and closing at once leaves an empty file; the lookups need only its
      // name.
      if (std::FILE* file = std::fopen(name.c_str(), "wb")) std::fclose(file);
    }
    // The names looked up are relative, so the empty current directory holds no match and the
    // search has to go on to the read-only path.
    if (chdir((root + "/cwd").c_str()) == 0) {
      vrel::register_read_only_path((root + "/rop").c_str());
    }
  }
  ~DataTree() {
    // Unregistered before the tree goes, so the path never names a deleted directory. The
    // error_code overload reports a failed removal without throwing out of the destructor.
    vrel::register_read_only_path(nullptr);
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
  }
  std::string root;
};

DataTree& data_tree() {
  static DataTree tree;
  return tree;
}

void find_file(benchmark::State& state, const char* name) {
  // Builds the tree on the first call, before the timed loop; later benchmarks reuse it.
  data_tree();
  std::string path;
  for (auto _ : state) benchmark::DoNotOptimize(vrel::find_file_path(name, &path));
}

void BM_FindFileAsWritten(benchmark::State& state) { find_file(state, "3DDATA\\OBJ150.BIN"); }
void BM_FindFileInAnotherCase(benchmark::State& state) { find_file(state, "3ddata\\obj150.bin"); }
BENCHMARK(BM_FindFileAsWritten);
BENCHMARK(BM_FindFileInAnotherCase);

void BM_PostAndTakeEvent(benchmark::State& state) {
  vrel::InputEvent event{vrel::EVENT_KEY, 30, 0, 0, 0};
  // Each post is paired with a take, so events do not pile up over the iterations.
  for (auto _ : state) {
    vrel::post_event(&event);
    benchmark::DoNotOptimize(vrel::get_event(&event));
  }
}
BENCHMARK(BM_PostAndTakeEvent);

}  // namespace
