// Files: whole-file loads and saves, handles for streamed reading and
// writing, existence and size queries and merged directory lists.
//
// Names are written as the data writes them ("uidata\mouse.lbm",
// "3DOBJS.BIN"): '\' separates directories and every component matches
// without regard to case. Reading looks in the current directory first and
// then under the read-only data path; writing, creating and deleting act on
// the current directory only, and refuse names that would leave it (absolute
// names, ".." components).
//
// Every file written as a whole (saves, and handles opened with
// FILE_MODE_CREATE or FILE_MODE_CREATE_TEXT for writing) goes to a temporary
// file beside it that replaces the old file only once all of it is on disk.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace vrel {

enum FileAccess : int32_t {
  FILE_ACCESS_READ = 1,
  FILE_ACCESS_WRITE = 2,
  // Any other value opens for both, but neither reading nor writing is then allowed.
};

enum FileMode : int32_t {
  FILE_MODE_CREATE = 0,        // binary; a whole new file
  FILE_MODE_EXISTING_END = 1,  // binary, existing, positioned at the end
  FILE_MODE_EXISTING = 2,      // binary, existing, positioned at the start
  FILE_MODE_CREATE_TEXT = 3,   // text; a whole new file
};

enum FileLastOperation : int32_t {
  FILE_OPERATION_NONE = 0,
  FILE_OPERATION_READ = 1,
  FILE_OPERATION_WRITE = 2,
};

// Short reads and writes on the handle are fatal.
inline constexpr int32_t FILE_FLAG_COMPLETE = 0x4;

struct FileHandle {
  char* name;  // as opened; the full path when it was found under the read-only path
  int32_t access;
  int32_t last_operation;  // FileLastOperation since the last seek
  std::FILE* stream;
  int64_t position;  // where the next read or write starts
  int32_t flags;
  // A whole new file is written here and renamed over `target` on close.
  char* temporary;
  char* target;
  int32_t write_failed;
};

struct DirectoryEntry {
  char* name;
  int32_t flags;  // bit 0: a directory (never set: only plain files are listed)
  DirectoryEntry* next;
};

// Null, or the registered read-only data directory, ending in '/'.
extern char* read_only_path;

// Opens a handle; never returns when the file cannot be opened (except while
// the exit list runs, when the report returns and the result is null).
FileHandle* open_file_verbose(const char* name, int32_t access, int32_t mode, const char* path,
                              int line);
// Closes and frees the handle; a whole new file replaces the old one here.
// 1 when everything written is safely in place (always 1 for reading), 0 when
// the write failed and the old file, if any, was kept. A null handle gives 0.
int close_file(FileHandle* handle);
std::size_t read_file_verbose(FileHandle* handle, void* buffer, std::size_t count,
                              const char* path, int line);
std::size_t write_file_verbose(FileHandle* handle, const void* data, std::size_t count,
                               const char* path, int line);
std::size_t write_string_file_verbose(FileHandle* handle, const char* text, const char* path,
                                      int line);
void seek_file(FileHandle* handle, int64_t offset);
void seek_file_relative(FileHandle* handle, int64_t offset);
int64_t get_file_position(const FileHandle* handle);
int64_t get_file_size(FileHandle* handle);
void set_file_complete(FileHandle* handle);

// Reads the first `count` bytes; 1 when all came, 0 when the file is shorter.
int load_file_verbose(const char* name, void* buffer, std::size_t count, const char* path,
                      int line);
// The whole file in a new mem_malloc block (free it with mem_free), with one
// zero byte after its `size` bytes so a text can be read as a string; null
// and size 0 when it could not all be read. `size` may be null.
void* load_variable_length_file_verbose(const char* name, std::size_t* size, const char* path,
                                        int line);
// As load_variable_length_file_verbose for a format that cannot hold more
// than `limit` bytes. Fatal, naming the file: a file larger than that, a
// name that is not a plain file, a block that cannot be allocated.
void* load_limited_file_verbose(const char* name, std::size_t* size, uint64_t limit,
                                const char* path, int line);
