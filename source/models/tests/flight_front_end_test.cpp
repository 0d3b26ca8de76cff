// The front end shared by the flight models: grading of touch-downs, gear,
// doors, collisions, awards, the carrier deck and the dispatch on model_id.
#include <cmath>
#include <cstring>

#include "library/3dvisual/craters.h"
#include "library/3dvisual/ground_objects.h"
#include "library/3dvisual/mobile_objects.h"
#include "source/drone/carriers.h"
#include "source/models/flight_units.h"
#include "source/models/tests/models_fixture.h"

namespace vrel::models_test {
namespace {

using FrontEnd = HelicopterFixture;

struct LandingCase {
  const char* name;
  int32_t gear_up;
  double forward, lateral, vertical, pitch, roll;
  int32_t grade;
  int32_t die;
};

// Scores worked from the two score formulas; none lies within 0.01 of a
// grade boundary.
TEST_F(FrontEnd, TouchDownsAreGradedByTheirScore) {
  const LandingCase cases[] = {
      {"level 2 m/s, S 0.2", 0, 0, 0, 2, 0, 0, 1, 0},
      {"level 5 m/s, S 0.5", 0, 0, 0, 5, 0, 0, 2, 0},
      {"level 7 m/s, S 0.7", 0, 0, 0, 7, 0, 0, 3, 0},
      {"level 8.5 m/s, S 0.85", 0, 0, 0, 8.5, 0, 0, 4, 0},
      {"level 10 m/s, S 1.0", 0, 0, 0, 10, 0, 0, 5, 3},
      {"gear up 2 m/s, S 0.4", 1, 0, 0, 2, 0, 0, 2, 0},
      {"15 m/s forward adds nothing", 0, 15, 0, 2, 0, 0, 1, 0},
      {"40 m/s forward adds 0.3", 0, 40, 0, 2, 0, 0, 2, 0},
      {"roll 0.3 adds 0.4288", 0, 0, 0, 0, 0, 0.3, 2, 0},
      {"nose down 0.3 adds 0.1130", 0, 0, 0, 0, -0.3, 0, 1, 0},
      {"nose down 0.5 adds 1.3130", 0, 0, 0, 0, -0.5, 0, 5, 3},
      {"gear up pitch 0.3 adds 0.1696", 1, 0, 0, 0, 0.3, 0, 1, 0},
      {"gear up sideways 2 m/s, S 0.6 + 0.2", 1, 0, 2, 1, 0, 0, 3, 0},
  };
  for (const LandingCase& c : cases) {
    SCOPED_TRACE(c.name);
    reset_flight_state();
    landing_gear_up = c.gear_up;
    vrel_landed = 0;
    landing_evaluation(c.forward, c.lateral, c.vertical, c.pitch, c.roll);
    ASSERT_EQ(landing_grades().size(), 1u);
    EXPECT_EQ(landing_grades()[0], c.grade);
    EXPECT_EQ(die_flag, c.die);
    EXPECT_EQ(vrel_landed, 1);
  }
}

TEST_F(FrontEnd, LandingRecordsTheReArmTimeAndTellsPassengersWhenTheDoorsAreOpen) {
  game_clock_time = 600;
  cargo_doors_state = CARGO_DOORS_OPEN;
  game_mode = 1;  // grades 1 to 4 re-arm in combat
  landing_gear_up = 0;
  landing_evaluation(0, 0, 1, 0, 0);
  EXPECT_EQ(landed_for_20sec, 4600);
  EXPECT_EQ(first_reload_since_landing, 1);
  EXPECT_EQ(notify_events(), std::vector<int32_t>{NOTIFY_LANDED_DOORS_OPEN});
  EXPECT_EQ(traced("reinitialise_vrel_weapons"), 1);
  EXPECT_EQ(traced("construct_vrel_drone"), 1);
}

TEST_F(FrontEnd, WaterDitchesUnlessOnACarrierAndNothingIsGradedAfterADieFlag) {
  set_surface(SURFACE_LAKE);
  landing_evaluation(0, 0, 1, 0, 0);
  EXPECT_EQ(landing_grades(), std::vector<int32_t>{LANDING_DITCHED});
  EXPECT_EQ(die_flag, 12);

  // Invulnerable: the grade stays, the die flag ignores the reason.
  reset_flight_state();
  set_surface(SURFACE_OCEAN);
  invulnerable = 1;
  landing_evaluation(0, 0, 30, 0, 0);
  EXPECT_EQ(landing_grades(), std::vector<int32_t>{LANDING_DITCHED});
  EXPECT_EQ(die_flag, 0);

  // On a carrier deck the sea below does not count.
  reset_flight_state();
  user_drone = &drone;
  drone.flags |= DRONE_ON_CARRIER;
  set_surface(SURFACE_OCEAN);
  landing_evaluation(0, 0, 1, 0, 0);
  EXPECT_EQ(landing_grades(), std::vector<int32_t>{LANDING_GOOD});

  reset_flight_state();
  die_flag = 4;
  vrel_landed = 0;
  landing_evaluation(0, 0, 1, 0, 0);
  EXPECT_TRUE(landing_grades().empty());
  EXPECT_EQ(vrel_landed, 0);
}

TEST_F(FrontEnd, GearMovesOnlyInTheAirAfterTheDebounceAndWithoutTheFault) {
  initialise_flight_model();  // 100000 units up: in the air, gear up
  ASSERT_EQ(landing_gear_up, 1);
  EXPECT_EQ(sub[5].object_number, 614);
  EXPECT_EQ(sub[8].object_number, 620);

  operate_landing_gear(KEY_U);
  EXPECT_EQ(landing_gear_up, 0);
  EXPECT_EQ(sub[5].object_number, 623);
  EXPECT_EQ(sub[8].object_number, 624);
  EXPECT_EQ(vrel_pod_object_numbers[0], 623);
  EXPECT_EQ(vrel_pod_object_numbers[2], 624);
  ASSERT_TRUE(has_message("Gear Down"));
  EXPECT_EQ(find_message("Gear Down")->priority, 2);
  EXPECT_EQ(find_message("Gear Down")->time_left, 1000);

  operate_landing_gear(KEY_U);  // within the ten steps: ignored
  EXPECT_EQ(landing_gear_up, 0);
  run_steps(10, 0.02);
  operate_landing_gear(KEY_U);
  EXPECT_EQ(landing_gear_up, 1);
  EXPECT_TRUE(has_message("Gear Up"));

  run_steps(10, 0.02);
  vrel_faults |= FAULT_LANDING_GEAR;
  operate_landing_gear(KEY_U);
  EXPECT_EQ(landing_gear_up, 1);
  EXPECT_EQ(landing_gear_key_pressed, 10);

  // Landed: the debounce starts but the gear stays.
  vrel_faults = 0;
  landing_gear_key_pressed = 0;
  vrel_landed = 1;
  operate_landing_gear(KEY_U);
  EXPECT_EQ(landing_gear_up, 1);
  EXPECT_EQ(landing_gear_key_pressed, 10);

  // The pilot's seat defers to the partner; the gunner's seat ignores it;
  // the value 1 moves the gear without a message.
  vrel_landed = 0;
  landing_gear_key_pressed = 0;
  control_mode = 0;
  game_mode = GAME_MODE_PILOT_GUNNER;
  two_player_key_count = TWO_PLAYER_KEYS_PER_FRAME;  // the link carries no more keys
  operate_landing_gear(KEY_U);
  EXPECT_EQ(landing_gear_key_pressed, 0);
  control_mode = 1;
  operate_landing_gear(KEY_U);
  EXPECT_EQ(landing_gear_key_pressed, 0);
  control_mode = 2;
  const int messages = messages_in_use();
  operate_landing_gear(1);
  EXPECT_EQ(landing_gear_up, 0);
  EXPECT_EQ(messages_in_use(), messages);
}

TEST_F(FrontEnd, DoorsOpenIn1_6SecondsAndCloseIn2_4AndTurnTheirFourPanels) {
  switch_sound_on();
  initialise_flight_model();
  run_steps(1, 0.05);  // the first closed update tells the passengers once
  EXPECT_EQ(notify_events(), std::vector<int32_t>{NOTIFY_DOORS_CLOSED});
  EXPECT_FALSE(has_message("Doors Closed"));

  toggle_cargo_doors_state(KEY_D);
  EXPECT_EQ(cargo_doors_state, CARGO_DOORS_OPENING);
  EXPECT_EQ(sound_effects.last_cockpit_effect, EFFECT_CARGO_DOORS_OPEN);
  EXPECT_EQ(sample_on(sound_effects.cockpit_channel), EFFECT_CARGO_DOORS_OPEN);
  run_steps(31, 0.05);
  toggle_cargo_doors_state(KEY_D);  // moving: nothing
  EXPECT_EQ(cargo_doors_state, CARGO_DOORS_OPENING);
  run_steps(1, 0.05);  // 32 x 33554432 = a quarter turn at 1.6 s
  EXPECT_EQ(cargo_doors_angle, 0x40000000u);
  run_steps(1, 0.05);
  EXPECT_EQ(cargo_doors_state, CARGO_DOORS_OPEN);
  run_steps(1, 0.05);
  EXPECT_TRUE(has_message("Doors Open"));

  Matrix3 expected;
  get_roll_only_transformation_matrix(0x40000000u, expected);
  EXPECT_EQ(sub_vp[4].matrix, expected);
  get_roll_only_transformation_matrix(0xC0000000u, expected);
  EXPECT_EQ(sub_vp[2].matrix, expected);
  get_roll_only_transformation_matrix(0xA0000000u, expected);  // -1.5 x 90 degrees
  EXPECT_EQ(sub_vp[3].matrix, expected);
  get_roll_only_transformation_matrix(0x60000000u, expected);
  EXPECT_EQ(sub_vp[1].matrix, expected);

  play_out();  // a door sound is over before the doors have moved
  toggle_cargo_doors_state(KEY_D);
  EXPECT_EQ(sound_effects.last_cockpit_effect, EFFECT_CARGO_DOORS_CLOSE);
  EXPECT_EQ(sample_on(sound_effects.cockpit_channel), EFFECT_CARGO_DOORS_CLOSE);
  clear_trace();
  run_steps(48, 0.05);  // 48 x 22369621 leaves 16 at 2.4 s
  EXPECT_EQ(cargo_doors_angle, 16u);
  EXPECT_EQ(cargo_doors_state, CARGO_DOORS_CLOSING);
  run_steps(2, 0.05);
  EXPECT_EQ(cargo_doors_state, CARGO_DOORS_CLOSED);
  EXPECT_EQ(cargo_doors_angle, 0u);
  run_steps(1, 0.05);
  EXPECT_EQ(notify_events(), std::vector<int32_t>{NOTIFY_DOORS_CLOSED});
  EXPECT_TRUE(has_message("Doors Closed"));
}

TEST_F(FrontEnd, OpenDoorsTellPassengersOfLandingsAndSteepRolls) {
  initialise_flight_model();
  cargo_doors_state = CARGO_DOORS_OPEN;
  arcade.roll = 1.0;  // relaxes to 0.925 this step: still past 45 degrees
  run_steps(1, 0.05);
  EXPECT_EQ(notify_events().back(), NOTIFY_ROLLED_STEEPLY);

  clear_trace();
  vrel_landed = 1;
  update_cargo_doors();
  update_cargo_doors();
  EXPECT_EQ(notify_events(),
            (std::vector<int32_t>{NOTIFY_LANDED_DOORS_OPEN, NOTIFY_LANDED_DOORS_OPEN}));
}

// Nothing stands in the helicopter's way over the empty theatre, by the
// point tests of a short move or the line tests of a long one.
TEST_F(FrontEnd, ClearAirAndGroundEndNothing) {
  connection_mode = CONNECTION_NETWORK;
  for (int32_t moved : {7679, 7680}) {
    SCOPED_TRACE(moved);
    prev_position = {drone.viewpoint.x, drone.viewpoint.y - moved, drone.viewpoint.z - 1472};
    vrel_collision_test();
    EXPECT_EQ(die_flag, 0);
    EXPECT_EQ(collision_object, 0);
    EXPECT_EQ(collided_drone, nullptr);
    EXPECT_EQ(traced("network_send_player_crashed"), 0);
  }
}

// The helicopter low over level ground, 500 units of test point above it, a
// small object library of its own, and clean mobile, ground-object and
// crater registries. Its moves run north along x = X.
class Collisions : public HelicopterFixture {
 protected:
  static constexpr int32_t X = 3907 * 256, Y = 3907 * 256;  // on the ground objects' 256 steps
  static constexpr int32_t POINT_Z = 500;
  static constexpr int32_t BEHIND = 5120;  // on the path, beyond every radius here
  static constexpr int32_t DRONE_OBJECT = 500, HULL_OBJECT = 501, BUNKER_OBJECT = 300;
  static constexpr int32_t LIBRARY_SIZE = 600;

