// The object tree: stacking layers, the drawing list and hit order, tags in
// list order, moving, resizing and destruction.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "library/debug/debug_log.h"
#include "library/os/timer.h"
#include "library/system/threads.h"
#include "library/ui/tests/ui_test_support.h"

namespace vrel {
namespace {

using ui_test::make_root;
using ui_test::record_event;
using ui_test::seen;
using ui_test::seen_types;

// Builds small trees under a fresh root and checks how tags, stacking calls, moves and destruction
// change them. Sibling order is read from the child links, front object first, while the drawing
// list made by retree() runs from back to front. Callbacks append to the shared list of seen
// events, so tests that count events after setting up a tree clear it first. Misuse is checked by
// death tests, which expect exit code 255 and a message.
std::string sibling_order(const UiObject* parent) {
  std::string names;
  for (const UiObject* s = parent->first_child; s; s = s->next_sibling) {
    if (!names.empty()) names += ' ';
    names += s->name;
  }
  return names;
}

// Zero stands for no layer, as a zero tag would end the list anyway. A layer tag is followed by
// its value, 1, and then the terminator.
UiObject* child(UiObject* parent, const char* name, int32_t layer_tag = 0) {
  if (layer_tag) return create_object(UI_AREA, parent, name, layer_tag, 1, 0);
  return create_object(UI_AREA, parent, name, 0);
}

TEST(UiStacking, LayersKeepForegroundAboveNormalAboveBackground) {
  UiObject* root = make_root();
  UiObject* a = child(root, "A");
  UiObject* b = child(root, "B", TAG_BACKGROUND);
  EXPECT_EQ(sibling_order(root), "A B");
  object_top(b);
  EXPECT_EQ(sibling_order(root), "A B") << "a raised background object stays below normal ones";
  // Setting the tag restacks the object at once; no object_top() call is needed to bring B in
  // front of A.
  set_attr(b, TAG_FOREGROUND, 1, 0);
  EXPECT_EQ(sibling_order(root), "B A");
  object_back(b);
  EXPECT_EQ(sibling_order(root), "B A") << "a lowered foreground object stays above normal ones";

  UiObject* c = child(root, "C");
  UiObject* g = child(root, "G", TAG_BACKGROUND);
  // A new object goes to the front of its own layer only: C lands before A but behind the
  // foreground B, and G goes behind them all.
  EXPECT_EQ(sibling_order(root), "B C A G");
  object_back(c);
  EXPECT_EQ(sibling_order(root), "B A C G");
  object_top(c);
  EXPECT_EQ(sibling_order(root), "B C A G");
  set_attr(b, TAG_FOREGROUND, 0, 0);
  EXPECT_EQ(sibling_order(root), "C A B G") << "off the foreground: lowered among the normal ones";
  // Leaving the background works the other way round from leaving the foreground: G arrives at the
  // front of the normal objects, not at their back.
  set_attr(g, TAG_BACKGROUND, 0, 0);
  EXPECT_EQ(sibling_order(root), "G C A B");
  (void)a;
}

TEST(UiLayout, DrawingListIsBackToFrontDepthFirstAndHitsGoTheOtherWay) {
  UiObject* root = make_root();
  UiObject* w1 = create_object(UI_BOX, root, "W1", TAG_POSITION, 10, 10, 200, 200, 0);
  UiObject* c1 = create_object(UI_AREA, w1, "C1", TAG_POSITION, 10, 10, 100, 100, 0);
  UiObject* w2 = create_object(UI_BOX, root, "W2", TAG_POSITION, 80, 80, 300, 300, 0);
  UiObject* hidden = create_object(UI_AREA, w2, "Hidden", TAG_POSITION, 0, 0, 50, 50,
                                   TAG_DISPLAYABLE, 0, 0);
  // A child partly outside its parent is seen only inside it.
  UiObject* c2 = create_object(UI_AREA, w2, "C2", TAG_POSITION, 200, 200, 400, 400, 0);
  retree();
  std::vector<std::string> order;
  for (int32_t i = 0; i < object_count; ++i) order.push_back(object_redraws[i].object->name);
  EXPECT_EQ(order, (std::vector<std::string>{"Root", "W1", "C1", "W2", "C2"}));
  EXPECT_EQ(hidden->displayed, 0);
  // C2's position counts from W2's corner at 80, so it spans 280 to 480 on the display and is cut
  // at W2's edge, 300.
  EXPECT_EQ(c2->visible_x2, 300);
  EXPECT_EQ(c2->visible_y2, 300);
  // Six objects exist, but the count follows the drawing list, which leaves Hidden out.
  EXPECT_EQ(max_object_count, 5);

  EXPECT_EQ(get_object_at(100, 100), w2) << "the overlap belongs to the one drawn last";
  EXPECT_EQ(get_object_at(30, 30), c1);
  set_attr(c1, TAG_INTERACTION, 0, 0);
  EXPECT_EQ(get_object_at(30, 30), w1) << "a child without interaction lets the hit through";
  object_top(w1);
  // C1 spans 20 to 110 and covers this point too, but its interaction is off by now, so the hit
  // falls to W1.
  EXPECT_EQ(get_object_at(100, 100), w1);
  EXPECT_EQ(get_object_at(700, 10), nullptr);
}

TEST(UiLayout, ANewObjectWithoutTagsIsDisplayableButHitByNothing) {
  UiObject* root = make_root();
  UiObject* fresh = create_object(UI_AREA, root, "Fresh", 0);
  EXPECT_EQ(get_object_displayable(fresh), 1);
  EXPECT_EQ(fresh->x1, -1);
  EXPECT_EQ(fresh->y2, -1);
  EXPECT_EQ(fresh->flags, UI_CREATION_FLAGS);
  EXPECT_EQ(fresh->colour, UI_DEFAULT_COLOUR);
  EXPECT_EQ(get_object_at(0, 0), root);
  // The fresh object sits at (-1, -1), outside the root. What lies outside the parent cannot be
  // hit, so the object is out of reach until it is given a place.
  EXPECT_EQ(get_object_at(-1, -1), nullptr);
  UiObject* text = create_object(UI_TEXT, root, "A name longer than thirty-one characters", 0);
  EXPECT_EQ(text->text.text_colour, UI_DEFAULT_TEXT_COLOUR);
  EXPECT_EQ(std::string(text->name), "A name longer than thirty-one c");
}

TEST(UiTags, TagsActInListOrder) {
  UiObject* root = make_root();
  // A size is the distance between inclusive edges: 9 and 4 put the right edge at 20 + 9 = 29 and
  // the bottom at 30 + 4 = 34, which is 10 by 5 pixels.
  UiObject* a = create_object(UI_AREA, root, "A", TAG_MOVE, 20, 30, TAG_SIZE, 9, 4, 0);
  EXPECT_EQ((std::vector<int32_t>{a->x1, a->y1, a->x2, a->y2}), (std::vector<int32_t>{20, 30, 29, 34}));
  UiObject* b = create_object(UI_AREA, root, "B", TAG_SIZE, 9, 4, TAG_MOVE, 20, 30, 0);
  // Sized first from (-1, -1): the move then carries the size along.
  EXPECT_EQ((std::vector<int32_t>{b->x1, b->y1, b->x2, b->y2}), (std::vector<int32_t>{20, 30, 29, 34}));
  // The centre is given again because TAG_SIZE changes the size after the first one. Half of 3
  // rounds down to 1, so the left edge ends at 5 - 1 = 4 and the top at 2 - 1 = 1.
  UiObject* c = create_object(UI_AREA, a, "C", TAG_CENTRE, 5, 2, TAG_SIZE, 3, 3, TAG_CENTRE, 5, 2, 0);
  EXPECT_EQ(get_object_x(c), 4);
  EXPECT_EQ(get_object_y(c), 1);
  set_attr(c, TAG_POSITION, 100, 100, 120, 120, TAG_FIT_TO_PARENT, 0);
  EXPECT_EQ(get_object_left(c), 0) << "a child wider than its parent keeps its left edge inside";
  EXPECT_EQ(get_object_top(c), 0);
  // The parent's inner coordinates end at 9 and 4. The child from 7 to 11 is shifted left by 2 and
  // the one from 2 to 6 up by 2, with its size kept.
  set_attr(c, TAG_POSITION, 7, 2, 11, 6, TAG_FIT_TO_PARENT, 0);
  EXPECT_EQ(get_object_left(c), 5);
  EXPECT_EQ(get_object_right(c), 9);
  EXPECT_EQ(get_object_bottom(c), 4);
  // The client area lies one pixel inside the parent on each side: A spans 20 to 29 and 30 to 34,
  // so C gets 21 to 28 and 31 to 33.
  set_attr(c, TAG_CLIENT_AREA, 0);
  EXPECT_EQ((std::vector<int32_t>{c->x1, c->y1, c->x2, c->y2}), (std::vector<int32_t>{21, 31, 28, 33}));
}

TEST(UiTags, OnStateNotifiesOnlyWhenItChanges) {
  UiObject* root = make_root();
  UiObject* button = create_object(UI_AREA, root, "B", TAG_NOTIFY, record_event, 0);
  // A new object is already off, so this is no change and must stay silent.
  set_attr(button, TAG_ON, 0, 0);
  EXPECT_TRUE(seen_types("B").empty());
  // The second TAG_ON in the same list finds the state already set, so the pair yields a single
  // event.
  set_attr(button, TAG_ON, 1, TAG_ON, 1, 0);
  ASSERT_EQ(seen_types("B"), (std::vector<int32_t>{EVENT_STATE_CHANGED}));
  EXPECT_EQ(seen.back().z, 1);
  set_attr(button, TAG_NOTIFY_NOT, EVENT_STATE_CHANGED, TAG_ON, 0, 0);
  EXPECT_EQ(seen_types("B").size(), 1u) << "the mask keeps the callback out";
  // The masked call before this one still turned the button off, so TAG_ON 1 is a real change.
  // Only the filter holds its event back, and the count rises from 1 to 2 through the displayable
  // event alone.
  set_attr(button, TAG_NOTIFY_ONLY, EVENT_DISPLAYABLE_CHANGED, TAG_ON, 1, TAG_DISPLAYABLE, 0, 0);
  EXPECT_EQ(seen_types("B").back(), EVENT_DISPLAYABLE_CHANGED);
  EXPECT_EQ(seen_types("B").size(), 2u);
}

TEST(UiTags, NumberLimitsClampTheSharedInteger) {
  UiObject* root = make_root();
  int32_t value = 3;
  // The tag passes the integer's address, so the minimum acts on the caller's variable: 3 becomes
  // 10 without any input event or redraw.
  create_object(UI_NUMBER, root, "N", TAG_VALUE, &value, TAG_MAX_VALUE, 500, TAG_MIN_VALUE, 10, 0);
  EXPECT_EQ(value, 10);
  // The position is held to the range's maximum itself, 99, and not to the maximum less the
  // slider's size of 10.
  UiObject* bar = create_object(UI_VERTICAL_SCROLL_BAR, root, "V", TAG_RANGE, 0, 99, TAG_SLIDER, 150, 10, 0);
  EXPECT_EQ(get_object_slider_position(bar), 99);
  EXPECT_EQ(get_object_range_max(bar), 99);
}

TEST(UiTags, SelectingLine70GrowsTheBitmapAndLeavesTheLinesBeforeItClear) {
  UiObject* root = make_root();
  UiObject* text = create_object(UI_TEXT, root, "T", TAG_MULTIPLE_LINES, 1,
                                 TAG_TEXT_SET_LINE_SELECTED, 3, 1, TAG_TEXT_SET_LINE_SELECTED, 70, 1, 0);
  EXPECT_EQ(get_object_text_selected_line(text), 16);
  for (int32_t line = 64; line < 70; ++line) EXPECT_EQ(get_object_text_line_selected(text, line), 0);
  EXPECT_EQ(get_object_text_line_selected(text, 70), 1);
  EXPECT_EQ(get_object_text_line_selected(text, 3), 1);
  EXPECT_EQ(text->text.selection[0], 0x10);
  // Outside the bitmap, below it included, no line is selected.
  EXPECT_EQ(get_object_text_line_selected(text, 128), 0);
  // In C++ -1 / 8 is 0 while -8 / 8 is -1, so the two negative lines test different cases: a byte
  // index that looks valid, and one before the bitmap.
  EXPECT_EQ(get_object_text_line_selected(text, -1), 0);
  EXPECT_EQ(get_object_text_line_selected(text, -8), 0);
  set_attr(text, TAG_TEXT_SET_LINE_SELECTED, 70, 0, 0);
  EXPECT_EQ(get_object_text_line_selected(text, 70), 0);
}

// With multiple selection the field holds the bitmap's size: a selected-line
// tag must not make the bitmap look larger than it is.
TEST(UiTags, ASelectedLineTagLeavesAMultipleSelectionBitmapItsSize) {
  UiObject* root = make_root();
  UiObject* text = create_object(UI_TEXT, root, "T", TAG_MULTIPLE_LINES, 1,
                                 TAG_TEXT_SELECTED_LINE, 100, 0);
  EXPECT_EQ(get_object_text_selected_line(text), 8);
  EXPECT_EQ(get_object_text_line_selected(text, 700), 0);
  set_attr(text, TAG_TEXT_SET_LINE_SELECTED, 70, 1, 0);
  EXPECT_EQ(get_object_text_selected_line(text), 16);
  EXPECT_EQ(get_object_text_line_selected(text, 70), 1);
}

TEST(UiTagsDeathTest, TagsOutsideTheTableAndListsCutShortAreFatal) {
  UiObject* root = make_root();
  UiObject* a = create_object(UI_AREA, root, "A", 0);
  // Each statement of a death test ends in a process of its own, so the object stays usable for
  // the checks that follow.
  EXPECT_EXIT(set_attr(a, 61, 0), ::testing::ExitedWithCode(255), "Set Attr Invalid");
  EXPECT_EXIT(set_attr(a, 66, 0), ::testing::ExitedWithCode(255), "Set Attr Invalid");
  // TAG_POSITION takes four values, but the count of 3 ends the list after two. The reader must
  // stop there and not read on past the array.
  const UiTagWord cut_short[] = {TAG_POSITION, 1, 2};
  EXPECT_EXIT(set_attr_pargs(a, cut_short, 3), ::testing::ExitedWithCode(255), "Set Attr Invalid");
  EXPECT_EXIT(set_attr(a, TAG_TEXT_SET_LINE_SELECTED, 8192, 1, 0), ::testing::ExitedWithCode(255),
              "Set Object Text Set Line Selected \\([0-9a-f]{8}, 8192, 1\\)");
  EXPECT_EXIT(set_attr(a, TAG_TEXT_SET_LINE_SELECTED, -1, 1, 0), ::testing::ExitedWithCode(255),
              "Set Object Text Set Line Selected");
}

TEST(UiMoving, MovingAParentCarriesItsSubtreeAndNotifiesOnlyTheParent) {
  UiObject* root = make_root();
  UiObject* w = create_object(UI_BOX, root, "W", TAG_POSITION, 10, 10, 109, 109, TAG_NOTIFY, record_event, 0);
  UiObject* c = create_object(UI_AREA, w, "C", TAG_POSITION, 5, 5, 24, 24, TAG_NOTIFY, record_event, 0);
  UiObject* g = create_object(UI_AREA, c, "G", TAG_POSITION, 1, 1, 2, 2, TAG_NOTIFY, record_event, 0);
  // Drops whatever the creation tags reported, so that the size below counts the move alone.
  seen.clear();
  move_object(w, 50, 60);
  // Coordinates are stored relative to the display, so a move by 40 and 50 has to be added to the
  // whole subtree: C's left edge goes from 15 to 55 and G's right edge from 17 to 57.
  EXPECT_EQ(c->x1, 55);
  EXPECT_EQ(c->y1, 65);
  EXPECT_EQ(g->x2, 57);
  EXPECT_EQ(c->visible_x1, 55);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0], (ui_test::SeenEvent{"W", EVENT_MOVED, 0, 50, 60}));
  move_object(w, 50, 60);
  EXPECT_EQ(seen.size(), 1u) << "no move, no event";
}

