#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "library/3dvisual/mobile_objects.h"
#include "library/3dvisual/object_library.h"
#include "library/maths/matrix.h"
#include "library/maths/trig_tables.h"
#include "library/3dvisual/view_core.h"
#include "library/system/files.h"
#include "library/system/memory.h"
#include "library/testkit/test_support.h"
#include "source/avionics/comms_panel.h"
#include "source/drone/drone.h"
#include "source/drone/drone_headers.h"
#include "source/drone/drone_movement.h"
#include "source/drone/drone_tasks.h"
#include "source/drone/formation_table.h"
#include "source/drone/soldiers.h"
#include "source/game_loop.h"
#include "source/game_state.h"
#include "source/warmodel/war_model.h"
#include "source/weapons/weapon_table.h"
#include "tools/data_builder/data_3d.h"

namespace vrel {
namespace {

struct Parsed {
  const char* fault;
  ManipulatorSequence sequence;
};

Parsed parse(const std::string& text) {
  Parsed p{nullptr, {}};
  p.fault = parse_movement_file(text.data(), text.size(), &p.sequence);
  return p;
}

void release(ManipulatorSequence& s) {
  if (s.frames) VREL_FREE(s.frames);
  s.frames = nullptr;
}

// A frame of an 11-joint file with one angle per joint.
std::string plain_frame(int a, int b, int angle) {
  std::string f = std::to_string(a);
  f += ' ';
  f += std::to_string(b);
  for (int j = 0; j < 11; ++j) {
    f += ' ';
    f += std::to_string(angle + j);
  }
  f += '\n';
  return f;
}

TEST(MovementFiles, RefusesEveryFileThatCannotBePlayed) {
  const std::string two = plain_frame(0, 0, 0) + plain_frame(0, 0, 0);
  const struct {
    const char* what;
    std::string text;
  } refused[] = {
      {"empty", ""},
      {"only the version", "G"},
      {"no stride", "L 2 100"},
      {"no angles per joint", "L 2 100 50"},
      {"a non-number", "L 2 100 x 1\n" + two},
      {"a number beyond 32 bits", "L 2 100 99999999999 1\n" + two},
      {"ends early", "L 2 100 50 1\n" + plain_frame(0, 0, 0) + "0 0 1 2"},
      {"a frame count of 0", "L 0 100 50 1\n"},
      {"a negative frame count", "L -3 100 50 1\n"},
      {"a huge frame count", "L 2000000 100 50 1\n" + two},
      {"a total time of 0", "L 2 0 50 1\n" + two},
      {"a once-sequence of one frame", "I 1 100 50 1\n" + plain_frame(0, 0, 0)},
      {"a total time below the frame count", "L 2 1 50 1\n" + two},
      {"a stride of 0", "L 2 100 0 1\n" + two},
      {"an 'H' file without its skew", "HL 1 100 50\n0 0" + std::string(" 1 2", 0) + " 5 5 5\n"},
  };
  for (const auto& c : refused) {
    Parsed p = parse(c.text);
    EXPECT_NE(p.fault, nullptr) << c.what;
    EXPECT_EQ(p.sequence.frames, nullptr) << c.what;
  }
}

TEST(MovementFiles, ReadsEachVersionIntoFramesOfWorldUnits) {
  // An 11-joint file: millimetres to world units truncate toward zero, the
  // twelfth joint and every second angle stay 0.
  Parsed plain = parse("L 2 100 50 1\n" + plain_frame(-1001, 1000, 10) + plain_frame(5, 7, 20));
  ASSERT_EQ(plain.fault, nullptr);
  EXPECT_EQ(plain.sequence.play_mode, 'L');
  EXPECT_EQ(plain.sequence.frame_count, 2);
  EXPECT_EQ(plain.sequence.total_time, 100);
  EXPECT_EQ(plain.sequence.stride, 50);
  EXPECT_EQ(plain.sequence.frames[0].first_offset, -840);
  EXPECT_EQ(plain.sequence.frames[0].height_offset, 840);
  EXPECT_EQ(plain.sequence.frames[1].first_offset, 4);
  EXPECT_EQ(plain.sequence.frames[0].angle[10], 20);
  EXPECT_EQ(plain.sequence.frames[0].angle[11], 0);
  EXPECT_EQ(plain.sequence.frames[1].second_angle[3], 0);
  release(plain.sequence);

  // 'G': twelve joints, second angles with 3 angles per joint.
  std::string g = "G I\n2 200 60\n3\n";
  for (int f = 0; f < 2; ++f) {
    g += "0 100";
    for (int j = 0; j < 12; ++j) {
      g += ' ';
      g += std::to_string(j + 1);
      g += ' ';
      g += std::to_string(-(j + 1));
    }
    g += "\n";
  }
  Parsed gp = parse(g);
  ASSERT_EQ(gp.fault, nullptr);
  EXPECT_EQ(gp.sequence.play_mode, 'I');
  EXPECT_EQ(gp.sequence.frames[1].angle[11], 12);
  EXPECT_EQ(gp.sequence.frames[1].second_angle[11], -12);
  EXPECT_EQ(gp.sequence.frames[1].skew, 0);
  release(gp.sequence);

  // 'H': a skew per frame and always a second angle, no angles-per-joint.
  std::string h = "HL 1 100 50\n0 0 77";
  for (int j = 0; j < 12; ++j) h += " 1 2";
  Parsed hp = parse(h);
  ASSERT_EQ(hp.fault, nullptr);
  EXPECT_EQ(hp.sequence.frames[0].skew, 77);
  EXPECT_EQ(hp.sequence.frames[0].second_angle[11], 2);
  release(hp.sequence);
}

// Three frames, height 0, 300, 600 and joint 1 at 0, 90, 180 raw units.
ManipulatorSequence three_frames(int32_t mode, int32_t total) {
  static ManipulatorFrame frames[3] = {};
  for (int i = 0; i < 3; ++i) {
    frames[i] = {};
    frames[i].height_offset = 300 * i;
    frames[i].angle[1] = 90 * i;
    frames[i].skew = -i;
  }
  return {100, 3, mode, total, frames};
}

TEST(MovementPlayback, CyclesOnceOrLoopingAndReportsCompletion) {
  const ManipulatorSequence once = three_frames(PLAY_ONCE, 300), loop = three_frames('L', 300);
  const struct {
    const ManipulatorSequence* s;
    int32_t phase, dt, completed, after;
  } cases[] = {
      {&once, 0, 299, 0, 299}, {&once, 200, 100, 1, 300}, {&once, 250, 10000, 1, 300},
      {&loop, 0, 299, 0, 299}, {&loop, 200, 100, 1, 0},   {&loop, 250, 70, 1, 20},
  };
  for (const auto& c : cases) {
    int32_t phase = c.phase;
    EXPECT_EQ(Manip_Cycle(c.s, c.dt, &phase), c.completed) << c.phase << "+" << c.dt;
    EXPECT_EQ(phase, c.after) << c.phase << "+" << c.dt;
  }
  int32_t phase = 10;
  EXPECT_EXIT(Manip_Cycle(&loop, -20, &phase), ::testing::ExitedWithCode(255), "Cycled value is negative!");
}

TEST(MovementPlayback, InterpolatesInIntegersAtSetPhases) {
  const ManipulatorSequence once = three_frames(PLAY_ONCE, 300), loop = three_frames('L', 300);
  const struct {
    const ManipulatorSequence* s;
    int32_t phase;
    int32_t height;
    BinaryAngle angle;
  } cases[] = {
      // Played once: m = 2, per = 150, scale = 436; at 75 halfway from
      // frame 0 to 1: h = 75, a = 75.
      {&once, 75, 150, 436u * 75 * 90},
      {&once, 150, 300, 436u * 150 * 90},
      // Looping: m = 3, per = 100, scale = 655; from the last frame back
      // to the first at 250: f = 2, g = 0, h = 50, a = 50.
      {&loop, 250, (50 * 600 + 50 * 0) / 100, 655u * 50 * 180},
      {&loop, 50, 150, 655u * 50 * 90},
      // The end shows the last frame exactly, in both modes; a phase past
      // the end (an aim elevation) is held there.
      {&once, 300, 600, 180u * 65536},
      {&loop, 300, 600, 180u * 65536},
      {&once, 10000, 600, 180u * 65536},
  };
  for (const auto& c : cases) {
    Man_Move(c.s, c.phase);
    EXPECT_EQ(current.height_offset, c.height) << c.phase;
    EXPECT_EQ(current.angle[1], c.angle) << c.phase;
  }
  // Skews and angles sum in 32 bits, wrapping.
  Man_Move(&once, 75);
  EXPECT_EQ(current.skew, 436u * 75 * 0xFFFFFFFFu);
}

// The sample tree's movement files and objects.
class Soldiers : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    compute_trig_tables();
    std::vector<data_builder::DataFile> files;
    data_builder::add_movement_files(files);
    ASSERT_EQ(files.size(), static_cast<std::size_t>(MANIPULATOR_SEQUENCES));
    for (int i = 0; i < MANIPULATOR_SEQUENCES; ++i) {
      const auto& bytes = files[i].bytes;
      ASSERT_EQ(parse_movement_file(reinterpret_cast<const char*>(bytes.data()), bytes.size(), &manipulator[i]),
                nullptr)
          << files[i].name;
    }
    const std::vector<uint8_t> objects = data_builder::encode_object_library(data_builder::make_object_models());
    const std::vector<uint8_t> textures = data_builder::encode_texture_library(data_builder::make_object_textures());
    install_3d_object_library(objects.data(), objects.size(), textures.data(), textures.size(), "soldiers");
    initialise_drone_headers();
  }
  static void TearDownTestSuite() {
    release_manipulation_data();
    release_3d_object_library();
  }
  void SetUp() override {
    initialise_mobile_object_map();
    destroy_all_tasks();
    // Soldiers find their enemies through the war model's grid.
    initialise_war_model();
    user_drone = nullptr;
    game_clock_time = 0;
    frame_time = 0.05;
    delta_time = 0x7FFFFFFF / 20;
    init_human_shared_data();
    set_number_of_passengers(0);
    number_of_humans_boarded = number_of_humans_deployed = 0;
    initialise_comms_panel();
  }
  void TearDown() override {
    deinitialise_war_model();
    destroy_all_tasks();
    user_drone = nullptr;
  }

