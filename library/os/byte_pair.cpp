/*
 * Joins two byte ports through a wire in memory that both ends share, each end having one side of
 * it. A flush at one port reaches PairEnd::send, which runs the sender's filter and queues the
 * result on the other side, where PairEnd::receive takes it out. The functions at the end reach
 * through a port to its side directly. Nothing here locks, so both ends belong on one thread.
 */
#include "library/os/byte_pair.h"

#include <deque>
#include <memory>

#include "library/os/byte_port_device.h"

namespace vrel {

namespace {

// More than this waiting at one end overflows it, as a driver's queue would.
constexpr std::size_t PAIR_QUEUE_LIMIT = 1 << 16;

struct PairSide {
  std::deque<uint8_t> waiting;  // sent to this side, not read yet
  std::function<void(std::vector<uint8_t>&)> filter;  // on what this side sends
  std::function<void()> idle;
  bool carrier = true;
  bool open = true;
  uint32_t errors = 0;
};

struct PairWire {
  PairSide side[2];
};

class PairEnd final : public BytePortDevice {
 public:
  PairEnd(std::shared_ptr<PairWire> wire, int index) : wire_(std::move(wire)), index_(index) {}
  ~PairEnd() override { self().open = false; }

  int32_t receive(uint8_t* bytes, int32_t size) override {
    std::deque<uint8_t>& waiting = self().waiting;
    // The idle function may send from the other end: the queue is looked at again below, so those
    // bytes come back from this same read.
    if (waiting.empty() && self().idle) self().idle();
    int32_t count = 0;
    while (count < size && !waiting.empty()) {
      bytes[count++] = waiting.front();
      waiting.pop_front();
    }
    return count;
  }

  int32_t send(const uint8_t* bytes, int32_t size) override {
    std::vector<uint8_t> burst(bytes, bytes + size);
    if (self().filter) self().filter(burst);
    PairSide& to = other();
    for (uint8_t byte : burst) {
      // With 65530 bytes waiting, a burst of 10 gets 6 in and loses the last 4; the error shows at
      // the receiving side.
      if (to.waiting.size() >= PAIR_QUEUE_LIMIT) {
        to.errors |= BYTE_PORT_RECEIVE_FULL;
        break;
      }
      to.waiting.push_back(byte);
    }
    // The full size even when bytes were dropped, or the port would keep them and send them again.
    return size;
  }

  bool carrier() override { return self().carrier && other().open; }

  uint32_t take_errors() override {
    uint32_t errors = self().errors;
    self().errors = 0;
    return errors;
  }

  PairSide& self() { return wire_->side[index_]; }
  PairSide& other() { return wire_->side[1 - index_]; }

 private:
  std::shared_ptr<PairWire> wire_;
  int index_;
};

// The cast is unchecked: the port must come from open_byte_port_pair.
PairEnd& end_of(BytePort* port) { return *static_cast<PairEnd*>(byte_port_device(port)); }

}  // namespace

BytePortPair open_byte_port_pair() {
  auto wire = std::make_shared<PairWire>();
  return {make_byte_port(std::make_unique<PairEnd>(wire, 0)),
          make_byte_port(std::make_unique<PairEnd>(wire, 1))};
}

void set_byte_pair_filter(BytePort* from, std::function<void(std::vector<uint8_t>& burst)> filter) {
  end_of(from).self().filter = std::move(filter);
}

void set_byte_pair_idle(BytePort* end, std::function<void()> idle) {
  end_of(end).self().idle = std::move(idle);
}

void set_byte_pair_carrier(BytePort* end, bool carrier) { end_of(end).self().carrier = carrier; }

void raise_byte_pair_errors(BytePort* end, uint32_t errors) { end_of(end).self().errors |= errors; }

int32_t byte_pair_waiting(BytePort* end) {
  return static_cast<int32_t>(end_of(end).self().waiting.size());
}

}  // namespace vrel
