// The preferences screen's controls: each writes its key at once and sets
// what it stands for; the buttons follow the settings in memory.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "library/config/preferences.h"
#include "library/graphics/screen.h"
#include "library/os/audio.h"
#include "library/os/joystick_device.h"
#include "library/sound/sound.h"
#include "library/system/input.h"
#include "library/system/joystick.h"
#include "library/testkit/test_support.h"
#include "library/ui/ui_object.h"
#include "library/ui/ui_repaint.h"
#include "source/flight_controls.h"
#include "source/menus/control_devices.h"
#include "source/game_state.h"
#include "source/menus/front_end.h"
#include "source/menus/missions.h"
#include "source/weapons/weapon_rounds.h"
#include "library/testkit/test_theatre.h"
#include "source/menus/menu_screens.h"
#include "source/menus/preferences_screen.h"
#include "source/menus/tests/menu_test_support.h"
#include "source/models/flight_model.h"
#include "source/sound/sound_effects.h"
#include "source/time_of_day.h"
#include "tools/data_builder/data_builder.h"

namespace vrel {
namespace {

// Searches direct children only and returns null when no name matches. A control inside an area
// therefore needs two calls, as control makes them.
UiObject* child_named(UiObject* parent, const std::string& name) {
  for (UiObject* c = parent->first_child; c; c = c->next_sibling)
    if (name == c->name) return c;
  return nullptr;
}

// Object names keep their first 31 characters.
UiObject* control(const char* area, const char* name) {
  // "Preferences Collective Reversal Area" has 36 characters and is stored as "Preferences
  // Collective Reversal", so the name is cut the same way before comparing. The control's own name
  // is not cut, and a missing area gives null.
  UiObject* a = child_named(preferences_screen, std::string(area).substr(0, UI_OBJECT_NAME_SIZE - 1));
  return a ? child_named(a, name) : nullptr;
}

// The value is left alone when the key does not exist, so -99 means that nothing was ever written
// under that name.
int key(const char* name) {
  int value = -99;
  get_preferences_int(name, &value);
  return value;
}

// The menus and the preferences are built anew for each test. Settings such as model_id are
// globals that live on, so the tests set the ones they start from.
class PreferencesScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    menu_test::build_menus_over_samples(tree_);
  }
  test_support::TemporaryTree tree_;
};

