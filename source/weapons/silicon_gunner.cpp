/*
 * Finds, holds and drops the helicopter's current target, chosen either by a computed score or by
 * closeness to an aiming point on the screen. silicon_gunner_scan drives the work: it refreshes a
 * held target first, and when there is none scan_for_target walks the sectors round the
 * helicopter, the list visitors fill in a candidate, within_reach filters it and rank_candidate
 * decides whether it replaces the best so far. The stages communicate through the one
 * silicon_gunner record, which the key operations also change between scans. Inside a scan the
 * attack area has to be chosen first, because the mode and priorities it sets steer the filtering
 * and scoring. The laser state is worked out last, from whatever target is left.
 */
#include "source/weapons/silicon_gunner.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "library/3dvisual/ground_objects.h"
#include "library/3dvisual/line_of_sight.h"
#include "library/3dvisual/mobile_objects.h"
#include "library/3dvisual/terrain.h"
#include "library/3dvisual/view_core.h"
#include "library/install/install_lib.h"
#include "library/maths/angles.h"
#include "library/maths/random.h"
#include "library/maths/trig_tables.h"
#include "library/maths/vectors.h"
#include "library/system/keys.h"
#include "source/avionics/cockpits.h"
#include "source/avionics/comms_panel.h"
#include "source/avionics/views.h"
#include "source/drone/drone_tasks.h"
#include "source/drone/waypoints.h"
#include "source/game_state.h"
#include "source/menus/game_flow.h"
#include "source/sound/sound_effects.h"
#include "source/weapons/object_patch_table.h"
#include "source/weapons/player_weapons.h"
#include "source/weapons/weapon_table.h"
#include "source/zknet/two_player_packets.h"

