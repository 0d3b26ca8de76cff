/*
 * Builds the preferences screen, fills its controls from the live game settings and writes changes
 * back. A setting's callback changes the game variable and stores it under its preference key; the
 * radio and sound buttons then have update_preferences_screen reset the controls, while the
 * sliders leave themselves where the player put them. The radio groups come from one table, and
 * the effects, speech and music buttons have callbacks of their own. The preview is drawn on a
 * separate thread that shares preferences_controls with the callbacks.
 * initialise_preferences_screen has to run first; the preferences file is saved when the screen is
 * hidden.
 */
#include "source/menus/preferences_screen.h"

#include "library/3dvisual/frame_driver.h"
#include "library/3dvisual/palette_3d.h"
#include "library/3dvisual/view_core.h"
#include "library/config/preferences.h"
#include "library/graphics/mouse.h"
#include "library/graphics/screen.h"
#include "library/maths/matrix.h"
#include "library/sound/sound.h"
#include "library/system/input.h"
#include "library/system/joystick.h"
#include "library/system/threads.h"
#include "library/ui/ui_object.h"
#include "library/ui/ui_repaint.h"
#include "source/game_state.h"
#include "source/game_thread.h"
#include "source/menus/control_devices.h"
#include "source/menus/front_end.h"
#include "source/menus/game_flow.h"
#include "source/menus/map_view.h"
#include "source/menus/menu_fonts.h"
#include "source/menus/menu_screens.h"
#include "source/menus/missions.h"
#include "source/models/flight_model.h"
#include "source/sound/music.h"
#include "source/sound/sound_effects.h"
#include "source/startup_options.h"
#include "source/time_of_day.h"

