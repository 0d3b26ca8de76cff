// What the least stand-ins answer and what they were asked: a stage the
// flight-model tests set up and read back. Goes away with the stand-ins.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "source/models/models_forces_least.h"
#include "source/models/models_visual_3d_least.h"

namespace vrel {

struct ModelsLeastMessage {
  std::string text;
  int32_t priority;
  int32_t duration;  // -1 for a changing message
};

struct ModelsLeastStage {
  // Answers.
  int32_t terrain_elevation = 0;
  int32_t (*terrain)(int32_t x, int32_t y) = nullptr;  // overrides the constant
  int32_t surface_type = 0;
  Object3dInstance* mobile_hit = nullptr;
  bool box_confirms = true;
  GroundObjectRecord* ground_hit = nullptr;
  int32_t crater_hit = 0;
  int32_t drone_has_landed = 0;
  int32_t carrier_deck_level = 0;
  int32_t carrier_speed = 0;
  BinaryAngle carrier_heading = 0;
  Drone* carrier = nullptr;
  Task* first_task = nullptr;
  int32_t close_enough = 0;
  int32_t game_flow = 0;
  int32_t two_player_key_result = 0;
  // Records.
  int32_t point_tests = 0, line_tests = 0;
  std::vector<ModelsLeastMessage> messages;
  std::vector<char*> changing_messages;  // showing now
  std::vector<int32_t> notify_events;
  std::vector<int32_t> landing_grades;
  int32_t passengers = 0;
  int32_t kills = 0, ground_kills = 0, carrier_parks = 0, crashed_messages = 0;
  int32_t flag_won_messages = 0, weapons_rebuilt = 0, drones_rebuilt = 0;
  int32_t player_positions = 0;
  int32_t drone_view_steps = 0;
};

extern ModelsLeastStage models_least_stage;

// Every stand-in's state back to its start: the stage, the shared game
// state, the fault word, the controls.
void reset_models_least_stage();

}  // namespace vrel
