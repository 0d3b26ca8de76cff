/*
 * Shared helpers for effects: queueing for the frame's draw, random numbers, texture loading and
 * flat sprites. Queueing checks depth, takes an object buffer entry, fills it and then sorts it
 * in.
 */
#include "library/3dvisual/effects_support.h"

#include <cstdio>

#include "library/3dvisual/clip_3d.h"
#include "library/debug/debug_log.h"
#include "library/maths/random.h"
#include "library/maths/vectors.h"
#include "library/system/files.h"

namespace vrel {

QueueResult take_3d_visual_entry(int32_t type, int32_t x, int32_t y, int32_t z, int32_t far_limit,
                                 ObjectBufferEntry*& entry) {
  const Vector3 d = get_eye_offset(x, y, z);
  const int32_t depth = get_eye_depth(d);
  // Both limits are exclusive. The check comes before an entry is taken, so rejected items use no
  // buffer space.
  if (depth <= visual_configuration.near_depth_limit || depth >= far_limit)
    return QueueResult::outside_depth_limits;
  entry = get_object_buffer_space();
  if (!entry) return QueueResult::buffer_full;
  const int32_t range = get_approx_3d_range(d.x, d.y, d.z);
  entry->type = type;
  // A negative range marks an item behind the eye, which can be queued only when the near limit is
  // below zero.
  entry->range = depth < 0 ? -range : range;
  return QueueResult::queued;
}

QueueResult queue_3d_visual_entry(int32_t type, int32_t x, int32_t y, int32_t z, void* item,
                                  int32_t far_limit) {
  ObjectBufferEntry* entry = nullptr;
  const QueueResult result = take_3d_visual_entry(type, x, y, z, far_limit, entry);
  if (result != QueueResult::queued) return result;
  // The type decides which payload member is written, so a reader must choose by the same types.
  if (type == OBJECT_BUFFER_MOBILE_OBJECT || type == OBJECT_BUFFER_MOBILE_OBJECT_SHADOW)
    entry->payload.instance = static_cast<Object3dInstance*>(item);
  else
    entry->payload.record = item;
  distance_sort_object(entry);
  return result;
}

int32_t draw_shared_random_fraction() {
  random_number_seed = step_random_seed(random_number_seed);
  // Keeps bits 16 to 30, so the result is never negative: a stepped seed of 0x9234abcd gives
  // 0x12340000.
  return static_cast<int32_t>(random_number_seed & 0x7fff0000u);
}

void load_effect_texture(const char* name, int32_t size_index, int32_t size, int32_t rows,
                         TextureDescriptor& texture) {
  char path[256];
  std::snprintf(path, sizeof path, "%s%s",
                visual_initialisation ? visual_initialisation->common_directory : "", name);
  std::size_t length = 0;
  auto* texels = static_cast<uint8_t*>(load_variable_length_file_verbose(path, &length, __FILE__,
                                                                         __LINE__));
  // A row holds 16 << size_index bytes: index 2 with 64 rows needs 64 x 64 = 4096.
  const std::size_t needed = static_cast<std::size_t>(rows) * (16u << size_index);
  if (!texels || length < needed) {
    VREL_FATAL("Texture file %s holds too few texels.", path);
    return;
  }
  // The descriptor keeps the loaded buffer's address, so that buffer must live as long as the
  // texture is used.
  texture = {size_index, size, texels};
}

// All four corners share one depth, so the sprite squarely faces the eye. The vertices live on the
// stack and are linked in corner order, which must run around the outline.
void fill_effect_sprite(const SpriteCorner (&corners)[4], int32_t depth,
                        const TextureDescriptor& texture) {
  PolygonVertex quad_vertices[4] = {};
  for (int i = 0; i < 4; ++i) {
    PolygonVertex& v = quad_vertices[i];
    v.x = corners[i].x;
    v.y = depth;
    v.z = corners[i].z;
    v.u = corners[i].u;
    v.v = corners[i].v;
    v.next = i < 3 ? &quad_vertices[i + 1] : nullptr;
  }
  fill_3d_masked_textured_polygon(quad_vertices, texture);
}

}  // namespace vrel
