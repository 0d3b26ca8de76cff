#include "library/system/joystick.h"

#include <algorithm>
#include <cstdint>

#include "library/os/joystick_device.h"
#include "library/system/exit_list.h"

namespace vrel {

int32_t joy_rawax = JOYSTICK_NO_READING, joy_raway = JOYSTICK_NO_READING;
int32_t joy_rawbx = JOYSTICK_NO_READING, joy_rawby = JOYSTICK_NO_READING;
int32_t joy_fire = JOYSTICK_FIRE_BASE;
int32_t joy_ax = 127, joy_ay = 127, joy_bx = 127, joy_by = 127;
int32_t joy_minax = 0, joy_minay = 0, joy_minbx = 0, joy_minby = 0;
int32_t joy_midax = 0, joy_miday = 0, joy_midbx = 0, joy_midby = 0;
int32_t joy_maxax = 0, joy_maxay = 0, joy_maxbx = 0, joy_maxby = 0;
int32_t joy_coolie_hat = HAT_CENTRED;
int32_t joy_timeout = DEFAULT_MAX_JOYSTICK_TIMEOUT;
int32_t max_ever_joystick_timeout = DEFAULT_MAX_JOYSTICK_TIMEOUT;
int32_t joystick_has_bad_cyclic = 0, joystick_has_bad_rudder = 0, joystick_has_bad_coolie_hat = 0;
int32_t throttle_reversed = 0;
int32_t joystick_coolie_hat_type = HAT_TYPE_FOURTH_AXIS;
int32_t joystick_curve_table[JOYSTICK_CURVE_ENTRIES];

namespace {

// The words of one axis, so that the four share one path.
struct AxisWords {
  int32_t* raw;
  int32_t* scaled;
  int32_t* low;
  int32_t* centre;
  int32_t* high;
  int32_t* bad;
};

const AxisWords axis_words[JOYSTICK_DEVICE_AXES] = {
    {&joy_rawax, &joy_ax, &joy_minax, &joy_midax, &joy_maxax, &joystick_has_bad_cyclic},
    {&joy_raway, &joy_ay, &joy_minay, &joy_miday, &joy_maxay, &joystick_has_bad_cyclic},
    {&joy_rawbx, &joy_bx, &joy_minbx, &joy_midbx, &joy_maxbx, &joystick_has_bad_rudder},
    {&joy_rawby, &joy_by, &joy_minby, &joy_midby, &joy_maxby, &joystick_has_bad_coolie_hat},
};
constexpr int FOURTH_AXIS = JOYSTICK_AXIS_THROTTLE;
constexpr int32_t SCALED_CENTRE = 127;
constexpr int32_t CURVE_CENTRE_INDEX = 127;

// What the last device read said of the hat beyond the raw values: the
// fourth axis may carry the hat or a throttle, and only the read knows which.
struct HatReading {
  int32_t direction = HAT_CENTRED;  // of the point of view; diagonals read centred
  bool device_hat = false;          // the device has a point-of-view hat
  bool fourth_axis = false;         // the fourth axis gave a reading
};
HatReading hat_reading;

int32_t pov_direction(int32_t pov) {
  switch (pov) {
    case 0: return HAT_UP;
    case 9000: return HAT_RIGHT;
    case 18000: return HAT_DOWN;
    case 27000: return HAT_LEFT;
    default: return HAT_CENTRED;
  }
}

// By HatDirection.
constexpr int32_t hat_codes[] = {JOYSTICK_HAT_CODE_CENTRED, JOYSTICK_HAT_CODE_UP,
                                 JOYSTICK_HAT_CODE_RIGHT, JOYSTICK_HAT_CODE_DOWN,
                                 JOYSTICK_HAT_CODE_LEFT};
constexpr int32_t hat_bits[] = {0, JOYSTICK_HAT_BITS_UP, JOYSTICK_HAT_BITS_RIGHT,
                                JOYSTICK_HAT_BITS_DOWN, JOYSTICK_HAT_BITS_LEFT};

// A hat travelling over the whole range of the fourth axis: up at its low
// end, then right, down, left, and centred at its high end.
int32_t direction_from_percent(int64_t percent) {
  if (percent <= 12) return HAT_UP;
  if (percent <= 37) return HAT_RIGHT;
  if (percent <= 62) return HAT_DOWN;
  if (percent <= 87) return HAT_LEFT;
  return HAT_CENTRED;
}

int64_t magnitude(int64_t value) { return value < 0 ? -value : value; }

void raise_timeout() {
  int64_t timeout = joy_timeout;
  for (const AxisWords& a : axis_words) timeout = std::max(timeout, 3 * magnitude(*a.raw));
  joy_timeout = static_cast<int32_t>(std::min(timeout, magnitude(max_ever_joystick_timeout)));
}

// 0 .. 255 with 127 at the centre. A side of the axis without travel (a
// missing stick, limits from a broken preferences file) reads the centre.
int32_t scale_reading(int64_t raw, int64_t low, int64_t centre, int64_t high) {
  int64_t value = SCALED_CENTRE;
  if (raw > centre) {
    if (high > centre) value = 255 - (high - raw) * 127 / (high - centre);
  } else if (centre > low) {
    value = (raw - low) * 127 / (centre - low);
  }
  return static_cast<int32_t>(std::clamp<int64_t>(value, 0, 255));
}

void decode_hat() {
  switch (joystick_coolie_hat_type) {
    case HAT_TYPE_BUTTONS:
      switch (joy_fire & 0xF0) {
        case JOYSTICK_HAT_BITS_UP: joy_coolie_hat = HAT_UP; break;
        case JOYSTICK_HAT_BITS_RIGHT: joy_coolie_hat = HAT_RIGHT; break;
        case JOYSTICK_HAT_BITS_DOWN: joy_coolie_hat = HAT_DOWN; break;
        case JOYSTICK_HAT_BITS_LEFT: joy_coolie_hat = HAT_LEFT; break;
        default: joy_coolie_hat = HAT_CENTRED; break;
      }
      break;
    case HAT_TYPE_FOURTH_AXIS:
      // The hat's own direction when the device reports one: the codes it
      // leaves on the fourth axis would not survive the axis's calibration.
      // Otherwise the fourth axis is an analogue hat, read over its range.
      if (hat_reading.device_hat)
        joy_coolie_hat = hat_reading.direction;
      else if (!hat_reading.fourth_axis)
        joy_coolie_hat = HAT_CENTRED;
      else
        joy_coolie_hat = direction_from_percent(int64_t{joy_by} * 100 / 255);
      break;
    default:
      joy_coolie_hat = HAT_CENTRED;
      break;
  }
}

void scale_axes() {
  joy_midby = static_cast<int32_t>((int64_t{joy_minby} + joy_maxby) / 2);
  for (const AxisWords& a : axis_words) *a.scaled = scale_reading(*a.raw, *a.low, *a.centre, *a.high);
  decode_hat();
}

}  // namespace

void read_windows_joystick() {
  for (const AxisWords& a : axis_words) *a.raw = JOYSTICK_NO_READING;
  JoystickReading reading{};
  read_joystick_device(&reading);
  joy_fire = static_cast<int32_t>(((reading.buttons & 0xF) << 4) |
                                  static_cast<uint32_t>(JOYSTICK_FIRE_BASE));
  for (int i = 0; i < JOYSTICK_DEVICE_AXES; ++i)
    if (reading.axes[i] != JOYSTICK_READING_NONE) *axis_words[i].raw = reading.axes[i];

  hat_reading.device_hat = reading.has_hat != 0;
  hat_reading.direction = hat_reading.device_hat ? pov_direction(reading.pov) : HAT_CENTRED;
  if (joystick_coolie_hat_type == HAT_TYPE_BUTTONS) {
    joy_fire |= hat_bits[hat_reading.direction];
  } else if (hat_reading.device_hat && joy_rawby == JOYSTICK_NO_READING) {
    // The hat takes the fourth axis only when the device has no axis there
    // of its own: a throttle lever is never overwritten.
    joy_rawby = hat_codes[hat_reading.direction];
  }
  hat_reading.fourth_axis = joy_rawby != JOYSTICK_NO_READING;
}

void reset_joystick() {
  joy_timeout = max_ever_joystick_timeout;
  read_windows_joystick();
  int64_t largest = 0;
  for (const AxisWords& a : axis_words) largest = std::max(largest, magnitude(*a.raw));
  joy_timeout = static_cast<int32_t>(std::min<int64_t>(3 * largest, max_ever_joystick_timeout));
  for (int i = 0; i < JOYSTICK_DEVICE_AXES; ++i) {
    const AxisWords& a = axis_words[i];
    const int64_t raw = *a.raw;
    *a.centre = static_cast<int32_t>(raw);
    if (i == FOURTH_AXIS) {
      *a.low = static_cast<int32_t>(raw - 1);
      *a.high = static_cast<int32_t>(raw + 1);
    } else {
      *a.low = static_cast<int32_t>(raw / 2);
      *a.high = static_cast<int32_t>(raw * 3 / 2);
    }
  }
  joystick_has_bad_cyclic = joystick_has_bad_rudder = joystick_has_bad_coolie_hat = 0;
}

void read_joystick() {
  read_windows_joystick();
  raise_timeout();
  for (const AxisWords& a : axis_words) {
    if (*a.raw == JOYSTICK_NO_READING) *a.bad = 1;
    int64_t raw = std::max<int64_t>(*a.raw, *a.low);
    if (raw > int64_t{*a.high} * 12 / 10) *a.bad = 1;
    *a.raw = static_cast<int32_t>(std::min<int64_t>(raw, *a.high));
  }
  scale_axes();
}

void read_joystick_calibration() {
  read_windows_joystick();
  raise_timeout();
  for (const AxisWords& a : axis_words) {
    // No reading is no position of the stick.
    if (*a.raw == JOYSTICK_NO_READING) continue;
    *a.low = static_cast<int32_t>(std::min<int64_t>(*a.low, int64_t{*a.raw} - 1));
    *a.high = static_cast<int32_t>(std::max<int64_t>(*a.high, int64_t{*a.raw} + 1));
  }
  scale_axes();
}

int32_t get_joystick_value(int32_t form, int32_t axis) {
  if (axis == JOYSTICK_AXIS_HAT) return joy_coolie_hat;
  if (axis < JOYSTICK_AXIS_X || axis > JOYSTICK_AXIS_THROTTLE) return 0;
  if (form < JOYSTICK_FULL_ABOUT_CENTRE || form > JOYSTICK_CURVE_ABOUT_MIDPOINT) return 0;
  const AxisWords& a = axis_words[axis];
  const bool full = form == JOYSTICK_FULL_ABOUT_CENTRE || form == JOYSTICK_FULL_ABOUT_MIDPOINT;
  const int64_t low = *a.low, high = *a.high;
  // Limits that cross each other come only from a missing stick or a broken
  // preferences file: the axis then rests at its centre.
  if (low > high) return full ? JOYSTICK_FULL_CENTRE : joystick_curve_table[CURVE_CENTRE_INDEX];
  int64_t raw = *a.raw;
  if (axis == JOYSTICK_AXIS_THROTTLE && throttle_reversed) raw = low + high - raw;
  const bool about_centre =
      form == JOYSTICK_FULL_ABOUT_CENTRE || form == JOYSTICK_CURVE_ABOUT_CENTRE;
  const int64_t c = std::clamp<int64_t>(about_centre ? *a.centre : (low + high) / 2, low, high);
  raw = std::clamp(raw, low, high);
  if (full) {
    int64_t value = JOYSTICK_FULL_CENTRE;
    if (raw > c) {
      value = -((high - raw) * 0x7FFFFFFF / (high - c));
      // 2^32 does not fit: the high stop stays just below it, on its own side.
      if (value == 0) value = -1;
    } else if (c > low) {
      value = (raw - low) * 0x7FFFFFFF / (c - low);
      // And the low stop just above 0, so that a negated value keeps its side too.
      if (value == 0) value = 1;
    }
    return static_cast<int32_t>(value);
  }
  int64_t index = CURVE_CENTRE_INDEX;
  if (raw > c)
    index = 255 - (high - raw) * 127 / (high - c);
  else if (c > low)
    index = (raw - low) * 127 / (c - low);
  return joystick_curve_table[std::clamp<int64_t>(index, 0, JOYSTICK_CURVE_ENTRIES - 1)];
}

void reset_joystick_curve_table(int32_t dead_zone) {
  const int32_t dead = std::clamp(dead_zone, 0, 126);
  std::fill(std::begin(joystick_curve_table), std::end(joystick_curve_table), 0);
  const int32_t step = 46340 / (127 - dead);
  for (int32_t k = dead; k <= 127; ++k) {
    const int32_t c = (k - dead) * step;
    joystick_curve_table[128 + k] = c * c;
    joystick_curve_table[127 - k] = -(c * c);
  }
}

void set_throttle_reversed(int32_t reversed) { throttle_reversed = reversed; }
int32_t get_throttle_reversed() { return throttle_reversed; }

void remove_joystick() {}

void install_joystick() {
  open_joystick_device();
  reset_joystick();
  register_exit(remove_joystick);
  joystick_coolie_hat_type = HAT_TYPE_FOURTH_AXIS;
  read_windows_joystick();
  reset_joystick_curve_table(JOYSTICK_DEAD_ZONE);
}

}  // namespace vrel
