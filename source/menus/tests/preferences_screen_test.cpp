// The preferences screen's controls: each writes its key at once and sets
// what it stands for; the buttons follow the settings in memory.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "library/config/preferences.h"
#include "library/graphics/screen.h"
#include "library/system/input.h"
#include "library/system/joystick.h"
#include "library/testkit/test_support.h"
#include "library/ui/ui_object.h"
#include "library/ui/ui_repaint.h"
#include "source/menus/front_end.h"
#include "source/menus/menu_screens.h"
#include "source/menus/preferences_screen.h"
#include "source/menus/tests/menu_test_support.h"
#include "source/models/flight_model.h"
#include "source/sound/sound_effects.h"
#include "source/time_of_day.h"
#include "tools/data_builder/data_builder.h"

namespace vrel {
namespace {

UiObject* child_named(UiObject* parent, const std::string& name) {
  for (UiObject* c = parent->first_child; c; c = c->next_sibling)
    if (name == c->name) return c;
  return nullptr;
}

// Object names keep their first 31 characters.
UiObject* control(const char* area, const char* name) {
  UiObject* a = child_named(preferences_screen, std::string(area).substr(0, UI_OBJECT_NAME_SIZE - 1));
  return a ? child_named(a, name) : nullptr;
}

int key(const char* name) {
  int value = -99;
  get_preferences_int(name, &value);
  return value;
}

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
    int32_t (*setting)();
  };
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
    o->callback(o, &e);
    EXPECT_EQ(key(c.key), c.value);
    EXPECT_EQ(c.setting(), c.value);
    if (o->kind == UI_RADIO_BUTTON) {
      EXPECT_TRUE(get_object_on(o));
    }
  }
  EXPECT_EQ(key("Sound effects level"), 0);
  EXPECT_FALSE(get_object_on(control("Model Area", "Novice")));

  // Speech switched off writes 0 and takes the button off.
  sound_speech_enabled = 1;
  update_preferences_screen();
  UiObject* speech = control("Preferences sound Area", "Speech");
  EXPECT_TRUE(get_object_on(speech));
  InputEvent press{EVENT_ACTION, 0, 0, 0, 0};
  speech->callback(speech, &press);
  EXPECT_EQ(sound_speech_enabled, 0);
  EXPECT_EQ(key("Sound Speech"), 0);
  EXPECT_FALSE(get_object_on(speech));
}

TEST_F(PreferencesScreen, AFlightModelNoButtonStandsForLeavesTheButtons) {
  model_id = 1;
  update_preferences_screen();
  EXPECT_TRUE(get_object_on(control("Model Area", "Stable")));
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
  test_support::write_test_picture(test_support::test_picture_name(), menu_screen->pixels, 640,
                                   480, menu_screen->width + menu_screen->modulo, palette);
}

}  // namespace
}  // namespace vrel
