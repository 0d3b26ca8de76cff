// The whole program on the sample data, headless: the start-up (all of it
// but the intro), then flights through do_takeoff on the virtual clock, a
// pilot at the keys, and what each frame showed. Shared by the whole-flight
// test and the figures of a flight.
#pragma once
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "library/3dvisual/ground_objects.h"
#include "library/3dvisual/terrain.h"
#include "library/graphics/palette.h"
#include "library/graphics/screen.h"
#include "library/graphics/tests/display_test_support.h"
#include "library/install/install_lib.h"
#include "library/os/audio.h"
#include "library/os/timer.h"
#include "library/os/window_requests.h"
#include "library/sound/sound.h"
#include "library/system/threads.h"
#include "library/testkit/test_support.h"
#include "source/application_main.h"
#include "source/game_loop.h"
#include "source/game_state.h"
#include "source/game_thread.h"
#include "source/drone/drone_tasks.h"
#include "source/menus/flight_record.h"
#include "source/menus/game_flow.h"
#include "source/menus/missions.h"
#include "source/models/flight_model.h"
#include "source/tests/flight_test_support.h"
#include "source/tests/program_surroundings.h"
#include "tools/data_builder/data_builder.h"
#include "tools/tests/sample_scene.h"

namespace vrel::whole_flight {

// The game clock counts 200 steps a second; a frame of 10 steps is 20 a second.
constexpr int32_t FRAME_CLOCK_STEPS = 10;
constexpr int32_t FRAMES_PER_SECOND = 200 / FRAME_CLOCK_STEPS;
// The mixer runs on the test's clock: one frame's worth of sound per frame.
constexpr int32_t MIXER_RATE = 22050;
constexpr int32_t MIXER_FRAMES_PER_FRAME = MIXER_RATE / FRAMES_PER_SECOND;
// Feet to world units.
constexpr int32_t FOOT = 256;

// Where the helicopter was at the end of a frame.
struct PathPoint {
  int32_t frame;
  int32_t x, y, z;
  BinaryAngle heading;
  bool operator==(const PathPoint&) const = default;
};

struct FlightRecord {
  std::vector<PathPoint> path;            // every frame
  std::vector<uint32_t> frame_checksums;  // every frame's picture
  std::vector<int32_t> landing_grades;
  int32_t die_flag = 0;
  int32_t targets_held = 0;  // target records not given back by the flight's end
  int32_t frames = 0;
  int64_t loudest_sample = 0;  // the mixer's output while flying
};

inline uint32_t screen_checksum(const Screen& screen) {
  return test_support::picture_checksum(screen.pixels, screen.width, screen.height,
                                        screen.width + screen.modulo);
}

// The first helicopter pad of the theatre in memory, heading as it faces;
// the middle of the map when it has none.
inline void start_on_first_pad() {
  Vector3 pad{1 << 27, 1 << 27, 0};
  start_heading = 0;
  test::find_first_pad(pad, &start_heading);
  start_x = pad.x;
  start_y = pad.y;
  start_z = get_terrain_elevation(start_x, start_y);
  start_pitch = start_roll = 0;
}

// The program after its start-up, in a scratch tree holding the sample data.
class SampleProgram {
 public:
  // Called at the end of every frame with the frame's number, from 1.
  using FrameHook = std::function<void(int32_t frame)>;

  // `data`: a sample tree built already; by default one is built here.
  explicit SampleProgram(const std::string& data = "") {
    const std::string root = data.empty() ? tree_.rop() : data;
    if (!test_support::prepare_program_surroundings(root, data.empty(), tree_.in_cwd("prefs.cfg"),
                                                    preferences(), MIXER_RATE))
      return;
    const auto start = std::chrono::steady_clock::now();
    std::vector<char*> argv{const_cast<char*>("vrel"), nullptr};
    for (const ApplicationStartUpStep& step : start_up_steps()) {
      // The intro would wait for real time; it has tests of its own.
      if (std::string(step.name) == "intro_sequence") continue;
      step.routine(StartUpArguments{1, argv.data()});
    }
    start_up_seconds_ = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    started_ = true;
  }

  bool started() const { return started_; }
  double start_up_seconds() const { return start_up_seconds_; }
  const test_support::TemporaryTree& tree() const { return tree_; }

  // Flies `frames` frames with flight model `model` from the first pad;
  // `at_frame_end` (the pilot) runs after each frame was drawn. The flight
  // ends after the last frame, or earlier when the game ends it.
  FlightRecord fly(int32_t model, int32_t frames, const FrameHook& at_frame_end) {
    start_on_first_pad();
    give_the_mission_a_route(start_heading);
    return take_off(model, frames, at_frame_end, do_takeoff);
  }

  // As fly(), the route leaving the pad along `heading` whichever way the
  // pad faces, and taking off as the planning map's Takeoff does.
  FlightRecord fly_route_from_pad(int32_t model, BinaryAngle heading, int32_t frames,
                                  const FrameHook& at_frame_end) {
    start_on_first_pad();
    give_the_mission_a_route(heading);
    return take_off(model, frames, at_frame_end, take_off_from_mission);
  }

