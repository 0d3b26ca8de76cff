/*
 * Builds the sample data tree with the data builder in a temporary directory, then checks the
 * theatres through the game's own loaders and renderer. The suite makes the tree the current
 * directory, because the loaders and the file reads here use relative names. Loading fills global
 * state such as the terrain grid, the feature layers and the palette tables, so a test must load a
 * theatre before it reads those or draws. Some tests inspect the loaded data directly, and others
 * draw frames into a plain pixel buffer and count the colours in it.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "library/3dvisual/features.h"
#include "library/3dvisual/frame_driver.h"
#include "library/3dvisual/object_buffer.h"
#include "library/3dvisual/object_library.h"
#include "library/3dvisual/palette_3d.h"
#include "library/3dvisual/visual_3d_hooks.h"
#include "library/3dvisual/sky.h"
#include "library/3dvisual/terrain.h"
#include "library/graphics/palette.h"
#include "library/graphics/screen.h"
#include "library/maths/matrix.h"
#include "library/maths/trig_tables.h"
#include "library/maths/vectors.h"
#include "library/testkit/test_support.h"
#include "tools/tests/sample_scene.h"

namespace vrel {
namespace {

namespace fs = std::filesystem;

// The built tree as the current directory, once for all cases.
class SampleTheatres : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    char pattern[] = "/tmp/vrel_theatres_XXXXXX";
    // mkdtemp writes the final name over the X characters, so the pattern must be a writable
    // array. A failed ASSERT returns from this function at once, leaving the later steps undone.
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = pattern;
    // Only standard output is dropped; the builder's error messages still reach the test log.
    const std::string command = std::string(VREL_DATA_BUILDER) + " " + root_ + "/data > /dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    // Saved before the change of directory, so that the teardown can go back to it.
    previous_ = fs::current_path();
    fs::current_path(root_ + "/data");
    compute_trig_tables();
  }
  // Leaves the tree before deleting it. The error_code overload keeps a failed removal from
  // throwing.
  static void TearDownTestSuite() {
    fs::current_path(previous_);
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }
  static void load(const char* theatre) { test::load_sample_theatre(theatre); }
  // Reads a whole file, named relative to the built tree. A file that cannot be opened gives an
  // empty vector, so two missing files compare equal and fail the EXPECT_NE checks that use this.
  static std::vector<uint8_t> bytes(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  static std::string root_;
  static fs::path previous_;
};
std::string SampleTheatres::root_;
fs::path SampleTheatres::previous_;

const char* const THEATRES[] = {"vurav.wz", "korea.wz", "afghan.wz", "saratov.wz"};

// Reads a little-endian signed 16-bit value: the bytes 0x2c 0x01 give 300, and 0xff 0xff give -1.
int16_t i16(const uint8_t* p) { return static_cast<int16_t>(p[0] | p[1] << 8); }

// Every polygon face of every sector feature: its middle and its surface.
struct FaceMiddle {
  // World coordinates in 1/256 foot, as the elevation and surface lookups take them.
  int32_t x, y;
  int surface;
};
// Decodes the packed vertex and face lists by hand. Vertices keep their stored order because the
// faces refer to them by index.
std::vector<FaceMiddle> feature_face_middles() {
  std::vector<FaceMiddle> middles;
  for (int sx = 0; sx < FEATURE_SECTORS; ++sx)
    for (int sy = 0; sy < FEATURE_SECTORS; ++sy) {
      const FeatureRecord* record = feature_layer_1[sx][sy];
      if (!record || !record->face_list) continue;
      std::vector<std::pair<int64_t, int64_t>> vertices;
      // The first two bytes of the list are its vertex count, so the entries start after them.
      const uint8_t* p = record->vertex_list + 2;
      for (int k = 0; k < i16(record->vertex_list); ++k) {
        // A coarse step is 2^18 units and byte 128 is the sector's origin. Sixteen steps make one
        // sector of 2^22 units, so byte 144 lands on the far edge.
        int64_t x = (p[1] - 128) * (1 << 18), y = (p[2] - 128) * (1 << 18);
        const uint8_t flags = p[0];
        p += 3;
        // Entries vary in length: flag 4 adds a pair of bytes in steps of 4096, and flag 8 a
        // further pair in steps of 64, both centred on 32. The pairs must be consumed in this
        // order, or the next vertex is read from the wrong byte. Coarse byte 130 with a first fine
        // byte of 33 gives 2 * 262144 + 4096 = 528384.
        if (flags & 4) x += (p[0] - 32) * 4096, y += (p[1] - 32) * 4096, p += 2;
        if (flags & 8) x += (p[0] - 32) * 64, y += (p[1] - 32) * 64, p += 2;
        vertices.push_back({x + (int64_t{sx} << 22), y + (int64_t{sy} << 22)});
      }
      const uint8_t* f = record->face_list + 2;
      for (int k = 0; k < i16(record->face_list); ++k) {
        const uint8_t mode = f[0], surface = f[1], n = f[2];
        // The vertex indices follow the three header bytes and one more byte, or two more when the
        // mode is 3.
        const uint8_t* index = f + 3 + (mode == 3 ? 2 : 1);
        // Moves on to the next face before the mode test below, so that skipped faces are still
        // stepped over.
        f = index + n;
        if (mode < 2) continue;
        int64_t x = 0, y = 0;
        // The middle is the mean of the vertices, which lies inside a convex face. The sums are
        // 64-bit so that adding several world coordinates cannot overflow; n must be at least 1.
        for (int v = 0; v < n; ++v) x += vertices[index[v]].first, y += vertices[index[v]].second;
        middles.push_back({static_cast<int32_t>(x / n), static_cast<int32_t>(y / n), surface});
      }
    }
  return middles;
}

TEST_F(SampleTheatres, EachLoadsWithTheGamesOwnLoaders) {
  for (const char* theatre : THEATRES) {
    SCOPED_TRACE(theatre);
    load(theatre);
    ASSERT_NE(terrain_grid, nullptr);
    EXPECT_GT(max_terrain_elevation, 0);
    // Elevations are in 1/256 foot, so this bound is 32767 feet.
    EXPECT_LE(max_terrain_elevation, 32767 * 256);
    EXPECT_GT(num_stars, 300);
    for (int k = 0; k < num_stars; ++k) ASSERT_LE(star_map[k].klass, 7);
    // The frame test below counts colours 83 to 154 as terrain, the same range as these bounds.
    EXPECT_GE(terrain_colours[0], 83);
    EXPECT_LE(terrain_colours[1], 154);
    int features = 0, super_features = 0;
    for (auto& row : feature_layer_1)
      for (const FeatureRecord* r : row) features += r != nullptr;
    for (auto& row : super_feature_layer_1)
      for (const FeatureRecord* r : row) super_features += r != nullptr;
    EXPECT_GT(features, 100);
    EXPECT_GT(super_features, 4);
  }
}

TEST_F(SampleTheatres, SceneryLiesOnLevelGroundDrawnAtOnce) {
  for (const char* theatre : THEATRES) {
    SCOPED_TRACE(theatre);
    load(theatre);
    std::map<int, int> surfaces;
    // Puts every decoded face middle through the game's own lookups, so the scenery and the
    // terrain grid are checked against each other. The tally uses the surface that the lookup
    // returns.
    for (const FaceMiddle& m : feature_face_middles()) {
      const int found = get_surface_type(m.x, m.y);
      ++surfaces[found];
      ASSERT_NE(found, SURFACE_UNKNOWN) << m.x << "," << m.y;
      ASSERT_EQ(get_terrain_elevation(m.x, m.y), 0) << m.x << "," << m.y;
      // The grid is stored by x, then y, with posts 2^20 units (4096 feet) apart: x = 0x7800000 is
      // row 120. Anding both textures with the flag demands it of both triangles of the cell.
      const GridPost& post = terrain_grid[(m.x >> 20) * GRID_POSTS + (m.y >> 20)];
      ASSERT_TRUE((post.texture1 & post.texture2 & TRIANGLE_AT_ONCE) != 0) << m.x << "," << m.y;
    }
    EXPECT_GT(surfaces[SURFACE_RIVER], 20);
    EXPECT_GT(surfaces[SURFACE_ROAD], 50);
    EXPECT_GT(surfaces[SURFACE_RUNWAY], 0);
    EXPECT_GT(surfaces[SURFACE_TAXIWAY], 0);
  }
}

TEST_F(SampleTheatres, EachHasLandOfItsOwn) {
  std::map<std::string, int32_t> highest;
  std::vector<std::vector<uint8_t>> grids;
  for (const char* theatre : THEATRES) {
    load(theatre);
    // Kept in whole feet, to match the limits below.
    highest[theatre] = max_terrain_elevation / 256;
    grids.push_back(bytes(std::string(theatre) + "/GRIDPOST.BIN"));
    // Ground at sea level and hills above it in every theatre.
    int level = 0;
    for (int k = 0; k < GRID_POSTS * GRID_POSTS; ++k) level += terrain_grid[k].height == 0;
    EXPECT_GT(level, 2000) << theatre;
    // With the check above, this leaves at least 2000 posts on either side of the level and raised
    // split.
    EXPECT_LT(level, GRID_POSTS * GRID_POSTS - 2000) << theatre;
  }
  EXPECT_GT(highest["korea.wz"], 6000);     // a snowy range
  EXPECT_GT(highest["afghan.wz"], 9000);    // desert mountains
  EXPECT_LT(highest["saratov.wz"], 1000);   // the training plain
  EXPECT_LT(highest["vurav.wz"], 4000);     // green hills
  // Compares each pair once, six in all for four theatres.
  for (std::size_t a = 0; a < grids.size(); ++a)
    for (std::size_t b = a + 1; b < grids.size(); ++b) EXPECT_NE(grids[a], grids[b]);
  for (const char* theatre : {"korea.wz", "afghan.wz", "saratov.wz"})
    EXPECT_NE(bytes(std::string(theatre) + "/TERRAIN.RGB"), bytes("vurav.wz/TERRAIN.RGB")) << theatre;
}

// A frame of each theatre from low over its middle, at full detail: land,
// scenery and sky, every pixel inside the screen. With VREL_TEST_PICTURES the
// frames are written out in the theatre's colours.
TEST_F(SampleTheatres, EachDrawsAFrameOfItsOwnColours) {
  // The frame sits between two guard bands of 4096 bytes filled with 0xee, so a write just outside
  // the screen shows up as a changed byte.
  std::vector<uint8_t> pixels(640 * 480 + 2 * 4096, 0xee);
  for (const char* theatre : THEATRES) {
    SCOPED_TRACE(theatre);
    load(theatre);
    initialise_colour_intensity();
    initialise_solid_colours();
    initialise_terrain_palette();
    Screen* screen = assign_screen(640, 480, 0, pixels.data() + 4096);
    set_active_screen(screen);
    set_3d_viewport(0, 0, 640, 480);
    VisualConfig config = default_visual_config;
    config.scan_radius = 7;
    config.object_detail = 2;
    set_3d_visual_configuration(config);
    Viewpoint eye{0x7800000, 0x7400000, 0, {}};
    // Set after x and y, since the ground height is looked up at that spot; the eye is 800 feet
    // above it.
    eye.z = get_terrain_elevation(eye.x, eye.y) + 800 * 256;
    get_transformation_matrix(45 * ANGLE_DEGREE, static_cast<BinaryAngle>(-6 * int32_t(ANGLE_DEGREE)), 0, eye.matrix);
    draw_3d_visual(eye);
    std::map<uint8_t, int> colours;
    for (int k = 0; k < 640 * 480; ++k) ++colours[pixels[4096 + k]];
    int terrain = 0;
    for (const auto& [colour, count] : colours) terrain += colour >= 83 && colour <= 154 ? count : 0;
    EXPECT_GT(terrain, 640 * 480 / 3);
    EXPECT_GT(colours.size(), 12u);
    // Both guard bands must still hold their fill after the frame.
    for (int k = 0; k < 4096; ++k) ASSERT_TRUE(pixels[k] == 0xee && pixels[4096 + 640 * 480 + k] == 0xee);
    // Seen in the theatre's own colours, a clear sky and a white sun.
    uint8_t palette[768] = {};
    std::memcpy(palette, original_rgb_values, sizeof palette);
    // Changes only the local palette copy used for the picture; the pixels and the checks are
    // unaffected.
    for (int c = 155; c <= 167; ++c) palette[3 * c] = 110, palette[3 * c + 1] = 150, palette[3 * c + 2] = 210;
    test_support::write_test_picture(test_support::test_picture_name(theatre), pixels.data() + 4096, 640, 480, 640,
                                     palette);
    destroy_screen(screen);
  }
}

// The whole engine on a sample theatre with its palette: terrain at each
// detail level, scenery, the sky dome and objects of the library, from 500
// and from 5,000 feet. Integer arithmetic throughout, so the frames are the
// same in every build.
TEST_F(SampleTheatres, GroundSkyAndObjectsAtEachDetailFromLowAndHigh) {
  initialise_palette();
  initialise_colour_intensity();
  initialise_solid_colours();
  static VisualInitialisation init = {3, "3DDATA\\", "vurav.wz\\", nullptr};
  initialise_3d_visual(&init);
  std::vector<uint8_t> pixels(640 * 480);
  Screen* screen = assign_screen(640, 480, 0, pixels.data());
  set_active_screen(screen);
  set_3d_viewport(0, 0, 640, 480);
  // The frame calls this hook to queue the standing objects, so they must be placed before each
  // draw.
  shoe_horn_user_routine_into_3d_visual(test::queue_standing_objects);
  struct Case {
    int32_t detail, feet;
    uint32_t checksum;  // of the whole frame; 0: not pinned
  } const cases[] = {{0, 500, 0},          {1, 500, 0}, {2, 500, 0xb77f6a39},
                     {0, 5000, 0x18803205}, {1, 5000, 0}, {2, 5000, 0}};
  for (const Case& c : cases) {
    const std::string name = "detail" + std::to_string(c.detail) + "-" + std::to_string(c.feet) + "ft";
    SCOPED_TRACE(name);
    VisualConfig config = default_visual_config;
    config.scan_radius = 7;
    config.terrain_detail = c.detail;
    config.object_detail = OBJECT_DETAIL_TEXTURES | OBJECT_DETAIL_GOURAUD;
    set_3d_visual_configuration(config);
    Viewpoint eye{0x7800000, 0x7400000, 0, {}};
    eye.z = get_terrain_elevation(eye.x, eye.y) + c.feet * 256;
    get_transformation_matrix(45 * ANGLE_DEGREE,
                              static_cast<BinaryAngle>(-(c.feet > 1000 ? 12 : 4) * int32_t(ANGLE_DEGREE)), 0,
                              eye.matrix);
    // Frees the previous case's objects before making new ones, and keeps the eye, from which the
    // hook works out their ranges.
    test::place_standing_objects(eye);
    // Refilled for each case, so a pixel the frame leaves undrawn is found by the count of 0xee
    // below.
    std::fill(pixels.begin(), pixels.end(), 0xee);
    draw_3d_visual(eye);
    std::map<uint8_t, int> colours;
    for (uint8_t p : pixels) ++colours[p];
    EXPECT_EQ(colours.count(0xee), 0u);  // every pixel drawn
    EXPECT_GT(colours.size(), 16u);
    const uint32_t sum = test_support::picture_checksum(pixels.data(), 640, 480, 640);
    if (c.checksum) {
      // A mismatch prints the new sum in hexadecimal, the form used in the table of cases.
      EXPECT_EQ(sum, c.checksum) << std::hex << sum;
    }
    test_support::write_test_picture(test_support::test_picture_name(name), pixels.data(), 640, 480, 640,
                                     original_rgb_values);
  }
  // Unhooked before the objects are destroyed, so that no later frame calls the routine.
  shoe_horn_user_routine_into_3d_visual(nullptr);
  test::remove_standing_objects();
  destroy_screen(screen);
}

// Near the eye the ground is drawn as small flat triangles in the colours of
// its texture, lit; below full light a ramp's top colours merge, so the
// desert's sand and rock need grain several steps deep to show any.
TEST_F(SampleTheatres, DesertSandAndRockShowGrainWhenLit) {
  load("afghan.wz");
  constexpr int GROUND = 0, ROCK = 4, VARIANTS = 13;
  const uint8_t* const* tables[] = {lhs_forward_crease_colours, rhs_forward_crease_colours,
                                    lhs_reverse_crease_colours, rhs_reverse_crease_colours};
  for (int klass : {GROUND, ROCK})
    for (int variant = 0; variant < VARIANTS; ++variant)
      for (const uint8_t* const* table : tables)
        for (int light : {150, 203, 255}) {
          SCOPED_TRACE("class " + std::to_string(klass) + " variant " + std::to_string(variant) + " light " +
                       std::to_string(light));
          std::map<uint8_t, int> lit;
          // Lights the 64 colours of one table entry and counts the distinct results. Entries are
          // grouped by class, then variant: rock variant 2 is entry 4 * 13 + 2 = 54.
          for (int k = 0; k < 64; ++k) ++lit[colour_intensity[table[klass * VARIANTS + variant][k]][light]];
          EXPECT_GE(lit.size(), 3u);
          // The map is ordered by colour number, so its last and first keys give the full spread
          // of the lit colours.
          EXPECT_GE(lit.rbegin()->first - lit.begin()->first, 2);
        }
}

}  // namespace
}  // namespace vrel
