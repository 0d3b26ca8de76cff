// The messages on the wire: every type's bytes at their offsets, read back
// alike, and what a decoder refuses of a hostile datagram.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "source/zknet/net_wire.h"

namespace vrel {
namespace {

// Encodes sample messages, compares the bytes with tables of offsets and values, decodes them
// again, and then spoils good messages to see which reason the decoder gives for refusing them. A
// sample is a fill function run over a common base message, and its expected bytes are a list of
// these offset, size and value triples. The main test walks the samples and the type numbers side
// by side, so the two lists must keep one order. Messages without the common header have tests of
// their own, and the byte reader is tried directly at the end.
struct Field {
  int32_t offset;
  int32_t size;
  int64_t value;  // little-endian, `size` bytes
};

// The type number is not held here: it comes from the entry of wire_types at the same index. A
// case with no fields claims that everything after the header is zero, since the main test treats
// unlisted bytes as stray.
struct WireCase {
  const char* name;
  std::function<void(NetMessage&)> fill;
  int32_t length;
  std::vector<Field> fields;  // besides the header
};

// Must lie in 0 to 15, as the decoder refuses sender 16. It is not 0, so a sender that was never
// written shows up.
constexpr int32_t SENDER = 5;

// Leaves the other fields at the defaults of NetMessage, so a case's fill needs to set only what
// its type carries. The name takes 7 letters and a zero, which fits the 9 name bytes on the wire.
NetMessage base(int32_t type) {
  NetMessage m;
  m.type = type;
  std::strcpy(m.name, "Kestrel");
  m.sender = SENDER;
  return m;
}

// Nine different values, with both ends of the 32-bit range among them, so that a swapped row and
// column, a lost sign or a cut-off top bit changes the bytes.
const Matrix3 TILTED{{{0x40000000, -2, 3}, {4, 0x7FFFFFFF, -6}, {7, 8, INT32_MIN}}};

// The matrix lies row by row in bytes 32 to 67. For k = 5 that is row 1, column 2: offset 52,
// value -6.
std::vector<Field> matrix_fields() {
  std::vector<Field> f;
  for (int32_t k = 0; k < 9; ++k) f.push_back({32 + 4 * k, 4, TILTED.m[k / 3][k % 3]});
  return f;
}

// The first list is taken by value because it is the one that grows and is returned.
std::vector<Field> concat(std::vector<Field> a, const std::vector<Field>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Built once and kept, so the reference handed out stays good for the whole run. A new case must
// go in at the same place as its type in wire_types: the test compares the two lengths but cannot
// see a swapped order, except by the bytes that then differ.
const std::vector<WireCase>& wire_cases() {
  static const std::vector<WireCase> cases = {
      {"find players", [](NetMessage& m) { m.helicopter_object = 607; }, 404, {{72, 4, 607}}},
      {"i am connection", [](NetMessage&) {}, 404, {}},
      {"my name is", [](NetMessage&) {}, 404, {}},
      {"game options", [](NetMessage& m) { m.options = {1, 0, 7, 1, 1}; }, 404,
       {{20, 4, 1}, {24, 4, 0}, {28, 4, 7}, {32, 4, 1}, {36, 4, 1}}},
      {"menu selection",
       [](NetMessage& m) {
         // With code 17 the decoder also looks at the event: an x of -5 is refused further down,
         // so the values here have to be ones it takes.
         m.menu_code = 17;
         m.event = {13, 2, 6, -1, 123456};
       },
       404, {{40, 4, 17}, {44, 4, 13}, {48, 4, 2}, {52, 4, 6}, {56, 4, -1}, {60, 4, 123456}}},
      {"weather",
       [](NetMessage& m) {
         m.wind_strength = 25;
         // A negative angle, to show that the direction travels as a signed 32-bit number.
         m.wind_direction = -1073741824;
       },
       404, {{64, 4, 25}, {68, 4, -1073741824}}},
      {"start game", [](NetMessage&) {}, 404, {}},
      {"init game sync",
       [](NetMessage& m) {
         // Offset 20 is shared: game options, positions, kill lists, scores and the pilot/gunner
         // packet all begin there, and the type decides which of them the bytes are.
         m.position[0] = 0x01000000, m.position[1] = 0x02000000, m.position[2] = 51200;
         m.warmodel_seed = -77, m.weapon_seed = 0x12345678;
       },
       404, {{20, 4, 0x01000000}, {24, 4, 0x02000000}, {28, 4, 51200}, {84, 4, -77}, {88, 4, 0x12345678}}},
      {"position",
       [](NetMessage& m) {
         m.position[0] = 100, m.position[1] = 200, m.position[2] = -1000;
         m.attitude = TILTED;
         m.airspeed = -40;
         // Only two target words are set, and the table expects a zero at 400 for the third.
         m.target_kind = 2, m.target_data[0] = 9, m.target_data[1] = 4;
       },
       404,
       concat({{20, 4, 100}, {24, 4, 200}, {28, 4, -1000}, {68, 4, -40}, {388, 4, 2}, {392, 4, 9}, {396, 4, 4},
               {400, 4, 0}},
              matrix_fields())},
      {"weapon fired, turret gun",
       [](NetMessage& m) {
         // For weapon 19 the target words are checked as a place on the map, unlike the numbers
         // that go with a target kind, so they have to be valid coordinates here.
         m.weapon_type = 19, m.round_state = -123;
         m.target_kind = 1, m.target_data[0] = 1, m.target_data[1] = 2, m.target_data[2] = 3;
       },
       404, {{92, 4, 19}, {108, 4, -123}, {388, 4, 1}, {392, 4, 1}, {396, 4, 2}, {400, 4, 3}}},
      {"kill user",
       [](NetMessage& m) {
         // value_a and value_b travel at 392 and 396, the same bytes as the first two target
         // words. The decoder bounds value_a for this type, where victim 16 is refused, while 200
         // is a fair value_b.
         m.value_a = 3;
         m.value_b = 200;
       },
       404, {{392, 4, 3}, {396, 4, 200}}},
      {"user killed", [](NetMessage& m) { m.value_a = -9, m.value_b = 12; }, 404, {{392, 4, -9}, {396, 4, 12}}},
      {"left the game", [](NetMessage&) {}, 404, {}},
      {"left the network", [](NetMessage&) {}, 404, {}},
      {"restarting",
       [](NetMessage& m) {
         // The height must not be negative here: a restart at -1 is refused, although a position
         // message may go lower.
         m.position[0] = 7, m.position[1] = 8, m.position[2] = 9;
         m.attitude = TILTED;
       },
       404, concat({{20, 4, 7}, {24, 4, 8}, {28, 4, 9}}, matrix_fields())},
      {"crashed", [](NetMessage& m) { m.value_a = -1, m.value_b = 32767; }, 404, {{392, 4, -1}, {396, 4, 32767}}},
      {"crashed into you", [](NetMessage& m) { m.value_a = 2, m.value_b = 6; }, 404, {{392, 4, 2}, {396, 4, 6}}},
      {"chaff", [](NetMessage&) {}, 404, {}},
      {"flares", [](NetMessage&) {}, 404, {}},
      {"pilot and gunner",
       [](NetMessage& m) {
         // The pattern keeps the bounded bytes small enough to be taken, for example 32 % 7 = 4
         // kills and 44 % 7 = 2 keys, while neighbours still differ, so a shifted copy would be
         // noticed.
         for (int32_t i = 0; i < PILOT_GUNNER_PACKET_BYTES; ++i) m.pilot_gunner[i] = static_cast<uint8_t>(i % 7);
         // Both bytes sit at their upper limit. The packet starts at offset 20, so byte 43 is
         // expected at 63 and byte 48 at 68.
         m.pilot_gunner[43] = 12, m.pilot_gunner[48] = 200;
       },
       404, {{20, 1, 0}, {21, 1, 1}, {63, 1, 12}, {68, 1, 200}, {123, 1, 103 % 7}}},
      {"mobile kills",
       [](NetMessage& m) {
         // Records start at 22 and take 4 bytes: a signed 16-bit number and two single bytes. The
         // second therefore starts at 26. -300 tests the sign of the first part, and 255 that a
         // single byte is not read as negative.
         m.kill_count = 2;
         m.kills[0] = {-300, 7, 4};
         m.kills[1] = {12, 255, 1};
       },
       404, {{20, 1, 2}, {22, 2, -300}, {24, 1, 7}, {25, 1, 4}, {26, 2, 12}, {28, 1, 255}, {29, 1, 1}}},
      {"ground kills",
       [](NetMessage& m) {
         // Records start at 24 and take 12 bytes: two 32-bit numbers, one byte and three bytes of
         // padding that must be zero. The second starts at 36, with its byte at 44.
         m.ground_kill_count = 2;
         // 0x0FFFFFFF is the last coordinate on the map; 0x10000000 is refused in the hostile
         // cases.
         m.ground_kills[0] = {0x0FFFFFFF, 0, 3};
         m.ground_kills[1] = {5, 6, 2};
       },
       404, {{20, 1, 2}, {24, 4, 0x0FFFFFFF}, {28, 4, 0}, {32, 1, 3}, {36, 4, 5}, {40, 4, 6}, {44, 1, 2}}},
      {"capture the flag won", [](NetMessage& m) { m.value_b = 2; }, 404, {{392, 4, 0}, {396, 4, 2}}},
      {"client here",
       [](NetMessage& m) {
         m.position[0] = 11, m.position[1] = 12, m.position[2] = 13;
         m.attitude = TILTED;
         m.airspeed = 120;
         // Sent as the 8 bytes of the double itself, so the table holds its IEEE 754 bit pattern,
         // 0x3FA999999999999A, rather than a rounded number.
         m.time_figure = 0.05;
       },
       404, concat({{20, 4, 11}, {24, 4, 12}, {28, 4, 13}, {68, 4, 120}, {76, 8, 0x3FA999999999999A}}, matrix_fields())},
      {"server ready", [](NetMessage&) {}, 404, {}},
      {"server left", [](NetMessage&) {}, 404, {}},
      {"client left", [](NetMessage&) {}, 404, {}},
      {"server nomination", [](NetMessage& m) { m.time_figure = 2.0; }, 404, {{76, 8, 0x4000000000000000}}},
      {"server waiting", [](NetMessage&) {}, 404, {}},
      {"scores",
       [](NetMessage& m) {
         // Gives -3, -2, 1, 6 and so on up to 222 for c = 15: different for every connection, and
         // with a sign to lose.
         for (int32_t c = 0; c < MAX_CONNECTIONS; ++c) m.scores[c] = c * c - 3;
       },
       404, [] {
         // The lambda is called on the spot, so the field holds the finished list. It must repeat
         // the formula of the fill above.
         std::vector<Field> f;
         for (int32_t c = 0; c < MAX_CONNECTIONS; ++c) f.push_back({20 + 4 * c, 4, c * c - 3});
         return f;
       }()},
      {"client sync", [](NetMessage& m) { m.helicopter_object = 64; }, 404, {{72, 4, 64}}},
  };
  return cases;
}

// Entry i is the type of case i in wire_cases. Types 30 and 39 are left out because they carry no
// name or sender, and the checks on the header would fail for them.
const int32_t wire_types[] = {2, 3, 5, 6, 7, 8, 9, 10, 12, 13, 16, 17, 18, 19, 20, 21,
                              22, 23, 24, 25, 26, 27, 28, 29, 31, 32, 33, 34, 35, 36, 38};

// Reads without the code under test, so that a mistake shared by encoder and decoder cannot hide.
// For the bytes D4 FE and size 2 it builds 0xFED4, finds bit 15 set, fills the bits above with
// ones and returns -300. Size 8 skips the fill, since the value already has its full width and a
// shift by 64 is undefined.
int64_t read_le(const uint8_t* bytes, int32_t size) {
  uint64_t v = 0;
  for (int32_t i = size - 1; i >= 0; --i) v = v << 8 | bytes[i];
  // Single bytes are unsigned on the wire; wider fields signed.
  if (size > 1 && size < 8 && (v >> (8 * size - 1)) & 1) v |= ~uint64_t{0} << (8 * size);
  return static_cast<int64_t>(v);
}

TEST(NetWire, EveryHeaderMessageHasItsBytesAtTheirOffsetsAndNothingElse) {
  // An ASSERT, because the loop indexes both lists with one counter and would run past the shorter
  // one.
  ASSERT_EQ(wire_cases().size(), std::size(wire_types));
  for (size_t i = 0; i < wire_cases().size(); ++i) {
    const WireCase& c = wire_cases()[i];
    SCOPED_TRACE(c.name);
    NetMessage m = base(wire_types[i]);
    c.fill(m);
    uint8_t bytes[SERVER_DATA_BYTES];
    // Filled with a value other than zero so that a byte the encoder forgets to clear is caught as
    // stray instead of passing for a zero.
    std::memset(bytes, 0xCC, sizeof bytes);
    // Stops the test on a wrong length, since the checks below index by c.length.
    ASSERT_EQ(encode_net_message(m, bytes), c.length);
    // Marks the bytes some field accounts for; whatever is still false after the checks has to be
    // zero.
    std::vector<bool> expected(c.length, false);
    const auto check = [&](const Field& f) {
      EXPECT_EQ(read_le(bytes + f.offset, f.size), f.value) << "offset " << f.offset;
      for (int32_t k = 0; k < f.size; ++k) expected[f.offset + k] = true;
    };
    check({0, 4, wire_types[i]});
    check({16, 4, SENDER});
    // Types 3, 6, 12 and 29 travel without the name. Its bytes are then not marked as expected, so
    // the encoder must leave zeros there even though the base message has a name set.
    const bool named = wire_types[i] != 3 && wire_types[i] != 6 && wire_types[i] != 12 && wire_types[i] != 29;
    if (named) {
      EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes + 4)), "Kestrel");
      // The name owns the nine bytes 4 to 12. Bytes 13 to 15, before the sender at 16, stay
      // unmarked and must be zero.
      for (int32_t k = 4; k < 13; ++k) expected[k] = true;
    }
    for (const Field& f : c.fields) check(f);
    // A pilot/gunner packet fills its 104 bytes.
    if (wire_types[i] == NET_PILOT_GUNNER) {
      // The table samples five bytes of the packet. The rest are marked here so that they do not
      // count as stray, and are compared by the round trip below.
      for (int32_t k = 20; k < 124; ++k) expected[k] = true;
    }
    for (int32_t k = 0; k < c.length; ++k) {
      if (!expected[k]) {
        EXPECT_EQ(bytes[k], 0) << "stray byte at " << k;
      }
    }

