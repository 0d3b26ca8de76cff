// The sample theatres' ground objects load as the game loads them, stand on
// level ground clear of the scenery, and show in a frame with the effects.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "library/3dvisual/features.h"
#include "library/3dvisual/frame_driver.h"
#include "library/3dvisual/ground_objects.h"
#include "library/3dvisual/horizon.h"
#include "library/3dvisual/object_library.h"
#include "library/3dvisual/palette_3d.h"
#include "library/3dvisual/terrain.h"
#include "library/graphics/palette.h"
#include "library/graphics/screen.h"
#include "library/maths/matrix.h"
#include "library/maths/trig_tables.h"
#include "library/testkit/test_support.h"
#include "tools/data_builder/data_builder.h"
#include "tools/tests/sample_scene.h"

namespace vrel {
namespace {

class TheatreObjects : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    tree_ = new test_support::TemporaryTree;
    ASSERT_GT(data_builder::build_data_tree(tree_->cwd()), 0);
    compute_trig_tables();
  }
  static void TearDownTestSuite() {
    delete tree_;
    tree_ = nullptr;
  }
  static test_support::TemporaryTree* tree_;
};
test_support::TemporaryTree* TheatreObjects::tree_ = nullptr;

TEST_F(TheatreObjects, EachTheatreHasBuildingsAndTreesOnLevelGroundClearOfItsScenery) {
  for (const char* theatre : {"vurav.wz", "korea.wz", "afghan.wz", "saratov.wz"}) {
    SCOPED_TRACE(theatre);
    test::load_sample_theatre(theatre);
    std::map<int, int> kinds;
    for (int32_t s = 0; s < GROUND_OBJECT_SECTORS; ++s) {
      const int32_t count = get_ground_object_count(static_sector_lists[s]);
      const GroundObjectRecord* records = get_ground_object_records(static_sector_lists[s]);
      for (int32_t i = 0; i < count; ++i) {
        const GroundObjectRecord& r = records[i];
        ++kinds[r.object_number];
        ASSERT_TRUE(is_3d_object_number_valid(r.object_number)) << r.object_number;
        const int32_t x = (s / 64 << 22) + 256 * r.x, y = (s % 64 << 22) + 256 * r.y;
        // Ground objects stand at height 0: the ground there must be too,
        // drawn at once, and no road, runway or water of the sector's own
        // scenery under them (the distant form's coarse outlines may reach).
        EXPECT_EQ(get_approx_terrain_elevation(x, y), 0) << r.object_number;
        const GridPost& post = terrain_grid[(x >> 20) * GRID_POSTS + (y >> 20)];
        EXPECT_TRUE(post.texture1 & post.texture2 & TRIANGLE_AT_ONCE) << r.object_number;
        const bool bridge = r.object_number == 215 || r.object_number == 341;
        if (const FeatureRecord* feature = bridge ? nullptr : feature_layer_1[x >> 22][y >> 22]) {
          EXPECT_EQ(get_record_surface_type(*feature, false, x & 0x3fffff, y & 0x3fffff), SURFACE_UNKNOWN)
              << r.object_number;
        }
        // Bridges are live targets; every other sample object is one of the
        // fixed-inert kinds.
        EXPECT_EQ(!bridge, (r.flags & GROUND_OBJECT_DESTROYED) != 0) << r.object_number;
        EXPECT_EQ(locate_ground_object({x, y, 0}), &r);
      }
    }
    EXPECT_GE(kinds[482], 3);  // hangars
    EXPECT_GE(kinds[483], 1);  // a control tower
    EXPECT_GE(kinds[125], 2);  // pads
    EXPECT_GE(kinds[127], 100);  // houses
    EXPECT_GE(kinds[387] + kinds[441] + kinds[442], 100);  // trees and bushes
  }
}

int32_t surface_at(int32_t x, int32_t y) {
  const FeatureRecord* feature = feature_layer_1[x >> 22][y >> 22];
  return feature ? get_record_surface_type(*feature, false, x & 0x3fffff, y & 0x3fffff) : SURFACE_UNKNOWN;
}

