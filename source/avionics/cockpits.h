// The panoramic cockpits, their pictures and lamps, and the player's
// helicopter fault word.
#pragma once
#include <cstdint>

#include "library/graphics/sprites.h"
#include "library/maths/fixed.h"

namespace vrel {

// Three bytes of fault bits (byte 0 first).
extern uint8_t vrel_faults[4];
constexpr int FAULT_BYTES = 3;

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
