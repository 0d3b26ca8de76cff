// The hat in its two hardware styles: as button combinations (type 2) and
// on the fourth axis (type 3), read as the player pushed it.
#include <gtest/gtest.h>

#include <cstdint>

#include "library/os/joystick_device.h"
#include "library/system/joystick.h"

namespace vrel {
namespace {

constexpr int32_t THROTTLE = 41000;

// A stick with a throttle lever, or none (0), and a point-of-view hat.
JoystickReading hat_stick(int32_t pov, int32_t throttle = THROTTLE, uint32_t buttons = 0) {
  JoystickReading reading{{30000, 31000, 32000, throttle}, buttons, pov, 1};
  return reading;
}

void read_with(const JoystickReading& reading) {
  script_joystick_device(&reading);
  read_joystick();
}

struct PovCase {
  int32_t pov;
  int32_t direction;
};
// Diagonals are no direction of either style.
const PovCase pov_cases[] = {
    {0, HAT_UP},         {9000, HAT_RIGHT},        {18000, HAT_DOWN}, {27000, HAT_LEFT},
    {4500, HAT_CENTRED}, {JOYSTICK_POV_CENTRED, HAT_CENTRED},
};

TEST(JoystickHat, AsButtonsTheHatComesInTheButtonBits) {
  joystick_coolie_hat_type = HAT_TYPE_BUTTONS;
  const JoystickReading centred = hat_stick(JOYSTICK_POV_CENTRED);
  script_joystick_device(&centred);
  reset_joystick();
  const int32_t bits[] = {0xF0, 0xB0, 0x70, 0x30, 0, 0};
  int i = 0;
  for (const PovCase& c : pov_cases) {
    SCOPED_TRACE(c.pov);
    read_with(hat_stick(c.pov));
    EXPECT_EQ(joy_fire, JOYSTICK_FIRE_BASE | bits[i++]);
    EXPECT_EQ(joy_coolie_hat, c.direction);
    EXPECT_EQ(joy_rawby, THROTTLE);
  }
  // The style's own ambiguity: buttons held together read as the hat.
  struct ButtonCase {
    uint32_t buttons;
    int32_t direction;
  };
  const ButtonCase button_cases[] = {
      {0xF, HAT_UP}, {0xB, HAT_RIGHT}, {0x7, HAT_DOWN}, {0x3, HAT_LEFT},
      {0x1, HAT_CENTRED}, {0x2, HAT_CENTRED}, {0x0, HAT_CENTRED},
  };
  for (const ButtonCase& c : button_cases) {
    read_with(hat_stick(JOYSTICK_POV_CENTRED, THROTTLE, c.buttons));
    EXPECT_EQ(joy_coolie_hat, c.direction) << c.buttons;
    EXPECT_EQ(joy_fire, JOYSTICK_FIRE_BASE | static_cast<int32_t>(c.buttons << 4));
  }
}

TEST(JoystickHat, OnTheFourthAxisTheHatLeavesAThrottleLeverAlone) {
  joystick_coolie_hat_type = HAT_TYPE_FOURTH_AXIS;
  const JoystickReading centred = hat_stick(JOYSTICK_POV_CENTRED);
  script_joystick_device(&centred);
  reset_joystick();
  for (const PovCase& c : pov_cases) {
    SCOPED_TRACE(c.pov);
    read_with(hat_stick(c.pov));
    EXPECT_EQ(joy_rawby, THROTTLE);
    EXPECT_EQ(joy_coolie_hat, c.direction);
    EXPECT_EQ(joy_fire, JOYSTICK_FIRE_BASE);
  }
  EXPECT_EQ(joystick_has_bad_coolie_hat, 0);
}

TEST(JoystickHat, OnADeviceWithoutAFourthAxisTheHatReadsAsPushedAfterCalibration) {
  joystick_coolie_hat_type = HAT_TYPE_FOURTH_AXIS;
  const JoystickReading centred = hat_stick(JOYSTICK_POV_CENTRED, JOYSTICK_READING_NONE);
  script_joystick_device(&centred);
  reset_joystick();
  EXPECT_EQ(joy_rawby, JOYSTICK_HAT_CODE_CENTRED);
  EXPECT_EQ(joy_minby, JOYSTICK_HAT_CODE_CENTRED - 1);
  // The calibration screen: the player pushes the hat every way, and the
  // fourth axis's limits widen over the codes.
  const int32_t codes[] = {8, 32, 63, 95, 122, 122};
  for (int round = 0; round < 2; ++round) {
    int i = 0;
    for (const PovCase& c : pov_cases) {
      SCOPED_TRACE(::testing::Message() << "round " << round << " pov " << c.pov);
      const JoystickReading reading = hat_stick(c.pov, JOYSTICK_READING_NONE);
      script_joystick_device(&reading);
      if (round == 0)
        read_joystick_calibration();
      else
        read_joystick();
      EXPECT_EQ(joy_rawby, codes[i++]);
      EXPECT_EQ(joy_coolie_hat, c.direction);
    }
  }
  EXPECT_EQ(joy_minby, 7);
  EXPECT_EQ(joy_maxby, 123);
  EXPECT_EQ(joystick_has_bad_coolie_hat, 0);
}

TEST(JoystickHat, AnAnalogueHatIsReadOverTheFourthAxisRange) {
  joystick_coolie_hat_type = HAT_TYPE_FOURTH_AXIS;
  // No point-of-view hat: the fourth axis is the hat, up at one end of its
  // travel and centred at the other.
  auto analogue = [](int32_t position) {
    return JoystickReading{{30000, 31000, 32000, position}, 0, JOYSTICK_POV_CENTRED, 0};
  };
  JoystickReading reading = analogue(60001);
  script_joystick_device(&reading);
  reset_joystick();
  reading = analogue(1000);
  script_joystick_device(&reading);
  read_joystick_calibration();
  struct Case {
    int32_t position;
    int32_t direction;
  };
  // Limits 999 .. 60002: a quarter of the travel apart.
  const Case cases[] = {{1000, HAT_UP},    {15750, HAT_RIGHT}, {30500, HAT_DOWN},
                        {45251, HAT_LEFT}, {60001, HAT_CENTRED}};
  for (const Case& c : cases) {
    reading = analogue(c.position);
    script_joystick_device(&reading);
    read_joystick();
    EXPECT_EQ(joy_coolie_hat, c.direction) << c.position;
  }
}

TEST(JoystickHat, WithoutAHatStyleTheHatIsCentred) {
  const JoystickReading centred = hat_stick(JOYSTICK_POV_CENTRED);
  script_joystick_device(&centred);
  reset_joystick();
  for (int32_t type : {0, 1, 7}) {
    joystick_coolie_hat_type = type;
    read_with(hat_stick(9000));
    EXPECT_EQ(joy_coolie_hat, HAT_CENTRED) << type;
    EXPECT_EQ(joy_rawby, THROTTLE) << type;
  }
}

}  // namespace
}  // namespace vrel
