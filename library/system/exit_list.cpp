#include "library/system/exit_list.h"

#include <vector>

namespace vrel {

std::atomic<int> already_exiting{0};

namespace {
std::vector<ExitCallback>& exit_callbacks() {
  static std::vector<ExitCallback> callbacks;
  return callbacks;
}
}  // namespace

void register_exit(ExitCallback callback) { exit_callbacks().push_back(callback); }

void do_registered_exits() {
  if (already_exiting.exchange(1)) return;
  auto& list = exit_callbacks();
  while (!list.empty()) {
    ExitCallback callback = list.back();
    list.pop_back();
    callback();
  }
}

}  // namespace vrel
