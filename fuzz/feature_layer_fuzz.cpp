// libFuzzer target for the layer files: the first four bytes are the number
// of records the feature file made, the rest a layer image. Whatever the
// check passes, every number it holds must name one of those records.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "library/3dvisual/features.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size < 4) return 0;
  uint32_t records;
  std::memcpy(&records, data, 4);
  records %= 100000;
  const std::vector<uint8_t> layer(data + 4, data + size);
  for (const int sectors : {vrel::FEATURE_SECTORS, vrel::FEATURE_SUPER_SECTORS}) {
    const char* fault = nullptr;
    if (!vrel::check_feature_layer(layer.data(), layer.size(), sectors, records, &fault)) {
      if (!fault) std::abort();
      continue;
    }
    if (layer.size() != std::size_t(sectors) * sectors * 4) std::abort();
    for (std::size_t at = 0; at < layer.size(); at += 4) {
      const int32_t number = vrel::read_feature_i32(layer.data() + at);
      if (number < 0 || uint32_t(number) > records) std::abort();
    }
  }
  return 0;
}
