// A few objects under the numbers the effects and registries use, an eye
// looking north from the theatre's south-west corner, and the shared
// generators back at their start.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "library/3dvisual/effects_frame_least.h"
#include "library/3dvisual/effects_objects_least.h"
#include "library/3dvisual/effects_terrain_least.h"
#include "library/3dvisual/effects_view_least.h"
#include "library/maths/random.h"
#include "library/maths/trig_tables.h"

namespace vrel::test_support {

inline constexpr Matrix3 IDENTITY{{{FIXED_ONE, 0, 0}, {0, FIXED_ONE, 0}, {0, 0, FIXED_ONE}}};

class EffectsTest : public ::testing::Test {
 protected:
  static constexpr int32_t LIBRARY_SIZE = 1000;

  void SetUp() override {
    compute_trig_tables();
    headers_.assign(LIBRARY_SIZE, Object3dHeader{});
    table_.assign(LIBRARY_SIZE, nullptr);
    object_3d_headers = table_.data();
    num_3d_objects = LIBRARY_SIZE;
    tallest_object = 0;
    initialise_random_number_generator();
    effects_least_terrain_elevation = 0;
    effects_least_surface_type = 0;
    visual_configuration.near_depth_limit = -262144;
    visual_configuration.far_depth_limit = 4194304;
    visual_configuration.visual_mode = VISUAL_MODE_NORMAL;
    visual_configuration.cloud_base = 0x7fffffff;
    visual_configuration.cloud_top = 0x7fffffff;
    visual_configuration.own_instance = nullptr;
    visual_configuration.flags = 0x0a;
    cloud_mode = CLOUD_MODE_BELOW;
    draw_shadows = 0;
    shadow_cast_x_factor = 0;
    shadow_cast_y_factor = 0;
    look_from(0x08000000, 0x08000000, 0x10000);
    initialise_object_buffer();
  }

  // An object of the library: radius, height, flags (shadow 1, deck 2,
  // collidable 4), destroyed form.
  Object3dHeader& add_object(int32_t number, int32_t radius, int32_t height, int32_t flags = 4,
                             int32_t destroyed = -1) {
    Object3dHeader& header = headers_[number];
    header = {};
    header.switch_range = -1;
    header.collision_radius = radius;
    header.height = height;
    header.max_z = height;
    header.flags = flags;
    header.destroyed_object = destroyed;
    table_[number] = &header;
    if (height > tallest_object) tallest_object = height;
    return header;
  }

  // The eye at a point, looking north, level.
  static void look_from(int32_t x, int32_t y, int32_t z) {
    vp.x = x;
    vp.y = y;
    vp.z = z;
    vp.matrix = IDENTITY;
    a_factors = IDENTITY;
    vp_roll = 0;
  }

  std::vector<Object3dHeader> headers_;
  std::vector<Object3dHeader*> table_;
};

}  // namespace vrel::test_support
