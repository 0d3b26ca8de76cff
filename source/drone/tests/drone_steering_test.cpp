// Aircraft and ship steering over a small theatre: the handling limits, the
// climb over a ridge, the waypoints' arrival, landing and climbing out, and
// the ships' slow turns.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "library/3dvisual/features.h"
#include "library/3dvisual/frame_driver.h"
#include "library/3dvisual/ground_objects.h"
#include "library/3dvisual/mobile_objects.h"
#include "library/3dvisual/object_library.h"
#include "library/3dvisual/terrain.h"
#include "library/maths/angles.h"
#include "library/maths/matrix.h"
#include "library/maths/trig_tables.h"
#include "library/testkit/test_support.h"
#include "library/testkit/test_theatre.h"
#include "source/drone/drone_steering.h"
#include "source/drone/drone_tasks.h"
#include "source/drone/soldiers.h"
#include "source/game_state.h"
#include "source/models/flight_model.h"
#include "source/warmodel/war_model.h"
#include "tools/data_builder/data_3d_model.h"

namespace vrel {
namespace {

// 2^31 stands for one second, so multiply_fixed(rate, TENTH_SECOND) turns a per-second rate into
// what one step may change: 2592 a second becomes 259 a step.
constexpr int32_t TENTH_SECOND = 214748365;  // of 2^31 a second
constexpr int32_t FEET = 256;
// Speeds are world units a second: a knot is about 1.688 ft a second, and at 256 units to the foot
// that makes 432. At 36 knots a drone covers 15552 units a second, or about 1555 a step.
constexpr int32_t KNOTS = 432;
constexpr int32_t DEGREE = static_cast<int32_t>(ANGLE_DEGREE);
// One cell is 4096 ft, and the 0x08000000 that the tests start from is exactly 128 cells, so it
// lies on a grid post.
constexpr int32_t CELL = 1 << 20;  // between grid posts

constexpr int32_t MAST = 101;  // a ground object 47 ft high and 32 ft across
constexpr int32_t TRANSPORT = 34, ATTACK = 3, FIGHTER = 234, HELICOPTER = 64, FRIGATE = 320, TANKER = 574,
                  SOLDIER = 916;

// Reads an unsigned angle as signed, so that a left turn or a nose-down pitch comes out negative
// and std::abs() measures its size whichever way it goes.
int32_t angle_of(BinaryAngle a) { return static_cast<int32_t>(a); }

// Gives each test a theatre at sea level, one enemy task and a fixed step of a tenth of a second.
// The tests place drones and waypoints directly and then call the update functions themselves, so
// the outcome depends on just these values and the globals that SetUp() resets.
class Steering : public ::testing::Test {
 protected:
  // Runs once for the whole suite: the object library is shared by all the tests, while everything
  // a test changes is reset in SetUp(). The drone types share one small box, since steering is
  // what is measured and not shape.
  static void SetUpTestSuite() {
    compute_trig_tables();
    using namespace data_builder;
    const NodePtr body = part(box(-256, 256, -512, 512, 0, 256), Paint{});
    std::vector<ObjectModel> models;
    for (int32_t number : {TRANSPORT, ATTACK, FIGHTER, HELICOPTER, FRIGATE, TANKER, SOLDIER})
      models.push_back({number, 0, "Box", "Plain box", body, {}});
    models.push_back({MAST, 0, "Mast", "Mast", part(box(-4096, 4096, -4096, 4096, 0, 12000), Paint{}), {}});
    // The mast was added last, so back() is the mast. It is the only model given the collidable
    // flag.
    models.back().flags = OBJECT_COLLIDABLE;
    const std::vector<uint8_t> objects = encode_object_library(models);
    const std::vector<uint8_t> textures = encode_texture_library({});
    install_3d_object_library(objects.data(), objects.size(), textures.data(), textures.size(), "steering");
    initialise_drone_headers();
  }
  static void TearDownTestSuite() { release_3d_object_library(); }

