// libFuzzer target for the picture reader: any bytes must either be refused
// with an error code or decode within the destination, and what decodes
// must survive a write and a second read unchanged.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "library/graphics/picture.h"

namespace {

using vrel::PictureChunks;

// Writes the picture out again in both forms and reads it back.
void check_round_trip(const std::vector<uint8_t>& pixels, int32_t width, int32_t height,
                      const uint8_t* palette) {
  for (const int32_t compression : {vrel::PICTURE_UNCOMPRESSED, vrel::PICTURE_BYTERUN1}) {
    const std::vector<uint8_t> file = vrel::encode_picture(
        {pixels.data(), width, height, width, palette, compression, 0});
    PictureChunks again;
    if (vrel::parse_picture(file.data(), file.size(), &again) != vrel::PICTURE_OK) std::abort();
    std::vector<uint8_t> read(pixels.size(), 0);
    if (vrel::decode_picture_body(&again, read.data(), width, height, width) != vrel::PICTURE_OK ||
        read != pixels)
      std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  // The reader sees exactly the bytes of the file: a copy of its own size,
  // so that any read past the end trips the address sanitizer.
  std::vector<uint8_t> file(data, data + size);
  PictureChunks chunks;
  if (vrel::parse_picture(file.data(), file.size(), &chunks) != vrel::PICTURE_OK) return 0;

  // A destination of awkward size and pitch.
  constexpr int32_t width = 37, height = 23, pitch = 41;
  std::vector<uint8_t> small(std::size_t(pitch) * height);
  vrel::decode_picture_body(&chunks, small.data(), width, height, pitch);

  // The picture's own size when it is not huge; then a round trip.
  if (std::size_t(chunks.width) * chunks.height > (1u << 16)) return 0;
  std::vector<uint8_t> whole(std::size_t(chunks.width) * chunks.height, 0);
  if (vrel::decode_picture_body(&chunks, whole.data(), chunks.width, chunks.height,
                                chunks.width) != vrel::PICTURE_OK)
    return 0;
  uint8_t palette[vrel::PICTURE_PALETTE_BYTES] = {};
  if (chunks.palette)
    std::memcpy(palette, chunks.palette,
                std::min<int32_t>(chunks.palette_size, vrel::PICTURE_PALETTE_BYTES));
  check_round_trip(whole, chunks.width, chunks.height, palette);
  return 0;
}
