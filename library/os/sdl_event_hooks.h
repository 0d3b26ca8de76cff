// The SDL side of the platform layer: the window and renderer the window
// thread owns, and the hooks through which the keyboard, mouse, joystick and
// display modules see every SDL event. Only library/os/*_sdl.cpp files use it.
#pragma once

union SDL_Event;
struct SDL_Window;
struct SDL_Renderer;

namespace vrel {

// Made by the window thread before the application thread starts; use them
// only on the window thread (inside a window request or an event hook).
extern SDL_Window* main_window;
extern SDL_Renderer* main_renderer;

// Called on the window thread for every SDL event.
using SdlEventHook = void (*)(const SDL_Event& event);
constexpr int MAX_SDL_EVENT_HOOKS = 16;
void add_sdl_event_hook(SdlEventHook hook);
void remove_sdl_event_hook(SdlEventHook hook);
void call_sdl_event_hooks(const SDL_Event& event);

}  // namespace vrel
