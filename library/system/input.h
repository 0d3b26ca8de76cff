// Input events, the shared input block, key state and the key messages of
// the window thread.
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

// The block as a fresh program has it (no keys, events or pointer; the
// ticks go on), for a program started again in one process (a test
// program's cases).
void clear_input_block();

// The ring holds at most this many events (one slot always stays free).
inline constexpr int INPUT_RING_CAPACITY = 255;

// Posting from a cooperative thread / from the window thread or the timer;
// 0 when the ring is full (the event is dropped), else 1.
int post_event(const InputEvent* event);
int intr_post_event(const InputEvent* event);
// Takes the next event; 0 when the ring is empty. A key event gets its
// character in x. A pointer move absorbs the moves and ticks right behind
// it (the last move wins), and a tick absorbs the ticks right behind it.
int get_event(InputEvent* event);

// The one short lock of the ring and the pointer fields of db_16bit. Hold it
// only to read or change them: never wait for anything while holding it.
void lock_input_block();
void unlock_input_block();
struct InputBlockLock {
  InputBlockLock() { lock_input_block(); }
  ~InputBlockLock() { unlock_input_block(); }
  InputBlockLock(const InputBlockLock&) = delete;
  InputBlockLock& operator=(const InputBlockLock&) = delete;
};

// Key messages, on the window thread: lparam carries the set-1 scan code in
// bits 16..23 and the extended-key flag in bit 24 (an extended key first
// posts 224 on its own). wparam is not used.
void windows_keydown(uintptr_t wparam, intptr_t lparam);
void windows_keyup(uintptr_t wparam, intptr_t lparam);
// Posts key value k (scan code, plus 0x80 on release) with the modifier bits
// of the keys down after it.
void windows_key_int(int32_t k);

// By scan code 0..127 (others give 0): the down flag, the hold counter.
int check_key(int32_t scan_code);
int32_t get_key_count(int32_t scan_code);
void clear_key_count(int32_t scan_code);

// The character of a KeyCode: 0 for a release, scan code << 8 with Alt,
// else from the tables (Shift picks shift_table), low 5 bits with Ctrl.
int32_t get_key_ascii(int32_t key);
extern const uint8_t normal_table[128];
extern const uint8_t shift_table[128];

}  // namespace vrel
