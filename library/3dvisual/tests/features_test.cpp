/*
 * Tests how feature data is checked, looked up by position and drawn, using small files built byte
 * by byte. Faces become records, records become a feature file, and a layer file says which record
 * each sector or super-sector uses. The Features fixture writes a complete theatre with these
 * files and then starts the engine, an order that matters because the files are read at the start.
 * FeatureDrawing adds a view from above, while the damage tests spoil one detail at a time and
 * expect the matching report.
 */
#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "library/3dvisual/features.h"
#include "library/3dvisual/view_core.h"
#include "library/3dvisual/sector_scan.h"
#include "library/graphics/palette.h"
#include "library/graphics/tests/polygon_test_support.h"
#include "library/maths/matrix.h"
#include "library/3dvisual/tests/ground_test_fixture.h"

namespace vrel {
namespace {

using Bytes = std::vector<uint8_t>;

// Low byte first. A count of -1 is written as two 0xff bytes, which the damage tests use.
void put16(Bytes& b, int v) { b.push_back(static_cast<uint8_t>(v)), b.push_back(static_cast<uint8_t>(v >> 8)); }
// The value is made unsigned before shifting so that negative numbers split into bytes in a
// well-defined way.
void put32(Bytes& b, int32_t v) {
  for (int k = 0; k < 4; ++k) b.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * k)));
}

// The number of colours depends on the mode and is not stored in the file: mode 2 has one here,
// mode 3 has two. The number of indices is written out.
struct Face {
  uint8_t mode, surface;
  Bytes colours, indices;
};

Bytes face_list(const std::vector<Face>& faces) {
  Bytes b;
  put16(b, static_cast<int>(faces.size()));
  for (const Face& f : faces) {
    b.push_back(f.mode), b.push_back(f.surface), b.push_back(static_cast<uint8_t>(f.indices.size()));
    b.insert(b.end(), f.colours.begin(), f.colours.end());
    b.insert(b.end(), f.indices.begin(), f.indices.end());
  }
  return b;
}

// A record: vertex list (count then the vertex bytes), faces, and an
// approximate face list when given.
Bytes record(int vertices, const Bytes& vertex_bytes, const std::vector<Face>& faces,
             const std::vector<Face>* approximate = nullptr) {
  // The count is passed apart from the vertex bytes so that a test can make the two disagree.
  Bytes list;
  put16(list, vertices);
  list.insert(list.end(), vertex_bytes.begin(), vertex_bytes.end());
  const Bytes full = face_list(faces);
  const Bytes approx = approximate ? face_list(*approximate) : Bytes{};
  Bytes r;
  // Offsets count from the start of the record, whose header is three of them, 12 bytes. Four
  // large-grid vertices make a list of 2 + 12 = 14 bytes, so the faces start at 26; one face with
  // one colour and four indices takes 10, putting an approximate list at 36. A zero there means
  // the record has none.
  put32(r, 12);
  put32(r, static_cast<int32_t>(12 + list.size()));
  put32(r, approximate ? static_cast<int32_t>(12 + list.size() + full.size()) : 0);
  r.insert(r.end(), list.begin(), list.end());
  r.insert(r.end(), full.begin(), full.end());
  r.insert(r.end(), approx.begin(), approx.end());
  return r;
}

Bytes feature_file(const std::vector<Bytes>& records) {
  Bytes b;
  put32(b, static_cast<int32_t>(records.size()));
  // Offsets count from the start of the file, past the count and the offset table: the first
  // record is at 8 in a file of one and at 12 in a file of two.
  std::size_t at = 4 + 4 * records.size();
  for (const Bytes& r : records) put32(b, static_cast<int32_t>(at)), at += r.size();
  for (const Bytes& r : records) b.insert(b.end(), r.begin(), r.end());
  return b;
}

Bytes layer(int cells, std::vector<std::pair<int, int>> places) {
  Bytes b(static_cast<std::size_t>(cells) * cells * 4, 0);
  for (std::size_t k = 0; k < places.size(); ++k) {
    const auto [x, y] = places[k];
    // Cells run along y first, then x, four bytes each, so (1, 2) of a 64-cell layer is entry 66,
    // at byte 264. The entry is the record's number from 1, in the order of places, and 0 means no
    // feature. Only the low byte is written, which limits a layer to 255 places.
    b[4 * (cells * x + y)] = static_cast<uint8_t>(k + 1);
  }
  return b;
}

