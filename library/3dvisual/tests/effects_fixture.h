// A few objects under the numbers the effects and registries use, an eye
// looking north from the theatre's south-west corner, level ground at a
// height the test sets, a small screen the effects' fills land on, and the
// shared generators back at their start.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <vector>

#include "library/3dvisual/object_buffer.h"
#include "library/3dvisual/frame_driver.h"
#include "library/3dvisual/object_library.h"
#include "library/3dvisual/palette_3d.h"
#include "library/3dvisual/terrain.h"
#include "library/3dvisual/features.h"
#include "library/3dvisual/sector_scan.h"
#include "library/3dvisual/view_core.h"
#include "library/graphics/screen.h"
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
    lists_.assign(LIBRARY_SIZE, Object3dLists{});
    object_3d_headers = table_.data();
    object_3d_lists = lists_.data();
    num_3d_objects = LIBRARY_SIZE;
    tallest_object = 0;
    initialise_random_number_generator();
    set_ground(0);
    effects_screen_ = assign_screen(SCREEN_W, SCREEN_H, 0, pixels_.data());
    set_active_screen(effects_screen_);
    set_3d_viewport(0, 0, SCREEN_W, SCREEN_H);
    for (int c = 0; c < 256; ++c) remap_visual_colours.colour[c] = static_cast<uint8_t>(c);
    visual_configuration.near_depth_limit = -262144;
    visual_configuration.far_depth_limit = 4194304;
    visual_configuration.visual_mode = VISUAL_MODE_NORMAL;
    visual_configuration.cloud_base = 0x7fffffff;
    visual_configuration.cloud_top = 0x7fffffff;
    visual_configuration.viewer_instance = nullptr;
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
    header.destroyed_form = destroyed;
    table_[number] = &header;
    // A point-sized box and a display program that draws nothing.
    static const uint8_t corners[48] = {};
    static const uint8_t program[] = {7};
    lists_[number] = {};
    lists_[number].corners = corners;
    lists_[number].vertices = corners;
    lists_[number].face_list = program;
    if (height > tallest_object) tallest_object = height;
    return header;
  }

  void TearDown() override {
    destroy_screen(effects_screen_);
    terrain_grid = nullptr;
    for (auto& column : feature_layer_1) std::fill(std::begin(column), std::end(column), nullptr);
    object_3d_headers = nullptr;
    object_3d_lists = nullptr;
    num_3d_objects = 0;
  }

  // Level ground over the whole theatre at world height z (whole feet).
  void set_ground(int32_t z) {
    grid_.assign(GRID_POSTS * GRID_POSTS, GridPost{static_cast<uint16_t>(z / 256), 0, 90, 90,
                                                   CREASE_FORWARD, UNTEXTURED, UNTEXTURED});
    terrain_grid = grid_.data();
  }

  // Every sector covered by one polygon of the surface.
  void set_surface(uint8_t surface) {
    surface_vertices_ = {4, 0, 0, 100, 100, 0, 160, 100, 0, 160, 160, 0, 100, 160};
    surface_faces_ = {1, 0, 2, surface, 4, 90, 0, 3, 2, 1};  // clockwise from above
    surface_record_ = {surface_vertices_.data(), surface_faces_.data(), nullptr};
    for (auto& column : feature_layer_1) std::fill(std::begin(column), std::end(column), &surface_record_);
  }

  // The colour most of the drawn pixels have (0 when none were drawn); the
  // screen is cleared after.
  uint8_t take_drawn_colour() {
    std::map<uint8_t, int> count;
    for (uint8_t p : pixels_)
      if (p) ++count[p];
    std::fill(pixels_.begin(), pixels_.end(), 0);
    if (count.empty()) return 0;
    return std::max_element(count.begin(), count.end(),
                            [](const auto& a, const auto& b) { return a.second < b.second; })
        ->first;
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

  static constexpr int32_t SCREEN_W = 96, SCREEN_H = 72;
  std::vector<Object3dHeader> headers_;
  std::vector<Object3dHeader*> table_;
  std::vector<Object3dLists> lists_;
  std::vector<GridPost> grid_;
  std::vector<uint8_t> surface_vertices_, surface_faces_;
  FeatureRecord surface_record_{};
  std::vector<uint8_t> pixels_ = std::vector<uint8_t>(SCREEN_W * SCREEN_H);
  Screen* effects_screen_ = nullptr;
};

}  // namespace vrel::test_support
