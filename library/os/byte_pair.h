// Two byte ports joined in memory, as a cable in one process: for tests,
// benchmarks and fuzzing of what runs over a port. A filter sees each burst
// (what one end flushed at once) on its way and may change it: drop, corrupt,
// duplicate or hold it back behind the next.
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "library/os/byte_port.h"

namespace vrel {

struct BytePortPair {
  BytePort* a;
  BytePort* b;
};

BytePortPair open_byte_port_pair();

// Applied to every burst `from` sends from now on; empty: none.
void set_byte_pair_filter(BytePort* from, std::function<void(std::vector<uint8_t>& burst)> filter);
// Run whenever a read at `end` finds nothing waiting (a test's clock).
void set_byte_pair_idle(BytePort* end, std::function<void()> idle);
// What `end` reports as its carrier.
void set_byte_pair_carrier(BytePort* end, bool carrier);
// Error bits `end` reports at its next take_byte_port_errors.
void raise_byte_pair_errors(BytePort* end, uint32_t errors);
// The bytes sent to `end` that it has not read yet.
int32_t byte_pair_waiting(BytePort* end);

}  // namespace vrel
