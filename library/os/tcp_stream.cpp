// "tcp:HOST:PORT" and "listen:[HOST:]PORT": a cable over the network. The
// connecting end tries again each second until the other end is there and
// after it has gone; the listening end takes one caller at a time. Bytes
// sent while nobody is there are lost, as on an unplugged cable.
#include <chrono>
#include <cstdio>

#include "library/os/byte_port_device.h"
#include "library/os/tcp_socket.h"

namespace vrel {

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto RECONNECT_AFTER = std::chrono::seconds(1);

class TcpStream final : public BytePortDevice {
 public:
  TcpStream(HostPort where, int listener, int32_t bound_port)
      : where_(std::move(where)), listener_(listener), bound_port_(bound_port) {}
  ~TcpStream() override {
    close_socket_descriptor(&call_);
    close_socket_descriptor(&listener_);
  }

  int32_t receive(uint8_t* bytes, int32_t size) override {
    if (!advance()) return 0;
    int32_t got = receive_tcp(call_, bytes, size);
    if (got < 0) {
      drop_call();
      return 0;
    }
    return got;
  }

  int32_t send(const uint8_t* bytes, int32_t size) override {
    if (!advance()) return size;
    int32_t sent = send_tcp(call_, bytes, size);
    if (sent < 0) {
      drop_call();
      return size;
    }
    return sent;
  }

  bool carrier() override {
    if (!advance()) return false;
    if (!tcp_peer_gone(call_)) return true;
    drop_call();
    return false;
  }
  int32_t local_port() const override { return listener_ >= 0 ? bound_port_ : 0; }

 private:
  // Whether a stream is up, after taking or making one if it is time.
  bool advance() {
    if (listener_ >= 0) {
      for (int caller; (caller = accept_tcp(listener_)) >= 0;) {
        // A caller that has gone makes way for the next.
        if (call_ >= 0 && tcp_peer_gone(call_)) drop_call();
        if (call_ < 0) {
          call_ = caller;
          connected_ = true;
        } else {
          close_socket_descriptor(&caller);  // one at a time
        }
      }
      return call_ >= 0;
    }
    if (call_ < 0) {
      if (Clock::now() < next_attempt_) return false;
      char ignored[8];
      call_ = connect_tcp(where_, ignored, sizeof ignored);
      connected_ = false;
      if (call_ < 0) {
        next_attempt_ = Clock::now() + RECONNECT_AFTER;
        return false;
      }
    }
    if (!connected_) {
      int state = tcp_connect_state(call_);
      if (state < 0) drop_call();
      if (state <= 0) return false;
      connected_ = true;
    }
    return true;
  }

  void drop_call() {
    close_socket_descriptor(&call_);
    connected_ = false;
    next_attempt_ = Clock::now() + RECONNECT_AFTER;
  }

  HostPort where_;
  int listener_;
  int32_t bound_port_;
  int call_ = -1;
  bool connected_ = false;
  Clock::time_point next_attempt_{};
};

}  // namespace

std::unique_ptr<BytePortDevice> open_tcp_stream(const char* address, bool listen, char* error,
                                                std::size_t error_size) {
  HostPort where;
  if (!parse_host_port(address, listen, "0.0.0.0", &where) || (!listen && where.port == 0)) {
    std::snprintf(error, error_size, "\"%s\" is not %s", address,
                  listen ? "[HOST:]PORT" : "HOST:PORT");
    return nullptr;
  }
  if (!listen) {
    // A host that has no address is said now; a refusal is only not yet.
    if (!tcp_host_known(where, error, error_size)) return nullptr;
    return std::make_unique<TcpStream>(where, -1, 0);
  }
  int32_t bound = 0;
  int listener = listen_tcp(where, &bound, error, error_size);
  if (listener < 0) return nullptr;
  return std::make_unique<TcpStream>(where, listener, bound);
}

}  // namespace vrel
