// The two-player link packets: one each way per frame over the reliable
// serial link, the pilot and gunner sharing one helicopter or leader and
// wingman flying two; then the frame's kill lists; the quick messages; the
// key buffer of the pilot and gunner game; how a linked flight ends.
//
// Everything a partner sends is checked before it is used: a packet with a
// field outside what a partner can send is dropped and counted, never
// applied, never fatal.
#pragma once
#include <cstdint>

#include "library/maths/fixed.h"
#include "library/system/keys.h"
#include "source/zknet/net_wire.h"

namespace vrel {

struct WeaponRound;

// PILOT_GUNNER_PACKET_BYTES (104) is the network's too (message 25).
constexpr int32_t LEADER_WINGMAN_PACKET_BYTES = 96;
constexpr int32_t KILL_RECORD_BYTES = 4;
constexpr int32_t GROUND_KILL_RECORD_BYTES = 12;
// A frame of the link holds 255 bytes: 63 kills, but only 21 of the 28
// ground kills a network frame holds. The rest wait for the next frame.
constexpr int32_t MAX_LINK_KILLS = MAX_KILLS_PER_FRAME;
constexpr int32_t MAX_LINK_GROUND_KILLS = 21;

// Flag bits of both packets.
constexpr uint8_t LINK_COUNTDOWN = 2;
// The pilot/gunner packet's.
constexpr uint8_t LINK_LANDED = 4;
// The leader/wingman packet's.
constexpr uint8_t LINK_FIRED = 4;
constexpr uint8_t LINK_SENDER_DEAD = 8;
constexpr uint8_t LINK_RECEIVER_DESTROYED = 16;
constexpr uint8_t LINK_CHAFF = 32;
constexpr uint8_t LINK_FLARES = 64;

// The pilot fills the flight's fields, the gunner the target's; the fields
// of the other seat stay zero.
struct PilotGunnerPacket {
  BinaryAngle heading, pitch, roll;
  int32_t projected_flight_time;  // seconds
  int32_t rate_of_climb;          // world units per second
  int16_t fuel, mass;             // mass in kg
  int16_t target_drone, target_task;  // target kind 2
  uint8_t kill_count, gob_count;
  uint8_t combined_torque, torque_1, torque_2, temperature_1, temperature_2;
  uint8_t rpm_1, rpm_2, rotor_rpm, collective;
  uint8_t die_flag, key_count, sidespeed, airspeed, quick_message, frame_ticks;
  uint8_t landing_grade, flags;
  int32_t position[3];         // pilot: the helicopter; gunner: the target relative
  int32_t target_position[3];  // gunner: the target in the world
  int32_t target_kind, target_classification;
  int16_t keys[10];
};

struct LeaderWingmanPacket {
  int32_t position[3];  // z less 1472
  Matrix3 attitude;
  int32_t airspeed;  // knots
  int32_t weapon_type;
  int32_t target_data[3];  // kind 1 x, y, z; kind 2 task and drone number
  int32_t round_state;
  int32_t target_kind;
  int32_t barrel[3];  // the turret gun's
  uint8_t kill_count, gob_count, die_flag, quick_message, frame_ticks, flags;
};

void encode_pilot_gunner_packet(const PilotGunnerPacket& packet, uint8_t* bytes);
// False (the packet not to be used) when any field is outside what a partner
// in that seat sends: a count, a flag, a die flag, a key it may not pass, a
// position off the map, a byte the other seat fills.
bool decode_pilot_gunner_packet(const uint8_t* bytes, bool from_pilot, PilotGunnerPacket& packet);
void encode_leader_wingman_packet(const LeaderWingmanPacket& packet, uint8_t* bytes);
bool decode_leader_wingman_packet(const uint8_t* bytes, LeaderWingmanPacket& packet);

constexpr int32_t QUICK_MESSAGE_SETS = 3;
constexpr int32_t QUICK_MESSAGES = 10;
constexpr int32_t QUICK_MESSAGE_SIZE = 18;
constexpr int32_t NO_QUICK_MESSAGES = 100;  // two_player_message_type: none shown
constexpr int32_t TWO_PLAYER_KEYS_PER_FRAME = 10;

// What the link met: for the screens and the tests.
struct TwoPlayerCounts {
  int32_t packets_sent, packets_applied;
  int32_t packets_dropped;  // a field out of bounds
  int32_t kill_lists_dropped;
};

// Reset at flight start (initialise_serial_game).
struct TwoPlayerFlight {
  PilotGunnerPacket tx_pilot_gunner_packet, rx_pilot_gunner_packet;
  LeaderWingmanPacket tx_leader_wingman_packet, rx_leader_wingman_packet;
  // What the next leader/wingman packet tells of the last round fired.
  int32_t weapon_fired, fired_weapon_type;
  uint32_t fired_round_state;
  int32_t fired_barrel[3];
  int32_t chaff_released, flare_released;
  int32_t two_player_landing_type;
  int32_t message_chosen;  // 1 to 10, 0 none
  int32_t displayed_mate_dead;
  TwoPlayerCounts counts;
};
extern TwoPlayerFlight two_player;

// Outcome of a combat link game: 0 undecided, 1 won, -1 lost.
extern int32_t combat_score;
// The key buffer: what this seat passes to the other in this frame.
extern KeyCode two_player_keys[TWO_PLAYER_KEYS_PER_FRAME];
extern int32_t two_player_key_count;

// Flight start on a cable or modem link; fatal for a game mode that is not a
// two-player one.
void initialise_serial_game();
void initialise_leader_wingman_game();
// Builds and sends this frame's packet, then as much of the frame's kill
// lists (source/zknet/kill_lists.h) as a frame holds; the rest go next frame.
void tx_serial_packet();
// Receives and applies the partner's packet and its kill lists: ten faults
// end the flight with die flag 5, a lost carrier with 7.
void rx_serial_packet();

// In a pilot and gunner game over the network the packet travels in
// message 25: this frame's packet for it, and the partner's applied (or
// dropped and counted as on the link).
void build_network_pilot_gunner_packet(uint8_t* bytes);
void apply_network_pilot_gunner_packet(const uint8_t* bytes);

void get_tx_pilot_gunner_packet();
void set_rx_pilot_gunner_packet();
void get_tx_leader_wingman_packet();
void set_rx_leader_wingman_packet();
// The partner's die flag (0 to 12) by game mode.
void analyse_rx_serial_die_flag(int32_t flag);
// The partner's helicopter killed here, once.
void destroy_partner_drone();

// Notes from the flight for the next leader/wingman packet.
void store_round_data_for_two_player(const WeaponRound& round);
void store_chaff_data_for_two_player();
void store_flare_data_for_two_player();
// The landing grade for the next pilot/gunner packet.
void store_landing_type_for_two_player(int32_t grade);

// Quick messages: read at start-up from "Gunner to Pilot 0" ... "Leader
// Wingman 9", the missing keys written with the default texts.
void initialise_two_player_messages();
const char* get_two_player_message(int32_t set, int32_t number);
// Ctrl+F1 to Ctrl+F10.
void register_two_player_message_keys();
int send_two_player_message(KeyCode key, KeyBinding* binding);

// In the pilot and gunner game, queues a key for the partner: 0 when queued,
// 1 when it was queued already or the frame's queue is full; elsewhere 0.
int32_t notify_two_player_key_event(KeyCode key);
void initialise_two_player_key_events();
// Whether the other seat may pass the key (collective, gear, doors,
// waypoints, target track, quitting).
bool is_two_player_shared_key(int32_t key);

}  // namespace vrel
