/*
 * Builds the data files of a small theatre, first as byte vectors in memory and then on disc under
 * a test's root directory. A grid starts zeroed, takes its posts one at a time, and is either
 * handed in by the test or made flat when the writer gets an empty one. The directories are made
 * before the files go into them. The ground object image and the 3D palettes are separate steps,
 * so a test that needs objects writes its own image over the empty one afterwards.
 */
#include "library/testkit/test_theatre.h"

#include <cstring>
#include <string>

#include "library/testkit/test_support.h"

namespace vrel::test_support {

void set_test_post(std::vector<uint8_t>& grid, int i, int j, uint16_t height, uint8_t classes,
                   uint8_t texture1, uint8_t texture2) {
  // A post takes 8 bytes and i is the slow index: post (1, 2) starts at (257 + 2) * 8 = 2072. Both
  // indices must lie in 0 to 256.
  uint8_t* p = &grid[(static_cast<std::size_t>(i) * TEST_GRID_POSTS + j) * 8];
  // The height is stored low byte first: 300 feet, 0x012C, becomes 0x2C, 0x01.
  p[0] = static_cast<uint8_t>(height), p[1] = static_cast<uint8_t>(height >> 8);
  p[2] = 200, p[3] = 90, p[4] = 91, p[5] = classes, p[6] = texture1, p[7] = texture2;
}

std::vector<uint8_t> make_test_grid() {
  std::vector<uint8_t> grid(TEST_GRID_POSTS * TEST_GRID_POSTS * 8);
  for (int i = 0; i < TEST_GRID_POSTS; ++i)
    for (int j = 0; j < TEST_GRID_POSTS; ++j) set_test_post(grid, i, j, 0);
  return grid;
}

void write_test_theatre(const std::string& root, const std::string& theatre,
                        const std::vector<uint8_t>& grid) {
  const std::string dir = root + "/" + theatre + "/";
  make_directories(dir);
  make_directories(root + "/3DDATA");
  write_bytes(dir + "GRIDPOST.BIN", grid.empty() ? make_test_grid() : grid);
  std::vector<uint8_t> palette(216);
  for (std::size_t k = 0; k < palette.size(); ++k) palette[k] = static_cast<uint8_t>(k);
  write_bytes(dir + "TERRAIN.RGB", palette);
  write_bytes(dir + "TERRCOLS.BIN", {7, 9});
  write_bytes(dir + "FEATURES.BIN", {0, 0, 0, 0});
  write_bytes(dir + "SUPER.BIN", {0, 0, 0, 0});
  write_bytes(dir + "FEATURE1.LYR", std::vector<uint8_t>(16384));
  write_bytes(dir + "SUPER1.LYR", std::vector<uint8_t>(1024));
  // An empty vector still leaves a file there, so opening it succeeds and reading finds no stars.
  write_bytes(dir + "STARMAP.BIN", {});
  // No ground objects: every sector's offset 0.
  write_bytes(dir + "GNDOBJS.BIN", std::vector<uint8_t>(16384));
  write_bytes(root + "/3DDATA/TERRTEXT.BMP", std::vector<uint8_t>(198656, 100));
  write_bytes(root + "/3DDATA/TERRTEXT.CMP", std::vector<uint8_t>(24832, 101));
  // Plain effect frames: explosions 64 texels wide, smoke 32.
  const struct {
    const char* prefix;
    int frames;
    std::size_t bytes;
  } effects[] = {{"GNDEXP", 32, 64 * 64}, {"NEWGND", 32, 64 * 64}, {"AIREXP", 20, 64 * 64},
                 {"AIREXL", 20, 64 * 64}, {"FLKEXP", 20, 64 * 64}, {"SMOKE", 8, 32 * 32}};
  for (const auto& effect : effects)
    for (int i = 1; i <= effect.frames; ++i)
      write_bytes(root + "/3DDATA/" + effect.prefix + std::to_string(i) + ".BMP",
                  std::vector<uint8_t>(effect.bytes, 0));
  // An object library without objects: the ground's tests draw none.
  write_bytes(root + "/3DDATA/3DOBJS.BIN", {0, 0, 0, 0});
  write_bytes(root + "/3DDATA/OBJTEXT.BIN", {0, 0, 0, 0});
}

// A listed sector without records still gets an offset and a count of 0, while an unlisted sector
// keeps offset 0.
std::vector<uint8_t> make_test_ground_object_file(const TestGroundObjects& lists) {
  std::vector<uint8_t> bytes(GROUND_OBJECT_OFFSETS_SIZE, 0);
  for (const auto& [sector, records] : lists) {
    // Taken before the resize, so it points at the count that opens this sector's list.
    const auto offset = static_cast<int32_t>(bytes.size());
    // Sector (1, 2) has its offset at byte 4 * (64 + 2) = 264; both coordinates must stay below
    // 64.
    std::memcpy(&bytes[4 * (64 * sector.first + sector.second)], &offset, 4);
    const auto count = static_cast<int16_t>(records.size());
    bytes.resize(bytes.size() + 2 + 12 * records.size());
    std::memcpy(&bytes[offset], &count, 2);
    // With no records, offset + 2 equals the size of the vector, so indexing there would be out of
    // range.
    if (!records.empty()) std::memcpy(&bytes[offset + 2], records.data(), 12 * records.size());
  }
  return bytes;
}

void write_test_3d_palette(const std::string& root) {
  make_directories(root + "/3DDATA");
  std::vector<uint8_t> rgb(672);
  // Dividing by 3 gives the three bytes of entry e the value e, so the greys run from 0 to 223.
  for (std::size_t k = 0; k < rgb.size(); ++k) rgb[k] = static_cast<uint8_t>(k / 3);
  write_bytes(root + "/3DDATA/3DPAL.RGB", rgb);
  write_bytes(root + "/3DDATA/CLEAR.RGB", std::vector<uint8_t>(39, 200));
  write_bytes(root + "/3DDATA/OVERCAST.RGB", std::vector<uint8_t>(39, 120));
  std::vector<uint8_t> glass(256);
  for (std::size_t c = 0; c < glass.size(); ++c) glass[c] = static_cast<uint8_t>(255 - c);
  write_bytes(root + "/3DDATA/GLASS.CMP", glass);
}

}  // namespace vrel::test_support
