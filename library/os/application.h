// Application activation, shared by the window thread, the scheduler and the timer.
#pragma once
#include <atomic>
#include <cstdint>

namespace vrel {

// 1 while the application is the active one; starts at 1; written only when
// the window gains or loses focus.
extern std::atomic<int> application_active;
// 0 until the first activation has been seen, then 1.
extern std::atomic<int> application_active_count;

// The scheduler and the timer stop while the application is inactive,
// unless something other programs depend on keeps it running: an open
// network socket, whose peers would otherwise find this copy fallen silent
// whenever its window lost the focus, or an open two-player port, whose
// partner's hand-shake and flight packets time out on a copy standing still.
enum : int { KEEP_RUNNING_FOR_SOCKET = 1, KEEP_RUNNING_FOR_PORT = 2 };
void keep_running_while_inactive(int reason, int keep);
// 1 while the scheduler and the timer are to stand still.
int application_stopped();

// What activation does in other modules; each plugs in its own part. All run
// on the window thread while a cooperative thread may be running.
using ActivationHook = void (*)();
// Sound: resume on re-activation, pause on deactivation.
void set_sound_activation_hooks(ActivationHook resume, ActivationHook pause);
// Toolkit: queue the whole display for repainting.
void set_repaint_activation_hook(ActivationHook repaint_display);
// Keyboard: post the release of a key; by default through the key-up path
// of the input block (windows_keyup), null for none.
using KeyReleaseHook = void (*)(int32_t scan_code);
void set_key_release_activation_hook(KeyReleaseHook release_key);

// The window gained (1) or lost (0) the focus. The first activation only
// counts; later ones, once the game window is up, resume the sound, repaint
// and release Alt. Losing the focus always pauses the sound.
void handle_application_activation(int active);

constexpr int32_t ALT_SCAN_CODE = 56;

}  // namespace vrel
