// Pictures kept compressed in memory, decoded on demand into the object's
// private screen, shown whole or as a white text stencil, their palette
// applied to a range of colours.
#include <cstring>

#include "library/debug/debug_log.h"
#include "library/graphics/palette.h"
#include "library/graphics/picture.h"
#include "library/graphics/screen.h"
#include "library/system/files.h"
#include "library/system/memory.h"
#include "library/system/threads.h"
#include "library/ui/ui_clipped_drawing.h"
#include "library/ui/ui_kinds.h"
#include "library/ui/ui_object.h"
#include "library/ui/ui_repaint.h"
#include "library/ui/ui_widgets.h"

namespace vrel {

namespace {

constexpr int32_t LAST_PICTURE_COLOUR = 245;

// Counts the free_picture calls that had something to release, so that
// garbage_collect_picture_memory can tell whether its pass gained anything.
int32_t pictures_freed = 0;

// Gives up the packed data, the palette and the decoded screen but keeps file_name, so
// draw_ui_picture can load the picture again later. The pointers must be cleared, because a null
// body is what triggers that reload.
void free_picture(UiObject* object) {
  if (object->picture.body || object->picture.cmap || object->screen_or_sprite) ++pictures_freed;
  mem_free(object->picture.body, __FILE__, __LINE__);
  mem_free(object->picture.cmap, __FILE__, __LINE__);
  object->picture.body = nullptr;
  object->picture.cmap = nullptr;
  object->picture.cmap_colours = 0;
  destroy_screen_for_object(object);
}

// A picture object counts even without a file, a button only when it has been given a file name.
bool shows_pictures(const UiObject* object) {
  return object->kind == UI_PICTURE ||
         ((object->kind == UI_BUTTON || object->kind == UI_PUSH_BUTTON ||
           object->kind == UI_RADIO_BUTTON) &&
          object->picture.file_name);
}

// The caller owns the returned block. A size of 5 gives 6 bytes with the last one zero; a size of
// 0 gives a one byte block and data is not read, so it may be null then.
uint8_t* copy_block(const uint8_t* data, int32_t size) {
  // Rounded up to even, as the chunks are stored.
  const std::size_t padded = static_cast<std::size_t>(size + (size & 1));
  uint8_t* copy = static_cast<uint8_t*>(mem_malloc(padded ? padded : 1, __FILE__, __LINE__));
  std::memset(copy, 0, padded ? padded : 1);
  if (size > 0) std::memcpy(copy, data, static_cast<std::size_t>(size));
  return copy;
}

void report_bad_picture(PictureError error, const char* name) {
  if (error == PICTURE_NOT_FORM || error == PICTURE_NOT_PBM) {
    VREL_FATAL("%s %s", name, get_picture_error_message(error));
  } else {
    VREL_FATAL("%s %s", get_picture_error_message(error), name);
  }
}

// Trims the part's range to the loaded colours. Part 1 asks for 78 colours from 168; with a CMAP
// of 200 colours, count becomes 32, and with one of 100 it becomes -68, so nothing is set.
void set_picture_palette(const UiObject* o) {
  int32_t first = 0, count = 0;
  get_part_palette_range(o->part_palette, &first, &count);
  // Only the colours the file's CMAP really holds.
  if (first + count > o->picture.cmap_colours) count = o->picture.cmap_colours - first;
  if (!o->picture.cmap || count <= 0) return;
  set_palette_colours(o->picture.cmap + first * 3, first, count, 0);
}

}  // namespace

// The table holds inclusive first and last colours, so part 3, {64, 245}, gives first 64 and count
// 182. Part 4 and values outside 0 to 7 give a count of 0, which callers must accept as no
// colours.
void get_part_palette_range(int32_t part_palette, int32_t* first, int32_t* count) {
  struct Range {
    int32_t first, last;
  };
  static const Range ranges[] = {{0, 245}, {168, 245}, {0, 63},   {64, 245},
                                 {-1, -1}, {0, 191},   {0, 111}, {112, 245}};
  *first = 0;
  *count = 0;
  if (part_palette < 0 || part_palette >= 8 || ranges[part_palette].first < 0) return;
  *first = ranges[part_palette].first;
  *count = ranges[part_palette].last - ranges[part_palette].first + 1;
}

// Drops the old picture first, since its data belongs to the old name. The new name is copied, and
// must not be the object's own stored string, which is freed before the copy is made. Null leaves
// the object without a picture; nothing is loaded here.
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

// Fills in the packed picture only; decoding is left to uncompress_picture. The old body and
// palette are released only once the new file has parsed, so a missing or rejected file leaves
// them as they were.
void load_object_picture_file(UiObject* o) {
  if (!o || !o->picture.file_name || !file_exists(o->picture.file_name)) return;
  std::size_t size = 0;
  uint8_t* file = static_cast<uint8_t*>(
      load_limited_file_verbose(o->picture.file_name, &size, PICTURE_FILE_LIMIT, __FILE__, __LINE__));
  if (!file) return;
  PictureChunks chunks{};
  const PictureError error = parse_picture(file, size, &chunks);
  // A file without a body is accepted, since its palette can still be used.
  if (error != PICTURE_OK && error != PICTURE_NO_BODY) {
    mem_free(file, __FILE__, __LINE__);
    report_bad_picture(error, o->picture.file_name);
    return;
  }
  mem_free(o->picture.body, __FILE__, __LINE__);
  mem_free(o->picture.cmap, __FILE__, __LINE__);
  o->picture.width = chunks.width;
  o->picture.odd_width = chunks.width & 1;
  o->picture.height = chunks.height;
  o->picture.compression = chunks.compression;
  o->picture.body_size = chunks.body ? chunks.body_size : 0;
  o->picture.body = copy_block(chunks.body, o->picture.body_size);
  // The palette block has a fixed size, so a longer chunk is cut and a shorter one leaves zeros
  // behind it. Only whole colours are counted below: 100 bytes make 33.
  const int32_t cmap_bytes =
      chunks.palette_size < PICTURE_PALETTE_BYTES ? chunks.palette_size : PICTURE_PALETTE_BYTES;
  o->picture.cmap = static_cast<uint8_t*>(mem_malloc(PICTURE_PALETTE_BYTES, __FILE__, __LINE__));
  std::memset(o->picture.cmap, 0, PICTURE_PALETTE_BYTES);
  if (chunks.palette && cmap_bytes > 0) std::memcpy(o->picture.cmap, chunks.palette, cmap_bytes);
  o->picture.cmap_colours = chunks.palette ? cmap_bytes / 3 : 0;
  mem_free(file, __FILE__, __LINE__);
}

// Needs a loaded body and positive dimensions, otherwise the object gets no screen and
// draw_ui_picture fills its area instead.
void uncompress_picture(UiObject* o) {
  if (!o || !o->picture.body || o->picture.width <= 0 || o->picture.height <= 0) return;
  create_screen_for_object(o);
  Screen* own = static_cast<Screen*>(o->screen_or_sprite);
  if (!own) return;
  // Cleared over the full pitch, modulo included, so pixels the decoder does not reach are 0 and
  // not leftovers.
  std::memset(own->pixels, 0,
              static_cast<std::size_t>(own->width + own->modulo) * static_cast<std::size_t>(own->height));
  PictureChunks chunks{o->picture.width, o->picture.height, o->picture.compression, nullptr, 0,
                       o->picture.body,  o->picture.body_size};
  const PictureError error =
      decode_picture_body(&chunks, own->pixels, own->width, own->height, own->width + own->modulo);
  if (error != PICTURE_OK) report_bad_picture(error, o->picture.file_name);
}

// Loads and decodes only what is absent, so later draws reuse the screen until free_picture drops
// it. Each slow step is followed by a yield.
void draw_ui_picture(UiObject* o) {
  if (!o->picture.body) {
    load_object_picture_file(o);
    quick_yield();
  }
  if (!o->screen_or_sprite && o->picture.body) {
    uncompress_picture(o);
    quick_yield();
  }
  // Read after the yields, since other threads may have changed the object during them.
  const Screen* own = static_cast<const Screen*>(o->screen_or_sprite);
  if (!own) {
    fill_clipped_block(o->x1, o->y1, o->x2, o->y2, 0);
    return;
  }
  const int32_t pitch = own->width + own->modulo;
  if (o->picture.text_stencil) {
    int32_t start = o->picture.start_line;
    if (start < 0) start = 0;
    if (start >= own->height) return;
    const int32_t bottom = o->picture.display_height ? o->y1 + o->picture.display_height : o->y2;
    // Rows left below the first shown line: with height 300, start 280 and y1 at 100 there are 20,
    // so y2 is 119 unless the bottom limit is higher up.
    const int32_t rows = own->height - start;
    int32_t y2 = o->y1 + rows - 1;
    if (y2 > bottom) y2 = bottom;
    set_transparent_clipped_block(o, o->x1, o->y1, o->x1 + own->width - 1, y2,
                                  own->pixels + static_cast<intptr_t>(start) * pitch, own->modulo);
  } else {
    set_clipped_block(o->x1, o->y1, o->x1 + own->width - 1, o->y1 + own->height - 1, own->pixels,
                      own->modulo);
  }
  set_picture_palette(o);
}

// A z of 0 gives the memory back; otherwise the packed file is read ahead, leaving just the
// decoding to the first draw.
void notify_picture(UiObject* o, InputEvent* e) {
  if (e->type != EVENT_DISPLAYABLE_CHANGED) return;
  if (e->z == 0) {
    free_picture_memory_of(o);
  } else if (!o->picture.body) {
    load_object_picture_file(o);
  }
}

// start_line must already hold the new position: it is passed on to the bar here and read again
// when the picture is redrawn.
void scroll_picture_object(UiObject* o, UiObject* bar) {
  set_attr(bar, TAG_SLIDER, o->picture.start_line, 13, 0);
  repaint_object(o, 0);
}

void free_picture_memory_of(UiObject* object) { free_picture(object); }

// Walks siblings in the loop and children by recursion, so the depth follows the tree's nesting.
// Displayed objects keep their pictures, as they would have to be loaded again at the next
// repaint.
void free_picture_memory(UiObject* first) {
  for (UiObject* object = first; object; object = object->next_sibling) {
    if (shows_pictures(object) && !object->displayed) free_picture(object);
    free_picture_memory(object->first_child);
  }
}

// The requested size is ignored: every picture not on display goes. The count is zeroed first
// because free_picture also raises it outside this pass.
int garbage_collect_picture_memory(std::size_t) {
  pictures_freed = 0;
  free_picture_memory(root_object);
  return pictures_freed != 0;
}

}  // namespace vrel
