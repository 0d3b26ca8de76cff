/*
 * Defines the state that the subsystems share, with the values it has before a flight changes it:
 * a single-player game without a connection, at normal speed, with the clock at 0.
 */
#include "source/game_state.h"

namespace vrel {

namespace {
constexpr int32_t THEATRE_CENTRE = 136314880;  // centre plus half a sector
constexpr int32_t START_HEIGHT = 256000;       // 1000 feet
// A full circle is 2^32, so a twelfth of it, 357913941, is 30 degrees; the minus sign points the
// light down.
constexpr BinaryAngle LIGHT_PITCH_30_DEGREES_DOWN = static_cast<BinaryAngle>(-357913941);
}  // namespace

int32_t product_number = VREL_PRODUCT_NUMBER;
int32_t game_video_card = 0;
int32_t game_video_mode = 1;  // 640 by 480
Screen* work_screen = nullptr;

int32_t start_x = THEATRE_CENTRE;
int32_t start_y = THEATRE_CENTRE;
int32_t start_z = START_HEIGHT;
BinaryAngle start_heading = 0;
BinaryAngle start_pitch = 0;
BinaryAngle start_roll = 0;
int32_t start_fuel = 2130;

VisualInitialisation game_visual_init = {LOAD_THEATRE_DATA, "3DDATA\\", "VURAV.WZ\\", nullptr};

VisualConfig game_visual_config = {
    7,
    -262144,
    4194304,
    0,
    static_cast<int32_t>(LIGHT_PITCH_30_DEGREES_DOWN),
    0,
    2176000,
    2304000,
    2,
    3,
    0,
    VISUAL_MODE_NORMAL,
    nullptr,
    VISUAL_FLAG_HORIZON_BAND | VISUAL_FLAG_SHADOWS,
};

int32_t global_laser_timeout = 0;
int32_t prompt_for_game_quit = 0;
int32_t no_crashes = 0;
int32_t accelerated_time = 1;

int32_t connection_mode = CONNECTION_NONE;
int32_t game_mode = GAME_MODE_SINGLE;
int32_t control_mode = CONTROL_BOTH;
int32_t rank_mode = RANK_LEADER;
int32_t remote_user_rank_mode = 0;

// Indexed by GameMode. Modes 4 to 6 have a null entry, so a reader must test it before using it as
// text.
const char* const game_mode_names[GAME_MODE_NAMES] = {
    "Single Player", "Combat", "Single Missions", "Pilot / WSO", nullptr, nullptr, nullptr};

double frame_time = 0;
int32_t delta_time = 0;
double frame_rate = 0;
double average_frame_rate = 0;
int32_t game_clock_time = 0;
int32_t num_frames = 0;

}  // namespace vrel
