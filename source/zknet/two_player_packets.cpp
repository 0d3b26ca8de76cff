/*
 * Exchanges one fixed-size state packet per call between two linked players, then the kill lists
 * that packet announces, and applies what arrives to this side's world. Sending gathers game state
 * into a struct in two_player and encodes it; receiving decodes into a second struct, checks its
 * ranges and then applies it. Two layouts exist: pilot/gunner, where two seats share one
 * helicopter, and leader/wingman, where each player flies his own. Shots, chaff, flares, landings,
 * keys and quick messages wait in shared state until the next gather takes them, so a gather must
 * run once per packet sent.
 */
#include "source/zknet/two_player_packets.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "library/3dvisual/effects_support.h"
#include "library/3dvisual/ground_objects.h"
#include "library/3dvisual/mobile_objects.h"
#include "library/config/preferences.h"
#include "library/debug/debug_log.h"
#include "library/install/install_lib.h"
#include "library/maths/matrix.h"
#include "library/system/secure_link.h"
#include "source/avionics/comms_panel.h"
#include "source/avionics/views.h"
#include "source/drone/drone_tasks.h"
#include "source/drone/drone_weapons.h"
#include "source/drone/player_drone.h"
#include "source/game_loop.h"
#include "source/game_state.h"
#include "source/menus/flight_record.h"
#include "source/models/flight_model.h"
#include "source/sound/sound_effects.h"
#include "source/weapons/damage.h"
#include "source/weapons/silicon_gunner.h"
#include "source/weapons/weapon_rounds.h"
#include "source/zknet/kill_lists.h"
#include "source/zknet/links.h"
#include "source/zknet/net_messages.h"
#include "source/zknet/net_wire.h"

