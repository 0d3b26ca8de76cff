// Every case of this program leaves the 3D engine as a fresh program has it:
// nothing points into a fixture that is gone, no effects run on, and no
// threads wait, so that the program runs whole in one process too.
#include "library/3dvisual/frame_driver.h"
#include "library/3dvisual/smoke.h"
#include "library/3dvisual/view_core.h"
#include "library/system/threads.h"
#include "library/testkit/test_support.h"

namespace vrel {
namespace {

void restore_3d_engine() {
  close_cooperative_threads();
  deinitialise_3d_visual();
  release_smoke_textures();
  visual_initialisation = nullptr;
}

const bool engine_restored = test_support::restore_after_each_case(restore_3d_engine);

}  // namespace
}  // namespace vrel
