// Joystick 0 through SDL, driven by SDL's own virtual joystick: values come
// through the window thread's events, unplugging leaves no reading.
#include <SDL.h>
#include <gtest/gtest.h>

#include <vector>

#include "library/os/joystick_device.h"
#include "library/os/sdl_event_hooks.h"

namespace vrel {
namespace {

// A reading is the device value plus 32768, but at least 1: both -32768 and -32767 give 1, and so
// does a value far below the range. Hats become hundredths of a degree clockwise from up, so right
// and up together give 4500, and opposite directions at once count as centred.
TEST(JoystickSdl, DeviceValuesTakeTheReadingForms) {
  EXPECT_EQ(joystick_axis_reading(-32768), 1);
  EXPECT_EQ(joystick_axis_reading(-32767), 1);
  EXPECT_EQ(joystick_axis_reading(0), JOYSTICK_READING_REST);
  EXPECT_EQ(joystick_axis_reading(32767), JOYSTICK_READING_MAX);
  EXPECT_EQ(joystick_axis_reading(-100000), 1);
  struct Case {
    int32_t hat, pov;
  };
  const Case cases[] = {
      {SDL_HAT_CENTERED, JOYSTICK_POV_CENTRED}, {SDL_HAT_UP, 0},      {SDL_HAT_RIGHTUP, 4500},
      {SDL_HAT_RIGHT, 9000},   {SDL_HAT_RIGHTDOWN, 13500}, {SDL_HAT_DOWN, 18000},
      {SDL_HAT_LEFTDOWN, 22500}, {SDL_HAT_LEFT, 27000},    {SDL_HAT_LEFTUP, 31500},
      {SDL_HAT_UP | SDL_HAT_DOWN, JOYSTICK_POV_CENTRED},
  };
  for (const Case& c : cases) EXPECT_EQ(joystick_pov_reading(c.hat), c.pov) << c.hat;
}

// Attaches a virtual stick with 5 axes, 4 buttons and 1 hat, which the tests move through their
// own handle while the device code reads it through its own.
class JoystickSdlDevice : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_JOYSTICK), 0) << SDL_GetError();
    // Only the virtual stick may be joystick 0. A skip still runs TearDown, which is why that
    // checks the handle and the index before using them.
    if (SDL_NumJoysticks() != 0) GTEST_SKIP() << "a real joystick is plugged in";
    index_ = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_FLIGHT_STICK, 5, 4, 1);
    ASSERT_GE(index_, 0) << SDL_GetError();
    ASSERT_EQ(open_joystick_device(), 1);
    handle_ = SDL_JoystickOpen(index_);
    ASSERT_NE(handle_, nullptr);
  }
  void TearDown() override {
    close_joystick_device();
    if (handle_) SDL_JoystickClose(handle_);
    if (index_ >= 0) SDL_JoystickDetachVirtual(index_);
    SDL_Quit();
  }
  // What the window thread's event loop does between frames.
  static void pump() {
    SDL_Event event;
    while (SDL_PollEvent(&event)) call_sdl_event_hooks(event);
  }
  static JoystickReading read() {
    JoystickReading reading{};
    EXPECT_TRUE(read_joystick_device(&reading));
    return reading;
  }
  static std::vector<int32_t> axes(const JoystickReading& r) {
    return {r.axes[0], r.axes[1], r.axes[2], r.axes[3]};
  }

  int index_ = -1;
  SDL_Joystick* handle_ = nullptr;
};

TEST_F(JoystickSdlDevice, ReadingsFollowTheDeviceThroughItsEvents) {
  JoystickReading reading = read();
  EXPECT_EQ(axes(reading), std::vector<int32_t>(4, JOYSTICK_READING_REST));
  EXPECT_EQ(reading.has_hat, 1);
  EXPECT_EQ(reading.pov, JOYSTICK_POV_CENTRED);

  // The new states reach the device code only when the events are pumped, so each group of changes
  // is followed by pump before it is read.
  SDL_JoystickSetVirtualAxis(handle_, 0, -32768);
  SDL_JoystickSetVirtualAxis(handle_, 1, 32767);
  SDL_JoystickSetVirtualAxis(handle_, 2, 1000);
  SDL_JoystickSetVirtualAxis(handle_, 3, -1000);
  SDL_JoystickSetVirtualAxis(handle_, 4, 5000);
  SDL_JoystickSetVirtualButton(handle_, 0, SDL_PRESSED);
  SDL_JoystickSetVirtualButton(handle_, 2, SDL_PRESSED);
  SDL_JoystickSetVirtualHat(handle_, 0, SDL_HAT_RIGHT);
  pump();
  reading = read();
  // With 32768 added, 1000 becomes 33768 and -1000 becomes 31768.
  EXPECT_EQ(axes(reading), (std::vector<int32_t>{1, 65535, 33768, 31768}));
  // Button n is bit n: buttons 0 and 2 give 1 + 4 = 5.
  EXPECT_EQ(reading.buttons, 0x5u);
  EXPECT_EQ(reading.pov, 9000);

  // Another device's layout: rudder on the fifth axis, no throttle.
  const int32_t map[JOYSTICK_DEVICE_AXES] = {0, 1, 4, -1};
  set_joystick_axis_map(map);
  EXPECT_EQ(axes(read()), (std::vector<int32_t>{1, 65535, 37768, JOYSTICK_READING_NONE}));
  const int32_t usual[JOYSTICK_DEVICE_AXES] = {0, 1, 2, 3};
  set_joystick_axis_map(usual);

  SDL_JoystickSetVirtualButton(handle_, 0, SDL_RELEASED);
  SDL_JoystickSetVirtualHat(handle_, 0, SDL_HAT_CENTERED);
  pump();
  reading = read();
  EXPECT_EQ(reading.buttons, 0x4u);
  EXPECT_EQ(reading.pov, JOYSTICK_POV_CENTRED);
}

TEST_F(JoystickSdlDevice, UnpluggedTheJoystickGivesNoReadingAndPluggedInAgainIsTakenUp) {
  SDL_JoystickClose(handle_);
  // Cleared here, as the index is below, so that TearDown does not close or detach the same stick
  // again.
  handle_ = nullptr;
  SDL_JoystickDetachVirtual(index_);
  index_ = -1;
  pump();
  JoystickReading reading{};
  EXPECT_FALSE(read_joystick_device(&reading));
  // A failed read still fills in the reading, with no axes, no buttons and a centred hat, so no
  // old values remain.
  EXPECT_EQ(axes(reading), std::vector<int32_t>(4, JOYSTICK_READING_NONE));
  EXPECT_EQ(reading.buttons, 0u);
  EXPECT_EQ(reading.pov, JOYSTICK_POV_CENTRED);

  index_ = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_FLIGHT_STICK, 4, 4, 0);
  ASSERT_GE(index_, 0);
  // The pumped events alone open the new stick; open_joystick_device is not called again. This one
  // has no hat, and has_hat must follow the change.
  pump();
  reading = read();
  EXPECT_EQ(axes(reading), std::vector<int32_t>(4, JOYSTICK_READING_REST));
  EXPECT_EQ(reading.has_hat, 0);
}

}  // namespace
}  // namespace vrel
