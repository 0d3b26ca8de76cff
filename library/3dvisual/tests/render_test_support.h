// A small 8-bit screen with the 3D view set up on it: the eye at the origin
// looking north, identity remaps, a plain shade table.
#pragma once
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <vector>

#include "library/3dvisual/object_render.h"
#include "library/3dvisual/palette_3d.h"
#include "library/3dvisual/tests/object_image_test_support.h"
#include "library/3dvisual/view_core.h"
#include "library/graphics/palette.h"
#include "library/graphics/screen.h"
#include "library/testkit/test_support.h"

namespace vrel::test {

inline constexpr int32_t SCREEN_W = 96, SCREEN_H = 72;

class RenderFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    compute_sine_table_3d();
    screen_ = assign_screen(SCREEN_W, SCREEN_H, 0, pixels_.data());
    set_active_screen(screen_);
    set_3d_viewport(0, 0, SCREEN_W, SCREEN_H);
    for (int c = 0; c < 256; ++c) {
      remap_visual_colours.colour[c] = static_cast<uint8_t>(c);
      remap_glass_colours.colour[c] = static_cast<uint8_t>(c ^ 0x80);
      // Shade column i of colour c: c + i / 64, so four shades per colour.
      for (int i = 0; i < 256; ++i) colour_intensity[c][i] = static_cast<uint8_t>(c + i / 64);
    }
    current_remap_visual_colours = REMAP_STANDARD;
    initialise_solid_colours();
    VisualConfig config = default_visual_config;
    config.light_pitch = 0;  // light travelling north, level
    set_3d_visual_configuration(config);
    initialise_3d_viewpoint(identity_viewpoint(0, 0, 10000));
  }
  void TearDown() override {
    destroy_screen(screen_);
    release_3d_object_library();
  }
  void clear() { std::fill(pixels_.begin(), pixels_.end(), 0); }
  std::map<uint8_t, int> colours() const {
    std::map<uint8_t, int> count;
    for (uint8_t p : pixels_) {
      if (p) ++count[p];
    }
    return count;
  }
  void picture(const std::string& suffix = "") {
    test_support::write_test_picture(test_support::test_picture_name(suffix), pixels_.data(),
                                     SCREEN_W, SCREEN_H, SCREEN_W, nullptr);
  }
  // Draws object `number` at (x, y, z) with the given range.
  void draw(int32_t number, int32_t x, int32_t y, int32_t z, int32_t range = 0,
            uint32_t flags = 0, uint32_t animation = 0) {
    world_ = identity_viewpoint(x, y, z);
    Object3dInstance instance{};
    construct_3d_object(number, &instance, &world_, nullptr);
    instance.range = range;
    instance.flags = flags;
    instance.animation_flags = animation;
    draw_3d_object(&instance);
    destruct_3d_object(&instance);
  }
  std::vector<uint8_t> pixels_ = std::vector<uint8_t>(SCREEN_W * SCREEN_H, 0);
  Screen* screen_ = nullptr;
  Viewpoint world_{};
};

// A square facing the eye (south), corners at +-s 16-unit steps in x and z,
// listed clockwise as the eye sees it.
inline std::vector<std::array<int16_t, 3>> facing_square(int16_t s) {
  return {{static_cast<int16_t>(-s), 0, s}, {s, 0, s}, {s, 0, static_cast<int16_t>(-s)},
          {static_cast<int16_t>(-s), 0, static_cast<int16_t>(-s)}};
}

}  // namespace vrel::test
