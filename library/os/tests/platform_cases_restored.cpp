// Every case of this program leaves the platform as a fresh program has it:
// the system services, no display or sound device open.
#include "library/os/window_requests.h"
#include "library/system/tests/system_services_restored.h"

namespace vrel {
namespace {

void restore_platform() {
  send_window_request(WindowRequest::RELEASE_SOUND, 0);
  send_window_request(WindowRequest::RELEASE_DISPLAY, 0);
}

const bool platform_restored = test_support::restore_after_each_case(restore_platform);

}  // namespace
}  // namespace vrel
