// Where the theatre's files are and how a bad one is reported.
#pragma once
#include <cstddef>
#include <cstdint>

namespace vrel {

// The theatre directory (or the common 3D data directory) followed by the
// name, cut to the buffer.
char* get_theatre_file_spec(char* buffer, std::size_t size, const char* name);
char* get_common_3d_file_spec(char* buffer, std::size_t size, const char* name);

// Fatal: "Theatre file <name> is damaged : <fault>" (returns only while the
// exit list runs).
void report_bad_theatre_file(const char* name, const char* fault);

// Reads a file that must be exactly `size` bytes into `buffer`. A missing
// file is the file layer's fatal report; any other size is a damaged file.
// 1 when the buffer holds the file.
int load_exact_theatre_file(const char* name, void* buffer, std::size_t size);

}  // namespace vrel
