// The kills of one frame that the other machines must be told of, and those
// they told this one: drones and soldiers by task and drone number, ground
// objects by position.
#pragma once
#include <cstdint>

#include "source/zknet/net_wire.h"

namespace vrel {

// An area weapon can kill more in one frame than one message carries: the
// own lists hold several messages' worth and go out in as many messages.
inline constexpr int32_t KILL_LIST_CAPACITY = 4 * MAX_KILLS_PER_FRAME;
inline constexpr int32_t GOB_LIST_CAPACITY = 4 * MAX_GOBS_PER_FRAME;

// Reset at each flight's start and emptied as each frame's lists go out.
struct KillLists {
  KillRecord kills_this_frame[KILL_LIST_CAPACITY];
  int32_t num_kills_this_frame = 0;
  GroundKillRecord gobs_this_frame[GOB_LIST_CAPACITY];
  int32_t num_gobs_this_frame = 0;
  KillRecord their_kills_this_frame[MAX_KILLS_PER_FRAME];
  int32_t num_their_kills = 0;
  GroundKillRecord their_gobs_this_frame[MAX_GOBS_PER_FRAME];
  int32_t num_their_gobs = 0;
  int32_t kills_lost = 0;  // past the capacity in one frame
  int32_t their_kills_applied = 0;
  int32_t their_gobs_applied = 0;
};
extern KillLists kill_lists;

void initialise_kills_list();
void initialise_mobile_kills_list();
void initialise_ground_kills_list();
void add_to_kills_list(int32_t task_number, int32_t drone_number, int32_t killer_code);
void add_to_gobs_list(int32_t x, int32_t y, int32_t killer_code);
// Applies the first `count` received records (held to what the lists hold).
void do_their_kills(int32_t count);
void do_their_gobs(int32_t count);

}  // namespace vrel
