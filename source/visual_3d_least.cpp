/*
 * Stop, effect step, sub-instance upkeep and palette set-up each do no more than trace their name;
 * any argument is ignored.
 */
#include "source/visual_3d_least.h"

#include "library/install/install_lib.h"

namespace vrel {

void deinitialise_3d_visual() { trace_startup_step("deinitialise_3d_visual"); }
void update_3d_visual(int32_t) { trace_startup_step("update_3d_visual"); }

void maintain_3d_object(Object3dInstance*) { trace_startup_step("maintain_3d_object"); }
void initialise_3d_palette() { trace_startup_step("initialise_3d_palette"); }

}  // namespace vrel
