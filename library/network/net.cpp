// The connection table, the packet pool and the queues.
#include "library/network/net.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "library/network/ipx.h"
#include "library/system/clock.h"

namespace vrel {

// Keeps the connection table, a pool of reusable packets and the linked queues between callers and
// the carrier poll. Outgoing bytes are copied into a pool packet and appended to a slot's send
// queue or the broadcast queue, where the poll collects them; incoming ones wait until
// do_network_receive passes them to the registered routine. Everything acts on the selected
// transport. A re-sort can change slot indexes, so queued packets are renumbered with the table,
// and an index kept across a registration or removal may name another slot.
NetworkTransport::NetworkTransport() = default;
NetworkTransport::~NetworkTransport() = default;

namespace {

NetworkTransport own_transport;
// Never null: select_network_transport turns null into own_transport.
NetworkTransport* selected = &own_transport;

NetworkTransport& net() { return *selected; }

bool in_table(int32_t index) { return index >= 0 && index < MAX_CONNECTIONS; }

void append(PacketQueue& queue, TransportPacket* packet) {
  // A packet taken off a queue still points at its old neighbour, so the link is cleared before it
  // becomes the tail.
  packet->next = nullptr;
  if (queue.last) {
    queue.last->next = packet;
  } else {
    queue.first = packet;
  }
  queue.last = packet;
}

}  // namespace

TransportPacket* take_first_packet(PacketQueue& queue) {
  TransportPacket* packet = queue.first;
  if (packet) {
    queue.first = packet->next;
    // append looks at `last` to tell whether the queue is empty; left set, it would link new
    // packets behind one already taken off.
    if (!queue.first) queue.last = nullptr;
  }
  return packet;
}

namespace {

void release_queue(PacketQueue& queue) {
  while (TransportPacket* packet = take_first_packet(queue)) free_network_packet(packet);
}

// Gives each received packet waiting to be handed on the number its sender
// now has (`renumber[old]`), dropping those whose sender is gone (-1).
void renumber_received(const int32_t (&renumber)[MAX_CONNECTIONS]) {
  // Both queues, because a receive routine may cause a re-sort while do_network_receive is still
  // working through `delivering`.
  for (PacketQueue* queue : {&net().received_packets, &net().delivering}) {
    PacketQueue kept;
    while (TransportPacket* packet = take_first_packet(*queue)) {
      if (in_table(packet->peer_index)) packet->peer_index = renumber[packet->peer_index];
      if (packet->peer_index < 0) {
        free_network_packet(packet);
      } else {
        // Rebuilding through `kept` preserves the order of arrival.
        append(kept, packet);
      }
    }
    *queue = kept;
  }
}

void free_slot(Connection& slot) {
  // Must come before the slot is blanked, or the pointers to its queued packets would be lost and
  // the pool would never get them back.
  release_queue(slot.send_queue);
  slot = Connection{};
}

int32_t lowest_free_slot() {
  for (int32_t i = 0; i < MAX_CONNECTIONS; ++i) {
    if (!net().connections[i].valid) return i;
  }
  return -1;
}

void take_slot(int32_t index, const IpxAddress& address, const DatagramEndpoint& endpoint,
               int32_t self) {
  Connection& slot = net().connections[index];
  free_slot(slot);
  slot.valid = 1;
  slot.self = self;
  slot.address = address;
  slot.endpoint = endpoint;
  // Starts the slot's age at zero, so a purge does not remove a newcomer at once.
  slot.last_heard_time = clock();
}

// Where the slot at `index` stands after a re-sort.
int32_t sorted_position(int32_t index) {
  // A copy, not a reference: the sort may put another connection in this slot.
  const IpxAddress address = net().connections[index].address;
  sort_connections();
  const int32_t now = find_connection(address);
  return now >= 0 ? now : index;
}

}  // namespace

int32_t find_connection(const IpxAddress& address) {
  for (int32_t i = 0; i < MAX_CONNECTIONS; ++i) {
    if (net().connections[i].valid && net().connections[i].address == address) return i;
  }
  return -1;
}

// Returns the transport selected before, so a caller can put it back; null selects the built-in
// one.
NetworkTransport* select_network_transport(NetworkTransport* transport) {
  NetworkTransport* before = selected;
  selected = transport ? transport : &own_transport;
  return before;
}

NetworkTransport& network_transport() { return net(); }

const NetworkCounts& network_counts() { return net().counts; }

// Reuses a freed packet first and makes a new one only while fewer than TRANSPORT_POOL_PACKETS
// exist; null after that. The payload may still hold old bytes.
TransportPacket* get_network_packet() {
  NetworkTransport& n = net();
  TransportPacket* packet = n.free_packets;
  if (packet) {
    n.free_packets = packet->next;
  } else if (n.packets_made < TRANSPORT_POOL_PACKETS) {
    // np_pool owns the packet; the queues and the free list hold plain pointers to it.
    n.np_pool[n.packets_made] = std::make_unique<TransportPacket>();
    packet = n.np_pool[n.packets_made++].get();
  } else {
    return nullptr;
  }
  packet->next = nullptr;
  packet->in_use = 1;
  return packet;
}

void free_network_packet(TransportPacket* packet) {
  // A second free of the same packet is ignored; linking it in twice could make the free list
  // loop.
  if (!packet || !packet->in_use) return;
  packet->in_use = 0;
  packet->next = net().free_packets;
  net().free_packets = packet;
}

namespace {

// A pool packet holding a copy of the bytes, or null (the pool is empty or
// the length is not one a datagram carries).
TransportPacket* copy_into_packet(int32_t peer_index, const uint8_t* bytes, int32_t length) {
  // Refused before a packet is taken, so a bad length is not counted as a loss from an empty pool.
  if (length < 1 || length > TRANSPORT_MESSAGE_BYTES || !bytes) return nullptr;
  TransportPacket* packet = get_network_packet();
  if (!packet) {
    ++net().counts.lost_pool_empty;
    return nullptr;
  }
  packet->peer_index = peer_index;
  std::memcpy(packet->payload, bytes, static_cast<size_t>(length));
  // Clears what an earlier use of the packet left behind the message.
  std::memset(packet->payload + length, 0, static_cast<size_t>(TRANSPORT_PAYLOAD_BYTES - length));
  packet->length = length;
  return packet;
}

}  // namespace

void send_packet(int32_t index, const uint8_t* bytes, int32_t length) {
  if (!in_table(index)) return;
  Connection& slot = net().connections[index];
  // Nothing is queued to this copy's own slot, so send_all_connections reaches only the others.
  if (!slot.valid || slot.self) return;
  if (TransportPacket* packet = copy_into_packet(index, bytes, length))
    append(slot.send_queue, packet);
}

void send_all_connections(const uint8_t* bytes, int32_t length) {
  for (int32_t i = 0; i < MAX_CONNECTIONS; ++i) {
    if (net().connections[i].valid) send_packet(i, bytes, length);
  }
}

void broadcast_packet(const uint8_t* bytes, int32_t length) {
  if (net().network == NETWORK_NONE) return;
  // A broadcast belongs to no slot, hence the index -1.
  if (TransportPacket* packet = copy_into_packet(-1, bytes, length))
    append(net().broadcast_packets, packet);
}

void receive_packet(int32_t index, const uint8_t* bytes, int32_t length) {
  TransportPacket* packet = copy_into_packet(index, bytes, length);
  if (!packet) return;
  packet->receive_time = clock();
  append(net().received_packets, packet);
  if (in_table(index) && net().connections[index].valid)
    net().connections[index].last_heard_time = packet->receive_time;
}

int32_t broadcast_packets_waiting() { return net().broadcast_packets.first ? 1 : 0; }

void do_network_receive() {
  NetworkTransport& n = net();
  if (n.network == NETWORK_NONE || !n.receive_routine) return;
  // Only what has arrived so far: a routine that polls again (a flush)
  // leaves what that brings for the next call.
  if (n.handing_on) return;  // called from inside a routine
  n.handing_on = 1;
  // The whole queue is moved aside, so packets that arrive during a routine collect in the emptied
  // received_packets.
  n.delivering = n.received_packets;
  n.received_packets = PacketQueue{};
  while (TransportPacket* packet = take_first_packet(n.delivering)) {
    // The packet goes back to the pool as soon as the routine returns, so the routine must copy
    // whatever it wants to keep.
    n.receive_routine(packet);
    free_network_packet(packet);
  }
  n.handing_on = 0;
}

void register_network_receive(NetworkReceiveRoutine routine) { net().receive_routine = routine; }

// Returns the slot's index after any re-sort, or -1 when the table is full. A known address keeps
// its old endpoint and only has its time refreshed.
int32_t register_connection(const IpxAddress& address, const DatagramEndpoint& endpoint) {
  int32_t index = find_connection(address);
  if (index >= 0) {
    // Its address is unchanged, so the table's order is too.
    net().connections[index].last_heard_time = clock();
    return index;
  }
  index = lowest_free_slot();
  if (index < 0) return -1;
  take_slot(index, address, endpoint, 0);
  return sorted_position(index);
}

void register_self(const IpxAddress& address, const DatagramEndpoint& endpoint) {
  // Cleared everywhere first, so at most one slot is marked as self. With a full table and an
  // unknown address, none is.
  for (Connection& slot : net().connections) slot.self = 0;
  const int32_t index = find_connection(address);
  if (index >= 0) {
    net().connections[index].self = 1;
  } else if (const int32_t free = lowest_free_slot(); free >= 0) {
    take_slot(free, address, endpoint, 1);
  }
  sort_connections();
}

void unregister_connection(int32_t index) {
  if (!in_table(index) || !net().connections[index].valid) return;
  free_slot(net().connections[index]);
  int32_t renumber[MAX_CONNECTIONS];
  // Every number maps to itself except the removed one: for index 2 the map is 0, 1, -1, 3 and so
  // on. Received packets from that slot are dropped, the rest stay.
  for (int32_t i = 0; i < MAX_CONNECTIONS; ++i) renumber[i] = i == index ? -1 : i;
  renumber_received(renumber);
  // Closes the gap by moving the free slot behind the valid ones, which may renumber packets a
  // second time.
  sort_connections();
}

void sort_connections() {
  NetworkTransport& n = net();
  if (!n.do_sort_connections) return;
  // Valid slots first, by node address byte by byte (unsigned), which is
  // the order of the six bytes read as one number; free ones after them, as
  // they stood. The table is almost always in order already, so an
  // insertion sort costs a pass.
  uint64_t key[MAX_CONNECTIONS];
  int32_t order[MAX_CONNECTIONS];
  for (int32_t i = 0; i < MAX_CONNECTIONS; ++i) {
    const Connection& slot = n.connections[i];
    uint64_t node = 0;
    // Bytes 01 02 03 04 1F 40 become 0x010203041F40.
    for (uint8_t byte : slot.address.node) node = node << 8 | byte;
    key[i] = slot.valid ? node : UINT64_MAX;  // above every six-byte node
    order[i] = i;
  }
  for (int32_t i = 1; i < MAX_CONNECTIONS; ++i) {
    // Only indexes are swapped, so each connection is moved once, later. The strict comparison
    // leaves equal keys, such as those of free slots, in their order.
    for (int32_t j = i; j > 0 && key[order[j]] < key[order[j - 1]]; --j) std::swap(order[j], order[j - 1]);
  }
  bool moved = false;
  int32_t renumber[MAX_CONNECTIONS];
  for (int32_t i = 0; i < MAX_CONNECTIONS; ++i) {
    // `order` gives the old index for each new place; `renumber` is its inverse. Keys 30, 10, 20
    // give order 1, 2, 0, so old slot 0 becomes 2, 1 becomes 0 and 2 becomes 1.
    renumber[order[i]] = i;
    moved |= order[i] != i;
  }
  if (!moved) return;
  // Goes through a second array, since moving within the table would overwrite slots not yet
  // moved.
  Connection sorted[MAX_CONNECTIONS];
  for (int32_t i = 0; i < MAX_CONNECTIONS; ++i) sorted[i] = std::move(n.connections[order[i]]);
  for (int32_t i = 0; i < MAX_CONNECTIONS; ++i) {
    n.connections[i] = std::move(sorted[i]);
    // A slot's send queue moves with it; its packets name the new number.
    for (TransportPacket* p = n.connections[i].send_queue.first; p; p = p->next) p->peer_index = i;
  }
  renumber_received(renumber);
}

// Turning sorting on sorts at once; turning it off leaves the table as it stands.
void set_sort_connections(int32_t on) {
  net().do_sort_connections = on ? 1 : 0;
  sort_connections();
}

IpxAddress get_connection_address(int32_t index) {
  return in_table(index) ? net().connections[index].address : IpxAddress{};
}

void set_connection_name(int32_t index, const char* text) {
  if (!in_table(index) || !net().connections[index].valid || !text) return;
  Connection& slot = net().connections[index];
  // An unchanged name is not assigned again, so a pointer from get_connection_name stays good.
  if (slot.name != text) slot.name = text;
}

// The pointer leads into the slot, so it must not be kept across a rename, removal or re-sort.
// Without a name, the node is written in hex: 01 02 03 04 1F 40 gives "010203041f40".
const char* get_connection_name(int32_t index) {
  if (!in_table(index)) return "";
  Connection& slot = net().connections[index];
  if (slot.valid && !slot.name.empty()) return slot.name.c_str();
  const uint8_t* node = slot.address.node;
  std::snprintf(slot.hex_name, sizeof slot.hex_name, "%02x%02x%02x%02x%02x%02x", node[0], node[1],
                node[2], node[3], node[4], node[5]);
  return slot.hex_name;
}

int32_t does_connection_have_name(int32_t index) {
  return in_table(index) && net().connections[index].valid && !net().connections[index].name.empty();
}

int32_t is_connection_valid(int32_t index) {
  return in_table(index) && net().connections[index].valid ? 1 : 0;
}

// Gives -1 until register_self has marked a slot.
int32_t get_my_connection() {
  for (int32_t i = 0; i < MAX_CONNECTIONS; ++i) {
    if (net().connections[i].valid && net().connections[i].self) return i;
  }
  return -1;
}

int32_t count_nodes() {
  int32_t count = 0;
  for (const Connection& slot : net().connections) count += slot.valid && !slot.self;
  return count;
}

void purge_old_connections(int32_t ticks) {
  const int32_t now = clock();
  const int32_t sorting = net().do_sort_connections;
  // One re-sort after them all, so each index still names its slot.
  net().do_sort_connections = 0;
  for (int32_t i = 0; i < MAX_CONNECTIONS; ++i) {
    const Connection& slot = net().connections[i];
    // Strictly more: with ticks at 100, a slot silent for 100 stays and one silent for 101 goes.
    // This copy's own slot ages like the others.
    if (slot.valid && steps_between(slot.last_heard_time, now) > ticks) unregister_connection(i);
  }
  net().do_sort_connections = sorting;
  sort_connections();
}

void update_connection_time(int32_t index) {
  if (is_connection_valid(index)) net().connections[index].last_heard_time = clock();
}

void free_all_connections() {
  const int32_t sorting = net().do_sort_connections;
  net().do_sort_connections = 0;
  for (int32_t i = 0; i < MAX_CONNECTIONS; ++i) unregister_connection(i);
  // Restored without a sort, as no valid slot is left to order.
  net().do_sort_connections = sorting;
}

void clear_network_queues() {
  // Removing the slots already drops their send queues and the received packets they sent; the two
  // releases below take what belongs to no removed slot.
  free_all_connections();
  release_queue(net().broadcast_packets);
  release_queue(net().received_packets);
}

}  // namespace vrel
