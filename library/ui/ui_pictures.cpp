#include <cstring>

#include "library/system/memory.h"
#include "library/ui/ui_object.h"
#include "library/ui/ui_widgets.h"

namespace vrel {

namespace {

int32_t pictures_freed = 0;

void free_picture(UiObject* object) {
  if (object->picture.body || object->picture.cmap || object->screen_or_sprite) ++pictures_freed;
  mem_free(object->picture.body, __FILE__, __LINE__);
  mem_free(object->picture.cmap, __FILE__, __LINE__);
  object->picture.body = nullptr;
  object->picture.cmap = nullptr;
  destroy_screen_for_object(object);
}

bool shows_pictures(const UiObject* object) {
  return object->kind == UI_PICTURE ||
         ((object->kind == UI_BUTTON || object->kind == UI_PUSH_BUTTON ||
           object->kind == UI_RADIO_BUTTON) &&
          object->picture.file_name);
}

}  // namespace

void set_object_picture_file(UiObject* object, const char* file_name) {
  if (!object) return;
  free_picture(object);
  mem_free(object->picture.file_name, __FILE__, __LINE__);
  object->picture.file_name = nullptr;
  if (!file_name) return;
  const std::size_t length = std::strlen(file_name);
  object->picture.file_name = static_cast<char*>(mem_malloc(length + 1, __FILE__, __LINE__));
  std::memcpy(object->picture.file_name, file_name, length + 1);
}

void free_picture_memory(UiObject* first) {
  for (UiObject* object = first; object; object = object->next_sibling) {
    if (shows_pictures(object) && !object->displayed) free_picture(object);
    free_picture_memory(object->first_child);
  }
}

int garbage_collect_picture_memory(std::size_t) {
  pictures_freed = 0;
  free_picture_memory(root_object);
  return pictures_freed != 0;
}

}  // namespace vrel