// Where a road meets a river a bridge carries it: over water at its middle,
// on the road at both ends.
TEST_F(TheatreObjects, BridgesCarryTheRoadsOverTheRivers) {
  int32_t bridges = 0;
  Viewpoint eye{};
  for (const char* theatre : {"vurav.wz", "korea.wz", "afghan.wz", "saratov.wz"}) {
    SCOPED_TRACE(theatre);
    test::load_sample_theatre(theatre);
    test::for_each_ground_object([&](const Vector3& at, const GroundObjectRecord& r) {
      if (r.object_number != 215 && r.object_number != 341) return false;
      ++bridges;
      EXPECT_EQ(surface_at(at.x, at.y), SURFACE_RIVER) << at.x << " " << at.y;
      const double feet = (r.object_number == 215 ? 440 : 700) / 2 - 30;
      const double a = r.heading / 65536.0 * 2 * M_PI;
      for (double end : {-feet, feet}) {
        const auto ex = static_cast<int32_t>(at.x + std::sin(a) * end * 256);
        const auto ey = static_cast<int32_t>(at.y + std::cos(a) * end * 256);
        EXPECT_EQ(surface_at(ex, ey), SURFACE_ROAD) << r.object_number << " end " << end;
        EXPECT_EQ(get_approx_terrain_elevation(ex, ey), 0);
      }
      // The last theatre's last bridge seen from 900 feet up the river.
      eye.x = static_cast<int32_t>(at.x + std::cos(a) * 900 * 256);
      eye.y = static_cast<int32_t>(at.y - std::sin(a) * 900 * 256);
      eye.z = get_terrain_elevation(eye.x, eye.y) + 120 * 256;
      const double look = std::atan2(-std::cos(a), std::sin(a));
      get_transformation_matrix(static_cast<BinaryAngle>(static_cast<int64_t>(look / (2 * M_PI) * 4294967296.0)),
                                static_cast<BinaryAngle>(-0x03000000), 0, eye.matrix);
      return false;
    });
  }
  initialise_colour_intensity();
  initialise_solid_colours();
  std::vector<uint8_t> pixels;
  Screen* screen = test::set_up_effects_frame(pixels);
  draw_3d_visual(eye);
  test_support::write_test_picture(test_support::test_picture_name(), pixels.data(), 640, 480, 640,
                                   original_rgb_values);
  destroy_screen(screen);
  // The sample roads meet their rivers four times steeply enough to bridge.
  EXPECT_GE(bridges, 4);
}

// A frame over the busiest sector of a sample theatre: its ground objects,
// tanks casting shadows, a column of smoke and an explosion.
TEST_F(TheatreObjects, AFrameShowsGroundObjectsShadowsSmokeAndAnExplosion) {
  test::load_sample_theatre("vurav.wz");
  initialise_colour_intensity();
  initialise_solid_colours();
  std::vector<uint8_t> pixels;
  Screen* screen = test::set_up_effects_frame(pixels);
  const Viewpoint eye = test::look_at_busiest_sector(300);
  const auto draw = [&](int tanks, int puffs) {
    test::place_effects_scene(eye, tanks, puffs);
    draw_3d_visual(eye);
    std::map<uint8_t, int> colours;
    for (uint8_t p : pixels) ++colours[p];
    test::remove_effects_scene();
    return colours;
  };
  const std::map<uint8_t, int> plain = draw(0, 0);
  const std::vector<uint8_t> plain_pixels = pixels;
  const std::map<uint8_t, int> busy = draw(20, 200);
  test_support::write_test_picture(test_support::test_picture_name("effects"), pixels.data(), 640, 480,
                                   640, original_rgb_values);
  test_support::write_test_picture(test_support::test_picture_name("plain"), plain_pixels.data(), 640,
                                   480, 640, original_rgb_values);
  EXPECT_GT(plain.size(), 16u);
  int changed = 0;
  for (std::size_t i = 0; i < pixels.size(); ++i) changed += pixels[i] != plain_pixels[i];
  EXPECT_GT(changed, 2000);
  destroy_screen(screen);
}

