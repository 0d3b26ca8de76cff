// A frame of a 16-player network game as its messages, and a flood of them
// (with hostile ones between) before one copy's receive path: the
// transport's checks, then the message layer's decode and dispatch.
#pragma once
#include <cstring>
#include <vector>

#include "bench/network_flood.h"
#include "source/game_loop.h"
#include "source/game_state.h"
#include "source/zknet/kill_lists.h"
#include "source/zknet/net_messages.h"
#include "source/zknet/net_server.h"

namespace vrel::bench {

// Each of 16 players' position, and its kills of the frame.
inline std::vector<NetMessage> frame_messages() {
  std::vector<NetMessage> frame;
  for (int32_t c = 0; c < MAX_CONNECTIONS; ++c) {
    NetMessage m;
    m.type = NET_POSITION;
    std::snprintf(m.name, sizeof m.name, "PLAYER%02d", c % 100);
    m.sender = c;
    m.position[0] = 0x00400000 + c * 40000, m.position[1] = 0x00800000, m.position[2] = 60000;
    m.attitude = Matrix3{{{0x7FFFFFFF, 0, 0}, {0, 0x7FFFFFFF, 0}, {0, 0, 0x7FFFFFFF}}};
    m.airspeed = 90 + c;
    m.target_kind = 2, m.target_data[0] = c, m.target_data[1] = 3;
    frame.push_back(m);
    NetMessage k = m;
    k.type = NET_MOBILE_KILLS;
    k.kill_count = 4;
    for (int32_t i = 0; i < 4; ++i) k.kills[i] = {static_cast<int16_t>(c * 4 + i), 7, 1};
    frame.push_back(k);
  }
  return frame;
}

// 15 peers' positions and kills (one poll's worth), every eighth datagram a
// hostile one: short, a forged sender, a bad count.
inline FloodCarrier* install_game_flood(NetworkTransport& transport, int32_t datagrams) {
  constexpr int32_t SOCKET = 4662;
  const std::vector<NetMessage> frame = frame_messages();
  std::vector<FloodCarrier::Datagram> flood;
  for (int32_t i = 0; i < datagrams; ++i) {
    const int32_t peer = i % 15;
    const DatagramEndpoint from{0x0A000100u + static_cast<uint32_t>(peer), 5000};
    NetMessage m = frame[static_cast<size_t>(i % 30)];
    std::vector<uint8_t> bytes(CARRIER_HEADER_BYTES + SERVER_DATA_BYTES);
    write_carrier_header(bytes.data(), SOCKET, ipx_address_of(from));
    // The copy's own node sorts first: peer p holds slot p + 1.
    m.sender = peer + 1;
    const int32_t junk = i % 8 == 7 ? i / 8 % 3 : -1;
    if (junk == 1) m.sender = (peer + 2) % 16;
    int32_t length = encode_net_message(m, bytes.data() + CARRIER_HEADER_BYTES);
    if (junk == 2 && m.type == NET_MOBILE_KILLS) bytes[CARRIER_HEADER_BYTES + 20] = 200;
    if (junk == 0) length = 30;
    bytes.resize(static_cast<size_t>(CARRIER_HEADER_BYTES + length));
    flood.push_back({from, bytes});
  }
  FloodCarrier* replay = install_replay(transport, std::move(flood), SOCKET, zknet_receive);
  register_self(transport.own_address);
  clear_multi_player_list();
  for (int32_t c = 0; c < MAX_CONNECTIONS; ++c) multi_player_list[c].connection_number = static_cast<int8_t>(c);
  network_active = 1;
  my_connection_number = 0;
  client_server = 0;
  game_loop_active = 0;  // positions are checked, then ignored outside a flight
  check_network();
  do_network_receive();
  return replay;
}

}  // namespace vrel::bench
