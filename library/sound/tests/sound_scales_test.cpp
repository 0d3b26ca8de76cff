// The program's volume and pan scales, how they sound, running without a
// sound device, and the sound card preferences.
#include <gtest/gtest.h>

#include "library/config/preferences.h"
#include "library/sound/tests/sound_test_support.h"

namespace vrel {
namespace {

TEST(SoundScales, VolumeBecomesHundredthsOfADecibel) {
  struct Case {
    int32_t volume, attenuation;
  };
  // The division drops its fraction: for 63, 64000 / 63 gives 1015 and 1000 - 1015 = -15. Volume 1
  // would give -63000 and 65 would give 16, so both are clamped.
  const Case cases[] = {{64, 0},      {63, -15},     {32, -1000}, {7, -8142}, {6, -9666},
                        {1, -10000},  {0, -10000},   {-5, -10000}, {65, 0},   {1000, 0}};
  for (const Case& c : cases) EXPECT_EQ(sound_volume_to_attenuation(c.volume), c.attenuation) << c.volume;
  // The attenuation is clamped before it is converted: -20000 counts as -10000, and 64000 / 11000
  // gives 5. Silence therefore reads back as 5, not 0.
  const Case back[] = {{64, 0}, {32, -1000}, {5, -10000}, {64, 500}, {5, -20000}};
  for (const Case& c : back) EXPECT_EQ(attenuation_to_sound_volume(c.attenuation), c.volume) << c.attenuation;
  for (int32_t v = 8; v <= 64; ++v)
    EXPECT_EQ(attenuation_to_sound_volume(sound_volume_to_attenuation(v)), v) << v;
}

TEST(SoundScales, PanRunsFromFullLeftThroughTheCentreToFullRight) {
  struct Case {
    int32_t pan, hundredths;
  };
  // The figures fit pan * 20000 / 65535 - 10000 with the fraction dropped before the subtraction:
  // 0x7FFF gives 9999 - 10000 = -1, and 0x8001 still gives 0. The last two cases lie outside the
  // range and take the nearer end.
  const Case cases[] = {{0, -10000},     {1, -10000},     {0x4000, -5000}, {0x7FFF, -1},
                        {0x8000, 0},     {0x8001, 0},     {0xC000, 5000},  {0xFFFF, 10000},
                        {-1, -10000},    {0x7FFFFFFF, 10000}};
  for (const Case& c : cases) EXPECT_EQ(sound_pan_to_pan(c.pan), c.hundredths) << c.pan;
}

using SoundLevels = test_support::SoundTest;
using test_support::MIXER_RATE;

TEST_F(SoundLevels, VolumeAndPanReachTheOutput) {
  SoundBuffer* buffer = effect(100, 0xC0);  // 16384 on both sides
  play_sample(buffer, 1);
  set_sample_volume(buffer, 32);
  EXPECT_EQ(sample_volume(buffer), 32);
  std::vector<int16_t> out = mix(4);
  // Volume 32 is -1000 hundredths, or 10 dB down: 16384 * 0.3162 is about 5181.
  EXPECT_NEAR(out[0], 5181, 1);
  EXPECT_NEAR(out[1], 5181, 1);
  // Back to full volume, so that the pan is measured alone.
  set_sample_volume(buffer, 64);
  set_sample_pan(buffer, 0);
  out = mix(4);
  EXPECT_EQ(out[0], 16384);
  EXPECT_EQ(out[1], 0);
  set_sample_pan(buffer, 0x4000);  // the right side 50 dB down
  out = mix(4);
  EXPECT_EQ(out[0], 16384);
  // 50 dB down is a factor of 0.00316, which leaves about 52 of 16384.
  EXPECT_NEAR(out[1], 52, 1);
  set_sample_volume(buffer, 0);
  EXPECT_EQ(mix(4), std::vector<int16_t>(8, 0));
  // The effect's rate and position as the channel code sets them.
  set_sample_playback_rate(buffer, MIXER_RATE / 2);
  set_sample_position(buffer, 40);
  // At half the mixer's rate ten frames are five bytes, so the cursor goes from 40 to 45. It moves
  // although the volume is still 0.
  mix(10);
  EXPECT_EQ(sample_position(buffer), 45);
  end_sample(buffer);
  EXPECT_EQ(sample_status(buffer), SAMPLE_STOPPED);
}

// The sound device cannot be opened: the program runs silent and nothing
// is fatal.
TEST(SoundWithoutDevice, EveryOperationReportsSilence) {
  // start_sound presets its result to 7, so the 0 shows that the request's handler ran and wrote
  // its answer.
  EXPECT_EQ(test_support::start_sound(AUDIO_DEVICE_NONE), 0);
  EXPECT_EQ(sound_installed, 0);
  EXPECT_EQ(direct_sound, 0);
  EXPECT_EQ(create_sound_buffer(1000, 22050, SOUND_FORMAT_MONO_8), nullptr);
  EXPECT_EQ(get_streaming_sample(SOUND_FORMAT_MONO_8), nullptr);
  EXPECT_EQ(get_free_sound_channel(), -1);
  EXPECT_EQ(get_channel_sample_status(0), SAMPLE_STOPPED);

  int32_t not_a_buffer = 0;
  // Not null, yet no buffer either: a null check alone would let it through, so each operation has
  // to notice the missing sound before it looks at the pointer.
  auto* stale = reinterpret_cast<SoundBuffer*>(&not_a_buffer);
  EXPECT_EQ(duplicate_sound_buffer(stale), nullptr);
  EXPECT_EQ(sample_status(stale), SAMPLE_STOPPED);
  EXPECT_EQ(sample_volume(stale), -10000);  // the bare attenuation of silence
  EXPECT_EQ(sample_position(stale), 0);
  EXPECT_EQ(lock_sound_buffer(stale, 0, 1), nullptr);
  play_sample(stale, 1);
  end_sample(stale);
  set_sample_volume(stale, 10);
  set_sample_pan(stale, 10);
  set_sample_playback_rate(stale, 11025);
  set_sample_position(stale, 0);
  unlock_sound_buffer(stale, nullptr, 0);
  free_sound_buffer(stale);
  play_sound_effect_sample(1, 0, stale, 0, 11025, 64, 0, 0);
  end_channel_sample(0);
  pause_all_sound();
  resume_all_sound();
  pause_all_library_sound();
  resume_all_library_sound();
  EXPECT_EQ(channel_info[0].buffer, nullptr);
  send_window_request(WindowRequest::RELEASE_SOUND, 0);
}

TEST(SoundCard, SettingsComeFromAndGoToTheirPreferences) {
  set_preferences_int("Sound IRQ", 5);
  // A leftover value that loading must replace with the default of 1, as no card type has been
  // stored yet.
  sound_card_type = 9;
  load_sound_card_preferences();
  EXPECT_EQ(sound_card_type, 1);
  EXPECT_EQ(sound_irq, 5);
  EXPECT_EQ(sound_address, 0);
  set_sound_card_type(3);
  set_sound_address(0x220);
  set_sound_irq(7);
  set_sound_dma(1);
  // Cleared so that the values checked below can only have come from the preferences.
  sound_card_type = sound_address = sound_irq = sound_dma = 0;
  load_sound_card_preferences();
  EXPECT_EQ(sound_card_type, 3);
  EXPECT_EQ(sound_address, 0x220);
  EXPECT_EQ(sound_irq, 7);
  EXPECT_EQ(sound_dma, 1);
}

}  // namespace
}  // namespace vrel
