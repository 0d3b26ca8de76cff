/*
 * Turns key messages from the window thread into events and key-down flags, and hands the events
 * to readers one at a time. A message passes through windows_keydown or windows_keyup to
 * windows_key_int, which updates the flag, adds the modifier bits and posts to the ring; get_event
 * later takes events out in order, gives keys their character and merges runs of moves and ticks.
 * One mutex guards the ring and its indexes, while flags and counters are atomics that are read
 * without it.
 */
#include "library/system/input.h"

#include <mutex>

#include "library/os/platform_hooks.h"
#include "library/system/keys.h"
#include "library/system/threads.h"

namespace vrel {

SharedInputBlock db_16bit;

namespace {

// Not recursive: code holding it, such as get_event, must not call anything that takes it again.
// The ring helpers it uses therefore rely on the caller's lock.
std::mutex input_block_mutex;

bool down(int scan) { return db_16bit.key_down[scan].load(std::memory_order_relaxed) != 0; }

int put_in_ring(const InputEvent* event) {
  InputBlockLock lock;
  // The indexes are bytes, so they wrap from 255 to 0 just as the 256 slots do. With read 0 and
  // write 255 the cast turns 256 into 0 and the ring counts as full; without the cast the sum
  // would never match, and the next write would make a full ring look empty.
  if (static_cast<uint8_t>(db_16bit.write_index + 1) == db_16bit.read_index) return 0;
  db_16bit.ring[db_16bit.write_index] = *event;
  ++db_16bit.write_index;
  db_16bit.events_posted.fetch_add(1, std::memory_order_relaxed);
  db_16bit.events_pending.fetch_add(1, std::memory_order_release);
  return 1;
}

// Takes the slot at the read index; the caller holds the lock and has
// checked the ring is not empty.
InputEvent take_from_ring() {
  InputEvent event = db_16bit.ring[db_16bit.read_index];
  ++db_16bit.read_index;
  // Absorbed events pass through here too, so the pending count falls once for each slot freed.
  db_16bit.events_pending.fetch_sub(1, std::memory_order_relaxed);
  return event;
}

// Looks only at the oldest event, so merging stops at the first event of another type and order is
// kept. The caller holds the lock.
bool ring_has(int32_t type) {
  return db_16bit.read_index != db_16bit.write_index &&
         db_16bit.ring[db_16bit.read_index].type == type;
}

bool valid_scan(int32_t scan_code) { return scan_code >= 0 && scan_code < 128; }

}  // namespace

// By scan code; 0 where a key has no character.
const uint8_t normal_table[128] = {
    0, 27, '1', '2', '3', '4', '5', '6', '7', '8', '9', '0', '-', '=', 8, 9,  // 0..
    'q', 'w', 'e', 'r', 't', 'y', 'u', 'i', 'o', 'p', '[', ']', 10, 0, 'a', 's',  // 16..
    'd', 'f', 'g', 'h', 'j', 'k', 'l', ';', '`', 0, 0, 0, 'z', 'x', 'c', 'v',  // 32..
    'b', 'n', 'm', ',', '.', '/', 0, 0, 0, ' ', 0, 0, 0, 0, 0, 0,  // 48..
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // 64..
    0, 0, 0, 0, 0, 0, '\\', 0, 0, 0, 0, 0, 0, 0, 0, 0,  // 80..
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // 96..
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // 112..
};

const uint8_t shift_table[128] = {
    0, 27, '!', '@', '#', '$', '%', '^', '&', '*', '(', ')', '_', '+', 8, 9,  // 0..
    'Q', 'W', 'E', 'R', 'T', 'Y', 'U', 'I', 'O', 'P', '{', '}', 10, 0, 'A', 'S',  // 16..
    'D', 'F', 'G', 'H', 'J', 'K', 'L', ':', '"', 0, 0, 0, 'Z', 'X', 'C', 'V',  // 32..
    'B', 'N', 'M', '<', '>', '?', 0, 0, 0, ' ', 0, 0, 0, 0, 0, 0,  // 48..
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // 64..
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // 80..
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // 96..
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // 112..
};

void clear_input_block() {
  std::lock_guard lock(input_block_mutex);
  for (auto& key : db_16bit.key_down) key = 0;
  for (auto& counter : db_16bit.hold_counters) counter = 0;
  db_16bit.events_posted = 0;
  db_16bit.events_pending = 0;
  db_16bit.write_index = db_16bit.read_index = 0;
  for (InputEvent& event : db_16bit.ring) event = InputEvent{};
  db_16bit.pointer_moved = db_16bit.pointer_x = db_16bit.pointer_y = db_16bit.pointer_buttons = 0;
  db_16bit.pointer_area_x1 = db_16bit.pointer_area_y1 = 0;
  db_16bit.pointer_area_x2 = db_16bit.pointer_area_y2 = 0;
}

void lock_input_block() { input_block_mutex.lock(); }
void unlock_input_block() { input_block_mutex.unlock(); }

// A posted event may end a wait on the events-pending count.
int post_event(const InputEvent* event) {
  const int posted = put_in_ring(event);
  // put_in_ring has released the lock by now, so a woken thread can take the event at once.
  wake_idle_thread();
  return posted;
}

int intr_post_event(const InputEvent* event) {
  const int posted = put_in_ring(event);
  wake_idle_thread();
  return posted;
}

int get_event(InputEvent* event) {
  InputBlockLock lock;
  if (db_16bit.read_index == db_16bit.write_index) return 0;
  *event = take_from_ring();
  if (event->type == EVENT_KEY) {
    // The modifiers were stored in z when the key was posted, so the character doesn't depend on
    // what is held now.
    event->x = get_key_ascii(event->z);
  } else if (event->type == EVENT_POINTER_MOVE) {
    // Move, tick, move, key comes out as one move with the second move's values, then the key; the
    // tick is dropped.
    while (ring_has(EVENT_POINTER_MOVE) || ring_has(EVENT_TIMER_TICK)) {
      InputEvent next = take_from_ring();
      if (next.type == EVENT_TIMER_TICK) continue;
      event->z = next.z;
      event->x = next.x;
      event->y = next.y;
      event->time = next.time;
    }
  } else if (event->type == EVENT_TIMER_TICK) {
    while (ring_has(EVENT_TIMER_TICK)) {
      InputEvent next = take_from_ring();
      event->z = next.z;
      event->x = next.x;
      event->y = next.y;
      event->time = next.time;
    }
  }
  return 1;
}

void windows_key_int(int32_t k) {
  int scan = k & 0x7f;
  // The flag changes before the modifiers are read: a Shift press carries the Shift bit itself,
  // and its release carries it only if the other Shift is still down.
  db_16bit.key_down[scan].store((k & KEY_RELEASE) ? 0 : 1, std::memory_order_relaxed);
  int32_t code = k & 0xff;
  if (down(KEY_LEFT_SHIFT) || down(KEY_RIGHT_SHIFT)) code |= KEY_SHIFT_BIT;
  if (down(KEY_CTRL)) code |= KEY_CTRL_BIT;
  if (down(KEY_ALT)) code |= KEY_ALT_BIT;
  InputEvent event{EVENT_KEY, code, 0, 0, db_16bit.tick_counter.load(std::memory_order_relaxed)};
  intr_post_event(&event);
}

// Scan codes above 127 would read as the release of another key and index
// past the key tables: they are not posted.
void windows_keydown(uintptr_t, intptr_t lparam) {
  int32_t scan = static_cast<int32_t>((lparam >> 16) & 0xff);
  // The prefix 224 has the release bit set, so it clears the flag of scan 96 and marks no key as
  // down.
  if ((lparam >> 24) & 1) windows_key_int(KEY_EXTENDED_PREFIX);
  if (scan != 0 && scan < 128) windows_key_int(scan);
}

void windows_keyup(uintptr_t, intptr_t lparam) {
  int32_t scan = static_cast<int32_t>((lparam >> 16) & 0xff);
  if ((lparam >> 24) & 1) windows_key_int(KEY_EXTENDED_PREFIX);
  if (scan < 128) windows_key_int(scan | KEY_RELEASE);
}

int check_key(int32_t scan_code) { return valid_scan(scan_code) && down(scan_code) ? 1 : 0; }

int32_t get_key_count(int32_t scan_code) {
  return valid_scan(scan_code) ? db_16bit.hold_counters[scan_code].load(std::memory_order_relaxed)
                               : 0;
}

void clear_key_count(int32_t scan_code) {
  if (valid_scan(scan_code)) db_16bit.hold_counters[scan_code].store(0, std::memory_order_relaxed);
}

// Scan 30 gives 'a' (97), with Shift 'A' (65), and with Ctrl 97 & 0x1f = 1. Alt is tested first
// and gives 30 << 8 = 7680 whatever else is held.
int32_t get_key_ascii(int32_t key) {
  if (key & KEY_RELEASE) return 0;
  int scan = key & 0x7f;
  if (key & KEY_ALT_BIT) return scan << 8;
  int32_t character = ((key & KEY_SHIFT_BIT) ? shift_table : normal_table)[scan];
  if (key & KEY_CTRL_BIT) character &= 0x1f;
  return character;
}

namespace {
// The comma expression makes the registration run as part of initialising this otherwise unused
// constant.
[[maybe_unused]] const bool keys_hooked = (set_key_message_handlers(windows_keydown, windows_keyup), true);
}  // namespace

}  // namespace vrel
