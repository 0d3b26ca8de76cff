// The sample missions and the object library they draw on, written into a
// fresh directory that is the current one.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "library/3dvisual/mobile_objects.h"
#include "library/3dvisual/object_library.h"
#include "library/config/preferences.h"
#include "library/maths/trig_tables.h"
#include "library/testkit/test_support.h"
#include "library/testkit/test_theatre.h"
#include "source/drone/drone_headers.h"
#include "source/drone/drone_tasks.h"
#include "source/menus/missions.h"
#include "tools/data_builder/data_builder.h"
#include "tools/data_builder/sample_object_library.h"

namespace vrel {

class Missions : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    compute_trig_tables();
    data_builder::install_sample_object_library("missions");
    initialise_drone_headers();
    sample_missions() = data_builder::make_mission_files();
  }
  static void TearDownTestSuite() { release_3d_object_library(); }

  void SetUp() override {
    tree_ = std::make_unique<test_support::TemporaryTree>();
    initialise_mobile_object_map();
    destroy_all_tasks();
    set_current_waypoint(nullptr);
  }
  void TearDown() override {
    deinitialise_missions();
    reset_mission_filter();
    destroy_all_tasks();
    set_current_waypoint(nullptr);
    tree_.reset();
  }

  static std::vector<data_builder::DataFile>& sample_missions() {
    static std::vector<data_builder::DataFile> files;
    return files;
  }
  static std::string disc_name(const std::string& name) {
    std::string path = name;
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
  }
  void write_samples(const std::vector<data_builder::DataFile>& files) const {
    test_support::make_directories(tree_->in_cwd("missdata"));
    for (const auto& f : files) test_support::write_bytes(tree_->in_cwd(disc_name(f.name)), f.bytes);
  }
  void write(const std::string& name, const std::string& text) const {
    test_support::make_directories(tree_->in_cwd("missdata"));
    test_support::write_text_file(tree_->in_cwd(disc_name(name)), text);
  }

  // Every theatre (a test theatre over the sample objects), so that each
  // mission loads in its own; the preferences file named.
  void write_theatres() const {
    for (const char* theatre : {"vurav.wz", "korea.wz", "afghan.wz", "saratov.wz"})
      test_support::write_test_theatre(tree_->cwd(), theatre);
    std::vector<data_builder::DataFile> objects;
    data_builder::add_3d_object_files(objects);
    write_samples(objects);
    set_preferences_filename("prefs.cfg");
  }

  std::unique_ptr<test_support::TemporaryTree> tree_;
};

// A data file's text through the reader, named "test.dta" in reports.
inline void load_data_text(const std::string& text) { load_mission_data_from(text.data(), text.size(), "test.dta"); }

}  // namespace vrel
