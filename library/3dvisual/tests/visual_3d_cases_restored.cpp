// Every case of this program leaves the 3D engine as a fresh program has it:
// the system services, nothing pointing into a fixture that is gone, no
// effects running on and no object library, so that the program runs whole in one process too.
#include "library/3dvisual/frame_driver.h"
#include "library/3dvisual/object_library.h"
#include "library/3dvisual/smoke.h"
#include "library/3dvisual/view_core.h"
#include "library/system/tests/system_services_restored.h"

namespace vrel {
namespace {

void restore_3d_engine() {
  deinitialise_3d_visual();
  release_smoke_textures();
  release_3d_object_library();
  visual_initialisation = nullptr;
}

const bool engine_restored = test_support::restore_after_each_case(restore_3d_engine);

}  // namespace
}  // namespace vrel
