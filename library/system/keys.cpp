/*
 * Keeps key bindings in a linked list, newest first, and calls the one that answers a key event
 * or, once per frame, a held key. Pushing a layer puts a marker in the list; both searches stop at
 * the first marker, so older bindings stay hidden until the pop. Event dispatch skips held-key
 * bindings, and the held-key pass skips the others.
 */
#include "library/system/keys.h"

#include "library/debug/debug_log.h"
#include "library/system/exit_list.h"
#include "library/system/memory.h"

namespace vrel {

KeyBinding* first_key_map = nullptr;

namespace {

void free_front_binding() {
  KeyBinding* binding = first_key_map;
  first_key_map = binding->next;
  VREL_FREE(binding);
}

// Scan codes 0..126: the counter of 127 has always been left alone here.
void zero_hold_counters() {
  for (int scan = 0; scan < 127; ++scan) clear_key_count(scan);
}

// Modifiers the binding doesn't ask for are ignored, so extra ones may be down; either Shift key
// satisfies KEY_SHIFT_BIT.
bool modifiers_down(KeyCode key) {
  if ((key & KEY_SHIFT_BIT) && !check_key(KEY_LEFT_SHIFT) && !check_key(KEY_RIGHT_SHIFT)) {
    return false;
  }
  if ((key & KEY_CTRL_BIT) && !check_key(KEY_CTRL)) return false;
  if ((key & KEY_ALT_BIT) && !check_key(KEY_ALT)) return false;
  return true;
}

void add_binding(KeyCode key, KeyCallback callback) {
  auto* binding = static_cast<KeyBinding*>(VREL_MALLOC(sizeof(KeyBinding)));
  binding->key = key;
  binding->callback = callback;
  binding->next = first_key_map;
  first_key_map = binding;
}

}  // namespace

void register_key(KeyCode key, KeyCallback callback) {
  register_exit_once(destroy_key_mappings);
  add_binding(key, callback);
}

void push_keyboard() {
  add_binding(KEY_LAYER_MARKER, nullptr);
  zero_hold_counters();
}

void pop_keyboard() {
  bool layered = false;
  // The marker is looked for first, because the removal loop below stops only at one and would run
  // past the end of a list without it.
  for (KeyBinding* binding = first_key_map; binding; binding = binding->next) {
    if (binding->key == KEY_LAYER_MARKER) {
      layered = true;
      break;
    }
  }
  if (layered) {
    while (first_key_map->key != KEY_LAYER_MARKER) free_front_binding();
    free_front_binding();
  } else {
    debug_log("pop_keyboard without a pushed layer");
  }
  zero_hold_counters();
}

void destroy_key_mappings() {
  while (first_key_map) free_front_binding();
}

int dispatch_key(KeyCode key) {
  for (KeyBinding* binding = first_key_map; binding && binding->key != KEY_LAYER_MARKER;
       binding = binding->next) {
    if (binding->key & KEY_HELD) continue;
    // KEY_ANY_MODIFIERS | KEY_F1 (low byte 0x3b) matches Ctrl+F1, 0x203b, but not its release,
    // 0x20bb, since bit 7 is compared too. The first match ends the search even if its callback
    // returns 0.
    bool matches = (binding->key & KEY_ANY_MODIFIERS) ? (binding->key & 0xff) == (key & 0xff)
                                                      : binding->key == key;
    if (matches) return binding->callback ? binding->callback(key, binding) : 0;
  }
  return 0;
}

int do_key_event(const InputEvent* event) {
  KeyCode key = event->z;
  switch (key & 0x7f) {
    case KEY_CTRL:
    case KEY_LEFT_SHIFT:
    case KEY_RIGHT_SHIFT:
    case KEY_ALT:
      return 1;
    default:
      break;
  }
  // Ctrl+F11, Ctrl+Alt+F11, Ctrl+F12, Ctrl+Alt+F12 belong to debug monitors there are none of.
  switch (key) {
    case KEY_CTRL_BIT | KEY_F11:
    case KEY_CTRL_BIT | KEY_ALT_BIT | KEY_F11:
    case KEY_CTRL_BIT | KEY_F12:
    case KEY_CTRL_BIT | KEY_ALT_BIT | KEY_F12:
    case 0:
      return 1;
    default:
      return dispatch_key(key);
  }
}

int dispatch_down_keys() {
  for (KeyBinding* binding = first_key_map; binding && binding->key != KEY_LAYER_MARKER;
       binding = binding->next) {
    if (!(binding->key & KEY_HELD)) continue;
    int scan = binding->key & 0x7f;
    if (get_key_count(scan) == 0) continue;
    // Cleared before the modifier test, so a press without the needed modifiers is used up and
    // can't fire when they go down later.
    clear_key_count(scan);
    if (modifiers_down(binding->key)) {
      return binding->callback ? binding->callback(binding->key, binding) : 0;
    }
  }
  return 0;
}

}  // namespace vrel
