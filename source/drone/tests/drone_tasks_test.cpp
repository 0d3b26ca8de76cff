// The drone pool and tasks: numbering, members, object types, ranges, the
// private random stream, the landing gear, notify lists and the camera walk.
#include <gtest/gtest.h>

#include "source/drone/formation_table.h"
#include "source/menus/missions.h"
#include "source/drone/tests/forces_fixture.h"
#include "source/time_of_day.h"

namespace vrel {
namespace {

// A lead drone's number is its place in the task. A member's is a hundred times the leader's
// number plus one, plus a count from 1: leader 3 has 401 and 402. New members go in at the head of
// the list, so walking it gives the numbers in descending order.
TEST_F(Forces, TasksAndDronesAreNumberedInOrderAndMembersFromTheirLeader) {
  Task* first = make_task(SIDE_ALLIED, 4);
  Task* second = make_task(SIDE_ENEMY, 2);
  EXPECT_EQ(first->number, 0);
  EXPECT_EQ(second->number, 1);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(drone_at(first, i)->number, i);
  EXPECT_EQ(drone_at(second, 1)->number, 1);

  const struct {
    int leader;
    int members;
    std::vector<int32_t> numbers;  // head of the member list first
  } cases[] = {
      {0, 2, {102, 101}},
      {3, 2, {402, 401}},
      {1, 15, {215, 214, 213, 212, 211, 210, 209, 208, 207, 206, 205, 204, 203, 202, 201}},
  };
  for (const auto& c : cases) {
    Drone* leader = drone_at(first, c.leader);
    for (int i = 0; i < c.members; ++i) create_simple_drone(leader, DEFAULT_DRONE_OBJECT);
    std::vector<int32_t> numbers;
    for (const Drone* m = leader->members; m; m = m->next) {
      numbers.push_back(m->number);
      EXPECT_EQ(m->task, first);
    }
    EXPECT_EQ(numbers, c.numbers) << "leader " << c.leader;
    EXPECT_EQ(get_drone_group_size(leader), c.members + 1);
  }
  // Members count as set up; lead drones as created.
  EXPECT_EQ(first->drone_count, 4);
  // The two counts differ on purpose: drone_count holds the four lead drones only, while
  // live_count also takes in the 19 members, 23 in all.
  EXPECT_EQ(first->live_count, 4 + 2 + 2 + 15);
  // The side reaches the instance flags of lead drones and members alike, as 4 for the enemy and 2
  // for the allies.
  EXPECT_EQ(drone_at(second, 0)->instance.flags & INSTANCE_SIDE_MASK, 4u);
  EXPECT_EQ(drone_at(first, 3)->members->instance.flags & INSTANCE_SIDE_MASK, 2u);
}

TEST_F(Forces, ANumberStillInUseIsNeverHandedOutAgain) {
  Task* tasks[3] = {make_task(SIDE_ALLIED, 3), make_task(SIDE_ALLIED, 0), make_task(SIDE_ALLIED, 0)};
  destroy_drone(drone_at(tasks[0], 1));  // 0 and 2 remain, the count drops to 2
  EXPECT_EQ(tasks[0]->drone_count, 2);
  Drone* next = create_drone(tasks[0]);
  // The count, 2, would be the natural next number, but the drone numbered 2 is still there, so 3
  // is given.
  EXPECT_EQ(next->number, 3);
  // drone_at() goes by position and find_drone_by_number() by number; after the removal the drone
  // numbered 2 stands at position 1.
  EXPECT_EQ(find_drone_by_number(tasks[0], 2), drone_at(tasks[0], 1));
  EXPECT_EQ(find_drone_by_number(tasks[0], 3), next);
  EXPECT_EQ(find_drone_by_number(tasks[0], 1), nullptr);

  destroy_task(tasks[1]);  // tasks 0 and 2 remain
  Task* again = create_task();
  EXPECT_EQ(again->number, 3);
  EXPECT_EQ(find_task_by_number(2), tasks[2]);
  EXPECT_EQ(find_task_by_number(3), again);
  destroy_task(again);  // tasks 0 and 2 remain: the count, 2, is taken
  // Only numbers in use are avoided: 3 was freed with the task just destroyed and may be given
  // again.
  EXPECT_EQ(create_task()->number, 3);
}

TEST_F(Forces, ADrawFromTheDronesStreamReturnsItsOldSeedNegatedAndLeavesTheSharedSeed) {
  Drone* drone = create_drone(make_task(SIDE_ENEMY, 0));
  const struct {
    int32_t seed, result, next_seed;
    uint32_t shared;
  } cases[] = {
      {0, 0, 21468, 0xD3DC167Eu},
      {1, -1, 1103500926, 0x967EB0E7u},
  };
  for (const auto& c : cases) {
    drone->seed = c.seed;
    EXPECT_EQ(get_drone_random(drone), c.result);
    EXPECT_EQ(drone->seed, c.next_seed);
    // The draw is not private in this respect: it also writes random_number_seed, which the test
    // does not set itself.
    EXPECT_EQ(random_number_seed, c.shared);
  }
  // Callers' (r % d) + d: 1 to d.
  drone->seed = 12345;
  for (int i = 0; i < 1000; ++i) {
    // A draw is the old seed negated, so it is zero or less while the seed is not negative. In C++
    // the remainder then runs from -5 to 0, and adding 6 gives 1 to 6: a draw of -13 leaves -1 and
    // so 5. A positive draw could give more than 6.
    const int32_t roll = get_drone_random(drone) % 6 + 6;
    ASSERT_GE(roll, 1);
    ASSERT_LE(roll, 6);
  }
}

// The three base ranges are 4, 7 and 10 miles at 5280 ft and 256 units to the foot. Allied tasks
// get the base unchanged, while an enemy task gets a percentage by forces_type: 55 at 0 and 120 at
// 9. Type 6 shows both, with 13516800 for an ally and 7434240 for an enemy at 0.
TEST_F(Forces, DetectionRangesFollowTheTaskTypeAndTheEnemyStrength) {
  const struct {
    int32_t type, side, forces, range;
  } cases[] = {
      {0, SIDE_ENEMY, 0, 0},           {10, SIDE_ALLIED, 0, 0},
      {22, SIDE_ENEMY, 9, 0},          {3, SIDE_ALLIED, 0, 9461760},
      {19, SIDE_ENEMY, 9, 9461760 * 120 / 100},
      {6, SIDE_ENEMY, 0, 7434240},     {15, SIDE_ALLIED, 0, 13516800},
      {1, SIDE_ALLIED, 0, 5406720},    {21, SIDE_ENEMY, 0, 5406720 * 55 / 100},
  };
  for (const auto& c : cases) {
    // The range is worked out when the task is set up and stored in its drones, so the forces type
    // has to be in place before make_task().
    forces_type = c.forces;
    Task* task = make_task(c.side, 1, c.type);
    EXPECT_EQ(get_task_drone(task)->detection_range, c.range) << "type " << c.type;
  }
  // Setting the type again recomputes the task's drones.
  Task* task = make_task(SIDE_ALLIED, 2, 0);
  set_task_type(task, 6);
  EXPECT_EQ(drone_at(task, 1)->detection_range, 13516800);
  EXPECT_EXIT(set_task_type(task, 23), ::testing::ExitedWithCode(255),
              "Can't set attention level for unknown task type");
}

TEST_F(Forces, ANewDroneHasTheDefaults) {
  Task* task = make_task(SIDE_ENEMY, 0);
  Drone* drone = create_drone(task);
  EXPECT_EQ(drone->instance.object_number, DEFAULT_DRONE_OBJECT);
  EXPECT_EQ(drone->instance.owner_kind, INSTANCE_OWNER_DRONE);
  // The instance points back at its drone and at the drone's viewpoint, and own_target points at
  // the instance. Copying a drone to another slot byte by byte would leave all three pointing at
  // the old one.
  EXPECT_EQ(drone->instance.owner, drone);
  EXPECT_EQ(drone->instance.world, &drone->viewpoint);
  EXPECT_EQ(drone->drone_class, DRONE_CLASS_FIXED_WING);
  EXPECT_EQ(drone->connection_number, NO_CONNECTION);
  EXPECT_EQ(drone->carrier, NO_CARRIER);
  EXPECT_EQ(drone->carrier_slot, NO_SLOT);
  // Until its type's weapons are counted it may carry either kind.
  EXPECT_EQ(drone->flags, DRONE_ADVANCE | DRONE_HAS_AIR_WEAPON | DRONE_HAS_GROUND_WEAPON);
  EXPECT_EQ(drone->weapon_slot, NO_SLOT);
  EXPECT_EQ(drone->cap_slot, NO_SLOT);
  EXPECT_EQ(drone->own_target.object, &drone->instance);
  EXPECT_EQ(drone->task, task);
  EXPECT_EQ(camera_drone, drone);  // the last made is the drone view's
  for (const Drone* listener : drone->notify_list) EXPECT_EQ(listener, nullptr);
}

// The 0 in the list for 607 is an entry in its own right: it counts towards sub_instance_count and
// keeps the variant after it in its position.
TEST_F(Forces, ObjectTypesBringTheirVariantListsAndGear) {
  Drone* drone = create_drone(make_task(SIDE_ALLIED, 0));
  const struct {
    int32_t object;
    std::vector<int32_t> subs;
    bool gear;
  } cases[] = {
      {99, {862}, false},          {222, {859}, true},        {234, {857}, true},
      {237, {858}, true},          {990, {859}, true},        {932, {964, 958}, true},
      {607, {614, 0, 620}, false}, {916, {707, 979}, false},  {54, {}, false},
  };
  for (const auto& c : cases) {
    // The flag is cleared first, so that a set flag afterwards can only have come from the new
    // object number and not from the previous row.
    drone->flags &= ~DRONE_GEAR_DOWN;
    set_drone_object_number(drone, c.object);
    EXPECT_EQ(drone->instance.object_number, c.object);
    ASSERT_EQ(drone->instance.sub_instance_count, static_cast<int32_t>(c.subs.size()));
    for (std::size_t i = 0; i < c.subs.size(); ++i) EXPECT_EQ(sub_object(drone, static_cast<int>(i)), c.subs[i]);
    EXPECT_EQ((drone->flags & DRONE_GEAR_DOWN) != 0, c.gear) << c.object;
  }
  EXPECT_EXIT(set_drone_object_number(drone, 1019), ::testing::ExitedWithCode(255), "Unknown 3D object number 1019");
  EXPECT_EXIT(set_drone_object_number(drone, 500), ::testing::ExitedWithCode(255), "Unknown 3D object number 500");
}

TEST_F(Forces, ATypeBringsItsClassAndEnemiesOutsideKoreaTheirLivery) {
  Drone* enemy = create_drone(make_task(SIDE_ENEMY, 0));
  Drone* ally = create_drone(make_task(SIDE_ALLIED, 0));
  const struct {
    int32_t object, drone_class;
    bool enemy_livery;
  } cases[] = {
      {54, DRONE_CLASS_WHEELED, true},     {93, DRONE_CLASS_TRACKED, true},
      {916, DRONE_CLASS_SOLDIER, false},   {234, DRONE_CLASS_FIXED_WING, false},
      {990, DRONE_CLASS_HELICOPTER, true}, {DEFAULT_DRONE_OBJECT, DRONE_CLASS_FIXED_WING, true},
  };
  ASSERT_NE(get_map(), MAP_KOREA);  // where enemies wear it
  for (const auto& c : cases) {
    set_drone_object_number(enemy, c.object);
    // The ally goes through the same rows as a control: it must stay without the livery for each
    // type, which ties the livery to the side as well as the type.
    set_drone_object_number(ally, c.object);
    EXPECT_EQ(enemy->drone_class, c.drone_class) << c.object;
    EXPECT_EQ((enemy->instance.flags & INSTANCE_ALTERNATIVE_LIVERY) != 0, c.enemy_livery) << c.object;
    EXPECT_EQ(ally->instance.flags & INSTANCE_ALTERNATIVE_LIVERY, 0u) << c.object;
  }
  // The gear keeps the livery when it rebuilds the instance.
  set_drone_object_number(enemy, 990);
  // At 100000 units, about 390 ft, the gear goes up and the variant changes from 859 to 1009. That
  // swap must not drop the livery flag.
  enemy->viewpoint.z = 100000;
  operate_drone_landing_gear(enemy);
  EXPECT_EQ(sub_object(enemy, 0), 1009);
  EXPECT_NE(enemy->instance.flags & INSTANCE_ALTERNATIVE_LIVERY, 0u);
}

TEST_F(Forces, AFormationMakesItsMembersLastEntryFirstAndGivesTheLeaderItsType) {
  Task* task = make_task(SIDE_ENEMY, 2);
  Drone* leader = drone_at(task, 1);
  // The rows are applied one after another to the same leader, so each one has to release the
  // members of the row before it as well as make its own.
  for (int32_t row : {1, 5, 2}) {
    set_drone_formation_type(leader, row);
    const Formation& f = *get_formation(row);
    EXPECT_EQ(leader->formation, row);
    EXPECT_EQ(leader->instance.object_number, f.members[0].object_number);
    // Entry 0 of the formation is the leader, and new members go in at the head, so the list runs
    // from the last entry down to 1. The assertion stops a list that is too long before it reads
    // entry 0, and the check for 0 after the loop catches one that is too short.
    int32_t entry = f.member_count - 1;
    for (const Drone* m = leader->members; m; m = m->next, --entry) {
      ASSERT_GE(entry, 1) << "row " << row;
      EXPECT_EQ(m->instance.object_number, f.members[entry].object_number);
      EXPECT_EQ(m->number, 100 + 100 + entry) << "row " << row;  // leader 1: 201 up
    }
    EXPECT_EQ(entry, 0) << "row " << row;
  }
  // No formation: no members, and the type the last one gave stays.
  const int32_t type = leader->instance.object_number;
  set_drone_formation_type(leader, 0);
  EXPECT_EQ(leader->members, nullptr);
  EXPECT_EQ(leader->instance.object_number, type);
  EXPECT_EXIT(set_drone_formation_type(leader, FORMATION_COUNT), ::testing::ExitedWithCode(255),
              "Unknown formation 142");
  // The pool holds just the two lead drones again.
  int32_t used = 0;
  // Had any row left its old members allocated, this sum would be more than the two lead drones.
  for (int32_t u : drone_forces.drone_used) used += u;
  EXPECT_EQ(used, 2);
}

// The limits are inclusive: at 256 units to the foot and 432 to the knot, 23040 is exactly 90 ft,
// 25920 is 60 knots and 77760 is 180 knots, and the gear is still down at each. One unit more
// raises it.
TEST_F(Forces, TheLandingGearFollowsHeightAndSpeed) {
  Drone* drone = create_drone(make_task(SIDE_ALLIED, 0));
  set_drone_object_number(drone, 234);  // gear down, variant 857
  const struct {
    int32_t drone_class, z, speed;
    bool down;
    int32_t variant;
  } steps[] = {
      {DRONE_CLASS_HELICOPTER, 22784, 25920, true, 857},   // 89 ft, 60 knots
      {DRONE_CLASS_HELICOPTER, 23041, 0, false, 856},      // past 90 ft
      {DRONE_CLASS_HELICOPTER, 23040, 0, true, 857},
      {DRONE_CLASS_HELICOPTER, 0, 25921, false, 856},      // past 60 knots
      {DRONE_CLASS_FIXED_WING, 0, 77760, true, 857},       // a jet keeps it to 180
      {DRONE_CLASS_FIXED_WING, 0, 77761, false, 856},
  };
  for (const auto& s : steps) {
    // The class is written directly while the object stays 234, so one pair of variants, 857 with
    // the gear down and 856 with it up, serves for both classes. Each row starts from the gear
    // position the row before left.
    drone->drone_class = s.drone_class;
    drone->viewpoint.z = s.z;
    drone->speed = s.speed;
    operate_drone_landing_gear(drone);
    EXPECT_EQ((drone->flags & DRONE_GEAR_DOWN) != 0, s.down) << s.z << " " << s.speed;
    EXPECT_EQ(sub_object(drone, 0), s.variant);
  }
  // 237 has nothing to show with the gear up; other objects keep their shape.
  set_drone_object_number(drone, 237);
  drone->viewpoint.z = 30000;
  operate_drone_landing_gear(drone);
  EXPECT_EQ(sub_object(drone, 0), 0);
  set_drone_object_number(drone, 99);
  operate_drone_landing_gear(drone);
  EXPECT_EQ(sub_object(drone, 0), 862);
  drone->viewpoint.z = 0;
  drone->speed = 0;
  operate_drone_landing_gear(drone);
  // The flag follows height and speed even for an object whose shape does not change with the
  // gear, so it cannot be read as proof that gear is visible.
  EXPECT_NE(drone->flags & DRONE_GEAR_DOWN, 0u);
  EXPECT_EQ(sub_object(drone, 0), 862);
}

TEST_F(Forces, FlagsOfTheMissionGoalsReachTheMembersAndOnBoardWaitsForTheType) {
  Drone* leader = create_drone(make_task(SIDE_ENEMY, 0));
  Drone* member = create_simple_drone(leader, DEFAULT_DRONE_OBJECT);
  set_drone_kill_success(leader, 1);
  set_drone_laser_designated(leader, 1);
  set_drone_explode_on_load(leader, 1);
  EXPECT_NE(member->flags & DRONE_KILL_SUCCESS, 0u);
  EXPECT_NE(member->flags & DRONE_LASER_DESIGNATED, 0u);
  // Of the three flags only this one stays with the leader. Clearing a flag that is passed on
  // clears it in the members too, as the kill flag shows next.
  EXPECT_EQ(member->flags & DRONE_EXPLODE_ON_LOAD, 0u);
  set_drone_kill_success(leader, 0);
  EXPECT_EQ(member->flags & DRONE_KILL_SUCCESS, 0u);

  set_drone_onboard(leader, 2);
  EXPECT_NE(leader->flags & DRONE_ON_BOARD, 0u);
  Drone* soldier = create_drone(leader->task);
  set_drone_object_number(soldier, 916);
  // The object number is set first because it matters here: the same value 2 that put the leader
  // on board at once leaves the flag clear on a soldier.
  set_drone_onboard(soldier, 2);
  EXPECT_EQ(soldier->flags & DRONE_ON_BOARD, 0u);
}

// The selection moves to the next drone, to the previous one if there is no next, and to nothing
// when the task is empty. The current waypoint moves with it, so it cannot stay in the route of a
// destroyed drone.
TEST_F(Forces, DestroyingTheSelectedDroneSelectsItsNeighbourAndItsRoute) {
  Task* task = make_task(SIDE_ALLIED, 3);
  Drone* d[3] = {drone_at(task, 0), drone_at(task, 1), drone_at(task, 2)};
  for (Drone* drone : d) append_waypoint(drone);
  set_current_drone(d[1]);
  EXPECT_EQ(get_current_waypoint(), d[1]->first_waypoint);
  destroy_drone(d[1]);
  EXPECT_EQ(get_current_drone(), d[2]);
  EXPECT_EQ(get_current_waypoint(), d[2]->first_waypoint);
  destroy_drone(d[2]);  // the last: its previous one
  EXPECT_EQ(get_current_drone(), d[0]);
  EXPECT_EQ(get_current_task(), task);
  EXPECT_EQ(get_current_waypoint(), d[0]->first_waypoint);
  // Nothing keeps pointing at a freed slot.
  set_drone_camera_subject(d[0]);
  user_drone = d[0];
  destroy_drone(d[0]);
  EXPECT_EQ(get_current_drone(), nullptr);
  EXPECT_EQ(camera_drone, nullptr);
  EXPECT_EQ(user_drone, nullptr);
  EXPECT_EQ(drone_forces.debug_drone, nullptr);
  EXPECT_EQ(get_current_waypoint(), nullptr);
  EXPECT_EQ(task->first_drone, nullptr);
  EXPECT_EQ(task->drone_count, 0);
}

TEST_F(Forces, ThePoolHolds400DronesAndReusesFreedSlots) {
  Task* task = make_task(SIDE_ALLIED, 0);
  for (int i = 0; i < MAX_DRONES; ++i) create_drone(task);
  // The failing call runs in a child process, so the pool here stays full and the task's list
  // intact for the steps below.
  EXPECT_EXIT(create_drone(task), ::testing::ExitedWithCode(255),
              "Allocate Drone - too many drones used \\(MAX 400 \\(");
  Drone* tenth = drone_at(task, 10);
  destroy_drone(tenth);
  // With exactly one slot free, the new drone must get the very same address. Any pointer kept to
  // a destroyed drone would therefore now refer to a different one.
  EXPECT_EQ(create_drone(task), tenth);
  destroy_task(task);
  for (int32_t used : drone_forces.drone_used) ASSERT_EQ(used, 0);
  EXPECT_EQ(drone_forces.number_of_tasks, 0);
}

TEST_F(Forces, TaskWalksStepOverThePlayersTask) {
  Task* t[3] = {make_task(SIDE_ALLIED, 1), make_task(SIDE_ALLIED, 1), make_task(SIDE_ENEMY, 1)};
  EXPECT_EQ(get_current_task(), t[0]);  // the first of an empty list
  set_user_task(t[0]);
  EXPECT_EQ(get_first_non_user_task(), t[1]);
  // With the player's task in the middle, the walk from the first task has to step over it and
  // reach the third.
  set_user_task(t[1]);
  EXPECT_EQ(get_first_non_user_task(), t[0]);
  EXPECT_EQ(get_next_non_user_task(t[0]), t[2]);
  EXPECT_EQ(get_final_task(t[0]), t[2]);
  // Here the last task means the one before, and this walk does not step over the player's task.
  EXPECT_EQ(get_last_task(t[2]), t[1]);
  destroy_task(t[1]);
  EXPECT_EQ(get_user_task(), nullptr);

  Drone* second = create_drone(t[2]);
  // Moving a drone to the front relinks the list and leaves the numbers alone, so the drone
  // numbered 0 now comes second.
  set_drone_first_in_task(second);
  EXPECT_EQ(get_task_drone(t[2]), second);
  EXPECT_EQ(get_next_drone(second)->number, 0);
  EXPECT_EQ(get_last_drone(get_next_drone(second)), second);
}

}  // namespace
}  // namespace vrel
