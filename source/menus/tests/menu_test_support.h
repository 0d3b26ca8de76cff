// What the front end's tests share: sample files written into the current
// directory and the menus' 640 by 480 display without retraces to wait for.
#pragma once
#include <string>
#include <vector>

#include "library/config/preferences.h"
#include "library/graphics/display.h"
#include "library/testkit/test_support.h"
#include "library/ui/ui_repaint.h"
#include "source/menus/menu_screens.h"
#include "tools/data_builder/data_builder.h"

namespace vrel::menu_test {

inline void write_data_files(const test_support::TemporaryTree& tree,
                             const std::vector<data_builder::DataFile>& files) {
  for (const data_builder::DataFile& f : files) {
    std::string path = f.name;
    for (char& c : path)
      if (c == '\\') c = '/';
    test_support::make_directories(tree.in_cwd(path.substr(0, path.rfind('/'))));
    test_support::write_bytes(tree.in_cwd(path), f.bytes);
  }
}

inline void no_retrace() {}

// The menu mode's extent, then the menus' screen.
inline void use_menu_display() {
  video_screen_width = 640;
  video_screen_height = 480;
  video_screen_x_min = video_screen_y_min = 0;
  video_screen_x_max = 639;
  video_screen_y_max = 479;
  ui_vertical_retrace = no_retrace;
  create_menu_screen();
}

// The sample fonts and menu pictures in the current directory, the
// preferences file named, and every menu screen built over them.
inline void build_menus_over_samples(const test_support::TemporaryTree& tree) {
  std::vector<data_builder::DataFile> files;
  data_builder::add_toolkit_files(files);
  data_builder::add_menu_screen_files(files);
  write_data_files(tree, files);
  set_preferences_filename("prefs.cfg");
  use_menu_display();
  create_menu_objects();
}

}  // namespace vrel::menu_test
