// The two-player link's frames: a leader's packet and the wingman's answer
// through the reliable link over the in-memory pair, on a clear line and
// with 5 % of the bursts lost each way (each loss costs a time-out, counted
// on the virtual clock, not waited out); and a packet's encoding and checked
// decoding alone.
#include <benchmark/benchmark.h>

#include "bench/link_packets.h"
#include "library/system/threads.h"

namespace {

int32_t stop_partner = 0;
int32_t partner_running = 0;

void run_partner() {
  partner_running = 1;
  for (int32_t frame = 0; !stop_partner; ++frame) vrel::bench::answer_link_packet(1, frame);
  partner_running = 0;
}

void BM_TwoPlayerPacketFrames(benchmark::State& state) {
  static bool started = false;
  if (!started) {
    started = true;
    vrel::set_timer_virtual(true);
    if (vrel::current_thread < 0) vrel::create_system_thread();
    vrel::bench::start_link_packet_game(0);
  }
  for (vrel::test::LinkEnd& end : vrel::bench::link_packet_ends) {
    end.faults.loss_percent = static_cast<int32_t>(state.range(0));
  }
  stop_partner = 0;
  vrel::create_thread("Partner", run_partner);
  const vrel::SecureCounts& counts = vrel::bench::link_packet_ends[0].link.counts;
  const int32_t timeouts = counts.timeouts;
  for (auto _ : state) {
    vrel::bench::send_link_packet();
    vrel::bench::receive_link_packet(1);
  }
  state.counters["timeouts"] = benchmark::Counter(counts.timeouts - timeouts);
  state.counters["dropped"] = benchmark::Counter(vrel::two_player.counts.packets_dropped);
  state.SetItemsProcessed(state.iterations() * 2);
  // The partner answers one more packet and leaves, so that no other
  // benchmark shares the turns with it.
  stop_partner = 1;
  vrel::bench::send_link_packet();
  vrel::bench::receive_link_packet(1);
  while (partner_running) vrel::yield();
}
BENCHMARK(BM_TwoPlayerPacketFrames)->ArgName("loss_percent")->Arg(0)->Arg(5);

void BM_LeaderWingmanPacketCodec(benchmark::State& state) {
  vrel::LeaderWingmanPacket p = vrel::test::LinkPartner::flying(20, vrel::LINK_CHAFF);
  uint8_t bytes[vrel::LEADER_WINGMAN_PACKET_BYTES];
  vrel::LeaderWingmanPacket got{};
  for (auto _ : state) {
    vrel::encode_leader_wingman_packet(p, bytes);
    benchmark::DoNotOptimize(vrel::decode_leader_wingman_packet(bytes, got));
    ++p.position[0];
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LeaderWingmanPacketCodec);

}  // namespace
