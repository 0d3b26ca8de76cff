// Target records: the pool lends and takes back without drifting, and each
// kind of target answers the questions asked of it.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "library/maths/trig_tables.h"
#include "source/drone/tests/forces_fixture.h"
#include "source/game_state.h"
#include "source/models/flight_model.h"
#include "source/weapons/weapon_rounds.h"
#include "source/weapons/weapon_table.h"
#include "source/zknet/net_messages.h"

namespace vrel {
namespace {

class Targets : public Forces {
 protected:
  // Gives back whatever a test left lent, so the pool starts the next one empty. It runs before
  // the base class tears down because releasing a mobile record looks at the owner of its object,
  // which must still exist.
  void TearDown() override {
    for (TargetRecord& record : target_pool.targets) {
      if (record.kind != TARGET_NONE) release_target_sanely(&record);
    }
    Forces::TearDown();
  }
  // Builds a record outside the pool that only points at the instance, so the instance has to
  // outlive it and the active count does not change.
  static TargetRecord mobile(Object3dInstance* instance) {
    TargetRecord record{};
    record.kind = TARGET_MOBILE_OBJECT;
    record.object = instance;
    return record;
  }
};

TEST_F(Targets, ThePoolLendsEveryRecordOnceAndTheCountNeverDrifts) {
  std::vector<TargetRecord*> lent;
  // Fills the pool to the last record; everything below depends on there being no free slot but
  // those released on purpose.
  for (int i = 0; i < MAX_TARGETS; ++i) lent.push_back(designate_fixed_point_target({i, 0, 0}));
  for (TargetRecord* record : lent) ASSERT_NE(record, nullptr);
  // An empty pool is lent in its own order, so the record and its index agree.
  EXPECT_EQ(lent[6047], &target_pool.targets[6047]);
  EXPECT_EQ(get_number_active_targets(), MAX_TARGETS);
  // An aim point asked of a full pool is simply not given; a slot taken
  // beyond the pool still stops the program.
  EXPECT_EQ(designate_fixed_point_target({0, 0, 0}), nullptr);
  EXPECT_EQ(get_number_active_targets(), MAX_TARGETS);
  // The exit happens in a child process, so the full pool is still intact for the checks that
  // follow.
  EXPECT_EXIT(get_next_target_slot(), ::testing::ExitedWithCode(255), "No target slots left");

  // Past the end of the pool the search starts again from its lowest free record.
  release_target_sanely(lent[100]);
  release_target_sanely(lent[7]);
  EXPECT_EQ(get_number_active_targets(), MAX_TARGETS - 2);
  // Record 100 was released first, yet 7 comes back first: after wrapping round, the search goes
  // by position in the pool and not by the order of release.
  EXPECT_EQ(designate_fixed_point_target({1, 1, 1}), lent[7]);
  EXPECT_EQ(designate_fixed_point_target({1, 1, 1}), lent[100]);

  // Giving back twice, giving back null, or a record of no pool changes nothing.
  release_target_sanely(lent[3]);
  release_target_sanely(lent[3]);
  release_target_sanely(nullptr);
  // A record on the stack, never lent. Releasing it clears its kind but must leave the pool's
  // count alone.
  TargetRecord held{};
  held.kind = TARGET_FIXED_POINT;
  release_target_sanely(&held);
  EXPECT_EQ(held.kind, TARGET_NONE);
  EXPECT_EQ(get_number_active_targets(), MAX_TARGETS - 1);
  // Record 3 is already free and is released once more here, so reaching exactly 0 shows again
  // that a second release is not counted.
  for (TargetRecord* record : lent) release_target_sanely(record);
  EXPECT_EQ(get_number_active_targets(), 0);
}

TEST_F(Targets, TheRoverMovesOnFromTheLastRecordLent) {
  TargetRecord* a = designate_fixed_point_target({0, 0, 0});
  TargetRecord* b = designate_fixed_point_target({0, 0, 0});
  // This frees the first record, which lies behind the point the search has reached. The next loan
  // still goes to the record after b, as the search does not turn back until it reaches the end.
  release_target_sanely(a);
  EXPECT_EQ(designate_fixed_point_target({0, 0, 0}), b + 1);  // not a's, behind the rover
  release_target_sanely(b);
}

TEST_F(Targets, MobileRecordsOfDronesAndRoundsAreNeverGivenBack) {
  Drone* drone = create_drone(make_task(SIDE_ENEMY, 0));
  TargetRecord own = mobile(&drone->instance);
  // The drone keeps this kind of record for as long as it lives, so the release leaves the kind in
  // place and the count at 0.
  release_target_sanely(&own);
  EXPECT_EQ(own.kind, TARGET_MOBILE_OBJECT);
  EXPECT_EQ(get_number_active_targets(), 0);

  Object3dInstance round{}, stray{};
  round.owner_kind = INSTANCE_OWNER_WEAPON_ROUND;
  // Both records point at their instances, so the change of owner kind further down is seen
  // through s without building it again.
  TargetRecord r = mobile(&round), s = mobile(&stray);
  EXPECT_EXIT(release_target_sanely(&r), ::testing::ExitedWithCode(255), "no AMMs thank you!");
  EXPECT_EXIT(release_target_sanely(&s), ::testing::ExitedWithCode(255), "unknown user type!");
  // The message separates two cases: an instance whose owner kind was never set is unknown, while
  // a value outside the known kinds, such as 7, is illegal.
  stray.owner_kind = 7;
  EXPECT_EXIT(release_target_sanely(&s), ::testing::ExitedWithCode(255), "illegal user type!");
}

TEST_F(Targets, AGroundObjectAnswersFromItsRecord) {
  compute_trig_tables();
  GroundObjectRecord shilka{};
  shilka.object_number = 54;
  // Ground headings are 16-bit, with 0x10000 for a whole turn, so 0x4000 is a quarter turn
  // clockwise from north.
  shilka.heading = 0x4000;               // east
  // The side starts at bit 1, so side 2 adds 4, and the laser mark is bit 11, or 2048.
  shilka.flags = (2 << 1) | (1 << 11);   // enemy, laser-designated
  TargetRecord* record = designate_ground_target(&shilka, {1000, 2000, 3000});
  Vector3 at{};
  EXPECT_EQ(get_target_position(record, at), 1);
  // The height of 3000 given with the target is not kept: a ground object answers with z 0.
  EXPECT_EQ(at, (Vector3{1000, 2000, 0}));
  Vector3 heading{};
  get_target_heading_vector(record, heading);
  // Pointing east puts nearly the whole length of the unit vector on x. The bound leaves room for
  // the rounding of the trig tables.
  EXPECT_GT(heading.x, 0x7FFF0000);
  EXPECT_EQ(heading.z, 0);
  EXPECT_EQ(get_target_object_number(record), 54);
  EXPECT_EQ(get_target_side(record), SIDE_ENEMY);
  EXPECT_EQ(get_target_speed(record), 0);
  EXPECT_EQ(get_target_classification(record), TARGET_CLASS_SURFACE);
  EXPECT_EQ(target_laser_designated_by_ground_forces(record), 1);
  EXPECT_STREQ(get_target_name(record, 1), "Plain box");
  EXPECT_STREQ(get_target_name(record, 0), "Box");
  EXPECT_EQ(get_target_status(record), 0);
  // The record points at the object and holds no copy of its flags, so a later hit shows in the
  // status at once.
  shilka.flags |= GROUND_OBJECT_DESTROYED;
  EXPECT_EQ(get_target_status(record), 1);
  EXPECT_EQ(has_target_chaffed(record), 0);
  // The record leads to a local object, so it is given back before that object goes out of scope
  // and not left to TearDown.
  release_target_sanely(record);
}

TEST_F(Targets, DronesAndRoundsAnswerFromTheirOwners) {
  Task* task = make_task(SIDE_ALLIED, 3);
  Drone* tank = drone_at(task, 0);
  Drone* jet = drone_at(task, 1);
  user_drone = drone_at(task, 2);
  tank->drone_class = DRONE_CLASS_TRACKED;
  set_drone_position(tank, 10, 20, 30);
  set_drone_speed(tank, 5000);
  // The player's own speed is read from the flight model and not from the drone. One knot is 432
  // units a second, so 100 knots give the 43200 expected below.
  model_airspeed = 100;
  TargetRecord t = mobile(&tank->instance), j = mobile(&jet->instance), u = mobile(&user_drone->instance);
  EXPECT_EQ(get_target_pos(&t), (Vector3{10, 20, 30}));
  EXPECT_EQ(get_target_speed(&t), 5000);
  EXPECT_EQ(get_target_speed(&u), 43200);  // 100 knots
  EXPECT_EQ(get_target_side(&t), SIDE_ALLIED);
  EXPECT_EQ(get_target_classification(&t), TARGET_CLASS_SURFACE);
  // Nothing sets the second drone's class, so it shows what a drone counts as by default.
  EXPECT_EQ(get_target_classification(&j), TARGET_CLASS_AIR);
  EXPECT_EQ(get_target_status(&t), 0);
  tank->instance.flags |= INSTANCE_DESTROYED;
  EXPECT_EQ(get_target_status(&t), 1);
  set_drone_laser_designated(tank, 1);
  EXPECT_EQ(target_laser_designated_by_ground_forces(&t), 1);
  // Both the time and the decoy are filled in, as for a drone that has just dropped chaff. Flares
  // are kept apart, so the flare question still answers 0.
  tank->chaff_time = 400;
  tank->chaff_decoy.kind = TARGET_FIXED_POINT;
  EXPECT_EQ(has_target_chaffed(&t), 1);
  EXPECT_EQ(has_target_flared(&t), 0);
  tank->ranges[AIR_WEAPON_MIN_RANGE] = 100;
  tank->ranges[AIR_WEAPON_MAX_RANGE] = 9000;
  EXPECT_EQ(get_target_min_weapon_range(&t), 100);
  EXPECT_EQ(get_target_max_weapon_range(&t), 9000);
  // A drone a network player flies goes by the player's name, long or short.
  const std::string own_name = get_target_name(&t, 1);
  std::snprintf(multi_player_list[2].name, sizeof multi_player_list[2].name, "Kestrel");
  // The connection number is an index into the player list, so 2 leads to the name just written.
  // It counts only while the connection mode says that several machines play.
  tank->connection_number = 2;
  EXPECT_EQ(get_target_name(&t, 1), own_name);  // no game of several machines
  connection_mode = CONNECTION_NETWORK;
  EXPECT_STREQ(get_target_name(&t, 1), "Kestrel");
  EXPECT_STREQ(get_target_name(&t, 0), "Kestrel");
  EXPECT_STRNE(get_target_name(&j, 1), "Kestrel");  // computer-controlled
  // The mode and the player list are globals, so they are put back here for the tests that follow.
  connection_mode = CONNECTION_NONE;
  tank->connection_number = NO_CONNECTION;
  multi_player_list[2].name[0] = 0;

  WeaponRound flare{}, missile{};
  flare.type = WEAPON_FLARE;
  missile.type = 12;
  missile.speed = 250000;
  // Makes the bare rounds look live: the owner kind tells the queries what type the owner pointer
  // has, and the world block is the round's own position.
  for (WeaponRound* round : {&flare, &missile}) {
    round->instance.owner_kind = INSTANCE_OWNER_WEAPON_ROUND;
    round->instance.owner = round;
    round->instance.world = &round->position;
  }
  TargetRecord f = mobile(&flare.instance), m = mobile(&missile.instance);
  EXPECT_EQ(get_target_classification(&m), TARGET_CLASS_AIR);
  EXPECT_EQ(get_target_status(&m), 0);
  EXPECT_EQ(get_target_speed(&m), 250000);
  EXPECT_EQ(has_target_flared(&f), 0);
  // Asking about chaff on a round is a fatal error, whereas the flare question above simply
  // answers 0.
  EXPECT_EXIT(has_target_chaffed(&m), ::testing::ExitedWithCode(255), "Weapon targeted on another weapon!");
}

TEST_F(Targets, AFixedPointIsAirOnlyOffTheGroundAndKeepsItsClass) {
  TargetRecord* ground = designate_fixed_point_target({5 << 22, 5 << 22, 0});
  TargetRecord* air = designate_fixed_point_target({5 << 22, 5 << 22, 100});
  EXPECT_EQ(get_target_classification(ground), TARGET_CLASS_SURFACE);
  EXPECT_EQ(get_target_classification(air), TARGET_CLASS_AIR);
  // The class was settled when the point was designated at height 100. Bringing it down to the
  // ground must not turn it into a surface target.
  air->position.z = 0;
  EXPECT_EQ(get_target_classification(air), TARGET_CLASS_AIR);
  Vector3 heading{};
  get_target_heading_vector(ground, heading);
  // A point has no heading of its own, so it answers due north at full length, which gives callers
  // a usable direction instead of a zero vector.
  EXPECT_EQ(heading, (Vector3{0, FIXED_ONE, 0}));
  EXPECT_EQ(get_target_side(ground), SIDE_NONE);
  EXPECT_EQ(get_target_object_number(ground), 0);
  EXPECT_STREQ(get_target_name(ground, 1), "Fixed point target");
  EXPECT_TRUE(targets_equivalent(ground, air));  // both at the same point now
  // A single unit is enough to part them: the comparison of fixed points has no tolerance.
  air->position.x += 1;
  EXPECT_FALSE(targets_equivalent(ground, air));
  release_target_sanely(ground);
  release_target_sanely(air);
}

TEST_F(Targets, QueriesOnAFreeOrUnknownRecordAreFatalButNamesAnswerAnything) {
  // The two ways a record can be wrong: a free one with no kind, and one whose kind, 5, is not
  // known.
  TargetRecord free_record{}, odd{};
  odd.kind = 5;
  // A free record counts as destroyed, so code that asks for the status first can drop it before
  // it reaches a fatal query.
  EXPECT_EQ(get_target_status(&free_record), 1);
  EXPECT_STREQ(get_target_name(&free_record, 1), "No Target");
  EXPECT_STREQ(get_target_name(&odd, 1), "Illegal target type");
  EXPECT_EQ(target_laser_designated_by_ground_forces(&odd), 0);
  EXPECT_EXIT(get_target_pos(&free_record), ::testing::ExitedWithCode(255),
              "Trying to get data on target of unknown type");
  // The expected text is a regular expression, so the brackets round the kind number are escaped.
  EXPECT_EXIT(get_target_side(&odd), ::testing::ExitedWithCode(255),
              "Trying to get data on target of illegal \\(5\\) type");
  // The record itself is a proper mobile one; what is missing is the kind of its instance's owner,
  // so there is nothing to ask for a speed.
  Object3dInstance nobody{};
  TargetRecord n = mobile(&nobody);
  EXPECT_EXIT(get_target_speed(&n), ::testing::ExitedWithCode(255), "Mobile instance of unknown type");
}

TEST_F(Targets, SectorRangesRoundUpOnlyPastHalfASector) {
  TargetRecord* record = designate_fixed_point_target({10 << 22, 10 << 22, 0});
  // Two sectors away along x and one along y. A range of two sectors is enough, so the two
  // distances are not added up.
  const Vector3 two_away{12 << 22, 9 << 22, 0};
  // The range is rounded to whole sectors before it is compared. One and a half sectors, 6291456
  // units, round down to one and fall short; a single unit more rounds up to two and reaches.
  const struct {
    int32_t range;
    bool within;
  } cases[] = {
      {(1 << 22) + (1 << 21), false},      // exactly half over: one sector
      {(1 << 22) + (1 << 21) + 1, true},   // past half: two
      {2 << 22, true},
      {(1 << 21), false},
  };
  for (const auto& c : cases) EXPECT_EQ(target_in_sector_range(record, two_away, c.range) != 0, c.within) << c.range;
  release_target_sanely(record);
}

TEST_F(Targets, TheGameplaySitesGiveTheReachOfTheirWeapons) {
  // The same sector as the position used below, 3 and 4 times 2^22. A site listed in another cell
  // would not be found from the target's position.
  GameplayCell& cell = gameplay_grid.gameplay_data[3][4];
  // For the first three kinds of site one object stands for each. In the last kind the object
  // decides: 54, 96 and 208 reach as far as the aaa site, 201 as far as the sam site, and 93 has
  // no reach at all.
  const struct {
    int kind;  // 0 aaa, 1 sam, 2 tanks, 3 apc
    uint16_t object;
    int32_t min, max;
  } cases[] = {
      {0, 99, 128000, 1344000},  {1, 203, 1280000, 6400000}, {2, 90, 25600, 97999872},
      {3, 54, 128000, 1344000},  {3, 96, 128000, 1344000},   {3, 208, 128000, 1344000},
      {3, 201, 1280000, 6400000}, {3, 93, 0, 0},
  };
  for (const auto& c : cases) {
    cell = GameplayCell{};
    GroundObjectRecord object{};
    object.object_number = c.object;
    TargetRecord* record = designate_ground_target(&object, {3 << 22, 4 << 22, 0});
    GameplayObject site{};
    // This link is what ties the site to the record being asked about.
    site.own_target = record;
    GameplayObject** slots[] = {cell.aaa, cell.sam, cell.tanks, cell.apc};
    // Slot 1 is filled and slot 0 left empty, so the search must go on past a gap.
    slots[c.kind][1] = &site;
    EXPECT_EQ(get_target_min_weapon_range(record), c.min) << c.object;
    EXPECT_EQ(get_target_max_weapon_range(record), c.max) << c.object;
    // Empties the slot for the check below and also keeps the global grid from holding a pointer
    // to a site that is about to go out of scope.
    cell = GameplayCell{};
    EXPECT_EQ(get_target_max_weapon_range(record), 0);  // not a site
    release_target_sanely(record);
  }
}

TEST_F(Targets, TheLineOfSightIsClearOnlyToTheFirstObjectAlongIt) {
  Task* task = make_task(SIDE_ALLIED, 3);
  Drone* d[3] = {drone_at(task, 0), drone_at(task, 1), drone_at(task, 2)};
  const int32_t base = 20 << 22;
  for (int i = 0; i < 3; ++i) {
    // The three stand in one line along x, 100000 units apart and at the same height, so the
    // middle one hides whatever lies directly behind it.
    set_drone_position(d[i], base + i * 100000, base, 10000);
    place_mobile_object(&d[i]->instance);
  }
  TargetRecord observer = mobile(&d[0]->instance), near = mobile(&d[1]->instance),
               far = mobile(&d[2]->instance);
  // The target is itself an object on the line, and must not count as blocking the view of itself.
  EXPECT_EQ(line_of_sight_on_target(&observer, &near), 1);
  TargetRecord* point = designate_fixed_point_target({base + 50000, base, 10000});
  // 150000 along, so the drone at 100000 stands in the way; the other point, at 50000, lies in
  // front of that drone.
  TargetRecord* beyond = designate_fixed_point_target({base + 150000, base, 10000});
  EXPECT_EQ(line_of_sight_on_target(&observer, point), 1);
  EXPECT_EQ(line_of_sight_on_target(&observer, beyond), 0);
  remove_mobile_object(&d[1]->instance);
  // With the middle drone out of the sector's list the same line is open, so it was that drone
  // which blocked it.
  EXPECT_EQ(line_of_sight_on_target(&observer, beyond), 1);
  EXPECT_EQ(line_of_sight_on_target(&observer, &far), 1);
  // A drone beside the line within its radius blocks a fixed point behind it.
  set_mobile_object(&d[2]->instance, base + 100000, base + 300, 10000);
  // The third drone now stands 100000 along and 300 to the side, in front of the point at 150000.
  // A near miss of the line is enough to block it.
  EXPECT_EQ(line_of_sight_on_target(&observer, beyond), 0);
  // The middle drone was already taken out above, so removing an instance that is no longer listed
  // has to do no harm.
  for (Drone* drone : d) remove_mobile_object(&drone->instance);
  release_target_sanely(point);
  release_target_sanely(beyond);
}

}  // namespace
}  // namespace vrel
