// The transport's receive path under a flood (bench/network_bench.cpp):
// instructions a datagram read, checked, queued and handed on.
#include "bench/instructions/workloads.h"
#include "bench/network_flood.h"

namespace vrel::bench {
namespace {

NetworkTransport flood_transport;
FloodCarrier* flood = nullptr;
constexpr int32_t POLLS = 20;

const WorkloadRegistration network{
    {"network_receive", "datagram",
     [] {
       if (!flood) flood = install_flood(flood_transport, DATAGRAMS_PER_POLL);
       flood->rewind();
       check_network();
       do_network_receive();
       return int64_t{POLLS} * DATAGRAMS_PER_POLL;
     },
     [] {
       for (int32_t i = 0; i < POLLS; ++i) {
         flood->rewind();
         check_network();
         do_network_receive();
       }
     }},
};

}  // namespace
}  // namespace vrel::bench
