// The two files of the object library, "3DOBJS.BIN" and "OBJTEXT.BIN", and
// the checks that make them safe to draw from. The files hold 32-bit
// offsets; they stay offsets in the images, resolved once into side tables
// of pointers after every count, offset and index has been checked against
// the file. Nothing here reports or allocates through the engine, so the
// checks can run on their own (the fuzzer does).
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "library/graphics/texture_spans.h"

namespace vrel {

enum Object3dKind : int32_t {
  OBJECT_KIND_TRUE = 0,  // own axes, rotated by its position block
  OBJECT_KIND_GRID = 1,  // axis-aligned, vertices on the grid tables
};

// Header flags (offset 0x98).
inline constexpr int32_t OBJECT_CASTS_SHADOW = 0x1;
inline constexpr int32_t OBJECT_HAS_DECK = 0x2;
inline constexpr int32_t OBJECT_COLLIDABLE = 0x4;
// Game flags (offset 0xb8).
inline constexpr int32_t OBJECT_ON_MAP = 0x1;
inline constexpr int32_t OBJECT_HARD_TARGET = 0x2;

inline constexpr int32_t LAST_LEVEL_OF_DETAIL = -1;
inline constexpr int32_t MAX_OBJECT_VERTICES = 256;
inline constexpr int32_t MAX_OBJECT_NORMALS = 256;
inline constexpr int32_t MAX_OUTLINE_POINTS = 32;

// The header as the file lays it out (188 bytes); list offsets count from
// the header's first byte, 0 for none.
struct Object3dHeader {
  int32_t kind;
  int32_t switch_range;  // LAST_LEVEL_OF_DETAIL for the last level
  int32_t next_level;
  int32_t min_x, max_x, min_y, max_y, min_z, max_z;
  int32_t collision_radius;
  int32_t height;
  int32_t sub_object_list;
  int32_t corner_list;
  int32_t vertex_list;
  int32_t normal_list;
  int32_t face_list;
  int32_t plan_outline;
  int32_t grid_intensities;
  char short_name[16];
  char long_name[64];
  int32_t flags;
  int32_t value;
  int32_t engagement_range;
  int32_t armour;
  int32_t strength;
  int32_t explosion_size;
  int32_t destroyed_form;
  int32_t effect_kind;
  int32_t game_flags;
};
static_assert(sizeof(Object3dHeader) == 188);

// Little-endian fields of the file images, at any alignment.
inline int32_t read_image_32(const uint8_t* p) {
  int32_t v;
  std::memcpy(&v, p, 4);
  return v;
}
inline int16_t read_image_16(const uint8_t* p) {
  int16_t v;
  std::memcpy(&v, p, 2);
  return v;
}

// Both files place everything through signed 32-bit offsets, which the
// game resolves as offsets into the image: nothing lies beyond 2 GiB.
inline constexpr uint64_t OBJECT_LIBRARY_FILE_LIMIT = INT32_MAX;

inline constexpr std::size_t SUB_OBJECT_ENTRY_SIZE = 52;
inline constexpr std::size_t TEXTURE_RECORD_SIZE = 12;

// The resolved lists of one object; every pointer lies inside its file
// image with room for what the counts say.
struct Object3dLists {
  const uint8_t* sub_objects;  // first entry (int32 number, 48-byte Viewpoint), or null
  int32_t sub_object_count;
  const uint8_t* corners;      // 8 corners of 6 bytes
  const uint8_t* vertices;     // first vertex (6 bytes each)
  int32_t vertex_count;
  const uint8_t* normals;      // first normal (3 signed bytes each), or null
  int32_t normal_count;        // stored normals
  int32_t gouraud_lit_count;   // lit with Gouraud shading on
  int32_t flat_lit_count;      // lit with it off
  const uint8_t* face_list;    // first operation
  const uint8_t* plan_outline; // int16 polygon count, or null
  int32_t* grid_intensities;   // one per normal (grid objects with normals), or null
};

// Texture pairs exchanged for an alternative livery.
inline constexpr int32_t LIVERY_TEXTURE_PAIRS[3][2] = {{14, 56}, {92, 206}, {98, 200}};
// Object colours exchanged for it: 21..36 with 37..52.
inline constexpr int32_t LIVERY_COLOUR_FIRST = 21;
inline constexpr int32_t LIVERY_COLOUR_SECOND = 37;
inline constexpr int32_t LIVERY_COLOUR_COUNT = 16;

// Everything the two images resolve to.
struct ObjectLibrary {
  std::vector<Object3dHeader> header_storage;
  std::vector<Object3dHeader*> headers;  // by object number; null: none
  std::vector<Object3dLists> lists;      // by object number
  std::vector<TextureDescriptor> texture_storage;
  std::vector<TextureDescriptor*> textures;  // by texture number; null: none
  std::vector<int32_t> intensity_storage;
  int32_t tallest;
};

// Checks both images and fills `library`; false with a message naming the
// fault (and the object or texture) on the first problem found. The images
// must outlive the library.
bool parse_3d_object_library(const uint8_t* objects, std::size_t objects_size,
                             const uint8_t* textures, std::size_t textures_size,
                             ObjectLibrary* library, std::string* error);

}  // namespace vrel
