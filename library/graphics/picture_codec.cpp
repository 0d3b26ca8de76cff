/*
 * Converts between picture file images and pixels, in memory alone. Reading takes two steps:
 * parse_picture checks the chunk structure and fills a PictureChunks whose pointers aim into the
 * caller's file image, then decode_picture_body picks the raw or ByteRun1 decoder from it. The
 * image therefore has to outlive the decoding. Writing is one pass in encode_picture, which
 * appends to a growing vector and goes back to fill in the lengths it could not know earlier. Both
 * directions count BODY rows in padded, even widths.
 */
#include "library/graphics/picture.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace vrel {

namespace {

uint32_t read_be32(const uint8_t* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}
int32_t read_be16(const uint8_t* p) { return (int32_t{p[0]} << 8) | p[1]; }

bool is_id(const uint8_t* p, const char* id) { return std::memcmp(p, id, 4) == 0; }

// The data must not lie inside `out`, since the resize may move the vector's storage before the
// copy.
void append(std::vector<uint8_t>& out, const void* data, std::size_t count) {
  const std::size_t at = out.size();
  out.resize(at + count);
  std::memcpy(out.data() + at, data, count);
}
void put_id(std::vector<uint8_t>& out, const char* id) { append(out, id, 4); }
void put_be32(std::vector<uint8_t>& out, uint32_t v) {
  const uint8_t b[4] = {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)};
  append(out, b, 4);
}
void put_be16(std::vector<uint8_t>& out, int32_t v) {
  out.push_back(uint8_t(v >> 8));
  out.push_back(uint8_t(v));
}
void patch_be32(std::vector<uint8_t>& out, std::size_t at, uint32_t v) {
  out[at] = uint8_t(v >> 24);
  out[at + 1] = uint8_t(v >> 16);
  out[at + 2] = uint8_t(v >> 8);
  out[at + 3] = uint8_t(v);
}

// Source rows are padded to an even number of bytes.
int32_t padded_row_bytes(int32_t width) { return width + (width & 1); }

PictureError decode_uncompressed(const PictureChunks* c, uint8_t* destination, int32_t rows,
                                 int32_t columns, int32_t pitch) {
  const int32_t row_bytes = padded_row_bytes(c->width);
  for (int32_t r = 0; r < rows; ++r) {
    // In 64 bits because 16-bit sizes can pass the int32_t range: row 40000 of a 60000-wide
    // picture starts at 2,400,000,000.
    const int64_t offset = int64_t{r} * row_bytes;
    if (offset >= c->body_size) break;
    // The BODY may stop inside a row. With width 5 the rows are 6 bytes apart, so a 14-byte BODY
    // gives row 2, at offset 12, just 2 pixels.
    const int32_t count = static_cast<int32_t>(std::min<int64_t>(columns, c->body_size - offset));
    std::memcpy(destination + int64_t{r} * pitch, c->body + offset, count);
  }
  return PICTURE_OK;
}

PictureError decode_byterun1(const PictureChunks* c, uint8_t* destination, int32_t rows,
                             int32_t columns, int32_t pitch) {
  const int32_t row_bytes = padded_row_bytes(c->width);
  const uint8_t* in = c->body;
  const uint8_t* const end = c->body + c->body_size;
  for (int32_t r = 0; r < rows; ++r) {
    uint8_t* out = destination + int64_t{r} * pitch;
    int32_t produced = 0;
    while (produced < row_bytes) {
      // Running out between packets is accepted even inside a row, whose remaining pixels keep
      // their contents; running out inside a packet is an error.
      if (in == end) return PICTURE_OK;  // the BODY holds no more rows
      const int32_t n = *in++;
      if (n == 128) continue;
      // A code of 2 means 3 literal bytes follow; 254 means the next byte is repeated 3 times. 128
      // was skipped above and produces nothing.
      const int32_t count = n < 128 ? n + 1 : 257 - n;
      if (count > row_bytes - produced) return PICTURE_BAD_BODY;
      // Clips what is written, not what is consumed, so the input stays in step when the
      // destination is narrower. With 4 columns and 3 bytes produced, a run of 5 stores 1; once 6
      // are produced the difference is negative and clamps to 0.
      const int32_t stored = std::clamp(columns - produced, 0, count);
      if (n < 128) {
        if (end - in < count) return PICTURE_BAD_BODY;
        std::memcpy(out + produced, in, stored);
        in += count;
      } else {
        if (in == end) return PICTURE_BAD_BODY;
        std::memset(out + produced, *in++, stored);
      }
      produced += count;
    }
  }
  return PICTURE_OK;
}

// Packs one padded row by itself, so no packet crosses a row end, which decode_byterun1 would
// reject. The row 7 7 7 1 2 becomes 254 7, then 1 1 2. Runs of 2 to 128 give codes 255 to 129 and
// literals 0 to 127, so the skipped code 128 is never written.
void encode_byterun1_row(std::vector<uint8_t>& out, const uint8_t* row, int32_t count) {
  int32_t i = 0;
  while (i < count) {
    int32_t run = 1;
    while (i + run < count && run < 128 && row[i + run] == row[i]) ++run;
    if (run >= 3 || (run == 2 && i + run == count)) {
      out.push_back(static_cast<uint8_t>(257 - run));
      out.push_back(row[i]);
      i += run;
      continue;
    }
    // Literals up to the next run of three.
    int32_t literal = 0;
    // Takes at least one byte, because a run of three at `i` was handled above; so `literal - 1`
    // cannot go below 0 and the outer loop advances.
    while (i + literal < count && literal < 128) {
      const int32_t k = i + literal;
      if (k + 2 < count && row[k] == row[k + 1] && row[k] == row[k + 2]) break;
      ++literal;
    }
    out.push_back(static_cast<uint8_t>(literal - 1));
    append(out, row + i, literal);
    i += literal;
  }
}

}  // namespace


