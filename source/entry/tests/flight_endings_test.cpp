// A sample single mission flown to each of its ends through the whole
// program, headless, and the debrief the game thread shows after it: the
// targets destroyed and the helicopter brought home, shot down, a crash
// landing, and a ditching.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "library/3dvisual/features.h"
#include "library/3dvisual/object_library.h"
#include "library/3dvisual/effects_support.h"
#include "library/ui/ui_object.h"
#include "library/ui/ui_repaint.h"
#include "source/entry/tests/whole_flight.h"
#include "source/game_state.h"
#include "source/menus/debrief.h"
#include "source/menus/flight_record.h"
#include "source/menus/game_flow.h"
#include "source/menus/map_screen.h"
#include "source/menus/missions.h"
#include "source/menus/pilot_log.h"
#include "source/models/arcade_model.h"
#include "source/tests/scripted_pilot.h"

namespace vrel {
namespace {

using namespace whole_flight;

constexpr int32_t FLIGHT_FRAMES = 60 * FRAMES_PER_SECOND;
constexpr int32_t SHILKA = 99;
constexpr int32_t WEAPON_GUN = 19;

enum Ending { TARGETS_DESTROYED, SHOT_DOWN, CRASH_LANDING, DITCHING };

struct EndingCase {
  Ending ending;
  const char* name;
  int32_t model;
  int32_t die_flag;
  int32_t state;
  const char* title;
  std::vector<std::string> lines;
  bool dead;
};
void PrintTo(const EndingCase& c, std::ostream* out) { *out << c.name; }

std::vector<std::string> explanation_lines() {
  std::vector<std::string> lines;
  std::stringstream in(debrief.debrief_explanation);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The middle of open water: a point whose surroundings a few hundred feet
// out are water too. Null position when the theatre has none.
bool find_open_water(int32_t* x, int32_t* y) {
  constexpr int32_t STEP = 1 << 18, REACH = 400 * FOOT;
  auto water = [](int32_t px, int32_t py) {
    const int32_t s = get_surface_type(px, py);
    return s == SURFACE_RIVER || s == SURFACE_LAKE || s == SURFACE_OCEAN;
  };
  for (int32_t px = STEP; px < (1 << 28) - STEP; px += STEP)
    for (int32_t py = STEP; py < (1 << 28) - STEP; py += STEP) {
      if (!water(px, py)) continue;
      bool open = true;
      for (const auto& [dx, dy] : {std::pair{REACH, 0}, {-REACH, 0}, {0, REACH}, {0, -REACH},
                                   {REACH, REACH}, {-REACH, -REACH}, {REACH, -REACH}, {-REACH, REACH}})
        open = open && water(px + dx, py + dy);
      if (open) {
        *x = px;
        *y = py;
        return true;
      }
    }
  return false;
}

Drone* enemy_shilka(int32_t goals) {
  Task* task = create_task();
  set_task_side(task, SIDE_ENEMY);
  Drone* shilka = create_drone(task);
  set_drone_object_number(shilka, SHILKA);
  shilka->flags |= goals;
  set_drone_position(shilka, start_x + 8000 * FOOT, start_y, start_z);
  return shilka;
}

// The way home ends where the flight began.
void bring_the_route_home() {
  Waypoint* last = nullptr;
  for (Waypoint* w = user_drone->first_waypoint; w; w = w->next) last = w;
  last->x = start_x;
  last->y = start_y;
  last->z = 0;
}

// The menu screen as the player sees it, for VREL_TEST_PICTURES.
void write_debrief_picture() {
  // The toolkit's own threads draw it, in their turns.
  repaint_area(0, 0, 639, 479, 1);
  for (int i = 0; i < 64; ++i) yield();
  uint8_t palette[256 * 3];
  get_palette_registers(palette, 0, 256);
  test_support::write_test_picture(test_support::test_picture_name(), menu_screen->pixels, menu_screen->width,
                                   menu_screen->height, menu_screen->width + menu_screen->modulo, palette);
}

// The player at the keyboard, as the window thread hears him: when the
// game asks, on landing at the route's end, whether the mission is over, Y.
class Player {
 public:
  Player()
      : hands_([this] {
          while (!done_.load()) {
            if (std::atomic_ref<int32_t>(prompt_for_game_quit).load() &&
                std::atomic_ref<int32_t>(die_flag).load() == DIE_FLYING) {
              windows_key_int(KEY_Y);
              windows_key_int(KEY_Y | KEY_RELEASE);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
          }
        }) {}
  ~Player() {
    done_ = true;
    hands_.join();
  }

 private:
  std::atomic<bool> done_{false};
  std::thread hands_;
};

class FlightEnding : public ::testing::TestWithParam<EndingCase> {};

TEST_P(FlightEnding, TheDebriefShowsHowTheFlightEnded) {
  const EndingCase& c = GetParam();
  SampleProgram program;
  ASSERT_TRUE(program.started());
  set_game_flow(GAME_FLOW_SINGLE_MISSIONS);
  mission_world.mission_failure_count = 0;
  mission_world.mission_success_count = c.ending == TARGETS_DESTROYED ? 1 : 0;
  mission_world.mission_outstanding_count = 2;
  flight_test::PilotPlan plan;
  if (c.ending == CRASH_LANDING) {
    // Straight down from the circuit, with no flare.
    plan.descent_rate = 50.0;
    plan.final_height = 1.0;
    plan.touch_down_rate = 50.0;
  }
  flight_test::ScriptedPilot pilot(c.model, plan);
  int32_t water_x = 0, water_y = 0;
  if (c.ending == DITCHING) {
    ASSERT_TRUE(find_open_water(&water_x, &water_y)) << "no open water";
  }
  Drone* target = nullptr;
  bool struck = false, moved = false;
  const Player player;
  const FlightRecord flight = program.fly(c.model, FLIGHT_FRAMES, [&](int32_t frame) {
    if (frame == 1) {
      bring_the_route_home();
      if (c.ending == TARGETS_DESTROYED) target = enemy_shilka(DRONE_KILL_SUCCESS);
    }
    if (!(c.ending == SHOT_DOWN && struck)) pilot.fly(frame_time);

    switch (c.ending) {
      case TARGETS_DESTROYED:
        // The player's rockets find the gun as the circuit turns.
        if (!struck && pilot.phase() == flight_test::PILOT_TURN) {
          target->killed = 1;
          record_mobile_object_destroyed(&target->instance, nullptr, user_drone);
          struck = true;
        }
        break;
      case SHOT_DOWN:
        if (!struck && pilot.phase() == flight_test::PILOT_TURN) {
          Drone* shilka = enemy_shilka(0);
          record_killed_by_drone(shilka, WEAPON_GUN);
          collision_object = SHILKA;
          set_die_flag(DIE_SHOT_DOWN);
          pilot.release_all();
          struck = true;
        }
        break;
      case DITCHING:
        // Over the water for the last few feet.
        if (!moved && pilot.phase() == flight_test::PILOT_LAND) {
          const int32_t height = model_vp->z - get_terrain_elevation(model_vp->x, model_vp->y);
          move_arcade_model(water_x, water_y, get_terrain_elevation(water_x, water_y) + height);
          moved = true;
        }
        break;
      case CRASH_LANDING:
        break;
    }
  });
  EXPECT_EQ(flight.die_flag, c.die_flag);
  if (c.ending == TARGETS_DESTROYED) {
    EXPECT_EQ(mission_bill.mission_accomplished, 1);
  }

  // The game thread ended the flight with the debrief on the map screen.
  write_debrief_picture();
  ASSERT_GT(screen_stack_pointer, 0);
  EXPECT_EQ(screen_stack[screen_stack_pointer - 1], map_screen);
  EXPECT_EQ(debrief.mission_state, c.state);
  EXPECT_EQ(std::string(get_object_text(debrief_view.title)), std::string("Debrief") + c.title);
  EXPECT_EQ(static_cast<bool>(debrief.you_are_dead), c.dead);
  const std::vector<std::string> lines = explanation_lines();
  for (const std::string& line : c.lines)
    EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end())
        << "no \"" << line << "\" in:" << debrief.debrief_explanation;
  if (c.ending == DITCHING) {
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                            [](const std::string& l) { return l.rfind("Vrel ditched in ", 0) == 0; }))
        << debrief.debrief_explanation;
  }
  if (c.ending != TARGETS_DESTROYED) {
    EXPECT_GT(debrief.pilot_status, PILOT_FATE_NONE);
  }
}

std::string shilka_name() { return "ZSU23 Shilka (AAA)"; }

const EndingCase ending_cases[] = {
    {TARGETS_DESTROYED, "targets_destroyed", FLIGHT_MODEL_STABLE, DIE_QUIT, MISSION_SUCCESS, " - SUCCESS",
     {"Enough targets for success.", "  Enemy Targets:", "  1 x " + shilka_name()}, false},
    {SHOT_DOWN, "shot_down", FLIGHT_MODEL_STABLE, DIE_SHOT_DOWN, MISSION_FAILURE, " - FAILURE",
     {"Vrel was shot down by " + shilka_name() + "."}, true},
    {CRASH_LANDING, "crash_landing", FLIGHT_MODEL_STABLE, DIE_CRASH_LANDING, MISSION_FAILURE, " - FAILURE",
     {"Vrel crash landed."}, true},
    {DITCHING, "ditching", FLIGHT_MODEL_ARCADE, DIE_DITCHED, MISSION_FAILURE, " - FAILURE", {}, true},
};

INSTANTIATE_TEST_SUITE_P(EachEnding, FlightEnding, ::testing::ValuesIn(ending_cases),
                         [](const ::testing::TestParamInfo<EndingCase>& info) { return info.param.name; });

}  // namespace
}  // namespace vrel
