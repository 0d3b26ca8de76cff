// Sound started on the test's own mixer clock: nothing plays unless the test
// mixes, so positions and endings are exact.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "library/os/audio.h"
#include "library/os/window_requests.h"
#include "library/sound/sound.h"

namespace vrel::test_support {

constexpr int32_t MIXER_RATE = 44100;

// Starts sound through its request, on a device of `kind`; the result word.
inline int32_t start_sound(AudioDeviceKind kind) {
  use_audio_device(kind, MIXER_RATE);
  install_sound_requests();
  int32_t started = 7;
  send_window_request(WindowRequest::START_SOUND, reinterpret_cast<intptr_t>(&started));
  return started;
}

class SoundTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(start_sound(AUDIO_DEVICE_MANUAL), 1);
    ASSERT_EQ(sound_installed, 1);
  }
  void TearDown() override { send_window_request(WindowRequest::RELEASE_SOUND, 0); }

  std::vector<int16_t> mix(int32_t frames) {
    std::vector<int16_t> out(2 * static_cast<std::size_t>(frames));
    mix_audio_frames(out.data(), frames);
    return out;
  }
  // 8-bit mono at a quarter of the output rate: four output frames a byte.
  SoundBuffer* effect(int32_t bytes, uint8_t fill = 0x80) {
    SoundBuffer* buffer = create_sound_buffer(bytes, MIXER_RATE / 4, SOUND_FORMAT_MONO_8);
    uint8_t* data = lock_sound_buffer(buffer, 0, bytes);
    if (data) std::memset(data, fill, bytes);
    unlock_sound_buffer(buffer, data, bytes);
    return buffer;
  }
  // Plays a duplicate of `sample` on the first free channel; its number.
  int32_t play_on_free_channel(SoundBuffer* sample, int32_t loop, int32_t id = 1) {
    const int32_t channel = get_free_sound_channel();
    if (channel < 0) return channel;
    play_sound_effect_sample(id, channel, duplicate_sound_buffer(sample), 0, MIXER_RATE / 4, 64,
                             0x8000, loop);
    return channel;
  }
};

}  // namespace vrel::test_support
