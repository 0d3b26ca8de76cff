// The quick-start score and the table of the ten best.
#pragma once
#include <cstdint>

namespace vrel {

extern int32_t quick_start_score;

void initialise_quick_start_score();
// A zero score is not entered.
void record_quick_start_score(int32_t score);
// Fills and saves the table's screen.
void do_top_ten();

}  // namespace vrel
