/*
 * Defines the player's helicopter state with null or zero starting values, and three flight-model
 * entry points whose bodies trace their own name and change none of that state.
 */
#include "source/flight_model_least.h"

#include "library/install/install_lib.h"

namespace vrel {

Object3dInstance* model_3d = nullptr;
Viewpoint model_vp = {};
int32_t vrel_landed = 0;
int32_t auto_pilot_enabled = 0;
int32_t infinite_fuel = 0;
int32_t landed_for_20sec = 0;
int32_t first_reload_since_landing = 0;

void initialise_flight_model() { trace_startup_step("initialise_flight_model"); }
void update_flight_model() { trace_startup_step("update_flight_model"); }
void register_flight_model_keys() { trace_startup_step("register_flight_model_keys"); }

}  // namespace vrel
