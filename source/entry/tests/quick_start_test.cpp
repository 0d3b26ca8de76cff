// The quick start as the menus start it: the chosen theatre's mission, its
// forces placed by the reader, flown from the player's first waypoint.
#include <gtest/gtest.h>

#include <set>

#include "source/drone/drone_tasks.h"
#include "source/drone/player_drone.h"
#include "source/entry/tests/whole_flight.h"
#include "source/menus/gameplay_grid.h"
#include "source/menus/missions.h"

namespace vrel {
namespace {

using namespace whole_flight;

constexpr int32_t QUICK_FLIGHT_FRAMES = 60;

TEST(QuickStart, FliesTheChosenTheatresMissionWithItsForces) {
  SampleProgram program;
  ASSERT_TRUE(program.started());
  // One program instance flies both theatres in turn, while the tallies below start afresh for
  // each, so nothing counted on the first map can satisfy the checks on the second.
  for (const int32_t map : {MAP_VURAV, MAP_AFGHAN}) {
    SCOPED_TRACE(map);
    std::set<int32_t> sides;
    int32_t drones = 0, sites = 0;
    Vector3 first_frame{};
    Waypoint* first_waypoint = nullptr;
    const FlightRecord record = program.fly_quick_start(map, QUICK_FLIGHT_FRAMES, [&](int32_t frame) {
      // Everything is gathered on frame 1 and later frames add nothing; otherwise the drones would
      // be counted again each frame and the start position overwritten as the helicopter moves.
      if (frame != 1) return;
      first_frame = {model_vp->x, model_vp->y, model_vp->z};
      for (Task* t = get_first_task(); t; t = get_next_task(t)) {
        // A task's side counts even when it has no drones, and the exact comparison below also
        // fails on a third side.
        sides.insert(t->side);
        for (Drone* d = get_task_drone(t); d; d = d->next) ++drones;
      }
      for (const GameplayObject& o : gameplay_grid.gameplay_objects) sites += o.type == GAMEPLAY_AAA ? 1 : 0;
      if (Task* user = get_user_task())
        if (Drone* d = get_task_drone(user)) first_waypoint = d->first_waypoint;
    });
    EXPECT_EQ(get_map(), map);
    EXPECT_EQ(current_mission_number, 0);
    EXPECT_EQ(record.frames, QUICK_FLIGHT_FRAMES);
    EXPECT_EQ(record.die_flag, 0);
    EXPECT_EQ(sides, (std::set<int32_t>{SIDE_ALLIED, SIDE_ENEMY})) << "forces on both sides";
    EXPECT_GE(drones, 4);
    EXPECT_GE(sites, 1) << "the mission's air defence in the grid";
    // Stays null without a user task or a drone in it; stopping here keeps the reads below from
    // dereferencing null.
    ASSERT_NE(first_waypoint, nullptr);
    // The flight starts where the player's route does.
    EXPECT_LT(std::abs(first_frame.x - first_waypoint->x), 64 * FOOT);
    // Each axis has its own 64-foot limit, and height goes unchecked.
    EXPECT_LT(std::abs(first_frame.y - first_waypoint->y), 64 * FOOT);
  }
}

}  // namespace
}  // namespace vrel
