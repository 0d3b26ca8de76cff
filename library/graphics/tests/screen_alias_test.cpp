// A second screen record around the active screen's memory (a view with its
// own size or clip) comes and goes without disturbing the active screen.
#include <gtest/gtest.h>

#include "library/graphics/screen.h"

namespace vrel {
namespace {

TEST(ScreenAlias, DestroyingAViewOfTheActiveScreenLeavesItActive) {
  Screen* menu = create_screen(32, 16);
  Screen* view = assign_screen(16, 8, 16, menu->pixels);
  set_active_screen(view);
  set_active_screen(menu);
  destroy_screen(view);
  EXPECT_EQ(get_active_screen(), menu);
  EXPECT_EQ(screen_buffer, menu->pixels);
  EXPECT_EQ(screen_width, 32);
  EXPECT_EQ(screen_line_start[15], menu->pixels + 32 * 15);
  destroy_screen(menu);
}

TEST(ScreenAlias, FreeingTheMemoryUnderAnActiveViewLeavesNothingToDrawInto) {
  Screen* menu = create_screen(32, 16);
  Screen* view = assign_screen(32, 16, 0, menu->pixels);
  set_active_screen(view);
  destroy_screen(menu);
  EXPECT_EQ(get_active_screen(), nullptr);
  EXPECT_EQ(screen_buffer, screen_sink);
  destroy_screen(view);
}

}  // namespace
}  // namespace vrel