  // The steering code works through globals, so each test has to start from known ones. The fixed
  // war_model_random_number makes any draw repeatable, and the clock starts at zero, so times set
  // by a test are offsets from zero.
  void SetUp() override {
    initialise_mobile_object_map();
    destroy_all_tasks();
    user_drone = nullptr;
    game_clock_time = 0;
    delta_time = TENTH_SECOND;
    model_id = FLIGHT_MODEL_REALISTIC;
    war_model_random_number = 1234;
    set_ground([](int, int) { return 0; });
    task = create_task();
    set_task_side(task, SIDE_ENEMY);
    set_task_type(task, 9);
  }
  void TearDown() override {
    destroy_all_tasks();
    user_drone = nullptr;
    // The global points at this fixture's own theatre member, which dies with the fixture, so it
    // must not outlast the test.
    visual_initialisation = nullptr;
  }

  // The theatre's ground, post by post, in feet.
  template <class Height>
  void set_ground(Height height) {
    test_support::write_test_theatre(tree.cwd(), "TEST.WZ", test_support::make_test_grid(height));
    // The terrain is initialised without arguments, so the grid has to be on disk and the theatre
    // published through the global before the call. A test may call this again to replace the flat
    // ground.
    visual_initialisation = &theatre;
    initialise_terrain();
  }

  // Adds the drone to the fixture's current task, so a test that destroys all tasks must store a
  // new one in task first. The matrix is built from the same heading, because a drone placed by
  // hand has had no steering step to bring the two into agreement.
  Drone* make_drone(int32_t object, int32_t x, int32_t y, int32_t z, int32_t speed, BinaryAngle heading = 0) {
    Drone* d = create_drone(task);
    set_drone_object_number(d, object);
    set_mobile_object(&d->instance, x, y, z);
    d->speed = speed;
    d->heading = heading;
    get_transformation_matrix(heading, 0, 0, d->viewpoint.matrix);
    return d;
  }
  // Only the first waypoint becomes the current one. Later calls extend the route and leave the
  // drone on its present leg, so a test that wants a later leg must set current_waypoint itself.
  static Waypoint* add_waypoint(Drone* d, int32_t x, int32_t y, int32_t z, int32_t speed) {
    Waypoint* w = append_waypoint(d);
    w->x = x;
    w->y = y;
    w->z = z;
    w->speed = speed;
    if (!d->current_waypoint) d->current_waypoint = w;
    return w;
  }
  // The class, which came with the object number, picks the update function; the wrong one is
  // fatal. A killed drone ends the run early, so callers that need it alive have to check.
  static void fly(Drone* d, int steps) {
    for (int i = 0; i < steps && !d->killed; ++i) {
      if (d->drone_class == DRONE_CLASS_SHIP)
        update_water_drone(d);
      else
        update_air_drone(d);
    }
  }

  // A mast at a world point, listed among the theatre's extra ground objects.
  void add_mast(int32_t x, int32_t y) {
    // A sector is 2^22 units, or four cells, on a side. The list is found by sector and holds the
    // offset inside it in whole feet: x 0x08000000 and y 0x08000000 + 40000 give sector 32 both
    // ways, index 64 * 32 + 32 = 2080, and offsets 0 and 40000 >> 8 = 156.
    constexpr int32_t SECTOR_SHIFT = 22;
    mast_list = {1, static_cast<int16_t>(MAST), static_cast<int16_t>((x & 0x3FFFFF) >> 8),
                 static_cast<int16_t>((y & 0x3FFFFF) >> 8), 0, 0, 0};
    extra_lists.assign(64 * 64, nullptr);
    extra_lists[64 * (x >> SECTOR_SHIFT) + (y >> SECTOR_SHIFT)] = mast_list.data();
    theatre.extra_ground_objects = extra_lists.data();
    initialise_ground_objects();
  }