// Large-grid vertices only: flags, L_x, L_y.
Bytes large_vertices(std::initializer_list<std::pair<int, int>> points, uint8_t flags = 0) {
  Bytes b;
  // Three bytes a vertex. Index 128 is the sector's origin and a step is 1 << 18, so 16 steps
  // cross a sector and 132 lies a quarter of the way.
  for (auto [x, y] : points) b.push_back(flags), b.push_back(static_cast<uint8_t>(x)), b.push_back(static_cast<uint8_t>(y));
  return b;
}

// Sector (1, 2): a road square and a river square side by side (clockwise
// seen from above), a dot and a line over open ground. Super-sector (6, 6),
// the theatre's first, is all sea; (5, 6), west of the theatre, a lake.
class Features : public GroundTest {
 public:
  void SetUp() override {
    GroundTest::SetUp();
    write_theatre();
    // The road is vertices 0 to 3. The river shares 2 and 3 with it and adds 4 and 5, so the two
    // squares have one edge in common.
    Bytes vertices = large_vertices({{128, 128}, {128, 132}, {132, 132}, {132, 128}, {136, 132}, {136, 128},
                                     {140, 140}, {142, 142}});
    // Vertices are three bytes long, so 3 * k is the flags byte. The distant list may use no
    // vertex without this flag.
    for (int k : {2, 3, 4, 5}) vertices[3 * k] = 16;  // the river's corners form the distant view
    const std::vector<Face> faces = {{2, SURFACE_ROAD, {90}, {0, 1, 2, 3}},
                                     {3, SURFACE_RIVER, {91, 92}, {3, 2, 4, 5}},
                                     {0, SURFACE_RUNWAY, {93}, {6}},
                                     {1, SURFACE_RUNWAY, {93}, {6, 7}}};
    const std::vector<Face> distant = {{2, SURFACE_RIVER, {94}, {3, 2, 4, 5}}};
    test_support::write_bytes(theatre_file("FEATURES.BIN"), feature_file({record(8, vertices, faces, &distant)}));
    test_support::write_bytes(theatre_file("FEATURE1.LYR"), layer(64, {{1, 2}}));
    // Super-feature vertices carry a huge-grid pair before the large one. Huge steps 8 to 9 with
    // the large part at its centre span one whole super-sector.
    Bytes whole;
    for (auto [hx, hy] : {std::pair{8, 8}, {8, 9}, {9, 9}, {9, 8}})
      for (int b : {0, hx, hy, 128, 128}) whole.push_back(static_cast<uint8_t>(b));
    test_support::write_bytes(theatre_file("SUPER.BIN"),
                              feature_file({record(4, whole, {{2, SURFACE_OCEAN, {94}, {0, 1, 2, 3}}}),
                                            record(4, whole, {{5, SURFACE_LAKE, {95}, {0, 1, 2, 3}}})}));
    test_support::write_bytes(theatre_file("SUPER1.LYR"), layer(16, {{6, 6}, {5, 6}}));
    // Comes last: the engine has to find these files, not those write_theatre put there.
    start_engine();
  }
};

