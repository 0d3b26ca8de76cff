// Forces at war over flat ground: drones armed as their header rows are
// rewritten here, listed in the war model's grid as the engine places them,
// with routes, on the sides' ground of the gameplay grid.
#pragma once
#include <array>
#include <initializer_list>

#include "library/maths/matrix.h"
#include "source/drone/drone.h"
#include "source/drone/drone_headers.h"
#include "source/drone/drone_weapons.h"
#include "source/drone/waypoints.h"
#include "source/menus/gameplay_grid.h"
#include "source/warmodel/combat_patrols.h"
#include "source/warmodel/target_acquisition.h"
#include "source/warmodel/war_model.h"
#include "source/weapons/silicon_gunner.h"
#include "source/weapons/targets.h"
#include "source/weapons/tests/rounds_fixture.h"

namespace vrel {

using Slots = std::array<int32_t, DRONE_WEAPON_SLOTS>;

// Sector (32, 32) and its neighbours, where the tests fight.
inline constexpr int32_t HERE = MID + SECTOR / 2;
// Object numbers the tests arm as they need; 852 and 1013 carry nothing.
inline constexpr int32_t SHOOTER = TANK, UNARMED = 852;

struct Leg {
  int32_t x, y, z;
  int32_t type = WAYPOINT_TURNING;
};

class Forces : public Rounds {
 protected:
  void SetUp() override {
    Rounds::SetUp();
    destroy_all_gameplay_data();
    silicon_gunner = SiliconGunnerFlight{};
    num_frames = 0;
    game_clock_time = 1000;
    initialise_war_model();
    set_warmodel_random_seed(7);
    init_atarget_designate_time();
  }
  void TearDown() override {
    deinitialise_war_model();
    destroy_all_gameplay_data();
    initialise_drone_headers();
    Rounds::TearDown();
  }

  static Task* task_of(int32_t side, int32_t type) {
    Task* task = create_task();
    set_task_side(task, side);
    set_task_type(task, type);
    return task;
  }
  // A computer drone of the task at the point facing `heading`, armed from
  // the object's header row (rewritten when `types` are given), started.
  static Drone* drone_at(Task* task, int32_t object, int32_t drone_class, const Vector3& at, BinaryAngle heading = 0,
                         const Slots* types = nullptr, const Slots* loads = nullptr) {
    if (types) set_drone_weapon_types(object, (*types)[0], (*types)[1], (*types)[2], (*types)[3], (*types)[4]);
    if (loads) set_drone_weapon_loads(object, (*loads)[0], (*loads)[1], (*loads)[2], (*loads)[3], (*loads)[4]);
    Drone* d = create_drone(task);
    set_drone_object_number(d, object);
    d->drone_class = drone_class;
    set_drone_attitude(d, heading, 0, 0);
    get_transformation_matrix(heading, 0, 0, d->viewpoint.matrix);
    set_drone_position(d, at.x, at.y, at.z);
    initialise_drone_specific_weapons(d);
    initialise_drone_attention_level(d);
    d->flags |= DRONE_STARTED;
    place_mobile_object(&d->instance);
    return d;
  }
  // The drone's route; `current` indexes the waypoint it flies to.
  static void route(Drone* d, std::initializer_list<Leg> legs, int32_t current) {
    int32_t n = 0;
    for (const Leg& leg : legs) {
      Waypoint* w = append_waypoint(d);
      w->x = leg.x, w->y = leg.y, w->z = leg.z, w->type = leg.type;
      w->speed = 40000;
      if (n++ == current) d->current_waypoint = w;
    }
  }
  // A straight route north through the drone's position.
  static void route_north(Drone* d, int32_t target_leg = -1) {
    const int32_t x = d->viewpoint.x, y = d->viewpoint.y, z = d->viewpoint.z;
    route(d,
          {{x, y - SECTOR, z}, {x, y + SECTOR, z, target_leg == 1 ? WAYPOINT_TARGET : WAYPOINT_TURNING},
           {x, y + 2 * SECTOR, z}},
          1);
  }
  // Sites of the gameplay grid standing for a ground object each.
  GameplayObject* add_site(int32_t type, int32_t side, const Vector3& at) {
    set_gameplay_side(side, at.x, at.y);
    add_gameplay_object(type, at.x, at.y);
    GameplayCell* cell = get_gameplay_cell(at.x, at.y);
    GameplayObject* site = nullptr;
    for (GameplayObject* s : get_gameplay_slots(*cell, type))
      if (s) site = s;
    site_records[site_count] = GroundObjectRecord{BUNKER, 0, 0, 0, 0, static_cast<uint16_t>(side << 1)};
    site->own_target = designate_ground_target(&site_records[site_count++], at);
    return site;
  }

  std::array<GroundObjectRecord, 8> site_records{};
  int32_t site_count = 0;
};

}  // namespace vrel
