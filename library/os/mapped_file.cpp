/*
 * Maps a whole regular file with mmap and hands the caller a view to release with unmap_file.
 */
#include "library/os/mapped_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vrel {

int map_file_read_only(const char* native_path, MappedFile* file) {
  *file = {nullptr, 0};
  const int descriptor = open(native_path, O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) return 0;
  struct stat status;
  // Directories, pipes and devices are refused, as their st_size is no length to map.
  if (fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
    close(descriptor);
    return 0;
  }
  const auto size = static_cast<std::size_t>(status.st_size);
  // mmap rejects a length of 0, so an empty file succeeds here without a view.
  if (size == 0) {
    close(descriptor);
    return 1;
  }
  void* view = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, descriptor, 0);
  // The view keeps the file; the descriptor is not needed past this point.
  close(descriptor);
  if (view == MAP_FAILED) return 0;
  *file = {static_cast<const uint8_t*>(view), size};
  return 1;
}

void unmap_file(MappedFile* file) {
  if (file->bytes) munmap(const_cast<uint8_t*>(file->bytes), file->size);
  *file = {nullptr, 0};
}

}  // namespace vrel
