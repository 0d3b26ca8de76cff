// The player's threat warnings: his own guided missiles in flight with their
// impact times, the missiles homing on his helicopter nearest in time first,
// and the radars tracking it nearest first, as the radar warning display and
// the helmet sight show them.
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
  THREAT_HEIGHT_NONE = 3,  // an empty entry: nothing shown
};
// The bearing code of an empty entry: no sector lamp.
inline constexpr int32_t THREAT_BEARING_NONE = 10;
inline constexpr int32_t NO_TIME_TO_IMPACT = 2147483647;
inline constexpr int32_t NO_RADAR_RANGE = 2147483647;

struct IncomingMissile {
  int32_t kind;            // MissileWarningKind
  int32_t bearing;         // code 0 to 9 (clockwise sectors round the nose)
  int32_t height;          // ThreatHeight
  int32_t time_to_impact;  // ticks
  const WeaponRound* round;
};

enum RadarWarningKind : int32_t {
  RADAR_WARNING_AAA = 0,
  RADAR_WARNING_SAM = 1,
  RADAR_WARNING_AIRBORNE = 3,
  RADAR_WARNING_NONE = 6,
};
struct RadarThreat {
  int32_t kind;   // RadarWarningKind
  int32_t range;  // 2D
  int32_t reach;  // the radar's weapons reach: a warning shows within it
  const TargetRecord* tracker;
};

// One of the player's guided rounds and the game clock tick it should hit.
struct LaunchedMissile {
  const WeaponRound* round;
  int32_t impact_time;
};

inline constexpr int32_t THREAT_LIST_SIZE = 10;
inline constexpr int32_t ITI_SIZE = 8;

// Reset at every mission load (the weapons' start).
struct ThreatWarnings {
  LaunchedMissile iti[ITI_SIZE];
  int32_t missiles_in_iti;
  IncomingMissile threat_list[THREAT_LIST_SIZE];  // by time to impact
  int32_t incoming_missile_message_count;   // locks reported this tick
  int32_t incoming_missile_previous_count;  // and in the last
  RadarThreat radar_threat_list[THREAT_LIST_SIZE];  // by range
};
extern ThreatWarnings threat_warnings;

// All three lists empty.
void clear_threat_warnings();

// The player's own missiles. A launch is listed only with a target and
// while fewer than eight are; a round that is destroyed leaves the list.
void notify_iti_missile_launch(const WeaponRound* round);
void notify_iti_missile_destroyed(const WeaponRound* round);
// At every change of the selected weapon: a list that was not empty is
// cleared, and the incoming missiles with it.
void wipe_iti_data();

// Each tick a guided round homes on the player's helicopter, with its time
// to impact in ticks: listed once, in order of time, ten at most.
void notify_user_missile_locked(const WeaponRound* round, int32_t time_to_impact);
// Per tick, before and after the rounds move.
void reset_incoming_missile_warnings();
void update_incoming_missile_warnings();
// The bearing and height codes of entry `index` from the round's place
// round the helicopter.
void calculate_threat_bearing(int32_t index, const WeaponRound* round);
// The bearing code of a direction clockwise from the nose.
int32_t threat_bearing_code(uint32_t clockwise_from_nose);

// A radar has the player's helicopter in its track: listed once, by range.
void notify_user_radar_tracked(TargetRecord* tracker);
// Per tick: trackers gone leave the list, the others keep it in range order.
void update_radar_threat_warnings();

}  // namespace vrel
