// Shared set-up of the 2D world tests: the sine table computed in memory
// (no table files), and a small active screen with guard bytes.
#pragma once
#include <cstddef>

#include "library/2dvisual/visual_2d.h"
#include "library/graphics/tests/polygon_test_support.h"
#include "library/maths/trig_tables.h"

namespace vrel::test_support {

inline void compute_sine_table() {
  for (size_t i = 0; i < SIN_COS_TABLE_SIZE; ++i) sin_cos_table[i] = compute_sin_cos_entry(i);
}

}  // namespace vrel::test_support
