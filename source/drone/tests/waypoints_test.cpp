// Routes: appending and its limit, inserting and deleting, letters, legs,
// picking under the map pointer.
#include <gtest/gtest.h>

#include <string>

#include "library/2dvisual/visual_2d.h"
#include "library/maths/trig_tables.h"
#include "source/drone/tests/forces_fixture.h"

namespace vrel {
namespace {

// Builds routes through append_waypoint() itself, so counts, pool slots and letters come from the
// code under test.
class Routes : public Forces {
 protected:
  // A route of the given types, one waypoint each, on a new drone.
  Drone* route_of(const std::vector<int32_t>& types) {
    // The task is made on first use and reused, so the drones of one test are neighbours in one
    // task, which the pointer-picking test depends on.
    Drone* drone = create_drone(task_ ? task_ : (task_ = make_task(SIDE_ALLIED, 0)));
    // Takes at most 39 types: past that append_waypoint() returns null, which set_waypoint_type()
    // would dereference.
    for (int32_t type : types) set_waypoint_type(append_waypoint(drone), type);
    // Setting a type does not reletter, so selecting the first waypoint is what gives the finished
    // route its letters. With no types this clears the selection.
    set_current_waypoint(drone->first_waypoint);
    return drone;
  }
  static std::string letters(const Drone* drone) {
    std::string s;
    for (const Waypoint* w = drone->first_waypoint; w; w = w->next) s += w->letter ? static_cast<char>(w->letter) : '.';
    return s;
  }
  Task* task_ = nullptr;
};

TEST_F(Routes, RouteAndTargetLettersRunApartAndNeverMeet) {
  const struct {
    std::vector<int32_t> types;
    std::string letters;
  } cases[] = {
      {{1, 2, 4, 2, 4, 7}, "ABXCYD"},
      {std::vector<int32_t>(20, 2), "ABCDEFGHIJKLMNOPQRSa"},
      {{1, 6, 11, 12, 17, 4, 4, 5, 9, 16, 3}, "AXYZxyz...B"},
      {std::vector<int32_t>(11, 4), "XYZxyzTUVW."},
  };
  // The order of the cases matters: while the third route is built, the selection is still on the
  // second one, so appending letters that route. Types 5, 9 and 16 therefore still hold 0 when
  // their own route is selected, and lettering skips them.
  for (const auto& c : cases) {
    Drone* drone = route_of(c.types);
    EXPECT_EQ(letters(drone), c.letters);
  }
  // Past 39 only by inserting: the route letters run on to w and the
  // digits, then stop; no route letter is ever a target letter.
  Drone* drone = route_of(std::vector<int32_t>(39, 2));
  EXPECT_EQ(letters(drone), "ABCDEFGHIJKLMNOPQRSabcdefghijklmnopqrst");
  Waypoint* last = get_last_waypoint(drone->first_waypoint);
  // 39 and 14 make 53 waypoints for 52 route letters (19 capitals, 23 small letters, 10 digits),
  // so the last one gets none.
  for (int i = 0; i < 14; ++i) last = insert_after_waypoint(last);
  EXPECT_EQ(letters(drone), "ABCDEFGHIJKLMNOPQRSabcdefghijklmnopqrstuvw0123456789.");
  for (char c : std::string(TARGET_LETTERS)) EXPECT_EQ(std::string(ROUTE_LETTERS).find(c), std::string::npos);
  Waypoint* lettered_w = drone->first_waypoint;
  // The letter w is the 42nd route letter, 19 + 23, hence 41 steps from the first waypoint.
  for (int i = 0; i < 41; ++i) lettered_w = lettered_w->next;
  EXPECT_EQ(get_waypoint_with_letter('w'), lettered_w);
  // The 53rd waypoint does hold 0, so this shows that 0 is refused, not searched for.
  EXPECT_EQ(get_waypoint_with_letter(0), nullptr);
}

TEST_F(Routes, AFortiethWaypointIsRefusedAndInsertingHasNoLimit) {
  Drone* drone = route_of({});
  Waypoint* w = nullptr;
  for (int i = 0; i < MAX_APPENDED_WAYPOINTS; ++i) {
    w = append_waypoint(drone);
    // Each waypoint's x is its index, so x == 38 below identifies the 39th.
    set_waypoint_position(w, i, i, 0);
  }
  EXPECT_EQ(append_waypoint(drone), nullptr);
  EXPECT_EQ(drone->waypoint_count, 39);
  EXPECT_EQ(get_last_waypoint(drone->first_waypoint), w);
  EXPECT_EQ(w->x, 38);  // the last one kept its values
  EXPECT_EQ(get_first_waypoint(w)->type, WAYPOINT_DEPARTURE);
  EXPECT_EQ(w->type, WAYPOINT_TURNING);
  insert_after_waypoint(w);
  EXPECT_EQ(drone->waypoint_count, 40);
}

TEST_F(Routes, LegsAreTimedInWholeSecondsAndNothingPastAnUnreachableLegIsReached) {
  Drone* drone = route_of({1, 2, 2, 2, 2});
  const struct {
    int32_t x, speed, leg_length, leg_time, arrival_time;
  } legs[] = {
      {0, 0, 0, 0, 0},
      {100000, 30000, 100000, 600, 600},  // 3.33 s: 3 s
      {150000, 50000, 50000, 200, 800},
      {160000, 0, 10000, -1, -1},
      {260000, 100000, 100000, 200, -1},  // beyond the unreachable leg
  };
  // All points lie on the x axis, so a leg's length is the difference of two x values. A leg uses
  // the speed of the waypoint it ends at: 50000 at speed 50000 is 1 s, or 200 ticks, and 600 + 200
  // = 800.
  Waypoint* w = drone->first_waypoint;
  for (const auto& leg : legs) {
    set_waypoint_position(w, leg.x, 0, 0);
    set_waypoint_speed(w, leg.speed);
    w = w->next;
  }
  // Appended waypoints start unreached; the setters leave them so.
  EXPECT_EQ(drone->first_waypoint->next->arrival_time, -1);
  // A crawl across the map: more ticks than a time holds.
  Drone* slow = route_of({1, 2, 2});
  const struct {
    int32_t x, speed, leg_length, leg_time, arrival_time;
  } slow_legs[] = {
      {0, 0, 0, 0, 0},
      {200000000, 1, 200000000, INT32_MAX, INT32_MAX},
      {200001000, 1, 1000, 200000, INT32_MAX},
  };
  // 200000000 s at 200 ticks each is 40000000000, far over INT32_MAX, so both times are held
  // there; the next leg adds 200000 and its arrival stays held.
  w = slow->first_waypoint;
  for (const auto& leg : slow_legs) {
    set_waypoint_position(w, leg.x, 0, 0);
    set_waypoint_speed(w, leg.speed);
    w = w->next;
  }
  // One call times both routes, because both drones belong to the same task.
  update_waypoints();
  // Generic, because the two tables have distinct unnamed types; the x printed on failure tells
  // which row it was.
  const auto check = [](const Drone* d, const auto& table) {
    const Waypoint* at = d->first_waypoint;
    for (const auto& leg : table) {
      EXPECT_EQ(at->leg_length, leg.leg_length) << leg.x;
      EXPECT_EQ(at->leg_time, leg.leg_time) << leg.x;
      EXPECT_EQ(at->arrival_time, leg.arrival_time) << leg.x;
      at = at->next;
    }
  };
  check(drone, legs);
  check(slow, slow_legs);
  set_current_waypoint(nullptr);
  EXPECT_EQ(update_current_waypoint(), 0);
  set_current_waypoint(drone->first_waypoint->next);
  EXPECT_EQ(update_current_waypoint(), 1);
}

TEST_F(Routes, NewWaypointsTakeThePreviousSpeedAndNeverGoBelowTheGround) {
  Drone* drone = route_of({1});
  set_waypoint_speed(drone->first_waypoint, 700);
  Waypoint* next = append_waypoint(drone);
  EXPECT_EQ(next->speed, 700);
  set_waypoint_position(next, 10, 20, -500);
  EXPECT_EQ(next->z, 0);  // no theatre: the ground is at 0
  set_waypoint_z(next, -1);
  EXPECT_EQ(get_waypoint_z(next), 0);
  set_waypoint_z(next, 300);
  EXPECT_EQ(get_waypoint_z(next), 300);
  set_waypoint_attack_priority(next, 7, 12);
  set_waypoint_attack_priority(next, 8, 12);  // no ninth
  EXPECT_EQ(get_waypoint_attack_priority_list(next)[7], 12);
}

TEST_F(Routes, DeletingMovesTheSelectionAndTheDronesOwnReferences) {
  Drone* drone = route_of({1, 2, 2});
  Waypoint* first = drone->first_waypoint;
  Waypoint* second = first->next;
  Waypoint* third = second->next;
  // The member has no route of its own here: it points into its leader's, so deleting has to
  // repair both drones.
  Drone* member = create_simple_drone(drone, DEFAULT_DRONE_OBJECT);
  member->first_waypoint = first;
  member->current_waypoint = second;
  drone->current_waypoint = second;
  drone->saved_waypoint = third;

  delete_waypoint(second);
  EXPECT_EQ(drone->current_waypoint, third);
  EXPECT_EQ(member->current_waypoint, third);
  EXPECT_EQ(get_current_waypoint(), third);
  EXPECT_EQ(drone->waypoint_count, 2);
  delete_waypoint(third);  // the last: the selection goes back
  EXPECT_EQ(get_current_waypoint(), first);
  EXPECT_EQ(drone->current_waypoint, first);
  EXPECT_EQ(drone->saved_waypoint, first);
  // With no neighbour left, each reference becomes null, including the member's first_waypoint,
  // which is copied from the leader.
  delete_waypoint(first);
  EXPECT_EQ(get_current_waypoint(), nullptr);
  EXPECT_EQ(drone->first_waypoint, nullptr);
  EXPECT_EQ(drone->current_waypoint, nullptr);
  EXPECT_EQ(member->first_waypoint, nullptr);
  EXPECT_EQ(drone->waypoint_count, 0);
  for (int32_t used : waypoint_pool.waypoint_used) ASSERT_EQ(used, 0);
  EXPECT_EQ(append_waypoint(drone), &waypoint_pool.waypoint_data[0]);  // the lowest free slot again
}

TEST_F(Routes, SelectingByNumberAndByDroneFollowsTheRoute) {
  Drone* a = route_of({1, 2, 4});
  Drone* b = route_of({1, 2});
  set_current_waypoint(a->first_waypoint);
  // Numbers count from 0, so 2 is the third waypoint.
  set_current_waypoint_number(2);
  EXPECT_EQ(get_current_waypoint(), get_last_waypoint(a->first_waypoint));
  set_current_waypoint_number(3);  // no fourth: nothing changes
  EXPECT_EQ(get_current_waypoint(), get_last_waypoint(a->first_waypoint));
  EXPECT_EQ(get_current_drone(), a);
  set_current_drone(b);  // the selected waypoint is a's: b's first instead
  EXPECT_EQ(get_current_waypoint(), b->first_waypoint);
  // The lookup follows the selected route: b has just A and B, while the X belongs to a.
  EXPECT_EQ(get_waypoint_with_letter('X'), nullptr);
  set_current_drone(a);
  EXPECT_EQ(get_waypoint_with_letter('X'), get_last_waypoint(a->first_waypoint));
}

TEST_F(Routes, TheMapPointerPicksWithinElevenPixelsAndTakesOtherDronesOfTheTask) {
  compute_trig_tables();
  // One pixel per 1000 units, no rotation.
  set_2d_viewport_and_window(0, 0, 640, 480, 0, 0, 640000, 480000);
  set_2d_object_origin(0, 0);
  set_2d_rotation(0);
  Drone* a = route_of({1});
  Drone* b = route_of({1, 2});
  set_waypoint_position(a->first_waypoint, 100000, 100000, 0);
  set_waypoint_position(b->first_waypoint, 300000, 300000, 0);
  Waypoint* far = get_last_waypoint(b->first_waypoint);
  set_waypoint_position(far, 400000, 100000, 0);
  set_current_drone(a);
  // The tolerance applies to each axis separately, so 11 pixels off in both still hits, though the
  // straight distance is about 15.6.
  const struct {
    int32_t dx, dy;
    bool hit;
  } offsets[] = {{11000, 11000, true}, {-11000, 0, true}, {12000, 0, false}, {0, -12000, false}};
  for (const auto& o : offsets) {
    EXPECT_EQ(get_waypoint_at(100000 + o.dx, 100000 + o.dy) == a->first_waypoint, o.hit) << o.dx << "," << o.dy;
  }
  EXPECT_EQ(get_current_drone(), a);
  // This point is 300 pixels from a's waypoint, so the search goes on to b, which becomes the
  // current drone.
  EXPECT_EQ(get_waypoint_at(400000, 100000), far);
  EXPECT_EQ(get_current_drone(), b);
  EXPECT_EQ(get_waypoint_at(500000, 100000), nullptr);
}

TEST_F(Routes, TheDebugDumpRefusesADroneOfBothSides) {
  Drone* drone = route_of({1, 2, 4});
  update_waypoints();
  display_drone_debug(drone);
  // Setting every side bit at once makes the side invalid. The exit happens in the death test's
  // child process, so the test itself goes on.
  drone->instance.flags |= INSTANCE_SIDE_MASK;
  EXPECT_EXIT(display_drone_debug(drone), ::testing::ExitedWithCode(255), "Side Invalid");
}

}  // namespace
}  // namespace vrel
