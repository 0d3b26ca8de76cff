/*
 * Shows the manual as one picture file per numbered page, where the number divided by 100 is the
 * chapter. scan_help_pages fills a table of the pages on disk, the move and contents lookups
 * search that table for a target, and set_help_page makes the target current and displays it.
 * Showing or hiding the screen switches the display mode as well, through notify_help_screen. All
 * of this shares help_state, which initialise_help_screen sets up before the buttons can be used.
 */
#include "source/menus/manual_screen.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "library/debug/debug_log.h"
#include "library/graphics/display.h"
#include "library/graphics/mouse.h"
#include "library/system/files.h"
#include "library/system/keys.h"
#include "library/ui/ui_object.h"
#include "library/ui/ui_repaint.h"
#include "source/menus/menu_fonts.h"
#include "source/menus/menu_screens.h"

namespace vrel {

HelpState help_state{};

namespace {

// x, width, y, height and the page within its chapter of each contents line.
struct ContentsLine {
  // `item` is the last two digits of a page number; get_help_contents_page finds the chapter.
  int16_t x, width, y, height, item;
};
// The first 24 rows form the left column at x 78, the next 20 the right one at x 328. The last
// five are left out and so are zero.
constexpr ContentsLine CONTENTS_BUTTONS[HELP_CONTENTS_LINES] = {
    {78, 245, 31, 13, 3},   {78, 245, 52, 15, 5},   {78, 245, 74, 13, 7},   {78, 245, 95, 16, 7},
    {78, 245, 112, 16, 8},  {78, 245, 129, 16, 10}, {78, 245, 146, 16, 13}, {78, 245, 163, 16, 15},
    {78, 245, 180, 16, 16}, {78, 245, 197, 16, 16}, {78, 245, 231, 13, 19}, {78, 245, 252, 16, 19},
    {78, 245, 269, 16, 21}, {78, 245, 286, 16, 24}, {78, 245, 303, 16, 28}, {78, 245, 336, 16, 29},
    {78, 245, 357, 16, 29}, {78, 245, 374, 16, 39}, {78, 245, 410, 13, 45}, {78, 245, 430, 16, 45},
    {78, 245, 447, 16, 45}, {78, 245, 464, 16, 46}, {78, 245, 481, 16, 47}, {78, 245, 498, 32, 47},
    {328, 245, 31, 13, 49}, {328, 245, 52, 16, 49}, {328, 245, 69, 16, 52}, {328, 245, 86, 16, 54},
    {328, 245, 103, 16, 59}, {328, 245, 138, 13, 63}, {328, 245, 159, 16, 64}, {328, 245, 176, 16, 70},
    {328, 245, 193, 16, 73}, {328, 245, 210, 16, 76}, {328, 245, 245, 13, 77}, {328, 245, 263, 16, 77},
    {328, 245, 280, 16, 78}, {328, 245, 298, 16, 84}, {328, 245, 315, 16, 85}, {328, 245, 351, 13, 87},
    {328, 245, 372, 14, 91}, {328, 245, 393, 14, 94}, {328, 245, 414, 14, 95}, {328, 245, 435, 14, 99},
};

// Pads the number to four digits: page 102 is "manual\page0102.lbm".
void page_file_name(char* buffer, std::size_t size, int32_t page) {
  std::snprintf(buffer, size, "manual\\page%04d.lbm", page);
}

// The range is tested before the table is read, so any number may be asked about.
bool page_exists(int32_t page) {
  return page >= 0 && page < HELP_PAGES && help_state.help_page_exists[page] != 0;
}

// The lowest existing page from `first` up to, not including, 9999.
int32_t first_page_from(int32_t first) {
  // The search doesn't stop at the end of a chapter, which is how empty chapters get skipped.
  for (int32_t p = first < 0 ? 0 : first; p < HELP_PAGES - 1; ++p)
    if (page_exists(p)) return p;
  return -1;
}

bool help_screen_shown() { return help_screen && get_object_displayable(help_screen); }

void go_to_page_if_shown(int32_t page) {
  if (help_screen_shown()) set_help_page(page);
}

// Switches the mode, then fits the root object and the mouse area to it, with the mouse off
// throughout. The corners are inclusive, so 800 by 600 ends at 799, 599. If the mode can't be set,
// the display goes to text mode before the fatal error is raised.
void change_display_mode(int32_t mode, int32_t width, int32_t height, const char* failure) {
  mouse_off();
  if (!initialise_graphics_library(0, mode)) {
    set_bios_video_mode(3);
    VREL_FATAL(failure);
    return;
  }
  resize_object(root, width - 1, height - 1);
  set_mouse_area(0, 0, width - 1, height - 1);
  mouse_on();
}

// F1 over the menus; a flight's own keys hide it.
int open_manual_key(KeyCode, KeyBinding*) {
  // Does nothing while the manual is already up, so repeated presses don't stack it twice, nor
  // while the screen stack is empty.
  if (help_screen && !help_screen_shown() && screen_stack_pointer > 0) push_screen(help_screen);
  return 1;
}

}  // namespace

void scan_help_pages() {
  // Cleared first, so that a new scan also forgets pages whose files are gone.
  for (uint8_t& e : help_state.help_page_exists) e = 0;
  DirectoryEntry* list = get_directory_list("manual", "page*.lbm");
  for (const DirectoryEntry* e = list; e; e = get_next_file(e)) {
    // Skips the four letters of "page", which the search pattern guarantees.
    const char* digits = get_file_name(e) + 4;
    // strtol would also accept a sign or leading blanks, so a name such as "page-5.lbm" is turned
    // away here.
    if (!std::isdigit(static_cast<unsigned char>(*digits))) continue;
    const long page = std::strtol(digits, nullptr, 10);
    if (page >= 0 && page < HELP_PAGES) help_state.help_page_exists[page] = 1;
  }
  destroy_directory_list(list);
}

void set_help_page(int32_t page) {
  page = page < 0 ? 0 : page > HELP_PAGES - 1 ? HELP_PAGES - 1 : page;
  // Stored before the picture is looked for, so later moves start from this number even when the
  // file is missing. In that case the old picture and contents lines stay as they are.
  help_state.current_help_page = page;
  char name[32];
  page_file_name(name, sizeof name, page);
  if (!help_state.help_picture || !file_exists(name)) return;
  set_attr(help_state.help_picture, TAG_PICTURE_FILE, name, 0);
  repaint_object(help_state.help_picture, 1);
  // The lines are clickable areas over the contents picture, so they must be off on every other
  // page.
  for (UiObject* line : help_state.contents_lines)
    if (line) set_object_displayable(line, page == HELP_CONTENTS_PAGE ? 1 : 0);
}

// Only looks the page up; notify_help_move does the showing.
int32_t get_help_move_page(int32_t page, int32_t move) {
  const int32_t chapter = page / 100;
  switch (move) {
    case HELP_BACK_PAGE:
      for (int32_t p = page - 1; p >= 0; --p)
        if (page_exists(p)) return p;
      return -1;
    case HELP_FORWARD_PAGE:
      return first_page_from(page + 1);
    case HELP_BACK_CHAPTER: {
      // Within a chapter the first step goes to its start, and the next one to the chapter before.
      // With pages 200, 300 and 305 present, 305 leads to 300 and 300 leads to 200. In chapter 0
      // the search starts again from page 0.
      const int32_t first = first_page_from(chapter * 100);
      if (first >= 0 && first < page) return first;
      return first_page_from(chapter == 0 ? 0 : (chapter - 1) * 100);
    }
    case HELP_FORWARD_CHAPTER:
      // From 305 the search starts at 400 and runs on through chapters without pages.
      return first_page_from((chapter + 1) * 100);
    default:
      return -1;
  }
}

// Tries the chapters in rising order, so item 49 gives page 49 if it exists, otherwise 149, and so
// on.
int32_t get_help_contents_page(int32_t item) {
  for (int32_t p = 0; p < HELP_PAGES - 1; ++p)
    if (p % 100 == item && page_exists(p)) return p;
  return -1;
}

void notify_help_move(UiObject* button, InputEvent* event) {
  if (!event || event->type != EVENT_ACTION) return;
  int32_t move = -1;
  // A button's place in move_buttons is its HelpMove value, so all four buttons can share this
  // handler. Any other button is a fatal error.
  for (int32_t m = 0; m < 4; ++m)
    if (button && button == help_state.move_buttons[m]) move = m;
  if (move < 0) {
    VREL_FATAL("Cannot Help Move");
    return;
  }
  const int32_t page = get_help_move_page(help_state.current_help_page, move);
  // With nowhere to go the current page simply stays.
  if (page >= 0) set_help_page(page);
}

void notify_help_contents(UiObject*, InputEvent* event) {
  if (event && event->type == EVENT_ACTION) go_to_page_if_shown(HELP_CONTENTS_PAGE);
}

void notify_help_index(UiObject*, InputEvent* event) {
  if (event && event->type == EVENT_ACTION) go_to_page_if_shown(HELP_INDEX_PAGE);
}

void notify_control_summary(UiObject*, InputEvent* event) {
  if (event && event->type == EVENT_ACTION) go_to_page_if_shown(HELP_CONTROL_SUMMARY_PAGE);
}

void notify_interactive_contents_page_selection(UiObject* line, InputEvent* event) {
  if (!event || event->type != EVENT_ACTION || !line) return;
  const int32_t page = get_help_contents_page(static_cast<int32_t>(get_object_item(line)));
  if (page >= 0) set_help_page(page);
}

// The routine stays in force for every later exit until another call replaces it.
void call_function_on_help_screen_exit(void (*routine)()) { help_state.exit_routine = routine; }

void notify_help_exit_button(UiObject*, InputEvent* event) {
  if (!event || event->type != EVENT_ACTION) return;
  if (help_state.exit_routine) {
    // The screen isn't popped in this case, so leaving it is up to the routine.
    help_state.exit_routine();
  } else {
    pop_screen();
  }
}

void notify_help_screen(UiObject*, InputEvent* event) {
  if (!event || event->type != EVENT_DISPLAYABLE_CHANGED) return;
  if (event->z) {
    // The layout needs this size: the page picture is 600 pixels wide and the button stripe takes
    // the other 200.
    change_display_mode(VIDEO_MODE_800_600, 800, 600,
                        "Graphics mode (800x600) for HELP SCREENS not available\n");
  } else if (video_screen_width != 640) {
    // Skipped when the display is already 640 wide, which saves a needless mode change.
    change_display_mode(VIDEO_MODE_640_480, 640, 480,
                        "Graphics mode (640x480) from HELP SCREENS not available\n");
  }
}

void initialise_help_screen() {
  scan_help_pages();
  help_screen = create_object(UI_AREA, root, "Help Screen", TAG_POSITION, 0, 0, 799, 599,
                              TAG_DISPLAYABLE, 0, TAG_NOTIFY_ONLY, EVENT_DISPLAYABLE_CHANGED,
                              TAG_NOTIFY, notify_help_screen, 0);
  help_state.help_picture =
      create_object(UI_PICTURE, help_screen, "Help Picture", TAG_POSITION, 0, 0, 599, 599,
                    TAG_FOREGROUND, 1, TAG_INTERACTION, 0, TAG_PART_PALETTE, 6, 0);
  UiObject* stripe = create_object(UI_PICTURE, help_screen, "Help Picture", TAG_POSITION, 600, 0,
                                   799, 599, TAG_BACKGROUND, 1, TAG_PART_PALETTE, 7,
                                   TAG_PICTURE_FILE, "menuscrn\\istripe.lbm", 0);
  // The first four must stay in HelpMove order, because the loop below stores them in move_buttons
  // by index.
  const PictureButton buttons[] = {
      {"Back Page Button", 31, 382, 61, 412, "menuscrn\\backpage.bbm", notify_help_move},
      {"Forward Page Button", 68, 382, 98, 412, "menuscrn\\forpage.bbm", notify_help_move},
      {"Back Chapter Button", 104, 382, 134, 412, "menuscrn\\backchap.bbm", notify_help_move},
      {"Forward Chapter Button", 142, 382, 172, 412, "menuscrn\\forchap.bbm", notify_help_move},
      {"Contents Button", 35, 422, 166, 437, "menuscrn\\icontent.bbm", notify_help_contents},
      {"Index Button", 35, 442, 166, 457, "menuscrn\\iindex.bbm", notify_help_index},
      {"Summary Button", 35, 462, 166, 477, "menuscrn\\icontrol.bbm", notify_control_summary},
  };
  for (int32_t i = 0; i < 7; ++i) {
    UiObject* o = create_picture_button(stripe, buttons[i]);
    set_attr(o, TAG_BACKGROUND, 1, 0);
    if (i < 4) help_state.move_buttons[i] = o;
  }
  create_object(UI_PUSH_BUTTON, help_screen, "Exit Help", TAG_MOVE, 739, 579, TAG_SIZE, 59, 19,
                TAG_DEFAULT_MENU, 0, TAG_FONT, &menu_11x15, TAG_TEXT, "Exit", TAG_NOTIFY_ONLY,
                EVENT_ACTION, TAG_NOTIFY, notify_help_exit_button, 0);
  for (int32_t i = 0; i < HELP_CONTENTS_LINES; ++i) {
    const ContentsLine& c = CONTENTS_BUTTONS[i];
    // The unused rows are all zero and get no line.
    if (c.width == 0) continue;
    // Width and height become inclusive corners: the first row, x 78 and width 245, ends at x 322.
    // The lines start hidden and are switched by set_help_page.
    help_state.contents_lines[i] = create_object(
        UI_BUTTON, help_screen, "contents page line", TAG_POSITION, c.x, c.y, c.x + c.width - 1,
        c.y + c.height - 1, TAG_CLEAR, 1, TAG_ITEM, static_cast<intptr_t>(c.item), TAG_DISPLAYABLE, 0,
        TAG_NOTIFY_ONLY, EVENT_ACTION, TAG_NOTIFY, notify_interactive_contents_page_selection, 0);
  }
  // Has to follow the creation of the picture and the lines, since it sets the one and shows the
  // others.
  set_help_page(HELP_CONTENTS_PAGE);
  register_key(KEY_F1, open_manual_key);
}

}  // namespace vrel
