/*
 * Shows the start-up films and pictures and the farewell picture, holding the caller until each is
 * over. intro_sequence plays the films first, then sets the graphics up again and runs its
 * pictures through one fader and one screen. A fader level of 0 shows the picture and
 * FADER_LEVEL_FULL blacks it out. intro_skipped carries an interruption from one stage to the
 * next, so a film cut short also drops the maker's picture but not the title.
 */
#include "source/intro.h"

#include "library/animplay/animation_player.h"
#include "library/graphics/display.h"
#include "library/graphics/palette.h"
#include "library/graphics/picture.h"
#include "library/graphics/screen.h"
#include "library/maths/random.h"
#include "library/system/clock.h"
#include "library/system/files.h"
#include "library/system/input.h"
#include "library/install/install_lib.h"
#include "library/system/keys.h"
#include "library/graphics/mouse.h"
#include "library/ui/ui_repaint.h"
#include "source/game_state.h"
#include "source/menus/front_end.h"

namespace vrel {

int32_t intro_skipped = 0;

namespace {

constexpr KeyCode SPACE_RELEASED = KEY_SPACE | KEY_RELEASE;

void discard_events() {
  InputEvent event;
  while (get_event(&event)) {
  }
}

// Every pass of the intro's loops draws from both generators, so that the
// random sequence after start-up depends on how long the intro ran.
void spend_random_numbers() {
  get_runtime_random_number();
  random_number_seed = step_random_seed(random_number_seed);
}

// Scales a step to a fader level: 0 gives 0, 25 gives half of FADER_LEVEL_FULL and 50 gives all of
// it. The product is formed in 64 bits so that it cannot overflow before the division.
int32_t fade_level(int32_t step) {
  return static_cast<int32_t>(static_cast<int64_t>(step) * FADER_LEVEL_FULL / INTRO_FADE_STEPS);
}

// A fade of 50 retraces; with `stoppable`, an interaction ends it (1).
int32_t fade(Fader* fader, bool in, bool stoppable) {
  // The last step is 49, so a fade ends one fiftieth short of its goal, at 2% when fading in and
  // 98% when fading out. Callers set the final level themselves.
  for (int32_t i = 0; i < INTRO_FADE_STEPS; ++i) {
    set_fader_level(fader, in ? FADER_LEVEL_FULL - fade_level(i) : fade_level(i), 1);
    ui_vertical_retrace();
    spend_random_numbers();
    if (stoppable && check_user_interaction()) return 1;
  }
  return 0;
}

// Until `steps` clock steps have passed since `start`; 1 when interrupted.
int32_t hold(int32_t start, int32_t steps) {
  // The time is measured from the caller's start, so whatever ran since then, such as loading or a
  // fade, counts towards the hold.
  while (fast_clock() - start < steps) {
    spend_random_numbers();
    if (check_user_interaction()) return 1;
    ui_vertical_retrace();
  }
  return 0;
}

// Loads the picture with its palette, presents it twice and sets its
// colours while the fader keeps the display black.
bool show_picture(const char* name, Screen* screen) {
  if (!file_exists(name)) return false;
  uint8_t palette[PICTURE_PALETTE_BYTES] = {};
  load_graphics(name, screen->pixels, screen->width, screen->height, screen->modulo, palette);
  set_active_screen(screen);
  down_load_screen();
  down_load_screen();
  // The colours go in last, once the pixels are on the display. The caller must have the fader at
  // full level by then, or the change would be seen.
  set_palette_colours(palette, 0, 256, 1);
  return true;
}

// True means the player cut the film short. A missing file gives false, so the next film still
// gets its turn.
bool play(const char* name) {
  if (!file_exists(name)) return false;
  trace_startup_step(name);
  return anim_play(name);
}

void play_animations() {
  initialise_graphics_library(game_video_card, VIDEO_MODE_640_480);
  bool skipped = play("anims\\vq.q3");
  if (!skipped) skipped = play("anims\\tesmir.q3");
  if (!skipped) {
    // A remainder of 1 out of ten picks intro2, about one start in ten.
    const char* film = get_runtime_random_number() % 10 == 1 ? "anims\\intro2.q3" : "anims\\intro.q3";
    skipped = play(film);
  }
  if (skipped) intro_skipped = 1;
}

}  // namespace

int32_t check_user_interaction() {
  InputEvent event;
  while (get_event(&event)) {
    if ((event.type == EVENT_KEY && event.z == SPACE_RELEASED) || event.type == EVENT_MOUSE_BUTTON) {
      // Empties the rest of the queue so that one click or key press cannot also interrupt the
      // next stage.
      discard_events();
      return 1;
    }
  }
  return 0;
}

void intro_sequence() {
  discard_events();
  intro_skipped = 0;
  if (animations_enabled) play_animations();
  if (!initialise_graphics_library(game_video_card, VIDEO_MODE_640_480)) return;
  set_display_screen_inactive();
  // The fader starts at full level, so the first picture is loaded behind black.
  Fader* fader = create_fader(FADER_TOWARDS_COLOUR, 0, 0, 256, FADER_LEVEL_FULL, 0, 0, 0);
  Screen* screen = create_screen(video_screen_width, video_screen_height);
  set_active_screen(screen);
  discard_events();
  int32_t start = fast_clock();

  // A skipped animation skips the maker's picture too; the title still comes.
  if (!intro_skipped && show_picture("menuscrn\\vq.lbm", screen)) {
    trace_startup_step("menuscrn\\vq.lbm");
    if (fade(fader, true, true)) intro_skipped = 1;
    if (!intro_skipped) {
      set_fader_level(fader, 0, 1);
      if (hold(start, INTRO_HOLD_STEPS)) intro_skipped = 1;
    }
    if (!intro_skipped) {
      start = fast_clock();
      if (fade(fader, false, true)) intro_skipped = 1;
    }
    if (!intro_skipped) set_fader_level(fader, FADER_LEVEL_FULL, 1);
  }
  // An interrupted fade or hold leaves the level somewhere in between, so black is forced before
  // the title is loaded.
  set_fader_level(fader, FADER_LEVEL_FULL, 1);

  if (show_picture("menuscrn\\title.lbm", screen)) {
    trace_startup_step("menuscrn\\title.lbm");
    if (!fade(fader, true, true)) hold(start, INTRO_HOLD_STEPS);
    set_fader_level(fader, 0, 1);
  }
  // The screen is detached before it is destroyed, so the active screen never points at freed
  // memory.
  set_active_screen(nullptr);
  destroy_screen(screen);
  destroy_fader(fader);
}

void goodbye_sequence() {
  set_mouse_pointer(mp_wait);
  Fader* fader = create_fader(FADER_TOWARDS_COLOUR, 0, 0, 256, 0, 0, 0, 0);
  Screen* screen = create_screen(video_screen_width, video_screen_height);
  set_active_screen(screen);
  uint8_t palette[PICTURE_PALETTE_BYTES] = {};
  const bool found = file_exists("menuscrn\\goodbye.lbm");
  if (found) {
    load_graphics("menuscrn\\goodbye.lbm", screen->pixels, screen->width, screen->height,
                  screen->modulo, palette);
  }
  mouse_off();
  fade(fader, false, false);
  set_fader_level(fader, FADER_LEVEL_FULL, 1);
  // Without the picture the menus have still faded to black, and that is all the player sees.
  if (!found) return;
  down_load_screen();
  down_load_screen();
  set_palette_colours(palette, 0, 256, 1);
  // Counts down from 49 to 0, so this fade ends exactly at level 0 and needs no final set, unlike
  // fade.
  for (int32_t n = INTRO_FADE_STEPS - 1; n >= 0; --n) {
    set_fader_level(fader, fade_level(n), 1);
    ui_vertical_retrace();
  }
  wait(INTRO_HOLD_STEPS);
  fade(fader, false, false);
  set_fader_level(fader, FADER_LEVEL_FULL, 1);
}

}  // namespace vrel
