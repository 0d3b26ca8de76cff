/*
 * Checks the viewport, viewpoint, light, clipping, winding and matrix calculations against fixed
 * values. Results land in globals that outlive a case, so a case first sets the state it reads:
 * the sine table where angles are involved, then the configuration, then the viewpoint. Matrix
 * elements are fractions of 2^31 with 0x7fffffff standing for one, which is why several expected
 * products are one below a round number.
 */
#include "library/3dvisual/view_core.h"

#include <gtest/gtest.h>

#include "library/3dvisual/tests/object_image_test_support.h"

namespace vrel {
namespace {

// The scales are the aspect ratio in units of 2^27: 2147483647 x 640 / (480 x 16) = 178956970.58,
// truncated; the inverse swaps width and height. In the second viewport the last column is 10 +
// 321 - 1 = 330, and half of 201 is cut to 100.
TEST(ViewCore, ViewportGivesTheProjectionScales) {
  set_3d_viewport(0, 0, 640, 480);
  EXPECT_EQ(scale_z_eye, 178956970);
  EXPECT_EQ(inverse_scale_z_eye, 100663295);
  EXPECT_EQ(viewport_x_max_3d, 639);
  EXPECT_EQ(viewport_y_max_3d, 479);
  EXPECT_EQ(half_viewport_width_3d, 320);
  set_3d_viewport(10, 20, 321, 201);
  EXPECT_EQ(viewport_x_max_3d, 330);
  EXPECT_EQ(half_viewport_height_3d, 100);
}

TEST(ViewCore, GridTablesFloorAndNegate) {
  test::compute_sine_table_3d();
  set_3d_visual_configuration(default_visual_config);
  initialise_3d_viewpoint(test::identity_viewpoint(0x2000000, 0x2000000, 100000));
  // Index 128 is the centre of the large tables, 8 of the huge and 32 of the medium and small
  // ones. One large step is 2^18, so an element just short of one gives 262143.99, floored to
  // 262143.
  EXPECT_EQ(xgx_l[128], 0);
  EXPECT_EQ(xgx_l[129], 262143);
  EXPECT_EQ(xgx_l[127], -262143);
  EXPECT_EQ(xgx_h[9], 67108863);
  EXPECT_EQ(xgx_h[0], -8 * 67108863 - 7);  // floor(8 x m x 2^26 / 2^31) negated
  EXPECT_EQ(xgx_m[33], 4095);
  EXPECT_EQ(xgx_s[33], 63);
  EXPECT_EQ(zgz_l[0], 0);
  EXPECT_EQ(zgz_l[32], 8388607);
  EXPECT_EQ(xgy_l[200], 0);  // a zero element gives a zero table

  // A negative element: the negative side is the negation of the floor,
  // not the floor of the negative.
  int32_t table[LARGE_GRID_ENTRIES];
  subdiv_large_grid(-0x7fffffff, table);
  EXPECT_EQ(table[129], -262144);
  EXPECT_EQ(table[127], 262144);
  int32_t z_table[LARGE_Z_GRID_ENTRIES];
  // subdiv_large_grid chooses the one-sided height layout by the table's address, so this has to
  // go through xgz_l itself and be copied out for checking.
  subdiv_large_grid(-0x7fffffff, xgz_l);
  std::copy(xgz_l, xgz_l + LARGE_Z_GRID_ENTRIES, z_table);
  EXPECT_EQ(z_table[0], 0);
  EXPECT_EQ(z_table[1], -262144);
}

TEST(ViewCore, ConfigurationIsNormalised) {
  test::compute_sine_table_3d();
  // Flags 0x0a are the horizon band (0x02) and shadows (0x08). Sensor mode loses only the band,
  // infra-red also loses both detail levels, and the cloud heights survive only when clouds are
  // on.
  struct Case {
    int32_t mode, clouds;
    int32_t terrain, object, flags, base, top;
  } cases[] = {
      {VISUAL_MODE_NORMAL, 0, 2, 3, 0x0a, 0x7fffffff, 0x7fffffff},
      {VISUAL_MODE_SENSOR, 0, 2, 3, 0x08, 0x7fffffff, 0x7fffffff},
      {VISUAL_MODE_INFRA_RED, 0, 0, 0, 0x08, 0x7fffffff, 0x7fffffff},
      {VISUAL_MODE_NORMAL, 1, 2, 3, 0x0a, 2560000, 3072000},
  };
  for (const Case& c : cases) {
    VisualConfig config = default_visual_config;
    config.visual_mode = c.mode;
    config.clouds = c.clouds;
    set_3d_visual_configuration(config);
    EXPECT_EQ(visual_configuration.terrain_detail, c.terrain) << c.mode;
    EXPECT_EQ(visual_configuration.object_detail, c.object) << c.mode;
    EXPECT_EQ(visual_configuration.flags, c.flags) << c.mode;
    EXPECT_EQ(visual_configuration.cloud_base, c.base) << c.clouds;
    EXPECT_EQ(visual_configuration.cloud_top, c.top) << c.clouds;
    // With clouds off the cloud mode stays 0 at any height.
    initialise_3d_viewpoint(test::identity_viewpoint(1000, 1000, 0x7ffffff0));
    EXPECT_EQ(cloud_mode, c.clouds ? CLOUD_MODE_ABOVE : CLOUD_MODE_BELOW);
  }
}

// Pitch is negative for light travelling downwards, so SHADOW_PITCH_LIMIT itself still casts
// shadows and one unit more is too shallow.
TEST(ViewCore, ShadowsNeedTheSunTenDegreesUp) {
  test::compute_sine_table_3d();
  VisualConfig config = default_visual_config;
  config.light_heading = 0x20000000;
  config.light_pitch = SHADOW_PITCH_LIMIT;
  set_3d_visual_configuration(config);
  initialise_3d_viewpoint(test::identity_viewpoint(1000, 1000, 5000));
  EXPECT_EQ(draw_shadows, 1);
  const int32_t x_at_limit = shadow_cast_x_factor, y_at_limit = shadow_cast_y_factor;
  EXPECT_GT(x_at_limit, 0);  // light travelling north-east throws shadows that way

  config.light_pitch = SHADOW_PITCH_LIMIT + 1;
  set_3d_visual_configuration(config);
  initialise_3d_viewpoint(test::identity_viewpoint(1000, 1000, 5000));
  EXPECT_EQ(draw_shadows, 0);
  EXPECT_EQ(shadow_cast_x_factor, x_at_limit);  // computed for -10 degrees
  EXPECT_EQ(shadow_cast_y_factor, y_at_limit);

  // Straight down: no displacement, and the light comes from straight up.
  config.light_pitch = -0x40000000;
  set_3d_visual_configuration(config);
  EXPECT_EQ(shadow_cast_x_factor, 0);
  EXPECT_EQ(shadow_cast_y_factor, 0);
  EXPECT_EQ(ls_uvec[2], 2147483647);
  // Light travelling level at half a turn of pitch has no finite shadow.
  config.light_pitch = static_cast<int32_t>(0x80000000u);
  set_3d_visual_configuration(config);
  EXPECT_EQ(draw_shadows, 0);
}

TEST(ViewCore, EyeSetUpLiftsTheEyeAndFindsItsSectors) {
  test::compute_sine_table_3d();
  set_3d_visual_configuration(default_visual_config);
  const Viewpoint under = test::identity_viewpoint(0x500000, 0x1800000, -100);
  // The eye at -100 is under the ground, so it is lifted to 0 + 256. Only the copy in vp moves;
  // the caller's viewpoint keeps its height.
  initialise_3d_viewpoint(under);
  EXPECT_EQ(vp.z, 256);  // the ground is at 0 here
  EXPECT_EQ(under.z, -100);
  EXPECT_EQ(vp_rel_alt, 256);
  // Sectors are 2^22 wide: 0x500000 is one sector plus 0x100000, and 0x1800000 is exactly six. The
  // _ss cells are 2^26 wide and start 0x18000000 lower, so x becomes 0x18500000, which is cell 6
  // with 0x500000 left over.
  EXPECT_EQ(vp_x_sector, 1);
  EXPECT_EQ(vp_x_offset, 0x100000);
  EXPECT_EQ(vp_y_sector, 6);
  EXPECT_EQ(vp_x_sector_ss, 6);
  EXPECT_EQ(vp_x_offset_ss, 0x500000);
  EXPECT_EQ(vp_inside_sector_map_extent, 1);
  // vp_xeo is the eye-space x of the sector origin.
  EXPECT_EQ(vp_xeo, -0x100000 + 0);
  EXPECT_EQ(vp_zeo, -256);

  // A negative x must floor to sector -1 with the largest offset, not round towards sector 0. The
  // map covers 0 to 0x0fffffff on both axes, so sector 63 is the last one inside and 64 is already
  // out.
  initialise_3d_viewpoint(test::identity_viewpoint(-1, 0x0fffffff, 1000));
  EXPECT_EQ(vp_x_sector, -1);
  EXPECT_EQ(vp_x_offset, 0x3fffff);
  EXPECT_EQ(vp_y_sector, 63);
  EXPECT_EQ(vp_inside_sector_map_extent, 0);
  initialise_3d_viewpoint(test::identity_viewpoint(0x0fffffff, 0x10000000, 1000));
  EXPECT_EQ(vp_inside_sector_map_extent, 0);
  EXPECT_EQ(vp_y_sector, 64);
}

TEST(ViewCore, OutcodesOfPointsBeforeAndBehindTheEye) {
  // The bits are 1 left, 2 right, 4 below, 8 above and 0x80 behind. In front of the eye a
  // coordinate equal to the depth is inside; behind it a tie keeps both side bits, so x = 10 at
  // depth -10 gives 0x8f. The INT32_MIN row needs 64-bit negation.
  struct Case {
    int32_t x, depth, z;
    uint32_t code;
  } cases[] = {
      {0, 100, 0, 0},          {-101, 100, 0, 1},      {101, 100, 0, 2},
      {0, 100, -101, 4},       {0, 100, 101, 8},       {100, 100, -100, 0},
      {0, 0, 0, 0x8f},         {-5, 0, 0, 0x8d},       {5, 0, 0, 0x8e},
      {0, -10, 11, 0x8b},      {0, -10, -11, 0x87},    {-11, -10, 11, 0x89},
      {10, -10, 0, 0x8f},      {INT32_MIN, -1, 0, 0x8d},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(get_3d_outcode(c.x, c.depth, c.z), c.code) << c.x << " " << c.depth << " " << c.z;
  }
}

TEST(ViewCore, VisibilityOfPointSets) {
  // This viewport makes the vertical scale 4/3, so it has to be set before the points are tested.
  // The result is 2 when all points are inside, 0 when they share an outside bit, and 1 otherwise.
  set_3d_viewport(0, 0, 640, 480);
  const int32_t xs[] = {0, 10, -10}, depths[] = {100, 100, 100}, zs[] = {0, 10, -10};
  EXPECT_EQ(get_3d_visibility(xs, depths, zs, 3), 2);
  const int32_t xs_part[] = {0, 500, -10};
  EXPECT_EQ(get_3d_visibility(xs_part, depths, zs, 3), 1);
  const int32_t xs_out[] = {200, 500, 300};
  EXPECT_EQ(get_3d_visibility(xs_out, depths, zs, 3), 0);
  // z is scaled by 4/3 first: 80 is inside, 76 x 4/3 > 100 is not.
  const int32_t z_in[] = {74}, z_out[] = {76}, x0[] = {0}, d[] = {100};
  EXPECT_EQ(get_3d_visibility(x0, d, z_in, 1), 2);
  EXPECT_EQ(get_3d_visibility(x0, d, z_out, 1), 0);
}

// A polygon of screen points, linked in order.
struct ScreenPolygon {
  explicit ScreenPolygon(std::initializer_list<std::array<int32_t, 2>> points) {
    for (const auto& p : points) {
      PolygonVertex v{};
      v.screen_x = p[0];
      v.screen_y = p[1];
      vertices.push_back(v);
    }
    // Linking waits until every vertex is stored, because push_back may move the earlier ones.
    // Moving a polygon keeps the links valid, but a copy's links would still point into the
    // source's vertices.
    for (std::size_t i = 0; i + 1 < vertices.size(); ++i) vertices[i].next = &vertices[i + 1];
  }
  const PolygonVertex* first() const { return vertices.empty() ? nullptr : &vertices[0]; }
  std::vector<PolygonVertex> vertices;
};

TEST(ViewCore, WindingPlainAndRobust) {
  struct Case {
    ScreenPolygon polygon;
    bool plain_facing, robust_facing;
  };
  const Case cases[] = {
      {ScreenPolygon{{0, 0}, {10, 0}, {10, 10}}, true, true},    // clockwise on screen
      {ScreenPolygon{{0, 0}, {10, 10}, {10, 0}}, false, false},  // anticlockwise
      {ScreenPolygon{{0, 0}, {5, 5}, {10, 10}}, true, true},     // degenerate counts as facing
      {ScreenPolygon{{0, 0}, {10, 0}}, true, true},              // too few: 0
      // Coincident first points: the plain test sees a line, the robust one the rest.
      {ScreenPolygon{{0, 0}, {0, 0}, {10, 10}, {10, 0}}, true, false},
      {ScreenPolygon{{0, 0}, {0, 0}, {0, 0}, {10, 0}, {10, 10}}, true, true},
  };
  // An order is the upper half of a 64-bit product: 100 becomes 0 and -100 becomes -1. Small
  // clockwise polygons therefore look like degenerate ones, and only the test against zero means
  // anything.
  for (const Case& c : cases) {
    EXPECT_EQ(get_cyclic_order(c.polygon.first()) >= 0, c.plain_facing);
    EXPECT_EQ(get_robust_cyclic_order(c.polygon.first()) >= 0, c.robust_facing);
  }
  // The temporary polygon lives to the end of the full expression, so the pointer from first() is
  // still good inside the call.
  EXPECT_EQ(get_cyclic_order(ScreenPolygon{{0, 0}, {1, 1}}.first()), 0);
  EXPECT_EQ(get_robust_cyclic_order(ScreenPolygon{{3, 3}, {3, 3}, {3, 3}}.first()), 0);
  EXPECT_EQ(get_robust_cyclic_order(nullptr), 0);
}

TEST(ViewCore, AnglesOfAMatrix) {
  test::compute_sine_table_3d();
  Matrix3 up{};  // forward straight up
  up.m[0][0] = 0x7fffffff;
  up.m[1][2] = 0x7fffffff;
  up.m[2][1] = -0x7fffffff;
  BinaryAngle h, p, r;
  // Looking straight up, heading and roll turn about the same axis, so both are expected as 0.
  get_heading_pitch_roll(up, &h, &p, &r);
  EXPECT_EQ(p, static_cast<BinaryAngle>(arcsin_table[8192]));  // a quarter turn, as the table has it
  EXPECT_EQ(h, 0u);
  EXPECT_EQ(r, 0u);
  // A quarter turn to the east.
  Matrix3 east{};
  // Row 1 is the forward axis, here along world x; row 0, the right axis, then points along -y.
  east.m[0][1] = -0x7fffffff;
  east.m[1][0] = 0x7fffffff;
  east.m[2][2] = 0x7fffffff;
  EXPECT_EQ(get_heading(east), 0x40000000u);
}

TEST(ViewCore, ObjectToEyeMatrixIsTheEyeTimesTheTranspose) {
  test::compute_sine_table_3d();
  set_3d_visual_configuration(default_visual_config);
  initialise_3d_viewpoint(test::identity_viewpoint(0, 0, 1000));
  Viewpoint object = test::identity_viewpoint();
  object.matrix = {};
  object.matrix.m[0][1] = -0x7fffffff;  // the object faces east
  object.matrix.m[1][0] = 0x7fffffff;
  object.matrix.m[2][2] = 0x7fffffff;
  get_object_transformation_matrix(object);
  // Swapping rows and columns moves the negative element from [0][1] to [1][0].
  EXPECT_EQ(b_factors.m[1][0], -0x7fffffff);
  EXPECT_EQ(b_factors.m[0][1], 0x7fffffff);
  // Its forward axis (object y) is the eye's right (eye x).
  EXPECT_EQ(c_factors.m[0][1], 0x7ffffffe);
  // 0x7fffffff squared over 2^31 is barely above 2^31 - 2, hence one less than either factor.
  EXPECT_EQ(c_factors.m[1][0], -0x7ffffffe);
}

}  // namespace
}  // namespace vrel
