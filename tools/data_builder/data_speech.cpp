// The spoken clips: the crew on the intercom, and the voices from outside
// the helicopter over the radio (band-limited, clipped, with a squelch
// hiss). Spoken by espeak-ng, run as a program with fixed arguments; the
// clips it made are kept in a cache folder, since it is the slow part of the
// tree. Without espeak-ng every clip is a short pair of tones.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <thread>

#include "library/system/files.h"
#include "source/sound/sound_effects.h"
#include "tools/data_builder/data_audio.h"
#include "tools/data_builder/data_builder.h"

namespace vrel::data_builder {

namespace {

constexpr int32_t ENGINE_RATE = 22050;  // what espeak-ng writes
// Has to stay exactly half of ENGINE_RATE, because finish_clip gets here by keeping every second
// sample.
constexpr int32_t CLIP_RATE = 11025;
// Names the way a spoken clip is finished (filters, rate, silence after):
// change it with that, so the cache does not hand back clips of the old way.
constexpr const char CLIP_FORM[] = "clip form 1";

// Speed and pitch are passed to the engine as -s and -p; `radio` sends the finished voice through
// the radio effect.
struct Speaker {
  const char* voice;  // an espeak-ng voice and variant
  int speed, pitch;
  bool radio;
};
// Covers rows first_row to first_row + count - 1. extra_line also picks its wording by first_row,
// so renumbering a range means changing the tests there.
struct Range {
  int32_t first_row, count;
  Speaker speaker;
  std::vector<const char*> lines;  // the first clips; the rest are made up
};

// Twelve stands first, so an hour modulo 12 is its own index.
const char* const clocks[] = {"twelve", "one", "two", "three", "four", "five", "six",
                              "seven", "eight", "nine", "ten", "eleven"};

// The ranges run without gaps or overlaps: each first_row is the one before plus its count, as in
// 40 + 27 = 67, up to row 438. The table is static because clips keep pointers to the speakers in
// it; a returned copy would leave them dangling.
const std::vector<Range>& ranges() {
  static const std::vector<Range> all = {
      {40, 27, {"en-us+m3", 170, 45, true},
       {"Bandit, bandit", "Bandits inbound", "Bandit closing fast", "Bandit on your six",
        "Multiple bandits", "Bandit splashed", "Bandit is going home", "Bandit at low level",
        "Bandit climbing", "Bandit diving", "Picture clear", "Bogey dope", "Hostile helicopter",
        "Hostile fast mover", "Bandit, engage at will", "Bandit merging"}},
      {67, 18, {"en-us+m2", 175, 55, true},
       {"Two, in position", "Two, roger", "Two, engaging", "Two, breaking left", "Two, breaking right",
        "Two, winchester", "Two, bingo fuel", "Two, I'm hit", "Bombing run started",
        "Designate the target", "Target illuminated", "Bombs away",
        "Mission accomplished, return to base", "Ship under attack, request assistance",
        "Two, heading home", "Two, on your wing", "We are hit, abandon ship", "The ship is going down"}},
      {85, 54, {"en-gb-x-rp", 160, 40, true},
       {"Vrel, you are cleared for take off", "Vrel, you are cleared to land",
        "Reconnaissance data received", "Vrel, hold position", "Cease fire, cease fire",
        "You have hit an allied target", "Hold your fire", "Friendly fire, friendly fire",
        "Vrel, proceed to the next waypoint", "Vrel, the landing zone is hot",
        "Vrel, the landing zone is clear", "Vrel, return to base", "Vrel, good work",
        "Vrel, we are under fire", "Vrel, enemy armour approaching", "Vrel, request air support",
        "Vrel, troops are waiting at the pick up point", "Vrel, radar contact",
        "Vrel, you are leaving the area", "Vrel, wind two seven zero at ten knots"}},
      {139, 156, {"en-gb+m3", 165, 50, false},
       {"Weapons operator, on line", "Weapons operator, off line", "Hellfire selected",
        "Rockets selected", "Stinger selected", "Cannon selected", "Sidewinder selected",
        "Gun pod selected", "Maverick selected", "Bombs selected", "Mines selected",
        "Torpedo selected", "Navigation mode", "Weapons safe", "Reload complete",
        "Auto chaff on", "Auto chaff off", "Auto flare on", "Auto flare off", "In range",
        "Out of range", "Target locked", "Too close", "Target acquired", "Lock lost", "Fox two",
        "Target hit", "Tank destroyed", "Helicopter destroyed", "Aircraft destroyed",
        "Vehicle destroyed", "Good hit, mines laid", "Ship destroyed", "Missed",
        "Target destroyed", "No target", "Out of ammunition", "Cannon jammed"}},
      {295, 8, {"en-gb-scotland+m1", 160, 45, false},
       {"Doors opening", "Doors closing", "Troops deployed", "Soldier aboard", "All troops aboard",
        "Cargo secure", "Gear down", "Gear up"}},
      {303, 26, {"en-us+f3", 150, 60, false},
       {"Warning, engine fire", "Warning, left engine failure", "Warning, right engine failure",
        "Warning, hydraulic failure", "Warning, radar failure", "Warning, radar jammer failure",
        "Warning, chaff failure", "Warning, flare failure", "Warning, I R jammer failure",
        "Warning, communications failure", "Warning, navigation failure",
        "Warning, weapons system failure", "Pull up, pull up", "Altitude, altitude",
        "Fuel low", "Bingo fuel", "Rotor overspeed", "Engine over torque", "Missile launch",
        "Ground fire", "Radar lock", "Master caution", "Gearbox temperature",
        "Retreating blade stall", "Engine overheat", "Systems normal"}},
      {329, 30, {"en-us+m4", 165, 35, true},
       {"All units, this is Top Ranger", "Vrel, engage targets in your area",
        "Vrel, attack the convoy", "Vrel, escort the transports", "Vrel, destroy the radar site",
        "Vrel, protect the base", "Vrel, clear the landing zone", "Vrel, report status",
        "Vrel, the enemy is retreating", "Vrel, the enemy is advancing"}},
      {359, 80, {"en-us+m1", 175, 50, true},
       {"Roger that", "Copy", "Say again", "Negative", "Reconnaissance point reached",
        "Moving out", "Contact, front", "Taking fire", "Need support here", "Man down"}},
  };
  return all;
}

// Made-up lines beyond a range's own, the same on every run.
std::string extra_line(const Range& range, int32_t index) {
  static const char* const things[] = {"armour", "trucks", "infantry", "a helicopter", "a gun",
                                       "a missile site", "boats", "a convoy"};
  static const char* const callers[] = {"Alpha", "Bravo", "Charlie", "Delta", "Echo", "Foxtrot"};
  // The steps 5 and 3 share no factor with 12 and 8, so each list is walked in full before it
  // repeats. The pair comes round every 24 indices. Index 40 gives 200 % 12 = 8 and 120 % 8 = 0:
  // "armour at eight o'clock".
  const char* clock = clocks[(index * 5) % 12];
  const char* thing = things[(index * 3) % 8];
  char line[128];
  if (range.first_row == 139) {
    std::snprintf(line, sizeof line, "%s at %s o'clock", thing, clock);
  } else if (range.first_row == 40) {
    // Distances run from 2 to 10 miles. Index 16, the first made-up line of this range, reads
    // "Bandit, eight o'clock, 9 miles".
    std::snprintf(line, sizeof line, "Bandit, %s o'clock, %d miles", clock, 2 + index % 9);
  } else {
    std::snprintf(line, sizeof line, "%s %d, %s at %s o'clock", callers[index % 6], 1 + index % 4,
                  thing, clock);
  }
  return line;
}

// `speaker` is not owned; it points at the static range table or at `narrator`, both of which
// outlive the clips.
struct Clip {
  int32_t row;  // seeds its noise and keys its cache entry
  std::string text;
  const Speaker* speaker;
  std::string file;
  bool narration;  // a mission's narration streams at the engine's own rate
};

std::vector<Clip> clips() {
  std::vector<Clip> all;
  for (const Range& range : ranges())
    for (int32_t i = 0; i < range.count; ++i) {
      // Past the end of the written lines the text is made up, so adding a line to a range
      // replaces the made-up one at that index and moves no row.
      const bool own = i < static_cast<int32_t>(range.lines.size());
      const int32_t row = range.first_row + i;
      all.push_back({row, own ? range.lines[i] : extra_line(range, i), &range.speaker, effect[row].file_name, false});
    }
  return all;
}

// The briefing officer who reads the missions and the campaign out.
const Speaker narrator{"en-gb-x-rp", 150, 42, false};
// Lies far above the effect rows, so the noise seeds and cache entries of narrations stay apart
// from those of the other clips.
constexpr int32_t FIRST_NARRATION_ROW = 10000;
// The level a won campaign stands at, which names its closing narration.
constexpr int32_t WON_CAMPAIGN_LEVEL = 11;

// The text of one section of a mission or situation text, its lines joined.
std::string section_text(const std::string& file, const std::string& tag) {
  std::string out;
  bool in = false;
  std::size_t at = 0;
  while (at < file.size()) {
    std::size_t end = file.find('\n', at);
    if (end == std::string::npos) end = file.size();
    std::string line = file.substr(at, end - at);
    at = end + 1;
    // One colon opens a heading, which ends the section before it. A line starting with two colons
    // is text.
    if (line.size() > 1 && line[0] == ':' && line[1] != ':') {
      std::string upper = line;
      for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      in = upper == tag;
      continue;
    }
    if (!in) continue;
    // A doubled colon stands for a colon within text: "Task::go" becomes "Task: go".
    for (std::size_t k; (k = line.find("::")) != std::string::npos;) line.replace(k, 2, ": ");
    if (!out.empty()) out += ' ';
    out += line;
  }
  return out;
}

// The narrations of the missions and campaign texts among `files`.
std::vector<Clip> narration_clips(const std::vector<DataFile>& files) {
  std::vector<Clip> all;
  const auto add = [&](const std::string& name, const std::string& text) {
    // An empty section makes no clip and uses no row. Rows follow the order of the clips, so a
    // text added in the middle renumbers those after it, and they are spoken again because the row
    // is in the cache key.
    if (text.empty()) return;
    all.push_back({FIRST_NARRATION_ROW + static_cast<int32_t>(all.size()), text, &narrator,
                   "speech\\" + name + ".raw", true});
  };
  for (const DataFile& f : files) {
    // "missdata\<CODE><flow letter><nn>.txt"
    if (f.name.size() != 21 || f.name.rfind("missdata\\", 0) != 0 || f.name.compare(17, 4, ".txt") != 0) continue;
    // The prefix takes 9 characters, the code 5, the flow letter 1, the digits 2 and the ending 4,
    // which makes the 21 tested above.
    const std::string code = f.name.substr(9, 5), digits = f.name.substr(15, 2);
    const char flow = f.name[14];
    const std::string text(f.bytes.begin(), f.bytes.end());
    if (code == "SARAT" && flow == 'T') {
      add("SARATT" + digits, section_text(text, ":TITLE") + ". " + section_text(text, ":DESCRIPTION"));
    } else if (code != "SARAT" && (flow == 'S' || flow == 'C')) {
      add(code + flow + digits, section_text(text, ":TITLE") + ". " + section_text(text, ":DESCRIPTION"));
    } else if (code != "SARAT" && flow == 'L') {
      // A situation file's texts: before a level's mission and after a
      // failed one; file 0's start and end of the campaign.
      const int level = std::stoi(digits);
      // The digits of a situation file must be a number, or stoi throws. For a code ABCDE, file
      // L03 gives ABCDEL03 and ABCDED03, while L00 gives ABCDEL00 and ABCDEE11.
      if (level == 0) {
        add(code + "L00", section_text(text, ":DESCRIPTION"));
        add(code + "E" + std::to_string(WON_CAMPAIGN_LEVEL), section_text(text, ":SUCCESS"));
      } else {
        add(code + "L" + digits, section_text(text, ":SITUATION"));
        add(code + "D" + digits, section_text(text, ":FAILURE"));
      }
    }
  }
  return all;
}

// Runs the engine with `arguments` (no shell) and returns what it wrote.
bool run_engine(const std::vector<std::string>& arguments, std::vector<uint8_t>& output) {
  int pipe_ends[2];
  if (pipe(pipe_ends) != 0) return false;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // These actions run in the child, in this order: standard output becomes the pipe, the unused
  // read end is closed and messages are dropped.
  posix_spawn_file_actions_adddup2(&actions, pipe_ends[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipe_ends[0]);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", 1, 0);
  std::vector<char*> argv;
  // The pointers lead into the strings of `arguments`, which must live until the spawn returns;
  // the cast is needed because the call takes char* without changing the text.
  for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t child = 0;
  const int spawned = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent has to give up its write end, or the read loop would never see the end of the data.
  close(pipe_ends[1]);
  if (spawned != 0) {
    close(pipe_ends[0]);
    return false;
  }
  uint8_t block[65536];
  // A result of 0 means that the writers have closed the pipe; a read error ends the loop as well,
  // and the exit status then decides.
  for (ssize_t n; (n = read(pipe_ends[0], block, sizeof block)) != 0;) {
    if (n < 0) break;
    output.insert(output.end(), block, block + n);
  }
  close(pipe_ends[0]);
  int status = 0;
  // Waits only after the pipe is drained. Waiting first could hang, with the child blocked on a
  // full pipe and the parent blocked on the child.
  waitpid(child, &status, 0);
  // A program that cannot be started may show up here as exit status 127 instead of as a spawn
  // error; both give false.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The text is a single argument and passes through no shell, so quotes and apostrophes need no
// escaping. This list also feeds cache_key: a new voice, speed, pitch or wording gives a new cache
// entry.
std::vector<std::string> engine_arguments(const Clip& clip) {
  return {"espeak-ng", "-v", clip.speaker->voice, "-s", std::to_string(clip.speaker->speed), "-p",
          std::to_string(clip.speaker->pitch), "--stdout", clip.text};
}

// 64-bit FNV-1a of the engine's version, the clip's form and its arguments.
std::string cache_key(const std::string& version, const std::vector<std::string>& arguments) {
  uint64_t h = 1469598103934665603ull;
  auto mix = [&h](const std::string& s) {
    for (unsigned char c : s) h = (h ^ c) * 1099511628211ull;
    // Closes each string with a byte that UTF-8 text never contains, so "ab", "c" and "a", "bc" do
    // not run together into the same input.
    h = (h ^ 0xFF) * 1099511628211ull;
  };
  mix(version);
  for (const std::string& a : arguments) mix(a);
  char name[32];
  std::snprintf(name, sizeof name, "%016llx.raw", static_cast<unsigned long long>(h));
  return name;
}

// The samples of the engine's WAV output (16-bit mono), as -1..1.
Signal wav_samples(const std::vector<uint8_t>& wav) {
  Signal s;
  // Chunks start after the 12 byte RIFF header, each with a four byte name and a little-endian
  // size. With no data chunk the result is empty, which speak_clips counts as a failure.
  for (std::size_t at = 12; at + 8 <= wav.size();) {
    const uint32_t size = wav[at + 4] | wav[at + 5] << 8 | wav[at + 6] << 16 | static_cast<uint32_t>(wav[at + 7]) << 24;
    if (std::equal(wav.begin() + at, wav.begin() + at + 4, "data")) {
      // Written to a pipe, the size may be a placeholder: take what is there.
      for (std::size_t i = at + 8; i + 1 < wav.size(); i += 2)
        s.push_back(static_cast<int16_t>(wav[i] | wav[i + 1] << 8) / 32768.0);
      break;
    }
    // Chunks are padded to an even length: one of 17 bytes moves on by 8 + 17 + 1 = 26.
    at += 8 + size + (size & 1);
  }
  return s;
}

// A voice over the radio: the telephone band, clipped hard, a hiss, and a
// burst of squelch at either end.
Signal radio(const Signal& voice, uint32_t seed) {
  Biquad high(Biquad::HIGH_PASS, 350, 0.7, ENGINE_RATE), high2(Biquad::HIGH_PASS, 350, 0.7, ENGINE_RATE);
  Biquad low(Biquad::LOW_PASS, 2800, 0.7, ENGINE_RATE), low2(Biquad::LOW_PASS, 2800, 0.7, ENGINE_RATE);
  const int32_t squelch = samples_of(0.08, ENGINE_RATE);
  // The voice gains 0.08 s, or 1764 samples, at either end for the squelch. The length is thus at
  // least twice the squelch, and the subtraction in the loop cannot go below zero.
  Signal out(voice.size() + 2 * squelch);
  Noise hiss(seed);
  Biquad hiss_band(Biquad::BAND_PASS, 2000, 0.5, ENGINE_RATE);
  for (std::size_t i = 0; i < out.size(); ++i) {
    // Signed, because the position in the voice is negative during the opening squelch.
    const std::ptrdiff_t v = static_cast<std::ptrdiff_t>(i) - squelch;
    const double x = v >= 0 && v < static_cast<std::ptrdiff_t>(voice.size()) ? voice[v] : 0.0;
    // Two filters of each kind in a row cut more steeply than one. They run on through the closing
    // squelch with zeros, so the end of the voice rings out instead of stopping short.
    const double band = low2.step(low.step(high2.step(high.step(x * 2.5))));
    const bool open = i < static_cast<std::size_t>(squelch) || i >= out.size() - squelch;
    // The hiss is added after the tanh, so it is not squashed along with the voice, and it drops
    // from 0.35 to 0.04 while the voice plays.
    out[i] = std::tanh(band * 2.0) * 0.8 + hiss_band.step(hiss.next()) * (open ? 0.35 : 0.04);
  }
  return out;
}

// Narrations keep the full rate and skip the filters; other clips are halved in rate. Any change
// to these steps calls for a new CLIP_FORM.
std::vector<uint8_t> finish_clip(Signal s, uint32_t seed, bool full_rate) {
  // Down to the clip's rate, filtered first so nothing folds back.
  Biquad a(Biquad::LOW_PASS, 4500, 0.7, ENGINE_RATE), b(Biquad::LOW_PASS, 4500, 0.7, ENGINE_RATE);
  Signal clip;
  if (full_rate) clip = std::move(s);
  for (std::size_t i = 0; !full_rate && i < s.size(); ++i) {
    // Runs for every input sample, even those dropped below, because the filter needs the unbroken
    // signal. Its 4500 Hz lies under 5512.5 Hz, half the clip's rate.
    const double v = b.step(a.step(s[i]));
    if (i % 2 == 0) clip.push_back(v);
  }
  const int32_t rate = full_rate ? ENGINE_RATE : CLIP_RATE;
  // Comes after the filtering, which changes the peak, and before the fade, so that the peak is
  // measured on the untouched voice.
  normalise(clip, 0.9);
  fade_ends(clip, rate, 0.01);
  // A little silence after: the stream's end may clip its last bytes.
  clip.resize(clip.size() + samples_of(0.1, rate), 0.0);
  return to_unsigned_8(clip, seed);
}

// Two short tones in place of a voice, pitched by the row.
Signal stand_in_clip(int32_t row) {
  Signal s(samples_of(0.5, ENGINE_RATE));
  const double f = 500.0 + 7.0 * (row % 64);
  for (std::size_t i = 0; i < s.size(); ++i) {
    const double t = static_cast<double>(i) / ENGINE_RATE;
    // The tones last 0.18 s each with 0.08 s of silence between, and the pitch changes at 0.22 s,
    // inside the silence. The low-pass below rounds off the hard edges of this gate.
    const double gate = (t < 0.18 || (t > 0.26 && t < 0.44)) ? 1.0 : 0.0;
    s[i] = 0.6 * gate * std::sin(TWO_PI * (t < 0.22 ? f : f * 1.25) * t);
  }
  Biquad smooth(Biquad::LOW_PASS, 1500, 0.7, ENGINE_RATE);
  for (double& v : s) v = smooth.step(v);
  return s;
}

// An empty answer means that the engine cannot be run. The text is also part of the cache key, so
// another engine version speaks the clips afresh.
std::string engine_version() {
  std::vector<uint8_t> out;
  if (!run_engine({"espeak-ng", "--version"}, out)) return {};
  return std::string(out.begin(), out.end());
}

}  // namespace

// The environment variable wins over the folder beside the program. An empty result, also from a
// variable set to nothing, turns the cache off.
std::string speech_cache_directory() {
  if (const char* named = std::getenv("VREL_SPEECH_CACHE")) return named;
  std::error_code error;
  const auto program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return {};
  return (program.parent_path() / "speech-cache").string();
}

namespace {

// Takes each clip from the cache or has it spoken and finished, on several threads, then appends
// the results to `files`.
void speak_clips(const std::vector<Clip>& all, std::vector<DataFile>& files) {
  const std::string version = engine_version();
  if (version.empty())
    std::fprintf(stderr, "vrel-data: espeak-ng not found: the speech clips are tones\n");
  const std::string cache = speech_cache_directory();
  if (!cache.empty() && !version.empty()) {
    std::error_code ignored;
    // An error is ignored because the cache is optional: reading then finds nothing and the clip
    // is spoken as usual.
    std::filesystem::create_directories(cache, ignored);
  }
  // Sized before the threads start, so each worker fills its own slots without a lock and the
  // vector never moves.
  std::vector<std::vector<uint8_t>> made(all.size());
  std::atomic<std::size_t> next{0};
  std::atomic<int> failed{0};
  auto speak = [&] {
    // The atomic increment hands each index to one worker, and quick workers simply take more
    // clips.
    for (std::size_t i; (i = next++) < all.size();) {
      const Clip& clip = all[i];
      const std::vector<std::string> arguments = engine_arguments(clip);
      // The row belongs in the key because it seeds the noise: two rows with the same words still
      // differ in their bytes.
      const std::string cached =
          cache.empty() || version.empty()
              ? ""
              : cache + "/" + cache_key(version + CLIP_FORM + std::to_string(clip.row), arguments);
      if (!cached.empty()) {
        std::ifstream in(cached, std::ios::binary);
        made[i].assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        // A missing file and an empty one both read as no bytes, and the clip is made again.
        if (!made[i].empty()) continue;
      }
      std::vector<uint8_t> wav;
      Signal voice;
      if (!version.empty() && run_engine(arguments, wav)) voice = wav_samples(wav);
      const bool spoken = !voice.empty();
      if (!spoken) {
        // Counted only when the engine is there; its absence has been reported once above.
        if (!version.empty()) ++failed;
        voice = stand_in_clip(clip.row);
      }
      if (clip.speaker->radio) voice = radio(voice, 5000 + clip.row);
      made[i] = finish_clip(std::move(voice), 7000 + clip.row, clip.narration);
      // Tones are not stored, so a clip that failed is tried again on the next run.
      if (spoken && !cached.empty()) write_file_atomically(cached.c_str(), made[i].data(), made[i].size());
    }
  };
  std::vector<std::thread> workers;
  // hardware_concurrency may return 0 when the number is unknown, and the clamp then gives one
  // worker.
  const unsigned count = std::clamp(std::thread::hardware_concurrency(), 1u, 6u);
  for (unsigned w = 0; w < count; ++w) workers.emplace_back(speak);
  for (std::thread& w : workers) w.join();
  if (failed) std::fprintf(stderr, "vrel-data: espeak-ng failed on %d clips: tones instead\n", failed.load());
  // Runs after the joins and in the order of `all`, so the order of the files does not depend on
  // which thread finished first.
  for (std::size_t i = 0; i < all.size(); ++i) files.push_back({all[i].file, std::move(made[i])});
}

}  // namespace

void add_speech_files(std::vector<DataFile>& files) { speak_clips(clips(), files); }

// Call this once the mission texts are in `files`. The clips hold copies of their text and are
// complete before speak_clips starts to append to the same vector.
void add_narration_files(std::vector<DataFile>& files) { speak_clips(narration_clips(files), files); }

}  // namespace vrel::data_builder
