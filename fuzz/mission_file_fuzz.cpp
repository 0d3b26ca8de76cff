// libFuzzer target for the mission files: a text file (".txt"), a flow file
// (".mis"), a data file (".dta") over the sample object library, one entry
// of the missions block (its text, then its flow) or a campaign's situation
// text. Any bytes are either read or refused by a fatal report that names the
// file; nothing crashes, hangs or reads outside the bytes. A data file that
// loads leaves every drone a route of two waypoints at least; a situation
// section found is no longer than the file.
//
// Input: the first byte picks the kind (0 text, 1 flow, 2 data, 3 a block
// entry, split at the share of the rest the second byte gives, 4 a situation
// text, the second byte picking the section looked for).
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "library/3dvisual/mobile_objects.h"
#include "library/3dvisual/object_library.h"
#include "library/debug/debug_log.h"
#include "library/maths/trig_tables.h"
#include "source/drone/drone_headers.h"
#include "source/drone/drone_tasks.h"
#include "source/drone/waypoints.h"
#include "source/menus/campaign.h"
#include "source/menus/missions.h"
#include "tools/data_builder/data_builder.h"
#include "tools/data_builder/sample_object_library.h"

namespace {

const char* const FILE_NAME = "missdata\\FUZZED.dta";

// A fatal report is the reader's refusal: it unwinds back here instead of
// ending the run.
struct Refused {};
void refuse_by_unwinding() { throw Refused{}; }

void check_routes() {
  for (vrel::Task* task = vrel::get_first_task(); task; task = vrel::get_next_task(task)) {
    vrel::Drone* drone = vrel::get_task_drone(task);
    if (!drone) continue;
    int32_t count = 0;
    for (const vrel::Waypoint* w = drone->first_waypoint; w && count < 3; w = w->next) ++count;
    if (count < 2) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  vrel::compute_trig_tables();
  vrel::data_builder::install_sample_object_library("fuzz");
  vrel::initialise_drone_headers();
  vrel::set_fatal_stop_threads_hook(refuse_by_unwinding);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const int32_t kind = data[0] % 5;
  // A copy of exactly the file's bytes, so that a read past them is seen.
  const std::vector<char> bytes(data + 1, data + size);
  vrel::initialise_mobile_object_map();
  vrel::destroy_all_tasks();
  vrel::set_current_waypoint(nullptr);
  try {
    if (kind == vrel::MISSION_DATA_FILE) {
      vrel::load_mission_data_from(bytes.data(), bytes.size(), FILE_NAME);
      check_routes();
    } else if (kind == 4) {
      static const char* const sections[] = {":Description", ":Failure", ":Success", ":Situation"};
      std::string text;
      if (vrel::find_situation_section(bytes.data(), bytes.size(), sections[data[1] % 4], &text) &&
          text.size() > bytes.size())
        std::abort();
    } else if (kind == 3) {
      const std::size_t split = bytes.size() * data[1] / 256;
      const std::vector<char> text(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(split));
      const std::vector<char> flow(bytes.begin() + static_cast<std::ptrdiff_t>(split), bytes.end());
      vrel::load_block_mission(1, text.data(), text.size(), flow.data(), flow.size());
    } else {
      vrel::process_mission_file(vrel::create_mission(), bytes.data(), bytes.size(), FILE_NAME, kind);
    }
  } catch (const Refused&) {
  }
  vrel::deinitialise_missions();
  vrel::clear_all_mission_data();
  vrel::set_current_waypoint(nullptr);
  return 0;
}
