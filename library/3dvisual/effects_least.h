// What the frame needs of craters, explosions, fragments and smoke, until
// they land.
#pragma once

#include <cstdint>

#include "library/maths/fixed.h"

namespace vrel {

struct ObjectBufferEntry;

// Non-zero when the point, or the segment, meets a crater.
int32_t crater_object_point_collision_test(const Vector3& point);
int32_t crater_object_line_collision_test(const Vector3& first, const Vector3& second);

void initialise_craters();
void initialise_explosions();
void deinitialise_explosions();
void initialise_smoke();
void deinitialise_smoke();
void initialise_fragments();
void deinitialise_fragments();
void update_craters();
void update_explosions();
void update_smoke();
void update_fragments();
void scan_craters();
void scan_explosions();
void scan_smoke();
void scan_fragments();
void draw_crater(ObjectBufferEntry* entry);
void draw_explosion(ObjectBufferEntry* entry);
void draw_smoke(ObjectBufferEntry* entry);

}  // namespace vrel
