#include "source/weapons/threat_warnings.h"

namespace vrel {

ThreatWarnings threat_warnings{};

void clear_threat_warnings() {
  for (IncomingMissile& m : threat_warnings.threat_list)
    m = {MISSILE_WARNING_NONE, 0, THREAT_LEVEL, 0x7FFFFFFF, nullptr};
  for (RadarThreat& r : threat_warnings.radar_threat_list)
    r = {RADAR_WARNING_NONE, 0x7FFFFFFF, 0, nullptr};
}

}  // namespace vrel