  static Drone* soldier(Task* task, int32_t object, int32_t x, int32_t y) {
    Drone* d = create_drone(task);
    set_drone_object_number(d, object);
    set_drone_position(d, x, y, 0);
    get_transformation_matrix(0, 0, 0, d->viewpoint.matrix);
    place_mobile_object(&d->instance);
    return d;
  }
  // A helicopter standing level, the player's unless said otherwise.
  static Drone* helicopter(int32_t x, int32_t y, bool players = true) {
    Drone* heli = create_drone(task_of(SIDE_ALLIED));
    set_drone_object_number(heli, 222);
    set_drone_position(heli, x, y, 0);
    get_transformation_matrix(0, 0, 0, heli->viewpoint.matrix);
    if (players) user_drone = heli;
    return heli;
  }
  static Task* task_of(int32_t side) {
    Task* t = create_task();
    set_task_side(t, side);
    return t;
  }
  // The comms panel's messages of the text, as (priority, duration) pairs.
  static std::vector<std::pair<int32_t, int32_t>> comms_messages(const char* text) {
    std::vector<std::pair<int32_t, int32_t>> found;
    for (const CommsMessage& m : comms.comms_panel)
      if (m.time_left > 0 && std::string(m.text) == text) found.emplace_back(m.priority, m.time_left);
    return found;
  }
  // Steps of a twentieth of a second until the test holds or time runs out.
  template <typename Until>
  static bool step(Drone* lead, int steps, Until until) {
    for (int i = 0; i < steps; ++i) {
      update_human(lead);
      game_clock_time += 10;
      if (until()) return true;
    }
    return false;
  }
};

