// Drones at the start of their routes and on the move: legs and their
// overshoot, column on the road and formation off it, trains with a broken
// car, start waypoints, looping routes and who is never moved.
#include <gtest/gtest.h>

#include <cstdlib>

#include "library/maths/angles.h"
#include "library/maths/random.h"
#include "source/drone/drone_movement.h"
#include "source/drone/formation_table.h"
#include "source/drone/tests/movement_fixture.h"

namespace vrel {
namespace {

constexpr int32_t ROAD_X = ROAD_SECTOR_X * SECTOR, ROAD_Y = ROAD_SECTOR_Y * SECTOR;
constexpr int32_t EAST = 0x40000000;
constexpr int32_t CONVOY = 48;  // seven vehicles in a wedge
constexpr int32_t TRAIN = 60;   // a locomotive and seven cars
constexpr int32_t TRAIN_CARS = 8;

using Movement = Moving;

void step(int32_t steps) {
  for (int32_t i = 0; i < steps; ++i) {
    update_drones();
    game_clock_time += 20;
  }
}

TEST_F(Movement, AStepPastAWaypointRunsOnAlongTheNextLeg) {
  Task* task = make_task(TASK_GROUND_VEHICLE);
  Drone* d = make_drone(task, 93);
  const int32_t x = 20 * SECTOR, y = 20 * SECTOR;
  add_waypoint(d, x, y - 1000, 0, 250);
  add_waypoint(d, x, y, 0, 250);
  add_waypoint(d, x + 1000, y, 0, 300);
  initialise_drones();
  ASSERT_EQ(d->current_waypoint, d->first_waypoint->next);
  // 10 units short of the waypoint, with a step of 25 (250 a second over a
  // tenth of one).
  set_mobile_object(&d->instance, x, y - 10, 0);
  d->waypoint_distance = 10;
  step(1);
  EXPECT_EQ(d->viewpoint.x, x + 15);
  EXPECT_EQ(d->viewpoint.y, y);
  EXPECT_EQ(d->heading, static_cast<BinaryAngle>(EAST));
  EXPECT_EQ(d->waypoint_distance, 985);
  EXPECT_EQ(d->speed, 300);
  EXPECT_EQ(d->velocity.x, 300);
  EXPECT_EQ(d->velocity.y, 0);
}

TEST_F(Movement, RoutesEndStandingOrLoopBackToTheirStart) {
  struct Case {
    const char* what;
    int32_t task_type;
    uint32_t flags;
    bool loops;
  };
  const Case cases[] = {
      {"a ground vehicle stops at its route's end", TASK_GROUND_VEHICLE, 0, false},
      {"a looping one goes round again", TASK_GROUND_VEHICLE_LOOPING, 0, true},
      {"one retreating past its first waypoint stops there", TASK_GROUND_VEHICLE, DRONE_RETREAT, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    destroy_all_tasks();
    Task* task = make_task(c.task_type);
    Drone* d = make_drone(task, 93);
    const int32_t x = 10 * SECTOR, y = 10 * SECTOR;
    add_waypoint(d, x, y, 0, 2000);
    add_waypoint(d, x + 3000, y, 0, 2000);
    add_waypoint(d, x + 3000, y + 3000, 0, 2000);
    initialise_drones();
    d->flags |= c.flags;
    if (c.flags & DRONE_RETREAT) d->current_waypoint = d->first_waypoint;
    step(200);
    if (c.loops) {
      EXPECT_NE(d->speed, 0);
    } else {
      EXPECT_EQ(d->speed, 0);
      EXPECT_EQ(d->waypoint_distance, 0);
      const Waypoint* end = c.flags & DRONE_RETREAT ? d->first_waypoint : d->first_waypoint->next->next;
      EXPECT_EQ(d->current_waypoint, end);
      EXPECT_EQ(d->viewpoint.x, end->x);
      EXPECT_EQ(d->viewpoint.y, end->y);
    }
  }
  // Round the loop: back on the first waypoint's leg, the only way to the
  // second waypoint again.
  destroy_all_tasks();
  Drone* d = make_drone(make_task(TASK_GROUND_VEHICLE_LOOPING), 93);
  add_waypoint(d, 0x100000, 0x100000, 0, 1000);
  add_waypoint(d, 0x100000 + 2000, 0x100000, 0, 1000);
  add_waypoint(d, 0x100000 + 2000, 0x100000 + 2000, 0, 1000);
  initialise_drones();
  bool came_back = false;
  for (int i = 0; i < 200 && !came_back; ++i) {
    step(1);
    came_back = d->current_waypoint == d->first_waypoint;
  }
  EXPECT_TRUE(came_back);
}

TEST_F(Movement, StartWaypointsBeginTheRouteFurtherOn) {
  Drone* d = make_drone(make_task(TASK_GROUND_VEHICLE), 93);
  for (int k = 0; k < 4; ++k) add_waypoint(d, 0x200000 + 4000 * k, 0x200000 + 1000 * k, 0, 100 + k);
  set_drone_start_waypoint(d, 2);
  initialise_drones();
  const Waypoint* third = d->first_waypoint->next->next;
  EXPECT_EQ(d->viewpoint.x, third->x);
  EXPECT_EQ(d->viewpoint.y, third->y);
  EXPECT_EQ(d->current_waypoint, third->next);
  EXPECT_EQ(d->heading, iarctan360f(4000, 1000));
  EXPECT_EQ(d->waypoint_distance, 4123);  // the exact distance, truncated
  EXPECT_EQ(d->start_time, third->delay);

  // Nothing after the start waypoint: refused before the route is read on.
  set_drone_start_waypoint(d, 3);
  EXPECT_EXIT(initialise_drones(), ::testing::ExitedWithCode(255), "they will lose they're way");
  set_drone_start_waypoint(d, 4);
  EXPECT_EXIT(initialise_drones(), ::testing::ExitedWithCode(255), "not have enough waypoints for start");
}

TEST_F(Movement, FlightStartSeedsEachDroneAndHoldsFixedTasks) {
  Task* guns = make_task(TASK_ARTILLERY_FIXED_POINT);
  Drone* gun = make_drone(guns, 93);
  Task* road = make_task(TASK_GROUND_VEHICLE);
  Drone* truck = make_drone(road, 93);
  for (Drone* d : {gun, truck}) {
    add_waypoint(d, 0x300000, 0x300000, 0, 400);
    add_waypoint(d, 0x300000, 0x310000, 0, 400);
  }
  random_number_seed = 77;
  uint32_t first = 77;
  step_private_random_stream(first);
  uint32_t second = random_number_seed;
  step_private_random_stream(second);
  random_number_seed = 77;
  initialise_drones();
  EXPECT_EQ(static_cast<uint32_t>(gun->seed), first);
  EXPECT_EQ(static_cast<uint32_t>(truck->seed), second);
  EXPECT_TRUE(gun->flags & DRONE_STARTED);
  EXPECT_FALSE(truck->flags & DRONE_STARTED);
  step(1);
  EXPECT_EQ(gun->speed, 0);
  EXPECT_EQ(gun->viewpoint.y, 0x300000);
  EXPECT_EQ(truck->speed, 400);
  EXPECT_GT(truck->viewpoint.y, 0x300000);
}

TEST_F(Movement, ThePlayersAndRemoteDronesAndThoseNotDueAreNeverMoved) {
  Task* task = make_task(TASK_GROUND_VEHICLE);
  Drone* player = make_drone(task, 93);
  Drone* remote = make_drone(task, 93);
  Drone* later = make_drone(task, 93);
  Drone* dead = make_drone(task, 93);
  for (Drone* d : {player, remote, later, dead}) {
    add_waypoint(d, 0x400000, 0x400000, 0, 400);
    add_waypoint(d, 0x400000, 0x500000, 0, 400);
  }
  later->first_waypoint->delay = 1000;
  initialise_drones();
  user_drone = player;
  remote->connection_number = 1;
  dead->instance.flags |= INSTANCE_DESTROYED;
  step(10);
  for (Drone* d : {player, remote, later, dead}) EXPECT_EQ(d->viewpoint.y, 0x400000);
  game_clock_time = 1000;
  step(1);
  EXPECT_GT(later->viewpoint.y, 0x400000);
}

// The player's helicopter stays where the flight will put it, but is bound
// for its route's next waypoint as every drone is, and takes its seed in
// list order: the drones after it draw theirs as the mission lists them.
TEST_F(Movement, ThePlayersHelicopterIsBoundForItsNextWaypointAndSeededInTurn) {
  Task* own = make_task(TASK_STRIKE_OPERATIONS);
  set_user_task(own);
  Drone* player = make_drone(own, 607);
  Drone* wingman = make_drone(own, 607);
  Task* road = make_task(TASK_GROUND_VEHICLE);
  Drone* truck = make_drone(road, 93);
  for (Drone* d : {player, wingman, truck}) {
    add_waypoint(d, 0x300000, 0x300000, 0, 0)->delay = 600;
    add_waypoint(d, 0x200000, 0x300000, 0x10000, 400);  // due west
    add_waypoint(d, 0x200000, 0x400000, 0x10000, 400);
  }
  player->viewpoint = {};
  random_number_seed = 77;
  uint32_t expected[3];
  for (uint32_t& e : expected) {
    e = random_number_seed;
    step_private_random_stream(e);
  }
  random_number_seed = 77;
  initialise_drones();
  EXPECT_EQ(player->current_waypoint, player->first_waypoint->next);
  EXPECT_EQ(player->heading, static_cast<BinaryAngle>(0xC0000000u));  // west
  EXPECT_EQ(player->waypoint_distance, 0x100000);
  EXPECT_EQ(player->start_time, 600);
  EXPECT_EQ(player->viewpoint.x, 0) << "the flight, not the route, places the player";
  EXPECT_EQ(static_cast<uint32_t>(player->seed), expected[0]);
  EXPECT_EQ(static_cast<uint32_t>(wingman->seed), expected[1]);
  EXPECT_EQ(static_cast<uint32_t>(truck->seed), expected[2]);
}

TEST_F(Movement, AConvoyDrivesInColumnOnTheRoadAndInFormationOffIt) {
  Task* task = make_task(TASK_GROUND_VEHICLE);
  Drone* d = make_drone(task, 54, CONVOY);
  const Formation* wedge = get_formation(CONVOY);
  const int32_t count = wedge->member_count;
  // Up the road, then out east across open ground.
  add_waypoint(d, ROAD_X + SECTOR / 2, ROAD_Y + 100000, 0, 4000);
  add_waypoint(d, ROAD_X + SECTOR / 2, ROAD_Y + 300000, 0, 4000);
  add_waypoint(d, ROAD_X + SECTOR / 2 + 3 * SECTOR, ROAD_Y + 300000, 0, 4000);
  add_waypoint(d, ROAD_X + SECTOR / 2 + 3 * SECTOR, ROAD_Y + 3 * SECTOR, 0, 4000);
  initialise_drones();
  ASSERT_TRUE(d->flags & DRONE_FOLLOW_PARENTS_WAYPOINTS);
  for (int32_t e = 1; e < count; ++e) {
    SCOPED_TRACE(e);
    const Drone* m = member(d, e, count);
    EXPECT_EQ(m->current_waypoint, d->current_waypoint);
    EXPECT_EQ(m->speed, 0);
  }
  // Each vehicle drives the leader's route: in column every one heads for
  // the road's far waypoint.
  step(5);
  for (int32_t e = 1; e < count; ++e) {
    const Drone* m = member(d, e, count);
    EXPECT_EQ(m->current_waypoint, d->first_waypoint->next) << e;
    EXPECT_EQ(m->speed, 4000) << e;
  }
  // Once the leader turns off the road the others jump to their places
  // beside it, each at its own entry's offset.
  while (d->current_waypoint == d->first_waypoint->next) step(1);
  ASSERT_FALSE(d->flags & DRONE_FOLLOW_PARENTS_WAYPOINTS);
  for (int32_t e = 1; e < count; ++e) {
    SCOPED_TRACE(e);
    const Drone* m = member(d, e, count);
    const FormationMember& f = wedge->members[e];
    // East: dx lies south, dy east.
    EXPECT_NEAR(m->viewpoint.x, d->viewpoint.x + f.dy, 2);
    EXPECT_NEAR(m->viewpoint.y, d->viewpoint.y - f.dx, 2);
  }
  // And they keep their places while the leader drives on.
  step(20);
  for (int32_t e = 1; e < count; ++e) {
    const Drone* m = member(d, e, count);
    EXPECT_NEAR(m->viewpoint.x, d->viewpoint.x + wedge->members[e].dy, 40) << e;
    EXPECT_NEAR(m->viewpoint.y, d->viewpoint.y - wedge->members[e].dx, 40) << e;
  }
}

TEST_F(Movement, ABrokenCarHoldsUpTheRestOfItsTrain) {
  Task* task = make_task(TASK_GROUND_VEHICLE);
  Drone* loco = make_drone(task, 523, TRAIN);
  ASSERT_EQ(get_formation(TRAIN)->member_count, TRAIN_CARS);
  add_waypoint(loco, ROAD_X + SECTOR / 2, ROAD_Y + 200000, 0, 3000);
  add_waypoint(loco, ROAD_X + SECTOR / 2, ROAD_Y + 3000000, 0, 3000);
  initialise_drones();
  step(3);
  member(loco, 3, TRAIN_CARS)->killed = 1;
  Vector3 before[TRAIN_CARS];
  before[0] = position_of(loco);
  for (int32_t e = 1; e < TRAIN_CARS; ++e) before[e] = position_of(member(loco, e, TRAIN_CARS));
  step(10);
  EXPECT_GT(loco->viewpoint.y, before[0].y);
  for (int32_t e = 1; e < TRAIN_CARS; ++e) {
    const Drone* car = member(loco, e, TRAIN_CARS);
    if (e < 3)
      EXPECT_GT(car->viewpoint.y, before[e].y) << "car " << e << " drives on";
    else
      EXPECT_EQ(car->viewpoint.y, before[e].y) << "car " << e << " stands";
  }
  // Without its locomotive nothing moves.
  loco->killed = 1;
  const int32_t car_1 = member(loco, 1, TRAIN_CARS)->viewpoint.y, engine = loco->viewpoint.y;
  step(10);
  EXPECT_EQ(loco->viewpoint.y, engine);
  EXPECT_EQ(member(loco, 1, TRAIN_CARS)->viewpoint.y, car_1);
}

TEST_F(Movement, DegenerateLegsAndTinyStepsDivideByNothing) {
  // Waypoints on one spot leave the leader no distance to share out; a
  // speed of 1 rounds to no step at all.
  for (int32_t speed : {4000, 1}) {
    SCOPED_TRACE(speed);
    destroy_all_tasks();
    Drone* d = make_drone(make_task(TASK_GROUND_VEHICLE), 54, CONVOY);
    add_waypoint(d, 0x600000, 0x600000, 0, speed);
    add_waypoint(d, 0x600000, 0x600000, 0, speed);
    add_waypoint(d, 0x600000, 0x600000, 0, speed);
    add_waypoint(d, 0x600000 + 50000, 0x600000, 0, speed);
    initialise_drones();
    step(40);
    for (const Drone* m = d->members; m; m = m->next) {
      EXPECT_LT(std::abs(m->viewpoint.x - d->viewpoint.x), SECTOR);
      EXPECT_LT(std::abs(m->viewpoint.y - d->viewpoint.y), SECTOR);
    }
  }
}

TEST_F(Movement, BattleCellArmourMovesOnlyWhenToldAndStopsAtItsTarget) {
  Task* task = make_task(TASK_TANK_FORMATION);
  set_task_battle_cell(task, 1);
  Drone* d = make_drone(task, 93);
  add_waypoint(d, 0x700000, 0x700000, 0, 3000);
  add_waypoint(d, 0x700000, 0x700000 + 5000, 0, 3000, WAYPOINT_TARGET);
  add_waypoint(d, 0x700000, 0x700000 + 9000, 0, 3000);
  initialise_drones();
  d->flags &= ~(DRONE_ADVANCE | DRONE_RETREAT);
  step(5);
  EXPECT_EQ(d->viewpoint.y, 0x700000);
  d->flags |= DRONE_ADVANCE;
  step(40);
  EXPECT_EQ(d->viewpoint.y, 0x700000 + 5000);
  EXPECT_EQ(d->speed, 0);
  EXPECT_FALSE(d->flags & DRONE_ADVANCE);
  EXPECT_TRUE(d->flags & DRONE_STARTED);
}

TEST_F(Movement, UndefinedAndIllegalClassesAreFatal) {
  Drone* d = make_drone(make_task(TASK_GROUND_VEHICLE), 93);
  add_waypoint(d, 0x100000, 0x100000, 0, 100);
  add_waypoint(d, 0x100000, 0x200000, 0, 100);
  initialise_drones();
  d->drone_class = DRONE_CLASS_UNDEFINED;
  EXPECT_EXIT(update_drones(), ::testing::ExitedWithCode(255), "Drone has not had its class defined");
  d->drone_class = 10;
  EXPECT_EXIT(update_drones(), ::testing::ExitedWithCode(255), "Drone has illegal class");
}

}  // namespace
}  // namespace vrel
