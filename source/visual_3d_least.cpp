#include "source/visual_3d_least.h"

#include "library/3dvisual/visual_3d_hooks.h"
#include "library/system/install_lib.h"

namespace vrel {

void initialise_3d_visual(VisualInitialisation*) { trace_startup_step("initialise_3d_visual"); }
void deinitialise_3d_visual() { trace_startup_step("deinitialise_3d_visual"); }
void update_3d_visual(int32_t) { trace_startup_step("update_3d_visual"); }

// The frame's receive of a linked game runs inside the drawing.
void draw_3d_visual(Viewpoint*) {
  trace_startup_step("draw_3d_visual");
  if (user_routine) user_routine();
}

void set_3d_visual_configuration(const VisualConfig*) {}
void maintain_3d_object(Object3dInstance*) { trace_startup_step("maintain_3d_object"); }
void initialise_3d_palette() { trace_startup_step("initialise_3d_palette"); }

}  // namespace vrel
