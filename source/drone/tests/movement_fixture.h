// Drones moving over a small flat theatre whose one sector (ROAD_SECTOR)
// is all road, with plain boxes for the vehicles, trains and ships they
// drive and a ship with deck spots.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "library/3dvisual/features.h"
#include "library/3dvisual/frame_driver.h"
#include "library/3dvisual/mobile_objects.h"
#include "library/3dvisual/object_library.h"
#include "library/3dvisual/terrain.h"
#include "library/maths/matrix.h"
#include "library/maths/trig_tables.h"
#include "library/testkit/test_support.h"
#include "library/testkit/test_theatre.h"
#include "source/drone/carriers.h"
#include "source/drone/drone_tasks.h"
#include "source/game_state.h"
#include "source/models/flight_model.h"
#include "source/time_of_day.h"
#include "tools/data_builder/data_3d_model.h"

namespace vrel {

constexpr int32_t SECTOR = 1 << 22;
constexpr int32_t ROAD_SECTOR_X = 32, ROAD_SECTOR_Y = 32;
constexpr int32_t TENTH_SECOND = 214748365;  // of 2^31 a second

class Moving : public ::testing::Test {
 protected:
  // Deck spots of the ship fixture: eight, one foot above its deck.
  static constexpr int32_t SHIP_SPOTS = 8;
  static constexpr int32_t SHIP_DECK = 40 * 256;

  static void SetUpTestSuite() {
    compute_trig_tables();
    using namespace data_builder;
    const NodePtr body = part(box(-256, 256, -512, 512, 0, 256), Paint{});
    std::vector<ObjectModel> models;
    for (int32_t number : {34, 54, 64, 90, 93, 99, 201, 203, 320, 523, 556, 562, 607})
      models.push_back({number, 0, "Box", "Plain box", body, {}});
    ObjectModel ship{LHA_OBJECT, 0, "Deck", "Deck", part(box(-8192, 8192, -40000, 40000, 0, SHIP_DECK), Paint{}), {}};
    for (int s = 0; s < SHIP_SPOTS; ++s) ship.subs.push_back({0, {-2048.0, 30000.0 - 8000.0 * s, SHIP_DECK}});
    ship.flags = OBJECT_COLLIDABLE | OBJECT_HAS_DECK;
    models.push_back(ship);
    // A frigate with one spot, and a small boat with four.
    ObjectModel frigate{489, 0, "Frigate", "Frigate", body, {{0, {0, -256, 256}}}};
    models.push_back(frigate);
    ObjectModel boat{514, 0, "Boat", "Boat", body, {}};
    for (int s = 0; s < 4; ++s) boat.subs.push_back({0, {0, 256.0 * s, 256}});
    models.push_back(boat);
    const std::vector<uint8_t> objects = encode_object_library(models);
    const std::vector<uint8_t> textures = encode_texture_library({});
    install_3d_object_library(objects.data(), objects.size(), textures.data(), textures.size(), "movement");
    initialise_drone_headers();
  }
  static void TearDownTestSuite() { release_3d_object_library(); }

  void SetUp() override {
    test_support::write_test_theatre(tree.cwd(), "TEST.WZ");
    visual_initialisation = &theatre;
    initialise_terrain();
    write_road_sector();
    initialise_mobile_object_map();
    destroy_all_tasks();
    initialise_aircraft_carriers();
    user_drone = nullptr;
    game_clock_time = 0;
    game_mode = GAME_MODE_SINGLE;
    delta_time = TENTH_SECOND;
  }
  void TearDown() override {
    destroy_all_tasks();
    initialise_aircraft_carriers();
    user_drone = nullptr;
    visual_initialisation = nullptr;
  }

  void write_road_sector() { write_surface(SURFACE_ROAD, 124, ROAD_SECTOR_X, ROAD_SECTOR_X, ROAD_SECTOR_Y, ROAD_SECTOR_Y); }

  // One feature of the surface covering each whole sector of the range
  // (inclusive), and nothing elsewhere.
  void write_surface(SurfaceType surface, uint8_t colour, int x0, int x1, int y0, int y1) {
    std::vector<uint8_t> r;
    const auto put32 = [&](int32_t v) {
      for (int k = 0; k < 4; ++k) r.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * k)));
    };
    put32(1);   // one record
    put32(8);   // at offset 8
    put32(12);  // its vertex list, then its faces
    put32(12 + 2 + 12);
    put32(0);
    r.insert(r.end(), {4, 0});
    for (auto [x, y] : {std::pair{128, 128}, {128, 144}, {144, 144}, {144, 128}})
      r.insert(r.end(), {0, static_cast<uint8_t>(x), static_cast<uint8_t>(y)});
    r.insert(r.end(), {1, 0, 2, static_cast<uint8_t>(surface), 4, colour, 0, 1, 2, 3});
    test_support::write_bytes(tree.in_cwd("TEST.WZ/FEATURES.BIN"), r);
    std::vector<uint8_t> layer(64 * 64 * 4, 0);
    for (int x = x0; x <= x1; ++x)
      for (int y = y0; y <= y1; ++y) layer[4 * (64 * x + y)] = 1;
    test_support::write_bytes(tree.in_cwd("TEST.WZ/FEATURE1.LYR"), layer);
    initialise_features();
  }

  static Task* make_task(int32_t type) {
    Task* task = create_task();
    set_task_side(task, SIDE_ENEMY);
    set_task_type(task, type);
    return task;
  }
  static Drone* make_drone(Task* task, int32_t object, int32_t formation = 0) {
    Drone* d = create_drone(task);
    set_drone_object_number(d, object);
    if (formation) set_drone_formation_type(d, formation);
    return d;
  }
  static Waypoint* add_waypoint(Drone* d, int32_t x, int32_t y, int32_t z, int32_t speed, int32_t type = WAYPOINT_TURNING) {
    Waypoint* w = append_waypoint(d);
    w->type = type;
    w->x = x;
    w->y = y;
    w->z = z;
    w->speed = speed;
    return w;
  }
  // The member standing at formation entry `entry` (the list runs from the
  // last entry down).
  static Drone* member(const Drone* d, int32_t entry, int32_t count) {
    Drone* m = d->members;
    for (int32_t k = count - 1; m && k > entry; --k) m = m->next;
    return m;
  }
  static Vector3 position_of(const Drone* d) { return {d->viewpoint.x, d->viewpoint.y, d->viewpoint.z}; }

  test_support::TemporaryTree tree;
  VisualInitialisation theatre{0, "3DDATA\\", "TEST.WZ\\", nullptr};
};

}  // namespace vrel