TEST(UiMoving, ResizingKeepsTheResizeBoxInTheCorner) {
  UiObject* root = make_root();
  UiObject* w = create_object(UI_BOX, root, "W", TAG_POSITION, 10, 20, 109, 119, TAG_RESIZE_BOX,
                              TAG_CLOSE_BOX, TAG_NOTIFY, record_event, 0);
  UiObject* resize = w->first_child;
  ASSERT_NE(resize, nullptr);
  EXPECT_TRUE(w->flags & UI_HAS_RESIZE_BOX);
  // The order of the two gadgets among the children is not part of the promise, so either may come
  // first.
  UiObject* close = resize->kind == UI_RESIZE_BOX ? resize->next_sibling : resize;
  if (resize->kind != UI_RESIZE_BOX) resize = resize->next_sibling;
  ASSERT_EQ(resize->kind, UI_RESIZE_BOX);
  EXPECT_EQ(std::string(resize->name), "ResizeBox");
  // The window is 99 from edge to edge and the box 15, so the box starts at 99 - 15 = 84. After
  // the resize below the same sum gives 199 - 15 = 184 and 149 - 15 = 134.
  EXPECT_EQ(get_object_x(resize), 84);
  EXPECT_EQ(get_object_y(resize), 84);
  EXPECT_EQ(get_object_width(resize), 15);
  EXPECT_EQ(std::string(close->name), "CloseBox");
  EXPECT_EQ(get_object_x(close), 0);
  EXPECT_TRUE(close->flags & UI_FOREGROUND);
  seen.clear();
  resize_object(w, 199, 149);
  EXPECT_EQ(get_object_x(resize), 184);
  EXPECT_EQ(get_object_y(resize), 134);
  EXPECT_TRUE(w->flags & UI_RESIZED);
  ASSERT_EQ(seen_types("W"), (std::vector<int32_t>{EVENT_RESIZED}));
  EXPECT_EQ(seen.back().x, 199);
  EXPECT_EQ(seen.back().y, 149);
}

