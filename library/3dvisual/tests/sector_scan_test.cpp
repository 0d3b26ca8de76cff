/*
 * Checks which ground sectors and super-sectors the scans choose for a given eye position,
 * direction and radius. Each test places the eye with look(), runs a scan and reads the ranges it
 * leaves in shared globals; the box test instead fills the eye-space globals itself before asking
 * for visibility. Ranges are inclusive offsets from the eye's own sector, not theatre coordinates,
 * so a new look() needs a new scan before they are read.
 */
#include <gtest/gtest.h>

#include "library/3dvisual/view_core.h"
#include "library/3dvisual/sector_scan.h"
#include "library/3dvisual/tests/ground_test_fixture.h"
#include "library/maths/matrix.h"

namespace vrel {
namespace {

// A sector is 2^22 units wide, which at 256 units to the foot is 16384 ft.
constexpr int32_t SECTOR = 1 << 22, FOOT = 256;
constexpr BinaryAngle DEGREE = ANGLE_DEGREE;

class SectorScan : public GroundTest {
 public:
  void SetUp() override {
    GroundTest::SetUp();
    write_theatre();
    start_engine();
    set_3d_viewport(0, 0, 640, 480);
  }
  void look(int32_t x, int32_t y, int32_t z, BinaryAngle heading, int32_t pitch_degrees, int32_t radius = 14) {
    VisualConfig config = default_visual_config;
    config.scan_radius = radius;
    set_3d_visual_configuration(config);
    Viewpoint eye{x, y, z, {}};
    // The product is formed with signed numbers, so a negative pitch, which looks down, wraps to
    // the matching binary angle.
    get_transformation_matrix(heading, static_cast<BinaryAngle>(pitch_degrees * int32_t(DEGREE)), 0, eye.matrix);
    initialise_3d_viewpoint(eye);
  }
  struct Rect {
    int32_t x_min, x_max, y_min, y_max;
    bool operator==(const Rect&) const = default;
  };
  static Rect sectors() { return {sector_scan_x_min, sector_scan_x_max, sector_scan_y_min, sector_scan_y_max}; }
  static Rect super_sectors() {
    return {super_sector_scan_x_min, super_sector_scan_x_max, super_sector_scan_y_min, super_sector_scan_y_max};
  }
};

constexpr int32_t MIDDLE = 32 * SECTOR + SECTOR / 2;

TEST_F(SectorScan, LookingUpFindsNoGroundUnlessTheEyeIsLow) {
  struct Case {
    const char* what;
    int32_t z;
    BinaryAngle heading;
    int32_t count;
    Rect rect;
  };
  // The greatest height that still counts as low is 0x400000, one sector's width; one unit more
  // finds nothing. A low eye gets its own sector and a neighbour on either side, in a row across
  // the axis nearest its heading, so 46 degrees gives the same row as 90.
  const Case cases[] = {
      {"high: nothing", 0x400001, 0, 0, {SCAN_EMPTY_MIN, SCAN_EMPTY_MAX, SCAN_EMPTY_MIN, SCAN_EMPTY_MAX}},
      {"low, ahead +y", 0x400000, 0, 3, {-1, 1, 0, 0}},
      {"low, ahead +x", 0x400000, 90 * DEGREE, 3, {0, 0, -1, 1}},
      {"low, ahead -y", 0x400000, 180 * DEGREE, 3, {-1, 1, 0, 0}},
      {"low, ahead -x", 0x400000, 270 * DEGREE, 3, {0, 0, -1, 1}},
      {"low, just past the +y quadrant", 0x400000, 46 * DEGREE, 3, {0, 0, -1, 1}},
  };
  for (const Case& c : cases) {
    look(MIDDLE, MIDDLE, c.z, c.heading, 89);
    EXPECT_EQ(get_culled_sector_scan(), c.count) << c.what;
    EXPECT_EQ(sectors(), c.rect) << c.what;
  }
  // At the theatre's corner the row is cut to the sectors that exist.
  look(SECTOR / 2, SECTOR / 2, 0x400000, 0, 89);
  EXPECT_EQ(get_culled_sector_scan(), 2);
  EXPECT_EQ(sectors(), (Rect{0, 1, 0, 0}));
  // Outside the theatre the low eye gets nothing.
  look(-SECTOR, MIDDLE, 0x400000, 0, 89);
  EXPECT_EQ(get_culled_sector_scan(), 0);
}

// The eye is 256 ft from the sector's edge and 100 ft up. The range must still start at offset 0,
// or the ground beneath the eye would be left out. The 90 degree case swaps x and y to test the
// other axis.
TEST_F(SectorScan, ALowEyeKeepsItsOwnRow) {
  // Near the far edge of its sector, looking up and ahead: the first ground
  // it sees lies in the next row.
  const int32_t y = 32 * SECTOR + SECTOR - 256 * FOOT;
  for (auto [heading, own] : {std::pair{0u, 0}, {90 * DEGREE, 1}}) {
    const int32_t x = own == 1 ? y : MIDDLE, yy = own == 1 ? MIDDLE : y;
    look(x, yy, 100 * FOOT, heading, 30);
    ASSERT_GT(get_culled_sector_scan(), 0);
    if (own == 0) EXPECT_EQ(sector_scan_y_min, 0);
    else EXPECT_EQ(sector_scan_x_min, 0);
  }
}

TEST_F(SectorScan, TheScanRadiusBoundsEverySide) {
  for (int32_t radius : {1, 5, 14, 20, -3}) {
    look(MIDDLE, MIDDLE, 3000 * FOOT, 30 * DEGREE, -5, radius);
    ASSERT_GT(get_culled_sector_scan(), 0) << radius;
    // Radius -3 becomes 0, which leaves just the sector under the eye; values above
    // MAX_SCAN_RADIUS are cut to it.
    const int32_t r = std::clamp(radius, 0, MAX_SCAN_RADIUS);
    const Rect s = sectors();
    EXPECT_GE(s.x_min, -r) << radius;
    EXPECT_LE(s.x_max, r) << radius;
    EXPECT_GE(s.y_min, -r) << radius;
    EXPECT_LE(s.y_max, r) << radius;
    EXPECT_EQ(s.y_max, r) << radius;  // the view reaches the horizon ahead
    EXPECT_EQ(num_visible_sectors, (s.x_max - s.x_min + 1) * (s.y_max - s.y_min + 1));
  }
}

TEST_F(SectorScan, AnEyeOutsideTheTheatreSeesItFitted) {
  // West of the theatre, looking east into it.
  look(-6 * SECTOR, MIDDLE, 3000 * FOOT, 90 * DEGREE, -10);
  ASSERT_GT(get_culled_sector_scan(), 0);
  // The eye is in sector -6, so the range starts at offset 6 to land on the theatre's first
  // sector. The far end keeps the default radius of 14 and so reaches sector 8.
  EXPECT_EQ(vp_x_sector + sector_scan_x_min, 0);
  EXPECT_LE(vp_x_sector + sector_scan_x_max, 63);
  EXPECT_EQ(sector_scan_x_max, 14);
  // Looking away from it: empty.
  look(-6 * SECTOR, MIDDLE, 3000 * FOOT, 270 * DEGREE, -10);
  EXPECT_EQ(get_culled_sector_scan(), 0);
  EXPECT_EQ(sectors(), (Rect{SCAN_EMPTY_MIN, SCAN_EMPTY_MAX, SCAN_EMPTY_MIN, SCAN_EMPTY_MAX}));
  // Near the far corner, looking out: only the theatre's last sectors.
  look(63 * SECTOR + SECTOR / 2, 63 * SECTOR + SECTOR / 2, 3000 * FOOT, 45 * DEGREE, -10);
  ASSERT_GT(get_culled_sector_scan(), 0);
  EXPECT_EQ(sector_scan_x_max, 0);
  EXPECT_EQ(sector_scan_y_max, 0);
}

// The two x positions lie a quarter and three quarters of the way across a span of 2^26 units, or
// 16 sectors. In these cases the western reach grows by one for each 2000 ft of height, and an eye
// in the lower half, nearer the west edge, sees one further: at 5000 ft, -4 against -3.
TEST_F(SectorScan, SuperSectorRangesGrowWithHeightOnTheEyesSide) {
  struct Case {
    const char* what;
    int32_t x, z;
    int32_t x_min;
  };
  // Looking west along the ground: the scan reaches the range's west end.
  const Case cases[] = {
      {"1000 ft, lower half", 0x18000000 * 0 + (1 << 24), 1000 * FOOT, -2},
      {"1000 ft, upper half", (1 << 26) - (1 << 24), 1000 * FOOT, -1},
      {"3000 ft, lower half", 1 << 24, 3000 * FOOT, -3},
      {"5000 ft, lower half", 1 << 24, 5000 * FOOT, -4},
      {"5000 ft, upper half", (1 << 26) - (1 << 24), 5000 * FOOT, -3},
  };
  for (const Case& c : cases) {
    look(c.x, MIDDLE, c.z, 270 * DEGREE, -1);
    ASSERT_GT(get_culled_super_sector_scan(), 0) << c.what;
    EXPECT_EQ(super_sector_scan_x_min, c.x_min) << c.what;
    EXPECT_EQ(num_visible_super_sectors, (super_sector_scan_x_max - super_sector_scan_x_min + 1) *
                                             (super_sector_scan_y_max - super_sector_scan_y_min + 1));
  }
  // Straight down at height: only the eye's own super-sector and its neighbours.
  look(MIDDLE, MIDDLE, 5000 * FOOT, 0, -90);
  ASSERT_GT(get_culled_super_sector_scan(), 0);
  EXPECT_GE(super_sector_scan_x_min, -1);
  EXPECT_LE(super_sector_scan_x_max, 1);
}

TEST_F(SectorScan, SectorBoxesAreInsideCrossingOrOutside) {
  look(MIDDLE, MIDDLE, 1000 * FOOT, 0, -10);
  // Moves the eye-space origin by dx and dy sectors, each 16 grid steps, using the high and low
  // parts of the grid vectors. get_sector_visibility() takes no arguments and reads xeo, yeo and
  // zeo, so all three must be set first. It returns 2 for inside, 1 for crossing and 0 for
  // outside.
  const auto box = [](int32_t dx, int32_t dy) {
    const auto split = get_grid_offset;
    xeo = vp_xeo + split(xgx_h, xgx_l, 16 * dx) + split(xgy_h, xgy_l, 16 * dy);
    yeo = vp_yeo + split(ygx_h, ygx_l, 16 * dx) + split(ygy_h, ygy_l, 16 * dy);
    zeo = vp_zeo + split(zgx_h, zgx_l, 16 * dx) + split(zgy_h, zgy_l, 16 * dy);
    return get_sector_visibility();
  };
  EXPECT_EQ(box(0, 3), 2);
  EXPECT_EQ(sector_visibility, 2);
  EXPECT_EQ(box(-3, 3), 1);
  EXPECT_EQ(box(0, -3), 0);
  EXPECT_EQ(box(8, 3), 0);  // wholly right of the view
}

// The limits are differences between inclusive ends, so 16 allows 17 rows and 9 allows 10 columns.
// Unlike the ordinary scan, this one gives a low eye that looks up no row of its own.
TEST_F(SectorScan, TheAlternativeScanLooksFifteenSectorsAhead) {
  look(MIDDLE, MIDDLE, 1000 * FOOT, 0, -20);
  ASSERT_GT(get_alternative_culled_sector_scan(), 0);
  EXPECT_LE(sector_scan_y_max - sector_scan_y_min, 16);
  EXPECT_GE(sector_scan_y_max, 15);
  EXPECT_LE(sector_scan_x_max - sector_scan_x_min, 9);
  // Straight down: a square of 7 by 7 sectors.
  look(MIDDLE, MIDDLE, 1000 * FOOT, 0, -90);
  EXPECT_EQ(get_alternative_culled_sector_scan(), 49);
  EXPECT_EQ(sectors(), (Rect{-3, 3, -3, 3}));
  // Looking up: no ground ahead.
  look(MIDDLE, MIDDLE, 1000 * FOOT, 0, 60);
  EXPECT_EQ(get_alternative_culled_sector_scan(), 0);
}

}  // namespace
}  // namespace vrel
