// Joystick limits, flags, scaling and the value forms, with a scripted
// device in place of the platform's.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "library/os/joystick_device.h"
#include "library/system/joystick.h"

namespace vrel {
namespace {

// The four values fill axes[0] to axes[3] in this order, which the scaling test relies on when it
// prints axes[0] and axes[2]. The hat is always centred, so no test built on this helper moves it.
JoystickReading stick(int32_t x, int32_t y, int32_t rudder, int32_t throttle) {
  JoystickReading reading{{x, y, rudder, throttle}, 0, JOYSTICK_POV_CENTRED, 0};
  return reading;
}

void feed(const JoystickReading& reading) { script_joystick_device(&reading); }

// Writes the x limits straight into the globals instead of going through reset_joystick, so a test
// can set up crossed limits, or limits with no travel, that a reset from one reading would not
// give.
void set_limits_x(int32_t low, int32_t centre, int32_t high) {
  joy_minax = low;
  joy_midax = centre;
  joy_maxax = high;
}

// Sets the raw reading directly, with no device polled, so the clamping in read_joystick plays no
// part and get_joystick_value has to cope with readings beyond the limits itself. Any axis other
// than x lands in joy_rawby, so apart from x this is only meaningful for the throttle.
int32_t value_at(int32_t form, int32_t axis, int32_t raw) {
  (axis == JOYSTICK_AXIS_X ? joy_rawax : joy_rawby) = raw;
  return get_joystick_value(form, axis);
}

// The full-range forms use all 32 bits, so the upper half of the travel comes out negative as
// int32_t. The conversion is modulo 2^32: 1 stays 1 and -1 becomes 4294967295, which puts the
// values back in rising order.
uint32_t as_fraction(int32_t value) { return static_cast<uint32_t>(value); }

TEST(JoystickCurve, TheTableRisesAsASquareOutsideTheDeadBand) {
  reset_joystick_curve_table(JOYSTICK_DEAD_ZONE);
  // The square starts from 0 at the dead zone's edge, entries 122 and 133.
  for (int i = 122; i <= 133; ++i) EXPECT_EQ(joystick_curve_table[i], 0) << i;
  // Outside the dead band an entry is (379 * n) squared, with n counted from the edge: 134 has n =
  // 1, and 255 has n = 122, giving 46238 squared = 2137952644. A step of 380 would give
  // 2149249600, which no longer fits in int32_t.
  EXPECT_EQ(joystick_curve_table[134], 379 * 379);
  EXPECT_EQ(joystick_curve_table[121], -379 * 379);
  EXPECT_EQ(joystick_curve_table[255], 2137952644);
  EXPECT_EQ(joystick_curve_table[0], -2137952644);
  // There is no single middle entry: 127 pairs with 128 and 0 with 255, so equal deflections to
  // either side differ only in sign.
  for (int k = 0; k < 128; ++k) EXPECT_EQ(joystick_curve_table[127 - k], -joystick_curve_table[128 + k]);
  for (int i = 1; i < 256; ++i) EXPECT_LE(joystick_curve_table[i - 1], joystick_curve_table[i]);
  // Dead zones beyond the table's reach are brought into it.
  for (int32_t dead : {-3, 0, 126, 127, 1000}) {
    // Whatever dead zone is asked for, the middle must stay at 0 and full deflection must still
    // give something, or the stick would go dead altogether.
    reset_joystick_curve_table(dead);
    EXPECT_EQ(joystick_curve_table[127], 0) << dead;
    EXPECT_GT(joystick_curve_table[255], 0) << dead;
  }
}

TEST(JoystickForms, FormsReadAboutTheCentreOrTheMidPoint) {
  reset_joystick_curve_table(JOYSTICK_DEAD_ZONE);
  set_limits_x(100, 400, 900);  // mid-point 500
  struct Case {
    int32_t raw, form1, form2, form3, form4;
  };
  // Form 1 scales each side of the centre separately: 650 is half way from 400 to 900, so three
  // quarters of 2^32, or -1073741823 when signed. Form 3 scales the whole travel: 400 is 300/800
  // of it, giving 1610612735. The curve forms agree with the table entry picked by the top byte of
  // those values: 0xC0 is entry 192, 59 steps past 133, and (379 * 59) squared is 500014321.
  const Case cases[] = {
      {100, 1, -2137952644, 1, -2137952644},  // the low stop
      {400, 0x7FFFFFFF, 0, 1610612735, -104714289},
      {650, -1073741823, 500014321, -1342177279, 265592209},
      {900, -1, 2137952644, -1, 2137952644},  // the high stop, just below 2^32
      {50, 1, -2137952644, 1, -2137952644},   // beyond the limits: at the stops
      {5000, -1, 2137952644, -1, 2137952644},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.raw);
    EXPECT_EQ(value_at(JOYSTICK_FULL_ABOUT_CENTRE, JOYSTICK_AXIS_X, c.raw), c.form1);
    EXPECT_EQ(value_at(JOYSTICK_CURVE_ABOUT_CENTRE, JOYSTICK_AXIS_X, c.raw), c.form2);
    EXPECT_EQ(value_at(JOYSTICK_FULL_ABOUT_MIDPOINT, JOYSTICK_AXIS_X, c.raw), c.form3);
    EXPECT_EQ(value_at(JOYSTICK_CURVE_ABOUT_MIDPOINT, JOYSTICK_AXIS_X, c.raw), c.form4);
  }
  // Only forms 1 to 4 exist; a form or an axis outside the known ones reads 0 and not an error.
  EXPECT_EQ(get_joystick_value(0, JOYSTICK_AXIS_X), 0);
  EXPECT_EQ(get_joystick_value(5, JOYSTICK_AXIS_X), 0);
  EXPECT_EQ(get_joystick_value(JOYSTICK_FULL_ABOUT_CENTRE, 5), 0);
  // The hat is a direction and not a travel, so each form hands it back unscaled.
  joy_coolie_hat = HAT_LEFT;
  for (int32_t form = 1; form <= 4; ++form)
    EXPECT_EQ(get_joystick_value(form, JOYSTICK_AXIS_HAT), HAT_LEFT);
}

TEST(JoystickForms, FullRangeFormsNeverWrapAtEitherStop) {
  set_limits_x(100, 400, 900);
  // As unsigned fractions of 2^32 the full-range forms rise over the whole
  // travel, and so does the negated form the throttle is read with fall.
  for (int32_t form : {JOYSTICK_FULL_ABOUT_CENTRE, JOYSTICK_FULL_ABOUT_MIDPOINT}) {
    // The low stop reads 1 and not 0 for the sake of the negated form: 0 negates to 0, which would
    // drop a reversed axis from full to nothing at its stop, while 1 negates to 4294967295.
    uint32_t last = as_fraction(value_at(form, JOYSTICK_AXIS_X, 100));
    uint32_t last_negated = 0u - last;
    for (int32_t raw = 101; raw <= 900; ++raw) {
      const int32_t value = value_at(form, JOYSTICK_AXIS_X, raw);
      ASSERT_GT(as_fraction(value), last) << "form " << form << " raw " << raw;
      ASSERT_LT(0u - as_fraction(value), last_negated) << "form " << form << " raw " << raw;
      last = as_fraction(value);
      last_negated = 0u - as_fraction(value);
    }
  }
}

TEST(JoystickForms, AReversedThrottleReadsFromTheOtherStop) {
  joy_minby = 100;
  joy_midby = 500;
  joy_maxby = 900;
  // X gets the throttle's limits so that its low stop can be compared with the unreversed
  // throttle's at the end of the test.
  set_limits_x(100, 500, 900);
  const int32_t low_stop = value_at(JOYSTICK_FULL_ABOUT_MIDPOINT, JOYSTICK_AXIS_THROTTLE, 100);
  const int32_t high_stop = value_at(JOYSTICK_FULL_ABOUT_MIDPOINT, JOYSTICK_AXIS_THROTTLE, 900);
  // Reversing swaps the stops exactly because they are negatives of each other: 1 at the low stop
  // and -1 at the high one.
  set_throttle_reversed(1);
  EXPECT_EQ(get_throttle_reversed(), 1);
  EXPECT_EQ(value_at(JOYSTICK_FULL_ABOUT_MIDPOINT, JOYSTICK_AXIS_THROTTLE, 100), high_stop);
  EXPECT_EQ(value_at(JOYSTICK_FULL_ABOUT_MIDPOINT, JOYSTICK_AXIS_THROTTLE, 900), low_stop);
  EXPECT_EQ(value_at(JOYSTICK_CURVE_ABOUT_CENTRE, JOYSTICK_AXIS_THROTTLE, 300),
            -value_at(JOYSTICK_CURVE_ABOUT_CENTRE, JOYSTICK_AXIS_THROTTLE, 700));
  // Only the throttle.
  EXPECT_EQ(value_at(JOYSTICK_FULL_ABOUT_MIDPOINT, JOYSTICK_AXIS_X, 100), low_stop);
  // The switch is global and would otherwise stay on for later tests in the same process.
  set_throttle_reversed(0);
}

TEST(JoystickForms, AnAxisWithoutTravelRestsAtItsCentre) {
  reset_joystick_curve_table(JOYSTICK_DEAD_ZONE);
  struct Case {
    int32_t low, centre, high, raw;
    int32_t form1, form2, form3, form4;
  };
  // 0x7FFFFFFF is the centre of the full-range forms, and its curve value is 0. A side with no
  // travel must give these, as there is no distance to divide by. With limits 100, 100, 900 a raw
  // 100 is at rest about its centre, but about the mid-point 500 it is the low stop, so form 3
  // gives 1.
  const Case cases[] = {
      // What a missing stick leaves after reset_joystick and read_joystick.
      {0, -1, -1, -1, 0x7FFFFFFF, 0, 0x7FFFFFFF, 0},
      {500, 500, 500, 500, 0x7FFFFFFF, 0, 0x7FFFFFFF, 0},
      // Centre at a stop: only the forms about it lose that side.
      {100, 100, 900, 100, 0x7FFFFFFF, 0, 1, -2137952644},
      {100, 900, 900, 900, 0x7FFFFFFF, 0, -1, 2137952644},
      // Crossed limits, as from a broken preferences file.
      {900, 500, 100, 300, 0x7FFFFFFF, 0, 0x7FFFFFFF, 0},
      // A centre outside the limits is taken at the nearer stop.
      {100, 2000, 900, 900, 0x7FFFFFFF, 0, -1, 2137952644},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.low << " " << c.centre << " " << c.high);
    set_limits_x(c.low, c.centre, c.high);
    EXPECT_EQ(value_at(JOYSTICK_FULL_ABOUT_CENTRE, JOYSTICK_AXIS_X, c.raw), c.form1);
    EXPECT_EQ(value_at(JOYSTICK_CURVE_ABOUT_CENTRE, JOYSTICK_AXIS_X, c.raw), c.form2);
    EXPECT_EQ(value_at(JOYSTICK_FULL_ABOUT_MIDPOINT, JOYSTICK_AXIS_X, c.raw), c.form3);
    EXPECT_EQ(value_at(JOYSTICK_CURVE_ABOUT_MIDPOINT, JOYSTICK_AXIS_X, c.raw), c.form4);
  }
}

