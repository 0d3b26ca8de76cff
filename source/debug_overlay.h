// The debug overlay of a flight and its keys.
#pragma once

namespace vrel {

void initialise_debug_information();
// Every drawn frame, after the cockpit and before the frame is presented.
void display_debug_information();
// The first registration of the flight's keys.
void register_debug_keys();

}  // namespace vrel
