// Streams through the 512 KB ring against the mixer's own play cursor:
// repeats, endings, store and resume, fades.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>

#include "library/os/timer.h"
#include "library/system/exit_list.h"
#include "library/system/threads.h"
#include "source/sound/tests/effects_test_support.h"

namespace vrel {
namespace {

using test_support::Bytes;
using test_support::pattern_bytes;

// Waits counted instead of waited, with the stream's attenuation at each.
struct CountedWaits {
  static inline std::vector<int32_t> sleeps, busy, levels;
  static void sleep(int32_t steps) {
    sleeps.push_back(steps);
    levels.push_back(audio_buffer_volume(music_state.music_sample));
  }
  static void busy_wait(int32_t steps) {
    busy.push_back(steps);
    levels.push_back(audio_buffer_volume(music_state.music_sample));
  }
  static void clear() { sleeps.clear(), busy.clear(), levels.clear(); }
};

// The output runs at 22000 Hz, so a 22000 Hz stream moves one frame a
// mixed frame and what is heard can be read back byte for byte.
class MusicStream : public test_support::SoundGameTest {
 protected:
  MusicStream() : test_support::SoundGameTest(22000) {}
  void SetUp() override {
    test_support::SoundGameTest::SetUp();
    CountedWaits::clear();
    set_music_waits({CountedWaits::sleep, CountedWaits::busy_wait});
  }
  void TearDown() override {
    use_default_music_waits();
    test_support::SoundGameTest::TearDown();
  }
  // Mixes `frames` in steps of a tenth of a second, running the reader
  // after each as its thread would (or not, when it is held up); returns
  // the bytes heard (both channels of a stereo stream, in order).
  Bytes play(int32_t frames, bool stereo, bool reader = true) {
    Bytes heard;
    const double gain = std::pow(10.0, (1000 - 64000.0 / music_stream_volume()) / 2000.0);
    for (int32_t done = 0; done < frames;) {
      const int32_t n = std::min(2200, frames - done);
      const std::vector<int16_t> out = mix(n);
      for (int32_t i = 0; i < n; ++i) {
        for (int32_t side = 0; side < (stereo ? 2 : 1); ++side)
          heard.push_back(static_cast<uint8_t>(128 + std::lround(out[2 * i + side] / (256.0 * gain))));
      }
      done += n;
      if (reader) music_reader_pass();
    }
    return heard;
  }
  static Bytes slice(const Bytes& bytes, std::size_t from, std::size_t count) {
    return Bytes(bytes.begin() + from, bytes.begin() + from + count);
  }
  // A looping stream heard from `start`: the file to its end, then again
  // from the loop point, for `count` bytes.
  static Bytes looped(const Bytes& file, std::size_t start, std::size_t loop, std::size_t count) {
    Bytes out;
    for (std::size_t at = start; out.size() < count;) {
      out.push_back(file[at]);
      if (++at == file.size()) at = loop;
    }
    return out;
  }
  int32_t ring_volume() { return sample_volume(music_state.music_sample); }
};

TEST_F(MusicStream, TheFirstPreReadFillsTheRingToItsLimitAndPlays) {
  write_sound_file("theme.raw", pattern_bytes(600000, 1));
  start_music();
  const MusicState& m = music_state;
  ASSERT_NE(m.music_sample, nullptr);
  EXPECT_EQ(m.music_head, 224 * 2048);
  EXPECT_EQ(m.music_space, 65536);
  EXPECT_EQ(get_file_position(m.music), 224 * 2048);
  EXPECT_EQ(m.current.stereo, 2);
  EXPECT_EQ(streaming_stereo_sample, 1);
  EXPECT_EQ(audio_buffer_rate(m.music_sample), 22000);
  EXPECT_EQ(sample_status(m.music_sample), SAMPLE_PLAYING);
  EXPECT_EQ(ring_volume(), 63);
  EXPECT_EQ(contents(m.music_sample, 224 * 2048), slice(pattern_bytes(600000, 1), 0, 224 * 2048));
  EXPECT_EQ(playing_theme(), 1);
  EXPECT_EQ(playing_non_repeating_sample(), 0);
}

TEST_F(MusicStream, NoStreamWithMusicAndSpeechOffOrWithoutItsFile) {
  write_sound_file("theme.raw", pattern_bytes(10000, 1));
  sound_music_enabled = 0;
  start_music();
  sound_speech_enabled = 0;
  stream_sample("sound\\theme.raw", 2, 22000, 1, 0);
  EXPECT_EQ(music_state.music, nullptr);
  sound_music_enabled = sound_speech_enabled = 1;
  stream_sample("sound\\absent.raw", 1, 22000, 0, 0);
  EXPECT_EQ(music_state.music_sample, nullptr);
}

// The title repeats from its loop point in the middle of a block, and with
// the reader keeping up nothing is lost or heard twice, across many laps of
// the ring.
TEST_F(MusicStream, TheTitleRepeatsFromItsLoopPointWithoutAGap) {
  const Bytes file = pattern_bytes(490000, 2);
  write_sound_file("theme.raw", file);
  start_music();
  const Bytes heard = play(660000, true);  // 30 s: 2.5 laps of the ring
  EXPECT_EQ(heard, looped(file, 0, TITLE_MUSIC_LOOP_OFFSET, heard.size()));
  EXPECT_EQ(music_state.music_head % 2048, 0);
}

// The reader as its own cooperative thread on the virtual clock, started by
// the sound's start-up: it waits for sound, then keeps ahead of the cursor.
TEST_F(MusicStream, TheReaderThreadKeepsUpOnTheClock) {
  const Bytes file = pattern_bytes(490000, 12);
  write_sound_file("theme.raw", file);
  set_timer_virtual(true);
  create_system_thread();
  initialise_sound();
  start_music();
  Bytes heard;
  for (int32_t step = 0; step < 300; ++step) {  // 30 s of music
    const Bytes part = play(2200, true, false);
    heard.insert(heard.end(), part.begin(), part.end());
    advance_virtual_ticks(10);  // the same tenth of a second on the clock
    for (int i = 0; i < 3; ++i) yield();
  }
  EXPECT_EQ(heard, looped(file, 0, TITLE_MUSIC_LOOP_OFFSET, heard.size()));
}

// A sleep that lets the clock run and the other threads have their turn,
// as the real one does.
void clocked_sleep(int32_t steps) {
  advance_virtual_ticks(steps);
  yield();
}

// The reader finds the first clip played out while a second one's fade is
// under way: it must not bring the title back over the second clip.
TEST_F(MusicStream, AClipStartedWhileTheReaderWaitsToResumeIsNotCutOff) {
  write_sound_file("theme.raw", pattern_bytes(600000, 13));
  write_sound_file("one.raw", pattern_bytes(8000, 14));
  write_sound_file("two.raw", pattern_bytes(100000, 15));
  set_timer_virtual(true);
  create_system_thread();
  initialise_sound();
  set_music_waits({clocked_sleep, CountedWaits::busy_wait});
  start_music();
  stream_sample("sound\\one.raw", 1, 22000, 0, 0);
  ASSERT_EQ(music_state.waiting_for_buffer_empty, 1);
  mix(12000);  // the first clip has played out; the reader has not looked yet
  stream_sample("sound\\two.raw", 1, 22000, 0, 0);
  for (int i = 0; i < 20; ++i) clocked_sleep(20);
  const MusicState& m = music_state;
  EXPECT_STREQ(m.current.name, "sound\\two.raw");
  EXPECT_EQ(m.stream_store, 1);
  EXPECT_EQ(playing_non_repeating_sample(), 1);
  // Once the second clip has played out, the title comes back.
  for (int i = 0; i < 60 && playing_non_repeating_sample(); ++i) {
    mix(2200);
    clocked_sleep(20);
  }
  for (int i = 0; i < 20; ++i) clocked_sleep(20);
  EXPECT_STREQ(m.current.name, "sound\\theme.raw");
  EXPECT_EQ(m.stream_store, 0);
  EXPECT_EQ(sample_status(m.music_sample), SAMPLE_PLAYING);
}

// The same sleep, noting whether the stream still sounds while it fades.
std::vector<int32_t> statuses_while_fading;
void watched_sleep(int32_t steps) {
  clocked_sleep(steps);
  if (music_state.music_fading) statuses_while_fading.push_back(sample_status(music_state.music_sample));
}

// A clip that plays out while another stream fades it is left to the fade:
// stopped at once by the reader, it would end in a click.
TEST_F(MusicStream, TheReaderLeavesAFadeToRunItsCourse) {
  write_sound_file("one.raw", pattern_bytes(8000, 18));
  write_sound_file("two.raw", pattern_bytes(8000, 19));
  set_timer_virtual(true);
  create_system_thread();
  initialise_sound();
  set_music_waits({watched_sleep, CountedWaits::busy_wait});
  stream_sample("sound\\one.raw", 1, 22000, 0, 0);
  mix(12000);  // played out; the reader has not looked yet
  statuses_while_fading.clear();
  stream_sample("sound\\two.raw", 1, 22000, 0, 0);
  ASSERT_FALSE(statuses_while_fading.empty());
  EXPECT_EQ(statuses_while_fading, std::vector<int32_t>(statuses_while_fading.size(), SAMPLE_PLAYING));
  EXPECT_STREQ(music_state.current.name, "sound\\two.raw");
  EXPECT_EQ(playing_non_repeating_sample(), 1);
}

TEST_F(MusicStream, AHeldUpReaderRepeatsTheRingAndCountsNoMoreThanItsSize) {
  const Bytes file = pattern_bytes(2000000, 3);
  write_sound_file("speech.raw", file);
  stream_sample("sound\\speech.raw", 1, 22000, 0, 0);
  // Longer than a lap without the reader: the ring plays again as it was.
  const Bytes heard = play(524288 + 30000, false, false);
  EXPECT_EQ(slice(heard, 0, 458752), slice(file, 0, 458752));
  EXPECT_EQ(slice(heard, 524288, 30000), slice(file, 0, 30000));
  update_music_space();
  EXPECT_GE(music_state.music_space, 0);
  EXPECT_LE(music_state.music_space, 524288);
}

TEST_F(MusicStream, AClipEndsWithSilenceAndStopsOncePlayedOut) {
  const Bytes file = pattern_bytes(100000, 4);
  write_sound_file("clip.raw", file);
  stream_sample("sound\\clip.raw", 1, 22000, 0, 0);
  const MusicState& m = music_state;
  // All of it fits: the file is closed and five silent blocks written.
  EXPECT_EQ(m.music, nullptr);
  EXPECT_EQ(m.waiting_for_buffer_empty, 1);
  const int32_t full_blocks = 100000 / 2048;
  EXPECT_EQ(m.music_head, (full_blocks + 5) * 2048);
  EXPECT_EQ(contents(m.music_sample, full_blocks * 2048), slice(file, 0, full_blocks * 2048));
  const Bytes tail = contents(m.music_sample, m.music_head);
  EXPECT_EQ(slice(tail, full_blocks * 2048, 5 * 2048), Bytes(5 * 2048, 0x80));
  EXPECT_EQ(playing_non_repeating_sample(), 1);
  // It stops once no more than 12287 bytes wait unplayed.
  const int32_t end = m.music_head - (524288 - 512001);
  play(end - 2200, false);
  EXPECT_EQ(playing_non_repeating_sample(), 1);
  EXPECT_EQ(sample_status(m.music_sample), SAMPLE_PLAYING);
  play(2200 + 2200, false);
  EXPECT_EQ(playing_non_repeating_sample(), 0);
  EXPECT_EQ(sample_status(m.music_sample), SAMPLE_STOPPED);
}

TEST_F(MusicStream, SpeechDuringTheTitleStoresItAndItResumesWhereItWas) {
  // Not the title's own rate: the resumption keeps the rate it was given.
  const Bytes title = pattern_bytes(1200000, 5);
  write_sound_file("tune.raw", title);
  write_sound_file("one.raw", pattern_bytes(30000, 6));
  write_sound_file("two.raw", pattern_bytes(20000, 7));
  stream_sample("sound\\tune.raw", 2, 11025, 1, 4096);
  set_sample_playback_rate(music_state.music_sample, 22000);  // heard at one byte a frame
  const Bytes before = play(100000, true);
  const int64_t played = sample_position(music_state.music_sample);
  EXPECT_EQ(played, 200000);

  stream_sample("sound\\one.raw", 1, 22000, 0, 0);
  const MusicState& m = music_state;
  EXPECT_EQ(m.stream_store, 1);
  EXPECT_EQ(m.stored_file_position, played);
  EXPECT_EQ(m.stored.rate, 11025);
  EXPECT_EQ(playing_theme(), 0);
  // The title faded out in 64 steps of 2 clock steps while the clip started.
  EXPECT_EQ(CountedWaits::sleeps, std::vector<int32_t>(64, 2));
  EXPECT_EQ(audio_buffer_rate(m.music_sample), 22000);
  EXPECT_EQ(m.current.stereo, 1);

  // A second clip over the first: the title stays stored.
  play(5000, false);
  stream_sample("sound\\two.raw", 1, 22000, 0, 0);
  EXPECT_EQ(m.stream_store, 1);
  EXPECT_EQ(m.stored_file_position, played);
  EXPECT_STREQ(m.current.name, "sound\\two.raw");
  for (int i = 0; i < 30 && playing_non_repeating_sample(); ++i) play(2200, false);
  EXPECT_EQ(playing_non_repeating_sample(), 0);

  // The title is back, at its place and its rate.
  EXPECT_STREQ(m.current.name, "sound\\tune.raw");
  EXPECT_EQ(m.stream_store, 0);
  EXPECT_EQ(playing_theme(), 1);
  EXPECT_EQ(audio_buffer_rate(m.music_sample), 11025);
  EXPECT_EQ(sample_status(m.music_sample), SAMPLE_PLAYING);
  EXPECT_EQ(contents(m.music_sample, 4096), slice(title, played, 4096));
}

int32_t open_descriptors() {
  int32_t n = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) ++n;
  return n;
}

// Restoring while a long clip is still being read: the title comes back and
// the clip's file is closed, not left open behind it.
TEST_F(MusicStream, RestoringDuringALongClipClosesItAndResumesTheTitle) {
  write_sound_file("theme.raw", pattern_bytes(600000, 16));
  write_sound_file("long.raw", pattern_bytes(700000, 17));
  start_music();
  const int32_t with_one_file = open_descriptors();
  play(50000, true);
  stream_sample("sound\\long.raw", 1, 22000, 0, 0);
  ASSERT_NE(music_state.music, nullptr);
  play(20000, false);
  restore_music();
  const MusicState& m = music_state;
  EXPECT_STREQ(m.current.name, "sound\\theme.raw");
  EXPECT_EQ(m.stream_store, 0);
  EXPECT_EQ(sample_status(m.music_sample), SAMPLE_PLAYING);
  EXPECT_EQ(open_descriptors(), with_one_file);
}

TEST_F(MusicStream, AResumptionFromBeforeTheFileStartsAtTheLoopPoint) {
  // The reader has wrapped to the loop point while the cursor has not: the
  // bytes waiting in the ring reach back before the start of the file.
  const Bytes tune = pattern_bytes(500000, 8);
  write_sound_file("short.raw", tune);
  write_sound_file("clip.raw", pattern_bytes(5000, 9));
  stream_sample("sound\\short.raw", 1, 22000, 1, 1000);
  play(100000, false);
  stream_sample("sound\\clip.raw", 1, 22000, 0, 0);
  EXPECT_LT(music_state.stored_file_position, 0);
  for (int i = 0; i < 10 && playing_non_repeating_sample(); ++i) play(2200, false);
  EXPECT_STREQ(music_state.current.name, "sound\\short.raw");
  EXPECT_EQ(contents(music_state.music_sample, 4096), slice(tune, 1000, 4096));
}

TEST_F(MusicStream, AMissingClipLeavesTheMusicPlaying) {
  write_sound_file("theme.raw", pattern_bytes(600000, 1));
  start_music();
  stream_sample("sound\\absent.raw", 1, 22000, 0, 0);
  EXPECT_EQ(music_state.stream_store, 0);
  EXPECT_STREQ(music_state.current.name, "sound\\theme.raw");
  EXPECT_EQ(ring_volume(), 63);
  EXPECT_TRUE(CountedWaits::sleeps.empty());
}

TEST_F(MusicStream, TerminatingDuringSpeechStopsAtOnceAndNothingResumes) {
  write_sound_file("theme.raw", pattern_bytes(600000, 1));
  write_sound_file("clip.raw", pattern_bytes(8000, 2));  // read whole at once
  start_music();
  stream_sample("sound\\clip.raw", 1, 22000, 0, 0);
  CountedWaits::clear();
  terminate_music();
  EXPECT_TRUE(CountedWaits::sleeps.empty());
  EXPECT_EQ(sample_status(music_state.music_sample), SAMPLE_STOPPED);
  EXPECT_EQ(playing_non_repeating_sample(), 0);
  play(44000, false);
  EXPECT_EQ(music_state.music, nullptr);
  EXPECT_EQ(sample_status(music_state.music_sample), SAMPLE_STOPPED);
  EXPECT_EQ(playing_theme(), 1);
}

// A clip read whole is still playing out; faded out instead, it no longer
// counts as playing, or a caller waiting for its end would wait for ever.
TEST_F(MusicStream, AClipFadedOutBeforeItEndsIsNoLongerPlaying) {
  write_sound_file("clip.raw", pattern_bytes(8000, 2));
  stream_sample("sound\\clip.raw", 1, 22000, 0, 0);
  ASSERT_EQ(playing_non_repeating_sample(), 1);
  restore_music();
  EXPECT_EQ(playing_non_repeating_sample(), 0);
  EXPECT_EQ(sample_status(music_state.music_sample), SAMPLE_STOPPED);
}

// Without a streaming buffer nothing plays, so nothing may wait for a clip
// to play out.
TEST_F(MusicStream, AClipWithoutAStreamingBufferDoesNotPlay) {
  write_sound_file("clip.raw", pattern_bytes(100000, 20));
  close_audio_device();  // no buffer can be made from here on
  stream_sample("sound\\clip.raw", 1, 22000, 0, 0);
  for (int i = 0; i < 10; ++i) music_reader_pass();
  EXPECT_EQ(music_state.music, nullptr);
  EXPECT_EQ(playing_non_repeating_sample(), 0);
}

TEST_F(MusicStream, ANameLongerThanItsFieldIsCutNotOverrun) {
  const std::string folder(200, 'a');
  test_support::make_directories(tree.in_cwd("sound/" + folder));
  write_sound_file(folder + "/" + std::string(100, 'b') + ".raw", pattern_bytes(5000, 1));
  const std::string name = "sound\\" + folder + "\\" + std::string(100, 'b') + ".raw";
  stream_sample(name.c_str(), 1, 22000, 0, 0);
  EXPECT_EQ(std::strlen(music_state.current.name), MUSIC_STREAM_NAME_SIZE - 1u);
  EXPECT_EQ(music_state.music, nullptr);  // the cut name names no file
}

TEST_F(MusicStream, FadesTake64StepsOfTwoClockStepsDownFromTheLevelTheyFind) {
  write_sound_file("theme.raw", pattern_bytes(600000, 1));
  start_music();
  set_sample_volume(music_state.music_sample, 40);
  music_fader_routine();
  ASSERT_EQ(CountedWaits::levels.size(), 64u);
  for (int32_t n = 63, i = 0; n >= 0; --n, ++i)
    EXPECT_EQ(CountedWaits::levels[i], sound_volume_to_attenuation(n * 40 / 63)) << n;
  EXPECT_EQ(CountedWaits::sleeps, std::vector<int32_t>(64, 2));
  EXPECT_EQ(sample_status(music_state.music_sample), SAMPLE_STOPPED);
  EXPECT_EQ(music_state.music, nullptr);
  EXPECT_EQ(music_state.music_fading, 0);

  // Before a flight the fade waits busily, and the stream is kept to resume.
  CountedWaits::clear();
  start_music();
  save_and_stop_music();
  EXPECT_EQ(CountedWaits::busy, std::vector<int32_t>(64, 2));
  EXPECT_TRUE(CountedWaits::sleeps.empty());
  EXPECT_EQ(music_state.music_sample, nullptr);
  EXPECT_EQ(music_state.stream_store, 1);
  restore_music();
  EXPECT_EQ(playing_theme(), 1);
  EXPECT_STREQ(music_state.current.name, "sound\\theme.raw");
  EXPECT_EQ(sample_status(music_state.music_sample), SAMPLE_PLAYING);
  // With nothing stored, restoring fades the stream out.
  CountedWaits::clear();
  restore_music();
  EXPECT_EQ(CountedWaits::sleeps.size(), 64u);
  EXPECT_EQ(sample_status(music_state.music_sample), SAMPLE_STOPPED);
}

TEST_F(MusicStream, TheMusicVolumeFollowsTheMasterVolume) {
  write_sound_file("theme.raw", pattern_bytes(600000, 1));
  start_music();
  set_sound_music_volume(32);
  EXPECT_EQ(ring_volume(), 32);
  set_sound_master_volume(63 / 3);
  EXPECT_EQ(sound_music_volume, 32);
  EXPECT_NEAR(ring_volume(), 32 / 3, 1);
}

}  // namespace
}  // namespace vrel
