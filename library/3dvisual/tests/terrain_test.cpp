/*
 * Checks what the terrain loader builds from the theatre files, and that it refuses damaged ones.
 * The Terrain tests start the engine on a small set of known heights, then compare elevation
 * queries, texture and colour pointers, and palette ramps with values worked out by hand. The
 * DamagedTerrain tests write an intact theatre, spoil one file, and load it in a child process
 * that must end with code 10 and a report naming the fault. Heights are stored in feet and
 * returned in units of 1/256 foot.
 */
#include <gtest/gtest.h>

#include <functional>

#include "library/3dvisual/terrain.h"
#include "library/3dvisual/tests/ground_test_fixture.h"
#include "library/graphics/palette.h"

namespace vrel {
namespace {

using test_support::make_test_grid;
using test_support::set_test_post;

// The distance between neighbouring posts; 256 cells make the theatre 0x10000000 wide.
constexpr int32_t CELL = 1 << 20;

// Cell (0, 0) creased forward, cell (1, 0) reverse; the far corner post 256
// rises toward the theatre's edge.
std::vector<uint8_t> two_cell_grid() {
  std::vector<uint8_t> grid = make_test_grid();
  // Bit 0x40 creases a cell from its own post to the one diagonally opposite; without it the
  // crease joins the other two corners.
  set_test_post(grid, 0, 0, 100, 0x40);
  set_test_post(grid, 1, 0, 200, 0x00);
  set_test_post(grid, 0, 1, 300);
  set_test_post(grid, 1, 1, 400);
  set_test_post(grid, 2, 0, 0);
  set_test_post(grid, 2, 1, 800);
  set_test_post(grid, 255, 0, 1000, 0x40);
  set_test_post(grid, 256, 0, 2000);
  return grid;
}

class Terrain : public GroundTest {
 protected:
  void SetUp() override {
    GroundTest::SetUp();
    write_theatre(two_cell_grid());
    start_engine();
  }
};

TEST_F(Terrain, ElevationFollowsTheCreaseTriangles) {
  struct Case {
    const char* what;
    int32_t x, y, z;
  };
  // Halfway along the crease the height is (100 + 400) / 2 = 250 feet, or 64000. Above it, at a
  // quarter in x and three quarters in y, it is 100 + 150 + 25 = 275 feet, or 70400, and
  // truncation takes one off. Positions outside the theatre give 0.
  const Case cases[] = {
      {"post 0,0", 0, 0, 100 * 256},
      {"post 1,0 from the reverse cell", CELL, 0, 200 * 256},
      {"post 1,1", CELL, CELL, 400 * 256},
      {"on the forward crease", CELL / 2, CELL / 2, 64000},
      {"a quarter along the crease", CELL / 4, CELL / 4, 44800},
      {"above the crease, truncated", CELL / 4, 3 * CELL / 4, 70399},
      {"reverse cell, fx 0: along the edge", CELL, CELL / 2, 76800},
      {"toward row 256", 0x0fffffff, 0, 511999},
      {"x -1", -1, 5, 0},
      {"y -1", 5, -1, 0},
      {"x past the theatre", 0x10000000, 5, 0},
      {"y past the theatre", 5, 0x10000000, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(get_terrain_elevation(c.x, c.y), c.z) << c.what;
}

TEST_F(Terrain, ElevationIsThePlaneOfEachTriangle) {
  // Exact plane heights, less the truncation of the two divisions.
  const auto plane = [](double fx, double fy, bool forward) {
    // Post heights in 1/256 foot, named by x and y, so h10 is the 200-foot post at (1, 0).
    const double h00 = 25600, h10 = 51200, h01 = 76800, h11 = 102400, h20 = 0, h21 = 204800;
    if (forward) return fx >= fy ? h00 + fx * (h10 - h00) + fy * (h11 - h10) : h00 + fy * (h01 - h00) + fx * (h11 - h01);
    // Cell (1, 0): reverse, corners post 1 and 2.
    const double a = 1 - fx;
    // The reverse cell is the forward one mirrored in x: measuring from the far side makes its
    // crease the line a = fy.
    return a >= fy ? h20 + a * (h10 - h20) + fy * (h11 - h10) : h20 + fy * (h21 - h20) + a * (h11 - h21);
  };
  for (int k = 0; k < 200; ++k) {
    // The remainders step through both ranges and stay below 1, so each point falls inside its
    // cell.
    const double fx = ((k * 37) % 97) / 97.0, fy = ((k * 53) % 89) / 89.0;
    for (bool forward : {true, false}) {
      const int32_t x = static_cast<int32_t>(fx * CELL) + (forward ? 0 : CELL), y = static_cast<int32_t>(fy * CELL);
      // The fractions are taken again from the whole-number position, so rounding x and y doesn't
      // count against the result.
      const double want = plane((x & 0xfffff) / double(CELL), y / double(CELL), forward);
      // Each of the two divisions can lose less than one unit, which the tolerance of 2 covers.
      EXPECT_NEAR(get_terrain_elevation(x, y), want, 2.0) << x << "," << y;
    }
  }
}

TEST_F(Terrain, ApproximateElevationIsTheHighestCorner) {
  // The corners of this cell are 100, 200, 300 and 400 feet. The query takes the highest wherever
  // the point lies, so it bounds the ground from above.
  EXPECT_EQ(get_approx_terrain_elevation(10, 10), 400 * 256);
  EXPECT_EQ(get_approx_terrain_elevation(CELL + 10, 10), 800 * 256);
  EXPECT_EQ(get_approx_terrain_elevation(-1, 0), 0);
  EXPECT_EQ(get_approx_terrain_elevation(0, 0x10000000), 0);
  EXPECT_EQ(max_terrain_elevation, 2000 * 256);
}

TEST_F(Terrain, TexturesAndColourTablesPointIntoTheirFiles) {
  EXPECT_EQ(forward_crease_textures[0]->texels, terrain_texture_bitmaps);
  // The 97 forward textures of 1024 bytes come first, so the reverse set starts at 97 * 1024 =
  // 99328.
  EXPECT_EQ(reverse_crease_textures[96]->texels, terrain_texture_bitmaps + 99328 + 96 * 1024);
  EXPECT_EQ(reverse_crease_textures[5]->size_index, 1);
  EXPECT_EQ(forward_crease_textures[5]->size, 32);
  // Each colour table holds 97 maps of 64 bytes, 6208 in all. This one is the fourth, at 3 * 6208
  // = 18624, and the left-hand one below is the third, at 12416.
  EXPECT_EQ(rhs_reverse_crease_colours[3], terrain_texture_colmaps + 18624 + 3 * 64);
  EXPECT_EQ(lhs_reverse_crease_colours[0], terrain_texture_colmaps + 12416);
}

TEST_F(Terrain, PaletteRampsShadeTowardTheirFirstColour) {
  // The general palette must be set up first, as the terrain palette is laid over it.
  initialise_palette();
  initialise_terrain_palette();
  EXPECT_EQ(terrain_colours[0], 90);
  EXPECT_EQ(terrain_colours[1], 92);
  // Colour 98 is the last of the first ramp (83..98), 115 the first of the third.
  EXPECT_EQ(colour_intensity[98][255], 98);
  EXPECT_EQ(colour_intensity[98][0], 83);
  // The ramp has 16 colours, so an intensity of 128 out of 256 lands 8 steps above its darkest.
  EXPECT_EQ(colour_intensity[98][128], 83 + 8);
  // The first colour of a ramp has nothing darker to fall to, so it stays itself at a lower
  // intensity too.
  EXPECT_EQ(colour_intensity[115][200], 115);
  EXPECT_EQ(colour_intensity[126][255], 126);
  EXPECT_EQ(colour_intensity[139][255], 139);
  // Colours 83 to 154 take three bytes each, 216 in all; these are the first and the last of them.
  EXPECT_EQ(original_rgb_values[83 * 3], 0);
  EXPECT_EQ(original_rgb_values[154 * 3 + 2], 215);
}

// Each damaged theatre file ends the program with a report naming it.
class DamagedTerrain : public GroundTest {};

TEST_F(DamagedTerrain, EveryBadFileIsAFatalReportNamingIt) {
  struct Case {
    const char* what;
    std::function<void(DamagedTerrain&)> damage;
    bool palette;  // found when the palette loads
    const char* report;
  };
  // The change is captured by value because the returned function runs later, when its case comes
  // up.
  const auto grid_with = [](std::function<void(std::vector<uint8_t>&)> change) {
    return [change](DamagedTerrain& t) {
      std::vector<uint8_t> grid = make_test_grid();
      change(grid);
      test_support::write_bytes(t.theatre_file("GRIDPOST.BIN"), grid);
    };
  };
  const auto file_of = [](const char* name, std::size_t size) {
    return [name, size](DamagedTerrain& t) {
      // Files whose names begin with TERRTEXT live in the common 3DDATA directory, the others in
      // the theatre's own.
      const bool common = std::string(name).rfind("TERRTEXT", 0) == 0;
      test_support::write_bytes(common ? t.tree.in_cwd(std::string("3DDATA/") + name) : t.theatre_file(name),
                                std::vector<uint8_t>(size, 1));
    };
  };
  // The grid must be exactly 257 * 257 * 8 = 528392 bytes. 0x38 puts 7 in the second class field,
  // one above the limit. Texture numbers use the low seven bits, so 0xfe is number 126 with the
  // at-once bit set.
  const Case cases[] = {
      {"no grid", [](DamagedTerrain& t) { std::remove(t.theatre_file("GRIDPOST.BIN").c_str()); }, false,
       "Cannot open : Load File test.wz.GRIDPOST.BIN"},
      {"short grid", grid_with([](auto& g) { g.pop_back(); }), false, "GRIDPOST.BIN is damaged : not 528392 bytes"},
      {"long grid", grid_with([](auto& g) { g.push_back(0); }), false, "GRIDPOST.BIN is damaged : not 528392"},
      {"too high", grid_with([](auto& g) { set_test_post(g, 256, 256, 32768); }), false, "higher than 32767 feet"},
      {"class 7", grid_with([](auto& g) { set_test_post(g, 3, 4, 0, 0x38); }), false, "terrain class above 6"},
      {"texture 97", grid_with([](auto& g) { set_test_post(g, 3, 4, 0, 0, 97); }), false, "texture number outside"},
      {"texture 126 drawn at once", grid_with([](auto& g) { set_test_post(g, 0, 0, 0, 0, 127, 0xfe); }), false,
       "texture number outside"},
      {"short textures", file_of("TERRTEXT.BMP", 198655), false, "TERRTEXT.BMP is damaged : 198655 bytes"},
      {"long colour maps", file_of("TERRTEXT.CMP", 24833), false, "TERRTEXT.CMP is damaged : 24833 bytes"},
      {"short palette", file_of("TERRAIN.RGB", 215), true, "TERRAIN.RGB is damaged : 215 bytes"},
      {"palette colours", file_of("TERRCOLS.BIN", 3), true, "TERRCOLS.BIN is damaged"},
      {"colour past 255", [](DamagedTerrain& t) { test_support::write_bytes(t.theatre_file("TERRCOLS.BIN"), {1, 173}); },
       true, "TERRCOLS.BIN is damaged : a colour beyond the palette"},
  };
  for (const Case& c : cases) {
    // Writing the whole theatre again undoes the damage of the case before.
    write_theatre();
    c.damage(*this);
    EXPECT_EXIT(
        {
          install_debug_log();
          start_engine();
          if (c.palette) initialise_terrain_palette();
          std::exit(0);
        },
        ::testing::ExitedWithCode(10), c.report)
        << c.what;
  }
}

TEST_F(DamagedTerrain, TheHighestPostsAndEveryTextureNumberLoad) {
  std::vector<uint8_t> grid = make_test_grid();
  set_test_post(grid, 256, 256, 32767);
  // The texture numbers sit at the edge of what is accepted: 96 is the last real one and 127 is
  // allowed as the second, each with the at-once bit.
  set_test_post(grid, 255, 255, 32767, 0x76, 0x80 | 96, 0x80 | 127);  // classes 6 and 6
  write_theatre(grid);
  start_engine();
  EXPECT_EQ(max_terrain_elevation, 32767 * 256);
  // The point lies on the last cell's forward crease, between two posts of 32767 feet, so the
  // lower posts at the other corners have no weight in it.
  EXPECT_EQ(get_terrain_elevation(0x0fffffff, 0x0fffffff) > 32766 * 256, true);
}

}  // namespace
}  // namespace vrel
