// libFuzzer target for the feature loader: any bytes must either be refused
// with a fault or give records whose every list the drawers and the surface
// query walk stays inside the file.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "library/3dvisual/features.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  // The loader sees exactly the file's bytes, so any read past them trips
  // the address sanitizer.
  std::vector<uint8_t> file(data, data + size);
  for (const bool super : {false, true}) {
    std::vector<vrel::FeatureRecord> records;
    const char* fault = nullptr;
    if (!vrel::check_feature_file(file.data(), file.size(), super, &records, &fault)) {
      if (!fault) std::abort();
      continue;
    }
    // Every face of every record, at a few points of its cell.
    for (const vrel::FeatureRecord& record : records)
      for (const int32_t at : {0, 1 << 19, 1 << 21, (1 << 22) - 1, 1 << 25})
        (void)vrel::get_record_surface_type(record, super, at, at / 2);
  }
  return 0;
}
