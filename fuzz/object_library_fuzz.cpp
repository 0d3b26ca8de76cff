// libFuzzer target for the object library and texture loaders: any bytes
// must be refused with a message or resolve to tables whose every pointer
// and count stays inside the images. The input is split into the two files
// at its first four bytes.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "library/3dvisual/object_library_format.h"

namespace {

// Touches every byte the tables claim, so an address sanitizer sees any
// claim beyond the images.
void walk(const vrel::ObjectLibrary& library) {
  uint32_t sum = 0;
  for (std::size_t n = 0; n < library.headers.size(); ++n) {
    if (!library.headers[n]) continue;
    const vrel::Object3dLists& l = library.lists[n];
    for (int32_t i = 0; i < 48; ++i) sum += l.corners[i];
    for (int32_t i = 0; i < l.vertex_count * 6; ++i) sum += l.vertices[i];
    for (int32_t i = 0; i < l.normal_count * 3; ++i) sum += l.normals[i];
    for (std::size_t i = 0; i < l.sub_object_count * vrel::SUB_OBJECT_ENTRY_SIZE; ++i) {
      sum += l.sub_objects[i];
    }
    sum += l.face_list[0];
    if (l.grid_intensities) {
      for (int32_t i = 0; i < l.normal_count; ++i) l.grid_intensities[i] = 1;
    }
  }
  for (const vrel::TextureDescriptor* t : library.textures) {
    if (!t) continue;
    const int32_t stride = 16 << t->size_index;
    for (int32_t r = 0; r < t->size; ++r) sum += t->texels[r * stride + t->size - 1];
  }
  if (sum == 0xdeadbeef) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size < 4) return 0;
  uint32_t split;
  std::memcpy(&split, data, 4);
  const std::size_t rest = size - 4;
  const std::size_t objects_size = split % (rest + 1);
  // Each file in a copy of its own size, so a read past either end is caught.
  std::vector<uint8_t> objects(data + 4, data + 4 + objects_size);
  std::vector<uint8_t> textures(data + 4 + objects_size, data + size);
  vrel::ObjectLibrary library;
  std::string error;
  if (vrel::parse_3d_object_library(objects.data(), objects.size(), textures.data(),
                                    textures.size(), &library, &error)) {
    walk(library);
  } else if (error.empty()) {
    std::abort();
  }
  return 0;
}
