// libFuzzer target for the star map: a map the check passes holds whole
// stars of a known class pointing into the medium grid, the two things the
// star drawer indexes with.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "library/3dvisual/sky.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::vector<uint8_t> file(data, data + size);
  const char* fault = nullptr;
  if (!vrel::check_star_map(file.data(), file.size(), &fault)) {
    if (!fault) std::abort();
    return 0;
  }
  if (file.size() % 4) std::abort();
  int64_t darkness = 0;
  for (std::size_t k = 0; k < file.size(); k += 4) {
    if (file[k + 1] > 64 || file[k + 2] > 64 || file[k + 3] > 64) std::abort();
    darkness += vrel::night_level_threshold[file[k]];
  }
  if (darkness < 0) std::abort();
  return 0;
}
