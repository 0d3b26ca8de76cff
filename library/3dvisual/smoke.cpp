/*
 * Keeps smoke puffs in a fixed ring and draws them as sprites that turn, grow and change image
 * with age. Puffs are added singly or as a trail, update_smoke ages and frees them, scan_smoke
 * queues the visible ones and draw_smoke renders each queued entry. The queue holds pointers into
 * the ring, so slots should not be reused between the scan and the drawing. The walks stop by
 * puffs_alive, which has to match the number of slots in use or later puffs are missed.
 */
#include "library/3dvisual/smoke.h"

#include <algorithm>
#include <cstdio>

#include "library/3dvisual/effects_support.h"
#include "library/debug/debug_log.h"
#include "library/maths/trig_tables.h"
#include "library/system/memory.h"

namespace vrel {

SmokePuff smoke_buffer[SMOKE_RING_SIZE];
int32_t next_smoke = 0;
TextureDescriptor smoke_textures[SMOKE_IMAGES];

namespace {

constexpr int32_t SMOKE_SIZE_INDEX = 1;  // rows of 32 texels
constexpr int32_t SMOKE_TEXTURE_SIZE = 32;
// One less than 32 << 16, so the far edge of the sprite still falls in texel 31.
constexpr int32_t TEXEL_32 = 0x1fffff;
constexpr int32_t EXTRA_LIFE_TICKS = 200;

bool smoke_textures_loaded = false;
// Puffs in use: the ring's walks stop after the last of them, and a sky
// without smoke costs the step nothing.
int32_t puffs_alive = 0;

void free_smoke() {
  for (SmokePuff& puff : smoke_buffer) puff.type = SMOKE_FREE;
  next_smoke = 0;
  puffs_alive = 0;
}

// The difference is taken in 64 bits, since two far-apart positions can exceed 32. The shift
// rounds down, so -5 halved gives -3.
int32_t trail_step(int32_t from, int32_t to, int32_t shift) {
  return static_cast<int32_t>((static_cast<int64_t>(to) - from) >> shift);
}

}  // namespace

void initialise_smoke() {
  free_smoke();
  // Puffs are cleared on each call, but the images load once and stay through deinitialise_smoke
  // until release_smoke_textures frees them.
  if (smoke_textures_loaded) return;
  char name[16];
  for (int32_t i = 0; i < SMOKE_IMAGES; ++i) {
    std::snprintf(name, sizeof name, "SMOKE%d.BMP", i + 1);
    load_effect_texture(name, SMOKE_SIZE_INDEX, SMOKE_TEXTURE_SIZE, SMOKE_TEXTURE_SIZE,
                        smoke_textures[i]);
  }
  smoke_textures_loaded = true;
}

void deinitialise_smoke() { free_smoke(); }

void release_smoke_textures() {
  if (!smoke_textures_loaded) return;
  for (TextureDescriptor& texture : smoke_textures) {
    VREL_FREE(const_cast<uint8_t*>(texture.texels));
    // Clearing the descriptor drops the pointer to the freed texels.
    texture = TextureDescriptor{};
  }
  smoke_textures_loaded = false;
}

void create_single_smoke(const Vector3& position, int32_t size, int32_t lifetime) {
  if (!is_inside_theatre(position.x, position.y)) return;
  const auto rotation = static_cast<BinaryAngle>(draw_shared_random_fraction());
  // A full ring reuses its oldest puff, which was counted already.
  if (smoke_buffer[next_smoke].type == SMOKE_FREE) ++puffs_alive;
  smoke_buffer[next_smoke] = {SMOKE_IN_USE, position.x, position.y, position.z, size,
                              lifetime,     0,          rotation};
  // The position moves on regardless of which slots are free, so a long-lived puff can be
  // overwritten while others stand empty.
  next_smoke = (next_smoke + 1) % SMOKE_RING_SIZE;
}

// Each puff draws its extra life first, then (when inside the theatre) its
// rotation.
void draw_smoke_trail(const Vector3& from, const Vector3& to, int32_t size, int32_t lifetime,
                      int32_t shift) {
  // Makes 2^shift puffs, beginning at `from` and ending one step short of `to`: from 0 to 800 with
  // shift 3 they lie at 0, 100 and so on up to 700. The count is 64-bit because a shift of 31
  // would overflow an int32_t.
  shift &= 31;
  const int64_t count = int64_t{1} << shift;
  const Vector3 step{trail_step(from.x, to.x, shift), trail_step(from.y, to.y, shift),
                     trail_step(from.z, to.z, shift)};
  Vector3 position = from;
  for (int64_t i = 0; i < count; ++i) {
    // Scales the random fraction to between 0 and 200 ticks, rounded; 0x40000000, a half, gives
    // 100.
    const auto extra = static_cast<int32_t>(
        (static_cast<int64_t>(EXTRA_LIFE_TICKS) * draw_shared_random_fraction() + 0x40000000) >> 31);
    create_single_smoke(position, size, lifetime + extra);
    position = {add_wrapping(position.x, step.x), add_wrapping(position.y, step.y),
                add_wrapping(position.z, step.z)};
  }
}

void update_smoke() {
  int32_t seen = 0, freed = 0;
  for (int32_t i = 0; i < SMOKE_RING_SIZE && seen < puffs_alive; ++i) {
    SmokePuff& puff = smoke_buffer[i];
    if (puff.type == SMOKE_FREE) continue;
    if (puff.type != SMOKE_IN_USE) {
      VREL_FATAL("Invalid smoke type.");
      return;
    }
    ++seen;
    puff.age += visual_clock_ticks;
    if (puff.age >= puff.lifetime) {
      puff.type = SMOKE_FREE;
      ++freed;
    }
  }
  // Subtracted after the walk, because puffs_alive is its bound. With three puffs alive, lowering
  // it as the first was freed would end the walk after the second.
  puffs_alive -= freed;
}

void scan_smoke() {
  if (visual_configuration.visual_mode == VISUAL_MODE_INFRA_RED || cloud_mode == CLOUD_MODE_INSIDE)
    return;
  int32_t seen = 0;
  for (int32_t i = 0; i < SMOKE_RING_SIZE && seen < puffs_alive; ++i) {
    SmokePuff& puff = smoke_buffer[i];
    if (puff.type == SMOKE_FREE) continue;
    ++seen;
    // Smoke on the far side of the cloud layer is left out: from below, puffs at or over the base,
    // and from above, puffs at or under the top.
    if (cloud_mode == CLOUD_MODE_BELOW ? puff.z >= visual_configuration.cloud_base
                                       : puff.z <= visual_configuration.cloud_top)
      continue;
    if (queue_3d_visual_entry(OBJECT_BUFFER_SMOKE_PUFF, puff.x, puff.y, puff.z, &puff) ==
        QueueResult::buffer_full)
      return;
  }
}

void draw_smoke(const ObjectBufferEntry* entry) {
  const auto* puff = static_cast<const SmokePuff*>(entry->payload.record);
  const EyePoint p = get_eye_position(puff->x, puff->y, puff->z);
  const Vector3 eye{p.x, p.depth, p.z};
  if (eye.y <= 0) return;
  // A puff of no life is freed at its first update; until then it is newborn.
  const int64_t life = puff->lifetime > 0
                           ? std::clamp<int64_t>((int64_t{puff->age} << 31) / puff->lifetime, 0,
                                                 0x7fffffff)
                           : 0;
  // The size grows steadily from 1 to 5 times the starting value over the puff's life. Size 100 at
  // half life gives 300.
  const auto s = static_cast<int32_t>(
      puff->size + ((4 * static_cast<int64_t>(puff->size) * life + 0x40000000) >> 31));
  // Adding the view's roll makes the puff turn with the scene when the viewer banks.
  const BinaryAngle angle = puff->rotation + vp_roll;
  const int32_t k = multiply_fixed(s, get_sine(angle));
  const int32_t l = multiply_fixed(s, get_cosine(angle));
  const int32_t x = eye.x, z = eye.z;
  // A square with half side s turned by the angle, its corners listed in order round the edge. At
  // angle 0, k is 0 and l is s, so the first corner is (x - s, z - s). The corners share one
  // depth, so the sprite faces the viewer.
  const SpriteCorner corners[4] = {{x + k - l, z - k - l, 0, TEXEL_32},
                                   {x - l - k, z + l - k, 0, 0},
                                   {x + l - k, z + k + l, TEXEL_32, 0},
                                   {x + l + k, z + k - l, TEXEL_32, TEXEL_32}};
  // The top three bits of life choose the image by eighths, so half life gives index 4. The
  // minimum keeps the index within the loaded images.
  fill_effect_sprite(corners, eye.y, smoke_textures[std::min<int64_t>(life >> 28, SMOKE_IMAGES - 1)]);
}

}  // namespace vrel
