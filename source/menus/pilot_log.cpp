#include "source/menus/pilot_log.h"

#include "library/install/install_lib.h"

namespace vrel {

PilotLog* current_log = nullptr;

// The records and their files come with the pilot log screens.
void add_log_mission(PilotLog*, int32_t, int32_t campaign, int32_t) {
  trace_startup_step(campaign ? "add_log_mission(campaign)" : "add_log_mission");
}

void add_log_current_campaign_mission(PilotLog*, int32_t) {
  trace_startup_step("add_log_current_campaign_mission");
}

int32_t global_debug_cheat_flag = 0;
int32_t model_cheats_enabled = 0;

}  // namespace vrel
