// Picture files: IFF "FORM" files of type "PBM " (8-bit chunky pixels, an
// optional 256-colour palette, rows raw or ByteRun1-compressed), and the
// screen shots written in the same form.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace vrel {

constexpr int32_t PICTURE_PALETTE_BYTES = 768;  // 256 x R, G, B, 8 bits each
constexpr int32_t PICTURE_BMHD_BYTES = 20;
// The FORM's 8-byte head and its length, a signed 32-bit IFF field: no
// picture file holds more.
constexpr uint64_t PICTURE_FILE_LIMIT = 8 + uint64_t{INT32_MAX};

enum PictureCompression : int32_t {
  PICTURE_UNCOMPRESSED = 0,
  PICTURE_BYTERUN1 = 1,  // any non-zero value reads as ByteRun1
};

// What the reader finds wrong with a file. The loaders turn anything but
// PICTURE_OK and PICTURE_NO_BODY into a fatal report.
enum PictureError : int32_t {
  PICTURE_OK = 0,
  PICTURE_NO_BODY,       // nothing to load: the loaders give 0
  PICTURE_NOT_FORM,      // does not start with "FORM"
  PICTURE_NOT_PBM,       // a FORM, but not of type "PBM "
  PICTURE_TRUNCATED,     // a length runs past the end of the file
  PICTURE_BAD_HEADER,    // a BODY without a "BMHD", one too short, or a zero size
  PICTURE_BAD_BODY,      // a ByteRun1 run that crosses the end of its row or of the BODY
  PICTURE_NO_MEMORY,
};

// The message of a fatal report for the error.
const char* get_picture_error_message(PictureError error);

// A file image cut into the chunks the reader uses; the pointers aim into
// the image. Without a BMHD the size is 0 by 0.
struct PictureChunks {
  int32_t width;
  int32_t height;
  int32_t compression;
  const uint8_t* palette;  // the CMAP's bytes, or null
  int32_t palette_size;
  const uint8_t* body;     // the BODY's bytes, or null
  int32_t body_size;
};

// Checks the file's structure and every chunk length against its size.
PictureError parse_picture(const uint8_t* file, std::size_t size, PictureChunks* chunks);
// Decodes the BODY into a destination of `width` by `height` pixels whose
// rows are `pitch` bytes apart: each row gets the picture row's first
// min(picture width, width) pixels, further destination columns and rows
// the picture does not reach keep their contents. A BODY that ends early
// leaves the rows it does not hold alone.
PictureError decode_picture_body(const PictureChunks* chunks, uint8_t* destination,
                                 int32_t width, int32_t height, int32_t pitch);

// The reader as one call on a file image, reporting errors instead of ending
// the program. `*buffer` null: allocates the picture's size (mem_malloc) and
// decodes into that. The palette destination (768 bytes) receives the CMAP,
// as much as the file holds of it.
PictureError read_picture(const uint8_t* file, std::size_t size, uint8_t** buffer,
                          int32_t width, int32_t height, int32_t modulo, uint8_t* palette,
                          int32_t* width_out, int32_t* height_out);

// The loaders. A missing or broken file is fatal; 0 when it has no BODY.
int32_t load_graphics(const char* file_name, uint8_t* buffer, int32_t width, int32_t height,
                      int32_t modulo, uint8_t* palette);
int32_t load_lbm_graphics(const char* file_name, uint8_t** buffer, int32_t width,
                          int32_t height, int32_t modulo, uint8_t* palette, int32_t* width_out,
                          int32_t* height_out);

// A picture to write.
struct PictureImage {
  const uint8_t* pixels;
  int32_t width;
  int32_t height;
  int32_t pitch;               // bytes from one row to the next
  const uint8_t* palette;      // 768 bytes, or null for no CMAP
  int32_t compression;         // PictureCompression
  int32_t transparent_colour;  // the BMHD field; readers ignore it
};

// The whole file. Rows of odd width carry their pad byte, and so does an
// odd-length chunk.
std::vector<uint8_t> encode_picture(const PictureImage& image);
// Writes the picture as a whole new file (1 on success, 0 on failure).
int32_t save_picture(const char* file_name, const PictureImage& image);

// Screen shots: "SHOT%04d.LBM" from the whole active screen and
// "shot%04d.lbm" from the menu screen share one numbering, so that neither
// overwrites the other on a file system that tells case apart: a number is
// free when neither spelling exists. -1 when all of 0 to 9999 are taken.
constexpr int32_t SCREEN_SHOT_LIMIT = 10000;
int32_t find_free_screen_shot_number();
// Writes the pixels, uncompressed with the hardware palette, as the next
// free shot, the file name made from `name_format` and the number; when all
// numbers are taken, `full_message` is fatal. 1 when written.
int32_t write_screen_shot(const char* name_format, const char* full_message,
                          const uint8_t* pixels, int32_t width, int32_t height, int32_t pitch,
                          int32_t transparent_colour);
// The whole active screen as the next "SHOT%04d.LBM".
void take_screen_shot();

}  // namespace vrel