TEST(JoystickLimits, ResetTakesTheReadingsAsCentres) {
  feed(stick(1000, 2000, 3000, 20000));
  // Set beforehand so that the zero sum below shows the reset clearing them.
  joystick_has_bad_cyclic = joystick_has_bad_rudder = joystick_has_bad_coolie_hat = 1;
  reset_joystick();
  // The first three axes get limits at half and one and a half times the reading. The fourth gets
  // only one unit either side, 19999 to 20001, so it has hardly any travel until calibration
  // widens it.
  EXPECT_EQ(std::vector<int32_t>({joy_minax, joy_midax, joy_maxax}),
            std::vector<int32_t>({500, 1000, 1500}));
  EXPECT_EQ(std::vector<int32_t>({joy_minay, joy_miday, joy_maxay}),
            std::vector<int32_t>({1000, 2000, 3000}));
  EXPECT_EQ(std::vector<int32_t>({joy_minbx, joy_midbx, joy_maxbx}),
            std::vector<int32_t>({1500, 3000, 4500}));
  EXPECT_EQ(std::vector<int32_t>({joy_minby, joy_midby, joy_maxby}),
            std::vector<int32_t>({19999, 20000, 20001}));
  EXPECT_EQ(joystick_has_bad_cyclic + joystick_has_bad_rudder + joystick_has_bad_coolie_hat, 0);
  EXPECT_EQ(joy_timeout, 60000);
  // Lowering the maximum takes effect at the next reset, which brings the time-out from 60000 down
  // to 5000.
  max_ever_joystick_timeout = 5000;
  reset_joystick();
  EXPECT_EQ(joy_timeout, 5000);
}

