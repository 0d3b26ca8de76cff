// What drones draw, notice and tell one another, and the debug camera walk.
#include <vector>

#include "library/debug/debug_log.h"
#include "library/install/install_lib.h"
#include "library/maths/random.h"
#include "source/avionics/views.h"
#include "source/drone/drone_tasks.h"
#include "source/drone/soldiers.h"
#include "source/game_state.h"
#include "source/menus/gameplay_grid.h"
#include "source/time_of_day.h"

namespace vrel {

// Advances only the seed kept in this drone, so one drone's draws leave the sequences of the
// others alone. The value returned by the step is negated as unsigned, which wraps instead of
// overflowing, and the result may be negative: a caller that wants an index has to reduce it with
// that in mind.
int32_t get_drone_random(Drone* drone) {
  uint32_t state = static_cast<uint32_t>(drone->seed);
  const uint32_t previous = step_private_random_stream(state);
  drone->seed = static_cast<int32_t>(state);
  return static_cast<int32_t>(0u - previous);
}

// Ranges are in 256ths of a foot, so 9461760 / 256 = 36960 ft. They are chosen by task type alone;
// the drone's class plays no part.
void initialise_drone_attention_level(Drone* drone) {
  const int32_t type = drone->task ? drone->task->type : TASK_UNKNOWN;
  int32_t range = 0;
  switch (type) {
    case 0: case 10: case 11: case 16: case 20: case 22:
      range = 0;
      break;
    case 3: case 19:
      range = 9461760;  // 36960 ft
      break;
    case 6: case 15:
      range = 13516800;  // 52800 ft
      break;
    default:
      // A type outside the table leaves detection_range as it was, should the fatal report return.
      if (type < 0 || type >= TASK_TYPE_COUNT) {
        VREL_FATAL("Can't set attention level for unknown task type");
        return;
      }
      range = 5406720;  // 21120 ft
      break;
  }
  // A percentage applied to enemy drones only: at 50, 5406720 becomes 2703360. The product is
  // formed in 64 bits because the longest range would overflow 32 from 159 percent upwards.
  if (drone->task && drone->task->side == SIDE_ENEMY) {
    range = static_cast<int32_t>(static_cast<int64_t>(range) * get_forces_range_modifier() / 100);
  }
  drone->detection_range = range;
}

// ---------------------------------------------------------------- notify lists

void initialise_drone_notify_list(Drone* drone) {
  for (Drone*& entry : drone->notify_list) entry = nullptr;
  drone->listened_event = NOTIFY_NONE;
}

// The event is stored in the listener, not in the slot, so a drone listens for one event at a
// time, whichever lists it is in. A full list returns 0 and leaves the listener's event untouched.
// Duplicates are not looked for: a second insertion takes a second slot.
int32_t insert_drone_into_notify_list(Drone* listener, Drone* owner, int32_t event) {
  for (Drone*& entry : owner->notify_list) {
    if (entry) continue;
    entry = listener;
    listener->listened_event = event;
    return 1;
  }
  return 0;
}

void notify_drone_list(Drone* owner, int32_t event) {
  // The flight core's tests follow the helicopter's events by name.
  static const char* const traced[] = {
      "notify_drone_list(0)", "notify_drone_list(1)", "notify_drone_list(2)",
      "notify_drone_list(3)", "notify_drone_list(4)", "notify_drone_list(5)",
      "notify_drone_list(6)", "notify_drone_list(7)", "notify_drone_list(8)",
      "notify_drone_list(9)"};
  constexpr int32_t known = static_cast<int32_t>(sizeof traced / sizeof traced[0]);
  // Traced before the null test, so an event raised without an owner is still recorded. Numbers
  // beyond the table get the plain name.
  trace_startup_step(event >= 0 && event < known ? traced[event] : "notify_drone_list");
  if (!owner) return;
  for (Drone* listener : owner->notify_list) {
    if (!listener) continue;
    if (listener->listened_event == event) notify_drone(listener, owner, event);
    // Whoever waits for the door to open is also told when that chance ends, by closed doors or
    // take-off; a steep roll goes to every listener whatever it waits for. notify_drone then acts
    // on the two landing events alone.
    if (listener->listened_event == NOTIFY_DOOR_OPEN &&
        (event == NOTIFY_DOORS_CLOSED || event == NOTIFY_TAKE_OFF)) {
      notify_drone(listener, owner, event);
    }
    if (event == NOTIFY_ROLLED_STEEPLY) notify_drone(listener, owner, event);
  }
}

// The listener stands for its whole team: it boards or leaves first, then each soldier reached
// from its member list. Listeners that aren't human are ignored.
void notify_drone(Drone* listener, Drone* owner, int32_t event) {
  if (event != NOTIFY_LANDED && event != NOTIFY_LANDED_DOORS_OPEN) return;
  if (!is_drone_human(listener)) return;
  human_board_or_disembark_now(listener, owner);
  for (Drone* soldier = listener->members; soldier; soldier = get_next_human_in_team(soldier)) {
    human_board_or_disembark_now(soldier, owner);
  }
}

// Pairs each carrier of cargo with the drones whose onboard_type matches its cargo_type. The
// listener's own event is handed back to it, so pairing changes no event, and listened_event must
// be set beforehand. A listener that finds the list full is left out.
void setup_drone_notify_lists() {
  trace_startup_step("setup_drone_notify_lists");
  for (Task* t = get_first_task(); t; t = t->next) {
    for (Drone* owner = t->first_drone; owner; owner = owner->next) {
      if (owner->cargo_type == CARGO_NONE) continue;
      for (Task* u = get_first_task(); u; u = u->next) {
        for (Drone* listener = u->first_drone; listener; listener = listener->next) {
          if (listener == owner || listener->onboard_type != owner->cargo_type) continue;
          insert_drone_into_notify_list(listener, owner, listener->listened_event);
        }
      }
    }
  }
}

// ---------------------------------------------------------------- the gunner's question

namespace {

// The player's helicopter can be known by its own record or by another mobile-object record that
// points at its instance; both count.
bool is_user_helicopter_record(const TargetRecord* record) {
  if (!record || !user_drone) return false;
  if (record == &user_drone->own_target) return true;
  return record->kind == TARGET_MOBILE_OBJECT && record->object == &user_drone->instance;
}

template <int N>
bool site_has_aquired_user(GameplayObject* const (&slots)[N], const void* object) {
  for (const GameplayObject* site : slots) {
    if (!site || !site->own_target || site->own_target->object != object) continue;
    if (is_user_helicopter_record(site->acquired_target)) return true;
  }
  return false;
}

}  // namespace

// For a ground object the answer comes from the sites in the grid cell under the target's
// position, matched by object; a position with no cell gives 0.
int32_t has_drone_aquired_user(const TargetRecord* target) {
  if (target->kind == TARGET_GROUND_OBJECT) {
    const GameplayCell* cell = get_gameplay_cell(target->position.x, target->position.y);
    if (!cell) return 0;
    return site_has_aquired_user(cell->aaa, target->object) ||
           site_has_aquired_user(cell->sam, target->object) ||
           site_has_aquired_user(cell->tanks, target->object) ||
           site_has_aquired_user(cell->apc, target->object);
  }
  if (target->kind == TARGET_MOBILE_OBJECT) {
    // A drone that has taken the player's helicopter as its target has it.
    const auto* instance = static_cast<const Object3dInstance*>(target->object);
    if (!instance || instance->owner_kind != INSTANCE_OWNER_DRONE) return 0;
    const auto* drone = static_cast<const Drone*>(instance->owner);
    return drone != user_drone && is_user_helicopter_record(drone->target);
  }
  VREL_FATAL("unknown target instance type");
  return 0;
}

// ---------------------------------------------------------------- the camera walk

namespace {

bool qualifies_for_camera(const Drone* drone) {
  if (drone->instance.flags & INSTANCE_DESTROYED) return false;
  if (game_clock_time < drone->start_time) return false;
  return drone->drone_class != DRONE_CLASS_WHEELED && drone->drone_class != DRONE_CLASS_STATIC &&
         drone->drone_class != DRONE_CLASS_TRAIN;
}

// Tasks in order, each lead drone followed by its members.
std::vector<Drone*> camera_walk_order() {
  std::vector<Drone*> order;
  for (Task* t = get_first_task(); t; t = t->next) {
    for (Drone* d = t->first_drone; d; d = d->next) {
      order.push_back(d);
      for (Drone* m = d->members; m; m = m->next) order.push_back(m);
    }
  }
  return order;
}

// One full cycle at most: with no drone that qualifies the camera stays.
void walk_camera(int step) {
  const std::vector<Drone*> order = camera_walk_order();
  const int n = static_cast<int>(order.size());
  if (n == 0) return;
  int start = -1;  // where the walk starts, before stepping
  // Set when the starting drone is itself a candidate: no camera drone has been chosen yet, or the
  // current one is not in the order.
  bool inclusive = false;
  for (int i = 0; i < n; ++i) {
    if (order[i] == (camera_drone ? camera_drone : user_drone)) start = i;
  }
  if (!camera_drone) inclusive = true;
  if (start < 0) {
    start = step > 0 ? 0 : n - 1;
    inclusive = true;
  }
  const int first = inclusive ? 0 : 1;
  // Without `inclusive` the walk begins one past the current drone and comes back to it last, so
  // it is chosen again if no other qualifies.
  for (int k = first; k < first + n; ++k) {
    // The double remainder keeps the index in range when walking backwards: with n = 5, start = 0
    // and step = -1, k = 1 gives -1, then 4.
    Drone* drone = order[((start + step * k) % n + n) % n];
    // Done before the test below, so the debug drone follows drones with a route even when the
    // camera passes over them.
    if (drone->first_waypoint && drone->current_waypoint) drone_forces.debug_drone = drone;
    if (!qualifies_for_camera(drone)) continue;
    set_drone_camera_subject(drone);
    set_drone_view_mode();
    return;
  }
}

}  // namespace

void set_next_drone_view() {
  trace_startup_step("set_next_drone_view");
  walk_camera(1);
}

void set_last_drone_view() {
  trace_startup_step("set_last_drone_view");
  walk_camera(-1);
}

}  // namespace vrel