  void SetUp() override {
    HelicopterFixture::SetUp();
    saved_ = {num_3d_objects, object_3d_headers, tallest_object};
    headers_.assign(LIBRARY_SIZE, Object3dHeader{});
    table_.assign(LIBRARY_SIZE, nullptr);
    object_3d_headers = table_.data();
    num_3d_objects = LIBRARY_SIZE;
    tallest_object = 0;
    add_object(DRONE_OBJECT, 2000, 1000, 1000);
    add_object(HULL_OBJECT, 2000, 1000, 8000);  // a long hull: its box outreaches its radius
    add_object(BUNKER_OBJECT, 2000, 1000, 1000);
    add_object(SMALL_CRATER_OBJECT, 2000, 1000, 1000);
    add_object(MEDIUM_CRATER_OBJECT, 2000, 1000, 1000);
    initialise_craters();
    extra_lists_.assign(GROUND_OBJECT_SECTORS, nullptr);
    set_extra_ground_objects(extra_lists_.data());
    place(X, Y, POINT_Z + 1472);
    connection_mode = CONNECTION_NETWORK;
  }

  void TearDown() override {
    initialise_mobile_object_map();
    initialise_craters();
    num_3d_objects = saved_.count;
    object_3d_headers = saved_.headers;
    tallest_object = saved_.tallest;
    HelicopterFixture::TearDown();
  }

