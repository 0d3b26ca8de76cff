// The 2D map: scans, terrain colours, features, ground objects, contours and
// a quarter turn, with pictures for a person to look at.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <vector>

#include "library/2dvisual/visual_2d.h"
#include "library/3dvisual/ground_objects.h"
#include "library/3dvisual/map_render.h"
#include "library/3dvisual/palette_3d.h"
#include "library/3dvisual/tests/effects_fixture.h"
#include "library/3dvisual/tests/map_theatre_fixture.h"
#include "library/debug/debug_log.h"
#include "library/graphics/palette.h"
#include "library/graphics/screen.h"
#include "library/testkit/test_support.h"

namespace vrel {
namespace {

constexpr int32_t SECTOR = 1 << 22;
constexpr int32_t THEATRE = 1 << 28;

class MapRender : public test_support::EffectsTest {
 protected:
  void SetUp() override {
    EffectsTest::SetUp();
    terrain_grid = theatre_.grid.data();
    // The 3D palette's map remap: all but the scenery's three map colours to 2.
    for (auto& c : remap_map_colours.colour) c = 2;
    remap_map_colours.colour[106] = 201;
    remap_map_colours.colour[126] = 202;
    remap_map_colours.colour[154] = 200;
    initialise_solid_colours();
    screen_ = create_screen(480, 480);
    set_active_screen(screen_);
    std::fill(std::begin(static_sector_lists), std::end(static_sector_lists), nullptr);
    visual_initialisation = nullptr;
    const MapConfig config{250, MAP_DRAW_TERRAIN | MAP_DRAW_CONTOURS};
    set_map_configuration(&config);
  }
  void TearDown() override {
    std::fill(std::begin(static_sector_lists), std::end(static_sector_lists), nullptr);
    destroy_screen(screen_);
    EffectsTest::TearDown();
  }
  // A square window centred on (cx, cy), `size` wide, turned by `angle`.
  void view(int32_t cx, int32_t cy, int32_t size, BinaryAngle angle = 0) {
    set_2d_viewport_and_window(0, 0, 480, 480, cx - size / 2, cy - size / 2, cx + size / 2,
                               cy + size / 2);
    set_2d_rotation(angle);
  }
  uint8_t pixel(int32_t x, int32_t y) const { return screen_line_start[y][x]; }
  std::vector<uint8_t> pixels() const {
    std::vector<uint8_t> out(480 * 480);
    for (int y = 0; y < 480; ++y) std::memcpy(&out[480 * y], screen_line_start[y], 480);
    return out;
  }
  void picture(const char* suffix) const {
    const std::vector<uint8_t> p = pixels();
    test_support::write_test_picture(test_support::test_picture_name(suffix), p.data(), 480, 480,
                                     480, test_support::map_picture_palette().data());
  }
  test_support::MapTheatre theatre_;
  Screen* screen_ = nullptr;
};

TEST_F(MapRender, AWholeTheatreViewportScansEverySectorInClassColours) {
  view(THEATRE / 2, THEATRE / 2, THEATRE + 8 * SECTOR);
  draw_map();
  picture("whole");
  EXPECT_EQ(num_visible_map_sectors, 64 * 64);
  EXPECT_EQ(map_sector_scan_x_min, 0);
  EXPECT_EQ(map_sector_scan_y_max, 63);
  EXPECT_EQ(pixel(2, 2), 192);  // beyond the theatre
  std::set<uint8_t> colours;
  for (uint8_t c : pixels()) colours.insert(c);
  for (uint8_t c : {192, 193, 194, 195, 196, 197, 198, 199, 200, 201, 202}) EXPECT_TRUE(colours.count(c)) << int{c};
}

TEST_F(MapRender, DrawnAtOnceGroundIsLeftToTheBackground) {
  // Cell (20, 200): its centre in a close view.
  view(20 * (1 << 20) + (1 << 19), 200 * (1 << 20) + (1 << 19), 4 * (1 << 20));
  draw_map();
  picture("cell");
  EXPECT_EQ(pixel(240, 240), 192);
  EXPECT_NE(pixel(240, 40), 192);  // the cell north of it is ground
}

TEST_F(MapRender, AViewportBeyondTheLastSectorShowsOnlyBackgroundAndSuperFeatures) {
  view(THEATRE + 16 * SECTOR, THEATRE / 2, 16 * SECTOR);
  draw_map();
  EXPECT_EQ(num_visible_map_sectors, 0);
  for (uint8_t c : pixels()) ASSERT_EQ(c, 192);
  view(-THEATRE / 4 - SECTOR, THEATRE / 4, THEATRE / 2);  // the coast west of the theatre
  draw_map();
  picture("coast");
  EXPECT_EQ(num_visible_map_sectors, 0);
  std::set<uint8_t> colours;
  for (uint8_t c : pixels()) colours.insert(c);
  EXPECT_EQ(colours, (std::set<uint8_t>{192, 200}));
}

TEST_F(MapRender, AWindowInsideOneSectorScansItAsPartlyVisible) {
  view(10 * SECTOR + SECTOR / 2, 40 * SECTOR + SECTOR / 2, SECTOR / 2);
  draw_map();
  picture("lake");
  EXPECT_EQ(num_visible_map_sectors, 1);
  EXPECT_EQ(map_sector_visibility, 1);
  EXPECT_EQ(pixel(240, 240), 201);  // the lake, through the map remap
}

TEST_F(MapRender, AQuarterTurnShowsTheSameTheatreTurnedAnticlockwise) {
  view(THEATRE / 2, THEATRE / 2, THEATRE);
  draw_map();
  const std::vector<uint8_t> straight = pixels();
  view(THEATRE / 2, THEATRE / 2, THEATRE, ANGLE_QUARTER);
  draw_map();
  picture("turned");
  EXPECT_EQ(num_visible_map_sectors, 64 * 64);
  const std::vector<uint8_t> turned = pixels();
  int compared = 0, same = 0;
  // (dx, dy) from the centre goes to (dy, -dx); a colour found within a
  // pixel of there counts as the same (cells are two pixels wide).
  for (int y = 2; y < 478; ++y)
    for (int x = 2; x < 478; ++x) {
      const int tx = 240 + (y - 240), ty = 240 - (x - 240);
      if (tx < 1 || tx >= 479 || ty < 1 || ty >= 479) continue;
      ++compared;
      bool found = false;
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) found |= turned[480 * (ty + dy) + tx + dx] == straight[480 * y + x];
      same += found;
    }
  EXPECT_GT(compared, 200000);
  EXPECT_GE(same, compared * 98 / 100);
}

// Contour lines of one triangle whose heights rise along y: which window
// heights got a line (rows of colour 199, each run of rows one line).
class MapContours : public MapRender {
 protected:
  int lines_for(int32_t interval, int32_t h1, int32_t h2, int32_t h3) {
    view(3200, 2400, 6400);
    clear_2d_viewport(0);
    const MapConfig config{interval, MAP_DRAW_CONTOURS};
    set_map_configuration(&config);
    // 8 window units per foot; vertex 2 out to the side.
    const ContourVertex triangle[3] = {{100, 8 * h1, h1}, {5000, 8 * h2, h2}, {100, 8 * h3, h3}};
    draw_completely_visible_contour_lines(triangle);
    int runs = 0;
    bool previous = false;
    for (int y = 0; y < 480; ++y) {
      bool any = false;
      for (int x = 0; x < 480; ++x) any |= pixel(x, y) == 199;
      runs += any && !previous;
      previous = any;
    }
    return runs;
  }
};

TEST_F(MapContours, LinesLieAtMultiplesOfTheIntervalBelowTheTopVertex) {
  struct Case {
    const char* what;
    int32_t interval, h1, h2, h3, lines;
  };
  const Case cases[] = {
      {"250 and 500 feet", 250, 0, 240, 540, 2},
      {"the top vertex's own height", 250, 0, 240, 510, 1},
      {"flat", 250, 0, 0, 0, 0},
      {"a lowest edge on a line", 250, 250, 250, 540, 2},
      {"a highest edge on a line", 250, 0, 500, 500, 1},
      {"an interval too small to space", 5, 0, 240, 540, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(lines_for(c.interval, c.h1, c.h2, c.h3), c.lines) << c.what;
}

TEST_F(MapRender, GroundObjectsShowBySideUnlessDestroyedOrOffTheMap) {
  Object3dHeader& hut = add_object(100, 100, 100);
  hut.game_flags = OBJECT_ON_MAP;
  add_object(101, 100, 100);  // not on the map
  // Outline: a bar 16 x 2 units long along x (16-unit coordinates).
  static const int16_t bar[] = {1, 4, -100, -10, -100, 10, 100, 10, 100, -10};
  Object3dHeader& bridge = add_object(102, 100, 100);
  bridge.game_flags = OBJECT_ON_MAP;
  lists_[102].plan_outline = reinterpret_cast<const uint8_t*>(bar);
  std::vector<GroundObjectRecord> records = {
      {100, 1000, 1000, 0, 0, 1 << 1},      // allied
      {100, 3000, 1000, 0, 0, 0},           // no side
      {100, 5000, 1000, 0, 0, 2 << 1 | 1},  // destroyed
      {101, 7000, 1000, 0, 0, 3 << 1},      // off the map
      {102, 8192, 8192, 0x4000, 0, 2 << 1},
  };
  std::vector<int16_t> list(1 + 6 * records.size());
  list[0] = static_cast<int16_t>(records.size());
  std::memcpy(&list[1], records.data(), 12 * records.size());
  static_sector_lists[64 * 30 + 30] = list.data();
  const int32_t ox = 30 * SECTOR, oy = 30 * SECTOR;
  const auto at = [&](int32_t rx, int32_t ry) {
    int32_t sx, sy;
    set_2d_object_origin(0, 0);
    get_2d_screen_coords(ox + 256 * rx, oy + 256 * ry, &sx, &sy);
    return pixel(sx, sy);
  };
  view(ox + SECTOR / 2, oy + SECTOR / 2, SECTOR);
  const MapConfig dots{250, 0};
  set_map_configuration(&dots);
  draw_map();
  EXPECT_EQ(at(1000, 1000), 205);
  EXPECT_EQ(at(3000, 1000), 192);
  EXPECT_EQ(at(5000, 1000), 192);
  EXPECT_EQ(at(7000, 1000), 192);
  EXPECT_EQ(at(8192, 8192), 206);

  const MapConfig outlines{250, MAP_DRAW_OBJECT_OUTLINES};
  set_map_configuration(&outlines);
  view(ox + 256 * 8192, oy + 256 * 8192, 8192);
  draw_map();
  picture("objects");
  // Turned a quarter by its heading, the bar runs north and south.
  EXPECT_EQ(at(8192, 8192 + 5), 206);
  EXPECT_EQ(at(8192 + 5, 8192), 192);
  EXPECT_EQ(at(8192 - 5, 8192), 192);
}

TEST_F(MapRender, FeaturesAndOutlinesThatWouldOverrunTheirArraysAreSkipped) {
  view(10 * SECTOR + SECTOR / 2, 40 * SECTOR + SECTOR / 2, SECTOR / 2);
  // A medium-grid index beyond the table: the whole feature is left out.
  std::vector<uint8_t> vertices = theatre_.lake_vertices;
  vertices[2] = 4;  // the first vertex has a medium part ...
  vertices.insert(vertices.begin() + 5, {200, 32});  // ... with x index 200
  theatre_.lake.vertex_list = vertices.data();
  draw_map();
  EXPECT_NE(pixel(240, 240), 201);
  // A face naming a vertex the list lacks stops that feature's drawing.
  theatre_.lake.vertex_list = theatre_.lake_vertices.data();
  theatre_.lake_faces[7] = 40;
  draw_map();
  EXPECT_NE(pixel(240, 240), 201);

  // An outline of 33 points is not drawn; the object's other polygon is.
  std::vector<int16_t> outline = {2, 33};
  for (int i = 0; i < 33; ++i) outline.insert(outline.end(), {static_cast<int16_t>(i), 0});
  outline.insert(outline.end(), {3, 0, 0, 100, 0, 0, 100});
  Object3dHeader& header = add_object(103, 10, 10);
  header.game_flags = OBJECT_ON_MAP;
  lists_[103].plan_outline = reinterpret_cast<const uint8_t*>(outline.data());
  std::vector<int16_t> list(7);
  list[0] = 1;
  const GroundObjectRecord record{103, 8192, 8192, 0, 0, 1 << 1};
  std::memcpy(&list[1], &record, 12);
  static_sector_lists[64 * 12 + 12] = list.data();
  view(12 * SECTOR + SECTOR / 2 + 200, 12 * SECTOR + SECTOR / 2 + 200, 1000);
  const MapConfig outlines{250, MAP_DRAW_OBJECT_OUTLINES};
  set_map_configuration(&outlines);
  draw_map();
  EXPECT_EQ(pixel(240, 240), 205);
}

TEST_F(MapRender, AnUnknownFeatureRenderModeIsFatal) {
  theatre_.lake_faces[2] = 6;
  view(10 * SECTOR + SECTOR / 2, 40 * SECTOR + SECTOR / 2, SECTOR / 2);
  EXPECT_EXIT(
      {
        install_debug_log();
        draw_map();
      },
      ::testing::ExitedWithCode(10), "Illegal render mode encountered in feature or super feature data\\.");
}

}  // namespace
}  // namespace vrel