TEST_F(PreferencesScreen, EachControlWritesItsKeyAtOnce) {
  struct Case {
    const char* area;
    const char* control;
    int32_t x;  // a bar's slider position
    const char* key;
    int value;
    // Called after the control has run, so it reads the setting as it is then and not as it was
    // when the table was built.
    int32_t (*setting)();
  };
  // A bar gives its position in x: 95 on the detail bar is stored as level 95 / 10 = 9 and 47 on
  // the forces bar as 4, while the volume is stored as it is. "Stable" is the last model row, so
  // the check after the loop can expect "Novice" to be off again.
  const Case cases[] = {
      {"Model Area", "Novice", 0, "Model ID", 2, [] { return model_id; }},
      {"Model Area", "Realistic", 0, "Model ID", 0, [] { return model_id; }},
      {"Model Area", "Stable", 0, "Model ID", 1, [] { return model_id; }},
      {"Mission Planner Area", "Enabled", 0, "Mission Planner", 1, [] { return mission_planner_enabled; }},
      {"Preferences Animation Area", "Disabled", 0, "Animations", 0, [] { return animations_enabled; }},
      {"Preferences Rotor Reversal Area", "Reversed", 0, "Rotor direction", -1,
       [] { return static_cast<int32_t>(rotor_rotation_reversal); }},
      {"Preferences Rotor Reversal Area", "Normal", 0, "Rotor direction", 1,
       [] { return static_cast<int32_t>(rotor_rotation_reversal); }},
      {"Preferences Collective Reversal Area", "Reversed", 0, "Throttle reversal", 1, get_throttle_reversed},
      {"Visual Detail Area", "Visual Detail Bar", 95, "Visual Detail", 9, [] { return game_detail_slider / 10; }},
      {"Enemy buttons", "Forces bar", 47, "Forces Type", 4, [] { return forces_type; }},
      {"Preferences volume Area", "Volume Bar", 40, "Sound Volume", 40, [] { return sound_master_volume; }},
      {"Preferences effects area", "Off", 0, "Sound effects", 0, [] { return sound_effects_enabled; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.control);
    UiObject* o = control(c.area, c.control);
    ASSERT_NE(o, nullptr);
    InputEvent e{EVENT_ACTION, 0, c.x, 0, 0};
    // The callback is called directly, without a mouse position or a visible screen.
    o->callback(o, &e);
    // The stored key and the setting in memory are both checked, as a control that changes just
    // one of them would lose the choice at the next start or ignore it until then.
    EXPECT_EQ(key(c.key), c.value);
    EXPECT_EQ(c.setting(), c.value);
    if (o->kind == UI_RADIO_BUTTON) {
      EXPECT_TRUE(get_object_on(o));
    }
  }
  // The "Off" button for the effects writes a second key besides its own.
  EXPECT_EQ(key("Sound effects level"), 0);
  EXPECT_FALSE(get_object_on(control("Model Area", "Novice")));

  // Speech switched off writes 0 and takes the button off.
  sound_speech_enabled = 1;
  // The flag was changed behind the screen's back, so the button shows it only after this call.
  update_preferences_screen();
  UiObject* speech = control("Preferences sound Area", "Speech");
  EXPECT_TRUE(get_object_on(speech));
  InputEvent press{EVENT_ACTION, 0, 0, 0, 0};
  speech->callback(speech, &press);
  EXPECT_EQ(sound_speech_enabled, 0);
  EXPECT_EQ(key("Sound Speech"), 0);
  EXPECT_FALSE(get_object_on(speech));
}

// A start with every sound off opens no device; a sound switched on here
// must start the output, or the player could never hear the game again.
TEST_F(PreferencesScreen, ASoundSwitchedOnAfterASilentStartStartsTheOutput) {
  // The manual device stands in for real sound hardware, so the test does not depend on the
  // machine it runs on.
  use_audio_device(AUDIO_DEVICE_MANUAL, DEFAULT_AUDIO_OUTPUT_RATE);
  install_sound_requests();
  sound_speech_enabled = sound_music_enabled = 0;
  update_preferences_screen();
  // If the output were already running, the press below would prove nothing.
  ASSERT_EQ(sound_installed, 0);
  UiObject* speech = control("Preferences sound Area", "Speech");
  ASSERT_NE(speech, nullptr);
  InputEvent press{EVENT_ACTION, 0, 0, 0, 0};
  speech->callback(speech, &press);
  EXPECT_EQ(sound_installed, 1);
  EXPECT_TRUE(audio_device_open());
  EXPECT_EQ(sound_speech_enabled, 1);
  EXPECT_EQ(key("Sound Speech"), 1);
  EXPECT_TRUE(get_object_on(speech));
  // The sound output is global and would stay open for the tests that follow.
  deinitialise_direct_sound();
}

TEST_F(PreferencesScreen, AFlightModelNoButtonStandsForLeavesTheButtons) {
  model_id = 1;
  update_preferences_screen();
  EXPECT_TRUE(get_object_on(control("Model Area", "Stable")));
  // No button stands for model 7, so "Stable" stays lit from before. Model 2 afterwards shows that
  // the buttons still change once a known model returns.
  model_id = 7;
  update_preferences_screen();
  EXPECT_TRUE(get_object_on(control("Model Area", "Stable")));
  EXPECT_FALSE(get_object_on(control("Model Area", "Novice")));
  model_id = 2;
  update_preferences_screen();
  EXPECT_TRUE(get_object_on(control("Model Area", "Novice")));
  EXPECT_FALSE(get_object_on(control("Model Area", "Stable")));

  // The screen as a player sees it, for VREL_TEST_PICTURES.
  push_screen(preferences_screen);
  while (repaint_head) update_screen();
  uint8_t palette[768];
  data_builder::make_menu_palette(palette);
  // One row of the screen takes width + modulo bytes, which can be more than the 640 that are
  // shown.
  test_support::write_test_picture(test_support::test_picture_name(), menu_screen->pixels, 640,
                                   480, menu_screen->width + menu_screen->modulo, palette);
}

TEST_F(PreferencesScreen, TheDetailLevelSetsTheFlightsViewAndThePreviewShowsATheatre) {
  struct Row {
    int32_t level, scan, depth, terrain, objects, flags, density, lifetime;
  };
  constexpr int32_t BAND = VISUAL_FLAG_HORIZON_BAND, SHADOWS = VISUAL_FLAG_SHADOWS;
  // Level 0 has half the depth of the others, 2097152 against 4194304, and no flags. Level 1 adds
  // the horizon band and level 4 has the shadows too. From 4 to 5 the terrain detail and the
  // smoke's lifetime rise, and level 9 has the wide scan radius and the densest smoke.
  const Row rows[] = {{0, 1, 2097152, 0, 0, 0, 1, 400},           {1, 1, 4194304, 0, 0, BAND, 1, 400},
                      {4, 1, 4194304, 1, 2, BAND | SHADOWS, 2, 400}, {5, 1, 4194304, 2, 2, BAND | SHADOWS, 2, 600},
                      {9, 7, 4194304, 2, 3, BAND | SHADOWS, 3, 600}};
  // Set beforehand as a flag that the detail level does not own, to show that it survives each
  // change.
  game_visual_config.flags |= VISUAL_FLAG_YIELD;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.level);
    set_generic_game_detail(r.level);
    EXPECT_EQ(game_visual_config.scan_radius, r.scan);
    EXPECT_EQ(game_visual_config.far_depth_limit, r.depth);
    EXPECT_EQ(game_visual_config.terrain_detail, r.terrain);
    EXPECT_EQ(game_visual_config.object_detail, r.objects);
    EXPECT_EQ(game_visual_config.flags, r.flags | VISUAL_FLAG_YIELD);  // the other bits stay
    EXPECT_EQ(smoke_density, r.density);
    EXPECT_EQ(smoke_lifetime, r.lifetime);
    EXPECT_EQ(game_detail_slider, r.level * 10);
  }
  // Levels stop at 9, so 10 leaves the slider at 90 and not at 100.
  set_generic_game_detail(10);
  EXPECT_EQ(game_detail_slider, 90);

  // Before any theatre the preview goes to the default one and shows it.
  test_support::write_test_theatre(tree_.cwd(), "korea.wz");
  test_support::write_test_3d_palette(tree_.cwd());
  std::vector<data_builder::DataFile> objects;
  data_builder::add_3d_object_files(objects);
  menu_test::write_data_files(tree_, objects);  // over the theatre's empty library
  UiObject* button = child_named(preferences_screen, "Visual Button");
  ASSERT_NE(button, nullptr);
  // The preview button stays hidden until a theatre has been drawn, and a later update of the
  // screen must not hide it again.
  EXPECT_EQ(get_object_displayable(button), 0);
  draw_preferences_visual();
  EXPECT_EQ(get_map(), MAP_KOREA);
  EXPECT_EQ(get_object_displayable(button), 1);
  update_preferences_screen();
  EXPECT_EQ(get_object_displayable(button), 1);
}

