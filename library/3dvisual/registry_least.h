// What the frame needs of the ground and mobile object registries, until
// they land.
#pragma once

namespace vrel {

struct ObjectBufferEntry;

void initialise_mobile_object_map();
void deinitialise_mobile_object_map();
void initialise_ground_objects();
void scan_ground_objects();
void scan_mobile_objects();
void draw_ground_object(ObjectBufferEntry* entry);
void draw_mobile_object(ObjectBufferEntry* entry);
void draw_mobile_object_shadow(ObjectBufferEntry* entry);

}  // namespace vrel
