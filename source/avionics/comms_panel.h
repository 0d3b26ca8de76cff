// The comms panel: short status and radio messages by priority, the two
// highest shown, each counting down once shown.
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

extern CommsMessage comms_panel[COMMS_PANEL_SLOTS];
extern int32_t number_comms_messages;
extern CommsMessage* comms_first_message;
extern char comms_panel_string1[COMMS_LINE_SIZE];
extern char comms_panel_string2[COMMS_LINE_SIZE];

void initialise_comms_panel();
// Copies at most 31 characters of the text; dropped while all slots are used.
void add_comms_panel_message(const char* text, int32_t priority, int32_t duration);
// The buffer is read again every step until it is removed, so it must stay
// valid until then or until the next flight's initialise_comms_panel (which
// forgets every buffer); callers keep such texts in static storage.
void add_comms_panel_changing_message(const char* buffer, int32_t priority);
void remove_comms_panel_changing_message(const char* buffer);
// Every simulation step: the two lines, then the shown messages count down.
void update_comms_panel();

}  // namespace vrel