TEST(JoystickLimits, ReadingsAreClampedFlaggedAndScaled) {
  feed(stick(1000, 2000, 3000, 20000));
  reset_joystick();
  struct Case {
    JoystickReading reading;
    int32_t rawax, ax, ay, bx;
    int32_t bad_cyclic, bad_rudder;
  };
  // The reset gave x the limits 500 to 1500, so 1250 is three quarters up and scales to 192 of
  // 256; the rudder's 2250 in 1500 to 4500 is a quarter up and gives 63. The flag threshold for x
  // is 1500 * 12 / 10 = 1800, which itself still passes.
  const Case cases[] = {
      {stick(1000, 2000, 3000, 20000), 1000, 127, 127, 127, 0, 0},
      {stick(400, 1000, 4500, 20000), 500, 0, 0, 255, 0, 0},
      {stick(1250, 2500, 2250, 20000), 1250, 192, 192, 63, 0, 0},
      // Up to 12/10 of the high limit is only clamped; beyond it is flagged.
      {stick(1800, 2000, 3000, 20000), 1500, 255, 127, 127, 0, 0},
      {stick(1801, 2000, 3000, 20000), 1500, 255, 127, 127, 1, 0},
      // An axis that reads nothing reads its low limit and is flagged.
      {stick(1000, 2000, JOYSTICK_READING_NONE, 20000), 1000, 127, 127, 0, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.reading.axes[0] << " " << c.reading.axes[2]);
    // Cleared by hand, because reset_joystick would also move the limits to fit the last reading
    // fed.
    joystick_has_bad_cyclic = joystick_has_bad_rudder = 0;
    feed(c.reading);
    read_joystick();
    EXPECT_EQ(joy_rawax, c.rawax);
    EXPECT_EQ(joy_ax, c.ax);
    EXPECT_EQ(joy_ay, c.ay);
    EXPECT_EQ(joy_bx, c.bx);
    EXPECT_EQ(joystick_has_bad_cyclic, c.bad_cyclic);
    EXPECT_EQ(joystick_has_bad_rudder, c.bad_rudder);
  }
  // The flags stay until the next reset.
  feed(stick(1000, 2000, 3000, 20000));
  // The last case left the rudder flag at 1, and this good reading must not clear it.
  read_joystick();
  EXPECT_EQ(joystick_has_bad_rudder, 1);
}

