// Windows, buttons and menus: the press, drag and release state machines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "library/graphics/mouse.h"
#include "library/graphics/palette.h"
#include "library/ui/tests/ui_test_support.h"
#include "library/ui/ui_widgets.h"

namespace vrel {
namespace {

using ui_test::make_root;
using ui_test::record_event;
using ui_test::seen;
using ui_test::seen_types;

// Sends a pointer event as the Object Manager would.
void pointer(int32_t type, int32_t buttons, int32_t x, int32_t y) {
  // A move to the same point goes out before each button event, with the same button mask, so a
  // click never reaches the router from a place the pointer had not moved to first.
  InputEvent move{EVENT_POINTER_MOVE, buttons, x, y, 0};
  route_event(&move);
  if (type == EVENT_MOUSE_BUTTON) {
    InputEvent click{EVENT_MOUSE_BUTTON, buttons, x, y, 0};
    route_event(&click);
  }
}
// The mask defaults to 1. The menu tests pass 2, which is what opens a default menu.
void press(int32_t x, int32_t y, int32_t button = 1) { pointer(EVENT_MOUSE_BUTTON, button, x, y); }
// A release is a button event whose mask is 0. The helper's leading move also carries mask 0, so a
// dragged object sees one more move before the release itself.
void release(int32_t x, int32_t y) { pointer(EVENT_MOUSE_BUTTON, 0, x, y); }
// Sends a move alone, with mask 1 even when the press before it used mask 2, as the menu tests do.
void drag(int32_t x, int32_t y) { pointer(EVENT_POINTER_MOVE, 1, x, y); }

// Collects the z of each action the named object reported, oldest first; the tests read it as the
// on state at that moment. Only objects created with record_event as their notify routine appear
// in seen, so any other name gives an empty list.
std::vector<int32_t> actions(const std::string& name) {
  std::vector<int32_t> z;
  for (const ui_test::SeenEvent& e : seen) {
    if (e.object == name && e.type == EVENT_ACTION) z.push_back(e.z);
  }
  return z;
}

TEST(UiButtons, PressAndReleaseInsideToggleAndReportOutsideRestores) {
  UiObject* root = make_root();
  UiObject* b = create_object(UI_BUTTON, root, "B", TAG_POSITION, 10, 10, 89, 29, TAG_NOTIFY,
                              record_event, 0);
  // The button covers 10 to 89 by 10 to 29, so 20, 20 is inside. The state flips on the press
  // already, but the action is reported only on the release.
  press(20, 20);
  EXPECT_EQ(b->on, 1);
  release(20, 20);
  EXPECT_EQ(b->on, 1);
  EXPECT_EQ(actions("B"), (std::vector<int32_t>{1}));
  press(20, 20);
  release(20, 20);
  EXPECT_EQ(b->on, 0);
  EXPECT_EQ(actions("B"), (std::vector<int32_t>{1, 0}));
  press(20, 20);
  EXPECT_EQ(b->on, 1);
  // 200, 200 lies outside the button. The press had turned it on, so the release must put back 0
  // and report nothing: the list keeps its two entries from the clicks before.
  release(200, 200);
  EXPECT_EQ(b->on, 0) << "released outside: the old state comes back";
  EXPECT_EQ(actions("B").size(), 2u);
  EXPECT_EQ(captured_object, nullptr);
}

TEST(UiButtons, PushButtonsReportOnReleaseAndRadioButtonsTurnTheirSiblingsOff) {
  UiObject* root = make_root();
  UiObject* push = create_object(UI_PUSH_BUTTON, root, "P", TAG_POSITION, 10, 10, 89, 29,
                                 TAG_NOTIFY, record_event, 0);
  // A push button is on only while it is held, so the one action it reports carries 0, not 1.
  press(20, 20);
  EXPECT_EQ(push->on, 1);
  release(20, 20);
  EXPECT_EQ(push->on, 0);
  EXPECT_EQ(actions("P"), (std::vector<int32_t>{0}));

  // Child positions count from the parent's corner: with the group at 100, 100, R1 covers y 100 to
  // 119, R2 130 to 149 and Other 160 to 179 on the display.
  UiObject* group = create_object(UI_AREA, root, "Group", TAG_POSITION, 100, 100, 399, 199, 0);
  UiObject* r1 = create_object(UI_RADIO_BUTTON, group, "R1", TAG_POSITION, 0, 0, 99, 19,
                               TAG_ON, 1, TAG_NOTIFY, record_event, 0);
  // Two radio buttons can start on together, because TAG_ON sets one object and leaves its
  // siblings alone. Only the press on R1 below settles the group.
  UiObject* r2 = create_object(UI_RADIO_BUTTON, group, "R2", TAG_POSITION, 0, 30, 99, 49,
                               TAG_ON, 1, 0);
  UiObject* other = create_object(UI_BUTTON, group, "Other", TAG_POSITION, 0, 60, 99, 79,
                                  TAG_ON, 1, 0);
  press(110, 110);
  release(110, 110);
  EXPECT_EQ(r1->on, 1) << "pressed when already on, it stays on";
  EXPECT_EQ(r2->on, 0);
  EXPECT_EQ(other->on, 1) << "only radio buttons are turned off";
  EXPECT_EQ(actions("R1"), (std::vector<int32_t>{1}));
  // The press hits R2 at y 130 to 149. 300, 140 is still inside the group but beyond R2's right
  // edge at 199, so it counts as a release outside.
  press(110, 140);
  release(300, 140);
  EXPECT_EQ(r2->on, 0) << "released elsewhere: back as it was";
}

TEST(UiBoxes, DraggingFollowsThePointerOrARubberBoxAsContinuousMoveSays) {
  // Both settings of ui_continuous_move run the same gesture and must end at the same place; they
  // differ in what moves on the way and in how many moves are reported.
  for (int32_t continuous : {1, 0}) {
    UiObject* root = make_root();
    UiObject* box = create_object(UI_BOX, root, continuous ? "Follows" : "Rubber", TAG_POSITION,
                                  100, 100, 199, 179, TAG_NOTIFY, record_event, 0);
    ui_continuous_move = continuous;
    // Cleared after creation so that the count of EVENT_MOVED below covers the drag alone.
    seen.clear();
    // The box is gripped 10 pixels in from its corner at 100, 100, and that offset holds
    // throughout: a pointer at 200, 150 puts the corner at 190, 140, and one at 210, 160 at 200,
    // 150.
    press(110, 110);
    EXPECT_EQ(captured_object, box);
    EXPECT_TRUE(seen_types(box->name).empty() || seen_types(box->name).back() != EVENT_MOUSE_BUTTON)
        << "the press is consumed";
    drag(150, 130);
    drag(200, 150);
    // With the rubber box the window stays at 100 until the release, and rubber_box_x1 carries the
    // position it would take.
    EXPECT_EQ(box->x1, continuous ? 190 : 100);
    EXPECT_EQ(rubber_box, continuous ? 0 : 1);
    if (!continuous) {
      EXPECT_EQ(rubber_box_x1, 190);
    }
    release(210, 160);
    EXPECT_EQ(box->x1, 200);
    EXPECT_EQ(box->y1, 150);
    EXPECT_EQ(rubber_box, 0);
    EXPECT_EQ(captured_object, nullptr);
    int32_t moves = 0;
    for (int32_t t : seen_types(box->name)) moves += t == EVENT_MOVED;
    // Following the pointer gives one move for each of the two drags and one for the release at a
    // new point. The rubber box gives a single move, at the end.
    EXPECT_EQ(moves, continuous ? 3 : 1);
    destroy_root_object();
  }
}

// A window may be closed for good by another thread while the player still
// drags it, its slider or its corner.
TEST(UiBoxes, AWindowDestroyedWhileDraggedGivesThePointerBack) {
  UiObject* root = make_root();
  ui_continuous_move = 0;
  // Taken before any drag, since dragging a slider lowers the count by one and destroying the bar
  // must bring it back to this value.
  const int32_t on_count = mouse_on_count;
  UiObject* box = create_object(UI_BOX, root, "Gone", TAG_POSITION, 100, 100, 199, 179, 0);
  press(110, 110);
  drag(150, 130);
  ASSERT_EQ(rubber_box, 1);
  // Destroyed with the button still down and the rubber box showing. The rubber box, the mouse
  // clipping and the pointer shape are global, so they would outlive the box if its destruction
  // did not reset them.
  destroy_object(box);
  EXPECT_EQ(rubber_box, 0);
  EXPECT_EQ(mouse_clipped, 0);
  EXPECT_EQ(get_mouse_pointer(), mp_arrow);
  UiObject* next = create_object(UI_BOX, root, "Next", TAG_POSITION, 300, 300, 399, 379, 0);
  // No release came after the destroyed box's press, so this also shows that no stale drag blocks
  // a new one. The pointer moves from 310 to 320, which takes x1 from 300 to 310.
  press(310, 310);
  release(320, 330);
  EXPECT_EQ(next->x1, 310) << "the next box drags";

  UiObject* bar = create_object(UI_VERTICAL_SCROLL_BAR, root, "V", TAG_POSITION, 600, 0, 615, 104,
                                TAG_RANGE, 0, 99, TAG_SLIDER, 0, 10, 0);
  press(605, 3);
  ASSERT_EQ(captured_object, bar);
  EXPECT_EQ(mouse_on_count, on_count - 1) << "hidden while the slider is dragged";
  destroy_object(bar);
  EXPECT_EQ(mouse_on_count, on_count);
  EXPECT_EQ(mouse_clipped, 0);

  UiObject* window = create_object(UI_BOX, root, "W", TAG_POSITION, 100, 100, 299, 249,
                                   TAG_RESIZE_BOX, 0);
  // The resize box is the 16 by 16 pixels at the window's lower right corner, here 284 to 299 by
  // 234 to 249, so 290, 240 starts a resize and not a move.
  press(290, 240);
  drag(250, 220);
  ASSERT_EQ(rubber_box, 1);
  destroy_object(window);
  EXPECT_EQ(rubber_box, 0);
  EXPECT_EQ(get_mouse_pointer(), mp_arrow);
}

TEST(UiBoxes, AWindowCannotBeResizedBelow64By64) {
  UiObject* root = make_root();
  UiObject* w = create_object(UI_BOX, root, "W", TAG_POSITION, 100, 100, 299, 249, TAG_RESIZE_BOX,
                              TAG_NOTIFY, record_event, 0);
  ui_continuous_move = 1;
  press(290, 240);
  drag(250, 220);
  // Width is x2 - x1, so the window starts at 199; the pointer went 40 to the left, which leaves
  // 159.
  EXPECT_EQ(get_object_width(w), 159);
  // Unlimited, this would give 199 - 280 = -81. Both sides stop at MINIMUM_RESIZE instead, and
  // releasing still further out does not change that.
  drag(10, 10);
  EXPECT_EQ(get_object_width(w), MINIMUM_RESIZE);
  EXPECT_EQ(get_object_height(w), MINIMUM_RESIZE);
  release(5, 5);
  EXPECT_EQ(get_object_width(w), MINIMUM_RESIZE);
  EXPECT_EQ(seen_types("W").back(), EVENT_RESIZED);
  EXPECT_EQ(seen.back().x, MINIMUM_RESIZE);
}

TEST(UiBoxes, TheCloseBoxHidesItsWindowOnlyWhenReleasedOverIt) {
  UiObject* root = make_root();
  UiObject* w = create_object(UI_BOX, root, "W", TAG_POSITION, 100, 100, 299, 249, TAG_CLOSE_BOX, 0);
  // The close box covers 100 to 115 both ways. 150, 150 is inside the window but off that box, so
  // the first release leaves the window showing.
  press(105, 105);
  release(150, 150);
  EXPECT_EQ(get_object_displayable(w), 1);
  press(105, 105);
  release(106, 106);
  // Closing only clears the displayable state: the object still exists and can be queried.
  EXPECT_EQ(get_object_displayable(w), 0);
}

UiObject* find_menu(UiObject* first) {
  // Depth first: each object is tested before its children, and the children before the next
  // sibling. A null start gives null, so leaves need no test of their own.
  for (UiObject* c = first; c; c = c->next_sibling) {
    if (c->kind == UI_MENU) return c;
    if (UiObject* below = find_menu(c->first_child)) return below;
  }
  return nullptr;
}
// Searches the whole tree from root_object, and returns null when no menu is open, which the tests
// use to check that one has closed.
UiObject* open_menu() { return find_menu(root_object); }

// Menus open in the owner's top-level screen: a full-display child of the root.
UiObject* make_screen() {
  // Returns the screen and not the root, so what the tests call root is this child area.
  // TAG_PARENT_AREA takes no arguments and gives it the root's whole area.
  return create_object(UI_AREA, make_root(), "Screen", TAG_PARENT_AREA, TAG_COLOUR, 0x10101010, 0);
}

std::vector<std::string> item_texts(const UiObject* menu) {
  std::vector<std::string> texts;
  for (const UiObject* c = menu->first_child; c; c = c->next_sibling) {
    // Separator lines have no text to compare, so a dash stands for them in the expected lists.
    texts.push_back(c->kind == UI_MENU_LINE ? "-" : c->text.text);
  }
  return texts;
}

TEST(UiMenus, ABoxMenuOffersToTopAndToBackAndCloseWithACloseBox) {
  UiObject* root = make_screen();
  UiObject* plain = create_object(UI_BOX, root, "Plain", TAG_POSITION, 10, 10, 209, 209,
                                  TAG_DEFAULT_MENU, 1, 0);
  UiObject* other = create_object(UI_BOX, root, "Other", TAG_POSITION, 300, 10, 399, 109, 0);
  // Mask 2 opens the menu on the press, and the menu then holds the capture, so the drag and
  // release that follow go to it.
  press(100, 100, 2);
  UiObject* menu = open_menu();
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(item_texts(menu), (std::vector<std::string>{"To Top", "To Back"}));
  EXPECT_EQ(captured_object, menu);
  // Auto-sized to "To Back" in the 5 by 9 font: 7 characters of 6 pixels, plus 4.
  const UiObject* first = menu->first_child;
  EXPECT_EQ(get_object_width(first), 7 * 6 + 4);
  EXPECT_EQ(get_object_width(menu), get_object_width(first) + 4);
  // Items start 2 pixels inside the menu and are 2 pixels apart.
  EXPECT_EQ(get_object_y(first), 2);
  EXPECT_EQ(get_object_y(first->next_sibling), 2 + get_object_height(first) + 2);
  // Released over "To Back": the box goes behind its sibling.
  object_top(plain);
  const UiObject* to_back = first->next_sibling;
  // Object corners are display coordinates, so the middle of the item can be used as a pointer
  // position directly. The item under the pointer is marked by its on state.
  drag((to_back->x1 + to_back->x2) / 2, (to_back->y1 + to_back->y2) / 2);
  EXPECT_EQ(to_back->on, 1);
  EXPECT_EQ(first->on, 0);
  release((to_back->x1 + to_back->x2) / 2, (to_back->y1 + to_back->y2) / 2);
  EXPECT_EQ(open_menu(), nullptr) << "a menu ends with the release";
  // Plain had just been put on top, so Other can only be the first child because the choice sent
  // Plain behind it.
  EXPECT_EQ(root->first_child, other);

  UiObject* window = create_object(UI_BOX, root, "Window", TAG_POSITION, 10, 300, 209, 449,
                                   TAG_DEFAULT_MENU, 1, TAG_CLOSE_BOX, 0);
  press(100, 400, 2);
  ASSERT_NE(open_menu(), nullptr);
  // The close box adds a separator and a Close item to the two that a plain box offers.
  EXPECT_EQ(item_texts(open_menu()), (std::vector<std::string>{"To Top", "To Back", "-", "Close"}));
  release(600, 20);
  EXPECT_EQ(open_menu(), nullptr) << "released outside: closed without a choice";
  EXPECT_EQ(get_object_displayable(window), 1);
}

TEST(UiMenus, AMenuNearTheDisplayEdgeMovesInsideIt) {
  UiObject* root = make_screen();
  UiObject* b = create_object(UI_BUTTON, root, "B", TAG_POSITION, 600, 460, 639, 479,
                              TAG_DEFAULT_MENU, 1, TAG_NOTIFY, record_event, 0);
  // The press is 4 pixels from the right and bottom edges of the 640 by 480 display, too near for
  // the menu to fit there, so it must end exactly at 639, 479.
  press(635, 475, 2);
  UiObject* menu = open_menu();
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->x2, 639);
  EXPECT_EQ(menu->y2, 479);
  // The menu keeps its owner's address in item, which is how a choice finds the object it acts on.
  EXPECT_EQ(reinterpret_cast<UiObject*>(menu->item), b);
  const UiObject* on = menu->first_child;
  drag(on->x1 + 3, on->y1 + 3);
  // Choosing the first item switches the button on and reports an action, just as a click would.
  release(on->x1 + 3, on->y1 + 3);
  EXPECT_EQ(b->on, 1);
  EXPECT_EQ(actions("B"), (std::vector<int32_t>{1}));
}

// Among radio buttons of one colour, the one that is on is filled dark and
// sunken; its own colour comes back when another is chosen.
TEST(UiButtons, TheRadioButtonThatIsOnShowsDarkAndSunken) {
  UiObject* root = make_screen();
  UiObject* group = create_object(UI_AREA, root, "Group", TAG_POSITION, 100, 100, 399, 199, 0);
  UiObject* first = create_object(UI_RADIO_BUTTON, group, "First", TAG_POSITION, 0, 0, 99, 19,
                                  TAG_COLOUR, 0x30303030, TAG_ON, 1, 0);
  UiObject* second = create_object(UI_RADIO_BUTTON, group, "Second", TAG_POSITION, 0, 30, 99, 49,
                                   TAG_COLOUR, 0x30303030, 0);
  struct Look {
    int32_t inside, top_left;
  };
  // One sample is taken from the middle of the button and one from its corner at x 100, where the
  // border shows whether it is raised or sunken. y is the button's top: 100 for First, 130 for
  // Second.
  const auto look = [](int32_t y) {
    return Look{ui_test::menu_pixel(150, y + 10), ui_test::menu_pixel(100, y)};
  };
  ui_test::redraw_everything();
  EXPECT_EQ(look(100).inside, 247);
  EXPECT_EQ(look(100).top_left, 246) << "sunken";
  EXPECT_EQ(look(130).inside, 0x30);
  EXPECT_EQ(look(130).top_left, 251) << "raised";
  press(150, 140);
  release(150, 140);
  ui_test::redraw_everything();
  EXPECT_EQ(look(100).inside, 0x30);
  EXPECT_EQ(look(130).inside, 247);
  // The dark fill exists only in the drawing. The colour fields stay as set, which is why First
  // can show 0x30 again.
  EXPECT_EQ(first->colour, 0x30303030u);
  EXPECT_EQ(second->colour, 0x30303030u);
}

// A toggle that is on is filled dark and sunken, one that is off shows its
// own colour raised, whether the click or the program switched it; a clear
// toggle (a hot area over a picture) is never filled.
TEST(UiButtons, AToggleThatIsOnShowsDarkAndSunken) {
  initialise_solid_colours();
  UiObject* root = make_screen();
  UiObject* toggle = create_object(UI_BUTTON, root, "Toggle", TAG_POSITION, 100, 100, 199, 119,
                                   TAG_COLOUR, 0x30303030, 0);
  UiObject* clear = create_object(UI_BUTTON, root, "Clear", TAG_POSITION, 100, 150, 199, 169,
                                  TAG_CLEAR, 1, TAG_ON, 1, 0);
  struct Look {
    int32_t inside, top_left;
    // EXPECT_EQ compares whole Look values, so the struct needs an equality operator.
    bool operator==(const Look&) const = default;
  };
  const auto look = [] {
    return Look{ui_test::menu_pixel(150, 110), ui_test::menu_pixel(100, 100)};
  };
  const Look dark_sunken{247, 246}, own_raised{0x30, 251};
  ui_test::redraw_everything();
  EXPECT_EQ(look(), own_raised);
  // First a click switches the toggle on, then set_object_on switches it off and on again; both
  // ways must give the same picture.
  press(150, 110);
  release(150, 110);
  ui_test::redraw_everything();
  EXPECT_EQ(look(), dark_sunken);
  set_object_on(toggle, 0);
  ui_test::redraw_everything();
  EXPECT_EQ(look(), own_raised);
  set_object_on(toggle, 1);
  ui_test::redraw_everything();
  EXPECT_EQ(look(), dark_sunken);
  EXPECT_EQ(toggle->colour, 0x30303030u);
  // y 160 is inside the clear toggle and y 140 in the bare gap between the two buttons. Equal
  // pixels mean the toggle drew no fill although it is on.
  EXPECT_EQ(ui_test::menu_pixel(150, 160), ui_test::menu_pixel(150, 140)) << "left unfilled";
  EXPECT_EQ(get_object_on(clear), 1);
}

TEST(UiWidgetScreen, WindowsButtonsAndAMenuAsAPersonSeesThem) {
  UiObject* root = make_screen();
  UiObject* w = create_object(UI_BOX, root, "Window", TAG_POSITION, 40, 30, 419, 299,
                              TAG_CLOSE_BOX, TAG_RESIZE_BOX, 0);
  create_object(UI_BUTTON, w, "OK", TAG_POSITION, 20, 220, 119, 249, TAG_TEXT, "OK", TAG_FONT,
                &standard_5x9, TAG_COLOUR, 0x30303030, 0);
  create_object(UI_PUSH_BUTTON, w, "Up", TAG_POSITION, 140, 220, 259, 249, TAG_TEXT, "Scroll",
                TAG_FONT, &standard_5x9, TAG_UP_DOWN, 1, 0);
  create_object(UI_RADIO_BUTTON, w, "R1", TAG_POSITION, 20, 30, 139, 49, TAG_TEXT, "Cable",
                TAG_FONT, &standard_5x9, TAG_ON, 1, 0);
  create_object(UI_RADIO_BUTTON, w, "R2", TAG_POSITION, 20, 60, 139, 79, TAG_TEXT, "Modem",
                TAG_FONT, &standard_5x9, 0);
  // Lands on the window's bare area, clear of its four buttons, and is released at once.
  press(300, 150, 2);
  release(300, 150);
  UiObject* b = create_object(UI_BOX, root, "Menu Owner", TAG_POSITION, 450, 100, 629, 249,
                              TAG_DEFAULT_MENU, 1, TAG_CLOSE_BOX, 0);
  // Not released, so the menu is still open when the screen is drawn and dumped.
  press(540, 170, 2);
  ui_test::redraw_everything();
  ui_test::dump_menu_screen("", 640, 480);
  ASSERT_NE(open_menu(), nullptr);
  // 251 at the corner is the same raised edge the button tests expect.
  EXPECT_EQ(ui_test::menu_pixel(open_menu()->x1, open_menu()->y1), 251);
  (void)b;
}

}  // namespace
}  // namespace vrel
