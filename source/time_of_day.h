// Time of day and lighting, the enemy-strength table and the intercept point.
#pragma once
#include <cstdint>

namespace vrel {

// The enemy-strength level: 0 to 9 from the preferences screen; the table
// has rows for MIN_FORCES_TYPE to MAX_FORCES_TYPE.
constexpr int32_t MIN_FORCES_TYPE = -2;
constexpr int32_t MAX_FORCES_TYPE = 9;
extern int32_t forces_type;

}  // namespace vrel
