#include <gtest/gtest.h>

#include "library/maths/random.h"

namespace vrel {
namespace {

TEST(RandomNumbers, SequencesFromSeedZero) {
  const std::int32_t first[] = {0, 21468, 9988, 22117, 3498, 16927};
  random_number_seed = 12345678;
  seed_runtime_random_number(99);
  initialise_random_number_generator();
  EXPECT_EQ(random_number_seed, 0u);
  for (std::int32_t expected : first) EXPECT_EQ(get_random_number(), expected);
  // The run-time generator keeps its own state: the same numbers, untouched
  // by the shared draws above.
  for (std::int32_t expected : first) EXPECT_EQ(get_runtime_random_number(), expected);
  // A private seed steps only itself.
  const std::uint32_t shared = random_number_seed;
  std::uint32_t own = 0;
  EXPECT_EQ(get_random_number(own), 0);
  EXPECT_EQ(own, 12345u);
  EXPECT_EQ(get_random_number(own), 21468);
  EXPECT_EQ(random_number_seed, shared);
}

TEST(RandomNumbers, StepAndDrawStayInRange) {
  // In-place users take the state AND 0x7fff0000: the draw's bits.
  std::uint32_t seed = 0xFFFFFFFFu;
  for (int i = 0; i < 100000; ++i) {
    const std::uint32_t next = step_random_seed(seed);
    const std::int32_t drawn = get_random_number(seed);
    ASSERT_EQ(seed, next);
    ASSERT_EQ(static_cast<std::uint32_t>(drawn) << 16, next & 0x7fff0000u);
  }
  EXPECT_EQ(step_random_seed(0xFFFFFFFFu), 0xFFFFFFFFu * 1103515245u + 12345u);
}

}  // namespace
}  // namespace vrel