  // Collidable, with a box of half-width w across and half-length l along y.
  void add_object(int32_t number, int32_t radius, int32_t height, int32_t l) {
    Object3dHeader& header = headers_[number];
    header.collision_radius = radius;
    header.height = height;
    header.min_x = header.min_z = -1000;
    header.max_x = header.max_z = 1000;
    header.min_y = -l;
    header.max_y = l;
    header.flags = OBJECT_COLLIDABLE;
    header.destroyed_form = -1;
    table_[number] = &header;
    tallest_object = std::max(tallest_object, height);
  }

  // A drone's instance standing dx, dy from the test point.
  void place_drone_object(int32_t number, int32_t dx, int32_t dy) {
    target_vp_ = {X + dx, Y + dy, POINT_Z, {{{FIXED_ONE, 0, 0}, {0, FIXED_ONE, 0}, {0, 0, FIXED_ONE}}}};
    target_ = Object3dInstance{};
    target_.object_number = number;
    target_.world = &target_vp_;
    target_.owner_kind = INSTANCE_OWNER_DRONE;
    target_.owner = &target_drone_;
    place_mobile_object(&target_);
  }

  // A ground object record in the extra list of sector (0, 0), dy from the
  // helicopter.
  void place_ground_object(int32_t dy) {
    const GroundObjectRecord record{BUNKER_OBJECT, X / 256, static_cast<uint16_t>((Y + dy) / 256), 0, 0, 0};
    ground_list_.assign(1 + sizeof record / 2, 0);
    ground_list_[0] = 1;
    std::memcpy(get_ground_object_records(ground_list_.data()), &record, sizeof record);
    extra_lists_[0] = ground_list_.data();
  }

