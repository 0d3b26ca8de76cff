// What a test gives the whole program before it starts it in this process.
#pragma once
#include <cstdint>
#include <cstdlib>
#include <string>

#include "library/graphics/tests/display_test_support.h"
#include "library/os/audio.h"
#include "library/os/timer.h"
#include "library/os/window_requests.h"
#include "library/sound/sound.h"
#include "library/testkit/test_support.h"
#include "tools/data_builder/data_builder.h"

namespace vrel::test_support {

// The sample tree at `data_root` (built there first when `build` is set) as
// the data path, `preferences` as the player's file at `preferences_file`,
// the virtual clock, a mixer of `mixer_rate` that the test drives and the
// dummy display. False when the tree, the sound or the display could not be
// had.
inline bool prepare_program_surroundings(const std::string& data_root, bool build,
                                         const std::string& preferences_file,
                                         const std::string& preferences, int32_t mixer_rate) {
  if (build && data_builder::build_data_tree(data_root) <= 0) return false;
  setenv("VREL_DATA_ROOTS", data_root.c_str(), 1);
  unsetenv("VUDUZA");
  write_text_file(preferences_file, preferences);
  set_timer_virtual(true);
  use_audio_device(AUDIO_DEVICE_MANUAL, mixer_rate);
  install_sound_requests();
  int32_t sound_started = 0;
  send_window_request(WindowRequest::START_SOUND, reinterpret_cast<intptr_t>(&sound_started));
  return start_test_display() && sound_started;
}

}  // namespace vrel::test_support
