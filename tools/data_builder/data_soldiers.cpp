// The soldiers' movement files, written from our own key poses, and the
// articulated soldier object: two legs (thigh, shin, foot), the left arm
// (upper arm, forearm), the right arm (upper arm, forearm, the weapon in the
// hand), the torso and a pack.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "source/drone/soldiers.h"
#include "tools/data_builder/data_3d.h"

namespace vrel::data_builder {

namespace {

// Joints: 1 right upper arm, 2 right forearm, 3 right thigh, 4 right shin,
// 5 right foot, 6 left upper arm, 7 left forearm, 8 left thigh, 9 left shin,
// 10 left foot, 11 the weapon. Degrees; positive swings a limb forward.
struct Pose {
  double height = 0;  // mm of the hips above the ground, from the legs
  double climb = 0;   // mm stood up on something (a helicopter's sill)
  double skew = 0;
  double angle[12] = {};
  double second[12] = {};
};

Pose standing(bool armed) {
  Pose p;
  if (armed) {
    p.angle[1] = 15, p.angle[2] = 75, p.angle[11] = -70;  // rifle across the chest
    p.angle[6] = 35, p.angle[7] = 60;
  } else {
    p.angle[1] = 4, p.angle[2] = 10, p.angle[6] = 4, p.angle[7] = 10;
  }
  p.second[1] = -6, p.second[6] = 6;
  return p;
}

// One step of a gait: `swing` degrees of thigh each way, knees bent by
// `knee`, arms swinging `lean_arms` (the hands free).
Pose stride_pose(bool armed, double t, double swing, double knee, double lean_arms) {
  Pose p = standing(armed);
  const double s = std::sin(2 * M_PI * t), c = std::cos(2 * M_PI * t);
  p.angle[3] = swing * s;
  p.angle[8] = -swing * s;
  p.angle[4] = -knee * (0.5 + 0.5 * std::max(0.0, -c));
  p.angle[9] = -knee * (0.5 + 0.5 * std::max(0.0, c));
  p.angle[5] = 0.3 * swing * s;
  p.angle[10] = -0.3 * swing * s;
  if (!armed) {
    p.angle[1] = -lean_arms * s, p.angle[6] = lean_arms * s;
    p.angle[2] = p.angle[7] = 15 + lean_arms * 0.5;
  }
  return p;
}

Pose kneeling(bool armed) {
  Pose p = standing(armed);
  p.angle[3] = 85, p.angle[4] = -90, p.angle[5] = 5;    // right knee up
  p.angle[8] = -10, p.angle[9] = -100, p.angle[10] = 20;  // left knee down
  return p;
}

// The rifle raised to the shoulder and pointed `elevation` degrees up.
Pose aiming(Pose base, double elevation) {
  base.angle[1] = 70 + elevation, base.angle[2] = 20, base.angle[11] = -90;
  base.angle[6] = 85 + elevation, base.angle[7] = 10;
  base.second[1] = 8, base.second[6] = -20;
  base.skew = 20;
  return base;
}

// Shot down onto both knees, slumped on the heels, arms hanging loose.
Pose fallen(int direction) {
  Pose p;
  p.angle[3] = p.angle[8] = 25;
  p.angle[4] = p.angle[9] = -125;
  p.angle[5] = p.angle[10] = -40;
  p.angle[1] = 10 + 15 * direction, p.angle[6] = 25 - 15 * direction;
  p.angle[2] = p.angle[7] = 5;
  p.second[1] = -25, p.second[6] = 25;
  p.angle[11] = 60;  // the rifle slipping from the hand
  p.skew = 30 * direction;
  return p;
}

Pose blend(const Pose& a, const Pose& b, double t) {
  Pose p;
  p.climb = a.climb + (b.climb - a.climb) * t;
  p.skew = a.skew + (b.skew - a.skew) * t;
  for (int j = 0; j < 12; ++j) {
    p.angle[j] = a.angle[j] + (b.angle[j] - a.angle[j]) * t;
    p.second[j] = a.second[j] + (b.second[j] - a.second[j]) * t;
  }
  return p;
}

struct Movement {
  char version;  // 'G', 'H' or 0 (an 11-joint file)
  char mode;
  int total_time;
  int stride;
  std::vector<Pose> frames;
};

// Leg lengths of the model (world units): thigh, shin, the boot's depth.
constexpr double THIGH_LENGTH = 1.5 * FOOT, SHIN_LENGTH = 1.38 * FOOT, BOOT_DEPTH = 0.25 * FOOT;

// The hips as high as the lower leg reaches down: a knee or a boot on the
// ground, never through it.
void stand_on_the_ground(Pose& p) {
  double lowest = 0;
  for (int hip : {3, 8}) {
    const double t = p.angle[hip] * M_PI / 180, k = (p.angle[hip] + p.angle[hip + 1]) * M_PI / 180;
    const double knee = THIGH_LENGTH * std::cos(t) + 0.28 * FOOT * std::fabs(std::sin(t));
    const double ankle = THIGH_LENGTH * std::cos(t) + SHIN_LENGTH * std::cos(k) + BOOT_DEPTH;
    lowest = std::max(lowest, std::max(knee, ankle));
  }
  p.height = lowest * 1000 / 840 + p.climb;
}

int raw(double degrees) { return static_cast<int>(std::lround(degrees * 65536.0 / 360.0)); }

std::string format_movement(const Movement& m) {
  std::string text;
  char line[64];
  if (m.version) text += m.version;
  text += m.mode;
  text += '\n';
  std::snprintf(line, sizeof line, "%d %d %d\n", static_cast<int>(m.frames.size()), m.total_time, m.stride);
  text += line;
  const auto number = [&](long value) {
    std::snprintf(line, sizeof line, " %ld", value);
    text += line;
  };
  if (m.version != 'H') text += "3\n";  // a second angle for each joint
  const int joints = m.version ? 12 : 11;
  for (Pose p : m.frames) {
    stand_on_the_ground(p);
    text += '0';
    number(std::lround(p.height));
    if (m.version == 'H') number(raw(p.skew));
    for (int j = 0; j < joints; ++j) {
      number(raw(p.angle[j]));
      number(raw(p.second[j]));
    }
    text += '\n';
  }
  return text;
}

Movement gait(bool armed, double speed_fraction) {
  const double swing = 22 + 20 * speed_fraction, knee = 25 + 50 * speed_fraction;
  Movement m{'G', 'L', static_cast<int>(1000 - 300 * speed_fraction), 0, {}};
  // The feet keep pace with the ground: a cycle covers two steps.
  const double cycle = (1300 + 1500 * speed_fraction);
  m.stride = static_cast<int>(cycle * 300000 / (256.0 * m.total_time));
  for (int i = 0; i < 8; ++i) {
    m.frames.push_back(stride_pose(armed, i / 8.0, swing, knee, 25 + 15 * speed_fraction));
  }
  return m;
}

Movement once(const Pose& from, const Pose& to, int time, int frames = 4) {
  Movement m{'H', 'I', time, 1000, {}};
  for (int i = 0; i < frames; ++i) m.frames.push_back(blend(from, to, i / double(frames - 1)));
  return m;
}

Movement hold(const Pose& pose, int time) {
  Movement m{'G', 'L', time, 1000, {pose, pose}};
  return m;
}

// A short fidget from the stance and back: `moves` changes some joints.
Movement fidget(const Pose& base, void (*moves)(Pose&)) {
  Pose mid = base;
  moves(mid);
  Movement m{'G', 'I', 2400, 1000, {base, mid, mid, base}};
  return m;
}

void add_movements(std::vector<DataFile>& files) {
  std::vector<Movement> set(MANIPULATOR_SEQUENCES);
  // The animation sets: A unarmed, M rifle, R launcher, S shoulder missile.
  const bool armed_by_set[] = {false, true, true, true};
  for (int k = 0; k < 4; ++k) {
    const bool armed = armed_by_set[k];
    int i = k == 0 ? 1 : k == 1 ? 6 : k == 2 ? 11 : 17;
    if (k >= 2) set[i++] = hold(standing(armed), 4000);  // r_d, s_d
    for (double f : {0.0, 0.25, 0.5, 0.75, 1.0}) set[i++] = gait(armed, f);
  }
  // Set M's default pose is set A's: one file serves both.
  set[0] = hold(standing(false), 4000);
  set[1].version = 0;  // an 11-joint walk: the hands carry nothing
  const Pose dead_from = standing(true);
  for (int d = 0; d < 8; ++d) {
    Movement m = once(dead_from, fallen(d % 4 - 1), d % 2 ? 700 : 1400, d % 2 ? 3 : 5);
    set[23 + d] = m;
  }
  for (int k = 0; k < 3; ++k) {
    const Pose stand = standing(true), kneel = kneeling(true);
    const int kneel_base = k == 0 ? 31 : 34, shoot_base = k == 0 ? 37 : k == 1 ? 40 : 43;
    if (k < 2) {
      set[kneel_base] = once(stand, aiming(kneel, 0), 900);
      set[kneel_base + 1] = once(aiming(kneel, 0), aiming(kneel, 90), 10000, 2);
      set[kneel_base + 2] = once(aiming(kneel, 0), stand, 900);
    }
    set[shoot_base] = once(stand, aiming(stand, 0), 600);
    set[shoot_base + 1] = once(aiming(stand, 0), aiming(stand, 90), 10000, 2);
    set[shoot_base + 2] = once(aiming(stand, 0), stand, 600);
  }
  Pose dive = standing(true);
  dive.angle[3] = dive.angle[8] = 60, dive.angle[1] = dive.angle[6] = 150;
  set[46] = once(standing(true), dive, 800);
  set[47] = once(dive, standing(true), 1000);
  Pose step_up = standing(true);
  step_up.climb = 300, step_up.angle[3] = 70, step_up.angle[4] = -80;
  set[48] = once(standing(true), step_up, 700);
  set[49] = once(step_up, standing(true), 700);
  // Gunners: the phase is the gun's elevation, up to 1000 for 45 degrees.
  Pose gunner = standing(false);
  gunner.angle[1] = gunner.angle[6] = 60, gunner.angle[2] = gunner.angle[7] = 30;
  Pose gunner_up = gunner;
  gunner_up.angle[1] = gunner_up.angle[6] = 100;
  set[50] = once(gunner, gunner_up, 1000, 2);
  set[51] = once(gunner, gunner_up, 1000, 2);
  // The front stretcher bearer walks with both hands at the poles.
  Movement carry = gait(false, 0);
  for (Pose& p : carry.frames) p.angle[1] = p.angle[6] = -10, p.angle[2] = p.angle[7] = 40;
  set[52] = carry;
  for (int k = 0; k < 3; ++k) {
    const Pose base = standing(k > 0);
    Pose up = base;
    up.angle[6] = 170, up.second[6] = 20, up.angle[7] = 20;
    Pose across = up;
    across.second[6] = -10;
    set[53 + k] = Movement{'G', 'I', 2000, 1000, {base, up, across, up, across, base}};
    const auto idx = [&](int fidget_number) { return 56 + k + 3 * fidget_number; };
    set[idx(0)] = fidget(base, [](Pose& p) { p.angle[1] = 40, p.angle[2] = 90, p.angle[11] = -100; });  // gun
    set[idx(1)] = fidget(base, [](Pose& p) { p.angle[6] = 150, p.angle[7] = 120, p.second[6] = 20; });  // scratch
    set[idx(2)] = fidget(base, [](Pose& p) { p.skew = 40; });                                             // look
    set[idx(3)] = fidget(base, [](Pose& p) { p.angle[6] = -20, p.angle[7] = 100, p.second[6] = 40; });  // hip
    set[idx(4)] = fidget(base, [](Pose& p) { p.angle[6] = 20, p.angle[7] = 70, p.second[6] = -30; });   // nuts
    set[idx(5)] = fidget(base, [](Pose& p) { p.angle[1] = 60, p.angle[6] = 60, p.angle[3] = 8; });      // swing
  }
  for (int i = 0; i < MANIPULATOR_SEQUENCES; ++i) {
    const std::string text = format_movement(set[i]);
    files.push_back({std::string("3DDATA\\") + manipulator_filenames[i] + ".ROT",
                     std::vector<uint8_t>(text.begin(), text.end())});
  }
}

// ---- The soldier object ------------------------------------------------------------------

constexpr double F = FOOT;

// Sub-objects of the body, each drawn from its joint.
enum : int32_t {
  THIGH = 1001,
  SHIN = 1002,
  UPPER_ARM = 1003,
  FOREARM = 1004,
  FOOT_PART = 1030,
  TORSO = 1031,
  RIGHT_UPPER_ARM = 1032,
  RIGHT_FOREARM = 1033,
};

}  // namespace

void add_soldier_models(std::vector<ObjectModel>& models) {
  const Paint cloth = shaded(olive()), dark_cloth = shaded(olive() - 3), skin = shaded(ramp_top(76) - 1);
  const Paint boots = shaded(grey() - 4), helmet = shaded(olive() - 5);
  // The limbs hang from their joints along -z.
  models.push_back({THIGH, 0, "Thigh", "Thigh",
                    sequence({gosub(0), part(box(-0.3 * F, 0.3 * F, -0.28 * F, 0.28 * F, -1.5 * F, 0), cloth)}),
                    {{SHIN, {0, 0, -1.5 * F}}}});
  models.push_back({SHIN, 0, "Shin", "Shin",
                    sequence({gosub(0), part(box(-0.24 * F, 0.24 * F, -0.24 * F, 0.24 * F, -1.38 * F, 0), cloth)}),
                    {{FOOT_PART, {0, 0, -1.38 * F}}}});
  models.push_back({FOOT_PART, 0, "Boot", "Boot",
                    part(box(-0.22 * F, 0.22 * F, -0.25 * F, 0.6 * F, -0.25 * F, 0), boots), {}});
  models.push_back({UPPER_ARM, 0, "Arm", "Upper arm",
                    sequence({gosub(0), part(box(-0.2 * F, 0.2 * F, -0.2 * F, 0.2 * F, -1.1 * F, 0), cloth)}),
                    {{FOREARM, {0, 0, -1.1 * F}}}});
  models.push_back({FOREARM, 0, "Arm", "Forearm",
                    sequence({part(box(-0.17 * F, 0.17 * F, -0.17 * F, 0.17 * F, -0.85 * F, 0), cloth),
                              part(box(-0.13 * F, 0.13 * F, -0.13 * F, 0.13 * F, -1.05 * F, -0.85 * F), skin)}),
                    {}});
  // The right arm ends in whatever the soldier carries (a variable part).
  models.push_back({RIGHT_UPPER_ARM, 0, "Arm", "Upper arm",
                    sequence({gosub(0), part(box(-0.2 * F, 0.2 * F, -0.2 * F, 0.2 * F, -1.1 * F, 0), cloth)}),
                    {{RIGHT_FOREARM, {0, 0, -1.1 * F}}}});
  models.push_back({RIGHT_FOREARM, 0, "Arm", "Forearm",
                    sequence({part(box(-0.17 * F, 0.17 * F, -0.17 * F, 0.17 * F, -0.85 * F, 0), cloth),
                              part(box(-0.13 * F, 0.13 * F, -0.13 * F, 0.13 * F, -1.05 * F, -0.85 * F), skin),
                              gosub(0)}),
                    {{0, {0, 0, -0.95 * F}}}});
  NodePtr chest = part(loft({{{-0.7 * F, -0.4 * F, 0}, {0.7 * F, -0.4 * F, 0}, {0.7 * F, 0.4 * F, 0}, {-0.7 * F, 0.4 * F, 0}},
                             {{-0.9 * F, -0.45 * F, 2.2 * F}, {0.9 * F, -0.45 * F, 2.2 * F}, {0.9 * F, 0.45 * F, 2.2 * F},
                              {-0.9 * F, 0.45 * F, 2.2 * F}}}),
                       dark_cloth);
  NodePtr head = part(box(-0.3 * F, 0.3 * F, -0.32 * F, 0.32 * F, 2.35 * F, 3.0 * F), skin);
  NodePtr helmet_top = part(cylinder_z(0, 0, 2.85 * F, 3.25 * F, 0.45 * F, 0.3 * F, 8), helmet);
  models.push_back({TORSO, 0, "Torso", "Torso",
                    split(2, 2.3 * F, chest, split(2, 2.85 * F, head, helmet_top)), {}});
  // Children: 0 left leg, 1 right leg, 2 left arm, 3 right arm (the weapon
  // in its hand), 4 the torso, 5 the pack (a variable part).
  // The hips stand where a standing pose puts them (the first part's height
  // is the root's).
  const double hips = 800;
  const std::vector<SubObject> body = {{THIGH, {-0.4 * F, 0, hips}},
                                       {THIGH, {0.4 * F, 0, hips}},
                                       {UPPER_ARM, {-1.05 * F, 0, hips + 2.0 * F}},
                                       {RIGHT_UPPER_ARM, {1.05 * F, 0, hips + 2.0 * F}},
                                       {TORSO, {0, 0, hips}},
                                       {0, {0, -0.8 * F, hips + 1.2 * F}}};
  NodePtr legs = split(0, 0, gosub(0), gosub(1));
  // A patch of trodden ground under the feet.
  NodePtr ground = part(box(-0.7 * F, 0.7 * F, -0.7 * F, 0.7 * F, 0, 0.12 * F), shaded(olive() - 6));
  NodePtr figure = sequence(
      {ground, split(1, -0.5 * F, gosub(5), split(0, -0.9 * F, gosub(2), split(0, 0.9 * F, sequence({legs, gosub(4)}), gosub(3))))});
  // The box holds the man standing with his arms at his sides: what hits
  // him, and the height he sees and shoots from.
  const std::vector<V3> reach = {{-1.3 * F, -0.9 * F, 0}, {1.3 * F, 0.7 * F, hips + 3.25 * F}};
  for (int32_t number : {640, 743, 916, 917, 918, 919, 920, 921, 984, 987, 988, 989}) {
    ObjectModel m{number, 0, "Soldier", "Infantry", figure, body, -1, 0, OBJECT_COLLIDABLE};
    m.reach = reach;
    models.push_back(std::move(m));
  }
}

void add_movement_files(std::vector<DataFile>& files) { add_movements(files); }

}  // namespace vrel::data_builder