TEST_F(Soldiers, SampleSequencesCoverWhatThePhaseCanHold) {
  for (int32_t aim : {32, 35, 38, 41, 44}) EXPECT_GE(manipulator[aim].total_time, 10000) << aim;
  for (int32_t gunner : {50, 51}) EXPECT_GE(manipulator[gunner].total_time, 1000) << gunner;
  for (int32_t die = 23; die <= 30; ++die) EXPECT_EQ(manipulator[die].play_mode, PLAY_ONCE) << die;
}

TEST_F(Soldiers, SetUpFindsTheBodyPartsAndTakesTheFlashOffTheRifle) {
  Task* t = task_of(SIDE_ENEMY);
  Drone* rifleman = soldier(t, 916, 0, 0);
  HumanData* h = rifleman->human_data;
  ASSERT_NE(h, nullptr);
  for (int i = 0; i < BODY_PARTS; ++i) EXPECT_NE(h->body_parts[i], nullptr) << i;
  ASSERT_NE(h->weapon_part, nullptr);
  EXPECT_EQ(h->weapon_part->object_number, 707);
  ASSERT_NE(h->muzzle_flash, nullptr);
  EXPECT_EQ(h->weapon_part->sub_instances[0], nullptr);
  EXPECT_TRUE(h->flags & HUMAN_ARMED);
  EXPECT_TRUE(h->flags & HUMAN_LEADER);
  EXPECT_EQ(h->leader, rifleman);

  Drone* unarmed = soldier(t, 640, 0, 0);
  EXPECT_FALSE(unarmed->human_data->flags & HUMAN_ARMED);
  EXPECT_EQ(unarmed->human_data->body_parts[10], nullptr);  // nothing in his hand

  Drone* gun = soldier(t, OBJECT_DSHK, 0, 0);
  ASSERT_NE(gun->human_data, nullptr);
  EXPECT_EQ(gun->human_data->leader, gun);
  EXPECT_NE(gun->human_data->muzzle_flash, nullptr);
  EXPECT_NE(gun->human_data->gun_matrix, nullptr);
  // Giving the drone another object frees the state with the flash put back.
  set_drone_object_number(rifleman, 34);
  EXPECT_EQ(rifleman->human_data, nullptr);
}

