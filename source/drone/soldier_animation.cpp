// The soldiers' key-framed animations: movement files read and checked,
// phases advanced, poses interpolated in integers.
#include <cctype>
#include <cstring>
#include <string>

#include "library/debug/debug_log.h"
#include "library/system/files.h"
#include "library/system/memory.h"
#include "source/drone/soldiers.h"

namespace vrel {

// Loads the numbered movement files into a table of sequences, then turns a sequence and a phase
// into a pose. Parsing refuses files whose counts would break playback, so the playback code
// divides by frame count and total time without checks of its own. Manip_Cycle advances a phase,
// and Man_Move writes the pose for it into the single shared `current`, which must therefore be
// used before the next pose is worked out. The frames are heap blocks that the table owns until a
// reload or release_manipulation_data frees them.
ManipulatorSequence manipulator[MANIPULATOR_SEQUENCES] = {};
ManipulatorPose current = {};

// A name's position is the sequence number the choosers in soldier_behaviour.cpp return, so the
// order must not change. Number 11, for instance, is "r_d", which h_def returns for set R.
const char* const manipulator_filenames[MANIPULATOR_SEQUENCES] = {
    "default", "walk",    "walk_jog", "jog",    "jog_run", "run",     "m_w",     "m_wj",   "m_j",
    "m_jr",    "m_r",     "r_d",      "r_w",    "r_wj",    "r_j",     "r_jr",    "r_r",    "s_d",
    "s_w",     "s_wj",    "s_j",      "s_jr",   "s_r",     "die_n",   "die_n_t", "die_e",  "die_e_t",
    "die_s",   "die_s_t", "die_w",    "die_w_t", "ikneel", "kneelup", "okneel",  "r_ik",   "r_ku",
    "r_ok",    "ishoot",  "shootup",  "oshoot", "r_is",    "r_su",    "r_os",    "s_is",   "s_su",
    "s_os",    "idive",   "odive",    "get_in", "get_out", "dshk",    "hmg",     "casualty", "wave",
    "r_wave",  "s_wave",  "gun",      "r_g",    "s_g",     "scratch", "r_s",     "s_s",    "look",
    "r_l",     "s_l",     "hip",      "r_h",    "s_h",     "nuts",    "r_n",     "s_n",    "swing",
    "r_sw",    "s_sw",
};

namespace {

// Reads the text as fscanf with "%d" and " %c" would, but refuses what
// fscanf would quietly leave unread: a missing or malformed number, one
// beyond 32 bits, the end of the text.
struct MovementText {
  const char* at;
  const char* end;

