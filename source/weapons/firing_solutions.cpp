#include "source/weapons/firing_solutions.h"

namespace vrel {

// Until the rounds fly, a shooter finds no solution; the timings are
// steady.
int32_t shoot_at_aircraft(TargetRecord*, TargetRecord*, int32_t, TargetRecord*) { return 0; }
int32_t aquire_randomiser(int32_t) { return 200; }
int32_t fire_randomiser(int32_t, int32_t, const TargetRecord*) { return 400; }

}  // namespace vrel
