// Several copies of the transport in one process, each on a node of the
// in-process hub (or on its own UDP carrier), with what each was handed.
#pragma once
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "library/network/ipx.h"
#include "library/network/net.h"
#include "library/os/datagrams.h"
#include "library/system/input.h"

namespace vrel::test {

struct Received {
  int32_t peer_index;
  IpxAddress sender;  // the slot's address when it was handed on
  std::string bytes;
};

inline std::map<const NetworkTransport*, std::vector<Received>>& received_by() {
  static std::map<const NetworkTransport*, std::vector<Received>> all;
  return all;
}

inline void record_received(const TransportPacket* packet) {
  received_by()[&network_transport()].push_back(
      {packet->peer_index, get_connection_address(packet->peer_index),
       std::string(reinterpret_cast<const char*>(packet->payload),
                   static_cast<size_t>(packet->length))});
}

inline std::string node_text(const IpxAddress& address) {
  char text[13];
  const uint8_t* n = address.node;
  std::snprintf(text, sizeof text, "%02x%02x%02x%02x%02x%02x", n[0], n[1], n[2], n[3], n[4], n[5]);
  return text;
}

inline void set_clock(int32_t clock_value) { db_16bit.tick_counter.store(clock_value / 2); }

// A socket number for one test process, free when asked for: parallel runs
// take different ones (the shared port is bound with address reuse, so a
// port in use would not refuse them, it would mix their broadcasts).
inline int32_t process_socket_number(int32_t offset = 0) {
  const int32_t span = HIGHEST_SOCKET_NUMBER - LOWEST_SOCKET_NUMBER - 8;
  int32_t base = 7 * static_cast<int32_t>(getpid() % 4000);
  for (int tries = 0; tries < 64; ++tries, base = (base + 4007) % span) {
    const int32_t number = LOWEST_SOCKET_NUMBER + base + offset;
    const int probe = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(number));
    const bool free = bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    close(probe);
    if (free) return number;
  }
  ADD_FAILURE() << "no free socket number";
  return LOWEST_SOCKET_NUMBER + offset;
}

class Nodes {
 public:
  static constexpr int32_t SOCKET = 4662;

  ~Nodes() {
    for (auto& node : nodes_) {
      select_network_transport(node.get());
      remove_network();
    }
    select_network_transport(nullptr);
    received_by().clear();
  }

  // A copy on a hub node of virtual address `address`, installed.
  int32_t add(DatagramHub& hub, uint32_t address, int32_t socket = SOCKET) {
    return add(hub.attach(address), socket);
  }
  int32_t add(std::unique_ptr<DatagramCarrier> carrier, int32_t socket) {
    nodes_.push_back(std::make_unique<NetworkTransport>());
    select(static_cast<int32_t>(nodes_.size()) - 1);
    use_network_carrier(std::move(carrier));
    network_transport().socket_number = socket;
    EXPECT_EQ(install_network(), 1);
    register_network_receive(record_received);
    return static_cast<int32_t>(nodes_.size()) - 1;
  }

  NetworkTransport& select(int32_t k) {
    select_network_transport(nodes_[static_cast<size_t>(k)].get());
    return *nodes_[static_cast<size_t>(k)];
  }
  int32_t size() const { return static_cast<int32_t>(nodes_.size()); }

  // Every node polls and hands on what it read.
  void poll_all() {
    for (int32_t k = 0; k < size(); ++k) {
      select(k);
      check_network();
      do_network_receive();
    }
  }
  // Every node broadcasts a find and all poll until it is all across.
  void find_round(DatagramHub* hub = nullptr) {
    for (int32_t k = 0; k < size(); ++k) {
      select(k);
      const std::string text = "find " + std::to_string(k);
      broadcast_packet(reinterpret_cast<const uint8_t*>(text.data()),
                       static_cast<int32_t>(text.size()));
    }
    for (int i = 0; i < 3; ++i) {
      poll_all();
      if (hub) hub->advance(10);
    }
  }
  std::vector<Received>& received(int32_t k) { return received_by()[nodes_[static_cast<size_t>(k)].get()]; }

  // The node addresses of the valid slots, in slot order; selects node k.
  std::vector<std::string> table(int32_t k) {
    select(k);
    std::vector<std::string> names;
    for (int32_t i = 0; i < MAX_CONNECTIONS; ++i) {
      if (is_connection_valid(i)) names.push_back(get_connection_name(i));
    }
    return names;
  }
  // Leaves the selection as it was.
  std::string own_node(int32_t k) const { return node_text(nodes_[static_cast<size_t>(k)]->own_address); }

 private:
  std::vector<std::unique_ptr<NetworkTransport>> nodes_;
};

// A datagram as a copy at `sender` would send it.
inline std::vector<uint8_t> datagram_from(const IpxAddress& sender, const std::string& message,
                                          int32_t socket = Nodes::SOCKET) {
  std::vector<uint8_t> bytes(CARRIER_HEADER_BYTES + message.size());
  write_carrier_header(bytes.data(), socket, sender);
  std::memcpy(bytes.data() + CARRIER_HEADER_BYTES, message.data(), message.size());
  return bytes;
}

}  // namespace vrel::test
