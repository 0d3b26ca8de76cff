// Waypoints: every drone's route, the planning map's selected waypoint, the
// route and target letters, legs and arrival times, picking under the map
// pointer.
#pragma once
#include <cstdint>

namespace vrel {

struct Drone;

enum WaypointType : int32_t {
  WAYPOINT_NOT_USED = 0,
  WAYPOINT_DEPARTURE = 1,
  WAYPOINT_TURNING = 2,
  WAYPOINT_CAP_START = 3,
  WAYPOINT_TARGET = 4,
  WAYPOINT_UNKNOWN = 5,
  WAYPOINT_RECON = 6,
  WAYPOINT_LANDING = 7,
  WAYPOINT_APPROACH = 8,
  WAYPOINT_INITIAL_POINT = 9,
  WAYPOINT_HUMAN_TURN = 10,
  WAYPOINT_HUMAN_DEFEND = 11,
  WAYPOINT_HUMAN_ATTACK = 12,
  WAYPOINT_HUMAN_AMBUSH = 13,
  WAYPOINT_HUMAN_BOARDING = 14,
  WAYPOINT_SOLDIERS_DEPLOY = 15,
  WAYPOINT_CAP_END = 16,
  WAYPOINT_MINE_LAY = 17,
  WAYPOINT_TYPE_COUNT = 18,
};
// The map's names by WaypointType; 5 has none ("Unknown Waypoint" is shown).
extern const char* const waypoint_type_names[WAYPOINT_TYPE_COUNT];

enum TargetCategory : int32_t {
  TARGET_CATEGORY_UNDEFINED = 0,
  TARGET_CATEGORY_COUNT = 17,
};
extern const char* const sg_target_names[TARGET_CATEGORY_COUNT];

inline constexpr int32_t ATTACK_PRIORITIES = 8;

struct Waypoint {
  Waypoint* previous;
  Waypoint* next;
  Drone* drone;
  int32_t type;  // WaypointType
  int32_t x, y, z;
  int32_t arrival_time;  // ticks from the route's start; -1 unreachable
  int32_t leg_length;    // world units from the previous waypoint
  int32_t leg_time;      // ticks; -1 unreachable
  int32_t speed;         // world units per second on the leg ending here
  int32_t attack_radius;
  int32_t attack_priorities[ATTACK_PRIORITIES];  // TargetCategory
  uint8_t letter;  // 0 none
  int32_t delay;   // ticks
  int32_t mine_lay_done;
};

inline constexpr int32_t MAX_WAYPOINTS = 3072;
// A mission's route line beyond this many is refused.
inline constexpr int32_t MAX_APPENDED_WAYPOINTS = 39;
// Pixels, in x and in y, within which the map pointer picks a waypoint.
inline constexpr int32_t WAYPOINT_PICK_TOLERANCE = 12;

// Kept until the mission's drones are destroyed.
struct WaypointPool {
  Waypoint waypoint_data[MAX_WAYPOINTS];
  int32_t waypoint_used[MAX_WAYPOINTS];
  int32_t lowest_free_waypoint;  // every slot below it is in use
  Waypoint* current_waypoint;  // selected on the map, the briefing, the reader
};
extern WaypointPool waypoint_pool;

// Null (the route unchanged) when the route already holds 39 waypoints.
Waypoint* append_waypoint(Drone* drone);
Waypoint* insert_after_waypoint(Waypoint* waypoint);
void delete_waypoint(Waypoint* waypoint);

void set_current_waypoint(Waypoint* waypoint);
Waypoint* get_current_waypoint();
void set_current_waypoint_number(int32_t n);
// Null for letter 0 or when nothing is selected.
Waypoint* get_waypoint_with_letter(int32_t letter);
// The waypoint under a world point of the 2D map, through the transform
// the last drawing left.
Waypoint* get_waypoint_at(int32_t x, int32_t y);

int32_t get_waypoint_type(const Waypoint* waypoint);
int32_t get_waypoint_x(const Waypoint* waypoint);
int32_t get_waypoint_y(const Waypoint* waypoint);
int32_t get_waypoint_z(const Waypoint* waypoint);
int32_t get_waypoint_speed(const Waypoint* waypoint);
int32_t get_waypoint_delay_time(const Waypoint* waypoint);
int32_t get_waypoint_attack_radius(const Waypoint* waypoint);
int32_t* get_waypoint_attack_priority_list(Waypoint* waypoint);
Waypoint* get_next_waypoint(const Waypoint* waypoint);
Waypoint* get_previous_waypoint(const Waypoint* waypoint);
// The ends of the route through any of its waypoints (null for null).
Waypoint* get_first_waypoint(Waypoint* waypoint);
Waypoint* get_last_waypoint(Waypoint* waypoint);

void set_waypoint_type(Waypoint* waypoint, int32_t type);
void set_waypoint_x(Waypoint* waypoint, int32_t x);
void set_waypoint_y(Waypoint* waypoint, int32_t y);
// z is raised to the terrain under the waypoint.
void set_waypoint_z(Waypoint* waypoint, int32_t z);
void set_waypoint_position(Waypoint* waypoint, int32_t x, int32_t y, int32_t z);
void set_waypoint_speed(Waypoint* waypoint, int32_t speed);
void set_waypoint_attack_priority(Waypoint* waypoint, int32_t index, int32_t category);
void set_waypoint_attack_radius(Waypoint* waypoint, int32_t radius);

// Legs and arrival times of every route; of the selected one only (0 when
// nothing is selected).
void update_waypoints();
int32_t update_current_waypoint();
void update_waypoint_letters();
// The letters route and target waypoints take, in order; a route running
// past either list shows no letter.
inline constexpr char ROUTE_LETTERS[] = "ABCDEFGHIJKLMNOPQRSabcdefghijklmnopqrstuvw0123456789";
inline constexpr char TARGET_LETTERS[] = "XYZxyzTUVW";

void display_drone_debug(Drone* drone);

}  // namespace vrel