    NetMessage back;
    ASSERT_EQ(decode_net_message(bytes, c.length, &back), NET_ACCEPTED);
    uint8_t again[SERVER_DATA_BYTES];
    // Encoding the decoded message again and comparing bytes finds any field the decoder lost,
    // without naming the fields type by type.
    encode_net_message(back, again);
    EXPECT_EQ(std::memcmp(bytes, again, static_cast<size_t>(c.length)), 0) << "read back unlike";
    EXPECT_EQ(back.sender, SENDER);
    // For the types without a name there is nothing on the wire to read it back from.
    if (named) {
      EXPECT_STREQ(back.name, "Kestrel");
    }
  }
}

// The message is a 4-byte type and 16 entries of 32 bytes, 516 in all, with no name or sender. An
// entry holds three unsigned 24-bit coordinates at 0, 3 and 6, a signed 24-bit airspeed at 9, the
// object at 12 and nine 16-bit attitude parts from 14.
TEST(NetWire, ServerDataPacksSixteenEntriesOfThirtyTwoBytes) {
  NetMessage m;
  m.type = NET_SERVER_DATA;
  for (int32_t c = 0; c < MAX_CONNECTIONS; ++c) {
    ServerDataEntry& e = m.server_data[c];
    e.x = 0xABCDEFu - static_cast<uint32_t>(c);
    e.y = static_cast<uint32_t>(c);
    // The top bit of the 24 is set, so a coordinate read as signed would come back negative.
    e.z = 0x800000u;
    e.airspeed = c % 2 ? -150 : 150;
    // Entry 3 alone has an object, and being odd it also has the negative airspeed, which is why
    // the byte checks below look at that entry.
    e.object = static_cast<int16_t>(c == 3 ? 607 : 0);
    // The middle part takes the lowest 16-bit value. The others tell part and entry apart: part 8
    // of entry 3 is 8 * 1000 + 3 = 8003.
    for (int32_t k = 0; k < 9; ++k) e.attitude[k] = static_cast<int16_t>(k == 4 ? -32768 : k * 1000 + c);
  }
  uint8_t bytes[SERVER_DATA_BYTES];
  ASSERT_EQ(encode_net_message(m, bytes), 516);
  EXPECT_EQ(read_le(bytes, 4), 30);
  const uint8_t* e3 = bytes + 4 + 32 * 3;
  // Put together by hand because read_le extends the sign of a 3-byte value, and 0xABCDEC has its
  // top bit set.
  EXPECT_EQ(e3[0] | e3[1] << 8 | e3[2] << 16, 0xABCDEF - 3);
  EXPECT_EQ(e3[3] | e3[4] << 8 | e3[5] << 16, 3);
  EXPECT_EQ(e3[6] | e3[7] << 8 | e3[8] << 16, 0x800000);
  EXPECT_EQ(read_le(e3 + 9, 3), -150);
  EXPECT_EQ(read_le(e3 + 12, 2), 607);
  EXPECT_EQ(read_le(e3 + 14 + 2 * 4, 2), -32768);
  EXPECT_EQ(read_le(e3 + 14 + 2 * 8, 2), 8003);
  NetMessage back;
  ASSERT_EQ(decode_net_message(bytes, 516, &back), NET_ACCEPTED);
  for (int32_t c = 0; c < MAX_CONNECTIONS; ++c) EXPECT_EQ(back.server_data[c], m.server_data[c]) << c;
}

