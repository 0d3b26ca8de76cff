// The views without the 3D engine: which view each key and rule allows, the
// automatic switches, the cameras' placing, the crash's course by game, the
// heads' limits and following, and night vision's effect on each palette
// range.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "library/graphics/palette.h"
#include "library/install/install_lib.h"
#include "library/maths/matrix.h"
#include "library/maths/trig_tables.h"
#include "library/system/input.h"
#include "library/system/keys.h"
#include "source/avionics/cockpits.h"
#include "source/avionics/views.h"
#include "source/drone/drone_tasks.h"
#include "source/flight_controls.h"
#include "source/game_loop.h"
#include "source/game_state.h"
#include "source/weapons/silicon_gunner.h"
#include "source/weapons/weapon_rounds.h"
#include "source/weapons/weapon_table.h"
#include "source/zknet/net_messages.h"
#include "source/zknet/serial_link.h"

namespace vrel {
namespace {

// Gives signed angles, where a full circle fills 32 bits. Sizes up to half a circle fit; beyond
// 180 degrees the product would overflow.
constexpr int32_t degrees(int32_t d) { return d * static_cast<int32_t>(ANGLE_DEGREE); }
constexpr int32_t FPS = 20;
// Frame time is a fraction of a second with 0x7fffffff as the whole second, while the game clock
// counts 200 ticks a second. Both come from FPS, so one frame is a twentieth of a second here and
// 10 ticks there.
constexpr int32_t FRAME = 0x7fffffff / FPS;
constexpr int32_t TICKS_PER_FRAME = 200 / FPS;

// Counts how often a step stands in the startup trace. The trace keeps growing during a test, so
// callers compare the count before and after an event instead of expecting a fixed total.
int32_t traced(const char* name) {
  int32_t n = 0;
  for (const char* step : get_startup_trace()) n += std::strcmp(step, name) == 0;
  return n;
}

// Sets the globals that the view code reads to a quiet single-player game, with the helicopter in
// its home view. Tests then change what they need and move time on with frames().
class Views : public ::testing::Test {
 protected:
  void SetUp() override {
    compute_trig_tables();
    initialise_weapon_data();
    control_mode = CONTROL_BOTH;
    game_mode = GAME_MODE_SINGLE;
    connection_mode = CONNECTION_NONE;
    network_active = 0;
    serial_link_connected = 0;
    following_mate = 0;
    game_loop_active = 1;
    my_connection_number = 0;
    std::memset(multi_player_list, 0, sizeof multi_player_list);
    silicon_gunner = {};
    vrel_faults = 0;
    // Rates of turn and zoom depend on this frame time. It stays fixed for the whole test, which
    // makes the expected steps exact.
    delta_time = FRAME;
    game_clock_time = 0;
    pnvs_status = 0;
    gunners_optics_type = OPTICS_LLTV;
    external_roll_input = external_pitch_input = user_magnification = 0;
    cockpit_left_key = cockpit_right_key = cockpit_up_key = cockpit_down_key = 0;
    joystick_alt_key = 0;
    game_visual_config = default_visual_config;
    // Outside the theatre: no terrain, registry or explosion is touched.
    place(heli, -0x100000, -0x100000, 100000);
    heli.instance.object_number = VREL_HELICOPTER_OBJECT;
    user_drone = &heli;
    // The control mode and the user's drone have to be set before this point: initialise_view_mode
    // checks the control mode, and the home view requested below is the helicopter's own.
    initialise_view_mode();
    initialise_view_mode_positions();
    initialise_pnvs();
    ASSERT_EQ(set_view_mode(home_view_mode), 1);
    // Tracing starts last, so the steps of the setup itself are not counted by traced().
    set_startup_tracing(true);
  }
  // Takes the views down while the helicopter still exists, then clears the pointer to it and the
  // network flags that a test may have set.
  void TearDown() override {
    set_startup_tracing(false);
    deinitialise_view_mode();
    user_drone = nullptr;
    following_mate = 0;
    network_active = 0;
    serial_link_connected = 0;
  }
  // The instance points back at the drone and at its viewpoint, so a placed drone must stay where
  // it is in memory: a copy would still point at the first one.
  static void place(Drone& d, int32_t x, int32_t y, int32_t z) {
    d.viewpoint.x = x;
    d.viewpoint.y = y;
    d.viewpoint.z = z;
    mat_identity_3x3(d.viewpoint.matrix);
    d.instance.world = &d.viewpoint;
    d.instance.owner_kind = INSTANCE_OWNER_DRONE;
    d.instance.owner = &d;
  }
  // Moves the clock before updating, so the views see the new time. frames(FPS) is one second, or
  // 200 ticks.
  static void frames(int32_t n) {
    for (int32_t i = 0; i < n; ++i) {
      game_clock_time += TICKS_PER_FRAME;
      update_view_mode();
    }
  }
  // Starts from an empty round, so lock and target left by an earlier use are gone. As with
  // place(), the instance points into the round, which must not move afterwards.
  static void round_at(WeaponRound& r, int32_t type, int32_t x, int32_t y, int32_t z) {
    r = WeaponRound{};
    r.type = type;
    r.position.x = x;
    r.position.y = y;
    r.position.z = z;
    mat_identity_3x3(r.position.matrix);
    r.instance.world = &r.position;
  }
  Drone heli{};
};

TEST_F(Views, EachRequestIsAllowedOnlyByItsRules) {
  Drone subject{};
  place(subject, 0, 0, 0);
  WeaponRound round{};
  round_at(round, 1, 0, 0, 0);
  struct Case {
    int32_t control, from, to;
    int32_t target_kind;  // of the current target
    bool subject, round;
    int32_t allowed;
  };
  // The starting view matters as much as the one asked for. A row gives the seat played, both
  // views and what exists to look at; rows next to each other often differ in one condition, such
  // as the drone camera with and without a subject.
  const Case cases[] = {
      {CONTROL_PILOT, VIEW_EXTERNAL, VIEW_PILOT, 0, false, false, 1},
      {CONTROL_PILOT, VIEW_PILOT, VIEW_PILOT, 0, false, false, 0},
      {CONTROL_GUNNER, VIEW_EXTERNAL, VIEW_PILOT, 0, false, false, 0},
      {CONTROL_PILOT, VIEW_PILOT, VIEW_CO_PILOT, 0, false, false, 0},
      {CONTROL_BOTH, VIEW_PILOT, VIEW_CO_PILOT, 0, false, false, 1},
      {CONTROL_GUNNER, VIEW_CO_PILOT, VIEW_CO_PILOT, 0, false, false, 0},
      {CONTROL_BOTH, VIEW_EXTERNAL, VIEW_EXTERNAL, 0, false, false, 0},
      {CONTROL_BOTH, VIEW_PILOT, VIEW_DRONE, 0, false, false, 0},
      {CONTROL_BOTH, VIEW_PILOT, VIEW_DRONE, 0, true, false, 1},
      // The turret and the optics only from the gunner's seat or each other.
      {CONTROL_BOTH, VIEW_CO_PILOT, VIEW_TURRET, 0, false, false, 1},
      {CONTROL_BOTH, VIEW_OPTICS, VIEW_TURRET, 0, false, false, 1},
      {CONTROL_BOTH, VIEW_PILOT, VIEW_TURRET, 0, false, false, 0},
      {CONTROL_PILOT, VIEW_CO_PILOT, VIEW_TURRET, 0, false, false, 0},
      {CONTROL_BOTH, VIEW_TURRET, VIEW_OPTICS, 0, false, false, 1},
      {CONTROL_BOTH, VIEW_EXTERNAL, VIEW_OPTICS, 0, false, false, 0},
      {CONTROL_PILOT, VIEW_CO_PILOT, VIEW_OPTICS, 0, false, false, 0},
      // The weapon camera needs a round, or comes from the weapon's target.
      {CONTROL_BOTH, VIEW_PILOT, VIEW_WEAPON_CAMERA, 0, false, false, 0},
      {CONTROL_BOTH, VIEW_PILOT, VIEW_WEAPON_CAMERA, 0, false, true, 1},
      {CONTROL_BOTH, VIEW_WEAPON_TARGET, VIEW_WEAPON_CAMERA, 2, false, false, 1},
      {CONTROL_BOTH, VIEW_PILOT, VIEW_WEAPON_TARGET, 0, false, false, 0},
      {CONTROL_BOTH, VIEW_PILOT, VIEW_WEAPON_TARGET, TARGET_FIXED_POINT, false, false, 1},
      {CONTROL_BOTH, VIEW_SPECTATOR, VIEW_SPECTATOR, 0, false, false, 1},
      {CONTROL_BOTH, VIEW_REMOTE, VIEW_REMOTE, 0, false, false, 1},
      {CONTROL_BOTH, VIEW_PILOT, VIEW_TARGET_LOCK, TARGET_FIXED_POINT, false, false, 0},
      {CONTROL_BOTH, VIEW_PILOT, VIEW_TARGET_LOCK, TARGET_GROUND_OBJECT, false, false, 1},
      {CONTROL_BOTH, VIEW_PILOT, VIEW_TARGET_LOCK, TARGET_MOBILE_OBJECT, false, false, 1},
      {CONTROL_BOTH, VIEW_PILOT, VIEW_RESERVED, 0, true, true, 0},
      {CONTROL_BOTH, VIEW_CRASH, VIEW_CRASH, 0, false, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "control " << c.control << " from " << c.from << " to "
                                    << c.to);
    control_mode = c.control;
    // Written directly, because a request for the starting view would itself have to pass the
    // rules under test.
    view_mode = c.from;
    silicon_gunner.current_target = {};
    silicon_gunner.current_target.kind = c.target_kind;
    set_drone_camera_subject(c.subject ? &subject : nullptr);
    // Null takes the previous round away again. The last row passes null for both the subject and
    // the round, so no pointer to these local objects is left behind when the test ends.
    notify_launch_vrel_weapon(c.round ? &round : nullptr);
    EXPECT_EQ(validate_view_mode(c.to), c.allowed);
  }
}

TEST_F(Views, EachKeySelectsItsViewAndTheTablesFollow) {
  register_view_mode_keys();
  WeaponRound round{};
  round_at(round, 1, 0, 0, 0);
  // The weapon camera key needs a round in flight, and the two target keys need a target that can
  // be locked. Both are supplied once for the whole sequence.
  notify_launch_vrel_weapon(&round);
  silicon_gunner.current_target.kind = TARGET_GROUND_OBJECT;
  struct Case {
    KeyCode key;
    int32_t view, in_cockpit, moves;
  };
  // In an order in which each key is allowed.
  const Case cases[] = {
      {KEY_F3, VIEW_CO_PILOT, 1, 1},         {KEY_G, VIEW_TURRET, 1, 1},
      {KEY_O, VIEW_OPTICS, 1, 1},            {KEY_KEYPAD_9, VIEW_CO_PILOT, 1, 1},
      {KEY_F2, VIEW_PILOT, 1, 1},            {KEY_F6, VIEW_EXTERNAL, 0, 1},
      {KEY_KEYPAD_7, VIEW_PILOT, 1, 1},      {KEY_F7, VIEW_WEAPON_CAMERA, 0, 1},
      {KEY_F8, VIEW_WEAPON_TARGET, 0, 1},    {KEY_F11, VIEW_SPECTATOR, 0, 1},
      {KEY_F10, VIEW_REMOTE, 0, 0},          {KEY_F9, VIEW_TARGET_LOCK, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(dispatch_key(c.key), 1);
    EXPECT_EQ(view_mode, c.view);
    EXPECT_EQ(views.in_cockpit, c.in_cockpit);
    EXPECT_EQ(view_moves, c.moves);
    // The helicopter is drawn from everywhere but its own seats.
    EXPECT_EQ((game_visual_config.flags & VISUAL_FLAG_DRAW_VIEWER) != 0, c.in_cockpit == 0);
  }
  // The key table is global, so the mappings are removed again. The loop uses EXPECT and does not
  // return early, so this line is reached after a failed row as well.
  destroy_key_mappings();
}

TEST_F(Views, TheOpticsKeyIsRefusedWhileTheOpticsInUseHasFailed) {
  struct Case {
    int32_t optics;
    uint32_t fault;
    int32_t allowed;
  };
  // A fault blocks the key when it belongs to the optics in use; a failed infra-red leaves the
  // low-light optics available, and the other way round.
  const Case cases[] = {{OPTICS_LLTV, FAULT_LLTV, 0}, {OPTICS_LLTV, FAULT_FLIR, 1},
                        {OPTICS_FLIR, FAULT_FLIR, 0}, {OPTICS_FLIR, FAULT_LLTV, 1}};
  for (const Case& c : cases) {
    // An allowed request moves the view to the optics, so the next case has to be put back in the
    // co-pilot's seat, from which the optics may be chosen.
    view_mode = VIEW_CO_PILOT;
    gunners_optics_type = c.optics;
    vrel_faults = c.fault;
    EXPECT_EQ(set_vrel_optics_mode(), c.allowed) << c.optics << " " << c.fault;
  }
}

TEST_F(Views, UnknownModesAreFatal) {
  // 13 and -1 try both sides of the valid range. Death tests run the call in a child process, so
  // the views of this process are left as they were.
  EXPECT_DEATH(set_view_mode(13), "Unknown view mode.");
  EXPECT_DEATH(set_view_mode(-1), "Unknown view mode.");
  control_mode = 3;
  EXPECT_DEATH(initialise_view_mode(), "Unknown control mode.");
}

TEST_F(Views, TheSpectatorKeyAgainPutsTheCameraBackSixtyFeetAft) {
  ASSERT_EQ(set_spectator_mode(), 1);
  const Viewpoint start = views.spectator_camera_viewpoint;
  // There are 256 units to a foot, so sixty feet are 15360. Aft of a helicopter facing north is a
  // smaller y.
  EXPECT_EQ(start.y, heli.viewpoint.y - 15360);
  EXPECT_EQ(start.x, heli.viewpoint.x);
  // Turning the camera and then moving the helicopter makes the second key press prove something:
  // the camera has to be placed from the helicopter's present position, not from where it first
  // stood.
  external_roll_input = 0x40000000;
  frames(5);
  EXPECT_NE(views.spectator_camera_viewpoint.matrix, start.matrix);
  heli.viewpoint.x += 5000;
  ASSERT_EQ(set_spectator_mode(), 1);
  EXPECT_EQ(views.spectator_camera_viewpoint.x, heli.viewpoint.x);
  EXPECT_EQ(views.spectator_camera_viewpoint.y, heli.viewpoint.y - 15360);
}

TEST_F(Views, TheWeaponCameraFollowsTheRoundAndWatchesTheImpactFromOutside) {
  EXPECT_EQ(set_vrel_weapon_mode(), 0);  // nothing fired yet
  // A guided round of the table, locked on a fixed point.
  int32_t guided = 0;
  // Takes the first guided type in the weapon table instead of naming one. Type 0 stands for
  // nothing found, which is why the search begins at 1.
  for (int32_t t = 1; t < WEAPON_TYPE_COUNT && !guided; ++t)
    if (weapons_data[t].round_class == ROUND_GUIDED) guided = t;
  ASSERT_NE(guided, 0);
  struct Case {
    int32_t lock_word, range;
    int32_t view_after;
  };
  // The limit is 50 m, 42000 units at 840 a metre. A locked round one unit nearer hands over to
  // the spectator, exactly 50 m does not yet, and a round with lock word 1 stays in the weapon
  // camera at any of these ranges.
  const Case cases[] = {
      {2, 41999, VIEW_SPECTATOR},
      {2, 42000, VIEW_WEAPON_CAMERA},
      {1, 1000, VIEW_WEAPON_CAMERA},  // has a target, not locked
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.range);
    // The previous case ended in the spectator view, so each round begins again from the pilot's
    // seat.
    set_view_mode(VIEW_PILOT);
    WeaponRound round{};
    round_at(round, guided, 0x200000, 0x200000, 50000);
    round.lock_word = c.lock_word;
    round.target.kind = TARGET_FIXED_POINT;
    round.target.position = {0x200000, 0x200000 + c.range, 50000};
    notify_launch_vrel_weapon(&round);
    ASSERT_EQ(set_vrel_weapon_mode(), 1);
    // The camera starts 30 degrees down. This is read before the first frame, so it is the
    // starting angle and not one reached by movement.
    EXPECT_EQ(views.tracking_camera_pitch, static_cast<BinaryAngle>(-degrees(30)));
    frames(1);
    EXPECT_EQ(view_mode, c.view_after);
    if (c.view_after == VIEW_WEAPON_CAMERA) {
      // A lost round leaves the spectator where the weapon camera was.
      const Viewpoint last = views.view_point_for_sound;
      notify_destroy_vrel_weapon(&round);
      frames(1);
      EXPECT_EQ(view_mode, VIEW_SPECTATOR);
      EXPECT_EQ(views.spectator_camera_viewpoint.x, last.x);
      EXPECT_EQ(views.spectator_camera_viewpoint.y, last.y);
      EXPECT_EQ(views.spectator_camera_viewpoint.z, last.z);
    }
    // In the weapon camera cases this is the second report for the same round, so a repeated one
    // has to do no harm. It also drops the pointer before the local round goes out of scope.
    notify_destroy_vrel_weapon(&round);
    EXPECT_EQ(views.latest_weapon_round, nullptr);
  }
}

TEST_F(Views, ADeadTargetMovesTheViewOnAfterItsPause) {
  struct Case {
    int32_t view, pause_ticks;
  };
  // At 200 ticks a second the weapon's target is watched for three seconds after its death and the
  // locked target for one.
  const Case cases[] = {{VIEW_WEAPON_TARGET, 600}, {VIEW_TARGET_LOCK, 200}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.view);
    set_view_mode(VIEW_PILOT);
    Drone target{};
    place(target, 0x300000, 0x300000, 0);
    TargetRecord& current = silicon_gunner.current_target;
    current = {};
    current.kind = TARGET_MOBILE_OBJECT;
    current.object = &target.instance;
    current.position = {0x300000, 0x300000, 0};
    ASSERT_EQ(set_view_mode(c.view), 1);
    frames(3);
    EXPECT_EQ(view_mode, c.view);
    target.instance.flags |= INSTANCE_DESTROYED;
    frames(1);
    EXPECT_EQ(views.status, 1);
    const int32_t died = game_clock_time;
    // Still watched until the pause has passed, then home without a target.
    current = {};
    // The pause has to be exceeded, not just reached. With a death at tick 40 and a pause of 600
    // the view still holds at 640 and goes home at 650.
    while (game_clock_time <= died + c.pause_ticks) {
      EXPECT_EQ(view_mode, c.view) << game_clock_time - died;
      frames(1);
    }
    EXPECT_EQ(view_mode, home_view_mode);
  }
}

TEST_F(Views, AWatchedRecordWithoutATargetGoesHomeWithoutDrawing) {
  silicon_gunner.current_target.kind = TARGET_GROUND_OBJECT;
  ASSERT_EQ(set_target_lock_mode(), 1);
  const Viewpoint listener = views.view_point_for_sound;
  // Empties the view's own copy and leaves the gunner's target in place, so it must be the copy
  // that decides.
  views.target_copy.kind = TARGET_NONE;
  frames(1);
  EXPECT_EQ(view_mode, home_view_mode);
  EXPECT_EQ(views.view_point_for_sound.x, listener.x);  // no camera this frame
  EXPECT_EQ(views.view_point_for_sound.y, listener.y);
}

TEST_F(Views, TheTrackingCameraStandsBackByTheSubjectAndItsZoomSaturates) {
  ASSERT_EQ(set_vrel_external_view_mode(), 1);
  // A level camera puts the whole distance on the y axis; the downward pitch would otherwise split
  // it between y and height.
  views.tracking_camera_pitch = 0;
  frames(1);
  // Straight behind the helicopter at 48 feet with no zoom.
  EXPECT_EQ(views.view_point_for_sound.x, heli.viewpoint.x);
  EXPECT_NEAR(views.view_point_for_sound.y, heli.viewpoint.y - 12288, 1);
  user_magnification = -0x7fffffff;  // zoom out, held
  // Three seconds are enough to run the zoom into its stop, where it stays at 0x7fffffff instead
  // of overflowing. Full zoom adds 40960 units or 160 feet, giving 208 feet in all.
  frames(3 * FPS);
  EXPECT_EQ(views.tracking_camera_zoom, 0x7fffffff);
  EXPECT_NEAR(views.view_point_for_sound.y, heli.viewpoint.y - (12288 + 40960), 2);
  user_magnification = 0x7fffffff;
  frames(3 * FPS);
  EXPECT_EQ(views.tracking_camera_zoom, 0);
  // A soldier is watched from 16 feet.
  Drone soldier{};
  place(soldier, 0x200000, 0x200000, 0);
  soldier.instance.object_number = 916;
  set_drone_camera_subject(&soldier);
  // The zoom is back at 0 and its input is released, so the distance measured next is the
  // soldier's own 4096 units.
  user_magnification = 0;
  ASSERT_EQ(set_drone_view_mode(), 1);
  EXPECT_EQ(camera_drone, &soldier);
  frames(1);
  EXPECT_NEAR(views.view_point_for_sound.y, soldier.viewpoint.y - 4096, 1);
}

TEST_F(Views, TheCrashViewEndsByTheGameAfterFourSecondsAndFadesOnlyAlone) {
  struct Case {
    int32_t network, serial, mode, connection;
    bool partner_alive;
    int32_t loop_after, view_after, following, fades;
    const char* told;  // a step the end traces, or null
  };
  // The game ends for a single player, for a shared helicopter and where no living partner can be
  // followed. A living partner is watched instead, over the network or the serial link alike, and
  // a deathmatch starts the player again in the pilot's seat.
  const Case cases[] = {
      {0, 0, GAME_MODE_SINGLE, 0, false, 0, VIEW_CRASH, 0, 1, nullptr},
      {1, 0, GAME_MODE_PILOT_GUNNER, 0, true, 0, VIEW_CRASH, 0, 1, nullptr},
      {1, 0, GAME_MODE_COOPERATIVE, 0, true, 1, VIEW_DRONE, 1, 0, nullptr},
      {1, 0, GAME_MODE_ZARNOK_COOPERATIVE, 1, true, 1, VIEW_DRONE, 1, 0, nullptr},
      {1, 0, GAME_MODE_COOPERATIVE, 0, false, 0, VIEW_CRASH, 0, 0, "network_send_user_left_game"},
      // Only the link's two connection numbers have a partner.
      {1, 0, GAME_MODE_COOPERATIVE, 2, true, 0, VIEW_CRASH, 0, 0, "network_send_user_left_game"},
      {1, 0, GAME_MODE_DEATHMATCH, 0, false, 1, VIEW_PILOT, 0, 1, "general_restart_user_drone"},
      {0, 1, GAME_MODE_COOPERATIVE, 1, true, 1, VIEW_DRONE, 1, 0, nullptr},
  };
  Drone partner{};
  place(partner, 0x200000, 0x200000, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << " connection " << c.connection);
    following_mate = 0;
    game_loop_active = 1;
    network_active = c.network;
    serial_link_connected = static_cast<uint8_t>(c.serial);
    connection_mode = c.network ? CONNECTION_NETWORK : CONNECTION_NONE;
    game_mode = c.mode;
    my_connection_number = c.connection;
    std::memset(multi_player_list, 0, sizeof multi_player_list);
    partner.killed = !c.partner_alive;
    // The partner sits in the other of the first two slots: connection 0 finds it in slot 1, and
    // connection 1 in slot 0.
    if (c.connection <= 1) multi_player_list[1 - c.connection].drone = &partner;
    // Both slots hold a living drone here, so the refusal to follow comes from the connection
    // number and not from a missing partner.
    if (c.connection == 2) multi_player_list[0].drone = multi_player_list[1].drone = &partner;
    // Starts the views afresh, because a case may end in the crash view, where requests for other
    // views are refused.
    initialise_view_mode();
    set_view_mode(home_view_mode);
    // Night vision is marked as on so that the check after the crash begins can see it switched
    // off.
    pnvs_status = 1;
    ASSERT_EQ(set_vrel_crash_view_mode(), 1);
    EXPECT_EQ(pnvs_status, 0);
    // Nothing is honoured while the crash plays.
    for (int32_t v : {VIEW_PILOT, VIEW_EXTERNAL, VIEW_SPECTATOR}) EXPECT_EQ(set_view_mode(v), 0);
    frames(2 * FPS);
    // The fade begins late: nothing after two seconds, and by three seconds past 0x3fff0000, just
    // under half of 0x7fffffff, in the cases that fade.
    EXPECT_EQ(views.crash_fader->level, 0);
    frames(FPS);
    EXPECT_EQ(views.crash_fader->level > 0x3fff0000, c.fades == 1);
    EXPECT_EQ(view_mode, VIEW_CRASH);
    // The count is taken just before the end is due, because the trace still holds steps from the
    // earlier cases.
    const int32_t told = c.told ? traced(c.told) : 0;
    // The one frame beyond the second passes the four-second mark: 40 + 20 + 21 frames make 810
    // ticks against 800.
    frames(FPS + 1);
    EXPECT_EQ(game_loop_active, c.loop_after);
    EXPECT_EQ(view_mode, c.view_after);
    EXPECT_EQ(following_mate, c.following);
    if (c.told) {
      EXPECT_EQ(traced(c.told), told + 1);
    }
    if (c.following) {
      EXPECT_EQ(camera_drone, &partner);
    }
    // Acted on once only.
    frames(FPS);
    if (c.told) {
      EXPECT_EQ(traced(c.told), told + 1);
    }
  }
}