  test_support::TemporaryTree tree;
  VisualInitialisation theatre{0, "3DDATA\\", "TEST.WZ\\", nullptr};
  // The theatre keeps raw pointers into these two vectors, so they are members and live as long as
  // it does. Resizing either after add_mast() would leave those pointers dangling.
  std::vector<int16_t> mast_list;
  std::vector<int16_t*> extra_lists;
  Task* task = nullptr;
};

// The angles are fractions of a 2^32 turn: the bank limits come to 30, 40, 50 and 70 degrees and
// the pitch rates to 50, 65, 80 and 80 degrees a second.
TEST_F(Steering, EachAircraftRowHoldsItsBankTurnPitchAndAcceleration) {
  struct Case {
    int32_t object;
    int32_t bank;          // the most roll a turn holds
    int32_t pitch_rate;
    int32_t acceleration;  // per second, 0.6 of the row's unless pressing
    int32_t minimum_speed, maximum_speed;
  };
  const Case cases[] = {
      {TRANSPORT, 357913941, 596523236, 2592, 56160, 151200},
      {ATTACK, 477218588, 775480206, 3888, 120960, 151200},
      {FIGHTER, 596523236, 954437177, 7776, 151200, 237600},
      {HELICOPTER, 835132530, 954437177, 2592, -21600, 86400},  // the turn rate, not the 80 degree bank
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.object);
    destroy_all_tasks();
    task = create_task();
    // Rolled hard right with the waypoint behind to the right: the roll
    // holds at the limit while the heading comes round.
    Drone* d = make_drone(c.object, 0x08000000, 0x08000000, 2000 * FEET, (c.minimum_speed + c.maximum_speed) / 2);
    d->roll = static_cast<BinaryAngle>(954437177);
    // Nearly a half turn away, so the aircraft is still turning when the roll is checked. The
    // speed asked for is above the row's maximum, which makes the cap do the limiting. The slowest
    // to get there, the helicopter, needs 54000 / 259, about 209 of the 300 steps.
    add_waypoint(d, 0x08000000 + CELL, 0x08000000 - 30 * CELL, 2000 * FEET, c.maximum_speed + 50000);
    int32_t most_speed_step = 0;
    for (int i = 0; i < 300; ++i) {
      // The roll doubles as the turn rate: at 50 degrees of roll the heading moves 50 degrees a
      // second, so 5 in a step. Unsigned subtraction wraps, so the difference holds even across
      // north.
      const BinaryAngle heading = d->heading;
      const int32_t speed = d->speed;
      update_air_drone(d);
      ASSERT_FALSE(d->killed);
      // The heading turns by the roll it came out of the step with, per second.
      EXPECT_NEAR(angle_of(d->heading - heading), multiply_fixed(angle_of(d->roll), TENTH_SECOND), 1);
      EXPECT_LE(std::abs(angle_of(d->roll)), 954437177);
      // The roll started at 80 degrees, above each row's limit, so it needs some steps to come
      // down before it can be compared.
      if (i == 8) {
        EXPECT_NEAR(angle_of(d->roll), c.bank, 2 * DEGREE);
      }
      most_speed_step = std::max(most_speed_step, d->speed - speed);
      EXPECT_LE(d->speed, c.maximum_speed);
    }
    // The largest step is compared because single steps may be smaller: a helicopter eases in, and
    // the step that reaches the maximum speed is cut short.
    EXPECT_EQ(most_speed_step, multiply_fixed(c.acceleration, TENTH_SECOND));
    EXPECT_EQ(d->speed, c.maximum_speed);

    // A waypoint almost overhead: the nose comes up at the pitch rate.
    set_mobile_object(&d->instance, 0x08000000, 0x08000000, 2000 * FEET);
    d->heading = 0;
    d->pitch = 0;
    d->roll = 0;
    // The climb is 40000 ft over one cell of 4096 ft, about 84 degrees. Even the quickest row can
    // raise the nose only 8 degrees in a step, so the pitch reached is the rate limit itself and
    // not the angle wanted.
    add_waypoint(d, 0x08000000, 0x08000000 + CELL, 42000 * FEET, c.maximum_speed);
    d->current_waypoint = d->current_waypoint->next;
    update_air_drone(d);
    EXPECT_EQ(angle_of(d->pitch), multiply_fixed(c.pitch_rate, TENTH_SECOND));
  }
}

TEST_F(Steering, AFixedWingAircraftSpeedsUpAtItsSteadyRateAndFasterWhilePressing) {
  Drone* d = make_drone(FIGHTER, 0x08000000, 0x08000000, 2000 * FEET, 151200);
  add_waypoint(d, 0x08000000, 0x08000000 + 60 * CELL, 2000 * FEET, 237600);
  std::vector<int32_t> steps;
  for (int i = 0; i < 5; ++i) {
    const int32_t speed = d->speed;
    update_air_drone(d);
    steps.push_back(d->speed - speed);
  }
  EXPECT_EQ(steps, std::vector<int32_t>(5, 778));  // 30 kt x 0.6 a second, over a tenth of a second
  // Breaking off, until its time is up.
  d->flags |= DRONE_RETREAT;
  // While the retreat lasts the 0.6 factor is dropped: the full 30 knots a second is 12960 units,
  // so 1296 in a step against 778 before.
  d->target_time = game_clock_time + 1000;
  const int32_t speed = d->speed;
  update_air_drone(d);
  EXPECT_EQ(d->speed - speed, 1296);
}

TEST_F(Steering, AHelicopterEasesIntoASpeedChangeAndShowsItsAccelerationAsNoseDownPitch) {
  Drone* d = make_drone(HELICOPTER, 0x08000000, 0x08000000, 500 * FEET, 100 * KNOTS);
  add_waypoint(d, 0x08000000, 0x08000000 + 60 * CELL, 500 * FEET, 150 * KNOTS);
  update_air_drone(d);
  // The first step of the change is a tenth of the limit (4320 x 0.6 / 10 a second).
  EXPECT_EQ(d->speed, 100 * KNOTS + multiply_fixed(259, TENTH_SECOND));
  // The speeds at which the change began and is to end are kept on the drone, so they outlast the
  // step that set them.
  EXPECT_EQ(d->speed_change_base, 100 * KNOTS);
  EXPECT_EQ(d->speed_change_goal, 150 * KNOTS);
  const int32_t speed = d->speed;
  update_air_drone(d);
  EXPECT_EQ(d->speed - speed, multiply_fixed(2592, TENTH_SECOND));
  EXPECT_EQ(d->pitch, 0u) << "the acceleration pitch is shown, not steered by";

  // The pitch is 20 degrees times the change over the full rate, with the sign turned round. In
  // the arcade model the full rate is 17280, so a change of 4320 is a quarter of it and shows 5
  // degrees down.
  struct Case {
    int32_t model;
    int32_t change;
    int32_t pitch;
  };
  const Case cases[] = {
      {FLIGHT_MODEL_REALISTIC, 4320, -238609294},   // full rate: 20 degrees down
      {FLIGHT_MODEL_REALISTIC, -2160, 119304647},   // braking at half: 10 up
      {FLIGHT_MODEL_ARCADE, 4320, -59652323},       // the arcade's rate is four times
      {FLIGHT_MODEL_REALISTIC, 0, 0},
  };
  for (const Case& c : cases) {
    model_id = c.model;
    calculate_helicopter_pitch(d, c.change);
    EXPECT_EQ(angle_of(d->pitch), c.pitch) << c.change;
  }
}

// Both aircraft start 200 ft above the plain and 1200 ft below the crest, with a waypoint at that
// same low height beyond it, so any climb comes from following the terrain and not from the route.
TEST_F(Steering, TerrainFollowingClimbsOverARidgeWithoutTouchingIt) {
  // Ground at 100 ft with a 1500 ft ridge across the route.
  set_ground([](int i, int) { return i >= 130 && i <= 131 ? 1500 : 100; });
  struct Case {
    int32_t object;
    int32_t speed;
  };
  for (const Case c : {Case{FIGHTER, 151200}, Case{HELICOPTER, 64800}}) {
    SCOPED_TRACE(c.object);
    destroy_all_tasks();
    task = create_task();
    Drone* d = make_drone(c.object, 126 * CELL, 0x08000000, 300 * FEET, c.speed, ANGLE_QUARTER);
    add_waypoint(d, 140 * CELL, 0x08000000, 300 * FEET, c.speed);
    int32_t highest_over_ridge = 0;
    // The run ends at cell 136, short of the waypoint at 140, so arrival plays no part. The
    // helicopter needs about 1620 steps for the ten cells at 64800 a second; the limit of 3000
    // only stops a drone that makes no headway.
    for (int i = 0; i < 3000 && d->viewpoint.x < 136 * CELL; ++i) {
      update_air_drone(d);
      ASSERT_FALSE(d->killed);
      // Clearance is tested at each step against the ground right below, since a drone could clear
      // the crest and still have clipped the slope leading up to it.
      const int32_t ground = get_terrain_elevation(d->viewpoint.x, d->viewpoint.y);
      ASSERT_GT(d->viewpoint.z, ground) << "at x " << d->viewpoint.x;
      if (d->viewpoint.x >= 130 * CELL && d->viewpoint.x <= 131 * CELL)
        highest_over_ridge = std::max(highest_over_ridge, d->viewpoint.z);
    }
    EXPECT_GE(d->viewpoint.x, 136 * CELL);
    EXPECT_GT(highest_over_ridge, 1500 * FEET);
  }
}

TEST_F(Steering, LowOverTheSeaAnAircraftClimbsOverAGroundObjectAhead) {
  add_mast(0x08000000, 0x08000000 + 40000);
  // The second pass is the control: 100000 units to the side, the same flight has nothing ahead
  // and must keep its height exactly, so the climb can only be due to the mast.
  for (const bool mast_ahead : {true, false}) {
    destroy_all_tasks();
    task = create_task();
    const int32_t x = mast_ahead ? 0x08000000 : 0x08000000 + 100000;
    Drone* d = make_drone(HELICOPTER, x, 0x08000000, 2000, 36 * KNOTS);
    add_waypoint(d, x, 0x08000000 + 20 * CELL, 2000, 36 * KNOTS);
    // Twenty steps at 36 knots cover about 31100 units, while the near face of the mast is 40000 -
    // 4096 = 35904 away. The climb must therefore show before the mast is reached.
    fly(d, 20);
    SCOPED_TRACE(mast_ahead);
    if (mast_ahead) {
      EXPECT_GT(d->viewpoint.z, 7000) << "flew on level into the mast";
    } else {
      EXPECT_EQ(d->viewpoint.z, 2000);
    }
  }
}

TEST_F(Steering, AnAircraftTurnsBackToAWaypointItOvershotAndTakesTheNext) {
  // At 151200 units a second and 50 degrees a second the turning circle has a radius of about
  // 173000. The waypoint is 200000 to the right and 40000 ahead, which is inside that circle, so
  // turning steadily towards it would circle it endlessly.
  Drone* d = make_drone(FIGHTER, 0x08000000, 0x08000000, 2000 * FEET, 151200);
  // Close abeam: the fighter cannot turn inside it at once.
  Waypoint* abeam = add_waypoint(d, 0x08000000 + 200000, 0x08000000 + 40000, 2000 * FEET, 151200);
  Waypoint* same = add_waypoint(d, abeam->x, abeam->y, abeam->z, 151200);  // a second at one point
  Waypoint* last = add_waypoint(d, 0x08000000, 0x08000000 + 20 * CELL, 2000 * FEET, 151200);
  // On arrival the delay is added to the clock and stored as the drone's start_time, which is how
  // the test sees that arrival was handled and not just that the waypoint changed.
  abeam->delay = 50;
  int steps = 0;
  while (d->current_waypoint == abeam && steps < 2000) {
    update_air_drone(d);
    ++steps;
  }
  ASSERT_LT(steps, 2000) << "circled the waypoint for good";
  EXPECT_GT(steps, 3) << "arrived before reaching it";
  EXPECT_EQ(d->start_time, game_clock_time + 50);
  fly(d, 5);
  EXPECT_EQ(d->current_waypoint, last) << "the waypoint at the same point is passed at once";
  EXPECT_NE(same, nullptr);
  EXPECT_FALSE(d->killed);
}

TEST_F(Steering, AStepOfNoTimeMovesNothingAndAHighLastWaypointLoopsToCapStart) {
  Drone* d = make_drone(TRANSPORT, 0x08000000, 0x08000000, 2000 * FEET, 100000);
  add_waypoint(d, 0x08000000, 0x08000000 + 8 * CELL, 2000 * FEET, 100000);
  Waypoint* cap = add_waypoint(d, 0x08000000, 0x08000000 + 10 * CELL, 2000 * FEET, 100000);
  cap->type = WAYPOINT_CAP_START;
  Waypoint* last = add_waypoint(d, 0x08000000, 0x08000000 + 12 * CELL, 2000 * FEET, 100000);
  // Speed and position both scale with delta_time, so a step of zero length must leave them
  // exactly as they were.
  delta_time = 0;
  const Viewpoint before = d->viewpoint;
  update_air_drone(d);
  EXPECT_EQ(d->viewpoint.x, before.x);
  EXPECT_EQ(d->viewpoint.y, before.y);
  EXPECT_EQ(d->speed, 100000);
  delta_time = TENTH_SECOND;
  d->current_waypoint = last;
  // Put 1000 units short of the last waypoint, the drone passes it in this one step, since 100000
  // a second is 10000 a step. The route then resumes at the waypoint typed as the CAP start, not
  // at the first.
  set_mobile_object(&d->instance, last->x, last->y - 1000, last->z);
  update_air_drone(d);
  EXPECT_EQ(d->current_waypoint, cap);
}

TEST_F(Steering, AHelicopterSetsDownOnItsLandingSiteReportsLandedAndClimbsStraightOutAgain) {
  Drone* h = make_drone(HELICOPTER, 0x08000000, 0x08000000, 200 * FEET, 40 * KNOTS);
  set_drone_cargo_type(h, 2);
  Task* ground = create_task();
  Drone* soldier = create_drone(ground);
  set_drone_object_number(soldier, SOLDIER);
  set_drone_onboard(soldier, 2);
  set_drone_notify(soldier, NOTIFY_LANDED);
  soldier->human_data->flags |= HUMAN_WANTS_TO_BOARD;
  set_drone_position(soldier, 0x08000000 + 20000, 0x08000000 + 200000, 0);  // by the site
  // Called once both drones exist and the soldier's notify setting is made, so that the landing
  // has a listener to tell.
  setup_drone_notify_lists();
  Waypoint* site = add_waypoint(h, 0x08000000, 0x08000000 + 200000, 0, 40 * KNOTS);
  int steps = 0;
  // A speed of exactly zero is the sign of having set down. The helicopter starts at 40 knots, so
  // the loop cannot end before the first step.
  while (h->speed != 0 && steps < 5000) {
    update_air_drone(h);
    ++steps;
  }
  ASSERT_LT(steps, 5000) << "never set down";
  EXPECT_EQ(h->viewpoint.z, 0);
  EXPECT_EQ(h->pitch, 0u);
  EXPECT_EQ(h->roll, 0u);
  EXPECT_LE(std::abs(h->viewpoint.y - site->y), 25920);
  // Told that it landed, the soldier sets off for its door.
  EXPECT_EQ(soldier->human_data->action_state, ACTION_GO_TO_BOARD) << "no Landed report";
  EXPECT_EQ(soldier->human_data->related_drone, h);
  const Viewpoint landed = h->viewpoint;
  fly(h, 10);
  EXPECT_EQ(h->viewpoint.z, landed.z) << "landed for good";

  // A new leg out of the site: straight up at 15 ft a second, at most, to
  // the next waypoint's height before it flies on.
  add_waypoint(h, landed.x, landed.y + 200000, 300 * FEET, 40 * KNOTS);
  // add_waypoint() leaves an existing current waypoint alone, so the new leg has to be selected by
  // hand.
  h->current_waypoint = site->next;
  int32_t previous_z = h->viewpoint.z;
  // Fifty steps of 384 units make 19200, or 75 ft, well short of the 300 ft wanted. The helicopter
  // is therefore still in its vertical climb at the end, and x and y must not have moved at all.
  for (int i = 0; i < 50; ++i) {
    update_air_drone(h);
    const int32_t rise = h->viewpoint.z - previous_z;
    EXPECT_GE(rise, 0);
    EXPECT_LE(rise, multiply_fixed(3840, TENTH_SECOND));
    previous_z = h->viewpoint.z;
  }
  EXPECT_EQ(h->viewpoint.z, 50 * multiply_fixed(3840, TENTH_SECOND));
  EXPECT_EQ(h->viewpoint.x, landed.x);
  EXPECT_EQ(h->viewpoint.y, landed.y);
}

// The tanker's 2386093 is a fifth of a degree a second. The expected speed sums ten separately
// rounded steps, because each step rounds its own tenth of the 7 units a second.
TEST_F(Steering, AShipTurnsToItsWaypointWithinItsLimitsAndKeepsItsSpeedBounds) {
  struct Case {
    int32_t object;
    int32_t turn;  // per second: the lower of the turn rate and the bank
    int32_t speed, waypoint_speed, speed_after;
  };
  const Case cases[] = {
      {FRIGATE, 2 * DEGREE, 15120, 20000, 15120},  // held at 35 kt
      {FRIGATE, 2 * DEGREE, 10000, 15120, 10000 + 10 * multiply_fixed(7, TENTH_SECOND)},
      {TANKER, 2386093, 3000, 4320, 3000},         // no acceleration at all
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.object);
    destroy_all_tasks();
    task = create_task();
    // Sailing north, the waypoint due south-east.
    Drone* s = make_drone(c.object, 0x08000000, 0x08000000, 0, c.speed);
    add_waypoint(s, 0x08000000 + 8 * CELL, 0x08000000 - 8 * CELL, 0, c.waypoint_speed);
    for (int i = 0; i < 10; ++i) {
      const BinaryAngle heading = s->heading;
      update_water_drone(s);
      EXPECT_LE(std::abs(angle_of(s->heading - heading)), multiply_fixed(c.turn, TENTH_SECOND) + 1);
      EXPECT_LE(std::abs(angle_of(s->roll)), c.turn);
      EXPECT_EQ(s->pitch, 0u);
      EXPECT_EQ(s->viewpoint.z, 0);
    }
    EXPECT_EQ(s->speed, c.speed_after);
    // The waypoint is about 135 degrees off the bow. At a fifth of a degree a second the tanker
    // needs some 675 seconds, or 6750 steps, to come round.
    fly(s, 8000);
    const Waypoint* w = s->current_waypoint;
    const BinaryAngle bearing = iarctan360f(w->x - s->viewpoint.x, w->y - s->viewpoint.y);
    EXPECT_NEAR(angle_of(s->heading - bearing), 0, DEGREE) << "never came round to the waypoint";
  }
}

