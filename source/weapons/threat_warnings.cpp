/*
 * Keeps the helicopter's warning lists in the one global threat_warnings: the player's own
 * missiles, the missiles homing on the player and the radars tracking it. The notify functions add
 * entries, and the update functions refresh them against model_vp and drop those that no longer
 * apply. Both threat lists are packed from the front, and an entry with a null pointer marks the
 * end, so clear_threat_warnings has to run before they are used. Entries hold plain pointers to
 * rounds and target records and own none of them, so whatever is listed must stay readable until
 * its entry is gone.
 */
#include "source/weapons/threat_warnings.h"

#include <algorithm>
#include <iterator>

#include "library/maths/angles.h"
#include "library/maths/fixed.h"
#include "library/maths/vectors.h"
#include "source/drone/drone_tasks.h"
#include "source/game_state.h"
#include "source/models/flight_model.h"
#include "source/weapons/targets.h"
#include "source/weapons/weapon_rounds.h"
#include "source/weapons/weapon_table.h"

namespace vrel {

ThreatWarnings threat_warnings{};

namespace {

constexpr IncomingMissile NO_MISSILE{MISSILE_WARNING_NONE, THREAT_BEARING_NONE, THREAT_HEIGHT_NONE,
                                     NO_TIME_TO_IMPACT, nullptr};
// The null tracker ends a walk through the list, and the range must compare above real ranges so
// that a new radar is placed ahead of the empty entries.
constexpr RadarThreat NO_RADAR{RADAR_WARNING_NONE, NO_RADAR_RANGE, 0, nullptr};

// The radar reach of the anti-aircraft and the missile sites.
constexpr int32_t AAA_RADAR_REACH = 3110912;
constexpr int32_t SAM_RADAR_REACH = 7777280;

// Holds a value at the nearest 32-bit limit, where a bare cast would wrap a very long time or
// range into a negative one.
int32_t clamp_to_int32(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

bool in_flight(const WeaponRound* round) { return round->type != 0 && (round->flags & ROUND_IN_FLIGHT); }

// Ticks for the round to cover its distance to the helicopter at its speed.
int32_t time_to_reach(const WeaponRound* round, const Viewpoint& helicopter) {
  const int32_t d = get_approx_3d_range(subtract_wrapping(helicopter.x, round->position.x),
                                        subtract_wrapping(helicopter.y, round->position.y),
                                        subtract_wrapping(helicopter.z, round->position.z));
  // The product needs 64 bits, since distance times 200 passes the 32-bit limit from 10737419 up.
  // At a distance of 768000 and a speed of 384000 the result is 400 ticks. A round that isn't
  // moving gets NO_TIME_TO_IMPACT, which also avoids dividing by zero.
  return round->speed > 0 ? clamp_to_int32(int64_t{d} * 200 / round->speed) : NO_TIME_TO_IMPACT;
}

// Closes the gap by moving later entries down one place and puts an empty entry last, so the list
// stays packed and keeps its order.
void remove_missile(int32_t index) {
  IncomingMissile* list = threat_warnings.threat_list;
  std::copy(list + index + 1, list + THREAT_LIST_SIZE, list + index);
  list[THREAT_LIST_SIZE - 1] = NO_MISSILE;
}

void remove_radar(int32_t index) {
  RadarThreat* list = threat_warnings.radar_threat_list;
  std::copy(list + index + 1, list + THREAT_LIST_SIZE, list + index);
  list[THREAT_LIST_SIZE - 1] = NO_RADAR;
}

int32_t radar_kind_of(int32_t object_number) {
  switch (object_number) {
    case 54: case 99: case 100: case 211: case 450: return RADAR_WARNING_AAA;
    case 80: case 84: case 87: case 203: case 469: return RADAR_WARNING_SAM;
    default: return RADAR_WARNING_NONE;
  }
}

// The object pointer is cast only after the record's kind shows that it is a mobile object, and
// the owner only after the instance says it is a drone. Anything else gives null.
const Drone* drone_of(const TargetRecord* record) {
  if (record->kind != TARGET_MOBILE_OBJECT || !record->object) return nullptr;
  const auto* instance = static_cast<const Object3dInstance*>(record->object);
  return instance->owner_kind == INSTANCE_OWNER_DRONE ? static_cast<const Drone*>(instance->owner) : nullptr;
}

// Measures over the ground only, leaving height out. It reads model_vp unchecked, so callers test
// it first.
int32_t range_2d_to_helicopter(const TargetRecord* tracker) {
  const Vector3 at = get_target_pos(tracker);
  const int64_t dx = subtract_wrapping(at.x, model_vp->x), dy = subtract_wrapping(at.y, model_vp->y);
  return clamp_to_int32(isqrt64(static_cast<uint64_t>(dx * dx + dy * dy)));
}

}  // namespace

void clear_threat_warnings() {
  ThreatWarnings& t = threat_warnings;
  // The assignment must come before the two fills, as it would otherwise overwrite the empty
  // entries they write.
  t = ThreatWarnings{};
  std::fill(std::begin(t.threat_list), std::end(t.threat_list), NO_MISSILE);
  std::fill(std::begin(t.radar_threat_list), std::end(t.radar_threat_list), NO_RADAR);
}

// ---- The player's own missiles ------------------------------------------------

void notify_iti_missile_launch(const WeaponRound* round) {
  ThreatWarnings& t = threat_warnings;
  if (!round || t.missiles_in_iti >= ITI_SIZE || round->target.kind == TARGET_NONE) return;
  const Vector3 at = get_target_pos(&round->target);
  const int64_t d = get_approx_3d_range(subtract_wrapping(at.x, round->position.x),
                                        subtract_wrapping(at.y, round->position.y),
                                        subtract_wrapping(at.z, round->position.z));
  const WeaponData& w = get_weapon_data(round->type);
  const int64_t v = w.maximum_speed, b = w.burn_time;
  // Out to half its top speed the round is still accelerating.
  int64_t flight = NO_TIME_TO_IMPACT;
  // Below half the top speed in distance, the time grows in proportion up to the burn time; beyond
  // that the rest is flown at top speed. With a top speed of 332800 and a burn of 1000, a distance
  // of 83200 takes 500 ticks and 1830400 takes 1000 + 1000 = 2000. The two branches meet at 1000.
  if (v / 2 > 0) flight = d < v / 2 ? d * b / (v / 2) : (d - v / 2) * 200 / v + b;
  // Stores the clock time of impact, not the time left. The sum is made in 64 bits and then
  // clamped.
  t.iti[t.missiles_in_iti++] = {round, clamp_to_int32(int64_t{game_clock_time} + flight)};
}

void notify_iti_missile_destroyed(const WeaponRound* round) {
  ThreatWarnings& t = threat_warnings;
  // Every listed round leaves, whatever its type: a dead round kept listed
  // would hold a place the next launch needs.
  for (int32_t i = 0; i < t.missiles_in_iti; ++i) {
    if (t.iti[i].round != round) continue;
    std::copy(t.iti + i + 1, t.iti + t.missiles_in_iti, t.iti + i);
    t.iti[--t.missiles_in_iti] = {};
    return;
  }
}

void wipe_iti_data() {
  ThreatWarnings& t = threat_warnings;
  if (t.missiles_in_iti == 0) return;
  std::fill(std::begin(t.iti), std::end(t.iti), LaunchedMissile{});
  t.missiles_in_iti = 0;
  std::fill(std::begin(t.threat_list), std::end(t.threat_list), NO_MISSILE);
}

// ---- Missiles homing on the player ----------------------------------------------

void reset_incoming_missile_warnings() {
  ThreatWarnings& t = threat_warnings;
  t.incoming_missile_previous_count = t.incoming_missile_message_count;
  t.incoming_missile_message_count = 0;
}

void notify_user_missile_locked(const WeaponRound* round, int32_t time_to_impact) {
  ThreatWarnings& t = threat_warnings;
  // Counts every call, including those for a round already listed or one that finds no place, so
  // the count can exceed the list's length.
  ++t.incoming_missile_message_count;
  IncomingMissile* list = t.threat_list;
  for (const IncomingMissile& m : t.threat_list)
    if (m.round == round) return;  // the update keeps its entry current
  if (time_to_impact < 0) return;
  int32_t i = 0;
  while (i < THREAT_LIST_SIZE && list[i].time_to_impact <= time_to_impact) ++i;
  if (i == THREAT_LIST_SIZE) return;
  // Makes room at i by moving entries up and dropping the last. The ranges overlap upwards, so the
  // copy has to run from the back.
  std::copy_backward(list + i, list + THREAT_LIST_SIZE - 1, list + THREAT_LIST_SIZE);
  const WeaponData& w = get_weapon_data(round->type);
  // Every homing round is shown as a missile: a kind left over from the
  // entry moved down would hide it or show another's.
  list[i] = {w.guidance == GUIDANCE_RADAR ? MISSILE_WARNING_RADAR : MISSILE_WARNING_OTHER, THREAT_BEARING_NONE,
             THREAT_HEIGHT_NONE, time_to_impact, round};
  calculate_threat_bearing(i, round);
}

void update_incoming_missile_warnings() {
  IncomingMissile* list = threat_warnings.threat_list;
  // The index advances only when an entry is kept, because a removal brings the next entry into
  // the same place.
  for (int32_t i = 0; i < THREAT_LIST_SIZE && list[i].round;) {
    const WeaponRound* round = list[i].round;
    bool closing = false;
    if (model_vp && in_flight(round)) {
      const Matrix3& m = round->position.matrix;
      // Projects the line from round to helicopter onto the round's forward axis. Only the sign
      // matters: a negative value means the helicopter is behind the round, which has then gone
      // past.
      const int64_t ahead = int64_t{subtract_wrapping(model_vp->x, round->position.x)} * m.m[1][0] +
                            int64_t{subtract_wrapping(model_vp->y, round->position.y)} * m.m[1][1] +
                            int64_t{subtract_wrapping(model_vp->z, round->position.z)} * m.m[1][2];
      closing = ahead >= 0;
    }
    if (!closing) {
      remove_missile(i);
      continue;
    }
    list[i].time_to_impact = time_to_reach(round, *model_vp);
    calculate_threat_bearing(i, round);
    ++i;
  }
}

int32_t threat_bearing_code(uint32_t clockwise_from_nose) {
  // Sectors run clockwise from the nose, and each code on the left is its mirror on the right plus
  // 5. A bearing of 90 degrees falls in sector 4 and gives code 3, while 270 falls in sector 13
  // and gives 8.
  static constexpr int32_t codes[18] = {0, 1, 2, 3, 3, 4, 4, 4, 4, 9, 9, 9, 9, 8, 8, 7, 6, 5};
  constexpr uint64_t sector = 0x100000000ULL / 18;  // 20 degrees
  // The sector width is cut to a whole number, so the last few bearings below a full turn divide
  // to 18. The cap keeps them in the last sector.
  return codes[std::min<uint64_t>(clockwise_from_nose / sector, 17)];
}

void calculate_threat_bearing(int32_t index, const WeaponRound* round) {
  if (index < 0 || index >= THREAT_LIST_SIZE || !model_vp) return;
  IncomingMissile& entry = threat_warnings.threat_list[index];
  const int32_t dx = subtract_wrapping(round->position.x, model_vp->x);
  const int32_t dy = subtract_wrapping(round->position.y, model_vp->y);
  const int32_t dz = subtract_wrapping(round->position.z, model_vp->z);
  const Matrix3& m = model_vp->matrix;
  const int32_t right = dot_fixed(dx, m.m[0][0], dy, m.m[0][1], dz, m.m[0][2]);
  const int32_t forward = dot_fixed(dx, m.m[1][0], dy, m.m[1][1], dz, m.m[1][2]);
  entry.bearing = threat_bearing_code(iarctan360f(right, forward));
  // Height compares world altitudes, so the helicopter's own tilt doesn't affect it, unlike the
  // bearing.
  entry.height = dz < 0 ? THREAT_BELOW : dz > 0 ? THREAT_ABOVE : THREAT_LEVEL;
}

// ---- Radars tracking the player -----------------------------------------------------

void notify_user_radar_tracked(TargetRecord* tracker) {
  if (!tracker || tracker->kind == TARGET_NONE || !model_vp) return;
  int32_t kind = radar_kind_of(get_target_object_number(tracker));
  if (kind == RADAR_WARNING_NONE) {
    if (get_target_classification(tracker) != TARGET_CLASS_AIR) return;
    kind = RADAR_WARNING_AIRBORNE;
  }
  RadarThreat* list = threat_warnings.radar_threat_list;
  for (const RadarThreat& r : threat_warnings.radar_threat_list)
    if (r.tracker && targets_equivalent(r.tracker, tracker)) return;
  int32_t reach = kind == RADAR_WARNING_AAA ? AAA_RADAR_REACH : kind == RADAR_WARNING_SAM ? SAM_RADAR_REACH : 0;
  // A drone's own weapon range replaces the fixed reach, whatever kind of radar was found. An
  // airborne tracker that is not a drone keeps a reach of 0.
  if (const Drone* drone = drone_of(tracker)) reach = drone->ranges[AIR_WEAPON_MAX_RANGE];
  const int32_t range = range_2d_to_helicopter(tracker);
  int32_t i = 0;
  while (i < THREAT_LIST_SIZE && list[i].range <= range) ++i;
  if (i == THREAT_LIST_SIZE) return;
  std::copy_backward(list + i, list + THREAT_LIST_SIZE - 1, list + THREAT_LIST_SIZE);
  list[i] = {kind, range, reach, tracker};
}

void update_radar_threat_warnings() {
  RadarThreat* list = threat_warnings.radar_threat_list;
  for (int32_t i = 0; i < THREAT_LIST_SIZE && list[i].tracker;) {
    if (get_target_status(list[i].tracker) || !model_vp) {
      remove_radar(i);
      continue;
    }
    // Refreshing ranges in place can leave the list out of order, so it is sorted once after the
    // loop.
    list[i].range = range_2d_to_helicopter(list[i].tracker);
    ++i;
  }
  // Equal ranges keep the order they were listed in.
  std::stable_sort(list, list + THREAT_LIST_SIZE,
                   [](const RadarThreat& a, const RadarThreat& b) { return a.range < b.range; });
}

}  // namespace vrel