TEST_F(Views, TheHeadsStayWithinTheLimitsOfTheViewAtTheTime) {
  struct Case {
    bool pilot;
    int32_t view;
    int32_t heading_limit, pitch_limit;  // degrees; 0 none
  };
  // The pilot's head has the same limits inside and outside the cockpit, while the gunner's depend
  // on the view: the turret gives less heading but more pitch. In the pilot's view the gunner's
  // head is not held at all.
  const Case cases[] = {
      {true, VIEW_PILOT, 90, 45},      {true, VIEW_EXTERNAL, 90, 45},
      {false, VIEW_CO_PILOT, 90, 45},  {false, VIEW_TURRET, 60, 60},
      {false, VIEW_OPTICS, 45, 45},    {false, VIEW_PILOT, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.pilot ? "pilot" : "gunner") << " view " << c.view);
    view_mode = c.view;
    for (int32_t sign : {1, -1}) {
      // 100 and 70 degrees lie beyond the widest limits in the table, 90 and 60, so a limited head
      // must stop exactly at its limit, on both sides of zero.
      const auto h = static_cast<BinaryAngle>(sign * degrees(100));
      const auto p = static_cast<BinaryAngle>(sign * degrees(70));
      BinaryAngle heading = 0, pitch = 0;
      if (c.pilot) {
        set_pilots_view_mode_position(h, p);
        get_pilots_view_mode_position(&heading, &pitch);
      } else {
        set_gunners_view_mode_position(h, p);
        get_gunners_view_mode_position(&heading, &pitch);
      }
      const int32_t want_h = c.heading_limit ? sign * degrees(c.heading_limit) : sign * degrees(100);
      const int32_t want_p = c.pitch_limit ? sign * degrees(c.pitch_limit) : sign * degrees(70);
      EXPECT_EQ(static_cast<int32_t>(heading), want_h);
      EXPECT_EQ(static_cast<int32_t>(pitch), want_p);
    }
  }
}

