// The helmet sight: flight data, heading and bank scales, the horizon,
// navigation read-outs, weapon data, the range scale and the aiming
// reticles, drawn over the scene in the seat, turret and optics views.
#pragma once
#include <cstdint>

#include "library/maths/fixed.h"

namespace vrel {

enum HudMode : int32_t {
  HUD_MODE_WEAPONS = 0,
  HUD_MODE_NAVIGATION = 1,
};

extern int32_t hud_mode;
extern int32_t armed;
// The palette colour of every symbol: one of the two below.
extern int32_t ihadss_colour;
constexpr int32_t IHADSS_DAY_COLOUR = 230;
constexpr int32_t IHADSS_NIGHT_COLOUR = 245;

// The sight's window units: 2^20 is the tangent 1.
constexpr int32_t IHADSS_UNIT = 1 << 20;
// The pilot's glass in window units; it also bounds his symbols.
constexpr int32_t GLASS_X_MIN = -314572, GLASS_X_MAX = 314572;
constexpr int32_t GLASS_Y_MIN = -193331, GLASS_Y_MAX = 137625;

// Reset at flight start.
struct HelmetSightFlight {
  int32_t reticle_x, reticle_y;  // the gunner's head, in window units
  int32_t pilots_hud_visible;    // set once the pilot's glass has been on screen
  int32_t ready_to_do_cc_release;
};
extern HelmetSightFlight helmet_sight;

void set_hud_mode(int32_t mode);
// At flight start, from the cockpits' set-up.
void initialise_ihadss_display();
// The I key: the other of the two colours.
void change_ihadss_contrast();
// Per frame in views 0, 1, 4 and 5 onto the active screen; any other view
// is fatal.
void draw_ihadss_display();

// A direction relative to the helicopter as a window point (heading held
// to +-88 degrees, pitch to +-85).
void calculate_screen_position(int32_t* x, int32_t* y, BinaryAngle heading, BinaryAngle pitch);
// The gunner's head direction as a window point.
void calculate_reticle_screen_position(int32_t* x, int32_t* y);
// Held to the pilot's glass in view 0, to the window in views 1, 4 and 5.
void bound_reticle_to_view_mode(int32_t* x, int32_t* y);
// 1 while the release cue says release now.
int32_t is_time_to_release();

// The heading scale's labelled ticks for a heading, left to right, and the
// release cue's text for a time to the target's passing (seconds, as the cue
// computes it) with whether it says release now.
struct HeadingLabel {
  int32_t x;  // window units from the scale's centre
  char text[4];
};
int32_t get_heading_scale_labels(BinaryAngle heading, HeadingLabel* labels);
const char* get_waypoint_time_text(int32_t ticks, char* text, int32_t size);
const char* get_altitude_text(int32_t barometric, int32_t radar, char* text, int32_t size);
// t = -(d . d) / (d . v) seconds; "---" for a cue with no time to show; the
// release flag set only in the second after the impact point passes.
const char* get_release_cue(double d_dot_d, double d_dot_v, int32_t* release, char* text,
                            int32_t size);

}  // namespace vrel
