/*
 * Runs the data builder as a separate program and checks the tree it writes. One test compares the
 * trees of two runs, file by file. The others share a fixture that builds a tree, makes it the
 * current directory and reads its pictures back with the graphics and file library, so names and
 * sizes are tested as a caller of those loaders meets them. The glyph tests fill file-level cell
 * and width tables with load_glyph_sheet before anything measures or draws with them, and the
 * drawing callback reads the same tables.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "library/graphics/fonts.h"
#include "library/graphics/picture.h"
#include "library/graphics/screen.h"
#include "library/graphics/sprites.h"
#include "library/graphics/text.h"
#include "library/system/files.h"
#include "library/system/memory.h"
#include "library/testkit/test_support.h"

namespace vrel {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// Runs the builder into a fresh directory.
class BuiltTree {
 public:
  // path_ is built from scratch_, which works because members are initialised in the order they
  // are declared. The exit status is only stored here: gtest's ASSERT macros cannot be used in a
  // constructor, so each user checks status() first.
  BuiltTree() : path_(scratch_.root() + "/data") {
    const std::string command = std::string(VREL_DATA_BUILDER) + " " + path_ + " > /dev/null";
    status_ = std::system(command.c_str());
  }
  int status() const { return status_; }
  const std::string& path() const { return path_; }
  // Every file, by its path under the tree.
  std::map<std::string, Bytes> files() const {
    // Keys are relative to the tree's own root, so the maps of two trees in different directories
    // can be compared directly. The directory iterator throws if the path does not exist, so call
    // this only after status() has been found to be 0.
    std::map<std::string, Bytes> all;
    for (const auto& entry : fs::recursive_directory_iterator(path_)) {
      if (!entry.is_regular_file()) continue;
      all[fs::relative(entry.path(), path_).string()] = test_support::read_bytes(entry.path());
    }
    return all;
  }

 private:
  // Declared first so that it outlives the other members and is ready when path_ is formed.
  test_support::TemporaryTree scratch_;
  std::string path_;
  int status_;
};

// The tree as the current directory, as the game runs in it.
class InTree {
 public:
  // The old directory is taken in the initialiser, before the body changes it; the destructor
  // needs it to go back.
  explicit InTree(const std::string& path) : previous_(fs::current_path()) {
    fs::current_path(path);
  }
  ~InTree() { fs::current_path(previous_); }

 private:
  fs::path previous_;
};

// Two separate runs into two directories show up anything in the output that depends on the run,
// such as the output path or an unset byte.
TEST(DataBuilder, WritesTheSameTreeOnEveryRun) {
  BuiltTree first, second;
  ASSERT_EQ(first.status(), 0);
  ASSERT_EQ(second.status(), 0);
  const auto files = first.files();
  std::set<std::string> names;
  for (const auto& [name, bytes] : files) names.insert(name);
  // Each topic checks its own files; these are the toolkit's.
  for (const char* name : {"vrel.rop", "fonts/11x15.lbm", "uidata/mouse.lbm", "uidata/closeon.bm",
                           "uidata/closeoff.bm", "uidata/resize.bm", "uidata/resizing.bm"})
    EXPECT_EQ(names.count(name), 1u) << name;
  // and the theatres'.
  for (const char* name : {"3DDATA/TERRTEXT.BMP", "3DDATA/TERRTEXT.CMP"})
    EXPECT_EQ(names.count(name), 1u) << name;
  // Four theatres times eight files, 32 names in all, each looked up as for example
  // "korea.wz/SUPER.BIN".
  for (const char* theatre : {"vurav.wz", "korea.wz", "afghan.wz", "saratov.wz"})
    for (const char* file : {"GRIDPOST.BIN", "TERRAIN.RGB", "TERRCOLS.BIN", "FEATURES.BIN",
                             "FEATURE1.LYR", "SUPER.BIN", "SUPER1.LYR", "STARMAP.BIN"})
      EXPECT_EQ(names.count(std::string(theatre) + "/" + file), 1u) << theatre << "/" << file;
  // and the intro's.
  for (const char* name : {"anims/vq.q3", "anims/tesmir.q3", "anims/intro.q3", "anims/intro2.q3",
                           "menuscrn/vq.lbm", "menuscrn/title.lbm", "menuscrn/goodbye.lbm",
                           "text/credits.txt", "text/theatres.txt"})
    EXPECT_EQ(names.count(name), 1u) << name;
  // and the flight screens'.
  for (const char* name : {"menuscrn/title2.lbm", "COCKPITS/ENDMISS.640"})
    EXPECT_EQ(names.count(name), 1u) << name;
  for (const char* name : {"3DDATA/3DOBJS.BIN", "3DDATA/OBJTEXT.BIN", "3DDATA/3DPAL.RGB",
                           "3DDATA/CLEAR.RGB", "3DDATA/OVERCAST.RGB", "3DDATA/GLASS.CMP"})
    EXPECT_EQ(names.count(name), 1u) << name;
  // and the effects' frames.
  const std::pair<const char*, int> effect_frames[] = {
      {"GNDEXP", 32}, {"NEWGND", 32}, {"AIREXP", 20}, {"AIREXL", 20}, {"FLKEXP", 20}, {"SMOKE", 8}};
  // Frame numbers start at 1 and have no leading zeros: GNDEXP1.BMP to GNDEXP32.BMP. The counts
  // add up to 132 files.
  for (const auto& [stem, count] : effect_frames)
    for (int i = 1; i <= count; ++i)
      EXPECT_EQ(names.count("3DDATA/" + std::string(stem) + std::to_string(i) + ".BMP"), 1u) << stem << i;
  // Map equality covers both the set of names and every byte of each file, so a file present in
  // only one tree fails as well.
  EXPECT_EQ(files, second.files());
}

// Loads a whole-screen picture of the tree with its palette.
Bytes load_picture(const char* name, Bytes* palette) {
  // Filled with a value other than 0, so that a pixel the loader left alone cannot pass for
  // background.
  Bytes pixels(640 * 480, 0xEE);
  palette->assign(PICTURE_PALETTE_BYTES, 0);
  uint8_t* buffer = pixels.data();
  int32_t width = 0, height = 0;
  // EXPECT and not ASSERT, because a function that returns a value cannot use the fatal macros.
  // After a failure the caller still gets a full-size buffer.
  EXPECT_EQ(load_lbm_graphics(name, &buffer, 640, 480, 0, palette->data(), &width, &height), 1)
      << name;
  EXPECT_EQ(width, 640) << name;
  EXPECT_EQ(height, 480) << name;
  return pixels;
}

// gtest makes a new fixture object for each test, so every test here runs the builder again and
// gets its own tree.
class DataBuilderReadBack : public ::testing::Test {
 protected:
  // A failed ASSERT in SetUp keeps the test body from running, so no test reads from a tree whose
  // build failed. The directory changes only after that check, which is why in_tree_ is a pointer
  // filled in late.
  void SetUp() override {
    ASSERT_EQ(tree_.status(), 0);
    in_tree_ = std::make_unique<InTree>(tree_.path());
  }
  BuiltTree tree_;
  // Declared after tree_, so it is destroyed first and the process leaves the directory before the
  // tree object goes.
  std::unique_ptr<InTree> in_tree_;
};

TEST_F(DataBuilderReadBack, MarkerAndPicturesKeepToTheirColours) {
  // The marker is an empty file. It is asked for once in lower and once in upper case, so the
  // lookup has to find it under either spelling.
  EXPECT_EQ(file_exists("vrel.rop"), 1);
  EXPECT_EQ(get_file_name_size("VREL.ROP"), 0);
  Bytes sheet_palette, mouse_palette;
  for (const char* name : {"fonts\\11x15.lbm", "uidata\\mouse.lbm"}) {
    Bytes palette;
    const Bytes pixels = load_picture(name, &palette);
    for (uint8_t p : pixels) ASSERT_LE(p, 245) << name;  // 246 up belong to the toolkit
    (std::string(name).find("mouse") != std::string::npos ? mouse_palette : sheet_palette) =
        palette;
  }
  // Both carry the menu palette.
  EXPECT_EQ(sheet_palette, mouse_palette);
}

// The font the front end builds from the sheet.
uint8_t sheet_cells[GLYPH_CELLS_BYTES];
uint8_t sheet_widths[256];
// A Font takes a plain function with no context argument, so the cells it draws from have to live
// at file level.
void draw_sheet_glyph(int32_t c, int32_t x, int32_t y, int32_t colour) {
  draw_glyph_cell(sheet_cells, c, x, y, colour);
}

TEST_F(DataBuilderReadBack, GlyphSheetMakesAProportionalFont) {
  load_glyph_sheet("FONTS\\11X15.LBM", sheet_cells, sheet_widths);
  for (int c = 1; c < 256; ++c) {
    // A cell is 16 by 16 bytes, one per pixel, and code c starts at c * 256: 'A', code 65, starts
    // at byte 16640.
    const uint8_t* cell = sheet_cells + c * 256;
    int ink = 0;
    for (int i = 0; i < 256; ++i) ink += cell[i] != 0;
    // The space, code 32, counts as not printable here: it has no ink and takes GLYPH_EMPTY_WIDTH
    // like the unused codes.
    const bool printable = (c >= 1 && c <= 3) || (c >= 33 && c <= 126);
    EXPECT_EQ(ink > 0, printable) << "code " << c;
    if (!printable) {
      EXPECT_EQ(sheet_widths[c], GLYPH_EMPTY_WIDTH) << c;
      continue;
    }
    for (int k = 0; k < 16; ++k) {
      EXPECT_EQ(cell[k], 0) << "code " << c << ": row 0 stays clear above the capitals";
      EXPECT_EQ(cell[15 * 16 + k], 0) << "code " << c << ": the cell is 15 rows high";
    }
    for (int r = 0; r < 16; ++r) {
      EXPECT_EQ(cell[r * 16], 0) << "code " << c << ": column 0 is the gap before it";
      for (int k = 0; k < 16; ++k) ASSERT_LE(cell[r * 16 + k], 1) << c;
    }
    EXPECT_LE(sheet_widths[c], 11) << "code " << c;
  }
  // Equal digit widths keep a number the same width when its digits change.
  for (int c = '0'; c <= '9'; ++c) EXPECT_EQ(sheet_widths[c], sheet_widths['0']);

  // Text laid out in it advances by width + 1, and each glyph's ink stays
  // inside its advance, so neighbours never touch.
  const Font font{draw_sheet_glyph, 11, 15, FONT_PROPORTIONAL, sheet_widths};
  set_text_font(&font);
  const char* text = "Quick Start: 12 Missions!";
  int32_t expected_width = 0;
  // The cast keeps the index from going negative where char is signed.
  for (const char* c = text; *c; ++c) expected_width += sheet_widths[uint8_t(*c)] + 1;
  EXPECT_EQ(get_text_string_width(text), expected_width);
  EXPECT_EQ(get_text_character_height(), 16);

  // The screen draws straight into this vector, so the vector must stay alive and keep its size
  // until destroy_screen. With a modulo of 0, rows are exactly 400 bytes apart.
  Bytes pixels(400 * 40, 0);
  Screen* screen = assign_screen(400, 40, 0, pixels.data());
  set_active_screen(screen);
  int32_t x = 5;
  for (const char* c = text; *c; ++c) {
    // Cleared before each character, so any ink found below belongs to this glyph alone.
    std::fill(pixels.begin(), pixels.end(), 0);
    text_x_position = x;
    text_y_position = 10;
    text_colour = 251;
    print_text_character(*c);
    EXPECT_EQ(text_x_position, x + sheet_widths[uint8_t(*c)] + 1);
    for (int32_t py = 0; py < 40; ++py) {
      for (int32_t px = 0; px < 400; ++px) {
        const uint8_t p = pixels[py * 400 + px];
        if (p == 0) continue;
        EXPECT_EQ(p, 251);
        // The pen's own column stays blank. With the pen at 5 and a width of 7, the pen moves to
        // 13 and ink may lie only in columns 6 to 12.
        EXPECT_TRUE(px > x && px < text_x_position) << *c << " at column " << px;
        EXPECT_TRUE(py >= 10 && py < 10 + 15) << *c;
      }
    }
    x = text_x_position;
  }
  destroy_screen(screen);
}

// Characters a reader could take for one another, in the menus' times,
// scores and names, differ in several pixels of their cells.
TEST_F(DataBuilderReadBack, GlyphsEasilyConfusedAreToldApart) {
  // Loaded again here, so that this test also works when it is run alone.
  load_glyph_sheet("FONTS\\11X15.LBM", sheet_cells, sheet_widths);
  constexpr int32_t LEAST_DIFFERENCE = 4;
  for (const char* pair : {"0O", "0A", "08", "0B", "0D", "8B", "OQ", "1l", "1I", "lI", "5S", "2Z"}) {
    const uint8_t* a = sheet_cells + static_cast<uint8_t>(pair[0]) * 256;
    const uint8_t* b = sheet_cells + static_cast<uint8_t>(pair[1]) * 256;
    int32_t differ = 0;
    // Counts the pixels that differ at the same place in both cells, out of 256.
    for (int32_t i = 0; i < 256; ++i) differ += a[i] != b[i];
    EXPECT_GE(differ, LEAST_DIFFERENCE) << pair;
  }
}

TEST_F(DataBuilderReadBack, PointerShapesSitWhereThePointerReadsThem) {
  // x is the shape's left column in the sheet, and every shape starts at row 0. The hot spot is
  // counted from the shape's own corner.
  struct Shape {
    int32_t x, width, height, hot_x, hot_y;
  };
  const Shape shapes[] = {{0, 32, 32, 0, 0},     {32, 32, 32, 15, 15},  {64, 32, 32, 15, 15},
                          {96, 32, 32, 15, 15},  {128, 32, 32, 15, 15}, {160, 32, 32, 15, 15},
                          {192, 32, 32, 15, 15}, {224, 32, 32, 15, 15}, {256, 18, 12, 7, 4}};
  Bytes palette;
  const Bytes pixels = load_picture("uidata\\mouse.lbm", &palette);
  Bytes covered(640 * 480, 0);
  for (const Shape& s : shapes) {
    // Colours 0 and 1 are transparent; a shape must bring exactly two others,
    // or the pointer would drop the rest.
    std::vector<uint8_t> colours;
    // The bounds start beyond any coordinate in a 32-pixel cell, so the first visible pixel
    // replaces all four.
    int32_t left = 99, right = -1, top = 99, bottom = -1;
    for (int32_t y = 0; y < s.height; ++y) {
      for (int32_t x = 0; x < s.width; ++x) {
        // The whole cell is marked, transparent pixels included; what stays unmarked must be
        // colour 0 at the end.
        covered[y * 640 + s.x + x] = 1;
        const uint8_t p = pixels[y * 640 + s.x + x];
        if (p <= 1) continue;
        if (std::find(colours.begin(), colours.end(), p) == colours.end()) colours.push_back(p);
        left = std::min(left, x), right = std::max(right, x);
        top = std::min(top, y), bottom = std::max(bottom, y);
      }
    }
    // Fatal, because the contrast check below indexes both entries.
    ASSERT_EQ(colours.size(), 2u) << "shape at " << s.x;
    // The hot spot is compared with the box around the visible pixels.
    EXPECT_TRUE(s.hot_x >= left && s.hot_x <= right && s.hot_y >= top && s.hot_y <= bottom)
        << "the hot spot of the shape at " << s.x << " lies on it";
    // The pair differs enough to read on any background.
    int contrast = 0;
    // Sums the differences of the three channels: (0,0,0) against (70,70,70) gives 210 and passes.
    for (int i = 0; i < 3; ++i)
      contrast += std::abs(palette[colours[0] * 3 + i] - palette[colours[1] * 3 + i]);
    EXPECT_GE(contrast, 200) << "shape at " << s.x;
  }
  EXPECT_NE(pixels[0], 0);  // the arrow's tip is its hot spot
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    if (covered[i]) continue;
    ASSERT_EQ(pixels[i], 0) << "stray pixel " << i % 640 << "," << i / 640;
  }
}

TEST_F(DataBuilderReadBack, ToolkitSpritesUseTheToolkitColours) {
  std::map<std::string, Bytes> read;
  for (const char* name :
       {"uidata\\closeon.bm", "uidata\\closeoff.bm", "uidata\\resize.bm", "uidata\\resizing.bm"}) {
    EXPECT_EQ(get_file_name_size(name), 256) << name;
    // 9 is neither 0 nor within 246 to 251, so a pixel the loader did not write fails the colour
    // check.
    Bytes pixels(256, 9);
    Sprite sprite{UI_SPRITE_SIZE, UI_SPRITE_SIZE, 0, 0, pixels.data()};
    ASSERT_EQ(load_sprite_pixels(name, &sprite, UI_SPRITE_COLOUR_OFFSET), 1) << name;
    // The unary plus turns the byte into an int, so a failure prints a number and not a character.
    for (uint8_t p : pixels) EXPECT_TRUE(p == 0 || (p >= 246 && p <= 251)) << name << " " << +p;
    EXPECT_NE(pixels[0], 0) << name;
    EXPECT_NE(pixels[255], 0) << name;
    read[name] = pixels;
  }
  // Pressed and released look different.
  EXPECT_NE(read["uidata\\closeon.bm"], read["uidata\\closeoff.bm"]);
  EXPECT_NE(read["uidata\\resize.bm"], read["uidata\\resizing.bm"]);
}

}  // namespace
}  // namespace vrel
