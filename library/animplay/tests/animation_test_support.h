// Animation files put together byte by byte, and a memory stand-in for the
// file the player reads.
#pragma once
#include <cstdint>
#include <cstring>
#include <vector>

#include "library/animplay/animation_player.h"

namespace vrel::anim_test {

using Bytes = std::vector<uint8_t>;

inline void put16(Bytes& b, uint32_t v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}
inline void put32(Bytes& b, uint32_t v) {
  put16(b, v & 0xFFFF);
  put16(b, v >> 16);
}

inline Bytes header(uint32_t frames, uint32_t width = 320, uint32_t height = 200) {
  Bytes b = {'A', 'N', 'I', 'M'};
  put16(b, frames);
  put16(b, width);
  put16(b, height);
  put16(b, 0);
  return b;
}

// A frame: flags, lengths, the palette (768 bytes of grey, or the run list
// given) and the image.
inline Bytes frame(uint8_t flags, const Bytes& image, const Bytes& runs = {}) {
  Bytes palette = runs;
  if (!(flags & ANIM_RUN_PALETTE)) {
    palette.resize(ANIMATION_PALETTE_BYTES);
    for (int i = 0; i < ANIMATION_PALETTE_BYTES; ++i) palette[i] = static_cast<uint8_t>(i / 12);
  }
  Bytes b = {flags};
  put32(b, static_cast<uint32_t>(palette.size() + image.size()));
  if (flags & ANIM_RUN_PALETTE) put32(b, static_cast<uint32_t>(palette.size()));
  b.insert(b.end(), palette.begin(), palette.end());
  b.insert(b.end(), image.begin(), image.end());
  return b;
}

inline Bytes join(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

// The player's reads served from memory, with a count of bytes handed out.
inline Bytes source;
inline std::size_t source_at = 0;
inline std::size_t memory_read(void* buffer, std::size_t count) {
  const std::size_t left = source.size() - source_at;
  const std::size_t n = count < left ? count : left;
  std::memcpy(buffer, source.data() + source_at, n);
  source_at += n;
  return n;
}

// Reads the header from memory as anim_play does from the file; the rest
// of the bytes wait for the player.
inline const char* use_memory_file(const Bytes& file) {
  source = file;
  source_at = ANIMATION_HEADER_SIZE;
  anim_read = memory_read;
  if (!preread_buffer_data) preread_buffer_data = new uint8_t[ANIMATION_RING_SIZE];
  CurrentIndex = 0;
  return check_animation_header(file.data(), file.size(), &Animation);
}

}  // namespace vrel::anim_test
