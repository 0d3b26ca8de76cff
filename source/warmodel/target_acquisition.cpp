#include "source/warmodel/target_acquisition.h"

#include "source/drone/drone_tasks.h"
#include "source/weapons/targets.h"

namespace vrel {

void drone_release_target(Drone* drone) {
  release_target_sanely(drone->target);
  drone->target = nullptr;
}

// Until the searches come, nobody finds anything and no patrol or battle
// is set up.
void air_drone_aquire_target(Drone*) {}
void drone_aquire_air_target(Drone*) {}
void artillery_drone_aquire_target(Drone*) {}
TargetRecord* get_random_air_target_in_range(const Vector3&, int32_t, int32_t, int32_t) { return nullptr; }
TargetRecord* get_random_ground_target_in_sector(int32_t, int32_t, int32_t) { return nullptr; }
void initialise_CAP_system() {}
void update_battle_cells() {}

}  // namespace vrel
