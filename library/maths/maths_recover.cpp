#include "library/maths/recover.h"

#include <cstdint>
#include <cstdlib>

#include "library/debug/debug_log.h"

namespace vrel {

void recover(RecoverRecord* record, int value) {
  // Stacks grow down: the setter's frame must lie above this one.
  const auto here = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
  if (record->frame == nullptr || here >= reinterpret_cast<std::uintptr_t>(record->frame)) {
    VREL_FATAL("Recover without an active recovery point");
    std::_Exit(10);  // the report returns while the exit list runs; a jump is never safe here
  }
  std::longjmp(record->point, value == 0 ? 1 : value);
}

}  // namespace vrel
