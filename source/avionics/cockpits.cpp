#include "source/avionics/cockpits.h"

#include "library/maths/trig_tables.h"
#include "library/install/install_lib.h"

namespace vrel {

uint32_t vrel_faults = 0;

namespace {
uint8_t end_mission_pixels[END_MISSION_WIDTH * END_MISSION_HEIGHT];
constexpr int32_t UNIT = 0x7FFFFFFF;
}  // namespace

Sprite end_mission_yn = {END_MISSION_WIDTH, END_MISSION_HEIGHT, 0, 0, end_mission_pixels};

void initialise_vrel_fault_status() {
  trace_startup_step("initialise_vrel_fault_status");
  vrel_faults &= ~FAULT_RESET_MASK;
}

// The cockpit pictures come with the cockpit data; the quit prompt is loaded
// already (blank when the file is missing).
void initialise_cockpits() {
  trace_startup_step("initialise_cockpits");
  load_sprite_pixels(END_MISSION_FILE, &end_mission_yn, 0);
}

void deinitialise_cockpits() { trace_startup_step("deinitialise_cockpits"); }
void deinitialise_instrument_lights() { trace_startup_step("deinitialise_instrument_lights"); }
void draw_cockpit() { trace_startup_step("draw_cockpit"); }
void register_cockpit_keys() { trace_startup_step("register_cockpit_keys"); }

void get_roll_only_transformation_matrix(BinaryAngle angle, Matrix3& matrix) {
  const uint32_t index = get_angle_table_index(angle);
  const int32_t sine = sin_cos_table[index];
  const int32_t cosine = sin_cos_table[index + COSINE_OFFSET];
  matrix = Matrix3{{{cosine, 0, sine}, {0, UNIT, 0}, {-sine, 0, cosine}}};
}

}  // namespace vrel
