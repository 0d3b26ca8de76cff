// The chin turret's aim within its reach, and the sight numbers: where a
// bomb or a rocket comes down, where a gun's rounds meet the target.
#include <gtest/gtest.h>

#include <cmath>

#include "library/debug/debug_log.h"
#include "source/avionics/views.h"
#include "source/models/flight_model.h"
#include "source/weapons/player_weapons.h"
#include "source/weapons/sights.h"
#include "source/weapons/silicon_gunner.h"
#include "source/weapons/tests/rounds_fixture.h"

namespace vrel {
namespace {

// A whole turn is 2^32 units, so one degree is 11930464 with the fraction dropped; 90 degrees
// comes out 64 units short of the exact quarter turn, 0x40000000. The 64-bit literal is needed
// because 2^32 does not fit in 32 bits.
constexpr int32_t DEGREE = 0x100000000LL / 360;
constexpr double PI = 3.141592653589793;

// A hand-built helicopter: sub-object 5 carries the mount at its slot 1,
// the barrel is the mount's first sub-object.
struct Part {
  Object3dInstance instance{};
  Viewpoint world{}, relative{};
  Object3dInstance* subs[6]{};
  Part() {
    // These pointers lead to the part's own members, so a Part must stay where it was built: a
    // copy would still point into the original.
    instance.world = &world;
    instance.relative = &relative;
    instance.sub_instances = subs;
    instance.sub_instance_count = 6;
    instance.object_number = 1;
    // The blocks start as all zeros, which is no rotation at all; the identity lets every product
    // down the tree begin unturned.
    mat_identity_3x3(world.matrix);
    mat_identity_3x3(relative.matrix);
  }
};

class Sights : public Rounds {
 protected:
  void SetUp() override {
    Rounds::SetUp();
    user_drone = make_drone(SIDE_ALLIED, VREL_HELICOPTER_OBJECT, {MID, MID, 200000});
    mat_identity_3x3(user_drone->viewpoint.matrix);
    // Replaces the part's own world block with the drone's viewpoint, so moving the drone moves
    // the root of the model with it.
    helicopter.instance.world = &user_drone->viewpoint;
    helicopter.subs[TURRET_CARRIER_SUB_OBJECT] = &carrier.instance;
    carrier.subs[TURRET_MOUNT_SUB_OBJECT] = &mount.instance;
    mount.subs[0] = &barrel.instance;
    model_3d = &helicopter.instance;
    model_vp = &user_drone->viewpoint;
    // The tree has to be linked first, since this call is handed only its root.
    maintain_3d_object(model_3d);
    // The gunner, the view position and the turret's aim are globals that outlive a test, so each
    // test starts by resetting them.
    silicon_gunner = SiliconGunnerFlight{};
    set_gunners_view_mode_position(0, 0);
    forget_turret_gun();
  }
  // The model pointers lead into this fixture and its drone, so they are cleared before the base
  // class tears down and the members die.
  void TearDown() override {
    model_3d = nullptr;
    model_vp = nullptr;
    silicon_gunner = SiliconGunnerFlight{};
    Rounds::TearDown();
  }
  // The current target at a direction and distance from the helicopter.
  static void target_at(double heading, double pitch, double distance) {
    // Heading runs clockwise from north, which is why the sine goes to x and the cosine to y.
    // Heading 30, pitch -8 and distance 400000 give offsets of 198053 east, 343038 north and
    // -55669 in height, so z is 144331. The origin is the helicopter's starting place, not its
    // present one.
    const double h = heading * PI / 180, p = pitch * PI / 180;
    TargetRecord& t = silicon_gunner.current_target;
    t = TargetRecord{};
    t.kind = TARGET_FIXED_POINT;
    t.position = {MID + static_cast<int32_t>(distance * std::cos(p) * std::sin(h)),
                  MID + static_cast<int32_t>(distance * std::cos(p) * std::cos(h)),
                  200000 + static_cast<int32_t>(distance * std::sin(p))};
  }
  // The signed cast turns angles past half a turn into negative ones: 315 degrees reads as -45,
  // which lets the tables write left and down as minus.
  static double degrees_of(BinaryAngle a) { return static_cast<int32_t>(a) / static_cast<double>(DEGREE); }
  Part helicopter, carrier, mount, barrel;
};

TEST_F(Sights, TheTurretsReachIsSixtyDegreesEitherSideTwentyUpAndSixtyDown) {
  struct Direction {
    int64_t right, forward, up;
    double heading, pitch;
    bool within;
  };
  // Directions inside the reach give their plain angle: 300 up over 1000 forward is 16.7 degrees.
  // Those outside are held at the limit and reported false: 1000 right and 100 forward is 84.3
  // degrees and becomes 60, while 500 up over 1000 is 26.6 and becomes 20.
  const Direction directions[] = {
      {0, 1000, 0, 0, 0, true},        {1000, 1000, 0, 45, 0, true},   {-1000, 1000, 0, -45, 0, true},
      {1000, 100, 0, 60, 0, false},    {-1000, 0, 0, -60, 0, false},   {0, 1000, 300, 0, 16.7, true},
      {0, 1000, 500, 0, 20, false},    {0, 1000, -1500, 0, -56.3, true}, {0, 100, -1000, 0, -60, false},
  };
  for (const Direction& d : directions) {
    // Left unset on purpose of the check below: both angles are read even when the result is
    // false, so the function must write them in either case.
    BinaryAngle heading, pitch;
    EXPECT_EQ(turret_angles_for(d.right, d.forward, d.up, &heading, &pitch), d.within) << d.right << " " << d.up;
    EXPECT_NEAR(degrees_of(heading), d.heading, 0.1) << d.right << " " << d.up;
    EXPECT_NEAR(degrees_of(pitch), d.pitch, 0.1) << d.right << " " << d.up;
  }
}

TEST_F(Sights, TheTurretFollowsTheViewOrTheTargetAndSaysWhenItCannotBear) {
  struct Case {
    const char* what;
    int32_t gunner;
    bool target;
    double view_heading, view_pitch, target_heading, target_pitch;
    int32_t state;
    double mount, barrel;  // where they point after
  };
  // With the gunner on, the view decides whether the gun moves over to the target. From 25 and -5
  // it goes to the target at 30 and -8, but from 40 it stays along the view although the target is
  // at 0, and the state is still TURRET_ON_TARGET. A target at 65 leaves the mount at its limit of
  // 60.
  const Case cases[] = {
      {"gunner off: along the view", 0, true, 30, -10, 0, 0, TURRET_ALONG_VIEW, 30, -10},
      {"the view held to the reach", 0, false, 90, 40, 0, 0, TURRET_ALONG_VIEW, 60, 20},
      {"gunner on without a target", 1, false, -20, 0, 0, 0, TURRET_CANNOT_BEAR, -20, 0},
      {"the view far off the target", 1, true, 40, 0, 0, 0, TURRET_ON_TARGET, 40, 0},
      {"on the target", 1, true, 25, -5, 30, -8, TURRET_ON_TARGET, 30, -8},
      {"a target beyond the reach", 1, true, 58, 0, 65, 0, TURRET_CANNOT_BEAR, 60, 0},
  };
  for (const Case& c : cases) {
    // The clock stands still through this loop and an aim on the target is kept for the tick, so
    // without this a case could be answered with the aim of the one before.
    forget_turret_gun();
    silicon_gunner.sg_status = c.gunner;
    silicon_gunner.current_target = TargetRecord{};
    if (c.target) target_at(c.target_heading, c.target_pitch, 400000);
    set_gunners_view_mode_position(static_cast<BinaryAngle>(c.view_heading * DEGREE),
                                   static_cast<BinaryAngle>(c.view_pitch * DEGREE));
    EXPECT_EQ(position_turret_gun(), c.state) << c.what;
    EXPECT_EQ(turret_gun.turret_gun_state, c.state) << c.what;
    // The mount turns about the vertical, the barrel about the mount's right.
    const Matrix3& m = mount.relative.matrix;
    // Row 1 of a matrix is the part's forward axis. Its x and y give the mount's heading, its z
    // and y the barrel's pitch; the fixed-point scale cancels out in atan2.
    const Matrix3& b = barrel.relative.matrix;
    EXPECT_NEAR(std::atan2(m.m[1][0], m.m[1][1]) * 180 / PI, c.mount, 0.5) << c.what;
    EXPECT_NEAR(std::atan2(b.m[1][2], b.m[1][1]) * 180 / PI, c.barrel, 0.5) << c.what;
    // The barrel's world block follows.
    EXPECT_EQ(turret_gun.turret_gun_vp, barrel.instance.world) << c.what;
    // The barrel's world matrix is its relative one times the mount's world one, in that order.
    // The lambda is there because the product comes back through an argument.
    EXPECT_EQ(barrel.world.matrix.m[1][0], [&] {
      Matrix3 expected;
      mat_mul_3x3_3x3(b, mount.world.matrix, expected);
      return expected.m[1][0];
    }()) << c.what;
  }
  // An aim on the target is not repeated within the tick.
  silicon_gunner.sg_status = 1;
  // The first aim is well within reach. The target then jumps to 65 degrees in the same tick, and
  // the old answer must stand until the clock moves.
  target_at(30, -8, 400000);
  set_gunners_view_mode_position(static_cast<BinaryAngle>(28 * DEGREE), 0);
  forget_turret_gun();
  EXPECT_EQ(position_turret_gun(), TURRET_ON_TARGET);
  target_at(65, 0, 400000);
  set_gunners_view_mode_position(static_cast<BinaryAngle>(58 * DEGREE), 0);
  EXPECT_EQ(position_turret_gun(), TURRET_ON_TARGET);
  // One tick on, the aim is worked out again and now finds 65 degrees outside the limit of 60.
  ++game_clock_time;
  EXPECT_EQ(position_turret_gun(), TURRET_CANNOT_BEAR);
}

TEST_F(Sights, AHelicopterWithoutTheTurretIsFatal) {
  // The threadsafe style starts the test program afresh for each death check instead of only
  // forking, so the child runs SetUp for itself.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        install_debug_log();
        mount.subs[0] = nullptr;
        position_turret_gun();
      },
      ::testing::ExitedWithCode(10), "Turret gun barrel doesn't exist!!");
  // The slot emptied above was emptied in the child only, so the barrel is still there here.
  // Taking away the carrier cuts the path to the mount, hence the other message.
  EXPECT_EXIT(
      {
        install_debug_log();
        helicopter.subs[TURRET_CARRIER_SUB_OBJECT] = nullptr;
        position_turret_gun();
      },
      ::testing::ExitedWithCode(10), "Turret gun mount doesn't exist!!");
}

