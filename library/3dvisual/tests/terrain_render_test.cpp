/*
 * Checks the terrain from whole frames down to a single cell. TerrainFrames writes a grid as a
 * theatre, starts the engine and palettes on it, and draws frames whose sets of colours tell the
 * detail levels apart. Another test stops after the sector scan and post transform to read the
 * transformed posts, and a table checks the choice of renderer by itself. Subdivision skips the
 * scan and transform: it fills the shared grid_post_coords by hand and passes one triangle to
 * draw_terrain(). Screens are cleared before each draw, and guards around them catch writes
 * outside.
 */
#include <gtest/gtest.h>

#include <set>

#include "library/3dvisual/sector_scan.h"
#include "library/3dvisual/terrain.h"
#include "library/3dvisual/tests/ground_test_fixture.h"
#include "library/graphics/palette.h"
#include "library/graphics/tests/polygon_test_support.h"
#include "library/maths/matrix.h"

namespace vrel {
namespace {

using test_support::TestScreen;
using test_support::set_test_post;
// Posts are 1 << 20 apart, so a sector is four cells wide, and 32 sectors reach the middle of the
// theatre.
constexpr int32_t FOOT = 256, SECTOR = 1 << 22;
constexpr BinaryAngle DEGREE = ANGLE_DEGREE;

// Hills of every class and texture, forward and reverse creases.
std::vector<uint8_t> hill_grid(uint8_t at_once = 0) {
  std::vector<uint8_t> grid = test_support::make_test_grid();
  for (int i = 0; i < 257; ++i)
    for (int j = 0; j < 257; ++j) {
      // Heights run from 0 to 720 feet in steps of 60, and alternate blocks of eight by eight
      // posts stand 300 higher, so the peak is 1020.
      const auto h = static_cast<uint16_t>(((i * 37 + j * 91) % 13) * 60 + ((i / 8 + j / 8) % 2) * 300);
      const uint8_t klass = static_cast<uint8_t>((i + j) % 7), texture = static_cast<uint8_t>((i * 3 + j) % 97);
      // The low three bits hold one class and the next three the other, here always the following
      // class modulo 7. Bit 0x40 creases a cell forward, as it does for two posts in three. Each
      // fifth j uses 127 as its second texture.
      set_test_post(grid, i, j, h, static_cast<uint8_t>(klass | ((klass + 1) % 7) << 3 | ((i + j) % 3 ? 0x40 : 0)),
                    static_cast<uint8_t>(texture | at_once), static_cast<uint8_t>((j % 5 ? texture : 127) | at_once));
    }
  return grid;
}

class TerrainFrames : public GroundTest {
 public:
  // The grid has to be on disk before start_engine() loads it, and the terrain palette is read
  // from the same theatre.
  void start(const std::vector<uint8_t>& grid) {
    write_theatre(grid);
    start_engine();
    initialise_palette();
    initialise_colour_intensity();
    initialise_solid_colours();
    initialise_terrain_palette();
  }
  // A frame from `feet` up, looking north and a little down.
  std::set<uint8_t> frame(int32_t detail, int32_t feet, int32_t pitch = -10) {
    VisualConfig config = default_visual_config;
    config.terrain_detail = detail;
    config.object_detail = 2;
    config.scan_radius = 7;
    set_3d_viewport(0, 0, 160, 120);
    set_3d_visual_configuration(config);
    // The small offsets keep the eye off the sector's corner and off the lines of posts.
    Viewpoint eye{32 * SECTOR + 1000, 32 * SECTOR + 2000, feet * FOOT, {}};
    get_transformation_matrix(0, static_cast<BinaryAngle>(pitch * int32_t(DEGREE)), 0, eye.matrix);
    for (int y = 0; y < 120; ++y)
      for (int x = 0; x < 160; ++x) screen.at(x, y) = 0;
    draw_3d_visual(eye);
    // Index k is written as grey level k, so the saved picture shows raw palette indices and not
    // the game's colours.
    uint8_t palette[768];
    for (int k = 0; k < 256; ++k)
      for (int c = 0; c < 3; ++c) palette[3 * k + c] = static_cast<uint8_t>(k);
    test_support::write_test_picture(test_support::test_picture_name(std::to_string(detail) + "-" + std::to_string(feet)),
                                     &screen.at(0, 0), 160, 120, 160, palette);
    std::set<uint8_t> colours;
    for (int y = 0; y < 120; ++y)
      for (int x = 0; x < 160; ++x) colours.insert(screen.at(x, y));
    return colours;
  }
  TestScreen screen{160, 120};
};

TEST_F(TerrainFrames, EachDetailLevelDrawsItsOwnWayInsideTheViewport) {
  start(hill_grid());
  // Detail varies slowest: entries 0, 2 and 4 are details 0, 1 and 2 seen from 500 feet, and the
  // odd entries are the same from 5000.
  std::vector<std::set<uint8_t>> frames;
  for (int32_t detail : {0, 1, 2})
    for (int32_t feet : {500, 5000}) {
      frames.push_back(frame(detail, feet));
      EXPECT_TRUE(screen.guards_intact()) << detail << " " << feet;
      EXPECT_GT(frames.back().size(), detail == 0 ? 3u : 8u) << detail << " " << feet;
    }
  // Flat shading draws the grid's own colours (90 and 91) and nothing of the ramps' darker shades.
  EXPECT_TRUE(frames[0].count(90) && frames[0].count(91));
  // 83 is the darkest entry of the ramp that runs from 83 to 98.
  EXPECT_EQ(frames[0].count(83), 0u);
  // Gouraud and textured shading reach into the ramps.
  EXPECT_GT(frames[2].size(), frames[0].size());
  EXPECT_NE(frames[2], frames[4]);
  // Detail above 2 draws no terrain: only the backdrop's ground, line, sky and band.
  EXPECT_EQ(frame(3, 500), (std::set<uint8_t>{90, 92, 156, 166, 167}));
}

TEST_F(TerrainFrames, UncolouredGroundDrawnAtOnceIsLeftOutWhenFlat) {
  std::vector<uint8_t> grid = test_support::make_test_grid();
  for (int i = 0; i < 257; ++i)
    for (int j = 0; j < 257; ++j) {
      set_test_post(grid, i, j, 0, 0x40, 0x80 | 5, 0x80 | 5);
      // Post (i, j) starts at byte (i * 257 + j) * 8, and bytes 3 and 4 of its eight are
      // overwritten with 255 in place of real colours.
      grid[(i * 257 + j) * 8 + 3] = 255, grid[(i * 257 + j) * 8 + 4] = 255;
    }
  start(grid);
  const std::set<uint8_t> flat = frame(0, 500);
  EXPECT_EQ(flat.count(255), 0u);  // only the backdrop
  const std::set<uint8_t> shaded = frame(1, 500);
  // Shading brings this ground back, so its frame must hold more colours than the flat one, which
  // shows the backdrop alone.
  EXPECT_GT(shaded.size(), flat.size());
}

TEST_F(TerrainFrames, PostsEnterTheTransformAtSixteenFeet) {
  std::vector<uint8_t> grid = test_support::make_test_grid();
  // Posts 600, 608 and 615 feet share a height; 599 does not; 32767 stays in the table.
  const uint16_t heights[] = {600, 608, 615, 599, 32767};
  // To the nearest sixteen feet, 600, 608 and 615 all become 608, while 599 becomes 592.
  for (int k = 0; k < 5; ++k) set_test_post(grid, 130 + k, 130, heights[k]);
  start(grid);
  VisualConfig config = default_visual_config;
  set_3d_viewport(0, 0, 160, 120);
  set_3d_visual_configuration(config);
  // Looking along +x from level with the posts, so eye z is the height alone.
  Viewpoint eye{129 << 20, 130 << 20, 1000 * FOOT, {}};
  get_transformation_matrix(90 * DEGREE, 0, 0, eye.matrix);
  initialise_3d_viewpoint(eye);
  // The scan comes first because get_terrain_coords() transforms the posts of the sectors it
  // found.
  ASSERT_GT(get_culled_sector_scan(), 0);
  get_terrain_coords();
  // The table is indexed from the grid reference of the current scan, so world post numbers need
  // x_grid_ref and y_grid_ref taken off.
  const auto z_of = [](int i) { return grid_post_coords[i - x_grid_ref][130 - y_grid_ref].z; };
  EXPECT_EQ(z_of(130), z_of(131));
  EXPECT_EQ(z_of(132), z_of(131));
  EXPECT_NE(z_of(133), z_of(131));
  EXPECT_GT(z_of(134), z_of(131));
  // Intensity is an eight-bit level shifted up by 23 bits; 255 << 23, or 0x7f800000, is the top.
  EXPECT_EQ(grid_post_coords[130 - x_grid_ref][130 - y_grid_ref].intensity, 200 << 23);
}

TEST(TerrainRenderers, DetailLevelAndFlagsChooseTheRenderer) {
  constexpr uint32_t AT_ONCE = TERRAIN_FLAG_AT_ONCE, FLAT = TERRAIN_FLAG_UNTEXTURED, NEAR = TERRAIN_FLAG_NEAR;
  struct Case {
    int32_t detail, level;
    uint32_t flags;
    TerrainRenderer renderer;
  };
  // In these cases detail 0 is constant at either level. Above it, level 0 is constant unless the
  // ground was drawn at once, when nothing is left to draw. NEAR asks for subdivision, though at
  // detail 2 it has no effect on level 1, and FLAT turns textures back into Gouraud shading.
  // Details outside 0 to 2 draw nothing.
  const Case cases[] = {
      {0, 2, NEAR, TERRAIN_RENDER_CONSTANT},        {0, 0, AT_ONCE, TERRAIN_RENDER_CONSTANT},
      {1, 2, NEAR, TERRAIN_RENDER_SUBDIV_GOURAUD},  {1, 1, NEAR, TERRAIN_RENDER_SUBDIV_GOURAUD},
      {1, 1, 0, TERRAIN_RENDER_GOURAUD},            {1, 0, AT_ONCE, TERRAIN_RENDER_NONE},
      {2, 0, AT_ONCE | NEAR, TERRAIN_RENDER_NONE},  {1, 0, NEAR, TERRAIN_RENDER_CONSTANT},
      {2, 0, 0, TERRAIN_RENDER_CONSTANT},           {2, 2, FLAT | NEAR, TERRAIN_RENDER_SUBDIV_GOURAUD},
      {2, 2, FLAT, TERRAIN_RENDER_GOURAUD},         {2, 2, NEAR, TERRAIN_RENDER_SUBDIV_TEXTURED},
      {2, 2, AT_ONCE, TERRAIN_RENDER_TEXTURED},     {2, 1, NEAR, TERRAIN_RENDER_GOURAUD},
      {2, 1, FLAT | AT_ONCE, TERRAIN_RENDER_GOURAUD}, {3, 2, 0, TERRAIN_RENDER_NONE},
      {-1, 2, 0, TERRAIN_RENDER_NONE},
  };
  for (const Case& c : cases)
    EXPECT_EQ(choose_terrain_renderer(c.detail, c.level, c.flags), c.renderer)
        << c.detail << " " << c.level << " " << c.flags;
}

// One forward-crease cell drawn subdivided with its colour map: table entry k
// is colour 100 + k, the shade table leaves colours as they are.
class Subdivision : public TerrainFrames {
 public:
  void SetUp() override {
    TerrainFrames::SetUp();
    start(test_support::make_test_grid());
    // The map is patched after start(), since loading the theatre files would overwrite it.
    // Texture 5 owns entries 320 to 383.
    for (int k = 0; k < 64; ++k) terrain_texture_colmaps[5 * 64 + k] = static_cast<uint8_t>(100 + k);
    VisualConfig config = default_visual_config;
    set_3d_viewport(0, 0, 160, 120);
    set_3d_visual_configuration(config);
    // A copy, so that changing its crease and texture leaves the loaded grid alone.
    post = terrain_grid[0];
    post.classes = CREASE_FORWARD;
    post.texture1 = 5;
  }
  // The cell's corners in eye space, `shift` to the right.
  void place(int32_t shift) {
    // Index i picks x and j picks z, both at depth 1000, where the view reaches from -1000 to
    // 1000. A shift of -400 takes the left corners to -1300, out of view, and leaves the right
    // ones at -100.
    const int32_t corners[2][2][2] = {{{-900, -500}, {-900, 400}}, {{300, -500}, {300, 400}}};
    for (int i = 0; i < 2; ++i)
      for (int j = 0; j < 2; ++j) {
        PolygonVertex& v = grid_post_coords[i][j];
        v = PolygonVertex{};
        v.x = corners[i][j][0] + shift, v.y = 1000, v.z = corners[i][j][1];
        v.intensity = 0x7f800000;
        v.outcode = get_3d_outcode(v.x, v.y, v.z);
        // Corners out of view keep screen position zero and are marked by their outcode.
        if (!v.outcode) {
          v.screen_x = 0, v.screen_y = 0;
          const int64_t d = v.y;
          // At depth 1000 in a viewport 160 wide, x = 300 gives 1300 * 80 / 1000 = 104 pixels from
          // the left edge. The 64-bit product leaves room for large coordinates.
          v.screen_x = static_cast<int32_t>(viewport_x_min_3d + (((int64_t{v.x} + d) * viewport_width_3d) >> 1) / d);
          v.screen_y = static_cast<int32_t>(viewport_y_max_3d - (((int64_t{v.z} + d) * viewport_height_3d) >> 1) / d);
        }
      }
  }
  std::set<uint8_t> draw(int32_t shift) {
    place(shift);
    for (int y = 0; y < 120; ++y)
      for (int x = 0; x < 160; ++x) screen.at(x, y) = 0;
    TerrainTriangle t{};
    t.flags = TERRAIN_FLAG_TRIANGLE_1 | TERRAIN_FLAG_NEAR | TERRAIN_FLAG_AT_ONCE;
    t.post = &post;
    t.coords = &grid_post_coords[0][0];
    t.level = 2;
    // One corner out of view is enough to make the combined outcode non-zero.
    for (int i = 0; i < 2; ++i)
      for (int j = 0; j < 2; ++j) t.outcode_or |= grid_post_coords[i][j].outcode;
    // This corner stays in view for both shifts used here, so its screen position is valid either
    // way.
    const int32_t corner_x = grid_post_coords[1][1].screen_x, corner_y = grid_post_coords[1][1].screen_y;
    draw_terrain(&t);
    // Just inside the triangle's third corner (P11, top right).
    corner_colour = screen.at(corner_x - 3, corner_y + 1);
    std::set<uint8_t> colours;
    for (int y = 0; y < 120; ++y)
      for (int x = 0; x < 160; ++x) colours.insert(screen.at(x, y));
    return colours;
  }
  GridPost post;
  uint8_t corner_colour = 0;
};

TEST_F(Subdivision, SixtyFourSmallTrianglesKeepTheirColoursWhenClipped) {
  std::set<uint8_t> whole = draw(0);
  whole.erase(0);
  // 64 different colours between 100 and 163 mean that each entry of the map was used.
  ASSERT_EQ(whole.size(), 64u);
  EXPECT_EQ(*whole.begin(), 100);
  EXPECT_EQ(*whole.rbegin(), 163);
  const uint8_t right_corner = corner_colour;
  EXPECT_NE(right_corner, 0);
  // Pushed partly out of the left side: fewer small triangles, each in its own colour.
  std::set<uint8_t> clipped = draw(-400);
  clipped.erase(0);
  EXPECT_LT(clipped.size(), 64u);
  EXPECT_GT(clipped.size(), 20u);
  for (uint8_t c : clipped) EXPECT_TRUE(whole.count(c)) << int(c);
  // Clipping must not renumber the small triangles: the one in the visible corner keeps its map
  // entry and so its colour.
  EXPECT_EQ(corner_colour, right_corner);
  EXPECT_TRUE(screen.guards_intact());
}

}  // namespace
}  // namespace vrel
