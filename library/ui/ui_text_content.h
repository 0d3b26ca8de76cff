// The text of the text kinds: owned copies, appended text, whole files and
// sections of an indexed text file.
#pragma once
#include <cstdint>
#include <string>

#include "library/ui/ui_object.h"

namespace vrel {

void set_text_from_file(UiObject* object, const char* file_name);
// The section whose header line ("#" and the key) is the whole key: the
// lines after it up to the next line starting with "#".
void set_text_from_file_with_index(UiObject* object, const char* file_name, const char* key);

// The section of an indexed text held in `text` (CR characters already
// removed); false when no header line carries exactly that key.
bool find_indexed_section(const std::string& text, const std::string& key, std::string* section);

}  // namespace vrel
