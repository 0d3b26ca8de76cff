// vrel-data DIR: writes the sample data tree the game runs on.
#include <cstdio>

#include "tools/data_builder/data_builder.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: vrel-data DIRECTORY\n");
    return 2;
  }
  const int count = vrel::data_builder::build_data_tree(argv[1]);
  if (count < 0) return 1;
  std::printf("vrel-data: %d files in %s\n", count, argv[1]);
  return 0;
}
