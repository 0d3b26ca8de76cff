// The preferences file: lines of key "=" value ended by CR LF, keys compared
// without regard to case, read at start-up and written back at exit.
#pragma once
#include <string>

namespace vrel {

struct PreferenceLine {
  PreferenceLine* next;
  std::string key;
  std::string value;
};

// Newest first: the file's lines in reverse order, keys added during the run
// in front of them. Each key appears once.
extern PreferenceLine* first_preferences_line;
// The name given at start-up ("prefs.cfg"); empty before.
extern std::string preferences_filename;

// Reads the file (current directory, else the read-only path) into the list
// and registers saving at exit. A broken file loads what it can: lines
// without '=' are skipped, a key given twice keeps its later value, and
// only the first MB is read.
void set_preferences_filename(const char* name);

// 1 and the value's leading decimal integer if the key exists (0 without
// digits; clamped to the int range), else 0 and `value` untouched.
int get_preferences_int(const char* key, int* value);
// 1 and the value, cut to size - 1 characters and terminated, else 0.
int get_preferences_string(const char* key, char* buffer, int size);
void set_preferences_int(const char* key, int value);
// A null text stores "". An existing key keeps its spelling and takes the
// new value; a new key goes in front.
void set_preferences_string(const char* key, const char* text);

// Writes the file into the current directory now, through a temporary file;
// an empty list deletes it. 1 when saved, 0 when it could not be (the old
// file is then left as it was).
int save_preferences_file();
// The exit callback: saves, then frees the list and the name.
void do_save_preferences_file();

}  // namespace vrel
