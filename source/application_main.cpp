/*
 * Brings the program up by running a table of named steps in order, and takes it down through one
 * exit routine. application_main hands the argument vector to the step runner and then ends its
 * own thread. The order of the steps matters: exit keys and signals are registered before the
 * settings are read, and the settings are read before sound, missions and map are set up. The
 * first step sets mouse_dont_change_palette to 1, and it goes back to 0 just before the pointer
 * comes on. Exit keys and end signals both lead to vrel_exit.
 */
#include "source/application_main.h"

#include <cstdio>

#include "library/3dvisual/visual_3d_hooks.h"
#include "library/animplay/animation_player.h"
#include "library/config/preferences.h"
#include "library/os/window.h"
#include "library/system/exit_list.h"
#include "library/system/input.h"
#include "library/install/install_lib.h"
#include "library/graphics/mouse.h"
#include "library/system/threads.h"
#include "library/ui/ui_object.h"
#include "library/ui/ui_repaint.h"
#include "source/drone/drone.h"
#include "source/intro.h"
#include "source/menus/front_end.h"
#include "source/menus/missions.h"
#include "source/menus/top_ten.h"
#include "source/sound/music.h"
#include "source/sound/sound_effects.h"
#include "source/startup_options.h"
#include "source/zknet/two_player_packets.h"

