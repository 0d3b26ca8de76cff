// Inside the byte ports: the few socket calls the TCP port and the soft modem
// share. Sockets are plain descriptors, never blocking; -1 is none.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace vrel {

struct HostPort {
  std::string host;
  int32_t port;
};

// "HOST:PORT", or "PORT" alone when `host_optional` (the host is then
// `default_host`). Hosts are names or IPv4 numbers; ports 0 to 65535.
bool parse_host_port(const char* text, bool host_optional, const char* default_host,
                     HostPort* result);

// Whether the host has an address (looked up when it is a name).
bool tcp_host_known(const HostPort& where, char* error, std::size_t error_size);
// A listening socket; `bound_port` gets the port taken (port 0 picks one).
int listen_tcp(const HostPort& where, int32_t* bound_port, char* error, std::size_t error_size);
// Starts connecting; -1 when the host has no address.
int connect_tcp(const HostPort& where, char* error, std::size_t error_size);
// 1 connected, 0 still connecting, -1 failed.
int tcp_connect_state(int socket);
// The next caller waiting at a listening socket, or -1.
int accept_tcp(int listener);
// Bytes read (> 0), 0 when none is waiting, -1 when the stream has ended.
int32_t receive_tcp(int socket, uint8_t* bytes, int32_t size);
// Bytes taken (>= 0), -1 when the stream has ended.
int32_t send_tcp(int socket, const uint8_t* bytes, int32_t size);
// Whether the other end has closed, leaving waiting bytes unread.
bool tcp_peer_gone(int socket);
void close_socket_descriptor(int* socket);

}  // namespace vrel
