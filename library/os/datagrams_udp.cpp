// The UDP carrier over POSIX sockets.
#include <arpa/inet.h>
#include <fcntl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "library/os/datagrams.h"

namespace vrel {

namespace {

constexpr int SOCKET_BUFFER_BYTES = 128000;  // a frame's burst from 15 peers

// Endpoints are in host byte order and sockets take network order; the conversion out is here, and
// the code that reads addresses back undoes it.
sockaddr_in to_sockaddr(const DatagramEndpoint& endpoint) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(endpoint.address);
  address.sin_port = htons(endpoint.port);
  return address;
}

// The first IPv4 interface that is up and matches: its address, or its
// broadcast address; 0 when none.
uint32_t first_interface_address(bool broadcast) {
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return 0;
  uint32_t found = 0;
  for (ifaddrs* i = list; i && !found; i = i->ifa_next) {
    // An interface can be listed without any address, so the pointer is tested before its family.
    if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET) continue;
    if (!(i->ifa_flags & IFF_UP) || (i->ifa_flags & IFF_LOOPBACK)) continue;
    if (broadcast) {
      if ((i->ifa_flags & IFF_BROADCAST) && i->ifa_broadaddr)
        found = ntohl(reinterpret_cast<sockaddr_in*>(i->ifa_broadaddr)->sin_addr.s_addr);
    } else {
      found = ntohl(reinterpret_cast<sockaddr_in*>(i->ifa_addr)->sin_addr.s_addr);
    }
  }
  freeifaddrs(list);
  return found;
}

// Returns a bound socket that never blocks, or -1 with nothing left open. Port 0 lets the system
// pick a free one. The options are requests whose failure is ignored; only creating and binding
// the socket decide.
int open_datagram_socket(uint16_t port, bool shared) {
  int fd = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  const int on = 1, bytes = SOCKET_BUFFER_BYTES;
  setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
  setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &bytes, sizeof bytes);
  setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &bytes, sizeof bytes);
  // Every copy on the machine binds the shared port; each hears every
  // broadcast (unicast never comes to it, so which one would get one does
  // not matter).
  if (shared) setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  // Address 0 binds on all interfaces.
  sockaddr_in address = to_sockaddr({0, port});
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// Holds two sockets: shared_ only receives, while own_ sends everything, so the sender address
// others see leads back to this copy alone. Both are -1 while closed.
class UdpCarrier final : public DatagramCarrier {
 public:
  explicit UdpCarrier(const UdpCarrierSettings& settings) : settings_(settings) {}
  ~UdpCarrier() override { close(); }

  bool open(uint16_t port) override {
    close();
    shared_ = open_datagram_socket(port, true);
    // The port it had before, when it is still free, so that a channel
    // change keeps this copy's node address.
    if (own_endpoint_.port) own_ = open_datagram_socket(own_endpoint_.port, false);
    // Covers both the first opening, when there is no earlier port, and an earlier port that has
    // since been taken.
    if (own_ < 0) own_ = open_datagram_socket(0, false);
    sockaddr_in bound{};
    socklen_t size = sizeof bound;
    // The port the system picked is known only by asking the socket, so a failure here fails the
    // whole opening. close then releases whichever of the two did open.
    if (shared_ < 0 || own_ < 0 ||
        getsockname(own_, reinterpret_cast<sockaddr*>(&bound), &size) != 0) {
      close();
      return false;
    }
    port_ = port;
    own_endpoint_.port = ntohs(bound.sin_port);
    own_endpoint_.address = settings_.own_address ? settings_.own_address
                                                  : first_interface_address(false);
    if (!own_endpoint_.address) own_endpoint_.address = LOOPBACK_ADDRESS;
    broadcast_address_ = settings_.broadcast_address ? settings_.broadcast_address
                                                     : first_interface_address(true);
    if (!broadcast_address_) broadcast_address_ = LOOPBACK_BROADCAST;
    return true;
  }

  // Leaves own_endpoint_ alone, since the next open reads its port to ask for the same one.
  // Setting both to -1 makes a second close harmless.
  void close() override {
    if (shared_ >= 0) ::close(shared_);
    if (own_ >= 0) ::close(own_);
    shared_ = own_ = -1;
  }

  DatagramEndpoint own_endpoint() const override { return own_endpoint_; }