TEST_F(Soldiers, PosingLiftsTheBodyAndTurnsTheLimbs) {
  Drone* s = soldier(task_of(SIDE_ENEMY), 916, 0, 0);
  HumanData* h = s->human_data;
  h->sequence = 38;  // aiming standing: the phase is the elevation
  h->animation_phase = 10000;
  articulate_because_visible(&s->instance, 0);
  EXPECT_FALSE(h->flags & HUMAN_POSE_CHANGED);
  const ManipulatorFrame& last = manipulator[38].frames[manipulator[38].frame_count - 1];
  EXPECT_EQ(s->instance.sub_instances[0]->relative->z, last.height_offset);
  EXPECT_EQ(s->instance.sub_instances[3]->relative->z, last.height_offset + 512);  // the shoulder
  Matrix3 expected{};
  get_XY_matrix(static_cast<BinaryAngle>(last.angle[1]) * 65536u, 0u - static_cast<BinaryAngle>(last.second_angle[1]) * 65536u,
                expected);
  EXPECT_EQ(*h->body_parts[0], expected);
  // Far away, or unchanged, the body keeps its pose.
  h->animation_phase = 0;
  h->flags |= HUMAN_POSE_CHANGED;
  articulate_because_visible(&s->instance, 2);
  EXPECT_EQ(*h->body_parts[0], expected);
}

TEST_F(Soldiers, DeathsCycleThroughTheEightFallsAndGunCrewsLieAtOnce) {
  Task* t = task_of(SIDE_ENEMY);
  std::vector<int32_t> sequences;
  for (int i = 0; i < 9; ++i) {
    Drone* d = soldier(t, 917, 0, 0);
    kill_human_drone(d, 0);
    sequences.push_back(d->human_data->sequence);
    EXPECT_EQ(d->human_data->action_state, ACTION_DEAD);
    EXPECT_EQ(d->human_data->move_state, MOVE_DYING);
  }
  EXPECT_EQ(sequences[7], 30);
  EXPECT_EQ(sequences[8], 23);
  Drone* crew = soldier(t, 917, 0, 0);
  crew->human_data->flags |= HUMAN_GUN_CREW;
  kill_human_drone(crew, 0);
  EXPECT_EQ(crew->human_data->animation_phase, manipulator[crew->human_data->sequence].total_time);
}

// A team started on its route: each man knows his place in the formation,
// and the men about a gun are its crew.
TEST_F(Soldiers, AStartedTeamKnowsEachMansPlaceAndAGunsMenAreItsCrew) {
  for (const bool gun : {false, true}) {
    SCOPED_TRACE(gun ? "about a gun" : "a squad");
    Drone* leader = soldier(task_of(SIDE_ENEMY), 916, 300000, 300000);
    set_drone_formation_type(leader, 90);
    if (gun) leader->drone_class = DRONE_CLASS_ARTILLERY;
    for (int32_t y : {300000, 340000}) {
      Waypoint* w = append_waypoint(leader);
      w->x = 300000, w->y = y, w->type = WAYPOINT_HUMAN_TURN;
    }
    initialise_drones();
    int32_t expected = get_formation(90)->member_count - 1;
    for (Drone* m = leader->members; m; m = m->next, --expected) {
      EXPECT_EQ(static_cast<int32_t>(m->human_data->flags & HUMAN_SLOT_MASK), expected);
      EXPECT_EQ((m->human_data->flags & HUMAN_GUN_CREW) != 0, gun);
    }
    EXPECT_EQ(expected, 0);
    destroy_all_tasks();
  }
}

