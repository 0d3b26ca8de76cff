// Sound started on the test's own mixer clock, effects and streams switched
// on, in a scratch tree whose "sound" folder the test fills.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "library/os/audio.h"
#include "library/os/window_requests.h"
#include "library/sound/sound.h"
#include "library/system/exit_list.h"
#include "library/system/threads.h"
#include "library/testkit/test_support.h"
#include "source/menus/front_end.h"
#include "source/sound/music.h"
#include "source/sound/sound_effects.h"

namespace vrel::test_support {

using Bytes = std::vector<uint8_t>;

// A case that runs the exit list leaves it open for the next.
inline const bool sound_exit_list_reopened = restore_after_each_case(reopen_exit_list);

class SoundGameTest : public ::testing::Test {
 protected:
  // `rate`: the output rate; 22000 makes a 22000 Hz stream one byte a frame.
  explicit SoundGameTest(int32_t rate = 44100) : rate_(rate) {}
  void SetUp() override {
    use_audio_device(AUDIO_DEVICE_MANUAL, rate_);
    install_sound_requests();
    int32_t started = 0;
    send_window_request(WindowRequest::START_SOUND, reinterpret_cast<intptr_t>(&started));
    ASSERT_EQ(started, 1);
    test_support::make_directories(tree.in_cwd("sound"));
    sound_effects_enabled = 1;
    sound_effects_minimal = 0;
    sound_music_enabled = 1;
    sound_speech_enabled = 1;
    sound_master_volume = 63;
    sound_music_volume = 63;
    reset_sound_effects_state();
    reset_music_state();
  }
  void TearDown() override {
    // The music reader of a case that started the sound leaves with it.
    close_cooperative_threads();
    reset_music_state();
    // The effects' buffers go before the device they were made on.
    deinitialise_sound_data();
    send_window_request(WindowRequest::RELEASE_SOUND, 0);
  }

  void write_sound_file(const std::string& name, const Bytes& bytes) {
    test_support::write_bytes(tree.in_cwd("sound/" + name), bytes);
  }
  // The file of a row, as the table names it.
  void write_row(int32_t row, const Bytes& bytes) {
    write_sound_file(std::string(effect[row].file_name).substr(6), bytes);
  }
  std::vector<int16_t> mix(int32_t frames) {
    std::vector<int16_t> out(2 * static_cast<std::size_t>(frames));
    mix_audio_frames(out.data(), frames);
    return out;
  }
  // The row a channel holds, or -1 when it is free.
  static int32_t sample_on(int32_t channel) {
    if (channel < 0 || channel >= NUMBER_OF_SOUND_CHANNELS) return -1;
    SoundChannelLock lock;
    return channel_info[channel].buffer ? channel_info[channel].sample : -1;
  }
  // How many channels are playing `row`.
  static int32_t playing_with(int32_t row) {
    SoundChannelLock lock;
    int32_t count = 0;
    for (const SoundChannel& c : channel_info)
      count += c.buffer && c.sample == row && sample_status(c.buffer) == SAMPLE_PLAYING;
    return count;
  }
  // What a buffer holds, read through a lock.
  static Bytes contents(SoundBuffer* buffer, int32_t bytes) {
    uint8_t* data = lock_sound_buffer(buffer, 0, bytes);
    Bytes copy = data ? Bytes(data, data + bytes) : Bytes();
    unlock_sound_buffer(buffer, data, bytes);
    return copy;
  }

  test_support::TemporaryTree tree;

 private:
  int32_t rate_;
};

// A recognisable pattern: no short stretch of it repeats.
inline Bytes pattern_bytes(std::size_t size, uint32_t seed) {
  Bytes bytes(size);
  uint32_t state = seed * 2654435761u + 1;
  for (auto& b : bytes) {
    state = state * 1103515245u + 12345u;
    b = static_cast<uint8_t>(state >> 16);
  }
  return bytes;
}

}  // namespace vrel::test_support
