#include "library/os/cpu_features.h"

#include <algorithm>

namespace vrel {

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

VectorLevel cpu_features_detail::current_level = best_vector_level();

void set_vector_level(VectorLevel level) {
  cpu_features_detail::current_level = static_cast<VectorLevel>(
      std::min(static_cast<int32_t>(level), static_cast<int32_t>(best_vector_level())));
}

}  // namespace vrel
