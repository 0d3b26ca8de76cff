// The roll-only rotation used by the cargo doors' sub-instances.
#include <gtest/gtest.h>

#include "library/maths/trig_tables.h"
#include "source/avionics/cockpits.h"

namespace vrel {
namespace {

TEST(RollOnlyMatrix, TurnsAboutTheForwardAxis) {
  compute_trig_tables();
  constexpr int32_t one = 0x7FFFFFFF;
  struct Case {
    BinaryAngle angle;
    int32_t cosine, sine;
  };
  const Case cases[] = {
      {0, one, 0},
      {0x40000000u, sin_cos_table[2048 + 2048], one},
      {0x80000000u, -one, sin_cos_table[4096]},
      // Bit 18 rounds to the next table entry.
      {0x00040000u, sin_cos_table[1 + 2048], sin_cos_table[1]},
      {0x0003FFFFu, one, 0},
  };
  for (const Case& c : cases) {
    Matrix3 m{};
    get_roll_only_transformation_matrix(c.angle, m);
    const Matrix3 expected{{{c.cosine, 0, c.sine}, {0, one, 0}, {-c.sine, 0, c.cosine}}};
    EXPECT_EQ(m, expected) << std::hex << c.angle;
  }
}

}  // namespace
}  // namespace vrel
