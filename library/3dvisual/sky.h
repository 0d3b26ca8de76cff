// The backdrop of every frame: the ground below the horizon, the sky above it
// (plain, with a shaded band, or the sky dome), the horizon line, and the sun
// by day or the stars and moon by night.
#pragma once
#include <cstddef>
#include <cstdint>

#include "library/3dvisual/object_library.h"

namespace vrel {

struct Star {
  uint8_t klass;    // drawn once the darkness reaches its threshold
  uint8_t x, y, z;  // direction as medium grid indices, 32 the centre
};
static_assert(sizeof(Star) == 4);

constexpr int STAR_CLASSES = 24;
// Every distinct star, a class and a direction of 65 steps on each axis, 4
// bytes each: a longer map can only repeat stars (a zero tail would be
// hundreds of millions of them).
constexpr uint64_t STAR_MAP_FILE_LIMIT = uint64_t{STAR_CLASSES} * 65 * 65 * 65 * 4;
constexpr int32_t SKY_OBJECT = 152;
extern const int32_t night_level_threshold[STAR_CLASSES];
extern Star* star_map;
extern int32_t num_stars;
extern Object3dInstance sky_instance;
extern Viewpoint sky_viewpoint;

void initialise_horizon();
// Loads the theatre's "STARMAP.BIN", replacing the one loaded before.
void initialise_star_map();
// 1 when the image holds whole stars of known classes pointing into the
// medium grid, else 0 with the fault.
int check_star_map(const uint8_t* bytes, std::size_t size, const char** fault);
void draw_ground();
void draw_sky();
void draw_star_map();

}  // namespace vrel
