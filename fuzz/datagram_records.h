// The network fuzz targets' input: records of one control byte, a length
// (uint16, little-endian) and that many bytes, the last cut to what is left.
#pragma once
#include <cstddef>
#include <cstdint>

namespace vrel::fuzz {

// Hands each record to `take(control, bytes, length)` in order.
template <class Take>
void for_each_datagram_record(const uint8_t* data, std::size_t size, Take&& take) {
  std::size_t at = 0;
  while (at + 3 <= size) {
    const uint8_t control = data[at];
    std::size_t length = static_cast<std::size_t>(data[at + 1] | (data[at + 2] << 8));
    at += 3;
    if (length > size - at) length = size - at;
    take(control, data + at, length);
    at += length;
  }
}

}  // namespace vrel::fuzz
