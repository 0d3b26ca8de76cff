// The soldiers' team state the helicopter carries.
#pragma once
#include <cstdint>

namespace vrel {

// The soldiers aboard the player's helicopter.
void set_number_of_passengers(int32_t count);
int32_t get_number_of_passengers();

}  // namespace vrel
