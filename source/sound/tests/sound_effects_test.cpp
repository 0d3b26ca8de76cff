// The effect table, its two banks (built, cached, refused when corrupt), the
// rules of the effect channels and the volumes.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "library/config/preferences.h"
#include "library/debug/debug_log.h"
#include "library/system/exit_list.h"
#include "library/system/files.h"
#include "source/sound/tests/effects_test_support.h"

namespace vrel {
namespace {

using test_support::Bytes;
using test_support::pattern_bytes;

// Stores each value as four bytes, lowest byte first, which is how the expected banks hold their
// numbers: 300 becomes 2C 01 00 00 and -1 becomes four FF bytes.
Bytes words(std::initializer_list<int32_t> values) {
  Bytes out;
  for (int32_t v : values)
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(v >> shift));
  return out;
}

// Appends the parts in the order given, with nothing between them, so a bank reads as its headers
// and samples do. An empty part adds no bytes.
Bytes join(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// Checks chosen rows field by field, then walks the whole table for missing names and for the
// exact small set.
TEST(EffectTable, RowsFollowTheirRangesAndEndWithANullRow) {
  struct Row {
    int32_t row;
    const char* name;
    int32_t rate, loop, small;
  };
  // The columns are row, name, rate, loop and small. Many entries are neighbours where one run of
  // names ends and the next begins, such as 39 and 40 or 66 and 67, so a row inserted or dropped
  // before them shows up as a shifted name.
  const Row rows[] = {
      {0, "sound\\HEL222.raw", 11025, 1, 1},   {1, "sound\\UNDRCR22.raw", 22050, 0, 0},
      {12, "sound\\GAT22.raw", 22050, 1, 1},   {13, "sound\\30MCN122.raw", 22050, 1, 1},
      {39, "sound\\CHUFF22.raw", 22050, 0, 1}, {40, "sound\\BANDIT01.raw", 11025, 0, 0},
      {66, "sound\\BANDIT27.raw", 11025, 0, 0}, {67, "sound\\DRONE019.raw", 11025, 0, 0},
      {84, "sound\\DRONE036.raw", 11025, 0, 0}, {85, "sound\\GNDC0001.raw", 11025, 0, 0},
      {139, "sound\\WSO0001.RAW", 11025, 0, 0}, {294, "sound\\WSO0156.RAW", 11025, 0, 0},
      {302, "sound\\FENG0008.RAW", 11025, 0, 0}, {328, "sound\\NATA0026.RAW", 11025, 0, 0},
      {358, "sound\\TPLR0030.RAW", 11025, 0, 0}, {438, "sound\\CHAT0080.raw", 11025, 0, 0},
      {442, "sound\\ARTILERY.raw", 11025, 0, 0}, {443, "sound\\AIR2S22.raw", 22050, 0, 1},
      {447, "sound\\TRUCK.raw", 11025, 1, 0},
  };
  for (const Row& r : rows) {
    EXPECT_STREQ(effect[r.row].file_name, r.name) << r.row;
    EXPECT_EQ(effect[r.row].rate, r.rate) << r.row;
    EXPECT_EQ(effect[r.row].loop, r.loop) << r.row;
    EXPECT_EQ(effect[r.row].small, r.small) << r.row;
  }
  // Collects the flagged rows into a set, so the comparison below catches a flag too many as well
  // as one too few.
  std::set<int32_t> small;
  for (int32_t row = 0; row < NUMBER_OF_SOUND_EFFECTS; ++row) {
    ASSERT_NE(effect[row].file_name, nullptr) << row;
    if (effect[row].small) small.insert(row);
  }
  EXPECT_EQ(small, (std::set<int32_t>{0, 5, 11, 12, 13, 14, 16, 17, 18, 24, 27, 29, 31, 32, 35, 39, 443}));
  // The row after the last effect belongs to the table, and its null name marks the end.
  EXPECT_EQ(effect[NUMBER_OF_SOUND_EFFECTS].file_name, nullptr);
}

// Shares one set of sample files, the exact bytes of the bank they must give and a check of the
// loaded table, so the cases can compare a built, a cached and a rebuilt bank by the same measure.
class SoundBanks : public test_support::SoundGameTest {
 protected:
  // A few rows' files; row 2's is two bytes long.
  void write_some_rows() {
    // Four files fill five rows, because rows 16 and 443 share one. The lengths differ, so a
    // sample loaded into the wrong row is noticed.
    write_row(0, pattern_bytes(300, 0));
    write_row(2, {7, 9});
    write_row(139, pattern_bytes(1000, 139));
    write_row(16, pattern_bytes(200, 16));  // row 443 names the same file
  }
  Bytes bank_file(const char* name) { return test_support::read_bytes(tree.in_cwd(name)); }
  // A full bank is a total, then one record per loaded row in rising order (row, size, bytes),
  // then -1. Here the total is 1702. Rows without a file get no record, and the shared file is
  // stored twice, once for each of its rows.
  Bytes expected_full_bank() {
    // The total sums the files' sizes: row 2's counts 2, its record 4.
    return join({words({300 + 2 + 1000 + 200 + 200, 0, 300}), pattern_bytes(300, 0),
                 words({2, 4}), Bytes{7, 9, 0x80, 0x80}, words({16, 200}), pattern_bytes(200, 16),
                 words({139, 1000}), pattern_bytes(1000, 139), words({443, 200}),
                 pattern_bytes(200, 16), words({-1})});
  }
  // Checks contents first and then counts, so both a wrong sample and a surplus buffer fail.
  void expect_rows_hold_their_files() {
    EXPECT_EQ(contents(effect[0].buffer, 300), pattern_bytes(300, 0));
    // The two-byte sample is filled up with 0x80 to four bytes, and the row's size gives the
    // filled length.
    EXPECT_EQ(effect[2].size, 4);
    EXPECT_EQ(contents(effect[2].buffer, 4), (Bytes{7, 9, 0x80, 0x80}));
    EXPECT_EQ(contents(effect[139].buffer, 1000), pattern_bytes(1000, 139));
    EXPECT_EQ(contents(effect[443].buffer, 200), pattern_bytes(200, 16));
    int32_t loaded = 0;
    // Each comparison adds 0 or 1, which makes this the number of rows holding a buffer.
    for (int32_t row = 0; row < NUMBER_OF_SOUND_EFFECTS; ++row) loaded += effect[row].buffer != nullptr;
    EXPECT_EQ(loaded, 5);
    // The live count must equal the table's count: a sixth buffer would be one that no row owns.
    EXPECT_EQ(live_audio_buffers(), 5);
  }
};

TEST_F(SoundBanks, TheFirstRunBuildsTheFullBankAndTheNextReadsItBack) {
  write_some_rows();
  initialise_sound_data();
  EXPECT_EQ(sound_effects.sound_data_installed, 1);
  EXPECT_EQ(bank_file("sound/maximal.blk"), expected_full_bank());
  expect_rows_hold_their_files();

  deinitialise_sound_data();
  EXPECT_EQ(live_audio_buffers(), 0);
  EXPECT_EQ(sound_effects.sound_data_installed, 0);
  // Only the cache is left to read from.
  for (const char* name : {"HEL222.raw", "CARGOP22.raw", "WSO0001.RAW", "AIR2S22.raw"})
    std::remove(tree.in_cwd(std::string("sound/") + name).c_str());
  // With the sample files gone, the rows can only be filled from the bank written by the first
  // run.
  initialise_sound_data();
  expect_rows_hold_their_files();
  // The size now comes from the bank's record, which holds the filled length 4 and not the file's
  // 2.
  EXPECT_EQ(effect[2].size, 4);
}

// The samples only under the read-only path, this directory without a sound
// folder: the bank is cached here all the same, in a folder made for it, and
// nothing is said.
TEST_F(SoundBanks, ABankOfSamplesFoundElsewhereIsCachedInAFolderMadeHere) {
  // The samples are written in the current directory first and then moved as a whole folder, which
  // leaves no sound folder here.
  write_some_rows();
  test_support::make_directories(tree.rop());
  ASSERT_EQ(std::rename(tree.in_cwd("sound").c_str(), tree.in_rop("sound").c_str()), 0);
  register_read_only_path((tree.rop() + "/").c_str());
  ::testing::internal::CaptureStderr();
  initialise_sound_data();
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  // The path is taken back before the checks, so what they read and any later case do not depend
  // on it.
  register_read_only_path(nullptr);
  EXPECT_EQ(bank_file("sound/maximal.blk"), expected_full_bank());
  // The new folder holds the bank alone: the samples are read where they are and not copied.
  EXPECT_EQ(test_support::list_directory(tree.in_cwd("sound")), std::vector<std::string>{"maximal.blk"});
  expect_rows_hold_their_files();
  deinitialise_sound_data();
}

TEST_F(SoundBanks, AnUnreadableBankIsBuiltAgainAndOneThatCannotBeSavedIsSaid) {
  write_some_rows();
  // This bank has a total of 0 and no records. If it were read after all, no row would be loaded
  // and the check of the rows below would fail.
  write_sound_file("maximal.blk", words({0, SOUND_BANK_END}));
  ::testing::internal::CaptureStderr();
  {
    // The file stays locked only for this block, so the start-up can neither read nor replace it,
    // and the lock is gone before the results are checked.
    test_support::UnreadableFile locked(tree.in_cwd("sound/maximal.blk"), tree.root());
    initialise_sound_data();
  }
  const std::string said = ::testing::internal::GetCapturedStderr();
  // A bank that can't be saved costs only the cache: the effects are loaded and the message goes
  // to the error output.
  EXPECT_EQ(sound_effects.sound_data_installed, 1);
  expect_rows_hold_their_files();
  EXPECT_NE(said.find("vrel: cannot write the cache sound\\maximal.blk"), std::string::npos)
      << said;
  deinitialise_sound_data();
}

TEST_F(SoundBanks, NothingLoadsWithoutEffectsOrWithTheSmallSetChosen) {
  write_some_rows();
  // Each turn starts from effects on and the full set, then changes one switch: effects go to 0 in
  // the first turn, the small set to 1 in the second. Either one alone must stop the load.
  for (int32_t* off : {&sound_effects_enabled, &sound_effects_minimal}) {
    sound_effects_enabled = 1;
    sound_effects_minimal = 0;
    *off = off == &sound_effects_enabled ? 0 : 1;
    initialise_sound_data();
    EXPECT_EQ(sound_effects.sound_data_installed, 0);
    EXPECT_EQ(live_audio_buffers(), 0);
    // No bank may be written either, since it would be found by a later start with other settings.
    EXPECT_FALSE(test_support::path_exists(tree.in_cwd("sound/maximal.blk")));
  }
}

TEST_F(SoundBanks, TheSmallBankHoldsOnlyTheSmallSetAndKeepsRowsAlreadyLoaded) {
  sound_effects_minimal = 1;
  // The length depends on the row, 50 bytes for row 0 and 493 for row 443, so the walk below goes
  // wrong if a size is stored with the wrong record.
  for (int32_t row = 0; row < NUMBER_OF_SOUND_EFFECTS; ++row)
    if (effect[row].small) write_row(row, pattern_bytes(50 + row, row));
  load_minimal_sound_effects();
  EXPECT_EQ(sound_effects.sound_data_installed, 1);
  const Bytes bank = bank_file("sound/minimal.blk");
  // No total: the first record is row 0.
  ASSERT_GE(bank.size(), 8u);
  EXPECT_EQ(Bytes(bank.begin(), bank.begin() + 8), words({0, 50}));
  std::size_t at = 0;
  std::vector<int32_t> rows;
  // Walks the records as a reader would: four bytes of row, four of size, then a jump over the
  // samples. The row -1 ends the walk and has no size after it.
  for (;;) {
    int32_t row;
    std::memcpy(&row, bank.data() + at, 4);
    at += 4;
    if (row == -1) break;
    int32_t n;
    std::memcpy(&n, bank.data() + at, 4);
    at += 4 + static_cast<std::size_t>(n);
    rows.push_back(row);
  }
  // The end mark must be the last thing in the bank, with no bytes behind it.
  EXPECT_EQ(at, bank.size());
  // The same rows as the table's small set, in rising order.
  EXPECT_EQ(rows, (std::vector<int32_t>{0, 5, 11, 12, 13, 14, 16, 17, 18, 24, 27, 29, 31, 32, 35, 39, 443}));

  // From the cache, a row that is loaded keeps its buffer.
  SoundBuffer* kept = effect[5].buffer;
  // Row 0 is emptied by hand while the other sixteen stay loaded. The second load must fill just
  // that gap, which brings the count back to 17; loading every row again would change row 5's
  // pointer.
  internal_free_sound_buffer(effect[0].buffer);
  effect[0].buffer = nullptr;
  load_minimal_sound_effects();
  EXPECT_EQ(effect[5].buffer, kept);
  EXPECT_EQ(contents(effect[0].buffer, 50), pattern_bytes(50, 0));
  EXPECT_EQ(live_audio_buffers(), 17);
}

// Exits run newest first: a release registered again when effects come
// back on would run before a callback registered in between.
TEST_F(SoundBanks, TheReleaseAtExitIsRegisteredOnceHoweverOftenEffectsComeBack) {
  write_some_rows();
  initialise_sound_data();
  // Static, because a lambda without captures can still reach it.
  static bool loaded_at_probe = false;
  register_exit([] { loaded_at_probe = effect[0].buffer != nullptr; });
  deinitialise_sound_data();
  // One load after a release and one on top of a loaded table: neither may register the release
  // again.
  initialise_sound_data();
  initialise_sound_data();
  // The probe was registered after the first load, so it runs before the release and must still
  // see row 0's buffer. The release then clears it.
  do_registered_exits();
  EXPECT_TRUE(loaded_at_probe);
  EXPECT_EQ(effect[0].buffer, nullptr);
  EXPECT_EQ(refused_audio_releases(), 0);
}

// No sample file is written, so the load stops at row 0, the first of the small set. The exit
// happens in a child process, and the dots in the pattern match any character, the path's
// backslash included.
TEST_F(SoundBanks, AMissingSampleOfTheSmallSetIsFatal) {
  sound_effects_minimal = 1;
  install_debug_log();
  EXPECT_EXIT(load_minimal_sound_effects(), ::testing::ExitedWithCode(10),
              "Cannot open : Load File sound.HEL222.raw");
}

// A corrupt or truncated cache is refused, whatever it says, and built anew
// from the sample files: nothing lands outside the table and no buffer it
// made is left behind.
TEST_F(SoundBanks, ACorruptFullBankIsBuiltAnew) {
  struct Case {
    const char* what;
    Bytes bank;
  };
  const Case cases[] = {
      {"row past the table", join({words({4, 448, 4}), Bytes(4, 1), words({-1})})},
      {"negative row", join({words({4, -2, 4}), Bytes(4, 1), words({-1})})},
      {"size past the bound", join({words({4, 0, 16 * 1024 * 1024 + 1}), Bytes(4, 1), words({-1})})},
      {"negative size", join({words({4, 0, -4}), Bytes(4, 1), words({-1})})},
      {"size past the file", join({words({4, 0, 5000}), Bytes(4, 1)})},
      {"no end mark", join({words({4, 0, 4}), Bytes(4, 1)})},
      {"cut inside a header", join({words({4, 0, 4}), Bytes(4, 1), Bytes{1, 0}})},
      {"no total", Bytes{1, 2}},
      {"empty", Bytes{}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Rows and files are set up again for each case, and the effects are released at its end, so
    // no case builds on the one before.
    write_some_rows();
    // A good record first: its buffer must go again with the refusal.
    write_sound_file("maximal.blk", join({words({0, 5, 4}), Bytes(4, 3), c.bank}));
    initialise_sound_data();
    // Row 5 has no sample file here. A buffer left over from the refused bank would raise both
    // counts from five to six.
    expect_rows_hold_their_files();
    // The rebuilt bank must also replace the refused one on disk, or the next start would meet the
    // same bad file.
    EXPECT_EQ(bank_file("sound/maximal.blk"), expected_full_bank());
    deinitialise_sound_data();
    EXPECT_EQ(refused_audio_releases(), 0);
  }
}

TEST_F(SoundBanks, ACorruptSmallBankIsBuiltAnew) {
  sound_effects_minimal = 1;
  for (int32_t row = 0; row < NUMBER_OF_SOUND_EFFECTS; ++row)
    if (effect[row].small) write_row(row, pattern_bytes(20, row));
  // Row 5's record is well formed but holds four bytes of 1, and the row after it is far outside
  // the table. The whole bank is refused, so row 5 must end with its own 20-byte sample.
  write_sound_file("minimal.blk", join({words({5, 4}), Bytes(4, 1), words({9999, 4})}));
  load_minimal_sound_effects();
  EXPECT_EQ(contents(effect[5].buffer, 20), pattern_bytes(20, 5));
  // One buffer for each small row; the one made for row 5 before the refusal must not add an
  // eighteenth.
  EXPECT_EQ(live_audio_buffers(), 17);
}

// Loads a chosen set of rows, each with 4000 bytes of sound, so that the length of a sample in
// mixed frames is known: 16000 at 11025 Hz with output at 44100. Rows left out, such as 3, serve
// as effects without a buffer.
class EffectRules : public test_support::SoundGameTest {
 protected:
  // The order matters: the base set-up comes first, then the files, then the load that reads them.
  void SetUp() override {
    test_support::SoundGameTest::SetUp();
    for (int32_t row : {0, 1, 2, 12, 13, 23, 25, 31, 32, 33, 34, 37, 79, 139, 140, 141, 153, 154,
                        297, 40, 41, 444, 445, 446, 447})
      write_row(row, Bytes(4000, 0x90));
    initialise_sound_data();
  }
};

TEST_F(EffectRules, ChannelVolumeAndRateFollowTheRowAndTheMasterVolume) {
  struct Case {
    int32_t row, volume, master, attenuation, rate, loop;
  };
  // A level v gives 1000 - 64000 / v in whole numbers: 40 gives -600, and 64 would give 0. The
  // master volume scales the effect's own, so 63 under a master of 31 counts as 31 and gives
  // -1064. A level of 0 can't be divided by and gives -10000.
  const Case cases[] = {
      {1, 63, 63, 1000 - 64000 / 63, 22050, 0},  // -15: full level is not 64
      {0, 63, 63, -15, 11025, 1},
      {12, 40, 63, 1000 - 64000 / 40, 22050, 1},
      {2, 63, 31, 1000 - 64000 / 31, 22050, 0},
      {2, 63, 0, -10000, 22050, 0},
      {447, 30, 63, 1000 - 64000 / 30, 11025, 1},
  };
  for (const Case& c : cases) {
    sound_master_volume = c.master;
    const int32_t channel = play_sound_effect(c.row, 5, c.volume, 0);
    ASSERT_GE(channel, 0) << c.row;
    SoundBuffer* buffer = channel_info[channel].buffer;
    EXPECT_EQ(audio_buffer_volume(buffer), c.attenuation) << c.row;
    EXPECT_EQ(audio_buffer_rate(buffer), c.rate) << c.row;
    EXPECT_EQ(channel_info[channel].loop, c.loop) << c.row;
    EXPECT_EQ(channel_info[channel].sample, c.row);
    EXPECT_EQ(set_channel_panning(channel, 0), SAMPLE_PLAYING);
    // Ends the sample before the next case, since the looping rows would otherwise go on holding
    // their channels.
    end_channel_sample(channel);
  }
  // The call gives back no channel, so the row's sample is searched for among the channels that
  // hold a buffer. The result 0 stands for not found and fails the check.
  const int32_t fast = [] {
    play_vmax_speed_sound();
    for (int32_t ch = 0; ch < NUMBER_OF_SOUND_CHANNELS; ++ch)
      if (channel_info[ch].sample == 37 && channel_info[ch].buffer) return audio_buffer_rate(channel_info[ch].buffer);
    return 0;
  }();
  EXPECT_EQ(fast, 44100);
}

TEST_F(EffectRules, NoEffectWithoutItsBufferWithEffectsOffOrWhenTheDuplicateFails) {
  EXPECT_EQ(play_sound_effect(3, 0, 63, 0), -1);  // no file, no buffer
  EXPECT_EQ(play_sound_effect(-1, 0, 63, 0), -1);
  // This index is the null row that ends the table, the first one past the effects.
  EXPECT_EQ(play_sound_effect(NUMBER_OF_SOUND_EFFECTS, 0, 63, 0), -1);
  sound_effects_enabled = 0;
  EXPECT_EQ(play_sound_effect(1, 0, 63, 0), -1);
  sound_effects_enabled = 1;
  // A buffer that went behind the table's back cannot be duplicated: the
  // caller gets no channel rather than one that never sounds.
  internal_free_sound_buffer(effect[1].buffer);
  // The row's pointer is still set, so the call gets as far as duplicating the buffer and fails
  // there.
  EXPECT_EQ(play_sound_effect(1, 0, 63, 0), -1);
  // The channel picked for the failed effect must be free again, with no buffer left in it.
  EXPECT_EQ(get_free_sound_channel(), 0);
  EXPECT_EQ(channel_info[0].buffer, nullptr);
  // Clears the pointer to the freed buffer, so nothing later in the case's clean-up finds it in
  // the table.
  effect[1].buffer = nullptr;
}

TEST_F(EffectRules, TheCockpitChannelGivesWayOnlyAsTheCrewRuleSays) {
  struct Case {
    const char* what;
    // The row already playing, the row asked for next, and the one of the two that must be heard
    // afterwards.
    int32_t playing, requested, sounding;
  };
  const Case cases[] = {
      {"weapons operator interrupted by another line", 139, 141, 141},
      {"weapons operator interrupted by troops deployed", 139, 297, 297},
      {"cargo doors interrupted by the weapons operator", 2, 153, 153},
      {"weapons operator keeps on over a warning", 140, 37, 140},
      {"a warning is never interrupted", 37, 139, 37},
      {"troops deployed is never interrupted", 297, 141, 297},
      {"row 79 stops whatever plays first", 37, 79, 79},
      {"row 79 stops the weapons operator too", 139, 79, 79},
  };
  // Each case begins in silence, plays one row and asks for the other. Exactly one may remain: the
  // loser's count must be 0, so the rows neither overlap nor swap.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    stop_game_sounds();
    play_cockpit_effect(c.playing);
    ASSERT_GE(sound_effects.cockpit_channel, 0);
    play_cockpit_effect(c.requested);
    EXPECT_EQ(sample_on(sound_effects.cockpit_channel), c.sounding);
    EXPECT_EQ(playing_with(c.playing), c.playing == c.sounding ? 1 : 0);
    EXPECT_EQ(playing_with(c.requested), c.requested == c.sounding ? 1 : 0);
    // Cockpit effects play at level 35 whichever row wins: 64000 / 35 is 1828, which gives -828.
    EXPECT_EQ(audio_buffer_volume(channel_info[sound_effects.cockpit_channel].buffer), 1000 - 64000 / 35);
  }
  // The same row again does not restart it.
  stop_game_sounds();
  play_cockpit_effect(139);
  const int32_t channel = sound_effects.cockpit_channel;
  // Moves the sample on from its start, so a restart would show as a changed position.
  mix(1000);
  const int32_t position = sample_position(channel_info[channel].buffer);
  play_cockpit_effect(139);
  EXPECT_EQ(sample_position(channel_info[channel].buffer), position);
  EXPECT_EQ(playing_with(139), 1);
  // Once it has ended, any row plays.
  mix(20000);
  play_cockpit_effect(37);
  EXPECT_EQ(sample_on(sound_effects.cockpit_channel), 37);
  // Without radio effects nothing new is spoken.
  stop_game_sounds();
  // With the switch off, both the weapons operator's row and the radio row stay silent.
  sound_effects.radio_effects_on = 0;
  play_cockpit_effect(139);
  play_radio_effect(40);
  EXPECT_EQ(playing_with(139) + playing_with(40), 0);
}

TEST_F(EffectRules, ASecondRadioMessageIsDroppedUntilTheFirstEnds) {
  play_radio_effect(40);
  const int32_t radio = sound_effects.radio_channel;
  ASSERT_GE(radio, 0);
  // Radio messages play at level 10, which gives -5400.
  EXPECT_EQ(audio_buffer_volume(channel_info[radio].buffer), 1000 - 64000 / 10);
  play_radio_effect(41);
  EXPECT_EQ(playing_with(41), 0);
  mix(4 * 4000 + 10);  // 11025 Hz at 44100: four frames a byte
  play_radio_effect(41);
  EXPECT_EQ(playing_with(41), 1);
  EXPECT_EQ(sample_on(sound_effects.radio_channel), 41);
}

TEST_F(EffectRules, ExplosionsAreThrottledAboveEight) {
  const int32_t rows[] = {23, 25, 31, 32, 33, 34, 37, 31, 32};
  // Eight plays are still allowed. Rows 31 and 32 appear twice in the list, and each play counts,
  // not each different row.
  for (int32_t i = 0; i < 8; ++i) ASSERT_GE(play_sound_effect(rows[i], 0, 63, 0), 0);
  // If this row counted too, the limit would already be passed at the next check.
  play_sound_effect(1, 0, 63, 0);  // not an explosion
  EXPECT_EQ(too_many_explosion_sounds_playing(), 0);
  ASSERT_GE(play_sound_effect(rows[8], 0, 63, 0), 0);
  EXPECT_EQ(too_many_explosion_sounds_playing(), 1);
  play_explosion1_sound(63, 0);
  EXPECT_EQ(playing_with(31) + playing_with(32) + playing_with(33), 6);
}

TEST_F(EffectRules, OneEngineLoopAtATime) {
  // The second start must not add a loop beside the first: row 0 is heard once.
  start_rotor1_sound();
  start_rotor2_sound();
  EXPECT_EQ(playing_with(0), 1);
  const int32_t rotor = sound_effects.rotor_channel;
  EXPECT_EQ(audio_buffer_volume(channel_info[rotor].buffer), 1000 - 64000 / 30);
  set_rotor_rate(9600);
  // Level 64 is the full one: 1000 - 64000 / 64 is 0.
  set_rotor_volume(64);
  EXPECT_EQ(audio_buffer_rate(channel_info[rotor].buffer), 9600);
  EXPECT_EQ(audio_buffer_volume(channel_info[rotor].buffer), 0);
  // Forgets which loop is current while its channel still sounds. Starting the rotor again must
  // still leave a single row 0.
  set_current_rotor_sound(-1);
  start_rotor1_sound();
  EXPECT_EQ(playing_with(0), 1);
  // Starting another engine replaces the running loop: row 0 ends and row 444 takes over.
  start_jet_sound();
  EXPECT_EQ(playing_with(0), 0);
  EXPECT_EQ(playing_with(444), 1);
  start_truck_sound();
  EXPECT_EQ(playing_with(444) + playing_with(447), 1);
  stop_rotor_sound();
  EXPECT_EQ(playing_with(447), 0);
  EXPECT_EQ(sound_effects.current_rotor_sound_effect, -1);
  set_rotor_rate(5000);  // no rotor channel: nothing happens
}

TEST_F(EffectRules, GunLoopsStartOnceAndStopTogether) {
  // While a gun loop runs, further starts do nothing, whether for the same gun or the other one.
  start_gattling_gun_sound();
  start_gattling_gun_sound();
  start_cannon_gun_sound();
  EXPECT_EQ(playing_with(12), 1);
  EXPECT_EQ(playing_with(13), 0);
  // Stopping either gun ends the loop that is running, here row 12, and only then can row 13
  // start.
  stop_cannon_gun_sound();
  EXPECT_EQ(playing_with(12), 0);
  start_cannon_gun_sound();
  EXPECT_EQ(playing_with(13), 1);
}

// Every loop ends with the flight's sounds, so the next start sounds again.
TEST_F(EffectRules, StoppingTheGameSoundsForgetsEveryLoop) {
  start_rotor1_sound();
  start_gattling_gun_sound();
  play_radio_effect(40);
  play_cockpit_effect(139);
  stop_game_sounds();
  for (int32_t ch = 0; ch < NUMBER_OF_SOUND_CHANNELS; ++ch) EXPECT_EQ(channel_info[ch].buffer, nullptr);
  EXPECT_EQ(sound_effects.radio_channel, -1);
  EXPECT_EQ(sound_effects.cockpit_channel, -1);
  // A loop still remembered as running would make these starts do nothing, so they show that the
  // stop cleared the records as well as the channels.
  start_rotor1_sound();
  start_gattling_gun_sound();
  EXPECT_EQ(playing_with(0), 1);
  EXPECT_EQ(playing_with(12), 1);
}

TEST_F(EffectRules, AReclaimedChannelIsNoLongerTheRadioOrCockpitChannel) {
  play_radio_effect(40);
  const int32_t radio = sound_effects.radio_channel;
  // Ten frames past the end of the message: it is over, but its channel number is still recorded.
  mix(4 * 4000 + 10);
  const int32_t channel = play_sound_effect(1, 0, 63, 0);
  EXPECT_EQ(channel, radio);
  // The number must be dropped when the channel is given away, or row 1's sound would pass for the
  // radio message.
  EXPECT_EQ(sound_effects.radio_channel, -1);
}

TEST_F(EffectRules, NothingSoundsWithoutSoundOutput) {
  // Sent after the set-up has loaded the rows, so the silence comes from the missing output and
  // not from missing samples.
  send_window_request(WindowRequest::RELEASE_SOUND, 0);
  EXPECT_EQ(play_sound_effect(1, 0, 63, 0), -1);
  play_cockpit_effect(139);
  play_radio_effect(40);
  start_rotor1_sound();
  EXPECT_EQ(sound_effects.cockpit_channel, -1);
  EXPECT_EQ(sound_effects.radio_channel, -1);
  EXPECT_EQ(sound_effects.current_rotor_sound_effect, -1);
  // Empties the table so that the load has to make new buffers. The sample files are still there,
  // yet it must report nothing installed.
  for (int32_t row = 0; row < NUMBER_OF_SOUND_EFFECTS; ++row) effect[row].buffer = nullptr;
  initialise_sound_data();
  EXPECT_EQ(sound_effects.sound_data_installed, 0);
}

class SoundVolumes : public test_support::SoundGameTest {};

TEST_F(SoundVolumes, TheKeysThatArePresentAreReadAndClamped) {
  test_support::write_text_file(tree.in_cwd("prefs.cfg"),
                                "Sound Master Volume=40\r\nSound Music Volume=99\r\n"
                                "Sound Effects Volume=-3\r\n");
  set_preferences_filename("prefs.cfg");
  // This key is absent from the file, so the value 12 has to survive the load.
  sound_speech_volume = 12;
  load_sound_preferences();
  EXPECT_EQ(sound_master_volume, 40);
  // 99 is cut to the top level 63, and -3 below is raised to 0.
  EXPECT_EQ(sound_music_volume, 63);
  EXPECT_EQ(sound_effects_volume, 0);
  EXPECT_EQ(sound_speech_volume, 12);
}

TEST_F(SoundVolumes, TheMasterVolumeLeavesTheMusicVolumeAndItsKey) {
  set_sound_music_volume(20);
  set_sound_master_volume(40);
  int value = 0;
  EXPECT_EQ(sound_music_volume, 20);
  // The result 1 says the key is present; the value is checked apart.
  EXPECT_EQ(get_preferences_int("Sound Music Volume", &value), 1);
  EXPECT_EQ(value, 20);
  EXPECT_EQ(get_preferences_int("Sound Master Volume", &value), 1);
  EXPECT_EQ(value, 40);
  // The master volume acts on the stream only: 20 * 40 / 63 is 12 in whole numbers, while the
  // stored music volume stays 20.
  EXPECT_EQ(music_stream_volume(), 20 * 40 / 63);
}

}  // namespace
}  // namespace vrel
