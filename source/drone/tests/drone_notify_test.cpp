// Notify lists, the gunner's "has it seen me" and the debug camera walk.
#include <gtest/gtest.h>

#include "source/drone/tests/forces_fixture.h"

namespace vrel {
namespace {

// Builds tasks and drones by hand through the fixture, then checks three things in turn: who hears
// a helicopter's events, whether a gunner has the player as its target, and which drone the debug
// camera picks next. Listener lists are filled by matching a soldier's onboard number to the
// helicopter's cargo type, and a later notification walks that list. The tests work on globals
// such as user_drone, camera_drone and the gameplay grid, so each one sets those it depends on
// before calling the code.
TEST_F(Forces, ListenersAreSubscribedByCargoAndASoldierTeamBoardsOnTheEventItWaitsFor) {
  Task* air = make_task(SIDE_ALLIED, 1);
  Task* ground = make_task(SIDE_ALLIED, 0);
  Drone* helicopter = get_task_drone(air);
  set_drone_cargo_type(helicopter, 2);
  const auto soldier = [&](int32_t onboard, int32_t event) {
    Drone* d = create_drone(ground);
    set_drone_object_number(d, 916);
    set_drone_onboard(d, onboard);
    set_drone_notify(d, event);
    return d;
  };
  Drone* waiting = soldier(2, NOTIFY_LANDED);
  // A member of the waiting soldier with no onboard number or event of its own. It takes no slot
  // in the list, yet must board when its leader is told.
  Drone* team = create_simple_drone(waiting, 916);
  Drone* other_group = soldier(3, NOTIFY_LANDED);
  Drone* door_watcher = soldier(2, NOTIFY_DOOR_OPEN);
  Drone* truck = create_drone(ground);
  set_drone_onboard(truck, 2);  // a vehicle of the load
  set_drone_notify(truck, NOTIFY_LANDED);
  // The lists are built from the cargo type, onboard numbers and events set above, so those
  // setters have to come first. Slots fill in creation order; the group with number 3 does not
  // match cargo type 2 and is left out.
  setup_drone_notify_lists();
  EXPECT_EQ(helicopter->notify_list[0], waiting);
  EXPECT_EQ(helicopter->notify_list[1], door_watcher);
  EXPECT_EQ(helicopter->notify_list[2], truck);
  EXPECT_EQ(helicopter->notify_list[3], nullptr);
  EXPECT_EQ(other_group->notify_list[0], nullptr);

  // Every soldier wants to board; only those told that the helicopter
  // landed set off for its door.
  for (Drone* d : {waiting, team, other_group, door_watcher}) d->human_data->flags |= HUMAN_WANTS_TO_BOARD;
  // Both parts matter: the soldier must be heading for a door, and the door must be this
  // helicopter's.
  const auto boarding = [&](const Drone* d) {
    return d->human_data->action_state == ACTION_GO_TO_BOARD && d->human_data->related_drone == helicopter;
  };
  // Taken before any event is sent, so the later check proves that nothing changed, whatever the
  // flag was to begin with.
  const bool truck_aboard = (truck->flags & DRONE_ON_BOARD) != 0;
  notify_drone_list(helicopter, NOTIFY_TAKE_OFF);  // told to the door watcher: nothing to board
  notify_drone_list(helicopter, NOTIFY_ROLLED_STEEPLY);
  EXPECT_FALSE(boarding(waiting));
  EXPECT_FALSE(boarding(door_watcher));
  notify_drone_list(helicopter, NOTIFY_LANDED);
  EXPECT_TRUE(boarding(waiting));
  EXPECT_TRUE(boarding(team));
  EXPECT_FALSE(boarding(door_watcher));
  EXPECT_FALSE(boarding(other_group));
  EXPECT_EQ((truck->flags & DRONE_ON_BOARD) != 0, truck_aboard);  // only soldiers board
}

// A list holds four listeners. Insertion returns 1 on success and 0 when full, and a refused drone
// keeps NOTIFY_NONE. The loop uses i as both drone index and event number, so drone 4 still
// holding event 4 shows that the refusal overwrote nothing.
TEST_F(Forces, AFifthListenerIsRefused) {
  Task* task = make_task(SIDE_ENEMY, 6);
  Drone* owner = get_task_drone(task);
  for (int i = 1; i <= 4; ++i) EXPECT_EQ(insert_drone_into_notify_list(drone_at(task, i), owner, i), 1);
  EXPECT_EQ(insert_drone_into_notify_list(drone_at(task, 5), owner, 3), 0);
  EXPECT_EQ(drone_at(task, 5)->listened_event, NOTIFY_NONE);
  EXPECT_EQ(drone_at(task, 4)->listened_event, 4);
}

TEST_F(Forces, AGroundSiteOrADroneHasThePlayerWhenItAimsAtTheHelicopter) {
  Task* task = make_task(SIDE_ENEMY, 2);
  user_drone = get_task_drone(task);
  // The player's own target record is what both kinds of gunner are pointed at below, so it has to
  // describe the helicopter first.
  user_drone->own_target.kind = TARGET_MOBILE_OBJECT;
  user_drone->own_target.object = &user_drone->instance;
  Drone* gunship = drone_at(task, 1);

  GroundObjectRecord shilka{}, other{};
  TargetRecord site_record{}, gunner_view{};
  site_record.kind = gunner_view.kind = TARGET_GROUND_OBJECT;
  site_record.object = gunner_view.object = &shilka;
  // A cell is 1 << 22 units wide, so this position falls in column 5, row 7, the cell filled
  // below.
  gunner_view.position = {5 << 22, 7 << 22, 0};
  GameplayObject site{};
  site.own_target = &site_record;
  GameplayCell& cell = gameplay_grid.gameplay_data[5][7];
  cell = GameplayCell{};
  // Slots 0 to 2 stay empty, so the search must go on past null entries to find the site.
  cell.tanks[3] = &site;
  EXPECT_EQ(has_drone_aquired_user(&gunner_view), 0);
  site.acquired_target = &user_drone->own_target;
  EXPECT_EQ(has_drone_aquired_user(&gunner_view), 1);
  gunner_view.object = &other;  // another object of the cell
  EXPECT_EQ(has_drone_aquired_user(&gunner_view), 0);
  gunner_view.position = {-1, 0, 0};  // outside the theatre
  EXPECT_EQ(has_drone_aquired_user(&gunner_view), 0);
  // The grid is global while the site lives on this test's stack, so the cell is emptied before
  // its pointer can outlive it.
  cell = GameplayCell{};

  // A drone is found through its instance, not through the grid, so the position can stay zero.
  TargetRecord drone_view{};
  drone_view.kind = TARGET_MOBILE_OBJECT;
  drone_view.object = &gunship->instance;
  EXPECT_EQ(has_drone_aquired_user(&drone_view), 0);
  gunship->target = &user_drone->own_target;
  EXPECT_EQ(has_drone_aquired_user(&drone_view), 1);
  gunship->target = nullptr;

  TargetRecord point{};
  point.kind = TARGET_FIXED_POINT;
  EXPECT_EXIT(has_drone_aquired_user(&point), ::testing::ExitedWithCode(255), "unknown target instance type");
}

TEST_F(Forces, TheCameraWalksTasksLeadersAndMembersAndStaysWhenNoneQualifies) {
  Task* first = make_task(SIDE_ALLIED, 2);
  Task* second = make_task(SIDE_ENEMY, 1);
  Drone* a = drone_at(first, 0);
  Drone* b = drone_at(first, 1);
  Drone* member = create_simple_drone(a, DEFAULT_DRONE_OBJECT);
  Drone* c = get_task_drone(second);
  // With no subject set, the walk starts from the player's drone.
  set_drone_camera_subject(nullptr);
  user_drone = a;
  view_mode = VIEW_PILOT;

  // Forward from the player's own drone: it first, then its member.
  const std::vector<Drone*> forward = {a, member, b, c, a};
  for (Drone* expected : forward) {
    set_next_drone_view();
    EXPECT_EQ(camera_drone, expected);
  }
  EXPECT_EQ(view_mode, VIEW_DRONE);
  // Backwards from the first drone wraps round to the last task's.
  set_last_drone_view();
  EXPECT_EQ(camera_drone, c);

  // Dead, not yet started and wheeled drones are stepped over.
  member->instance.flags |= INSTANCE_DESTROYED;
  b->start_time = 100;
  set_drone_camera_subject(a);
  set_next_drone_view();
  EXPECT_EQ(camera_drone, c);
  // The step from c wraps to a. The wheeled class also keeps c out of the final walk, where every
  // candidate has to fail.
  c->drone_class = DRONE_CLASS_WHEELED;
  set_next_drone_view();
  EXPECT_EQ(camera_drone, a);

  // With none left, one cycle and the camera stays.
  a->drone_class = DRONE_CLASS_STATIC;
  // Now all four are ruled out: a is static, its member destroyed, b not started and c wheeled.
  // The walk must stop after one round instead of searching for ever, in both directions.
  set_next_drone_view();
  EXPECT_EQ(camera_drone, a);
  set_last_drone_view();
  EXPECT_EQ(camera_drone, a);
}

}  // namespace
}  // namespace vrel
