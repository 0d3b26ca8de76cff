// Fixed pools of records with an in-use flag per slot, lent lowest slot
// first. `lowest` marks where the search starts: every slot below it is in
// use, so a pool filling up is not walked from its start every time.
#pragma once
#include <cstddef>
#include <cstdint>

namespace vrel {

// The slot taken, or -1 when every one is in use.
inline int32_t take_lowest_free_slot(int32_t* used, int32_t count, int32_t& lowest) {
  for (int32_t i = lowest; i < count; ++i) {
    if (used[i]) continue;
    used[i] = 1;
    lowest = i + 1;
    return i;
  }
  return -1;
}

// Slots outside the pool are ignored.
inline void give_back_slot(int32_t* used, int32_t count, int32_t& lowest, std::ptrdiff_t slot) {
  if (slot < 0 || slot >= count) return;
  used[slot] = 0;
  if (slot < lowest) lowest = static_cast<int32_t>(slot);
}

}  // namespace vrel
