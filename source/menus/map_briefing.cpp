/*
 * Turns a mission's briefing script into a list of steps and the subtitles text, and runs the map
 * screen's controls for reading them. do_briefing drives it: it empties the shared `briefing`, has
 * parse_briefing_text split the script into plain text and brace commands, and then arranges the
 * screen. Text and commands go to add_briefing_text and add_briefing_command, which append steps
 * in script order. check_briefing_script reads commands with the same helpers, so a script it
 * accepts cannot reach the fatal branch for unknown words. The controls are null until
 * create_briefing_objects has run, and parsing works without them.
 */
#include "source/menus/map_briefing.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>

#include "library/debug/debug_log.h"
#include "library/system/input.h"
#include "library/ui/ui_object.h"
#include "source/drone/waypoints.h"
#include "source/game_state.h"
#include "source/game_thread.h"
#include "source/menus/debrief.h"
#include "source/menus/flight_record.h"
#include "source/menus/game_flow.h"
#include "source/menus/map_screen.h"
#include "source/menus/map_task_box.h"
#include "source/menus/map_view.h"
#include "source/menus/menu_fonts.h"
#include "source/menus/mission_select.h"
#include "source/sound/music.h"
#include "source/zknet/links.h"

namespace vrel {

BriefingScript briefing;
BriefingControls briefing_controls;
UiObject* map_takeoff_button = nullptr;

namespace {

constexpr const char* BRIEFING_WHITESPACE = " \t\n\v\f\r";

// The test for '\0' is needed because strchr also finds the terminator of its string. Without it
// skip_space would take the end of the text for whitespace and run past it.
bool is_briefing_space(char c) { return c != '\0' && std::strchr(BRIEFING_WHITESPACE, c) != nullptr; }
const char* skip_space(const char* p) {
  while (is_briefing_space(*p)) ++p;
  return p;
}

// The words in the order they are tried, each compared with the start of
// the command: what follows a word is its operands, or ignored.
constexpr struct {
  // No word here is the start of another, so the order does not change a match at present. A new
  // word that begins with an existing one must stand before it, or the shorter word would match
  // first.
  const char* word;
  int32_t type;
} BRIEFING_WORDS[] = {
    {"TRACK", BRIEFING_TRACK}, {"SPEECH", BRIEFING_SPEECH}, {"SYNC", BRIEFING_SYNC},
    {"RESYNC", BRIEFING_RESYNC}, {"ZOOM", BRIEFING_ZOOM},   {"FIT", BRIEFING_FIT},
    {"FLY", BRIEFING_FLY},     {"ROTATE", BRIEFING_ROTATE}, {"KEY", BRIEFING_KEY},
    {"NO3D", BRIEFING_NO_3D},  {"PAY", BRIEFING_PAY},       {"NOPAY", BRIEFING_NO_PAY},
};

// The step type of a command, its operands after the word in `rest`; 0 for
// none of the words.
int32_t find_briefing_word(const char* command, const char** rest) {
  // Case is ignored, but leading whitespace is not skipped: "zoom" is found, " ZOOM" and an empty
  // command are not.
  for (const auto& w : BRIEFING_WORDS) {
    const std::size_t n = std::strlen(w.word);
    if (strncasecmp(command, w.word, n) == 0) {
      *rest = command + n;
      return w.type;
    }
  }
  return 0;
}

// The command that starts after a "{" at `p`: up to the next "}" or the
// end of the script, its first 99 characters kept. Returns where the text
// after it starts.
const char* take_briefing_command(const char* p, char (&command)[BRIEFING_COMMAND_SIZE]) {
  // The bound keeps one place for the terminator. Longer commands are still read to their brace,
  // so the tail that is dropped does not turn up as subtitle text.
  std::size_t n = 0;
  for (; *p && *p != '}'; ++p)
    if (n + 1 < sizeof command) command[n++] = *p;
  command[n] = '\0';
  // A script that ends inside a command returns its terminator, which stops the callers' loops.
  return *p == '}' ? p + 1 : p;
}

// One letter of a KEY group, after any whitespace: its place in `letters`
// counted from `first` becomes the operand, another letter leaves it.
// False at the end of the command.
bool take_key_letter(const char*& p, const char* letters, int32_t first, int32_t& operand) {
  p = skip_space(p);
  if (!*p) return false;
  // With "ASE" counted from 1, 'S' gives 1 + 1 = 2; with "-+" counted from 0, '+' gives 1. Unlike
  // the command words, these letters must be in upper case.
  if (const char* at = std::strchr(letters, *p)) operand = first + static_cast<int32_t>(at - letters);
  ++p;
  return true;
}

// Leading whitespace is skipped by strtol, and text without digits gives 0. The limits matter
// where long is wider than 32 bits: a larger number is held at the nearest int32_t value instead
// of being cut.
int32_t read_decimal(const char* p) {
  const long v = std::strtol(p, nullptr, 10);
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(v);
}

// Appends a step and returns it for its operands to be filled in, or null when the list is full,
// which callers must test. The slot is cleared first because clear_briefing_information leaves old
// entries in place.
BriefingEntry* new_step(int32_t type) {
  BriefingScript& b = briefing;
  if (b.number_briefing_commands >= MAX_BRIEFING_COMMANDS) return nullptr;
  BriefingEntry* e = &b.briefing_data[b.number_briefing_commands++];
  *e = BriefingEntry{};
  e->type = type;
  return e;
}

// Accepts null, so the screen can be arranged before its objects are built.
void show(UiObject* object, int32_t on) {
  if (object) set_object_displayable(object, on);
}

// What every arrangement of the screen for reading starts from: the
// planning boxes away, no mouse tool.
void put_planning_boxes_away() {
  const MapScreenObjects& m = map_objects;
  for (UiObject* box : {m.map_key, m.map_tool_box, map_3d_view.map_3d_view_box, task_box.map_task_box,
                        m.map_met_box, m.map_point_data_box})
    show(box, 0);
  set_map_tool_none();
}

// Who may do what on the map: the leader of a linked game takes off for
// both, the wingman only reads; only a single player plans.
void show_briefing_buttons() {
  const BriefingControls& c = briefing_controls;
  show(c.briefing_button, 1);
  const bool single = game_mode == GAME_MODE_SINGLE;
  show(map_takeoff_button, single || rank_mode == RANK_LEADER);
  show(map_objects.map_tool_box, single);
}

// Placement of the controls: the buttons in the column left of the
// subtitles box, above Takeoff.
constexpr int32_t BUTTON_HEIGHT = 15;
// The rows are 18 apart for buttons 15 high, which leaves a gap of 3.
constexpr int32_t TAKEOFF_Y = 464, BRIEFING_Y = 446, TRACK_Y = 428;
constexpr int32_t LEFT_COLUMN_WIDTH = 70;
constexpr int32_t SUBTITLE_BOX_X = 70, SUBTITLE_BOX_BOTTOM = 478, SUBTITLE_BOX_WIDTH = 500;
// Inside the box the text covers x 4 to 474 and the bar 482 to 494, both within its width of 500.
constexpr int32_t SUBTITLE_TEXT_WIDTH = 470, SUBTITLE_BAR_WIDTH = 12;
constexpr int32_t SUBTITLE_TEXT_X = 4, SUBTITLE_BAR_X = 482, SUBTITLE_LINES_Y = 18;

// The arguments after the name are tag and value pairs closed by the final 0. A button's height is
// fixed here, so callers give only its top edge.
UiObject* create_map_button(UiObject* parent, const char* name, int32_t x1, int32_t y1, int32_t x2,
                            const char* text, UiNotifyRoutine callback) {
  return create_object(UI_PUSH_BUTTON, parent, name, TAG_POSITION, x1, y1, x2, y1 + BUTTON_HEIGHT, TAG_FOREGROUND,
                       1, TAG_FONT, &menu_11x15, TAG_TEXT, text, TAG_NOTIFY_ONLY, EVENT_ACTION, TAG_NOTIFY,
                       callback, 0);
}

// Adapts the size toggle, which takes no arguments because do_briefing calls it too, to the form
// of a notify routine.
void notify_min_max(UiObject*, InputEvent* event) {
  if (event && event->type == EVENT_ACTION) notify_briefing_subtitle_min_max_button();
}

// The subtitles box at a height, its lines and scroll bar to fit.
void size_subtitle_box(int32_t height) {
  // The bottom edge stays at 478 and the top moves: height 50 puts the box at y 428, height 210 at
  // y 268. The 20 taken off the lines are the 18 above them for the title row and 2 below. The
  // objects are used without a null test, so the box must exist.
  const BriefingControls& c = briefing_controls;
  resize_object(c.subtitle_box, SUBTITLE_BOX_WIDTH, height);
  move_object(c.subtitle_box, SUBTITLE_BOX_X, SUBTITLE_BOX_BOTTOM - height);
  resize_object(c.subtitle_text, SUBTITLE_TEXT_WIDTH, height - 20);
  resize_object(c.subtitle_scroll_bar, SUBTITLE_BAR_WIDTH, height - 20);
  scroll_object(c.subtitle_text, c.subtitle_scroll_bar);
}

bool is_action(const InputEvent* event) { return event && event->type == EVENT_ACTION; }

}  // namespace

void create_briefing_objects(UiObject* parent) {
  BriefingControls& c = briefing_controls;
  // Four track buttons share the column: they start at x 0, 18, 36 and 54, and the last ends at
  // 69, in line with the wide buttons below.
  constexpr int32_t W = LEFT_COLUMN_WIDTH - 1, STEP = 18, SMALL = 15;
  c.start_button = create_map_button(parent, "Briefing Start", 0, TRACK_Y, SMALL, "<<", notify_briefing_start_button);
  c.back_button = create_map_button(parent, "Briefing Back", STEP, TRACK_Y, STEP + SMALL, "<",
                                    notify_briefing_back_button);
  c.forward_button = create_map_button(parent, "Briefing Forward", 2 * STEP, TRACK_Y, 2 * STEP + SMALL, ">",
                                       notify_briefing_forward_button);
  c.end_button = create_map_button(parent, "Briefing End", 3 * STEP, TRACK_Y, W, ">>", notify_briefing_end_button);
  c.briefing_button = create_map_button(parent, "Briefing", 0, BRIEFING_Y, W, "Briefing", notify_briefing_button);
  map_takeoff_button = create_map_button(parent, "Takeoff", 0, TAKEOFF_Y, W, "Takeoff", notify_takeoff_button);

  // The box starts hidden and tall; do_briefing or the Briefing button brings it up.
  c.subtitle_box = create_object(UI_BOX, parent, "Briefing Subtitles", TAG_MOVE, SUBTITLE_BOX_X,
                                 SUBTITLE_BOX_BOTTOM - SUBTITLE_BOX_TALL, TAG_SIZE, SUBTITLE_BOX_WIDTH,
                                 SUBTITLE_BOX_TALL, TAG_DISPLAYABLE, 0, 0);
  c.subtitle_title = create_object(UI_TEXT, c.subtitle_box, "Briefing Subtitle Title", TAG_MOVE, SUBTITLE_TEXT_X, 1,
                                   TAG_SIZE, SUBTITLE_TEXT_WIDTH - 40, 15, TAG_FONT, &menu_11x15, TAG_TEXT, "",
                                   TAG_INTERACTION, 0, 0);
  c.subtitle_min_max_button = create_object(
      UI_PUSH_BUTTON, c.subtitle_box, "Briefing Subtitle Size", TAG_MOVE, SUBTITLE_BAR_X - 20, 1, TAG_SIZE, 32, 15,
      TAG_FONT, &menu_11x15, TAG_TEXT, "Size", TAG_NOTIFY_ONLY, EVENT_ACTION, TAG_NOTIFY, notify_min_max, 0);
  c.subtitle_text = create_object(UI_TEXT, c.subtitle_box, "Briefing Subtitle Text", TAG_MOVE, SUBTITLE_TEXT_X,
                                  SUBTITLE_LINES_Y, TAG_SIZE, SUBTITLE_TEXT_WIDTH, SUBTITLE_BOX_TALL - 20, TAG_FONT,
                                  &menu_11x15, TAG_TEXT, "", TAG_TEXT_JUSTIFY, 1, TAG_TEXT_SELECTED_LINE, 0,
                                  TAG_INTERACTION, 0, 0);
  c.subtitle_scroll_bar = create_object(
      UI_VERTICAL_SCROLL_BAR, c.subtitle_box, "Briefing Subtitle Scrollbar", TAG_MOVE, SUBTITLE_BAR_X,
      SUBTITLE_LINES_Y, TAG_SIZE, SUBTITLE_BAR_WIDTH, SUBTITLE_BOX_TALL - 20, TAG_NOTIFY_ONLY, EVENT_ACTION,
      TAG_NOTIFY_ALSO, EVENT_SLIDER_DRAGGED, TAG_NOTIFY, notify_briefing_subtitle_scrollbar, 0);
}

void set_briefing_subtitles(const char* title, const char* text) {
  const BriefingControls& c = briefing_controls;
  // The text object stands for the whole set here, since create_briefing_objects makes the title
  // and the scroll bar along with it.
  if (!c.subtitle_text) return;
  set_object_text(c.subtitle_title, title ? title : "");
  set_object_text(c.subtitle_text, text ? text : "");
  // Kept equal to the length of the text on show, because add_briefing_text takes the offset of
  // its next step from it.
  briefing.subtitles_length = text ? static_cast<int32_t>(std::strlen(text)) : 0;
  set_attr(c.subtitle_text, TAG_TEXT_START_LINE, 0, TAG_SCROLL, c.subtitle_scroll_bar, 0);
}

// Resetting the counts is enough to drop the steps; new_step clears each entry when it is used
// again.
void clear_briefing_information() {
  briefing.number_briefing_commands = 0;
  briefing.number_of_tracks = 0;
  briefing.subtitles_length = 0;
  if (briefing_controls.subtitle_text) set_object_text(briefing_controls.subtitle_text, "");
}

void add_briefing_text(const char* text) {
  const char* start = skip_space(text);
  std::size_t length = std::strlen(start);
  while (length > 0 && is_briefing_space(start[length - 1])) --length;
  // Whitespace between two commands makes neither a step nor an empty line.
  if (length == 0) return;
  if (BriefingEntry* e = new_step(BRIEFING_TEXT)) {
    // The offset is taken before the line is added, and the length leaves out its newline. "Go" at
    // the start is recorded as 0 and 2, and the next text begins at 3.
    e->operand[0] = briefing.subtitles_length;
    e->operand[1] = static_cast<int32_t>(length);
  }
  const std::string line = std::string(start, length) + "\n";
  // Counted even when no step could be recorded, so the offsets stay true to the text that is
  // shown.
  briefing.subtitles_length += static_cast<int32_t>(line.size());
  if (briefing_controls.subtitle_text) add_object_text(briefing_controls.subtitle_text, line.c_str());
}

void add_briefing_command(const char* command) {
  const char* rest = nullptr;
  const int32_t type = find_briefing_word(command, &rest);
  switch (type) {
    case BRIEFING_TRACK: {
      // Counted before the step is asked for, so with a full list the count can exceed the TRACK
      // steps recorded.
      ++briefing.number_of_tracks;
      if (BriefingEntry* e = new_step(type)) {
        std::snprintf(e->title, sizeof e->title, "%s", skip_space(rest));
      }
      return;
    }
    case BRIEFING_SPEECH:
    case BRIEFING_SYNC:
      if (BriefingEntry* e = new_step(type)) e->operand[0] = read_decimal(rest);
      return;
    case BRIEFING_FLY: {
      // The two letters must stand together, as in "FLY AB": only the whitespace before the first
      // is skipped. An unknown waypoint is logged and the step dropped, without stopping the
      // parse.
      const char* letters = skip_space(rest);
      const Waypoint* from = get_waypoint_with_letter(static_cast<uint8_t>(letters[0]));
      if (!from) {
        debug_log("Unknown FLY Start Waypoint %c", letters[0]);
        return;
      }
      const Waypoint* to = get_waypoint_with_letter(static_cast<uint8_t>(letters[1]));
      if (!to) {
        debug_log("Unknown FLY End Waypoint %c", letters[1]);
        return;
      }
      if (BriefingEntry* e = new_step(type)) {
        // The positions are copied now, so moving a waypoint later does not change the step.
        e->operand[0] = from->x, e->operand[1] = from->y;
        e->operand[2] = to->x, e->operand[3] = to->y;
      }
      return;
    }
    case BRIEFING_ROTATE: {
      const char* letter = skip_space(rest);
      const Waypoint* at = get_waypoint_with_letter(static_cast<uint8_t>(*letter));
      if (!at) {
        debug_log("Unknown ROTATE Waypoint %c", *letter);
        return;
      }
      if (BriefingEntry* e = new_step(type)) e->operand[0] = at->x, e->operand[1] = at->y;
      return;
    }
    case BRIEFING_KEY: {
      int32_t side = 0, kind = 0, on = 0;
      const char* p = rest;
      // Reads letters in threes until the command ends; "KEY E S +" gives 2, 2, 1. The && stops at
      // the first missing letter, and operands not reached keep their value, 0 at the start. All
      // groups of one command write the same three operands and make one step.
      while (take_key_letter(p, "AE", 1, side) && take_key_letter(p, "ASE", 1, kind) &&
             take_key_letter(p, "-+", 0, on)) {
      }
      if (BriefingEntry* e = new_step(type)) e->operand[0] = side, e->operand[1] = kind, e->operand[2] = on;
      return;
    }
    case BRIEFING_RESYNC:
    case BRIEFING_ZOOM:
    case BRIEFING_FIT:
    case BRIEFING_NO_3D:
    case BRIEFING_PAY:
    case BRIEFING_NO_PAY:
      // These words carry no operands, so the new entry needs nothing more and a full list can be
      // ignored.
      new_step(type);
      return;
    default:
      VREL_FATAL("Add Unknown Briefing Command %s", command);
  }
}

// Collects plain characters until a "{" and hands them on before the command, which keeps the
// steps in script order. "Go{ZOOM} home" gives text at 0, ZOOM and text at 3, with the subtitles
// "Go" and "home" on separate lines. A "}" outside a command is ordinary text.
void parse_briefing_text(const char* script) {
  std::string text;
  const char* p = script;
  while (*p) {
    if (*p != '{') {
      text += *p++;
      continue;
    }
    add_briefing_text(text.c_str());
    text.clear();
    char command[BRIEFING_COMMAND_SIZE];
    p = take_briefing_command(p + 1, command);
    add_briefing_command(command);
  }
  // Text after the last command has no "{" to hand it on.
  add_briefing_text(text.c_str());
}

bool check_briefing_script(const char* script, char (&command)[BRIEFING_COMMAND_SIZE]) {
  // No script counts as valid, and `command` is then left unwritten.
  if (!script) return true;
  for (const char* p = std::strchr(script, '{'); p; p = std::strchr(p, '{')) {
    p = take_briefing_command(p + 1, command);
    const char* rest = nullptr;
    // Only the word is judged. A FLY or ROTATE with an unknown waypoint passes here and is logged
    // when the script is parsed.
    if (!find_briefing_word(command, &rest)) return false;
  }
  return true;
}

void do_briefing(const char* script) {
  BriefingControls& c = briefing_controls;
  // The label is more than text: notify_briefing_button plays its speech only while the button
  // reads "Briefing".
  if (c.briefing_button) set_object_text(c.briefing_button, "Briefing");
  put_planning_boxes_away();
  show(debrief_view.log_box, 0);
  show(debrief_view.retry_button, 0);
  clear_debrief_record();
  UiObject* const track_buttons[] = {c.start_button, c.back_button, c.forward_button, c.end_button};
  if (script) {
    // Must come before parsing, which appends to whatever steps and subtitles are there.
    clear_briefing_information();
    parse_briefing_text(script);
    show(c.subtitle_box, 1);
    for (UiObject* b : track_buttons) show(b, 1);
    if (c.subtitle_text) set_attr(c.subtitle_text, TAG_TEXT_START_LINE, 0, TAG_SCROLL, c.subtitle_scroll_bar, 0);
  } else {
    for (UiObject* b : track_buttons) show(b, 0);
    show(c.subtitle_box, 0);
    if (c.subtitle_box) {
      // Leaves the hidden box tall whatever it was: a short one grows with the first toggle, a
      // tall one shrinks and is toggled back.
      notify_briefing_subtitle_min_max_button();
      if (get_object_height(c.subtitle_box) == SUBTITLE_BOX_SHORT) notify_briefing_subtitle_min_max_button();
    }
  }
  // Has to follow put_planning_boxes_away, which hides the tool box that a single player gets back
  // here.
  show_briefing_buttons();
}

void notify_briefing_button(UiObject* button, InputEvent* event) {
  if (!is_action(event)) return;
  UiObject* box = briefing_controls.subtitle_box;
  // The button works as a toggle. Closing the box ends here, so speech belongs to opening it only.
  if (box && get_object_displayable(box)) {
    show(box, 0);
    return;
  }
  const char* label = button ? get_object_text(button) : nullptr;
  // Speech is held back while another non-repeating sample plays, so the two do not overlap.
  if (label && std::strcmp(label, "Briefing") == 0 && !playing_non_repeating_sample()) {
    switch (get_game_flow()) {
      case GAME_FLOW_TRAINING: play_speech(SPEECH_TRAINING_MISSION); break;
      case GAME_FLOW_SINGLE_MISSIONS: play_speech(SPEECH_SINGLE_MISSION); break;
      case GAME_FLOW_CAMPAIGN: play_speech(SPEECH_CAMPAIGN_MISSION); break;
      default: break;
    }
  }
  show(box, 1);
}

void notify_takeoff_button(UiObject*, InputEvent* event) {
  if (!is_action(event)) return;
  general_send_menu_selection(MENU_SELECTION_TAKE_OFF, event);
  // The selection is sent whatever the state, but the flight starts only when no game thread is
  // active and the mode lies in the known range.
  if (!game_thread_active && game_mode >= GAME_MODE_SINGLE && game_mode <= LAST_GAME_MODE) take_off_from_mission();
}

void notify_briefing_start_button(UiObject*, InputEvent* event) {
  if (!is_action(event)) return;
  put_planning_boxes_away();
  show(briefing_controls.subtitle_box, 1);
}

void notify_briefing_back_button(UiObject* button, InputEvent* event) { notify_briefing_start_button(button, event); }
void notify_briefing_forward_button(UiObject* button, InputEvent* event) {
  notify_briefing_start_button(button, event);
}

// Closes the subtitles but does not bring the planning boxes back.
void notify_briefing_end_button(UiObject*, InputEvent* event) {
  if (!is_action(event)) return;
  put_planning_boxes_away();
  show(briefing_controls.subtitle_box, 0);
}

void notify_briefing_subtitle_scrollbar(UiObject* bar, InputEvent* event) {
  if (!event || !briefing_controls.subtitle_text) return;
  // Drags are taken as well as finished actions, so the text follows the slider while it moves.
  // The event's x is the number of the first line to show.
  if (event->type != EVENT_ACTION && event->type != EVENT_SLIDER_DRAGGED) return;
  set_attr(briefing_controls.subtitle_text, TAG_TEXT_START_LINE, event->x, TAG_SCROLL, bar, 0);
}

void notify_briefing_subtitle_min_max_button() {
  UiObject* box = briefing_controls.subtitle_box;
  if (!box) return;
  // Any height above 50 counts as tall and goes to 50; anything else goes to 210.
  size_subtitle_box(get_object_height(box) > SUBTITLE_BOX_SHORT ? SUBTITLE_BOX_SHORT : SUBTITLE_BOX_TALL);
}

}  // namespace vrel
