/*
 * Judges a finished flight, shows the verdict over the map screen and carries the result into the
 * pilot's log. evaluate_debrief runs its checks in a fixed order: each reads and may change the
 * mission state left by the one before, and adds lines to one shared explanation. The results live
 * in debrief, with working values in work. Leaving goes through the log box or, in a campaign,
 * straight to logging, after which medal and promotion screens may be stacked up. A mask of
 * waiting award screens holds back the next campaign mission until the last one is closed.
 */
#include "source/menus/debrief.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "library/3dvisual/effects_support.h"
#include "library/3dvisual/features.h"
#include "library/3dvisual/ground_objects.h"
#include "library/3dvisual/terrain.h"
#include "library/debug/debug_log.h"
#include "library/install/install_lib.h"
#include "library/maths/random.h"
#include "library/system/input.h"
#include "library/ui/ui_object.h"
#include "library/ui/ui_repaint.h"
#include "library/ui/ui_widgets.h"
#include "source/game_loop.h"
#include "source/game_state.h"
#include "source/menus/campaign.h"
#include "source/menus/flight_record.h"
#include "source/menus/front_end.h"
#include "source/menus/game_flow.h"
#include "source/menus/gameplay_grid.h"
#include "source/menus/map_briefing.h"
#include "source/menus/map_screen.h"
#include "source/menus/menu_fonts.h"
#include "source/menus/menu_screens.h"
#include "source/menus/mission_select.h"
#include "source/menus/missions.h"
#include "source/menus/modem_control.h"
#include "source/menus/modem_screen.h"
#include "source/menus/pilot_log.h"
#include "source/models/flight_model.h"
#include "source/sound/music.h"
#include "source/weapons/weapon_rounds.h"
#include "source/zknet/links.h"
#include "source/zknet/serial_link.h"

