// The sound's start-up asks for an audio device only when a sound is on.
#include <gtest/gtest.h>

#include <string>

#include "library/os/audio.h"
#include "library/os/timer.h"
#include "library/system/threads.h"
#include "library/testkit/test_support.h"
#include "source/menus/front_end.h"
#include "source/sound/sound_effects.h"

namespace vrel {
namespace {

// One combination of the three sound switches, with the outcome it must have. The name becomes
// part of the test's name, so it may hold only letters, digits and underscores.
struct SoundSettings {
  const char* name;
  int32_t effects, music, speech;
  bool device_opened;
};

class SoundStartUp : public ::testing::TestWithParam<SoundSettings> {};

TEST_P(SoundStartUp, OpensADeviceOnlyWhenASoundIsOn) {
  test_support::TemporaryTree tree;  // the bank a start-up with effects builds
  // The device, the sound requests, the timer and the system thread are prepared first, and the
  // switches set, before the start-up that depends on them.
  use_audio_device(AUDIO_DEVICE_MANUAL, DEFAULT_AUDIO_OUTPUT_RATE);
  install_sound_requests();
  set_timer_virtual(true);
  create_system_thread();
  sound_effects_enabled = GetParam().effects;
  sound_music_enabled = GetParam().music;
  sound_speech_enabled = GetParam().speech;
  initialise_sound();
  // The open device and the installed flag must agree, so one expected value serves both.
  EXPECT_EQ(audio_device_open(), GetParam().device_opened);
  EXPECT_EQ(sound_installed, GetParam().device_opened ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Settings, SoundStartUp,
                         ::testing::Values(SoundSettings{"EveryOneOff", 0, 0, 0, false},
                                           SoundSettings{"MusicOn", 0, 1, 0, true},
                                           SoundSettings{"SpeechOn", 0, 0, 1, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vrel