// Destroys itself on an action, from its own callback.
void destroy_on_action(UiObject* object, InputEvent* event) {
  record_event(object, event);
  // The destruction event comes back to this same callback, and the type test keeps it from asking
  // for destruction a second time.
  if (event->type == EVENT_ACTION) destroy_object_soon(object);
}

TEST(UiDestruction, ACallbackEndsItsOwnObjectAfterItReturns) {
  UiObject* root = make_root();
  UiObject* x = create_object(UI_BOX, root, "X", TAG_POSITION, 0, 0, 50, 50, TAG_NOTIFY, destroy_on_action, 0);
  UiObject* kid = create_object(UI_AREA, x, "Kid", TAG_NOTIFY, record_event, 0);
  // One global points at the object and the other at its child, so clearing both shows that the
  // whole subtree is let go, not just its top.
  mouse_object = x;
  keyboard_object = kid;
  seen.clear();
  InputEvent action{EVENT_ACTION, 1, 0, 0, 0};
  notify(x, &action);
  EXPECT_EQ(seen_types("X"), (std::vector<int32_t>{EVENT_ACTION, EVENT_BEING_DESTROYED}));
  EXPECT_EQ(seen_types("Kid"), (std::vector<int32_t>{EVENT_BEING_DESTROYED}));
  // Objects live in a fixed pool, so the slot can still be read after destruction; the magic
  // number tells whether it is in use.
  EXPECT_NE(x->magic, UI_OBJECT_MAGIC);
  EXPECT_NE(kid->magic, UI_OBJECT_MAGIC);
  EXPECT_EQ(mouse_object, nullptr);
  EXPECT_EQ(keyboard_object, nullptr);
  EXPECT_EQ(root->first_child, nullptr);
  // Nothing is redrawn in between, so the hit test must not rely on a drawing list that still
  // holds X.
  EXPECT_EQ(get_object_at(10, 10), root);
}

