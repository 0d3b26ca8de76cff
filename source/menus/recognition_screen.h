// The recognition viewer: the game's aircraft, vehicles and ships turning
// on a backdrop in their own 3D view, with their names shown and spoken.
#pragma once
#include <cstdint>

namespace vrel {

struct UiObject;
struct InputEvent;

// Object numbers, each list ended by -1.
extern const int32_t aircraft_recognition_list[];
extern const int32_t vehicle_recognition_list[];
extern const int32_t ship_recognition_list[];

extern UiObject* vehicle_recognition_visual;
// The visual thread's id while it runs (cleared, it ends by itself).
extern uint32_t vehicle_visual_thread;

// Builds the screen under the root.
void initialise_vehicle_recognition_screen();
// The distance the camera stands off an object, and the sub-objects its
// instance is built with (20 entries).
int32_t get_recognition_distance(int32_t object, int32_t sub_objects[20]);
// Shows the object: built with its sub-objects, the camera behind and above.
void change_recognition_object(int32_t object);
// The list and index shown.
const int32_t* get_current_recognition_list();
int32_t get_current_recognition_object();
// One frame of the visual: backdrop, the object a degree further round, its name.
void draw_vehicle_visual();
void notify_vehicle_recognition_aircraft_button(UiObject* button, InputEvent* event);
void notify_vehicle_recognition_vehicle_button(UiObject* button, InputEvent* event);
void notify_vehicle_recognition_ship_button(UiObject* button, InputEvent* event);
void notify_vehicle_recognition_next_button(UiObject* button, InputEvent* event);
void notify_vehicle_recognition_last_button(UiObject* button, InputEvent* event);
void notify_vehicle_recognition_screen(UiObject* screen, InputEvent* event);

}  // namespace vrel
