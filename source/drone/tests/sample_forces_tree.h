// The builder's objects (the soldiers' movements loaded), effects, theatres
// and missions written into a scratch tree that is the current directory,
// for tests that fly the sample missions' forces; each mission's text kept
// by its name; and the start of a loaded mission's forces as a flight
// starts them.
#pragma once
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "library/3dvisual/object_library.h"
#include "library/maths/trig_tables.h"
#include "library/testkit/test_support.h"
#include "source/drone/drone.h"
#include "source/drone/drone_headers.h"
#include "source/drone/drone_movement.h"
#include "source/drone/drone_tasks.h"
#include "source/drone/soldiers.h"
#include "source/game_state.h"
#include "source/warmodel/combat_patrols.h"
#include "source/warmodel/target_acquisition.h"
#include "source/warmodel/war_model.h"
#include "source/weapons/weapon_rounds.h"
#include "tools/data_builder/data_builder.h"

namespace vrel {

struct SampleForcesTree {
  SampleForcesTree() {
    compute_trig_tables();
    std::vector<data_builder::DataFile> files;
    data_builder::add_3d_object_files(files);
    data_builder::add_effects_files(files);
    data_builder::add_theatre_files(files);
    for (data_builder::DataFile& m : data_builder::make_mission_files()) files.push_back(std::move(m));
    for (const data_builder::DataFile& f : files) {
      std::string path = f.name;
      std::replace(path.begin(), path.end(), '\\', '/');
      const std::size_t slash = path.rfind('/');
      if (slash != std::string::npos) test_support::make_directories(tree.in_cwd(path.substr(0, slash)));
      test_support::write_bytes(tree.in_cwd(path), f.bytes);
      missions[f.name] = std::string(f.bytes.begin(), f.bytes.end());
    }
    initialise_3d_objects();
    initialise_drone_headers();
    initialise_manipulation_data();
  }
  ~SampleForcesTree() {
    release_manipulation_data();
    release_3d_object_library();
  }

  test_support::TemporaryTree tree;
  std::map<std::string, std::string> missions;
};

// The loaded mission's weapons, war model and drones started at the clock's
// zero, each step of the flight `step_ticks` long.
inline void start_sample_forces(int32_t step_ticks) {
  game_mode = GAME_MODE_SINGLE;
  game_clock_time = 0;
  num_frames = 0;
  frame_time = step_ticks / 200.0;
  delta_time = static_cast<int32_t>(frame_time * 2147483647.0);
  initialise_weapons();
  initialise_war_model();
  initialise_drones();
  setup_drone_notify_lists();
  find_battle_cells();
  init_atarget_designate_time();
}

}  // namespace vrel
