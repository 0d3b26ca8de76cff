#include "source/weapons/player_weapons.h"

#include "library/install/install_lib.h"
#include "source/avionics/comms_panel.h"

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

void init_recon_data() { trace_startup_step("init_recon_data"); }

// The threat warnings come with the avionics.
void notify_user_radar_tracked(TargetRecord*) {}

void reinitialise_vrel_weapons() { trace_startup_step("reinitialise_vrel_weapons"); }

}  // namespace vrel