  void skip_space() {
    while (at < end && std::isspace(static_cast<unsigned char>(*at))) ++at;
  }
  bool character(int32_t* out) {
    skip_space();
    if (at >= end || *at == '\0') return false;
    *out = static_cast<unsigned char>(*at++);
    return true;
  }
  bool number(int32_t* out) {
    skip_space();
    const char* p = at;
    bool negative = false;
    if (p < end && (*p == '-' || *p == '+')) negative = *p++ == '-';
    if (p >= end || !std::isdigit(static_cast<unsigned char>(*p))) return false;
    int64_t value = 0;
    for (; p < end && std::isdigit(static_cast<unsigned char>(*p)); ++p) {
      value = value * 10 + (*p - '0');
      // 2147483648 is let through here because it is valid after a minus sign; the range check
      // below refuses it when positive. Stopping this early also keeps a long run of digits from
      // overflowing the 64-bit value.
      if (value > int64_t{INT32_MAX} + 1) return false;
    }
    if (negative) value = -value;
    if (value > INT32_MAX || value < INT32_MIN) return false;
    *out = static_cast<int32_t>(value);
    at = p;
    return true;
  }
};

// Millimetres of the file to world units, truncating toward zero.
int32_t millimetres_to_units(int32_t mm) { return static_cast<int32_t>(int64_t{mm} * 840 / 1000); }

// Needs s->frames already allocated and zeroed for frame_count entries. Returns null on success or
// the text of the fault, and leaves freeing the half-filled frames to the caller.
const char* read_frames(MovementText& text, int32_t version, int32_t angles_per_joint,
                        ManipulatorSequence* s) {
  // The twelfth joint is stored only by versions G and H; for the rest its angles keep the zeros
  // set before reading.
  const int32_t joints = version == 'G' || version == 'H' ? 12 : 11;
  for (int32_t i = 0; i < s->frame_count; ++i) {
    ManipulatorFrame& f = s->frames[i];
    int32_t a = 0, b = 0;
    if (!text.number(&a) || !text.number(&b)) return "a frame's offsets are missing";
    f.first_offset = millimetres_to_units(a);
    f.height_offset = millimetres_to_units(b);
    if (version == 'H' && !text.number(&f.skew)) return "a frame's skew is missing";
    for (int32_t j = 0; j < joints; ++j) {
      if (!text.number(&f.angle[j])) return "a joint angle is missing";
      if (angles_per_joint == 3 && !text.number(&f.second_angle[j])) return "a second angle is missing";
    }
  }
  return nullptr;
}

}  // namespace

// Builds the sequence in a local copy and assigns it to `s` at the end, so a refused file leaves
// `s` untouched. On success the frames belong to `s`.
const char* parse_movement_file(const char* data, std::size_t size, ManipulatorSequence* s) {
  MovementText text{data, data + size};
  int32_t version = 0, mode = 0;
  if (!text.character(&version)) return "the file is empty";
  mode = version;
  // Other versions have no separate play mode: their first character serves as both.
  if ((version == 'G' || version == 'H') && !text.character(&mode)) return "the play mode is missing";
  ManipulatorSequence read = {};
  read.play_mode = mode;
  if (!text.number(&read.frame_count) || !text.number(&read.total_time) || !text.number(&read.stride)) {
    return "the frame count, total time or stride is missing";
  }
  int32_t angles_per_joint = 3;
  if (version != 'H' && !text.number(&angles_per_joint)) return "the angles per joint are missing";
  if (read.frame_count < 1 || read.frame_count > MAX_MANIPULATOR_FRAMES) return "the frame count is out of range";
  if (read.total_time < 1) return "the total time is not positive";
  // Man_Move divides by the number of intervals, which for a sequence played once is the frame
  // count less one, so a single frame would divide by zero.
  if (mode == PLAY_ONCE && read.frame_count < 2) return "a sequence played once has a single frame";
  // Keeps the time per interval in Man_Move at 1 or more, since it is an integer quotient used as
  // a divisor.
  if (read.total_time < read.frame_count) return "the total time is shorter than the frame count";
  if (read.stride < 1) return "the stride is not positive";
  const std::size_t bytes = sizeof(ManipulatorFrame) * static_cast<std::size_t>(read.frame_count);
  read.frames = static_cast<ManipulatorFrame*>(VREL_MALLOC(bytes));
  std::memset(read.frames, 0, bytes);
  if (const char* fault = read_frames(text, version, angles_per_joint, &read)) {
    VREL_FREE(read.frames);
    return fault;
  }
  *s = read;
  return nullptr;
}

int32_t Manip_Load(ManipulatorSequence* sequence, const char* name) {
  const std::string file = std::string("3DDATA\\") + name + ".ROT";
  if (!file_exists(file.c_str())) {
    VREL_FATAL("Unable to open movement file %s", name);
    return 1;
  }
  std::size_t size = 0;
  char* text = static_cast<char*>(VREL_LOAD_LIMITED_FILE(file.c_str(), &size, MOVEMENT_FILE_LIMIT));
  if (!text) {
    VREL_FATAL("Unable to open movement file %s", name);
    return 1;
  }
  // Frames from an earlier load are freed first, or clearing the sequence would lose the only
  // pointer to them.
  if (sequence->frames) VREL_FREE(sequence->frames);
  *sequence = {};
  const char* fault = parse_movement_file(text, size, sequence);
  VREL_FREE(text);
  if (fault) VREL_FATAL("Movement file %s: %s", file.c_str(), fault);
  return 1;
}

void initialise_manipulation_data() {
  for (int32_t i = 0; i < MANIPULATOR_SEQUENCES; ++i) Manip_Load(&manipulator[i], manipulator_filenames[i]);
}

void release_manipulation_data() {
  for (ManipulatorSequence& s : manipulator) {
    if (s.frames) VREL_FREE(s.frames);
    // Clearing the entry drops the freed pointer, so a later load or second release doesn't free
    // it again.
    s = {};
  }
}

// Returns 1 when the end is reached. With a total of 1000, phase 950 and a step of 100, a looping
// sequence goes on at 50, while one played once stays at 1000 and reports completion on each
// further call.
int32_t Manip_Cycle(const ManipulatorSequence* s, int32_t dt, int32_t* phase) {
  const int64_t total = s->total_time;
  int64_t p = int64_t{*phase} + dt;
  int32_t completed = 0;
  if (p >= total) {
    completed = 1;
    p = s->play_mode == PLAY_ONCE ? total : p % total;
  }
  if (p > total) VREL_FATAL("Cycled value too big!");
  if (p < 0) VREL_FATAL("Cycled value is negative!");
  *phase = static_cast<int32_t>(p);
  return completed;
}

void Man_Move(const ManipulatorSequence* s, int32_t phase) {
  const int64_t total = s->total_time;
  const int32_t n = s->frame_count;
  const ManipulatorFrame* frames = s->frames;
  // The aim elevation rides in the phase and may run past a short sequence.
  const int64_t at = phase < 0 ? 0 : phase > total ? total : phase;
  // The end is handled apart because the frame index worked out below would equal the interval
  // count, which for a looping sequence lies past the last frame.
  if (at == total) {
    const ManipulatorFrame& last = frames[n - 1];
    current.height_offset = last.height_offset;
    current.skew = static_cast<BinaryAngle>(last.skew) * 65536u;
    for (int32_t j = 0; j < MANIPULATOR_JOINTS; ++j) {
      current.angle[j] = static_cast<BinaryAngle>(last.angle[j]) * 65536u;
      current.second_angle[j] = static_cast<BinaryAngle>(last.second_angle[j]) * 65536u;
    }
    return;
  }
  // A looping sequence has one more interval than one played once, from its last frame back to its
  // first.
  const int64_t m = s->play_mode == PLAY_ONCE ? n - 1 : n;
  const int64_t per = total / m;
  // Stands in for 65536 / per, so angles can be blended by multiplication alone and wrap freely
  // where a division would spoil the wrapped value.
  const auto scale = static_cast<uint32_t>(m * 65536 / total);
  const int64_t f = at * m / total;
  const int64_t g = f + 1 == n ? 0 : f + 1;
  // Time left to the next frame, with `a` the time since the previous one. For 4 looping frames
  // over 1000 at 300: f is 1, g is 2, h is 200, a is 50 and per is 250, so frame 1 weighs four
  // fifths. At 900 the next frame is 0 and h comes out as -900, hence the added total.
  int64_t h = g * total / m - at;
  if (h < 0) h += total;
  int64_t a = at - f * total / m;
  if (a < 0) a += total;
  const ManipulatorFrame& from = frames[f];
  const ManipulatorFrame& to = frames[g];
  current.height_offset = static_cast<int32_t>((h * from.height_offset + a * to.height_offset) / per);
  // Angles wrap in 32 bits as they turn.
  const auto hu = static_cast<uint32_t>(h), au = static_cast<uint32_t>(a);
  const auto blend = [&](int32_t x, int32_t y) {
    return scale * hu * static_cast<uint32_t>(x) + scale * au * static_cast<uint32_t>(y);
  };
  current.skew = blend(from.skew, to.skew);
  for (int32_t j = 0; j < MANIPULATOR_JOINTS; ++j) {
    current.angle[j] = blend(from.angle[j], to.angle[j]);
    current.second_angle[j] = blend(from.second_angle[j], to.second_angle[j]);
  }
}

}  // namespace vrel
