// Shared set-up of the 2D world tests: the sine table computed in memory
// (no table files), and a small active screen with guard bytes.
#pragma once
#include <cstddef>

#include "library/2dvisual/clip_2d.h"
#include "library/2dvisual/visual_2d.h"
#include "library/2dvisual/visual_2d_state.h"
#include "library/graphics/tests/polygon_test_support.h"
#include "library/maths/trig_tables.h"
#include "library/testkit/test_support.h"

namespace vrel::test_support {

inline void compute_sine_table() {
  for (size_t i = 0; i < SIN_COS_TABLE_SIZE; ++i) sin_cos_table[i] = compute_sin_cos_entry(i);
}

// Each case leaves the 2D transform as a fresh program has it (taken before
// any case runs), the clippers' records unused and the clip of no screen.
inline const Visual2DState fresh_2d_visual = [] {
  Visual2DState state;
  store_2d_visual(&state);
  return state;
}();
inline void restore_fresh_2d_visual() {
  restore_2d_visual(&fresh_2d_visual);
  next_available_vertex_2d = next_available_gouraud_vertex_2d = vertex_buffer;
  set_screen_extent(0, 0, -1, -1);
}
inline const bool visual_2d_restored = restore_after_each_case(restore_fresh_2d_visual);

}  // namespace vrel::test_support
