// The mixer, clocked by the test: resampling, looping and ending, gains,
// the saturating sum, shared samples and releases from any thread.
#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

#include "library/os/audio.h"

namespace vrel {
namespace {

// A buffer at this same rate gives one source frame for each output frame, which keeps the
// expected positions easy to count.
constexpr int32_t RATE = 44100;

// Starts the audio system afresh for each test with the manual device, so that sound advances just
// when a test calls mix. Tests may leave buffers unreleased, because stopping the system in
// TearDown releases them.
class Mixer : public ::testing::Test {
 protected:
  void SetUp() override {
    use_audio_device(AUDIO_DEVICE_MANUAL, RATE);
    ASSERT_TRUE(start_audio_system());
    ASSERT_TRUE(open_audio_device());
  }
  void TearDown() override { stop_audio_system(); }

  // Interleaved left, right.
  std::vector<int16_t> mix(int32_t frames) {
    std::vector<int16_t> out(2 * static_cast<std::size_t>(frames));
    mix_audio_frames(out.data(), frames);
    return out;
  }
  // A 16-bit mono buffer holding `samples`.
  AudioBuffer* mono16(const std::vector<int16_t>& samples, int32_t rate) {
    const auto bytes = static_cast<int32_t>(samples.size() * 2);
    AudioBuffer* buffer = create_audio_buffer(bytes, rate, 1, 16);
    uint8_t* data = lock_audio_buffer(buffer, 0, bytes);
    std::memcpy(data, samples.data(), samples.size() * 2);
    unlock_audio_buffer(buffer, data, bytes);
    return buffer;
  }
  // Equal samples stay equal under interpolation, so whatever changes in the output comes from
  // gains, summing or the buffer's end.
  AudioBuffer* constant16(int16_t value, int32_t frames, int32_t rate = RATE) {
    return mono16(std::vector<int16_t>(frames, value), rate);
  }
};

TEST_F(Mixer, HalfRateBuffersAreInterpolatedBetweenTheirSamples) {
  // At half the rate each output frame moves half a source frame: frame 1 falls midway between 0
  // and 4000 and gives 2000.
  AudioBuffer* buffer = mono16({0, 4000, 8000, 12000, 16000}, RATE / 2);
  play_audio_buffer(buffer, false);
  const std::vector<int16_t> out = mix(8);
  const int16_t expected[] = {0, 2000, 4000, 6000, 8000, 10000, 12000, 14000};
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(out[2 * i], expected[i]) << i;
    EXPECT_EQ(out[2 * i + 1], expected[i]) << i;
  }
  // Positions are in bytes: eight output frames pass four source frames of two bytes each.
  EXPECT_EQ(audio_buffer_position(buffer), 4 * 2);
}

TEST_F(Mixer, LoopingWrapsAndTheEndStopsAndRewinds) {
  // 100 frames of 8-bit mono at a quarter of the output rate: 400 output
  // frames play it once.
  AudioBuffer* looped = create_audio_buffer(100, RATE / 4, 1, 8);
  AudioBuffer* once = create_audio_buffer(100, RATE / 4, 1, 8);
  play_audio_buffer(looped, true);
  play_audio_buffer(once, false);
  // 399 output frames are 99.75 source frames, so the buffer is inside its last byte and still
  // playing.
  mix(399);
  EXPECT_TRUE(audio_buffer_playing(once));
  EXPECT_EQ(audio_buffer_position(once), 99);
  // 500 output frames in all make 125 source frames: the looping buffer is 25 into its second
  // round, and the other has stopped and gone back to 0.
  mix(101);
  EXPECT_EQ(audio_buffer_position(looped), 25);
  EXPECT_TRUE(audio_buffer_playing(looped));
  EXPECT_FALSE(audio_buffer_playing(once));
  EXPECT_EQ(audio_buffer_position(once), 0);

  // Position and rate: set, read back, and ignored outside the buffer.
  set_audio_buffer_position(looped, 60);
  // Valid offsets are 0 to 99, so both 100 and -1 leave the position at 60.
  set_audio_buffer_position(looped, 100);
  set_audio_buffer_position(looped, -1);
  EXPECT_EQ(audio_buffer_position(looped), 60);
  set_audio_buffer_rate(looped, RATE);
  mix(30);
  // Now at the full rate, 30 output frames move 30 bytes, from 60 to 90.
  EXPECT_EQ(audio_buffer_position(looped), 90);
  // Rate 0 means the rate the buffer was created with, while 5 is raised to the lowest rate, 100.
  set_audio_buffer_rate(looped, 0);
  EXPECT_EQ(audio_buffer_rate(looped), RATE / 4);
  set_audio_buffer_rate(looped, 5);
  EXPECT_EQ(audio_buffer_rate(looped), 100);
}

TEST_F(Mixer, AFinishedBufferLeavesSilence) {
  AudioBuffer* buffer = constant16(10000, 4);
  play_audio_buffer(buffer, false);
  const std::vector<int16_t> out = mix(8);
  // Index 6 is the left side of frame 3, the buffer's last; silence must begin with frame 4, at
  // index 8.
  EXPECT_EQ(out[6], 10000);
  for (int i = 8; i < 16; ++i) EXPECT_EQ(out[i], 0) << i;
}

// Volume and pan are in hundredths of a decibel, and their attenuations add up. Volume -1000 gives
// 16000 * 10^-0.5, about 5060; with pan 2000 the left side is at -3000 in all, about 506. Volumes
// above 0 count as 0, and -10000 or less is silence.
TEST_F(Mixer, VolumeAndPanBecomeGainsInDecibels) {
  struct Case {
    int32_t attenuation, pan;
    int16_t left, right;
  };
  // 16000 at 10^(a / 2000); the pan attenuates only the far side.
  const Case cases[] = {
      {0, 0, 16000, 16000},       {-1000, 0, 5060, 5060},  {-10000, 0, 0, 0},
      {0, -10000, 16000, 0},      {0, 10000, 0, 16000},    {0, -5000, 16000, 51},
      {-1000, 2000, 505, 5060},   {20, 0, 16000, 16000},   {-20000, 0, 0, 0},
  };
  for (const Case& c : cases) {
    AudioBuffer* buffer = constant16(16000, 64);
    set_audio_buffer_volume(buffer, c.attenuation);
    set_audio_buffer_pan(buffer, c.pan);
    play_audio_buffer(buffer, true);
    const std::vector<int16_t> out = mix(4);
    // Looks at the second frame, and allows a difference of 1 for rounding.
    EXPECT_NEAR(out[2], c.left, 1) << c.attenuation << " " << c.pan;
    EXPECT_NEAR(out[3], c.right, 1) << c.attenuation << " " << c.pan;
    // The buffer loops, so if it were kept it would be added to the next case's output.
    release_audio_buffer(buffer);
  }
}

TEST_F(Mixer, TheSumSaturatesAndEveryFormatReachesBothSides) {
  AudioBuffer* a = constant16(30000, 8);
  AudioBuffer* b = constant16(30000, 8);
  play_audio_buffer(a, true);
  play_audio_buffer(b, true);
  std::vector<int16_t> out = mix(2);
  // 30000 + 30000 is 60000, which must be held at the 16-bit limit instead of wrapping to a
  // negative value.
  EXPECT_EQ(out[0], 32767);
  std::memset(lock_audio_buffer(a, 0, 16), 0x80, 16);  // -32640 each
  std::memset(lock_audio_buffer(b, 0, 16), 0x80, 16);
  out = mix(2);
  // Twice -32640 is -65280, held at the lower limit.
  EXPECT_EQ(out[1], -32768);
  release_audio_buffer(a);
  release_audio_buffer(b);

  // 8-bit stereo: left full, right empty; 16-bit stereo: 1000 and -1000.
  AudioBuffer* s8 = create_audio_buffer(8, RATE, 2, 8);
  uint8_t* bytes = lock_audio_buffer(s8, 0, 8);
  for (int i = 0; i < 8; i += 2) bytes[i] = 0xFF, bytes[i + 1] = 0x00;
  play_audio_buffer(s8, true);
  out = mix(2);
  // 8-bit samples are unsigned around 128 and scaled by 256: (255 - 128) * 256 is 32512, and (0 -
  // 128) * 256 is -32768.
  EXPECT_EQ(out[0], 32512);
  EXPECT_EQ(out[1], -32768);
  release_audio_buffer(s8);

  AudioBuffer* s16 = create_audio_buffer(8, RATE, 2, 16);
  const int16_t frames[4] = {1000, -1000, 1000, -1000};
  std::memcpy(lock_audio_buffer(s16, 0, 8), frames, 8);
  play_audio_buffer(s16, true);
  out = mix(2);
  EXPECT_EQ(out[0], 1000);
  EXPECT_EQ(out[1], -1000);
  EXPECT_EQ(audio_buffer_position(s16), 0);  // two frames, wrapped
}

// A duplicate takes over the volume but starts at position 0, and later settings on either one
// leave the other alone. The samples stay common to both and must live until the last user is
// released.
TEST_F(Mixer, DuplicatesShareSamplesButNothingElse) {
  AudioBuffer* source = constant16(1200, 16);
  set_audio_buffer_volume(source, -1000);
  set_audio_buffer_position(source, 8);
  AudioBuffer* copy = duplicate_audio_buffer(source);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(audio_buffer_volume(copy), -1000);
  EXPECT_EQ(audio_buffer_position(copy), 0);
  set_audio_buffer_volume(copy, 0);
  EXPECT_EQ(audio_buffer_volume(source), -1000);

  // Written through the source, heard through the copy, which outlives it.
  const int16_t value = 7000;
  // Written after the duplicate was made, so hearing 7000 instead of 1200 proves the samples are
  // shared and not copied.
  for (int i = 0; i < 16; ++i) std::memcpy(lock_audio_buffer(source, i * 2, 2), &value, 2);
  EXPECT_TRUE(release_audio_buffer(source));
  play_audio_buffer(copy, false);
  EXPECT_EQ(mix(1)[0], 7000);
  EXPECT_EQ(live_audio_buffers(), 1);
}

TEST_F(Mixer, BadBuffersAndRegionsAreRefused) {
  EXPECT_EQ(create_audio_buffer(100, RATE, 3, 8), nullptr);
  EXPECT_EQ(create_audio_buffer(100, RATE, 1, 12), nullptr);
  // 99 is just below the lowest rate; creation refuses it, whereas set_audio_buffer_rate raises a
  // low rate to 100.
  EXPECT_EQ(create_audio_buffer(100, 99, 1, 8), nullptr);
  EXPECT_EQ(create_audio_buffer(3, RATE, 2, 16), nullptr);  // less than one frame
  // A size below 1 becomes one byte, which is a whole frame in 8-bit mono.
  AudioBuffer* buffer = create_audio_buffer(-5, RATE, 1, 8);
  ASSERT_NE(buffer, nullptr);
  EXPECT_EQ(audio_buffer_size(buffer), 1);
  release_audio_buffer(buffer);

  buffer = create_audio_buffer(2048, RATE, 1, 8);
  // 1024 + 1024 ends exactly at the size of 2048 and is allowed; one byte further on is refused.
  EXPECT_NE(lock_audio_buffer(buffer, 1024, 1024), nullptr);
  EXPECT_EQ(lock_audio_buffer(buffer, 1025, 1024), nullptr);  // would wrap
  EXPECT_EQ(lock_audio_buffer(buffer, -1, 10), nullptr);
  EXPECT_EQ(lock_audio_buffer(buffer, 0, 0), nullptr);

  // Released on another thread; the second release and later use do nothing.
  bool released = false;
  // The join comes before `released` is read, so the two threads do not race on it.
  std::thread([&] { released = release_audio_buffer(buffer); }).join();
  EXPECT_TRUE(released);
  EXPECT_FALSE(release_audio_buffer(buffer));
  play_audio_buffer(buffer, true);
  EXPECT_FALSE(audio_buffer_playing(buffer));
  // A released handle reads as silent: -10000 is the lowest volume.
  EXPECT_EQ(audio_buffer_volume(buffer), -10000);
  EXPECT_EQ(lock_audio_buffer(buffer, 0, 1), nullptr);
  EXPECT_EQ(duplicate_audio_buffer(buffer), nullptr);
  EXPECT_EQ(duplicate_audio_buffer(nullptr), nullptr);
  EXPECT_EQ(live_audio_buffers(), 0);
}

TEST_F(Mixer, AStaleHandleStaysRefusedWhenItsPlaceIsUsedAgain) {
  // The new buffer takes the released one's place (and very likely its
  // memory): the old handle must not reach it.
  AudioBuffer* stale = create_audio_buffer(100, RATE, 1, 8);
  ASSERT_TRUE(release_audio_buffer(stale));
  AudioBuffer* fresh = create_audio_buffer(100, RATE, 1, 8);
  ASSERT_NE(fresh, nullptr);
  // The handles must differ even if the memory is the same, since the handle is all that tells the
  // old buffer from the new.
  EXPECT_NE(fresh, stale);
  EXPECT_FALSE(audio_buffer_live(stale));
  EXPECT_FALSE(release_audio_buffer(stale));
  play_audio_buffer(stale, true);
  EXPECT_EQ(lock_audio_buffer(stale, 0, 1), nullptr);
  EXPECT_TRUE(audio_buffer_live(fresh));
  // Had the stale handle reached the new buffer, the play call above would have started it.
  EXPECT_FALSE(audio_buffer_playing(fresh));
  EXPECT_EQ(live_audio_buffers(), 1);
  EXPECT_TRUE(release_audio_buffer(fresh));
  // A made-up handle names nothing either.
  EXPECT_FALSE(release_audio_buffer(reinterpret_cast<AudioBuffer*>(uintptr_t{0x12345})));
}

TEST_F(Mixer, WithNothingPlayingTheOutputIsSilence) {
  // Filled with 1234 beforehand to show that the mixer writes the silence itself and does not
  // leave or add to what was there.
  std::vector<int16_t> out(64, 1234);
  mix_audio_frames(out.data(), 32);
  EXPECT_EQ(out, std::vector<int16_t>(64, 0));
}

TEST_F(Mixer, ClosingTheDeviceReleasesEveryBuffer) {
  AudioBuffer* buffer = create_audio_buffer(100, RATE, 1, 8);
  // The duplicate's handle is not kept, so closing the device is what has to release it.
  duplicate_audio_buffer(buffer);
  play_audio_buffer(buffer, true);
  close_audio_device();
  EXPECT_EQ(live_audio_buffers(), 0);
  EXPECT_FALSE(audio_buffer_live(buffer));
  EXPECT_EQ(create_audio_buffer(100, RATE, 1, 8), nullptr);
  EXPECT_EQ(audio_output_rate(), 0);
  EXPECT_EQ(mix(4), std::vector<int16_t>(8, 0));
}

}  // namespace
}  // namespace vrel
