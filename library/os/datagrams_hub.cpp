// The in-process hub: nodes exchange datagrams through queues in memory,
// with the losses and delays a test sets.
#include <algorithm>
#include <deque>

#include "library/os/datagrams.h"

namespace vrel {

struct HubDatagram {
  DatagramEndpoint from;
  std::vector<uint8_t> bytes;
};

// The hub and the delayed list point at nodes by address, so a node must stay where it is until
// forget has removed it.
struct HubNode {
  DatagramHub::State* hub = nullptr;
  DatagramEndpoint own;
  uint16_t shared_port = 0;  // 0 while closed
  std::deque<HubDatagram> waiting;
};

struct HubDelayed {
  int32_t due;
  int64_t order;  // keeps equal due times in posting order
  HubNode* to;
  HubDatagram datagram;
};

struct DatagramHub::State {
  std::vector<HubNode*> nodes;
  std::vector<HubDelayed> delayed;
  uint32_t seed;
  int32_t loss = 0, delay_min = 0, delay_max = 0, now = 0;
  int32_t sent = 0, lost = 0;
  int64_t order = 0;
  uint16_t next_port = 40000;

  // The game's generator step, so a seed gives the same losses everywhere.
  int32_t draw() {
    // The product wraps at 32 bits. Bits 16 to 30 are the result, 0 to 32767, so a loss of 16384
    // drops about half and 32768 drops everything.
    seed = seed * 1103515245u + 12345u;
    return static_cast<int32_t>((seed >> 16) & 0x7FFF);
  }

  // Draws from the generator only for a loss above 0 and for a real range of delays, so changing
  // either setting shifts all later draws. A datagram counts as sent even when it is then lost.
  void deliver(HubNode* to, const DatagramEndpoint& from, const uint8_t* bytes, int32_t length) {
    ++sent;
    if (loss > 0 && draw() < loss) {
      ++lost;
      return;
    }
    HubDatagram datagram{from, std::vector<uint8_t>(bytes, bytes + length)};
    int32_t delay = delay_min;
    // For delays of 2 to 5 the remainder by 4 is 0 to 3, which gives 2 to 5 with both ends
    // included.
    if (delay_max > delay_min) delay += draw() % (delay_max - delay_min + 1);
    if (delay <= 0) {
      to->waiting.push_back(std::move(datagram));
    } else {
      delayed.push_back({now + delay, order++, to, std::move(datagram)});
    }
  }

  // Delayed datagrams must go along with the node, or advance would deliver to a node that is
  // gone.
  void forget(HubNode* node) {
    nodes.erase(std::remove(nodes.begin(), nodes.end(), node), nodes.end());
    std::erase_if(delayed, [node](const HubDelayed& d) { return d.to == node; });
  }
};

class HubCarrier final : public DatagramCarrier {
 public:
  explicit HubCarrier(DatagramHub::State* hub, uint32_t address) {
    node_.hub = hub;
    // The own port is given once, here, so it stays the same however often the carrier is opened
    // and closed.
    node_.own = {address, hub->next_port++};
    hub->nodes.push_back(&node_);
  }
  ~HubCarrier() override { node_.hub->forget(&node_); }

  // Opening again drops what was waiting or delayed for this node. Port 0 marks a closed node, so
  // opening it fails and leaves the node closed.
  bool open(uint16_t port) override {
    close();
    node_.shared_port = port;
    return port != 0;
  }
  void close() override {
    node_.shared_port = 0;
    node_.waiting.clear();
    std::erase_if(node_.hub->delayed, [this](const HubDelayed& d) { return d.to == &node_; });
  }
  DatagramEndpoint own_endpoint() const override { return node_.own; }

  int32_t receive(uint8_t* buffer, int32_t capacity, DatagramEndpoint* from) override {
    if (node_.waiting.empty()) return -1;
    HubDatagram& first = node_.waiting.front();
    const int32_t length = static_cast<int32_t>(first.bytes.size());
    // Copies no more than fits, and nothing for a negative capacity; the rest of the datagram is
    // dropped with it below, while the true length is still returned.
    std::copy_n(first.bytes.begin(), std::min(length, std::max(capacity, 0)), buffer);
    *from = first.from;
    node_.waiting.pop_front();
    return length;
  }

  // True means only that this node is open and the length valid: a datagram that is lost, or whose
  // address no open node has, also returns true.
  bool send(const DatagramEndpoint& to, const uint8_t* bytes, int32_t length) override {
    if (!node_.shared_port || length < 0) return false;
    for (HubNode* node : node_.hub->nodes) {
      if (node->own == to && node->shared_port) node_.hub->deliver(node, node_.own, bytes, length);
    }
    return true;
  }

  bool broadcast(const uint8_t* bytes, int32_t length) override {
    if (!node_.shared_port || length < 0) return false;
    for (HubNode* node : node_.hub->nodes) {
      // The sender's own shared port matches too, so it hears its own broadcast. Loss and delay
      // are drawn for each receiver separately.
      if (node->shared_port == node_.shared_port) node_.hub->deliver(node, node_.own, bytes, length);
    }
    return true;
  }

 private:
  HubNode node_;
};

DatagramHub::DatagramHub(uint32_t seed) : state_(std::make_unique<State>()) {
  state_->seed = seed;
}
DatagramHub::~DatagramHub() = default;

std::unique_ptr<DatagramCarrier> DatagramHub::attach(uint32_t address) {
  return std::make_unique<HubCarrier>(state_.get(), address);
}

void DatagramHub::set_loss(int32_t per_32768) { state_->loss = per_32768; }

// Keeps 0 <= delay_min <= delay_max, raising the upper bound if needed: 4 and 2 become 4 and 4.
void DatagramHub::set_delay(int32_t delay_min, int32_t delay_max) {
  state_->delay_min = std::max(delay_min, 0);
  state_->delay_max = std::max(delay_max, state_->delay_min);
}

void DatagramHub::advance(int32_t steps) {
  State& s = *state_;
  s.now += steps;
  // Sorting by due time lets the due ones be cut off as one run at the front. A datagram delayed
  // by 3 at time 10 is due at 13 and is delivered once the time reaches 13.
  std::stable_sort(s.delayed.begin(), s.delayed.end(), [](const HubDelayed& a, const HubDelayed& b) {
    return a.due != b.due ? a.due < b.due : a.order < b.order;
  });
  auto due = std::find_if(s.delayed.begin(), s.delayed.end(),
                          [&s](const HubDelayed& d) { return d.due > s.now; });
  for (auto d = s.delayed.begin(); d != due; ++d) d->to->waiting.push_back(std::move(d->datagram));
  s.delayed.erase(s.delayed.begin(), due);
}

// Goes round deliver, so it is neither counted as sent nor drawn for. A closed node gets nothing.
void DatagramHub::inject(const DatagramEndpoint& to, const DatagramEndpoint& from,
                         const uint8_t* bytes, int32_t length) {
  for (HubNode* node : state_->nodes) {
    if (node->own == to && node->shared_port)
      node->waiting.push_back({from, std::vector<uint8_t>(bytes, bytes + std::max(length, 0))});
  }
}

int32_t DatagramHub::datagrams_sent() const { return state_->sent; }
int32_t DatagramHub::datagrams_lost() const { return state_->lost; }

}  // namespace vrel
