#include "library/ui/ui_object.h"

#include "library/system/input.h"
#include "library/system/keys.h"
#include "library/system/threads.h"

namespace vrel {

namespace {

// Clock steps between looks at the input ring while it is empty.
constexpr int32_t INPUT_POLL_STEPS = 1;

void object_manager_thread() {
  set_priority(OBJECT_MANAGER_PRIORITY);
  for (;;) {
    InputEvent event;
    if (!get_event(&event)) {
      sleep(INPUT_POLL_STEPS);
      continue;
    }
    // Objects will take what the key bindings leave, and the pointer input.
    if (event.type == EVENT_KEY) do_key_event(&event);
    quick_yield();
  }
}

}  // namespace

void install_object_manager() { create_thread("Object Manager", object_manager_thread); }

// Objects, their flags and the relayout come with the object tree.
void set_object_displayable(UiObject*, int32_t) {}

}  // namespace vrel
