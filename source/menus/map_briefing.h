// The briefing on the planning map: the mission's briefing script (plain
// text with commands in braces) parsed into steps and the subtitles box's
// text, the briefing and take-off buttons, the four track buttons and the
// subtitles box's own scroll bar and size toggle.
#pragma once
#include <cstdint>

namespace vrel {

struct UiObject;
struct InputEvent;

enum BriefingStepType : int32_t {
  BRIEFING_TEXT = 1,    // operands: offset in the subtitles text, length
  BRIEFING_TRACK = 2,   // the title in `title`
  BRIEFING_SPEECH = 3,  // operand: the number
  BRIEFING_SYNC = 4,    // operand: the number
  BRIEFING_RESYNC = 5,
  BRIEFING_ZOOM = 6,
  BRIEFING_FIT = 7,
  BRIEFING_FLY = 8,     // operands: start x, start y, end x, end y
  BRIEFING_ROTATE = 9,  // operands: the waypoint's x, y
  BRIEFING_KEY = 10,    // operands: side 1 allied or 2 enemy, kind 1 AAA, 2 SAM or 3 EWR, on 1 or 0
  BRIEFING_NO_3D = 11,
  BRIEFING_PAY = 12,
  BRIEFING_NO_PAY = 13,
};

inline constexpr int32_t MAX_BRIEFING_COMMANDS = 128;
// A command's characters between its braces, and its terminator: what
// follows the 99th character up to the closing brace is dropped.
inline constexpr int32_t BRIEFING_COMMAND_SIZE = 100;

struct BriefingEntry {
  int32_t type;  // BriefingStepType
  int32_t operand[4];
  char title[BRIEFING_COMMAND_SIZE];  // a track's, empty for none
};

// The current briefing, replaced by the next do_briefing with a script.
// Past MAX_BRIEFING_COMMANDS steps nothing more is recorded, but every text
// part still reaches the subtitles.
struct BriefingScript {
  BriefingEntry briefing_data[MAX_BRIEFING_COMMANDS];
  int32_t number_briefing_commands;
  int32_t number_of_tracks;
  int32_t subtitles_length;  // characters of the subtitles text
};
extern BriefingScript briefing;

// The briefing's objects on the map screen.
struct BriefingControls {
  UiObject* briefing_button;
  UiObject* start_button;    // "<<"
  UiObject* back_button;     // "<"
  UiObject* forward_button;  // ">"
  UiObject* end_button;      // ">>"
  UiObject* subtitle_box;
  UiObject* subtitle_title;
  UiObject* subtitle_text;
  UiObject* subtitle_scroll_bar;
  UiObject* subtitle_min_max_button;
};
extern BriefingControls briefing_controls;
extern UiObject* map_takeoff_button;

inline constexpr int32_t SUBTITLE_BOX_SHORT = 50;
inline constexpr int32_t SUBTITLE_BOX_TALL = 210;

// The buttons and the subtitles box, built into the map screen.
void create_briefing_objects(UiObject* parent);

// The subtitles box's title, and its text from its first line.
void set_briefing_subtitles(const char* title, const char* text);
// With a script: its steps and subtitles, and the screen arranged for the
// briefing; with none (null): free planning.
void do_briefing(const char* script);
void clear_briefing_information();
void parse_briefing_text(const char* script);
void add_briefing_text(const char* text);
// Fatal for a command of none of the briefing's words.
void add_briefing_command(const char* command);
// Whether every command of the script is one of the briefing's; when not,
// the first that is not, cut as the parser cuts it, into `command`.
bool check_briefing_script(const char* script, char (&command)[BRIEFING_COMMAND_SIZE]);

void notify_briefing_button(UiObject* button, InputEvent* event);
// "Takeoff": mirrored to a linked partner, then the flight of the mission on
// the map unless one is running already.
void notify_takeoff_button(UiObject* button, InputEvent* event);
void notify_briefing_start_button(UiObject* button, InputEvent* event);
void notify_briefing_back_button(UiObject* button, InputEvent* event);
void notify_briefing_forward_button(UiObject* button, InputEvent* event);
void notify_briefing_end_button(UiObject* button, InputEvent* event);
void notify_briefing_subtitle_scrollbar(UiObject* scroll_bar, InputEvent* event);
void notify_briefing_subtitle_min_max_button();

}  // namespace vrel
