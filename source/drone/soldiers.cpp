#include "source/drone/soldiers.h"

namespace vrel {

namespace {
int32_t passengers = 0;
}  // namespace

void set_number_of_passengers(int32_t count) { passengers = count; }
int32_t get_number_of_passengers() { return passengers; }

}  // namespace vrel
