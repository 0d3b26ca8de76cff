// The planned mission written back: its data file in the form the mission
// reader reads, and for a mission new to the list its text and flow files.
#pragma once
#include <cstdint>
#include <string>

namespace vrel {

struct MissionRecord;

// The selected mission saved, and the map's save tool shown as saved.
void save_current_mission();
// Quick starts are never written. A new mission (number 0) takes the first
// number its flow and theatre have free and gets all three files, so the
// next start-up lists it.
void save_mission(MissionRecord* record);
// The world's mission as a data file at `path`; the old file stays whole
// when the new one cannot be written, which is fatal.
void save_mission_data(const char* path);
// The data file's text of the world's mission.
std::string format_mission_data();
// The text and flow files' texts of a record.
std::string format_mission_text(const MissionRecord* record);
std::string format_mission_flow(const MissionRecord* record);

}  // namespace vrel
