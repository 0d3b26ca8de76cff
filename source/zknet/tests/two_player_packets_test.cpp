// The two-player link packets: their bytes, the bounds of every field a
// partner sends, the receive path over an in-memory pair, the kill lists
// after the packet, the quick messages, the partner's keys and how the
// partner's die flag ends a linked flight.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <span>
#include <vector>

#include "library/config/preferences.h"
#include "library/system/keys.h"
#include "library/os/timer.h"
#include "source/avionics/comms_panel.h"
#include "source/models/flight_model.h"
#include "source/drone/drone_tasks.h"
#include "source/drone/player_drone.h"
#include "source/game_loop.h"
#include "source/game_state.h"
#include "source/weapons/silicon_gunner.h"
#include "source/zknet/kill_lists.h"
#include "source/zknet/links.h"
#include "source/zknet/net_messages.h"
#include "source/zknet/serial_link.h"
#include "source/zknet/tests/link_partner.h"
#include "source/zknet/two_player_packets.h"

namespace vrel {
namespace {

using Bytes = std::vector<uint8_t>;

// Builds good packets for either kind of linked game, checks their bytes, spoils them one field at
// a time, and then runs them through the receive and send paths. The later tests share a fixture
// that sets the game's globals for a linked flight and joins an in-memory partner, whose packets
// are scripted or sent over the pair by hand. What the game made of a packet is read from globals
// such as die_flag, the drop and apply counters and the comms panel. State left over from one test
// would reach the next, so the fixture resets it.
int32_t word_at(const Bytes& b, int offset) {
  int32_t v;
  // Copied rather than cast, because a byte buffer need not be aligned for a 32-bit read.
  std::memcpy(&v, b.data() + offset, 4);
  return v;
}
int16_t half_at(const Bytes& b, int offset) {
  int16_t v;
  std::memcpy(&v, b.data() + offset, 2);
  return v;
}

// Everything a pilot sends has a value, and what belongs to the gunner stays zero, as the decoder
// refuses a pilot's packet that fills a gunner's field. Several values sit at their limit: 63
// kills, 21 ground kills and quick message 10.
PilotGunnerPacket pilots_packet() {
  // The braces zero the whole packet, which matters because unused fields that are not zero get it
  // refused.
  PilotGunnerPacket p{};
  p.heading = -0x40000000;
  p.pitch = 0x01020304;
  p.roll = 7;
  p.projected_flight_time = 3600;
  p.rate_of_climb = -1234;
  p.fuel = 1500;
  p.mass = 7300;
  p.combined_torque = 81;
  p.torque_1 = 40;
  p.torque_2 = 41;
  p.temperature_1 = 200;
  p.temperature_2 = 201;
  p.rpm_1 = 99;
  p.rpm_2 = 98;
  p.rotor_rpm = 101;
  p.collective = 55;
  p.die_flag = 0;
  p.sidespeed = 3;
  p.airspeed = 140;
  p.quick_message = 10;
  p.frame_ticks = 20;
  p.landing_grade = 2;
  p.flags = LINK_COUNTDOWN | LINK_LANDED;
  p.position[0] = 0x4000000;
  p.position[1] = 0x5000000;
  p.position[2] = 0x20000;
  p.key_count = 2;
  p.keys[0] = KEY_U;
  p.keys[1] = KEY_CTRL_BIT | KEY_Q;
  p.kill_count = 63;
  p.gob_count = 21;
  return p;
}

// The counterpart with target fields and no gauges. Its own position is below zero on purpose: the
// gunner's packet is taken with it, while a pilot's position must lie on the map. The target's
// position is held to the map here too.
PilotGunnerPacket gunners_packet() {
  PilotGunnerPacket p{};
  p.target_drone = 12;
  p.target_task = 3;
  p.target_kind = TARGET_MOBILE_OBJECT;
  p.target_classification = TARGET_CLASS_AIR;
  p.position[0] = -5000;
  p.position[1] = 6000;
  p.position[2] = -70;
  p.target_position[0] = 0x3000000;
  p.target_position[1] = 0x3100000;
  p.target_position[2] = 0x1000;
  p.key_count = 1;
  p.keys[0] = KEY_T;
  p.quick_message = 1;
  return p;
}

LeaderWingmanPacket leaders_packet() {
  // 33 is the packet's frame ticks, found again at byte 92. LINK_FIRED has to be among the flags,
  // since weapon, round state and barrel must be zero without it.
  LeaderWingmanPacket p = test::LinkPartner::flying(33, LINK_FIRED | LINK_CHAFF | LINK_COUNTDOWN);
  for (int r = 0; r < 3; ++r) {
    // Off the diagonal the value is minus the row-major index, so row 0, column 1 holds -1 and is
    // expected at offset 16. A transposed matrix would put -3 there.
    for (int c = 0; c < 3; ++c) p.attitude.m[r][c] = r == c ? 0x7FFFFFFE : -(r * 3 + c);
  }
  p.airspeed = 120;
  p.weapon_type = 19;
  p.round_state = 0x12345678;
  // For weapon 19 the barrel is checked against the map, so these are real coordinates.
  p.barrel[0] = 0x4000100;
  p.barrel[1] = 0x4000200;
  p.barrel[2] = 0x10300;
  p.target_kind = TARGET_MOBILE_OBJECT;
  // A mobile object is named by two words. The third must stay zero, or the packet is refused.
  p.target_data[0] = 4;
  p.target_data[1] = 9;
  p.kill_count = 2;
  p.gob_count = 1;
  p.quick_message = 4;
  return p;
}

// Fixes the 104-byte layout for both seats. Two packets are needed because no valid packet fills
// the fields of both: the pilot's gauges and the gunner's target lie at different offsets and
// exclude each other.
TEST(LinkPackets, PilotAndGunnerPacketsAreLaidOutByteForByte) {
  Bytes b = test::LinkPartner::bytes_of(pilots_packet());
  ASSERT_EQ(b.size(), 104u);
  EXPECT_EQ(word_at(b, 0), -0x40000000);
  EXPECT_EQ(word_at(b, 4), 0x01020304);
  // Looks at a single byte because word_at uses the machine's own byte order and could not show a
  // packet written the other way round.
  EXPECT_EQ(b[4], 0x04);  // little-endian
  EXPECT_EQ(word_at(b, 8), 7);
  EXPECT_EQ(word_at(b, 12), 3600);
  EXPECT_EQ(word_at(b, 16), -1234);
  EXPECT_EQ(word_at(b, 20), 0);
  EXPECT_EQ(half_at(b, 24), 1500);
  EXPECT_EQ(half_at(b, 26), 7300);
  // The single-byte fields in a row. Their values were chosen to differ, so two fields changing
  // places would show; the last, 6, is the countdown and landed flags together.
  const uint8_t bytes_32_to_50[] = {63, 21, 81, 40, 41, 200, 201, 99, 98, 101,
                                    55, 0,  2,  3,  140, 10, 20,  2,  6};
  EXPECT_EQ(Bytes(b.begin() + 32, b.begin() + 51), Bytes(std::begin(bytes_32_to_50), std::end(bytes_32_to_50)));
  EXPECT_EQ(b[51], 0);
  EXPECT_EQ(word_at(b, 52), 0x4000000);
  EXPECT_EQ(word_at(b, 56), 0x5000000);
  EXPECT_EQ(word_at(b, 60), 0x20000);
  EXPECT_EQ(half_at(b, 84), KEY_U);
  EXPECT_EQ(half_at(b, 86), KEY_CTRL_BIT | KEY_Q);
  // The tenth and last key slot: 84 + 2 * 9 = 102, which ends the packet at 104.
  EXPECT_EQ(half_at(b, 102), 0);

  b = test::LinkPartner::bytes_of(gunners_packet());
  EXPECT_EQ(half_at(b, 28), 12);
  EXPECT_EQ(half_at(b, 30), 3);
  EXPECT_EQ(word_at(b, 52), -5000);
  EXPECT_EQ(word_at(b, 64), 0x3000000);
  EXPECT_EQ(word_at(b, 72), 0x1000);
  EXPECT_EQ(word_at(b, 76), TARGET_MOBILE_OBJECT);
  EXPECT_EQ(word_at(b, 80), TARGET_CLASS_AIR);

  // Each seat's packet reads back as it was made.
  for (bool from_pilot : {true, false}) {
    const PilotGunnerPacket sent = from_pilot ? pilots_packet() : gunners_packet();
    PilotGunnerPacket got{};
    ASSERT_TRUE(decode_pilot_gunner_packet(test::LinkPartner::bytes_of(sent).data(), from_pilot, got));
    // Compared as bytes so that a field the decoder skipped is noticed without listing the fields.
    EXPECT_EQ(test::LinkPartner::bytes_of(got), test::LinkPartner::bytes_of(sent));
  }
}

// Fixes the 96-byte layout: position, attitude from 12, airspeed, the weapon and target words, the
// barrel from 76 and eight single bytes at the end, of which the last two are unused and zero.
TEST(LinkPackets, LeaderAndWingmanPacketsAreLaidOutByteForByte) {
  const Bytes b = test::LinkPartner::bytes_of(leaders_packet());
  ASSERT_EQ(b.size(), 96u);
  EXPECT_EQ(word_at(b, 0), 0x4000000);
  EXPECT_EQ(word_at(b, 8), 0x10000);
  EXPECT_EQ(word_at(b, 12), 0x7FFFFFFE);
  EXPECT_EQ(word_at(b, 16), -1);
  EXPECT_EQ(word_at(b, 44), 0x7FFFFFFE);
  EXPECT_EQ(word_at(b, 48), 120);
  EXPECT_EQ(word_at(b, 52), 19);
  EXPECT_EQ(word_at(b, 56), 4);
  EXPECT_EQ(word_at(b, 60), 9);
  EXPECT_EQ(word_at(b, 68), 0x12345678);
  EXPECT_EQ(word_at(b, 72), TARGET_MOBILE_OBJECT);
  EXPECT_EQ(word_at(b, 76), 0x4000100);
  EXPECT_EQ(word_at(b, 84), 0x10300);
  const uint8_t tail[] = {2, 1, 0, 4, 33, LINK_FIRED | LINK_CHAFF | LINK_COUNTDOWN, 0, 0};
  EXPECT_EQ(Bytes(b.begin() + 88, b.end()), Bytes(std::begin(tail), std::end(tail)));
  LeaderWingmanPacket got{};
  ASSERT_TRUE(decode_leader_wingman_packet(b.data(), got));
  EXPECT_EQ(test::LinkPartner::bytes_of(got), b);
}

// One field of a good packet set out of bounds; each must be refused.
struct Spoil {
  const char* what;
  int offset;
  // Written over the packet starting at the offset. One byte is often enough: numbers are
  // little-endian, so the highest byte of a field makes it negative or huge.
  std::vector<uint8_t> bytes;
};

// A good packet is taken; each spoiled copy of it is refused.
template <class Decode>
void expect_each_spoil_refused(const Bytes& good, std::span<const Spoil> spoils, Decode decode) {
  // Without this check a packet that was bad from the start would let every spoil below seem
  // refused.
  ASSERT_TRUE(decode(good));
  for (const Spoil& s : spoils) {
    // A fresh copy each time, so that a refusal can only come from this one spoil.
    Bytes b = good;
    std::copy(s.bytes.begin(), s.bytes.end(), b.begin() + s.offset);
    EXPECT_FALSE(decode(b)) << s.what;
  }
}

TEST(LinkPackets, EveryFieldOutOfBoundsRefusesThePacket) {
  // Offsets point into the layout checked above. Byte 25 is the high half of the fuel at 24, so
  // 0x80 there makes it negative, and byte 63 does the same to the height at 60. 22 ground kills
  // would take 22 * 12 = 264 bytes, where 21 take 252. A key in the slot at 88 is refused because
  // the packet counts only two.
  const Spoil pilot_spoils[] = {
      {"64 kills", 32, {64}},
      {"22 ground kills: no link frame holds them", 33, {22}},
      {"die flag 13", 43, {13}},
      {"11 keys", 44, {11}},
      {"quick message 11", 47, {11}},
      {"201 frame ticks", 48, {201}},
      {"landing grade 7", 49, {7}},
      {"collective 101", 42, {101}},
      {"an unknown flag", 50, {0x80}},
      {"an unused byte", 21, {1}},
      {"the last unused byte", 51, {1}},
      {"a key the gunner may not pass on (Alt+X)", 84, {0x2D, 0x10}},
      {"a key beyond the count", 88, {KEY_U, 0}},
      {"off the map", 55, {0x80}},
      {"below the ground", 63, {0xFF}},
      {"negative fuel", 25, {0x80}},
      {"a gunner's field", 76, {2}},
      {"a gunner's target number", 29, {1}},
  };
  PilotGunnerPacket got{};
  const auto from_pilot = [&got](const Bytes& b) { return decode_pilot_gunner_packet(b.data(), true, got); };
  const auto from_gunner = [&got](const Bytes& b) { return decode_pilot_gunner_packet(b.data(), false, got); };
  const Bytes pilot = test::LinkPartner::bytes_of(pilots_packet());
  expect_each_spoil_refused(pilot, pilot_spoils, from_pilot);

  // Much of this mirrors the pilot's list: a torque, a heading or the landed flag is good from the
  // pilot and refused from the gunner.
  const Spoil gunner_spoils[] = {
      {"target kind 4", 76, {4}},
      {"classification 3", 80, {3}},
      {"a pilot's field", 41, {1}},
      {"a pilot's heading", 2, {1}},
      {"the landed flag", 50, {LINK_LANDED}},
      {"a target off the map", 67, {0x10}},
      {"a negative drone number", 29, {0x80}},
  };
  const Bytes gunner = test::LinkPartner::bytes_of(gunners_packet());
  expect_each_spoil_refused(gunner, gunner_spoils, from_gunner);
  // A packet read as the other seat's is refused too.
  EXPECT_FALSE(from_pilot(gunner));
  EXPECT_FALSE(from_gunner(pilot));

  // These start from a packet with a round fired, so the weapon and barrel rows are judged by
  // their own bounds and not by the missing flag. Byte 3 set to 0x10 puts the position at
  // 0x10000000, the first value off the map.
  const Spoil leader_spoils[] = {
      {"off the map", 3, {0x10}},
      {"airspeed beyond any drone", 51, {0x7F}},
      {"weapon 20", 52, {20}},
      {"a turret gun barrel off the map", 79, {0x20}},
      {"target kind 3", 72, {3}},
      {"a drone target with a third word", 64, {1}},
      {"64 kills", 88, {64}},
      {"22 ground kills", 89, {22}},
      {"die flag 13 with the dead bit", 90, {13}},
      {"a die flag without the dead bit", 90, {2}},
      {"quick message 11", 91, {11}},
      {"201 frame ticks", 92, {201}},
      {"an unknown flag", 93, {0x81}},
      {"an unused byte", 95, {1}},
  };
  LeaderWingmanPacket lw{};
  expect_each_spoil_refused(test::LinkPartner::bytes_of(leaders_packet()), leader_spoils,
                            [&lw](const Bytes& b) { return decode_leader_wingman_packet(b.data(), lw); });
  // No round fired: no weapon, state or barrel.
  LeaderWingmanPacket quiet = leaders_packet();
  // Clearing the flag alone must not be enough, as the weapon data is still there. The target and
  // kill counts stay set in both steps, which shows that they do not hang on a round being fired.
  quiet.flags = 0;
  EXPECT_FALSE(decode_leader_wingman_packet(test::LinkPartner::bytes_of(quiet).data(), lw));
  quiet.weapon_type = quiet.round_state = 0;
  quiet.barrel[0] = quiet.barrel[1] = quiet.barrel[2] = 0;
  EXPECT_TRUE(decode_leader_wingman_packet(test::LinkPartner::bytes_of(quiet).data(), lw));
}

// A global because the key handler is a plain function and cannot capture a test's variable. SetUp
// zeroes it.
int32_t keys_pressed = 0;
// Called while the partner's keys are being replayed, so what it checks is the state during the
// replay, which the test body cannot see.
int count_key(KeyCode, KeyBinding*) {
  ++keys_pressed;
  // A key replayed here is not handed back.
  EXPECT_EQ(notify_two_player_key_event(KEY_U), 0);
  // During the replay control_mode must read as both seats, even though the test that registers
  // this handler plays the gunner.
  EXPECT_EQ(control_mode, CONTROL_BOTH);
  return 1;
}

// Begins as the leader of a cooperative flight over a serial link; a test that needs the other
// kind of game calls pilot_and_gunner first.
class LinkedMachine : public ::testing::Test {
 protected:
  void SetUp() override {
    // With virtual time, waiting for a silent partner costs no real time.
    set_timer_virtual(true);
    game_mode = GAME_MODE_COOPERATIVE;
    control_mode = CONTROL_BOTH;
    rank_mode = RANK_LEADER;
    connection_mode = CONNECTION_SERIAL;
    serial_link_connected = 1;
    initialise_die_flag();
    game_loop_active = 1;
    two_player_exit_countdown = 0;
    initialise_comms_panel();
    initialise_two_player_messages();
    two_player_message_type = 2;  // as the link's set-up chooses for leader and wingman
    initialise_serial_game();
    // Entry 1 is the partner. It points into this fixture, so TearDown has to clear the list
    // before the fixture is gone.
    multi_player_list[1].drone = &partner_drone;
    partner_drone.instance.owner_kind = INSTANCE_OWNER_DRONE;
    partner_drone.instance.owner = &partner_drone;
    partner.join();
    keys_pressed = 0;
  }
  void TearDown() override {
    serial_link_connected = 0;
    partner.leave();
    clear_multi_player_list();
    // The handlers belong to single tests; left registered, they would answer keys in the next
    // one.
    destroy_key_mappings();
    silicon_gunner.current_target = TargetRecord{};
    two_player_message_type = NO_QUICK_MESSAGES;
    set_timer_virtual(false);
  }
  // The set-up is run again because mode and seat have changed since SetUp. The partner has to be
  // told the new size as well, as it goes from 96-byte packets to 104-byte ones.
  void pilot_and_gunner(int32_t seat) {
    game_mode = GAME_MODE_PILOT_GUNNER;
    control_mode = seat;
    // Chooses the set this seat shows, which is the one the other seat sends from: 0 for the
    // pilot, 1 for the gunner.
    two_player_message_type = seat == CONTROL_PILOT ? 0 : 1;
    initialise_serial_game();
    partner.packet_bytes = PILOT_GUNNER_PACKET_BYTES;
  }
  // The newest message put on the comms panel.
  static const char* shown() {
    const CommsMessage* newest = nullptr;
    for (const CommsMessage& m : comms.comms_panel) {
      // Takes the message with the most time left as the newest; on a tie the later slot wins.
      // Expired entries are skipped, and with none left the result is an empty text.
      if (m.time_left > 0 && (newest == nullptr || m.time_left >= newest->time_left)) newest = &m;
    }
    return newest ? newest->text : "";
  }
  test::LinkPartner partner;
  Drone partner_drone{};
};

TEST_F(LinkedMachine, AHostilePacketIsDroppedAndCountedAndTheLinkFliesOn) {
  pilot_and_gunner(CONTROL_GUNNER);
  register_key(KEY_U, count_key);
  register_key(KEY_ALT_BIT | KEY_X, count_key);
  // Only the first key slot and the kill counts are changed, so the packet still carries an
  // airspeed, fuel and a countdown that must not get through.
  Bytes bad = test::LinkPartner::bytes_of(pilots_packet());
  bad[84] = 0x2D;  // Alt+X: the partner may not end this program
  bad[85] = 0x10;
  bad[32] = bad[33] = 0;  // no kill lists follow
  partner.script.push_back(bad);
  PilotGunnerPacket good = pilots_packet();
  good.kill_count = good.gob_count = 0;
  partner.script.push_back(test::LinkPartner::bytes_of(good));

  // Zeroed so that the 140 knots of either packet would be seen.
  model_airspeed = 0;
  rx_serial_packet();
  // A refused packet is dropped whole: the shared Ctrl+Q in its second slot and its flight data
  // are ignored along with the bad key, and the flight goes on.
  EXPECT_EQ(two_player.counts.packets_dropped, 1);
  EXPECT_EQ(keys_pressed, 0);
  EXPECT_EQ(model_airspeed, 0);
  EXPECT_EQ(die_flag, DIE_FLYING);

  rx_serial_packet();
  EXPECT_EQ(two_player.counts.packets_applied, 1);
  // Its shared keys pressed here, once each; its flight taken.
  EXPECT_EQ(keys_pressed, 1);
  EXPECT_EQ(model_airspeed, 140);
  EXPECT_EQ(model_fuel, 1500);
  EXPECT_EQ(next_frame_ticks, 20);
  EXPECT_EQ(two_player_exit_countdown, 1);
  // The gunner shows its own set's text 10: "Pilot to Gunner".
  EXPECT_STREQ(shown(), "LET'S GO HOME");
  EXPECT_EQ(two_player_key_count, 0);
}

TEST_F(LinkedMachine, ThePilotsPacketHoldsItsGaugesRoundedWithinTheirBytes) {
  pilot_and_gunner(CONTROL_PILOT);
  // Each gauge tests one edge of its conversion: 40.5 rounds up to 41, 100.4 down to 100, 300
  // stops at 255 in its byte, and -4 becomes 0. The not-a-number torque has to be caught before
  // the cast, since converting it to an integer is undefined in C++.
  model_engine_torque_1 = 40.5;
  model_engine_torque_2 = std::nan("");
  model_engine_temp_1 = 300.0;
  model_engine_temp_2 = -4.0;
  model_collective = 100.4;
  // Fuel and mass go into signed 16-bit fields, so 40000 stops at 32767 and -1 at 0.
  model_fuel = 40000;
  model_mass = -1;
  // An endless flight time must end as the largest 32-bit value and not go through a plain cast.
  projected_flight_time = HUGE_VAL;  // no fuel burning
  store_landing_type_for_two_player(2);
  get_tx_pilot_gunner_packet();
  const PilotGunnerPacket& p = two_player.tx_pilot_gunner_packet;
  EXPECT_EQ(p.torque_1, 41);
  EXPECT_EQ(p.torque_2, 0);
  EXPECT_EQ(p.temperature_1, 255);
  EXPECT_EQ(p.temperature_2, 0);
  EXPECT_EQ(p.collective, 100);
  EXPECT_EQ(p.fuel, 32767);
  EXPECT_EQ(p.mass, 0);
  EXPECT_EQ(p.projected_flight_time, INT32_MAX);
  EXPECT_EQ(p.landing_grade, 2);
  // The grade goes out once.
  get_tx_pilot_gunner_packet();
  // Building the first packet used the grade up, so the partner is not told of the same landing
  // twice.
  EXPECT_EQ(two_player.tx_pilot_gunner_packet.landing_grade, 0);
}

// One machine plays both ends in turn: it builds the packet as the pilot, changes seat and applies
// it as the gunner.
TEST_F(LinkedMachine, OverTheNetworkThePacketIsMessage25sAndCheckedAlike) {
  pilot_and_gunner(CONTROL_PILOT);
  model_airspeed = 77;
  model_fuel = 1234;
  uint8_t bytes[PILOT_GUNNER_PACKET_BYTES];
  build_network_pilot_gunner_packet(bytes);
  EXPECT_EQ(bytes[32], 0);  // kills go in messages of their own
  pilot_and_gunner(CONTROL_GUNNER);
  // Cleared because both ends share these globals; otherwise the pilot's own values would pass for
  // received ones.
  model_airspeed = model_fuel = 0;
  apply_network_pilot_gunner_packet(bytes);
  EXPECT_EQ(model_airspeed, 77);
  EXPECT_EQ(model_fuel, 1234);
  EXPECT_EQ(two_player.counts.packets_applied, 1);
  // Only this byte is spoiled, so the drop shows that the network path applies the same bounds as
  // the serial one.
  bytes[43] = 13;  // die flag
  apply_network_pilot_gunner_packet(bytes);
  EXPECT_EQ(two_player.counts.packets_dropped, 1);
  EXPECT_EQ(die_flag, DIE_FLYING);
}

TEST_F(LinkedMachine, KillListsFollowThePacketAtMost21GroundKillsAFrame) {
  add_to_kills_list(3, 7, 2);
  add_to_kills_list(4, 300, 1);
  // The first number names the entry: 1, 101 and so on to 2901. That makes it easy to see where
  // the list was cut, as entry 20 is 2001 and entry 21 is 2101.
  for (int32_t i = 0; i < 30; ++i) add_to_gobs_list(100 * i + 1, 0x2000000, 3);
  partner.standing.clear();
  tx_serial_packet();
  // The packet, then a frame of 8 bytes and one of 252; 9 ground kills wait.
  partner.answer();
  ASSERT_EQ(partner.received.size(), 1u);
  EXPECT_EQ(partner.sent_leader_wingman(0).kill_count, 2);
  EXPECT_EQ(partner.sent_leader_wingman(0).gob_count, 21);
  // Two kills of 4 bytes and 21 ground kills of 12.
  Bytes kills(8), gobs(252);
  ASSERT_EQ(rx_secure(partner.link, kills.data(), 8, 0), RX_SECURE_RECEIVED);
  ASSERT_EQ(rx_secure(partner.link, gobs.data(), 252, 0), RX_SECURE_RECEIVED);
  // The number comes first, low byte first, although it is the second argument of
  // add_to_kills_list: 300 is 0x012C and travels as 2C 01.
  EXPECT_EQ(kills, (Bytes{7, 0, 3, 2, 0x2C, 1, 4, 1}));
  EXPECT_EQ(word_at(gobs, 0), 1);
  EXPECT_EQ(word_at(gobs, 4), 0x2000000);
  EXPECT_EQ(gobs[8], 3);
  EXPECT_EQ(word_at(gobs, 240), 2001);
  EXPECT_EQ(kill_lists.num_kills_this_frame, 0);
  // What did not fit must move to the front of the list, so that entry 21, with x = 2101, leads
  // the next frame.
  ASSERT_EQ(kill_lists.num_gobs_this_frame, 9);
  EXPECT_EQ(kill_lists.gobs_this_frame[0].x, 2101);
  tx_serial_packet();
  partner.answer();
  EXPECT_EQ(partner.sent_leader_wingman(1).gob_count, 9);
  Bytes rest(108);
  ASSERT_EQ(rx_secure(partner.link, rest.data(), 108, 0), RX_SECURE_RECEIVED);
  // The ninth record starts at 8 * 12 = 96 and is the last of the thirty, so none was lost or sent
  // twice.
  EXPECT_EQ(word_at(rest, 96), 2901);

  // The partner's lists are taken here after its packet.
  LeaderWingmanPacket p = test::LinkPartner::flying(10);
  p.kill_count = 1;
  p.gob_count = 2;
  const uint8_t kill[4] = {1, 0, 2, 3};
  // Two records of 12 bytes: x at 0, a second number at 4 and a byte at 8. Index 20 is therefore
  // byte 8 of the second record.
  uint8_t ground[24] = {};
  ground[0] = 5;
  ground[8] = 4;
  ground[20] = 1;
  // Takes p by reference, so the changes made to it further down go out with the next call. The
  // order is fixed: the packet first, as its counts say which lists follow, then kills, then
  // ground kills.
  const auto send_with_lists = [&] {
    tx_secure(partner.link, test::LinkPartner::bytes_of(p).data(), LEADER_WINGMAN_PACKET_BYTES);
    tx_secure(partner.link, kill, 4);
    tx_secure(partner.link, ground, 24);
  };
  send_with_lists();
  rx_serial_packet();
  ASSERT_EQ(kill_lists.num_their_kills, 1);
  EXPECT_EQ(kill_lists.their_kills_this_frame[0], (KillRecord{1, 2, 3}));
  ASSERT_EQ(kill_lists.num_their_gobs, 2);
  EXPECT_EQ(kill_lists.their_gobs_this_frame[0], (GroundKillRecord{5, 0, 4}));
  EXPECT_EQ(kill_lists.their_gobs_this_frame[1], (GroundKillRecord{0, 0, 1}));

  // A packet that was dropped has its lists read and left.
  kill_lists.num_their_kills = kill_lists.num_their_gobs = 0;
  // The packet is now refused but still announces lists. They have to be read off the link all the
  // same, or the next packet would be looked for in the middle of them.
  p.die_flag = 13;
  send_with_lists();
  p = test::LinkPartner::flying(10);
  // A plain packet without lists comes right behind. That it is applied shows the reader was still
  // in step.
  tx_secure(partner.link, test::LinkPartner::bytes_of(p).data(), LEADER_WINGMAN_PACKET_BYTES);
  rx_serial_packet();
  rx_serial_packet();
  EXPECT_EQ(kill_lists.num_their_kills, 0);
  EXPECT_EQ(kill_lists.num_their_gobs, 0);
  EXPECT_EQ(two_player.counts.packets_dropped, 1);
  // The first packet with lists and this last one; the refused one in between is not counted here.
  EXPECT_EQ(two_player.counts.packets_applied, 2);
}

TEST_F(LinkedMachine, QuickMessagesGoOutOnceAsTheLastChoiceAndShowInTheReceiversSet) {
  register_two_player_message_keys();
  // Messages count from 1, so F1 + 2 is message 3 and F1 + 5 is message 6. Both are chosen before
  // a packet goes out, and the later choice replaces the earlier.
  dispatch_key(KEY_CTRL_BIT | (KEY_F1 + 2));
  dispatch_key(KEY_CTRL_BIT | (KEY_F1 + 5));
  tx_serial_packet();
  tx_serial_packet();
  partner.silent = true;
  partner.answer();
  ASSERT_EQ(partner.received.size(), 2u);
  EXPECT_EQ(partner.sent_leader_wingman(0).quick_message, 6);
  // The choice is cleared once sent, or the partner would see the text again with every packet.
  EXPECT_EQ(partner.sent_leader_wingman(1).quick_message, 0);

  // Leader and wingman show the shared set; a text from the preferences wins.
  set_preferences_string("Leader Wingman 3", "HOLD ON TIGHT");
  initialise_two_player_messages();
  EXPECT_STREQ(get_two_player_message(2, 4), "HOLD ON TIGHT");
  EXPECT_STREQ(get_two_player_message(0, 1), "BREAK LEFT");
  char written[32];
  // This key was not set here: setting up the messages writes the default texts into the
  // preferences.
  ASSERT_TRUE(get_preferences_string("Pilot to Gunner 9", written, sizeof written));
  EXPECT_STREQ(written, "LET'S GO HOME");
  LeaderWingmanPacket p = test::LinkPartner::flying(10);
  p.quick_message = 4;
  tx_secure(partner.link, test::LinkPartner::bytes_of(p).data(), LEADER_WINGMAN_PACKET_BYTES);
  rx_serial_packet();
  EXPECT_STREQ(shown(), "HOLD ON TIGHT");
  // TearDown does not touch the preferences, so the changed text is replaced here.
  set_preferences_string("Leader Wingman 3", "REGROUP");
}

TEST_F(LinkedMachine, ThePilotTakesTheGunnersTargetOnlyWhereThisWorldHasIt) {
  pilot_and_gunner(CONTROL_PILOT);
  PilotGunnerPacket p = gunners_packet();
  p.key_count = 0;
  // The slot must be emptied together with the count, since a key beyond the count gets the packet
  // refused.
  p.keys[0] = 0;
  partner.script.push_back(test::LinkPartner::bytes_of(p));
  rx_serial_packet();
  EXPECT_EQ(two_player.counts.packets_applied, 1);
  // No drone 12 of task 3 here: no target.
  EXPECT_EQ(silicon_gunner.current_target.kind, TARGET_NONE);
  EXPECT_EQ(silicon_gunner.current_target.object, nullptr);
  // The pilot shows "Gunner to Pilot".
  EXPECT_STREQ(shown(), "BREAK LEFT");
}

TEST_F(LinkedMachine, ThePartnersDieFlagEndsTheLinkedFlightByGameMode) {
  // What each partner's flag does here: this machine's flag, the countdown,
  // the loop stopped at once, the combat score.
  struct Case {
    // The mode and the partner's flag go in; the second line is what must come out.
    int32_t mode, flag;
    int32_t die, countdown, active, score;
  };
  // Flag 9 from the partner gives 10 here, and in combat costs a point; flags 2 and 12 in combat
  // give 9 and a point. In the cooperative modes the losses 4 and 11 leave this machine flying.
  // Flags 5 and 7 stop the loop at once, whereas 1 and 8 only start the countdown.
  const Case cases[] = {
      {GAME_MODE_COMBAT, 0, 0, 0, 1, 0},
      {GAME_MODE_COMBAT, 1, 1, 1, 1, 0},
      {GAME_MODE_COOPERATIVE, 8, 8, 1, 1, 0},
      {GAME_MODE_COMBAT, 5, 5, 1, 0, 0},
      {GAME_MODE_COOPERATIVE, 7, 7, 1, 0, 0},
      {GAME_MODE_COMBAT, 9, 10, 1, 1, -1},
      {GAME_MODE_COOPERATIVE, 9, 10, 1, 1, 0},
      {GAME_MODE_COMBAT, 2, 9, 1, 1, 1},
      {GAME_MODE_COMBAT, 12, 9, 1, 1, 1},
      {GAME_MODE_COOPERATIVE, 4, 0, 0, 1, 0},
      {GAME_MODE_ZARNOK_COOPERATIVE, 11, 0, 0, 1, 0},
      {GAME_MODE_PILOT_GUNNER, 1, 0, 0, 1, 0},
  };
  // The partner's helicopter is not in this fixture's world.
  multi_player_list[1].drone = nullptr;
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "mode " << c.mode << " flag " << c.flag);
    game_mode = c.mode;
    // Everything is reset for each row, as a flag or score left by the row before would count as
    // already decided.
    initialise_die_flag();
    combat_score = 0;
    two_player_exit_countdown = 0;
    game_loop_active = 1;
    analyse_rx_serial_die_flag(c.flag);
    EXPECT_EQ(die_flag, c.die);
    // Only whether the countdown runs is compared, not the number it starts from.
    EXPECT_EQ(two_player_exit_countdown != 0, c.countdown != 0);
    EXPECT_EQ(game_loop_active, c.active);
    EXPECT_EQ(combat_score, c.score);
  }
  // Decided once: a later loss does not undo a win.
  game_mode = GAME_MODE_COMBAT;
  // Set by hand, with die_flag still 0 from the last row, to stand for a fight already won.
  combat_score = 1;
  analyse_rx_serial_die_flag(DIE_PARTNER_LOST);
  EXPECT_EQ(combat_score, 1);
}

TEST_F(LinkedMachine, TenFaultsOrALostCarrierEndTheFlightAndNothingIsReadAfter) {
  // A single receive call is enough to run through the failed tries, since the partner never
  // answers and time is virtual.
  partner.silent = true;
  rx_serial_packet();
  EXPECT_EQ(die_flag, DIE_LINK_FAILED);
  const int32_t requests = secure.counts.requests_sent;
  rx_serial_packet();
  // With the link given up, a further call must not even ask the partner for a packet.
  EXPECT_EQ(secure.counts.requests_sent, requests);

  partner.leave();
  // A new partner drops the silence set above, so the second half tests the carrier alone.
  partner = test::LinkPartner{};
  partner.join(SERIAL_MODEM);
  // Without this reset the call below would return early, as the lines above have just shown.
  initialise_die_flag();
  set_byte_pair_carrier(partner.pair.a, false);
  rx_serial_packet();
  // A lost carrier has its own flag, separate from the one for a partner that stopped answering.
  EXPECT_EQ(die_flag, DIE_LINK_FAILED_3);
}

}  // namespace
}  // namespace vrel