// The suite's library with the turret's muzzle flash.
class TurretFlash : public Sights {
 protected:
  // A static function hides one of the same name in a base class instead of adding to it, so the
  // round models are installed here together with the flash.
  static void SetUpTestSuite() {
    std::vector<data_builder::ObjectModel> models = round_models();
    models.push_back(box_model(TURRET_FLASH_OBJECT, 32, 32, false));
    install_models(models);
  }
  // Looks only in the sector that the instance's own position falls in, 2^22 units to a side and
  // 64 sectors to a column. An instance still linked under its former sector therefore counts as
  // not listed.
  static bool listed(const Object3dInstance& instance) {
    const Viewpoint& p = *instance.world;
    for (const Object3dInstance* i = mobile_object_map[(p.x >> 22) * 64 + (p.y >> 22)]; i; i = i->next)
      if (i == &instance) return true;
    return false;
  }
};

TEST_F(TurretFlash, TheFlashIsInTheWorldAtTheMuzzleOnlyWhileTheGunFires) {
  const Object3dInstance& flash = turret_gun.turret_gun_flash_object;
  // The ticks build on one another: the helicopter keeps each move, and the flash must go out and
  // come back. The SECTOR step forces it from one sector's list to another's.
  struct Tick {
    int32_t fired;
    int32_t dx;  // the helicopter's move before the tick
    bool shown;
  } const ticks[] = {{0, 0, false}, {1, 0, true}, {1, 3000, true}, {1, SECTOR, true}, {0, 0, false}, {1, 0, true}};
  for (const Tick& t : ticks) {
    SCOPED_TRACE(testing::Message() << t.fired << " " << t.dx);
    set_drone_position(user_drone, user_drone->viewpoint.x + t.dx, user_drone->viewpoint.y, user_drone->viewpoint.z);
    ++game_clock_time;
    if (t.fired) {
      // Aiming comes before update_weapons because it brings the barrel's world block up to date,
      // and the flash is compared with that block below.
      ASSERT_EQ(position_turret_gun(), TURRET_ALONG_VIEW);
      // Set anew on every firing tick. The idle tick after firing leaves it alone and still
      // expects no flash, so update_weapons has to use the request up.
      weapons.turret_gun_fired = 1;
    }
    update_weapons();
    // Holds from the first tick, when nothing has fired yet; it also comes before listed, which
    // follows the flash's world pointer.
    ASSERT_NE(flash.object_number, 0);
    EXPECT_EQ(listed(flash), t.shown);
    EXPECT_EQ(turret_gun.flash_shown, t.shown ? 1 : 0);
    if (!t.shown) continue;
    // On the muzzle as the helicopter moves, into the next sector too.
    EXPECT_EQ(flash.world->x, barrel.world.x);
    EXPECT_EQ(flash.world->y, barrel.world.y);
    EXPECT_EQ(flash.world->z, barrel.world.z);
  }
  // Nothing takes the flash for a thing to hit, damage or aim at.
  EXPECT_TRUE(flash.flags & INSTANCE_DESTROYED);
  // The turret forgotten (the load rebuilt) takes it out of the world.
  const Viewpoint last = *flash.world;
  // The position was copied out beforehand, so the search below does not depend on what is left of
  // the flash's world block.
  forget_turret_gun();
  for (const Object3dInstance* i = mobile_object_map[(last.x >> 22) * 64 + (last.y >> 22)]; i; i = i->next)
    EXPECT_NE(i->object_number, TURRET_FLASH_OBJECT);
}