TEST_F(Features, SurfaceTypesComeFromTheFirstFaceHoldingThePoint) {
  // A quarter of a sector is 1 << 20, the side of the road square, so the river begins at SECTOR_X
  // + QUARTER.
  constexpr int32_t SECTOR_X = 1 << 22, SECTOR_Y = 2 << 22, QUARTER = 1 << 20;
  struct Case {
    const char* what;
    int32_t x, y;
    SurfaceType surface;
  };
  // On the shared edge the road wins because it comes first in the list. The dot and the line
  // enclose no area, so the search goes on to the super-sector below. Super-sectors are 1 << 26
  // wide with six of them west of the theatre: x = -1 falls in column 5, and -0x18000001 is one
  // unit past the grid.
  const Case cases[] = {
      {"inside the road", SECTOR_X + QUARTER / 2, SECTOR_Y + QUARTER / 2, SURFACE_ROAD},
      {"on the shared edge", SECTOR_X + QUARTER, SECTOR_Y + QUARTER / 2, SURFACE_ROAD},
      {"inside the river", SECTOR_X + QUARTER + QUARTER / 2, SECTOR_Y + 10, SURFACE_RIVER},
      {"a corner of the road", SECTOR_X, SECTOR_Y, SURFACE_ROAD},
      {"the sector's open ground falls to the sea", SECTOR_X + 3 * QUARTER, SECTOR_Y + 3 * QUARTER, SURFACE_OCEAN},
      {"on the dot", SECTOR_X + 3 * QUARTER, SECTOR_Y + 3 * QUARTER, SURFACE_OCEAN},
      {"a sector without a feature", 10 << 22, 10 << 22, SURFACE_OCEAN},
      {"beyond the sea's super-sector", 40 << 22, 40 << 22, SURFACE_UNKNOWN},
      {"x = -1 finds the lake west of the theatre", -1, 5, SURFACE_LAKE},
      {"east of the theatre", 0x10000000, 5, SURFACE_UNKNOWN},
      {"past the super-sector grid", -0x18000001, 5, SURFACE_UNKNOWN},
      {"far past it", 0x7fffffff, 0x7fffffff, SURFACE_UNKNOWN},
  };
  for (const Case& c : cases) EXPECT_EQ(get_surface_type(c.x, c.y), c.surface) << c.what;
  EXPECT_STREQ(surface_type_names[SURFACE_TAXIWAY], "Taxiway");
  EXPECT_STREQ(surface_type_names[SURFACE_UNKNOWN], "Unknown");
}

TEST_F(Features, LayersPointAtTheirRecords) {
  ASSERT_NE(feature_layer_1[1][2], nullptr);
  // Layers are indexed x first; a swapped lookup would find the feature here.
  EXPECT_EQ(feature_layer_1[2][1], nullptr);
  ASSERT_NE(super_feature_layer_1[6][6], nullptr);
  EXPECT_NE(super_feature_layer_1[6][6], super_feature_layer_1[5][6]);
  EXPECT_NE(feature_layer_1[1][2]->approx_face_list, nullptr);
}

// Sector (1, 2) seen from straight above, drawn as the frame driver would.
class FeatureDrawing : public Features {
 public:
  std::set<uint8_t> draw(int32_t feet, int32_t approximate) {
    initialise_solid_colours();
    set_3d_viewport(0, 0, 160, 120);
    VisualConfig config = default_visual_config;
    set_3d_visual_configuration(config);
    // Half of the road's side in from its corner, so the eye is above the middle of the square.
    Viewpoint eye{(1 << 22) + (1 << 19), (2 << 22) + (1 << 19), feet * 256, {}};  // over the road
    // Three quarters of a turn in pitch points the view straight down.
    get_transformation_matrix(0, 0xC0000000u, 0, eye.matrix);
    initialise_3d_viewpoint(eye);
    x_sector = 1, y_sector = 2;
    // Moves the origin from the eye's sector to the one drawn. A sector is 16 large-grid steps,
    // hence the factor 16. These offsets and the sector numbers are set before
    // get_sector_visibility and draw_features, which take no arguments and work from this shared
    // state.
    const int32_t dx = x_sector - vp_x_sector, dy = y_sector - vp_y_sector;
    xeo = vp_xeo + get_grid_offset(xgx_h, xgx_l, 16 * dx) + get_grid_offset(xgy_h, xgy_l, 16 * dy);
    yeo = vp_yeo + get_grid_offset(ygx_h, ygx_l, 16 * dx) + get_grid_offset(ygy_h, ygy_l, 16 * dy);
    zeo = vp_zeo + get_grid_offset(zgx_h, zgx_l, 16 * dx) + get_grid_offset(zgy_h, zgy_l, 16 * dy);
    visibility = get_sector_visibility();
    approx_sector = approximate;
    // Clears what the last draw left, so that a 0 in the result means bare ground.
    for (int y = 0; y < 120; ++y)
      for (int x = 0; x < 160; ++x) screen.at(x, y) = 0;
    draw_features();
    std::set<uint8_t> colours;
    for (int y = 0; y < 120; ++y)
      for (int x = 0; x < 160; ++x) colours.insert(screen.at(x, y));
    return colours;
  }
  test_support::TestScreen screen{160, 120};
  int32_t visibility = -1;
};