TEST_F(Soldiers, KillingABearerKillsTheStretcherTeamAndLeadersHandOn) {
  Task* t = task_of(SIDE_ALLIED);
  Drone* front = soldier(t, 916, 0, 0);
  Drone* rear = create_simple_drone(front, 916);
  set_human_leader(rear, front);
  front->human_data->flags |= HUMAN_FRONT_BEARER;
  rear->human_data->flags |= HUMAN_REAR_BEARER;
  Drone* casualty = soldier(t, OBJECT_CASUALTY, 0, 0);
  // The casualty follows the rear bearer in the list.
  rear->next = casualty;
  kill_human_drone(rear, 0);
  EXPECT_TRUE(front->killed);
  EXPECT_TRUE(casualty->killed);
  rear->next = nullptr;

  Drone* leader = soldier(t, 916, 0, 0);
  Drone* second = create_simple_drone(leader, 916);
  Drone* third = create_simple_drone(leader, 916);
  for (Drone* m : {second, third}) set_human_leader(m, leader);
  // The list runs newest first: third, then second.
  kill_human_drone(third, 0);
  kill_human_drone(leader, 0);
  EXPECT_FALSE(leader->human_data->flags & HUMAN_LEADER);
  EXPECT_TRUE(second->human_data->flags & HUMAN_LEADER);
}

TEST_F(Soldiers, BoardsAHelicopterThatReportsItLandedAndCountsPassengers) {
  Drone* heli = helicopter(100000, 100000, false);
  Drone* man = soldier(task_of(SIDE_ALLIED), 916, 100000 + 20000, 100000);
  man->human_data->flags |= HUMAN_WANTS_TO_BOARD;
  man->heading = ANGLE_THREE_QUARTERS;  // facing the helicopter
  ASSERT_EQ(insert_drone_into_notify_list(man, heli, NOTIFY_LANDED), 1);
  notify_drone_list(heli, NOTIFY_LANDED);
  EXPECT_EQ(man->human_data->action_state, ACTION_GO_TO_BOARD);
  EXPECT_EQ(man->human_data->move_point_kind, POINT_DOOR);
  ASSERT_TRUE(step(man, 2000, [&] { return (man->flags & DRONE_ON_BOARD) != 0; }));
  EXPECT_EQ(man->human_data->action_state, ACTION_NO_MORE);
  // Not the player's helicopter: nobody counts him, nothing is said.
  EXPECT_EQ(get_number_of_passengers(), 0);
  EXPECT_EQ(number_of_humans_boarded, 0);
  EXPECT_TRUE(comms_messages("Soldier Aboard").empty());
}

TEST_F(Soldiers, DeployingMenLeaveThePlayersHelicopterSideBySide) {
  Drone* heli = helicopter(200000, 200000);
  Drone* leader = soldier(task_of(SIDE_ALLIED), 916, 200000, 200000);
  Drone* members[3];
  for (Drone*& m : members) {
    m = create_simple_drone(leader, 916);
    set_human_leader(m, leader);
  }
  // Slots as drone set-up gives them: the newest member last.
  for (int i = 0; i < 3; ++i) members[i]->human_data->flags |= static_cast<uint32_t>(i + 1);
  set_human_deploy(leader);
  set_number_of_passengers(4);
  update_human(leader);  // their first step, riding
  EXPECT_TRUE(leader->flags & DRONE_ON_BOARD);
  ASSERT_EQ(insert_drone_into_notify_list(leader, heli, NOTIFY_LANDED_DOORS_OPEN), 1);
  notify_drone_list(heli, NOTIFY_LANDED_DOORS_OPEN);
  EXPECT_EQ(get_number_of_passengers(), 0);
  EXPECT_EQ(number_of_humans_deployed, 4);
  // Said once for the team, when its leader leaves.
  using Shown = std::vector<std::pair<int32_t, int32_t>>;
  EXPECT_EQ(comms_messages("Troops Deployed"), (Shown{{3, 400}}));
  for (Drone* d : {leader, members[0], members[1], members[2]}) {
    EXPECT_EQ(d->human_data->action_state, ACTION_DISEMBARK);
    EXPECT_FALSE(d->flags & DRONE_ON_BOARD);
    EXPECT_EQ(d->human_data->idle_timer, d == leader ? 0 : 30 * static_cast<int32_t>(d->human_data->flags & 15));
  }
  // The flight model keeps the player's attitude; here it stands level.
  get_transformation_matrix(0, 0, 0, heli->viewpoint.matrix);
  game_clock_time = 1000;
  update_human(leader);
  for (Drone* d : {leader, members[0], members[1], members[2]}) {
    const int32_t slot = static_cast<int32_t>(d->human_data->flags & 15);
    EXPECT_EQ(d->human_data->move_point_kind, POINT_CLEAR_OF_HELICOPTER);
    // Heading north: even slots to the right (east), odd to the left, each
    // 256 further back.
    EXPECT_EQ(d->human_data->move_point.x, 200000 + (slot & 1 ? -6144 : 6144)) << slot;
    EXPECT_NEAR(d->human_data->move_point.y, 200000 + 1792 - 256 * slot, 1) << slot;
    EXPECT_EQ(d->human_data->sequence, SEQUENCE_GET_OUT);
  }
}

}  // namespace
}  // namespace vrel

