/*
 * Gives file access in two styles: handles that are opened, read or written, sought and closed,
 * and calls that load or save a whole file at once. Reads look in the current directory and then
 * under read_only_path, while writes by data name resolve in the current directory. A file created
 * for writing, like a whole-file save, goes to a temporary beside its target, and commit_temporary
 * renames it into place, so new contents appear under the real name only when close_file or the
 * save succeeds. A handle keeps its own position, and begin_transfer brings the stream back to it
 * when needed.
 */
#include "library/system/files.h"

#include <fnmatch.h>
#include <dirent.h>
#include <signal.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "library/debug/debug_log.h"
#include "library/system/data_path.h"
#include "library/system/memory.h"

namespace vrel {

namespace {

constexpr std::size_t READ_PIECE = 8192;

FileProgressHook file_progress_hook = nullptr;

char* copy_text(const std::string& text) {
  char* copy = static_cast<char*>(VREL_QUICK_MALLOC(text.size() + 1));
  // Null only while the exit list runs, when an out-of-memory report returns.
  if (copy) std::memcpy(copy, text.c_str(), text.size() + 1);
  return copy;
}

// Takes the pointer by reference and clears it, so a second call on the same field does nothing.
void free_text(char*& text) {
  if (text) VREL_FREE(text);
  text = nullptr;
}

// Releases only memory. The stream must be closed before this, or never have been opened.
void free_handle(FileHandle* handle) {
  free_text(handle->name);
  free_text(handle->temporary);
  free_text(handle->target);
  VREL_FREE(handle);
}

// The temporary lies in the target's own directory, because rename cannot move a file to another
// file system. The process id keeps two processes saving the same target apart.
std::string temporary_name_for(const std::string& target) {
  return target + ".tmp" + std::to_string(getpid());
}

// The temporaries of `target` ("<target>.tmp<pid>") whose process is gone
// were left by a kill during a save and would stay for good. A live
// process's temporary, and one whose pid cannot be told, is left alone.
void remove_dead_temporaries(const std::string& target) {
  const std::size_t slash = target.rfind('/');
  // The slash stays in the directory part, so "/x" scans "/" and the names found can be appended
  // directly.
  const std::string directory = slash == std::string::npos ? "." : target.substr(0, slash + 1);
  const std::string prefix =
      (slash == std::string::npos ? target : target.substr(slash + 1)) + ".tmp";
  DIR* dir = opendir(directory.c_str());
  if (!dir) return;
  std::vector<std::string> dead;
  while (dirent* entry = readdir(dir)) {
    const char* name = entry->d_name;
    if (std::strncmp(name, prefix.c_str(), prefix.size()) != 0) continue;
    const char* digits = name + prefix.size();
    char* end = nullptr;
    errno = 0;
    const long pid = std::strtol(digits, &end, 10);
    // strtol would accept leading blanks, a sign or leading zeros, which temporary_name_for never
    // writes, so the first character must be 1 to 9. Trailing text, overflow and values that do
    // not fit pid_t are skipped too: for target "a.sav", "a.sav.tmp123" passes and "a.sav.tmp123x"
    // does not.
    if (*digits < '1' || *digits > '9' || *end || errno || pid <= 0 || pid != pid_t(pid)) continue;
    // Signal 0 sends nothing and only asks whether the process exists. ESRCH alone proves it is
    // gone; EPERM, for instance, means a live process of another user.
    if (pid == getpid() || kill(pid_t(pid), 0) == 0 || errno != ESRCH) continue;
    dead.push_back(slash == std::string::npos ? std::string(name) : directory + name);
  }
  closedir(dir);
  // Deleting waits until the scan is closed, because readdir does not define whether entries
  // removed meanwhile still turn up.
  for (const std::string& path : dead) unlink(path.c_str());
}

std::FILE* open_temporary_for(const std::string& target, const char* fmode,
                              std::string* temporary) {
  remove_dead_temporaries(target);
  *temporary = temporary_name_for(target);
  return std::fopen(temporary->c_str(), fmode);
}

// Finishes a file written under a temporary name: the old file is replaced
// only when every byte reached the disk, else the temporary goes away. The
// new file keeps the old one's permissions; a file nobody may write was made
// read-only on purpose and is left as it is, as editors do.
int commit_temporary(std::FILE* stream, bool written, const std::string& temporary,
                     const std::string& target) {
  bool ok = written;
  struct stat old_file;
  if (stat(target.c_str(), &old_file) == 0) {
    // rename needs write permission on the directory, not on the old file, so without this test a
    // read-only target would be replaced.
    if ((old_file.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
      std::fprintf(stderr, "vrel: %s is read-only; left as it is\n", target.c_str());
      ok = false;
    } else if (ok && fchmod(fileno(stream), old_file.st_mode & 07777) != 0) {
      ok = false;
    }
  }
  // The data must be on disk before the rename below. In the other order, a crash could leave the
  // target's name on a file whose contents never arrived.
  ok = ok && std::fflush(stream) == 0 && !std::ferror(stream) && fsync(fileno(stream)) == 0;
  // The stream is closed whatever happened before, and a failing close also cancels the rename.
  if (std::fclose(stream) != 0) ok = false;
  if (ok && std::rename(temporary.c_str(), target.c_str()) != 0) ok = false;
  if (!ok) unlink(temporary.c_str());
  return ok ? 1 : 0;
}

// Reads in pieces so the pointer is redrawn during long loads; stops at the
// first short piece.
std::size_t read_in_pieces(std::FILE* stream, void* buffer, std::size_t count) {
  // A count of 20000 is read as 8192, 8192 and 3616 bytes, with the hook called after each piece.
  // A count of 0 reads nothing and never calls it.
  auto* bytes = static_cast<unsigned char*>(buffer);
  std::size_t total = 0;
  while (total < count) {
    std::size_t piece = std::min(READ_PIECE, count - total);
    std::size_t got = std::fread(bytes + total, 1, piece, stream);
    total += got;
    if (file_progress_hook) file_progress_hook();
    if (got < piece) break;
  }
  return total;
}

// A file in the current directory opens in the caller's mode and the handle keeps the name it was
// given. One found only under the read-only path opens as "rb", and the handle's name becomes the
// path found, which later error messages then show.
bool open_for_reading(FileHandle* handle, const char* name, const char* fmode) {
  std::string found;
  if (resolve_existing_path("", name, false, &found)) {
    handle->stream = std::fopen(found.c_str(), fmode);
    return handle->stream != nullptr;
  }
  if (!find_file_path(name, &found)) return false;
  handle->stream = std::fopen(found.c_str(), "rb");
  if (!handle->stream) return false;
  free_text(handle->name);
  handle->name = copy_text(found);
  return true;
}

// `temporary` and `target` are set only once the stream is open. close_file takes a non-null
// `temporary` as the sign that there is something to commit.
bool open_temporary(FileHandle* handle, const char* name, const char* fmode) {
  std::string target;
  if (!resolve_path_for_writing(name, &target)) return false;
  std::string temporary;
  handle->stream = open_temporary_for(target, fmode, &temporary);
  if (!handle->stream) return false;
  handle->temporary = copy_text(temporary);
  handle->target = copy_text(target);
  return true;
}

bool open_stream(FileHandle* handle, const char* name, int32_t access, int32_t mode) {
  std::string target;
  switch (mode) {
    case FILE_MODE_CREATE:
    case FILE_MODE_CREATE_TEXT: {
      bool text = mode == FILE_MODE_CREATE_TEXT;
      if (access == FILE_ACCESS_WRITE) return open_temporary(handle, name, text ? "w" : "wb");
      if (!resolve_path_for_writing(name, &target)) return false;
      // Removing the old entry first makes a new file instead of truncating the old one, so a
      // symbolic link or a second hard link to the old contents is not written through.
      unlink(target.c_str());
      std::FILE* empty = std::fopen(target.c_str(), "wb");
      if (!empty) return false;
      std::fclose(empty);
      if (access == FILE_ACCESS_READ) return open_for_reading(handle, name, text ? "r" : "rb");
      handle->stream = std::fopen(target.c_str(), text ? "r+" : "r+b");
      return handle->stream != nullptr;
    }
    case FILE_MODE_EXISTING_END:
    case FILE_MODE_EXISTING:
      if (access == FILE_ACCESS_READ) return open_for_reading(handle, name, "rb");
      if (!resolve_path_for_writing(name, &target)) return false;
      // "r+b" needs the file to exist and keeps its contents, so writing replaces bytes in place,
      // with no temporary involved.
      handle->stream = std::fopen(target.c_str(), "r+b");
      return handle->stream != nullptr;
    default:
      return false;
  }
}

void list_matching_files(const std::string& directory, const char* pattern,
                         std::vector<std::string>* names) {
  DIR* dir = opendir(directory.empty() ? "." : directory.c_str());
  if (!dir) return;
  std::vector<std::string> found;
  while (dirent* entry = readdir(dir)) {
    // FNM_PERIOD makes a leading dot match only a dot in the pattern, so "*" skips ".", ".." and
    // hidden files.
    if (fnmatch(pattern, entry->d_name, FNM_CASEFOLD | FNM_PERIOD) != 0) continue;
    if (entry->d_type != DT_REG) {
      struct stat st;
      std::string path = directory + entry->d_name;
      // Some file systems report no entry type, and a link may lead to a plain file; only these
      // two cases need the stat below.
      if (entry->d_type != DT_UNKNOWN && entry->d_type != DT_LNK) continue;
      if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    }
    found.push_back(entry->d_name);
  }
  closedir(dir);
  // readdir returns entries in no fixed order. Sorting makes the list repeatable, and only this
  // directory's names are sorted, after those already in `names`.
  std::sort(found.begin(), found.end());
  names->insert(names->end(), found.begin(), found.end());
}

bool directory_under(const std::string& base, const char* directory, std::string* path) {
  // A name of only '/' and '.' characters, the empty one included, stands for `base` itself.
  // resolve_existing_path would report it as not found.
  if (to_native_separators(directory).find_first_not_of("/.") == std::string::npos) {
    *path = base;
    return true;
  }
  if (!resolve_existing_path(base, directory, true, path)) return false;
  *path += '/';
  return true;
}

// The stream follows the handle's position when the kind of transfer changes.
void begin_transfer(FileHandle* handle, int32_t operation) {
  // Consecutive transfers of one kind run on without a seek, which keeps the stdio buffer useful.
  // After seek_file or a short transfer the last operation is FILE_OPERATION_NONE, so the next one
  // seeks first.
  if (handle->last_operation == operation) return;
  fseeko(handle->stream, handle->position, SEEK_SET);
  handle->last_operation = operation;
}

// Advances the position when all of `count` went; otherwise the position
// stays and the next transfer starts from it again. False when short.
bool end_transfer(FileHandle* handle, std::size_t done, std::size_t count) {
  if (done == count) {
    handle->position += static_cast<int64_t>(count);
    return true;
  }
  handle->last_operation = FILE_OPERATION_NONE;
  return false;
}

}  // namespace

// Null turns the hook off, since read_in_pieces tests the pointer before each call.
void set_file_progress_hook(FileProgressHook hook) { file_progress_hook = hook; }

FileHandle* open_file_verbose(const char* name, int32_t access, int32_t mode, const char* path,
                              int line) {
  auto* handle = static_cast<FileHandle*>(VREL_QUICK_MALLOC(sizeof(FileHandle)));
  if (!handle) return nullptr;  // out of memory while the exit list runs
  *handle = FileHandle{};
  handle->name = copy_text(name ? name : "");
  handle->access = access;
  if (!name || !open_stream(handle, name, access, mode)) {
    VREL_FATAL("Cannot Open file %s (%s:%d)", name ? name : "(null)", path, line);
    free_handle(handle);
    return nullptr;
  }
  if (mode == FILE_MODE_EXISTING_END) fseeko(handle->stream, 0, SEEK_END);
  // The position is taken from the stream after the seek, so FILE_MODE_EXISTING_END starts at the
  // file's size and the other modes at 0.
  handle->position = ftello(handle->stream);
  handle->last_operation = FILE_OPERATION_NONE;
  return handle;
}

// Frees the handle whatever the result, so it must not be used again. The result is 0 for a null
// handle, a temporary that was not committed, or a failed close of a file opened for writing; a
// failed close after reading still gives 1.
int close_file(FileHandle* handle) {
  if (!handle) return 0;
  int ok = 1;
  if (handle->temporary) {
    ok = commit_temporary(handle->stream, !handle->write_failed, handle->temporary,
                          handle->target);
  } else if (handle->stream) {
    ok = std::fclose(handle->stream) == 0 || handle->access != FILE_ACCESS_WRITE;
  }
  free_handle(handle);
  return ok;
}

std::size_t read_file_verbose(FileHandle* handle, void* buffer, std::size_t count,
                              const char* path, int line) {
  if (!handle) return 0;
  if (handle->access != FILE_ACCESS_READ) {
    VREL_FATAL("Read file on Write Only file %s (%s:%d)", handle->name, path, line);
    return 0;
  }
  begin_transfer(handle, FILE_OPERATION_READ);
  std::size_t got = read_in_pieces(handle->stream, buffer, count);
  // A short read is reported only on a handle marked complete. Otherwise the caller must compare
  // the returned count, and the position has not moved past the bytes that did arrive.
  if (!end_transfer(handle, got, count) && (handle->flags & FILE_FLAG_COMPLETE)) {
    VREL_FATAL("Read failed on file %s (%s:%d)", handle->name, path, line);
  }
  return got;
}

std::size_t write_file_verbose(FileHandle* handle, const void* data, std::size_t count,
                               const char* path, int line) {
  if (!handle) return 0;
  if (handle->access != FILE_ACCESS_WRITE) {
    VREL_FATAL("Write file on Read Only File %s (%s:%d)", handle->name, path, line);
    return 0;
  }
  begin_transfer(handle, FILE_OPERATION_WRITE);
  std::size_t written = count ? std::fwrite(data, 1, count, handle->stream) : 0;
  // Buffering would hide a full disk until the close; a complete handle must
  // know now.
  if ((handle->flags & FILE_FLAG_COMPLETE) && written == count && std::fflush(handle->stream)) {
    // A failed flush counts as nothing written, so end_transfer leaves the position alone and the
    // failure branch below runs.
    written = 0;
  }
  if (!end_transfer(handle, written, count)) {
    // Nothing here clears this mark again, so after one short write close_file discards the
    // temporary and the old file stays, even if later writes succeed.
    handle->write_failed = 1;
    if (handle->flags & FILE_FLAG_COMPLETE) {
      VREL_FATAL("Write failed on file %s (%s:%d)", handle->name, path, line);
    }
  }
  return written;
}

std::size_t write_string_file_verbose(FileHandle* handle, const char* text, const char* path,
                                      int line) {
  return write_file_verbose(handle, text, text ? std::strlen(text) : 0, path, line);
}

// Only records the position, with a negative offset taken as 0; the stream itself moves at the
// next transfer. At position 10, a relative seek of -25 therefore ends at 0.
void seek_file(FileHandle* handle, int64_t offset) {
  if (!handle) return;
  handle->position = std::max<int64_t>(offset, 0);
  handle->last_operation = FILE_OPERATION_NONE;
}

void seek_file_relative(FileHandle* handle, int64_t offset) {
  if (handle) seek_file(handle, handle->position + offset);
}

int64_t get_file_position(const FileHandle* handle) { return handle ? handle->position : 0; }

int64_t get_file_size(FileHandle* handle) {
  if (!handle || !handle->stream) return 0;
  // fstat sees only bytes handed to the system, so those still buffered from the last write are
  // flushed before the size is taken.
  if (handle->last_operation == FILE_OPERATION_WRITE) std::fflush(handle->stream);
  struct stat st;
  if (fstat(fileno(handle->stream), &st) != 0) return 0;
  return static_cast<int64_t>(st.st_size);
}

void set_file_complete(FileHandle* handle) {
  if (handle) handle->flags |= FILE_FLAG_COMPLETE;
}

// `count` is the least the file must hold: a shorter one gives 0 with part of the buffer already
// filled, and a longer one gives 1 with only its first `count` bytes read.
int load_file_verbose(const char* name, void* buffer, std::size_t count, const char* path,
                      int line) {
  std::string found;
  std::FILE* stream = find_file_path(name, &found) ? std::fopen(found.c_str(), "rb") : nullptr;
  if (!stream) {
    VREL_FATAL("Cannot open : Load File %s", name ? name : "(null)");
    return 0;
  }
  (void)path;
  (void)line;
  std::size_t got = read_in_pieces(stream, buffer, count);
  std::fclose(stream);
  return got == count ? 1 : 0;
}

void* load_variable_length_file_verbose(const char* name, std::size_t* size, const char* path,
                                        int line) {
  // No 64-bit length exceeds UINT64_MAX, so the limit check never rejects a file here.
  return load_limited_file_verbose(name, size, UINT64_MAX, path, line);
}

// Returns a block the caller owns, or null. `*size` is cleared first and set only on success, and
// it does not count the extra zero byte: a 5-byte file gives a 6-byte block and a size of 5.
void* load_limited_file_verbose(const char* name, std::size_t* size, uint64_t limit,
                                const char* path, int line) {
  if (size) *size = 0;
  std::string found;
  std::FILE* stream = find_file_path(name, &found) ? std::fopen(found.c_str(), "rb") : nullptr;
  if (!stream) {
    VREL_FATAL("Cannot open : Load Variable Length File %s", name ? name : "(null)");
    return nullptr;
  }
  struct stat st;
  // Only a plain file has an st_size that tells how many bytes can be read, and the block is sized
  // from it.
  if (fstat(fileno(stream), &st) != 0 || !S_ISREG(st.st_mode)) {
    std::fclose(stream);
    VREL_FATAL("Cannot open : Load Variable Length File %s (not a plain file)", name);
    return nullptr;
  }
  const auto length = static_cast<uint64_t>(st.st_size);
  if (length > limit) {
    std::fclose(stream);
    VREL_FATAL("File %s is larger than its format can hold (%llu bytes, at most %llu)", name,
               static_cast<unsigned long long>(length), static_cast<unsigned long long>(limit));
    return nullptr;
  }
  // One zero byte past the end: text readers stop there, whatever the file holds.
  auto* block = length < SIZE_MAX ? static_cast<char*>(try_mem_malloc(static_cast<std::size_t>(length) + 1))
                                  : nullptr;
  if (!block) {
    std::fclose(stream);
    VREL_FATAL("Out of Memory : Load Variable Length File %s (%llu bytes)", name,
               static_cast<unsigned long long>(length));
    return nullptr;
  }
  block[length] = '\0';
  std::size_t got = read_in_pieces(stream, block, length);
  std::fclose(stream);
  // The file got shorter or a read failed after the size was taken. The block is dropped rather
  // than returned half filled, and unlike the cases above this one is not reported.
  if (got != length) {
    mem_free(block, path, line);
    return nullptr;
  }
  if (size) *size = length;
  return block;
}

// Takes the path as it stands, without matching case or turning separators. A count of 0 writes an
// empty file, and `data` is then not read.
int write_file_atomically(const char* native_path, const void* data, std::size_t count) {
  if (!native_path || !*native_path) return 0;
  std::string target = native_path;
  std::string temporary;
  std::FILE* stream = open_temporary_for(target, "wb", &temporary);
  if (!stream) return 0;
  bool written = count == 0 || std::fwrite(data, 1, count, stream) == count;
  return commit_temporary(stream, written, temporary, target);
}

int save_file_verbose(const char* name, const void* data, std::size_t count, const char* path,
                      int line) {
  (void)path;
  (void)line;
  std::string target;
  if (!resolve_path_for_writing(name, &target)) return 0;
  return write_file_atomically(target.c_str(), data, count);
}

// Opens the file instead of only finding it, since a file that exists may still be closed to this
// user.
int cache_file_readable(const char* name) {
  std::string found;
  if (!find_file_path(name, &found)) return 0;
  std::FILE* stream = std::fopen(found.c_str(), "rb");
  if (!stream) return 0;
  std::fclose(stream);
  return 1;
}

int save_cache_file(const char* name, const void* data, std::size_t count) {
  // Its folder may be missing here while its sources lie under the
  // read-only path: without it every start would build the cache again.
  const std::string path = name ? name : "";
  const std::size_t separator = path.find_last_of("\\/");
  // For "cache\maps\a.bin" this creates "cache\maps". The result is ignored because the save below
  // fails by itself when the folder is missing.
  if (separator != std::string::npos && separator > 0)
    create_directory(path.substr(0, separator).c_str());
  if (VREL_SAVE_FILE(name, data, count)) return 1;
  // Never destroyed: exit callbacks save caches too.
  static std::mutex* reported_mutex = new std::mutex;
  static std::set<std::string>* reported = new std::set<std::string>;
  std::lock_guard lock(*reported_mutex);
  // insert reports whether the name is new, so each cache name is complained about once per run
  // however often its save fails. The mutex guards the set against saves from several threads.
  if (reported->insert(name ? name : "").second) {
    std::fprintf(stderr, "vrel: cannot write the cache %s; it is built again at the next start\n",
                 name ? name : "(null)");
  }
  return 0;
}

int file_exists(const char* name) {
  std::string found;
  return find_file_path(name, &found);
}

int64_t get_file_name_size(const char* name) {
  std::string found;
  struct stat st;
  if (!find_file_path(name, &found) || stat(found.c_str(), &st) != 0) return 0;
  return static_cast<int64_t>(st.st_size);
}

// A file that is already missing counts as deleted. Only the current directory is resolved, so a
// copy under the read-only path can still be found by file_exists afterwards.
int delete_file(const char* name) {
  std::string target;
  if (!resolve_path_for_writing(name, &target)) return 0;
  return unlink(target.c_str()) == 0 || errno == ENOENT;
}

int create_directory(const char* name) {
  if (!name || !*name) return 0;
  // Resolved as the directory of a name inside it, so that every component
  // takes the spelling of a directory already on disc.
  std::string inside = std::string(name) + "\\x";
  std::string target;
  if (!resolve_path_for_writing(inside.c_str(), &target)) return 0;
  const std::size_t last = target.rfind('/');
  // A name such as "." leaves only "x" with no slash, so there is no directory to create and the
  // result is 0.
  if (last == std::string::npos || last == 0) return 0;
  target.resize(last);
  // Creates the path from the outside in: "a/b/c" tries "a", "a/b" and then the whole. The search
  // starts at 1 so that the part before a slash is never empty.
  for (std::size_t slash = target.find('/', 1); ; slash = target.find('/', slash + 1)) {
    std::string part = target.substr(0, slash);
    struct stat st;
    if (stat(part.c_str(), &st) != 0 && mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) return 0;
    if (slash == std::string::npos) break;
  }
  // EEXIST is let through above, since another process may create a part between the stat and the
  // mkdir. This last check makes sure that what stands there is a directory.
  struct stat st;
  return stat(target.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Joins the two parts without adding a separator, so `directory` must bring its own. A result too
// long for `size` is cut short and still ends in a zero.
char* get_file_spec(char* buffer, std::size_t size, const char* directory, const char* name) {
  if (buffer && size) {
    std::snprintf(buffer, size, "%s%s", directory ? directory : "", name ? name : "");
  }
  return buffer;
}

// The caller owns the list and frees it with destroy_directory_list. Null means a null directory
// or no match in either place.
DirectoryEntry* get_directory_list(const char* directory, const char* pattern) {
  if (!directory) return nullptr;
  // "*.*" means every file, as it always has, dot or not.
  std::string wanted = pattern && *pattern ? pattern : "*";
  if (wanted == "*.*") wanted = "*";

  std::vector<std::string> names;
  std::string here;
  if (directory_under("", directory, &here)) list_matching_files(here, wanted.c_str(), &names);
  std::string there;
  if (read_only_path && directory_under(read_only_path, directory, &there)) {
    std::vector<std::string> more;
    list_matching_files(there, wanted.c_str(), &more);
    std::size_t local = names.size();
    for (const std::string& name : more) {
      // Names match without regard to case, so a local file hides any spelling of it.
      auto same = [&](const std::string& seen) {
        return strcasecmp(seen.c_str(), name.c_str()) == 0;
      };
      // Only the first `local` names are compared, so a read-only file is hidden by a local one
      // but not by another read-only one. With "A.MAP" here and "a.map" and "b.map" there, the
      // list is "A.MAP", "b.map".
      if (std::none_of(names.begin(), names.begin() + static_cast<std::ptrdiff_t>(local), same)) {
        names.push_back(name);
      }
    }
  }

  DirectoryEntry* first = nullptr;
  DirectoryEntry** link = &first;
  for (const std::string& name : names) {
    auto* entry = static_cast<DirectoryEntry*>(VREL_MALLOC(sizeof(DirectoryEntry)));
    entry->name = copy_text(name);
    entry->flags = 0;
    entry->next = nullptr;
    *link = entry;
    // `link` points at the field that will hold the next entry, so entries are appended in order
    // and the first one needs no special case.
    link = &entry->next;
  }
  return first;
}

DirectoryEntry* get_next_file(const DirectoryEntry* entry) { return entry ? entry->next : nullptr; }

const char* get_file_name(const DirectoryEntry* entry) { return entry ? entry->name : nullptr; }

void destroy_directory_list(DirectoryEntry* first) {
  while (first) {
    // The next pointer is read before the entry is freed, since it lies inside that entry.
    DirectoryEntry* next = first->next;
    free_text(first->name);
    VREL_FREE(first);
    first = next;
  }
}

}  // namespace vrel
