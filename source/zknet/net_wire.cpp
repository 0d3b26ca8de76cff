/*
 * Turns NetMessage structures into fixed-length little-endian datagrams and back.
 * net_message_layout gives the length and header rules of a type, and both directions start from
 * it. encode_net_message zeroes the datagram and writes the fields at their offsets without
 * checking them. decode_net_message checks length, name and sender, then decode_payload reads and
 * tests the fields through WireReader, whose failed reads yield zeros and stay recorded. Offsets
 * and field order are written out separately in the two directions, so a change to one needs the
 * same change in the other.
 */
#include "source/zknet/net_wire.h"

#include <cmath>
#include <cstring>

#include "library/3dvisual/effects_support.h"

namespace vrel {

namespace {

// Header fields of every message but 30 and 39.
constexpr int32_t TYPE_AT = 0, NAME_AT = 4, SENDER_AT = 16, PAYLOAD_AT = 20;
// Types share bytes: offset 392 is the first target number in a position or weapon message and
// value_a in a kill or crash message.
constexpr int32_t TARGET_KIND_AT = 388, TARGET_DATA_AT = 392, VALUE_A_AT = 392, VALUE_B_AT = 396;
constexpr int32_t OBJECT_AT = 72, TIME_FIGURE_AT = 76;
// Position, matrix and airspeed lie end to end: three numbers from 20, nine from 32, then the
// airspeed at 68.
constexpr int32_t MATRIX_AT = 32, AIRSPEED_AT = 68;
// Three coordinates and the airspeed at 3 bytes each, 2 for the object and nine 2-byte attitude
// values: 12 + 2 + 18 = 32.
constexpr int32_t SERVER_ENTRY_BYTES = 32;
constexpr int32_t MENU_LINE_CODE = 17;  // its x is a line of the mission list
// Records start after the count byte at 20 and one unused byte; each holds a drone number in 2
// bytes, then a task number and a killer code.
constexpr int32_t KILL_RECORDS_AT = 22, KILL_RECORD_BYTES = 4;
// Each record is x, y and a killer code, 9 bytes in use; the other three stay zero.
constexpr int32_t GOB_RECORDS_AT = 24, GOB_RECORD_BYTES = 12;
// Fields of the pilot/gunner packet the receiver indexes by or waits on.
constexpr int32_t PG_KILLS = 32, PG_GOBS = 33, PG_DIE_FLAG = 43, PG_KEYS = 44, PG_QUICK_MESSAGE = 47,
                  PG_FRAME_TICKS = 48;
// Limits on bytes inside the pilot/gunner packet. The offsets above count from the packet's own
// start, not the datagram's.
constexpr int32_t LAST_DIE_FLAG_ON_WIRE = 12, MOST_FRAME_TICKS = 200, MOST_KEYS = 10, MOST_QUICK_MESSAGE = 10;

void put32(uint8_t* bytes, int32_t offset, int32_t value) { put_le32(bytes + offset, value); }
// The bit pattern is copied into an integer and written low byte first, so the result does not
// depend on the machine's byte order.
void put_f64(uint8_t* bytes, int32_t offset, double value) {
  uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  put_little_endian(bytes + offset, bits, 8);
}

void put_position(uint8_t* bytes, const int32_t (&p)[3], int32_t at) {
  for (int32_t i = 0; i < 3; ++i) put32(bytes, at + 4 * i, p[i]);
}
void put_matrix(uint8_t* bytes, const Matrix3& m) {
  for (int32_t r = 0; r < 3; ++r)
    for (int32_t c = 0; c < 3; ++c) put32(bytes, MATRIX_AT + 12 * r + 4 * c, m.m[r][c]);
}

// Height has a floor of 0 unless the caller lowers it, as the position message does.
bool inside(int32_t x, int32_t y, int32_t z, int32_t lowest_z = 0) {
  return is_inside_theatre(x, y) && z >= lowest_z && z <= THEATRE_LIMIT;
}
bool flag(int32_t v) { return v == 0 || v == 1; }

// Serves for any three consecutive numbers, target data included, and tests no range.
void read_position(WireReader& r, int32_t (&p)[3], int32_t at) {
  for (int32_t i = 0; i < 3; ++i) p[i] = r.i32(at + 4 * i);
}
void read_matrix(WireReader& r, Matrix3& m) {
  for (int32_t row = 0; row < 3; ++row)
    for (int32_t c = 0; c < 3; ++c) m.m[row][c] = r.i32(MATRIX_AT + 12 * row + 4 * c);
}

// Target data: a world position (kind 1, or a gun's barrel) or a drone and
// task number (kind 2).
bool target_fits(const NetMessage& m, bool data_is_position) {
  if (m.target_kind < 0 || m.target_kind > 2) return false;
  // A kind 2 target's drone and task numbers pass untested, so a handler must check them before
  // using them as an index.
  if (data_is_position || m.target_kind == 1)
    return inside(m.target_data[0], m.target_data[1], m.target_data[2]);
  return true;
}

// Fields are stored as they are read, so after a false return the message is partly overwritten.
// Reads past the end give zeros here and are caught by the final test in decode_net_message.
bool decode_payload(WireReader& r, NetMessage& m) {
  switch (m.type) {
    case NET_FIND_PLAYERS:
    case NET_CLIENT_SYNC:
      m.helicopter_object = r.i32(OBJECT_AT);
      return m.helicopter_object >= 0 && m.helicopter_object <= HIGHEST_OBJECT_NUMBER;
    case NET_GAME_OPTIONS: {
      NetworkGameOptions& o = m.options;
      o.infinite_fuel = r.i32(20);
      o.unlimited_weapons = r.i32(24);
      // The reserved number is carried through without a test, unlike the four flags around it.
      o.reserved = r.i32(28);
      o.collisions = r.i32(32);
      o.game_type = r.i32(36);
      return flag(o.infinite_fuel) && flag(o.unlimited_weapons) && flag(o.collisions) && flag(o.game_type);
    }
    case NET_MENU_SELECTION:
      m.menu_code = r.i32(40);
      // The braces fill the event's members in their declared order, while the encoder writes
      // type, z, x, y, time by name; the two must agree.
      m.event = {r.i32(44), r.i32(48), r.i32(52), r.i32(56), r.i32(60)};
      // A mission list line must not be negative. Its upper end is not tested here, so the user of
      // the line has to compare it with the list.
      return m.menu_code >= 1 && m.menu_code <= LAST_MENU_SELECTION &&
             (m.menu_code != MENU_LINE_CODE || m.event.x >= 0);
    case NET_WEATHER:
      m.wind_strength = r.i32(64);
      m.wind_direction = r.i32(68);
      return true;
    case NET_INIT_GAME_SYNC:
      read_position(r, m.position, PAYLOAD_AT);
      m.warmodel_seed = r.i32(84);
      m.weapon_seed = r.i32(88);
      return inside(m.position[0], m.position[1], m.position[2]);
    case NET_POSITION:
    case NET_WEAPON_FIRED: {
      const bool position = m.type == NET_POSITION;
      if (position) {
        read_position(r, m.position, PAYLOAD_AT);
        read_matrix(r, m.attitude);
        m.airspeed = r.i32(AIRSPEED_AT);
      } else {
        m.weapon_type = r.i32(92);
        m.round_state = r.i32(108);
      }
      m.target_kind = r.i32(TARGET_KIND_AT);
      read_position(r, m.target_data, TARGET_DATA_AT);
      // The height may go as low as -POSITION_Z_OFFSET here, while the other messages with a
      // position require at least 0.
      if (position)
        return inside(m.position[0], m.position[1], m.position[2], -POSITION_Z_OFFSET) &&
               std::abs(m.airspeed) <= LARGEST_NET_AIRSPEED && target_fits(m, false);
      // For weapon types 1 and 19 the target data must be a position inside the theatre whatever
      // the target kind says.
      return m.weapon_type >= 0 && m.weapon_type <= LAST_NET_WEAPON &&
             target_fits(m, m.weapon_type == 1 || m.weapon_type == 19);
    }
    case NET_KILL_USER:
    case NET_USER_KILLED:
    case NET_CRASHED:
    case NET_CRASHED_INTO_YOU:
    case NET_FLAG_WON:
      m.value_a = r.i32(VALUE_A_AT);
      m.value_b = r.i32(VALUE_B_AT);
      // The value is a connection number and must be a valid index; value_b is not tested.
      if (m.type == NET_KILL_USER) return m.value_a >= 0 && m.value_a < MAX_CONNECTIONS;
      // Both numbers must survive a cast to 16 bits, the width of the drone and task numbers in
      // the player list: 70000 would turn into 4464 and is refused.
      if (m.type == NET_CRASHED)
        return m.value_a == static_cast<int16_t>(m.value_a) && m.value_b == static_cast<int16_t>(m.value_b);
      return true;
    case NET_RESTARTING:
      read_position(r, m.position, PAYLOAD_AT);
      read_matrix(r, m.attitude);
      return inside(m.position[0], m.position[1], m.position[2]);
    case NET_PILOT_GUNNER: {
      // The packet is copied whole and just six of its bytes are tested. They are unsigned, so an
      // upper limit is enough.
      r.copy(PAYLOAD_AT, m.pilot_gunner, PILOT_GUNNER_PACKET_BYTES);
      const uint8_t* p = m.pilot_gunner;
      return p[PG_KILLS] <= MAX_KILLS_PER_FRAME && p[PG_GOBS] <= MAX_GOBS_PER_FRAME &&
             p[PG_DIE_FLAG] <= LAST_DIE_FLAG_ON_WIRE && p[PG_KEYS] <= MOST_KEYS &&
             p[PG_QUICK_MESSAGE] <= MOST_QUICK_MESSAGE && p[PG_FRAME_TICKS] <= MOST_FRAME_TICKS;
    }
    case NET_MOBILE_KILLS:
      m.kill_count = r.u8(PAYLOAD_AT);
      // Tested before the loop because the count decides how many records are written into the
      // message's array.
      if (m.kill_count > MAX_KILLS_PER_FRAME) return false;
      for (int32_t i = 0; i < m.kill_count; ++i) {
        const int32_t at = KILL_RECORDS_AT + KILL_RECORD_BYTES * i;
        m.kills[i] = {r.i16(at), r.u8(at + 2), r.u8(at + 3)};
      }
      return true;
    case NET_GROUND_KILLS:
      m.ground_kill_count = r.u8(PAYLOAD_AT);
      if (m.ground_kill_count > MAX_GOBS_PER_FRAME) return false;
      for (int32_t i = 0; i < m.ground_kill_count; ++i) {
        const int32_t at = GOB_RECORDS_AT + GOB_RECORD_BYTES * i;
        m.ground_kills[i] = {r.i32(at), r.i32(at + 4), r.u8(at + 8)};
        // One position outside the theatre rejects the whole message, including the records read
        // before it.
        if (!is_inside_theatre(m.ground_kills[i].x, m.ground_kills[i].y)) return false;
      }
      return true;
    case NET_CLIENT_HERE:
      read_position(r, m.position, PAYLOAD_AT);
      read_matrix(r, m.attitude);
      m.airspeed = r.i32(AIRSPEED_AT);
      m.time_figure = r.f64(TIME_FIGURE_AT);
      // An infinite or not-a-number time is refused, since it would spoil any arithmetic done with
      // it later.
      return inside(m.position[0], m.position[1], m.position[2]) &&
             std::abs(m.airspeed) <= LARGEST_NET_AIRSPEED && std::isfinite(m.time_figure);
    case NET_SERVER_NOMINATION:
      m.time_figure = r.f64(TIME_FIGURE_AT);
      return std::isfinite(m.time_figure) && m.time_figure >= 0;
    case NET_SCORES:
      for (int32_t c = 0; c < MAX_CONNECTIONS; ++c) m.scores[c] = r.i32(PAYLOAD_AT + 4 * c);
      return true;
    case NET_SERVER_DATA:
      for (int32_t c = 0; c < MAX_CONNECTIONS; ++c) {
        // This message has no name or sender; the entries begin right after the type, in
        // connection order.
        const int32_t at = 4 + SERVER_ENTRY_BYTES * c;
        ServerDataEntry& e = m.server_data[c];
        e.x = r.u24(at);
        e.y = r.u24(at + 3);
        e.z = r.u24(at + 6);
        e.airspeed = r.s24(at + 9);
        e.object = r.i16(at + 12);
        for (int32_t k = 0; k < 9; ++k) e.attitude[k] = r.i16(at + 14 + 2 * k);
        // One bad entry drops the data for all connections. Whether the object really exists is
        // left to take_server_data.
        if (e.object < 0 || e.object > HIGHEST_OBJECT_NUMBER || std::abs(e.airspeed) > LARGEST_NET_AIRSPEED)
          return false;
      }
      return true;
    case NET_TWO_PLAYER_OPTIONS: {
      TwoPlayerOptions& t = m.two_player;
      // These options also begin at offset 4, over the bytes that hold the name in other messages.
      t = {r.i32(4), r.i32(8), r.i32(12), r.i32(16), r.i32(20)};
      return t.game_mode >= 1 && t.game_mode <= 6 && flag(t.position) && t.weather >= 0 && t.weather <= 3 &&
             flag(t.start_time) && flag(t.difficulty);
    }
    default:
      return true;  // no payload
  }
}

}  // namespace

// A length of 0 marks an unknown type, which both directions refuse. A new message type needs an
// entry here as well as its cases in the encoder and the decoder.
NetMessageLayout net_message_layout(int32_t type) {
  switch (type) {
    case NET_I_AM_CONNECTION:
    case NET_GAME_OPTIONS:
    case NET_POSITION:
    case NET_CLIENT_HERE:
      return {NET_PACKET_BYTES, false, type == NET_POSITION || type == NET_CLIENT_HERE};
    case NET_FIND_PLAYERS:
    case NET_COUNT_NODES:
    case NET_MY_NAME_IS:
      return {NET_PACKET_BYTES, true, false};
    case NET_SERVER_DATA:
      return {SERVER_DATA_BYTES, false, false};
    case NET_TWO_PLAYER_OPTIONS:
      return {TWO_PLAYER_OPTIONS_BYTES, false, false};
    case NET_MENU_SELECTION: case NET_WEATHER: case NET_START_GAME: case NET_INIT_GAME_SYNC:
    case NET_WEAPON_FIRED: case NET_KILL_USER: case NET_USER_KILLED: case NET_LEFT_GAME:
    case NET_LEFT_NETWORK: case NET_RESTARTING: case NET_CRASHED: case NET_CRASHED_INTO_YOU:
    case NET_CHAFF: case NET_FLARES: case NET_PILOT_GUNNER: case NET_MOBILE_KILLS:
    case NET_GROUND_KILLS: case NET_FLAG_WON: case NET_SERVER_READY: case NET_SERVER_LEFT:
    case NET_CLIENT_LEFT: case NET_SERVER_NOMINATION: case NET_SERVER_WAITING: case NET_SCORES:
    case NET_CLIENT_SYNC:
      return {NET_PACKET_BYTES, true, true};
    default:
      return {0, false, false};
  }
}

// 0 stands for not known and is accepted, and the two net helicopters pass without a lookup. Any
// other number must be in range before the library is asked for it.
bool is_known_net_object(int32_t object) {
  return object == 0 || object == VREL_NET_HELICOPTER || object == ZARNOK_NET_HELICOPTER ||
         (object > 0 && object <= HIGHEST_OBJECT_NUMBER && find_3d_object_header(object) != nullptr);
}

// The buffer must have room for the layout's length, which is also the return value. An unknown
// type returns 0 and leaves the buffer untouched.
int32_t encode_net_message(const NetMessage& m, uint8_t* bytes) {
  const NetMessageLayout layout = net_message_layout(m.type);
  if (layout.length == 0) return 0;
  // Clearing first keeps old buffer contents out of the unused gaps and supplies the zero that
  // ends the name.
  std::memset(bytes, 0, static_cast<size_t>(layout.length));
  put32(bytes, TYPE_AT, m.type);
  if (m.type == NET_SERVER_DATA) {
    for (int32_t c = 0; c < MAX_CONNECTIONS; ++c) {
      uint8_t* at = bytes + 4 + SERVER_ENTRY_BYTES * c;
      const ServerDataEntry& e = m.server_data[c];
      put_little_endian(at, e.x, 3);
      put_little_endian(at + 3, e.y, 3);
      put_little_endian(at + 6, e.z, 3);
      // Three bytes of the two's complement are kept: -5 goes out as 0xFFFFFB, and the signed
      // 24-bit read restores it.
      put_little_endian(at + 9, static_cast<uint32_t>(e.airspeed), 3);
      put_little_endian(at + 12, static_cast<uint16_t>(e.object), 2);
      for (int32_t k = 0; k < 9; ++k) put_little_endian(at + 14 + 2 * k, static_cast<uint16_t>(e.attitude[k]), 2);
    }
    // Returns before the common header is written, since the sender field would overwrite part of
    // the first entry.
    return layout.length;
  }
  if (m.type == NET_TWO_PLAYER_OPTIONS) {
    const TwoPlayerOptions& t = m.two_player;
    put32(bytes, 4, t.game_mode);
    put32(bytes, 8, t.position);
    put32(bytes, 12, t.weather);
    put32(bytes, 16, t.start_time);
    put32(bytes, 20, t.difficulty);
    return layout.length;
  }
  // A name that fills its field is cut by one character, because the decoder drops a name without
  // a closing zero.
  if (layout.named) std::memcpy(bytes + NAME_AT, m.name, strnlen(m.name, NET_NAME_BYTES - 1));
  put32(bytes, SENDER_AT, m.sender);
  switch (m.type) {
    case NET_FIND_PLAYERS:
    case NET_CLIENT_SYNC:
      put32(bytes, OBJECT_AT, m.helicopter_object);
      break;
    case NET_GAME_OPTIONS: {
      const NetworkGameOptions& o = m.options;
      const int32_t v[] = {o.infinite_fuel, o.unlimited_weapons, o.reserved, o.collisions, o.game_type};
      for (int32_t i = 0; i < 5; ++i) put32(bytes, 20 + 4 * i, v[i]);
      break;
    }
    case NET_MENU_SELECTION: {
      put32(bytes, 40, m.menu_code);
      const int32_t v[] = {m.event.type, m.event.z, m.event.x, m.event.y, m.event.time};
      for (int32_t i = 0; i < 5; ++i) put32(bytes, 44 + 4 * i, v[i]);
      break;
    }
    case NET_WEATHER:
      put32(bytes, 64, m.wind_strength);
      put32(bytes, 68, m.wind_direction);
      break;
    case NET_INIT_GAME_SYNC:
      put_position(bytes, m.position, PAYLOAD_AT);
      put32(bytes, 84, m.warmodel_seed);
      put32(bytes, 88, m.weapon_seed);
      break;
    case NET_POSITION:
    case NET_WEAPON_FIRED:
      if (m.type == NET_POSITION) {
        put_position(bytes, m.position, PAYLOAD_AT);
        put_matrix(bytes, m.attitude);
        put32(bytes, AIRSPEED_AT, m.airspeed);
      } else {
        put32(bytes, 92, m.weapon_type);
        put32(bytes, 108, m.round_state);
      }
      put32(bytes, TARGET_KIND_AT, m.target_kind);
      put_position(bytes, m.target_data, TARGET_DATA_AT);
      break;
    case NET_KILL_USER:
    case NET_USER_KILLED:
    case NET_CRASHED:
    case NET_CRASHED_INTO_YOU:
      put32(bytes, VALUE_A_AT, m.value_a);
      put32(bytes, VALUE_B_AT, m.value_b);
      break;
    case NET_FLAG_WON:
      // value_a is not written, so the receiver reads it as 0.
      put32(bytes, VALUE_B_AT, m.value_b);
      break;
    case NET_RESTARTING:
      put_position(bytes, m.position, PAYLOAD_AT);
      put_matrix(bytes, m.attitude);
      break;
    case NET_PILOT_GUNNER:
      std::memcpy(bytes + PAYLOAD_AT, m.pilot_gunner, PILOT_GUNNER_PACKET_BYTES);
      break;
    case NET_MOBILE_KILLS:
      // The loop stops at the limit but the count is written as given. A sender must keep it
      // within MAX_KILLS_PER_FRAME, or the decoder drops the message; the ground kills below
      // follow the same rule.
      bytes[PAYLOAD_AT] = static_cast<uint8_t>(m.kill_count);
      for (int32_t i = 0; i < m.kill_count && i < MAX_KILLS_PER_FRAME; ++i) {
        uint8_t* at = bytes + KILL_RECORDS_AT + KILL_RECORD_BYTES * i;
        put_little_endian(at, static_cast<uint16_t>(m.kills[i].drone_number), 2);
        at[2] = m.kills[i].task_number;
        at[3] = m.kills[i].killer_code;
      }
      break;
    case NET_GROUND_KILLS:
      bytes[PAYLOAD_AT] = static_cast<uint8_t>(m.ground_kill_count);
      for (int32_t i = 0; i < m.ground_kill_count && i < MAX_GOBS_PER_FRAME; ++i) {
        const int32_t at = GOB_RECORDS_AT + GOB_RECORD_BYTES * i;
        put32(bytes, at, m.ground_kills[i].x);
        put32(bytes, at + 4, m.ground_kills[i].y);
        bytes[at + 8] = m.ground_kills[i].killer_code;
      }
      break;
    case NET_CLIENT_HERE:
      put_position(bytes, m.position, PAYLOAD_AT);
      put_matrix(bytes, m.attitude);
      put32(bytes, AIRSPEED_AT, m.airspeed);
      put_f64(bytes, TIME_FIGURE_AT, m.time_figure);
      break;
    case NET_SERVER_NOMINATION:
      put_f64(bytes, TIME_FIGURE_AT, m.time_figure);
      break;
    case NET_SCORES:
      for (int32_t c = 0; c < MAX_CONNECTIONS; ++c) put32(bytes, PAYLOAD_AT + 4 * c, m.scores[c]);
      break;
    default:
      break;
  }
  return layout.length;
}

// The message may be used only after NET_ACCEPTED; on a drop it can hold a mixture of old and new
// fields.
NetDropReason decode_net_message(const uint8_t* bytes, int32_t length, NetMessage* message) {
  NetMessage& m = *message;
  WireReader r(bytes, length);
  m.type = r.i32(TYPE_AT);
  if (!r.ok()) return NET_DROP_LENGTH;
  const NetMessageLayout layout = net_message_layout(m.type);
  if (layout.length == 0) return NET_DROP_UNKNOWN_TYPE;
  // The length must match exactly, so a datagram that is too long is dropped just like one that is
  // too short.
  if (length != layout.length) return NET_DROP_LENGTH;
  if (m.type != NET_SERVER_DATA && m.type != NET_TWO_PLAYER_OPTIONS) {
    // Cleared for unnamed types too, so that a reused message does not show the name of an earlier
    // sender.
    std::memset(m.name, 0, sizeof m.name);
    if (layout.named) {
      uint8_t name[NET_NAME_BYTES];
      r.copy(NAME_AT, name, NET_NAME_BYTES);
      const void* end = std::memchr(name, 0, NET_NAME_BYTES);
      if (!end) return NET_DROP_NAME;
      // Copying stops at the first zero, so bytes behind the end of the name do not get into the
      // message.
      std::memcpy(m.name, name, static_cast<size_t>(static_cast<const uint8_t*>(end) - name));
    }
    m.sender = r.i32(SENDER_AT);
    // A sender of -1 passes unless the layout demands a number; anything else must be a valid
    // index.
    if (m.sender < -1 || m.sender >= MAX_CONNECTIONS || (layout.needs_sender && m.sender < 0))
      return NET_DROP_SENDER;
  } else {
    m.sender = -1;
  }
  if (!decode_payload(r, m)) return NET_DROP_FIELD;
  return r.ok() ? NET_ACCEPTED : NET_DROP_LENGTH;
}

bool WireReader::fits(int32_t offset, int32_t size) {
  // Subtracting the offset from the length avoids an overflow in offset + size. With 10 bytes, a
  // 4-byte read at 8 fails because 4 > 2. One failure also makes all later reads fail.
  if (ok_ && offset >= 0 && size >= 0 && size <= length_ - offset) return true;
  ok_ = false;
  return false;
}

uint64_t WireReader::unsigned_bytes(int32_t offset, int32_t size) {
  return fits(offset, size) ? get_little_endian(bytes_ + offset, size) : 0;
}

// The lowest byte goes first: 0x123456 in three bytes becomes 56 34 12. Higher bits of the value
// are dropped, and size must not exceed 8.
void put_little_endian(uint8_t* at, uint64_t value, int32_t size) {
  for (int32_t i = 0; i < size; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
}

// Works from the last byte down, so the first ends up lowest. The result is not sign-extended;
// signed reads have to do that themselves.
uint64_t get_little_endian(const uint8_t* at, int32_t size) {
  uint64_t v = 0;
  for (int32_t i = size - 1; i >= 0; --i) v = v << 8 | at[i];
  return v;
}

// A failed read gives 0.0, which passes a finiteness test, so only ok() reveals it.
double WireReader::f64(int32_t offset) {
  const uint64_t bits = unsigned_bytes(offset, 8);
  double v;
  std::memcpy(&v, &bits, sizeof v);
  return v;
}

// On failure the destination is filled with zeros, so the caller never goes on with uninitialised
// bytes.
bool WireReader::copy(int32_t offset, uint8_t* to, int32_t size) {
  if (!fits(offset, size)) {
    std::memset(to, 0, static_cast<size_t>(size));
    return false;
  }
  std::memcpy(to, bytes_ + offset, static_cast<size_t>(size));
  return true;
}

}  // namespace vrel
