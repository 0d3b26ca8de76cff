// Least stand-ins for the multiplayer services that the flight models use.
#pragma once
#include <cstdint>

namespace vrel {

// 0 when queued for the partner (or outside the pilot-and-gunner game).
int32_t notify_two_player_key_event(int32_t key);
void store_landing_type_for_two_player(int32_t grade);
void network_send_player_crashed();
void network_send_capture_the_flag_won();

}  // namespace vrel
