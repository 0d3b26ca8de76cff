/*
 * Gathers the kills that this machine makes during a frame and applies the ones that other
 * machines report. Both directions share the global kill_lists: the add functions append to this
 * machine's lists, which the network senders later empty, and the receive handler copies a
 * message's records into the arrays that the do functions then walk.
 */
#include "source/zknet/kill_lists.h"

#include <algorithm>

#include "library/3dvisual/ground_objects.h"
#include "source/drone/drone_tasks.h"
#include "source/drone/player_drone.h"
#include "source/game_loop.h"
#include "source/weapons/damage.h"

namespace vrel {

KillLists kill_lists;

void initialise_kills_list() {
  initialise_mobile_kills_list();
  initialise_ground_kills_list();
}

void initialise_mobile_kills_list() {
  kill_lists.num_kills_this_frame = 0;
  kill_lists.num_their_kills = 0;
}

void initialise_ground_kills_list() {
  kill_lists.num_gobs_this_frame = 0;
  kill_lists.num_their_gobs = 0;
}

void add_to_kills_list(int32_t task_number, int32_t drone_number, int32_t killer_code) {
  KillLists& k = kill_lists;
  if (k.num_kills_this_frame == KILL_LIST_CAPACITY) {
    // A full list drops the kill and only counts it, so the index stays inside the array.
    ++k.kills_lost;
    return;
  }
  k.kills_this_frame[k.num_kills_this_frame++] = {static_cast<int16_t>(drone_number),
                                                  static_cast<uint8_t>(task_number),
                                                  static_cast<uint8_t>(killer_code)};
}

void add_to_gobs_list(int32_t x, int32_t y, int32_t killer_code) {
  KillLists& k = kill_lists;
  if (k.num_gobs_this_frame == GOB_LIST_CAPACITY) {
    ++k.kills_lost;
    return;
  }
  k.gobs_this_frame[k.num_gobs_this_frame++] = {x, y, static_cast<uint8_t>(killer_code)};
}

void do_their_kills(int32_t count) {
  // The count is held to the array's size; a negative one becomes 0 and applies nothing.
  count = std::clamp(count, 0, MAX_KILLS_PER_FRAME);
  for (int32_t i = 0; i < count; ++i) {
    const KillRecord& r = kill_lists.their_kills_this_frame[i];
    Drone* drone = find_drone_given_droneid_and_taskid(r.task_number, r.drone_number);
    if (!drone) continue;
    // The player's own helicopter only gets its die flag set: it is neither killed as a remote
    // instance nor counted as applied.
    if (drone == user_drone) {
      set_die_flag(DIE_SHOT_DOWN);
      continue;
    }
    kill_lists.their_kills_applied += kill_remote_3d_instance(&drone->instance, r.killer_code);
  }
}

void do_their_gobs(int32_t count) {
  count = std::clamp(count, 0, MAX_GOBS_PER_FRAME);
  for (int32_t i = 0; i < count; ++i) {
    const GroundKillRecord& r = kill_lists.their_gobs_this_frame[i];
    const Vector3 at{r.x, r.y, 0};
    GroundObjectRecord* object = locate_ground_object(at);
    if (!object) continue;
    kill_lists.their_gobs_applied += kill_remote_ground_object(object, at, r.killer_code);
  }
}

}  // namespace vrel
