// Smoke puffs: textured sprites that grow to five times their birth size and
// cycle through eight images over their life, placed singly or as trails.
#pragma once
#include <cstdint>

#include "library/3dvisual/object_buffer.h"
#include "library/3dvisual/frame_driver.h"
#include "library/graphics/texture_spans.h"
#include "library/maths/fixed.h"

namespace vrel {

enum SmokeType : int32_t { SMOKE_FREE = 0, SMOKE_IN_USE = 1 };

struct SmokePuff {
  int32_t type;
  int32_t x, y, z;
  int32_t size;      // half the sprite's width at birth
  int32_t lifetime;  // 1/200 s ticks
  int32_t age;       // ticks
  BinaryAngle rotation;
};

inline constexpr int32_t SMOKE_RING_SIZE = 2048;
inline constexpr int32_t SMOKE_IMAGES = 8;

extern SmokePuff smoke_buffer[SMOKE_RING_SIZE];
extern int32_t next_smoke;
extern TextureDescriptor smoke_textures[SMOKE_IMAGES];

void initialise_smoke();
void deinitialise_smoke();
// The textures, kept from the first initialise for the program, go too: for
// a program started again in one process (a test program's cases).
void release_smoke_textures();
void create_single_smoke(const Vector3& position, int32_t size, int32_t lifetime);
// 2^(shift mod 32) puffs from `from` toward `to`, each up to 199 ticks longer lived.
void draw_smoke_trail(const Vector3& from, const Vector3& to, int32_t size, int32_t lifetime,
                      int32_t shift);
void update_smoke();
void scan_smoke();
void draw_smoke(const ObjectBufferEntry* entry);

}  // namespace vrel
