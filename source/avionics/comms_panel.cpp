#include "source/avionics/comms_panel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "library/debug/debug_log.h"
#include "library/graphics/blocks.h"
#include "library/graphics/palette.h"
#include "library/graphics/screen.h"
#include "library/graphics/text.h"
#include "library/install/install_lib.h"
#include "source/avionics/views.h"
#include "source/game_state.h"
#include "source/menus/game_flow.h"
#include "source/menus/top_ten.h"
#include "source/weapons/silicon_gunner.h"
#include "source/weapons/targets.h"

namespace vrel {

CommsPanelFlight comms{};

namespace {

constexpr const char* NO_TARGET_TEXT = "No Target";
// The lines within the panel's block.
constexpr int32_t LINE_X = 1, LINE_1_Y = 2, LINE_2_Y = 10;

CommsMessage* free_slot() {
  if (comms.number_comms_messages >= COMMS_PANEL_SLOTS) return nullptr;
  for (CommsMessage& slot : comms.comms_panel) {
    if (slot.time_left <= 0) return &slot;
  }
  return nullptr;
}

void free_message(CommsMessage& slot) {
  slot.time_left = 0;
  slot.shown = 0;
  slot.changing = 0;
  slot.changing_text = nullptr;
  --comms.number_comms_messages;
}

// Reads no further than the line holds: a changing message's buffer belongs
// to its caller.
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
  CommsMessage*& head = comms.comms_first_message;
  head = nullptr;
  for (CommsMessage& slot : comms.comms_panel) {
    if (slot.time_left <= 0) continue;
    slot.next = slot.previous = nullptr;
    if (!head || slot.priority > head->priority) {
      slot.next = head;
      if (head) head->previous = &slot;
      head = &slot;
      continue;
    }
    CommsMessage* after = head;
    while (after->next && after->next->priority >= slot.priority) after = after->next;
    slot.next = after->next;
    slot.previous = after;
    if (after->next) after->next->previous = &slot;
    after->next = &slot;
  }
}

// The short name of the target's 3D object, for the kinds that have one.
const char* current_target_name() {
  const TargetRecord& target = silicon_gunner.current_target;
  if (target.kind == TARGET_GROUND_OBJECT || target.kind == TARGET_MOBILE_OBJECT) {
    return get_target_name(&target, 0);
  }
  return NO_TARGET_TEXT;
}

void set_up_strings() {
  if (comms.number_comms_messages > 0) {
    comms.comms_panel_string1[0] = comms.comms_panel_string2[0] = '\0';
    build_display_list();
    CommsMessage* first = comms.comms_first_message;
    if (!first) return;
    copy_line(comms.comms_panel_string1, message_text(first));
    first->shown = 1;
    if (CommsMessage* second = first->next) {
      copy_line(comms.comms_panel_string2, message_text(second));
      second->shown = 1;
    }
    return;
  }
  copy_line(comms.comms_panel_string1, current_target_name());
  // Elsewhere the second line keeps the last message that reached it.
  if (get_game_flow() == GAME_FLOW_QUICK_START) {
    std::snprintf(comms.comms_panel_string2, COMMS_LINE_SIZE, "SCORE : %d", quick_start_score);
  }
}

void upper_case(char* line) {
  for (; *line; ++line) {
    if (*line >= 'a' && *line <= 'z') *line = static_cast<char>(*line - 'a' + 'A');
  }
}

}  // namespace

void initialise_comms_panel() {
  trace_startup_step("initialise_comms_panel");
  comms = {};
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
  // A message of no duration leaves its slot free, so it must not be
  // counted: the count would never come down again.
  if (slot->time_left > 0) ++comms.number_comms_messages;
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
  ++comms.number_comms_messages;
}

void remove_comms_panel_changing_message(const char* buffer) {
  for (CommsMessage& slot : comms.comms_panel) {
    if (slot.time_left > 0 && slot.changing && slot.changing_text == buffer) {
      free_message(slot);
      return;
    }
  }
}

void update_comms_panel() {
  trace_startup_step("update_comms_panel");
  set_up_strings();
  // The frame time is a whole number of ticks, which truncation would lose a
  // tick of now and then (29 x 0.005 x 200 is just under 29).
  const int32_t step = std::max(static_cast<int32_t>(std::lround(frame_time * 200)), 1);
  for (CommsMessage& slot : comms.comms_panel) {
    if (slot.time_left <= 0 || !slot.shown || slot.changing) continue;
    slot.time_left -= step;
    if (slot.time_left <= 0) free_message(slot);
  }
}

void draw_comms_panel() {
  int32_t x, y;
  if (view_mode == VIEW_PILOT) {
    x = PILOTS_COMMS_PANEL_X;
    y = PILOTS_COMMS_PANEL_Y;
  } else if (view_mode == VIEW_CO_PILOT) {
    x = GUNNERS_COMMS_PANEL_X;
    y = GUNNERS_COMMS_PANEL_Y;
  } else {
    VREL_FATAL("Unknown view mode.");
    return;
  }
  set_up_strings();
  upper_case(comms.comms_panel_string1);
  upper_case(comms.comms_panel_string2);
  fill_block(solid_colours[COMMS_PANEL_BACKGROUND], x, y, COMMS_PANEL_WIDTH, COMMS_PANEL_HEIGHT);
  set_screen_extent(x, y, x + COMMS_PANEL_WIDTH - 1, y + COMMS_PANEL_HEIGHT - 1);
  set_text_font(&standard_5x9);
  text_colour = COMMS_PANEL_INK;
  text_x_position = x + LINE_X;
  text_y_position = y + LINE_1_Y;
  print_text_string(comms.comms_panel_string1);
  text_x_position = x + LINE_X;
  text_y_position = y + LINE_2_Y;
  print_text_string(comms.comms_panel_string2);
  reset_screen_extent();
}

}  // namespace vrel
