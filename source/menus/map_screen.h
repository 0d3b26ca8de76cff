// The planning map's screen.
#pragma once
#include <cstdint>

namespace vrel {

struct UiObject;
struct InputEvent;

extern UiObject* map_screen;
// Its own Exit, hidden while the debrief shows its own.
extern UiObject* map_exit_button;
extern UiObject* map_takeoff_button;

void redraw_map_waypoint();
// Over a fade, the map screen with its mission; back once the display has
// been idle, the arrow pointer on.
void show_map_screen();
// The sides layer on (1) or off (0), kept as the preference "Key Sides".
void set_map_sides(int32_t on);
// The view that shows the whole route of the player's task.
void set_map_to_fit();
// The briefing panel's subtitles: a title and the text from its first line.
void set_briefing_subtitles(const char* title, const char* text);
// The mission's briefing script into the panel's steps and subtitles.
void do_briefing(const char* script);
// "Takeoff": mirrored to a linked partner, then the flight of the mission on
// the map unless one is running already.
void notify_takeoff_button(UiObject* button, InputEvent* event);

}  // namespace vrel
