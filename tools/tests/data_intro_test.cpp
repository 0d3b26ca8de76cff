// The intro's animations, the campaign cut-scenes, the pictures and the text
// files, read back by the game's own readers.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "library/animplay/animation_player.h"
#include "library/graphics/picture.h"
#include "library/graphics/screen.h"
#include "library/testkit/test_support.h"
#include "library/ui/ui_object.h"
#include "tools/data_builder/data_builder.h"

namespace vrel {
namespace {

using Bytes = std::vector<uint8_t>;

// The builder runs once, on the first call, and every later call shares the same map. Keys keep
// the builder's own names with their backslashes, so lookups must use that form; if a name were
// added twice, the later bytes would win.
const std::map<std::string, Bytes>& intro_files() {
  static const std::map<std::string, Bytes> files = [] {
    std::vector<data_builder::DataFile> list;
    data_builder::add_intro_files(list);
    data_builder::add_cut_scene_files(list);
    std::map<std::string, Bytes> by_name;
    for (auto& f : list) by_name[f.name] = f.bytes;
    return by_name;
  }();
  return files;
}

const Bytes* playing = nullptr;
std::size_t playing_at = 0;
// Serves the bytes of `playing` from `playing_at` on, giving a short count near the end and 0 at
// it. `playing` must be set and `playing_at` must not pass its size, or the unsigned subtraction
// would wrap.
std::size_t read_playing(void* buffer, std::size_t count) {
  const std::size_t n = std::min(count, playing->size() - playing_at);
  std::memcpy(buffer, playing->data() + playing_at, n);
  playing_at += n;
  return n;
}

std::vector<Bytes> frames_seen;
// Takes a copy of the screen, since the test compares frames after playing and they are all drawn
// in one pixel buffer.
void keep_frame() {
  frames_seen.emplace_back(anim_screen->pixels, anim_screen->pixels + 320 * 200);
  for (int i = 0; i < 4; ++i) preread_chunk();
}

// The block modes of a file's block frames, walked by their sizes.
std::set<int> block_modes(const Bytes& file, std::set<int>* kinds) {
  std::set<int> modes;
  std::size_t at = ANIMATION_HEADER_SIZE;
  // The count is little-endian: bytes 0x19 0x00 give 25.
  const int frames = file[4] | file[5] << 8;
  for (int f = 0; f < frames; ++f) {
    const uint8_t flags = file[at];
    uint32_t length, palette = 768;
    // Copied rather than cast, because the field follows a single flag byte and need not be
    // aligned.
    std::memcpy(&length, &file[at + 1], 4);
    at += 5;
    if (flags & ANIM_RUN_PALETTE) {
      std::memcpy(&palette, &file[at], 4);
      // `length` does not count these four bytes, so `at` must step over them before it is added
      // below.
      at += 4;
    }
    // The mask keeps the bits that tell the frame kinds apart; 0x20 is recorded on its own, so
    // flags of 0x21 add both 0x01 and 0x20.
    kinds->insert(flags & 0x13);
    if (flags & 0x20) kinds->insert(0x20);
    if ((flags & 0x13) == 0x10) {
      // A separate cursor walks the blocks, past the palette bytes, so `at` still advances by the
      // stored length alone.
      std::size_t b = at + palette;
      // 40 by 25 blocks cover 320 by 200 pixels, 8 by 8 each.
      for (int block = 0; block < 40 * 25; ++block) {
        const int mode = file[b++];
        modes.insert(mode);
        if (mode == 0) b += 1;
        // A table of 2^mode colours, then eight rows of `mode` bytes: mode 3 takes 8 + 24 = 32.
        // Mode 5 has no branch here, as nothing follows its mode byte.
        if (mode >= 1 && mode <= 4) b += (1u << mode) + 8 * mode;
        if (mode == 6) {
          // One mask picks the rows, each picked row has a mask of its pixels, and each picked
          // pixel has a byte. A row mask of 0x81 with pixel masks 0xFF and 0x01 takes 1 + 2 + 9 =
          // 12 bytes.
          const int rows = __builtin_popcount(file[b]);
          int pixels = 0;
          for (int r = 0; r < rows; ++r) pixels += __builtin_popcount(file[b + 1 + r]);
          b += 1 + rows + pixels;
        }
        if (mode == 7) {
          int pixels = 0;
          // All eight row masks are present here, with no mask of rows before them; four bits set
          // in each gives 8 + 32 = 40 bytes.
          for (int r = 0; r < 8; ++r) pixels += __builtin_popcount(file[b + r]);
          b += 8 + pixels;
        }
      }
    }
    at += length;
  }
  return modes;
}

TEST(DataIntroReadBack, EveryAnimationPlaysToItsEndThroughThePlayersReader) {
  std::set<int> modes, kinds;
  static std::vector<uint8_t> ring(ANIMATION_RING_SIZE);
  std::vector<std::string> names;
  for (const auto& [name, bytes] : intro_files())
    if (name.rfind("anims\\", 0) == 0) names.push_back(name);
  // The intro's four and the campaigns' 24 cut-scenes.
  EXPECT_EQ(names.size(), 4u + 24u);
  for (const std::string& name : names) {
    const Bytes& file = intro_files().at(name);
    // Fills the global `Animation`, whose size and frame count are checked below.
    ASSERT_EQ(check_animation_header(file.data(), file.size(), &Animation), nullptr) << name;
    EXPECT_EQ(Animation.width, 320);
    EXPECT_EQ(Animation.height, 200);
    std::vector<uint8_t> pixels(320 * 200);
    Screen screen{320, 200, 0, 0, 0, pixels.data(), 0};
    anim_screen = &screen;
    preread_buffer_data = ring.data();
    playing = &file;
    // The header was checked straight from memory, so reading starts just after it.
    playing_at = ANIMATION_HEADER_SIZE;
    anim_read = read_playing;
    CurrentIndex = 0;
    frames_seen.clear();
    const char* problem = nullptr;
    EXPECT_EQ(play_animation_frames(keep_frame, &problem), 0) << name << ": " << (problem ? problem : "");
    EXPECT_EQ(frames_seen.size(), Animation.frames) << name;
    EXPECT_GE(Animation.frames, 25) << name << " lasts at least two seconds";
    // The player must have consumed the file exactly, with no bytes left over.
    EXPECT_EQ(playing_at, file.size()) << name;
    // Something moves from frame to frame.
    int32_t changed_frames = 0;
    // 25 frames give 24 comparisons, and more than 12 of them must differ.
    for (std::size_t f = 1; f < frames_seen.size(); ++f) changed_frames += frames_seen[f] != frames_seen[f - 1];
    EXPECT_GT(changed_frames, static_cast<int32_t>(frames_seen.size()) / 2) << name;
    const std::set<int> used = block_modes(file, &kinds);
    modes.insert(used.begin(), used.end());
    uint8_t grey[768];
    // Three equal bytes per entry make colour index n show as grey n.
    for (int i = 0; i < 768; ++i) grey[i] = static_cast<uint8_t>(i / 3);
    std::string stem = name.substr(6);
    stem.resize(stem.size() - 3);
    test_support::write_test_picture(test_support::test_picture_name(stem + "-middle"),
                                     frames_seen[frames_seen.size() / 2].data(), 320, 200, 320, grey);
    test_support::write_test_picture(test_support::test_picture_name(stem + "-last"),
                                     frames_seen.back().data(), 320, 200, 320, grey);
    // `screen` and `pixels` end with this pass of the loop, so the global must not keep pointing
    // at them.
    anim_screen = nullptr;
  }
  EXPECT_EQ(modes, (std::set<int>{0, 1, 2, 3, 4, 5, 6, 7})) << "every block mode is in use";
  EXPECT_EQ(kinds, (std::set<int>{0x01, 0x02, 0x10, 0x20})) << "whole, delta and block frames, run lists";
}

TEST(DataIntroReadBack, PicturesAreFullDisplayPicturesWithTheirPalette) {
  for (const char* name : {"menuscrn\\vq.lbm", "menuscrn\\title.lbm", "menuscrn\\goodbye.lbm"}) {
    const Bytes& file = intro_files().at(name);
    std::vector<uint8_t> pixels(640 * 480);
    uint8_t* buffer = pixels.data();
    uint8_t palette[768] = {};
    int32_t width = 0, height = 0;
    ASSERT_EQ(read_picture(file.data(), file.size(), &buffer, 640, 480, 0, palette, &width, &height), PICTURE_OK)
        << name;
    EXPECT_EQ(width, 640);
    EXPECT_EQ(height, 480);
    std::set<uint8_t> colours(pixels.begin(), pixels.end());
    EXPECT_GT(colours.size(), 8u) << name;
    // The set is ordered, so its last element is the highest index used, which may be at most 245.
    EXPECT_LT(*colours.rbegin(), 246) << name << " leaves the toolkit's colours alone";
    std::string stem = std::string(name).substr(9);
    stem.resize(stem.size() - 4);
    test_support::write_test_picture(test_support::test_picture_name(stem), pixels.data(), 640, 480, 640,
                                     palette);
  }
}

TEST(DataIntroReadBack, TheTextFilesFillTextObjects) {
  test_support::TemporaryTree tree;
  test_support::make_directories(tree.in_cwd("text"));
  for (const char* name : {"text\\credits.txt", "text\\theatres.txt"}) {
    std::string path = name;
    // Index 4 is the backslash after "text". Only the path written to disk changes; the objects
    // below still ask for the backslash name.
    path[4] = '/';
    test_support::write_bytes(tree.in_cwd(path), intro_files().at(name));
  }
  UiObject* root = create_object(UI_AREA, nullptr, "Root", 0);
  UiObject* credits = create_object(UI_TEXT, root, "Credits", TAG_TEXT_FILE, "text\\credits.txt", 0);
  ASSERT_NE(get_object_text(credits), nullptr);
  EXPECT_EQ(std::string(get_object_text(credits)).find('\r'), std::string::npos);
  EXPECT_EQ(std::string(get_object_text(credits)).substr(0, 6), "Vrel\n\n");
  UiObject* map1 = create_object(UI_TEXT, root, "Map", TAG_TEXT_FILE_WITH_INDEX, "text\\theatres.txt", "#MAP1", 0);
  EXPECT_EQ(std::string(get_object_text(map1)).substr(0, 18), "Green hills and wo");
  // The same object is pointed at another index, so its text must be replaced, not kept from
  // "#MAP1".
  set_attr(map1, TAG_TEXT_FILE_WITH_INDEX, "text\\theatres.txt", "#MAP4", 0);
  EXPECT_EQ(std::string(get_object_text(map1)).substr(0, 21), "A flat training plain");
  EXPECT_EQ(std::string(get_object_text(map1)).back(), '\n');
}

}  // namespace
}  // namespace vrel
