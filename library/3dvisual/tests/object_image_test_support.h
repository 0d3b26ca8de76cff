// Hand-built object library images for the 3D engine's tests: a few small
// objects whose every byte the test chooses.
#pragma once
#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include "library/3dvisual/object_library.h"
#include "library/3dvisual/view_core.h"
#include "library/maths/trig_tables.h"

namespace vrel::test {

using Bytes = std::vector<uint8_t>;

// The shift runs on the unsigned value, so a negative number is written as its two's complement,
// low byte first: -2 becomes fe ff ff ff.
inline void put_32(Bytes& b, int32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
}
inline void put_16(Bytes& b, int32_t v) {
  b.push_back(static_cast<uint8_t>(v & 0xFF));
  b.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
}
// Overwrites in place and never grows b, so at + 3 must already lie inside it.
inline void set_32(Bytes& b, std::size_t at, int32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i));
}

struct TestSubObject {
  int32_t number;
  Viewpoint place;
};

struct TestObject {
  int32_t number;
  int32_t kind = OBJECT_KIND_TRUE;
  std::vector<std::array<int16_t, 3>> vertices = {};  // 16-unit (or grid bytes)
  std::vector<std::array<int8_t, 3>> normals = {};
  // A lone end code, so an object given no faces still has a complete display program.
  Bytes program = {7};
  std::vector<TestSubObject> subs = {};
  // This default lets next_level stay 0; a test that sets a real range must also name an existing
  // object as the next level, or the load is refused.
  int32_t switch_range = LAST_LEVEL_OF_DETAIL;
  int32_t next_level = 0;
  int32_t height = 0;
  int32_t flags = 0;
  std::array<int16_t, 6> box = {-64, 64, -64, 64, -64, 64};  // 16-unit min/max x, y, z
};

// Offsets of the fields of one object's header within an image.
struct ObjectPlace {
  std::size_t header;
};

// 0x7fffffff, the largest int32_t, stands for 1 in the matrix, so the three axes come out
// unturned.
inline Viewpoint identity_viewpoint(int32_t x = 0, int32_t y = 0, int32_t z = 0) {
  Viewpoint v{};
  v.x = x;
  v.y = y;
  v.z = z;
  for (int i = 0; i < 3; ++i) v.matrix.m[i][i] = 0x7fffffff;
  return v;
}

// Lays out the count, a table of count offsets and then the object records. Slots without an
// object keep offset 0, which is how a test gets a number that is in range but missing. An
// object's number must lie below count, or its offset would land outside the table.
inline Bytes object_image(const std::vector<TestObject>& objects, int32_t count,
                          std::vector<ObjectPlace>* places = nullptr) {
  Bytes file(4 + 4 * static_cast<std::size_t>(count), 0);
  set_32(file, 0, count);
  for (const TestObject& o : objects) {
    while (file.size() % 4) file.push_back(0);
    const std::size_t at = file.size();
    if (places) places->push_back({at});
    set_32(file, 4 + 4 * static_cast<std::size_t>(o.number), static_cast<int32_t>(at));
    Object3dHeader h{};
    h.kind = o.kind;
    h.switch_range = o.switch_range;
    h.next_level = o.next_level;
    h.min_x = o.box[0] * 16;
    h.max_x = o.box[1] * 16;
    h.min_y = o.box[2] * 16;
    h.max_y = o.box[3] * 16;
    h.min_z = o.box[4] * 16;
    h.max_z = o.box[5] * 16;
    h.height = o.height;
    h.flags = o.flags;
    h.destroyed_form = -1;
    // Space for the header is reserved before the lists, since their offsets are known only as
    // they are appended; the first list therefore starts sizeof h past the header.
    file.resize(at + sizeof h);
    auto offset = [&] { return static_cast<int32_t>(file.size() - at); };
    if (!o.subs.empty()) {
      h.sub_object_list = offset();
      put_32(file, static_cast<int32_t>(o.subs.size()));
      for (const TestSubObject& s : o.subs) {
        put_32(file, s.number);
        const auto* p = reinterpret_cast<const uint8_t*>(&s.place);
        file.insert(file.end(), p, p + sizeof(Viewpoint));
      }
    }
    h.corner_list = offset();
    // Bits 0, 1 and 2 of c choose the maximum of x, y and z: corner 5 takes box[1], box[2] and
    // box[5], or in a grid object the bytes 33, 32, 33.
    for (int c = 0; c < 8; ++c) {
      if (o.kind == OBJECT_KIND_GRID) {
        for (int k = 0; k < 3; ++k) file.push_back(static_cast<uint8_t>(32 + ((c >> k) & 1)));
        for (int k = 0; k < 3; ++k) file.push_back(32);
      } else {
        put_16(file, o.box[(c & 1) ? 1 : 0]);
        put_16(file, o.box[(c & 2) ? 3 : 2]);
        put_16(file, o.box[(c & 4) ? 5 : 4]);
      }
    }
    h.vertex_list = offset();
    put_16(file, static_cast<int32_t>(o.vertices.size()));
    for (const auto& v : o.vertices) {
      if (o.kind == OBJECT_KIND_GRID) {
        for (int16_t c : v) file.push_back(static_cast<uint8_t>(c));
        for (int k = 0; k < 3; ++k) file.push_back(32);
      } else {
        for (int16_t c : v) put_16(file, c);
      }
    }
    if (!o.normals.empty()) {
      h.normal_list = offset();
      put_16(file, static_cast<int32_t>(o.normals.size()));
      put_16(file, static_cast<int32_t>(o.normals.size()));
      for (const auto& n : o.normals) {
        for (int8_t c : n) file.push_back(static_cast<uint8_t>(c));
      }
    }
    h.face_list = offset();
    file.insert(file.end(), o.program.begin(), o.program.end());
    // Copied last, when its offsets are complete, and through data(), since the appends may have
    // moved the buffer.
    std::memcpy(file.data() + at, &h, sizeof h);
  }
  return file;
}

// `count` textures of 16 by 16 texels (size index 0), texel value t + 1.
inline Bytes texture_image(int32_t count) {
  Bytes file(4 + 4 * static_cast<std::size_t>(count), 0);
  set_32(file, 0, count);
  for (int32_t t = 0; t < count; ++t) {
    // A texture takes 12 bytes of fields and 256 texels, so with a count of 6 the first starts at
    // 28 and the second at 28 + 268 = 296.
    set_32(file, 4 + 4 * static_cast<std::size_t>(t), static_cast<int32_t>(file.size()));
    put_32(file, 0);
    put_32(file, 16);
    put_32(file, 0);
    file.insert(file.end(), 256, static_cast<uint8_t>(t + 1));
  }
  return file;
}

// Releasing first lets a test install a second library over an earlier one.
inline void install_images(const Bytes& objects, const Bytes& textures) {
  release_3d_object_library();
  install_3d_object_library(objects.data(), objects.size(), textures.data(), textures.size(),
                            "test\\");
}

inline void compute_sine_table_3d() {
  static bool done = false;
  if (done) return;
  compute_trig_tables();
  done = true;
}

}  // namespace vrel::test