namespace vrel {

// Set to 1 when Exit has sent the player on the first-run flight, and back to 0 by the next Exit
// event that finds a quick-start run counted.
int32_t first_run_flight_pending = 0;

namespace {

// One radio group: its area, title, key and the values of its buttons.
struct RadioChoice {
  // Null ends the group: the loops over the choices stop there, which is how a group of two
  // buttons leaves its third entry empty.
  const char* text;
  int32_t x1, x2;
  // Handed to apply, and compared with what current returns to decide which button is lit.
  int32_t value;
};
struct RadioSetting {
  const char* area;
  int32_t y1, y2;
  const char* title;
  const char* key;
  // apply and current are a pair: after apply(v), current has to give one of the group's values
  // exactly, or the buttons are left as they were.
  void (*apply)(int32_t value);
  int32_t (*current)();
  RadioChoice choices[3];
};

void apply_model(int32_t v) { model_id = v; }
int32_t current_model() { return model_id; }
void apply_planner(int32_t v) { mission_planner_enabled = v; }
int32_t current_planner() { return mission_planner_enabled; }
void apply_animations(int32_t v) { animations_enabled = v; }
int32_t current_animations() { return animations_enabled; }
void apply_rotor(int32_t v) { rotor_rotation_reversal = v > 0 ? 1.0 : -1.0; }
// Folds the floating-point factor back to the 1 or -1 of the table, so the comparison with the
// button values is exact.
int32_t current_rotor() { return rotor_rotation_reversal > 0 ? 1 : -1; }
void apply_collective(int32_t v) { set_throttle_reversed(v); }
int32_t current_collective() { return get_throttle_reversed(); }

// A button knows its setting by position alone: item = group * 3 + choice. Groups can be added or
// reordered freely, but the stride of three has to match in the creation loop and in
// notify_preferences_radio. The values are what goes into the preferences, so changing one changes
// what an already saved preference means.
constexpr RadioSetting RADIO_SETTINGS[] = {
    {"Model Area", 292, 313, "Flight Model", "Model ID", apply_model, current_model,
     {{"Novice", 104, 163, 2}, {"Stable", 166, 225, 1}, {"Realistic", 228, 287, 0}}},
    {"Mission Planner Area", 354, 385, "Mission Planner", "Mission Planner", apply_planner,
     current_planner, {{"Disabled", 158, 221, 0}, {"Enabled", 224, 287, 1}, {}}},
    {"Preferences Animation Area", 385, 416, "Animations", "Animations", apply_animations,
     current_animations, {{"Disabled", 158, 221, 0}, {"Enabled", 224, 287, 1}, {}}},
    {"Preferences Rotor Reversal Area", 416, 447, "Main Rotor", "Rotor direction", apply_rotor,
     current_rotor, {{"Normal", 158, 221, 1}, {"Reversed", 224, 287, -1}, {}}},
    {"Preferences Collective Reversal Area", 447, 478, "Collective", "Throttle reversal",
     apply_collective, current_collective, {{"Normal", 158, 221, 0}, {"Reversed", 224, 287, 1}, {}}},
};
constexpr int32_t RADIO_GROUPS = sizeof RADIO_SETTINGS / sizeof RADIO_SETTINGS[0];

// Kept for the program: the controls update_preferences_screen sets, and
// the preview drawn on its own thread.
struct PreferencesScreenState {
  UiObject* visual_button;
  UiObject* visual;
  // Nonzero from the request for a preview until the thread has drawn it; start_preferences_visual
  // does nothing meanwhile.
  uint32_t preferences_thread_id;
  // 1 once a preview has been drawn since the screen was last shown; it decides whether the
  // preview and its button are visible.
  int32_t preferences_visual_running;
  // Indexed like RADIO_SETTINGS; the third entry of a two-button group stays null.
  UiObject* radios[RADIO_GROUPS][3];
  // Doubles as the sign that the controls exist: update_preferences_screen returns while it is
  // null.
  UiObject* detail_bar;
  UiObject* forces_bar;
  UiObject* volume_bar;
  UiObject* speech_button;
  UiObject* music_button;
  UiObject* effects_buttons[3];  // Off, Normal, Full
};
PreferencesScreenState preferences_controls;

UiObject* create_titled_area(const char* name, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                             const char* title) {
  return create_titled_area(preferences_screen, name, {x1, y1, x2, y2}, title);
}

// The callback hears both the finished action and the drag events, so a setting follows the slider
// while it moves. Callbacks have to accept both event types.
UiObject* create_bar(UiObject* area, const char* name, int32_t x1, int32_t maximum, int32_t size,
                     UiNotifyRoutine callback) {
  return create_object(UI_HORIZONTAL_SCROLL_BAR, area, name, TAG_POSITION, x1, 3, 287, 18,
                       TAG_RANGE, 0, maximum, TAG_SLIDER, 0, size, TAG_NOTIFY_ONLY, EVENT_ACTION,
                       TAG_NOTIFY_ALSO, EVENT_SLIDER_DRAGGED, TAG_NOTIFY, callback, 0);
}

UiObject* create_small_button(UiObject* area, int32_t kind, const char* text, int32_t x1,
                              int32_t x2, UiNotifyRoutine callback, intptr_t item = 0) {
  return create_small_button(area, {kind, text, x1, 3, x2, 18, callback, item});
}

// Splits the item into group and choice. Item 7 is 7 / 3 = group 2, Animations, and 7 % 3 = choice
// 1, Enabled, so apply gets 1.
void notify_preferences_radio(UiObject* button, InputEvent* event) {
  if (!event || event->type != EVENT_ACTION) return;
  const intptr_t item = get_object_item(button);
  const RadioSetting& s = RADIO_SETTINGS[item / 3];
  const int32_t value = s.choices[item % 3].value;
  s.apply(value);
  // What the setting took: the collective's as the joystick module reads it back.
  set_preferences_int(s.key, s.current());
  update_preferences_screen();
}

// Sound for a setting switched on: the driver when it is not running, the
// samples when they are not loaded; 0 when there is no sound to be had.
int start_sound() {
  // Success is judged by sound_installed, tested again after the attempt, so a driver that did not
  // start gives 0.
  if (!sound_installed) initialise_sound_driver();
  if (!sound_installed) return 0;
  if (!sound_effects.sound_data_installed) initialise_sound_data();
  return 1;
}

// Switching on stores what start_sound returns, so without a driver both the variable and the
// preference stay 0 and the button goes back to off.
void toggle_sound_setting(int32_t* setting, const char* key, bool music) {
  if (*setting) {
    *setting = 0;
    if (music) terminate_music();
  } else {
    *setting = start_sound();
    if (*setting && music) start_music();
  }
  set_preferences_int(key, *setting);
  update_preferences_screen();
}

// A failed lookup counts as not forbidden; just a stored 1 keeps the effects buttons from starting
// the driver.
bool sound_card_forbidden() {
  int card = 0;
  return get_preferences_int("Sound Card", &card) && card == 1;
}

// Where the preview stands in each theatre: x, y, z, then heading, pitch
// and bank in degrees.
struct PreviewViewpoint {
  int32_t x, y, z;
  double heading, pitch, bank;
};
// Indexed by map number less FIRST_MAP, so it needs an entry for each map up to LAST_MAP, in map
// order.
constexpr PreviewViewpoint PREVIEW_VIEWPOINTS[] = {
    {132864000, 123366400, 256000, 0, -15, 0},   {130872438, 149432438, 256000, 40, 0, -1},
    {128417792, 38400000, 1280000, -80, -20, 1}, {129222885, 144443462, 51200, -45, 0, 1},
};
// A map number for set_map, not an index into the table above.
constexpr int32_t PREVIEW_DEFAULT_MAP = 2;

// A full turn is 2^32 units, so 90 degrees becomes 1073741824. The step through int64_t matters
// for angles such as -80: converting a floating-point value straight to an integer type that
// cannot hold it is undefined.
BinaryAngle degrees(double d) { return static_cast<BinaryAngle>(static_cast<int64_t>(d * 4294967296.0 / 360.0)); }

// Thread body. The wait comes before the drawing, so changes made during it are already in place
// when the picture is drawn.
void do_update_preferences_visual() {
  PreferencesScreenState& c = preferences_controls;
  set_priority(10000);
  sleep(100);
  yield();
  draw_preferences_visual();
  // Has to come last: once it is 0 another preview thread may start, and two would draw on the
  // same screen object.
  c.preferences_thread_id = 0;
}

void start_preferences_visual() {
  PreferencesScreenState& c = preferences_controls;
  // Dragging the detail bar asks for a preview at each event; requests made while one is pending
  // or being drawn are dropped, not queued.
  if (c.preferences_thread_id) return;
  c.preferences_thread_id = create_thread("Preferences Visual", do_update_preferences_visual, 0x10000);
}

}  // namespace

// Draws the current theatre into the preview's own screen, then makes the preview visible. The
// screen is created at the first call and kept in the object for later ones.
void draw_preferences_visual() {
  PreferencesScreenState& c = preferences_controls;
  if (!c.visual) return;
  if (!c.visual->screen_or_sprite) create_screen_for_object(c.visual);
  // No theatre yet: the default one, seen from its own place.
  if (get_map() < FIRST_MAP || get_map() > LAST_MAP) set_map(PREVIEW_DEFAULT_MAP);
  Screen* screen = static_cast<Screen*>(c.visual->screen_or_sprite);
  if (!screen || !visual_initialisation) return;
  // The 3D drawing goes to the active screen, so the previous one is remembered here and put back
  // as soon as the picture is done.
  Screen* was_active = get_active_screen();
  set_active_screen(screen);
  // In range because a map outside FIRST_MAP to LAST_MAP was replaced above.
  const PreviewViewpoint& p = PREVIEW_VIEWPOINTS[get_map() - FIRST_MAP];
  Viewpoint eye{p.x, p.y, p.z, {}};
  get_transformation_matrix(degrees(p.heading), degrees(p.pitch), degrees(p.bank), eye.matrix);
  initialise_3d_palette();
  update_3d_palette();
  set_3d_visual_configuration(get_front_end_visual_configuration());
  set_3d_viewport(0, 0, screen->width, screen->height);
  draw_3d_visual(eye);
  set_active_screen(was_active);
  // Both objects are created hidden and are shown here, after the drawing, so an empty preview
  // does not appear.
  set_object_displayable(c.visual_button, 1);
  set_object_displayable(c.visual, 1);
  repaint_object(c.visual, 1);
  // Without this the next update_preferences_screen would hide the preview again.
  c.preferences_visual_running = 1;
}

void notify_preferences_visual_button(UiObject*, InputEvent* event) {
  if (event && event->type == EVENT_ACTION) start_preferences_visual();
}

void notify_preferences_sound_speech_button(UiObject*, InputEvent* event) {
  if (event && event->type == EVENT_ACTION) toggle_sound_setting(&sound_speech_enabled, "Sound Speech", false);
}

void notify_preferences_sound_music_button(UiObject*, InputEvent* event) {
  if (event && event->type == EVENT_ACTION) toggle_sound_setting(&sound_music_enabled, "Sound Music", true);
}

void notify_preferences_sound_effects_off_button(UiObject*, InputEvent* event) {
  if (!event || event->type != EVENT_ACTION) return;
  // Tested before the flag is cleared below, as the unloading depends on its old value. The driver
  // itself is left running.
  if (sound_effects_enabled && sound_effects.sound_data_installed) deinitialise_sound_data();
  sound_effects_enabled = 0;
  sound_effects_minimal = 0;
  set_preferences_int("Sound effects", 0);
  set_preferences_int("Sound effects level", 0);
  update_preferences_screen();
}

// With effects already on, this drops the loaded samples and marks the small bank. With effects
// off, it needs the driver first; if that is forbidden or fails, nothing changes and the update
// shows Off still lit.
void notify_preferences_sound_effects_min_button(UiObject*, InputEvent* event) {
  if (!event || event->type != EVENT_ACTION) return;
  if (sound_effects_enabled) {
    // The small bank is loaded at take-off.
    if (sound_effects.sound_data_installed) deinitialise_sound_data();
    sound_effects_minimal = 1;
    set_preferences_int("Sound effects level", 1);
  } else if (!(!sound_installed && sound_card_forbidden())) {
    if (!sound_installed) initialise_sound_driver();
    if (sound_installed) {
      sound_effects_enabled = 1;
      sound_effects_minimal = 1;
      set_preferences_int("Sound effects", 1);
      set_preferences_int("Sound effects level", 1);
    }
  }
  update_preferences_screen();
}

void notify_preferences_sound_effects_full_button(UiObject*, InputEvent* event) {
  if (!event || event->type != EVENT_ACTION) return;
  // Full effects are already loaded and on, so there is nothing to reload or store.
  if (sound_installed && sound_effects.sound_data_installed && sound_effects_enabled &&
      !sound_effects_minimal) {
    return;
  }
  // The order counts: the preference is asked before a start is tried, and after the start both
  // its result and sound_installed have to agree. Any failure leaves the settings as they were.
  if (!sound_installed && (sound_card_forbidden() || !initialise_sound_driver() || !sound_installed)) return;
  sound_effects_enabled = 1;
  sound_effects_minimal = 0;
  // The wait pointer and the newly lit button are set before the samples load, and the yield gives
  // other threads a turn to show them.
  set_mouse_pointer(mp_wait);
  update_preferences_screen();
  yield();
  if (!sound_effects.sound_data_installed) initialise_sound_data();
  set_mouse_pointer(mp_arrow);
  set_preferences_int("Sound effects", 1);
  // Two keys together hold the choice: effects and level are 0 and 0 for Off, 1 and 1 for Normal,
  // 1 and 0 for Full.
  set_preferences_int("Sound effects level", 0);
}

void notify_preferences_visual_detail_bar(UiObject*, InputEvent* event) {
  if (!event || (event->type != EVENT_ACTION && event->type != EVENT_SLIDER_DRAGGED)) return;
  // The bar runs in tens per level: a position of 57 gives level 5.
  const int32_t level = event->x / 10;
  set_generic_game_detail(level);
  set_preferences_int("Visual Detail", level);
  start_preferences_visual();
}

void notify_preferences_forces_bar(UiObject*, InputEvent* event) {
  if (!event || (event->type != EVENT_ACTION && event->type != EVENT_SLIDER_DRAGGED)) return;
  // Same scale as the detail bar. update_preferences_screen multiplies by ten again, so a bar left
  // at 57 is set to 50 at the next update.
  forces_type = event->x / 10;
  set_preferences_int("Forces Type", forces_type);
}

void notify_preferences_volume_bar(UiObject*, InputEvent* event) {
  if (!event || (event->type != EVENT_ACTION && event->type != EVENT_SLIDER_DRAGGED)) return;
  set_sound_master_volume(event->x);
  // Stores the variable rather than the event's position, so the preference holds the volume that
  // is in force.
  set_preferences_int("Sound Volume", sound_master_volume);
}

void notify_preferences_screen(UiObject*, InputEvent* event) {
  if (!event || event->type != EVENT_DISPLAYABLE_CHANGED) return;
  // z is nonzero when the screen has just been shown and 0 when it has been hidden. Calibration is
  // started and stopped in step with that.
  if (event->z) {
    set_3d_visual_configuration(get_front_end_visual_configuration());
    if (get_map() >= FIRST_MAP && get_map() <= LAST_MAP) {
      initialise_3d_palette();
      update_3d_palette();
    }
    // Hides the picture from an earlier visit until a new one has been drawn.
    preferences_controls.preferences_visual_running = 0;
    update_preferences_screen();
    start_preferences_calibration();
  } else {
    stop_preferences_calibration();
    save_preferences_file();
  }
}

// Creates the screen and its controls, hidden at first. preferences_screen has to be assigned
// before the rest, because create_titled_area makes it the parent of the areas.
void initialise_preferences_screen() {
  preferences_screen = create_object(UI_PICTURE, root, "Preferences Screen", TAG_PARENT_AREA,
                                     TAG_PICTURE_FILE, "menuscrn\\prefswin.lbm", TAG_DISPLAYABLE,
                                     0, TAG_NOTIFY_ONLY, EVENT_DISPLAYABLE_CHANGED, TAG_NOTIFY,
                                     notify_preferences_screen, 0);
  PreferencesScreenState& c = preferences_controls;
  c.visual_button = create_object(UI_PUSH_BUTTON, preferences_screen, "Visual Button", TAG_POSITION, 19,
                                  23, 310, 240, TAG_INTERACTION, 0, TAG_DISPLAYABLE, 0, TAG_NOTIFY_ONLY,
                                  EVENT_ACTION, TAG_NOTIFY, notify_preferences_visual_button, 0);
  c.visual = create_object(UI_GRAPHIC, c.visual_button, "Preferences Visual", TAG_CLIENT_AREA,
                           TAG_INTERACTION, 0, TAG_DISPLAYABLE, 0, 0);
  c.detail_bar = create_bar(create_titled_area("Visual Detail Area", 20, 250, 310, 271, "Visual Detail"),
                            "Visual Detail Bar", 92, 99, 10, notify_preferences_visual_detail_bar);
  c.forces_bar = create_bar(create_titled_area("Enemy buttons", 20, 323, 310, 344, "Enemy"),
                            "Forces bar", 92, 99, 10, notify_preferences_forces_bar);
  // Lays out the groups from the table and stores each button at the place its item number
  // encodes, so the update can find it by group and choice.
  for (int32_t g = 0; g < RADIO_GROUPS; ++g) {
    const RadioSetting& s = RADIO_SETTINGS[g];
    UiObject* area = create_titled_area(s.area, 20, s.y1, 310, s.y2, s.title);
    for (int32_t i = 0; i < 3 && s.choices[i].text; ++i)
      c.radios[g][i] = create_small_button(area, UI_RADIO_BUTTON, s.choices[i].text,
                                           s.choices[i].x1, s.choices[i].x2,
                                           notify_preferences_radio, g * 3 + i);
  }
  UiObject* effects = create_titled_area("Preferences effects area", 330, 23, 620, 44, "In-flight sound");
  c.effects_buttons[0] = create_small_button(effects, UI_PUSH_BUTTON, "Off", 92, 155,
                                             notify_preferences_sound_effects_off_button);
  c.effects_buttons[1] = create_small_button(effects, UI_PUSH_BUTTON, "Normal", 158, 221,
                                             notify_preferences_sound_effects_min_button);
  c.effects_buttons[2] = create_small_button(effects, UI_PUSH_BUTTON, "Full", 224, 287,
                                             notify_preferences_sound_effects_full_button);
  UiObject* sound = create_titled_area("Preferences sound Area", 330, 54, 620, 75, "Other sound");
  c.speech_button = create_small_button(sound, UI_BUTTON, "Speech", 158, 221,
                                        notify_preferences_sound_speech_button);
  c.music_button = create_small_button(sound, UI_BUTTON, "Music", 224, 287,
                                       notify_preferences_sound_music_button);
  c.volume_bar = create_bar(create_titled_area("Preferences volume Area", 330, 85, 620, 106, "Volume"),
                            "Volume Bar", 100, 63, 1, notify_preferences_volume_bar);
  initialise_preferences_controls(
      create_titled_area("Preferences controls Area", 330, 250, 620, 374, "Controls"));
  UiObject* exit = create_exit_button(preferences_screen, "Preferences Exit", "Exit");
  // Routes the exit button through notify_preferences_exit, which hands on to notify_exit_button
  // unless the first-run flight is due.
  set_attr(exit, TAG_NOTIFY, notify_preferences_exit, 0);
}

// Sets the controls from the live variables, not from the stored preferences, so a setting that
// was refused shows its true state. Calls before the screen is built do nothing.
void update_preferences_screen() {
  PreferencesScreenState& c = preferences_controls;
  if (!c.detail_bar) return;
  setup_vrel_controls();
  set_object_slider(c.detail_bar, game_detail_slider, 10);
  set_object_slider(c.volume_bar, sound_master_volume, 5);
  // A forces_type of 3 puts the bar at 30; zero and negative values put it at the left end.
  set_object_slider(c.forces_bar, forces_type > 0 ? forces_type * 10 : 0, 5);
  for (int32_t g = 0; g < RADIO_GROUPS; ++g) {
    const RadioSetting& s = RADIO_SETTINGS[g];
    const int32_t now = s.current();
    // The first pass just looks for a match; the buttons are touched in a second one, so an
    // unmatched value cannot switch the whole group off.
    bool known = false;
    for (int32_t i = 0; i < 3 && s.choices[i].text; ++i) known |= s.choices[i].value == now;
    // A value no button stands for leaves the buttons as they are.
    if (!known) continue;
    for (int32_t i = 0; i < 3 && s.choices[i].text; ++i)
      set_object_on(c.radios[g][i], s.choices[i].value == now);
  }
  set_object_on(c.speech_button, sound_speech_enabled != 0);
  set_object_on(c.music_button, sound_music_enabled != 0);
  // Gives the index in effects_buttons: 0 Off, 1 Normal, 2 Full. The minimal flag counts just
  // while effects are on.
  const int32_t effects = !sound_effects_enabled ? 0 : sound_effects_minimal ? 1 : 2;
  for (int32_t i = 0; i < 3; ++i) set_object_on(c.effects_buttons[i], i == effects);
  update_preferences_control_buttons();
  set_object_displayable(c.visual_button, c.preferences_visual_running);
  set_object_displayable(c.visual, c.preferences_visual_running);
}


// Once a quick-start run has been counted this is an ordinary exit, and the event is passed on
// whatever its type. Before that, an action on Exit loads the quick-start mission and takes off
// instead of leaving the screen in the usual way.
void notify_preferences_exit(UiObject* button, InputEvent* event) {
  if (get_quick_start_game_runs() != 0) {
    first_run_flight_pending = 0;
    notify_exit_button(button, event);
    return;
  }
  if (!event || event->type != EVENT_ACTION) return;
  set_game_flow(GAME_FLOW_QUICK_START);
  // Set before the mission is loaded, as is the game flow.
  quick_start_flags_required = QUICK_START_INVULNERABLE;
  // The matching permit comes after take-off; a return added in between would leave them unpaired.
  forbid();
  load_quick_start_mission();
  update_quick_start_game_runs();
  // Saved before take-off, so the player's choices and the updated run count do not wait for the
  // flight to end.
  save_preferences_file();
  take_off_from_mission();
  permit();
  first_run_flight_pending = 1;
  // The main screen below has its GoTo button once the flight is over.
  set_options_buttons_displayable(1);
  yield();
}

}  // namespace vrel