TEST_F(Views, LookingAroundTurnsTheHeadOfTheSeatInView) {
  joystick_alt_key = 1;
  cockpit_left_key = cockpit_right_key = 0x40000000;
  cockpit_up_key = cockpit_down_key = 0x40000000;
  // Heading turns at half the key's value and so does the pilot's pitch, but the gunner's pitch at
  // a quarter. Looking up is negative, hence the minus signs below.
  const int32_t h = view_rate(0x40000000 / 2);
  const int32_t v2 = view_rate(0x40000000 / 2), v4 = view_rate(0x40000000 / 4);
  struct Case {
    int32_t view;
    int32_t pilot_heading, pilot_pitch, gunner_heading, gunner_pitch;
  };
  // The pilot turns sideways before he looks up; the gunner does both.
  const Case cases[] = {
      {VIEW_PILOT, h, 0, 0, 0},
      {VIEW_CO_PILOT, 0, 0, h, -v4},
      {VIEW_TURRET, 0, 0, h, -v4},
      {VIEW_EXTERNAL, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.view);
    view_mode = c.view;
    // Both heads go back to straight ahead, so the values read after one update are the step of
    // that update alone.
    initialise_view_mode_positions();
    // Supplied again in each case, since turning the gunner's head clears it.
    silicon_gunner.current_target.kind = TARGET_FIXED_POINT;
    update_user_scroll();
    EXPECT_EQ(static_cast<int32_t>(scroll.pilots_view_data.heading), c.pilot_heading);
    EXPECT_EQ(static_cast<int32_t>(scroll.pilots_view_data.pitch), c.pilot_pitch);
    EXPECT_EQ(static_cast<int32_t>(scroll.gunners_view_data.heading), c.gunner_heading);
    EXPECT_EQ(static_cast<int32_t>(scroll.gunners_view_data.pitch), c.gunner_pitch);
    // Moving the gunner's head takes it from the computer gunner.
    if (c.view == VIEW_CO_PILOT) {
      EXPECT_EQ(silicon_gunner.current_target.kind, TARGET_NONE);
    }
  }
  // Up alone: the pilot looks up.
  view_mode = VIEW_PILOT;
  initialise_view_mode_positions();
  // With the sideways keys released the pilot's up key takes effect; in the table above the same
  // key did nothing while he was turning.
  cockpit_left_key = cockpit_right_key = 0;
  update_user_scroll();
  EXPECT_EQ(static_cast<int32_t>(scroll.pilots_view_data.pitch), -v2);
  // Without Alt nothing turns.
  joystick_alt_key = 0;
  initialise_view_mode_positions();
  update_user_scroll();
  EXPECT_EQ(scroll.pilots_view_data.pitch, 0u);
}