namespace vrel {

// Filled by evaluate_debrief and read again when the mission is logged, so it must stay unchanged
// while the debrief is on screen.
DebriefEvaluation debrief = {};
DebriefTables debrief_tables = {};
DebriefView debrief_view = {};

namespace {

constexpr int32_t LEFT_SHIFT_SCAN_CODE = 42;
// A value of collision_object that stands for the ground and not for an object, so it has to be
// tested before the number is looked up as one.
constexpr int32_t COLLIDED_WITH_GROUND = 11;
// Above this height a crash kills the pilot outright.
constexpr int32_t FATAL_CRASH_HEIGHT = 5120;
constexpr int32_t SOUND_CHANNELS = 2, SOUND_RATE = 22000;
// Sides are numbered from 1 in the records but from 0 in the count tables, hence the "side - 1"
// where kills are counted.
constexpr int32_t SIDES = 3;
constexpr int32_t DEBRIEF_SCREEN_WIDTH = 640, DEBRIEF_SCREEN_HEIGHT = 480;
// The verdict's panel sits above the screen's GoTo and Exit; the log box
// over the map's middle.
constexpr int32_t PANEL_X1 = 16, PANEL_Y1 = 232, PANEL_X2 = 568, PANEL_Y2 = 462;
constexpr int32_t TITLE_HEIGHT = 18, SCROLL_BAR_WIDTH = 16;
constexpr FillPattern PANEL_COLOUR = 0xF6F6F6F6;  // the toolkit's darkest shade
constexpr int32_t LOG_BOX_X = 210, LOG_BOX_Y = 120, LOG_BOX_WIDTH = 220, LOG_BOX_HEIGHT = 100;
constexpr int32_t LOG_BUTTON_WIDTH = 80, LOG_BUTTON_HEIGHT = 18;

// The group listed under 932 fills all eleven ranges, so a longer group needs a larger number
// here.
constexpr int32_t MAX_COLLECTION_RANGES = 11;
// A group of object numbers that are reported as one. A listed number of 0 means that the objects
// are left out of the report.
struct Collection {
  int32_t listed;
  int32_t ranges[MAX_COLLECTION_RANGES][2];  // first and last; unused ranges are {0, 0}
};

// No listed number here falls inside another group's ranges. debrief_count_object_kills relies on
// this: it folds the counts in a single pass, so a group feeding a second group could lose kills.
const Collection collections[] = {
    {0, {{13, 13}, {19, 19}, {25, 25}, {28, 28}, {102, 102}, {141, 141}, {144, 144}}},
    {11, {{41, 41}, {62, 62}, {195, 195}, {197, 197}, {257, 257}}},
    {16, {{350, 370}, {374, 383}}},
    {64, {{103, 103}}},
    {99, {{100, 101}}},
    {111, {{46, 46}}},
    {153, {{154, 155}}},
    {156, {{157, 168}, {185, 188}}},
    {216, {{426, 426}}},
    {243, {{472, 472}}},
    {267, {{264, 264}, {476, 476}}},
    {273, {{38, 38}}},
    {408, {{412, 412}}},
    {442, {{482, 483}}},
    {447, {{334, 334}}},
    {473, {{312, 312}}},
    {480, {{215, 215}, {341, 341}, {440, 440}, {443, 443}, {481, 481}}},
    {640, {{916, 918}}},
    {678, {{679, 679}}},
    {680, {{681, 682}, {696, 696}, {708, 708}, {710, 710}, {712, 712}, {714, 714}, {716, 716},
           {718, 718}, {720, 720}}},
    {686, {{687, 695}}},
    {743, {{919, 921}}},
    {769, {{772, 772}, {775, 775}, {778, 778}}},
    {797, {{798, 806}}},
    {807, {{808, 816}, {819, 828}}},
    {829, {{874, 874}, {879, 879}}},
    {833, {{834, 834}, {838, 838}, {841, 841}}},
    {844, {{847, 847}, {849, 849}}},
    {880, {{881, 889}}},
    {932, {{935, 935}, {938, 938}, {941, 941}, {944, 944}, {947, 947}, {949, 949}, {952, 952},
           {955, 955}, {958, 958}, {961, 961}, {964, 964}}},
    {984, {{987, 989}}},
};

// Indexed by the pilot's rank. A rank without a picture gets no promotion screen, and
// push_award_screens then drops the waiting bit.
const char* const promotion_pictures[PILOT_RANKS] = {
    nullptr, nullptr, nullptr, nullptr, "menuscrn\\prm_lt.lbm", "menuscrn\\prm_cpt.lbm",
    "menuscrn\\prm_mjr.lbm", "menuscrn\\prm_lcol.lbm"};

// What the evaluation needs beside the shown state.
struct EvaluationWork {
  // Grades grow worse as they rise, so the highest is the worst landing of the flight and it
  // decides the evaluation.
  int32_t landing_grade;      // the highest of the record, 0 none
  bool in_enemy_territory;    // the final position's cell
  // Once set, it stops later successes in the same evaluation from lifting the failure.
  // debrief_check_mobiles_for_kills clears it at its start.
  bool kill_goal_failed;      // a goal of the kill step said failure
  std::string verdict_title;  // " - SUCCESS" ...
  std::string verdict_text;
};
EvaluationWork work;

// The endings in which the helicopter is lost. They rule out a success, the praise for flying
// without goals and the complaint about the wrong landing place.
bool is_destroyed_ending(int32_t reason) {
  return reason == DIE_CRASHED || reason == DIE_CRASH_LANDING || reason == DIE_SHOT_DOWN ||
         reason == DIE_OVER_SPEED || reason == DIE_DITCHED;
}

// The two pairs record who is to blame. Failing the player's state as well makes set_verdict leave
// out the mission's own failure text, which is meant for missed targets.
void set_mission_and_player(int32_t state) { debrief.mission_state = debrief.player_state = state; }
void set_mission_and_targets(int32_t state) { debrief.mission_state = debrief.targets_state = state; }

void fail_goal(const char* text) {
  add_explanation("%s", text);
  debrief.mission_state = MISSION_FAILURE;
  work.kill_goal_failed = true;
}

// "Enough" sets the state only where a goal of its own decides it, and
// never lifts a failure another goal gave.
void check_goal(int32_t done, int32_t needed, const char* enough, const char* not_enough,
                bool sets_success) {
  // With sets_success false the goal can only take away: a state the targets have earned stays
  // when enough was done and falls to failure when not. With it true, the goal can also earn the
  // success.
  if (done >= needed) {
    add_explanation("%s", enough);
    if (sets_success && !work.kill_goal_failed) debrief.mission_state = MISSION_SUCCESS;
  } else {
    fail_goal(not_enough);
  }
}

// The evacuation or deployment goal, then the mines, each with its own words.
struct SideGoalTexts {
  const char* evacuated;
  const char* not_evacuated;
  const char* deployed;
  const char* not_deployed;
  const char* mined;
  const char* not_mined;
};
// After the targets' sentence, and standing alone.
constexpr SideGoalTexts AFTER_ENOUGH_TARGETS{
    "and enough personnel evacuated.", "but not enough personnel evacuated.",
    "and enough personnel deployed.",  "but not enough personnel deployed.",
    "and enough mines successfully layed.", "but not enough mines successfully layed."};
constexpr SideGoalTexts ON_THEIR_OWN{
    "Enough personnel evacuated for success.", "Not enough personnel evacuated for success.",
    "Enough personel deployed for success.",   "Not enough personel deployed for success.",
    "Enough mines successfully layed.",        "Not enough mines successfully layed."};
void check_people_and_mines(const SideGoalTexts& t, bool sets_success) {
  const MissionWorld& m = mission_world;
  // Evacuation and deployment exclude each other, and evacuation wins if both counts are set. The
  // mines are checked in addition. If enough people were moved but too few mines laid, the first
  // goal sets success and the second turns it into failure; in the other order of luck,
  // kill_goal_failed keeps the mines from lifting the state.
  if (m.mission_humans_loaded_count > 0)
    check_goal(number_of_humans_boarded, m.mission_humans_loaded_count, t.evacuated, t.not_evacuated,
               sets_success);
  else if (m.mission_humans_deployed_count > 0)
    check_goal(number_of_humans_deployed, m.mission_humans_deployed_count, t.deployed, t.not_deployed,
               sets_success);
  if (weapons.mine_waypoints > 0)
    check_goal(weapons.successful_mine_lays, weapons.mine_waypoints, t.mined, t.not_mined, sets_success);
}

const char* long_name_of(int32_t object) {
  const Object3dHeader* header = find_3d_object_header(object);
  // An empty string stands in for an unknown object, so the result can go straight into a "%s".
  return header ? header->long_name : "";
}

const char* short_name_of(int32_t object) {
  const Object3dHeader* header = find_3d_object_header(object);
  return header ? header->short_name : "";
}

int32_t listed_number(int32_t object) {
  // Numbers outside the table give 0, the same answer as for an object left out of the report.
  return object >= 0 && object < DEBRIEF_OBJECTS ? debrief_tables.debrief_collection[object] : 0;
}

int32_t side_of_ground_object(const GroundObjectRecord* record) {
  // The side sits in bits 1 and 2, so flags of 4 give side 2.
  return (record->flags >> 1) & 3;
}

// The helicopter flown; the mission's own drone of the player's task before
// a flight built it.
Drone* player_drone() {
  if (user_drone) return user_drone;
  Task* task = get_user_task();
  return task ? get_task_drone(task) : nullptr;
}

const Waypoint* last_waypoint(const Drone* drone) {
  const Waypoint* last = nullptr;
  for (const Waypoint* w = drone ? drone->first_waypoint : nullptr; w; w = w->next) last = w;
  return last;
}

const char* pilot_name() { return current_log ? get_log_long_name(current_log) : ""; }

void show(UiObject* object, int32_t on) {
  // The view's objects stay null when there was no map screen to create them on, and this lets the
  // callers ignore that.
  if (object) set_object_displayable(object, on);
}

void find_highest_landing_grade() {
  work.landing_grade = 0;
  for (int32_t grade : get_debrief_landing_grades()) work.landing_grade = std::max(work.landing_grade, grade);
}

void check_reconnaissance() {
  const int32_t needed = mission_world.mission_recon_target_count;
  // A mission without reconnaissance targets has no such goal, and its state and text are left
  // alone.
  if (needed < 1) return;
  if (recon_reached_count < needed) {
    // This failure does not set kill_goal_failed. It still holds, because the checks that follow
    // raise a state only from success.
    debrief.mission_state = MISSION_FAILURE;
    add_explanation("%s", recon_reached_count == 0
                              ? "You failed to send any reconnaissance data."
                              : "You failed to send all required reconnaissance data.");
    return;
  }
  add_explanation("Reconnaissance data was sent successfully.");
  // Data sent home does not undo a failure the mission's goals gave.
  if (!work.kill_goal_failed && debrief.mission_state != MISSION_OUTSTANDING)
    debrief.mission_state = MISSION_SUCCESS;
}

// Looks up the target object nearest to each target waypoint and counts how many are destroyed.
// Waypoints with no object near them are left out, and with none counted there is no goal.
// Destroying them all adds a line but does not raise the state.
void check_target_waypoints() {
  int32_t counted = 0, destroyed = 0;
  const Drone* drone = player_drone();
  for (const Waypoint* w = drone ? drone->first_waypoint : nullptr; w; w = w->next) {
    if (w->type != WAYPOINT_TARGET) continue;
    const GroundObjectRecord* record = get_nearest_target_object(w->x, w->y);
    if (!record) continue;
    ++counted;
    destroyed += (record->flags & GROUND_OBJECT_DESTROYED) != 0;
  }
  if (counted == 0) return;
  if (destroyed < counted) {
    // The wording depends on what the player has read so far: "However" follows good news, "You
    // also failed" follows an earlier failure.
    add_explanation("%s", debrief.mission_state > MISSION_FAILURE
                              ? "However, not all waypoint targets were destroyed."
                              : "You also failed to destroy all waypoint targets.");
    set_mission_and_targets(MISSION_FAILURE);
  } else {
    add_explanation("All waypoint targets were destroyed.");
  }
}

bool gameplay_object_destroyed(const GameplayObject& object) {
  const GroundObjectRecord* record = get_nearest_target_object(object.x, object.y);
  return record && (record->flags & GROUND_OBJECT_DESTROYED);
}

void check_extra_and_protected_objects() {
  // One destroyed extra target is enough to turn success into outstanding, but a failed mission
  // gains nothing from it.
  for (const GameplayObject& object : gameplay_grid.gameplay_objects)
    if (object.type == GAMEPLAY_EXTRA && gameplay_object_destroyed(object) &&
        debrief.mission_state == MISSION_SUCCESS)
      set_mission_and_targets(MISSION_OUTSTANDING);
  for (const GameplayObject& object : gameplay_grid.gameplay_objects)
    if (object.type == GAMEPLAY_KEEP && gameplay_object_destroyed(object) &&
        debrief.mission_state > MISSION_FAILURE) {
      // The state is a failure from here on, so further prohibited targets add no second line. A
      // mission that had already failed gets no line at all.
      add_explanation("However, you destroyed a prohibited target.");
      set_mission_and_player(MISSION_FAILURE);
    }
}

void check_final_position() {
  work.in_enemy_territory = false;
  const Drone* drone = player_drone();
  if (!drone) return;
  const int32_t x = drone->viewpoint.x, y = drone->viewpoint.y, z = drone->viewpoint.z;
  const Waypoint* last = last_waypoint(drone);
  // Worked out before the territory test, because a landing at home can be too far from the last
  // waypoint as well. Without a waypoint the distance is not held against the player.
  debrief.landed_too_far_away = last && !close_enough_for_successful_landing(x, y, last);
  if (get_gameplay_side(x, y) != GAMEPLAY_SIDE_ENEMY) return;
  work.in_enemy_territory = true;
  // The state falls without an explanation at this point; debrief_find_landing_evaluation adds the
  // sentence if the landing turns out to be the reason.
  if (debrief.mission_state >= MISSION_SUCCESS) set_mission_and_player(MISSION_FAILURE);
  debrief.mission_aborted = 1;
  // Terrain at or above the helicopter's height means that it is down; otherwise it was still in
  // the air over enemy ground.
  debrief.landed_in_enemy_territory = get_terrain_elevation(x, y) >= z;
  // Clamped before it is narrowed to a byte, since a distance of 300 would otherwise turn into 44
  // and look close to the front.
  debrief.distance_to_front = static_cast<uint8_t>(std::clamp(get_distance_to_front_line(x, y), 0, 255));
}

void crash_fate() {
  // Needs the territory and distance that check_final_position worked out, so that check has to
  // run earlier. A fate already given is kept.
  set_pilot_crash_status(work.in_enemy_territory, 1, debrief.distance_to_front);
}

void check_reason_flight_ended() {
  // Lowers the state first and then describes the ending below. A mission that has failed already
  // is spared the extra line.
  if (is_destroyed_ending(die_flag) && debrief.mission_state >= MISSION_SUCCESS) {
    add_explanation("Mission Failed - Vrel destroyed.");
    set_mission_and_player(MISSION_FAILURE);
  }
  const Drone* drone = player_drone();
  switch (die_flag) {
    case DIE_CRASHED: {
      if (collision_object == COLLIDED_WITH_GROUND) {
        add_explanation("Vrel crash landed.");
        crash_fate();
      } else {
        if (collision_object > 0) {
          // A grouped object is named after its listed number, so 917 is reported under the name
          // of 640. One outside the report falls back to its own short name.
          const int32_t listed = listed_number(collision_object);
          add_explanation("Vrel collided with %s.",
                          listed ? long_name_of(listed) : short_name_of(collision_object));
        } else {
          add_explanation("Vrel crashed");
        }
        const int32_t height =
            drone ? drone->viewpoint.z - get_terrain_elevation(drone->viewpoint.x, drone->viewpoint.y) : 0;
        // Height is taken above the terrain, not above zero: at 6000 over ground of 500 it is
        // 5500, past the limit of 5120, and the pilot is killed. Lower crashes leave the fate to
        // chance.
        if (height > FATAL_CRASH_HEIGHT) {
          if (debrief.pilot_status == PILOT_FATE_NONE) debrief.pilot_status = PILOT_FATE_KILLED;
        } else {
          crash_fate();
        }
      }
      debrief.you_are_dead = 1;
      // Flying over enemy ground may have marked the mission as aborted. A lost helicopter cancels
      // that, so the title reads FAILURE; the other lost endings do the same.
      debrief.mission_aborted = 0;
      break;
    }
    case DIE_CRASH_LANDING:
      crash_fate();
      add_explanation("Vrel crash landed.");
      debrief.you_are_dead = 1;
      debrief.mission_aborted = 0;
      break;
    case DIE_SHOT_DOWN:
      // For this ending collision_object names the shooter. It is looked up first, so an unknown
      // one leads to the shorter sentence and not to one with a gap in it.
      if (collision_object > 0 && find_3d_object_header(collision_object))
        add_explanation("Vrel was shot down by %s.", long_name_of(collision_object));
      else
        add_explanation("Vrel was shot down");
      // Being shot down overrides any earlier fate, unlike the crash cases, which keep it.
      debrief.pilot_status = PILOT_FATE_KILLED;
      debrief.you_are_dead = 1;
      debrief.mission_aborted = 0;
      break;
    case DIE_OVER_SPEED:
      add_explanation("Vrel disintegrated due to excessive speed.");
      debrief.pilot_status = PILOT_FATE_KILLED;
      debrief.you_are_dead = 1;
      debrief.mission_aborted = 0;
      break;
    case DIE_DITCHED: {
      crash_fate();
      const int32_t surface = drone ? get_surface_type(drone->viewpoint.x, drone->viewpoint.y) : 0;
      switch (surface) {
        case SURFACE_RIVER: add_explanation("Vrel ditched in a river."); break;
        case SURFACE_LAKE: add_explanation("Vrel ditched in a lake."); break;
        case SURFACE_OCEAN: add_explanation("Vrel ditched in the sea."); break;
        // The model saw water where the features see none: it came down
        // on land, which is a crash landing.
        default: add_explanation("Vrel crash landed."); break;
      }
      debrief.you_are_dead = 1;
      debrief.mission_aborted = 0;
      break;
    }
    default:
      break;
  }
}

void tell_pilot_fate() {
  static const char* const fates[] = {
      nullptr,
      "%s is missing in action.",
      "%s was captured by enemy forces and is now a prisoner of war.",
      "%s was injured.",
      "%s was killed.",
      "%s landed in enemy territory, but fortunately escaped.",
  };
  // The fate is the index into the sentences. The test keeps out the null entry for no fate as
  // well as numbers past the end of the list.
  if (debrief.pilot_status > PILOT_FATE_NONE && debrief.pilot_status <= PILOT_FATE_ESCAPED) {
    const std::string name = pilot_name();
    add_explanation(fates[debrief.pilot_status], name.c_str());
  }
}

void reset_evaluation() {
  std::memset(&debrief.debrief_count, 0, sizeof debrief.debrief_count);
  // The mission starts as failed and has to earn success, while the player starts without blame
  // and can only lose that. The order of the states matters too, since the checks compare them
  // with greater and less.
  debrief.mission_state = MISSION_FAILURE;
  debrief.targets_state = MISSION_FAILURE;
  debrief.player_state = MISSION_SUCCESS;
  debrief.explanation_length = 0;
  debrief.debrief_explanation[0] = '\0';
  work.verdict_title.clear();
  work.verdict_text.clear();
}

void set_verdict() {
  switch (debrief.mission_state) {
    case MISSION_OUTSTANDING:
      work.verdict_title = " - OUTSTANDING";
      if (debrief_tables.debrief_outstanding_text) work.verdict_text = debrief_tables.debrief_outstanding_text;
      break;
    case MISSION_SUCCESS:
      work.verdict_title = " - SUCCESS";
      if (debrief_tables.debrief_success_text) work.verdict_text = debrief_tables.debrief_success_text;
      break;
    default:
      work.verdict_title = debrief.mission_aborted ? " - ABORTED" : " - FAILURE";
      // The mission's failure text is used when the targets were missed and the player did nothing
      // else wrong. After a crash or a landing in the wrong place, the explanation stands alone.
      if (debrief.targets_state == MISSION_FAILURE && debrief.player_state != MISSION_FAILURE &&
          debrief_tables.debrief_failure_text)
        work.verdict_text = debrief_tables.debrief_failure_text;
      break;
  }
}

const char* verdict_sound() {
  switch (debrief.mission_state) {
    case MISSION_OUTSTANDING: return "sound\\outstand.raw";
    case MISSION_SUCCESS: return "sound\\success.raw";
    default: return debrief.you_are_dead ? "sound\\death.raw" : "sound\\fail.raw";
  }
}

void show_verdict() {
  if (!debrief_view.text) return;
  const std::string title = std::string("Debrief") + work.verdict_title;
  set_object_text(debrief_view.title, title.c_str());
  // The explanation begins with a line feed of its own, so the one added here leaves a blank line
  // between the verdict and the details.
  const std::string text = work.verdict_text + "\n" + debrief.debrief_explanation;
  set_object_text(debrief_view.text, text.c_str());
  set_attr(debrief_view.text, TAG_TEXT_START_LINE, 0, TAG_SCROLL, debrief_view.scroll_bar, 0);
}

void stream_if_allowed(const char* sound) {
  if (sound_music_enabled) stream_sample(sound, SOUND_CHANNELS, SOUND_RATE, 0, 0);
}

void notify_debrief_scroll_bar(UiObject* bar, InputEvent* event) {
  if (!event || !debrief_view.text) return;
  if (event->type != EVENT_ACTION && event->type != EVENT_SLIDER_DRAGGED) return;
  // The bar's position arrives in x and becomes the first line shown. Drags are taken as well as
  // clicks, so the text follows the slider.
  set_attr(debrief_view.text, TAG_TEXT_START_LINE, event->x, TAG_SCROLL, bar, 0);
}

UiObject* create_log_box_button(const char* name, const char* text, int32_t x, int32_t y,
                                UiNotifyRoutine callback) {
  return create_object(UI_PUSH_BUTTON, debrief_view.log_box, name, TAG_MOVE, x, y, TAG_SIZE,
                       LOG_BUTTON_WIDTH - 1, LOG_BUTTON_HEIGHT - 1,
                       TAG_FONT, &menu_11x15, TAG_TEXT, text, TAG_BACKGROUND, 1, TAG_NOTIFY_ONLY,
                       EVENT_ACTION, TAG_NOTIFY, callback, 0);
}

void create_debrief_view() {
  // Without the map screen the whole view stays null, and the code that shows it has to cope with
  // that.
  if (!map_screen) return;
  DebriefView& v = debrief_view;
  v.panel = create_object(UI_AREA, map_screen, "Debrief Panel", TAG_POSITION, PANEL_X1, PANEL_Y1, PANEL_X2,
                          PANEL_Y2, TAG_COLOUR, PANEL_COLOUR, TAG_BACKGROUND, 1, TAG_DISPLAYABLE, 0, 0);
  v.title = create_object(UI_BUTTON, map_screen, "Debrief Title", TAG_POSITION, PANEL_X1, PANEL_Y1, PANEL_X2,
                          PANEL_Y1 + TITLE_HEIGHT - 1, TAG_FONT, &menu_11x15, TAG_TEXT, "Debrief",
                          TAG_INTERACTION, 0, TAG_BACKGROUND, 1, TAG_DISPLAYABLE, 0, 0);
  v.text = create_object(UI_TEXT, map_screen, "Debrief Text", TAG_POSITION, PANEL_X1 + 6,
                         PANEL_Y1 + TITLE_HEIGHT + 2, PANEL_X2 - SCROLL_BAR_WIDTH - 4, PANEL_Y2 - 2, TAG_FONT,
                         &menu_11x15, TAG_TEXT_JUSTIFY, 0, TAG_DISPLAYABLE, 0, 0);
  v.scroll_bar = create_object(UI_VERTICAL_SCROLL_BAR, map_screen, "Debrief Scrollbar", TAG_POSITION,
                               PANEL_X2 - SCROLL_BAR_WIDTH + 1, PANEL_Y1 + TITLE_HEIGHT, PANEL_X2, PANEL_Y2,
                               TAG_DISPLAYABLE, 0, TAG_NOTIFY_ONLY, EVENT_ACTION, TAG_NOTIFY_ALSO,
                               EVENT_SLIDER_DRAGGED, TAG_NOTIFY, notify_debrief_scroll_bar, 0);
  // The box starts hidden like the rest of the view. Its question and three buttons are its
  // children and are placed relative to it.
  v.log_box = create_object(UI_BOX, map_screen, "Debrief Log Box", TAG_POSITION, LOG_BOX_X, LOG_BOX_Y,
                            LOG_BOX_X + LOG_BOX_WIDTH - 1, LOG_BOX_Y + LOG_BOX_HEIGHT - 1, TAG_DISPLAYABLE, 0,
                            TAG_BACKGROUND, 1, 0);
  create_object(UI_BUTTON, v.log_box, "Log Question", TAG_MOVE, 10, 12, TAG_SIZE, LOG_BOX_WIDTH - 21, 18,
                TAG_FONT, &menu_11x15, TAG_TEXT, "Log this mission?", TAG_INTERACTION, 0, 0);
  v.log_button = create_log_box_button("Debrief Log", "Log", 30, 50, notify_debrief_log_button);
  v.do_not_log_button =
      create_log_box_button("Debrief Don't Log", "Don't Log", 120, 50, notify_debrief_do_not_log_button);
  v.retry_button =
      create_log_box_button("Debrief Retry", "Retry", 75, 75, notify_debrief_retry_mission_button);
}

void show_debrief_view(bool on) {
  // The briefing's subtitles box lies over the panel: it would hide the
  // verdict under the mission's briefing. The Briefing button shows it again.
  if (on) show(briefing_controls.subtitle_box, 0);
  // The debrief borrows the map screen, so its exit button takes the place of the map's exit and
  // take-off buttons, and leaving swaps them back. The log box is hidden on leaving but not shown
  // on entering; check_debrief_exit opens it.
  show(debrief_view.panel, on);
  show(debrief_view.title, on);
  show(debrief_view.text, on);
  show(debrief_view.scroll_bar, on);
  show(map_debrief_exit_button, on);
  if (!on) show(debrief_view.log_box, 0);
  show(map_exit_button, !on);
  show(map_takeoff_button, !on);
}

void push_award_screens() {
  const int32_t mask = debrief_tables.wait_for_ego_boost_screens_mask;
  // Screens are pushed in reverse, since the last one pushed is seen first: the promotion, then
  // the first, second and third medal.
  if (mask & LOG_TO_DO_THIRD_MEDAL) push_screen_dark(medal_3_screen);
  if (mask & LOG_TO_DO_SECOND_MEDAL) push_screen_dark(medal_2_screen);
  if (mask & LOG_TO_DO_FIRST_MEDAL) push_screen_dark(medal_1_screen);
  if (mask & LOG_TO_DO_PROMOTION) {
    const int32_t rank = current_log ? get_log_rank(current_log) : 0;
    const char* picture = rank >= 0 && rank < PILOT_RANKS ? promotion_pictures[rank] : nullptr;
    if (picture && promotion_screen) {
      set_attr(promotion_screen, TAG_PICTURE_FILE, picture, 0);
      push_screen_dark(promotion_screen);
    } else {
      // With no screen to close, nothing would ever clear this bit, and a campaign would wait for
      // it without end. It is cleared in the shared mask, which the caller tests again afterwards.
      debrief_tables.wait_for_ego_boost_screens_mask &= ~LOG_TO_DO_PROMOTION;
    }
  }
}

// A pilot who flies on: the Immortal one too.
bool pilot_flies_on() {
  if (!current_log) return false;
  const int32_t status = get_log_status(current_log);
  return status == PILOT_STATUS_ACTIVE || status == PILOT_STATUS_IMMORTAL;
}

bool cheat_key_held() { return global_debug_cheat_flag != 0 && check_key(LEFT_SHIFT_SCAN_CODE); }

}  // namespace

void initialise_debrief() {
  int32_t* c = debrief_tables.debrief_collection;
  // Every object starts as its own entry, and the groups then overwrite their members: 916 to 918
  // become 640, and 13 becomes 0. An unused range of {0, 0} ends at once on the "i > 0" test.
  for (int32_t i = 0; i < DEBRIEF_OBJECTS; ++i) c[i] = i;
  for (const Collection& group : collections)
    for (const auto& range : group.ranges)
      for (int32_t i = range[0]; i > 0 && i <= range[1]; ++i) c[i] = group.listed;
  create_debrief_view();
}

// Appends one formatted line, with the line feed in front of it. A line that does not fit is
// dropped whole, not cut, and the calls after it may still add shorter ones.
void add_explanation(const char* format, ...) {
  char line[DEBRIEF_EXPLANATION_SIZE];
  va_list args;
  va_start(args, format);
  // The result is the full length the line would need, even if the buffer cut it short. The size
  // test below uses that length to reject a line that was cut.
  const int written = std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  int32_t& length = debrief.explanation_length;
  char* text = debrief.debrief_explanation;
  // The line feed too stays inside the text, so dropped lines never run
  // past its end.
  if (length + 2 > DEBRIEF_EXPLANATION_SIZE) return;
  text[length++] = '\n';
  text[length] = '\0';
  if (written < 0 || length + written + 2 >= DEBRIEF_EXPLANATION_SIZE) return;
  // The extra byte copies the terminating zero, which length does not count, so the next call
  // writes its line feed over it.
  std::memcpy(text + length, line, static_cast<std::size_t>(written) + 1);
  length += written;
}

int32_t get_destroyer(int32_t firing_ground_object, int32_t firing_drone, int32_t remote) {
  // A marked kill already says who did it, so the handles are not looked at. Otherwise the drone
  // is tried before the ground object, and the player's own helicopter before its side.
  if (remote == KILL_BY_PLAYER) return DESTROYED_BY_PLAYER;
  if (remote == KILL_BY_ALLIED) return DESTROYED_BY_ALLIED_FORCES;
  if (remote == KILL_BY_ENEMY) return DESTROYED_BY_ENEMY_FORCES;
  int32_t side = 0;
  if (const Drone* drone = drone_from_handle(firing_drone)) {
    if (drone == user_drone) return DESTROYED_BY_PLAYER;
    side = static_cast<int32_t>((drone->instance.flags & INSTANCE_SIDE_MASK) >> 1);
  } else if (const GroundObjectRecord* record = ground_object_from_handle(firing_ground_object)) {
    side = side_of_ground_object(record);
  } else {
    debug_log("debrief: a kill with no shooter");
    return DESTROYED_BY_NOBODY;
  }
  if (side == GAMEPLAY_SIDE_ALLIED) return DESTROYED_BY_ALLIED_FORCES;
  if (side == GAMEPLAY_SIDE_ENEMY) return DESTROYED_BY_ENEMY_FORCES;
  // Neutral shooters count as nobody, and the caller leaves such kills out of the tables.
  debug_log("debrief: a kill by neutral forces");
  return DESTROYED_BY_NOBODY;
}

// Counts kills by side, object and destroyer, then moves grouped objects to their listed number.
// It clears only the count table: failure_objects is added to, so evaluate_debrief has to zero it
// before the call.
void debrief_count_object_kills() {
  std::memset(&debrief.debrief_count, 0, sizeof debrief.debrief_count);
  const int32_t* collection = debrief_tables.debrief_collection;
  for_each_debrief_record([&](const DebriefRecord& r) {
    if (r.type != DEBRIEF_MOBILE_OBJECT_DESTROYED && r.type != DEBRIEF_GROUND_OBJECT_DESTROYED)
      return true;
    const int32_t object = r.value;
    const int32_t destroyer = get_destroyer(r.a, r.b, r.remote);
    // Both tests guard the array below, as the object and the destroyer are used as indexes into
    // it.
    if (object < 0 || object >= DEBRIEF_OBJECTS || destroyer == DESTROYED_BY_NOBODY) return true;
    if (r.side >= GAMEPLAY_SIDE_ALLIED && r.side <= GAMEPLAY_SIDE_NEUTRAL)
      ++debrief.debrief_count[r.side - 1][object][destroyer];
    // Friendly and neutral losses count against the player alone, and objects left out of the
    // report are ignored. debrief_check_mobiles_for_kills adds its own failures to the same
    // number.
    if (destroyer == DESTROYED_BY_PLAYER &&
        (r.side == GAMEPLAY_SIDE_ALLIED || r.side == GAMEPLAY_SIDE_NEUTRAL) && collection[object] != 0)
      ++debrief.failure_objects;
    return true;
  });
  for (int32_t object = 0; object < DEBRIEF_OBJECTS; ++object) {
    // Kills of a member are added to the listed object and removed from the member: three kills of
    // 917 end up under 640. With a listed number of 0 they are just removed.
    const int32_t listed = collection[object];
    if (listed == object) continue;
    for (int32_t side = 0; side < SIDES; ++side)
      for (int32_t d = 0; d < DESTROYERS; ++d) {
        if (listed != 0) debrief.debrief_count[side][listed][d] += debrief.debrief_count[side][object][d];
        debrief.debrief_count[side][object][d] = 0;
      }
  }
}

int32_t i_killed_this_drone(const Drone* drone) {
  const int32_t handle = drone_handle(drone);
  if (handle == NO_RECORD_HANDLE) return 0;
  int32_t mine = 0;
  for_each_debrief_record([&](const DebriefRecord& r) {
    if (r.type != DEBRIEF_MOBILE_OBJECT_DESTROYED || r.object != handle) return true;
    // The first record of this drone's destruction decides, and returning false ends the search.
    // The handle test keeps a kill without a firing drone from matching a player who has no handle
    // either.
    mine = r.b != NO_RECORD_HANDLE && r.b == drone_handle(user_drone);
    return false;
  });
  return mine;
}

void debrief_check_mobiles_for_kills() {
  find_highest_landing_grade();
  work.kill_goal_failed = false;
  DebriefEvaluation& d = debrief;
  for (const Task* task = get_first_task(); task; task = get_next_task(task))
    for (const Drone* lead = get_task_drone(task); lead; lead = get_next_drone(lead)) {
      // The goal flags of the lead apply to the whole group, so members are counted by the lead's
      // flags and not by their own.
      const uint32_t goals = lead->flags;
      auto count = [&](const Drone* killed) {
        // One loss can count towards several totals. Success counts whoever made the kill, but the
        // outstanding total needs the player's own.
        if (!killed->killed) return;
        if (goals & DRONE_KILL_FAILURE) ++d.failure_objects;
        if (goals & DRONE_KILL_SUCCESS) ++d.success_objects;
        if ((goals & DRONE_KILL_OUTSTANDING) && i_killed_this_drone(killed)) ++d.outstanding_objects;
      };
      count(lead);
      for (const Drone* member = lead->members; member; member = member->next) count(member);
    }
  const MissionWorld& m = mission_world;
  const bool evacuate = m.mission_humans_loaded_count > 0, deploy = m.mission_humans_deployed_count > 0,
             mines = weapons.mine_waypoints > 0;
  // Player kills of outstanding targets add to the ordinary ones. With 4 needed for success and 6
  // for outstanding, 4 and 2 make 6 and reach it, while 4 and 1 stay at success.
  const int32_t achieved = d.success_objects + d.outstanding_objects;
  // Tested first, so too many losses fail the mission whatever else was achieved. The limit itself
  // is still allowed: with a count of 2, the third loss fails it.
  if (d.failure_objects > m.mission_failure_count) {
    fail_goal("Allied or civilian casualties too high.");
  } else if (m.mission_success_count > 0 && d.success_objects >= m.mission_success_count) {
    if (achieved >= m.mission_outstanding_count) {
      d.mission_state = MISSION_OUTSTANDING;
      add_explanation("%s", evacuate || deploy || mines ? "Outstanding number of targets."
                                                        : "Enough targets for success.");
    } else {
      d.mission_state = MISSION_SUCCESS;
      add_explanation("Enough targets for success.");
    }
    // Targets have decided the state, so people and mines can only spoil it from here.
    check_people_and_mines(AFTER_ENOUGH_TARGETS, false);
  } else if (m.mission_success_count == 0 && d.outstanding_objects > 0 &&
             achieved >= m.mission_outstanding_count) {
    d.mission_state = MISSION_OUTSTANDING;
    add_explanation("Outstanding number of targets destroyed.");
    check_people_and_mines(ON_THEIR_OWN, false);
  } else if (m.mission_success_count > 0) {
    fail_goal("Insufficient targets destroyed.");
  } else {
    // There is no target goal left to judge, so people and mines may earn the success themselves.
    check_people_and_mines(ON_THEIR_OWN, true);
    // With no goal of any kind, bringing the helicopter down is enough. A flight that was quit or
    // is still in the air counts only if it has a landing on record.
    if (!evacuate && !deploy && !mines &&
        (work.landing_grade > 0 || (die_flag != DIE_FLYING && die_flag != DIE_QUIT)) &&
        !is_destroyed_ending(die_flag)) {
      add_explanation("Good flying.");
      d.mission_state = MISSION_SUCCESS;
    }
  }
  // Copied before the later checks lower the mission state, so it keeps what the targets alone
  // were worth for the choice of verdict text.
  d.targets_state = d.mission_state;
}

void set_pilot_crash_status(int32_t in_enemy_territory, int32_t crashed, int32_t distance_to_front) {
  int32_t& status = debrief.pilot_status;
  if (status != PILOT_FATE_NONE) return;
  if (crashed) {
    // In a crash, one toss of a coin settles half the cases: missing in enemy territory, killed at
    // home. The other half are injured and may still be captured below.
    if (get_random_number() & 1) {
      status = in_enemy_territory ? PILOT_FATE_MISSING_IN_ACTION : PILOT_FATE_KILLED;
      return;
    }
    status = PILOT_FATE_INJURED;
  }
  if (!in_enemy_territory) return;
  // Next to the front a second toss decides. A crashed pilot is then captured or stays injured,
  // which makes a quarter of crashes each; one who landed normally is captured or escapes.
  if (distance_to_front == 1) {
    if (get_random_number() & 1)
      status = PILOT_FATE_PRISONER_OF_WAR;
    else if (status == PILOT_FATE_NONE)
      status = PILOT_FATE_ESCAPED;
  } else if (distance_to_front > 2) {
    status = PILOT_FATE_PRISONER_OF_WAR;
  }
}

void debrief_find_landing_evaluation() {
  DebriefEvaluation& d = debrief;
  const int32_t grade = work.landing_grade;
  // Just one branch applies, and the grades are tested from worst to best after the case of no
  // landing. Where the helicopter came down is looked at only when the landing itself was good
  // enough.
  if (grade == 0) {
    if (d.mission_state >= MISSION_SUCCESS) {
      add_explanation("Mission failed because you did not land.");
      set_mission_and_player(MISSION_FAILURE);
    }
    // A pilot still flying or one who quit gave the mission up, so the title becomes ABORTED in
    // place of FAILURE.
    if (die_flag == DIE_FLYING || die_flag == DIE_QUIT) d.mission_aborted = 1;
  } else if (grade >= LANDING_CRASH) {
    if (d.mission_state >= MISSION_SUCCESS) {
      add_explanation("Mission failed because you crash landed.");
      set_mission_and_player(MISSION_FAILURE);
    }
    d.you_are_dead = 1;
    crash_fate();
  } else if (grade >= LANDING_HEAVY) {
    if (d.mission_state == MISSION_OUTSTANDING) {
      add_explanation("Mission not outstanding due to heavy landing.");
      // A heavy landing costs the top verdict but not the success, and an ordinary success is
      // untouched.
      set_mission_and_player(MISSION_SUCCESS);
    }
  } else if (d.landed_in_enemy_territory && die_flag != DIE_CRASH_LANDING) {
    add_explanation("Misson failed due to landing in enemy territory.");
    set_mission_and_player(MISSION_FAILURE);
    // Passing 0 for a crash skips the toss for death or injury, so only capture or escape can
    // follow.
    set_pilot_crash_status(work.in_enemy_territory, 0, d.distance_to_front);
  } else if (d.landed_too_far_away && !is_destroyed_ending(die_flag)) {
    add_explanation("Mission failed due to not returning too landing point.");
    set_mission_and_player(MISSION_FAILURE);
    set_pilot_crash_status(work.in_enemy_territory, 0, d.distance_to_front);
  }
}

void display_debrief_count() {
  struct Heading {
    const char* side_headings[SIDES];
  };
  // Rows follow the destroyer and columns the side hit, so the same losses read as targets in one
  // row and as friendly fire in another.
  static const Heading headings[DESTROYERS] = {
      {{"  Friendly Fire Casualties Caused:", "  Enemy Targets:", "  Civilian Casualties:"}},
      {{"  Allied Friendly Fire Casualties:", "  Enemy Targets:", "  Civilian Casualties:"}},
      {{"  Allied Targets:", "  Enemy Friendly Fire Casualties:", "  Civilian Casualties:"}},
  };
  const std::string name = pilot_name();
  for (int32_t destroyer = 0; destroyer < DESTROYERS; ++destroyer) {
    bool headed = false;
    for (int32_t side = 0; side < SIDES; ++side) {
      bool side_headed = false;
      // Starts at 1 because 0 stands for objects left out of the report. The counts must already
      // be folded into their groups by debrief_count_object_kills.
      for (int32_t object = 1; object < DEBRIEF_OBJECTS; ++object) {
        const int32_t count = debrief.debrief_count[side][object][destroyer];
        if (count == 0) continue;
        // Headings are written when the first non-zero count turns up, so a destroyer or side
        // without kills leaves no trace. The line feed at the start of the text adds a blank line
        // above the heading.
        if (!headed) {
          if (destroyer == DESTROYED_BY_PLAYER)
            name.empty() ? add_explanation("\nTargets destroyed by you:")
                         : add_explanation("\nTargets destroyed by %s:", name.c_str());
          else if (destroyer == DESTROYED_BY_ALLIED_FORCES)
            add_explanation("\nTargets destroyed by other allied forces:");
          else
            add_explanation("\nTargets destroyed by enemy forces:");
          headed = true;
        }
        if (!side_headed) {
          add_explanation("%s", headings[destroyer].side_headings[side]);
          side_headed = true;
        }
        add_explanation("  %d x %s", count, long_name_of(object));
      }
    }
  }
}

void evaluate_debrief() {
  DebriefEvaluation& d = debrief;
  reset_evaluation();
  d.you_are_dead = d.mission_aborted = d.landed_in_enemy_territory = d.landed_too_far_away = 0;
  d.distance_to_front = 0;
  d.pilot_status = PILOT_FATE_NONE;
  // Zeroed before the two counting steps, which both add to these totals.
  d.failure_objects = d.success_objects = d.outstanding_objects = 0;
  d.total_time_for_debrief = get_debrief_time_elapsed();
  if (const Drone* drone = player_drone()) set_current_waypoint(drone->first_waypoint);
  debrief_count_object_kills();
  debrief_check_mobiles_for_kills();
  check_reconnaissance();
  check_target_waypoints();
  check_extra_and_protected_objects();
  // Comes before the reason for the end and the landing, since both use the territory and the
  // distance found here. The pilot's fate is told after those two because either may decide it.
  check_final_position();
  check_reason_flight_ended();
  debrief_find_landing_evaluation();
  tell_pilot_fate();
  display_debrief_count();
  // Changes the state after the explanation is complete, so the title says success while the
  // reasons below it stay as they were.
  if (cheat_key_held()) d.mission_state = MISSION_SUCCESS;
  set_verdict();
}

// Both pointers lead into strings that the next evaluation rewrites, so they should not be kept
// beyond that.
const char* get_debrief_verdict_title() { return work.verdict_title.c_str(); }
const char* get_debrief_verdict_text() { return work.verdict_text.c_str(); }

void do_debrief() {
  trace_startup_step("do_debrief");
  reset_evaluation();
  // Pushed only when the map is not already on top, so the debrief adds at most one screen for the
  // exit to take off again.
  if (map_screen && !(screen_stack_pointer > 0 && screen_stack[screen_stack_pointer - 1] == map_screen))
    push_screen(map_screen);
  show_debrief_view(true);
  if (debrief_view.title) set_object_text(debrief_view.title, "Debrief");
  if (debrief_view.text) set_object_text(debrief_view.text, "");
  set_special_exit_button(check_debrief_exit);
  if (const MissionRecord* mission = get_current_selected_mission()) {
    debrief_tables.debrief_failure_text = mission->failure;
    debrief_tables.debrief_success_text = mission->success;
    debrief_tables.debrief_outstanding_text = mission->outstanding;
  }
  // Without a recorded flight the panel opens empty, with no evaluation and no sound.
  if (flight_record.first_debrief_group) {
    evaluate_debrief();
    show_verdict();
    stream_if_allowed(verdict_sound());
  }
  repaint_area(0, 0, DEBRIEF_SCREEN_WIDTH - 1, DEBRIEF_SCREEN_HEIGHT - 1, 1);
}

// Campaign flights are always logged; otherwise the log box asks. The
// screen stays: the box's buttons leave it.
int32_t check_debrief_exit() {
  if (get_game_flow() == GAME_FLOW_CAMPAIGN) {
    show(debrief_view.log_box, 0);
    // Called with no event, which the log button's routine accepts as a press.
    notify_debrief_log_button(nullptr, nullptr);
    return 0;
  }
  show(debrief_view.log_box, 1);
  show(debrief_view.retry_button, game_mode == GAME_MODE_SINGLE);
  return 0;
}

namespace {
// Every way out of the debrief but logging: the speech stops, the map gives
// the debrief up (the screen goes back unless a linked game's set-up screen
// follows) and the flight's wrecks stand again.
void leave_debrief_view(bool back = true) {
  stop_speech_and_restart_the_music_if_it_was_playing_in_the_first_place_as_it_is_very_rude_to_interupt_someone_whilst_they_are_playing();
  show_debrief_view(false);
  if (back) pop_screen_dark();
  // The evaluation reads the destroyed flags of ground objects, so they are put back only once the
  // debrief is over.
  debrief_restore_ground_objects();
  set_special_exit_button(nullptr);
}
}  // namespace

void notify_debrief_exit_button(UiObject*, InputEvent* event) {
  if (!event || event->type != EVENT_ACTION) return;
  if (game_mode == GAME_MODE_SINGLE) {
    set_options_buttons_displayable(1);
    check_debrief_exit();
    return;
  }
  // A linked game's debrief ends on both machines: the partner's press (y
  // of -1) is taken while this debrief shows, and never sent back.
  const bool partners = event->y == -1;
  // A press that arrives after this side has left its debrief is ignored, or it would push the
  // modem screen a second time.
  if (partners && !(map_debrief_exit_button && get_object_displayable(map_debrief_exit_button))) return;
  if (serial_link_connected && !partners) serial_send_menu_selection(MENU_BYTE_DEBRIEF_EXIT, event);
  leave_debrief_view(false);
  if (start_game_button) {
    set_object_on(start_game_button, 0);
    set_object_text(start_game_button, "Start Game");
  }
  push_screen(modem_screen);
}

void log_this_mission() {
  PilotLog* log = current_log;
  if (!log) return;
  const int32_t flow = get_game_flow();
  const int32_t state = debrief.mission_state;
  if (flow == GAME_FLOW_TRAINING || flow == GAME_FLOW_SINGLE_MISSIONS) {
    // Training and single missions are stored by map and mission number; a campaign stores the
    // number, whether it succeeded and a new random seed.
    set_log_mission_state(log, get_map(), current_mission_number, 0, state);
  } else if (flow == GAME_FLOW_CAMPAIGN) {
    set_log_current_campaign_mission_state(log, current_mission_number, state);
    set_log_current_campaign_mission_success(log, state >= MISSION_SUCCESS);
    set_log_current_campaign_seed(
        log, static_cast<int32_t>(step_random_seed(static_cast<uint32_t>(get_log_current_campaign_seed(log)))));
    trace_startup_step("pop_screen_dark");
    // The log button's routine has already taken one screen off, so a campaign goes back two.
    pop_screen_dark();
  }
  // Training adds to the total flying time but not to the combat time below.
  if (flow == GAME_FLOW_TRAINING || flow == GAME_FLOW_SINGLE_MISSIONS || flow == GAME_FLOW_CAMPAIGN)
    add_log_total_time(log, debrief.total_time_for_debrief);
  if (flow == GAME_FLOW_SINGLE_MISSIONS || flow == GAME_FLOW_CAMPAIGN)
    add_log_combat_time(log, debrief.total_time_for_debrief);
  add_log_total_missions(log, 1);
  if (state == MISSION_OUTSTANDING) add_log_outstanding_missions(log, 1);
  else if (state == MISSION_SUCCESS) add_log_success_missions(log, 1);
  else add_log_failed_missions(log, 1);
  if (debrief.you_are_dead) {
    switch (debrief.pilot_status) {
      case PILOT_FATE_MISSING_IN_ACTION: set_log_status(log, PILOT_STATUS_MISSING_IN_ACTION); break;
      case PILOT_FATE_PRISONER_OF_WAR: set_log_status(log, PILOT_STATUS_PRISONER_OF_WAR); break;
      case PILOT_FATE_INJURED: set_log_status(log, PILOT_STATUS_INJURED); break;
      case PILOT_FATE_KILLED:
        set_log_status(log, flow == GAME_FLOW_TRAINING ? PILOT_STATUS_KILLED_IN_TRAINING
                                                       : PILOT_STATUS_KILLED_IN_ACTION);
        break;
      case PILOT_FATE_ESCAPED: break;
      // Every path that marks the pilot as dead also gives a fate: crash_fate leaves at least an
      // injury, and the others set killed. A new ending must do the same, or logging it stops the
      // program here.
      default: VREL_FATAL("Pilot is dead and alive!");
    }
  }
  save_log(log);
}

void notify_debrief_log_button(UiObject*, InputEvent* event) {
  if (event && event->type != EVENT_ACTION) return;
  stop_speech_and_restart_the_music_if_it_was_playing_in_the_first_place_as_it_is_very_rude_to_interupt_someone_whilst_they_are_playing();
  show_debrief_view(false);
  trace_startup_step("pop_screen_dark");
  pop_screen_dark();
  // The mission has to be logged before the status and the awards are read below, since the log's
  // new totals and status belong to this flight.
  log_this_mission();
  if (current_log) update_log(current_log);
  update_mission_select_screen();
  debrief_restore_ground_objects();
  set_special_exit_button(nullptr);
  const int32_t flow = get_game_flow();
  // Handed over before do_campaign_missions can run, on each of the ways that lead there.
  if (flow == GAME_FLOW_CAMPAIGN) set_last_campaign_mission_result(debrief.mission_state);
  const bool active = pilot_flies_on();
  // A pilot lost or injured has the campaign saved and the log shown. The campaign does not go on
  // for him, even when awards are still to be seen.
  if (current_log && !active) {
    save_campaign_data(current_log);
    push_screen(log_screen);
  }
  int32_t mask = current_log ? get_log_to_do_bitmap(current_log) : 0;
  if (cheat_key_held())
    mask |= LOG_TO_DO_PROMOTION | LOG_TO_DO_FIRST_MEDAL | LOG_TO_DO_SECOND_MEDAL | LOG_TO_DO_THIRD_MEDAL;
  debrief_tables.wait_for_ego_boost_screens_mask = mask;
  if (mask == 0) {
    if (flow == GAME_FLOW_CAMPAIGN && active) do_campaign_missions();
    return;
  }
  stream_if_allowed("sound\\medal.raw");
  push_award_screens();
  // Tested again because a promotion without a picture is dropped while the screens are pushed. If
  // any are waiting, the last one to close starts the next mission instead.
  if (debrief_tables.wait_for_ego_boost_screens_mask == 0 && flow == GAME_FLOW_CAMPAIGN && active)
    do_campaign_missions();
}


void notify_debrief_do_not_log_button(UiObject*, InputEvent* event) {
  if (event && event->type != EVENT_ACTION) return;
  leave_debrief_view();
  if (get_game_flow() == GAME_FLOW_CAMPAIGN) do_campaign_missions();
}

void notify_debrief_retry_mission_button(UiObject*, InputEvent* event) {
  if (event && event->type != EVENT_ACTION) return;
  // Back on the mission list the choice is cleared; the same mission flies again.
  MissionRecord* mission = get_current_selected_mission();
  // Hides the debrief and goes back without touching the log, so the failed attempt leaves no
  // entry.
  leave_debrief_view();
  if (!mission) return;
  set_current_selected_mission(mission);
  load_selected_mission(mission);
}

void notify_promotion_exit_button(UiObject* button, InputEvent* event) {
  if (!event || event->type != EVENT_ACTION) return;
  const intptr_t item = button ? get_object_item(button) : 0;
  // The four award screens' buttons carry items 1 to 4 for bits 0 to 3, so item 3 clears the value
  // 4. Other items close the screen without clearing anything.
  if (item >= 1 && item <= 4) debrief_tables.wait_for_ego_boost_screens_mask &= ~(1 << (item - 1));
  pop_screen();
  // The campaign goes on when the last waiting bit is gone, and only for a pilot who still flies.
  if (debrief_tables.wait_for_ego_boost_screens_mask == 0 && get_game_flow() == GAME_FLOW_CAMPAIGN &&
      pilot_flies_on())
    do_campaign_missions();
}

}  // namespace vrel