PictureError parse_picture(const uint8_t* file, std::size_t size, PictureChunks* chunks) {
  *chunks = PictureChunks{};
  if (file == nullptr || size < 4 || !is_id(file, "FORM")) return PICTURE_NOT_FORM;
  if (size < 12) return PICTURE_TRUNCATED;
  if (!is_id(file + 8, "PBM ")) return PICTURE_NOT_PBM;
  const uint32_t form_length = read_be32(file + 4);
  // The length counts the type's 4 bytes, hence the minimum. Bytes after the form are ignored.
  if (form_length < 4 || form_length > size - 8) return PICTURE_TRUNCATED;
  const std::size_t end = std::size_t{8} + form_length;
  bool have_header = false;
  std::size_t at = 12;
  while (at < end) {
    if (end - at < 8) return PICTURE_TRUNCATED;
    const uint8_t* id = file + at;
    const uint32_t length = read_be32(file + at + 4);
    at += 8;
    // Compared with the space left rather than added to `at`, so a huge length cannot wrap; the
    // second limit keeps the int32_t casts below in range.
    if (length > end - at || length > uint32_t{INT32_MAX}) return PICTURE_TRUNCATED;
    const uint8_t* data = file + at;
    if (is_id(id, "BMHD")) {
      if (length < PICTURE_BMHD_BYTES) return PICTURE_BAD_HEADER;
      chunks->width = read_be16(data);
      chunks->height = read_be16(data + 2);
      chunks->compression = data[10];
      have_header = true;
    } else if (is_id(id, "CMAP")) {
      chunks->palette = data;
      chunks->palette_size = static_cast<int32_t>(length);
    } else if (is_id(id, "BODY")) {
      chunks->body = data;
      chunks->body_size = static_cast<int32_t>(length);
    }
    at += length;
    // An odd chunk's pad byte; tolerated missing at the very end of the form.
    if ((length & 1) && at < end) ++at;
  }
  // Tested before the header, so a form with neither BODY nor BMHD reports PICTURE_NO_BODY.
  if (chunks->body == nullptr) return PICTURE_NO_BODY;
  if (!have_header || chunks->width == 0 || chunks->height == 0) return PICTURE_BAD_HEADER;
  return PICTURE_OK;
}

PictureError decode_picture_body(const PictureChunks* chunks, uint8_t* destination,
                                 int32_t width, int32_t height, int32_t pitch) {
  if (chunks->body == nullptr) return PICTURE_NO_BODY;
  if (destination == nullptr || width <= 0 || height <= 0) return PICTURE_OK;
  // Limiting to the smaller of both sizes keeps the decoders within the destination and the
  // picture row.
  const int32_t rows = std::min(height, chunks->height);
  const int32_t columns = std::min(width, chunks->width);
  if (chunks->compression == PICTURE_UNCOMPRESSED)
    return decode_uncompressed(chunks, destination, rows, columns, pitch);
  return decode_byterun1(chunks, destination, rows, columns, pitch);
}

std::vector<uint8_t> encode_picture(const PictureImage& image) {
  std::vector<uint8_t> out;
  const int32_t row_bytes = padded_row_bytes(image.width);
  // The fixed parts take 56 bytes without the palette. ByteRun1 can outgrow the estimate, as 320
  // bytes without runs cost 3 extra codes, and the vector then grows.
  out.reserve(64 + PICTURE_PALETTE_BYTES + std::size_t(row_bytes) * image.height);
  put_id(out, "FORM");
  put_be32(out, 0);  // the form length, once known
  put_id(out, "PBM ");
  put_id(out, "BMHD");
  put_be32(out, PICTURE_BMHD_BYTES);
  put_be16(out, image.width);
  put_be16(out, image.height);
  put_be16(out, 0);  // origin
  put_be16(out, 0);
  out.push_back(8);  // planes
  out.push_back(0);  // masking
  out.push_back(image.compression ? PICTURE_BYTERUN1 : PICTURE_UNCOMPRESSED);
  out.push_back(0);  // pad
  put_be16(out, image.transparent_colour);
  out.push_back(1);  // aspect 1:1
  out.push_back(1);
  put_be16(out, image.width);  // page size
  put_be16(out, image.height);
  if (image.palette) {
    put_id(out, "CMAP");
    put_be32(out, PICTURE_PALETTE_BYTES);
    append(out, image.palette, PICTURE_PALETTE_BYTES);
  }
  put_id(out, "BODY");
  // Kept as an index, since appending may move the storage.
  const std::size_t body_length_at = out.size();
  put_be32(out, 0);
  const std::size_t body_start = out.size();
  // Only `width` bytes are copied in per row, so an odd row's last byte stays 0 as its pad.
  std::vector<uint8_t> row(row_bytes, 0);
  for (int32_t r = 0; r < image.height; ++r) {
    std::memcpy(row.data(), image.pixels + std::size_t(r) * image.pitch, image.width);
    if (image.compression)
      encode_byterun1_row(out, row.data(), row_bytes);
    else
      append(out, row.data(), row.size());
  }
  const std::size_t body_length = out.size() - body_start;
  patch_be32(out, body_length_at, static_cast<uint32_t>(body_length));
  // The pad comes after the BODY length is taken but before the form length, which has to include
  // it.
  if (body_length & 1) out.push_back(0);
  patch_be32(out, 4, static_cast<uint32_t>(out.size() - 8));
  return out;
}

}  // namespace vrel