TEST_F(Steering, ARouteOfShipsLoopsOnlyWhenItsFirstWaypointHasASpeed) {
  for (const int32_t first_speed : {0, 8000}) {
    destroy_all_tasks();
    task = create_task();
    Drone* s = make_drone(FRIGATE, 0x08000000, 0x08000000, 0, 8000);
    Waypoint* first = add_waypoint(s, 0x08000000, 0x08000000 + 1000, 0, first_speed);
    Waypoint* last = add_waypoint(s, 0x08000000, 0x08000000 + 1500, 0, 8000);
    // A step covers 800 units, so two steps carry the ship past both waypoints, at 1000 and 1500.
    // Only then does the first waypoint's speed decide: zero leaves the last one current, any
    // other value used here sends the ship back to the first.
    fly(s, 2);
    EXPECT_EQ(s->current_waypoint, first_speed ? first : last) << first_speed;
  }
}

TEST_F(Steering, AWingmanHoldsItsStationOffTheLeaderAndMatchesThePlayersPace) {
  Drone* leader = make_drone(HELICOPTER, 0x08000000, 0x08000000, 500 * FEET, 0);
  Drone* wingman = make_drone(HELICOPTER, 0x08000000, 0x08000000 - 50000, 500 * FEET, 0);
  wingman->number = 2;
  wingman->flags |= DRONE_FOLLOW_PLAYER;
  add_waypoint(wingman, 0, 0, 0, 0);
  Vector3 station{};
  ASSERT_EQ(get_drone_fly_to_point(wingman, station), 1);
  EXPECT_NEAR(station.x, leader->viewpoint.x + 100 * FEET, 2);
  EXPECT_NEAR(station.y, leader->viewpoint.y - 100 * FEET, 2);
  EXPECT_NEAR(station.z, leader->viewpoint.z + 50 * FEET, 2);
  user_drone = leader;
  model_airspeed = 60;
  // The speed is a tenth of the gap to the leader plus the player's airspeed: 5000 + 25920 =
  // 30920. The gap is the 50000 to the leader itself; the station is nearer. At 400 knots the sum
  // would be 177800, so the helicopter's limit of 86400 applies.
  EXPECT_EQ(get_drone_required_speed(wingman, station, 0, 0), 50000 / 10 + 60 * KNOTS);
  model_airspeed = 400;
  EXPECT_EQ(get_drone_required_speed(wingman, station, 0, 0), 86400);
  // SetUp() does not reset the airspeed, so it is put back here for the tests that follow.
  model_airspeed = 0;
}