  // Flies the mission loaded now as it stands, taking off as the planning
  // map's Takeoff does (from the route's first waypoint), otherwise as fly().
  FlightRecord fly_loaded_mission(int32_t model, int32_t frames, const FrameHook& at_frame_end) {
    return take_off(model, frames, at_frame_end, take_off_from_mission);
  }

  // The quick start of a theatre as the world screen starts it: its mission
  // loaded, the "Game Thread" made, `frames` frames flown (at least the 40
  // the handler waits for) with `at_frame_end` after each.
  FlightRecord fly_quick_start(int32_t map, int32_t frames, const FrameHook& at_frame_end) {
    set_map(map);
    set_game_flow(GAME_FLOW_QUICK_START);
    quick_start_flags_required = QUICK_START_INVULNERABLE;
    return take_off(model_id, frames, at_frame_end, [] {
      start_quick_start_flight();
      return uint32_t{1};
    });
  }

  // Seconds from the take-off to the first frame on screen.
  double first_frame_seconds() const { return first_frame_seconds_; }

  // The frame's picture as a person sees it, for VREL_TEST_PICTURES.
  static void write_frame_picture(const std::string& name) {
    uint8_t palette[256 * 3];
    get_palette_registers(palette, 0, 256);
    test_support::write_test_picture(name, work_screen->pixels, work_screen->width,
                                     work_screen->height, work_screen->width + work_screen->modulo, palette);
  }

 private:
  // The flight after `takes_off` made the game thread.
  FlightRecord take_off(int32_t model, int32_t frames, const FrameHook& at_frame_end, uint32_t (*takes_off)()) {
    FlightRecord record;
    model_id = model;
    frames_to_fly_ = frames;
    record_ = &record;
    at_frame_end_ = at_frame_end;
    set_game_loop_frame_hooks({at_frame_start, at_frame_drawn});
    running_ = this;
    first_frame_seconds_ = 0;
    flight_start_ = std::chrono::steady_clock::now();
    if (takes_off() != 0) {
      // The game thread runs the flight alone; this thread waits its turn.
      while (flight_test::game_thread_running()) yield();
    }
    set_game_loop_frame_hooks({});
    running_ = nullptr;
    record_ = nullptr;
    record.landing_grades = get_debrief_landing_grades();
    record.die_flag = die_flag;
    record.targets_held = get_number_active_targets();
    return record;
  }

  static std::string preferences() {
    return "Sound effects=1\nSound Speech=1\nSound Music=0\nQuick Start Game Runs=1\nVisual Detail=9\n";
  }

  // The mission's player drone and its route, as the missions set them:
  // the player's task with the helicopter, from the pad out along
  // `route_heading`, the last point far enough away that landing back home
  // asks nothing.
  void give_the_mission_a_route(BinaryAngle route_heading) {
    destroy_all_tasks();
    Task* task = create_task();
    set_task_side(task, SIDE_ALLIED);
    set_user_task(task);
    Drone* helicopter = create_drone(task);
    set_drone_object_number(helicopter, VREL_HELICOPTER_OBJECT);
    const double heading = static_cast<double>(route_heading) * (2 * M_PI / 4294967296.0);
    for (const double feet : {0.0, 2.0 * 5280, 4.0 * 5280}) {
      Waypoint* w = append_waypoint(helicopter);
      set_waypoint_position(w, start_x + static_cast<int32_t>(std::sin(heading) * feet * FOOT),
                            start_y + static_cast<int32_t>(std::cos(heading) * feet * FOOT),
                            feet > 0 ? 300 * FOOT : 0);
    }
    update_waypoints();
    user_drone = helicopter;
  }

  // The clock moves on at a frame's start; the pilot acts once it is drawn.
  static void at_frame_start() { advance_virtual_ticks(FRAME_CLOCK_STEPS / 2); }

  static void at_frame_drawn() {
    SampleProgram& p = *running_;
    FlightRecord& r = *p.record_;
    ++r.frames;
    if (r.frames == 1) {
      p.first_frame_seconds_ =
          std::chrono::duration<double>(std::chrono::steady_clock::now() - p.flight_start_).count();
    }
    r.path.push_back({r.frames, model_vp->x, model_vp->y, model_vp->z,
                      static_cast<BinaryAngle>(model_heading)});
    r.frame_checksums.push_back(screen_checksum(*work_screen));
    int16_t sound[2 * MIXER_FRAMES_PER_FRAME];
    mix_audio_frames(sound, MIXER_FRAMES_PER_FRAME);
    for (int16_t s : sound) r.loudest_sample = std::max<int64_t>(r.loudest_sample, std::abs(s));
    if (p.at_frame_end_) p.at_frame_end_(r.frames);
    if (r.frames >= p.frames_to_fly_) game_loop_active = 0;
  }

  inline static SampleProgram* running_ = nullptr;
  test_support::TemporaryTree tree_;
  bool started_ = false;
  double start_up_seconds_ = 0;
  double first_frame_seconds_ = 0;
  std::chrono::steady_clock::time_point flight_start_;
  int32_t frames_to_fly_ = 0;
  FlightRecord* record_ = nullptr;
  FrameHook at_frame_end_;
};

// The process's peak resident memory so far, in bytes.
inline int64_t peak_memory_bytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<int64_t>(usage.ru_maxrss) * 1024;
}

}  // namespace vrel::whole_flight
