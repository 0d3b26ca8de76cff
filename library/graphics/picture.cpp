/*
 * Loads pictures into byte-per-pixel buffers and saves screens as numbered picture files.
 * load_lbm_graphics fetches the file and passes it to read_picture, which parses the chunks, hands
 * out size and palette and then decodes the body. Errors travel back as a PictureError, which
 * load_lbm_graphics turns into a report and a 0. A screen shot takes a free number and the
 * display's palette, then goes through save_picture.
 */
#include "library/graphics/picture.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "library/debug/debug_log.h"
#include "library/graphics/palette.h"
#include "library/graphics/screen.h"
#include "library/system/files.h"
#include "library/system/memory.h"

namespace vrel {

namespace {

const char* get_error_text(PictureError error) {
  switch (error) {
    case PICTURE_OK: return "No error";
    case PICTURE_NO_BODY: return "No BODY in PBM File";
    case PICTURE_NOT_FORM: return "Not a FORM File";
    case PICTURE_NOT_PBM: return "Not a PBM File";
    case PICTURE_TRUNCATED: return "Truncated PBM File";
    case PICTURE_BAD_HEADER: return "Bad BMHD in PBM File";
    case PICTURE_BAD_BODY: return "Bad BODY in PBM File";
    case PICTURE_NO_MEMORY: return "could not malloc memory ";
  }
  return "Bad PBM File";
}

}  // namespace

const char* get_picture_error_message(PictureError error) { return get_error_text(error); }

PictureError read_picture(const uint8_t* file, std::size_t size, uint8_t** buffer,
                          int32_t width, int32_t height, int32_t modulo, uint8_t* palette,
                          int32_t* width_out, int32_t* height_out) {
  PictureChunks chunks;
  const PictureError parsed = parse_picture(file, size, &chunks);
  // A file without a body goes on to hand out its size and palette before PICTURE_NO_BODY is
  // returned, so a caller can still use the palette alone.
  if (parsed != PICTURE_OK && parsed != PICTURE_NO_BODY) return parsed;
  if (width_out && chunks.width) *width_out = chunks.width;
  if (height_out && chunks.height) *height_out = chunks.height;
  // A shorter palette fills only the front: 48 bytes set the first 16 colours and the caller's
  // other entries stay.
  if (palette && chunks.palette)
    std::memcpy(palette, chunks.palette, std::min(chunks.palette_size, PICTURE_PALETTE_BYTES));
  if (parsed == PICTURE_NO_BODY) return parsed;
  bool allocated = false;
  // A null *buffer asks for one of the picture's own size, with rows packed. The caller owns it on
  // success; if decoding fails it is freed and *buffer is null again.
  if (*buffer == nullptr) {
    *buffer = static_cast<uint8_t*>(VREL_MALLOC(std::size_t(chunks.width) * chunks.height));
    if (*buffer == nullptr) return PICTURE_NO_MEMORY;
    width = chunks.width;
    height = chunks.height;
    modulo = 0;
    allocated = true;
  }
  // The last argument is the distance between rows: a 320-wide picture in a 640-wide buffer needs
  // a modulo of 320.
  const PictureError decoded = decode_picture_body(&chunks, *buffer, width, height, width + modulo);
  if (decoded != PICTURE_OK && allocated) {
    VREL_FREE(*buffer);
    *buffer = nullptr;
  }
  return decoded;
}

int32_t load_lbm_graphics(const char* file_name, uint8_t** buffer, int32_t width,
                          int32_t height, int32_t modulo, uint8_t* palette, int32_t* width_out,
                          int32_t* height_out) {
  if (file_name == nullptr || buffer == nullptr) return 0;
  if (!file_exists(file_name)) {
    VREL_FATAL("File doesn't exist %s", file_name);
    return 0;
  }
  std::size_t size = 0;
  auto* file =
      static_cast<uint8_t*>(VREL_LOAD_LIMITED_FILE(file_name, &size, PICTURE_FILE_LIMIT));
  const PictureError error =
      read_picture(file, file ? size : 0, buffer, width, height, modulo, palette, width_out,
                   height_out);
  if (file) VREL_FREE(file);
  if (error == PICTURE_OK) return 1;
  // Every report names the file: a player can then tell which one to mend.
  if (error != PICTURE_NO_BODY) VREL_FATAL("%s %s", get_error_text(error), file_name);
  // Also reached, without a report, for a picture that has no body.
  return 0;
}

int32_t load_graphics(const char* file_name, uint8_t* buffer, int32_t width, int32_t height,
                      int32_t modulo, uint8_t* palette) {
  // With a null pointer read_picture would allocate, and the new address would be lost in this
  // function's own copy of buffer.
  if (buffer == nullptr) return 0;
  return load_lbm_graphics(file_name, &buffer, width, height, modulo, palette, nullptr, nullptr);
}

int32_t save_picture(const char* file_name, const PictureImage& image) {
  const std::vector<uint8_t> bytes = encode_picture(image);
  return VREL_SAVE_FILE(file_name, bytes.data(), bytes.size());
}

// Both spellings are tested because a case-sensitive file system can hold either. With
// SHOT0000.LBM and shot0001.lbm present the answer is 2; -1 means no number below
// SCREEN_SHOT_LIMIT is free.
int32_t find_free_screen_shot_number() {
  char upper[32];
  char lower[32];
  for (int32_t n = 0; n < SCREEN_SHOT_LIMIT; ++n) {
    std::snprintf(upper, sizeof upper, "SHOT%04d.LBM", n);
    std::snprintf(lower, sizeof lower, "shot%04d.lbm", n);
    if (!file_exists(upper) && !file_exists(lower)) return n;
  }
  return -1;
}

int32_t write_screen_shot(const char* name_format, const char* full_message,
                          const uint8_t* pixels, int32_t width, int32_t height, int32_t pitch,
                          int32_t transparent_colour) {
  const int32_t number = find_free_screen_shot_number();
  if (number < 0) {
    VREL_FATAL("%s", full_message);
    return 0;
  }
  char name[64];
  std::snprintf(name, sizeof name, name_format, number);
  uint8_t palette[PICTURE_PALETTE_BYTES] = {};  // black without a display palette
  // Read back from the display and not from the base palette, so a fade in force shows in the
  // saved picture.
  get_palette_registers(palette, 0, 256);
  const PictureImage image{pixels, width, height, pitch, palette, PICTURE_UNCOMPRESSED,
                           transparent_colour};
  return save_picture(name, image);
}

void take_screen_shot() {
  write_screen_shot("SHOT%04d.LBM", "Too many screen shots.", screen_line_start[0], screen_width,
                    screen_height, screen_y_inc, 0);
}

}  // namespace vrel
