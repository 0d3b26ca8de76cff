// A small theatre for tests that start the 3D engine: flat ground at height 0
// with every file the engine reads, nothing on it and no stars.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "library/3dvisual/ground_objects.h"

namespace vrel::test_support {

constexpr int TEST_GRID_POSTS = 257;

// One post of a grid image: height (feet), shade, the two colours, classes
// byte, the two texture bytes.
void set_test_post(std::vector<uint8_t>& grid, int i, int j, uint16_t height, uint8_t classes = 0x40,
                   uint8_t texture1 = 127, uint8_t texture2 = 127);
// A grid of flat ground: forward creases, classes 0, untextured, colour 90.
std::vector<uint8_t> make_test_grid();
// The same ground with each post (i, j) at `height(i, j)` feet.
template <class Height>
std::vector<uint8_t> make_test_grid(Height&& height) {
  std::vector<uint8_t> grid = make_test_grid();
  for (int i = 0; i < TEST_GRID_POSTS; ++i)
    for (int j = 0; j < TEST_GRID_POSTS; ++j)
      set_test_post(grid, i, j, static_cast<uint16_t>(height(i, j)));
  return grid;
}

// Writes "<theatre>/GRIDPOST.BIN" (the given grid, or flat ground), the
// palette files, empty feature files and layers, an empty star map, and the
// common "3DDATA/TERRTEXT.BMP", "3DDATA/TERRTEXT.CMP" and an empty object
// library, under `root`.
void write_test_theatre(const std::string& root, const std::string& theatre,
                        const std::vector<uint8_t>& grid = {});

// A theatre's "GNDOBJS.BIN": the records of each listed sector (x, y); the
// other sectors have no list.
using TestGroundObjects = std::map<std::pair<int, int>, std::vector<GroundObjectRecord>>;
std::vector<uint8_t> make_test_ground_object_file(const TestGroundObjects& lists);

// Writes the common 3D palette files under `root`: "3DDATA/3DPAL.RGB" (224
// greys), "CLEAR.RGB", "OVERCAST.RGB" and "GLASS.CMP".
void write_test_3d_palette(const std::string& root);

}  // namespace vrel::test_support
