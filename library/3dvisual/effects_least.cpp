/*
 * Gives the frame empty steps for craters, explosions, smoke and fragments, so they can be called
 * in any order without effect.
 */
#include "library/3dvisual/effects_least.h"

namespace vrel {

// No effects yet: nothing to keep, move or queue.
void initialise_craters() {}
void initialise_explosions() {}
void deinitialise_explosions() {}
void initialise_smoke() {}
void deinitialise_smoke() {}
void initialise_fragments() {}
void deinitialise_fragments() {}
void update_craters() {}
void update_explosions() {}
void update_smoke() {}
void update_fragments() {}
void scan_craters() {}
void scan_explosions() {}
void scan_smoke() {}
void scan_fragments() {}
void draw_crater(ObjectBufferEntry*) {}
void draw_explosion(ObjectBufferEntry*) {}
void draw_smoke(ObjectBufferEntry*) {}
// Zero means no contact, so every point and segment passes as clear of craters.
int32_t crater_object_point_collision_test(const Vector3&) { return 0; }
int32_t crater_object_line_collision_test(const Vector3&, const Vector3&) { return 0; }

}  // namespace vrel
