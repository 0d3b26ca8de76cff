// The computer gunner's busiest sky: the player's helicopter over the first
// sample theatre with 400 enemy drones and 200 enemy ground objects in the
// nine sectors it scans, most of them in front of it.
#pragma once
#include <vector>

#include "bench/sample_tree.h"
#include "library/3dvisual/frame_driver.h"
#include "library/3dvisual/ground_objects.h"
#include "library/3dvisual/mobile_objects.h"
#include "library/maths/matrix.h"
#include "source/avionics/views.h"
#include "source/drone/drone_headers.h"
#include "source/drone/drone_tasks.h"
#include "source/game_state.h"
#include "source/weapons/player_weapons.h"
#include "source/weapons/silicon_gunner.h"
#include "source/weapons/weapon_table.h"

namespace vrel::bench {

inline constexpr int32_t GUNNER_SECTOR = 30;  // the helicopter's, in x and y
inline constexpr int GUNNER_DRONES = MAX_DRONES;
inline constexpr int GUNNER_GROUND_OBJECTS = 200;

struct GunnerScene {
  std::vector<int16_t> ground_list;  // the centre sector's, in place of the theatre's
  int16_t* theatre_list = nullptr;
  Drone* helicopter = nullptr;
};

inline GunnerScene& gunner_scene() {
  static GunnerScene scene = [] {
    GunnerScene s;
    initialise_3d_visual(sample_theatre());
    initialise_mobile_object_map();
    initialise_drone_headers();
    initialise_weapon_data();
    const int32_t origin = GUNNER_SECTOR << 22;
    Task* own = create_task();
    set_task_side(own, SIDE_ALLIED);
    s.helicopter = create_drone(own);
    set_mobile_object(&s.helicopter->instance, origin + 0x200000, origin + 0x100000, 1000 * 256);
    mat_identity_3x3(s.helicopter->viewpoint.matrix);
    user_drone = s.helicopter;
    // 25 tasks of 16 in rows across the nine sectors, from behind to far ahead.
    for (int t = 0; t < 25; ++t) {
      Task* task = create_task();
      set_task_side(task, SIDE_ENEMY);
      set_task_type(task, 9);
      for (int i = 0; i < 16 && t * 16 + i < GUNNER_DRONES - 1; ++i) {
        Drone* d = create_drone(task);
        const int32_t x = origin - 0x300000 + i * 0x90000;
        const int32_t y = origin - 0x200000 + t * 0x48000;
        set_mobile_object(&d->instance, x, y, (t % 3) * 4000 * 256);
      }
    }
    // The ground objects ahead in the centre sector, a few hundred feet apart.
    s.ground_list.assign(1, GUNNER_GROUND_OBJECTS);
    for (int i = 0; i < GUNNER_GROUND_OBJECTS; ++i) {
      GroundObjectRecord g{};
      g.object_number = static_cast<uint16_t>(i % 2 ? 54 : 93);
      g.x = static_cast<uint16_t>(0x400 + (i % 20) * 0x300);
      g.y = static_cast<uint16_t>(0x1800 + (i / 20) * 0x200);
      g.flags = 2 << 1;
      const auto* words = reinterpret_cast<const int16_t*>(&g);
      s.ground_list.insert(s.ground_list.end(), words, words + 6);
    }
    const int32_t sector = GUNNER_SECTOR * 64 + GUNNER_SECTOR;
    s.theatre_list = static_sector_lists[sector];
    static_sector_lists[sector] = s.ground_list.data();
    current_weapon = 3;
    vrel_weapons.stations[0].type = current_weapon;
    initialise_silicon_gunner();
    silicon_gunner.sg_status = 1;
    return s;
  }();
  return scene;
}

// A frame's scan that finds its target afresh.
inline void scan_gunner_frame() {
  silicon_gunner.current_target.kind = TARGET_NONE;
  silicon_gunner_scan();
}

}  // namespace vrel::bench