  void clear_ground_objects() { extra_lists_[0] = nullptr; }

  // The collision test after a move of `moved` units north.
  void collide_after(int32_t moved) {
    prev_position = {X, Y - moved, POINT_Z};
    vrel_collision_test();
  }

  Object3dInstance target_{};
  Viewpoint target_vp_{};
  Drone target_drone_{};

 private:
  struct {
    int32_t count;
    Object3dHeader** headers;
    int32_t tallest;
  } saved_{};
  std::vector<Object3dHeader> headers_;
  std::vector<Object3dHeader*> table_;
  std::vector<int16_t> ground_list_;
  std::vector<int16_t*> extra_lists_;
};

// Below 7680 units of move only the test point counts; from 7680 on the whole
// segment does. A mobile hit stands only where the point is inside the box.
TEST_F(Collisions, AMobileObjectHitInsideItsBoxEndsTheFlightAndKillsTheDrone) {
  struct Case {
    const char* name;
    int32_t object, dx, dy, moved;
    bool ends;
  } cases[] = {
      {"under the helicopter, slow", DRONE_OBJECT, 0, 0, 7679, true},
      {"under the helicopter, fast", DRONE_OBJECT, 0, 0, 7680, true},
      {"within the radius, beside the box", DRONE_OBJECT, 1500, 0, 7679, false},
      {"a long hull's middle left behind, slow", HULL_OBJECT, 0, -BEHIND, 7679, false},
      {"a long hull's middle left behind, fast", HULL_OBJECT, 0, -BEHIND, 7680, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    reset_flight_state();
    connection_mode = CONNECTION_NETWORK;
    initialise_mobile_object_map();
    place_drone_object(c.object, c.dx, c.dy);
    collide_after(c.moved);
    EXPECT_EQ(die_flag, c.ends ? 2 : 0);
    EXPECT_EQ(collision_object, c.ends ? c.object : 0);
    EXPECT_EQ(collided_drone, c.ends ? &target_drone_ : nullptr);
    EXPECT_EQ(traced("network_send_player_crashed"), c.ends ? 1 : 0);
    EXPECT_EQ((target_.flags & INSTANCE_DESTROYED) != 0, c.ends);
  }
}

TEST_F(Collisions, TheHelicoptersOwnInstanceIsNoObstacle) {
  instance.object_number = DRONE_OBJECT;
  place_mobile_object(&instance);
  for (int32_t moved : {7679, 7680}) {
    SCOPED_TRACE(moved);
    collide_after(moved);
    EXPECT_EQ(die_flag, 0);
    EXPECT_EQ(collision_object, 0);
  }
}

// Ground objects and long-life craters end the flight by the same two tests;
// a crater reports the small crater's number whatever its size.
TEST_F(Collisions, GroundObjectsAndCratersOnThePathEndTheFlight) {
  struct Case {
    const char* name;
    bool crater;
    int32_t dy, moved;
    bool ends;
  } cases[] = {
      {"ground object under the helicopter, slow", false, 0, 7679, true},
      {"ground object passed over, slow", false, -BEHIND, 7679, false},
      {"ground object passed over, fast", false, -BEHIND, 7680, true},
      {"crater under the helicopter, slow", true, 0, 7679, true},
      {"crater passed over, slow", true, -BEHIND, 7679, false},
      {"crater passed over, fast", true, -BEHIND, 7680, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    reset_flight_state();
    initialise_craters();
    clear_ground_objects();
    if (c.crater) {
      create_medium_crater({X, Y + c.dy, 0});
    } else {
      place_ground_object(c.dy);
    }
    collide_after(c.moved);
    EXPECT_EQ(die_flag, c.ends ? 2 : 0);
    EXPECT_EQ(collision_object, !c.ends ? 0 : c.crater ? 11 : BUNKER_OBJECT);
    EXPECT_EQ(collided_drone, nullptr);
  }
}

TEST_F(FrontEnd, OnACarrierThePlaceComposesWithTheDeck) {
  Viewpoint deck_vp{5000000, 6000000, 10000, {{{0, -2147483647, 0}, {2147483647, 0, 0}, {0, 0, 2147483647}}}};
  Object3dInstance deck{};
  deck.world = &deck_vp;
  model_rel_vp_instance = &deck;
  model_rel_vp = {0, 1000, 200, {{{2147483647, 0, 0}, {0, 2147483647, 0}, {0, 0, 2147483647}}}};
  drone.flags |= DRONE_ON_CARRIER;
  position_vrel_object(1, 2, 3);  // the given place is ignored
  EXPECT_EQ(drone.viewpoint.x, 5001000);
  EXPECT_EQ(drone.viewpoint.y, 6000000);
  EXPECT_EQ(drone.viewpoint.z, 10000 + 200 + 1472);
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(drone.viewpoint.matrix.m[i][j], deck_vp.matrix.m[i][j], 1);
  }
  drone.flags = 0;
  position_vrel_object(1, 2, 3);
  EXPECT_EQ(drone.viewpoint.x, 1);
  EXPECT_EQ(drone.viewpoint.z, 3);
}

TEST_F(FrontEnd, LeavingACarrierClearsTheDeckAndTellsThePassengers) {
  initialise_flight_model();
  drone.flags |= DRONE_ON_CARRIER;
  vrel_landed = 1;
  notify_vrel_has_taken_off();
  EXPECT_EQ(drone.flags & DRONE_ON_CARRIER, 0u);
  EXPECT_EQ(vrel_landed, 0);
  EXPECT_EQ(notify_events().back(), NOTIFY_TAKE_OFF);
  // A deck at rest gives the helicopter nothing.
  EXPECT_NEAR(arcade.forward_velocity, 0.0, 1e-6);
  EXPECT_NEAR(arcade.lateral_velocity, 0.0, 1e-6);

  // A moving deck gives it the ship's way, across its nose when the ship
  // steams east under a helicopter facing north.
  Drone ship{};
  ship.speed = 8640;
  ship.heading = 0x40000000u;
  aircraft_carriers.carriers[0].ship = &ship;
  aircraft_carriers.number_carriers = 1;
  drone.carrier = 0;
  drone.flags |= DRONE_ON_CARRIER;
  notify_vrel_has_taken_off();
  EXPECT_NEAR(arcade.forward_velocity, 0.0, 1e-6);
  EXPECT_NEAR(arcade.lateral_velocity, 8640.0, 1e-6);
  initialise_aircraft_carriers();
  drone.carrier = NO_CARRIER;
}

TEST_F(FrontEnd, PassengersAtTakeOffAddTheirMass) {
  Waypoint deploy{};
  deploy.type = WAYPOINT_SOLDIERS_DEPLOY;
  Waypoint patrol{};
  Drone soldiers{}, lone{}, elsewhere{}, truck{}, squad[2]{};
  soldiers.drone_class = lone.drone_class = elsewhere.drone_class = 9;
  soldiers.first_waypoint = lone.first_waypoint = truck.first_waypoint = &deploy;
  elsewhere.first_waypoint = &patrol;
  soldiers.members = &squad[0];  // a squad of three
  squad[0].next = &squad[1];
  drone.notify_list[0] = &soldiers;
  drone.notify_list[1] = &elsewhere;
  drone.notify_list[2] = &truck;
  drone.notify_list[3] = &lone;
  initialise_model_mass();
  initialise_flight_model();
  EXPECT_EQ(get_number_of_passengers(), 4);
  EXPECT_EQ(model_mass, 8500 + 4 * 120);
  number_of_passengers_has_decreased();
  EXPECT_EQ(model_mass, 8500 + 3 * 120);
}

TEST_F(FrontEnd, SinglePlayerAwardsAreCheckedAtMostEveryFiveSecondsCountingSkippedCalls) {
  waypoint.x = drone.viewpoint.x;  // landed on the route's end
  waypoint.y = drone.viewpoint.y;
  game_mode = 0;
  game_clock_time = 0;
  awards_for_landing();
  EXPECT_EQ(prompt_for_game_quit, 1);
  prompt_for_game_quit = 0;
  game_clock_time = 500;  // skipped; the next check moves to 1500
  awards_for_landing();
  game_clock_time = 1200;  // skipped again (literal reading): next 2200
  awards_for_landing();
  EXPECT_EQ(prompt_for_game_quit, 0);
  game_clock_time = 2200;
  awards_for_landing();
  EXPECT_EQ(prompt_for_game_quit, 1);

  prompt_for_game_quit = 0;
  game_clock_time = 10000;
  model_id = FLIGHT_MODEL_REALISTIC;  // never in the realistic model
  awards_for_landing();
  EXPECT_EQ(prompt_for_game_quit, 0);
}

TEST_F(FrontEnd, CaptureTheFlagWinsNearTheFlagAndOtherwiseOnlyReArms) {
  initialise_flight_model();
  game_mode = 5;
  vrel_faults = 0x01000000 | FAULT_LOW_FUEL;
  awards_for_landing();  // no fourth task: no flag, re-arm only
  EXPECT_EQ(traced("reinitialise_vrel_weapons"), 1);
  EXPECT_EQ(vrel_faults, 0x01000000u);
  EXPECT_EQ(game_loop_active, 1);

  Drone flag{};
  flag.instance.object_number = 995;
  Task* tasks[4]{};
  for (Task*& task : tasks) task = create_task();
  tasks[3]->first_drone = &flag;
  flag.viewpoint = {drone.viewpoint.x + 51201, drone.viewpoint.y, 0, {}};
  awards_for_landing();
  EXPECT_EQ(traced("reinitialise_vrel_weapons"), 2);
  EXPECT_EQ(traced("network_send_capture_the_flag_won"), 0);

  flag.viewpoint.x = drone.viewpoint.x + 30720;
  flag.viewpoint.y = drone.viewpoint.y + 40960;  // 51200 away
  awards_for_landing();
  EXPECT_EQ(traced("network_send_capture_the_flag_won"), 1);
  EXPECT_EQ(game_loop_active, 0);
  tasks[3]->first_drone = nullptr;  // not the pool's to free
  destroy_all_tasks();
}

TEST_F(FrontEnd, TheVectorModelAnswersNothingForVelocityPitchAndRoll) {
  model_id = FLIGHT_MODEL_VECTOR;
  initialise_flight_model();
  open_throttle(KEY_KEYPAD_PLUS);
  Vector3 result{7, 8, 9};
  get_model_world_velocity_vector(result);
  EXPECT_EQ(result, (Vector3{7, 8, 9}));
  EXPECT_EQ(get_model_pitch(), 0.0);
  EXPECT_EQ(get_model_roll(), 0.0);
  vrel_faults = 0xff123456;
  reset_model();  // only the fault bytes; the model goes on
  EXPECT_EQ(vrel_faults, 0xff000000u);
  EXPECT_EQ(vector_model.velocity, 21760.0);
}

TEST_F(FrontEnd, AnUnknownModelIdIsFatalWithTheOperationsOwnText) {
  model_id = 7;
  EXPECT_EXIT(initialise_flight_model(), ::testing::ExitedWithCode(255),
              "Invalid Model Id - for initialise");
  EXPECT_EXIT(register_flight_model_keys(), ::testing::ExitedWithCode(255),
              "Invalid Model Id - for register keys");
  EXPECT_EXIT(reset_model(), ::testing::ExitedWithCode(255), "Invalid Model Id - for reset");
  EXPECT_EXIT(update_flight_model(), ::testing::ExitedWithCode(255),
              "Invalid Model Id - for update");
  EXPECT_EXIT(reposition_model(0, 0, 0), ::testing::ExitedWithCode(255),
              "Invalid Model Id - for reposition");
  EXPECT_EXIT(set_model_variables(0, 0), ::testing::ExitedWithCode(255),
              "Invalid Model Id - for set model variables");
}

TEST_F(FrontEnd, AttitudeMatricesFollowTheirRowsAndAxes) {
  AttitudeMatrix m;
  get_mat(MODEL_HALF_PI, 0.0, 0.0, m);  // heading east
  EXPECT_NEAR(m.m[1][0], 1.0, 1e-12);
  EXPECT_NEAR(m.m[0][1], -1.0, 1e-12);
  EXPECT_NEAR(m.m[2][2], 1.0, 1e-12);

  // A north wind meets the east-facing helicopter from its left.
  double a = 1.0, b = 0.0, c = 0.0;
  mat_mul_vec_euler(m, a, b, c);
  EXPECT_NEAR(a, 0.0, 1e-12);
  EXPECT_NEAR(b, -1.0, 1e-12);
  EXPECT_NEAR(c, 0.0, 1e-12);
  // Flying forward (right 0, forward 1, up 0) is flying east.
  a = 0.0, b = 1.0, c = 0.0;
  mat_trans_mul_vec_euler(m, a, b, c);
  EXPECT_NEAR(a, 1.0, 1e-12);
  EXPECT_NEAR(b, 0.0, 1e-12);

  // Any attitude is orthonormal; m x transpose(m) is the identity.
  get_mat(0.3, -0.2, 0.5, m);
  AttitudeMatrix t;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) t.m[i][j] = m.m[j][i];
  AttitudeMatrix product;
  mat_mul(m, t, product);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(product.m[i][j], i == j ? 1.0 : 0.0, 1e-12);
  // Pitch 0.3 up: the forward row climbs by sin(0.3).
  get_mat(0.0, 0.3, 0.0, m);
  EXPECT_NEAR(m.m[1][2], std::sin(0.3), 1e-15);
}

TEST_F(FrontEnd, AutoPilotNeedsTheCheatsAndOverTorqueToggles) {
  toggle_auto_pilot(0x201E);
  EXPECT_EQ(auto_pilot_enabled, 0);
  model_cheats_enabled = 1;
  toggle_auto_pilot(0x201E);
  EXPECT_EQ(auto_pilot_enabled, 1);
  toggle_overtorque(0x1014);
  EXPECT_EQ(over_torque_flag, 1);
}

}  // namespace
}  // namespace vrel::models_test