TEST_F(PreferencesScreen, ADeviceChosenFromItsMenuIsStoredAndShown) {
  collective_control = 6;
  cyclic_control = 1;
  tailrotor_control = 0;
  update_preferences_screen();
  EXPECT_STREQ(get_object_text(preferences_collective_button), "Throttle Stick");
  EXPECT_STREQ(get_object_text(preferences_cyclic_button), "Joystick");

  // Leaving the menu without a choice changes nothing.
  InputEvent none{EVENT_ACTION, -1, 0, 0, 0};
  notify_preferences_cyclic_menu(preferences_cyclic_button, &none);
  EXPECT_EQ(cyclic_control, 1);
  EXPECT_EQ(key("Cyclic control"), -99);

  // The FCS brings its own throttle: the throttle stick goes back to the keyboard.
  InputEvent fcs{EVENT_ACTION, 2, 0, 0, 0};
  notify_preferences_cyclic_menu(preferences_cyclic_button, &fcs);
  EXPECT_EQ(key("Cyclic control"), 2);
  // The collective goes from 6 to 0 although just the cyclic was chosen, so its button has to be
  // redrawn as well.
  EXPECT_EQ(collective_control, 0);
  EXPECT_EQ(control_has_analogue_coolie_hat, 1);
  EXPECT_STREQ(get_object_text(preferences_cyclic_button), "Thrustmaster FCS");
  EXPECT_STREQ(get_object_text(preferences_collective_button), "Keyboard");

  InputEvent pedals{EVENT_ACTION, 5, 0, 0, 0};
  notify_preferences_tailrotor_menu(preferences_tailrotor_button, &pedals);
  EXPECT_EQ(key("Tailrotor control"), 5);
  EXPECT_EQ(control_has_rudder, 1);
  EXPECT_STREQ(get_object_text(preferences_tailrotor_button), "Pedals");
}

