// A whole flight of the program on the sample data, in each flight model:
// the start-up, the take-off through the game thread, a minute of scripted
// flying, the landing and the way back, twice, beside another run of the
// program, then the program's exit.
// The path and chosen frames are held against recorded references;
// scripts/rewrite-flight-references records them anew when a change is
// meant to alter them.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "library/config/preferences.h"
#include "library/system/exit_list.h"
#include "source/entry/tests/whole_flight.h"
#include "source/tests/scripted_pilot.h"

namespace vrel {
namespace {

using namespace whole_flight;

constexpr int32_t FLIGHT_SECONDS = 60;
constexpr int32_t FLIGHT_FRAMES = FLIGHT_SECONDS * FRAMES_PER_SECOND;
// The path is held once a second, the pictures at these frames.
constexpr int32_t PATH_EVERY = FRAMES_PER_SECOND;
constexpr int32_t CHECKED_FRAMES[] = {20, 200, 400, 600, 800, 1000, 1200};
// A build with other optimisations may round a last bit otherwise: the
// path may stray a foot and a tenth of a degree from its reference.
constexpr int32_t PATH_TOLERANCE = FOOT;
constexpr int64_t HEADING_TOLERANCE = (int64_t{1} << 32) / 3600;  // binary angle units

struct ModelCase {
  int32_t model;
  const char* name;
};
void PrintTo(const ModelCase& c, std::ostream* out) { *out << c.name; }

const ModelCase model_cases[] = {
    {FLIGHT_MODEL_REALISTIC, "realistic"},
    {FLIGHT_MODEL_STABLE, "stable"},
    {FLIGHT_MODEL_ARCADE, "arcade"},
    {FLIGHT_MODEL_VECTOR, "vector"},
};

// What a reference holds: the path once a second, the chosen frames'
// checksums, the landing grades and the die flag. The other run's record is
// one too, holding every frame.
struct Reference {
  std::vector<PathPoint> path;
  std::vector<std::pair<int32_t, uint32_t>> frames;
  std::vector<int32_t> landing_grades;
  int32_t die_flag = 0;
};

Reference reference_of(const FlightRecord& record, bool every_frame = false) {
  Reference r;
  for (const PathPoint& p : record.path) {
    if (every_frame || p.frame % PATH_EVERY == 0) r.path.push_back(p);
  }
  for (int32_t frame = 1; frame <= static_cast<int32_t>(record.frame_checksums.size()); ++frame) {
    if (every_frame || std::find(std::begin(CHECKED_FRAMES), std::end(CHECKED_FRAMES), frame) !=
                           std::end(CHECKED_FRAMES)) {
      r.frames.emplace_back(frame, record.frame_checksums[frame - 1]);
    }
  }
  r.landing_grades = record.landing_grades;
  r.die_flag = record.die_flag;
  return r;
}

std::string reference_path(const ModelCase& c) {
  return std::string(VREL_SOURCE_DIR) + "/source/entry/tests/references/flight_" + c.name + ".txt";
}

void write_reference(std::ostream& out, const Reference& r) {
  for (const PathPoint& p : r.path) {
    out << "path " << p.frame << ' ' << p.x << ' ' << p.y << ' ' << p.z << ' ' << p.heading << '\n';
  }
  for (const auto& [frame, sum] : r.frames) out << "frame " << frame << ' ' << sum << '\n';
  for (int32_t grade : r.landing_grades) out << "landing " << grade << '\n';
  out << "die " << r.die_flag << '\n';
}

bool read_reference(const std::string& path, Reference& r) {
  std::ifstream in(path);
  if (!in) return false;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string kind;
    words >> kind;
    if (kind == "path") {
      PathPoint p{};
      words >> p.frame >> p.x >> p.y >> p.z >> p.heading;
      r.path.push_back(p);
    } else if (kind == "frame") {
      int32_t frame = 0;
      uint32_t sum = 0;
      words >> frame >> sum;
      r.frames.emplace_back(frame, sum);
    } else if (kind == "landing") {
      words >> r.landing_grades.emplace_back();
    } else if (kind == "die") {
      words >> r.die_flag;
    }
  }
  return true;
}

int64_t heading_difference(BinaryAngle a, BinaryAngle b) {
  return std::abs(static_cast<int64_t>(static_cast<int32_t>(a - b)));
}

void expect_matches_reference(const ModelCase& c, const FlightRecord& record) {
  const Reference flown = reference_of(record);
  if (const char* rewrite = std::getenv("VREL_REWRITE_FLIGHT_REFERENCES"); rewrite && *rewrite) {
    std::ofstream out(reference_path(c));
    out << "# The whole flight in the " << c.name << " model (scripts/rewrite-flight-references).\n"
        << "# path: frame x y z heading (world units, binary angle); frame: number checksum;\n"
        << "# landing: grade; die: the die flag at the end\n";
    write_reference(out, flown);
    std::printf("rewrote %s\n", reference_path(c).c_str());
    return;
  }
  Reference expected;
  ASSERT_TRUE(read_reference(reference_path(c), expected))
      << reference_path(c) << " is missing: scripts/rewrite-flight-references records it";
  ASSERT_EQ(flown.path.size(), expected.path.size());
  for (std::size_t i = 0; i < flown.path.size(); ++i) {
    const PathPoint &got = flown.path[i], &want = expected.path[i];
    SCOPED_TRACE("second " + std::to_string(got.frame / FRAMES_PER_SECOND));
    EXPECT_NEAR(got.x, want.x, PATH_TOLERANCE);
    EXPECT_NEAR(got.y, want.y, PATH_TOLERANCE);
    EXPECT_NEAR(got.z, want.z, PATH_TOLERANCE);
    EXPECT_LE(heading_difference(got.heading, want.heading), HEADING_TOLERANCE);
    if (::testing::Test::HasFailure()) break;  // one stray second says enough
  }
  EXPECT_EQ(flown.frames, expected.frames) << "a chosen frame looks otherwise than recorded";
  EXPECT_EQ(flown.landing_grades, expected.landing_grades);
  EXPECT_EQ(flown.die_flag, expected.die_flag);
}

void write_chosen_frame(int32_t frame) {
  for (int32_t chosen : CHECKED_FRAMES) {
    if (chosen == frame) SampleProgram::write_frame_picture(test_support::test_picture_name(std::to_string(frame)));
  }
}

// One circuit of the scripted pilot.
struct Circuit {
  FlightRecord record;
  std::vector<flight_test::PhaseMark> phases;
};

Circuit fly_circuit(SampleProgram& program, const ModelCase& c, bool pictures) {
  flight_test::ScriptedPilot pilot(c.model);
  Circuit circuit;
  circuit.record = program.fly(c.model, FLIGHT_FRAMES, [&pilot, pictures](int32_t frame) {
    pilot.fly(frame_time);
    if (pictures) write_chosen_frame(frame);
  });
  circuit.phases = pilot.phases();
  return circuit;
}

void expect_circuit_flown(const ModelCase& c, const Circuit& circuit) {
  const FlightRecord& flight = circuit.record;
  EXPECT_EQ(flight.frames, FLIGHT_FRAMES);
  EXPECT_EQ(flight.die_flag, 0);
  EXPECT_EQ(flight.targets_held, 0);
  // Every phase in its order, at rest before the minute ends.
  ASSERT_EQ(circuit.phases.size(), std::size_t{flight_test::PILOT_PHASES});
  for (int32_t i = 0; i < flight_test::PILOT_PHASES; ++i) EXPECT_EQ(circuit.phases[i].phase, i);
  // The vector model flies free of landings: only the others grade one.
  if (c.model == FLIGHT_MODEL_VECTOR) {
    EXPECT_TRUE(flight.landing_grades.empty());
  } else {
    ASSERT_EQ(flight.landing_grades.size(), 1u) << "the flight never landed";
    EXPECT_LE(flight.landing_grades[0], LANDING_FAIR);
  }
  EXPECT_GT(flight.loudest_sample, 0) << "the flight was silent";
}

// Every frame alike: the same place, heading and (with `pictures`) picture.
void expect_same_flight(const Reference& a, const Reference& b, const char* which,
                        bool pictures = true) {
  EXPECT_EQ(a.landing_grades, b.landing_grades) << which;
  EXPECT_EQ(a.die_flag, b.die_flag) << which;
  ASSERT_EQ(a.path.size(), b.path.size()) << which;
  ASSERT_EQ(a.frames.size(), b.frames.size()) << which;
  for (std::size_t i = 0; i < a.path.size(); ++i) {
    ASSERT_TRUE(a.path[i] == b.path[i]) << which << " strayed at frame " << a.path[i].frame;
    if (pictures) {
      ASSERT_EQ(a.frames[i], b.frames[i]) << which << " looked otherwise at frame " << a.path[i].frame;
    }
  }
}

// The same first circuit flown by another run of the program: a process
// forked before this one starts anything, its record left in a file.
class OtherRun {
 public:
  explicit OtherRun(const ModelCase& c) {
    char name[] = "/tmp/vrel-other-run-XXXXXX";
    const int fd = mkstemp(name);
    if (fd < 0) return;
    close(fd);
    file_ = name;
    pid_ = fork();
    if (pid_ != 0) return;
    int status = 1;
    {
      SampleProgram program;
      if (program.started()) {
        std::ofstream out(file_);
        write_reference(out, reference_of(fly_circuit(program, c, false).record, true));
        out.close();
        status = out ? 0 : 1;
      }
    }
    std::_Exit(status);  // the run's own exits are not this test's
  }
  // A run not waited for (the test stopped early) is stopped, so it leaves
  // nothing behind.
  ~OtherRun() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (!file_.empty()) std::remove(file_.c_str());
  }

