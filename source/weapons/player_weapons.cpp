#include "source/weapons/player_weapons.h"

#include "library/install/install_lib.h"
#include "source/avionics/comms_panel.h"
#include "source/models/flight_model.h"

namespace vrel {

int32_t current_weapon = 0;
int32_t currently_armed_pod = -1;
int32_t infinite_weapons = 0;
int32_t vrel_weapons[VREL_WEAPON_STATIONS] = {};
int32_t vrel_turret_gun_rounds = 0;
int32_t wait_for_space_bar_release = 0;

namespace {
constexpr int32_t RELOAD_MESSAGE_PRIORITY = 2;
constexpr int32_t RELOAD_MESSAGE_TICKS = 1000;
}  // namespace

// The load itself comes with the weapon table and the payload codes.
void register_weapons_keys() { trace_startup_step("register_weapons_keys"); }
void update_chaff_flares() { trace_startup_step("update_chaff_flares"); }
void store_vrel_weapons() { trace_startup_step("store_vrel_weapons"); }

void restore_vrel_weapons() {
  trace_startup_step("restore_vrel_weapons");
  add_comms_panel_message("Reload complete", RELOAD_MESSAGE_PRIORITY, RELOAD_MESSAGE_TICKS);
}

int32_t get_payload_rounds(int32_t type, int32_t station) {
  switch (type) {
    case 2: case 3: case 11: return 4;
    case 4: case 5: return 19;
    case 6: case 9: return 2;
    case 7: case 8: return 96;
    case 10: return 250;
    case 12: case 13: case 14: case 15: return 1;
    case 16: return 20;
    case 17: return 32;
    case 18: return station == 2 || station == 3 ? 2 : 1;  // the inner racks carry two
    case 19: return 1470;
    default: return 0;
  }
}

void reinitialise_vrel_weapons() { trace_startup_step("reinitialise_vrel_weapons"); }

// Until the load is built the weapons leave from the helicopter itself.
const Viewpoint& get_vrel_weapon_launch_viewpoint(int32_t) {
  static Viewpoint launch{};
  if (model_vp) launch = *model_vp;
  return launch;
}
WeaponRound* get_last_round_fired() { return nullptr; }
int32_t get_vrel_current_weapon_rounds_left() { return current_weapon == 19 ? vrel_turret_gun_rounds : 0; }

}  // namespace vrel
