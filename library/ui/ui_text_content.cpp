/*
 * Changes the text an object owns. Strings, additions and file contents all end in replace_text,
 * which frees the old text, marks the line table out of date and queues a repaint. The file
 * routines read into a temporary string and pass it to set_object_text, which makes the object's
 * own copy. An object without text holds null, never an empty string. Calls with a null object or
 * a wrong magic return before anything is read.
 */
#include "library/ui/ui_text_content.h"

#include <cstring>

#include "library/debug/debug_log.h"
#include "library/system/files.h"
#include "library/system/memory.h"
#include "library/ui/ui_repaint.h"

namespace vrel {

namespace {

char* copy_text(const char* text, std::size_t length) {
  char* copy = static_cast<char*>(mem_malloc(length + 1, __FILE__, __LINE__));
  std::memcpy(copy, text, length);
  copy[length] = '\0';
  return copy;
}

// Takes ownership of `text`, which may be null. It must be complete before the call, because the
// old text is freed first.
void replace_text(UiObject* object, char* text) {
  mem_free(object->text.text, __FILE__, __LINE__);
  object->text.text = text;
  object->flags &= ~UI_TEXT_LINES_VALID;
  repaint_object(object, 0);
}

// The whole file without its CR characters; a missing file is fatal in the
// file layer.
std::string read_text_without_cr(const char* file_name) {
  std::size_t size = 0;
  char* data = static_cast<char*>(
      load_variable_length_file_verbose(file_name, &size, __FILE__, __LINE__));
  std::string text;
  text.reserve(size);
  for (std::size_t i = 0; i < size; ++i) {
    // NUL bytes go as well, since the result is later used as a C string and would end at the
    // first one.
    if (data[i] != '\r' && data[i] != '\0') text.push_back(data[i]);
  }
  mem_free(data, __FILE__, __LINE__);
  return text;
}

}  // namespace

void set_object_text(UiObject* object, const char* text) {
  if (!object || object->magic != UI_OBJECT_MAGIC) return;
  // Unchanged text costs no new layout or repaint.
  if (text && *text && object->text.text && std::strcmp(text, object->text.text) == 0) return;
  replace_text(object, text && *text ? copy_text(text, std::strlen(text)) : nullptr);
}

void add_object_text(UiObject* object, const char* text) {
  if (!object || object->magic != UI_OBJECT_MAGIC || !text || !*text) return;
  const std::size_t old_length = object->text.text ? std::strlen(object->text.text) : 0;
  const std::size_t add_length = std::strlen(text);
  // Built in a new block because the old text is still needed as the source; replace_text frees it
  // afterwards.
  char* joined = static_cast<char*>(mem_malloc(old_length + add_length + 1, __FILE__, __LINE__));
  if (old_length) std::memcpy(joined, object->text.text, old_length);
  std::memcpy(joined + old_length, text, add_length + 1);
  replace_text(object, joined);
}

void set_text_from_file(UiObject* object, const char* file_name) {
  if (!object || object->magic != UI_OBJECT_MAGIC) return;
  const std::string text = read_text_without_cr(file_name);
  set_object_text(object, text.c_str());
}

// The key includes its "#". In "#MAP1 x", "ab", "#MAP2" the key "#MAP1" gives the line "ab" with
// its newline. The first matching header wins, and `section` is left alone when none matches.
bool find_indexed_section(const std::string& text, const std::string& key, std::string* section) {
  std::size_t line = 0;
  while (line < text.size()) {
    std::size_t end = text.find('\n', line);
    if (end == std::string::npos) end = text.size();
    // The header's key runs to the first blank: a key that is only the
    // start of another ("#MAP1" of "#MAP10") must not pick that section.
    std::size_t key_end = line;
    while (key_end < end && text[key_end] != ' ' && text[key_end] != '\t') ++key_end;
    if (text[line] == '#' && text.compare(line, key_end - line, key) == 0) {
      std::size_t start = end < text.size() ? end + 1 : end;
      std::size_t stop = start;
      // `stop` moves from line start to line start, so a "#" inside a line does not end the
      // section.
      while (stop < text.size() && text[stop] != '#') {
        std::size_t next = text.find('\n', stop);
        stop = next == std::string::npos ? text.size() : next + 1;
      }
      *section = text.substr(start, stop - start);
      return true;
    }
    line = end + 1;
  }
  return false;
}

void set_text_from_file_with_index(UiObject* object, const char* file_name, const char* key) {
  if (!object || object->magic != UI_OBJECT_MAGIC) return;
  const std::string text = read_text_without_cr(file_name);
  std::string section;
  if (!key || !find_indexed_section(text, key, &section)) {
    VREL_FATAL("Index %s not found in %s", key ? key : "(null)", file_name ? file_name : "(null)");
    return;
  }
  set_object_text(object, section.c_str());
}

}  // namespace vrel
