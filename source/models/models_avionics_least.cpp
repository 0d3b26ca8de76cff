/*
 * Serves the flight models' avionics calls mostly by noting them in models_least_stage: messages
 * are appended, while weapon rebuilds and kills just raise counters and leave their arguments
 * untouched. The fault word, view mode and pod tables are globals held here.
 */
#include "source/models/models_avionics_least.h"

#include <algorithm>

#include "library/maths/trig_tables.h"
#include "source/models/models_stage_least.h"

namespace vrel {

uint32_t vrel_faults = 0;
int32_t invulnerable = 0;
int32_t view_mode = 13;
int32_t vrel_pod_object_numbers[VREL_POD_STATIONS] = {};
Object3dInstance* vrel_pod_pointers[VREL_POD_STATIONS] = {};
Object3dInstance* cannon_pod_object = nullptr;
Object3dInstance* cannon_pod_object_2 = nullptr;
int32_t inner_pod_cannon_flag = 0;

// The mask clears bits 0 to 23 and keeps the top byte: 0x01000400 becomes 0x01000000.
void initialise_vrel_fault_status() { vrel_faults &= 0xff000000u; }

void add_comms_panel_message(const char* text, int32_t priority, int32_t duration) {
  models_least_stage.messages.push_back({text, priority, duration});
}

void add_comms_panel_changing_message(char* text, int32_t priority) {
  // Duration -1 tells a changing message from a timed one in the log; changing_messages separately
  // tracks which are still showing.
  models_least_stage.messages.push_back({text, priority, -1});
  models_least_stage.changing_messages.push_back(text);
}

void remove_comms_panel_changing_message(char* text) {
  auto& showing = models_least_stage.changing_messages;
  // std::remove only moves the kept entries forward, so erase must cut the tail. Duplicates all
  // go; an absent text changes nothing.
  showing.erase(std::remove(showing.begin(), showing.end(), text), showing.end());
}

void get_roll_only_transformation_matrix(BinaryAngle angle, Matrix3& matrix) {
  const int32_t s = get_sine(angle);
  const int32_t c = get_cosine(angle);
  // The y row and column stay fixed, so only x and z mix.
  matrix = {{{c, 0, s}, {0, FIXED_ONE, 0}, {-s, 0, c}}};
}

void reinitialise_vrel_weapons() { ++models_least_stage.weapons_rebuilt; }
void kill_3d_instance(Object3dInstance*, void*) { ++models_least_stage.kills; }
void kill_ground_object(GroundObjectRecord*, const Vector3&, void*) {
  ++models_least_stage.ground_kills;
}

}  // namespace vrel
