#include "library/os/cpu_features.h"

#include <algorithm>
#include <atomic>

namespace vrel {

namespace {
std::atomic<int32_t> chosen_level{-1};
}  // namespace

VectorLevel best_vector_level() {
  static const VectorLevel best = [] {
#if defined(__x86_64__)
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2")) return VectorLevel::avx2;
#endif
    return VectorLevel::portable;
  }();
  return best;
}

VectorLevel vector_level() {
  const int32_t level = chosen_level.load(std::memory_order_relaxed);
  return level < 0 ? best_vector_level() : static_cast<VectorLevel>(level);
}

void set_vector_level(VectorLevel level) {
  chosen_level = std::min(static_cast<int32_t>(level), static_cast<int32_t>(best_vector_level()));
}

}  // namespace vrel
