// The map's 3D view: the camera's step in each mode, the box's layout as it
// is resized, and the view of a mission's start point as a golden picture,
// drawn again alike after a flight and the recognition viewer have each
// restarted the engine in between.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "library/2dvisual/visual_2d.h"
#include "library/3dvisual/frame_driver.h"
#include "library/3dvisual/visual_3d_hooks.h"
#include "library/config/preferences.h"
#include "library/graphics/mouse.h"
#include "library/graphics/palette.h"
#include "library/graphics/screen.h"
#include "library/maths/matrix.h"
#include "library/os/timer.h"
#include "library/system/threads.h"
#include "library/maths/trig_tables.h"
#include "library/testkit/test_support.h"
#include "source/drone/drone_tasks.h"
#include "source/drone/waypoints.h"
#include "source/menus/map_layers.h"
#include "source/menus/map_view.h"
#include "source/menus/missions.h"
#include "source/menus/recognition_screen.h"
#include "source/menus/tests/map_boxes_fixture.h"

namespace vrel {
namespace {

struct CameraStep {
  const char* what;
  int32_t tool;
  int32_t from_x, from_y, to_x, to_y;
  double dt;
  int32_t x, y, z;  // where the camera ends
  BinaryAngle heading, angle;
  int32_t range;
};

TEST(Map3dCamera, EachModeStepsTheCamera) {
  compute_trig_tables();
  constexpr int32_t X = 0x4000000, Y = 0x5000000, FAR = 0x1000000;
  const int32_t orbit_x = multiply_fixed(get_cosine(1u << 28), MAP_3D_POINT_RADIUS);
  const int32_t orbit_y = multiply_fixed(get_sine(1u << 28), MAP_3D_POINT_RADIUS);
  const CameraStep steps[] = {
      // A sixteenth of a turn a second about a target that stays put.
      {"circling", MAP_3D_POINT, X, Y, X, Y, 1.0, X + orbit_x, Y + orbit_y, MAP_3D_POINT_HEIGHT,
       0xC0000000u - (1u << 28), 1u << 28, 0},
      // Far away at full speed, heading east.
      {"flying far", MAP_3D_FLY, X, Y, X + FAR, Y, 0.5, X + 256000, Y, MAP_3D_FLY_HEIGHT, ANGLE_QUARTER, 0, FAR},
      // Near, the speed is the range: half of it in half a second ...
      {"flying near", MAP_3D_FLY, X, Y, X + 300000, Y, 0.5, X + 150000, Y, MAP_3D_FLY_HEIGHT, ANGLE_QUARTER, 0,
       300000},
      // ... and there exactly in a second.
      {"landing on it", MAP_3D_FLY, X, Y, X + 300000, Y, 1.0, X + 300000, Y, MAP_3D_FLY_HEIGHT, ANGLE_QUARTER, 0,
       300000},
      // Within 0x10000 on both axes the camera is there and turns no more.
      {"arrived", MAP_3D_FLY, X, Y, X + 0xFFFF, Y - 0xFFFF, 0.5, X, Y, MAP_3D_FLY_HEIGHT, 0x12345678u,
       0xFFFFFFFFu, -1},
      // Straight down from high above, there at once.
      {"satellite", MAP_3D_SAT, X, Y, X + FAR, Y, 0.1, X + FAR, Y, MAP_3D_SAT_HEIGHT, 0, 0, 0},
  };
  for (const CameraStep& s : steps) {
    SCOPED_TRACE(s.what);
    reset_map_3d_camera();
    Map3dCamera& c = map_3d_camera;
    InputEvent press{EVENT_ACTION, 0, 0, 0, 0};
    UiObject button{};
    button.magic = UI_OBJECT_MAGIC;
    button.item = s.tool;
    notify_map_3d_tool(&button, &press);
    set_map_3d_position_now(s.from_x, s.from_y);
    set_map_3d_position(s.to_x, s.to_y);
    c.map_3d_heading = 0x12345678u;
    c.map_3d_angle = 0;
    c.map_3d_range = 0;
    move_map_3d_position(s.dt);
    EXPECT_EQ(c.map_3d_vp.x, s.x);
    EXPECT_EQ(c.map_3d_vp.y, s.y);
    EXPECT_EQ(c.map_3d_vp.z, s.z);
    EXPECT_EQ(c.map_3d_heading, s.heading);
    EXPECT_EQ(c.map_3d_angle, s.angle);
    EXPECT_EQ(c.map_3d_range, s.range);
    Matrix3 expected;
    get_transformation_matrix(c.map_3d_heading, c.map_3d_pitch, 0, expected);
    EXPECT_EQ(c.map_3d_vp.matrix, expected);
  }
}

// The sample Vurav with its library and the quick start's forces, the view
// opened on the player's first waypoint.
class Map3dViewBox : public MapBoxes {
 protected:
  void SetUp() override {
    MapBoxes::SetUp();
    std::vector<data_builder::DataFile> files;
    data_builder::add_theatre_files(files);
    data_builder::add_3d_object_files(files);
    data_builder::add_effects_files(files);
    std::vector<data_builder::DataFile> wanted;
    for (data_builder::DataFile& f : files)
      if (f.name.rfind("vurav.wz\\", 0) == 0 || f.name.rfind("3DDATA\\", 0) == 0) wanted.push_back(std::move(f));
    write_samples(wanted);
    set_preferences_filename("prefs.cfg");
    // As the graphics library starts for the menus.
    initialise_colour_intensity();
    initialise_solid_colours();
    initialise_palette();
    ASSERT_EQ(set_map(MAP_VURAV), 1);
    for (const data_builder::DataFile& f : sample_missions())
      if (f.name == "missdata\\VURAVQ01.dta")
        load_mission_data_from(reinterpret_cast<const char*>(f.bytes.data()), f.bytes.size(), f.name.c_str());
    ASSERT_NE(get_user_task(), nullptr);
    set_current_drone(get_task_drone(get_user_task()));
    reset_map_3d_camera();
  }

