// A scratch tree holding a small theatre, and the engine started on it.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "library/3dvisual/frame_driver.h"
#include "library/3dvisual/palette_3d.h"
#include "library/debug/debug_log.h"
#include "library/maths/trig_tables.h"
#include "library/testkit/test_support.h"
#include "library/testkit/test_theatre.h"

namespace vrel {

class GroundTest : public ::testing::Test {
 public:
  void SetUp() override {
    compute_trig_tables();
    // Colours as they are: the tests load no 3D palette.
    for (int c = 0; c < 256; ++c) {
      remap_standard_colours.colour[c] = remap_visual_colours.colour[c] = static_cast<uint8_t>(c);
    }
    current_remap_visual_colours = REMAP_STANDARD;
  }
  // The theatre "test.wz" in the current directory, with the given grid.
  void write_theatre(const std::vector<uint8_t>& grid = {}) {
    test_support::write_test_theatre(tree.cwd(), "test.wz", grid);
  }
  std::string theatre_file(const std::string& name) const { return tree.in_cwd("test.wz/" + name); }
  void start_engine() {
    initialisation = {2, "3DDATA\\", "test.wz\\", nullptr};
    initialise_3d_visual(&initialisation);
  }
  test_support::TemporaryTree tree;
  VisualInitialisation initialisation{};
};

}  // namespace vrel
