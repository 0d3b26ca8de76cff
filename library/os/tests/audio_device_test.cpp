// The SDL side: the dummy driver opens like a sound card, and a system with
// no device or no audio at all refuses cleanly.
#include <gtest/gtest.h>

#include <cstdlib>

#include "library/os/audio.h"

namespace vrel {
namespace {

TEST(AudioDevice, TheDummyDriverOpensAndClosingReleasesBuffers) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  use_audio_device(AUDIO_DEVICE_SDL, DEFAULT_AUDIO_OUTPUT_RATE);
  ASSERT_TRUE(start_audio_system());
  ASSERT_TRUE(open_audio_device());
  EXPECT_TRUE(audio_device_open());
  EXPECT_GT(audio_output_rate(), 0);
  AudioBuffer* buffer = create_audio_buffer(4096, 22050, 1, 8);
  ASSERT_NE(buffer, nullptr);
  play_audio_buffer(buffer, true);
  EXPECT_TRUE(audio_buffer_playing(buffer));
  stop_audio_system();
  EXPECT_FALSE(audio_device_open());
  EXPECT_EQ(live_audio_buffers(), 0);
}

TEST(AudioDevice, NoDeviceOrNoAudioSystemIsRefused) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  use_audio_device(AUDIO_DEVICE_NONE, DEFAULT_AUDIO_OUTPUT_RATE);
  ASSERT_TRUE(start_audio_system());
  EXPECT_FALSE(open_audio_device());
  EXPECT_EQ(create_audio_buffer(100, 22050, 1, 8), nullptr);
  stop_audio_system();

  setenv("SDL_AUDIODRIVER", "no such driver", 1);
  use_audio_device(AUDIO_DEVICE_SDL, DEFAULT_AUDIO_OUTPUT_RATE);
  EXPECT_FALSE(start_audio_system());
  EXPECT_FALSE(open_audio_device());
}

}  // namespace
}  // namespace vrel