// Type 39 is six 32-bit words: the type and the five options, with nothing between them.
TEST(NetWire, TwoPlayerOptionsAreTwentyFourBytesWithoutAHeader) {
  NetMessage m;
  m.type = NET_TWO_PLAYER_OPTIONS;
  m.two_player = {3, 1, 2, 1, 0};
  uint8_t bytes[NET_PACKET_BYTES];
  // The length tells this message from the others as well: the same type in 404 bytes is refused.
  ASSERT_EQ(encode_net_message(m, bytes), 24);
  const int64_t expected[] = {39, 3, 1, 2, 1, 0};
  for (int32_t i = 0; i < 6; ++i) EXPECT_EQ(read_le(bytes + 4 * i, 4), expected[i]);
  NetMessage back;
  ASSERT_EQ(decode_net_message(bytes, 24, &back), NET_ACCEPTED);
  EXPECT_EQ(back.two_player, m.two_player);
}

TEST(NetWire, TypesNeverSentEncodeToNothingAndDecodeAsUnknown) {
  // Holds the gaps between the known types and values beyond both ends. -1 and 0x7FFFFFFF also
  // show that all four bytes of the type count.
  for (int32_t type : {-1, 0, 1, 11, 14, 15, 37, 40, 0x7FFFFFFF}) {
    SCOPED_TRACE(type);
    NetMessage m = base(type);
    uint8_t bytes[NET_PACKET_BYTES] = {};
    EXPECT_EQ(encode_net_message(m, bytes), 0);
    // The encoder has written no message, so the type is put into the zeroed buffer by hand,
    // lowest byte first.
    bytes[0] = static_cast<uint8_t>(type), bytes[1] = static_cast<uint8_t>(type >> 8);
    bytes[2] = static_cast<uint8_t>(type >> 16), bytes[3] = static_cast<uint8_t>(type >> 24);
    NetMessage back;
    EXPECT_EQ(decode_net_message(bytes, NET_PACKET_BYTES, &back), NET_DROP_UNKNOWN_TYPE);
  }
}

