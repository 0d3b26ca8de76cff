// Effect channels, buffers shared by duplicates, the two kinds of pause, the
// streaming buffer, and reclaiming from two threads at once.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "library/os/application.h"
#include "library/os/window.h"
#include "library/sound/tests/sound_test_support.h"

namespace vrel {
namespace {

using Channels = test_support::SoundTest;

TEST_F(Channels, AllSixteenPlayingLeaveNoneFreeUntilOneEnds) {
  SoundBuffer* looped = effect(100);
  SoundBuffer* once = effect(100);
  // The looped sample keeps 15 channels busy while the other plays one round on channel 5. Free
  // channels are handed out from the lowest number up, so round i gets channel i.
  for (int32_t i = 0; i < NUMBER_OF_SOUND_CHANNELS; ++i)
    EXPECT_EQ(play_on_free_channel(i == 5 ? once : looped, i != 5), i);
  EXPECT_EQ(get_free_sound_channel(), -1);
  // Kept because the request for a free channel empties the entry, and the released buffer is then
  // checked through this pointer.
  SoundBuffer* ending = channel_info[5].buffer;
  // A byte lasts four output frames, so the 100 bytes end with frame 400; one frame short of that
  // the channel must still count as busy.
  mix(399);
  EXPECT_EQ(get_free_sound_channel(), -1);
  mix(1);
  EXPECT_EQ(get_channel_sample_status(5), SAMPLE_STOPPED);
  EXPECT_EQ(get_free_sound_channel(), 5);
  EXPECT_FALSE(audio_buffer_live(ending));
  EXPECT_EQ(channel_info[5].buffer, nullptr);
  // The two samples made by effect plus the 15 duplicates still looping.
  EXPECT_EQ(live_audio_buffers(), 2 + 15);
}

TEST_F(Channels, ADuplicateSharesTheSamplesButPlaysOnItsOwn) {
  SoundBuffer* sample = effect(100);
  // The duplicate is made while the sample still holds its 0x80 fill, which is silence in unsigned
  // 8-bit samples, so any sound heard later proves the bytes are shared.
  const int32_t channel = play_on_free_channel(sample, 1);
  SoundBuffer* copy = channel_info[channel].buffer;
  ASSERT_NE(copy, sample);
  // Written into the sample after duplicating: the copy plays it.
  uint8_t* data = lock_sound_buffer(sample, 0, 100);
  std::memset(data, 0xC0, 100);
  unlock_sound_buffer(sample, data, 100);
  const std::vector<int16_t> out = mix(500);
  // 0xC0 is 64 above the 0x80 midpoint, and 64 * 256 = 16384. Index 999 is the right side of the
  // last of 500 frames, so the second round, begun at frame 400, is checked too.
  EXPECT_EQ(out[0], 16384);
  EXPECT_EQ(out[999], 16384);
  // 500 output frames are 125 bytes: round once and 25 on.
  EXPECT_EQ(sample_position(copy), 25);
  EXPECT_EQ(get_channel_sample_status(channel), SAMPLE_PLAYING);
  EXPECT_EQ(sample_position(sample), 0);
  EXPECT_EQ(sample_status(sample), SAMPLE_STOPPED);
}

TEST_F(Channels, BuffersHoldAtLeast100BytesInFormats4To7) {
  struct Case {
    int32_t bytes, format, size;
  };
  // A size under 100, even a negative one, is raised to 100. Size 0 marks the refused formats,
  // where the size query and the release below both get null.
  const Case cases[] = {{10, 4, 100}, {10, 7, 100}, {1000, 5, 1000}, {-3, 6, 100},
                        {100, 3, 0},  {100, 8, 0},  {100, 0, 0}};
  for (const Case& c : cases) {
    SoundBuffer* buffer = create_sound_buffer(c.bytes, 22050, c.format);
    EXPECT_EQ(buffer != nullptr, c.size != 0) << c.bytes << " " << c.format;
    EXPECT_EQ(audio_buffer_size(buffer), c.size) << c.bytes << " " << c.format;
    free_sound_buffer(buffer);
  }
  EXPECT_EQ(live_audio_buffers(), 0);
  EXPECT_EQ(duplicate_sound_buffer(nullptr), nullptr);
  free_sound_buffer(nullptr);
}

TEST_F(Channels, PauseKeepsPositionsAndReleasesWhatFinished) {
  SoundBuffer* sample = effect(100);
  play_on_free_channel(sample, 1);
  play_on_free_channel(sample, 0);
  SoundBuffer* finished = channel_info[1].buffer;
  mix(440);  // channel 0 is 10 bytes into its second round; channel 1 ended
  pause_all_sound();
  EXPECT_EQ(get_channel_sample_status(0), SAMPLE_STOPPED);
  EXPECT_EQ(sample_position(channel_info[0].buffer), 10);
  // Channel 1 ran out at frame 400, so the pause releases it instead of holding it for the resume.
  EXPECT_EQ(channel_info[1].buffer, nullptr);
  EXPECT_FALSE(audio_buffer_live(finished));
  // Without the pause these frames would move the cursor 25 bytes on.
  mix(100);
  EXPECT_EQ(sample_position(channel_info[0].buffer), 10);
  resume_all_sound();
  EXPECT_EQ(get_channel_sample_status(0), SAMPLE_PLAYING);
  mix(4);
  EXPECT_EQ(sample_position(channel_info[0].buffer), 11);
}

TEST_F(Channels, TheGamesPauseAndSwitchingAwayDoNotUndoEachOther) {
  SoundBuffer* sample = effect(100);
  play_on_free_channel(sample, 1);
  // Paused by the game, then the user switches away and back.
  pause_all_sound();
  // Both reasons now hold the channel, 1 | 2 = 3. Coming back to the window clears 2 and leaves 1,
  // so the buffer stays stopped until resume_all_sound.
  pause_all_library_sound();
  EXPECT_TRUE(audio_buffer_live(channel_info[0].buffer));
  EXPECT_EQ(get_free_sound_channel(), 1);  // a paused channel is not free
  resume_all_library_sound();
  EXPECT_EQ(get_channel_sample_status(0), SAMPLE_STOPPED);
  resume_all_sound();
  EXPECT_EQ(get_channel_sample_status(0), SAMPLE_PLAYING);

  // Switched away first, then paused by the game meanwhile.
  pause_all_library_sound();
  // The buffer is already stopped by the switch here, so the game's pause has to add its own
  // reason and not take the channel for a finished one.
  pause_all_sound();
  resume_all_sound();
  EXPECT_EQ(get_channel_sample_status(0), SAMPLE_STOPPED);
  resume_all_library_sound();
  EXPECT_EQ(get_channel_sample_status(0), SAMPLE_PLAYING);
}

TEST_F(Channels, EndingAChannelReleasesItsBufferAndBadChannelsDoNothing) {
  SoundBuffer* sample = effect(100);
  play_on_free_channel(sample, 1);
  SoundBuffer* playing = channel_info[0].buffer;
  end_channel_sample(0);
  EXPECT_FALSE(audio_buffer_live(playing));
  EXPECT_EQ(channel_info[0].buffer, nullptr);
  EXPECT_EQ(get_channel_sample_status(0), SAMPLE_STOPPED);
  // The play call gets the sample itself, not a duplicate, so the status check after the loop
  // shows whether a refused channel still started it.
  for (int32_t channel : {-1, 16, 1000}) {
    end_channel_sample(channel);
    EXPECT_EQ(get_channel_sample_status(channel), SAMPLE_STOPPED);
    play_sound_effect_sample(1, channel, sample, 100, 22050, 64, 0x8000, 0);
  }
  EXPECT_EQ(sample_status(sample), SAMPLE_STOPPED);
  // Releasing a channel's buffer directly empties the channel too.
  play_on_free_channel(sample, 1);
  internal_free_sound_buffer(channel_info[0].buffer);
  EXPECT_EQ(channel_info[0].buffer, nullptr);
  EXPECT_EQ(live_audio_buffers(), 1);
}

TEST_F(Channels, TheStreamingBufferIsMadeAnewOnlyWhenItsFormChanges) {
  SoundBuffer* stereo = get_streaming_sample(SOUND_FORMAT_STEREO_8);
  ASSERT_NE(stereo, nullptr);
  EXPECT_EQ(audio_buffer_size(stereo), STREAMING_SAMPLE_BYTES);
  EXPECT_EQ(audio_buffer_rate(stereo), STREAMING_SAMPLE_RATE);
  EXPECT_EQ(streaming_stereo_sample, 1);
  SoundBuffer* mono = get_streaming_sample(SOUND_FORMAT_MONO_8);
  ASSERT_NE(mono, nullptr);
  EXPECT_FALSE(audio_buffer_live(stereo));
  EXPECT_EQ(streaming_mono_sample, 1);
  EXPECT_EQ(streaming_stereo_sample, 0);
  EXPECT_EQ(get_streaming_sample(SOUND_FORMAT_MONO_8), mono);
  EXPECT_EQ(live_audio_buffers(), 1);
  // Anything but mono asks for stereo.
  EXPECT_NE(get_streaming_sample(7), mono);
  EXPECT_EQ(streaming_stereo_sample, 1);
  EXPECT_EQ(live_audio_buffers(), 1);
}

// The window thread pauses and resumes on activation while a cooperative
// thread fills the channels with finished buffers and reclaims them: both
// sides reclaim the same channels, and each buffer is released once.
TEST_F(Channels, ReclaimingFromTwoThreadsReleasesEachBufferOnce) {
  SoundBuffer* sample = effect(100);
  application_active_count = 1;
  window_screen = 1;
  std::atomic<bool> stop{false};
  std::thread window_thread([&] {
    attach_window_thread();
    while (!stop) {
      // Duplicating goes through the window thread, so this thread has to serve requests between
      // activations for the test thread's calls to be answered.
      perform_waiting_window_request();
      handle_application_activation(0);
      perform_waiting_window_request();
      handle_application_activation(1);
    }
    detach_window_thread();
  });
  while (!window_thread_running()) std::this_thread::yield();
  const int32_t refused_before = refused_audio_releases();
  for (int round = 0; round < 300; ++round) {
    for (int32_t c = 0; c < NUMBER_OF_SOUND_CHANNELS; ++c) {
      end_channel_sample(c);
      SoundBuffer* copy = duplicate_sound_buffer(sample);
      // At the mixer's own rate a byte lasts one frame, so mix(200) outlasts the 100 bytes. Every
      // third round loops instead, leaving buffers on the even channels that must not be reclaimed
      // as finished.
      play_sound_effect_sample(1, c, copy, 0, test_support::MIXER_RATE, 64, 0x8000, round % 3 == 0);
      if (c % 2) end_sample(copy);  // finished: whoever comes first reclaims it
    }
    for (int32_t c = 0; c < NUMBER_OF_SOUND_CHANNELS; ++c) get_free_sound_channel();
    mix(200);
  }
  stop = true;
  signal_window_thread();
  // Once joined, the window thread no longer touches the channels, so the checks below read
  // channel_info without a SoundChannelLock.
  window_thread.join();

  EXPECT_EQ(refused_audio_releases(), refused_before);
  // How many buffers remain depends on how the threads interleaved, so they are counted; a buffer
  // lost by both sides would push the live total above this count plus the sample.
  int32_t held = 0;
  for (const SoundChannel& channel : channel_info) {
    if (!channel.buffer) continue;
    ++held;
    EXPECT_TRUE(audio_buffer_live(channel.buffer));
  }
  EXPECT_EQ(live_audio_buffers(), 1 + held);
}

}  // namespace
}  // namespace vrel
