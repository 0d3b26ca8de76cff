// How data names find files on this system, and where the data roots are.
#pragma once
#include <string>
#include <vector>

namespace vrel {

// The name with '\' turned into '/'.
std::string to_native_separators(const char* name);

// 1 when the name stays inside the directory it is used in: not empty, not
// absolute (nor "X:..."), and without ".." components.
int is_contained_file_name(const char* name);

// Finds an existing plain file (or, with want_directory, a directory) for a
// data name under `base` ("" for the current directory, else a directory
// ending in '/'). Each component is taken as written when that exists, else
// the entry that matches it without regard to case. 1 and the path, else 0.
int resolve_existing_path(const std::string& base, const char* name, bool want_directory,
                          std::string* path);

// Where a name is read from: the current directory, else under the
// read-only path. 1 and the path of the plain file found, else 0.
int find_file_path(const char* name, std::string* path);

// Where a name is written: in the current directory, reusing the spelling of
// directories and of a file that already exist in another case. 0 (and
// nothing resolved) for names that would leave the current directory.
int resolve_path_for_writing(const char* name, std::string* path);

// The candidate data roots, in the order the drives C: to Z: stand for:
// VREL_DATA_ROOTS (colon-separated) when set; otherwise the "data" directory
// two levels above the program, the current directory, then the mount points
// under /media and /mnt.
std::vector<std::string> get_data_roots();

}  // namespace vrel
