// Checks of the feature files: every count, offset, index and mode of a
// file image is tested against the image before any of it is used.
#include "library/3dvisual/features.h"

namespace vrel {

namespace {

// Reads a file image front to back, failing at the first read past its end.
struct Reader {
  const uint8_t* base;
  std::size_t size;
  std::size_t at;
  // Comparing against size - at, not at + count, keeps a large count from overflowing. It relies
  // on at never passing size, which holds because record_field only yields offsets inside the
  // file.
  bool take(std::size_t count) {
    if (count > size - at) return false;
    at += count;
    return true;
  }
};

// Checks a vertex list at `offset`; marks which vertices belong to the
// approximate form.
bool check_vertex_list(const uint8_t* base, std::size_t size, std::size_t offset, bool super,
                       int* count, bool* approximate, const char** fault) {
  Reader r{base, size, offset};
  if (!r.take(2)) return *fault = "a vertex list past the end", false;
  *count = read_feature_i16(base + offset);
  // The limit is the size of the vertex arrays here and in the drawer, which are indexed by list
  // position without a further test. The count is signed, so a stored 0xFFFF reads as -1 and is
  // refused.
  if (*count < 0 || *count > MAX_FEATURE_VERTICES) return *fault = "a vertex count outside 0..256", false;
  for (int k = 0; k < *count; ++k) {
    const std::size_t at = r.at;
    // A super vertex has a fixed 5 bytes. A plain one has 3, then 2 more for each part its flags
    // announce, so flags of 12 make 3 + 2 + 2 = 7 bytes.
    if (!r.take(super ? 5 : 3)) return *fault = "a vertex past the end", false;
    if (super) {
      if (base[at + 1] > 16 || base[at + 2] > 16) return *fault = "a huge grid index above 16", false;
      approximate[k] = false;
      continue;
    }
    const uint8_t flags = base[at];
    approximate[k] = (flags & 16) != 0;
    // Bit 4 announces the medium part and bit 8 the small one, stored in that order.
    if ((flags & 8) && !(flags & 4)) return *fault = "a small part without a medium part", false;
    for (int part = 0; part < ((flags & 4) ? 1 : 0) + ((flags & 8) ? 1 : 0); ++part) {
      const std::size_t p = r.at;
      if (!r.take(2)) return *fault = "a vertex past the end", false;
      if (base[p] > 64 || base[p + 1] > 64) return *fault = "a grid index above 64", false;
    }
  }
  return true;
}

// Walks the faces just as scan_face_list does: mode, surface, vertex count n, one or two colour
// bytes, then n one-byte vertex indices. The two must step by the same sizes, or the drawer would
// read bytes that were never checked.
bool check_face_list(const uint8_t* base, std::size_t size, std::size_t offset, int vertices,
                     const bool* approximate, bool approximate_list, const char** fault) {
  Reader r{base, size, offset};
  if (!r.take(2)) return *fault = "a face list past the end", false;
  const int faces = read_feature_i16(base + offset);
  if (faces < 0) return *fault = "a negative face count", false;
  for (int f = 0; f < faces; ++f) {
    const std::size_t at = r.at;
    if (!r.take(3)) return *fault = "a face past the end", false;
    const uint8_t mode = base[at], surface = base[at + 1], n = base[at + 2];
    if (mode > 5) return *fault = ILLEGAL_RENDER_MODE_MESSAGE, false;
    if (surface >= SURFACE_TYPES) return *fault = "a surface type above 7", false;
    // Modes 2 to 5 are filled polygons, and the drawer reads their first and last index without
    // testing n. Points and lines may have any n, even 0, since their loops then do nothing.
    if (mode >= 2 && n < 3) return *fault = "a polygon of fewer than 3 vertices", false;
    if (!r.take(mode == 3 ? 2 : 1)) return *fault = "a face past the end", false;
    const std::size_t indices = r.at;
    if (!r.take(n)) return *fault = "a face past the end", false;
    for (int k = 0; k < n; ++k) {
      const int index = base[indices + k];
      if (index >= vertices) return *fault = "a vertex index beyond the vertex list", false;
      // The approximate form transforms only its own vertices.
      if (approximate_list && !approximate[index])
        return *fault = "an approximate face on a vertex of the full form", false;
    }
  }
  return true;
}

// Resolves one of a record's three 4-byte offsets, which count from the start of the record, not
// of the file. Zero means the part is absent: the result is true with a null pointer, and *offset
// keeps its old value.
bool record_field(const uint8_t* base, std::size_t size, std::size_t record, int field,
                  const uint8_t** pointer, std::size_t* offset, const char** fault) {
  const int32_t relative = read_feature_i32(base + record + 4 * field);
  *pointer = nullptr;
  if (relative == 0) return true;
  if (relative < 0 || static_cast<std::size_t>(relative) >= size - record)
    return *fault = "a record offset outside the file", false;
  *offset = record + static_cast<std::size_t>(relative);
  *pointer = base + *offset;
  return true;
}

}  // namespace

// The image is a count, then that many offsets from the start of the file, each leading to a
// 12-byte record. After a 0 return `records` may be partly filled, so the caller must not use it.
int check_feature_file(const uint8_t* bytes, std::size_t size, bool super,
                       std::vector<FeatureRecord>* records, const char** fault) {
  records->clear();
  if (size < 4) return *fault = "shorter than its count", 0;
  const int32_t count = read_feature_i32(bytes);
  // Dividing the room left, not multiplying the count, avoids overflow. A 20-byte file has room
  // for (20 - 4) / 4 = 4 offsets.
  if (count < 0 || static_cast<uint64_t>(count) > (size - 4) / 4)
    return *fault = "a feature count beyond the file", 0;
  records->resize(static_cast<std::size_t>(count));
  // Reused for each feature without clearing. Old marks do no harm, because check_face_list
  // refuses an index beyond the current vertex list before it looks at the mark.
  bool approximate[MAX_FEATURE_VERTICES];
  for (int32_t k = 0; k < count; ++k) {
    FeatureRecord& record = (*records)[k];
    record = {nullptr, nullptr, nullptr};
    const int32_t at = read_feature_i32(bytes + 4 + 4 * static_cast<std::size_t>(k));
    // Zero marks a feature number with nothing behind it. Its entry stays null so that later
    // numbers keep their places.
    if (at == 0) continue;
    // The size < 12 test must come before size - 12, which would wrap round for a smaller file.
    if (at < 0 || size < 12 || static_cast<std::size_t>(at) > size - 12)
      return *fault = "a feature offset outside the file", 0;
    std::size_t vertex_at = 0, face_at = 0, approx_at = 0;
    const auto start = static_cast<std::size_t>(at);
    if (!record_field(bytes, size, start, 0, &record.vertex_list, &vertex_at, fault) ||
        !record_field(bytes, size, start, 1, &record.face_list, &face_at, fault) ||
        !record_field(bytes, size, start, 2, &record.approx_face_list, &approx_at, fault))
      return 0;
    // A super feature's third offset is never used, so it is only placed.
    if (super) record.approx_face_list = nullptr;
    int vertices = 0;
    if (record.vertex_list && !check_vertex_list(bytes, size, vertex_at, super, &vertices, approximate, fault))
      return 0;
    if ((record.face_list || record.approx_face_list) && !record.vertex_list)
      return *fault = "faces without a vertex list", 0;
    if (record.face_list && !check_face_list(bytes, size, face_at, vertices, approximate, false, fault)) return 0;
    if (record.approx_face_list &&
        !check_face_list(bytes, size, approx_at, vertices, approximate, true, fault))
      return 0;
  }
  return 1;
}


}  // namespace vrel
