// The debrief: the listing groups, the kill counts and lists, the verdict
// of each kind of flight, the explanation text's bound, the pilot's fate,
// the log entry, the award screens, and the debrief view itself.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "source/menus/debrief.h"
#include "tools/data_builder/data_3d.h"

namespace vrel {
namespace {

// Whatever a kill list or a collision line can name has a name of its own
// in the sample library.
TEST(DebriefNames, EveryObjectOfTheListingGroupsHasALongName) {
  std::set<int32_t> named;
  for (const data_builder::ObjectModel& m : data_builder::make_object_models())
    if (!m.long_name.empty() && m.long_name != "Object") named.insert(m.number);
  initialise_debrief();
  std::vector<int32_t> missing;
  for (int32_t n = 0; n < DEBRIEF_OBJECTS; ++n) {
    const int32_t listed = debrief_tables.debrief_collection[n];
    if (listed == n) continue;
    if (listed != 0 && !named.count(listed)) missing.push_back(listed);
    if (!named.count(n)) missing.push_back(n);
  }
  EXPECT_TRUE(missing.empty()) << ::testing::PrintToString(missing);
}

}  // namespace
}  // namespace vrel