TEST(CalibrationDisplay, OffsetsAndHatReadings) {
  struct Offset {
    int32_t value, pixels, offset;
  };
  // The readings are unsigned values held in signed integers, so the centre lies between
  // 0x7FFFFFFF and INT32_MIN, with one stop at 0 and the other at -1. Half way, 0x3FFFFFFF with 33
  // pixels gives 16.5 and becomes 17, 0x40000000 with 29 lies just under 14.5 and becomes 14, and
  // 0xC0000000 gives -14.5, which rounds up to -14.
  const Offset offsets[] = {
      // The centre, both stops, both ends of the signed wrap, a half rounded up.
      {0x7FFFFFFF, 29, 0},  {1, 25, 25},         {-1, 29, -29},
      {0, 29, 29},          {INT32_MIN, 29, 0},  {static_cast<int32_t>(0xC0000000u), 29, -14},
      {0x40000000, 29, 14}, {0x3FFFFFFF, 33, 17}
  };
  for (const Offset& o : offsets) {
    SCOPED_TRACE(o.value);
    EXPECT_EQ(calibration_offset(o.value, o.pixels), o.offset);
  }
  struct Hat {
    int32_t raw, position;
  };
  // Hundredths of full scale: up to 12 up, 37 right, 62 down, 87 left, above centred.
  const Hat hats[] = {{0, HAT_UP},      {33, HAT_UP},    {34, HAT_RIGHT}, {97, HAT_RIGHT},
                      {98, HAT_DOWN},   {161, HAT_DOWN}, {162, HAT_LEFT}, {225, HAT_LEFT},
                      {226, HAT_CENTRED}, {255, HAT_CENTRED}};
  for (const Hat& h : hats) {
    SCOPED_TRACE(h.raw);
    EXPECT_EQ(get_coolie_position(h.raw), h.position);
  }
  EXPECT_EQ(get_button_coolie_position(JOYSTICK_FIRE_BASE | JOYSTICK_HAT_BITS_UP), HAT_UP);
  EXPECT_EQ(get_button_coolie_position(JOYSTICK_FIRE_BASE | JOYSTICK_HAT_BITS_RIGHT), HAT_RIGHT);
  EXPECT_EQ(get_button_coolie_position(JOYSTICK_FIRE_BASE | JOYSTICK_HAT_BITS_DOWN), HAT_DOWN);
  EXPECT_EQ(get_button_coolie_position(JOYSTICK_FIRE_BASE | JOYSTICK_HAT_BITS_LEFT), HAT_LEFT);
  // A fire bit that matches none of the four hat patterns leaves the hat centred.
  EXPECT_EQ(get_button_coolie_position(JOYSTICK_FIRE_BASE | 0x10), HAT_CENTRED);
}

