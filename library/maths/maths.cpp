/*
 * Prepares the lookup tables and random generators the maths functions use.
 */
#include "library/maths/maths.h"

namespace vrel {

void initialise_maths_library() {
  initialise_trig_tables();
  initialise_random_number_generator();
}

}  // namespace vrel
