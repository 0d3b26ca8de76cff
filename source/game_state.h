// The shared state of the game and its flights, read and written directly
// by every subsystem.
#pragma once
#include <cstdint>

#include "library/graphics/screen.h"
#include "library/maths/fixed.h"
#include "library/3dvisual/view_core.h"

namespace vrel {

enum GameMode : int32_t {
  GAME_MODE_SINGLE = 0,
  GAME_MODE_COMBAT = 1,
  GAME_MODE_COOPERATIVE = 2,
  GAME_MODE_PILOT_GUNNER = 3,
  GAME_MODE_DEATHMATCH = 4,
  GAME_MODE_CAPTURE_THE_FLAG = 5,
  GAME_MODE_ZARNOK_COOPERATIVE = 6,
};
constexpr int32_t LAST_GAME_MODE = GAME_MODE_ZARNOK_COOPERATIVE;

// Games of players against each other (modes 1, 4 and 5): no war model, no
// chatter, and damage by the games' own rule.
constexpr bool is_remote_players_mode(int32_t mode) {
  return mode == GAME_MODE_COMBAT || mode == GAME_MODE_DEATHMATCH ||
         mode == GAME_MODE_CAPTURE_THE_FLAG;
}

enum ConnectionMode : int32_t {
  CONNECTION_NONE = 0,
  CONNECTION_SERIAL = 1,
  CONNECTION_MODEM = 2,
  CONNECTION_NETWORK = 3,
};

enum RankMode : int32_t {
  RANK_LEADER = 1,
  RANK_WINGMAN = 2,
};

enum ControlMode : int32_t {
  CONTROL_PILOT = 0,
  CONTROL_GUNNER = 1,  // this machine runs no flight model
  CONTROL_BOTH = 2,
};

constexpr int32_t ZARNOK_PRODUCT_NUMBER = 1;
constexpr int32_t VREL_PRODUCT_NUMBER = 2;
extern int32_t product_number;

// Video card type 0 to 3 (command line) and the VideoMode of flights
// (preference "Visual Resolution"), handed to the graphics library when a
// flight sets its display mode.
extern int32_t game_video_card;
extern int32_t game_video_mode;

// The flight's 640 by 480 frame.
constexpr int32_t WORK_SCREEN_WIDTH = 640;
constexpr int32_t WORK_SCREEN_HEIGHT = 480;
extern Screen* work_screen;

// The helicopter's start, set per flight from the mission.
extern int32_t start_x, start_y, start_z;
extern BinaryAngle start_heading, start_pitch, start_roll;
extern int32_t start_fuel;

extern VisualInitialisation game_visual_init;
// The flight's view configuration; its scan radius is the detail level the
// frame rate moves, and it stays as a flight leaves it.
extern VisualConfig game_visual_config;

extern int32_t global_laser_timeout;
extern int32_t prompt_for_game_quit;
// Crash reasons do not end the flight (an option of the link set-up).
extern int32_t no_crashes;
// 1, 2, 4, 8 or 16.
extern int32_t accelerated_time;

extern int32_t connection_mode;  // ConnectionMode
extern int32_t game_mode;        // GameMode
extern int32_t control_mode;     // ControlMode
extern int32_t rank_mode;        // RankMode
extern int32_t remote_user_rank_mode;

constexpr int GAME_MODE_NAMES = 7;
extern const char* const game_mode_names[GAME_MODE_NAMES];

// The frame's time in seconds and as a fraction of 2^31 per second; both
// halved for each flight-model sub-step.
extern double frame_time;
extern int32_t delta_time;
extern double frame_rate;
extern double average_frame_rate;
// Game time of the flight in clock ticks (1/200 s), 0 at take-off.
extern int32_t game_clock_time;
extern int32_t num_frames;

}  // namespace vrel
