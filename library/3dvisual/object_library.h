// The object library in memory, and instance trees built from it.
//
// Object numbers reach the engine from the game's tables and, later, from
// network peers: construct_3d_object and draw_3d_object refuse a number
// without an object (fatal, with the number); callers holding an untrusted
// number test it with is_3d_object_number_valid first.
#pragma once
#include <cstddef>
#include <cstdint>

#include "library/3dvisual/object_library_format.h"
#include "library/3dvisual/view_core.h"

namespace vrel {

// Loaded state: the two file images, the header and list tables by object
// number (null headers for missing numbers), the texture table by texture
// number, and the greatest header height.
extern const uint8_t* object_3d_data;
extern const uint8_t* object_texture_data;
extern int32_t num_3d_objects;
extern Object3dHeader** object_3d_headers;
extern Object3dLists* object_3d_lists;
extern int32_t num_object_textures;
extern TextureDescriptor** object_textures;
extern int32_t tallest_object;
// Set when the grid objects' intensities must be recomputed with the light.
extern int32_t compute_grid_object_intensities;

enum InstanceOwnerKind : int32_t {
  INSTANCE_OWNER_NONE = 0,
  INSTANCE_OWNER_DRONE = 1,
  INSTANCE_OWNER_WEAPON_ROUND = 2,
};

// Instance flag bits (low byte of `flags`).
inline constexpr uint32_t INSTANCE_DESTROYED = 0x01;
inline constexpr uint32_t INSTANCE_SIDE_MASK = 0x06;
inline constexpr uint32_t INSTANCE_ALTERNATIVE_LIVERY = 0x10;

// 1.0 in the instances' 8.24 scales.
inline constexpr int32_t INSTANCE_SCALE_ONE = 1 << 24;

struct Object3dInstance {
  int32_t object_number;
  int32_t range;                // approximate range from the eye; picks the level
  Viewpoint* world;             // world position block
  Viewpoint* relative;          // sub-instances: position in the parent's axes
  uint32_t animation_flags;
  Object3dInstance* previous;   // mobile-object sector list
  Object3dInstance* next;
  Object3dInstance** sub_instances;  // null entries allowed
  int32_t sub_instance_count;
  int32_t x_scale, y_scale, z_scale;  // 8.24
  int32_t scaled;
  void* allocation;             // the block construction took, or null
  int32_t owner_kind;           // InstanceOwnerKind
  void* owner;
  uint32_t flags;
};

// Loads both files from the common 3D data directory, once per run.
void initialise_3d_objects();
// The same from images in memory (copied); for tools and tests. A fault
// is fatal with `name` in the message.
void install_3d_object_library(const uint8_t* objects, std::size_t objects_size,
                               const uint8_t* textures, std::size_t textures_size,
                               const char* name);
// Forgets the library, so the next initialise_3d_objects reads it again.
void release_3d_object_library();

// In range and with a header. Inline: every collision walk asks it of each
// instance it passes.
inline bool is_3d_object_number_valid(int32_t number) {
  return number >= 0 && number < num_3d_objects && object_3d_headers[number];
}
// Fatal "Unknown 3D object number %d." unless valid.
void check_3d_object_number(int32_t number);

// Null `instance` or `world` are allocated; `variable_list` supplies the
// numbers of sub-object entries whose number is 0, depth first.
Object3dInstance* construct_3d_object(int32_t number, Object3dInstance* instance,
                                      Viewpoint* world, const int32_t* variable_list);
void destruct_3d_object(Object3dInstance* instance);
void maintain_3d_object(Object3dInstance* instance);

// Recomputes every grid object's normal intensities from ls_uvec.
void get_grid_object_intensity_values();

}  // namespace vrel
