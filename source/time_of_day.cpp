#include "source/time_of_day.h"

namespace vrel {

int32_t forces_type = 0;

}  // namespace vrel
