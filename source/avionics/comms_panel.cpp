#include "source/avionics/comms_panel.h"

#include <algorithm>
#include <cstring>

#include "library/install/install_lib.h"
#include "source/game_state.h"

namespace vrel {

CommsMessage comms_panel[COMMS_PANEL_SLOTS];
int32_t number_comms_messages = 0;
CommsMessage* comms_first_message = nullptr;
char comms_panel_string1[COMMS_LINE_SIZE];
char comms_panel_string2[COMMS_LINE_SIZE];

namespace {

constexpr const char* NO_TARGET_TEXT = "No Target";

CommsMessage* free_slot() {
  if (number_comms_messages >= COMMS_PANEL_SLOTS) return nullptr;
  for (CommsMessage& slot : comms_panel) {
    if (slot.time_left <= 0) return &slot;
  }
  return nullptr;
}

void free_message(CommsMessage& slot) {
  slot.time_left = 0;
  slot.shown = 0;
  slot.changing = 0;
  slot.changing_text = nullptr;
  --number_comms_messages;
}

void copy_line(char* line, const char* text) {
  std::strncpy(line, text, COMMS_LINE_SIZE - 1);
  line[COMMS_LINE_SIZE - 1] = '\0';
}

const char* message_text(const CommsMessage* message) {
  return message->changing ? message->changing_text : message->text;
}

// The display list by priority, highest first; equal priorities keep slot
// order.
void build_display_list() {
  comms_first_message = nullptr;
  for (CommsMessage& slot : comms_panel) {
    if (slot.time_left <= 0) continue;
    slot.next = slot.previous = nullptr;
    if (!comms_first_message || slot.priority > comms_first_message->priority) {
      slot.next = comms_first_message;
      if (comms_first_message) comms_first_message->previous = &slot;
      comms_first_message = &slot;
      continue;
    }
    CommsMessage* after = comms_first_message;
    while (after->next && after->next->priority >= slot.priority) after = after->next;
    slot.next = after->next;
    slot.previous = after;
    if (after->next) after->next->previous = &slot;
    after->next = &slot;
  }
}

void set_up_strings() {
  if (number_comms_messages > 0) {
    comms_panel_string1[0] = comms_panel_string2[0] = '\0';
    build_display_list();
    if (!comms_first_message) return;
    copy_line(comms_panel_string1, message_text(comms_first_message));
    comms_first_message->shown = 1;
    if (CommsMessage* second = comms_first_message->next) {
      copy_line(comms_panel_string2, message_text(second));
      second->shown = 1;
    }
    return;
  }
  // The target's name comes with the computer gunner's target record.
  copy_line(comms_panel_string1, NO_TARGET_TEXT);
}

}  // namespace

void initialise_comms_panel() {
  trace_startup_step("initialise_comms_panel");
  for (CommsMessage& slot : comms_panel) slot = CommsMessage{};
  number_comms_messages = 0;
  comms_first_message = nullptr;
  comms_panel_string1[0] = comms_panel_string2[0] = '\0';
}

void add_comms_panel_message(const char* text, int32_t priority, int32_t duration) {
  CommsMessage* slot = free_slot();
  if (!slot || !text) return;
  // Texts composed from names or packets may be longer than the field.
  std::strncpy(slot->text, text, COMMS_TEXT_SIZE - 1);
  slot->text[COMMS_TEXT_SIZE - 1] = '\0';
  slot->time_left = duration;
  slot->priority = priority;
  slot->shown = 0;
  slot->changing = 0;
  slot->changing_text = nullptr;
  // A message of no duration never takes its slot.
  if (slot->time_left > 0) ++number_comms_messages;
}

void add_comms_panel_changing_message(const char* buffer, int32_t priority) {
  CommsMessage* slot = free_slot();
  if (!slot || !buffer) return;
  slot->time_left = 1;
  slot->priority = priority;
  slot->shown = 0;
  slot->changing = 1;
  slot->changing_text = buffer;
  slot->text[0] = '\0';
  ++number_comms_messages;
}

void remove_comms_panel_changing_message(const char* buffer) {
  for (CommsMessage& slot : comms_panel) {
    if (slot.time_left > 0 && slot.changing && slot.changing_text == buffer) {
      free_message(slot);
      return;
    }
  }
}

void update_comms_panel() {
  trace_startup_step("update_comms_panel");
  set_up_strings();
  const int32_t step = std::max(static_cast<int32_t>(frame_time * 200), 1);
  for (CommsMessage& slot : comms_panel) {
    if (slot.time_left <= 0 || !slot.shown || slot.changing) continue;
    slot.time_left -= step;
    if (slot.time_left <= 0) free_message(slot);
  }
}

}  // namespace vrel
