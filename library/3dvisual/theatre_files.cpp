/*
 * Builds paths to the 3D data files and loads files whose exact size is known. The directories
 * come from visual_initialisation once it is set, so the same name can resolve differently before
 * and after the engine starts.
 */
#include "library/3dvisual/theatre_files.h"

#include <cstdio>

#include "library/3dvisual/view_core.h"
#include "library/debug/debug_log.h"
#include "library/system/files.h"

namespace vrel {

namespace {
// Until the engine is started the theatre is the game's default.
const char* theatre_directory() {
  return visual_initialisation ? visual_initialisation->theatre_directory : "VURAV.WZ\\";
}
const char* common_directory() {
  return visual_initialisation ? visual_initialisation->common_directory : "3DDATA\\";
}
}  // namespace

char* get_theatre_file_spec(char* buffer, std::size_t size, const char* name) {
  return get_file_spec(buffer, size, theatre_directory(), name);
}

char* get_common_3d_file_spec(char* buffer, std::size_t size, const char* name) {
  return get_file_spec(buffer, size, common_directory(), name);
}

void report_bad_theatre_file(const char* name, const char* fault) {
  VREL_FATAL("Theatre file %s is damaged : %s", name, fault);
}

// The name is used as given, with no directory added. An empty file counts as damaged unless size
// is 0.
int load_exact_theatre_file(const char* name, void* buffer, std::size_t size) {
  const int64_t found = file_exists(name) ? get_file_name_size(name) : -1;
  // Checked before reading, so a file that is too long is refused as well: 1000 bytes where 1024
  // are wanted reports "1000 bytes, not 1024".
  if (found >= 0 && static_cast<uint64_t>(found) != size) {
    char fault[64];
    std::snprintf(fault, sizeof fault, "%lld bytes, not %zu", static_cast<long long>(found), size);
    report_bad_theatre_file(name, fault);
    return 0;
  }
  // A missing file is reported by the loader itself.
  if (!VREL_LOAD_FILE(name, buffer, size)) {
    report_bad_theatre_file(name, "shorter than its size");
    return 0;
  }
  return 1;
}

}  // namespace vrel