TEST_F(Steering, ARetreatPointLiesBeyondTheDroneAwayFromItsPoint) {
  Drone* d = make_drone(FIGHTER, 0x08000000, 0x08000000, 2000 * FEET, 151200);
  for (uint32_t seed : {1u, 99u, 123456u}) {
    war_model_random_number = seed;
    // The point is both input and output: it goes in as the place to flee from and comes back as
    // the place to fly to. Each seed starts from a fresh copy, or the second call would flee from
    // the first answer.
    Vector3 p{0x08000000 + 100000, 0x08000000 - 60000, 3000 * FEET};
    set_drone_retreat_point(d, p);
    // The point was 100000 east of the drone, so the answer lies between half and the whole of
    // that distance to the west.
    EXPECT_LE(p.x, 0x08000000 - 50000);
    EXPECT_GE(p.x, 0x08000000 - 100000);
    EXPECT_GT(p.y, 0x08000000);
    EXPECT_LE(p.z, d->viewpoint.z - 128 * FEET);
  }
  // Low down: up by less than 500 ft.
  set_mobile_object(&d->instance, 0x08000000, 0x08000000, 100 * FEET);
  Vector3 p{0x08000000, 0x08000000, 0};
  set_drone_retreat_point(d, p);
  EXPECT_EQ(p.x, 0x08000000);
  EXPECT_GE(p.z, 100 * FEET);
  EXPECT_LT(p.z, 600 * FEET);
}

