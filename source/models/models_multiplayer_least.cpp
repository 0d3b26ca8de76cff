/*
 * Counts crash and flag-won messages on the shared stage and answers key events with the result a
 * test has set there.
 */
#include "source/models/models_multiplayer_least.h"

#include "source/models/models_stage_least.h"

namespace vrel {

int32_t notify_two_player_key_event(int32_t) { return models_least_stage.two_player_key_result; }
void store_landing_type_for_two_player(int32_t) {}
void network_send_player_crashed() { ++models_least_stage.crashed_messages; }
void network_send_capture_the_flag_won() { ++models_least_stage.flag_won_messages; }

}  // namespace vrel
