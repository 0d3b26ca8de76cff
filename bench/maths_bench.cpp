// The fixed-point maths beside the floating-point library calls they stand in
// for. Each pair runs over the same inputs; compare the pair's times.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <stdexcept>
#include <vector>

#include "library/maths/maths.h"

namespace vrel {
namespace {

// The body given to run indexes without a bounds check, so each vector in Inputs needs at least
// this many entries.
constexpr std::size_t input_count = 4096;

// The tables without their cache files: the benchmark writes nothing.
void fill_tables() {
  // The comma expression lets a static's one-time initialisation do the work: the first call
  // computes the tables, later calls find them filled.
  static const bool filled = (compute_trig_tables(), true);
  (void)filled;
}

struct Inputs {
  std::vector<std::uint64_t> wide;
  std::vector<Vector3> vectors;
  std::vector<BinaryAngle> angles;
};

// Built once from a fixed seed, so both halves of a pair read the same values. The static lives
// until exit, which keeps the references taken by the benchmarks valid.
const Inputs& get_inputs() {
  static const Inputs inputs = [] {
    Inputs in;
    std::mt19937_64 random(1);
    std::uniform_int_distribution<std::int32_t> world(-(1 << 28), 1 << 28);
    for (std::size_t i = 0; i < input_count; ++i) {
      // The shift spreads the magnitudes: i % 40 == 0 keeps all 64 bits, 39 leaves at most 25.
      in.wide.push_back(random() >> (i % 40));
      in.vectors.push_back({world(random), world(random), world(random) >> 4});
      in.angles.push_back(static_cast<BinaryAngle>(random()));
    }
    return in;
  }();
  return inputs;
}

// Tables and inputs are ready before timing starts. The index step is timed too, but costs both
// halves of a pair the same, and DoNotOptimize keeps the unused result from being discarded.
template <typename Body>
void run(benchmark::State& state, Body body) {
  fill_tables();
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(body(i));
    i = (i + 1) % input_count;
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_isqrt64(benchmark::State& state) {
  const auto& in = get_inputs().wide;
  run(state, [&](std::size_t i) { return isqrt64(in[i]); });
}
void BM_isqrt64_libm_sqrt(benchmark::State& state) {
  const auto& in = get_inputs().wide;
  run(state, [&](std::size_t i) {
    return static_cast<std::uint32_t>(std::sqrt(static_cast<double>(in[i])));
  });
}

void BM_iarctan360f(benchmark::State& state) {
  const auto& in = get_inputs().vectors;
  run(state, [&](std::size_t i) { return iarctan360f(in[i].x, in[i].y); });
}
void BM_iarctan360f_libm_atan2(benchmark::State& state) {
  const auto& in = get_inputs().vectors;
  // With x passed first, the angle is measured from the y axis towards x.
  run(state, [&](std::size_t i) {
    return std::atan2(static_cast<double>(in[i].x), static_cast<double>(in[i].y));
  });
}

void BM_sine_lookup(benchmark::State& state) {
  const auto& in = get_inputs().angles;
  run(state, [&](std::size_t i) { return get_sine(in[i]); });
}
void BM_sine_libm_sin(benchmark::State& state) {
  const auto& in = get_inputs().angles;
  // Scales a full turn of 2^32 to 2 pi radians, so 2^30 becomes about 1.5708; this conversion is
  // part of the measured time.
  run(state, [&](std::size_t i) { return std::sin(in[i] * (6.283185307179586 / 4294967296.0)); });
}

void BM_get_3d_range(benchmark::State& state) {
  const auto& in = get_inputs().vectors;
  run(state, [&](std::size_t i) { return get_3d_range(in[i].x, in[i].y, in[i].z); });
}
void BM_get_3d_range_libm_hypot(benchmark::State& state) {
  const auto& in = get_inputs().vectors;
  run(state, [&](std::size_t i) {
    return std::hypot(static_cast<double>(in[i].x), static_cast<double>(in[i].y),
                      static_cast<double>(in[i].z));
  });
}

// Abandoning work three calls down: a recovery point against an exception.
RecoverRecord bench_recover;
// Being volatile, it is read on each descent, so the compiler can't assume the outcome and fold
// the recursion away.
volatile bool leave_at_bottom = true;

// From depth 3 the frames are 3, 2, 1 and 0, and the last one leaves. The + 1 after the call keeps
// it from being a plain tail call.
[[gnu::noinline]] int leave_by_recover(int depth) {
  if (depth > 0) return leave_by_recover(depth - 1) + 1;
  if (leave_at_bottom) recover(&bench_recover, 1);
  return 0;
}
// A zero from set_recover leads into the descent; recover then brings control back here with a
// non-zero value. The record is set again on each call, because this frame must still be active
// when recover uses it.
[[gnu::noinline]] int clip_with_recover(int depth) {
  if (set_recover(&bench_recover) != 0) return 0;
  return leave_by_recover(depth);
}
[[gnu::noinline]] int leave_by_throw(int depth) {
  if (depth > 0) return leave_by_throw(depth - 1) + 1;
  if (leave_at_bottom) throw std::runtime_error("invisible");
  return 0;
}
[[gnu::noinline]] int clip_with_throw(int depth) {
  try {
    return leave_by_throw(depth);
  } catch (const std::runtime_error&) {
    return 0;
  }
}

void BM_recover_from_depth_3(benchmark::State& state) {
  run(state, [](std::size_t) { return clip_with_recover(3); });
}
void BM_recover_exception_from_depth_3(benchmark::State& state) {
  run(state, [](std::size_t) { return clip_with_throw(3); });
}

// Registered pair by pair, so that each function's time is listed next to its counterpart's.
BENCHMARK(BM_isqrt64);
BENCHMARK(BM_isqrt64_libm_sqrt);
BENCHMARK(BM_iarctan360f);
BENCHMARK(BM_iarctan360f_libm_atan2);
BENCHMARK(BM_sine_lookup);
BENCHMARK(BM_sine_libm_sin);
BENCHMARK(BM_get_3d_range);
BENCHMARK(BM_get_3d_range_libm_hypot);
BENCHMARK(BM_recover_from_depth_3);
BENCHMARK(BM_recover_exception_from_depth_3);

}  // namespace
}  // namespace vrel