TEST_F(Views, TheGunnersHeadSnapsToNearTargetsAndClosesOnFarOnes) {
  view_mode = VIEW_CO_PILOT;
  // Without a target the wanted direction is straight ahead.
  struct Case {
    int32_t from;  // degrees, heading and pitch alike
    int32_t after;
  };
  const int32_t far = degrees(40);
  // A head 9 degrees off lands on the target in one step. From 40 degrees it closes at a rate
  // equal to the remaining angle, 40 degrees a second or about 2 degrees in a frame, and the signs
  // mirror each other.
  const Case cases[] = {
      {degrees(9), 0},
      {-degrees(9), 0},
      {far, far - view_rate(-(-far))},
      {-far, -far + view_rate(far)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.from);
    set_gunners_view_mode_position(static_cast<BinaryAngle>(c.from), static_cast<BinaryAngle>(c.from));
    update_view_mode_positions();
    EXPECT_EQ(static_cast<int32_t>(scroll.gunners_view_data.heading), c.after);
  }
  // Behind: the step is at most 170 degrees a second.
  view_mode = VIEW_PILOT;  // no limits on the gunner's head
  // The wanted direction is 179 degrees away, more than the limit, so the step is about 8.5
  // degrees and the head comes to roughly 170.5.
  set_gunners_view_mode_position(static_cast<BinaryAngle>(degrees(179)), 0);
  update_view_mode_positions();
  EXPECT_EQ(static_cast<int32_t>(scroll.gunners_view_data.heading),
            degrees(179) + view_rate(-degrees(170)));
}