namespace vrel {
namespace {

// A squad marching north runs into an allied vehicle: the leader orders the
// attack, the men fan out past the waypoint, take aim at the vehicle, and
// the leader calls them back onto the route.
TEST_F(Soldiers, ASquadOnTheMarchEngagesAnEnemyAndRegroups) {
  Drone* tank = create_drone(task_of(SIDE_ALLIED));
  set_drone_position(tank, 300000, 420000, 0);
  tank->drone_class = DRONE_CLASS_TRACKED;
  place_mobile_object(&tank->instance);

  Drone* leader = soldier(task_of(SIDE_ENEMY), 916, 300000, 300000);
  set_drone_formation_type(leader, 90);
  int32_t slot = get_formation(90)->member_count - 1;
  std::vector<Drone*> squad = {leader};
  for (Drone* m = leader->members; m; m = m->next, --slot) {
    m->human_data->flags |= static_cast<uint32_t>(slot);
    set_drone_position(m, 300000, 300000 - 1024 * slot, 0);
    get_transformation_matrix(0, 0, 0, m->viewpoint.matrix);
    place_mobile_object(&m->instance);
    squad.push_back(m);
  }
  for (Drone* d : squad) {
    d->weapon_type = 24;
    d->weapon_slot = 0;
    d->weapon_slots[0].load = 30;
    d->ranges[AIR_WEAPON_MAX_RANGE] = 200000;
  }
  for (int32_t y : {330000, 380000}) {
    Waypoint* w = append_waypoint(leader);
    w->x = 300000, w->y = y, w->speed = 2592, w->type = WAYPOINT_HUMAN_TURN;
  }
  update_human(leader);  // the first step: on the first waypoint, idle
  leader->current_waypoint = leader->first_waypoint->next;
  give_order_to_formation(leader, ACTION_MOVE);
  game_clock_time += 10;
  update_human(leader);
  // The tank is 120000 ahead, inside the leader's 640000 of ground search.
  for (Drone* d : squad) {
    HumanData* h = d->human_data;
    EXPECT_EQ(h->action_state, ACTION_ENGAGE);
    EXPECT_EQ(h->move_point_kind, POINT_ENGAGE);
    EXPECT_EQ(h->target_speed, 5184);
  }
  // Each man's point lies beyond the waypoint along his line through it:
  // the leader's straight ahead, 12800 past it.
  EXPECT_EQ(leader->human_data->move_point.x, 300000);
  EXPECT_NEAR(leader->human_data->move_point.y, 380000 + 12800, 1);

  ASSERT_TRUE(step(leader, 4000, [&] {
    for (Drone* d : squad)
      if (!(d->human_data->flags & HUMAN_IN_POSITION)) return false;
    return true;
  }));
  // In position, the men take aim at the vehicle, standing or kneeling.
  Drone* member = squad[1];
  ASSERT_TRUE(step(leader, 400, [&] {
    const int32_t m = member->human_data->move_state;
    return m == MOVE_AIMING_STANDING || m == MOVE_AIMING_KNEELING;
  }));
  EXPECT_EQ(member->target, &tank->own_target);
  // Then the leader, a thousand ticks after reaching his point, orders the
  // march again.
  ASSERT_TRUE(step(leader, 400, [&] { return leader->human_data->action_state == ACTION_MOVE; }));
  for (Drone* d : squad) EXPECT_EQ(d->human_data->action_state, ACTION_MOVE);
  EXPECT_FALSE(leader->human_data->flags & HUMAN_FINISHED);
}

}  // namespace
}  // namespace vrel