  static uint32_t view_checksum(const std::string& picture) {
    const Screen* s = get_object_screen(map_3d_view.map_3d_view_graphic);
    test_support::write_test_picture(test_support::test_picture_name(picture), s->pixels, s->width, s->height,
                                     s->width + s->modulo, original_rgb_values);
    return test_support::picture_checksum(s->pixels, s->width, s->height, s->width + s->modulo);
  }
};

TEST_F(Map3dViewBox, TheViewOfThePointIsDrawnAlikeAfterTheEngineServedAnother) {
  const Map3dView& v = map_3d_view;
  const Waypoint* pad = get_task_drone(get_user_task())->first_waypoint;
  press(tool_button("Map 3D"));
  EXPECT_EQ(map_3d_camera.map_3d_vp.x, pad->x);
  EXPECT_EQ(map_3d_camera.map_3d_vp_target_y, pad->y);
  EXPECT_TRUE(shown(v.map_3d_view_box));
  // Opened at 240 by 200: the buttons along the bottom, the picture above.
  draw_map_3d_view_frame(0);
  EXPECT_EQ(get_object_width(v.map_3d_view_box), 240);
  EXPECT_EQ(get_object_height(v.map_3d_view_graphic), 200 - 20);
  EXPECT_EQ(get_object_screen(v.map_3d_view_graphic)->height, 200 - 20 + 1);
  const int32_t xs[] = {2, 45, 88};
  UiObject* const buttons[] = {v.map_3d_view_sat, v.map_3d_view_point, v.map_3d_view_rand};
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(buttons[k]->x1 - v.map_3d_view_box->x1, xs[k]);
    EXPECT_EQ(buttons[k]->y1 - v.map_3d_view_box->y1, 200 - 17);
  }

  // Circling the pad; a long pause moves the camera as half a second does.
  press(v.map_3d_view_point);
  const Map3dCamera circling = map_3d_camera;
  draw_map_3d_view_frame(2000);
  EXPECT_EQ(map_3d_camera.map_3d_angle, circling.map_3d_angle + (1u << 27));
  const uint32_t before = view_checksum("before");
  EXPECT_EQ(before, 0xf65a94dau) << std::hex << before;

