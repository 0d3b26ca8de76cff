/*
 * Keeps each drone's route as a doubly linked list of waypoints taken from one fixed pool, and
 * works out letters, leg lengths and arrival times along it. Appending, inserting and deleting
 * relink the list, keep the drone's count and reletter the selected route. The selected waypoint,
 * held in the pool, decides which route is lettered and searched by letter. The setters refresh
 * neither letters nor times, and appending and deleting do not refresh times, so
 * update_waypoints() or update_current_waypoint() has to follow such changes.
 */
#include "source/drone/waypoints.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "library/2dvisual/visual_2d.h"
#include "library/3dvisual/terrain.h"
#include "library/debug/debug_log.h"
#include "library/maths/vectors.h"
#include "source/drone/drone_tasks.h"
#include "source/drone/slot_pool.h"

namespace vrel {

WaypointPool waypoint_pool = {};

// Indexed by waypoint type, so the order must match the type constants; entry 5 is null and a
// reader has to allow for that.
const char* const waypoint_type_names[WAYPOINT_TYPE_COUNT] = {
    "Not Used",     "Departure",         "Turning",       "Cap Start",    "Target",
    nullptr,        "Recon",             "Landing",       "Approach",     "Initial Point",
    "Human turn / easy", "Human defend", "Human attack",  "Human ambush", "Human boarding",
    "Deploy",       "Cap End",           "Mine Lay",
};

const char* const sg_target_names[TARGET_CATEGORY_COUNT] = {
    "Undefined",
    "Aircraft_helicopter",
    "AAA_SAM_APC",
    "People",
    "Bombers",
    "Tanks",
    "Artillery",
    "Radar",
    "HAS",
    "HQ_Bunkers",
    "Fuel_AmmoDumps",
    "Trucks_Trains_TransportAircraft",
    "Bridges",
    "GovernmentBuildings",
    "Barracks",
    "IndustrialBuildings",
    "Housing",
};

namespace {

WaypointPool& pool = waypoint_pool;

Waypoint* allocate_waypoint() {
  const int32_t i = take_lowest_free_slot(pool.waypoint_used, MAX_WAYPOINTS, pool.lowest_free_waypoint);
  if (i < 0) {
    VREL_FATAL("Allocate Waypoints - too many waypoints used");
    return nullptr;
  }
  // The slot may have been used before: clearing it drops the old links, delay and attack
  // priorities, which setup_waypoint() does not set.
  Waypoint* w = &pool.waypoint_data[i];
  *w = Waypoint{};
  return w;
}

// The slot number is the distance from the start of the array, so the pointer must come from this
// pool.
void free_waypoint(Waypoint* w) {
  give_back_slot(pool.waypoint_used, MAX_WAYPOINTS, pool.lowest_free_waypoint, w - pool.waypoint_data);
}

// A new waypoint's values: unreached, unlettered, at the origin.
void setup_waypoint(Waypoint* w, Drone* drone, int32_t type, int32_t speed) {
  w->drone = drone;
  w->type = type;
  w->x = w->y = w->z = 0;
  w->arrival_time = -1;
  w->leg_time = -1;
  w->leg_length = 0;
  w->letter = 0;
  w->speed = speed;
  // Append and insert both pass here, so this is the one place the count goes up;
  // delete_waypoint() takes it down.
  if (drone) drone->waypoint_count++;
}

// The drone and its members stop pointing at a waypoint that goes away.
void forget_waypoint(Drone* drone, const Waypoint* gone, Waypoint* replacement) {
  // Goes from the leader to its member list and then along it; the leader's own next is another
  // drone of the task.
  for (Drone* d = drone; d; d = d == drone ? drone->members : d->next) {
    if (d->current_waypoint == gone) d->current_waypoint = replacement;
    if (d->saved_waypoint == gone) d->saved_waypoint = replacement;
    if (d != drone && d->first_waypoint == gone) d->first_waypoint = drone->first_waypoint;
  }
}

bool takes_target_letter(int32_t type) {
  return type == WAYPOINT_TARGET || type == WAYPOINT_RECON || type == WAYPOINT_HUMAN_DEFEND ||
         type == WAYPOINT_HUMAN_ATTACK || type == WAYPOINT_MINE_LAY;
}

// Types that lettering passes over: they hold whatever letter they had, 0 when new, and use up
// none of either alphabet.
bool keeps_its_letter(int32_t type) {
  return type == WAYPOINT_UNKNOWN || type == WAYPOINT_INITIAL_POINT || type == WAYPOINT_CAP_END ||
         type > WAYPOINT_MINE_LAY;
}

// A slow leg across the map takes more ticks than a time holds: it is held
// at the longest time, and so is every arrival after it.
int32_t held_time(int64_t ticks) { return static_cast<int32_t>(std::min<int64_t>(ticks, INT32_MAX)); }

// Must run front to back, as each arrival builds on the one before.
void update_route(Drone* drone) {
  const Waypoint* previous = nullptr;
  for (Waypoint* w = drone->first_waypoint; w; previous = w, w = w->next) {
    if (!previous) {
      // The first waypoint starts the clock, so its times are 0 whatever its speed.
      w->leg_length = 0;
      w->arrival_time = 0;
      w->leg_time = 0;
      continue;
    }
    w->leg_length = get_3d_range(w->x - previous->x, w->y - previous->y, w->z - previous->z);
    // The division drops fractions before the 200 ticks per second are applied: 100000 / 30000
    // gives 3 s, so 600. The product is formed in 64 bits because 200000000 s would overflow 32.
    w->leg_time = w->speed > 0 ? held_time(int64_t{w->leg_length / w->speed} * 200) : -1;
    // Nothing after a leg that cannot be flown is reached either.
    w->arrival_time = w->speed > 0 && previous->arrival_time >= 0
                          ? held_time(int64_t{w->leg_time} + previous->arrival_time)
                          : -1;
  }
}

// The ground is looked up at the waypoint's present x and y, so these must be stored first; a
// later set_waypoint_x() does not raise z again.
void store_z(Waypoint* w, int32_t z) {
  const int32_t ground = get_terrain_elevation(w->x, w->y);
  w->z = z < ground ? ground : z;
}

// Within the pick tolerance of the pointer's pixel, in x and in y.
bool under_pointer(const Waypoint* w, int32_t px, int32_t py) {
  int32_t sx = 0, sy = 0;
  get_2d_screen_coords(w->x, w->y, &sx, &sy);
  return std::abs(sx - px) < WAYPOINT_PICK_TOLERANCE && std::abs(sy - py) < WAYPOINT_PICK_TOLERANCE;
}

Waypoint* pick_on_route(Drone* drone, int32_t px, int32_t py) {
  for (Waypoint* w = drone->first_waypoint; w; w = w->next) {
    if (under_pointer(w, px, py)) return w;
  }
  return nullptr;
}

}  // namespace

Waypoint* append_waypoint(Drone* drone) {
  Waypoint* last = get_last_waypoint(drone->first_waypoint);
  // Tested before a slot is taken, so a refusal changes nothing.
  if (drone->waypoint_count >= MAX_APPENDED_WAYPOINTS) return nullptr;
  Waypoint* w = allocate_waypoint();
  w->previous = last;
  if (last) {
    last->next = w;
    setup_waypoint(w, drone, WAYPOINT_TURNING, last->speed);
  } else {
    setup_waypoint(w, drone, WAYPOINT_DEPARTURE, 0);
    drone->first_waypoint = drone->current_waypoint = w;
  }
  if (!pool.current_waypoint) {
    pool.current_waypoint = w;
    set_current_drone(drone);
  }
  // Letters the selected route alone; a waypoint added to another one stays unlettered until that
  // route is selected.
  update_waypoint_letters();
  return w;
}

// The given waypoint must not be null. The new one sits at the origin, so the times worked out
// here are provisional: after placing it, update the route again.
Waypoint* insert_after_waypoint(Waypoint* waypoint) {
  Waypoint* w = allocate_waypoint();
  w->previous = waypoint;
  w->next = waypoint->next;
  // The old follower has to be relinked before waypoint->next is overwritten, or w would become
  // its own predecessor.
  if (waypoint->next) waypoint->next->previous = w;
  waypoint->next = w;
  setup_waypoint(w, waypoint->drone, WAYPOINT_TURNING, waypoint->speed);
  update_waypoint_letters();
  update_waypoints();
  return w;
}

void delete_waypoint(Waypoint* waypoint) {
  Drone* drone = waypoint->drone;
  Waypoint* const next = waypoint->next;
  Waypoint* const previous = waypoint->previous;
  if (previous)
    previous->next = next;
  else if (drone)
    drone->first_waypoint = next;
  if (next) next->previous = previous;
  // Runs after the relinking, because forget_waypoint() copies the leader's new first_waypoint to
  // the members.
  if (drone) {
    drone->waypoint_count--;
    forget_waypoint(drone, waypoint, next ? next : previous);
  }
  // The selection moves to the neighbour even if some other waypoint was selected.
  pool.current_waypoint = next ? next : previous;
  if (pool.current_waypoint) set_current_drone(pool.current_waypoint->drone);
  update_waypoint_letters();
  free_waypoint(waypoint);
}

void set_current_waypoint(Waypoint* waypoint) {
  pool.current_waypoint = waypoint;
  if (waypoint) set_current_drone(waypoint->drone);
  update_waypoint_letters();
}

Waypoint* get_current_waypoint() { return pool.current_waypoint; }

// Counts from 0; a negative number or one past the end leaves the selection alone.
void set_current_waypoint_number(int32_t n) {
  Drone* drone = pool.current_waypoint ? pool.current_waypoint->drone : get_current_drone();
  if (!drone || n < 0) return;
  Waypoint* w = drone->first_waypoint;
  for (int32_t i = 0; w && i < n; ++i) w = w->next;
  if (!w) return;
  set_current_waypoint(w);
}

Waypoint* get_waypoint_with_letter(int32_t letter) {
  // 0 marks an unlettered waypoint, so a search for it would match the first of those.
  if (letter == 0 || !pool.current_waypoint) return nullptr;
  for (Waypoint* w = get_first_waypoint(pool.current_waypoint); w; w = w->next) {
    if (w->letter == letter) return w;
  }
  return nullptr;
}

Waypoint* get_waypoint_at(int32_t x, int32_t y) {
  int32_t px = 0, py = 0;
  // Comparing in pixels keeps the tolerance the same on screen at any map scale.
  get_2d_screen_coords(x, y, &px, &py);
  Drone* current = get_current_drone();
  if (current) {
    if (Waypoint* hit = pick_on_route(current, px, py)) return hit;
  }
  Task* task = get_current_task();
  if (!task) return nullptr;
  for (Drone* d = task->first_drone; d; d = d->next) {
    if (d == current) continue;
    if (Waypoint* hit = pick_on_route(d, px, py)) {
      set_current_drone(d);
      return hit;
    }
  }
  return nullptr;
}

int32_t get_waypoint_type(const Waypoint* w) { return w->type; }
int32_t get_waypoint_x(const Waypoint* w) { return w->x; }
int32_t get_waypoint_y(const Waypoint* w) { return w->y; }
int32_t get_waypoint_z(const Waypoint* w) { return w->z; }
int32_t get_waypoint_speed(const Waypoint* w) { return w->speed; }
int32_t get_waypoint_delay_time(const Waypoint* w) { return w->delay; }
int32_t get_waypoint_attack_radius(const Waypoint* w) { return w->attack_radius; }
// Points into the waypoint itself, so writes through it bypass the index check in
// set_waypoint_attack_priority().
int32_t* get_waypoint_attack_priority_list(Waypoint* w) { return w->attack_priorities; }
Waypoint* get_next_waypoint(const Waypoint* w) { return w ? w->next : nullptr; }
Waypoint* get_previous_waypoint(const Waypoint* w) { return w ? w->previous : nullptr; }

Waypoint* get_first_waypoint(Waypoint* w) {
  while (w && w->previous) w = w->previous;
  return w;
}

// Null in, null out: append_waypoint() counts on this for an empty route.
Waypoint* get_last_waypoint(Waypoint* w) {
  while (w && w->next) w = w->next;
  return w;
}

void set_waypoint_type(Waypoint* w, int32_t type) { w->type = type; }
void set_waypoint_x(Waypoint* w, int32_t x) { w->x = x; }
void set_waypoint_y(Waypoint* w, int32_t y) { w->y = y; }
void set_waypoint_speed(Waypoint* w, int32_t speed) { w->speed = speed; }
void set_waypoint_z(Waypoint* w, int32_t z) { store_z(w, z); }

void set_waypoint_position(Waypoint* w, int32_t x, int32_t y, int32_t z) {
  w->x = x;
  w->y = y;
  store_z(w, z);
}

// An index out of range is ignored; the category is stored unchecked.
void set_waypoint_attack_priority(Waypoint* w, int32_t index, int32_t category) {
  if (index < 0 || index >= ATTACK_PRIORITIES) return;
  w->attack_priorities[index] = category;
}

void set_waypoint_attack_radius(Waypoint* w, int32_t radius) { w->attack_radius = radius; }

void update_waypoints() {
  for (Task* t = get_first_task(); t; t = t->next) {
    for (Drone* d = t->first_drone; d; d = d->next) update_route(d);
  }
}

int32_t update_current_waypoint() {
  if (!pool.current_waypoint || !pool.current_waypoint->drone) return 0;
  update_route(pool.current_waypoint->drone);
  return 1;
}

void update_waypoint_letters() {
  if (!pool.current_waypoint) return;
  // Two separate counters, so types 1, 2, 4, 2 come out as A, B, X, C.
  std::size_t route = 0, target = 0;
  for (Waypoint* w = get_first_waypoint(pool.current_waypoint); w; w = w->next) {
    if (keeps_its_letter(w->type)) continue;
    if (takes_target_letter(w->type)) {
      // The - 1 leaves out the string's terminator; once the alphabet is used up the letter is 0.
      w->letter = target < sizeof TARGET_LETTERS - 1 ? static_cast<uint8_t>(TARGET_LETTERS[target++]) : 0;
    } else {
      w->letter = route < sizeof ROUTE_LETTERS - 1 ? static_cast<uint8_t>(ROUTE_LETTERS[route++]) : 0;
    }
  }
}

void display_drone_debug(Drone* drone) {
  if ((drone->instance.flags & INSTANCE_SIDE_MASK) == INSTANCE_SIDE_MASK) {
    VREL_FATAL("      Side Invalid");
    return;
  }
  if (drone->target) display_target_debug(drone->target);
  // Formatted as the debug monitor would show it, and not kept.
  char line[64];
  for (const Waypoint* w = drone->first_waypoint; w; w = w->next) {
    std::snprintf(line, sizeof line, "Waypoint %p", static_cast<const void*>(w));
    std::snprintf(line, sizeof line, "         Pred %p", static_cast<const void*>(w->previous));
    std::snprintf(line, sizeof line, "         Succ %p", static_cast<const void*>(w->next));
    std::snprintf(line, sizeof line, "         letter %c", w->letter);
    std::snprintf(line, sizeof line, "         XYZ %08x %08x %08x", static_cast<unsigned>(w->x),
                  static_cast<unsigned>(w->y), static_cast<unsigned>(w->z));
    std::snprintf(line, sizeof line, "         Leg Distance %dkm", w->leg_length / 839895);
    const int32_t t = w->arrival_time;
    // At 200 ticks a second, 720000 is an hour and 12000 a minute, and t / 2 gives hundredths. So
    // 12345 prints as 00:01:01.72.
    std::snprintf(line, sizeof line, "         Time %02d:%02d:%02d.%02d", t / 720000, t / 12000 % 60,
                  t / 200 % 60, t / 2 % 100);
  }
}

}  // namespace vrel
