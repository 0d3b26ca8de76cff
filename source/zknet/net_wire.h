// The network game's messages on the wire: every type's exact length, its
// fields at their offsets (little-endian), and a decoder that trusts nothing
// a datagram says. Builders and handlers live in net_messages.
#pragma once
#include <cstdint>

#include "library/maths/fixed.h"
#include "library/network/net.h"

namespace vrel {

enum NetMessageType : int32_t {
  NET_FIND_PLAYERS = 2,
  NET_I_AM_CONNECTION = 3,
  NET_COUNT_NODES = 4,
  NET_MY_NAME_IS = 5,
  NET_GAME_OPTIONS = 6,
  NET_MENU_SELECTION = 7,
  NET_WEATHER = 8,
  NET_START_GAME = 9,
  NET_INIT_GAME_SYNC = 10,
  NET_POSITION = 12,
  NET_WEAPON_FIRED = 13,
  NET_KILL_USER = 16,
  NET_USER_KILLED = 17,
  NET_LEFT_GAME = 18,
  NET_LEFT_NETWORK = 19,
  NET_RESTARTING = 20,
  NET_CRASHED = 21,
  NET_CRASHED_INTO_YOU = 22,
  NET_CHAFF = 23,
  NET_FLARES = 24,
  NET_PILOT_GUNNER = 25,
  NET_MOBILE_KILLS = 26,
  NET_GROUND_KILLS = 27,
  NET_FLAG_WON = 28,
  NET_CLIENT_HERE = 29,
  NET_SERVER_DATA = 30,
  NET_SERVER_READY = 31,
  NET_SERVER_LEFT = 32,
  NET_CLIENT_LEFT = 33,
  NET_SERVER_NOMINATION = 34,
  NET_SERVER_WAITING = 35,
  NET_SCORES = 36,
  NET_CLIENT_SYNC = 38,
  NET_TWO_PLAYER_OPTIONS = 39,
};
inline constexpr int32_t LAST_NET_MESSAGE_TYPE = NET_TWO_PLAYER_OPTIONS;

inline constexpr int32_t NET_PACKET_BYTES = 404;
inline constexpr int32_t SERVER_DATA_BYTES = 516;
inline constexpr int32_t TWO_PLAYER_OPTIONS_BYTES = 24;
inline constexpr int32_t NET_NAME_BYTES = 9;  // 8 characters and a zero
inline constexpr int32_t PILOT_GUNNER_PACKET_BYTES = 104;
inline constexpr int32_t MAX_KILLS_PER_FRAME = 63;
inline constexpr int32_t MAX_GOBS_PER_FRAME = 28;
// The z of a position message is the helicopter's less this, rounded.
inline constexpr int32_t POSITION_Z_OFFSET = 1472;
inline constexpr int32_t HIGHEST_OBJECT_NUMBER = 1018;
inline constexpr int32_t VREL_NET_HELICOPTER = 607;
inline constexpr int32_t ZARNOK_NET_HELICOPTER = 64;
inline constexpr int32_t LAST_MENU_SELECTION = 20;
inline constexpr int32_t LAST_NET_WEAPON = 19;  // the player's payload codes
inline constexpr int32_t LARGEST_NET_AIRSPEED = 2000;  // knots

// What a type of message is on the wire: its exact length (0: a type that
// is neither sent nor handled) and whether it carries the sender's name and
// needs a known sender.
struct NetMessageLayout {
  int32_t length;
  bool named;
  bool needs_sender;
};
NetMessageLayout net_message_layout(int32_t type);
// A helicopter object a peer may name: none (0), either program's, or one
// the object library holds.
bool is_known_net_object(int32_t object);

struct NetworkGameOptions {
  int32_t infinite_fuel = 0;
  int32_t unlimited_weapons = 0;
  int32_t reserved = 0;
  int32_t collisions = 0;
  int32_t game_type = 0;  // 1 deathmatch, 0 capture the flag
  friend bool operator==(const NetworkGameOptions&, const NetworkGameOptions&) = default;
};

struct KillRecord {
  int16_t drone_number = 0;
  uint8_t task_number = 0;
  uint8_t killer_code = 0;
  friend bool operator==(const KillRecord&, const KillRecord&) = default;
};

struct GroundKillRecord {
  int32_t x = 0, y = 0;
  uint8_t killer_code = 0;
  friend bool operator==(const GroundKillRecord&, const GroundKillRecord&) = default;
};

// One connection's line of the server's data, as the wire holds it: the
// position shifted right by 4 (24 bits each), the airspeed (24 bits,
// signed), the object and the top halves of the attitude's entries.
struct ServerDataEntry {
  uint32_t x = 0, y = 0, z = 0;
  int32_t airspeed = 0;
  int16_t object = 0;
  int16_t attitude[9] = {};
  friend bool operator==(const ServerDataEntry&, const ServerDataEntry&) = default;
};

struct TwoPlayerOptions {
  int32_t game_mode = 0;
  int32_t position = 0;  // the sender's own: 0 player 1, 1 player 2
  int32_t weather = 0;
  int32_t start_time = 0;
  int32_t difficulty = 0;
  friend bool operator==(const TwoPlayerOptions&, const TwoPlayerOptions&) = default;
};

struct NetEventFields {
  int32_t type = 0, z = 0, x = 0, y = 0, time = 0;
  friend bool operator==(const NetEventFields&, const NetEventFields&) = default;
};

// Every field any message carries; a type uses those its layout names.
struct NetMessage {
  int32_t type = 0;
  char name[NET_NAME_BYTES] = {};
  int32_t sender = -1;
  int32_t helicopter_object = 0;  // 2, 38
  NetworkGameOptions options;     // 6
  int32_t menu_code = 0;          // 7
  NetEventFields event;           // 7
  int32_t wind_strength = 0;      // 8
  int32_t wind_direction = 0;     // 8
  int32_t position[3] = {};       // 10, 12, 20, 29
  Matrix3 attitude{};             // 12, 20, 29
  int32_t airspeed = 0;           // 12, 29
  int32_t warmodel_seed = 0;      // 10
  int32_t weapon_seed = 0;        // 10
  int32_t target_kind = 0;        // 12, 13
  int32_t target_data[3] = {};    // 12, 13 (13 with weapon 19: the barrel)
  int32_t weapon_type = 0;        // 13
  int32_t round_state = 0;        // 13
  // 16: victim, killer's task; 17: free value, task; 21 and 22: drone and
  // task numbers; 28: the flag's team in value_b.
  int32_t value_a = 0, value_b = 0;
  uint8_t pilot_gunner[PILOT_GUNNER_PACKET_BYTES] = {};  // 25
  int32_t kill_count = 0;                                // 26
  KillRecord kills[MAX_KILLS_PER_FRAME];
  int32_t ground_kill_count = 0;  // 27
  GroundKillRecord ground_kills[MAX_GOBS_PER_FRAME];
  double time_figure = 0;  // 29 the client time, 34 the ping timer
  int32_t scores[MAX_CONNECTIONS] = {};             // 36
  ServerDataEntry server_data[MAX_CONNECTIONS];     // 30
  TwoPlayerOptions two_player;                      // 39
};

// Why a datagram was not taken as a message; NET_ACCEPTED when it was.
enum NetDropReason : int32_t {
  NET_ACCEPTED = 0,
  NET_DROP_UNKNOWN_TYPE,
  NET_DROP_LENGTH,       // shorter or longer than its type
  NET_DROP_NAME,         // no terminating zero within the name
  NET_DROP_SENDER,       // outside -1..15, unknown where it must be known, or not the peer
  NET_DROP_FIELD,        // a count, code, index, position or figure out of its range
  NET_DROP_ROLE,         // from a peer whose role does not allow it
  NET_DROP_NO_DRONE,     // about a player whose helicopter is not in the game
  NET_DROP_REASONS,
};

// Writes the message's type as the wire has it into `bytes` (zero-filled
// first, NET_PACKET_BYTES at least); returns its length, 0 for a type that
// is never sent.
int32_t encode_net_message(const NetMessage& message, uint8_t* bytes);
// Reads `length` bytes (the datagram's true length) into `message`: every
// field the type carries, each checked against its range before use.
NetDropReason decode_net_message(const uint8_t* bytes, int32_t length, NetMessage* message);

// A reader that checks before each field and fails sticky: once a read runs
// past the end, it and every later one return 0.
// Fields in little-endian order, as every message and link packet lays them
// out: `size` bytes from `at` (up to 8).
void put_little_endian(uint8_t* at, uint64_t value, int32_t size);
uint64_t get_little_endian(const uint8_t* at, int32_t size);
inline void put_le16(uint8_t* at, int32_t value) { put_little_endian(at, static_cast<uint16_t>(value), 2); }
inline void put_le32(uint8_t* at, int32_t value) { put_little_endian(at, static_cast<uint32_t>(value), 4); }
inline int16_t get_le16(const uint8_t* at) { return static_cast<int16_t>(get_little_endian(at, 2)); }
inline int32_t get_le32(const uint8_t* at) { return static_cast<int32_t>(get_little_endian(at, 4)); }

class WireReader {
 public:
  WireReader(const uint8_t* bytes, int32_t length) : bytes_(bytes), length_(length) {}
  bool ok() const { return ok_; }
  int32_t i32(int32_t offset) { return static_cast<int32_t>(unsigned_bytes(offset, 4)); }
  int16_t i16(int32_t offset) { return static_cast<int16_t>(unsigned_bytes(offset, 2)); }
  uint8_t u8(int32_t offset) { return static_cast<uint8_t>(unsigned_bytes(offset, 1)); }
  uint32_t u24(int32_t offset) { return static_cast<uint32_t>(unsigned_bytes(offset, 3)); }
  int32_t s24(int32_t offset) {
    const uint32_t v = u24(offset);
    return static_cast<int32_t>(v ^ 0x800000u) - 0x800000;
  }
  double f64(int32_t offset);
  // Copies `size` bytes; false (and `to` zeroed) past the end.
  bool copy(int32_t offset, uint8_t* to, int32_t size);

 private:
  bool fits(int32_t offset, int32_t size);
  uint64_t unsigned_bytes(int32_t offset, int32_t size);
  const uint8_t* bytes_;
  int32_t length_;
  bool ok_ = true;
};

}  // namespace vrel