namespace vrel {

const char application_name[] = "Vrel Class";
const char application_title[] = "Vrel for Win95";

const uint8_t new_ui_palette[7 * 3] = {
    97, 33, 33, 112, 48, 48, 114, 59, 59, 140, 59, 59, 191, 79, 79, 255, 255, 255, 114, 59, 59,
};

namespace {

// The build line takes 21 bytes: 8 for the time, a space, 11 for the date and the closing null.
constexpr int32_t BUILD_LINE_SIZE = 64;
// Every tenth run says how many there were.
constexpr int32_t RUN_REPORT_INTERVAL = 10;

// Needs no return statement, because vrel_exit is declared noreturn.
int exit_key(KeyCode key, KeyBinding*) { vrel_exit(key); }

void print_banner() {
  print_user_message(nullptr);
  print_user_message("Vrel '96");
  print_user_message(nullptr);
  char built[BUILD_LINE_SIZE];
  std::snprintf(built, sizeof built, "%s %s", __TIME__, __DATE__);
  print_user_message(built);
  print_user_message(nullptr);
  print_user_message("Loading ...");
}

// The variable starts at DEFAULT_MAP before the preference is read, and the range test then covers
// whatever number results, with both FIRST_MAP and LAST_MAP accepted.
int32_t start_up_map() {
  int32_t map = DEFAULT_MAP;
  get_preferences_int("Set Map", &map);
  // The map number picks the theatre's data: only real theatres load.
  if (map < FIRST_MAP || map > LAST_MAP) map = DEFAULT_MAP;
  return map;
}

// Holding left shift gives the main screen even when the run count is 0. In the other branch the
// main screen is pushed first, so the preferences screen lies on top of it, and the run count is
// not updated here.
void show_first_screen() {
  if (get_quick_start_game_runs() != 0 || check_key(KEY_LEFT_SHIFT)) {
    trace_startup_step("push_screen(main_screen)");
    push_screen(main_screen);
    trace_startup_step("update_quick_start_game_runs");
    update_quick_start_game_runs();
    set_options_buttons_displayable(1);
  } else {
    // The very first run starts on the preferences screen.
    trace_startup_step("push_screen_dark(main_screen)");
    push_screen_dark(main_screen);
    trace_startup_step("push_screen(preferences_screen)");
    push_screen(preferences_screen);
    set_options_buttons_displayable(0);
  }
}

// Runs ahead of show_first_screen in the step table, so it reports the count before that step
// updates it. Counts of 10 and 20 are printed; 0 also divides evenly by 10, hence the separate
// test for it.
void report_run_count() {
  const int32_t runs = get_quick_start_game_runs();
  if (runs > 0 && runs % RUN_REPORT_INTERVAL == 0) {
    std::printf("%d\n\n", runs);
    // Standard output may be buffered when it is not a terminal; the flush sends the number out at
    // once.
    std::fflush(stdout);
  }
}

using Arguments = StartUpArguments;
// The palette is left alone from here until the pointer comes on: the
// start-up sets it piece by piece.
constexpr ApplicationStartUpStep start_up_step_table[] = {
    {"mouse_dont_change_palette", [](const Arguments&) { mouse_dont_change_palette = 1; }},
    {"print_banner", [](const Arguments&) { print_banner(); }},
    {"free_animation_buffers",
     [](const Arguments&) {
       animation_playing_routine_flag_for_signalling_whether_to_free_the_buffer_memory_after_playing_or_failing_to_play_an_animation_file = 1;
     }},
    {"install_lib32",
     [](const Arguments&) {
       // The message goes out before the work, so the last one shown names the stage in progress.
       // The sound, missions and map steps do the same.
       print_user_message("   System");
       install_lib32("vrel.rop");
     }},
    {"register exit keys",
     [](const Arguments&) {
       register_key(EXIT_KEY_ALT_X, exit_key);
       register_key(EXIT_KEY_CTRL_ALT_DELETE, exit_key);
       // The end signals leave as the exit keys do, the preferences saved.
       install_exit_signals(vrel_exit);
     }},
    // The real command line overrides the environment, and the preferences
    // override both.
    {"process_environment_variable", [](const Arguments&) { process_environment_variable("VUDUZA"); }},
    {"process_command_line", [](const Arguments& a) { process_command_line(a.argc, a.argv); }},
    {"process_preferences", [](const Arguments&) { process_preferences(); }},
    {"initialise_sound",
     [](const Arguments&) {
       print_user_message("   Sound");
       initialise_sound();
     }},
    {"initialise_missions",
     [](const Arguments&) {
       print_user_message("   Missions");
       initialise_missions();
     }},
    {"set_ui_palette", [](const Arguments&) { set_ui_palette(new_ui_palette); }},
    {"set_map",
     [](const Arguments&) {
       print_user_message("   Map Data");
       // Set again although the first step did so, so that the flag is 1 for set_map whatever the
       // steps in between did to it.
       mouse_dont_change_palette = 1;
       set_map(start_up_map());
     }},
    {"report_run_count", [](const Arguments&) { report_run_count(); }},
    {"initialise_top_ten", [](const Arguments&) { initialise_top_ten(); }},
    {"initialise_two_player_messages", [](const Arguments&) { initialise_two_player_messages(); }},
    {"intro_sequence",
     [](const Arguments&) {
       intro_sequence();
       // Restores the flag after the intro, as the menus and the first screen are still to be set
       // up with the palette held.
       mouse_dont_change_palette = 1;
     }},
    {"setup_menus", [](const Arguments&) { setup_menus(); }},
    {"shoe_horn_user_object_routine_into_3d_visual",
     [](const Arguments&) { shoe_horn_user_object_routine_into_3d_visual(articulate_because_visible); }},
    {"initialise_manipulation_data", [](const Arguments&) { initialise_manipulation_data(); }},
    {"initialise_drone_headers", [](const Arguments&) { initialise_drone_headers(); }},
    {"set_display_screen_active", [](const Arguments&) { set_display_screen_active(); }},
    {"show_first_screen", [](const Arguments&) { show_first_screen(); }},
    {"start_music", [](const Arguments&) { start_music(); }},
    {"reset_mouse_area",
     [](const Arguments&) {
       // Has to come before the mouse area is reset and the pointer comes on in the next step.
       mouse_dont_change_palette = 0;
       reset_mouse_area();
     }},
    {"mouse_on", [](const Arguments&) { mouse_on(); }},
};

}  // namespace

// The span refers to a table with static storage, so it stays valid for the whole run.
std::span<const ApplicationStartUpStep> start_up_steps() { return start_up_step_table; }

void start_up_application(int argc, char** argv) {
  run_start_up_steps(start_up_steps(), StartUpArguments{argc, argv});
}

int application_main(int argc, char** argv) {
  start_up_application(argc, argv);
  // From here on the toolkit's threads drive the program.
  end_system_thread();
}

void vrel_exit(int32_t exit_code) {
  // The music stops before the registered exits run, and the process ends last, so both have
  // finished by then.
  terminate_music();
  do_registered_exits();
  // For example, 256 would reach the parent as 0 and look like success, so the full number is
  // written out first.
  if (exit_code < 0 || exit_code > 255) {
    std::fprintf(stderr, "vrel: exit code %d\n", exit_code);
  }
  end_process(exit_code);
}

}  // namespace vrel
