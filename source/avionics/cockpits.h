// The panoramic cockpits, their pictures and lamps, and the player's
// helicopter fault word.
#pragma once
#include <cstdint>

#include "library/graphics/sprites.h"
#include "library/maths/fixed.h"

namespace vrel {

// The fault word: three bytes of fault bits (byte 0 lowest); the top byte
// survives a reset.
extern uint32_t vrel_faults;
inline constexpr uint32_t FAULT_RESET_MASK = 0x00FFFFFF;
inline constexpr uint32_t FAULT_LOW_FUEL = 0x00000400;
inline constexpr uint32_t FAULT_HYDRAULICS = 0x00020000;
inline constexpr uint32_t FAULT_LOW_ROTOR_RPM = 0x00040000;
inline constexpr uint32_t FAULT_LANDING_GEAR = 0x00080000;
inline constexpr uint32_t FAULT_LEFT_ENGINE_FAILED = 0x00100000;
inline constexpr uint32_t FAULT_RIGHT_ENGINE_FAILED = 0x00200000;
inline constexpr uint32_t FAULT_LEFT_ENGINE_FIRE = 0x00400000;
inline constexpr uint32_t FAULT_RIGHT_ENGINE_FIRE = 0x00800000;

// The quit prompt, 248 by 40, from "COCKPITS\ENDMISS.640" (headerless pixels,
// colour 0 transparent).
constexpr int32_t END_MISSION_WIDTH = 248;
constexpr int32_t END_MISSION_HEIGHT = 40;
inline constexpr const char* END_MISSION_FILE = "COCKPITS\\ENDMISS.640";
extern Sprite end_mission_yn;

void initialise_vrel_fault_status();
void initialise_cockpits();
void deinitialise_cockpits();
void deinitialise_instrument_lights();
void draw_cockpit();
void register_cockpit_keys();

// The rotation by `angle` about the forward axis.
void get_roll_only_transformation_matrix(BinaryAngle angle, Matrix3& matrix);

}  // namespace vrel