TEST_F(Sights, BombsAndRocketsComeDownWhereTheirPathsMeetTheGround) {
  constexpr int32_t FOOT = 256;
  struct Bomb {
    Vector3 position, velocity;
    double time;
    Vector3 impact;
  };
  // Gravity is 32 feet a second squared. Half of 32 times 5 squared is 400 feet, and 100 feet a
  // second over those 5 seconds is 500 feet along. A start below the ground gives time 0 and the
  // start itself as the impact.
  const Bomb bombs[] = {
      // 400 feet falls in 5 seconds.
      {{1000, 2000, 400 * FOOT}, {100 * FOOT, 0, 0}, 5, {1000 + 500 * FOOT, 2000, 0}},
      // Thrown up at 32 feet a second from the ground: 2 seconds up and down.
      {{0, 0, 0}, {0, -50, 32 * FOOT}, 2, {0, -100, 0}},
      // Below the ground it cannot fall there.
      {{5, 6, -100 * FOOT}, {7, 8, 0}, 0, {5, 6, -100 * FOOT}},
  };
  for (const Bomb& b : bombs) {
    Vector3 out{};
    EXPECT_DOUBLE_EQ(compute_bomb_trajectory(b.position, b.velocity, out), b.time);
    EXPECT_NEAR(out.x, b.impact.x, 1);
    EXPECT_NEAR(out.y, b.impact.y, 1);
    EXPECT_NEAR(out.z, b.impact.z, 1);
  }
  struct Rocket {
    int32_t height;
    Vector3 direction;
    double time;
    Vector3 impact;
  };
  // A rocket flies a straight line without any drop, so the time is the height over the rate of
  // descent: 1000 / 50 = 20, and 100 * 20 = 2000 along. A level path gives time -1 and a climbing
  // one -20, each with the point that far back along the line, so a negative time means no impact
  // ahead.
  const Rocket rockets[] = {{1000, {0, 100, -50}, 20, {0, 2000, 0}},
                            {1000, {30, 40, 0}, -1, {-30, -40, 1000}},
                            {1000, {0, 100, 50}, -20, {0, -2000, 0}}};
  for (const Rocket& r : rockets) {
    Viewpoint from{};
    from.z = r.height;
    Vector3 out{};
    EXPECT_DOUBLE_EQ(compute_rocket_trajectory(from, r.direction, out), r.time);
    EXPECT_EQ(out, r.impact);
  }
}

