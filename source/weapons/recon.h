// Reconnaissance reports: over a recon waypoint of his route the player
// sends its report with R, once for each waypoint.
#pragma once
#include <cstdint>

#include "library/system/keys.h"

namespace vrel {

inline constexpr int32_t MAX_RECON_REPORTS = 40;
// How near (2D) the helicopter must be to a recon waypoint to report it.
inline constexpr int32_t RECON_REACH = 839894;

// Reset at take-off.
struct ReconFlight {
  char waypoints_done[MAX_RECON_REPORTS + 1];  // the letters reported
  int32_t waypoints_done_count;
};
extern ReconFlight recon;

// The R key: "RECON SENT" for the first recon waypoint in reach not yet
// reported, else "NO RECON"; nothing while the radio is out.
int transmit_recon(KeyCode key, KeyBinding* binding);

}  // namespace vrel
