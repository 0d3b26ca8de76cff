/*
 * Builds IFF picture files byte by byte and checks how they are decoded, and how pictures and
 * screen shots are encoded. The small builders nest, chunks inside a form, so a test can choose a
 * BODY by hand or damage a single field. Decoding is tested on images in memory; loading goes
 * through real files in a temporary directory, written before the call. Damaged files end the
 * process, so those cases run as death tests. The screen shot test puts a fake palette handler and
 * a small screen in place first, then reads back what was saved.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "library/debug/debug_log.h"
#include "library/graphics/display.h"
#include "library/graphics/picture.h"
#include "library/graphics/tests/block_test_support.h"
#include "library/os/window_requests.h"
#include "library/system/files.h"
#include "library/system/memory.h"
#include "library/testkit/test_support.h"

namespace vrel {
namespace {

using test_support::TemporaryTree;
using test_support::SENTINEL;
using test_support::TestRandom;
using test_support::SentinelScreen;
using Bytes = std::vector<uint8_t>;

// IFF numbers are stored high byte first: 816 is written as 0, 0, 3, 48.
void put32(Bytes& b, uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) b.push_back(static_cast<uint8_t>(v >> s));
}

// The length field counts the data without its pad byte. Three bytes of data give length 3 but
// take 8 + 3 + 1 = 12 bytes, which keeps the next chunk on an even offset.
Bytes chunk(const char* id, const Bytes& data) {
  Bytes b(id, id + 4);
  put32(b, static_cast<uint32_t>(data.size()));
  b.insert(b.end(), data.begin(), data.end());
  if (data.size() & 1) b.push_back(0);
  return b;
}

// The 20 bytes of a BMHD: size at 0, depth 8 at byte 8, compression at byte 10, aspect 1 to 1 at
// 14 and the page size, here the picture's own, at 16. Width and height are 16-bit, so 640 is
// stored as 2, 128.
Bytes bmhd(int32_t width, int32_t height, uint8_t compression) {
  Bytes b = {uint8_t(width >> 8), uint8_t(width), uint8_t(height >> 8), uint8_t(height),
             0, 0, 0, 0, 8, 0, compression, 0, 0, 0, 1, 1,
             uint8_t(width >> 8), uint8_t(width), uint8_t(height >> 8), uint8_t(height)};
  return b;
}

// The form length includes the 4 bytes of the type but not the 8 bytes before it: a form with one
// BMHD chunk says 4 + 28 = 32.
Bytes form(const std::vector<Bytes>& chunks, const char* type = "PBM ") {
  Bytes body(type, type + 4);
  for (const Bytes& c : chunks) body.insert(body.end(), c.begin(), c.end());
  Bytes b = {'F', 'O', 'R', 'M'};
  put32(b, static_cast<uint32_t>(body.size()));
  b.insert(b.end(), body.begin(), body.end());
  return b;
}

// The stream is a temporary that closes at the end of the statement, so the file is complete when
// the next call opens it.
void write_file(const char* name, const Bytes& bytes) {
  std::ofstream(name, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Decodes a file image into a fresh destination of the given size.
Bytes decode(const Bytes& file, int32_t width, int32_t height, PictureError expected = PICTURE_OK) {
  // The sentinel fill shows which bytes the reader left alone. Because the buffer is not null,
  // read_picture writes into it and allocates nothing.
  Bytes out(std::size_t(width) * height, SENTINEL);
  uint8_t* buffer = out.data();
  EXPECT_EQ(read_picture(file.data(), file.size(), &buffer, width, height, 0, nullptr, nullptr,
                         nullptr),
            expected);
  return out;
}

TEST(PictureRead, RoundTripsRawAndByteRun1AtOddAndEvenWidths) {
  TestRandom random(3);
  Bytes palette(PICTURE_PALETTE_BYTES);
  for (uint8_t& c : palette) c = static_cast<uint8_t>(random.next());
  // Odd widths need a pad byte in each row; 130 and 257 pass the 128 bytes that one ByteRun1
  // control byte can cover, so long runs and literals have to be split.
  for (const int32_t width : {1, 2, 3, 15, 16, 17, 130, 257}) {
    for (const int32_t compression : {PICTURE_UNCOMPRESSED, PICTURE_BYTERUN1}) {
      const int32_t height = 5;
      // Runs of every length, literals and a row pitch wider than the picture.
      const int32_t pitch = width + 3;
      Bytes pixels(std::size_t(pitch) * height, 0x77);
      // Row 1 is one long run, row 2 changes every five pixels and the other rows are random,
      // which gives mainly literals. The three bytes past each row stay 0x77 and must not end up
      // in the file.
      for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
          pixels[y * pitch + x] = y == 1 ? 9 : (y == 2 ? uint8_t(x / 5) : uint8_t(random.next()));
      const PictureImage image{pixels.data(), width, height, pitch, palette.data(), compression, 0};
      const Bytes file = encode_picture(image);
      ASSERT_EQ(file.size() % 2, 0u);

      // A null buffer and a size of 0 by 0 make the reader allocate the pixels and take the size
      // from the file. The rows come back packed at the picture's width, and the caller has to
      // free them.
      uint8_t* buffer = nullptr;
      Bytes read_palette(PICTURE_PALETTE_BYTES);
      int32_t read_width = 0, read_height = 0;
      ASSERT_EQ(read_picture(file.data(), file.size(), &buffer, 0, 0, 0, read_palette.data(),
                             &read_width, &read_height),
                PICTURE_OK)
          << width << " " << compression;
      ASSERT_EQ(read_width, width);
      ASSERT_EQ(read_height, height);
      for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
          ASSERT_EQ(buffer[y * width + x], pixels[y * pitch + x]) << width << " " << x << "," << y;
      EXPECT_EQ(read_palette, palette);
      VREL_FREE(buffer);
    }
  }
}

TEST(PictureRead, OddWidthRowsSkipTheirPadByte) {
  // 15 wide uncompressed: 16-byte source rows whose last byte is padding.
  Bytes body;
  for (int r = 0; r < 2; ++r) {
    // Row 0 holds 1 to 15 and row 1 holds 21 to 35, so a pad byte taken for a pixel would shift
    // the second row visibly.
    for (int k = 0; k < 15; ++k) body.push_back(static_cast<uint8_t>(r * 20 + k + 1));
    body.push_back(0xAB);
  }
  const Bytes file = form({chunk("BMHD", bmhd(15, 2, 0)), chunk("BODY", body)});
  const Bytes out = decode(file, 16, 2);
  EXPECT_EQ(out[14], 15);
  EXPECT_EQ(out[15], SENTINEL);  // the pad byte is not stored
  EXPECT_EQ(out[16], 21);        // and the next row starts after it
  EXPECT_EQ(out[31], SENTINEL);
}

TEST(PictureRead, DestinationSizeCutsOrKeepsColumnsAndRows) {
  const int32_t width = 640, height = 480;
  Bytes pixels(std::size_t(width) * height);
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x) pixels[y * width + x] = uint8_t(x * 3 + y * 7);
  const Bytes file =
      encode_picture({pixels.data(), width, height, width, nullptr, PICTURE_BYTERUN1, 0});
  // Columns past 400 are dropped, but the source still advances by its full 640 bytes for each
  // row.
  const Bytes small = decode(file, 400, 300);
  for (int32_t y = 0; y < 300; ++y)
    for (int32_t x = 0; x < 400; ++x) ASSERT_EQ(small[y * 400 + x], pixels[y * width + x]);
  // The top left 3 by 2 pixels of the same buffer, still stepped by its pitch of 640.
  const Bytes tiny = encode_picture({pixels.data(), 3, 2, width, nullptr, PICTURE_UNCOMPRESSED, 0});
  // The destination is 5 wide, so its rows start at 0, 5 and 10. Columns 3 and 4 and the whole
  // third row have no source and keep the sentinel.
  const Bytes wide = decode(tiny, 5, 3);
  EXPECT_EQ(wide[2], pixels[2]);
  EXPECT_EQ(wide[3], SENTINEL);
  EXPECT_EQ(wide[5 + 2], pixels[width + 2]);
  EXPECT_EQ(wide[10], SENTINEL);  // a third row the picture does not have
}

TEST(PictureRead, ByteRun1ControlBytes) {
  struct Case {
    int32_t width;
    Bytes body;
    Bytes pixels;
  };
  // A control byte n from 0 to 127 copies n + 1 literals, a negative one repeats the next byte 1 -
  // n times and 0x80 does nothing. So 0xFD is -3 and gives four 7s, 0x01 takes two literals and
  // 0xFF doubles the 9.
  const Case cases[] = {
      {4, {0xFD, 0x07}, {7, 7, 7, 7}},
      {4, {0x80, 0x01, 0x01, 0x02, 0x80, 0xFF, 0x09}, {1, 2, 9, 9}},
      {3, {0x03, 0x01, 0x02, 0x03, 0x55}, {1, 2, 3}},  // the pad byte decoded, not stored
      {2, {0xFF, 0x05, 0x00, 0x06}, {5, 5, 6, SENTINEL}},  // a short BODY leaves the rest
  };
  for (const Case& c : cases) {
    const Bytes file = form({chunk("BMHD", bmhd(c.width, 2, 1)), chunk("BODY", c.body)});
    Bytes out = decode(file, c.width, 2);
    // The header says two rows but most bodies hold one, so the comparison covers just the pixels
    // listed.
    out.resize(c.pixels.size());
    EXPECT_EQ(out, c.pixels) << "width " << c.width;
  }
}

TEST(PictureRead, ChunksComeInAnyOrderAndForeignOnesAreSkipped) {
  Bytes palette(PICTURE_PALETTE_BYTES);
  for (int i = 0; i < PICTURE_PALETTE_BYTES; ++i) palette[i] = uint8_t(i / 3);
  const Bytes body = {1, 2, 3, 4};
  // The palette comes before the header, and the 3-byte ANNO makes the reader step over a pad byte
  // to find the BMHD.
  const Bytes file = form({chunk("CMAP", palette), chunk("ANNO", {'o', 'd', 'd'}),
                           chunk("BMHD", bmhd(2, 2, 0)), chunk("BODY", body)});
  Bytes out(4);
  uint8_t* buffer = out.data();
  Bytes read_palette(PICTURE_PALETTE_BYTES);
  EXPECT_EQ(read_picture(file.data(), file.size(), &buffer, 2, 2, 0, read_palette.data(), nullptr,
                         nullptr),
            PICTURE_OK);
  EXPECT_EQ(out, body);
  EXPECT_EQ(read_palette, palette);

  // Without a BODY nothing loads, but the palette still arrives; a short
  // CMAP gives what it holds.
  const Bytes no_body = form({chunk("BMHD", bmhd(2, 2, 0)), chunk("CMAP", {9, 8, 7})});
  std::fill(read_palette.begin(), read_palette.end(), 0);
  EXPECT_EQ(read_picture(no_body.data(), no_body.size(), &buffer, 2, 2, 0, read_palette.data(),
                         nullptr, nullptr),
            PICTURE_NO_BODY);
  EXPECT_EQ(read_palette[2], 7);
  EXPECT_EQ(read_palette[3], 0);
}

TEST(PictureRead, LoadersReadFilesByTheirDataNames) {
  TemporaryTree scratch;
  std::filesystem::create_directory("uidata");
  const Bytes body = {5, 6, 7, 8};
  write_file("uidata/pic.lbm", form({chunk("BMHD", bmhd(2, 2, 0)), chunk("BODY", body)}));
  write_file("uidata/none.lbm", form({chunk("BMHD", bmhd(2, 2, 0))}));
  Bytes out(4, 0);
  // Backslashes and capitals in a data name must still find the lower-case file on disk.
  EXPECT_EQ(load_graphics("UIDATA\\PIC.LBM", out.data(), 2, 2, 0, nullptr), 1);
  EXPECT_EQ(out, body);
  // load_graphics does not allocate: a null destination makes it return 0, while load_lbm_graphics
  // below takes a null pointer as a request for memory that the caller frees.
  EXPECT_EQ(load_graphics("uidata\\pic.lbm", nullptr, 2, 2, 0, nullptr), 0);
  // A missing BODY is reported by returning 0; it is not among the fatal errors tested below.
  EXPECT_EQ(load_graphics("uidata\\none.lbm", out.data(), 2, 2, 0, nullptr), 0);
  uint8_t* allocated = nullptr;
  int32_t w = 0, h = 0;
  EXPECT_EQ(load_lbm_graphics("uidata\\pic.lbm", &allocated, 0, 0, 0, nullptr, &w, &h), 1);
  ASSERT_NE(allocated, nullptr);
  EXPECT_EQ(Bytes(allocated, allocated + 4), body);
  EXPECT_EQ(w, 2);
  EXPECT_EQ(h, 2);
  VREL_FREE(allocated);
}

// Every file here is a few bytes long and broken in one way.
TEST(PictureReadDeathTest, CorruptFilesAreFatalWithTheirMessage) {
  // Takes ints so that characters and byte values can share one list without narrowing errors.
  auto raw = [](std::initializer_list<int> bytes) {
    Bytes b;
    for (int v : bytes) b.push_back(static_cast<uint8_t>(v));
    return b;
  };
  Bytes bmhd_too_long = chunk("BMHD", bmhd(2, 2, 0));
  bmhd_too_long[7] = 0x40;  // length 64 in a form that holds 20
  Bytes huge_chunk = chunk("BODY", {1, 2});
  // Byte 4 is the high byte of the length. As a signed 32-bit number the result is negative, so
  // the check against the form's end has to hold for such values too.
  huge_chunk[4] = 0xFF;  // length 0xFF000002
  Bytes form_too_long = form({chunk("BMHD", bmhd(2, 2, 0))});
  // The form now claims two more bytes than the file has.
  form_too_long[7] += 2;
  struct Case {
    const char* what;
    Bytes file;
    const char* message;
  };
  // The last three break the BODY itself: 0x03 wants four literals and finds one, 0xFE has no byte
  // to repeat, and 0xFB repeats 6 times in a row of 4.
  const Case cases[] = {
      {"empty", {}, "Not a FORM File"},
      {"three bytes", raw({'F', 'O', 'R'}), "Not a FORM File"},
      {"another IFF", raw({'F', 'O', 'R', 'X', 0, 0, 0, 4, 'P', 'B', 'M', ' '}), "Not a FORM File"},
      {"planar", form({}, "ILBM"), "Not a PBM File"},
      {"no type", raw({'F', 'O', 'R', 'M', 0, 0, 0, 4}), "Truncated PBM File"},
      {"form past the end", form_too_long, "Truncated PBM File"},
      {"form length under 4", raw({'F', 'O', 'R', 'M', 0, 0, 0, 2, 'P', 'B', 'M', ' '}),
       "Truncated PBM File"},
      {"chunk header cut", raw({'F', 'O', 'R', 'M', 0, 0, 0, 9, 'P', 'B', 'M', ' ', 'B', 'O',
                                'D', 'Y', 0}),
       "Truncated PBM File"},
      {"chunk past the form", form({bmhd_too_long}), "Truncated PBM File"},
      {"huge chunk", form({chunk("BMHD", bmhd(2, 2, 0)), huge_chunk}), "Truncated PBM File"},
      {"short BMHD", form({chunk("BMHD", Bytes(10, 1)), chunk("BODY", {1})}),
       "Bad BMHD in PBM File"},
      {"BODY without BMHD", form({chunk("BODY", {1, 2})}), "Bad BMHD in PBM File"},
      {"zero width", form({chunk("BMHD", bmhd(0, 2, 0)), chunk("BODY", {1, 2})}),
       "Bad BMHD in PBM File"},
      {"literal past the BODY", form({chunk("BMHD", bmhd(4, 1, 1)), chunk("BODY", {0x03, 1})}),
       "Bad BODY in PBM File"},
      {"repeat without its byte", form({chunk("BMHD", bmhd(4, 1, 1)), chunk("BODY", {0xFE})}),
       "Bad BODY in PBM File"},
      {"run across the row end", form({chunk("BMHD", bmhd(4, 2, 1)), chunk("BODY", {0xFB, 1})}),
       "Bad BODY in PBM File"},
  };
  install_debug_log();
  for (const Case& c : cases) {
    // A fresh directory for each case, removed before the next one writes its own bad.lbm.
    TemporaryTree scratch;
    write_file("bad.lbm", c.file);
    Bytes out(64, 0);
    // EXPECT_EXIT runs the load in a child process, so exit code 10 ends the child and the loop
    // goes on. The message must be followed by the name of the file.
    EXPECT_EXIT(load_graphics("bad.lbm", out.data(), 8, 8, 0, nullptr),
                testing::ExitedWithCode(10), std::string(c.message) + " bad.lbm")
        << c.what;
  }
  TemporaryTree scratch;
  Bytes out(4);
  EXPECT_EXIT(load_graphics("missing.lbm", out.data(), 2, 2, 0, nullptr),
              testing::ExitedWithCode(10), "File doesn't exist missing.lbm");
}

TEST(PictureFiles, OversizedDirectoryAndUnreadableFilesAreFatalNamingThem) {
  install_debug_log();
  Bytes out(4);
  const auto load = [&out] { load_graphics("uidata\\mouse.lbm", out.data(), 2, 2, 0, nullptr); };
  {
    TemporaryTree scratch;
    // One byte over the limit is enough; a sparse file has that size without its data being
    // written.
    test_support::make_sparse_file(scratch.in_cwd("uidata/mouse.lbm"), PICTURE_FILE_LIMIT + 1);
    // The pattern is a regular expression, and the plain dot after uidata matches the backslash of
    // the name.
    EXPECT_EXIT(load(), testing::ExitedWithCode(10),
                "File uidata.mouse\\.lbm is larger than its format can hold");
  }
  {
    TemporaryTree scratch;
    // A directory with the picture's name counts as a missing file.
    test_support::make_directories(scratch.in_cwd("uidata/mouse.lbm"));
    EXPECT_EXIT(load(), testing::ExitedWithCode(10), "File doesn't exist uidata.mouse\\.lbm");
  }
  {
    TemporaryTree scratch;
    test_support::write_text_file(scratch.in_cwd("uidata/mouse.lbm"), "FORM");
    // Declared after the tree, so it is destroyed first, while the file it refers to still exists.
    test_support::UnreadableFile locked(scratch.in_cwd("uidata/mouse.lbm"), scratch.root());
    EXPECT_EXIT(load(), testing::ExitedWithCode(10),
                "Cannot open : Load Variable Length File uidata.mouse\\.lbm");
  }
}

// The hardware palette as a fake display holds it.
Bytes hardware_palette(PICTURE_PALETTE_BYTES);
// Stands in for the display: p[0] is the destination address, p[1] the first entry and p[2] the
// number of entries, each 3 bytes long.
intptr_t read_hardware_palette(int32_t, intptr_t param) {
  const auto& block = *reinterpret_cast<DisplayRequestBlock*>(param);
  std::memcpy(reinterpret_cast<uint8_t*>(block.p[0]), hardware_palette.data() + block.p[1] * 3,
              block.p[2] * 3);
  return 0;
}

TEST(PictureShot, ShotsShareOneNumberingAndReadBack) {
  TemporaryTree scratch;
  // The files are empty because just their names matter. Numbers 0 and 1 are taken in different
  // letter case, and 2 must come out as the next free one.
  write_file("SHOT0000.LBM", {});
  write_file("shot0001.lbm", {});  // a menu-screen shot
  Bytes& rgb = hardware_palette;
  for (int i = 0; i < PICTURE_PALETTE_BYTES; ++i) rgb[i] = uint8_t(255 - i / 3);
  // Set before take_screen_shot, which gets the palette it saves through this request.
  set_window_request_handler(WindowRequest::READ_PALETTE, read_hardware_palette);

  // An odd width: the rows need their pad bytes.
  SentinelScreen screen(7, 3);
  for (int32_t y = 0; y < 3; ++y)
    for (int32_t x = 0; x < 7; ++x) screen_line_start[y][x] = uint8_t(10 * y + x);
  EXPECT_EQ(find_free_screen_shot_number(), 2);
  take_screen_shot();
  ASSERT_TRUE(std::filesystem::exists("SHOT0002.LBM"));

  std::size_t size = 0;
  auto* file = static_cast<uint8_t*>(VREL_LOAD_VARIABLE_LENGTH_FILE("SHOT0002.LBM", &size));
  ASSERT_NE(file, nullptr);
  const Bytes bytes(file, file + size);
  VREL_FREE(file);
  // Rows of 7 pixels are padded to 8 bytes.
  const uint32_t body_length = 8 * 3;
  // 816 is the type (4), the BMHD chunk (28), the CMAP chunk (776) and the header of the BODY (8).
  // The further 8 are the form's own header, which its length leaves out.
  EXPECT_EQ(size, 8 + 816 + body_length);
  const Bytes head = {'F', 'O', 'R', 'M', 0, 0, uint8_t((816 + body_length) >> 8),
                      uint8_t(816 + body_length), 'P', 'B', 'M', ' ', 'B', 'M', 'H', 'D', 0, 0, 0,
                      20, 0, 7, 0, 3, 0, 0, 0, 0, 8, 0, 0, 0, 0, 0, 1, 1, 0, 7, 0, 3};
  EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + head.size()), head);

  Bytes palette(PICTURE_PALETTE_BYTES);
  uint8_t* pixels = nullptr;
  int32_t w = 0, h = 0;
  ASSERT_EQ(load_lbm_graphics("shot0002.lbm", &pixels, 0, 0, 0, palette.data(), &w, &h), 1);
  EXPECT_EQ(w, 7);
  EXPECT_EQ(h, 3);
  for (int32_t y = 0; y < 3; ++y)
    for (int32_t x = 0; x < 7; ++x) EXPECT_EQ(pixels[y * 7 + x], 10 * y + x);
  EXPECT_EQ(palette, rgb);
  VREL_FREE(pixels);

  // The menu screen's shot takes the next number in its own spelling.
  const Bytes menu(640 * 480, 3);
  // The file name is a format that receives the number, here 3, since the shot above took 2.
  EXPECT_EQ(write_screen_shot("shot%04d.lbm", "Too many Screen Shots", menu.data(), 640, 480, 640,
                              80),
            1);
  EXPECT_TRUE(std::filesystem::exists("shot0003.lbm"));
  // 816 + 640 * 480 = 308016, plus the 8 bytes of the form header; the width is even, so no row
  // has a pad byte.
  EXPECT_EQ(std::filesystem::file_size("shot0003.lbm"), 308016u + 8);
}

}  // namespace
}  // namespace vrel
