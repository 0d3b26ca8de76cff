// libFuzzer target for the ground object file: what the check passes must
// hold every record of every list its table points at, so that the walks
// over the sector lists stay inside the file.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "library/3dvisual/ground_objects.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  // Exactly the file's bytes, so a read past them trips the sanitizer; the
  // lists are read in place as 16-bit words, as the game reads them.
  std::vector<uint8_t> file(data, data + size);
  if (!vrel::check_ground_object_file(file.data(), file.size())) return 0;
  uint32_t sum = 0;
  for (int32_t i = 0; i < vrel::GROUND_OBJECT_SECTORS; ++i) {
    int32_t offset;
    std::memcpy(&offset, file.data() + 4 * i, 4);
    if (offset == 0) continue;
    auto* list = reinterpret_cast<int16_t*>(file.data() + offset);
    const int32_t count = vrel::get_ground_object_count(list);
    if (count < 0) std::abort();
    const vrel::GroundObjectRecord* records = vrel::get_ground_object_records(list);
    for (int32_t r = 0; r < count; ++r) sum += records[r].object_number + records[r].flags;
  }
  if (sum == 0xdeadbeef) std::abort();
  return 0;
}
