// The two-player link's frames on a clear line (bench/link_packets_bench.cpp):
// instructions a packet built, framed, sent, received, checked and applied,
// the partner's answer included.
#include "bench/instructions/workloads.h"
#include "bench/link_packets.h"

namespace vrel::bench {
namespace {

constexpr int32_t FRAMES = 200;
int32_t frame = 0;

void exchange_frame() {
  send_link_packet();
  answer_link_packet(0, frame++);
  receive_link_packet(0);
}

const WorkloadRegistration link_packets{
    {"link_packet_frames", "packet",
     [] {
       static bool started = false;
       if (!started) {
         started = true;
         set_timer_virtual(true);
         start_link_packet_game(0);
       }
       exchange_frame();
       return int64_t{FRAMES} * 2;
     },
     [] {
       for (int32_t i = 0; i < FRAMES; ++i) exchange_frame();
     }},
};

}  // namespace
}  // namespace vrel::bench