namespace vrel {
namespace {

TEST(MovementFiles, LoadFromTheReadOnlyPathAndFailNamingTheFile) {
  test_support::TemporaryTree tree;
  test_support::make_directories(tree.in_rop("3ddata"));
  test_support::write_text_file(tree.in_rop("3ddata/walk.rot"), "L 2 100 50 1\n" + plain_frame(0, 952, 0) +
                                                                     plain_frame(0, 952, 0));
  register_read_only_path((tree.rop() + "/").c_str());
  ManipulatorSequence s{};
  EXPECT_EQ(Manip_Load(&s, "walk"), 1);
  EXPECT_EQ(s.frame_count, 2);
  EXPECT_EQ(s.frames[1].height_offset, 799);
  release(s);
  EXPECT_EXIT(Manip_Load(&s, "jog"), ::testing::ExitedWithCode(255), "Unable to open movement file jog");
  test_support::make_directories(tree.in_cwd("3DDATA"));
  test_support::write_text_file(tree.in_cwd("3DDATA/run.ROT"), "L 2 100 0 1\n" + plain_frame(0, 0, 0));
  EXPECT_EXIT(Manip_Load(&s, "run"), ::testing::ExitedWithCode(255), "3DDATA.run\\.ROT: the stride");
  register_read_only_path(nullptr);
}

TEST_F(Soldiers, StopsOnlyAtTheEndOfAStrideAndSlowsToArrive) {
  Drone* s = soldier(task_of(SIDE_ENEMY), 916, 100000, 100000);
  HumanData* h = s->human_data;
  const struct {
    int32_t distance;
    bool stride_over;
    int32_t arrived;
  } arrivals[] = {{1279, false, 0}, {1279, true, 1}, {1280, true, 0}, {0, true, 1}};
  for (const auto& c : arrivals) {
    h->move_point = {100000, 100000 + c.distance, 0};
    set_mobile_object(&s->instance, 100000, 100000, 0);
    h->flags = c.stride_over ? h->flags | HUMAN_STEP_COMPLETE : h->flags & ~HUMAN_STEP_COMPLETE;
    EXPECT_EQ(update_human_drone_to_point(s), c.arrived) << c.distance << " " << c.stride_over;
    EXPECT_EQ(s->waypoint_distance, c.distance);
  }
  // Speeds: the stopping speed trunc(d / 3 x 1.688), at least 432; else
  // 1296 a second toward the target speed (a twentieth of a second here).
  const struct {
    int32_t distance, speed, target, kind, after;
  } speeds[] = {
      {30000, 2000, 5184, POINT_ROUTE, 2065},  // far: accelerates by 1296 x 0.05
      {3000, 2000, 5184, POINT_ROUTE, 1688},   // near: slows to the stopping speed
      {300, 2000, 5184, POINT_ROUTE, 432},     // never below 432
      {300, 2000, 2160, POINT_CLIMBING_IN, 2008},  // climbing in: no stopping speed
      {90000, 6040, 9000, POINT_ROUTE, 6048},  // at most 6048
  };
  for (const auto& c : speeds) {
    s->waypoint_distance = c.distance;
    s->speed = c.speed;
    h->target_speed = c.target;
    h->move_point_kind = c.kind;
    adjust_his_speed(s);
    EXPECT_EQ(s->speed, c.after) << c.distance << " " << c.speed;
  }
}

TEST_F(Soldiers, AManAtThePlayersDoorGivesUpWithoutAFreshRequestAndWaves) {
  Drone* heli = helicopter(100000, 100000);
  Drone* man = soldier(task_of(SIDE_ALLIED), 916, 130000, 100000);
  man->human_data->flags |= HUMAN_WANTS_TO_BOARD;
  update_human(man);
  human_board_or_disembark_now(man, heli);
  update_human(man);  // the request is taken: off to the door
  EXPECT_EQ(man->human_data->move_point_kind, POINT_DOOR);
  EXPECT_EQ(man->human_data->move_point.x, 100000 + 6144);
  update_human(man);  // no word from the helicopter since
  EXPECT_EQ(man->human_data->move_point_kind, POINT_WAVE);
  ASSERT_TRUE(step(man, 400, [&] { return man->human_data->action_state == ACTION_WAVE; }));
  ASSERT_TRUE(step(man, 400, [&] { return man->human_data->sequence == wave(man); }));
  EXPECT_FALSE(man->flags & DRONE_ON_BOARD);
}

TEST_F(Soldiers, AStretcherTeamBoardingThePlayersHelicopterCountsThree) {
  Drone* heli = helicopter(100000, 100000);
  Task* t = task_of(SIDE_ALLIED);
  Drone* front = soldier(t, 916, 100000, 100000 + 768 + 100);
  Drone* rear = create_simple_drone(front, 916);
  set_human_leader(rear, front);
  Drone* casualty = soldier(t, OBJECT_CASUALTY, 100000, 100000);
  front->human_data->flags |= HUMAN_FRONT_BEARER;
  rear->human_data->flags |= HUMAN_REAR_BEARER;
  rear->next = casualty;
  HumanData* h = front->human_data;
  h->related_drone = heli;
  h->move_point_kind = POINT_CLIMBING_IN;
  h->move_state = MOVE_MOVING;
  h->action_state = ACTION_GO_TO_BOARD;
  h->flags |= HUMAN_STARTED | HUMAN_REQUEST | HUMAN_STEP_COMPLETE;
  h->sequence = SEQUENCE_GET_IN;
  perform_move_states(front);
  EXPECT_TRUE(front->flags & DRONE_ON_BOARD);
  EXPECT_EQ(get_number_of_passengers(), 3);
  EXPECT_EQ(number_of_humans_boarded, 3);
  using Shown = std::vector<std::pair<int32_t, int32_t>>;
  EXPECT_EQ(comms_messages("Soldier Aboard"), (Shown{{3, 100}}));
  EXPECT_EQ(rear->instance.previous, nullptr);
  rear->next = nullptr;
}

TEST_F(Soldiers, FireControlNeedsRoundsAndClearSkiesForInfraRed) {
  Drone* target = create_drone(task_of(SIDE_ALLIED));
  Drone* s = soldier(task_of(SIDE_ENEMY), 918, 0, 0);
  s->target = &target->own_target;
  s->weapon_slot = 0;
  s->weapon_slots[0].load = 0;
  EXPECT_FALSE(human_can_fire(s, 24));
  EXPECT_FALSE(s->human_data->flags & HUMAN_ARMED);  // he never searches again
  human_acquire_air_or_ground_target(s);
  EXPECT_EQ(s->flare_time, 0);
  s->weapon_slots[0].load = 5;
  initialise_weapon_data();
  const int32_t infra_red = [] {
    for (int32_t w = 1; w < WEAPON_TYPE_COUNT; ++w)
      if (get_weapon_data(w).guidance == GUIDANCE_INFRA_RED) return w;
    return 0;
  }();
  ASSERT_NE(infra_red, 0);
  for (int32_t clouds = 0; clouds <= 3; ++clouds) {
    visual_configuration.clouds = clouds;
    EXPECT_EQ(human_can_fire(s, infra_red), clouds < 2) << clouds;
    EXPECT_TRUE(human_can_fire(s, 24)) << clouds;
  }
  visual_configuration.clouds = 0;
  s->target = nullptr;
}

}  // namespace
}  // namespace vrel

