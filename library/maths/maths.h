// The fixed-point maths library: tables, matrices, angles, vectors, random
// numbers and recovery points.
#pragma once

#include "library/maths/angles.h"
#include "library/maths/fixed.h"
#include "library/maths/matrix.h"
#include "library/maths/random.h"
#include "library/maths/recover.h"
#include "library/maths/trig_tables.h"
#include "library/maths/vectors.h"

namespace vrel {

// Loads or computes the four tables, then sets the shared random seed to 0 and
// seeds the run-time generator with 0.
void initialise_maths_library();

}  // namespace vrel
