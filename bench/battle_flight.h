// The whole flight loop's step (bench/flight_step.h) in the middle of a
// battle: beside the player's helicopter 399 drones of both sides armed from
// their header rows on routes across a front through the helicopter's
// sector (tanks in the four battle cells, each side's patrol, fighters,
// defence suppression, helicopters, air-defence vehicles, artillery and
// trucks) along eight sectors of front, and the round pool topped up to its
// 1024 before every step with gun rounds over the front. Shared by the
// battle benchmark and workload and the figures of the program's fight.
#pragma once
#include <cstdint>
#include <vector>

#include "bench/flight_step.h"
#include "library/3dvisual/mobile_objects.h"
#include "library/graphics/screen.h"
#include "library/maths/matrix.h"
#include "source/drone/drone_tasks.h"
#include "source/drone/drone_weapons.h"
#include "source/drone/waypoints.h"
#include "source/avionics/views.h"
#include "source/menus/gameplay_grid.h"
#include "source/warmodel/combat_patrols.h"
#include "source/warmodel/target_acquisition.h"
#include "source/weapons/damage.h"
#include "source/weapons/weapon_rounds.h"
#include "source/weapons/weapon_table.h"

namespace vrel::bench {

inline constexpr int32_t BATTLE_SECTOR = 1 << 22;
inline constexpr int32_t BATTLE_FEET = 256;

struct BattleForce {
  int32_t side, task_type, object, drone_class, count, feet;
  int32_t battle_cell = 0;
};
// 399 drones; with the player's helicopter the pool's 400.
inline constexpr BattleForce BATTLE_FORCES[] = {
    {1, 8, 244, 3, 20, 0, 1},   {2, 8, 93, 3, 20, 0, 1},    {1, 8, 244, 3, 20, 0, 2},   {2, 8, 93, 3, 20, 0, 2},
    {1, 8, 244, 3, 20, 0, 3},   {2, 8, 93, 3, 20, 0, 3},    {1, 8, 244, 3, 20, 0, 4},   {2, 8, 93, 3, 20, 0, 4},
    {1, 15, 225, 2, 20, 8000},  {2, 15, 234, 2, 20, 8000},  {1, 3, 231, 2, 20, 5000},   {2, 3, 228, 2, 20, 5000},
    {1, 4, 3, 2, 20, 1500},     {2, 4, 237, 2, 20, 1500},   {1, 1, 307, 1, 15, 200},    {2, 1, 64, 1, 15, 200},
    {1, 19, 211, 4, 25, 0},     {2, 19, 84, 4, 25, 0},      {1, 16, 204, 5, 10, 0},     {2, 16, 204, 5, 10, 0},
    {2, 9, 219, 4, 19, 0},
};

// How far the fight spreads: along eight sectors of front, or gathered
// within the eye's view range (a sector) before a frame's eye.
inline constexpr int32_t BATTLE_SPREAD_BROAD = BATTLE_SECTOR;
inline constexpr int32_t BATTLE_SPREAD_IN_VIEW = BATTLE_SECTOR / 8;

struct Battle {
  std::vector<Drone*> drones;
  Drone* gunner = nullptr;  // fires the rounds that keep the pool full
  int32_t centre_x = 0, centre_y = 0;
  int32_t spread = BATTLE_SPREAD_BROAD;
  int32_t topped_up = 0;
};
inline Battle& battle() {
  static Battle b;
  return b;
}

// Gun rounds over the front until the pool holds 1024.
inline void top_up_battle_rounds() {
  Battle& b = battle();
  while (get_number_active_rounds() < MAX_ROUNDS) {
    const int32_t n = b.topped_up++;
    Viewpoint at{};
    at.x = b.centre_x + (n % 64 - 32) * (b.spread / 4);
    at.y = b.centre_y + (n / 64 % 16 - 8) * (b.spread / 4);
    at.z = (1000 + n % 7 * 500) * BATTLE_FEET;
    get_transformation_matrix(static_cast<BinaryAngle>(n) * 0x9E3779B9u, 0x08000000, 0, at.matrix);
    WeaponRound* round = construct_unguided_weapon(WEAPON_ZSU23_AAA, at, &b.gunner->own_target, b.gunner);
    if (!round) return;
    launch_round(round);
  }
}

// The fight round (centre_x, centre_y), the player's helicopter there
// already: the ground's sides, the forces on their routes, the patrols and
// battle cells, and the round pool full.
inline void place_battle(int32_t centre_x, int32_t centre_y, int32_t spread = BATTLE_SPREAD_BROAD) {
  Battle& b = battle();
  b = Battle{};
  b.centre_x = centre_x, b.centre_y = centre_y;
  b.spread = spread;
  // Allied ground to the south of the front, enemy to the north.
  for (int32_t dx = -8; dx <= 8; ++dx)
    for (int32_t dy = -3; dy <= 3; ++dy)
      set_gameplay_side(dy < 0 ? GAMEPLAY_SIDE_ALLIED : GAMEPLAY_SIDE_ENEMY, b.centre_x + dx * BATTLE_SECTOR,
                        b.centre_y + dy * BATTLE_SECTOR);
  int32_t k = 0;
  for (const BattleForce& f : BATTLE_FORCES) {
    Task* task = create_task();
    set_task_side(task, f.side);
    set_task_type(task, f.task_type);
    set_task_battle_cell(task, f.battle_cell);
    for (int32_t i = 0; i < f.count; ++i, ++k) {
      Drone* d = create_drone(task);
      set_drone_object_number(d, f.object);
      d->drone_class = f.drone_class;
      initialise_drone_specific_weapons(d);
      initialise_drone_attention_level(d);
      // Each side's forces in its own half, spread along the front; the
      // aircraft fly across it, the ground forces stand at their targets.
      const int32_t toward_front = f.side == 1 ? 1 : -1;
      const int32_t x = b.centre_x + (k % 40 - 20) * (spread / 5) + f.battle_cell * 40000;
      const int32_t y = b.centre_y - toward_front * (f.drone_class <= 2 ? 2 * spread : 300000 + k % 5 * 60000);
      const int32_t z = get_terrain_elevation(x, y) + f.feet * BATTLE_FEET;
      for (int32_t leg = -1; leg <= 1; ++leg) {
        Waypoint* w = append_waypoint(d);
        set_waypoint_position(w, x, y + toward_front * leg * spread, z);
        w->type = leg == 0 ? WAYPOINT_TARGET : WAYPOINT_TURNING;
        w->speed = f.drone_class <= 2 ? 400 * 432 : 0;
        if (leg == 0) d->current_waypoint = w;
      }
      if (f.drone_class <= 2) d->current_waypoint = d->current_waypoint->next;
      set_drone_attitude(d, f.side == 1 ? 0 : 0x80000000u, 0, 0);
      get_transformation_matrix(d->heading, 0, 0, d->viewpoint.matrix);
      d->speed = f.drone_class <= 2 ? 400 * 432 : 0;
      d->flags = (d->flags | DRONE_STARTED) & ~DRONE_ADVANCE;
      set_mobile_object(&d->instance, x, y, z);
      b.drones.push_back(d);
    }
  }
  b.gunner = b.drones.back();
  setup_drone_notify_lists();
  initialise_CAP_system();
  find_battle_cells();
  init_atarget_designate_time();
  top_up_battle_rounds();
}

inline void set_up_battle_flight() {
  set_up_flight_step(FLIGHT_MODEL_REALISTIC);
  invulnerable = 1;  // the helicopter flies on through the fight
  place_battle(start_x, start_y);
}

inline void run_battle_step() {
  top_up_battle_rounds();
  run_flight_step();
}

// The same fight gathered before the helicopter: its front runs east from
// just ahead of it, within the eye's view range.
inline constexpr int32_t FIGHT_AHEAD = BATTLE_SECTOR * 11 / 20;
inline void set_up_fight_in_view() {
  set_up_flight_step(FLIGHT_MODEL_REALISTIC);
  invulnerable = 1;
  place_battle(start_x + FIGHT_AHEAD, start_y, BATTLE_SPREAD_IN_VIEW);
}

// A frame of that fight as the pilot's seat draws it: the 3D world on a 640
// by 480 screen at the game's own visual configuration, the instruments and
// the cockpit over it. The eye is 500 feet above the helicopter looking east
// along the front: the drones and the rounds of two seconds of fighting,
// their shadows, and two wrecks' columns of smoke among them.
inline constexpr int64_t BATTLE_FRAME_STEPS = 40;
inline constexpr int BATTLE_FRAME_PUFFS = 100;
struct BattleFrame {
  Screen* screen;  // on the caller's pixels, destroyed by the caller
  Viewpoint eye;
};
inline BattleFrame set_up_battle_frame(std::vector<uint8_t>& pixels) {
  set_up_fight_in_view();
  for (int64_t i = 0; i < BATTLE_FRAME_STEPS; ++i) run_battle_step();
  top_up_battle_rounds();
  pixels.assign(640 * 480, 0);
  BattleFrame frame{assign_screen(640, 480, 0, pixels.data()), Viewpoint{}};
  set_active_screen(frame.screen);
  set_3d_viewport(0, 0, 640, 480);
  set_3d_visual_configuration(game_visual_config);
  Viewpoint& eye = frame.eye;
  eye.x = start_x, eye.y = start_y, eye.z = start_z + 500 * BATTLE_FEET;
  get_transformation_matrix(0x40000000u, -0x06000000, 0, eye.matrix);
  for (const int32_t feet_ahead : {5000, 9000}) {
    Viewpoint wreck = eye;
    wreck.x += feet_ahead * BATTLE_FEET;
    test::place_smoke_column(wreck, BATTLE_FRAME_PUFFS);
  }
  initialise_cockpits();
  view_mode = VIEW_PILOT;
  set_pilots_view_mode_position(0, 0);
  return frame;
}

inline void draw_battle_frame(const Viewpoint& eye) {
  draw_3d_visual(eye);
  draw_avionics_displays();
  draw_cockpit();
}

}  // namespace vrel::bench
