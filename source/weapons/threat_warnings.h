// The player's threat warnings: the missiles coming in and the radars
// tracking the helicopter, nearest first, as the radar warning display
// shows them.
#pragma once
#include <cstdint>

namespace vrel {

struct TargetRecord;
struct WeaponRound;

enum MissileWarningKind : int32_t {
  MISSILE_WARNING_RADAR = 4,  // radar-guided
  MISSILE_WARNING_OTHER = 5,
  MISSILE_WARNING_NONE = 6,
};
enum ThreatHeight : int32_t {
  THREAT_LEVEL = 0,
  THREAT_ABOVE = 1,
  THREAT_BELOW = 2,
};
struct IncomingMissile {
  int32_t kind;            // MissileWarningKind
  int32_t bearing;         // sector 0 to 9
  int32_t height;          // ThreatHeight
  int32_t time_to_impact;  // ticks; 2147483647 none
  WeaponRound* round;
};

enum RadarWarningKind : int32_t {
  RADAR_WARNING_AAA = 0,
  RADAR_WARNING_SAM = 1,
  RADAR_WARNING_AIRBORNE = 3,
  RADAR_WARNING_NONE = 6,
};
struct RadarThreat {
  int32_t kind;   // RadarWarningKind
  int32_t range;  // 2D; 2147483647 none
  int32_t reach;
  const TargetRecord* tracker;
};

constexpr int32_t THREAT_LIST_SIZE = 10;
// Reset at flight start.
struct ThreatWarnings {
  IncomingMissile threat_list[THREAT_LIST_SIZE];
  RadarThreat radar_threat_list[THREAT_LIST_SIZE];
};
extern ThreatWarnings threat_warnings;

// Both lists empty.
void clear_threat_warnings();

}  // namespace vrel