TEST_F(Sights, TheGunsInterceptPointLeadsOnlyATargetInTheAir) {
  // Starts as something other than zero to show that the function writes the point even without a
  // target.
  Vector3 out{1, 2, 3};
  get_calculated_weapon_intercept_point(out);
  EXPECT_EQ(out, (Vector3{0, 0, 0}));
  EXPECT_EQ(get_vrel_range_to_target(), 0);

  current_weapon = WEAPON_UPK23_250;
  const int32_t speed = get_weapon_data(WEAPON_UPK23_250).maximum_speed;
  target_at(0, 0, 3.0 * speed);  // three seconds of flight
  get_calculated_weapon_intercept_point(out);
  // A fixed point has no speed, so there is no lead: the intercept is the target's own position,
  // however long the flight.
  EXPECT_EQ(out, silicon_gunner.current_target.position);
  EXPECT_NEAR(get_vrel_range_to_target(), 3.0 * speed, 1);

  // A fighter crossing from left to right at 100000 units a second is met
  // 300000 units on.
  Drone* fighter = make_drone(SIDE_ENEMY, 1013, {MID, MID + 3 * speed, 200000}, 90 * DEGREE);
  // The class, the matrix and the speed together make it a moving aircraft: the matrix points its
  // nose east to agree with the heading given to make_drone.
  fighter->drone_class = DRONE_CLASS_FIXED_WING;
  get_transformation_matrix(90 * DEGREE, 0, 0, fighter->viewpoint.matrix);
  fighter->speed = 100000;
  silicon_gunner.current_target = fighter->own_target;
  get_calculated_weapon_intercept_point(out);
  // Three seconds of flight at 100000 units a second put the meeting point 300000 east, while the
  // distance north stays what it was.
  EXPECT_NEAR(out.x, MID + 300000, 300);
  EXPECT_NEAR(out.y, MID + 3 * speed, 300);
  // A global that this fixture's own TearDown does not touch, so the test puts it back.
  current_weapon = 0;
}

}  // namespace
}  // namespace vrel
