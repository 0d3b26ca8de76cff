// Explosions: animated sprites on the ground or in the air, one frame per
// simulation step, in a ring that overwrites its oldest slot.
#pragma once
#include <cstdint>

#include "library/3dvisual/object_buffer.h"
#include "library/3dvisual/frame_driver.h"
#include "library/graphics/texture_spans.h"
#include "library/maths/fixed.h"

namespace vrel {

enum ExplosionType : int32_t { EXPLOSION_FREE = 0, GROUND_EXPLOSION = 1, AIR_EXPLOSION = 2 };

struct ExplosionRecord {
  int32_t type;
  int32_t x, y, z;
  int32_t velocity_x, velocity_y, velocity_z;  // world units per second
  int32_t size;     // half the sprite's width
  int32_t frame;    // -1 until the first update
  int32_t variant;  // ground 0, 1; air 0, 1, 2 (flak)
};

inline constexpr int32_t EXPLOSION_RING_SIZE = 128;
inline constexpr int32_t GROUND_EXPLOSION_FRAMES = 32;
inline constexpr int32_t AIR_EXPLOSION_FRAMES = 20;
inline constexpr int32_t FLAK_VARIANT = 2;

extern ExplosionRecord explosion_buffer[EXPLOSION_RING_SIZE];
extern int32_t next_explosion;
extern TextureDescriptor ground_explosion_textures[GROUND_EXPLOSION_FRAMES];
extern TextureDescriptor ground_explosion_2_textures[GROUND_EXPLOSION_FRAMES];
extern TextureDescriptor air_explosion_textures[AIR_EXPLOSION_FRAMES];
extern TextureDescriptor air_explosion_left_textures[AIR_EXPLOSION_FRAMES];
extern TextureDescriptor air_explosion_2_textures[AIR_EXPLOSION_FRAMES];

void initialise_explosions();
void deinitialise_explosions();
void create_ground_explosion(const Vector3& position, int32_t size);
// `velocity` may be null (standing still); `flak` 1 chooses the flak burst.
void create_air_explosion(const Vector3& position, int32_t size, const Vector3* velocity,
                          int32_t flak);
void update_explosions();
void scan_explosions();
void draw_explosion(const ObjectBufferEntry* entry);

}  // namespace vrel
