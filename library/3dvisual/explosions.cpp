/*
 * Keeps explosions in a fixed ring and carries each from creation to the screen. The create
 * functions fill the next slot, update_explosions steps frames, moves air bursts and frees
 * finished slots, and scan_explosions queues pointers to live slots in the object buffer.
 * draw_explosion later reads the slot through that pointer, so a slot reused in between would draw
 * as the newer explosion. initialise_explosions has to run before any drawing, as it loads the
 * textures.
 */
#include "library/3dvisual/explosions.h"

#include <algorithm>
#include <cstdio>

#include "library/3dvisual/effects_support.h"
#include "library/3dvisual/terrain.h"
#include "library/3dvisual/features.h"
#include "library/3dvisual/sector_scan.h"
#include "library/debug/debug_log.h"
#include "library/maths/random.h"
#include "library/maths/trig_tables.h"

namespace vrel {

ExplosionRecord explosion_buffer[EXPLOSION_RING_SIZE];
int32_t next_explosion = 0;
TextureDescriptor ground_explosion_textures[GROUND_EXPLOSION_FRAMES];
TextureDescriptor ground_explosion_2_textures[GROUND_EXPLOSION_FRAMES];
TextureDescriptor air_explosion_textures[AIR_EXPLOSION_FRAMES];
TextureDescriptor air_explosion_left_textures[AIR_EXPLOSION_FRAMES];
TextureDescriptor air_explosion_2_textures[AIR_EXPLOSION_FRAMES];

namespace {

// Rows of 64 texels; a ground frame is sampled over 32 rows, an air frame 64.
constexpr int32_t EXPLOSION_SIZE_INDEX = 2;
// One below 64 << 16 in 16.16, so the far edge samples texel 63 and not 64.
constexpr int32_t TEXEL_64 = 0x3fffff;
constexpr int32_t TEXEL_32 = 0x1fffff;

struct ExplosionAnimation {
  const char* file_pattern;
  TextureDescriptor* textures;
  int32_t frames;
  int32_t size;
  int32_t rows;
};
// Ground variants 0 and 1, then air variants 0, 1 and 2.
const ExplosionAnimation explosion_animations[] = {
    {"GNDEXP%d.BMP", ground_explosion_textures, GROUND_EXPLOSION_FRAMES, 46, 32},
    {"NEWGND%d.BMP", ground_explosion_2_textures, GROUND_EXPLOSION_FRAMES, 46, 32},
    {"AIREXP%d.BMP", air_explosion_textures, AIR_EXPLOSION_FRAMES, 64, 64},
    {"AIREXL%d.BMP", air_explosion_left_textures, AIR_EXPLOSION_FRAMES, 64, 64},
    {"FLKEXP%d.BMP", air_explosion_2_textures, AIR_EXPLOSION_FRAMES, 64, 64},
};
// Air variants are added to this, so the table's order must stay: flak variant 2 lands on row 4.
constexpr int32_t FIRST_AIR_ANIMATION = 2;

// Stays set when the ring is cleared, so a second initialise does not read the files again.
bool explosion_textures_loaded = false;

void load_explosion_textures() {
  char name[32];
  for (const ExplosionAnimation& animation : explosion_animations) {
    for (int32_t frame = 0; frame < animation.frames; ++frame) {
      std::snprintf(name, sizeof name, animation.file_pattern, frame + 1);
      load_effect_texture(name, EXPLOSION_SIZE_INDEX, animation.size, animation.rows,
                          animation.textures[frame]);
    }
  }
  explosion_textures_loaded = true;
}

void free_explosions() {
  for (ExplosionRecord& explosion : explosion_buffer) explosion = {};
  next_explosion = 0;
}

// Takes the next slot whether or not it is free: the 129th explosion replaces the first, even one
// still playing.
void create_explosion(const ExplosionRecord& explosion) {
  explosion_buffer[next_explosion] = explosion;
  next_explosion = (next_explosion + 1) % EXPLOSION_RING_SIZE;
}

}  // namespace

void initialise_explosions() {
  free_explosions();
  if (!explosion_textures_loaded) load_explosion_textures();
}

void deinitialise_explosions() { free_explosions(); }

void create_ground_explosion(const Vector3& position, int32_t size) {
  if (!is_inside_theatre(position.x, position.y)) return;
  const int32_t variant = get_runtime_random_number() % 2;
  // Height comes from the terrain, not from position.z, and frame -1 keeps it undrawn until the
  // first update.
  create_explosion({GROUND_EXPLOSION, position.x, position.y,
                    get_terrain_elevation(position.x, position.y), 0, 0, 0, size, -1, variant});
}

void create_air_explosion(const Vector3& position, int32_t size, const Vector3* velocity,
                          int32_t flak) {
  if (!is_inside_theatre(position.x, position.y)) return;
  const int32_t variant = flak == 1 ? FLAK_VARIANT : get_runtime_random_number() % 2;
  const Vector3 v = velocity ? *velocity : Vector3{0, 0, 0};
  create_explosion(
      {AIR_EXPLOSION, position.x, position.y, position.z, v.x, v.y, v.z, size, -1, variant});
}

void update_explosions() {
  for (ExplosionRecord& explosion : explosion_buffer) {
    switch (explosion.type) {
      case EXPLOSION_FREE:
        break;
      case GROUND_EXPLOSION:
        // The first update shows frame 0, and the 33rd, reaching 32, frees the slot.
        if (++explosion.frame == GROUND_EXPLOSION_FRAMES) explosion.type = EXPLOSION_FREE;
        break;
      case AIR_EXPLOSION:
        if (++explosion.frame == AIR_EXPLOSION_FRAMES) {
          explosion.type = EXPLOSION_FREE;
          break;
        }
        // Frame 0 stays at the point of creation; motion starts with the second update.
        if (explosion.frame >= 1) {
          explosion.x = add_wrapping(explosion.x, multiply_fixed(explosion.velocity_x, visual_delta_time));
          explosion.y = add_wrapping(explosion.y, multiply_fixed(explosion.velocity_y, visual_delta_time));
          explosion.z = add_wrapping(explosion.z, multiply_fixed(explosion.velocity_z, visual_delta_time));
        }
        // An unrolled sprite reaches size below its centre, so this keeps it off the ground:
        // elevation 100 and size 40 hold z at 140 or more.
        explosion.z = std::max(explosion.z,
                               get_terrain_elevation(explosion.x, explosion.y) + explosion.size);
        break;
      default:
        VREL_FATAL("Invalid explosion type.");
        return;
    }
  }
}

void scan_explosions() {
  if (visual_configuration.visual_mode == VISUAL_MODE_INFRA_RED || cloud_mode == CLOUD_MODE_INSIDE)
    return;
  for (ExplosionRecord& explosion : explosion_buffer) {
    if (explosion.type == EXPLOSION_FREE) continue;
    // Skips explosions that the cloud layer hides from the eye; one exactly at the base, seen from
    // below, already counts as hidden.
    if (cloud_mode == CLOUD_MODE_BELOW ? explosion.z >= visual_configuration.cloud_base
                                       : explosion.z <= visual_configuration.cloud_top)
      continue;
    // A full buffer ends the scan, so later slots go undrawn this time; one outside the depth
    // limits is just passed over.
    if (queue_3d_visual_entry(OBJECT_BUFFER_EXPLOSION, explosion.x, explosion.y, explosion.z,
                              &explosion) == QueueResult::buffer_full)
      return;
  }
}

void draw_explosion(const ObjectBufferEntry* entry) {
  const auto* explosion = static_cast<const ExplosionRecord*>(entry->payload.record);
  if (explosion->frame < 0) return;
  const EyePoint p = get_eye_position(explosion->x, explosion->y, explosion->z);
  const Vector3 eye{p.x, p.depth, p.z};
  // The near limit can be negative, so entries at or behind the eye may have been queued.
  if (eye.y < 1) return;
  const int32_t s = explosion->size;
  // (f, d) is half the sprite's width turned by the eye's roll; at roll 0 it is (size, 0).
  const int32_t d = multiply_fixed(s, get_sine(vp_roll));
  const int32_t f = multiply_fixed(s, get_cosine(vp_roll));
  const int32_t x = eye.x, z = eye.z;
  const bool ground = explosion->type == GROUND_EXPLOSION;
  // Both forms keep the index within the table: 0 or 1 for ground, 2 to 4 for air.
  const int32_t animation = ground ? explosion->variant & 1
                                   : FIRST_AIR_ANIMATION + std::clamp(explosion->variant, 0, FLAK_VARIANT);
  const ExplosionAnimation& frames = explosion_animations[animation];
  const TextureDescriptor& texture = frames.textures[std::min(explosion->frame, frames.frames - 1)];
  // A ground sprite stands on its position and samples its upper 32 rows;
  // an air sprite is centred on it.
  const SpriteCorner bottom_left = ground ? SpriteCorner{x - f, z - d, 0, TEXEL_32}
                                          : SpriteCorner{x - f + d, z - d - f, 0, TEXEL_64};
  const SpriteCorner bottom_right = ground ? SpriteCorner{x + f, z + d, TEXEL_64, TEXEL_32}
                                           : SpriteCorner{x + f + d, z + d - f, TEXEL_64, TEXEL_64};
  // Corners run bottom left, top left, top right, bottom right. With no roll a ground sprite is 2
  // * size wide and size high, matching its 64 by 32 texels, and an air one is square.
  const SpriteCorner corners[4] = {bottom_left, {x - f - d, z - d + f, 0, 0},
                                   {x + f - d, z + d + f, TEXEL_64, 0}, bottom_right};
  fill_effect_sprite(corners, eye.y, texture);
}

}  // namespace vrel
