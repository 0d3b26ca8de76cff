#include "library/system/exit_list.h"

#include <cstdlib>
#include <mutex>

#include "library/os/platform_hooks.h"
#include "library/system/memory.h"

namespace vrel {

std::atomic<int> already_exiting{0};

namespace {

struct ExitNode {
  ExitCallback callback;
  ExitNode* next;
};

ExitNode* first_at_exit = nullptr;
bool exit_hooked = false;
// Exit callbacks are registered by cooperative threads, but the list may be
// run by whichever thread ends the program.
std::mutex exit_mutex;

// The oldest entry, so that the list always ends with a known callback.
void exit_last() {}

void run_exit_list_at_exit() { do_registered_exits(); }

ExitNode* take_exit_list() {
  std::lock_guard lock(exit_mutex);
  ExitNode* list = first_at_exit;
  first_at_exit = nullptr;
  return list;
}

void push_exit_node(ExitCallback callback) {
  auto* node = static_cast<ExitNode*>(VREL_MALLOC(sizeof(ExitNode)));
  if (!node) return;  // only while the list already runs
  node->callback = callback;
  std::lock_guard lock(exit_mutex);
  node->next = first_at_exit;
  first_at_exit = node;
}

}  // namespace

void register_exit(ExitCallback callback) {
  bool first = false;
  {
    std::lock_guard lock(exit_mutex);
    first = !exit_hooked;
    exit_hooked = true;
  }
  if (first) {
    std::atexit(run_exit_list_at_exit);
    push_exit_node(exit_last);
  }
  push_exit_node(callback);
}

void register_exit_once(ExitCallback callback) {
  {
    std::lock_guard lock(exit_mutex);
    for (const ExitNode* node = first_at_exit; node; node = node->next)
      if (node->callback == callback) return;
  }
  register_exit(callback);
}

void do_registered_exits() {
  if (already_exiting.exchange(1)) return;
  // Callbacks may register more; those run after the ones already taken.
  while (ExitNode* node = take_exit_list()) {
    while (node) {
      const ExitCallback callback = node->callback;
      ExitNode* next = node->next;
      VREL_FREE(node);
      callback();
      node = next;
    }
  }
}

void reopen_exit_list() {
  std::lock_guard lock(exit_mutex);
  // Callbacks registered while it ran stay for the next run.
  already_exiting.store(0, std::memory_order_release);
}

namespace {
// The platform and the fatal report run the list through this hook.
bool exit_list_has_begun() { return already_exiting.load(std::memory_order_acquire) != 0; }
[[maybe_unused]] const bool exit_list_hooked =
    (set_exit_list_hooks(do_registered_exits, exit_list_has_begun), true);
}  // namespace

}  // namespace vrel
