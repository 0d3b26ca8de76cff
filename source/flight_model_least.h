// What the flight core needs of the flight-model front end: the player's
// helicopter, its landed state and the dispatched model operations.
#pragma once
#include <cstdint>

#include "source/visual_3d_least.h"

namespace vrel {

extern Object3dInstance* model_3d;
extern Viewpoint model_vp;
extern int32_t vrel_landed;
extern int32_t auto_pilot_enabled;
extern int32_t infinite_fuel;
// Game clock time from which a landed helicopter may be re-armed.
extern int32_t landed_for_20sec;
extern int32_t first_reload_since_landing;

void initialise_flight_model();
void update_flight_model();
void register_flight_model_keys();

}  // namespace vrel
