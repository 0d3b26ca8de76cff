// The two seats' heads: their limits, the look-around controls and the
// gunner's head following the target.
#include <algorithm>

#include "library/install/install_lib.h"
#include "library/system/input.h"
#include "library/system/keys.h"
#include "source/avionics/cockpits.h"
#include "source/avionics/views.h"
#include "source/flight_controls.h"
#include "source/weapons/silicon_gunner.h"

namespace vrel {

ViewHeads scroll{};

namespace {

constexpr int32_t degrees(int32_t d) { return d * static_cast<int32_t>(ANGLE_DEGREE); }

// follow closes a gap smaller than this in one step.
constexpr int32_t SNAP_ANGLE = degrees(10);
// Caps the gap that follow passes to view_rate, close to half a turn.
constexpr int32_t LARGEST_FOLLOW_STEP = degrees(170);

struct HeadLimits {
  int32_t heading, pitch;  // either side; 0 none
};

// The limits come from the view active at the time of the call. In the pilot's view both are 0, so
// limited passes the gunner's angles through unchanged.
HeadLimits gunners_limits() {
  switch (view_mode) {
    case VIEW_CO_PILOT: return {degrees(90), degrees(45)};
    case VIEW_TURRET: return {degrees(60), degrees(60)};
    case VIEW_OPTICS: return {degrees(45), degrees(45)};
    default: return {0, 0};
  }
}

// The cast to signed makes angles past half a turn negative, so the limit works on both sides of
// straight ahead. With a limit of 90 degrees, 350 reads as -10 and stays, while 200 reads as -160
// and becomes -90.
BinaryAngle limited(BinaryAngle angle, int32_t limit) {
  if (limit == 0) return angle;
  return static_cast<BinaryAngle>(std::clamp(static_cast<int32_t>(angle), -limit, limit));
}

bool look_around_held() { return check_key(KEY_ALT) || joystick_alt_key; }

}  // namespace

void initialise_view_mode_positions() { scroll = ViewHeads{}; }

void get_pilots_view_mode_position(BinaryAngle* heading, BinaryAngle* pitch) {
  *heading = scroll.pilots_view_data.heading;
  *pitch = scroll.pilots_view_data.pitch;
}

void set_pilots_view_mode_position(BinaryAngle heading, BinaryAngle pitch) {
  scroll.pilots_view_data = {limited(heading, degrees(90)), limited(pitch, degrees(45))};
}

void get_gunners_view_mode_position(BinaryAngle* heading, BinaryAngle* pitch) {
  *heading = scroll.gunners_view_data.heading;
  *pitch = scroll.gunners_view_data.pitch;
}

void set_gunners_view_mode_position(BinaryAngle heading, BinaryAngle pitch) {
  const HeadLimits l = gunners_limits();
  scroll.gunners_view_data = {limited(heading, l.heading), limited(pitch, l.pitch)};
}

void update_user_scroll() {
  trace_startup_step("update_user_scroll");
  int32_t left = 0, right = 0, up = 0, down = 0;
  get_user_scroll_values(&left, &right, &up, &down);
  const bool held = look_around_held();
  const bool sideways =
      held && (check_key(KEY_LEFT) || check_key(KEY_RIGHT) || left != 0 || right != 0);
  const bool upwards = held && (check_key(KEY_UP) || check_key(KEY_DOWN) || up != 0 || down != 0);
  const int32_t h = left, v = up;
  if (view_mode == VIEW_PILOT) {
    HeadPosition p = scroll.pilots_view_data;
    // Sideways movement wins over vertical movement in the pilot's seat; the gunner's branch below
    // handles both in the same step.
    if (sideways) {
      p.heading += static_cast<BinaryAngle>(view_rate(h / 2));
    } else if (upwards) {
      p.pitch -= static_cast<BinaryAngle>(view_rate(v / 2));
    }
    if (sideways || upwards) {
      set_pilots_view_mode_position(p.heading, p.pitch);
      set_cockpit_requires_scroll();
    }
    // While the silicon gunner is off, the gunner's head is put back to straight ahead on each
    // call made in the pilot's view.
    if (!get_silicon_gunner_state()) {
      set_gunners_view_mode_position(0, 0);
      set_cockpit_requires_scroll();
    }
    return;
  }
  if (view_mode != VIEW_CO_PILOT && view_mode != VIEW_TURRET && view_mode != VIEW_OPTICS) return;
  if (sideways) {
    // Moving the head by hand takes it away from the silicon gunner, since
    // update_view_mode_positions steers this same head towards the target.
    disable_silicon_gunner();
    const HeadPosition p = scroll.gunners_view_data;
    set_gunners_view_mode_position(p.heading + static_cast<BinaryAngle>(view_rate(h / 2)), p.pitch);
    set_cockpit_requires_scroll();
  }
  if (upwards) {
    disable_silicon_gunner();
    // Read again rather than reused, so a heading just changed by the sideways block is kept.
    const HeadPosition p = scroll.gunners_view_data;
    set_gunners_view_mode_position(p.heading, p.pitch - static_cast<BinaryAngle>(view_rate(v / 4)));
    set_cockpit_requires_scroll();
  }
}

namespace {

// The unsigned difference read as signed gives the shorter way round: from 350 to 20 degrees the
// gap is +30, not -330. That is beyond the snap angle, so view_rate sets the step; from 350 to 355
// the result is 355 at once.
BinaryAngle follow(BinaryAngle current, BinaryAngle wanted) {
  const auto gap = static_cast<int32_t>(wanted - current);
  if (gap > -SNAP_ANGLE && gap < SNAP_ANGLE) return wanted;
  const int32_t step = std::clamp(gap, -LARGEST_FOLLOW_STEP, LARGEST_FOLLOW_STEP);
  return current + static_cast<BinaryAngle>(view_rate(step));
}

}  // namespace

void update_view_mode_positions() {
  trace_startup_step("update_view_mode_positions");
  BinaryAngle heading = 0, pitch = 0;
  // Without a direction to a target both wanted angles are zero, so the head drifts back to the
  // centre.
  if (!get_heading_and_pitch_to_current_target(&heading, &pitch)) heading = pitch = 0;
  const HeadPosition p = scroll.gunners_view_data;
  set_gunners_view_mode_position(follow(p.heading, heading), follow(p.pitch, pitch));
  set_cockpit_requires_scroll();
}

}  // namespace vrel
