// Input events, the shared input block and key bindings.
#pragma once
#include <atomic>
#include <cstdint>

namespace vrel {

enum EventType : int32_t {
  EVENT_CONSUMED = 0,
  EVENT_KEY = 1,
  EVENT_POINTER_MOVE = 2,
  EVENT_MOUSE_BUTTON = 3,
  EVENT_TIMER_TICK = 5,
  EVENT_POINTER_LEAVES = 11,
  EVENT_POINTER_ENTERS = 12,
  EVENT_ACTION = 13,
  EVENT_SLIDER_DRAGGED = 14,
  EVENT_NUMBER_SETTLED = 15,
  EVENT_MOVED = 16,
  EVENT_RESIZED = 17,
  EVENT_STATE_CHANGED = 18,
  EVENT_DISPLAYABLE_CHANGED = 19,
  EVENT_REDRAW = 20,
  EVENT_BEING_DESTROYED = 21,
};

struct InputEvent {
  int32_t type;  // EventType
  int32_t z;     // key: KeyCode; pointer: buttons; otherwise a value
  int32_t x;     // key: the character (filled in when taken); pointer: x
  int32_t y;
  int32_t time;  // tick counter when posted, 10 ms units
};

// Written by the window thread and the timer, read by cooperative threads.
// Counters and flags are atomics; the ring and the pointer fields are guarded
// by one short lock inside the input module.
struct SharedInputBlock {
  std::atomic<uint8_t> key_down[128];
  std::atomic<int32_t> hold_counters[128];
  std::atomic<int32_t> tick_counter;
  std::atomic<int32_t> events_posted;
  std::atomic<int32_t> events_pending;
  uint8_t write_index;
  uint8_t read_index;
  InputEvent ring[256];
  int16_t pointer_moved;
  int16_t pointer_x, pointer_y;
  int16_t pointer_buttons;
  int16_t pointer_area_x1, pointer_area_y1, pointer_area_x2, pointer_area_y2;
};

extern SharedInputBlock db_16bit;

// Posting from a cooperative thread / from the window thread or the timer;
// 0 when the ring is full, else 1.
int post_event(const InputEvent* event);
int intr_post_event(const InputEvent* event);
// Takes the next event, merged; 0 when the ring is empty.
int get_event(InputEvent* event);

}  // namespace vrel