TEST_F(PreferencesScreen, TheDiagramFollowsTheStickAndTheLimitsAreKept) {
  UiObject* area = child_named(preferences_screen, "Preferences controls Area");
  ASSERT_NE(area, nullptr);
  UiObject* hat_up = child_named(area, "Coolie T sprite");
  UiObject* hat_centre = child_named(area, "Coolie C sprite");
  UiObject* pedals = child_named(area, "Throttle hz sprite");
  UiObject* lever = child_named(area, "Throttle vt sprite");
  ASSERT_TRUE(hat_up && hat_centre && pedals && lever);

  JoystickReading rest{{JOYSTICK_READING_REST, JOYSTICK_READING_REST, JOYSTICK_READING_REST,
                        JOYSTICK_READING_REST},
                       0, JOYSTICK_POV_CENTRED, 1};
  // Replaces the real stick, so the readings are the same on any machine. It has to be in place
  // before reset_joystick and the first update.
  script_joystick_device(&rest);
  cyclic_control = 3;
  collective_control = 0;
  tailrotor_control = 5;
  update_preferences_screen();
  reset_joystick();
  update_calibration_display();
  // Positions are measured from the area's corner. 141 and 85 are where the stick's picture rests,
  // and the moves below start from there.
  EXPECT_EQ(preferences_cyclic_sprite->x1 - area->x1, 141);
  EXPECT_EQ(preferences_cyclic_sprite->y1 - area->y1, 85);
  EXPECT_EQ(get_object_displayable(pedals), 1);
  // The lever is hidden because the collective is on the keyboard, while the pedals are shown for
  // tail rotor device 5.
  EXPECT_EQ(get_object_displayable(lever), 0);
  EXPECT_EQ(get_object_displayable(hat_centre), 1);

  // Full right and forward, the hat pushed up: the stick's picture moves
  // the whole way and the limits take the new readings in.
  JoystickReading pushed = rest;
  pushed.axes[0] = JOYSTICK_READING_MAX;
  pushed.axes[1] = JOYSTICK_READING_MIN;
  pushed.pov = 0;
  script_joystick_device(&pushed);
  update_calibration_display();
  EXPECT_EQ(preferences_cyclic_sprite->x1 - area->x1, 141 + 29);
  // Forward is the lowest reading on the second axis and moves the picture up, which makes y
  // smaller. The full ways are 29 pixels across and 25 up.
  EXPECT_EQ(preferences_cyclic_sprite->y1 - area->y1, 85 - 25);
  EXPECT_GE(joy_maxax, JOYSTICK_READING_MAX);
  EXPECT_LE(joy_minay, JOYSTICK_READING_MIN);
  EXPECT_EQ(get_object_displayable(hat_up), 1);
  EXPECT_EQ(get_object_displayable(hat_centre), 0);

  // The keyboard as the cyclic: no stick picture and no hat.
  cyclic_control = 0;
  update_preferences_screen();
  update_calibration_display();
  EXPECT_EQ(get_object_displayable(preferences_cyclic_sprite), 0);
  EXPECT_EQ(get_object_displayable(hat_up), 0);

  // Hiding the screen writes the limits and ends the thread's loop.
  calibration_rebirth = 1;
  stop_preferences_calibration();
  EXPECT_EQ(calibration_rebirth, 0);
  EXPECT_EQ(key("Joystick Ax Max"), joy_maxax);
  EXPECT_EQ(key("Joystick Ay Min"), joy_minay);
  // The scripted stick is global and points the tests at local readings, so it is taken away
  // before the next test.
  script_joystick_device(nullptr);
}

TEST_F(PreferencesScreen, CalibrationWithoutAStickLeavesTheKeysAsTheyWere) {
  // An earlier stick's limits in the preferences, none plugged in now.
  const JoystickReading none{{JOYSTICK_READING_NONE, JOYSTICK_READING_NONE, JOYSTICK_READING_NONE,
                              JOYSTICK_READING_NONE},
                             0, JOYSTICK_POV_CENTRED, 0};
  script_joystick_device(&none);
  // The keys and the limits in memory start out equal, as if an earlier session had read them.
  set_preferences_int("Joystick Ax Min", 40);
  set_preferences_int("Joystick Ax Max", 65000);
  joy_minax = 40;
  joy_maxax = 65000;
  // With no stick the axes report JOYSTICK_READING_NONE. If that value were taken as a reading,
  // the limits would move on one of these passes and the stored calibration would be lost.
  for (int pass = 0; pass < 3; ++pass) update_calibration_display();
  EXPECT_EQ(joy_minax, 40);
  EXPECT_EQ(joy_maxax, 65000);
  stop_preferences_calibration();
  EXPECT_EQ(key("Joystick Ax Min"), 40);
  EXPECT_EQ(key("Joystick Ax Max"), 65000);
  // Keys no stick ever wrote stay unwritten.
  EXPECT_EQ(key("Joystick By Max"), -99);

  // A stick with only X and Y: their keys take its limits, the others not.
  JoystickReading stick = none;
  stick.axes[0] = stick.axes[1] = JOYSTICK_READING_MAX;
  script_joystick_device(&stick);
  update_calibration_display();
  stop_preferences_calibration();
  // The upper limit is kept one above the highest reading, so it replaces the 65000 of the earlier
  // stick. The second pair of axes still reports no reading, and its key stays unwritten.
  EXPECT_EQ(key("Joystick Ax Max"), JOYSTICK_READING_MAX + 1);
  EXPECT_EQ(key("Joystick Ay Max"), joy_maxay);
  EXPECT_EQ(key("Joystick By Max"), -99);
  script_joystick_device(nullptr);
}

}  // namespace
}  // namespace vrel
