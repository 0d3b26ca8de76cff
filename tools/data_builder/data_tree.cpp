/*
 * Gathers the whole data tree in memory and then writes it to disk. Each topic's function appends
 * named byte vectors to one list, which make_data_files returns and build_data_tree hands to a
 * small group of writer threads. Generation finishes before the first write, so a BuildError
 * leaves the target directory untouched. Names keep backslashes in the list and are turned into
 * native paths only at the moment of writing.
 */
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <thread>

#include "library/graphics/picture.h"
#include "library/system/files.h"
#include "tools/data_builder/data_builder.h"

namespace vrel::data_builder {

// Only the start of `pixels` is passed on, without its length, so the caller must supply a full
// PICTURE_WIDTH by PICTURE_HEIGHT image.
std::vector<uint8_t> picture_file(const std::vector<uint8_t>& pixels, const uint8_t* palette) {
  return encode_picture({pixels.data(), PICTURE_WIDTH, PICTURE_HEIGHT, PICTURE_WIDTH, palette,
                         PICTURE_BYTERUN1, 0});
}

namespace {

std::string native_name(const std::string& name) {
  std::string path = name;
  for (char& c : path)
    if (c == '\\') c = '/';
  return path;
}

}  // namespace

void add_toolkit_files(std::vector<DataFile>& files) {
  uint8_t palette[PICTURE_PALETTE_BYTES];
  make_menu_palette(palette);
  std::vector<uint8_t> pixels;
  // The BuildError ends the whole build: build_data_tree catches it, prints the message and
  // returns -1.
  if (!draw_menu_glyph_sheet(pixels)) throw BuildError("the built-in glyph art is malformed");
  files.push_back({"fonts\\11x15.lbm", picture_file(pixels, palette)});
  draw_pointer_picture(pixels);
  files.push_back({"uidata\\mouse.lbm", picture_file(pixels, palette)});

  files.push_back({"uidata\\closeon.bm", make_ui_sprite_file(UI_CLOSE_ON)});
  files.push_back({"uidata\\closeoff.bm", make_ui_sprite_file(UI_CLOSE_OFF)});
  files.push_back({"uidata\\resize.bm", make_ui_sprite_file(UI_RESIZE)});
  files.push_back({"uidata\\resizing.bm", make_ui_sprite_file(UI_RESIZING)});
}

std::vector<DataFile> make_data_files() {
  std::vector<DataFile> files;
  // The marker of the read-only data path; its contents are never read.
  files.push_back({"vrel.rop", {}});
  // Each topic of the tree adds its own files, in this order.
  add_toolkit_files(files);
  add_sound_files(files);
  add_music_files(files);
  add_speech_files(files);
  add_theatre_files(files);
  add_narration_files(files);
  add_intro_files(files);
  add_flight_screens_files(files);
  add_menu_screen_files(files);
  add_cut_scene_files(files);
  add_cockpit_files(files);
  add_3d_object_files(files);
  add_effects_files(files);
  return files;
}

// Returns the number of files written, or -1 when generation or any write fails. Files already
// renamed into place stay there after a failed write.
int build_data_tree(const std::string& directory) {
  std::vector<DataFile> files;
  try {
    files = make_data_files();
  } catch (const BuildError& error) {
    std::fprintf(stderr, "vrel-data: %s\n", error.what());
    return -1;
  }
  // Each file is made safe on disk before it is renamed into place; a few
  // at a time keep that from being the slow part of a large tree.
  std::atomic<std::size_t> next{0};
  std::atomic<bool> failed{false};
  auto write = [&] {
    // `failed` is tested before an index is claimed, so after an error no new file is started,
    // while those in progress finish. The atomic increment gives each index to one thread; a
    // thread that draws an index past the end stops.
    for (std::size_t i; !failed && (i = next++) < files.size();) {
      const DataFile& file = files[i];
      const std::filesystem::path path = std::filesystem::path(directory) / native_name(file.name);
      std::error_code error;
      // Failure comes back in `error` instead of as an exception, which would end the program if
      // it left a writer thread.
      std::filesystem::create_directories(path.parent_path(), error);
      if (error || !write_file_atomically(path.c_str(), file.bytes.data(), file.bytes.size())) {
        std::fprintf(stderr, "vrel-data: cannot write %s\n", path.c_str());
        failed = true;
      }
    }
  };
  std::vector<std::thread> writers;
  for (int w = 0; w < 8; ++w) writers.emplace_back(write);
  // The threads use `files`, `next` and `failed` by reference, so they must all be joined before
  // the result is read or the function returns.
  for (std::thread& w : writers) w.join();
  if (failed) return -1;
  return static_cast<int>(files.size());
}

}  // namespace vrel::data_builder
