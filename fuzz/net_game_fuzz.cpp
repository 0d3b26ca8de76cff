// libFuzzer target for the network game's whole receive path: datagrams from
// seven strangers and this copy itself go through the transport into the
// message dispatcher, in the lobby or in flight, peer-to-peer or
// client-server. Nothing may crash, stop the program or write outside the
// tables; the player list keeps its marks, the kill lists their bounds, and
// every message is either handled or dropped and counted. The players have
// no helicopters here (there is no mission and no object library): the
// messages about one are dropped, the rest run their handlers.
//
// Input: records of one control byte, a length (uint16, little-endian) and
// that many bytes. Control bits 0-2 pick the sender (7: this copy); bit 3
// switches the flight on or off; bit 4 client-server on or off; bit 5 makes
// the bytes a message of a real type (the first byte picks it) at its exact
// length with the sender's true number; bit 6 polls after the datagram;
// bit 7 makes this machine the server.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fuzz/datagram_records.h"
#include "library/network/ipx.h"
#include "library/network/net.h"
#include "library/os/datagrams.h"
#include "library/system/input.h"
#include "source/game_loop.h"
#include "source/game_state.h"
#include "source/zknet/kill_lists.h"
#include "source/zknet/net_messages.h"
#include "source/zknet/net_server.h"

namespace {

constexpr int32_t SOCKET = 4662;
const int32_t real_types[] = {2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 13, 16, 17, 18, 19, 20, 21,
                              22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 38, 39};

void check_state() {
  for (int32_t c = 0; c < vrel::MAX_CONNECTIONS; ++c) {
    const vrel::PlayerListEntry& e = vrel::multi_player_list[c];
    if (e.connection_number != vrel::PLAYER_SLOT_FREE && e.connection_number != vrel::PLAYER_SLOT_DEPARTED &&
        e.connection_number != c)
      std::abort();
    if (e.name[vrel::PLAYER_NAME_LENGTH] != 0) std::abort();
  }
  const vrel::KillLists& k = vrel::kill_lists;
  if (k.num_their_kills < 0 || k.num_their_kills > vrel::MAX_KILLS_PER_FRAME) std::abort();
  if (k.num_their_gobs < 0 || k.num_their_gobs > vrel::MAX_GOBS_PER_FRAME) std::abort();
  if (vrel::server_connection_number < 0 || vrel::server_connection_number >= vrel::MAX_CONNECTIONS) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  vrel::db_16bit.tick_counter.store(5000);
  vrel::DatagramHub hub;
  vrel::NetworkTransport transport;
  vrel::select_network_transport(&transport);
  vrel::use_network_carrier(hub.attach(0x0A000010));
  transport.socket_number = SOCKET;
  if (vrel::install_network() != 1) std::abort();
  vrel::register_network_receive(vrel::zknet_receive);
  const vrel::DatagramEndpoint own = transport.carrier->own_endpoint();
  vrel::register_self(transport.own_address, own);

  vrel::clear_multi_player_list();
  vrel::net_game = vrel::NetGameSession{};
  vrel::server_state = vrel::ServerState{};
  vrel::kill_lists = vrel::KillLists{};
  vrel::network_active = 1;
  vrel::client_server = 0;
  vrel::server_connection_number = 0;
  vrel::game_loop_active = 0;
  vrel::game_mode = vrel::GAME_MODE_DEATHMATCH;
  vrel::connection_mode = vrel::CONNECTION_NETWORK;
  vrel::die_flag = 0;

  std::vector<uint8_t> datagram;
  vrel::fuzz::for_each_datagram_record(data, size, [&](uint8_t control, const uint8_t* bytes, std::size_t length) {
    const int32_t pick = control & 7;
    const vrel::DatagramEndpoint from =
        pick == 7 ? own : vrel::DatagramEndpoint{0x0A000100u + static_cast<uint32_t>(pick), 777};
    vrel::game_loop_active = (control >> 3) & 1;
    vrel::client_server = (control >> 4) & 1;
    vrel::my_connection_number = vrel::get_my_connection();
    if (control & 128) vrel::server_connection_number = vrel::my_connection_number < 0 ? 0 : vrel::my_connection_number;

    std::vector<uint8_t> message(bytes, bytes + length);
    if ((control & 32) && !message.empty()) {
      const int32_t type = real_types[message[0] % std::size(real_types)];
      const int32_t exact = vrel::net_message_layout(type).length;
      message.resize(static_cast<size_t>(exact));
      for (int i = 0; i < 4; ++i) message[i] = static_cast<uint8_t>(type >> (8 * i));
      int32_t sender = -1;
      const vrel::IpxAddress address = vrel::ipx_address_of(from);
      for (int32_t c = 0; c < vrel::MAX_CONNECTIONS; ++c)
        if (vrel::is_connection_valid(c) && vrel::get_connection_address(c) == address) sender = c;
      if (exact == vrel::NET_PACKET_BYTES)
        for (int i = 0; i < 4; ++i) message[16 + i] = static_cast<uint8_t>(sender >> (8 * i));
    }
    datagram.assign(vrel::CARRIER_HEADER_BYTES, 0);
    vrel::write_carrier_header(datagram.data(), SOCKET, vrel::ipx_address_of(from));
    datagram.insert(datagram.end(), message.begin(), message.end());
    hub.inject(own, from, datagram.data(), static_cast<int32_t>(datagram.size()));
    if (control & 64) {
      vrel::poll_network_messages();
      check_state();
    }
  });
  vrel::poll_network_messages();
  check_state();
  const vrel::NetMessageCounts& counts = vrel::net_game.counts;
  if (counts.dropped_total() > counts.received) std::abort();
  vrel::game_loop_active = 0;
  vrel::network_active = 0;
  vrel::clear_multi_player_list();
  vrel::remove_network();
  vrel::select_network_transport(nullptr);
  return 0;
}
