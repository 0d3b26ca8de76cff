// The menus built over the sample library, the map screen on top: where the
// map's boxes are tried as the player meets them.
#pragma once
#include <cstring>

#include "library/system/input.h"
#include "library/testkit/test_theatre.h"
#include "library/ui/ui_object.h"
#include "library/ui/ui_repaint.h"
#include "source/game_state.h"
#include "source/menus/debrief.h"
#include "source/menus/map_screen.h"
#include "source/menus/menu_screens.h"
#include "source/menus/tests/menu_test_support.h"
#include "source/menus/tests/missions_fixture.h"

namespace vrel {

// Builds the menus from files written into the test's tree, puts the map screen on top and starts
// as the leader in single-player mode. Tests then work a box by sending its button an action event
// and reading back whether objects are displayable, so no pointer position takes part.
class MapBoxes : public Missions {
 protected:
  void SetUp() override {
    Missions::SetUp();
    menu_test::write_menu_screen_files(*tree_);
    test_support::write_test_theatre(tree_->cwd(), "vurav.wz", {});
    menu_test::use_menu_display();
    create_menu_objects();
    initialise_debrief();
    push_screen_dark(map_screen);
    game_mode = GAME_MODE_SINGLE;
    rank_mode = RANK_LEADER;
  }
  // Both modes are globals that a test may change, so they are put back here for whichever test
  // runs next.
  void TearDown() override {
    game_mode = GAME_MODE_SINGLE;
    rank_mode = RANK_LEADER;
    Missions::TearDown();
  }

  static void press(UiObject* button) {
    InputEvent event{EVENT_ACTION, 0, 0, 0, 0};
    notify(button, &event);
  }
  static bool shown(UiObject* object) { return get_object_displayable(object) != 0; }
  static UiObject* tool_button(const char* name) {
    // Looks at direct children only; the first with exactly this name wins, and no match gives
    // null.
    for (UiObject* b = map_objects.map_tool_box->first_child; b; b = b->next_sibling)
      if (std::strcmp(b->name, name) == 0) return b;
    return nullptr;
  }
};

}  // namespace vrel