// The palette every colour range starts from.
void grey_scale_palette() {
  // Gives all 256 entries one colour, so a difference between ranges can come only from the vision
  // effects. The three channels are unequal, which makes a lost red or an equalised green and blue
  // visible.
  for (int32_t c = 0; c < 256; ++c) {
    original_rgb_values[c * 3] = 200;
    original_rgb_values[c * 3 + 1] = 120;
    original_rgb_values[c * 3 + 2] = 40;
  }
  // The flag marks the palette as changed, and the update then works out the displayed values from
  // the originals.
  palette_modified = 1;
  update_palette_registers();
}

struct Rgb {
  int r, g, b;
};
// Reads a colour as it would be displayed. The refresh is forced on each call, so a vision mode
// switched on or off just before is already in the result.
Rgb colour(int32_t c) {
  palette_modified = 1;
  update_palette_registers();
  return {modified_rgb_values[c * 3], modified_rgb_values[c * 3 + 1], modified_rgb_values[c * 3 + 2]};
}

TEST_F(Views, NightVisionTintsEachPaletteRangeAndGoesOffCleanly) {
  grey_scale_palette();
  // Dark and cloudless, the state in which the scene is faded. Both values are set before night
  // vision goes on, because the tint depends on them.
  game_visual_config.darkness = 0x60000000;
  game_visual_config.clouds = 0;
  const Rgb base = colour(100);
  pnvs_on();
  EXPECT_EQ(game_visual_config.visual_mode, VISUAL_MODE_SENSOR);
  // Untouched below the scene.
  for (int32_t c : {0, 1}) EXPECT_EQ(colour(c).r, base.r) << c;
  // Green and blue only over the scene, the map and the cockpit, but the
  // objects are lifted towards light grey and the luminous colours to white.
  for (int32_t c : {83, 154, 155, 167, 192, 207, 208, 223, 224, 255}) {
    const Rgb rgb = colour(c);
    EXPECT_EQ(rgb.r, 0) << c;
    EXPECT_EQ(rgb.g, rgb.b) << c;
  }
  for (int32_t c : {2, 82}) EXPECT_GT(colour(c).r, 0) << c;
  for (int32_t c : {168, 191}) {
    const Rgb rgb = colour(c);
    // The three channels add up to 765 only if all of them are at 255, so one sum is enough to
    // check for pure white.
    EXPECT_EQ(rgb.r + rgb.g + rgb.b, 3 * 255) << c;
  }
  // The terrain is faded down more than the map, which only has glare; the
  // sky more than the terrain.
  EXPECT_LT(colour(100).g, colour(200).g);
  EXPECT_LT(colour(160).g, colour(100).g);
  // Overcast: no fading, the terrain as bright as the map.
  pnvs_off();
  // Changed while night vision is off, so that switching it on again works out the tint for the
  // new sky.
  game_visual_config.clouds = 2;
  pnvs_on();
  EXPECT_EQ(colour(100).g, colour(200).g);
  EXPECT_LT(colour(168).r, 255);  // glare alone: not lifted to white
  pnvs_off();
  EXPECT_EQ(game_visual_config.visual_mode, VISUAL_MODE_NORMAL);
  // Goes through the whole palette, not just samples, because a range left tinted would stay so
  // for normal flight. ASSERT stops at the first wrong entry instead of reporting hundreds.
  for (int32_t c = 0; c < 256; ++c) {
    const Rgb rgb = colour(c);
    ASSERT_EQ(rgb.r, 200) << c;
    ASSERT_EQ(rgb.g, 120) << c;
    ASSERT_EQ(rgb.b, 40) << c;
  }
}

