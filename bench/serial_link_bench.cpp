// Frames through the reliable link: two ends on cooperative threads joined
// in memory, one 40-byte frame each way per round as a flight sends them,
// on a clear line and with 5 % of the bursts lost each way (each loss costs
// the receiver a time-out, counted on the virtual clock, not waited out).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "library/system/tests/link_ends.h"
#include "library/system/threads.h"

namespace {

constexpr int32_t FRAME_BYTES = 40;

vrel::test::LinkEnd ends[2];

void exchange_round(vrel::test::LinkEnd& end) {
  uint8_t frame[FRAME_BYTES] = {1, 2, 3};
  vrel::tx_secure(end.link, frame, FRAME_BYTES);
  while (vrel::rx_secure(end.link, frame, FRAME_BYTES, 1) != vrel::RX_SECURE_RECEIVED) {
  }
}

void start_link(int32_t loss_percent) {
  static bool started = false;
  for (vrel::test::LinkEnd& end : ends) end.faults.loss_percent = loss_percent;
  if (started) return;
  started = true;
  vrel::set_timer_virtual(true);
  if (vrel::current_thread < 0) vrel::create_system_thread();  // another benchmark may have
  ends[0].faults = vrel::test::LineFaults(1, loss_percent, 0, 0, 0, 0);
  ends[1].faults = vrel::test::LineFaults(2, loss_percent, 0, 0, 0, 0);
  vrel::test::join_link_ends(ends[0], ends[1], 1);
  vrel::create_thread("Partner", [] {
    for (;;) exchange_round(ends[1]);
  });
}

void BM_SecureLinkFrames(benchmark::State& state) {
  start_link(static_cast<int32_t>(state.range(0)));
  const int32_t timeouts = ends[0].link.counts.timeouts + ends[1].link.counts.timeouts;
  for (auto _ : state) exchange_round(ends[0]);
  state.SetItemsProcessed(state.iterations() * 2);
  state.counters["timeouts"] = benchmark::Counter(
      ends[0].link.counts.timeouts + ends[1].link.counts.timeouts - timeouts);
}
BENCHMARK(BM_SecureLinkFrames)->ArgName("loss_percent")->Arg(0)->Arg(5);

}  // namespace