TEST(JoystickLimits, CalibrationWidensTheLimitsToEveryReading) {
  feed(stick(1000, 2000, 3000, 20000));
  reset_joystick();
  for (const JoystickReading& r : {stick(10, 2000, 3000, 100), stick(65535, 2000, 3000, 60000)}) {
    feed(r);
    read_joystick_calibration();
  }
  // Each limit is put one unit beyond the extreme reading, 10 and 65535 here, while the x centre
  // keeps its value from the reset.
  EXPECT_EQ(joy_minax, 9);
  EXPECT_EQ(joy_maxax, 65536);
  EXPECT_EQ(joy_midax, 1000);
  EXPECT_EQ(joy_minby, 99);
  EXPECT_EQ(joy_maxby, 60001);
  EXPECT_EQ(joy_midby, 30050);  // the fourth axis is centred between its limits
  EXPECT_EQ(joy_ax, 255);
  // 65535 is far over the 1800 at which the old limits would flag x, so the limits have to be
  // widened before the reading is judged.
  EXPECT_EQ(joystick_has_bad_cyclic, 0);
}

TEST(JoystickLimits, WithoutAJoystickEveryAxisIsFlaggedAndRestsAtItsCentre) {
  const JoystickReading nothing = stick(0, 0, 0, 0);
  feed(nothing);
  install_joystick();
  read_joystick();
  EXPECT_EQ(joy_fire, JOYSTICK_FIRE_BASE);
  EXPECT_EQ(joystick_has_bad_cyclic, 1);
  EXPECT_EQ(joystick_has_bad_rudder, 1);
  EXPECT_EQ(joystick_has_bad_coolie_hat, 1);
  EXPECT_EQ(std::vector<int32_t>({joy_ax, joy_ay, joy_bx, joy_by}),
            std::vector<int32_t>({127, 127, 127, 127}));
  EXPECT_EQ(joy_coolie_hat, HAT_CENTRED);
  // The second pass repeats the checks after a calibration read, which must not open up any travel
  // on an absent stick.
  for (int pass = 0; pass < 2; ++pass) {
    for (int32_t axis = JOYSTICK_AXIS_X; axis <= JOYSTICK_AXIS_THROTTLE; ++axis) {
      SCOPED_TRACE(::testing::Message() << "pass " << pass << " axis " << axis);
      EXPECT_EQ(get_joystick_value(JOYSTICK_FULL_ABOUT_CENTRE, axis), JOYSTICK_FULL_CENTRE);
      EXPECT_EQ(get_joystick_value(JOYSTICK_CURVE_ABOUT_CENTRE, axis), 0);
      EXPECT_EQ(get_joystick_value(JOYSTICK_FULL_ABOUT_MIDPOINT, axis), JOYSTICK_FULL_CENTRE);
      EXPECT_EQ(get_joystick_value(JOYSTICK_CURVE_ABOUT_MIDPOINT, axis), 0);
    }
    // The calibration screen on a missing stick gets the same.
    read_joystick_calibration();
  }
  EXPECT_EQ(joy_coolie_hat, HAT_CENTRED);
}

}  // namespace
}  // namespace vrel
