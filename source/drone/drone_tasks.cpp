/*
 * Keeps the mission's drones and tasks in drone_forces: tasks form a linked list, each holds a
 * list of lead drones, and a lead drone holds a list of formation members. Drones come from a
 * fixed pool of slots, while tasks are allocated on the heap. A new drone is numbered, linked and
 * built as a placeholder object; set_drone_object_number or set_drone_formation_type then gives it
 * its real type. Destroying a task destroys its drones first, and destroying a drone takes its
 * members and route with it and moves the map, debug and camera selections off it.
 */
#include "source/drone/drone_tasks.h"

#include <cstring>

#include "library/3dvisual/mobile_objects.h"
#include "library/debug/debug_log.h"
#include "library/install/install_lib.h"
#include "library/maths/matrix.h"
#include "library/system/exit_list.h"
#include "library/system/memory.h"
#include "source/avionics/views.h"
#include "source/drone/carriers.h"
#include "source/drone/formation_table.h"
#include "source/drone/slot_pool.h"
#include "source/drone/soldiers.h"
#include "source/game_state.h"
#include "source/models/flight_model.h"
#include "source/time_of_day.h"
#include "source/warmodel/target_acquisition.h"
#include "source/warmodel/target_acquisition.h"

namespace vrel {

DroneForces drone_forces = {};
Drone* user_drone = nullptr;

const char* const task_names[TASK_TYPE_COUNT + 1] = {
    "Unknown",
    "Battlefield Air Interdiction",
    "Strategic Interdiction",
    "Counter Air Operations",
    "Defence Suppression",
    "Strike Operations",
    "Offensive Sweep",
    "Escort Cover",
    "Tank Formation",
    "Ground Vehicle",
    "Artillery - Fixed Point",
    "Artillery - Recon",
    "Move/Fire",
    "Bombing - Strategic",
    "Bombing - Tactical",
    "Combat Air Patrol",
    "Artillery - Line of Sight",
    "Boat Squadron",
    "Bombing - Laser guided",
    "Artillery - Air Defence",
    "Fortifications",
    "Ground Vehicle - Looping",
    "Evacuation - Air Defence",
    "The End (Shouldn't see this)",
};

// Valid indexes run from 0 to NOTIFY_MAX (8). NOTIFY_ROLLED_STEEPLY is 9 and has no name here, so
// it must not be used as an index.
const char* const notify_drone_names[NOTIFY_MAX + 1] = {
    "No Notify",     "Notify Door open", "Notify Door closed",      "Notify Landed", "Notify Takeoff",
    "Notify Attacked", "Notify Dead",    "Notify Doors and landed", "Notify MAX",
};

// Entries 1 to 4 are the human groups, which CargoType does not name; onboard_names uses the same
// indexes.
const char* const cargo_names[CARGO_MAX + 1] = {
    "cargo_none",          "cargo_human_group_1", "cargo_human_group_2", "cargo_human_group_3",
    "cargo_human_group_4", "cargo_machine_gun",   "cargo_max",
};
const char* const onboard_names[CARGO_MAX + 1] = {
    "onboard_nothing", "onboard_group_1",     "onboard_group_2", "onboard_group_3",
    "onboard_group_4", "onboard_machine_gun", "onboard_max",
};

namespace {

DroneForces& forces = drone_forces;

// Takes the lowest free slot and wipes it, so nothing of the slot's earlier drone, such as links,
// members or waypoints, carries over. The caller links the drone to its task or leader.
Drone* allocate_drone() {
  const int32_t i = take_lowest_free_slot(forces.drone_used, MAX_DRONES, forces.lowest_free_drone);
  // A negative index means that all MAX_DRONES slots are taken; lead drones and members share this
  // one pool.
  if (i < 0) {
    VREL_FATAL("Allocate Drone - too many drones used (MAX %d (%dk))", MAX_DRONES,
               static_cast<int>(sizeof forces.drone_data / 1024));
    return nullptr;
  }
  Drone* drone = &forces.drone_data[i];
  *drone = Drone{};
  return drone;
}

void free_drone(Drone* drone) {
  // The pointer difference is the slot's index, so the drone must be an element of drone_data.
  give_back_slot(forces.drone_used, MAX_DRONES, forces.lowest_free_drone, drone - forces.drone_data);
}

// Builds from the shared default_sub_object_list, so the caller must have cleared or filled that
// list for this object beforehand; otherwise the entries of the last object built would apply.
void build_drone_instance(Drone* drone, int32_t object) {
  drone->instance.owner_kind = INSTANCE_OWNER_DRONE;
  drone->instance.owner = drone;
  construct_3d_object(object, &drone->instance, &drone->viewpoint, forces.default_sub_object_list);
}

// The instance released and built again for its own object with the
// current variant list; it keeps its place in the mobile-object map.
void rebuild_drone_instance(Drone* drone) {
  // Read before the instance is destructed, since the rebuild needs the number afterwards.
  const int32_t object = drone->instance.object_number;
  destruct_3d_object(&drone->instance);
  build_drone_instance(drone, object);
}

void release_drone_instance(Drone* drone) {
  free_human_data(drone);
  // Only an instance placed in a world is in the mobile-object map, and it is taken out before the
  // object behind it goes.
  if (drone->instance.world) remove_mobile_object(&drone->instance);
  destruct_3d_object(&drone->instance);
  drone->instance.allocation = nullptr;
}

void clear_sub_object_list() {
  std::memset(forces.default_sub_object_list, 0, sizeof forces.default_sub_object_list);
}

// Common start for lead drones and members. The task must already be set, because the live count
// is raised here, and the default object is only a placeholder until set_drone_object_number
// replaces it.
void setup_drone(Drone* drone) {
  drone->connection_number = NO_CONNECTION;
  drone->members = nullptr;
  drone->formation = 0;
  drone->drone_class = DRONE_CLASS_FIXED_WING;
  clear_sub_object_list();
  get_transformation_matrix(0, 0, 0, drone->viewpoint.matrix);
  build_drone_instance(drone, DEFAULT_DRONE_OBJECT);
  drone->instance.flags &= ~INSTANCE_DESTROYED;
  // What others aim at, track and name the drone by.
  drone->own_target = TargetRecord{};
  drone->own_target.kind = TARGET_MOBILE_OBJECT;
  // This pointer stays good for the drone's whole life because drones live in a fixed array and
  // are never moved.
  drone->own_target.object = &drone->instance;
  if (drone->task) drone->task->live_count++;
  drone->carrier = NO_CARRIER;
  drone->carrier_slot = NO_SLOT;
  drone->cap_slot = NO_SLOT;
  drone->flags |= DRONE_ADVANCE;
  drone->weapon_type = 0;
  drone->weapon_slot = NO_SLOT;
  initialise_drone_attention_level(drone);
}

// Only the side bits are taken from the argument, so a caller may pass another instance's complete
// flags, as create_simple_drone does.
void set_instance_side(Drone* drone, uint32_t side_bits) {
  drone->instance.flags = (drone->instance.flags & ~INSTANCE_SIDE_MASK) | (side_bits & INSTANCE_SIDE_MASK);
}

Drone* get_final_drone_of(const Task* task) {
  Drone* d = task->first_drone;
  while (d && d->next) d = d->next;
  return d;
}

bool lead_drone_number_in_use(const Task* task, int32_t number) {
  for (const Drone* d = task->first_drone; d; d = d->next) {
    if (d->number == number) return true;
  }
  return false;
}

// The task's count, unless a drone still holds that number (one before it
// was destroyed): then one past the highest in use.
int32_t next_lead_drone_number(const Task* task) {
  // With drones 0, 1 and 2, destroying 1 leaves a count of 2 while number 2 is still held, so the
  // next drone gets 3. Destroying 2 instead leaves 2 free, and it is given out again.
  if (!lead_drone_number_in_use(task, task->drone_count)) return task->drone_count;
  int32_t highest = 0;
  for (const Drone* d = task->first_drone; d; d = d->next) highest = d->number > highest ? d->number : highest;
  return highest + 1;
}

// Numbers tasks as next_lead_drone_number does drones: the count if it is free, otherwise one past
// the highest.
int32_t next_task_number() {
  if (!find_task_by_number(forces.number_of_tasks)) return forces.number_of_tasks;
  int32_t highest = 0;
  for (const Task* t = forces.first_planned_task; t; t = t->next) highest = t->number > highest ? t->number : highest;
  return highest + 1;
}

// Does not unlink the member; destroy_simple_drones has already taken it off the leader's list.
void destroy_simple_drone(Drone* member) {
  release_drone_instance(member);
  free_drone(member);
}

void set_group_flag(Drone* drone, uint32_t flag, int32_t on) {
  // After the drone itself the walk moves to its members, not to its next pointer, which for a
  // lead drone is the task's next lead drone and would spread the flag to other groups.
  for (Drone* d = drone; d; d = d == drone ? drone->members : d->next) {
    if (on)
      d->flags |= flag;
    else
      d->flags &= ~flag;
  }
}

// Enemies of some types wear the other livery, outside Korea.
void set_drone_colours(Drone* drone) {
  const int32_t side = drone->task ? drone->task->side : SIDE_NONE;
  const bool alternative = get_drone_colour_scheme(drone->instance.object_number, side) != 0;
  drone->instance.flags = (drone->instance.flags & ~INSTANCE_ALTERNATIVE_LIVERY) |
                          (alternative ? INSTANCE_ALTERNATIVE_LIVERY : 0);
}

}  // namespace

// ---------------------------------------------------------------- drones


Drone* create_drone(Task* task) {
  Drone* drone = allocate_drone();
  drone->task = task;
  // Chosen before the drone is linked and counted, so the search does not meet the new drone
  // itself and the first one in a task gets 0.
  drone->number = next_lead_drone_number(task);
  drone->previous = get_final_drone_of(task);
  if (drone->previous)
    drone->previous->next = drone;
  else
    task->first_drone = drone;
  task->drone_count++;
  setup_drone(drone);
  // Doubling moves the side up one bit into its place in the flags: allied 1 becomes 2, enemy 2
  // becomes 4.
  set_instance_side(drone, static_cast<uint32_t>(task->side) * 2);
  set_drone_camera_subject(drone);
  forces.debug_drone = drone;
  initialise_drone_notify_list(drone);
  return drone;
}

void destroy_drone(Drone* drone) {
  Task* task = drone->task;
  // Both neighbours are kept now because the drone's own links are cleared below, before the
  // selection has to move to one of them.
  Drone* const following = drone->next;
  Drone* const preceding = drone->previous;
  task->drone_count--;
  if (preceding)
    preceding->next = following;
  else
    task->first_drone = following;
  if (following) following->previous = preceding;
  drone->previous = drone->next = nullptr;
  destroy_simple_drones(drone);
  drone->current_waypoint = nullptr;
  while (drone->first_waypoint) delete_waypoint(drone->first_waypoint);
  if (forces.current_drone == drone) {
    // The following drone is preferred, then the preceding one; with neither, no drone stays
    // selected.
    Drone* neighbour = following ? following : preceding;
    forces.current_drone = nullptr;
    if (neighbour) {
      set_current_drone(neighbour);
      // The route went with the drone: the map shows the neighbour's.
      if (!get_current_waypoint()) set_current_waypoint(neighbour->first_waypoint);
    }
  }
  // Nothing may go on pointing at a freed slot.
  if (forces.debug_drone == drone) {
    // The drone is already unlinked from its task, so this cannot pick it again. The result is
    // null when there is no task or the first one is empty.
    Task* first = forces.first_planned_task;
    forces.debug_drone = first ? first->first_drone : nullptr;
  }
  if (camera_drone == drone) set_drone_camera_subject(nullptr);
  if (user_drone == drone) user_drone = nullptr;
  release_drone_instance(drone);
  drone_release_target(drone);
  free_drone(drone);
}

Drone* create_simple_drone(Drone* leader, int32_t object) {
  Drone* member = allocate_drone();
  member->task = leader->task;
  Drone* head = leader->members;
  // Members count up from the leader's number times 100 plus 101: leader 0 has 101, 102 and so on,
  // leader 2 has 301, 302. The head is the newest member, so one past its number is the next.
  member->number = head ? head->number + 1 : leader->number * 100 + 101;
  member->next = head;
  if (head) head->previous = member;
  leader->members = member;
  setup_drone(member);
  set_instance_side(member, leader->instance.flags);
  member->viewpoint.x = leader->viewpoint.x;
  member->viewpoint.y = leader->viewpoint.y;
  member->viewpoint.z = leader->viewpoint.z;
  // Replaces the placeholder from setup_drone, and comes after the task is set because the livery
  // depends on the task's side.
  set_drone_object_number(member, object);
  return member;
}

void destroy_simple_drones(Drone* leader) {
  while (Drone* member = leader->members) {
    // The head is unlinked before it is destroyed, so the leader's list holds no freed slot at any
    // point.
    leader->members = member->next;
    if (leader->members) leader->members->previous = nullptr;
    destroy_simple_drone(member);
  }
}

// Changes the drone's type by destroying its instance and building a new one, then deriving class,
// livery and any soldier or gun data from the new object. Position, route, task and members stay
// as they are.
void set_drone_object_number(Drone* drone, int32_t object) {
  if (object < 0 || object > MAX_DRONE_OBJECT_NUMBER || !is_3d_object_number_valid(object)) {
    VREL_FATAL("Unknown 3D object number %d.", object);
    return;
  }
  // The variant list has to be ready before build_drone_instance reads it. Types without a case
  // below are built with a list of zeros.
  clear_sub_object_list();
  int32_t* list = forces.default_sub_object_list;
  bool gear = false;
  switch (object) {
    case 99: list[0] = 862; break;
    case 222: case 990: list[0] = 859; gear = true; break;
    case 234: list[0] = 857; gear = true; break;
    case 237: list[0] = 858; gear = true; break;
    case 607: list[0] = 614; list[2] = 620; break;
    case 852: case 966: list[0] = 981; break;
    case 916: case 919: list[0] = 707; list[1] = 979; break;
    case 917: case 920: list[0] = 869; list[1] = 870; break;
    case 918: case 921: list[0] = 787; break;
    case 932: list[0] = 964; list[1] = 958; gear = true; break;
    case 987: list[0] = 929; list[1] = 979; break;
    case 988: list[0] = 974; break;
    case 989: list[0] = 971; break;
    default: break;
  }
  // Marks the gear as down to match the parts just chosen, so that operate_drone_landing_gear sees
  // a change when the drone first climbs or speeds up.
  if (gear) drone->flags |= DRONE_GEAR_DOWN;
  // The old type's human data goes before the new type may set up its own further down.
  free_human_data(drone);
  destruct_3d_object(&drone->instance);
  build_drone_instance(drone, object);
  set_drone_colours(drone);
  drone->drone_class = get_drone_header_class(object);
  if (drone->drone_class == DRONE_CLASS_SHIP) register_ship(drone);
  if (is_soldier_object(object)) initialise_human(drone);
  if (object == OBJECT_DSHK || object == OBJECT_M2) initialise_dshk(drone);
  if (object == OBJECT_CASUALTY) initialise_stretcher(drone);
}

void set_drone_formation_type(Drone* drone, int32_t formation) {
  if (!is_formation_number_valid(formation)) {
    VREL_FATAL("Unknown formation %d", formation);
    return;
  }
  drone->formation = formation;
  // The old members go even when the new formation has no layout; the drone is then left alone
  // with its present type.
  destroy_simple_drones(drone);
  const Formation* layout = get_formation(formation);
  if (!layout) return;
  // Members are pushed at the head: the list runs from the last entry down.
  set_drone_object_number(drone, layout->members[0].object_number);
  // Entry 0 is the leader itself, so members start at 1. Four entries under leader 0 give members
  // 101, 102 and 103, listed as 103, 102, 101.
  for (int32_t i = 1; i < layout->member_count; ++i) {
    Drone* member = create_simple_drone(drone, layout->members[i].object_number);
    set_human_leader(member, drone);
  }
}

// Raises the gear when the drone is too high or too fast, and lowers it only when it is both low
// and slow enough. Heights are 256 units to the foot and speeds 432 to the knot.
void operate_drone_landing_gear(Drone* drone) {
  constexpr int32_t GEAR_HEIGHT = 23040;           // 90 ft
  constexpr int32_t FIXED_WING_GEAR_SPEED = 77760;  // 180 knots
  constexpr int32_t GEAR_SPEED = 25920;             // 60 knots
  // At 50 ft and 80 knots (34560) a fixed-wing drone keeps its gear down, while any other class is
  // over 25920 and raises it.
  const int32_t limit = drone->drone_class == DRONE_CLASS_FIXED_WING ? FIXED_WING_GEAR_SPEED : GEAR_SPEED;
  const int32_t object = drone->instance.object_number;
  // Only these types change their shape with the gear; for others just the flag changes.
  const bool rebuilt = object == 234 || object == 237 || object == 932 || object == 990;
  int32_t* list = forces.default_sub_object_list;
  if (drone->viewpoint.z > GEAR_HEIGHT || drone->speed > limit) {
    // Testing the flag limits the costly rebuild to the call in which the gear changes state.
    if (drone->flags & DRONE_GEAR_DOWN) {
      drone->flags &= ~DRONE_GEAR_DOWN;
      if (rebuilt) {
        // Type 237 has no entry for raised gear, so it is rebuilt with the cleared list.
        clear_sub_object_list();
        if (object == 234) list[0] = 856;
        if (object == 932) list[0] = 947, list[1] = 944;
        if (object == 990) list[0] = 1009;
        rebuild_drone_instance(drone);
      }
    }
  } else if (!(drone->flags & DRONE_GEAR_DOWN)) {
    drone->flags |= DRONE_GEAR_DOWN;
    if (rebuilt) {
      clear_sub_object_list();
      if (object == 234) list[0] = 857;
      if (object == 237) list[0] = 858;
      if (object == 932) list[0] = 964, list[1] = 958;
      if (object == 990) list[0] = 859;
      rebuild_drone_instance(drone);
    }
  }
  // Runs even when the gear has not moved, so the livery is worked out again from the task's
  // current side.
  set_drone_colours(drone);
}

void set_drone_position(Drone* drone, int32_t x, int32_t y, int32_t z) {
  drone->viewpoint.x = x;
  drone->viewpoint.y = y;
  drone->viewpoint.z = z;
}

void set_drone_attitude(Drone* drone, BinaryAngle heading, BinaryAngle pitch, BinaryAngle roll) {
  // Only the angles are stored; the viewpoint's matrix is not recalculated here.
  drone->heading = heading;
  drone->pitch = pitch;
  drone->roll = roll;
}

void set_drone_speed(Drone* drone, int32_t speed) { drone->speed = speed; }
void set_drone_start_waypoint(Drone* drone, int32_t n) { drone->start_waypoint = n; }
void set_drone_cargo_type(Drone* drone, int32_t cargo) { drone->cargo_type = cargo; }
void set_drone_notify(Drone* drone, int32_t event) { drone->listened_event = event; }

void set_drone_onboard(Drone* drone, int32_t cargo) {
  drone->onboard_type = cargo;
  // The soldier test reads drone_class, which set_drone_object_number fills in, hence the need to
  // set the type first.
  if (cargo != CARGO_NONE && !is_drone_human(drone)) drone->flags |= DRONE_ON_BOARD;
}

void set_drone_kill_failure(Drone* drone, int32_t on) { set_group_flag(drone, DRONE_KILL_FAILURE, on); }
void set_drone_kill_success(Drone* drone, int32_t on) { set_group_flag(drone, DRONE_KILL_SUCCESS, on); }
void set_drone_kill_outstanding(Drone* drone, int32_t on) {
  set_group_flag(drone, DRONE_KILL_OUTSTANDING, on);
}
void set_drone_laser_designated(Drone* drone, int32_t on) {
  set_group_flag(drone, DRONE_LASER_DESIGNATED, on);
}

// Unlike the kill and laser setters above, this one and the next change only the given drone, not
// its members.
void set_drone_explode_on_load(Drone* drone, int32_t on) {
  drone->flags = on ? drone->flags | DRONE_EXPLODE_ON_LOAD : drone->flags & ~DRONE_EXPLODE_ON_LOAD;
}
void set_drone_not_allowed_to_fire(Drone* drone, int32_t on) {
  drone->flags = on ? drone->flags | DRONE_NOT_ALLOWED_TO_FIRE : drone->flags & ~DRONE_NOT_ALLOWED_TO_FIRE;
}

Drone* get_next_drone(const Drone* drone) { return drone ? drone->next : nullptr; }
// "Last" means the previous drone in the list, not the final one.
Drone* get_last_drone(const Drone* drone) { return drone ? drone->previous : nullptr; }

// Moves a lead drone to the head of its task: A, B, C becomes C, A, B for C. Numbers do not
// change.
void set_drone_first_in_task(Drone* drone) {
  Task* task = drone->task;
  // Leaving early for the first drone also ensures that the previous pointer used next is not
  // null.
  if (!task || task->first_drone == drone) return;
  drone->previous->next = drone->next;
  if (drone->next) drone->next->previous = drone->previous;
  drone->previous = nullptr;
  drone->next = task->first_drone;
  task->first_drone->previous = drone;
  task->first_drone = drone;
}

void set_current_drone(Drone* drone) {
  forces.current_drone = drone;
  // Clearing the selection leaves the current task and waypoint alone.
  if (!drone) return;
  forces.current_task = drone->task;
  Waypoint* selected = get_current_waypoint();
  // The map's route follows the drone only if a waypoint of another drone was selected; with none
  // selected, none becomes selected here.
  if (selected && selected->drone != drone) set_current_waypoint(drone->first_waypoint);
}

Drone* get_current_drone() { return forces.current_drone; }

int32_t get_drone_speed(const Drone* drone) {
  // The player's speed comes from the flight model, in knots, and is scaled to world units: 100
  // becomes 43200.
  if (drone == user_drone) return model_airspeed * 432;
  return drone->speed;
}

int32_t get_drone_start_time(const Drone* drone) { return drone->start_time; }

int32_t is_drone_human(const Drone* drone) { return drone && drone->drone_class == DRONE_CLASS_SOLDIER; }

int32_t get_drone_group_size(const Drone* drone) {
  int32_t size = 1;
  for (const Drone* m = drone->members; m; m = m->next) ++size;
  return size;
}

// ---------------------------------------------------------------- tasks

Task* create_task() {
  // The exit handler is registered with the first task only, however many are created later.
  static bool registered = false;
  if (!registered) {
    registered = true;
    register_exit(destroy_all_tasks);
  }
  Task* task = static_cast<Task*>(VREL_MALLOC(sizeof(Task)));
  *task = Task{};
  task->number = next_task_number();
  Task* last = get_final_task(forces.first_planned_task);
  task->previous = last;
  if (last)
    last->next = task;
  else
    forces.first_planned_task = task;
  forces.number_of_tasks++;
  // The first task of an empty list becomes the current one; later tasks leave the selection as it
  // is.
  if (!last) forces.current_task = task;
  return task;
}

void destroy_task(Task* task) {
  if (forces.user_task == task) forces.user_task = nullptr;
  while (task->first_drone) destroy_drone(task->first_drone);
  // Must come after the drones are destroyed: destroying a selected drone selects its neighbour
  // through set_current_drone, which makes this task current again and would leave a pointer to
  // freed memory.
  if (forces.current_task == task) forces.current_task = task->next ? task->next : task->previous;
  if (task->previous)
    task->previous->next = task->next;
  else
    forces.first_planned_task = task->next;
  if (task->next) task->next->previous = task->previous;
  VREL_FREE(task);
  forces.number_of_tasks--;
}

void destroy_all_tasks() {
  while (forces.first_planned_task) destroy_task(forces.first_planned_task);
}

void set_task_type(Task* task, int32_t type) {
  task->type = type;
  // The attention level is set up again for the lead drones already in the task, as it was first
  // set up when they were created.
  for (Drone* d = task->first_drone; d; d = d->next) initialise_drone_attention_level(d);
}

// create_drone copies the side into the instance's flags, and members copy their leader's, so the
// side should be set before the task's drones are created.
void set_task_side(Task* task, int32_t side) { task->side = side; }
int32_t get_task_type(const Task* task) { return task->type; }
int32_t get_task_side(const Task* task) { return task->side; }
void set_task_battle_cell(Task* task, int32_t cell) { task->battle_cell = cell; }
int32_t get_task_battle_cell(const Task* task) { return task->battle_cell; }
Drone* get_task_drone(const Task* task) { return task ? task->first_drone : nullptr; }
Task* get_first_task() { return forces.first_planned_task; }
Task* get_next_task(const Task* task) { return task ? task->next : nullptr; }
Task* get_last_task(const Task* task) { return task ? task->previous : nullptr; }

Task* get_final_task(Task* task) {
  while (task && task->next) task = task->next;
  return task;
}

Task* get_first_non_user_task() {
  Task* task = forces.first_planned_task;
  // Skipping a single task is enough because there is at most one user task.
  return task && task == forces.user_task ? task->next : task;
}

Task* get_next_non_user_task(const Task* task) {
  Task* next = get_next_task(task);
  return next && next == forces.user_task ? next->next : next;
}

void set_user_task(Task* task) { forces.user_task = task; }
Task* get_user_task() { return forces.user_task; }
void set_current_task(Task* task) { forces.current_task = task; }
Task* get_current_task() { return forces.current_task; }

Task* find_task_by_number(int32_t number) {
  for (Task* t = forces.first_planned_task; t; t = t->next) {
    if (t->number == number) return t;
  }
  return nullptr;
}

// Searches lead drones and their members together and returns the first match, so 201 finds the
// first member of lead drone 1. A null task gives null.
Drone* find_drone_by_number(const Task* task, int32_t number) {
  for (Drone* d = task ? task->first_drone : nullptr; d; d = d->next) {
    if (d->number == number) return d;
    for (Drone* m = d->members; m; m = m->next) {
      if (m->number == number) return m;
    }
  }
  return nullptr;
}

// The drones' movement comes with their dispatcher.
void initialise_drones() { trace_startup_step("initialise_drones"); }
void update_drones() { trace_startup_step("update_drones"); }

}  // namespace vrel
