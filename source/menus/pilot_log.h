// Pilot logs: the current pilot's record of the missions flown.
#pragma once
#include <cstdint>

namespace vrel {

struct PilotLog;
extern PilotLog* current_log;

// Finds or adds the mission's record.
void add_log_mission(PilotLog* log, int32_t map, int32_t campaign, int32_t mission_number);
void add_log_current_campaign_mission(PilotLog* log, int32_t mission_number);

// The pilot's cheat level, 0 to 8, and whether flight-model cheats are allowed.
extern int32_t global_debug_cheat_flag;
extern int32_t model_cheats_enabled;

}  // namespace vrel
