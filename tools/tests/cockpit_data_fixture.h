// The builder's cockpit files written into a scratch tree for the game's
// loaders, and a picture palette with them.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "library/3dvisual/palette_3d.h"
#include "library/graphics/palette.h"
#include "library/graphics/picture.h"
#include "library/graphics/screen.h"
#include "library/maths/trig_tables.h"
#include "library/testkit/test_support.h"
#include "source/avionics/cockpits.h"
#include "tools/data_builder/data_builder.h"

namespace vrel {

// The files are generated once for the suite and shared through `files_`, while each test gets its
// own scratch tree with fresh copies. Tests must not change the shared bytes.
class CockpitData : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    files_ = new std::vector<data_builder::DataFile>;
    // Only the two topics the cockpit needs are built, not the whole tree.
    data_builder::add_flight_screens_files(*files_);
    data_builder::add_cockpit_files(*files_);
  }
  static void TearDownTestSuite() { delete files_; }
  void SetUp() override {
    // The files have to be on disk before a test calls a loader, as the loaders read them from the
    // scratch tree.
    for (const auto& f : *files_) write(f.name, f.bytes);
    initialise_palette();
    initialise_solid_colours();
    compute_trig_tables();
    // The helmet sight's glass leaves the scene as it is.
    for (int32_t c = 0; c < 256; ++c) remap_glass_colours.colour[c] = static_cast<uint8_t>(c);
  }
  void TearDown() override { deinitialise_cockpits(); }
  void write(std::string name, const std::vector<uint8_t>& bytes) {
    for (char& c : name)
      if (c == '\\') c = '/';
    const std::string path = tree.in_cwd(name);
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // before anything opens it.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  // Names are matched as the builder spells them, with backslashes. The reference stays valid
  // until the suite is torn down.
  const std::vector<uint8_t>& file(const std::string& name) {
    for (const auto& f : *files_)
      if (f.name == name) return f.bytes;
    throw std::runtime_error("no file " + name);
  }
  // The cockpit's colours over greys, with `scene` a sky blue.
  void picture_palette(uint8_t* palette, uint8_t scene) {
    // `palette` must hold 768 bytes, three for each of 256 colours. Later steps overwrite earlier
    // ones: greys, then the scene colour, then the cockpit's own colours, which win if `scene`
    // falls among them.
    for (int32_t i = 0; i < 256; ++i) palette[3 * i] = palette[3 * i + 1] = palette[3 * i + 2] = static_cast<uint8_t>(i);
    palette[3 * scene] = 110;
    palette[3 * scene + 1] = 150;
    palette[3 * scene + 2] = 200;
    const std::vector<uint8_t>& colours = file(COCKPIT_PALETTE_FILE);
    std::copy(colours.begin(), colours.end(), palette + 3 * COCKPIT_FIRST_COLOUR);
  }
  test_support::TemporaryTree tree;
  static inline std::vector<data_builder::DataFile>* files_ = nullptr;
};

}  // namespace vrel
