// The views drawing through the 3D engine over a small theatre: the frame's
// eye is the view's camera, over the viewport the view takes, and a view
// without a camera draws nothing.
#include <gtest/gtest.h>

#include "library/3dvisual/frame_driver.h"
#include "library/3dvisual/sky.h"
#include "library/3dvisual/tests/object_image_test_support.h"
#include "library/testkit/test_support.h"
#include "library/testkit/test_theatre.h"
#include "source/avionics/views.h"
#include "source/drone/drone_tasks.h"
#include "source/flight_controls.h"
#include "source/game_state.h"
#include "source/tests/flight_test_support.h"
#include "source/weapons/silicon_gunner.h"

namespace vrel {
namespace {

using namespace flight_test;

class ViewScene : public ::testing::Test {
 protected:
  void SetUp() override {
    script = Script{};
    start_script();
    test_support::write_test_theatre(tree.cwd(), "VURAV.WZ");
    test_support::write_test_3d_palette(tree.cwd());
    test::install_images(test::object_image({test::TestObject{SKY_OBJECT}}, SKY_OBJECT + 1),
                         test::texture_image(1));
    initialise_3d_visual(&game_visual_init);
    delta_time = 0x7fffffff / 20;
  }
  void TearDown() override {
    set_3d_visual_tracing(false);
    deinitialise_3d_visual();
    stop_script();
  }
  test_support::TemporaryTree tree;
};

TEST_F(ViewScene, EachViewDrawsFromItsOwnCamera) {
  ASSERT_NE(user_drone, nullptr);
  // From the pilot's seat, where the flight starts; the free cameras turning.
  external_roll_input = 0x20000000;
  for (int32_t view : {VIEW_EXTERNAL, VIEW_SPECTATOR, VIEW_REMOTE, VIEW_CO_PILOT, VIEW_PILOT}) {
    SCOPED_TRACE(view);
    ASSERT_EQ(set_view_mode(view), 1);
    for (int frame = 0; frame < 3; ++frame) {
      update_view_mode();
      const Viewpoint& camera = views.view_point_for_sound;
      EXPECT_EQ(vp.x, camera.x);
      EXPECT_EQ(vp.y, camera.y);
      EXPECT_EQ(vp.z, camera.z);
      EXPECT_EQ(vp.matrix, camera.matrix);
      // Until the cockpit frames the seats, every view takes the whole screen.
      EXPECT_EQ(viewport_width_3d, 640);
      EXPECT_EQ(viewport_height_3d, 480);
    }
  }
  external_roll_input = 0;
}

TEST_F(ViewScene, AWatchedViewWithoutItsTargetDrawsNothing) {
  silicon_gunner.current_target = {};
  silicon_gunner.current_target.kind = TARGET_FIXED_POINT;
  silicon_gunner.current_target.position = {user_drone->viewpoint.x, user_drone->viewpoint.y + 100000, 0};
  ASSERT_EQ(set_view_mode(VIEW_WEAPON_TARGET), 1);
  set_3d_visual_tracing(true);
  update_view_mode();
  EXPECT_FALSE(get_3d_visual_trace().empty());
  silicon_gunner.current_target = {};
  views.this_target = {};
  set_3d_visual_tracing(false);
  set_3d_visual_tracing(true);
  update_view_mode();
  EXPECT_TRUE(get_3d_visual_trace().empty());
  EXPECT_EQ(view_mode, home_view_mode);
}

}  // namespace
}  // namespace vrel
