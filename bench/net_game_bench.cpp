// The network game's messages: a 16-player frame's messages built and read
// back, and one poll of a flood through the transport into the dispatcher.
#include <benchmark/benchmark.h>

#include "bench/net_game_flood.h"

namespace {

void BM_NetGameFrameEncodeDecode(benchmark::State& state) {
  const std::vector<vrel::NetMessage> frame = vrel::bench::frame_messages();
  uint8_t bytes[vrel::SERVER_DATA_BYTES];
  static vrel::NetMessage back;
  for (auto _ : state) {
    for (const vrel::NetMessage& m : frame) {
      const int32_t length = vrel::encode_net_message(m, bytes);
      benchmark::DoNotOptimize(vrel::decode_net_message(bytes, length, &back));
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(frame.size()));
}
BENCHMARK(BM_NetGameFrameEncodeDecode);

void BM_NetGameReceiveFlood(benchmark::State& state) {
  vrel::NetworkTransport transport;
  vrel::bench::FloodCarrier* flood = vrel::bench::install_game_flood(transport, vrel::DATAGRAMS_PER_POLL);
  for (auto _ : state) {
    flood->rewind();
    vrel::check_network();
    vrel::do_network_receive();
  }
  state.SetItemsProcessed(state.iterations() * vrel::DATAGRAMS_PER_POLL);
  vrel::network_active = 0;
  vrel::remove_network();
  vrel::select_network_transport(nullptr);
}
BENCHMARK(BM_NetGameReceiveFlood);

}  // namespace
