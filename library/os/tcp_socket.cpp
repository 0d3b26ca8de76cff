/*
 * Parses host and port texts and wraps the IPv4 stream sockets built from them, turning errno
 * results into a few plain return values. Both listen_tcp and connect_tcp get their socket from
 * new_stream_socket, which resolves the host first. A connecting socket is then polled with
 * tcp_connect_state, while a listening one hands out callers through accept_tcp. Since the sockets
 * do not block, callers are expected to ask again whenever an answer means "not yet"; only the
 * name look-up can take time.
 */
#include "library/os/tcp_socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace vrel {

namespace {

bool host_character(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
         c == '-';
}

bool parse_port(const char* text, int32_t* port) {
  if (*text == '\0') return false;
  int32_t value = 0;
  for (; *text; ++text) {
    if (*text < '0' || *text > '9') return false;
    value = value * 10 + (*text - '0');
    // Checked after each digit, so a long text cannot overflow: value is at most 65535 before the
    // next step. "70000" fails at its fifth digit, and *port is left as it was.
    if (value > 65535) return false;
  }
  *port = value;
  return true;
}

// The first IPv4 address of the host; numbers are taken without a look-up.
bool resolve(const HostPort& where, sockaddr_in* address, char* error, std::size_t error_size) {
  std::memset(address, 0, sizeof *address);
  address->sin_family = AF_INET;
  address->sin_port = htons(static_cast<uint16_t>(where.port));
  if (inet_pton(AF_INET, where.host.c_str(), &address->sin_addr) == 1) return true;
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (getaddrinfo(where.host.c_str(), nullptr, &hints, &found) != 0 || found == nullptr) {
    std::snprintf(error, error_size, "no address for \"%s\"", where.host.c_str());
    return false;
  }
  address->sin_addr = reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr;
  freeaddrinfo(found);
  return true;
}

// A socket for the host's address, or -1 with the reason.
int new_stream_socket(const HostPort& where, sockaddr_in* address, char* error,
                      std::size_t error_size) {
  if (!resolve(where, address, error, error_size)) return -1;
  // Non-blocking from the start, so that connect returns at once; close-on-exec keeps the
  // descriptor out of programs started later.
  int s = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (s < 0) {
    std::snprintf(error, error_size, "no socket: %s", std::strerror(errno));
    return -1;
  }
  // A frame is one write and should leave at once.
  int one = 1;
  setsockopt(s, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  return s;
}

}  // namespace

bool parse_host_port(const char* text, bool host_optional, const char* default_host,
                     HostPort* result) {
  // Splits at the last colon. In "a:b:80" the host would be "a:b", which host_character then
  // refuses for its colon.
  const char* colon = std::strrchr(text, ':');
  if (colon == nullptr) {
    if (!host_optional) return false;
    result->host = default_host;
    return parse_port(text, &result->port);
  }
  // ":80" is refused even when the host is optional; leaving the host out means leaving out the
  // colon too.
  if (colon == text) return false;
  for (const char* c = text; c < colon; ++c) {
    if (!host_character(*c)) return false;
  }
  result->host.assign(text, colon);
  return parse_port(colon + 1, &result->port);
}

bool tcp_host_known(const HostPort& where, char* error, std::size_t error_size) {
  sockaddr_in address;
  return resolve(where, &address, error, error_size);
}

int listen_tcp(const HostPort& where, int32_t* bound_port, char* error, std::size_t error_size) {
  sockaddr_in address;
  int s = new_stream_socket(where, &address, error, error_size);
  if (s < 0) return -1;
  int one = 1;
  // Lets the port be bound again while old connections on it are still in TIME_WAIT, as after a
  // quick restart.
  setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  if (bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(s, 4) != 0) {
    std::snprintf(error, error_size, "cannot take calls on %s:%d: %s", where.host.c_str(),
                  where.port, std::strerror(errno));
    // Closed after the message is made, because close may change errno.
    close(s);
    return -1;
  }
  socklen_t length = sizeof address;
  // Reads back the address really bound, which is how the caller learns the port the system chose
  // for port 0.
  getsockname(s, reinterpret_cast<sockaddr*>(&address), &length);
  *bound_port = ntohs(address.sin_port);
  return s;
}

int connect_tcp(const HostPort& where, char* error, std::size_t error_size) {
  sockaddr_in address;
  int s = new_stream_socket(where, &address, error, error_size);
  if (s < 0) return -1;
  // A refusal shows later, in tcp_connect_state.
  connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
  return s;
}

int tcp_connect_state(int socket) {
  pollfd p{socket, POLLOUT, 0};
  // A zero timeout only looks. Until the connection succeeds or fails the socket is not writable,
  // and the answer is 0.
  if (poll(&p, 1, 0) <= 0) return 0;
  int failure = 0;
  socklen_t length = sizeof failure;
  // Writable also covers a failed attempt; SO_ERROR tells a refusal from a success.
  if (getsockopt(socket, SOL_SOCKET, SO_ERROR, &failure, &length) != 0 || failure != 0) return -1;
  return (p.revents & (POLLERR | POLLHUP)) ? -1 : 1;
}

int accept_tcp(int listener) {
  // On Linux an accepted socket does not inherit the listener's non-blocking flag, so it is asked
  // for here.
  int s = accept4(listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
  if (s >= 0) {
    int one = 1;
    setsockopt(s, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  }
  return s;
}

int32_t receive_tcp(int socket, uint8_t* bytes, int32_t size) {
  // recv gives 0 at the end of the stream, which becomes -1 here, since 0 tells the caller that
  // nothing is waiting yet. The size must be above 0, or an empty read would look like the end.
  ssize_t got = recv(socket, bytes, static_cast<std::size_t>(size), 0);
  if (got > 0) return static_cast<int32_t>(got);
  if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return 0;
  return -1;
}

int32_t send_tcp(int socket, const uint8_t* bytes, int32_t size) {
  // Without MSG_NOSIGNAL, writing to a closed connection would raise SIGPIPE and by default end
  // the process. Fewer bytes than asked may be taken; the caller keeps the rest.
  ssize_t sent = send(socket, bytes, static_cast<std::size_t>(size), MSG_NOSIGNAL);
  if (sent >= 0) return static_cast<int32_t>(sent);
  if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return 0;
  return -1;
}

bool tcp_peer_gone(int socket) {
  uint8_t byte;
  // Peeks, so the byte stays for receive_tcp. While unread bytes wait, a peer that has closed
  // still counts as present; the end shows once they are read.
  ssize_t got = recv(socket, &byte, 1, MSG_PEEK);
  if (got > 0) return false;
  return got == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR);
}

// Leaves -1 behind, so a second call on the same variable does nothing.
void close_socket_descriptor(int* socket) {
  if (*socket >= 0) close(*socket);
  *socket = -1;
}

}  // namespace vrel