  int32_t receive(uint8_t* buffer, int32_t capacity, DatagramEndpoint* from) override {
    // Datagrams to this copy first, then the broadcasts.
    for (int fd : {own_, shared_}) {
      if (fd < 0) continue;
      sockaddr_in sender{};
      socklen_t size = sizeof sender;
      // MSG_TRUNC: the datagram's whole length, however little was copied.
      ssize_t length;
      // A signal can interrupt the call before anything is read; that is no reason to move on to
      // the other socket.
      do {
        length = recvfrom(fd, buffer, static_cast<size_t>(capacity), MSG_TRUNC,
                          reinterpret_cast<sockaddr*>(&sender), &size);
      } while (length < 0 && errno == EINTR);
      // Usually just nothing waiting, as the sockets do not block; other errors are passed over in
      // the same way.
      if (length < 0) continue;
      // The call sets size to the length of the sender's address; a shorter one than expected is
      // reported as address 0 and port 0.
      from->address = size >= sizeof sender ? ntohl(sender.sin_addr.s_addr) : 0;
      from->port = size >= sizeof sender ? ntohs(sender.sin_port) : 0;
      return length > INT32_MAX ? INT32_MAX : static_cast<int32_t>(length);
    }
    return -1;
  }

  bool send(const DatagramEndpoint& to, const uint8_t* bytes, int32_t length) override {
    if (own_ < 0 || length < 0) return false;
    sockaddr_in address = to_sockaddr(to);
    // A full send buffer makes this fail at once instead of waiting, and the datagram is then
    // dropped.
    return sendto(own_, bytes, static_cast<size_t>(length), 0,
                  reinterpret_cast<sockaddr*>(&address), sizeof address) == length;
  }

  // The result is that of the broadcast address alone; failures towards the named peers are not
  // reported. While closed, each of these sends fails in send.
  bool broadcast(const uint8_t* bytes, int32_t length) override {
    bool sent = send({broadcast_address_, port_}, bytes, length);
    for (const DatagramEndpoint& peer : settings_.peers)
      send({peer.address, peer.port ? peer.port : port_}, bytes, length);
    return sent;
  }

 private:
  UdpCarrierSettings settings_;
  int shared_ = -1, own_ = -1;
  uint16_t port_ = 0;
  uint32_t broadcast_address_ = 0;
  DatagramEndpoint own_endpoint_;
};

}  // namespace

std::unique_ptr<DatagramCarrier> make_udp_carrier(const UdpCarrierSettings& settings) {
  return std::make_unique<UdpCarrier>(settings);
}

uint32_t parse_datagram_address(const std::string& text) {
  in_addr address{};
  if (inet_pton(AF_INET, text.c_str(), &address) != 1) return 0;
  return ntohl(address.s_addr);
}

std::vector<DatagramEndpoint> parse_datagram_peers(const std::string& text) {
  std::vector<DatagramEndpoint> peers;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find_first_of(" ,\t", at);
    if (end == std::string::npos) end = text.size();
    std::string item = text.substr(at, end - at);
    // Past the separator; after the last item this lies beyond the text and ends the loop.
    at = end + 1;
    if (item.empty()) continue;
    std::string host = item, service;
    if (size_t colon = item.rfind(':'); colon != std::string::npos) {
      host = item.substr(0, colon);
      service = item.substr(colon + 1);
    }
    uint16_t port = 0;
    if (!service.empty()) {
      char* stop = nullptr;
      unsigned long number = std::strtoul(service.c_str(), &stop, 10);
      // Drops the whole item when anything follows the number, as in "40x", or when it is outside
      // 1 to 65535, so that it is not cut to 16 bits.
      if (*stop || number == 0 || number > 65535) continue;
      port = static_cast<uint16_t>(number);
    }
    // Numbers are tried first, so the resolver, which may take a while, is called only for names.
    uint32_t address = parse_datagram_address(host);
    if (!address) {
      addrinfo hints{};
      hints.ai_family = AF_INET;
      hints.ai_socktype = SOCK_DGRAM;
      addrinfo* found = nullptr;
      if (host.empty() || getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0) continue;
      // Takes the first address found. The cast holds because the hints ask for IPv4 results only.
      address = ntohl(reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr.s_addr);
      freeaddrinfo(found);
    }
    peers.push_back({address, port});
  }
  return peers;
}

}  // namespace vrel