namespace vrel {

// Holds the last packet of each kind and direction, the notes waiting for the next send and the
// packet counters. initialise_serial_game replaces it as a whole.
TwoPlayerFlight two_player{};
// Zero while undecided, -1 when this player was lost first and 1 when the partner was. Writers
// test for zero first, so the first result stands until the next game resets it.
int32_t combat_score = 0;
// Keys waiting for the partner: the first two_player_key_count entries, without duplicates.
// notify_two_player_key_event adds them and the pilot/gunner gather empties the list.
KeyCode two_player_keys[TWO_PLAYER_KEYS_PER_FRAME] = {};
int32_t two_player_key_count = 0;

namespace {

constexpr int32_t MESSAGE_PRIORITY = 3;
constexpr int32_t MESSAGE_DURATION = 1000;
constexpr int32_t MATE_DEAD_DURATION = 6000;
constexpr int32_t MESSAGE_VOLUME = 63;
constexpr int32_t CENTRE_PAN = 0x8000;
// Message keys are taken as consecutive codes from here, so number = key - FIRST_MESSAGE_KEY + 1.
constexpr KeyCode FIRST_MESSAGE_KEY = KEY_CTRL_BIT | KEY_F1;
// For this weapon type and the next, a shot carries the barrel position as well, and the receiver
// hands that on in place of the target data.
constexpr int32_t TURRET_GUN = 19;
constexpr int32_t CHAIN_GUN = 1;
// The flag bits each layout may carry. A bit outside its mask makes the decoder refuse the whole
// packet, so a new flag must be added here too.
constexpr uint8_t PILOT_GUNNER_FLAGS = LINK_COUNTDOWN | LINK_LANDED;
constexpr uint8_t LEADER_WINGMAN_FLAGS =
    LINK_COUNTDOWN | LINK_FIRED | LINK_SENDER_DEAD | LINK_RECEIVER_DESTROYED | LINK_CHAFF | LINK_FLARES;

struct QuickMessageSet {
  // Also the stem of the preferences key under which each text is stored.
  const char* name;
  // Sound of message 1; the others follow in order. Message 3 of the first set plays 329 + 2 =
  // 331.
  int32_t first_effect;
  const char* defaults[QUICK_MESSAGES];
};
// Indexed by two_player_message_type. The three sound ranges adjoin, 329 to 338, 339 to 348 and
// 349 to 358, so a set cannot grow without running into the next one's sounds.
constexpr QuickMessageSet QUICK_MESSAGE_DEFAULTS[QUICK_MESSAGE_SETS] = {
    {"Gunner to Pilot",
     329,
     {"BREAK LEFT", "BREAK RIGHT", "BREAK OFF", "SLOW DOWN", "FLY FASTER", "TURN LEFT",
      "TURN RIGHT", "STRAIGHT AHEAD", "GO ROUND AGAIN", "LET'S GO HOME"}},
    {"Pilot to Gunner",
     339,
     {"TARGET LEFT", "TARGET RIGHT", "TARGET AHEAD", "TARGET BEHIND", "TAKE DEFENCES",
      "TAKE GND TARGETS", "TAKE AIR TARGETS", "HOLD YOUR FIRE", "GOING ROUND AGAIN",
      "LET'S GO HOME"}},
    {"Leader Wingman",
     349,
     {"BREAK LEFT", "BREAK RIGHT", "BREAK OFF", "REGROUP", "TAKE DEFENCES", "TAKE GND TARGETS",
      "TAKE AIR TARGETS", "LOW ON WEAPONS", "GOING ROUND AGAIN", "I'M GOING HOME"}},
};

// Kept for the program's run.
struct TwoPlayerProgram {
  // Texts in use, from the preferences or the defaults above. The extra byte is for the
  // terminator.
  char messages[QUICK_MESSAGE_SETS][QUICK_MESSAGES][QUICK_MESSAGE_SIZE + 1];
  int32_t kill_scores_cleared;  // the first leader/wingman game of the run has cleared them
  int32_t replaying_keys;       // the partner's keys are being dispatched here
};
TwoPlayerProgram program{};

// --- the wire ------------------------------------------------------------

void put_words(uint8_t* at, const int32_t* words, int count) {
  for (int i = 0; i < count; ++i) put_le32(at + 4 * i, words[i]);
}
void get_words(const uint8_t* at, int32_t* words, int count) {
  for (int i = 0; i < count; ++i) words[i] = get_le32(at + 4 * i);
}

// Takes three words. Height may go down to -POSITION_Z_OFFSET because the leader/wingman sender
// subtracts that offset: a height of 0 travels as -POSITION_Z_OFFSET and must still pass.
bool on_map(const int32_t* p) { return is_inside_theatre(p[0], p[1]) && p[2] >= -POSITION_Z_OFFSET && p[2] <= THEATRE_LIMIT; }
// The end is exclusive: from 20 to 24 tests bytes 20, 21, 22 and 23.
bool all_zero(const uint8_t* bytes, int from, int to) {
  return std::all_of(bytes + from, bytes + to, [](uint8_t b) { return b == 0; });
}

// The bytes of the pilot/gunner packet only the pilot fills.
bool pilot_byte(int offset) {
  // Below 28 lie attitude, flight time, climb rate, fuel and mass; 34 to 42 are torque to
  // collective, 45 and 46 the speeds, 48 and 49 frame ticks and landing grade. The gaps are bytes
  // both seats fill or the gunner's own. These offsets must follow the encoder's layout.
  return offset < 28 || (offset >= 34 && offset <= 42) || offset == 45 || offset == 46 ||
         offset == 48 || offset == 49;
}

// The used entries must be keys the two seats share and the unused ones must be zero, so nothing
// can hide behind key_count.
bool keys_valid(const PilotGunnerPacket& p) {
  if (p.key_count > TWO_PLAYER_KEYS_PER_FRAME) return false;
  for (int i = 0; i < TWO_PLAYER_KEYS_PER_FRAME; ++i) {
    // Keys travel as signed 16-bit values. Going through uint16_t restores a code whose top bit is
    // set, which would otherwise compare as negative.
    const int32_t key = static_cast<uint16_t>(p.keys[i]);
    if (i < p.key_count ? !is_two_player_shared_key(key) : key != 0) return false;
  }
  return true;
}

// Rounded to the nearest whole number within 0 to `most`; a value that is
// no number (a flight time with no fuel burning) is 0 or `most`.
int32_t rounded_within(double value, int32_t most) {
  // The NaN test has to be explicit, since each comparison with NaN is false and the value would
  // reach lround. The upper test comes before rounding so that infinity or a huge value is never
  // converted. With a limit of 255, 99.6 gives 100 and 300 gives 255.
  if (std::isnan(value) || value <= 0) return 0;
  if (value >= most) return most;
  return static_cast<int32_t>(std::lround(value));
}

// Turns 0 into 1 and 1 into 0. Any other connection number gives a result outside the two entries,
// which partner_entry answers with null.
int32_t partner_connection() { return 1 - my_connection_number; }
PlayerListEntry* partner_entry() {
  const int32_t c = partner_connection();
  return c >= 0 && c < 2 ? &multi_player_list[c] : nullptr;
}
// Null when there is no partner entry or the entry has no drone; callers must allow for both.
Drone* partner_drone() {
  PlayerListEntry* entry = partner_entry();
  return entry ? entry->drone : nullptr;
}

// Picks the message that fits the mode. Callers return straight after it and do not count on it to
// stop the program.
void fatal_game_mode() {
  if (game_mode == GAME_MODE_SINGLE) {
    VREL_FATAL("GAME_SINGLE is not a two player mode.");
  } else if (game_mode == GAME_MODE_DEATHMATCH || game_mode == GAME_MODE_CAPTURE_THE_FLAG) {
    VREL_FATAL("GAME_MULTI_PLAYER is not a two player mode.");
  } else {
    VREL_FATAL("Unknown game mode (%d).", game_mode);
  }
}

bool is_leader_wingman_mode() {
  return game_mode == GAME_MODE_COMBAT || game_mode == GAME_MODE_COOPERATIVE ||
         game_mode == GAME_MODE_ZARNOK_COOPERATIVE;
}

// A packet is built and read from one seat's point of view, so CONTROL_BOTH is refused. That mode
// is set for a moment during key replay, so no packet may be gathered or applied from inside a
// replayed key.
bool seat_known() {
  if (control_mode == CONTROL_PILOT || control_mode == CONTROL_GUNNER) return true;
  if (control_mode == CONTROL_BOTH) {
    VREL_FATAL("CONTROL_BOTH not valid in GAME_PILOT_GUNNER.");
  } else {
    VREL_FATAL("Unknown control mode (%d).", control_mode);
  }
  return false;
}

// The packet carries just a number, and text and sound come from the set chosen on this side.
// Number 0 means no message, so callers pass the field on unchecked. In set 1, number 4 shows the
// fourth text and plays 339 + 3 = 342.
void show_quick_message(int32_t number) {
  const int32_t set = two_player_message_type;
  if (number < 1 || number > QUICK_MESSAGES || set < 0 || set >= QUICK_MESSAGE_SETS) return;
  add_comms_panel_message(program.messages[set][number - 1], MESSAGE_PRIORITY, MESSAGE_DURATION);
  play_sound_effect(QUICK_MESSAGE_DEFAULTS[set].first_effect + number - 1, 2, MESSAGE_VOLUME,
                    CENTRE_PAN);
}

// Reads and clears in one step, so a chosen message goes out in a single packet.
int32_t take_quick_message() {
  const int32_t chosen = two_player.message_chosen;
  two_player.message_chosen = 0;
  return chosen;
}

// Judges this player's own end: being lost scores -1, the partner being lost scores 1, and other
// flags leave the score open. A crash after a win changes nothing.
void decide_combat_score(int32_t flag) {
  if (combat_score != 0) return;
  if (flag == DIE_CRASHED || flag == DIE_CRASH_LANDING || flag == DIE_SHOT_DOWN ||
      flag == DIE_LOST_AS_PARTNER_REPORTS || flag == DIE_OVER_SPEED || flag == DIE_DITCHED) {
    combat_score = -1;
  } else if (flag == DIE_PARTNER_LOST) {
    combat_score = 1;
  }
}

// Kind 1 and 2 targets as this world has them; none when it has not.
void locate_target(TargetRecord& target, int32_t task, int32_t drone_number) {
  // Cleared before the lookup, so a pointer from an earlier packet cannot survive a failed search
  // or a kind that has no object.
  target.object = nullptr;
  if (target.kind == TARGET_MOBILE_OBJECT) {
    Drone* drone = find_drone_given_droneid_and_taskid(task, drone_number);
    if (drone) target.object = &drone->instance;
  } else if (target.kind == TARGET_GROUND_OBJECT) {
    target.object = locate_ground_object(target.position);
  } else {
    // Kinds without an object keep their value; falling through would turn a fixed point into no
    // target.
    return;
  }
  if (target.object == nullptr) target.kind = TARGET_NONE;
}

// --- kill lists after the packet ----------------------------------------

// A frame's kill lists in their wire form.
struct LinkKillLists {
  // Counts records, not bytes; the buffer beyond kill_count * KILL_RECORD_BYTES is unused.
  // gob_count works the same way.
  int32_t kill_count;
  uint8_t kills[MAX_LINK_KILLS * KILL_RECORD_BYTES];
  int32_t gob_count;
  uint8_t gobs[MAX_LINK_GROUND_KILLS * GROUND_KILL_RECORD_BYTES];
};

// As much of the own lists as a frame holds; the rest move up for the next.
LinkKillLists take_frame_kills() {
  KillLists& k = kill_lists;
  LinkKillLists lists{};
  // The cap is what the receiver's buffer and the packet check allow. Two kills over the limit
  // stay behind and head the next frame's list.
  lists.kill_count = std::clamp(k.num_kills_this_frame, 0, MAX_LINK_KILLS);
  for (int32_t i = 0; i < lists.kill_count; ++i) {
    const KillRecord& r = k.kills_this_frame[i];
    uint8_t* at = lists.kills + i * KILL_RECORD_BYTES;
    // Two little-endian bytes of drone number, then one each for task and killer.
    // apply_partner_kills reads the same layout, so the two must change together.
    put_le16(at, r.drone_number);
    at[2] = r.task_number;
    at[3] = r.killer_code;
  }
  // Moves the unsent tail to the front. The ranges may overlap, which std::copy permits here
  // because the destination starts before the source. The count is lowered afterwards, as it still
  // marks the end of the source.
  std::copy(k.kills_this_frame + lists.kill_count, k.kills_this_frame + k.num_kills_this_frame, k.kills_this_frame);
  k.num_kills_this_frame -= lists.kill_count;
  lists.gob_count = std::clamp(k.num_gobs_this_frame, 0, MAX_LINK_GROUND_KILLS);
  for (int32_t i = 0; i < lists.gob_count; ++i) {
    const GroundKillRecord& r = k.gobs_this_frame[i];
    uint8_t* at = lists.gobs + i * GROUND_KILL_RECORD_BYTES;
    put_le32(at, r.x);
    put_le32(at + 4, r.y);
    at[8] = r.killer_code;
  }
  std::copy(k.gobs_this_frame + lists.gob_count, k.gobs_this_frame + k.num_gobs_this_frame, k.gobs_this_frame);
  k.num_gobs_this_frame -= lists.gob_count;
  return lists;
}

// Expects counts already held within the frame limits. Both lists are unpacked before either is
// carried out.
void apply_partner_kills(const LinkKillLists& lists) {
  KillLists& k = kill_lists;
  k.num_their_kills = lists.kill_count;
  for (int32_t i = 0; i < lists.kill_count; ++i) {
    const uint8_t* at = lists.kills + i * KILL_RECORD_BYTES;
    k.their_kills_this_frame[i] = {get_le16(at), at[2], at[3]};
  }
  k.num_their_gobs = lists.gob_count;
  for (int32_t i = 0; i < lists.gob_count; ++i) {
    const uint8_t* at = lists.gobs + i * GROUND_KILL_RECORD_BYTES;
    k.their_gobs_this_frame[i] = {get_le32(at), get_le32(at + 4), at[8]};
  }
  do_their_kills(lists.kill_count);
  do_their_gobs(lists.gob_count);
}

// An empty list sends no frame at all. The receiver expects this from the counts in the packet,
// and also expects kills ahead of ground objects.
void send_kill_lists(const LinkKillLists& lists) {
  if (lists.kill_count > 0) tx_secure(lists.kills, lists.kill_count * KILL_RECORD_BYTES);
  if (lists.gob_count > 0) tx_secure(lists.gobs, lists.gob_count * GROUND_KILL_RECORD_BYTES);
}

// The frames the packet announced, received whatever became of the packet so
// that the link stays in step; applied only when the packet was and every
// list came whole.
void receive_kill_lists(int32_t kills, int32_t gobs, bool apply) {
  LinkKillLists lists{};
  bool whole = true;
  if (kills > 0) {
    whole = rx_secure(lists.kills, kills * KILL_RECORD_BYTES, 0) == RX_SECURE_RECEIVED;
    lists.kill_count = kills;
  }
  if (gobs > 0) {
    // The receive call stands before "&& whole" on purpose: the other way round, a failed first
    // list would skip this read and leave the frame to be taken for the next packet.
    whole = rx_secure(lists.gobs, gobs * GROUND_KILL_RECORD_BYTES, 0) == RX_SECURE_RECEIVED && whole;
    lists.gob_count = gobs;
  }
  // Reached after the reads, so a refused packet still has its frames drained. The caller has
  // already counted that packet as dropped.
  if (!apply || (kills == 0 && gobs == 0)) return;
  // One damaged list discards both, so kills are not applied without the ground objects sent with
  // them.
  if (!whole) {
    ++two_player.counts.kill_lists_dropped;
    return;
  }
  apply_partner_kills(lists);
}

}  // namespace

// --- encode and decode ----------------------------------------------------

void encode_pilot_gunner_packet(const PilotGunnerPacket& p, uint8_t* b) {
  // Clearing first gives bytes 20 to 23 and 51, which no field uses, the zeros that the decoder
  // insists on.
  std::memset(b, 0, PILOT_GUNNER_PACKET_BYTES);
  put_le32(b + 0, p.heading);
  put_le32(b + 4, p.pitch);
  put_le32(b + 8, p.roll);
  put_le32(b + 12, p.projected_flight_time);
  put_le32(b + 16, p.rate_of_climb);
  put_le16(b + 24, p.fuel);
  put_le16(b + 26, p.mass);
  put_le16(b + 28, p.target_drone);
  put_le16(b + 30, p.target_task);
  // Position in this list fixes the byte: entry i lands at 32 + i, so key_count, entry 12, is byte
  // 44. The 19 entries fill bytes 32 to 50. The decoder's list and pilot_byte depend on the same
  // order.
  const uint8_t bytes[] = {p.kill_count,   p.gob_count,     p.combined_torque, p.torque_1,
                           p.torque_2,     p.temperature_1, p.temperature_2,   p.rpm_1,
                           p.rpm_2,        p.rotor_rpm,     p.collective,      p.die_flag,
                           p.key_count,    p.sidespeed,     p.airspeed,        p.quick_message,
                           p.frame_ticks,  p.landing_grade, p.flags};
  std::memcpy(b + 32, bytes, sizeof bytes);
  put_words(b + 52, p.position, 3);
  put_words(b + 64, p.target_position, 3);
  put_le32(b + 76, p.target_kind);
  put_le32(b + 80, p.target_classification);
  for (int i = 0; i < TWO_PLAYER_KEYS_PER_FRAME; ++i) put_le16(b + 84 + 2 * i, p.keys[i]);
}

// from_pilot names the sender's seat, not the reader's. The struct is filled completely before any
// check, so its kill counts can be read even when the result is false; rx_serial_packet needs them
// to stay in step with the frames that follow.
bool decode_pilot_gunner_packet(const uint8_t* b, bool from_pilot, PilotGunnerPacket& p) {
  p = PilotGunnerPacket{};
  p.heading = get_le32(b + 0);
  p.pitch = get_le32(b + 4);
  p.roll = get_le32(b + 8);
  p.projected_flight_time = get_le32(b + 12);
  p.rate_of_climb = get_le32(b + 16);
  p.fuel = get_le16(b + 24);
  p.mass = get_le16(b + 26);
  p.target_drone = get_le16(b + 28);
  p.target_task = get_le16(b + 30);
  uint8_t* bytes[] = {&p.kill_count,   &p.gob_count,     &p.combined_torque, &p.torque_1,
                      &p.torque_2,     &p.temperature_1, &p.temperature_2,   &p.rpm_1,
                      &p.rpm_2,        &p.rotor_rpm,     &p.collective,      &p.die_flag,
                      &p.key_count,    &p.sidespeed,     &p.airspeed,        &p.quick_message,
                      &p.frame_ticks,  &p.landing_grade, &p.flags};
  for (std::size_t i = 0; i < std::size(bytes); ++i) *bytes[i] = b[32 + i];
  get_words(b + 52, p.position, 3);
  get_words(b + 64, p.target_position, 3);
  p.target_kind = get_le32(b + 76);
  p.target_classification = get_le32(b + 80);
  for (int i = 0; i < TWO_PLAYER_KEYS_PER_FRAME; ++i) p.keys[i] = get_le16(b + 84 + 2 * i);

  // Limits that hold for either sender: list sizes, die flag, message number, known flags, keys
  // and the unused bytes.
  bool valid = p.kill_count <= MAX_LINK_KILLS && p.gob_count <= MAX_LINK_GROUND_KILLS &&
               p.die_flag <= LAST_DIE_FLAG && p.quick_message <= QUICK_MESSAGES &&
               (p.flags & ~PILOT_GUNNER_FLAGS) == 0 && keys_valid(p) && all_zero(b, 20, 24) && b[51] == 0;
  // Bytes 28 to 31 and 64 to 83 describe the gunner's target, so a pilot must leave them zero.
  // Bytes 52 to 63 are a position from either seat and are not tested here. The keys from 84 on
  // have been checked by keys_valid.
  for (int offset = 0; offset < 84 && valid; ++offset) {
    // The other seat's bytes are zero.
    const bool others = from_pilot ? offset >= 64 || offset == 28 || offset == 29 || offset == 30 || offset == 31
                                   : pilot_byte(offset);
    if (others && b[offset] != 0) valid = false;
  }
  // The flags byte is shared by both seats, so the zero scan cannot catch this bit, which the
  // pilot alone sets.
  if (!from_pilot && (p.flags & LINK_LANDED) != 0) valid = false;
  if (from_pilot) {
    valid = valid && on_map(p.position) && p.fuel >= 0 && p.mass >= 0 && p.collective <= 100 &&
            p.frame_ticks <= MAX_FRAME_TICKS && p.landing_grade <= LANDING_DITCHED &&
            p.projected_flight_time >= 0;
  } else {
    // A target needs a kind within the known range and a position on the map; no target needs
    // neither.
    const bool located = p.target_kind == TARGET_NONE ||
                         (p.target_kind >= TARGET_GROUND_OBJECT && p.target_kind <= TARGET_FIXED_POINT &&
                          on_map(p.target_position));
    // Drone and task numbers belong to a mobile target alone. Any other kind must carry zeros, and
    // a negative number is refused for all kinds.
    valid = valid && located && p.target_classification >= TARGET_CLASS_UNKNOWN &&
            p.target_classification <= TARGET_CLASS_AIR &&
            (p.target_kind == TARGET_MOBILE_OBJECT || (p.target_drone == 0 && p.target_task == 0)) &&
            p.target_drone >= 0 && p.target_task >= 0;
  }
  return valid;
}

// Bytes 94 and 95 stay zero from the clearing, and the decoder checks them.
void encode_leader_wingman_packet(const LeaderWingmanPacket& p, uint8_t* b) {
  std::memset(b, 0, LEADER_WINGMAN_PACKET_BYTES);
  put_words(b + 0, p.position, 3);
  // Sends the attitude matrix as nine consecutive words from its first element, filling bytes 12
  // to 47.
  put_words(b + 12, &p.attitude.m[0][0], 9);
  put_le32(b + 48, p.airspeed);
  put_le32(b + 52, p.weapon_type);
  put_words(b + 56, p.target_data, 3);
  put_le32(b + 68, p.round_state);
  put_le32(b + 72, p.target_kind);
  put_words(b + 76, p.barrel, 3);
  const uint8_t bytes[] = {p.kill_count,    p.gob_count,   p.die_flag,
                           p.quick_message, p.frame_ticks, p.flags};
  std::memcpy(b + 88, bytes, sizeof bytes);
}

// Fills the struct before judging it, as the pilot/gunner decoder does, so the kill counts are
// readable after a refusal.
bool decode_leader_wingman_packet(const uint8_t* b, LeaderWingmanPacket& p) {
  p = LeaderWingmanPacket{};
  get_words(b + 0, p.position, 3);
  get_words(b + 12, &p.attitude.m[0][0], 9);
  p.airspeed = get_le32(b + 48);
  p.weapon_type = get_le32(b + 52);
  get_words(b + 56, p.target_data, 3);
  p.round_state = get_le32(b + 68);
  p.target_kind = get_le32(b + 72);
  get_words(b + 76, p.barrel, 3);
  p.kill_count = b[88];
  p.gob_count = b[89];
  p.die_flag = b[90];
  p.quick_message = b[91];
  p.frame_ticks = b[92];
  p.flags = b[93];

  const bool fired = (p.flags & LINK_FIRED) != 0;
  const bool gun = p.weapon_type == TURRET_GUN || p.weapon_type == CHAIN_GUN;
  bool target = false;
  // The three target words change meaning with the kind: zeros for none, a map position for a
  // ground object, and task number, drone number and zero for a mobile one. Other kinds leave
  // target false, and the packet is refused.
  switch (p.target_kind) {
    case TARGET_NONE:
      target = p.target_data[0] == 0 && p.target_data[1] == 0 && p.target_data[2] == 0;
      break;
    case TARGET_GROUND_OBJECT:
      target = on_map(p.target_data);
      break;
    case TARGET_MOBILE_OBJECT:
      target = p.target_data[0] >= 0 && p.target_data[1] >= 0 && p.target_data[2] == 0;
      break;
    default:
      break;
  }
  // Without the fired bit, type and round state must both be zero, so a shot cannot arrive half
  // announced.
  const bool weapon = fired ? p.weapon_type >= 1 && p.weapon_type <= LAST_NET_WEAPON
                            : p.weapon_type == 0 && p.round_state == 0;
  // A barrel position is expected for a fired gun and must be zero in all other cases.
  const bool barrel = fired && gun ? on_map(p.barrel) : p.barrel[0] == 0 && p.barrel[1] == 0 && p.barrel[2] == 0;
  // Among these, the sender-dead bit has to agree with the die flag: either both are set or
  // neither is. The gather sets them together.
  return on_map(p.position) && p.airspeed >= -LARGEST_NET_AIRSPEED && p.airspeed <= LARGEST_NET_AIRSPEED &&
         target && weapon && barrel && p.kill_count <= MAX_LINK_KILLS &&
         p.gob_count <= MAX_LINK_GROUND_KILLS && p.die_flag <= LAST_DIE_FLAG &&
         p.quick_message <= QUICK_MESSAGES && p.frame_ticks <= MAX_FRAME_TICKS &&
         (p.flags & ~LEADER_WINGMAN_FLAGS) == 0 && ((p.flags & LINK_SENDER_DEAD) != 0) == (p.die_flag != 0) &&
         all_zero(b, 94, 96);
}

// --- the flight's link ------------------------------------------------------

void initialise_serial_game() {
  trace_startup_step("initialise_serial_game");
  // Starts from a fresh record, so notes, packets and counts of an earlier flight do not leak into
  // this one.
  two_player = TwoPlayerFlight{};
  if (game_mode == GAME_MODE_PILOT_GUNNER) {
    clear_multi_player_list();
  } else if (is_leader_wingman_mode()) {
    initialise_leader_wingman_game();
  } else {
    fatal_game_mode();
    return;
  }
  combat_score = 0;
  initialise_two_player_key_events();
  initialise_kills_list();
}

// Run from initialise_serial_game, and needs rank_mode and the two helicopter objects in
// multi_player_list to be set beforehand.
void initialise_leader_wingman_game() {
  trace_startup_step("initialise_leader_wingman_game");
  two_player.weapon_fired = two_player.chaff_released = two_player.flare_released = 0;
  combat_score = 0;
  // The hand-shake named both helicopters; the list keeps them.
  const int32_t objects[2] = {multi_player_list[0].helicopter_object, multi_player_list[1].helicopter_object};
  clear_multi_player_list();
  // program outlives a flight, so this runs once per program run and the kill record carries over
  // from one game to the next.
  if (!program.kill_scores_cleared) {
    program.kill_scores_cleared = 1;
    initialise_multi_player_kill_record();
  }
  // Each side derives its number from its own rank. Leader 0 and wingman 1 make partner_connection
  // point at the other on both machines.
  my_connection_number = rank_mode == RANK_WINGMAN ? 1 : 0;
  for (int32_t c = 0; c < 2; ++c) {
    PlayerListEntry& entry = multi_player_list[c];
    std::snprintf(entry.name, sizeof entry.name, "Player %d", c + 1);
    entry.connection_number = static_cast<int8_t>(c);
    // An entry whose object is 0 falls back to the standard helicopter.
    entry.helicopter_object = objects[c] != 0 ? objects[c] : VREL_HELICOPTER_OBJECT;
  }
  two_player.displayed_mate_dead = 0;
}

// Fills this seat's half and the shared fields; the rest keeps its defaults, since the partner's
// decoder refuses a packet with the other seat's bytes set. It consumes the landing grade, quick
// message and key list, so a second call before sending would lose them.
void get_tx_pilot_gunner_packet() {
  PilotGunnerPacket& p = two_player.tx_pilot_gunner_packet;
  p = PilotGunnerPacket{};
  if (!seat_known()) return;
  if (control_mode == CONTROL_PILOT) {
    if (model_vp) {
      p.position[0] = model_vp->x;
      p.position[1] = model_vp->y;
      p.position[2] = model_vp->z;
    }
    p.heading = model_heading;
    p.pitch = model_pitch;
    p.roll = model_roll;
    p.rate_of_climb = model_rate_of_climb;
    // Clamping before the narrowing keeps a large value from turning negative, which the decoder
    // refuses: 40000 is sent as 32767 rather than as -25536.
    p.fuel = static_cast<int16_t>(std::clamp(model_fuel, 0, 32767));
    p.mass = static_cast<int16_t>(std::clamp(model_mass, 0, 32767));
    auto gauge = [](double v) { return static_cast<uint8_t>(rounded_within(v, 255)); };
    p.combined_torque = gauge(model_combined_torque);
    p.torque_1 = gauge(model_engine_torque_1);
    p.torque_2 = gauge(model_engine_torque_2);
    p.temperature_1 = gauge(model_engine_temp_1);
    p.temperature_2 = gauge(model_engine_temp_2);
    p.rpm_1 = gauge(model_engine_rpm_1);
    p.rpm_2 = gauge(model_engine_rpm_2);
    p.rotor_rpm = gauge(model_rotor_rpm);
    // Capped at 100 and not at a byte's 255, because the decoder refuses a larger collective.
    p.collective = static_cast<uint8_t>(rounded_within(model_collective, 100));
    p.sidespeed = static_cast<uint8_t>(model_sidespeed);
    p.airspeed = static_cast<uint8_t>(model_airspeed);
    if (vrel_landed) p.flags |= LINK_LANDED;
    p.landing_grade = static_cast<uint8_t>(two_player.two_player_landing_type);
    // Cleared once taken, so one landing is evaluated once on the gunner's side.
    two_player.two_player_landing_type = 0;
    // An endless flight time, with no fuel burning, is sent as INT32_MAX.
    p.projected_flight_time = rounded_within(projected_flight_time, INT32_MAX);
    p.frame_ticks = static_cast<uint8_t>(std::clamp(actual_frame_ticks, 0, MAX_FRAME_TICKS));
  } else {
    const TargetRecord& t = silicon_gunner.current_target;
    p.target_kind = t.kind;
    if (t.kind != TARGET_NONE) {
      // The position field does double duty: from the gunner it holds the target's relative
      // position, from the pilot the helicopter's own.
      p.position[0] = t.relative_position.x;
      p.position[1] = t.relative_position.y;
      p.position[2] = t.relative_position.z;
      p.target_position[0] = t.position.x;
      p.target_position[1] = t.position.y;
      p.target_position[2] = t.position.z;
      p.target_classification = t.classification;
    }
    if (t.kind == TARGET_MOBILE_OBJECT) {
      const auto* instance = static_cast<const Object3dInstance*>(t.object);
      // An instance leads to a drone only if its owner kind says so. The wire carries numbers, as
      // a pointer has no meaning on the partner's machine.
      const auto* drone = instance && instance->owner_kind == INSTANCE_OWNER_DRONE ? static_cast<const Drone*>(instance->owner) : nullptr;
      if (drone == nullptr) {
        VREL_FATAL("target_drone == NULL");
        return;
      }
      p.target_drone = static_cast<int16_t>(drone->number);
      p.target_task = static_cast<int16_t>(drone->task ? drone->task->number : 0);
    }
  }
  if (two_player_going_to_quit) p.flags |= LINK_COUNTDOWN;
  p.quick_message = static_cast<uint8_t>(take_quick_message());
  p.die_flag = static_cast<uint8_t>(die_flag);
  p.key_count = static_cast<uint8_t>(two_player_key_count);
  for (int32_t i = 0; i < two_player_key_count; ++i) p.keys[i] = static_cast<int16_t>(two_player_keys[i]);
  // The keys are in the packet now; leaving them queued would have the partner dispatch them again
  // next time.
  initialise_two_player_key_events();
}

// Applies the partner's half: a pilot takes over the gunner's target, a gunner the helicopter's
// motion and gauges. Expects a packet that has passed decoding.
void set_rx_pilot_gunner_packet() {
  const PilotGunnerPacket& p = two_player.rx_pilot_gunner_packet;
  if (!seat_known()) return;
  if (control_mode == CONTROL_PILOT) {
    TargetRecord& t = silicon_gunner.current_target;
    t.relative_position = {p.position[0], p.position[1], p.position[2]};
    t.position = {p.target_position[0], p.target_position[1], p.target_position[2]};
    t.kind = p.target_kind;
    t.classification = p.target_classification;
    locate_target(t, p.target_task, p.target_drone);
  } else {
    model_heading = p.heading;
    model_pitch = p.pitch;
    model_roll = p.roll;
    // Once the helicopter is lost, its position here is no longer overwritten by the pilot's
    // packets, though the attitude values above still are.
    if (die_flag == DIE_FLYING && user_drone && !user_drone->killed && model_vp) {
      // Removed while model_vp still holds the old position, and placed again when the new
      // position and matrix are both in.
      if (model_3d) remove_mobile_object(model_3d);
      model_vp->x = p.position[0];
      model_vp->y = p.position[1];
      model_vp->z = p.position[2];
      get_transformation_matrix(p.heading, p.pitch, p.roll, model_vp->matrix);
      if (model_3d) place_mobile_object(model_3d);
    }
    model_rate_of_climb = p.rate_of_climb;
    model_sidespeed = p.sidespeed;
    model_airspeed = p.airspeed;
    // Derived here because the packet has just the byte-sized airspeed: 70 becomes 70 * 432 * 3.6
    // / 840 = 129.6.
    model_airspeed_km = p.airspeed * 432.0 * 3.6 / 840.0;
    model_fuel = p.fuel;
    model_mass = p.mass;
    model_combined_torque = p.combined_torque;
    model_engine_torque_1 = p.torque_1;
    model_engine_torque_2 = p.torque_2;
    model_engine_temp_1 = p.temperature_1;
    model_engine_temp_2 = p.temperature_2;
    model_engine_rpm_1 = p.rpm_1;
    model_engine_rpm_2 = p.rpm_2;
    model_rotor_rpm = p.rotor_rpm;
    model_collective = p.collective;
    vrel_landed = (p.flags & LINK_LANDED) != 0;
    // Zero means no landing since the pilot's last packet.
    if (p.landing_grade != 0) record_landing_evaluation(p.landing_grade);
    projected_flight_time = p.projected_flight_time;
    next_frame_ticks = p.frame_ticks;
  }
  show_quick_message(p.quick_message);
  if (p.flags & LINK_COUNTDOWN) two_player_exit_countdown = 1;
  if (p.die_flag != DIE_FLYING) set_die_flag(p.die_flag);
  const int32_t seat = control_mode;
  // The partner's keys belong to the other seat, so they are dispatched as if this player held
  // both. The real seat must be put back afterwards, since seat_known refuses CONTROL_BOTH.
  control_mode = CONTROL_BOTH;
  // Stops notify_two_player_key_event from queueing these keys; without it they would bounce
  // between the two machines.
  program.replaying_keys = 1;
  for (int32_t i = 0; i < p.key_count; ++i) dispatch_key(static_cast<uint16_t>(p.keys[i]));
  program.replaying_keys = 0;
  control_mode = seat;
}

// Consumes the shot, chaff, flare and message notes, and in combat also settles the score, so it
// does more than fill the packet.
void get_tx_leader_wingman_packet() {
  LeaderWingmanPacket& p = two_player.tx_leader_wingman_packet;
  p = LeaderWingmanPacket{};
  if (model_vp) {
    p.position[0] = model_vp->x;
    p.position[1] = model_vp->y;
    // The receiver adds the offset back in set_rx_leader_wingman_packet; changing one side alone
    // would shift the partner's height.
    p.position[2] = model_vp->z - POSITION_Z_OFFSET;
    p.attitude = model_vp->matrix;
  }
  p.airspeed = model_airspeed;
  p.frame_ticks = static_cast<uint8_t>(std::clamp(actual_frame_ticks, 0, MAX_FRAME_TICKS));
  const TargetRecord& t = silicon_gunner.current_target;
  // Ground and mobile targets are passed on; a fixed point is not, and the decoder would refuse
  // it.
  if (t.kind == TARGET_GROUND_OBJECT) {
    p.target_kind = TARGET_GROUND_OBJECT;
    p.target_data[0] = t.position.x;
    p.target_data[1] = t.position.y;
    p.target_data[2] = t.position.z;
  } else if (t.kind == TARGET_MOBILE_OBJECT) {
    const auto* instance = static_cast<const Object3dInstance*>(t.object);
    const auto* drone = instance && instance->owner_kind == INSTANCE_OWNER_DRONE ? static_cast<const Drone*>(instance->owner) : nullptr;
    if (drone == nullptr) {
      VREL_FATAL("NULL drone ptr");
      return;
    }
    p.target_kind = TARGET_MOBILE_OBJECT;
    // A drone without a task is sent as task 0. Task first, drone number second is the order the
    // receiver relies on.
    p.target_data[0] = drone->task ? drone->task->number : 0;
    p.target_data[1] = drone->number;
  }
  if (two_player_going_to_quit) p.flags |= LINK_COUNTDOWN;
  p.quick_message = static_cast<uint8_t>(take_quick_message());
  if (two_player.weapon_fired) {
    p.weapon_type = two_player.fired_weapon_type;
    p.round_state = static_cast<int32_t>(two_player.fired_round_state);
    p.flags |= LINK_FIRED;
    if (p.weapon_type == TURRET_GUN || p.weapon_type == CHAIN_GUN) std::copy_n(two_player.fired_barrel, 3, p.barrel);
    two_player.weapon_fired = 0;
  }
  if (two_player.chaff_released) p.flags |= LINK_CHAFF;
  if (two_player.flare_released) p.flags |= LINK_FLARES;
  two_player.chaff_released = two_player.flare_released = 0;
  // Tested before the value is narrowed to a byte, which could otherwise wrap a bad flag into a
  // plausible one.
  if (die_flag < 0 || die_flag > LAST_DIE_FLAG) {
    VREL_FATAL("Unknown die flag = %d", die_flag);
    return;
  }
  p.die_flag = static_cast<uint8_t>(die_flag);
  if (game_mode == GAME_MODE_COMBAT) decide_combat_score(die_flag);
  if (die_flag != DIE_FLYING) p.flags |= LINK_SENDER_DEAD;
  // A mission that gave the partner no helicopter flies on without it.
  Drone* partner = partner_drone();
  // Tells the partner that his helicopter is destroyed in this world. In combat this also ends the
  // fight here, but after p.die_flag was filled, so this packet still carries the earlier flag.
  if (partner && partner->killed) {
    p.flags |= LINK_RECEIVER_DESTROYED;
    if (game_mode == GAME_MODE_COMBAT) set_die_flag(DIE_PARTNER_LOST);
  }
}

void set_rx_leader_wingman_packet() {
  const LeaderWingmanPacket& p = two_player.rx_leader_wingman_packet;
  PlayerListEntry* entry = partner_entry();
  if (entry == nullptr) return;
  // Works on a copy, so fields the packet does not mention keep their values and the real entry is
  // not touched here before the report is accepted.
  PlayerListEntry report = *entry;
  report.x = p.position[0];
  report.y = p.position[1];
  report.z = p.position[2] + POSITION_Z_OFFSET;
  report.attitude = p.attitude;
  report.airspeed = p.airspeed;
  const bool fired = (p.flags & LINK_FIRED) != 0;
  if (fired) {
    report.fired_weapon_type = p.weapon_type;
    report.round_parameter = p.round_state;
    report.target_kind = p.target_kind;
    const bool gun = p.weapon_type == TURRET_GUN || p.weapon_type == CHAIN_GUN;
    std::copy_n(gun ? p.barrel : p.target_data, 3, report.target_data);
  }
  // A refused report stops the rest from being applied. The raised drop count is also how
  // rx_serial_packet learns that a well-formed packet was not used.
  if (!accept_remote_player_report(partner_connection(), report)) {
    ++two_player.counts.packets_dropped;
    return;
  }
  // The wingman takes over the leader's frame length; the leader ignores the wingman's.
  if (rank_mode == RANK_WINGMAN) next_frame_ticks = p.frame_ticks;
  if (Drone* drone = entry->drone) {
    // The old target is released and cleared before the search, so a target unknown in this world
    // leaves the drone with none instead of a stale one.
    release_target_sanely(drone->target);
    drone->target = nullptr;
    if (p.target_kind == TARGET_GROUND_OBJECT) {
      const Vector3 at{p.target_data[0], p.target_data[1], p.target_data[2]};
      if (GroundObjectRecord* object = locate_ground_object(at)) drone->target = designate_ground_target(object, at);
    } else if (p.target_kind == TARGET_MOBILE_OBJECT) {
      // Task number first, then drone number, the same order locate_target passes.
      if (Drone* target = find_drone_given_droneid_and_taskid(p.target_data[0], p.target_data[1])) {
        drone->target = get_drone_as_target(target);
      }
    }
    if (p.flags & LINK_CHAFF) drone_do_chaff(drone);
    if (p.flags & LINK_FLARES) drone_do_flare(drone);
  }
  show_quick_message(p.quick_message);
  analyse_rx_serial_die_flag(p.die_flag);
  if (p.flags & LINK_SENDER_DEAD) {
    if (game_mode == GAME_MODE_COMBAT) {
      set_die_flag(DIE_PARTNER_LOST);
    } else if (!two_player.displayed_mate_dead) {
      two_player.displayed_mate_dead = 1;
      add_comms_panel_message(rank_mode == RANK_WINGMAN ? "PLAYER 1 - DEAD" : "PLAYER 2 - DEAD",
                              MESSAGE_PRIORITY, MATE_DEAD_DURATION);
    }
    destroy_partner_drone();
  }
  // The partner's view is final: this helicopter is marked killed even if it took no damage in
  // this world.
  if (p.flags & LINK_RECEIVER_DESTROYED) {
    if (user_drone) user_drone->killed = 1;
    set_die_flag(DIE_LOST_AS_PARTNER_REPORTS);
  }
  if (p.flags & LINK_COUNTDOWN) two_player_exit_countdown = 1;
}

// Translates the partner's end into this side's. His loss becomes DIE_PARTNER_LOST here in combat,
// and his DIE_PARTNER_LOST means this player was lost. Outside the leader/wingman modes it does
// nothing.
void analyse_rx_serial_die_flag(int32_t flag) {
  const bool combat = game_mode == GAME_MODE_COMBAT;
  if (!combat && game_mode != GAME_MODE_COOPERATIVE && game_mode != GAME_MODE_ZARNOK_COOPERATIVE) return;
  switch (flag) {
    case DIE_FLYING:
      break;
    case DIE_QUIT:
    case DIE_END_REQUESTED:
      set_die_flag(flag);
      two_player_exit_gameloop();
      break;
    case DIE_LINK_FAILED:
    case DIE_LINK_FAILED_2:
    case DIE_LINK_FAILED_3:
      set_die_flag(flag);
      // A failed link ends the loop at once, without going through two_player_exit_gameloop as the
      // other endings do.
      game_loop_active = 0;
      break;
    case DIE_PARTNER_LOST: {
      // The crash this starts shows its own view: the one to ask about is the one before.
      const bool crashing = view_mode == VIEW_CRASH;
      set_die_flag(DIE_LOST_AS_PARTNER_REPORTS);
      // In combat, a crash view that was already showing is not cut short from here.
      if (!combat || !crashing) two_player_exit_gameloop();
      if (combat && combat_score == 0) combat_score = -1;
      break;
    }
    case DIE_CRASHED:
    case DIE_CRASH_LANDING:
    case DIE_SHOT_DOWN:
    case DIE_LOST_AS_PARTNER_REPORTS:
    case DIE_OVER_SPEED:
    case DIE_DITCHED:
      // In the cooperative modes the partner's loss does not end this flight; just his drone is
      // removed.
      if (combat) {
        set_die_flag(DIE_PARTNER_LOST);
        two_player_exit_gameloop();
        if (combat_score == 0) combat_score = 1;
      }
      destroy_partner_drone();
      break;
    default:
      // Decoding keeps the flag within 0 to 12.
      break;
  }
}

void destroy_partner_drone() {
  Drone* drone = partner_drone();
  // The killed test makes repeated calls harmless. One packet can lead here twice, through the die
  // flag and through the sender-dead bit.
  if (drone && !drone->killed) kill_3d_instance(&drone->instance, nullptr);
}

void tx_serial_packet() {
  trace_startup_step("tx_serial_packet");
  // Taken before the packet is encoded, because the counts inside it must match the frames sent
  // after it.
  LinkKillLists lists = take_frame_kills();
  // Serves both layouts, so the pilot/gunner size must not fall below LEADER_WINGMAN_PACKET_BYTES.
  // rx_serial_packet has the same buffer.
  uint8_t bytes[PILOT_GUNNER_PACKET_BYTES];
  if (game_mode == GAME_MODE_PILOT_GUNNER) {
    get_tx_pilot_gunner_packet();
    two_player.tx_pilot_gunner_packet.kill_count = static_cast<uint8_t>(lists.kill_count);
    two_player.tx_pilot_gunner_packet.gob_count = static_cast<uint8_t>(lists.gob_count);
    encode_pilot_gunner_packet(two_player.tx_pilot_gunner_packet, bytes);
    tx_secure(bytes, PILOT_GUNNER_PACKET_BYTES);
  } else if (is_leader_wingman_mode()) {
    get_tx_leader_wingman_packet();
    two_player.tx_leader_wingman_packet.kill_count = static_cast<uint8_t>(lists.kill_count);
    two_player.tx_leader_wingman_packet.gob_count = static_cast<uint8_t>(lists.gob_count);
    encode_leader_wingman_packet(two_player.tx_leader_wingman_packet, bytes);
    tx_secure(bytes, LEADER_WINGMAN_PACKET_BYTES);
  } else {
    fatal_game_mode();
    return;
  }
  ++two_player.counts.packets_sent;
  // Follows the packet, as the receiver learns from it how many bytes to ask for.
  send_kill_lists(lists);
}

// Builds the same packet for a caller that does its own sending. The buffer must hold
// PILOT_GUNNER_PACKET_BYTES, and the kill counts are not filled in.
void build_network_pilot_gunner_packet(uint8_t* bytes) {
  get_tx_pilot_gunner_packet();
  encode_pilot_gunner_packet(two_player.tx_pilot_gunner_packet, bytes);
  ++two_player.counts.packets_sent;
}

// Counterpart of build_network_pilot_gunner_packet. If this player is the gunner, the sender must
// be the pilot, which decides whose bytes have to be zero.
void apply_network_pilot_gunner_packet(const uint8_t* bytes) {
  if (decode_pilot_gunner_packet(bytes, control_mode == CONTROL_GUNNER, two_player.rx_pilot_gunner_packet)) {
    set_rx_pilot_gunner_packet();
    ++two_player.counts.packets_applied;
  } else {
    ++two_player.counts.packets_dropped;
  }
}

void rx_serial_packet() {
  trace_startup_step("rx_serial_packet");
  // After a failed link there is nothing to wait for.
  if (die_flag == DIE_LINK_FAILED || die_flag == DIE_LINK_FAILED_3) return;
  const bool pilot_gunner = game_mode == GAME_MODE_PILOT_GUNNER;
  if (!pilot_gunner && !is_leader_wingman_mode()) {
    fatal_game_mode();
    return;
  }
  uint8_t bytes[PILOT_GUNNER_PACKET_BYTES];
  const int32_t length = pilot_gunner ? PILOT_GUNNER_PACKET_BYTES : LEADER_WINGMAN_PACKET_BYTES;
  const int32_t result = rx_secure(bytes, length, 0);
  // A failure and a lost carrier set different die flags. Both return before the kill lists, since
  // without a packet there are no counts to go by.
  if (result == RX_SECURE_FAILED) {
    set_die_flag(DIE_LINK_FAILED);
    return;
  }
  if (result == RX_SECURE_NO_CARRIER) {
    set_die_flag(DIE_LINK_FAILED_3);
    return;
  }
  if (result != RX_SECURE_RECEIVED) {
    VREL_FATAL("FREAKY, MAN");
    return;
  }
  bool valid;
  int32_t kills, gobs;
  if (pilot_gunner) {
    // The result is kept rather than acted on at once: the counts are needed below even for a
    // refused packet.
    valid = decode_pilot_gunner_packet(bytes, control_mode == CONTROL_GUNNER, two_player.rx_pilot_gunner_packet);
    kills = two_player.rx_pilot_gunner_packet.kill_count;
    gobs = two_player.rx_pilot_gunner_packet.gob_count;
  } else {
    valid = decode_leader_wingman_packet(bytes, two_player.rx_leader_wingman_packet);
    kills = two_player.rx_leader_wingman_packet.kill_count;
    gobs = two_player.rx_leader_wingman_packet.gob_count;
  }
  if (valid) {
    // set_rx_leader_wingman_packet can still turn down a valid packet. Comparing the drop count
    // before and after keeps such a packet from being counted as applied too.
    const int32_t dropped = two_player.counts.packets_dropped;
    if (pilot_gunner) {
      set_rx_pilot_gunner_packet();
    } else {
      set_rx_leader_wingman_packet();
    }
    if (two_player.counts.packets_dropped == dropped) ++two_player.counts.packets_applied;
  } else {
    ++two_player.counts.packets_dropped;
  }
  // Counts out of bounds announce no frame a partner could have sent.
  if (kills <= MAX_LINK_KILLS && gobs <= MAX_LINK_GROUND_KILLS) receive_kill_lists(kills, gobs, valid);
}

// --- notes from the flight ----------------------------------------------

void store_round_data_for_two_player(const WeaponRound& round) {
  // One slot, not a queue: a further round before the next packet replaces this one. The round's
  // random state and start position go along with its type.
  two_player.weapon_fired = 1;
  two_player.fired_weapon_type = round.type;
  two_player.fired_round_state = round.random_state;
  two_player.fired_barrel[0] = round.position.x;
  two_player.fired_barrel[1] = round.position.y;
  two_player.fired_barrel[2] = round.position.z;
}
// A flag, so several releases between two packets reach the partner as one; flares work alike.
void store_chaff_data_for_two_player() { two_player.chaff_released = 1; }
void store_flare_data_for_two_player() { two_player.flare_released = 1; }

void store_landing_type_for_two_player(int32_t grade) {
  trace_startup_step("store_landing_type_for_two_player");
  // Held within the range the decoder accepts, because a grade beyond it would cost the whole
  // packet.
  two_player.two_player_landing_type = std::clamp(grade, 0, static_cast<int32_t>(LANDING_DITCHED));
}

// --- quick messages and keys ----------------------------------------------

void initialise_two_player_messages() {
  for (int32_t set = 0; set < QUICK_MESSAGE_SETS; ++set) {
    for (int32_t number = QUICK_MESSAGES; number >= 1; --number) {
      char key[40];
      // Preference keys count from 0 while messages count from 1: message 3 of the first set is
      // stored as "Gunner to Pilot 2".
      std::snprintf(key, sizeof key, "%s %d", QUICK_MESSAGE_DEFAULTS[set].name, number - 1);
      char* text = program.messages[set][number - 1];
      if (!get_preferences_string(key, text, QUICK_MESSAGE_SIZE + 1)) {
        // A missing text takes its default, cut to QUICK_MESSAGE_SIZE if longer, and is written
        // back so the preferences hold it from then on.
        std::snprintf(text, QUICK_MESSAGE_SIZE + 1, "%s", QUICK_MESSAGE_DEFAULTS[set].defaults[number - 1]);
        set_preferences_string(key, text);
      }
    }
  }
  two_player.message_chosen = 0;
}

// Points into storage that lasts for the program's run, so the caller must not free it. A set or
// number out of range gives an empty text.
const char* get_two_player_message(int32_t set, int32_t number) {
  if (set < 0 || set >= QUICK_MESSAGE_SETS || number < 1 || number > QUICK_MESSAGES) return "";
  return program.messages[set][number - 1];
}

void register_two_player_message_keys() {
  trace_startup_step("register_two_player_message_keys");
  for (KeyCode key = FIRST_MESSAGE_KEY; key < FIRST_MESSAGE_KEY + QUICK_MESSAGES; ++key) {
    register_key(key, send_two_player_message);
  }
}

// Just notes the choice; the next gather sends it, and a later key press before then replaces it.
// The third message key gives 2 + 1 = 3. Returns 1 whether or not a message was taken.
int send_two_player_message(KeyCode key, KeyBinding*) {
  const int32_t number = key - FIRST_MESSAGE_KEY + 1;
  if (two_player_message_type != NO_QUICK_MESSAGES && number >= 1 && number <= QUICK_MESSAGES) {
    two_player.message_chosen = number;
  }
  return 1;
}

void initialise_two_player_key_events() {
  std::fill(std::begin(two_player_keys), std::end(two_player_keys), 0);
  two_player_key_count = 0;
}

// Returns 1 when the key is already waiting or the list is full, and 0 when it was queued or when
// this mode or a replay queues nothing. A key therefore appears at most once in a packet.
int32_t notify_two_player_key_event(KeyCode key) {
  // A key the partner passed is not passed back.
  if (game_mode != GAME_MODE_PILOT_GUNNER || program.replaying_keys) return 0;
  const KeyCode* begin = two_player_keys;
  const KeyCode* end = begin + two_player_key_count;
  if (std::find(begin, end, key) != end) return 1;
  if (two_player_key_count == TWO_PLAYER_KEYS_PER_FRAME) return 1;
  two_player_keys[two_player_key_count++] = key;
  return 0;
}

// The partner's decoder applies this test to each key received, and one key outside the set drops
// the whole packet. Both sides must agree on it.
bool is_two_player_shared_key(int32_t key) {
  constexpr KeyCode NEXT_WAYPOINT = 49, PREVIOUS_WAYPOINT = KEY_SHIFT_BIT | 49;
  // Relies on the digit keys having consecutive codes, with KEY_0 after KEY_9.
  if (key >= KEY_1 && key <= KEY_0) return true;
  for (KeyCode shared : {KEY_U, KEY_D, KEY_T, NEXT_WAYPOINT, PREVIOUS_WAYPOINT, KEY_CTRL_BIT | KEY_Q,
                         KEY_CTRL_BIT | KEY_ESCAPE}) {
    if (key == shared) return true;
  }
  return false;
}

}  // namespace vrel