namespace vrel {
namespace {

TEST_F(Soldiers, AHeavyMachineGunTurnsAtItsRatesWithItsGunnerBehindIt) {
  Drone* enemy = create_drone(task_of(SIDE_ALLIED));
  enemy->drone_class = DRONE_CLASS_TRACKED;
  set_drone_position(enemy, 400000, 300000 + 100000, 50000);  // ahead, on the ridge above
  place_mobile_object(&enemy->instance);
  Drone* gun = soldier(task_of(SIDE_ENEMY), OBJECT_DSHK, 400000, 300000);
  gun->heading = ANGLE_QUARTER;  // facing east: a quarter turn off
  gun->ranges[AIR_WEAPON_MAX_RANGE] = 400000;
  Drone* gunner = create_simple_drone(gun, 916);
  set_human_leader(gunner, gun);
  game_clock_time = 1;
  update_human(gun);
  EXPECT_TRUE(gunner->human_data->flags & HUMAN_GUNNER);
  EXPECT_EQ(gunner->human_data->related_drone, gun);
  EXPECT_EQ(gunner->human_data->sequence, SEQUENCE_DSHK);
  EXPECT_EQ(gun->target, nullptr);  // its first search is due after its first waypoint's delay
  game_clock_time = 2;
  update_human(gun);
  ASSERT_EQ(gun->target, &enemy->own_target);
  // A twentieth of a second: a quarter turn a second and 5000 of elevation
  // (225 degrees) a second at the most.
  EXPECT_EQ(gun->heading, ANGLE_QUARTER - static_cast<BinaryAngle>(multiply_fixed(0x40000000, delta_time)));
  EXPECT_EQ(gunner->human_data->animation_phase, multiply_fixed(5000, delta_time));
  EXPECT_EQ(gunner->heading, gun->heading);
  const int32_t behind_x = 400000 + multiply_fixed(-1024, get_sine(gun->heading));
  EXPECT_EQ(gunner->viewpoint.x, behind_x);
  EXPECT_TRUE(gunner->human_data->flags & HUMAN_POSE_CHANGED);
  // Elevation is held to 45 degrees (1000).
  for (int i = 0; i < 40; ++i) make_dshk_track_the_target(gun);
  EXPECT_LE(gunner->human_data->animation_phase, 1000);
  // A dead gunner plays his fall once and the gun stops.
  kill_human_drone(gunner, 0);
  EXPECT_TRUE(gun->human_data->flags & HUMAN_GUNNER_DEAD);
  const BinaryAngle stopped = gun->heading;
  ASSERT_TRUE(step(gun, 100, [&] { return (gun->human_data->flags & HUMAN_GUNNER_DEATH_OVER) != 0; }));
  EXPECT_EQ(gun->heading, stopped);
}

}  // namespace
}  // namespace vrel