// A good message of the type, as bytes, for the hostile cases to spoil.
std::vector<uint8_t> good(int32_t type, const std::function<void(NetMessage&)>& fill = nullptr) {
  NetMessage m = base(type);
  // 607 is within the object range; the limits test shows 1018 as the highest taken.
  if (type == NET_FIND_PLAYERS || type == NET_CLIENT_SYNC) m.helicopter_object = 607;
  // Code 0 is refused, so a menu message needs a code before it can serve as a good one.
  if (type == NET_MENU_SELECTION) m.menu_code = 13;
  if (type == NET_TWO_PLAYER_OPTIONS) m.two_player = {4, 0, 0, 0, 0};
  // Runs last so that a case can overwrite the values chosen above, such as the menu code.
  if (fill) fill(m);
  std::vector<uint8_t> bytes(SERVER_DATA_BYTES);
  // The buffer is made large enough for the longest message and then cut to the length the encoder
  // returns, so size() is the true datagram length.
  bytes.resize(static_cast<size_t>(encode_net_message(m, bytes.data())));
  return bytes;
}

// Goes through an unsigned number so that the shifts work on the plain bits: -2 becomes FE FF FF
// FF.
void put32(std::vector<uint8_t>& b, size_t at, int32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i));
}

TEST(NetWire, HostileDatagramsAreRefusedForTheirReason) {
  // The bytes are made by a function, so they are built inside the loop, under the trace that
  // names the case.
  struct Hostile {
    const char* name;
    std::function<std::vector<uint8_t>()> make;
    NetDropReason reason;
  };
  // A case should break a single rule; with two broken, the reason would depend on the order of
  // the decoder's checks. Those that set a field of the message rely on the encoder writing it
  // unchecked, while the others alter the encoded bytes. Many values lie one past a value that the
  // limits test accepts, such as 64 kills against 63.
  const std::vector<Hostile> cases = {
      {"empty", [] { return std::vector<uint8_t>{}; }, NET_DROP_LENGTH},
      {"three bytes", [] { return std::vector<uint8_t>{12, 0, 0}; }, NET_DROP_LENGTH},
      {"a position one byte short", [] { auto b = good(12); b.pop_back(); return b; }, NET_DROP_LENGTH},
      {"a position one byte long", [] { auto b = good(12); b.push_back(0); return b; }, NET_DROP_LENGTH},
      {"a position of 546 bytes", [] { auto b = good(12); b.resize(546); return b; }, NET_DROP_LENGTH},
      {"server data of 404 bytes", [] { auto b = good(30); b.resize(404); return b; }, NET_DROP_LENGTH},
      {"options of 404 bytes", [] { auto b = good(39); b.resize(404); return b; }, NET_DROP_LENGTH},
      {"type 11", [] { auto b = good(12); b[0] = 11; return b; }, NET_DROP_UNKNOWN_TYPE},
      {"a name without its zero", [] { auto b = good(5); std::memset(b.data() + 4, 'A', 9); return b; }, NET_DROP_NAME},
      {"sender 16", [] { auto b = good(9); put32(b, 16, 16); return b; }, NET_DROP_SENDER},
      {"sender -2", [] { auto b = good(9); put32(b, 16, -2); return b; }, NET_DROP_SENDER},
      {"a ready mark from an unknown sender", [] { auto b = good(9); put32(b, 16, -1); return b; }, NET_DROP_SENDER},
      {"a kill count of 64", [] { auto b = good(26); b[20] = 64; return b; }, NET_DROP_FIELD},
      {"a kill count of 255", [] { auto b = good(26); b[20] = 255; return b; }, NET_DROP_FIELD},
      {"a ground kill count of 29", [] { auto b = good(27); b[20] = 29; return b; }, NET_DROP_FIELD},
      {"a ground kill off the map",
       [] { return good(27, [](NetMessage& m) { m.ground_kill_count = 1, m.ground_kills[0] = {-1, 5, 1}; }); },
       NET_DROP_FIELD},
      {"weapon 20", [] { return good(13, [](NetMessage& m) { m.weapon_type = 20; }); }, NET_DROP_FIELD},
      {"weapon -1", [] { return good(13, [](NetMessage& m) { m.weapon_type = -1; }); }, NET_DROP_FIELD},
      {"a turret burst off the map",
       [] { return good(13, [](NetMessage& m) { m.weapon_type = 19, m.target_data[0] = 0x10000000; }); },
       NET_DROP_FIELD},
      {"target kind 3", [] { return good(12, [](NetMessage& m) { m.target_kind = 3; }); }, NET_DROP_FIELD},
      {"a position off the map", [] { return good(12, [](NetMessage& m) { m.position[1] = INT32_MIN; }); }, NET_DROP_FIELD},
      {"a restart below the ground plane", [] { return good(20, [](NetMessage& m) { m.position[2] = -1; }); }, NET_DROP_FIELD},
      {"an airspeed of 5000 knots", [] { return good(29, [](NetMessage& m) { m.airspeed = 5000; }); }, NET_DROP_FIELD},
      {"a client time that is not a number",
       [] { return good(29, [](NetMessage& m) { m.time_figure = std::numeric_limits<double>::quiet_NaN(); }); },
       NET_DROP_FIELD},
      {"a ping timer of infinity",
       [] { return good(34, [](NetMessage& m) { m.time_figure = std::numeric_limits<double>::infinity(); }); },
       NET_DROP_FIELD},
      {"object 1019", [] { return good(2, [](NetMessage& m) { m.helicopter_object = 1019; }); }, NET_DROP_FIELD},
      {"object -1 in server data", [] { return good(30, [](NetMessage& m) { m.server_data[9].object = -1; }); },
       NET_DROP_FIELD},
      {"victim 16", [] { return good(16, [](NetMessage& m) { m.value_a = 16; }); }, NET_DROP_FIELD},
      {"a crash's drone number past 16 bits", [] { return good(21, [](NetMessage& m) { m.value_a = 40000; }); },
       NET_DROP_FIELD},
      {"menu code 0", [] { return good(7, [](NetMessage& m) { m.menu_code = 0; }); }, NET_DROP_FIELD},
      {"menu code 21", [] { return good(7, [](NetMessage& m) { m.menu_code = 21; }); }, NET_DROP_FIELD},
      {"a mission line of -5", [] { return good(7, [](NetMessage& m) { m.menu_code = 17, m.event.x = -5; }); },
       NET_DROP_FIELD},
      {"an option of 2", [] { return good(6, [](NetMessage& m) { m.options.collisions = 2; }); }, NET_DROP_FIELD},
      {"a die flag of 13 from the partner", [] { return good(25, [](NetMessage& m) { m.pilot_gunner[43] = 13; }); },
       NET_DROP_FIELD},
      {"a frame of 201 ticks", [] { return good(25, [](NetMessage& m) { m.pilot_gunner[48] = 201; }); }, NET_DROP_FIELD},
      {"eleven keys", [] { return good(25, [](NetMessage& m) { m.pilot_gunner[44] = 11; }); }, NET_DROP_FIELD},
      {"64 kills after a pilot/gunner packet", [] { return good(25, [](NetMessage& m) { m.pilot_gunner[32] = 64; }); },
       NET_DROP_FIELD},
      {"game mode 7", [] { return good(39, [](NetMessage& m) { m.two_player.game_mode = 7; }); }, NET_DROP_FIELD},
      {"weather 4", [] { return good(39, [](NetMessage& m) { m.two_player.weather = 4; }); }, NET_DROP_FIELD},
  };
  for (const Hostile& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<uint8_t> bytes = c.make();
    NetMessage m;
    // For the empty case data() may be null, so the decoder has to refuse by length before it
    // reads the type.
    EXPECT_EQ(decode_net_message(bytes.data(), static_cast<int32_t>(bytes.size()), &m), c.reason);
  }
}