TEST(UiDestructionDeathTest, ADestroyedParentTakesNoNewChildren) {
  UiObject* root = make_root();
  UiObject* gone = create_object(UI_BOX, root, "Gone", 0);
  destroy_object(gone);
  // The old pointer still leads into the pool, so a null check would not catch it; creation has to
  // see that the slot no longer holds a live object.
  EXPECT_EXIT(create_object(UI_AREA, gone, "Orphan", 0), ::testing::ExitedWithCode(255),
              "Object's Child's Parent is not Object");
}

TEST(UiDestructionDeathTest, ThePoolHoldsItsSizeInObjects) {
  UiObject* root = make_root();
  // The root already takes a slot, so a full pool's worth of further objects is at least one too
  // many.
  EXPECT_EXIT(
      {
        for (int i = 0; i < UI_OBJECT_POOL_SIZE; ++i) create_object(UI_AREA, root, "Many", 0);
      },
      ::testing::ExitedWithCode(255), "Allocate Object - too many");
}

TEST(UiThreads, DestroyingAnObjectLetsGoOfItsThreadAndTag31LowersIt) {
  set_timer_virtual(true);
  create_system_thread();
  // The body never returns and gives way only through yield(), so the thread is still there when
  // its object is destroyed.
  const uint32_t id = create_thread("Screen Thread", [] {
    for (;;) yield();
  });
  int slot = 0;
  while (thread[slot].id != id) ++slot;
  UiObject* root = make_root();
  // Tags act in list order, so TAG_THREAD must come first: the priority tag after it works on the
  // thread attached by then.
  UiObject* w = create_object(UI_BOX, root, "W", TAG_THREAD, id, TAG_HIGH_PRIORITY, 0);
  EXPECT_EQ(thread[slot].priority, HIGH_THREAD_PRIORITY);
  set_attr(w, TAG_LOW_PRIORITY, 0);
  EXPECT_EQ(thread[slot].priority, LOW_THREAD_PRIORITY);
  InputEvent press{EVENT_MOUSE_BUTTON, 1, 0, 0, 0};
  notify(w, &press);
  EXPECT_EQ(thread[slot].priority, HIGH_THREAD_PRIORITY) << "a press boosts the thread to the top";
  InputEvent move{EVENT_POINTER_MOVE, 0, 0, 0, 0};
  notify(w, &move);
  EXPECT_EQ(thread[slot].priority, HIGHER_THREAD_PRIORITY);
  destroy_object(w);
  EXPECT_EQ(thread[slot].id, id) << "the thread runs on";
  // Gives the thread turns after its object has gone, to show that the scheduler no longer depends
  // on the object.
  for (int i = 0; i < 5; ++i) yield();
  EXPECT_EQ(root->first_child, nullptr);
}

}  // namespace
}  // namespace vrel
