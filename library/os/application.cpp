#include "library/os/application.h"

#include "library/os/platform_hooks.h"
#include "library/os/window.h"

namespace vrel {

std::atomic<int> application_active{1};
std::atomic<int> application_active_count{0};

namespace {
// The key goes up through the same path as the window's own key-up events.
void release_key_through_key_up(int32_t scan_code) {
  post_key_up_message(0, static_cast<intptr_t>(scan_code) << 16);
}

// Set once at start-up by their modules, read by the window thread.
std::atomic<ActivationHook> resume_sound_hook{nullptr};
std::atomic<ActivationHook> pause_sound_hook{nullptr};
std::atomic<ActivationHook> repaint_display_hook{nullptr};
std::atomic<KeyReleaseHook> release_key_hook{release_key_through_key_up};

void call(const std::atomic<ActivationHook>& hook) {
  if (ActivationHook function = hook.load()) function();
}
}  // namespace

void set_sound_activation_hooks(ActivationHook resume, ActivationHook pause) {
  resume_sound_hook = resume;
  pause_sound_hook = pause;
}

void set_repaint_activation_hook(ActivationHook repaint_display) {
  repaint_display_hook = repaint_display;
}

void set_key_release_activation_hook(KeyReleaseHook release_key) { release_key_hook = release_key; }

namespace {
std::atomic<int> kept_running{0};  // the reasons held, a bit each
}  // namespace

void keep_running_while_inactive(int reason, int keep) {
  if (keep)
    kept_running.fetch_or(reason, std::memory_order_acq_rel);
  else
    kept_running.fetch_and(~reason, std::memory_order_acq_rel);
}

int application_stopped() {
  return application_active.load(std::memory_order_acquire) == 0 &&
         kept_running.load(std::memory_order_acquire) == 0;
}

void handle_application_activation(int active) {
  if (active) {
    if (application_active_count == 0) {
      application_active_count = 1;
    } else if (window_screen == 1) {
      call(resume_sound_hook);
      call(repaint_display_hook);
      // An Alt held when the user switched away must not stay down.
      if (KeyReleaseHook release = release_key_hook.load()) release(ALT_SCAN_CODE);
    }
  } else {
    call(pause_sound_hook);
  }
  application_active = active ? 1 : 0;
}

}  // namespace vrel
