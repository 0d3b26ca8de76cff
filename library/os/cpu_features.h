// Which vector instructions the fast paths may use. Every fast path keeps a
// portable form (SSE2 at most, the x86-64 baseline) and takes its AVX2 form
// only where the processor has it. Gathers save instructions but not always
// time: where the plain form already does a look-up in three instructions
// (the palette conversion, the Gouraud spans) it ran faster than eight
// lanes a gather on the processors measured, so those gather forms wait for
// avx2_gather, which nothing chooses by itself.
#pragma once
#include <cstdint>

// Code between these two is compiled for AVX2. Clang ignores GCC's target
// pragma (and then refuses the intrinsics), so it takes its own.
#if defined(__clang__)
#define VREL_BEGIN_AVX2 \
  _Pragma("clang attribute push(__attribute__((target(\"avx2\"))), apply_to = function)")
#define VREL_END_AVX2 _Pragma("clang attribute pop")
#else
#define VREL_BEGIN_AVX2 _Pragma("GCC push_options") _Pragma("GCC target(\"avx2\")")
#define VREL_END_AVX2 _Pragma("GCC pop_options")
#endif

namespace vrel {

enum class VectorLevel : int32_t { portable = 0, avx2 = 1, avx2_gather = 2 };

namespace cpu_features_detail {
// Portable until the program's start-up has asked the processor.
extern VectorLevel current_level;
}  // namespace cpu_features_detail

// What this processor offers (avx2 at most).
VectorLevel best_vector_level();
// What the fast paths use now: the best, unless set lower.
inline VectorLevel vector_level() { return cpu_features_detail::current_level; }
// Tests and benchmarks run each path (before drawing starts); a level the
// processor lacks becomes portable.
void set_vector_level(VectorLevel level);

}  // namespace vrel