  // A flight between: the engine started again, drawing its own view with
  // its own light, viewport, screen and frame routine, then stopped.
  static int32_t flight_hook_calls = 0;
  std::vector<uint8_t> flight_pixels(640 * 480);
  Screen* flight = assign_screen(640, 480, 0, flight_pixels.data());
  set_active_screen(flight);
  initialise_3d_visual(&game_visual_init);
  shoe_horn_user_routine_into_3d_visual([] { ++flight_hook_calls; });
  set_3d_viewport(0, 0, 640, 342);
  VisualConfig night = game_visual_config;
  night.darkness = 0x60000000;
  night.visual_mode = VISUAL_MODE_INFRA_RED;
  night.clouds = 2;
  set_3d_visual_configuration(night);
  Viewpoint eye{pad->x + 0x100000, pad->y - 0x80000, 0x100000, {}};
  get_transformation_matrix(0x20000000u, 0xF0000000u, 0, eye.matrix);
  draw_3d_visual(eye);
  EXPECT_EQ(flight_hook_calls, 1);
  deinitialise_3d_visual();
  destroy_screen(flight);

  map_3d_camera = circling;
  draw_map_3d_view_frame(2000);
  EXPECT_EQ(view_checksum("after_flight"), before);
  EXPECT_EQ(flight_hook_calls, 1) << "the flight's frame routine left with it";
  EXPECT_EQ(viewport_width_3d, get_object_screen(v.map_3d_view_graphic)->width);

  // The recognition viewer between: it starts the engine, reads the library
  // again, draws a model in its own box and stops the engine as it closes.
  push_screen(vehicle_recognition_screen);
  draw_vehicle_visual();
  pop_screen();
  map_3d_camera = circling;
  draw_map_3d_view_frame(2000);
  EXPECT_EQ(view_checksum("after_recognition"), before);

  // A left press on the map, with any tool, sends the camera there.
  InputEvent click{EVENT_MOUSE_BUTTON, MOUSE_BUTTON_LEFT, 200, 150, 0};
  notify(map_screen, &click);
  int32_t x = 0, y = 0;
  initialise_map_2d_viewport();
  get_2d_world_coords(200, 150, &x, &y);
  EXPECT_EQ(map_3d_camera.map_3d_vp_target_x, x);
  EXPECT_EQ(map_3d_camera.map_3d_vp_target_y, y);
}

// The "3D View" thread among the others: it draws while the box shows and
// puts the camera's mark on the map, and rests with the mark away once the
// box is closed.
TEST_F(Map3dViewBox, TheThreadDrawsOnlyWhileTheBoxShows) {
  Map3dView& v = map_3d_view;
  set_timer_virtual(true);
  create_system_thread();
  create_thread("3D View", update_3d_viewport);
  Screen* screen = get_object_screen(v.map_3d_view_graphic);
  const auto run = [](int32_t ticks) {
    for (int32_t i = 0; i < ticks; ++i) {
      advance_virtual_ticks(1);
      yield();
    }
  };
  const auto drawn = [&] {
    screen = get_object_screen(v.map_3d_view_graphic);
    int32_t n = 0;
    for (int32_t k = 0; k < screen->width * screen->height; ++k) n += screen->pixels[k] != 0xEE;
    return n;
  };
  std::fill(screen->pixels, screen->pixels + screen->width * screen->height, 0xEE);
  run(300);
  EXPECT_EQ(drawn(), 0) << "nothing while the box is closed";
  EXPECT_FALSE(v.engine_started);

  open_map_3d_view();
  run(300);
  EXPECT_TRUE(v.engine_started);
  EXPECT_GT(drawn(), screen->width * screen->height / 2);
  EXPECT_EQ(get_object_height(v.map_3d_view_graphic), 200 - 20) << "laid out for the opened box";
  // The mark's hot spot on the camera's place on the map.
  int32_t sx = 0, sy = 0;
  initialise_map_2d_viewport();
  get_2d_screen_coords(map_3d_camera.map_3d_vp.x, map_3d_camera.map_3d_vp.y, &sx, &sy);
  EXPECT_TRUE(shown(v.map_3d_position_sprite));
  EXPECT_EQ(v.map_3d_position_sprite->x1 - map_screen->x1, sx - 7);
  EXPECT_EQ(v.map_3d_position_sprite->y1 - map_screen->y1, sy - 4);

  set_object_displayable(v.map_3d_view_box, 0);
  run(300);
  std::fill(screen->pixels, screen->pixels + screen->width * screen->height, 0xEE);
  run(300);
  EXPECT_EQ(drawn(), 0);
  EXPECT_FALSE(shown(v.map_3d_position_sprite));
}

}  // namespace
}  // namespace vrel
