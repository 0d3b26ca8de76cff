// Two ends of the reliable link joined in memory through a line that
// misbehaves: each burst one end sends may be lost, hit in one byte, cut
// short by one byte, sent twice or held back behind the next, drawn from our
// own seeded generator. For the link's tests and its benchmark.
#pragma once
#include <cstdint>
#include <vector>

#include "library/maths/random.h"
#include "library/os/byte_pair.h"
#include "library/os/timer.h"
#include "library/system/secure_link.h"

namespace vrel::test {

struct LineFaults {
  uint32_t seed;
  int32_t loss_percent;
  int32_t corrupt_percent;
  int32_t cut_percent;
  int32_t duplicate_percent;
  int32_t reorder_percent;
  int32_t faults_made = 0;
  std::vector<uint8_t> held{};

  LineFaults() : LineFaults(1, 0, 0, 0, 0, 0) {}
  LineFaults(uint32_t seed_, int32_t loss, int32_t corrupt, int32_t cut, int32_t duplicate,
             int32_t reorder)
      : seed(seed_), loss_percent(loss), corrupt_percent(corrupt), cut_percent(cut),
        duplicate_percent(duplicate), reorder_percent(reorder) {}

  void apply(std::vector<uint8_t>& burst) {
    const bool had_held = !held.empty();
    int32_t draw = get_random_number(seed) % 100;
    if (!burst.empty()) {
      if ((draw -= loss_percent) < 0) {
        burst.clear();
        ++faults_made;
      } else if ((draw -= corrupt_percent) < 0) {
        burst[get_random_number(seed) % burst.size()] ^= static_cast<uint8_t>(1 + get_random_number(seed) % 255);
        ++faults_made;
      } else if ((draw -= cut_percent) < 0) {
        burst.erase(burst.begin() + get_random_number(seed) % burst.size());
        ++faults_made;
      } else if ((draw -= duplicate_percent) < 0) {
        burst.insert(burst.end(), burst.begin(), burst.end());
        ++faults_made;
      } else if ((draw -= reorder_percent) < 0 && !had_held) {
        held.swap(burst);
        ++faults_made;
        return;
      }
    }
    // What was held back arrives after this burst.
    burst.insert(burst.end(), held.begin(), held.end());
    held.clear();
  }
};

struct LinkEnd {
  SerialComms comms{};
  SecureLink link{};
  LineFaults faults{};
  int32_t empty_polls = 0;
};

// Time passes while an end waits: a virtual tick for every `polls_per_tick`
// reads that find nothing, so that an end reading a long frame a byte a turn
// is not timed out by the other's waiting.
inline void join_link_ends(LinkEnd& a, LinkEnd& b, int32_t polls_per_tick) {
  BytePortPair pair = open_byte_port_pair();
  BytePort* port[2] = {pair.a, pair.b};
  LinkEnd* end[2] = {&a, &b};
  for (int side = 0; side < 2; ++side) {
    LinkEnd* e = end[side];
    attach_serial_comms(e->comms, port[side], SERIAL_DIRECT);
    e->link.comms = &e->comms;
    reset_secure(e->link);
    set_byte_pair_filter(port[side], [e](std::vector<uint8_t>& burst) { e->faults.apply(burst); });
    set_byte_pair_idle(port[side], [e, polls_per_tick] {
      if (++e->empty_polls % polls_per_tick == 0) advance_virtual_ticks(1);
    });
  }
}

}  // namespace vrel::test
