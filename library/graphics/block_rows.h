// Row loops shared by the masked block copies and the sprites.
#pragma once
#include <cstdint>
#include <cstring>

namespace vrel {

// Copies the non-zero bytes of `source` over `target`, eight at a time where
// a group is wholly opaque or wholly clear.
inline void copy_masked_row(uint8_t* target, const uint8_t* source, int32_t count) {
  constexpr uint64_t ones = 0x0101010101010101ull;
  constexpr uint64_t highs = 0x8080808080808080ull;
  int32_t k = 0;
  for (; k + 8 <= count; k += 8) {
    uint64_t group;
    std::memcpy(&group, source + k, 8);
    if (group == 0) continue;
    if (((group - ones) & ~group & highs) == 0) {  // no zero byte
      std::memcpy(target + k, &group, 8);
      continue;
    }
    for (int32_t i = 0; i < 8; ++i)
      if (source[k + i] != 0) target[k + i] = source[k + i];
  }
  for (; k < count; ++k)
    if (source[k] != 0) target[k] = source[k];
}

inline void copy_recoloured_row(uint8_t* target, const uint8_t* source, int32_t count,
                                const uint8_t* colour_map) {
  for (int32_t k = 0; k < count; ++k)
    if (source[k] != 0) target[k] = colour_map[source[k]];
}

}  // namespace vrel
