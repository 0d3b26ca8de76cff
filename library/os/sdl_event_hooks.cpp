/*
 * Keeps the event hooks in a fixed table where a null slot is free. Slots are claimed and cleared
 * by compare-and-swap, so threads can register without a lock while events are delivered.
 */
#include "library/os/sdl_event_hooks.h"

#include <atomic>

#include "library/os/platform_hooks.h"

namespace vrel {

SDL_Window* main_window = nullptr;
SDL_Renderer* main_renderer = nullptr;

namespace {
// Added from cooperative threads while the window thread walks them.
std::atomic<SdlEventHook> sdl_event_hooks[MAX_SDL_EVENT_HOOKS];
}  // namespace

void add_sdl_event_hook(SdlEventHook hook) {
  for (auto& slot : sdl_event_hooks) {
    // A failed exchange overwrites `empty`, so each slot needs a fresh null.
    SdlEventHook empty = nullptr;
    if (slot.compare_exchange_strong(empty, hook)) return;
  }
  report_platform_fatal("Too many SDL event hooks", __FILE__, __LINE__);
}

void remove_sdl_event_hook(SdlEventHook hook) {
  for (auto& slot : sdl_event_hooks) {
    SdlEventHook present = hook;
    // Clears one slot; a hook added twice stays once.
    if (slot.compare_exchange_strong(present, nullptr)) return;
  }
}

void call_sdl_event_hooks(const SDL_Event& event) {
  for (auto& slot : sdl_event_hooks) {
    if (SdlEventHook hook = slot.load(std::memory_order_acquire)) hook(event);
  }
}

}  // namespace vrel
