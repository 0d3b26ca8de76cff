// A frame of the sight calculations over the gunner's busiest sky: the
// intercept point, the impact points of a bomb and a rocket released now,
// the range and time to the target, and the radar warnings kept in order
// with ten sites tracking the helicopter.
#pragma once
#include "bench/gunner_scene.h"
#include "source/models/flight_model.h"
#include "source/weapons/sights.h"
#include "source/weapons/targets.h"
#include "source/weapons/threat_warnings.h"

namespace vrel::bench {

inline void sights_scene() {
  GunnerScene& scene = gunner_scene();
  scan_gunner_frame();
  model_vp = &scene.helicopter->viewpoint;
  clear_threat_warnings();
  // Every other ground object of the scene is an anti-aircraft radar.
  GroundObjectRecord* records = get_ground_object_records(scene.ground_list.data());
  static TargetRecord trackers[THREAT_LIST_SIZE];
  for (int32_t i = 0; i < THREAT_LIST_SIZE; ++i) {
    GroundObjectRecord& g = records[2 * i + 1];
    trackers[i] = TargetRecord{};
    trackers[i].kind = TARGET_GROUND_OBJECT;
    trackers[i].object = &g;
    trackers[i].position = {(GUNNER_SECTOR << 22) + g.x * 256, (GUNNER_SECTOR << 22) + g.y * 256, 0};
    notify_user_radar_tracked(&trackers[i]);
  }
}

// Returns a sum of the results, so that nothing is left out.
inline int64_t sights_frame() {
  const Viewpoint& h = *model_vp;
  const Vector3 at{h.x, h.y, h.z}, velocity{0, 42000, -500};
  Vector3 intercept, bomb, rocket;
  get_calculated_weapon_intercept_point(intercept);
  const double fall = compute_bomb_trajectory(at, velocity, bomb);
  const double flight = compute_rocket_trajectory(h, {0, 600000, -60000}, rocket);
  update_radar_threat_warnings();
  return int64_t{intercept.x} + bomb.y + rocket.y + static_cast<int64_t>(fall + flight) + get_vrel_range_to_target() +
         current_weapon_time_till_impact() + threat_warnings.radar_threat_list[0].range;
}

}  // namespace vrel::bench
