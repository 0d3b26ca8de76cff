// A flight's start and its pace: the helicopter faces the way its route
// leaves, in every flight model, and the time acceleration keys carry a
// minute of flight as many times as far as they say.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "source/entry/tests/whole_flight.h"
#include "source/menus/missions.h"
#include "source/tests/scripted_player.h"

namespace vrel {
namespace {

using namespace whole_flight;

constexpr BinaryAngle DEGREE = 11930465;
constexpr int64_t HEADING_TOLERANCE = DEGREE;

int64_t heading_difference(BinaryAngle a, BinaryAngle b) {
  return std::abs(static_cast<int64_t>(static_cast<int32_t>(a - b)));
}

TEST(FlightStart, TheHelicopterFacesTheWayItsRouteLeavesInEveryModel) {
  SampleProgram program;
  ASSERT_TRUE(program.started());
  struct Route {
    const char* way;
    BinaryAngle heading;
  };
  // Headings whichever way the pad faces, and out of the quarter a start
  // facing the point under the helicopter turned to.
  const Route routes[] = {{"west", 270 * DEGREE}, {"south", 180 * DEGREE}, {"north-east", 45 * DEGREE},
                          {"east-south-east", 112 * DEGREE}};
  const struct {
    int32_t model;
    const char* name;
  } models[] = {{FLIGHT_MODEL_REALISTIC, "realistic"},
                {FLIGHT_MODEL_STABLE, "stable"},
                {FLIGHT_MODEL_ARCADE, "arcade"},
                {FLIGHT_MODEL_VECTOR, "vector"}};
  for (const auto& m : models) {
    for (const Route& r : routes) {
      SCOPED_TRACE(std::string(m.name) + ", a route leaving " + r.way);
      BinaryAngle first_heading = 0;
      const FlightRecord flight = program.fly_route_from_pad(m.model, r.heading, 2, [&](int32_t frame) {
        if (frame == 1) first_heading = static_cast<BinaryAngle>(model_heading);
      });
      ASSERT_EQ(flight.frames, 2);
      EXPECT_LE(heading_difference(first_heading, r.heading), HEADING_TOLERANCE)
          << "faces " << first_heading / static_cast<double>(DEGREE) << " degrees";
    }
  }
}

// The keys' multiples one after another in one quick start, which flies on
// straight and level at its cruise: each stretch of frames covers the
// distance of a stretch at normal speed times the multiple, in as many
// times the game time.
TEST(FlightTime, EachAccelerationCarriesTheFlightItsMultipleAsFar) {
  SampleProgram program;
  ASSERT_TRUE(program.started());
  constexpr int32_t SETTLED = 100;  // the quick start's speed settles first
  struct Stretch {
    KeyCode key;  // pressed as the stretch begins; 0 for none
    int32_t multiple;
    int32_t frames;
  };
  const Stretch stretches[] = {{0, 1, 200},
                               {KEY_TAB, 2, 200},
                               {KEY_TAB, 4, 200},
                               {KEY_SHIFT_BIT | KEY_TAB, 16, 100},
                               {KEY_ESCAPE, 1, 100}};
  struct Seen {
    double x, y;
    int32_t clock;
  };
  std::vector<Seen> seen;
  std::vector<int32_t> ends{SETTLED};
  for (const Stretch& s : stretches) ends.push_back(ends.back() + s.frames);
  std::size_t next = 0;
  model_id = FLIGHT_MODEL_ARCADE;
  const FlightRecord flight = program.fly_quick_start(MAP_VURAV, ends.back(), [&](int32_t frame) {
    if (next >= ends.size() || frame != ends[next]) return;
    seen.push_back({static_cast<double>(model_vp->x), static_cast<double>(model_vp->y), game_clock_time});
    // The key takes from the next frame on.
    if (next < std::size(stretches)) {
      if (const KeyCode key = stretches[next].key) scripted_player::ScriptedPlayer::tap_key(key);
    }
    ++next;
  });
  ASSERT_EQ(flight.frames, ends.back());
  ASSERT_EQ(seen.size(), ends.size());
  EXPECT_EQ(flight.die_flag, 0);
  const auto feet_per_frame = [&](std::size_t i) {
    return std::hypot(seen[i + 1].x - seen[i].x, seen[i + 1].y - seen[i].y) / FOOT / stretches[i].frames;
  };
  const double normal = feet_per_frame(0);
  ASSERT_GT(normal, 5.0) << "the quick start flies at its cruise";
  for (std::size_t i = 0; i < std::size(stretches); ++i) {
    SCOPED_TRACE("at times " + std::to_string(stretches[i].multiple));
    EXPECT_NEAR(feet_per_frame(i) / normal, stretches[i].multiple, 0.02 * stretches[i].multiple);
    EXPECT_EQ(seen[i + 1].clock - seen[i].clock, stretches[i].multiple * stretches[i].frames * FRAME_CLOCK_STEPS);
  }
}

}  // namespace
}  // namespace vrel