// The flight's standard frame (the one the frame benchmark draws): terrain
// below, sky above, about twenty objects, the tanks' shadows and the smoke.
TEST_F(TheatreObjects, TheFlightFrameShowsTerrainSkyObjectsShadowsAndSmoke) {
  initialise_colour_intensity();
  initialise_solid_colours();
  std::vector<uint8_t> pixels;
  const test::FlightFrame frame = test::set_up_flight_frame(pixels);
  draw_3d_visual(frame.eye);
  test_support::write_test_picture(test_support::test_picture_name(), pixels.data(), 640, 480, 640,
                                   original_rgb_values);
  const test::QueuedEntries queued = test::count_queued_entries();
  // The airfield's 19 buildings, pads and walls, the tanks and the trees.
  EXPECT_GE(queued.objects, 20);
  EXPECT_LE(queued.objects, 60);
  EXPECT_GE(queued.shadows, test::FLIGHT_FRAME_TANKS);
  EXPECT_GE(queued.puffs, test::FLIGHT_FRAME_PUFFS / 2);
  const auto share = [&](int32_t y0, int32_t y1, auto&& is) {
    int n = 0;
    for (int32_t y = y0; y < y1; ++y)
      for (int32_t x = 0; x < 640; ++x) n += is(pixels[y * 640 + x]);
    return double(n) / (640.0 * (y1 - y0));
  };
  const auto sky = [](uint8_t c) { return c >= SKY_COLOUR_FIRST; };
  const auto terrain = [](uint8_t c) { return c >= 83 && c < SKY_COLOUR_FIRST; };
  EXPECT_GT(share(0, 40, sky), 0.9);
  EXPECT_GT(share(440, 480, terrain), 0.5);
  test::remove_effects_scene();
  destroy_screen(frame.screen);
}


// The sky stops at the horizon line: below it lie the ground fill and the
// terrain drawn at once, with no row of sky between the line and the ground,
// at every heading, rolled, on the ground and from high over another theatre.
TEST_F(TheatreObjects, NoSkyLiesBelowTheHorizonLine) {
  initialise_colour_intensity();
  initialise_solid_colours();
  std::vector<uint8_t> pixels;
  const test::FlightFrame frame = test::set_up_flight_frame(pixels);
  struct Case {
    const char* theatre;
    int32_t feet;
    double heading, pitch, roll;  // degrees; the heading from the view across the airfield
  } const cases[] = {{"afghan.wz", 150, 0, -2.8, 0},   {"afghan.wz", 150, 90, -2.8, 0},
                     {"afghan.wz", 150, 180, -2.8, 0}, {"afghan.wz", 150, 270, -2.8, 0},
                     {"afghan.wz", 150, 40, 6, 25},    {"afghan.wz", 8, 0, 0, 0},
                     {"vurav.wz", 5000, 45, -10, 0},   {"vurav.wz", 5000, 200, -4, -30}};
  const auto angle = [](double degrees) { return static_cast<BinaryAngle>(std::lround(degrees * ANGLE_DEGREE)); };
  for (const Case& c : cases) {
    const std::string name = std::string(c.theatre) + "-" + std::to_string(c.feet) + "ft-" +
                             std::to_string(static_cast<int>(c.heading)) + "-roll" +
                             std::to_string(static_cast<int>(c.roll));
    SCOPED_TRACE(name);
    test::load_sample_theatre(c.theatre);
    BinaryAngle across = 0;
    Viewpoint eye = test::look_across_first_airfield(c.feet, &across);
    get_transformation_matrix(across + angle(c.heading), angle(c.pitch), angle(c.roll), eye.matrix);
    draw_3d_visual(eye);
    test_support::write_test_picture(test_support::test_picture_name(name), pixels.data(), 640, 480, 640,
                                     original_rgb_values);
    // The line in screen rows at each column's middle, from the window
    // (x and y times 1000 the pixels about the centre, y up).
    const HorizonState& h = horizon;
    ASSERT_NE(h.right_x, h.left_x);
    int sky_below = 0, worst_column = -1;
    for (int32_t x = 0; x < 640; ++x) {
      const double wx = (x + 0.5 - 320) * 1000;
      const double wy = h.left_y + (h.right_y - h.left_y) * (wx - h.left_x) / double(h.right_x - h.left_x);
      const double line = 240 - wy / 1000;
      int column = 0;
      for (int32_t y = std::max(0, static_cast<int32_t>(std::ceil(line + 1.5))); y < 480; ++y) {
        const uint8_t p = pixels[y * 640 + x];
        column += p >= SKY_COLOUR_FIRST && p < SKY_COLOUR_FIRST + SKY_COLOUR_COUNT;
      }
      if (column > sky_below) sky_below = column, worst_column = x;
    }
    EXPECT_EQ(sky_below, 0) << "rows of sky below the line in column " << worst_column;
  }
  test::remove_effects_scene();
  destroy_screen(frame.screen);
}

}  // namespace
}  // namespace vrel
