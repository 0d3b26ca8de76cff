// The comms panel: short status and radio messages by priority, the two
// highest shown, each counting down once shown; with nothing to show, the
// current target's name.
#pragma once
#include <cstdint>

namespace vrel {

constexpr int COMMS_PANEL_SLOTS = 16;
constexpr int COMMS_TEXT_SIZE = 32;  // 31 characters and the terminator
constexpr int COMMS_LINE_SIZE = 256;

struct CommsMessage {
  CommsMessage* next;
  CommsMessage* previous;
  char text[COMMS_TEXT_SIZE];
  int32_t time_left;  // game clock ticks; free at 0 or below
  int32_t shown;
  int32_t changing;
  int32_t priority;  // larger is more urgent
  const char* changing_text;
};

// Cleared at flight start.
struct CommsPanelFlight {
  CommsMessage comms_panel[COMMS_PANEL_SLOTS];
  int32_t number_comms_messages;
  CommsMessage* comms_first_message;  // the display list, highest priority first
  char comms_panel_string1[COMMS_LINE_SIZE];
  char comms_panel_string2[COMMS_LINE_SIZE];
};
extern CommsPanelFlight comms;

// Where the panel sits in each seat's panoramic picture: a block of
// background, the drawing clipped to it, two lines of 5 by 9 text.
constexpr int32_t COMMS_PANEL_WIDTH = 112;
constexpr int32_t COMMS_PANEL_HEIGHT = 19;
constexpr int32_t PILOTS_COMMS_PANEL_X = 918, PILOTS_COMMS_PANEL_Y = 244;
constexpr int32_t GUNNERS_COMMS_PANEL_X = 903, GUNNERS_COMMS_PANEL_Y = 6;
constexpr int32_t COMMS_PANEL_BACKGROUND = 230;
constexpr int32_t COMMS_PANEL_INK = 219;

void initialise_comms_panel();
// Copies at most 31 characters of the text; dropped while all slots are used.
void add_comms_panel_message(const char* text, int32_t priority, int32_t duration);
// The buffer is read again every step until it is removed, so it must stay
// valid until then or until the next flight's initialise_comms_panel (which
// forgets every buffer); callers keep such texts in static storage. At most
// a line's 255 characters of it are shown.
void add_comms_panel_changing_message(const char* buffer, int32_t priority);
void remove_comms_panel_changing_message(const char* buffer);
// Every simulation step: the two lines, then the shown messages count down.
void update_comms_panel();
// Every frame in the pilot's or the gunner's seat (view 0 or 1), with that
// seat's panoramic picture as the active screen; both lines become upper
// case. Any other view is fatal.
void draw_comms_panel();

}  // namespace vrel