TEST_F(Steering, ADroneAboutToLeaveTheTheatreIsKilled) {
  // Heading east at 237600 a second, one step is 23760 units and the edge is only 2000 away. The
  // second update must leave a killed drone where it is.
  Drone* d = make_drone(FIGHTER, 0x0FFFFFFF - 2000, 0x08000000, 2000 * FEET, 237600, ANGLE_QUARTER);
  add_waypoint(d, 0x0FFFFFFF + 0 - 1000, 0x08000000, 2000 * FEET, 237600);
  update_air_drone(d);
  EXPECT_TRUE(d->killed);
  const Viewpoint at = d->viewpoint;
  update_air_drone(d);
  EXPECT_EQ(d->viewpoint.x, at.x);
}

TEST_F(Steering, ATypeWithoutAHandlingRowIsFatal) {
  Drone* ship = make_drone(FRIGATE, 0x08000000, 0x08000000, 0, 1000);
  add_waypoint(ship, 0, 0, 0, 0);
  // EXPECT_EXIT runs its statement in a child process, so the exit does not end the test and the
  // drone here is unchanged. The backslashes make the brackets of the message literal in the
  // pattern.
  EXPECT_EXIT(update_air_drone(ship), ::testing::ExitedWithCode(255), "flying tanks.*Plain box\\(320\\)");
  Drone* helicopter = make_drone(HELICOPTER, 0x08000000, 0x08000000, 1000, 1000);
  add_waypoint(helicopter, 0, 0, 0, 0);
  EXPECT_EXIT(update_water_drone(helicopter), ::testing::ExitedWithCode(255), "drowning tanks.*\\(64\\)");
}

}  // namespace
}  // namespace vrel