TEST(NetWire, TheLimitsThemselvesAreTaken) {
  // The counterpart of the hostile list: 63 kills, 28 ground kills, die flag 12, 200 ticks, 10
  // keys and object 1018 pass, and one more of each is refused there. Eight letters fill the name
  // up to its ninth byte, which stays the closing zero. The position shows that heights somewhat
  // below zero are allowed for this type.
  const std::vector<std::vector<uint8_t>> cases = {
      good(26, [](NetMessage& m) { m.kill_count = 63; }),
      good(27, [](NetMessage& m) { m.ground_kill_count = 28; }),
      good(25, [](NetMessage& m) { m.pilot_gunner[43] = 12, m.pilot_gunner[48] = 200, m.pilot_gunner[44] = 10; }),
      good(5, [](NetMessage& m) { std::memset(m.name, 'Z', 8); }),
      good(12, [](NetMessage& m) { m.position[2] = -1472; }),
      good(2, [](NetMessage& m) { m.helicopter_object = 1018; }),
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    NetMessage m;
    EXPECT_EQ(decode_net_message(cases[i].data(), static_cast<int32_t>(cases[i].size()), &m), NET_ACCEPTED) << i;
  }
}

TEST(NetWire, TheReaderFailsStickyAtTheEnd) {
  const uint8_t bytes[6] = {1, 2, 3, 4, 5, 6};
  WireReader r(bytes, 6);
  // Ends exactly on the last byte, 4 + 2 = 6, which is still inside.
  EXPECT_EQ(r.i16(4), 0x0605);
  EXPECT_EQ(r.i32(3), 0);  // runs past the end
  EXPECT_FALSE(r.ok());
  // On a fresh reader this would give 1. Because a failure lasts, a decoder can read several
  // fields and ask ok() once at the end.
  EXPECT_EQ(r.u8(0), 0);  // and stays failed
  WireReader negative(bytes, 6);
  // A negative offset has to fail in the same way and not read in front of the buffer.
  EXPECT_EQ(negative.i32(-1), 0);
  EXPECT_FALSE(negative.ok());
  WireReader s24(bytes, 6);
  const uint8_t low[3] = {0xFF, 0xFF, 0xFF};
  // The same 24 bits mean different things to the two readers: s24 extends the sign, so FF FF FF
  // is -1, whereas u24 leaves the upper byte zero.
  EXPECT_EQ(WireReader(low, 3).s24(0), -1);
  EXPECT_EQ(s24.u24(0), 0x030201u);
}

}  // namespace
}  // namespace vrel