TEST_F(Views, TheLowLightOpticsDimsTheSceneInColour) {
  grey_scale_palette();
  // The optics are chosen by darkness at initialisation, so the order counts: this value gives the
  // low-light type, and 0x60000000 further down gives infra-red.
  game_visual_config.darkness = 0x10000000;
  initialise_gunners_optics();
  int32_t type = -1;
  get_gunners_optics_type(&type);
  ASSERT_EQ(type, OPTICS_LLTV);
  gunners_optics_on();
  // One colour from each of several ranges: red is reduced from 200 but stays above 0, which
  // separates this dimming from night vision, where most of the scene loses its red.
  for (int32_t c : {2, 100, 191, 200, 240}) {
    const Rgb rgb = colour(c);
    EXPECT_GT(rgb.r, 0) << c;
    EXPECT_LT(rgb.r, 200) << c;
  }
  EXPECT_EQ(colour(210).r, 200);  // between the map and the cockpit
  gunners_optics_off();
  EXPECT_EQ(colour(100).r, 200);
  // The optics are closed before they are chosen again, so the second choice starts from the new
  // darkness.
  deinitialise_gunners_optics();
  // A dark night gives infra-red, which is night vision.
  game_visual_config.darkness = 0x60000000;
  initialise_gunners_optics();
  get_gunners_optics_type(&type);
  EXPECT_EQ(type, OPTICS_FLIR);
  gunners_optics_on();
  // No red in the terrain is the mark of night vision, and the low-light optics above kept some.
  EXPECT_EQ(colour(100).r, 0);
  gunners_optics_off();
  EXPECT_EQ(colour(100).r, 200);
}

