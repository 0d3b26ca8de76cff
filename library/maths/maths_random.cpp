/*
 * Holds two separate generator states, so draws from the run-time one leave the shared sequence
 * where it was.
 */
#include "library/maths/random.h"

namespace vrel {

std::uint32_t random_number_seed = 0;

namespace {
std::uint32_t runtime_random_seed = 0;
}

std::int32_t get_runtime_random_number() { return get_random_number(runtime_random_seed); }

void seed_runtime_random_number(std::uint32_t seed) { runtime_random_seed = seed; }

void initialise_random_number_generator() {
  random_number_seed = 0;
  seed_runtime_random_number(0);
}

}  // namespace vrel
