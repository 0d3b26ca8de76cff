#include "library/os/application.h"

namespace vrel {

std::atomic<int> application_active{1};
std::atomic<int> application_active_count{0};

}  // namespace vrel
