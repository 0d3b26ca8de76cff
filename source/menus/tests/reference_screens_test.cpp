// The manual's page moves and contents lines over a fixture of pages, its
// way out, and the recognition viewer's lists, distances and one frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "library/3dvisual/object_library.h"
#include "library/debug/debug_log.h"
#include "library/graphics/palette.h"
#include "library/graphics/screen.h"
#include "library/maths/trig_tables.h"
#include "library/testkit/test_support.h"
#include "library/testkit/test_theatre.h"
#include "library/ui/ui_object.h"
#include "library/ui/ui_repaint.h"
#include "source/menus/manual_screen.h"
#include "source/menus/menu_screens.h"
#include "source/menus/recognition_screen.h"
#include "source/menus/tests/menu_test_support.h"
#include "tools/data_builder/data_builder.h"

namespace vrel {
namespace {

// The stack pointer counts the screens pushed, so the top one sits an index below it. An empty
// stack gives null.
UiObject* top_screen() { return screen_stack_pointer ? screen_stack[screen_stack_pointer - 1] : nullptr; }

// Clears every flag before setting the given ones, so a second call in one test leaves nothing of
// the first. The page numbers index the table directly and must lie within it.
void set_pages(std::initializer_list<int32_t> pages) {
  std::fill(std::begin(help_state.help_page_exists), std::end(help_state.help_page_exists), 0);
  for (int32_t p : pages) help_state.help_page_exists[p] = 1;
}

TEST(ManualPages, MovesBetweenPagesAndChapters) {
  // A page's hundreds make its chapter here: 3 and 5 share one, 101 to 105 the next, and 250 and
  // 4395 stand alone in theirs.
  set_pages({3, 5, 101, 102, 105, 250, 4395, 9999});
  struct Case {
    int32_t from, move, to;
  };
  // A result of -1 means there is no page to move to. Back a chapter first returns to the start of
  // the current one, so 105 gives 101, and only from 101 does it leave for 3. From 3 it stays at 3
  // and does not fail.
  const Case cases[] = {
      {102, HELP_BACK_PAGE, 101},     {3, HELP_BACK_PAGE, -1},
      {102, HELP_FORWARD_PAGE, 105},  {4395, HELP_FORWARD_PAGE, -1},  // 9999 is never reached
      {105, HELP_BACK_CHAPTER, 101},  {101, HELP_BACK_CHAPTER, 3},    // first of its chapter
      {5, HELP_BACK_CHAPTER, 3},      {3, HELP_BACK_CHAPTER, 3},
      {250, HELP_BACK_CHAPTER, 101},  // the first page of the chapter before
      {102, HELP_FORWARD_CHAPTER, 250}, {250, HELP_FORWARD_CHAPTER, 4395},
      {4395, HELP_FORWARD_CHAPTER, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.from << " move " << c.move);
    EXPECT_EQ(get_help_move_page(c.from, c.move), c.to);
  }
  // A contents line opens the first page of its number in any chapter.
  EXPECT_EQ(get_help_contents_page(5), 5);
  // With page 5 itself gone, 105 and 205 both end in 05 and the lower one is taken. No page ends
  // in 07, so 7 gives -1.
  set_pages({105, 205});
  EXPECT_EQ(get_help_contents_page(5), 105);
  EXPECT_EQ(get_help_contents_page(7), -1);
  EXPECT_EQ(get_help_contents_page(99), -1);  // 9999 does not count
}

class ReferenceScreens : public ::testing::Test {
 protected:
  // The data files have to be on disk before the menu objects are made: the tests read the table
  // of manual pages straight after this, without starting a scan of their own.
  void SetUp() override {
    compute_trig_tables();
    std::vector<data_builder::DataFile> files;
    data_builder::add_toolkit_files(files);
    data_builder::add_menu_screen_files(files);
    data_builder::add_3d_object_files(files);
    // Files the scan must pass over.
    files.push_back({"manual\\page12345.lbm", {}});
    // One name has five digits and the other no number. Neither may add to the 38 pages counted in
    // the first test.
    files.push_back({"manual\\pagex.lbm", {}});
    // The theatre first: it brings an empty object library of its own.
    test_support::write_test_theatre(tree_.cwd(), "vurav.wz");
    menu_test::write_data_files(tree_, files);
    menu_test::use_menu_display();
    create_menu_objects();
  }
  // Looks exactly two levels below the help screen, among the children of its children, and
  // returns the first object with that name. A missing button gives null, so a caller checks
  // before using the callback.
  UiObject* stripe_button(const char* name) {
    for (UiObject* c = help_screen->first_child; c; c = c->next_sibling)
      for (UiObject* b = c->first_child; b; b = b->next_sibling)
        if (std::string(b->name) == name) return b;
    return nullptr;
  }
  test_support::TemporaryTree tree_;
};

TEST_F(ReferenceScreens, TheManualOpensAtItsContentsAndItsButtonsTurnThePages) {
  EXPECT_EQ(help_state.current_help_page, HELP_CONTENTS_PAGE);
  EXPECT_TRUE(help_state.help_page_exists[3] && help_state.help_page_exists[4395]);
  int32_t pages = 0;
  // Each flag is 0 or 1, so their sum is the number of pages found.
  for (uint8_t e : help_state.help_page_exists) pages += e;
  EXPECT_EQ(pages, 38);
  // Without a display to change the mode of; the mode change is the platform's.
  set_object_notify(help_screen, nullptr);
  push_screen(help_screen);
  // The contents lines are displayable only while the contents page is the current one; the same
  // line is expected to be hidden after the move to page 54.
  EXPECT_EQ(get_object_displayable(help_state.contents_lines[0]), 1);

  // The callbacks are called directly with this event, so no mouse position or input queue takes
  // part.
  InputEvent press{EVENT_ACTION, 0, 0, 0, 0};
  UiObject* line = help_state.contents_lines[27];  // "Missions"
  line->callback(line, &press);
  EXPECT_EQ(help_state.current_help_page, 54);
  EXPECT_EQ(get_object_displayable(help_state.contents_lines[0]), 0);
  UiObject* forward = stripe_button("Forward Page Button");
  ASSERT_NE(forward, nullptr);
  forward->callback(forward, &press);
  // The move goes to the next page that exists, passing over 55 to 58.
  EXPECT_EQ(help_state.current_help_page, 59);
  UiObject* summary = stripe_button("Summary Button");
  summary->callback(summary, &press);
  EXPECT_EQ(help_state.current_help_page, HELP_CONTROL_SUMMARY_PAGE);
  set_help_page(-5);
  EXPECT_EQ(help_state.current_help_page, 0);  // kept, though there is no page 0
  set_help_page(HELP_CONTENTS_PAGE);

  while (repaint_head) update_screen();
  // Room for 256 colours of three bytes each.
  uint8_t palette[768];
  data_builder::make_menu_palette(palette);
  // A row in memory is the width plus the modulo, which is the step from one line to the next.
  test_support::write_test_picture(test_support::test_picture_name(), menu_screen->pixels, 800, 600,
                                   menu_screen->width + menu_screen->modulo, palette);

  // Its way out: the routine the flight installs, else the screen below.
  static int exits = 0;
  // The routine is passed as a plain function, which a lambda can become only if it captures
  // nothing. That is why the counter is static.
  call_function_on_help_screen_exit([] { ++exits; });
  notify_help_exit_button(nullptr, &press);
  EXPECT_EQ(exits, 1);
  // Null takes the routine away again, so the next press must leave the manual through the screen
  // stack.
  call_function_on_help_screen_exit(nullptr);
  notify_help_exit_button(nullptr, &press);
  EXPECT_NE(top_screen(), help_screen);
}

// The help screen is not one of the move buttons, so the handler must end the program. The
// statement runs in a child process, which keeps the exit and the installed log out of the other
// tests.
TEST_F(ReferenceScreens, AMoveFromAnotherButtonIsFatal) {
  InputEvent press{EVENT_ACTION, 0, 0, 0, 0};
  EXPECT_EXIT(
      {
        install_debug_log();
        notify_help_move(help_screen, &press);
      },
      ::testing::ExitedWithCode(10), "Cannot Help Move");
}

TEST_F(ReferenceScreens, TheRecognitionListsWrapAndEveryObjectIsInTheLibrary) {
  push_screen(vehicle_recognition_screen);
  // The thread's handle is nonzero while the viewer is on the stack and goes back to 0 once it is
  // popped, as the last line of the test checks.
  EXPECT_NE(vehicle_visual_thread, 0u);
  EXPECT_EQ(get_current_recognition_list(), aircraft_recognition_list);
  // A negative number ends each list and is not an object itself.
  for (const int32_t* list : {aircraft_recognition_list, vehicle_recognition_list, ship_recognition_list})
    for (const int32_t* o = list; *o >= 0; ++o) EXPECT_TRUE(is_3d_object_number_valid(*o)) << *o;

  InputEvent press{EVENT_ACTION, 0, 0, 0, 0};
  notify_vehicle_recognition_ship_button(nullptr, &press);
  EXPECT_EQ(get_current_recognition_list(), ship_recognition_list);
  notify_vehicle_recognition_last_button(nullptr, &press);
  // The value is a position in the list, so 6 is the last of seven ships.
  EXPECT_EQ(get_current_recognition_object(), 6);  // from the first to the last
  notify_vehicle_recognition_next_button(nullptr, &press);
  EXPECT_EQ(get_current_recognition_object(), 0);  // and round again

  int32_t subs[20];
  struct Distance {
    int32_t object, distance, sub0, sub1, sub2;
  };
  // The place of each sub-object matters and a 0 does not end them: object 607 has 614 first,
  // nothing second and 620 third.
  const Distance distances[] = {{932, 16000, 964, 958, 0}, {607, 8000, 614, 0, 620},
                                {916, 1500, 707, 0, 0},    {54, 4500, 0, 0, 0},
                                {912, 3000, 0, 0, 0}};
  for (const Distance& d : distances) {
    SCOPED_TRACE(d.object);
    EXPECT_EQ(get_recognition_distance(d.object, subs), d.distance);
    EXPECT_EQ(subs[0], d.sub0);
    EXPECT_EQ(subs[1], d.sub1);
    EXPECT_EQ(subs[2], d.sub2);
  }
  // Any other: the larger of its radius and height.
  const Object3dHeader* ship = object_3d_headers[130];
  // Object 130 stands for those without a distance of their own, so the expected value is worked
  // out from its header.
  EXPECT_EQ(get_recognition_distance(130, subs), std::max(ship->collision_radius, ship->height));

  // A frame: the backdrop with the model drawn over it.
  notify_vehicle_recognition_vehicle_button(nullptr, &press);
  draw_vehicle_visual();
  const Screen* visual = static_cast<const Screen*>(vehicle_recognition_visual->screen_or_sprite);
  ASSERT_NE(visual, nullptr);
  // Pixels with a colour number below 224 are counted as the model's. Requiring more than 500 of
  // them shows that something was drawn over the backdrop, without fixing the exact picture.
  int32_t model = 0;
  for (int32_t y = 0; y < visual->height; ++y)
    for (int32_t x = 0; x < visual->width; ++x)
      model += visual->pixels[y * (visual->width + visual->modulo) + x] < 224;
  EXPECT_GT(model, 500);
  test_support::write_test_picture(test_support::test_picture_name(), visual->pixels, visual->width,
                                   visual->height, visual->width + visual->modulo, modified_rgb_values);

  pop_screen();
  EXPECT_EQ(vehicle_visual_thread, 0u);
}

}  // namespace
}  // namespace vrel