namespace vrel {

SiliconGunnerFlight silicon_gunner{};

// AAA, SAM and APCs; people; aircraft and helicopters; bombers; tanks;
// artillery; radar; hardened shelters.
const int32_t sg_default_target_priorities[SG_PRIORITIES] = {2, 3, 1, 4, 5, 6, 7, 8};

namespace {

// Signed result, so that limits such as -degrees(60) compare directly with angles cast to int32_t.
constexpr int32_t degrees(int32_t d) { return d * static_cast<int32_t>(ANGLE_DEGREE); }

constexpr KeyCode SG_CYCLE_KEY = KEY_S;
constexpr KeyCode SG_TRACK_KEY = KEY_T;
constexpr KeyCode SG_BREAK_KEY = KEY_BACKSPACE;
constexpr int32_t SG_SWITCH_PAUSE = 100;  // ticks between two switches
constexpr int32_t DEFAULT_ATTACK_RADIUS = 2520000;
constexpr int32_t AIR_TARGET_HEIGHT = 7680;
// Starting value of closest_tgt in a scan, in pixels. It exceeds any distance on the screen from a
// central aiming point: from (319, 239) the furthest corner, (639, 479), is 400 away.
constexpr double NO_MANUAL_CANDIDATE = 648.0;
constexpr int32_t LASER_CONE = degrees(25);
constexpr int32_t EN_ROUTE_HEADING_LIMIT = degrees(60);
constexpr int32_t EN_ROUTE_PITCH_HIGH = degrees(20), EN_ROUTE_PITCH_LOW = -degrees(60);
// A sector is 1 << 22 = 4194304 world units wide, so shifting a coordinate right by this gives its
// sector: 10000000 lies in sector 2.
constexpr int32_t SECTOR_SHIFT = 22;
constexpr int32_t SECTORS = 64;
constexpr int32_t FIRST_BOMB = 12, LAST_BOMB = 15;
constexpr int32_t AIR_TO_AIR_MISSILE = 9;
constexpr int32_t ENEMY_SIDE_BITS = 4;

enum CockpitCall : int32_t {
  CALL_TARGET_IN_RANGE = 159,
  CALL_TARGET_OUT_OF_RANGE = 160,
  CALL_TARGET_TOO_CLOSE = 162,
  CALL_TARGET_UNKNOWN = 163,
  CALL_TARGET_LOST = 164,
  CALL_TARGET_UNKNOWN_2 = 360,
};

// Both ends of the range are inclusive; a single object has first equal to last.
struct Recognition {
  int16_t first, last;
  int16_t effect;
};

// The speech that names each 3D object, by object number.
constexpr Recognition recognition_table[] = {
    {1, 1, 239}, {3, 3, 208}, {4, 4, 263}, {16, 16, 280}, {18, 18, 237}, {31, 31, 242},
    {34, 34, 209}, {38, 40, 238}, {43, 43, 235}, {46, 46, 243}, {49, 49, 235}, {52, 52, 273},
    {54, 54, 185}, {57, 57, 265}, {60, 60, 282}, {64, 64, 201}, {68, 68, 211}, {71, 71, 197},
    {74, 74, 215}, {77, 77, 218}, {80, 80, 221}, {84, 84, 193}, {87, 87, 195}, {90, 90, 183},
    {93, 93, 184}, {96, 96, 214}, {99, 101, 196}, {105, 105, 244}, {108, 108, 266},
    {114, 114, 267}, {115, 115, 283}, {116, 116, 279}, {119, 119, 276}, {121, 121, 280},
    {123, 123, 284}, {130, 130, 225}, {134, 134, 282}, {150, 150, 285}, {151, 151, 282},
    {153, 168, 282}, {185, 188, 282}, {192, 192, 277}, {201, 201, 186}, {203, 203, 194},
    {204, 204, 192}, {206, 206, 234}, {207, 207, 198}, {208, 208, 213}, {211, 211, 223},
    {215, 215, 274}, {216, 216, 257}, {219, 219, 249}, {222, 222, 177}, {225, 225, 205},
    {228, 228, 179}, {231, 233, 206}, {234, 234, 180}, {237, 237, 181}, {243, 243, 247},
    {244, 244, 210}, {252, 252, 278}, {253, 253, 199}, {256, 256, 187}, {264, 264, 236},
    {267, 267, 236}, {270, 270, 241}, {273, 275, 238}, {276, 276, 237}, {295, 295, 272},
    {297, 297, 272}, {299, 299, 220}, {305, 305, 241}, {307, 307, 202}, {312, 312, 248},
    {316, 316, 200}, {320, 320, 226}, {328, 328, 270}, {331, 331, 268}, {332, 332, 271},
    {334, 334, 246}, {341, 341, 274}, {347, 347, 233}, {350, 369, 281}, {370, 370, 280},
    {373, 373, 241}, {374, 383, 281}, {387, 387, 286}, {390, 390, 269}, {392, 392, 235},
    {395, 395, 240}, {398, 398, 250}, {401, 401, 232}, {408, 408, 280}, {412, 412, 280},
    {416, 416, 231}, {419, 419, 254}, {422, 422, 256}, {440, 443, 274}, {445, 445, 264},
    {446, 446, 262}, {447, 447, 246}, {450, 450, 224}, {453, 453, 207}, {456, 456, 212},
    {460, 460, 216}, {464, 464, 217}, {469, 469, 222}, {472, 472, 247}, {473, 475, 248},
    {476, 476, 236}, {480, 483, 274}, {484, 484, 229}, {489, 489, 227}, {496, 496, 189},
    {504, 504, 230}, {507, 507, 203}, {514, 514, 228}, {516, 516, 253}, {519, 519, 245},
    {523, 523, 258}, {526, 526, 190}, {532, 532, 188}, {556, 556, 260}, {559, 559, 259},
    {562, 562, 261}, {565, 565, 255}, {571, 571, 252}, {574, 574, 251}, {577, 577, 204},
    {606, 606, 206}, {607, 607, 177}, {640, 640, 287}, {678, 678, 285}, {679, 679, 285},
    {680, 683, 282}, {686, 686, 178}, {696, 696, 282}, {708, 708, 282}, {710, 710, 282},
    {712, 712, 282}, {714, 714, 282}, {716, 716, 282}, {718, 718, 282}, {720, 720, 282},
    {722, 722, 282}, {743, 743, 289}, {769, 769, 282}, {772, 772, 282}, {775, 775, 282},
    {778, 778, 282}, {781, 781, 276}, {782, 782, 276}, {797, 816, 282}, {817, 817, 275},
    {819, 828, 282}, {829, 829, 276}, {832, 834, 276}, {838, 838, 276}, {841, 841, 276},
    {844, 844, 276}, {847, 847, 276}, {849, 849, 276}, {852, 854, 291}, {874, 874, 276},
    {880, 889, 276}, {893, 893, 236}, {896, 898, 238}, {899, 899, 276}, {904, 904, 236},
    {912, 914, 219}, {916, 918, 287}, {919, 921, 289}, {924, 924, 191}, {932, 932, 182},
    {966, 966, 292}, {968, 968, 292}, {984, 984, 290}, {987, 989, 290}, {990, 990, 177},
    {994, 994, 293}, {995, 995, 294}, {999, 999, 275}, {1010, 1010, 275}, {1013, 1013, 288},
};

// Null without a drone or without its world. The list visitors and choose_attack_area dereference
// the result untested, relying on the test at the top of scan_for_target.
const Viewpoint* helicopter_world() {
  return user_drone && user_drone->instance.world ? user_drone->instance.world : nullptr;
}

Vector3 difference(const Vector3& a, const Viewpoint& b) {
  return {subtract_wrapping(a.x, b.x), subtract_wrapping(a.y, b.y), subtract_wrapping(a.z, b.z)};
}

bool inside_cloud_layer() {
  const Viewpoint* h = helicopter_world();
  return h && h->z > visual_configuration.cloud_base && h->z < visual_configuration.cloud_top;
}

// Light cloud (1) shortens the range only while the helicopter is inside the layer; settings 2 and
// 3 shorten it at any height.
int32_t visibility_range() {
  switch (visual_configuration.clouds) {
    case 3: return 2048000;
    case 2: return 3072000;
    case 1: return inside_cloud_layer() ? 2048000 : 4096000;
    default: return 4096000;
  }
}

// The object pointer is untyped, so the kind must be known to be TARGET_GROUND_OBJECT before this
// cast is used.
GroundObjectRecord* ground_record(const TargetRecord& t) {
  return static_cast<GroundObjectRecord*>(t.object);
}

// Works through the record's kind and object, so it has to run before either is reset; afterwards
// it does nothing.
void clear_laser_flag(TargetRecord& t) {
  if (t.kind == TARGET_GROUND_OBJECT && t.object)
    ground_record(t)->flags &= static_cast<uint16_t>(~GROUND_OBJECT_LASER_DESIGNATED);
}

// Without a valid weapon both limits are 0, and no distance passes the strict test d > 0 && d < 0,
// so a new target then starts as out of range.
int32_t selected_min_range() {
  return is_weapon_type_valid(current_weapon) ? weapons_data[current_weapon].minimum_range : 0;
}
int32_t selected_max_range() {
  return is_weapon_type_valid(current_weapon) ? weapons_data[current_weapon].maximum_range : 0;
}

int32_t range_of(const Vector3& relative) { return get_3d_range(relative); }

// Sets the state for a newly found target without speaking, so that test_range_cue calls out only
// later changes.
void initialise_range_cue() {
  const int32_t d = range_of(silicon_gunner.current_target.relative_position);
  silicon_gunner.target_was_in_range = d > selected_min_range() && d < selected_max_range();
}

// Speaks on a change of state, not on every scan. The comparisons are strict, so a target exactly
// on a limit keeps its state: with limits 1000 and 5000, a target in range stays so at 5000, is
// called out of range at 5001, and is called in range again at 4999.
void test_range_cue() {
  const int32_t d = range_of(silicon_gunner.current_target.relative_position);
  int32_t& in_range = silicon_gunner.target_was_in_range;
  if (in_range) {
    if (d > selected_max_range()) {
      play_cockpit_effect(CALL_TARGET_OUT_OF_RANGE);
      in_range = 0;
    } else if (d < selected_min_range()) {
      play_cockpit_effect(CALL_TARGET_TOO_CLOSE);
      in_range = 0;
    }
  } else if (d > selected_min_range() && d < selected_max_range()) {
    play_cockpit_effect(CALL_TARGET_IN_RANGE);
    in_range = 1;
  }
}

// Row 1 of the helicopter's matrix is its forward axis, the same row that gives the forward
// distance in get_heading_and_pitch_to_vec3d.
bool in_front_of_helicopter(const Vector3& relative) {
  const Viewpoint* h = helicopter_world();
  if (!h) return false;
  return test_target_in_front(relative, {h->matrix.m[1][0], h->matrix.m[1][1], h->matrix.m[1][2]});
}

// Keeps the lock on the current target; false when it is lost.
bool update_current_locked_target() {
  TargetRecord& t = silicon_gunner.current_target;
  const Viewpoint* h = helicopter_world();
  if (!h) return false;
  // A ground object stays where the scan placed it, so only its destroyed flag is looked at. A
  // destroyed target of either kind is dropped without the lost call.
  if (t.kind == TARGET_GROUND_OBJECT) {
    if (ground_record(t)->flags & GROUND_OBJECT_DESTROYED) return false;
  } else if (t.kind == TARGET_MOBILE_OBJECT) {
    const auto* instance = static_cast<const Object3dInstance*>(t.object);
    if (instance->flags & INSTANCE_DESTROYED) return false;
    const Viewpoint& w = *instance->world;
    // Mobile objects move, so position and class are taken afresh before anything is measured from
    // them.
    t.position = {w.x, w.y, w.z};
    t.classification = w.z < AIR_TARGET_HEIGHT ? TARGET_CLASS_SURFACE : TARGET_CLASS_AIR;
  }
  // Recomputed for both kinds because the helicopter moves too; the front test and the range cue
  // below read it. Neither weapon range nor terrain ends a lock: a held target may go beyond reach
  // or behind a hill and is still kept.
  t.relative_position = difference(t.position, *h);
  if (!in_front_of_helicopter(t.relative_position)) {
    play_cockpit_effect(CALL_TARGET_LOST);
    return false;
  }
  test_range_cue();
  return true;
}

// Weight for an angle off the nose: 1.0 at 0 degrees, 0.8 at 15, 0.6 at 30, 0.3 at 45 and 0 at 60.
// Beyond that it turns negative, -0.6 at 90, so a heading far to the side pulls a score down.
float angle_factor(BinaryAngle angle) {
  const float x = std::fabs(static_cast<float>(static_cast<int32_t>(angle)) /
                            static_cast<float>(ANGLE_DEGREE));
  return x <= 30.0f ? 1.0f - 0.4f * x / 30.0f : 0.6f - 0.6f * (x - 30.0f) / 30.0f;
}

// First place in the list is worth 8000 and each later place 1000 less, down to 1000 for the
// eighth. A threat that is not in the list ends with place 8 and scores 0, the same as an object
// with no threat type.
int32_t threat_priority(const TargetRecord& candidate) {
  const int32_t threat = get_threat_type(get_target_object_number(&candidate));
  if (threat == 0) return 0;
  int32_t place = 0;
  while (place < SG_PRIORITIES && silicon_gunner.sg_target_priorities[place] != threat) ++place;
  return 8000 - 1000 * place;
}

// (d - low) / (high - low); 0 when the window has no width.
double fraction_of(int64_t d, int64_t low, int64_t high) {
  // Not clamped: 1500 in a window from 1000 to 2000 gives 0.5, while a distance outside the window
  // gives a value below 0 or above 1.
  return high == low ? 0.0 : static_cast<double>(d - low) / static_cast<double>(high - low);
}

// The eye-space point on the screen of the frame's view; false when it is
// behind the eye.
bool project_eye_point(int64_t x, int64_t depth, int64_t z, double* sx, double* sy) {
  // Also keeps the divisions below from dividing by zero.
  if (depth <= 0) return false;
  // scale_z_eye has 27 fraction bits, so 1 << 27 leaves z unchanged, and adding 1 << 26 rounds to
  // nearest. In the projection x = 0 lands mid-viewport, x = depth on the right edge and x =
  // -depth on the left; y is measured up from the bottom, so a greater z gives a smaller screen y.
  const int64_t zs = (z * scale_z_eye + (int64_t{1} << 26)) >> 27;
  *sx = viewport_x_min_3d + static_cast<double>((x + depth) * viewport_width_3d / 2) / depth;
  *sy = viewport_y_max_3d - static_cast<double>((zs + depth) * viewport_height_3d / 2) / depth;
  return true;
}

bool project_world_point(const Vector3& p, double* sx, double* sy) {
  const Matrix3& m = views.current_view_direction;
  const Vector3& e = views.current_view_position;
  // The offset from the eye is turned into the view's axes: row 0 gives sideways, row 1 depth and
  // row 2 height.
  const Vector3 d{subtract_wrapping(p.x, e.x), subtract_wrapping(p.y, e.y),
                  subtract_wrapping(p.z, e.z)};
  const int32_t x = dot_fixed(d.x, m.m[0][0], d.y, m.m[0][1], d.z, m.m[0][2]);
  const int32_t depth = dot_fixed(d.x, m.m[1][0], d.y, m.m[1][1], d.z, m.m[1][2]);
  const int32_t z = dot_fixed(d.x, m.m[2][0], d.y, m.m[2][1], d.z, m.m[2][2]);
  return project_eye_point(x, depth, z, sx, sy);
}

// Where a direction from the view's own axes meets the screen: the gunner's
// reticle.
bool project_direction(BinaryAngle heading, BinaryAngle pitch, double* sx, double* sy) {
  // The length of the direction cancels out in the division by depth; it is large merely to keep
  // precision in the integer products.
  constexpr int64_t reach = 1 << 20;
  const int64_t across = multiply_fixed(get_cosine(pitch), reach);
  return project_eye_point(multiply_fixed(get_sine(heading), static_cast<int32_t>(across)),
                           multiply_fixed(get_cosine(heading), static_cast<int32_t>(across)),
                           multiply_fixed(get_sine(pitch), reach), sx, sy);
}

// The point of the screen the player aims the track with; false in a view
// without one.
bool track_aiming_point(double* ax, double* ay) {
  const HeadPosition& g = scroll.gunners_view_data;
  double x = 0;
  switch (view_mode) {
    case VIEW_PILOT: *ax = 319; *ay = 171; return true;
    // The column is fixed at 319, so the projected x goes into a throwaway variable and only the
    // row follows the pitch.
    case VIEW_CO_PILOT: *ax = 319; return project_direction(0, g.pitch, &x, ay);
    case VIEW_TURRET: *ax = 319; *ay = 239; return true;
    case VIEW_OPTICS: return project_direction(g.heading, g.pitch, ax, ay);
    default: return false;
  }
}

void take_candidate(const TargetRecord& candidate) { silicon_gunner.current_target = candidate; }

// Whether the terrain leaves the candidate in sight of `eye`; always with no
// eye (the caller has looked).
bool in_sight(const Vector3* eye, const TargetRecord& candidate) {
  return !eye || terrain_weighted_los_clear(*eye, candidate.position, 3);
}

// Takes the candidate that projects nearest the aiming point; threat and weapon range play no
// part. One behind the eye, off the 640 by 480 screen, or seen in a view without an aiming point
// leaves the best so far untouched.
void prioritise_for_track(const TargetRecord& candidate, const Vector3* eye) {
  double sx = 0, sy = 0, ax = 0, ay = 0;
  if (!project_world_point(candidate.position, &sx, &sy)) return;
  if (sx < 0 || sx > 639 || sy < 0 || sy > 479) return;
  if (!track_aiming_point(&ax, &ay)) return;
  // Cut to whole pixels: a candidate at (322, 243) with the aim at (319, 239) is 5 away. With the
  // strict comparison below, equal distances keep the candidate found first.
  const double distance = std::trunc(std::sqrt((sx - ax) * (sx - ax) + (sy - ay) * (sy - ay)));
  // The terrain is tested last, so the costly look is spent only on a candidate that would win.
  if (distance < silicon_gunner.closest_tgt && in_sight(eye, candidate)) {
    take_candidate(candidate);
    silicon_gunner.closest_tgt = distance;
  }
}

// The weapons' reach the computer gunner scores within.
struct ReachWindow {
  int64_t low, high;
};
// In a quick start's attack area the window is that of the selected weapon; otherwise it is the
// one reported for the helicopter as a whole. Reads sg_mode, which choose_attack_area must already
// have set for this scan.
ReachWindow gunner_reach() {
  if (silicon_gunner.sg_mode == SG_MODE_ATTACK_AREA && get_game_flow() == GAME_FLOW_QUICK_START)
    return {selected_min_range(), selected_max_range()};
  return {get_user_drone_min_weapon_range(), get_user_drone_max_weapon_range()};
}

// What a scan's candidates are measured against, taken once a scan.
struct ScanLimits {
  int32_t visibility;
  ReachWindow reach;
};
ScanLimits scan_limits() { return {visibility_range(), gunner_reach()}; }

// The rules that rule a candidate out before it is scored: in front, and
// within sight and the weapons' reach. Tested before the line of sight,
// which costs most.
bool within_reach(const TargetRecord& candidate, const ScanLimits& limits) {
  const Vector3& r = candidate.relative_position;
  if (!in_front_of_helicopter(r)) return false;
  // The hand track ignores the weapons' reach and makes do with an approximate distance.
  if (silicon_gunner.manual_lock_mode) return get_approx_3d_range(r.x, r.y, r.z) < limits.visibility;
  const int64_t d = range_of(r);
  return d <= limits.visibility && d <= limits.reach.high && d >= limits.reach.low;
}

// The computer gunner's score of a candidate within reach.
int64_t gunner_score(const TargetRecord& candidate, const ReachWindow& reach) {
  const int64_t d = range_of(candidate.relative_position);
  BinaryAngle heading = 0, pitch = 0;
  // The angles are from the helicopter's own axes, so turning the helicopter changes the scores.
  get_heading_and_pitch_to_vec3d(candidate.position, &heading, &pitch);
  const double hf = angle_factor(heading), pf = angle_factor(pitch);
  const int64_t p = threat_priority(candidate);
  int64_t score = 0;
  if (silicon_gunner.sg_mode == SG_MODE_ATTACK_AREA) {
    // Nearness and angle add at most 1000, the worth of one priority place. A target of second
    // priority, dead ahead and halfway through the window, gets 7000 + 500 = 7500 and stays below
    // the 8000 of a first-priority one at the far end.
    score = p + static_cast<int64_t>((1.0 - fraction_of(d, reach.low, reach.high)) * hf * pf * 1000);
  } else {
    const int64_t rmin = reach.low, rmax = reach.high;
    const int64_t tmin = get_target_min_weapon_range(&candidate);
    const int64_t tmax = get_target_max_weapon_range(&candidate);
    // En route, danger counts as well: 500 each for being in the selected weapon's range, for
    // having the helicopter in the target's own range, and for having acquired it. Together they
    // can outweigh a place in the priority list.
    score = p;
    if (d >= selected_min_range() && d <= selected_max_range()) score += 500;
    if (d >= tmin && d <= tmax) score += 500;
    if (has_drone_aquired_user(&candidate)) score += 500;
    const auto h = static_cast<int32_t>(heading), v = static_cast<int32_t>(pitch);
    if (std::abs(int64_t{h}) > EN_ROUTE_HEADING_LIMIT || v > EN_ROUTE_PITCH_HIGH ||
        v < EN_ROUTE_PITCH_LOW)
      score -= 1000;
    // The range factor is 1 in the middle of the target's own weapon window and falls to 0 at its
    // ends: for 0 to 4000, half is 2000 and a distance of 3000 gives 1 - 1000 / 2000 = 0.5. A
    // target without such a window has half 0 and skips the term, which would otherwise divide by
    // zero.
    const int64_t half = (tmax - tmin) / 2;
    if (half != 0) {
      const double rf =
          std::clamp(1.0 - static_cast<double>(std::llabs(d - tmin - half)) / half, 0.0, 1.0);
      score += static_cast<int64_t>((1.0 - fraction_of(d, rmin, rmax)) * rf * hf * pf * 1500);
    }
  }
  // The penalty for a poor angle can take the sum below zero; such candidates tie at 0.
  return std::max<int64_t>(score, 0);
}

// Declared ahead because the list visitors call it; the body is in the second unnamed namespace
// below, which is the same namespace.
void rank_candidate(TargetRecord& candidate, const ScanLimits& limits, const Vector3* eye);

void visit_ground_list(int16_t* list, int32_t sx, int32_t sy, const ScanLimits& limits) {
  const int32_t count = get_ground_object_count(list);
  if (count <= 0) return;
  const Viewpoint& h = *helicopter_world();
  const Vector3 eye{h.x, h.y, h.z};
  GroundObjectRecord* records = get_ground_object_records(list);
  for (int32_t i = 0; i < count; ++i) {
    GroundObjectRecord& g = records[i];
    // Bits 1 and 2 of the flags hold the side and must equal 4 exactly; a record with both bits
    // set is passed over.
    if (g.object_number == 0 || (g.flags & GROUND_OBJECT_DESTROYED) ||
        (g.flags & 6) != ENEMY_SIDE_BITS)
      continue;
    // Record coordinates count steps of 256 units from the sector's corner: sector 2 with g.x =
    // 100 gives 8388608 + 25600 = 8414208. The height is that of the terrain at the point.
    Vector3 p{(sx << SECTOR_SHIFT) + g.x * 256, (sy << SECTOR_SHIFT) + g.y * 256, 0};
    p.z = get_terrain_elevation(p.x, p.y);
    // The candidate is built in shared storage and wiped first, so no score or kind from the one
    // before remains. A winner is copied out by take_candidate, so reusing the storage does not
    // disturb it.
    TargetRecord& c = silicon_gunner.possible_sg_target;
    c = TargetRecord{};
    c.kind = TARGET_GROUND_OBJECT;
    c.classification = TARGET_CLASS_SURFACE;
    // Points into the sector's own list, so the record must stay in place for as long as the
    // target is held.
    c.object = &g;
    c.position = p;
    c.relative_position = difference(p, h);
    if (within_reach(c, limits)) rank_candidate(c, limits, &eye);
  }
}

void visit_mobile_list(Object3dInstance* list, const ScanLimits& limits) {
  const Viewpoint& h = *helicopter_world();
  const Vector3 eye{h.x, h.y, h.z};
  for (Object3dInstance* i = list; i; i = i->next) {
    // The player's own helicopter is in these lists too and must never become its own target.
    if ((i->flags & INSTANCE_DESTROYED) || (i->flags & INSTANCE_SIDE_MASK) != ENEMY_SIDE_BITS ||
        i == &user_drone->instance || !i->world)
      continue;
    const Vector3 p{i->world->x, i->world->y, i->world->z};
    // The owner pointer is cast only when the owner kind says it is a drone; for other owners it
    // stays null and the object is classed as surface at any height.
    const Drone* owner =
        i->owner_kind == INSTANCE_OWNER_DRONE ? static_cast<const Drone*>(i->owner) : nullptr;
    const bool aircraft = owner && (owner->drone_class == DRONE_CLASS_HELICOPTER ||
                                    owner->drone_class == DRONE_CLASS_FIXED_WING);
    TargetRecord& c = silicon_gunner.possible_sg_target;
    c = TargetRecord{};
    c.kind = TARGET_MOBILE_OBJECT;
    // On integers this means at or above AIR_TARGET_HEIGHT, so a height of exactly 7680 is air, as
    // it is in update_current_locked_target.
    c.classification = aircraft && p.z > AIR_TARGET_HEIGHT - 1 ? TARGET_CLASS_AIR : TARGET_CLASS_SURFACE;
    c.object = i;
    c.position = p;
    c.relative_position = difference(p, h);
    if (within_reach(c, limits)) rank_candidate(c, limits, &eye);
  }
}

// The attack area of the route the helicopter is nearest to.
const int32_t* choose_attack_area() {
  const Viewpoint& h = *helicopter_world();
  Waypoint* first = user_drone->first_waypoint;
  silicon_gunner.closest_waypoint = nullptr;
  silicon_gunner.closest_waypoint_range = INT32_MAX;
  // The strict comparison keeps the earlier waypoint on a tie. With no waypoints the nearest stays
  // null and the range INT32_MAX.
  for (Waypoint* w = first; w; w = w->next) {
    const int32_t range = get_approx_2d_range(subtract_wrapping(w->x, h.x), subtract_wrapping(w->y, h.y));
    if (range < silicon_gunner.closest_waypoint_range) {
      silicon_gunner.closest_waypoint_range = range;
      silicon_gunner.closest_waypoint = w;
    }
  }
  const Waypoint* nearest = silicon_gunner.closest_waypoint;
  // A radius of 0 means none given: the nearest waypoint's is tried first, then the first
  // waypoint's, then the default.
  int32_t radius = nearest ? nearest->attack_radius : 0;
  if (radius == 0 && first) radius = first->attack_radius;
  if (radius == 0) radius = DEFAULT_ATTACK_RADIUS;
  // Outside the radius the first waypoint's priorities apply, and a null result makes
  // set_sg_target_priorities use the defaults. With no radius given anywhere, a nearest waypoint
  // 3000000 away exceeds 2520000 and means en route; a distance equal to the radius is still
  // inside.
  if (!nearest || silicon_gunner.closest_waypoint_range > radius) {
    silicon_gunner.sg_mode = SG_MODE_EN_ROUTE;
    return first ? first->attack_priorities : nullptr;
  }
  silicon_gunner.sg_mode = SG_MODE_ATTACK_AREA;
  return nearest->attack_priorities;
}

void update_laser_designation() {
  int32_t& laser = silicon_gunner.vrel_laser_designator_status;
  TargetRecord& t = silicon_gunner.current_target;
  const int32_t clouds = visual_configuration.clouds;
  // Heavier cloud (2 and 3) stops the laser at any height, light cloud only from within the layer.
  if ((vrel_faults & FAULT_LASER) || clouds == 2 || clouds == 3 ||
      (clouds == 1 && inside_cloud_layer())) {
    laser = 0;
    return;
  }
  BinaryAngle heading = 0, pitch = 0;
  // Fails when there is no target or no helicopter, which is how the laser goes off after a target
  // is dropped.
  if (!get_heading_and_pitch_to_target(&t, &heading, &pitch)) {
    laser = 0;
    return;
  }
  const auto h = static_cast<int32_t>(heading), p = static_cast<int32_t>(pitch);
  // Heading and pitch must each be less than 25 degrees off the nose. The heading cannot tell a
  // point behind from its mirror image in front, so this relies on update_current_locked_target
  // dropping targets that have fallen behind.
  laser = std::abs(int64_t{h}) < LASER_CONE && std::abs(int64_t{p}) < LASER_CONE;
  if (t.kind == TARGET_GROUND_OBJECT) {
    if (laser) {
      ground_record(t)->flags |= GROUND_OBJECT_LASER_DESIGNATED;
    } else {
      clear_laser_flag(t);
    }
  }
}

int cycle_key(KeyCode, KeyBinding*) {
  cycle_silicon_gunner();
  return 1;
}
int track_key(KeyCode, KeyBinding*) {
  sg_start_track();
  return 1;
}
int break_key(KeyCode, KeyBinding*) {
  break_sg_track();
  return 1;
}

}  // namespace

void initialise_silicon_gunner() {
  trace_startup_step("initialise_silicon_gunner");
  // Wipes the priority list too, so the defaults have to be copied in after this.
  silicon_gunner = SiliconGunnerFlight{};
  silicon_gunner.sg_status = get_game_flow() == GAME_FLOW_QUICK_START;
  // Matches no sound effect, so the first target found is always named.
  silicon_gunner.last_target_sound = -1;
  std::copy(std::begin(sg_default_target_priorities), std::end(sg_default_target_priorities),
            silicon_gunner.sg_target_priorities);
}

void register_silicon_gunner_keys() {
  trace_startup_step("register_silicon_gunner_keys");
  register_key(SG_CYCLE_KEY, cycle_key);
  register_key(SG_TRACK_KEY, track_key);
  register_key(SG_BREAK_KEY, break_key);
}

int32_t get_silicon_gunner_state() {
  return silicon_gunner.sg_status || silicon_gunner.manual_lock_mode;
}

void disable_silicon_gunner() {
  silicon_gunner.sg_status = 0;
  silicon_gunner.manual_lock_mode = 0;
  silicon_gunner.current_target.kind = TARGET_NONE;
}

int32_t get_laser_designation_state() { return silicon_gunner.vrel_laser_designator_status; }
const int32_t* get_default_sg_priorities() { return sg_default_target_priorities; }

int32_t get_heading_and_pitch_to_vec3d(const Vector3& position, BinaryAngle* heading,
                                       BinaryAngle* pitch) {
  *heading = *pitch = 0;
  const Viewpoint* h = helicopter_world();
  if (!h) return 0;
  const Vector3 d = difference(position, *h);
  const Matrix3& m = h->matrix;
  const int64_t r = dot_fixed(d.x, m.m[0][0], d.y, m.m[0][1], d.z, m.m[0][2]);
  const int64_t f = dot_fixed(d.x, m.m[1][0], d.y, m.m[1][1], d.z, m.m[1][2]);
  const int64_t u = dot_fixed(d.x, m.m[2][0], d.y, m.m[2][1], d.z, m.m[2][2]);
  // The square of a 32-bit value can reach 1 << 62, so two can sum to 1 << 63, which int64_t
  // cannot hold; uint64_t has room for all three. Squaring f also loses its sign, which is why a
  // point behind gets the heading of its mirror image.
  const uint64_t hh = static_cast<uint64_t>(r * r) + static_cast<uint64_t>(f * f);
  const int64_t across = isqrt64(hh);
  BinaryAngle h_angle = 0;
  if (across != 0) {
    // The sine is passed as a fraction with 31 bits: r = 3 and f = 4 give across = 5 and 0.6,
    // about 37 degrees. A full 1.0 would be 1 << 31, too big for int32_t, so a point straight to
    // the side is answered directly.
    if (std::llabs(r) >= across) {
      h_angle = r < 0 ? static_cast<BinaryAngle>(-degrees(90)) : static_cast<BinaryAngle>(degrees(90));
    } else {
      h_angle = get_arcsin(static_cast<int32_t>((r << 31) / across));
    }
  }
  const int64_t s = isqrt64(hh + static_cast<uint64_t>(u * u));
  BinaryAngle p_angle = 0;
  if (s != 0) {
    if (std::llabs(u) >= s) {
      p_angle = u < 0 ? static_cast<BinaryAngle>(-degrees(60)) : static_cast<BinaryAngle>(degrees(30));
    } else {
      p_angle = get_arcsin(static_cast<int32_t>((u << 31) / s));
    }
  }
  *heading = static_cast<BinaryAngle>(
      std::clamp(static_cast<int32_t>(h_angle), -degrees(90), degrees(90)));
  *pitch = static_cast<BinaryAngle>(
      std::clamp(static_cast<int32_t>(p_angle), -degrees(60), degrees(40)));
  return 1;
}

int32_t get_heading_and_pitch_to_target(const TargetRecord* record, BinaryAngle* heading,
                                        BinaryAngle* pitch) {
  *heading = *pitch = 0;
  if (!record || record->kind == TARGET_NONE) return 0;
  return get_heading_and_pitch_to_vec3d(record->position, heading, pitch);
}

int32_t get_heading_and_pitch_to_current_target(BinaryAngle* heading, BinaryAngle* pitch) {
  return get_heading_and_pitch_to_target(&silicon_gunner.current_target, heading, pitch);
}

// Both vectors are taken by value because they are normalised in place. Only the heading is
// tested, so a target steeply above or below still counts as in front.
int32_t test_target_in_front(Vector3 vector, Vector3 forward) {
  get_3d_normalised_unit_vector(vector);
  get_3d_normalised_unit_vector(forward);
  int32_t heading = 0, pitch = 0;
  calculate_angles_between_3d_vectors(vector, forward, heading, pitch);
  // Widened first, as the absolute value of the lowest int32_t does not fit in int32_t.
  return std::abs(int64_t{heading}) <= degrees(90);
}

// Copies the list up to its first 0 or eight entries, then fills up with the defaults it lacks:
// {5, 2, 0} becomes 5, 2, 3, 1, 4, 6, 7, 8. A repeated entry uses up a place, so {5, 5, 0} leaves
// no room for 8, and targets of that category get no priority points.
void set_sg_target_priorities(const int32_t* list) {
  int32_t* out = silicon_gunner.sg_target_priorities;
  if (!list || list[0] == 0) {
    std::copy(std::begin(sg_default_target_priorities), std::end(sg_default_target_priorities), out);
    return;
  }
  int32_t n = 0;
  while (n < SG_PRIORITIES && list[n] != 0) {
    out[n] = list[n];
    ++n;
  }
  for (int32_t code : sg_default_target_priorities) {
    if (n == SG_PRIORITIES) break;
    if (std::find(out, out + n, code) == out + n) out[n++] = code;
  }
}

namespace {

// A candidate within reach. The line of sight, which costs most, is looked
// along only for a candidate that would be taken: one hidden by the terrain
// is passed over as if it had not been seen.
void rank_candidate(TargetRecord& candidate, const ScanLimits& limits, const Vector3* eye) {
  // The target given up by break_sg_track is passed over, so that the search moves on to another.
  // Testing the candidate's kind first keeps an empty record from matching an empty one.
  const TargetRecord& rejected = silicon_gunner.non_viable_target;
  if ((candidate.kind == TARGET_GROUND_OBJECT || candidate.kind == TARGET_MOBILE_OBJECT) &&
      rejected.kind == candidate.kind && rejected.object == candidate.object)
    return;
  if (silicon_gunner.manual_lock_mode) {
    prioritise_for_track(candidate, eye);
    return;
  }
  int64_t score = gunner_score(candidate, limits.reach);
  // A target that does not suit the weapon scores 0, which ranks it last without excluding it:
  // with nothing better in sight it can still be taken.
  if (current_weapon >= FIRST_BOMB && current_weapon <= LAST_BOMB &&
      candidate.kind != TARGET_GROUND_OBJECT)
    score = 0;
  if (current_weapon == AIR_TO_AIR_MISSILE && candidate.classification != TARGET_CLASS_AIR)
    score = 0;
  candidate.priority_score = static_cast<int32_t>(std::min<int64_t>(score, INT32_MAX));
  // Dropping a target resets its kind but leaves its old score, so first_run lets the first
  // visible candidate in whatever that score was. On a tie the later candidate wins.
  const bool wins = silicon_gunner.first_run ||
                    candidate.priority_score >= silicon_gunner.current_target.priority_score;
  if (!wins || !in_sight(eye, candidate)) return;
  silicon_gunner.first_run = 0;
  take_candidate(candidate);
}

}  // namespace

// Passing no eye skips the terrain test, and the limits are worked out afresh for the one
// candidate.
void prioritise_sg_target(TargetRecord& candidate) {
  const ScanLimits limits = scan_limits();
  if (within_reach(candidate, limits)) rank_candidate(candidate, limits, nullptr);
}

int32_t scan_for_target() {
  if (!helicopter_world()) return 0;
  // Has to come before scan_limits, whose reach depends on the mode chosen here.
  set_sg_target_priorities(choose_attack_area());
  silicon_gunner.first_run = 1;
  silicon_gunner.closest_tgt = NO_MANUAL_CANDIDATE;
  const Viewpoint& h = *helicopter_world();
  const int32_t hx = h.x >> SECTOR_SHIFT, hy = h.y >> SECTOR_SHIFT;
  int16_t* const* extra = visual_initialisation ? visual_initialisation->extra_ground_objects : nullptr;
  const ScanLimits limits = scan_limits();
  // Nine sectors are enough: the longest visibility, 4096000, is less than a sector's 4194304, so
  // nothing in sight lies beyond the neighbours. Neighbours off the edge of the map are skipped.
  for (int32_t sx = hx - 1; sx <= hx + 1; ++sx) {
    if (sx < 0 || sx >= SECTORS) continue;
    for (int32_t sy = hy - 1; sy <= hy + 1; ++sy) {
      if (sy < 0 || sy >= SECTORS) continue;
      // The x sector is the major index: sector (2, 3) is list 2 * 64 + 3 = 131.
      const int32_t sector = sx * SECTORS + sy;
      visit_ground_list(static_sector_lists[sector], sx, sy, limits);
      if (extra) visit_ground_list(extra[sector], sx, sy, limits);
      visit_mobile_list(mobile_object_map[sector], limits);
    }
  }
  // Nonzero also when a target was held before the call; silicon_gunner_scan calls it only with
  // none, so there it means a new find.
  return silicon_gunner.current_target.kind != TARGET_NONE;
}

void play_target_recognition_sound_effect(int32_t object_number) {
  int32_t effect = -1;
  // The first matching range wins: object 39 falls in 38 to 40 and gives 238, while object 2 is in
  // no range and gets one of the two unknown calls.
  for (const Recognition& r : recognition_table) {
    if (object_number >= r.first && object_number <= r.last) {
      effect = r.effect;
      break;
    }
  }
  if (effect < 0) effect = get_runtime_random_number() & 1 ? CALL_TARGET_UNKNOWN : CALL_TARGET_UNKNOWN_2;
  // Two targets in a row with the same call are announced once.
  if (effect == silicon_gunner.last_target_sound) return;
  silicon_gunner.last_target_sound = effect;
  play_cockpit_effect(effect);
}

void silicon_gunner_scan() {
  trace_startup_step("silicon_gunner_scan");
  SiliconGunnerFlight& sg = silicon_gunner;
  if (sg.sg_status || sg.manual_lock_mode) {
    bool track_lost = false;
    if (sg.current_target.kind != TARGET_NONE && !update_current_locked_target()) {
      // Read before the mode is cleared on the next line, or a lost hand track could not be told
      // from a lost computer lock.
      track_lost = sg.manual_lock_mode != 0;
      sg.manual_lock_mode = 0;
      sg.current_target.kind = TARGET_NONE;
    }
    // A lost track leaves the search to the computer gunner, if it is on.
    if (sg.current_target.kind == TARGET_NONE && !(track_lost && !sg.sg_status) &&
        scan_for_target()) {
      // The range state is set before the next scan compares against it, and the rejected target
      // becomes eligible again now that another has been found.
      initialise_range_cue();
      sg.non_viable_target.kind = TARGET_NONE;
      play_target_recognition_sound_effect(get_target_object_number(&sg.current_target));
    }
  }
  update_laser_designation();
}

void cycle_silicon_gunner() {
  SiliconGunnerFlight& sg = silicon_gunner;
  if (game_mode == GAME_MODE_PILOT_GUNNER) return;
  // A clock behind the last switch has been restarted; without this reset the key would stay dead
  // until the clock caught up. With a last switch at 5000 and the clock now at 200, the reset lets
  // the switch through.
  if (game_clock_time < sg.sg_last_changed) sg.sg_last_changed = 0;
  if (game_clock_time < sg.sg_last_changed + SG_SWITCH_PAUSE) return;
  sg.sg_status = !sg.sg_status;
  sg.sg_last_changed = game_clock_time;
  // Needs the record that the next line wipes.
  if (!sg.sg_status) clear_laser_flag(sg.current_target);
  sg.current_target = TargetRecord{};
  if (sg.sg_status) {
    add_comms_panel_message("WSO ACTIVE", 3, 200);
    play_wso_active_sound();
  } else {
    add_comms_panel_message("WSO OFF", 3, 200);
    play_wso_off_sound();
  }
}

void sg_start_track() {
  if (control_mode == CONTROL_PILOT) return;
  // The gunner's seat of a shared helicopter acts once the key is on its way.
  if (control_mode == CONTROL_GUNNER && notify_two_player_key_event(SG_TRACK_KEY) != 0) return;
  // The same views for which track_aiming_point has an aiming point; in others the track could
  // never take a target.
  if (view_mode != VIEW_PILOT && view_mode != VIEW_CO_PILOT && view_mode != VIEW_TURRET &&
      view_mode != VIEW_OPTICS)
    return;
  SiliconGunnerFlight& sg = silicon_gunner;
  clear_laser_flag(sg.current_target);
  // Leaves sg_status alone: while the hand track is on it decides the ranking, and once it is off
  // the computer gunner, if on, searches again.
  sg.manual_lock_mode = !sg.manual_lock_mode;
  sg.current_target.kind = TARGET_NONE;
  add_comms_panel_message(sg.manual_lock_mode ? "TGT TRACK ON" : "TGT TRACK OFF", 2, 200);
}

void break_sg_track() {
  SiliconGunnerFlight& sg = silicon_gunner;
  // Copied before the kind is cleared, since an empty record would reject nothing. Neither mode is
  // switched off, so the next scan looks for another target; with no target held, this lifts an
  // earlier rejection.
  sg.non_viable_target = sg.current_target;
  clear_laser_flag(sg.current_target);
  sg.current_target.kind = TARGET_NONE;
}

}  // namespace vrel
