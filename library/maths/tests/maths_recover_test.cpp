#include <gtest/gtest.h>

#include "library/maths/recover.h"

namespace vrel {
namespace {

RecoverRecord outer_recover;
RecoverRecord inner_recover;
int deepest = 0;

// Recovers from `depth` calls below the setter when it reaches `leave_at`.
[[gnu::noinline]] int descend(RecoverRecord* record, int depth, int leave_at, int value) {
  deepest = depth;
  if (depth == leave_at) recover(record, value);
  return depth < 20 ? descend(record, depth + 1, leave_at, value) + 1 : 0;
}

// A clipper's shape: returns 0 when the work below it recovered.
[[gnu::noinline]] int clip(RecoverRecord* record, int leave_at, int value) {
  if (int recovered = set_recover(record)) return -recovered;
  return descend(record, 0, leave_at, value);
}

[[gnu::noinline]] void* frame_of_callee() { return __builtin_frame_address(0); }

TEST(RecoveryPoints, LeaveFromANestedCallWithTheValue) {
  EXPECT_EQ(clip(&outer_recover, -1, 1), 20);  // no recovery: runs through
  EXPECT_EQ(clip(&outer_recover, 7, 1), -1);
  EXPECT_EQ(deepest, 7);
  EXPECT_EQ(clip(&outer_recover, 0, 5), -5);
  EXPECT_EQ(clip(&outer_recover, 3, 0), -1);  // 0 comes back as 1
}

TEST(RecoveryPoints, RepeatedLeavingKeepsTheStack) {
  void* before = frame_of_callee();
  for (int i = 0; i < 100000; ++i) ASSERT_EQ(clip(&outer_recover, i % 21, 1), -1);
  EXPECT_EQ(frame_of_callee(), before);
}

// An inner recovery point set and left below an outer one leaves the outer
// one usable.
[[gnu::noinline]] int clip_inside(int inner_leave_at) {
  volatile int inner_result = 1;
  if (set_recover(&outer_recover) != 0) return 100 + inner_result;
  inner_result = clip(&inner_recover, inner_leave_at, 2);
  descend(&outer_recover, 0, 4, 1);
  return 0;
}

TEST(RecoveryPoints, NestedRecordsAreIndependent) {
  EXPECT_EQ(clip_inside(5), 100 - 2);
  EXPECT_EQ(clip_inside(-1), 100 + 20);
}

TEST(RecoveryPointsDeathTest, RecoverWithoutAPointIsFatal) {
  static RecoverRecord never_set;
  EXPECT_EXIT(recover(&never_set, 1), ::testing::ExitedWithCode(255), "Recover without");
}

[[gnu::noinline]] int clip_one_level_down() { return clip(&inner_recover, -1, 1); }

TEST(RecoveryPointsDeathTest, RecoverAfterTheSetterReturnedIsFatal) {
  // The setter has returned, and its frame lay below recover's: refused.
  clip_one_level_down();
  EXPECT_EXIT(recover(&inner_recover, 1), ::testing::ExitedWithCode(255), "Recover without");
}

}  // namespace
}  // namespace vrel
