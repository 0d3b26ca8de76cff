/*
 * Keeps the list of recon waypoints the player has reported on the current flight. init_recon_data
 * empties the list and counts the route's recon waypoints for the mission; transmit_recon then
 * looks along the route for one that is near and not yet listed, and adds its letter. Both walk
 * the route of `user_drone`, so the count stays 0 when there is no drone at reset.
 */
#include "source/weapons/recon.h"

#include <cstring>

#include "library/install/install_lib.h"
#include "library/maths/vectors.h"
#include "source/avionics/cockpits.h"
#include "source/avionics/comms_panel.h"
#include "source/drone/drone_tasks.h"
#include "source/drone/waypoints.h"
#include "source/game_state.h"
#include "source/menus/flight_record.h"
#include "source/menus/missions.h"
#include "source/sound/sound_effects.h"
#include "source/weapons/player_weapons.h"
#include "source/zknet/two_player_packets.h"

namespace vrel {

ReconFlight recon{};

namespace {

constexpr int32_t RECON_SENT_EFFECT = 87;
constexpr int32_t NO_RECON_EFFECT = 88;

bool reported(uint8_t letter) {
  // Only the first waypoints_done_count bytes are searched, so the zeros behind them never match.
  return std::memchr(recon.waypoints_done, letter, static_cast<std::size_t>(recon.waypoints_done_count)) != nullptr;
}

// The first recon waypoint of the route in reach and not yet reported.
Waypoint* recon_waypoint_in_reach() {
  if (!user_drone) return nullptr;
  for (Waypoint* w = user_drone->first_waypoint; w; w = get_next_waypoint(w)) {
    // A waypoint without a letter could never be told from another.
    if (get_waypoint_type(w) != WAYPOINT_RECON || w->letter == 0 || reported(w->letter)) continue;
    const int32_t d = get_approx_2d_range(subtract_wrapping(get_waypoint_x(w), user_drone->viewpoint.x),
                                          subtract_wrapping(get_waypoint_y(w), user_drone->viewpoint.y));
    if (d <= RECON_REACH) return w;
  }
  return nullptr;
}

}  // namespace

void init_recon_data() {
  trace_startup_step("init_recon_data");
  recon = ReconFlight{};
  int32_t count = 0;
  if (user_drone)
    for (Waypoint* w = user_drone->first_waypoint; w; w = get_next_waypoint(w))
      if (get_waypoint_type(w) == WAYPOINT_RECON) ++count;
  mission_world.mission_recon_target_count = count;
}

int transmit_recon(KeyCode key, KeyBinding*) {
  // Every path returns 1, so the key counts as taken even when nothing is sent.
  if (control_mode == CONTROL_PILOT) return 1;
  // The gunner's seat of a shared helicopter acts once the key is on its way.
  if (control_mode == CONTROL_GUNNER && notify_two_player_key_event(key) != 0) return 1;
  if (vrel_faults & FAULT_COMMS) return 1;
  // A full list of 40 skips the search and answers "NO RECON", which keeps the write below inside
  // the array.
  Waypoint* w = recon.waypoints_done_count < MAX_RECON_REPORTS ? recon_waypoint_in_reach() : nullptr;
  if (!w) {
    add_comms_panel_message("NO RECON", 0, 200);
    play_cockpit_effect(NO_RECON_EFFECT);
    return 1;
  }
  recon.waypoints_done[recon.waypoints_done_count++] = static_cast<char>(w->letter);
  // Called after the count has gone up: the first report passes 1.
  record_recon_point_complete(recon.waypoints_done_count);
  add_comms_panel_message("RECON SENT", 0, 200);
  play_cockpit_effect(RECON_SENT_EFFECT);
  return 1;
}

}  // namespace vrel
