/*
 * Asks the processor once for its best vector level and keeps the level in use, which starts as
 * that best and can be set afterwards.
 */
#include "library/os/cpu_features.h"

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
  // An AVX2 processor is offered avx2_gather as well, though best_vector_level does not return it.
  const bool offered = level == VectorLevel::portable || best_vector_level() == VectorLevel::avx2;
  cpu_features_detail::current_level = offered ? level : VectorLevel::portable;
}

}  // namespace vrel
