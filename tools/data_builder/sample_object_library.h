// The sample tree's object library installed straight from the builder, for
// readers that build drones and have no tree on disk.
#pragma once
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "library/3dvisual/object_library.h"
#include "tools/data_builder/data_builder.h"

namespace vrel::data_builder {

inline void install_sample_object_library(const char* owner) {
  std::vector<DataFile> objects;
  add_3d_object_files(objects);
  const auto bytes_of = [&](const char* name) -> const std::vector<uint8_t>& {
    for (const auto& f : objects)
      if (f.name == name) return f.bytes;
    std::abort();
  };
  const std::vector<uint8_t>& library = bytes_of("3DDATA\\3DOBJS.BIN");
  const std::vector<uint8_t>& textures = bytes_of("3DDATA\\OBJTEXT.BIN");
  install_3d_object_library(library.data(), library.size(), textures.data(), textures.size(), owner);
}

}  // namespace vrel::data_builder
