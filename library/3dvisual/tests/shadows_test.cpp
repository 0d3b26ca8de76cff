// Shadows: where the anchor lies, decks, which faces cast and how, and
// shadows out of view.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "library/3dvisual/object_render.h"
#include "library/3dvisual/face_draw.h"
#include "library/3dvisual/face_record.h"
#include "library/3dvisual/mobile_objects.h"
#include "library/3dvisual/shadows.h"
#include "library/3dvisual/tests/effects_fixture.h"
#include "library/debug/debug_log.h"
#include "library/graphics/palette.h"
#include "library/graphics/screen.h"

namespace vrel {
namespace {

// Low byte first. Masking gives negative values their two's complement form, so -100 comes out as
// 9c ff.
void put16(std::vector<uint8_t>& out, int v) {
  out.push_back(static_cast<uint8_t>(v & 0xff));
  out.push_back(static_cast<uint8_t>((v >> 8) & 0xff));
}

// A plate 3200 units square (16-unit coordinates +-100) at the object's
// origin, drawn by its display program in both windings so one faces up.
struct Plate {
  std::vector<uint8_t> corners, vertices, faces;
  explicit Plate(uint8_t mode) {
    // Bits 0, 1 and 2 of i choose the x, y and z of a box corner, so corner 5 is (100, -100, 10).
    for (int i = 0; i < 8; ++i) {
      put16(corners, i & 1 ? 100 : -100);
      put16(corners, i & 2 ? 100 : -100);
      put16(corners, i & 4 ? 10 : 0);
    }
    // The count stands in front of the vertices; lists() steps over these two bytes and passes the
    // count on its own.
    put16(vertices, 4);
    const int xy[4][2] = {{-100, -100}, {-100, 100}, {100, 100}, {100, -100}};
    for (const auto& v : xy) put16(vertices, v[0]), put16(vertices, v[1]), put16(vertices, 0);
    const uint8_t orders[2][4] = {{0, 1, 2, 3}, {3, 2, 1, 0}};
    for (const auto& order : orders) {
      // A record is three head bytes, filler bytes of 9 for the mode's fixed part, then each
      // vertex number padded with zeros to the mode's stride. Mode 7 has three fixed bytes and a
      // stride of three: 3 + 3 + 4 * 3 = 18 bytes.
      faces.insert(faces.end(), {0, mode, 4});
      // Fixed bytes of the mode (colours, normal, texture), then the vertices.
      const int fixed[22] = {1, 1, 1, 2, 1, 1, 0, 3, 3, 2, 2, 2, 3, 2, 2, 4, 4, 2, 3, 4, 4, 0};
      const int stride[22] = {1, 1, 1, 1, 1, 1, 1, 3, 3, 1, 1, 1, 1, 1, 1, 3, 3, 2, 2, 4, 4, 1};
      // Modes past the 22-entry tables fall back to one fixed byte and a stride of one, so mode 22
      // can be built without reading beyond them.
      faces.insert(faces.end(), mode < 22 ? fixed[mode] : 1, 9);
      for (uint8_t v : order) {
        faces.push_back(v);
        faces.insert(faces.end(), (mode < 22 ? stride[mode] : 1) - 1, 0);
      }
    }
    faces.push_back(7);
  }
  // The lists point into this plate's vectors and into the program passed in, so both must outlive
  // the drawing. Taking the program separately lets another object borrow the plate's corners and
  // vertices.
  Object3dLists lists(const std::vector<uint8_t>& program) const {
    Object3dLists l{};
    l.corners = corners.data();
    l.vertices = vertices.data() + 2;
    l.vertex_count = 4;
    l.face_list = program.data();
    return l;
  }
};

class Shadows : public test_support::EffectsTest {
 protected:
  void SetUp() override {
    EffectsTest::SetUp();
    initialise_solid_colours();
    initialise_mobile_object_map();
    screen_ = create_screen(640, 480);
    set_active_screen(screen_);
    set_3d_viewport(0, 0, 640, 480);
    clear_screen(0);
    // The eye is 20000 units south of the object and 9000 above it, which keeps the plate's shadow
    // in front of it.
    look_from(0x08000000, 0x08000000 - 20000, 12000);
    block_ = {0x08000000, 0x08000000, 3000, test_support::IDENTITY};
    casting_ = {};
    casting_.object_number = 40;
    // The instance holds a pointer to block_, so a test moves the object by changing block_ alone.
    casting_.world = &block_;
    casting_.range = 1000;
  }
  void TearDown() override {
    destroy_screen(screen_);
    EffectsTest::TearDown();
  }
  // Keeps pointers into `plate`, which must therefore live until the last draw. The header comes
  // back by reference so that a test can alter it afterwards.
  Object3dHeader& plate_object(int number, const Plate& plate, int flags = 1) {
    Object3dHeader& header = add_object(number, 100, 100, flags);
    lists_[number] = plate.lists(plate.faces);
    return header;
  }
  // Shadow pixels: how many, and how many of them break the mesh.
  struct Mesh {
    // The fine mesh allows pixels where x + y is even, the medium mesh only those where both are
    // even. Pixel (3, 1) fits the fine mesh but breaks the medium one.
    int pixels = 0, off_fine = 0, off_medium = 0;
  };
  // Counts pixels of value 2 on a screen cleared to 0; without a clear between draws the counts
  // would add up.
  Mesh mesh() const {
    Mesh m;
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 640; ++x)
        if (screen_line_start[y][x] == 2) {
          ++m.pixels;
          m.off_fine += (x + y) % 2 != 0;
          m.off_medium += x % 2 != 0 || y % 2 != 0;
        }
    return m;
  }
  Screen* screen_ = nullptr;
  Viewpoint block_;
  Object3dInstance casting_;
};

TEST_F(Shadows, FacesCastAFineMeshGlassAMediumMeshAndPointsLinesAndHazeNothing) {
  struct Case {
    uint8_t mode;
    bool drawn, medium;
  };
  // Mode 6 is the one case here that must keep to the medium mesh.
  const Case cases[] = {{0, false, false},  {1, false, false},  {2, true, false},
                        {3, true, false},   {6, true, true},    {7, true, false},
                        {9, false, false},  {10, false, false}, {17, true, false},
                        {20, true, false},  {21, false, false}};
  for (const Case& c : cases) {
    clear_screen(0);
    const Plate plate(c.mode);
    plate_object(40, plate);
    draw_3d_object_shadow(&casting_);
    const Mesh m = mesh();
    EXPECT_EQ(m.pixels > 100, c.drawn) << int{c.mode} << " " << m.pixels;
    if (c.drawn) {
      EXPECT_EQ(c.medium ? m.off_medium : m.off_fine, 0) << int{c.mode};
    }
  }
}

TEST_F(Shadows, ARenderModeBeyondTheTableIsFatal) {
  // The tables run from 0 to 21, so 22 is the first mode beyond them. EXPECT_EXIT runs its block
  // in a child process, which leaves the fixture's own state as it was.
  const Plate plate(22);
  plate_object(40, plate);
  EXPECT_EXIT(
      {
        install_debug_log();
        draw_3d_object_shadow(&casting_);
      },
      ::testing::ExitedWithCode(10), "Illegal render mode encountered in 3D object data\\.");
}

TEST_F(Shadows, TheAnchorLiesOnTheGroundAtLeast256BelowTheObjectAndNeverBelowZero) {
  const Plate plate(2);
  plate_object(40, plate);
  struct Case {
    const char* what;
    int32_t ground, z, anchor_z;
  };
  // The expected height is the lower of the ground and z - 256, held at zero or more: 1100 gives
  // min(1024, 844) = 844, while 200 gives -56 and so 0.
  const Case cases[] = {
      {"above the ground", 1024, 3000, 1024},
      {"just above it", 1024, 1100, 1100 - 256},
      {"below it", 1024, 500, 500 - 256},
      {"near sea level", 0, 200, 0},
  };
  for (const Case& c : cases) {
    set_ground(c.ground);
    block_.z = c.z;
    draw_3d_object_shadow(&casting_);
    // zeo_object is measured from the eye, hence the subtraction of vp.z.
    EXPECT_EQ(zeo_object, c.anchor_z - vp.z) << c.what;
  }
  // The ground is still 0 from the last case, so an anchor at 2000 can only come from the cloud
  // top.
  cloud_mode = CLOUD_MODE_ABOVE;
  visual_configuration.cloud_top = 2000;
  block_.z = 3000;
  draw_3d_object_shadow(&casting_);
  EXPECT_EQ(zeo_object, 2000 - vp.z);
}

TEST_F(Shadows, OverADeckAtSeaTheShadowFallsOnTheDeckDisplacedForItsHeight) {
  const Plate plate(2);
  plate_object(40, plate);
  Object3dHeader& carrier = add_object(41, 5000, 2500, 2);
  carrier.min_x = -3000, carrier.max_x = 3000, carrier.min_y = -10000, carrier.max_y = 10000;
  carrier.min_z = 0, carrier.max_z = 2500;
  // The deck's box reaches 3000 to each side in x, and its top is at 2500. The object is 2000
  // south of the ship's centre, well within the 10000 allowed in y.
  Viewpoint deck_block{0x08000000, 0x08000000 + 2000, 0, test_support::IDENTITY};
  Object3dInstance ship{};
  ship.object_number = 41;
  ship.world = &deck_block;
  place_mobile_object(&ship);
  shadow_cast_y_factor = 1 << 28;  // one unit north per unit of height
  block_.z = 4000;
  // The anchor starts at sea level, 4000 north for a height of 4000. The deck at 2500 leaves a
  // drop of 1500, so the shadow moves back to 1500 north and h becomes 1500.
  Vector3 anchor{block_.x, block_.y + 4000, 0};
  int32_t h = 4000;
  check_for_shadow_on_object(anchor, {block_.x, block_.y, block_.z}, h);
  EXPECT_EQ(anchor, (Vector3{block_.x, block_.y + 1500, 2500}));
  EXPECT_EQ(h, 1500);
  // Off the deck's box: the sea.
  Vector3 sea{block_.x + 5000, block_.y, 0};
  check_for_shadow_on_object(sea, {block_.x, block_.y, block_.z}, h);
  EXPECT_EQ(sea.z, 0);
  draw_3d_object_shadow(&casting_);
  EXPECT_EQ(zeo_object, 2500 - vp.z);
}

TEST_F(Shadows, GridObjectsAndShadowsWhollyOutOfViewDrawNothing) {
  const Plate plate(2);
  Object3dHeader& header = plate_object(40, plate);
  header.kind = 1;
  draw_3d_object_shadow(&casting_);
  EXPECT_EQ(mesh().pixels, 0);
  // Restoring the kind leaves the view as the sole reason for the second draw to stay empty.
  header.kind = 0;
  look_from(0x08000000, 0x08000000 + 20000, 12000);  // the plate behind the eye
  draw_3d_object_shadow(&casting_);
  EXPECT_EQ(mesh().pixels, 0);
}

TEST_F(Shadows, SubInstancesCastTheirOwnShadowsAndLeaveTheParentsStateAlone) {
  const Plate plate(2);
  plate_object(40, plate);
  // The parent's program has no face of its own: 6 with operand 0 draws sub-instance 0, and 7 ends
  // the program. Pixels on the screen therefore come from the child.
  std::vector<uint8_t> with_gosub = {6, 0, 7};
  Object3dHeader& parent_header = add_object(42, 100, 100, 1);
  (void)parent_header;
  lists_[42] = plate.lists(with_gosub);
  Viewpoint child_block = block_;
  Object3dInstance child = casting_;
  child.world = &child_block;
  Object3dInstance* slots[1] = {&child};
  Object3dInstance parent = casting_;
  parent.object_number = 42;
  parent.sub_instances = slots;
  parent.sub_instance_count = 1;
  parent.range = 4321;
  face_cyclic = 77;
  draw_3d_object_shadow(&parent);
  EXPECT_GT(mesh().pixels, 100);
  // The child began with a range of 1000, so 4321 shows that it took the parent's range on the way
  // down.
  EXPECT_EQ(child.range, 4321);
  // Drawing the child makes it current for a while; the parent must be current again afterwards.
  EXPECT_EQ(current_3d_instance, &parent);
}

}  // namespace
}  // namespace vrel
