// The network game's receive path (bench/net_game_bench.cpp): instructions a
// datagram read, checked, decoded and dispatched, and a frame's message
// built and read back.
#include "bench/instructions/workloads.h"
#include "bench/net_game_flood.h"

namespace vrel::bench {
namespace {

NetworkTransport game_transport;
FloodCarrier* game_flood = nullptr;
std::vector<NetMessage> frame;
NetMessage decoded;
constexpr int32_t POLLS = 20;
constexpr int32_t FRAMES = 50;

const WorkloadRegistration net_game{
    {"net_game_receive", "datagram",
     [] {
       if (!game_flood) game_flood = install_game_flood(game_transport, DATAGRAMS_PER_POLL);
       game_flood->rewind();
       check_network();
       do_network_receive();
       return int64_t{POLLS} * DATAGRAMS_PER_POLL;
     },
     [] {
       for (int32_t i = 0; i < POLLS; ++i) {
         game_flood->rewind();
         check_network();
         do_network_receive();
       }
     },
     "network_receive"},
    {"net_game_frame_messages", "message",
     [] {
       frame = frame_messages();
       return int64_t{FRAMES} * static_cast<int64_t>(frame.size());
     },
     [] {
       uint8_t bytes[SERVER_DATA_BYTES];
       for (int32_t f = 0; f < FRAMES; ++f)
         for (const NetMessage& m : frame) decode_net_message(bytes, encode_net_message(m, bytes), &decoded);
     }},
};

}  // namespace
}  // namespace vrel::bench
