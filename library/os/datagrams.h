// Datagrams between copies of the program: a carrier opened on a port gives
// each copy a shared port that hears broadcasts (every copy on a machine or a
// LAN binds it) and a port of its own that sends everything and hears what is
// addressed to this copy alone. Two carriers: UDP sockets, and an in-process
// hub of virtual nodes for tests.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vrel {

// An IPv4 address and a port, in host byte order; a hub node's virtual
// address has the same form and never reaches a socket.
struct DatagramEndpoint {
  uint32_t address = 0;
  uint16_t port = 0;
  friend bool operator==(const DatagramEndpoint&, const DatagramEndpoint&) = default;
};

constexpr uint32_t LOOPBACK_ADDRESS = 0x7F000001u;    // 127.0.0.1
constexpr uint32_t LOOPBACK_BROADCAST = 0x7FFFFFFFu;  // 127.255.255.255

class DatagramCarrier {
 public:
  virtual ~DatagramCarrier() = default;
  // Closes what is open, then opens the shared `port` and this copy's own
  // port; false (and nothing open) when either cannot be opened.
  virtual bool open(uint16_t port) = 0;
  virtual void close() = 0;
  // Where the others see this copy's datagrams come from; valid while open.
  virtual DatagramEndpoint own_endpoint() const = 0;
  // The next waiting datagram, never waiting for one: its first `capacity`
  // bytes into `buffer`, its sender into `from`. Returns the datagram's true
  // length, which may exceed `capacity`, or -1 when none waits.
  virtual int32_t receive(uint8_t* buffer, int32_t capacity, DatagramEndpoint* from) = 0;
  // false when the datagram could not be handed on (nothing retries it).
  virtual bool send(const DatagramEndpoint& to, const uint8_t* bytes, int32_t length) = 0;
  // To every copy on the shared port, this one included, and to each named peer.
  virtual bool broadcast(const uint8_t* bytes, int32_t length) = 0;
};

struct UdpCarrierSettings {
  // Where broadcasts go; 0 picks the broadcast address of the first
  // interface that is up and can broadcast, else the loopback broadcast.
  uint32_t broadcast_address = 0;
  // The address in this copy's own endpoint; 0 picks the first interface
  // that is up and not the loopback, else 127.0.0.1.
  uint32_t own_address = 0;
  // Also sent every broadcast, for networks that carry none; a port of 0
  // means the shared port.
  std::vector<DatagramEndpoint> peers;
};

// UDP sockets: the shared port is bound with address reuse by every copy on
// the machine, the own port is a free one the system picks, kept from one
// opening to the next while it stays free.
std::unique_ptr<DatagramCarrier> make_udp_carrier(const UdpCarrierSettings& settings);

// "host[:port]" items split by spaces or commas (IPv4 numbers or names);
// items that do not resolve are left out.
std::vector<DatagramEndpoint> parse_datagram_peers(const std::string& text);
// A dotted IPv4 number, or 0.
uint32_t parse_datagram_address(const std::string& text);

// The hub: nodes attached to it exchange datagrams in memory. Each datagram
// is lost with the chance the hub is given, else delivered after a delay of
// `delay_min` to `delay_max` hub steps (later ones can overtake earlier ones),
// drawn from the hub's own seeded generator; a delay of 0 delivers at once.
class DatagramHub {
 public:
  explicit DatagramHub(uint32_t seed = 1);
  ~DatagramHub();
  DatagramHub(const DatagramHub&) = delete;
  DatagramHub& operator=(const DatagramHub&) = delete;

  // A new node with the virtual address `address`; its own port is the next
  // of the hub's. The carrier must not outlive the hub.
  std::unique_ptr<DatagramCarrier> attach(uint32_t address);

  void set_loss(int32_t per_32768);
  void set_delay(int32_t delay_min, int32_t delay_max);
  // Moves the hub's time on; delayed datagrams then become waiting ones.
  void advance(int32_t steps);

  // Puts a datagram from anyone, at once and never lost, before the node
  // whose own endpoint is `to`.
  void inject(const DatagramEndpoint& to, const DatagramEndpoint& from, const uint8_t* bytes,
              int32_t length);
  int32_t datagrams_sent() const;  // by the nodes, each copy of a broadcast counted
  int32_t datagrams_lost() const;

  struct State;

 private:
  std::unique_ptr<State> state_;
};

}  // namespace vrel
