// The network transport: IPX-style datagrams carried over UDP (or the
// in-process hub), a table of at most 16 connections, this machine
// included, kept sorted by node address so that every machine numbers the
// players alike, and pooled packets queued per peer, for broadcast and as
// received. Nothing moves until the owner polls (check_network).
//
// Only cooperative threads call it, one at a time; the queues have no locks.
#pragma once
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "library/os/datagrams.h"

namespace vrel {

constexpr int32_t NETWORK_NONE = 0;
constexpr int32_t NETWORK_IPX = 1;

constexpr int32_t MAX_CONNECTIONS = 16;
constexpr int32_t TRANSPORT_PAYLOAD_BYTES = 548;
// The most a datagram carries; a longer one is dropped.
constexpr int32_t TRANSPORT_MESSAGE_BYTES = 546;
constexpr int32_t TRANSPORT_POOL_PACKETS = 500;
// Datagrams one poll reads at most, so that a flood cannot hold the poller.
constexpr int32_t DATAGRAMS_PER_POLL = 256;

// Socket numbers: 4661 (or the preference "Network Socket") plus the
// channel; the UDP port is the socket number.
constexpr int32_t BASE_SOCKET_NUMBER = 4661;
constexpr int32_t LOWEST_SOCKET_NUMBER = 3072;
constexpr int32_t HIGHEST_SOCKET_NUMBER = 32768;
constexpr int32_t HIGHEST_CHANNEL = 10;

// Network number, then node address. Over UDP the network number is 0 and
// the node is the IPv4 address and the UDP port a copy sends from, most
// significant byte first, so it is unique even for copies on one machine.
struct IpxAddress {
  uint8_t network[4] = {};
  uint8_t node[6] = {};
  friend bool operator==(const IpxAddress& a, const IpxAddress& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
  }
};
static_assert(sizeof(IpxAddress) == 10, "compared as its bytes");

struct TransportPacket {
  TransportPacket* next = nullptr;
  int32_t in_use = 0;
  int32_t peer_index = -1;  // -1 for a broadcast
  uint8_t payload[TRANSPORT_PAYLOAD_BYTES] = {};
  // Bytes of the payload that were sent or received; the rest is zero on a
  // received packet.
  int32_t length = 0;
  int32_t receive_time = 0;  // clock ticks
};

struct PacketQueue {
  TransportPacket* first = nullptr;
  TransportPacket* last = nullptr;
};

struct Connection {
  int32_t valid = 0;
  int32_t self = 0;
  IpxAddress address;
  std::string name;  // empty: none
  PacketQueue send_queue;
  int32_t last_heard_time = 0;
  // Where its datagrams come from and where this machine sends to it; a
  // datagram naming its address from anywhere else is dropped.
  DatagramEndpoint endpoint;
  char hex_name[13] = {};  // get_connection_name's text when it has none
};

// What the poll refused or lost, by cause; none of it is fatal.
struct NetworkCounts {
  int32_t datagrams_received = 0;
  int32_t datagrams_sent = 0;
  int32_t dropped_short = 0;        // shorter than the carrier header or empty
  int32_t dropped_long = 0;         // more than TRANSPORT_MESSAGE_BYTES
  int32_t dropped_bad_header = 0;   // not our carrier or another version
  int32_t ignored_elsewhere = 0;    // another network number or socket
  int32_t dropped_no_slot = 0;      // a seventeenth address
  int32_t dropped_wrong_sender = 0; // a known address from another endpoint
  int32_t lost_pool_empty = 0;      // sends and receives while all 500 were in use
  int32_t send_failures = 0;
};

using NetworkReceiveRoutine = void (*)(const TransportPacket* packet);

// One copy's transport, kept for the program. The program has one; tests run
// several in one process by selecting each in turn.
struct NetworkTransport {
  NetworkTransport();
  ~NetworkTransport();
  NetworkTransport(const NetworkTransport&) = delete;
  NetworkTransport& operator=(const NetworkTransport&) = delete;

  int32_t network = NETWORK_NONE;
  int32_t socket_number = BASE_SOCKET_NUMBER;
  int32_t open_socket_number = 0;  // 0: none open
  Connection connections[MAX_CONNECTIONS];
  int32_t do_sort_connections = 1;
  IpxAddress own_address;
  NetworkReceiveRoutine receive_routine = nullptr;

  // np_pool: made one by one on first need, then reused, never freed.
  std::unique_ptr<TransportPacket> np_pool[TRANSPORT_POOL_PACKETS];
  int32_t packets_made = 0;
  TransportPacket* free_packets = nullptr;
  PacketQueue broadcast_packets;
  PacketQueue received_packets;
  // What do_network_receive is handing on; a re-sort renumbers these too.
  PacketQueue delivering;
  int32_t handing_on = 0;  // inside do_network_receive

  std::unique_ptr<DatagramCarrier> carrier;
  NetworkCounts counts;
};

// The transport the operations below act on; null selects the program's
// own. Returns the one selected before.
NetworkTransport* select_network_transport(NetworkTransport* transport);
NetworkTransport& network_transport();
// Gives the selected transport its carrier (tests: a hub node); without one,
// install_network makes a UDP carrier from the preferences "Network
// Broadcast" (a dotted address) and "Network Peers" ("host[:port] ...").
void use_network_carrier(std::unique_ptr<DatagramCarrier> carrier);

// Installation.
int32_t install_network();
int32_t initialise_network();
void remove_network();
void open_socket(int32_t number);
void close_socket(int32_t number);
// The socket of channel 0: "Network Socket" when it leaves room for every
// channel in the range, else BASE_SOCKET_NUMBER.
int32_t base_socket_number();
void set_network_channel(int32_t channel);
void register_network_receive(NetworkReceiveRoutine routine);
int32_t ipx_installed();
// Range check (fatal "IPX Socket number RESERVED"), then the carrier's
// sockets; 0 when they cannot be opened.
int32_t ipx_open_socket(int32_t number);

// Traffic. Lengths outside 1..TRANSPORT_MESSAGE_BYTES are refused.
void send_packet(int32_t index, const uint8_t* bytes, int32_t length);
void send_all_connections(const uint8_t* bytes, int32_t length);
void broadcast_packet(const uint8_t* bytes, int32_t length);
void receive_packet(int32_t index, const uint8_t* bytes, int32_t length);
void check_network();
void ipx_check_status();
void do_network_receive();
int32_t broadcast_packets_waiting();
TransportPacket* get_network_packet();
void free_network_packet(TransportPacket* packet);

// The connection table.
// The slot of the address, made when new (-1: all 16 are taken).
int32_t register_connection(const IpxAddress& address, const DatagramEndpoint& endpoint = {});
void register_self(const IpxAddress& address, const DatagramEndpoint& endpoint = {});
void unregister_connection(int32_t index);
IpxAddress get_connection_address(int32_t index);
void set_connection_name(int32_t index, const char* text);
// The slot's name, else its node as twelve lower-case hex digits; the text
// stays until the slot changes.
const char* get_connection_name(int32_t index);
int32_t does_connection_have_name(int32_t index);
int32_t is_connection_valid(int32_t index);
int32_t get_my_connection();
int32_t count_nodes();
void purge_old_connections(int32_t ticks);
void update_connection_time(int32_t index);
void set_sort_connections(int32_t on);
void sort_connections();

const NetworkCounts& network_counts();

}  // namespace vrel