TEST_F(Views, TheNightVisionKeyWaitsOutTheSightsAndReturnsAfterThem) {
  grey_scale_palette();
  game_visual_config.darkness = 0x60000000;
  toggle_pnvs_on_off();
  EXPECT_EQ(pnvs_status, 1);
  // The key changes the status at once; the picture is read after a frame has been run.
  frames(1);
  EXPECT_EQ(colour(100).r, 0);
  // The turret cannot be entered from the pilot's seat, so the way to it leads through the
  // co-pilot's view.
  ASSERT_EQ(set_co_pilot_front_view_mode(), 1);
  ASSERT_EQ(set_vrel_turret_mode(), 1);
  EXPECT_EQ(colour(100).r, 200);  // the sight has its own picture
  toggle_pnvs_on_off();
  // In the sight the key is refused, so the status stays at 1 instead of being switched off
  // unseen.
  EXPECT_EQ(pnvs_status, 1);
  ASSERT_EQ(set_co_pilot_front_view_mode(), 1);
  // Leaving the sight brings night vision back from the kept status, without another key press and
  // before a frame has run.
  EXPECT_EQ(colour(100).r, 0);
  toggle_pnvs_on_off();
  frames(1);
  EXPECT_EQ(colour(100).r, 200);
}

}  // namespace
}  // namespace vrel
