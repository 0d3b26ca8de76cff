#include "source/weapons/damage.h"

namespace vrel {

int32_t invulnerable = 0;

}  // namespace vrel