TEST_F(FeatureDrawing, NearSectorsDrawEveryFaceAndFarOnesTheDistantList) {
  // High enough to see the whole sector: no clipping.
  EXPECT_EQ(draw(70000, 0), (std::set<uint8_t>{0, 90, 91, 92, 93}));
  EXPECT_EQ(visibility, 2);
  EXPECT_EQ(draw(70000, 1), (std::set<uint8_t>{0, 94}));
  // Low over the road: partly visible, clipped to the view.
  EXPECT_EQ(draw(1500, 0), (std::set<uint8_t>{90}));
  EXPECT_EQ(visibility, 1);
  EXPECT_EQ(screen.at(80, 60), 90);
  // From 2500 feet the view passes the road's edge by about 450 feet and brings in the river.
  std::set<uint8_t> edge = draw(2500, 0);
  EXPECT_TRUE(edge.count(90) && edge.count(91) && edge.count(92));
  EXPECT_TRUE(screen.guards_intact());
}

TEST(FeatureVertices, AbsentPartsCountAsTheirCentres) {
  // One face, a triangle, its corners written with large, medium and small parts.
  const Bytes vertices = {0,  128, 128,                          // (0, 0)
                          4,  136, 128, 40, 32,                  // 8 large + 8 medium steps in x
                          12, 128, 136, 32, 32, 31, 63};         // small parts -1 and +31
  // The file has to outlive the records, which hold pointers and not copies of the bytes.
  const Bytes file = feature_file({record(3, vertices, {{2, SURFACE_LAKE, {1}, {0, 2, 1}}})});
  std::vector<FeatureRecord> records;
  const char* fault = nullptr;
  ASSERT_EQ(check_feature_file(file.data(), file.size(), false, &records, &fault), 1) << fault;
  // (8 << 18) + 8 * 4096 along x; y runs to (8 << 18) + 31 * 64.
  const int32_t x_end = (8 << 18) + 8 * 4096 - 64, y_end = (8 << 18) + 31 * 64;
  EXPECT_EQ(get_record_surface_type(records[0], false, 1000, 1000), SURFACE_LAKE);
  // The probes stay at least 4096 units from the triangle's tips, far more than the small parts or
  // the slant of the long side can shift the edge at 100 units from the axis.
  EXPECT_EQ(get_record_surface_type(records[0], false, x_end - 4096, 100), SURFACE_LAKE);
  EXPECT_EQ(get_record_surface_type(records[0], false, x_end + 2 * 4096, 100), SURFACE_UNKNOWN);
  EXPECT_EQ(get_record_surface_type(records[0], false, 100, y_end - 4096), SURFACE_LAKE);
  EXPECT_EQ(get_record_surface_type(records[0], false, 100, y_end + 4096), SURFACE_UNKNOWN);
}

