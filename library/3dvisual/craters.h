// Craters: small objects laid on the terrain at impacts, in two rings that
// overwrite their oldest slot. The long-life ring is solid to the player's
// helicopter; the short-life ring holds splashes and cannon strikes.
#pragma once
#include <cstdint>

#include "library/3dvisual/object_buffer.h"
#include "library/3dvisual/frame_driver.h"
#include "library/3dvisual/object_library.h"
#include "library/maths/fixed.h"

namespace vrel {

struct CraterRecord {
  int32_t x, y;
  int32_t z;              // the terrain under x, y when made
  int32_t object_number;  // -1: a free slot
  BinaryAngle heading;
  int32_t age;  // simulation steps (short-life ring)
};

inline constexpr int32_t CRATER_RING_SIZE = 128;
inline constexpr int32_t SMALL_CRATER_OBJECT = 11;
inline constexpr int32_t MEDIUM_CRATER_OBJECT = 257;
inline constexpr int32_t HEAVE_CRATER_OBJECT = 385;
inline constexpr int32_t SPLASH_OBJECT = 384;
inline constexpr int32_t CANNON_CRATER_OBJECT = 62;

extern CraterRecord long_life_crater_buffer[CRATER_RING_SIZE];
extern CraterRecord short_life_crater_buffer[CRATER_RING_SIZE];
extern int32_t next_long_life_crater;
extern int32_t next_short_life_crater;
extern int32_t tallest_crater;
extern Object3dInstance crater_instance;
extern Viewpoint crater_viewpoint;

void initialise_craters();
void create_small_crater(const Vector3& position);
void create_medium_crater(const Vector3& position);
void create_large_crater(const Vector3& position);
void create_heave_crater(const Vector3& position);
void create_splash(const Vector3& position);
void create_cannon_crater(const Vector3& position, const Matrix3& orientation);
void update_craters();
void scan_craters();
void draw_crater(const ObjectBufferEntry* entry);
int32_t crater_object_point_collision_test(const Vector3& position);
int32_t crater_object_line_collision_test(const Vector3& from, const Vector3& to);

}  // namespace vrel
