// The flight's developer aids: the frame-rate line at the top left of the
// frame, and the keys that change the 3D detail, take screen shots, walk the
// drone camera and (for pilots allowed the flight-model cheats) toggle
// over-torque and step the realistic model's acceleration factor.
#pragma once
#include <cstddef>
#include <cstdint>

#include "library/system/keys.h"

namespace vrel {

// The overlay is on (cheat level 5 or more: F+Alt on, F+Ctrl off).
extern int32_t display_frame_rate;

// At every flight's set-up.
void initialise_debug_information();
// Every drawn frame, after the cockpit.
void display_debug_information();
// The overlay's line for the frame's figures (at most size - 1 characters).
void format_debug_information(char* line, std::size_t size);

// First of the flight's key registrations, in the flight's binding layer.
void register_debug_keys();
int breakout(KeyCode key, KeyBinding* binding = nullptr);
int screen_shot(KeyCode key, KeyBinding* binding = nullptr);
// The detail keys: Alt+1..7 the scan radius (and the adaptive ceiling),
// Alt+8 the horizon band, Alt+9 Gouraud objects, Alt+0 textured objects,
// Alt+F1..F3 the terrain detail, Alt+F4 shadows. Any other key changes
// nothing.
int set_visual_configuration(KeyCode key, KeyBinding* binding = nullptr);

}  // namespace vrel
