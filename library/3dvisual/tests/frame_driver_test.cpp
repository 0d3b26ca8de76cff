/*
 * Checks the path of a drawn frame: entries are taken from a shared buffer, filed into bins by
 * range, and flushed through the drawing code in a fixed order. Hooks record what was drawn, and a
 * trace of step names shows which stages of a frame ran and in what order. The buffer, hooks,
 * trace and key bindings are global, so tests reset the buffer before filing and take their hooks
 * and tracing off afterwards. The remaining tests cover the clock step, the debug keys and the
 * arithmetic of sector origins.
 */
#include "library/3dvisual/frame_driver.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "library/3dvisual/object_buffer.h"
#include "library/3dvisual/sector_scan.h"
#include "library/3dvisual/sky.h"
#include "library/3dvisual/tests/render_test_support.h"
#include "library/3dvisual/visual_3d_hooks.h"
#include "library/debug/debug_log.h"
#include "library/system/keys.h"

namespace vrel {
namespace {

using test::TestObject;

// Bins come in three groups of 256 with growing widths: 4096 units below 2^20, 2^16 below 2^24 and
// 2^18 below 2^26. A range of 2^20 is 16 widths into the second group, so 256 + 16 = 272; 2^24 is
// 64 widths into the third, so 512 + 64 = 576. Farther ranges share bin 767.
TEST(ObjectBuffer, RangesFallIntoTheirBins) {
  struct Case {
    int32_t range, bin;
  } cases[] = {{0, 0},           {4095, 0},         {4096, 1},          {(1 << 20) - 1, 255},
               {1 << 20, 272},   {(1 << 24) - 1, 511}, {1 << 24, 576}, {(1 << 26) - 1, 767},
               {1 << 26, 767},   {0x7fffffff, 767}};
  for (const Case& c : cases) EXPECT_EQ(get_distance_sort_bin(c.range), c.bin) << c.range;
}

// Takes a buffer slot, fills it and sorts it in. The type decides which extra argument counts: tie
// is stored for terrain triangles, word0 for other types.
ObjectBufferEntry* file(int32_t type, int32_t range, int32_t word0 = 0, int32_t tie = 0) {
  ObjectBufferEntry* e = get_object_buffer_space();
  *e = {};
  e->type = type;
  e->range = range;
  if (type == OBJECT_BUFFER_TERRAIN_TRIANGLE) {
    e->payload.terrain.tie_key = tie;
  } else {
    e->payload.word[0] = word0;
  }
  distance_sort_object(e);
  return e;
}

// Follows the list from its head, so the result is the drawing order within the bin, and pointers
// are compared to tell equal ranges apart.
std::vector<ObjectBufferEntry*> bin(int32_t b) {
  std::vector<ObjectBufferEntry*> out;
  for (ObjectBufferEntry* e = distance_sort_bins[b]; e; e = e->next) out.push_back(e);
  return out;
}

TEST(ObjectBuffer, BinsKeepDecreasingRangeAndTheirTies) {
  initialise_object_buffer();
  ObjectBufferEntry* near = file(OBJECT_BUFFER_MOBILE_OBJECT, 100);
  ObjectBufferEntry* far = file(OBJECT_BUFFER_MOBILE_OBJECT, 200);
  ObjectBufferEntry* t1 = file(OBJECT_BUFFER_TERRAIN_TRIANGLE, 150, 0, 5);
  ObjectBufferEntry* t2 = file(OBJECT_BUFFER_TERRAIN_TRIANGLE, 150, 0, 9);
  ObjectBufferEntry* g = file(OBJECT_BUFFER_GROUND_OBJECT, 150, -1);
  // Filed last, this triangle still goes between the other two because its tie key 7 lies between
  // 9 and 5; it doesn't queue up behind g.
  ObjectBufferEntry* t3 = file(OBJECT_BUFFER_TERRAIN_TRIANGLE, 150, 0, 7);
  // Equal ranges: triangles by decreasing tie key, anything else in filing order.
  EXPECT_EQ(bin(0), (std::vector<ObjectBufferEntry*>{far, t2, t3, t1, g, near}));
  // A negative range goes to a list of its own, outside the distance bins, yet still counts
  // towards the seven buffered entries.
  ObjectBufferEntry* behind = file(OBJECT_BUFFER_MOBILE_OBJECT, -1);
  EXPECT_EQ(behind_bin, behind);
  EXPECT_EQ(num_behind_objects, 1);
  EXPECT_EQ(num_buffered_objects, 7);
}

// Records the order objects are drawn in through the per-object hook.
std::vector<int32_t> drawn;
// The hook is a plain function and can't carry state, hence the file-level list, which a test
// clears before it draws.
void record(Object3dInstance* instance, int32_t) { drawn.push_back(instance->object_number); }

using FrameDriver = test::RenderFixture;

TEST_F(FrameDriver, FlushDrawsFlatThenFarToNearThenBehind) {
  TestObject pad = test::TestObject{1};
  pad.vertices = {{0, 0, 0}};
  pad.box = {-8, 8, -8, 8, 0, 0};  // flat: max z 0
  TestObject tall{2};
  tall.vertices = {{0, 0, 0}};
  tall.box = {-8, 8, -8, 8, 0, 8};
  // The library size is one more than the highest object number, here 3 for objects 1 and 2.
  test::install_images(test::object_image({pad, tall}, 3), test::texture_image(1));
  shoe_horn_user_object_routine_into_3d_visual(record);
  drawn.clear();
  initialise_object_buffer();
  // Files a ground object whose range is set by hand. Its y is 3000 + range, which stays positive
  // even for the range of -50.
  auto ground = [](int32_t number, int32_t range) {
    ObjectBufferEntry* e = get_object_buffer_space();
    *e = {};
    e->type = OBJECT_BUFFER_GROUND_OBJECT;
    e->range = range;
    e->payload.word[0] = number;
    e->payload.word[2] = 3000 + range;
    distance_sort_object(e);
  };
  ground(2, 5000);
  ground(1, 4000);           // flat: first of all
  ground(2, -50);            // behind: last
  ground(2, 1 << 27);        // farthest bin
  ground(1, 1 << 27);        // flat again: flat list newest first
  flush_object_buffer();
  // Both pads come first, although one has the shortest range in front and the other sits in the
  // farthest bin: being flat outranks distance.
  EXPECT_EQ(drawn, (std::vector<int32_t>{1, 1, 2, 2, 2}));
  // The hook is global and would go on recording in later tests if it were left in place.
  shoe_horn_user_object_routine_into_3d_visual(nullptr);
}

TEST_F(FrameDriver, TheBufferHolds7200EntriesAndDrawsThemAll) {
  test::install_images(test::object_image({TestObject{1}}, 2), test::texture_image(1));
  shoe_horn_user_object_routine_into_3d_visual(record);
  drawn.clear();
  initialise_object_buffer();
  // Both vectors get their full size at once, because the entries keep pointers into them until
  // the flush.
  std::vector<Object3dInstance> instances(7200);
  std::vector<Viewpoint> blocks(7200, test::identity_viewpoint(0, 3000, 10000));
  for (int i = 0; i < 7200; ++i) {
    construct_3d_object(1, &instances[i], &blocks[i], nullptr);
    ObjectBufferEntry* e = get_object_buffer_space();
    // The assertion stops the test here, before a null entry could be written to.
    ASSERT_NE(e, nullptr) << i;
    e->type = OBJECT_BUFFER_MOBILE_OBJECT;
    // Ranges 0 to 4095 fall into bin 0 and the rest into bin 1. Each new range is the largest so
    // far and so goes to the head of its bin.
    e->range = i;
    e->payload.instance = &instances[i];
    distance_sort_object(e);
  }
  EXPECT_EQ(get_object_buffer_space(), nullptr);  // the 7201st
  flush_object_buffer();
  EXPECT_EQ(drawn.size(), 7200u);
  shoe_horn_user_object_routine_into_3d_visual(nullptr);
}

TEST_F(FrameDriver, UnknownEntryTypesAreFatal) {
  install_debug_log();
  initialise_object_buffer();
  ObjectBufferEntry* e = get_object_buffer_space();
  *e = {};
  e->type = 7;
  e->range = 10;
  distance_sort_object(e);
  // Filing accepts type 7 without complaint; the type is looked at when the entry is drawn, so the
  // flush is the call that exits.
  EXPECT_EXIT(flush_object_buffer(), testing::ExitedWithCode(10), "Unknown object type\\.");
}

// Whole frames: a library holding the sky dome, and the sky set up to draw it.
class FrameDriverFrame : public FrameDriver {
 protected:
  void SetUp() override {
    FrameDriver::SetUp();
    // The library is sized SKY_OBJECT + 1 so that the dome's own number is the last one it holds.
    test::install_images(test::object_image({TestObject{SKY_OBJECT}}, SKY_OBJECT + 1),
                         test::texture_image(1));
    initialise_horizon();
  }
};

int frame_hook_calls = 0;
void frame_hook() { ++frame_hook_calls; }

TEST_F(FrameDriverFrame, CloudLayersSkipTheGroundWork) {
  struct Case {
    int32_t clouds, z;
    bool ground;
  } cases[] = {{0, 10000, true}, {1, 2560000 - 1, true}, {1, 2600000, false}, {1, 3100000, false}};
  // With clouds on, a height one unit under 2560000 still gets the ground work, while 2600000 and
  // 3100000 do not.
  for (const Case& c : cases) {
    VisualConfig config = default_visual_config;
    config.clouds = c.clouds;
    set_3d_visual_configuration(config);
    shoe_horn_user_routine_into_3d_visual(frame_hook);
    frame_hook_calls = 0;
    // Tracing is switched on afresh for each height; the count of exactly one below holds only if
    // names from the previous frame are gone.
    set_3d_visual_tracing(true);
    draw_3d_visual(test::identity_viewpoint(0x2000000, 0x2000000, c.z));
    const auto& t = get_3d_visual_trace();
    auto has = [&](const char* name) { return std::find(t.begin(), t.end(), name) != t.end(); };
    EXPECT_EQ(has("scan_terrain"), c.ground) << c.z;
    EXPECT_EQ(has("scan_ground_objects"), c.ground) << c.z;
    EXPECT_EQ(has("draw_super_features"), c.ground) << c.z;
    for (const char* always : {"draw_ground", "draw_sky", "scan_effects", "user_routine",
                               "scan_mobile_objects", "flush_object_buffer", "update_3d_palette"}) {
      EXPECT_TRUE(has(always)) << always << " at " << c.z;
    }
    EXPECT_EQ(frame_hook_calls, 1);
    if (c.ground) {
      // The posts are projected once, after the scan and before the first sector.
      const auto coords = std::find(t.begin(), t.end(), "get_terrain_coords");
      const auto first_sector = std::find(t.begin(), t.end(), "scan_terrain");
      // Without this, a missing step would leave coords at the end of the trace and the order
      // checks would compare against nothing.
      ASSERT_NE(coords, t.end());
      EXPECT_EQ(std::count(t.begin(), t.end(), "get_terrain_coords"), 1);
      EXPECT_LT(coords, first_sector);
      EXPECT_LT(std::find(t.begin(), t.end(), "get_culled_sector_scan"), coords);
    }
    set_3d_visual_tracing(false);
  }
  shoe_horn_user_routine_into_3d_visual(nullptr);
}

TEST_F(FrameDriverFrame, MobileObjectsOnlyInTheTheatresSectors) {
  set_3d_visual_tracing(true);
  draw_3d_visual(test::identity_viewpoint(100, 100, 10000));  // the corner sector
  const auto& t = get_3d_visual_trace();
  // The eye is in sector (0, 0), and four scans match that sector and its three neighbours inside
  // the theatre.
  EXPECT_EQ(std::count(t.begin(), t.end(), "scan_mobile_objects"), 4);
  set_3d_visual_tracing(false);
}

TEST(FrameStep, ClockTicksAndEffectsOrder) {
  set_3d_visual_tracing(true);
  // 2^31 / 50 truncates to 42949672, which at 200 ticks to 2^31 is a hair under 4, so the step
  // must round to nearest. The 64-bit shift keeps 2^31 from overflowing.
  update_3d_visual(static_cast<int32_t>((int64_t{1} << 31) / 50));
  EXPECT_EQ(visual_clock_ticks, 4);
  EXPECT_EQ(get_3d_visual_trace(), (std::vector<std::string>{"update_craters", "update_explosions",
                                                             "update_smoke", "update_fragments"}));
  update_3d_visual(0x7fffffff);
  // The ticks are those of the latest step and not a running total: 200, not 204.
  EXPECT_EQ(visual_clock_ticks, 200);
  set_3d_visual_tracing(false);
}

TEST_F(FrameDriverFrame, DebugKeysAreBoundOncePerLayerWithTheirModifiers) {
  // A fresh layer keeps the count below free of bindings made earlier; the walk stops at the
  // layer's marker.
  push_keyboard();
  // Five frames must still leave three bindings, so drawing binds the keys when the layer lacks
  // them and not once a frame.
  for (int i = 0; i < 5; ++i) draw_3d_visual(test::identity_viewpoint(0x2000000, 0x2000000, 10000));
  int bindings = 0;
  for (const KeyBinding* b = first_key_map; b && b->key != KEY_LAYER_MARKER; b = b->next) ++bindings;
  EXPECT_EQ(bindings, 3);
  // Plain S and U stay the flight's.
  EXPECT_EQ(dispatch_key(KEY_S), 0);
  EXPECT_EQ(dispatch_key(KEY_U), 0);
  // The counter is global, so the test looks at its change and not its value.
  const int32_t before = scan_size_counter;
  EXPECT_EQ(dispatch_key(FRAME_DEBUG_KEY_MODIFIERS | KEY_U), 1);
  EXPECT_EQ(scan_size_counter, before + 1);
  EXPECT_EQ(dispatch_key(FRAME_DEBUG_KEY_MODIFIERS | KEY_S), 1);
  EXPECT_EQ(alternative_scan_method, 1);
  // The alternative scan draws every sector of its rectangle, each as one
  // crossing the view's edges (a stale "all inside" would skip the clipping).
  sector_visibility = 2;
  set_3d_visual_tracing(true);
  draw_3d_visual(test::identity_viewpoint(0x2000000, 0x2000000, 10000));
  const auto& t = get_3d_visual_trace();
  EXPECT_NE(std::find(t.begin(), t.end(), "get_alternative_culled_sector_scan"), t.end());
  EXPECT_EQ(std::find(t.begin(), t.end(), "get_culled_sector_scan"), t.end());
  EXPECT_NE(std::find(t.begin(), t.end(), "scan_terrain"), t.end());
  EXPECT_EQ(sector_visibility, 1);
  set_3d_visual_tracing(false);
  pop_keyboard();
}

TEST_F(FrameDriver, SectorOriginsSplitFarOffsetsOverTheHugeTables) {
  // The eye is 5000 units into sector 8, as 0x2000000 is 8 * 2^22. For dx 1 the origin's eye x
  // should be 4194304 - 5000 = 4189304, give or take 16 for rounding. Offset -15 names sector -7,
  // outside the theatre, and still has an origin.
  initialise_3d_viewpoint(test::identity_viewpoint(0x2000000 + 5000, 0x2000000, 10000));
  for (int32_t dx : {-15, -9, -8, 0, 1, 8, 9, 14, 15}) {
    const EyePoint o = get_sector_origin(dx, 0);
    // Identity eye: the origin's eye x is its world x less the eye's.
    const int64_t expected = int64_t{dx} * (1 << 22) - 5000 - (0x2000000 & 0x3fffff);
    EXPECT_NEAR(o.x, expected, 16) << dx;
  }
}

}  // namespace
}  // namespace vrel
