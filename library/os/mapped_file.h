// Read-only views of whole files, mapped into memory.
#pragma once
#include <cstddef>
#include <cstdint>

namespace vrel {

struct MappedFile {
  const uint8_t* bytes;  // null when nothing is mapped
  std::size_t size;
};

// Maps all of the file at `native_path` (a path of this system) read-only.
// 1 on success; 0 when it cannot be opened or mapped (the record is then
// empty). An empty file maps as size 0 with no bytes.
int map_file_read_only(const char* native_path, MappedFile* file);
// Releases a view; an empty record is left as it is.
void unmap_file(MappedFile* file);

}  // namespace vrel
