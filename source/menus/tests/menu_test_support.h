// What the front end's tests share: sample files written into the current
// directory and the menus' 640 by 480 display without retraces to wait for.
#pragma once
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "library/3dvisual/object_library.h"
#include "library/config/preferences.h"
#include "library/graphics/display.h"
#include "library/graphics/screen.h"
#include "library/testkit/test_support.h"
#include "library/testkit/test_theatre.h"
#include "library/ui/ui_repaint.h"
#include "source/menus/menu_screens.h"
#include "tools/data_builder/data_3d.h"
#include "source/drone/drone_headers.h"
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

// The toolkit's files, the menu screens' pictures, and the engine's colours
// the map screen takes when it is shown.
inline void write_menu_screen_files(const test_support::TemporaryTree& tree) {
  std::vector<data_builder::DataFile> files;
  data_builder::add_toolkit_files(files);
  data_builder::add_menu_screen_files(files);
  data_builder::add_3d_palette_files(files);
  write_data_files(tree, files);
}

// What a multiplayer take-off loads: the theatres (each bringing an empty
// object library of its own, so first), the missions and the objects, read in.
inline void write_take_off_files(const test_support::TemporaryTree& tree) {
  for (const char* theatre : {"vurav.wz", "korea.wz", "afghan.wz", "saratov.wz"})
    test_support::write_test_theatre(tree.cwd(), theatre);
  std::vector<data_builder::DataFile> files = data_builder::make_mission_files();
  data_builder::add_3d_object_files(files);
  write_data_files(tree, files);
  initialise_3d_objects();
  initialise_drone_headers();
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

// The menu screen as drawn, in the menus' and the toolkit's colours, for
// VREL_TEST_PICTURES.
inline void write_menu_picture(const std::string& suffix) {
  while (repaint_head) update_screen();
  uint8_t palette[256 * 3];
  data_builder::make_menu_palette(palette);
  const uint8_t* ui = ui_user_palette ? ui_user_palette : ui_standard_palette;
  std::copy(ui, ui + UI_PALETTE_COLOURS * 3, palette + UI_FIRST_COLOUR * 3);
  test_support::write_test_picture(test_support::test_picture_name(suffix), menu_screen->pixels, 640, 480,
                                   menu_screen->width + menu_screen->modulo, palette);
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
