// Starting the sound output on first need: a machine without a device says
// so once, in one line, and the program goes on silent.
#include <gtest/gtest.h>

#include <string>

#include "library/os/audio.h"
#include "library/sound/sound.h"

namespace vrel {
namespace {

int count_lines(const std::string& text) {
  int lines = 0;
  for (char c : text) lines += c == '\n';
  return lines;
}

TEST(SoundStart, AMissingDeviceIsToldOnceAndNotAskedForAgain) {
  use_audio_device(AUDIO_DEVICE_NONE, DEFAULT_AUDIO_OUTPUT_RATE);
  install_sound_requests();
  testing::internal::CaptureStderr();
  EXPECT_EQ(start_sound_output(), 0);
  // A device that appears later is not looked for: the run stays silent.
  use_audio_device(AUDIO_DEVICE_MANUAL, DEFAULT_AUDIO_OUTPUT_RATE);
  EXPECT_EQ(start_sound_output(), 0);
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(count_lines(said), 1) << said;
  EXPECT_NE(said.find("no audio device"), std::string::npos) << said;
  EXPECT_EQ(sound_installed, 0);
  EXPECT_FALSE(audio_device_open());
}

TEST(SoundStart, ADeviceIsOpenedOnceAndSaysNothing) {
  use_audio_device(AUDIO_DEVICE_MANUAL, DEFAULT_AUDIO_OUTPUT_RATE);
  install_sound_requests();
  testing::internal::CaptureStderr();
  EXPECT_EQ(start_sound_output(), 1);
  EXPECT_EQ(initialise_sound_driver(), 1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(sound_installed, 1);
  EXPECT_TRUE(audio_device_open());
  deinitialise_direct_sound();
}

}  // namespace
}  // namespace vrel