  // Waits for the run; false when it failed.
  bool finish(Reference& record) {
    int status = 0;
    const bool waited = pid_ > 0 && waitpid(pid_, &status, 0) == pid_;
    pid_ = -1;
    if (!waited || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return false;
    return read_reference(file_, record);
  }

 private:
  std::string file_;
  pid_t pid_ = -1;
};

int exits_run = 0;
void count_exit() { ++exits_run; }

class WholeFlight : public ::testing::TestWithParam<ModelCase> {};

TEST_P(WholeFlight, FliesTheScriptedMinuteTheSameEveryRunAndLandsGraded) {
  const ModelCase& c = GetParam();
  OtherRun other(c);
  SampleProgram program;
  ASSERT_TRUE(program.started());

  const Circuit first = fly_circuit(program, c, true);
  expect_circuit_flown(c, first);
  expect_matches_reference(c, first.record);

  const Reference every_frame = reference_of(first.record, true);
  Reference elsewhere;
  ASSERT_TRUE(other.finish(elsewhere)) << "the other run of the program failed";
  expect_same_flight(every_frame, elsewhere, "the other run");

  // The program flies again as after a visit to the menus. The realistic
  // model's turbulence carries over from flight to flight, so only the
  // others retrace the first flight exactly. The arcade model's weight keeps
  // the fuel the flight before left, so it burns fuel at another rate: the
  // same path, but its fuel gauge reads otherwise.
  const Circuit second = fly_circuit(program, c, false);
  expect_circuit_flown(c, second);
  if (c.model != FLIGHT_MODEL_REALISTIC) {
    expect_same_flight(every_frame, reference_of(second.record, true), "the second flight",
                       c.model != FLIGHT_MODEL_ARCADE);
  }

  // The way out: each exit once however often the list is asked to run,
  // and the preferences the start-up set are on disc after it.
  register_exit(count_exit);
  do_registered_exits();
  do_registered_exits();
  EXPECT_EQ(exits_run, 1);
  EXPECT_NE(test_support::read_text_file(program.tree().in_cwd("prefs.cfg")).find("Key Task"),
            std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(EachModel, WholeFlight, ::testing::ValuesIn(model_cases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vrel