// Writes a whole new file in the current directory; 1 on success, 0 on any
// failure (the old file is then untouched). Not fatal. Temporaries left
// beside it by processes that died while saving it are removed first.
int save_file_verbose(const char* name, const void* data, std::size_t count, const char* path,
                      int line);

// Optional caches, rebuilt from their sources when they cannot be used: a
// cache is readable when it exists and this process may read it (one that
// cannot be read is as good as missing); a cache is saved in the current
// directory, the folder its name gives made when missing; one that cannot
// be saved is said once on standard error, naming it, and the run goes on.
int cache_file_readable(const char* name);
int save_cache_file(const char* name, const void* data, std::size_t count);

int file_exists(const char* name);
int64_t get_file_name_size(const char* name);
// Deletes the file in the current directory; 1 when it is gone.
int delete_file(const char* name);
// Makes the directory (and those above it) in the current directory; 1 when
// it is there afterwards.
int create_directory(const char* name);
// Directory then name, in the buffer of `size` bytes, cut to fit and always
// terminated; returns the buffer.
char* get_file_spec(char* buffer, std::size_t size, const char* directory, const char* name);

// Plain files of `directory` (relative) matching `pattern` ('*' and '?', any
// case): the current directory's first, then those only under the read-only
// path. Null when nothing matches or the directory is null.
DirectoryEntry* get_directory_list(const char* directory, const char* pattern);
DirectoryEntry* get_next_file(const DirectoryEntry* entry);
const char* get_file_name(const DirectoryEntry* entry);
void destroy_directory_list(DirectoryEntry* first);

// Checks and stores the read-only path. "X:\dir" names `dir` under the
// drive's data root (C: the first candidate root, D: the second, ...); any
// other text names a directory directly. A null path forgets it.
void register_read_only_path(const char* path);
// Keeps the registered path when it holds `marker`, else registers the first
// data root that does; with none, no path is registered.
void find_read_only_path(const char* marker);

// Writes `count` bytes as the whole new file at `native_path` (a path of this
// system, not a data name, used as given: for tools that build data outside
// the game's directory). The old file stays untouched unless all of the new
// one got to disk. 1 on success, 0 on failure.
// Every whole-file write goes through here; a kill -9 while it runs leaves
// "<target>.tmp<pid>", which the next write of the same target removes once
// that process is gone.
int write_file_atomically(const char* native_path, const void* data, std::size_t count);

// Called after each 8 KB piece of a read, so the mouse pointer keeps up
// during long loads. Null (the default) calls nothing.
using FileProgressHook = void (*)();
void set_file_progress_hook(FileProgressHook hook);

}  // namespace vrel

#define VREL_OPEN_FILE(name, access, mode) \
  ::vrel::open_file_verbose((name), (access), (mode), __FILE__, __LINE__)
#define VREL_READ_FILE(handle, buffer, count) \
  ::vrel::read_file_verbose((handle), (buffer), (count), __FILE__, __LINE__)
#define VREL_WRITE_FILE(handle, data, count) \
  ::vrel::write_file_verbose((handle), (data), (count), __FILE__, __LINE__)
#define VREL_WRITE_STRING_FILE(handle, text) \
  ::vrel::write_string_file_verbose((handle), (text), __FILE__, __LINE__)
#define VREL_LOAD_FILE(name, buffer, count) \
  ::vrel::load_file_verbose((name), (buffer), (count), __FILE__, __LINE__)
#define VREL_LOAD_VARIABLE_LENGTH_FILE(name, size) \
  ::vrel::load_variable_length_file_verbose((name), (size), __FILE__, __LINE__)
#define VREL_LOAD_LIMITED_FILE(name, size, limit) \
  ::vrel::load_limited_file_verbose((name), (size), (limit), __FILE__, __LINE__)
#define VREL_SAVE_FILE(name, data, count) \
  ::vrel::save_file_verbose((name), (data), (count), __FILE__, __LINE__)
