// Pilot logs: the current pilot's record of the missions flown.
#pragma once
#include <cstdint>

namespace vrel {

struct PilotLog;
extern PilotLog* current_log;

// Finds or adds the mission's record.
void add_log_mission(PilotLog* log, int32_t map, int32_t campaign, int32_t mission_number);
void add_log_current_campaign_mission(PilotLog* log, int32_t mission_number);

}  // namespace vrel
