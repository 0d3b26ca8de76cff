// Soldiers, their heavy machine guns and the casualty on a stretcher: the
// key-framed animations their bodies are posed from, each one's team state,
// and the two state machines (the order carried out, and what the body does)
// that move them every simulation step.
#pragma once
#include <cstddef>
#include <cstdint>

#include "library/maths/fixed.h"

namespace vrel {

struct Drone;
struct Object3dInstance;

// ---- Animations --------------------------------------------------------------------

inline constexpr int32_t MANIPULATOR_JOINTS = 12;
inline constexpr int32_t MANIPULATOR_SEQUENCES = 74;
// More key frames than any animation needs; a file claiming more is refused
// before anything is allocated.
inline constexpr int32_t MAX_MANIPULATOR_FRAMES = 1024;
// A movement file is a few kilobytes of numbers.
inline constexpr uint64_t MOVEMENT_FILE_LIMIT = 1u << 20;
// The play mode of a sequence that plays once and holds its last frame;
// every other mode loops.
inline constexpr int32_t PLAY_ONCE = 'I';

// Raw angles: 65536 to the turn.
struct ManipulatorFrame {
  int32_t first_offset;   // world units; not used by playback
  int32_t height_offset;  // of the body's root above the drone's position
  int32_t skew;
  int32_t angle[MANIPULATOR_JOINTS];
  int32_t second_angle[MANIPULATOR_JOINTS];
};

struct ManipulatorSequence {
  int32_t stride;  // world units over one cycle
  int32_t frame_count;
  int32_t play_mode;
  int32_t total_time;  // ms
  ManipulatorFrame* frames;
};

// The one interpolated pose, written by Man_Move and read at once by
// artic_human.
struct ManipulatorPose {
  int32_t height_offset;
  BinaryAngle skew;
  BinaryAngle angle[MANIPULATOR_JOINTS];
  BinaryAngle second_angle[MANIPULATOR_JOINTS];
};

extern ManipulatorSequence manipulator[MANIPULATOR_SEQUENCES];
extern const char* const manipulator_filenames[MANIPULATOR_SEQUENCES];
extern ManipulatorPose current;

// Named sequences the code picks directly.
enum ManipulatorIndex : int32_t {
  SEQUENCE_DEFAULT = 0,
  SEQUENCE_DIE_FIRST = 23,
  SEQUENCE_GET_IN = 48,
  SEQUENCE_GET_OUT = 49,
  SEQUENCE_DSHK = 50,
  SEQUENCE_HMG = 51,
  SEQUENCE_CASUALTY = 52,
};

// Reads a movement file's text into the sequence (frames from mem_malloc).
// Null when it holds a sequence, else why it was refused; nothing is
// allocated for a refused file.
const char* parse_movement_file(const char* text, std::size_t size, ManipulatorSequence* sequence);
// "3DDATA\<name>.ROT" through the data path; fatal, naming the file, when it
// is missing or refused. Returns 1.
int32_t Manip_Load(ManipulatorSequence* sequence, const char* name);
// Gives back every frame block (tests and the exit list).
void release_manipulation_data();

// Advances the phase by dt ms; 1 when the sequence completed on this step.
int32_t Manip_Cycle(const ManipulatorSequence* sequence, int32_t dt, int32_t* phase);
// The pose at the phase (limited to the sequence's length) into `current`.
void Man_Move(const ManipulatorSequence* sequence, int32_t phase);

// ---- Soldiers' state ---------------------------------------------------------------

inline constexpr int32_t BODY_PARTS = 11;

struct HumanData {
  int32_t action_state;  // HumanAction
  int32_t move_state;    // HumanMove
  Drone* leader;
  Drone* related_drone;  // the helicopter boarded or left; a gunner's gun
  Matrix3* gun_matrix;
  Matrix3* body_parts[BODY_PARTS];
  Vector3 move_point;
  Object3dInstance* weapon_part;
  Object3dInstance* muzzle_flash;  // off the weapon part while it does not show
  int32_t move_point_kind;         // MovePointKind
  int32_t target_speed;
  int32_t leaders_next_move_time;
  int32_t idle_timer;
  int32_t animation_phase;  // ms; the aim elevation while aiming
  int32_t threat_timer;
  int32_t sequence;
  uint32_t flags;
};

// HumanData::flags.
inline constexpr uint32_t HUMAN_SLOT_MASK = 0xFu;
inline constexpr uint32_t HUMAN_STEP_COMPLETE = 1u << 4;
inline constexpr uint32_t HUMAN_LEADER = 1u << 7;
inline constexpr uint32_t HUMAN_WANTS_TO_BOARD = 1u << 8;
inline constexpr uint32_t HUMAN_DEPLOY = 1u << 9;
inline constexpr int32_t HUMAN_FLASH_SHIFT = 10;
inline constexpr uint32_t HUMAN_FLASH_MASK = 3u << HUMAN_FLASH_SHIFT;
inline constexpr uint32_t HUMAN_POSE_CHANGED = 1u << 12;
inline constexpr uint32_t HUMAN_STARTED = 1u << 13;
inline constexpr uint32_t HUMAN_GUNNER_DEAD = 1u << 16;
inline constexpr uint32_t HUMAN_GUNNER_DEATH_OVER = 1u << 17;
inline constexpr uint32_t HUMAN_GUNNER = 1u << 18;
inline constexpr uint32_t HUMAN_IN_POSITION = 1u << 19;
inline constexpr uint32_t HUMAN_FINISHED = 1u << 20;
inline constexpr uint32_t HUMAN_FRONT_BEARER = 1u << 22;
inline constexpr uint32_t HUMAN_REAR_BEARER = 1u << 23;
inline constexpr uint32_t HUMAN_GUN_CREW = 1u << 24;
inline constexpr uint32_t HUMAN_REQUEST = 1u << 25;
inline constexpr uint32_t HUMAN_ARMED = 1u << 26;
inline constexpr int32_t HUMAN_FIDGET_SHIFT = 27;
inline constexpr uint32_t HUMAN_FIDGET_MASK = 7u << HUMAN_FIDGET_SHIFT;

enum HumanAction : int32_t {
  ACTION_IDLE = 0,
  ACTION_IDLE_WAITING_TO_BOARD = 1,
  ACTION_MOVE = 2,
  ACTION_ENGAGE = 3,
  ACTION_HOLD_AND_FIGHT = 4,
  ACTION_DISEMBARK = 5,
  ACTION_GO_TO_BOARD = 6,
  ACTION_REGROUP = 7,
  ACTION_DEAD = 8,
  ACTION_NO_MORE = 9,
  ACTION_WAVE = 10,
};

enum HumanMove : int32_t {
  MOVE_STANDING = 0,
  MOVE_RAISING_RIFLE = 1,
  MOVE_AIMING_STANDING = 2,
  MOVE_LOWERING_RIFLE = 3,
  MOVE_KNEELING_DOWN = 4,
  MOVE_AIMING_KNEELING = 5,
  MOVE_GETTING_UP = 6,
  MOVE_MOVING = 10,
  MOVE_DYING = 11,
  MOVE_FIDGET = 13,
};

enum MovePointKind : int32_t {
  POINT_ROUTE = 0,
  POINT_ENGAGE = 2,
  POINT_DOOR = 3,
  POINT_CLIMBING_IN = 4,
  POINT_CLEAR_OF_HELICOPTER = 5,
  POINT_WAVE = 6,
};

inline constexpr int32_t OBJECT_CASUALTY = 1013;
inline constexpr int32_t OBJECT_DSHK = 852;
inline constexpr int32_t OBJECT_M2 = 966;

// The soldiers' shared counters, reset at each flight start.
struct SoldierFlight {
  int32_t death_animation;  // 0 to 7: the next death is sequence 23 plus this
};
extern SoldierFlight soldier_flight;

// The soldiers aboard the player's helicopter.
void set_number_of_passengers(int32_t count);
int32_t get_number_of_passengers();
void inc_number_of_passengers();
void dec_number_of_passengers();

// Soldier objects whose bodies are posed, guns and the casualty.
bool is_soldier_object(int32_t object);

HumanData* allocate_human_data();
// Given by set_drone_object_number by object; each drops a state the drone
// already had.
void initialise_human(Drone* drone);
void initialise_dshk(Drone* drone);
void initialise_stretcher(Drone* drone);
// The drone's state freed, its muzzle flash put back on its weapon first so
// the instance tree is whole when it is released.
void free_human_data(Drone* drone);
// A formation member learns its leader.
void set_human_leader(Drone* member, Drone* leader);

void set_human_deploy(Drone* drone);
Drone* get_next_human_in_team(Drone* drone);
// One step of a lead soldier's team, or of a gun.
void update_human(Drone* lead);
void perform_leader_waypoint_arrival(Drone* leader);
void leader_start_moving_to_next_waypoint(Drone* leader);
void kill_human_drone(Drone* drone, int32_t killer_code);
void actually_kill_him(Drone* drone);
void operate_dshk(Drone* gun);
void make_dshk_track_the_target(Drone* gun);
// The way to the drone's target's aim point as a 1.31 unit vector, and its
// elevation as an arcsine angle.
void aim_at_target(const Drone* shooter, Vector3* unit, int32_t* elevation);

// Playback of the drone's sequence: 2 when it completed, else 1
// (fast_forward_human gives Manip_Cycle's result).
int32_t cycle_human(Drone* drone);
int32_t speed_human(Drone* drone);
int32_t fast_forward_human(Drone* drone);
void artic_human(Drone* drone);
void operate_human_body(Drone* drone);

// ---- Behaviour ---------------------------------------------------------------------

void perform_action_states(Drone* soldier);
void perform_move_states(Drone* soldier);
void give_order_to_formation(Drone* leader, int32_t order);
void give_order_to_man(Drone* soldier, int32_t order);
void tell_troops_to_want_to_board(Drone* leader);
// A soldier told that a helicopter he listens to landed boards it, or
// leaves it when he rides in it.
void human_board_or_disembark_now(Drone* soldier, Drone* helicopter);
void find_target_and_fire(Drone* soldier);
void human_acquire_air_or_ground_target(Drone* drone);
void human_acquire_air_target(Drone* drone);
void human_acquire_ground_target(Drone* drone);
void release_target_if_out_of_range(Drone* drone, int32_t minimum, int32_t maximum);
bool leader_check_for_threats(Drone* leader);
int32_t make_human_fire(Drone* drone);
bool human_can_fire(Drone* drone, int32_t weapon);
int32_t non_randomiser(int32_t weapon, int32_t rounds_left, const Drone* target_owner);
void get_him_on_his_way(Drone* soldier);
void update_moving_human(Drone* soldier);
int32_t update_human_drone_to_point(Drone* soldier);
void adjust_his_speed(Drone* soldier);
void articulate_accelerating_human(Drone* soldier);
void make_him_track_the_target(Drone* soldier);

// The sequence each activity plays for the soldier's object.
int32_t h_def(Drone* soldier);
int32_t walk(Drone* soldier);
int32_t walk_jog(Drone* soldier);
int32_t jog(Drone* soldier);
int32_t jog_run(Drone* soldier);
int32_t run(Drone* soldier);
int32_t ishoot(Drone* soldier);
int32_t shoot_up(Drone* soldier);
int32_t oshoot(Drone* soldier);
int32_t ikneel(Drone* soldier);
int32_t kneel_up(Drone* soldier);
int32_t okneel(Drone* soldier);
int32_t get_in(Drone* soldier);
int32_t get_out(Drone* soldier);
int32_t wave(Drone* soldier);
int32_t next_fidget(Drone* soldier);

}  // namespace vrel
