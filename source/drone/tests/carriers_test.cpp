// Carriers: deck spots handed out and taken back, aircraft leaving and
// coming back to a moving deck, the deck landing test, the player's start
// on the LHA's spot 7 and the player flying down onto a moving deck.
#include <gtest/gtest.h>

#include <cstdlib>

#include "library/maths/angles.h"
#include "source/drone/drone_movement.h"
#include "source/drone/drone_steering.h"
#include "source/drone/tests/movement_fixture.h"
#include "source/avionics/views.h"
#include "source/game_loop.h"
#include "source/menus/flight_record.h"
#include "source/models/arcade_model.h"
#include "source/models/flight_units.h"

namespace vrel {
namespace {

constexpr int32_t HELICOPTER = 64;
constexpr int32_t SEA_X = 40 * SECTOR, SEA_Y = 40 * SECTOR;

class Carriers : public Moving {
 protected:
  // A ship sailing north from the sea point, and its task.
  Drone* make_ship(int32_t object = LHA_OBJECT, int32_t knots = 0) {
    ships = ships ? ships : make_task(17);
    Drone* ship = make_drone(ships, object);
    add_waypoint(ship, SEA_X, SEA_Y, 0, knots * 432);
    add_waypoint(ship, SEA_X, SEA_Y + 20 * SECTOR, 0, knots * 432);
    return ship;
  }
  // A helicopter of the deck: its route starts and ends there.
  Drone* make_deck_helicopter(Task* task) {
    Drone* h = make_drone(task, HELICOPTER);
    add_waypoint(h, SEA_X, SEA_Y, 0, 0);
    add_waypoint(h, SEA_X + 40000, SEA_Y + 40000, 200 * 256, 80 * 432);
    add_waypoint(h, SEA_X, SEA_Y, 0, 40 * 432);
    return h;
  }
  void SetUp() override {
    Moving::SetUp();
    // Open sea about the ships.
    write_surface(SURFACE_OCEAN, 146, 30, 55, 30, 63);
    ships = nullptr;
  }
  void TearDown() override {
    model_3d = nullptr;
    model_vp = nullptr;
    model_rel_vp_instance = nullptr;
    Moving::TearDown();
  }
  static void step_drones(int32_t steps) {
    for (int32_t i = 0; i < steps; ++i, game_clock_time += 20) update_drones();
  }
  static void fly_as_player(Drone* player) {
    user_drone = player;
    model_3d = &player->instance;
    model_vp = &player->viewpoint;
  }
  Task* ships = nullptr;
};

TEST_F(Carriers, SpotsGoFromTheLastDownAndRunOut) {
  Drone* ship = make_ship(514);  // four spots
  ASSERT_EQ(get_surface_type(SEA_X, SEA_Y), SURFACE_OCEAN);
  ASSERT_EQ(aircraft_carriers.number_carriers, 1);
  EXPECT_EQ(aircraft_carriers.carriers[0].spot_count, 4);
  Task* task = make_task(TASK_GROUND_VEHICLE);
  Drone* h[5];
  for (Drone*& d : h) d = make_deck_helicopter(task);
  initialise_drones();
  for (int k = 0; k < 4; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(h[k]->carrier, 0);
    EXPECT_EQ(h[k]->carrier_slot, 3 - k);
    EXPECT_TRUE(h[k]->flags & DRONE_ON_CARRIER);
    EXPECT_EQ(ship->instance.sub_instances[3 - k], &h[k]->instance);
    EXPECT_EQ(aircraft_carriers.carriers[0].parked[3 - k], h[k]);
  }
  // The fifth starts as an ordinary drone from its waypoint.
  EXPECT_EQ(h[4]->carrier, NO_CARRIER);
  EXPECT_FALSE(h[4]->flags & DRONE_ON_CARRIER);
  EXPECT_EQ(aircraft_carriers.carriers[0].free_spots, 0);
}

TEST_F(Carriers, AFourthCarrierShipIsLeftOut) {
  Drone* s[4] = {make_ship(514), make_ship(489), make_ship(LHA_OBJECT), make_ship(514)};
  EXPECT_EQ(aircraft_carriers.number_carriers, MAX_CARRIERS);
  for (int k = 0; k < 3; ++k) EXPECT_EQ(s[k]->carrier, k);
  EXPECT_EQ(s[3]->carrier, NO_CARRIER);
  // A ship without a free slot is none.
  destroy_all_tasks();
  initialise_aircraft_carriers();
  ships = nullptr;
  make_ship(320);
  EXPECT_EQ(aircraft_carriers.number_carriers, 0);
}

TEST_F(Carriers, TheLandingPointTurnsTheSpotWithTheShip) {
  Drone* ship = make_ship();
  Drone* h = make_deck_helicopter(make_task(TASK_GROUND_VEHICLE));
  initialise_drones();
  const uint8_t spot = h->carrier_slot;
  ASSERT_NE(spot, NO_SLOT);
  const Viewpoint& rel = aircraft_carriers.carriers[0].spot_positions[spot];
  // Facing east: the spot's right lies south, its forward east.
  ship->heading = static_cast<BinaryAngle>(0x40000000);
  get_transformation_matrix(ship->heading, 0, 0, ship->viewpoint.matrix);
  Vector3 p{};
  ASSERT_EQ(get_carrier_aircraft_landing_point(h, p), 1);
  EXPECT_NEAR(p.x, ship->viewpoint.x + rel.y, 1);
  EXPECT_NEAR(p.y, ship->viewpoint.y - rel.x, 1);
  EXPECT_EQ(p.z, ship->viewpoint.z + rel.z);
  // And back: the offset of that point on the ship's axes is the spot.
  Viewpoint there{p.x, p.y, p.z, {}};
  Vector3 back{};
  get_relative_offset(ship->viewpoint, there, back);
  EXPECT_NEAR(back.x, rel.x, 1);
  EXPECT_NEAR(back.y, rel.y, 1);
  EXPECT_NEAR(back.z, rel.z, 1);
  // Without a carrier there is no point.
  Drone* loner = make_drone(make_task(TASK_GROUND_VEHICLE), HELICOPTER);
  EXPECT_EQ(get_carrier_aircraft_landing_point(loner, p), 0);
}

TEST_F(Carriers, AircraftLeaveAMovingDeckAndComeBackToIt) {
  Drone* ship = make_ship(LHA_OBJECT, 12);
  Drone* h = make_deck_helicopter(make_task(TASK_GROUND_VEHICLE));
  initialise_drones();
  ASSERT_TRUE(h->flags & DRONE_ON_CARRIER);
  // While parked it rides the deck with the ship.
  game_clock_time = 0;
  set_drone_starting_speed(ship);
  for (int i = 0; i < 30; ++i) {
    update_water_drone(ship);
    maintain_3d_object(&ship->instance);
  }
  Vector3 deck{};
  get_carrier_aircraft_landing_point(h, deck);
  EXPECT_EQ(h->viewpoint.x, deck.x);
  EXPECT_EQ(h->viewpoint.y, deck.y);
  EXPECT_GT(ship->speed, 0);
  // Take-off: the ship's speed and heading, out of the tree and into the
  // world, its spot kept for its return.
  const uint8_t spot = h->carrier_slot;
  drone_take_off_from_carrier(h);
  EXPECT_FALSE(h->flags & DRONE_ON_CARRIER);
  EXPECT_EQ(h->speed, ship->speed);
  EXPECT_EQ(h->heading, ship->heading);
  EXPECT_EQ(ship->instance.sub_instances[aircraft_carriers.carriers[0].spot_sub_objects[spot]], nullptr);
  EXPECT_EQ(h->carrier_slot, spot);
  EXPECT_EQ(get_drone_carrier(h), ship);
  EXPECT_EQ(get_drone_carrier_speed(h), ship->speed);
  EXPECT_EQ(get_drone_carrier_deck_level(h), ship->viewpoint.z + SHIP_DECK);
  // Landing: hung in again where it stopped, relative to the ship.
  set_mobile_object(&h->instance, ship->viewpoint.x + 1000, ship->viewpoint.y + 2000, SHIP_DECK);
  drone_land_on_carrier(h);
  EXPECT_TRUE(h->flags & DRONE_ON_CARRIER);
  EXPECT_EQ(ship->instance.sub_instances[aircraft_carriers.carriers[0].spot_sub_objects[spot]], &h->instance);
  const Viewpoint& rel = aircraft_carriers.carriers[0].spot_positions[spot];
  EXPECT_NEAR(rel.x, 1000, 1);
  EXPECT_NEAR(rel.y, 2000, 1);
  // Its ship sunk, it stays aboard in name only.
  drone_take_off_from_carrier(h);
  ship->killed = 1;
  drone_land_on_carrier(h);
  EXPECT_TRUE(h->flags & DRONE_ON_CARRIER);
  EXPECT_EQ(ship->instance.sub_instances[aircraft_carriers.carriers[0].spot_sub_objects[spot]], nullptr);
}

TEST_F(Carriers, TheDeckLandingTestComparesWithTheDeck) {
  Drone* ship = make_ship();
  Drone* h = make_drone(make_task(TASK_GROUND_VEHICLE), HELICOPTER);
  Drone* player = make_drone(make_task(TASK_GROUND_VEHICLE), 607);
  const int32_t deck = ship->viewpoint.z + SHIP_DECK;
  struct Case {
    const char* what;
    Drone* drone;
    int32_t z, point_z;
    int32_t landed;
  };
  const Case cases[] = {
      {"10 units above the deck", h, deck + 10, deck + 10, 1},
      {"below it, the point below too", h, deck - 10, deck - 20, 0},
      {"below it, the point on it", h, deck - 10, deck, 1},
      {"the player 5.75 ft up stands on it", player, deck + USER_DECK_HEIGHT, deck - 1, 1},
      {"the player less than that is below", player, deck + USER_DECK_HEIGHT - 10, deck - 1, 0},
  };
  user_drone = player;
  for (const Case& c : cases) {
    c.drone->viewpoint.z = c.z;
    EXPECT_EQ(drone_has_landed(c.drone, &ship->instance, {ship->viewpoint.x, ship->viewpoint.y, c.point_z}), c.landed)
        << c.what;
  }
  // Only a carrier ship's instance is a deck.
  EXPECT_EQ(drone_has_landed(h, &h->instance, {0, 0, 0}), 0);
}

// The player's helicopter, flown by the arcade model, comes down onto the
// deck of a ship under way (or into its side), a tenth of a second a step
// for both.
TEST_F(Carriers, ThePlayerFliesOntoAMovingDeck) {
  struct Case {
    const char* what;
    int32_t east, above_deck;  // from the ship's middle, units
    double descent;            // collective, -1..0
    bool westward;             // across the ship's way, else along it
    int32_t die;
    int32_t grade;             // 0 none
  };
  const Case cases[] = {
      {"a soft let-down, with the ship", 2048, 2560, -0.2, false, DIE_FLYING, LANDING_GOOD},
      // A deck landing is graded at rest, however hard it came down.
      {"a hard descent", 2048, 2560, -1.0, false, DIE_FLYING, LANDING_GOOD},
      {"level, into the side of the hull", 9000, -2560, 0.0, true, DIE_CRASHED, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    destroy_all_tasks();
    initialise_aircraft_carriers();
    initialise_mobile_object_map();
    ships = nullptr;
    reset_flight_model_front_end();
    arcade = ArcadeModelState{};
    initialise_die_flag();
    view_mode = VIEW_NONE;  // the crash view stops the flight model
    clear_debrief_record();
    Drone* ship = make_ship(LHA_OBJECT, 12);
    Drone* player = make_drone(make_task(TASK_GROUND_VEHICLE), 607);
    // A route in the air, so no deck spot is waiting for it; it heads for
    // the far end.
    add_waypoint(player, SEA_X, SEA_Y - SECTOR, 25600, 0);
    add_waypoint(player, c.westward ? SEA_X - 8 * SECTOR : SEA_X, c.westward ? SEA_Y + 1000 : SEA_Y + 8 * SECTOR,
                 25600, 0);
    initialise_drones();
    set_drone_starting_speed(ship);
    ASSERT_GT(ship->velocity.y, 0);
    fly_as_player(player);
    const int32_t deck = ship->viewpoint.z + SHIP_DECK;
    set_mobile_object(&player->instance, ship->viewpoint.x + c.east, ship->viewpoint.y + 1000,
                      deck + c.above_deck + MODEL_OBJECT_Z_OFFSET);
    player->current_waypoint = player->first_waypoint->next;
    model_id = FLIGHT_MODEL_ARCADE;
    frame_time = 0.1;
    initialise_flight_model();
    ASSERT_EQ(vrel_landed, 0);
    landing_gear_up = 0;
    arcade.forward_velocity = c.westward ? 4320.0 : ship->speed;
    arcade.delta_vertical_velocity = c.descent;

    int32_t steps = 0;
    for (; steps < 100 && vrel_landed == 0 && die_flag == DIE_FLYING; ++steps, game_clock_time += 20) {
      update_water_drone(ship);
      maintain_3d_object(&ship->instance);
      update_flight_model();
    }
    EXPECT_LT(steps, 100);
    EXPECT_EQ(die_flag, c.die);
    const std::vector<int32_t> grades = get_debrief_landing_grades();
    if (c.grade == 0) {
      EXPECT_TRUE(grades.empty());
      continue;
    }
    ASSERT_EQ(grades.size(), 1u);
    EXPECT_EQ(grades[0], c.grade);
    if (c.die != DIE_FLYING) continue;

    // Parked: carried with the ship where it came down, on the deck.
    EXPECT_TRUE(player->flags & DRONE_ON_CARRIER);
    EXPECT_EQ(get_drone_carrier(player), ship);
    const Vector3 offset{model_vp->x - ship->viewpoint.x, model_vp->y - ship->viewpoint.y, model_vp->z};
    EXPECT_NEAR(offset.x, c.east, 300);
    for (int i = 0; i < 50; ++i, game_clock_time += 20) {
      update_water_drone(ship);
      maintain_3d_object(&ship->instance);
      update_flight_model();
    }
    EXPECT_EQ(die_flag, DIE_FLYING);
    EXPECT_EQ(vrel_landed, 1);
    EXPECT_GT(ship->viewpoint.y - SEA_Y, 50 * ship->speed / 10);
    EXPECT_NEAR(model_vp->x - ship->viewpoint.x, offset.x, 2);
    EXPECT_NEAR(model_vp->y - ship->viewpoint.y, offset.y, 2);
    EXPECT_EQ(model_vp->z, deck + MODEL_OBJECT_Z_OFFSET);
    EXPECT_EQ(get_debrief_landing_grades().size(), 1u);

    // Lifting off with the ship's way: it rises from the spot it stood on.
    arcade.delta_vertical_velocity = 0.4;
    for (int i = 0; i < 20; ++i, game_clock_time += 20) {
      update_water_drone(ship);
      maintain_3d_object(&ship->instance);
      update_flight_model();
    }
    EXPECT_EQ(vrel_landed, 0);
    EXPECT_FALSE(player->flags & DRONE_ON_CARRIER);
    EXPECT_GT(model_vp->z, deck + MODEL_OBJECT_Z_OFFSET + 5000);
    // The step it lifts off in it stands still: one step of the ship's way.
    EXPECT_NEAR(model_vp->y - ship->viewpoint.y, offset.y, ship->speed / 10 + 100);
    EXPECT_EQ(die_flag, DIE_FLYING);
  }
}

TEST_F(Carriers, ThePlayerStartsOnSpotSeven) {
  Drone* ship = make_ship();
  Task* task = make_task(TASK_GROUND_VEHICLE);
  Drone* first = make_deck_helicopter(task);   // spot 7
  Drone* player = make_deck_helicopter(task);  // spot 6
  set_drone_object_number(player, 607);
  initialise_drones();
  ASSERT_EQ(first->carrier_slot, USER_CARRIER_SPOT);
  ASSERT_EQ(player->carrier_slot, 6);
  fly_as_player(player);
  set_up_user_on_carrier();
  EXPECT_EQ(player->carrier_slot, USER_CARRIER_SPOT);
  EXPECT_EQ(first->carrier_slot, 6);
  const Carrier& c = aircraft_carriers.carriers[0];
  EXPECT_EQ(c.parked[USER_CARRIER_SPOT], player);
  EXPECT_EQ(c.parked[6], first);
  EXPECT_EQ(ship->instance.sub_instances[c.spot_sub_objects[6]], &first->instance);
  // The player is carried by the flight model, not the ship's tree.
  EXPECT_EQ(ship->instance.sub_instances[c.spot_sub_objects[USER_CARRIER_SPOT]], nullptr);
  EXPECT_TRUE(player->flags & DRONE_ON_CARRIER);
  EXPECT_EQ(vrel_landed, 1);
  EXPECT_EQ(model_rel_vp_instance, &ship->instance);
  EXPECT_EQ(model_rel_vp.y, c.spot_positions[USER_CARRIER_SPOT].y);

  // In a cooperative game the player keeps the spot it was given.
  destroy_all_tasks();
  initialise_aircraft_carriers();
  ships = nullptr;
  make_ship();
  task = make_task(TASK_GROUND_VEHICLE);
  make_deck_helicopter(task);
  player = make_deck_helicopter(task);
  initialise_drones();
  fly_as_player(player);
  game_mode = GAME_MODE_COOPERATIVE;
  set_up_user_on_carrier();
  EXPECT_EQ(player->carrier_slot, 6);
}

TEST_F(Carriers, ThePlayerOnADeckTooSmallForSpotSevenKeepsItsOwn) {
  make_ship(514);  // four spots, though an LHA would have eight
  aircraft_carriers.carriers[0].ship->instance.object_number = LHA_OBJECT;
  Drone* player = make_deck_helicopter(make_task(TASK_GROUND_VEHICLE));
  initialise_drones();
  fly_as_player(player);
  set_up_user_on_carrier();
  EXPECT_EQ(player->carrier_slot, 3);
  aircraft_carriers.carriers[0].ship->instance.object_number = 514;
}

TEST_F(Carriers, ThePlayerLandingTakesTheNearestFreeSpotOfThatShip) {
  Drone* lha = make_ship();
  Drone* boat = make_ship(514);
  Task* task = make_task(TASK_GROUND_VEHICLE);
  Drone* player = make_drone(task, 607);
  add_waypoint(player, SEA_X + 5 * SECTOR, SEA_Y, 0, 0);
  add_waypoint(player, SEA_X + 6 * SECTOR, SEA_Y, 25600, 0);
  initialise_drones();
  fly_as_player(player);
  // Over spot 4 of the LHA.
  const Carrier& c = aircraft_carriers.carriers[0];
  Vector3 spot_4{};
  {
    Drone probe{};
    probe.carrier = 0;
    probe.carrier_slot = 4;
    get_carrier_aircraft_landing_point(&probe, spot_4);
  }
  set_mobile_object(&player->instance, spot_4.x + 300, spot_4.y - 200, spot_4.z + 1472);
  EXPECT_EQ(get_nearest_available_landing_index(player, &lha->instance), 4);
  EXPECT_EQ(place_user_on_carrier(&lha->instance), 1);
  EXPECT_EQ(player->carrier, lha->carrier);
  EXPECT_EQ(player->carrier_slot, 4);
  EXPECT_EQ(c.parked[4], player);
  EXPECT_TRUE(player->flags & DRONE_ON_CARRIER);
  EXPECT_EQ(model_rel_vp_instance, &lha->instance);
  EXPECT_EQ(model_rel_vp.z, lha->viewpoint.z + SHIP_DECK);
  // Onto the other ship: its spot on the LHA goes, so no spot number of
  // one ship is ever read on the other's deck.
  set_mobile_object(&player->instance, boat->viewpoint.x, boat->viewpoint.y, 2000);
  EXPECT_EQ(place_user_on_carrier(&boat->instance), 1);
  EXPECT_EQ(player->carrier, boat->carrier);
  EXPECT_LT(player->carrier_slot, aircraft_carriers.carriers[1].spot_count);
  EXPECT_EQ(c.parked[4], nullptr);
  // Not a carrier: nothing.
  EXPECT_EQ(place_user_on_carrier(&player->instance), 0);
}

TEST_F(Carriers, ADeckOfParkedAircraftIsReleasedInAnyOrder) {
  // The ship's tree holds the aircraft's instances: neither may be freed
  // through the other.
  for (bool ship_first : {true, false}) {
    SCOPED_TRACE(ship_first);
    destroy_all_tasks();
    initialise_aircraft_carriers();
    ships = nullptr;
    Drone* ship = make_ship();
    Task* task = make_task(TASK_GROUND_VEHICLE);
    Drone* h = make_deck_helicopter(task);
    initialise_drones();
    ASSERT_TRUE(h->flags & DRONE_ON_CARRIER);
    if (ship_first) {
      destroy_drone(ship);
      destroy_drone(h);
    } else {
      destroy_drone(h);
      destroy_drone(ship);
    }
  }
}

}  // namespace
}  // namespace vrel

namespace vrel {
namespace {

TEST_F(Carriers, DeckHelicoptersLiftOffWhenDueAndOthersGetAHomeDeck) {
  Drone* ship = make_ship();
  Task* task = make_task(TASK_GROUND_VEHICLE);
  Drone* deck = make_deck_helicopter(task);
  // From land (a sector without sea) out to the ship.
  Drone* visitor = make_drone(task, HELICOPTER);
  add_waypoint(visitor, 10 * SECTOR, 10 * SECTOR, 0, 0);
  add_waypoint(visitor, 12 * SECTOR, 10 * SECTOR, 300 * 256, 100 * 432);
  add_waypoint(visitor, SEA_X, SEA_Y, 0, 40 * 432);
  initialise_drones();
  EXPECT_TRUE(deck->flags & DRONE_ON_CARRIER);
  EXPECT_FALSE(visitor->flags & DRONE_ON_CARRIER);
  EXPECT_EQ(get_drone_carrier(visitor), ship);
  EXPECT_EQ(visitor->viewpoint.x, 10 * SECTOR);
  Vector3 home{};
  EXPECT_EQ(get_carrier_aircraft_landing_point(visitor, home), 1);
  step_drones(40);
  EXPECT_FALSE(deck->flags & DRONE_ON_CARRIER);
  EXPECT_GT(deck->viewpoint.z, SHIP_DECK);
  EXPECT_EQ(deck->carrier, ship->carrier);
  EXPECT_EQ(ship->instance.sub_instances[aircraft_carriers.carriers[0].spot_sub_objects[deck->carrier_slot]], nullptr);
}

}  // namespace
}  // namespace vrel
