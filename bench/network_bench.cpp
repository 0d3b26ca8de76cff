// The transport's receive path under a flood: one poll reads its bound of
// datagrams (mostly 404-byte messages of 15 peers, an eighth junk), checks
// and queues them, and hands them on.
#include <benchmark/benchmark.h>

#include "bench/network_flood.h"

namespace {

void BM_NetworkReceiveFlood(benchmark::State& state) {
  vrel::NetworkTransport transport;
  vrel::bench::FloodCarrier* flood = vrel::bench::install_flood(transport, vrel::DATAGRAMS_PER_POLL);
  for (auto _ : state) {
    flood->rewind();
    vrel::check_network();
    vrel::do_network_receive();
  }
  state.SetItemsProcessed(state.iterations() * vrel::DATAGRAMS_PER_POLL);
  vrel::remove_network();
  vrel::select_network_transport(nullptr);
}
BENCHMARK(BM_NetworkReceiveFlood);

}  // namespace
