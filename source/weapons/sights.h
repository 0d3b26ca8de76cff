// The chin turret gun's aiming, and the sight calculations the helmet sight
// draws from: where a bomb or rocket released now comes down, the time the
// player's round in flight still needs, where a gun's rounds meet the target.
#pragma once
#include <cstdint>

#include "library/3dvisual/object_library.h"
#include "library/maths/fixed.h"

namespace vrel {

enum TurretGunState : int32_t {
  TURRET_ON_TARGET = 3,      // on the target, or the view is far off it
  TURRET_ALONG_VIEW = 8,     // the computer gunner is off: along the gunner's view
  TURRET_CANNOT_BEAR = 10,   // the turret gun does not fire
};

// The helicopter object's sub-object that carries the turret, the mount's
// place on it, and the muzzle flash.
inline constexpr int32_t TURRET_CARRIER_SUB_OBJECT = 5;
inline constexpr int32_t TURRET_MOUNT_SUB_OBJECT = 1;
inline constexpr int32_t TURRET_FLASH_OBJECT = 646;

// The turret's reach either side of the nose, and up and down.
inline constexpr BinaryAngle TURRET_HEADING_LIMIT = 0x2AAAAAAAu;  // 60 degrees
inline constexpr BinaryAngle TURRET_PITCH_DOWN_LIMIT = 0x2AAAAAAAu;
inline constexpr BinaryAngle TURRET_PITCH_UP_LIMIT = 0x0E38E38Eu;  // 20 degrees

// Forgotten when the load is rebuilt and at every mission load.
struct TurretGun {
  Object3dInstance* turret_gun_mount_object;
  Object3dInstance* turret_gun_barrel_object;
  Object3dInstance turret_gun_flash_object;  // object 0 until built
  Viewpoint flash_vp;
  Viewpoint flash_object_rel_vp;  // the flash's place on the barrel
  Viewpoint* turret_gun_vp;       // the barrel's world position block
  Vector3 turret_gun_intercept;
  int32_t turret_gun_state;       // TurretGunState
  int32_t last_aim_tick = -1;     // of the last automatic aim, -1 none
  int32_t last_aim_result;
  int32_t flash_shown;            // the flash is in the world
};
extern TurretGun turret_gun;

// Lets go of the mount and barrel and destroys the flash.
void forget_turret_gun();
// Puts the muzzle flash in the world at the muzzle or takes it out; nothing
// before the turret has been found.
void show_turret_gun_flash(bool shown);
// Aims the mount and barrel (see TurretGunState); a helicopter object
// without the mount or the barrel is fatal.
int32_t position_turret_gun();
// The mount's heading and the barrel's pitch for a direction along the
// helicopter's right, forward and up axes, and whether both lie within the
// turret's reach (they are held to it).
bool turret_angles_for(int64_t right, int64_t forward, int64_t up, BinaryAngle* heading,
                       BinaryAngle* pitch);

// The exact 3D range from the helicopter to the current target; 0 without.
int32_t get_vrel_range_to_target();

// Fall time in seconds of a bomb released at `position` with `velocity`
// (world units and units a second, 256 to the foot, falling at 32 feet a
// second squared) to the height 0, and where it comes down; 0 when it
// cannot fall there.
double compute_bomb_trajectory(const Vector3& position, const Vector3& velocity, Vector3& out);
// Time along `direction` (units a second) from `viewpoint` to the height 0
// and the point there; -1 (the point unmoved) for a level direction.
double compute_rocket_trajectory(const Viewpoint& viewpoint, const Vector3& direction, Vector3& out);
// Whole seconds the last round fired still needs to the current target; 0
// without either.
int32_t current_weapon_time_till_impact();
// Where the selected weapon's rounds meet the current target: an air target
// led by its speed over the rounds' flight time; zeros without a target.
void get_calculated_weapon_intercept_point(Vector3& out);

}  // namespace vrel
