// The tree's sounds read back by the game: every effect row through its
// bank, the title music through the stream, the speech clips.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "source/sound/tests/effects_test_support.h"
#include "tools/data_builder/data_builder.h"

namespace vrel {
namespace {

using test_support::Bytes;

// The tree built into the test's current directory, with sound started on
// the test's own mixer clock.
class TreeSounds : public test_support::SoundGameTest {
 protected:
  TreeSounds() : test_support::SoundGameTest(22000) {}
  void SetUp() override {
    test_support::SoundGameTest::SetUp();
    ASSERT_GT(data_builder::build_data_tree(tree.cwd()), 0);
  }
  static std::string native(const char* name) {
    std::string path = name;
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
  }
  Bytes file(const char* name) { return test_support::read_bytes(tree.in_cwd(native(name))); }
  static int largest_step(const Bytes& b, std::size_t stride) {
    int top = 0;
    for (std::size_t i = stride; i < b.size(); ++i) top = std::max(top, std::abs(b[i] - b[i - stride]));
    return top;
  }
  static bool near_silence(uint8_t v, int margin) { return std::abs(v - 128) <= margin; }
};

TEST_F(TreeSounds, EveryEffectLoadsThroughTheBankAndStartsAndEndsCleanly) {
  initialise_sound_data();
  ASSERT_EQ(sound_effects.sound_data_installed, 1);
  EXPECT_TRUE(test_support::path_exists(tree.in_cwd("sound/maximal.blk")));
  for (int32_t row = 0; row < NUMBER_OF_SOUND_EFFECTS; ++row) {
    const SoundEffectEntry& e = effect[row];
    SCOPED_TRACE(e.file_name);
    ASSERT_NE(e.buffer, nullptr);
    const Bytes bytes = file(e.file_name);
    EXPECT_EQ(e.size, static_cast<int32_t>(bytes.size()));
    const double seconds = static_cast<double>(bytes.size()) / e.rate;
    EXPECT_GT(seconds, 0.04);
    EXPECT_LT(seconds, 8.0);
    uint8_t* data = lock_sound_buffer(e.buffer, 0, e.size);
    ASSERT_NE(data, nullptr);
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), data));
    unlock_sound_buffer(e.buffer, data, e.size);
    // Loud enough to hear, and never a click at the ends or the seam.
    const auto [low, high] = std::minmax_element(bytes.begin(), bytes.end());
    EXPECT_GT(*high - *low, 60);
    if (e.loop) {
      EXPECT_LE(std::abs(bytes.back() - bytes.front()), largest_step(bytes, 1));
    } else {
      EXPECT_TRUE(near_silence(bytes.front(), 3));
      EXPECT_TRUE(near_silence(bytes.back(), 3));
    }
  }
  // The small set, built from the same files, loads as well.
  deinitialise_sound_data();
  sound_effects_minimal = 1;
  load_minimal_sound_effects();
  for (int32_t row = 0; row < NUMBER_OF_SOUND_EFFECTS; ++row)
    EXPECT_EQ(effect[row].buffer != nullptr, effect[row].small == 1) << row;
}

TEST_F(TreeSounds, TheTitleMusicStreamsInStereoAndRunsOnFromItsLoopPoint) {
  const Bytes theme = file(title_music_name);
  ASSERT_GT(theme.size(), static_cast<std::size_t>(TITLE_MUSIC_LOOP_OFFSET) + 40 * 44000);
  ASSERT_EQ(theme.size() % 2, 0u);
  // The end runs into the loop point as smoothly as the piece runs anywhere.
  const int step = largest_step(theme, 2);
  EXPECT_LE(std::abs(theme[theme.size() - 2] - theme[TITLE_MUSIC_LOOP_OFFSET]), step);
  EXPECT_LE(std::abs(theme[theme.size() - 1] - theme[TITLE_MUSIC_LOOP_OFFSET + 1]), step);
  int differ = 0;
  for (std::size_t i = 0; i < theme.size(); i += 2) differ += theme[i] != theme[i + 1];
  EXPECT_GT(differ, static_cast<int>(theme.size() / 8));  // really two channels
  EXPECT_TRUE(near_silence(theme[0], 2));

  start_music();
  ASSERT_NE(music_state.music_sample, nullptr);
  EXPECT_EQ(streaming_stereo_sample, 1);
  uint8_t* ring = lock_sound_buffer(music_state.music_sample, 0, music_state.music_head);
  ASSERT_NE(ring, nullptr);
  EXPECT_TRUE(std::equal(ring, ring + music_state.music_head, theme.begin()));
  unlock_sound_buffer(music_state.music_sample, ring, music_state.music_head);
}

TEST_F(TreeSounds, EverySpeechClipIsThereAndEndsInSilence) {
  for (int32_t row = 40; row <= 438; ++row) {
    const Bytes clip = file(effect[row].file_name);
    SCOPED_TRACE(effect[row].file_name);
    ASSERT_GT(clip.size(), static_cast<std::size_t>(effect[row].rate) / 3);
    // The stream may cut the last bytes of a clip: they are silence.
    const std::size_t tail = effect[row].rate / 10;
    EXPECT_TRUE(std::all_of(clip.end() - tail, clip.end(), [](uint8_t v) { return near_silence(v, 2); }));
  }
}

// Each mission of the tree is narrated under the name the mission select
// screen streams it by, and so is each stage of the campaigns.
TEST_F(TreeSounds, EveryMissionAndCampaignStageIsNarrated) {
  std::vector<std::string> names = {"SARATT01", "SARATT02", "SARATT03", "SARATT04"};
  for (const char* code : {"VURAV", "KOREA", "AFGHN"}) {
    const std::string c = code;
    for (int n = 1; n <= 5; ++n) names.push_back(c + "S0" + std::to_string(n));
    names.push_back(c + "L00");
    names.push_back(c + "E11");
    names.push_back(c + "D01");
    for (int level = 3; level <= 10; ++level) {
      std::string two = std::to_string(level);
      if (level < 10) two.insert(two.begin(), '0');
      names.push_back(c + "C" + two);  // the campaign missions are numbered by their level
      names.push_back(c + "L" + two);
      names.push_back(c + "D" + two);
    }
  }
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    const Bytes clip = test_support::read_bytes(tree.in_cwd("speech/" + name + ".raw"));
    // A sentence or more at the speech rate, ending in silence.
    ASSERT_GT(clip.size(), 22000u);
    EXPECT_TRUE(std::all_of(clip.end() - 2200, clip.end(), [](uint8_t v) { return near_silence(v, 2); }));
  }
}

}  // namespace
}  // namespace vrel
