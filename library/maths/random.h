// The game's linear congruential generators: one step is
// seed x 1103515245 + 12345 (modulo 2^32), and a draw is bits 16 to 30 of the
// new seed (0..32767). Modules that take the bits in place use
// step_random_seed and AND the state with 0x7fff0000 themselves.
#pragma once
#include <cstdint>

namespace vrel {

// The shared state; 0 at every start-up, so the shared sequence repeats from
// run to run until something reseeds it.
extern std::uint32_t random_number_seed;

inline constexpr std::uint32_t RANDOM_MULTIPLIER = 1103515245u;
inline constexpr std::uint32_t RANDOM_INCREMENT = 12345u;
inline constexpr std::int32_t RANDOM_NUMBER_MAX = 0x7FFF;

constexpr std::uint32_t step_random_seed(std::uint32_t seed) {
  return seed * RANDOM_MULTIPLIER + RANDOM_INCREMENT;
}

// Steps a private seed and draws from it.
inline std::int32_t get_random_number(std::uint32_t& seed) {
  seed = step_random_seed(seed);
  return static_cast<std::int32_t>((seed >> 16) & RANDOM_NUMBER_MAX);
}
// One draw of a private stream (a drone's, the war model's, ...): two steps
// taken through the shared state, which keeps the second; the stream keeps
// bits 16 to 30 of each step and the previous state is returned.
inline std::uint32_t step_private_random_stream(std::uint32_t& state) {
  const std::uint32_t previous = state;
  const std::uint32_t first = step_random_seed(previous);
  const std::uint32_t second = step_random_seed(first);
  random_number_seed = second;
  state = (first & 0x7FFF0000u) | ((second >> 16) & 0x7FFFu);
  return previous;
}

// Steps the shared seed and draws from it.
inline std::int32_t get_random_number() { return get_random_number(random_number_seed); }

// The run-time library's generator of the original platform, which a few
// choices (explosion variants and sounds, start positions, ...) draw from:
// the same step on a state of its own, so its sequence is the same on every
// machine (the C library's rand() differs between platforms).
std::int32_t get_runtime_random_number();  // 0..32767
void seed_runtime_random_number(std::uint32_t seed);

// Shared seed 0 and the run-time generator seeded with 0.
void initialise_random_number_generator();

}  // namespace vrel