TEST(FeatureFiles, EveryDamageIsFound) {
  const Bytes square = large_vertices({{128, 128}, {128, 132}, {132, 132}, {132, 128}});
  const std::vector<Face> good = {{2, SURFACE_ROAD, {90}, {0, 1, 2, 3}}};
  struct Case {
    const char* what;
    Bytes file;
    bool super;
    const char* fault;
  };
  const auto with_record = [](Bytes r) { return feature_file({r}); };
  Bytes past_end = with_record(record(4, square, good));
  // Takes away the last vertex index, so the face claims one byte more than the file holds.
  past_end.resize(past_end.size() - 1);
  Bytes wild_offset = with_record(record(4, square, good));
  // Byte 4 is the low byte of the first record's offset; 255 is beyond this file of 44 bytes.
  wild_offset[4] = 0xff;
  Bytes negative_count = with_record(record(4, square, good));
  // Byte 3 is the top byte of the count, so this sets its sign bit.
  negative_count[3] = 0x80;
  const Bytes medium_65 = {4, 128, 128, 65, 32};
  const Bytes small_only = {8, 128, 128, 32, 32};
  const std::vector<Face> mode_6 = {{6, SURFACE_ROAD, {90}, {0, 1, 2, 3}}};
  const std::vector<Face> surface_8 = {{2, 8, {90}, {0, 1, 2, 3}}};
  const std::vector<Face> index_4 = {{2, SURFACE_ROAD, {90}, {0, 1, 2, 4}}};
  const std::vector<Face> two_corners = {{2, SURFACE_ROAD, {90}, {0, 1}}};
  const Bytes huge_17 = {0, 17, 8, 128, 128};
  // Enough bytes for 257 vertices, so that the count is the single fault and not a list that ends
  // early.
  Bytes too_many(3 * 257, 0);
  const Case cases[] = {
      {"empty", {}, false, "shorter than its count"},
      {"count beyond the file", {5, 0, 0, 0, 0, 0, 0, 0}, false, "a feature count beyond the file"},
      {"negative count", negative_count, false, "a feature count beyond the file"},
      {"truncated face", past_end, false, "a face past the end"},
      {"record offset outside", wild_offset, false, "a feature offset outside the file"},
      {"record in a file shorter than a record", {1, 0, 0, 0, 8, 0, 0, 0}, false, "a feature offset outside the file"},
      {"medium index 65", with_record(record(1, medium_65, {})), false, "a grid index above 64"},
      {"small part alone", with_record(record(1, small_only, {})), false, "a small part without a medium part"},
      {"257 vertices", with_record(record(257, too_many, {})), false, "a vertex count outside 0..256"},
      {"negative vertices", with_record(record(-1, {}, {})), false, "a vertex count outside 0..256"},
      {"mode 6", with_record(record(4, square, mode_6)), false,
       "Illegal render mode encountered in feature or super feature data."},
      {"surface 8", with_record(record(4, square, surface_8)), false, "a surface type above 7"},
      {"index past the list", with_record(record(4, square, index_4)), false, "a vertex index beyond the vertex list"},
      {"polygon of two", with_record(record(4, square, two_corners)), false, "a polygon of fewer than 3 vertices"},
      {"approximate face on a full vertex", with_record(record(4, square, good, &good)), false,
       "an approximate face on a vertex of the full form"},
      {"huge index 17", with_record(record(1, huge_17, {})), true, "a huge grid index above 16"},
  };
  for (const Case& c : cases) {
    std::vector<FeatureRecord> records;
    const char* fault = nullptr;
    EXPECT_EQ(check_feature_file(c.file.data(), c.file.size(), c.super, &records, &fault), 0) << c.what;
    EXPECT_STREQ(fault, c.fault) << c.what;
  }
  std::vector<FeatureRecord> records;
  const char* fault = nullptr;
  const Bytes approximate = large_vertices({{128, 128}, {128, 132}, {132, 132}, {132, 128}}, 16);
  // The faces refused above are accepted once their vertices carry the approximate flag.
  const Bytes fine = with_record(record(4, approximate, good, &good));
  EXPECT_EQ(check_feature_file(fine.data(), fine.size(), false, &records, &fault), 1) << fault;
  ASSERT_EQ(records.size(), 1u);
  EXPECT_NE(records[0].approx_face_list, nullptr);
}

TEST_F(Features, DamagedFilesAndLayersAreFatalReportsNamingThem) {
  struct Case {
    const char* what;
    const char* file;
    Bytes bytes;
    const char* report;
  };
  // The first layer numbers its two places 1 and 2, but FEATURES.BIN holds one record. The second
  // is one entry short of 16 * 16 * 4 = 1024 bytes.
  const Case cases[] = {
      {"layer number past N", "FEATURE1.LYR", layer(64, {{0, 0}, {0, 1}}), "FEATURE1.LYR is damaged : a feature number outside 1..N"},
      {"short layer", "SUPER1.LYR", Bytes(1020), "SUPER1.LYR is damaged : 1020 bytes, not 1024"},
      {"bad feature file", "FEATURES.BIN", {1, 0, 0, 0}, "FEATURES.BIN is damaged : a feature count beyond the file"},
      {"mode 6 in a super feature", "SUPER.BIN",
       feature_file({record(3, {0, 8, 8, 128, 128, 0, 8, 9, 128, 128, 0, 9, 9, 128, 128}, {{6, 0, {1}, {0, 1, 2}}})}),
       "SUPER.BIN is damaged : Illegal render mode encountered in feature or super feature data."},
  };
  for (const Case& c : cases) {
    test_support::write_bytes(theatre_file(c.file), c.bytes);
    // If loading succeeds, the child exits with 0, which does not match 10 and fails the case.
    EXPECT_EXIT(
        {
          install_debug_log();
          initialise_features();
          std::exit(0);
        },
        ::testing::ExitedWithCode(10), c.report)
        << c.what;
    // Writes the good files again, so the next case has one damaged file and not two. SetUp
    // therefore has to stand being run several times within one test.
    SetUp();
  }
}

}  // namespace
}  // namespace vrel
