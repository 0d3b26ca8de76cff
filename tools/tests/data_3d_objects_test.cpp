// The sample object library read back by the game's own loader.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "library/3dvisual/face_record.h"
#include "library/3dvisual/frame_driver.h"
#include "library/3dvisual/object_buffer.h"
#include "library/3dvisual/object_render.h"
#include "library/graphics/blocks.h"
#include "library/graphics/screen.h"
#include "library/maths/matrix.h"
#include "library/maths/trig_tables.h"
#include "library/maths/vectors.h"
#include "library/3dvisual/object_library.h"
#include "library/3dvisual/palette_3d.h"
#include "library/testkit/test_support.h"
#include "library/3dvisual/visual_3d_hooks.h"
#include "source/drone/drone.h"
#include "source/drone/drone_headers.h"
#include "source/drone/drone_tasks.h"
#include "source/drone/soldiers.h"
#include "source/drone/formation_table.h"
#include "source/drone/player_drone.h"
#include "source/weapons/object_patch_table.h"
#include "source/weapons/player_weapons.h"
#include "source/weapons/weapon_table.h"
#include "tools/data_builder/data_builder.h"

namespace vrel {
namespace {

using Bytes = std::vector<uint8_t>;

// Generates the complete tree on every call, which makes it costly. Keys keep the builder's
// backslashes, and if two files shared a name the later one would win.
std::map<std::string, Bytes> files_by_name() {
  std::map<std::string, Bytes> files;
  for (auto& file : data_builder::make_data_files()) files[file.name] = file.bytes;
  return files;
}

// The library loaded the way the engine loads it, from the tree's files.
class SampleObjects : public ::testing::Test {
 protected:
  // Writes only the files the library and its palette need into a scratch tree, then loads them.
  // Paths on disk use forward slashes while the map keys use backslashes, and `at` throws if the
  // builder stops producing one of them.
  void SetUp() override {
    const auto files = files_by_name();
    test_support::make_directories(tree_.in_cwd("3DDATA"));
    for (const char* name : {"3DOBJS.BIN", "OBJTEXT.BIN", "3DPAL.RGB", "CLEAR.RGB", "OVERCAST.RGB",
                             "GLASS.CMP"}) {
      test_support::write_bytes(tree_.in_cwd(std::string("3DDATA/") + name),
                                files.at(std::string("3DDATA\\") + name));
    }
    // The 3D palette takes the default theatre's ground colours.
    test_support::make_directories(tree_.in_cwd("vurav.wz"));
    for (const char* name : {"TERRAIN.RGB", "TERRCOLS.BIN"}) {
      test_support::write_bytes(tree_.in_cwd(std::string("vurav.wz/") + name),
                                files.at(std::string("vurav.wz\\") + name));
    }
    // The library lives in globals, so whatever an earlier test left loaded is dropped before this
    // tree's files are read.
    release_3d_object_library();
    initialise_3d_objects();
  }
  void TearDown() override { release_3d_object_library(); }
  test_support::TemporaryTree tree_;
};

TEST_F(SampleObjects, HoldEveryNumberTheGameDrawsBy) {
  const int32_t required[] = {152, 11,  257, 384, 385, 62,  125, 127, 387, 441, 442, 482,
                              483, 505, 890, 906, 908, 640, 743, 916, 917, 918, 919, 920,
                              921, 984, 987, 988, 989, 607, 990, 623, 624, 614, 620, 136};
  for (int32_t n : required) EXPECT_TRUE(is_3d_object_number_valid(n)) << n;
  // Unnamed numbers stay empty.
  EXPECT_FALSE(is_3d_object_number_valid(0));
  EXPECT_FALSE(is_3d_object_number_valid(500));
  EXPECT_GE(num_object_textures, 207);
  // The texture numbers run from 0 to 206 without gaps, so each of those slots must hold a
  // picture.
  for (int t = 0; t < 207; ++t) EXPECT_NE(object_textures[t], nullptr) << t;
  // Heights are in 1/256 foot, so this asks for something taller than 40 feet.
  EXPECT_GT(tallest_object, 40 * 256);
}

TEST_F(SampleObjects, KeepTheConventionsTheEngineRelies) {
  for (int32_t n = 0; n < num_3d_objects; ++n) {
    const Object3dHeader* h = object_3d_headers[n];
    // A null header marks a number with no object, so gaps in the numbering are skipped.
    if (!h) continue;
    const Object3dLists& lists = object_3d_lists[n];
    EXPECT_LE(lists.vertex_count, 256) << n;
    EXPECT_LE(lists.normal_count, 256) << n;
    EXPECT_LE(h->min_z, h->max_z) << n;
  }
  // The pad is flat (drawn before everything else of the frame).
  EXPECT_EQ(object_3d_headers[125]->max_z, 0);
  // The big objects have a coarser level and the chain ends.
  for (int32_t n : {607, 127, 482, 700}) {
    // An assertion, because next_level is only worth checking as an object number when the header
    // has a switch range. It is the first link of the chain that is looked up here.
    ASSERT_NE(object_3d_headers[n]->switch_range, LAST_LEVEL_OF_DETAIL) << n;
    EXPECT_TRUE(is_3d_object_number_valid(object_3d_headers[n]->next_level)) << n;
  }
}

TEST_F(SampleObjects, HelicopterTakesItsPodsAndGearFromTheVariableList) {
  Viewpoint world{};
  // The largest positive value on the diagonal and zeros elsewhere make the unrotated matrix in
  // 32-bit fractions.
  for (int i = 0; i < 3; ++i) world.matrix.m[i][i] = 0x7fffffff;
  // The list as the weapon load writes it: cannon pods inboard, a missile
  // rack and an R60 rail outboard, the wingtips empty.
  initialise_weapon_data();
  initialise_vrel_weapons();
  // Indexed by station, even numbers on the left wing and odd on the right. The pair of 10s is
  // therefore the innermost pylon of both wings, 2 sits on the left's second pylon and 9 on the
  // right's second.
  const int32_t codes[VREL_PYLONS] = {10, 10, 2, 9, 0, 0, 0, 0};
  for (int32_t s = 0; s < VREL_PYLONS; ++s) vrel_weapons.stations[s].type = codes[s];
  // Rebuilds vrel_pod_object_numbers from the station types, so it has to follow the loop that
  // sets them and come before the two entries filled in by hand.
  reinitialise_vrel_weapons();
  // The front of the list is not for pylons: entry 0 turns up below as sub-object 5 and entry 2 as
  // sub-object 8.
  vrel_pod_object_numbers[0] = 623;
  vrel_pod_object_numbers[2] = 624;
  Object3dInstance helicopter{};
  construct_3d_object(607, &helicopter, &world, vrel_pod_object_numbers);
  // Stops the test on a mismatch, since the checks below index sub-objects as far as 12.
  ASSERT_EQ(helicopter.sub_instance_count, 13);
  EXPECT_EQ(helicopter.sub_instances[0]->object_number, 608);  // main rotor
  EXPECT_EQ(helicopter.sub_instances[5]->object_number, 623);
  EXPECT_EQ(helicopter.sub_instances[6], nullptr);
  EXPECT_EQ(helicopter.sub_instances[7]->object_number, 613);  // tail rotor
  EXPECT_EQ(helicopter.sub_instances[8]->object_number, 624);
  // The turret mount is sub-object 1 of sub-object 5, the barrel its first.
  Object3dInstance* mount = helicopter.sub_instances[5]->sub_instances[1];
  ASSERT_NE(mount, nullptr);
  EXPECT_EQ(mount->object_number, 626);
  EXPECT_EQ(mount->sub_instances[0]->object_number, 627);
  // Four pylons under each stub wing, inner first: left 0, 2, 4, 6, right
  // 1, 3, 5, 7.
  const int32_t expected[2][4] = {{628, 136, 0, 0}, {628, 677, 0, 0}};
  // Sub-object 11 is the left wing and 12 the right. In `expected`, 0 stands for an empty pylon:
  // stations 0 and 2 give 628 and 136 on the left, stations 1 and 3 give 628 and 677 on the right.
  for (int wing = 0; wing < 2; ++wing) {
    Object3dInstance* stub = helicopter.sub_instances[11 + wing];
    ASSERT_NE(stub, nullptr);
    ASSERT_EQ(stub->sub_instance_count, 4);
    for (int pylon = 0; pylon < 4; ++pylon) {
      const Object3dInstance* pod = stub->sub_instances[pylon];
      // An empty pylon is a null pointer, turned into 0 here so that it can be compared with the
      // table.
      EXPECT_EQ(pod ? pod->object_number : 0, expected[wing][pylon]) << wing << " " << pylon;
    }
    // The cannon pod's one sub-object is its muzzle flash.
    EXPECT_EQ(stub->sub_instances[0]->sub_instances[0]->object_number, 665);
  }
  // The rack carries its four missiles and the rail its two, each with an
  // empty flame slot.
  const Object3dInstance* rack = helicopter.sub_instances[11]->sub_instances[1];
  // The left wing's second pylon is station 2 and the right's is station 3, so their rounds are
  // looked up below under payload codes 2 and 9.
  const Object3dInstance* rail = helicopter.sub_instances[12]->sub_instances[1];
  ASSERT_EQ(rack->sub_instance_count, 4);
  ASSERT_EQ(rail->sub_instance_count, 2);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(rack->sub_instances[i]->object_number, weapons_data[2].round_object);
    EXPECT_EQ(rack->sub_instances[i]->sub_instances[0], nullptr);
  }
  for (int i = 0; i < 2; ++i) EXPECT_EQ(rail->sub_instances[i]->object_number, weapons_data[9].round_object);
  // The helicopter itself is on the stack, but construct_3d_object built a tree of sub-instances
  // under it that has to be released.
  destruct_3d_object(&helicopter);
}

// Every store the weapon load can hang on all eight pylons is in the
// library and builds, eight missile racks (more entries than the list
// keeps) included.
TEST_F(SampleObjects, EveryPylonStoreIsAnObject) {
  initialise_weapon_data();
  Viewpoint world{};
  for (int i = 0; i < 3; ++i) world.matrix.m[i][i] = 0x7fffffff;
  // Code 0 means an empty pylon, so the loop starts at 1.
  for (int32_t code = 1; code < PAYLOAD_CODES; ++code) {
    // Validity is asked for station 0, and a code that passes is then hung on all eight stations.
    if (!is_payload_code_valid(0, code)) continue;
    for (int32_t s = 0; s < VREL_PYLONS; ++s) vrel_weapons.stations[s].type = code;
    reinitialise_vrel_weapons();
    // Walks the full array, not just the pylon entries. Zeros are allowed because empty slots and
    // flames are written as 0.
    for (int32_t entry : vrel_pod_object_numbers)
      EXPECT_TRUE(entry == 0 || is_3d_object_number_valid(entry)) << code << ": " << entry;
    Object3dInstance helicopter{};
    construct_3d_object(607, &helicopter, &world, vrel_pod_object_numbers);
    const Object3dInstance* inner = helicopter.sub_instances[11]->sub_instances[0];
    ASSERT_NE(inner, nullptr) << code;
    // Pylon entries begin at index 3, after the gear and mount entries, so the left wing's
    // innermost pylon must show the object named there.
    EXPECT_EQ(inner->object_number, vrel_pod_object_numbers[3]) << code;
    destruct_3d_object(&helicopter);
  }
}

// A scene of the sample objects drawn through the object buffer at 640 by 480.
struct Placed {
  int32_t number;
  // Offsets from the eye, x to the right and y ahead. Height is not given because draw_scene puts
  // these objects at z = 0.
  double x_feet, y_feet;
  double heading;  // turns
  uint32_t flags = 0;
  const int32_t* variables = nullptr;  // null: the helicopter's pods and gear
};

// `built`: instances of the game's own (drones) queued with the scene.
std::vector<uint8_t> draw_scene(const std::vector<Placed>& scene, double eye_height_feet,
                                double pitch_degrees, int32_t detail,
                                const std::vector<Object3dInstance*>& built = {}) {
  // The engine draws into this buffer through the active screen. The object library, trig tables,
  // 3D palette and solid colours must already be set up, as SampleScene::SetUp does.
  std::vector<uint8_t> pixels(640 * 480, 0);
  Screen* screen = assign_screen(640, 480, 0, pixels.data());
  set_active_screen(screen);
  set_3d_viewport(0, 0, 640, 480);
  // Starting from the defaults on each call keeps one scene's detail setting out of the next. The
  // light is fixed too, so the same scene gives the same picture.
  VisualConfig config = default_visual_config;
  config.object_detail = detail;
  config.light_heading = 0x30000000;
  config.light_pitch = -0x15000000;
  set_3d_visual_configuration(config);
  Viewpoint eye{};
  // The soldier test places its drone around this same point, 0x2000000 in x and y, so the two
  // must change together.
  eye.x = 0x2000000;
  eye.y = 0x2000000;
  eye.z = static_cast<int32_t>(eye_height_feet * 256);
  // 11930465 is 2^32 / 360 rounded, which turns degrees into a binary angle: -8 becomes -95443720.
  // The value goes through int32_t, where a negative pitch fits, before it becomes an angle.
  get_transformation_matrix(0, static_cast<BinaryAngle>(static_cast<int32_t>(pitch_degrees * 11930465)),
                            0, eye.matrix);
  initialise_3d_viewpoint(eye);
  sort_infra_red_colours();
  // Sky above the horizon, ground below (the sky and terrain are not drawn here).
  fill_block(solid_colours[160], 0, 0, 640, 480);
  for (int32_t y = 0; y < 480; ++y) {
    // The horizon row: where depth-forward points at z = 0 project.
    const double t = (y - 240.0) / 240.0 * 0.75;
    // `t` runs from -0.75 at the top row to just under 0.75 at the bottom. At a pitch of -8
    // degrees the tangent adds about 0.1405, so the sum first exceeds 0 at row 196, where the
    // ground begins.
    const double below = t + std::tan(-pitch_degrees * M_PI / 180);
    // The ground goes from colour 8 at the horizon to 17 once `below` reaches 0.3, and stays at 17
    // from there down.
    if (below > 0) fill_block(solid_colours[static_cast<uint8_t>(8 + std::min(9.0, below * 30))], 0, y, 640, 1);
  }
  // Both vectors get their full size now, because the instances point at their viewpoints and the
  // buffer entries point at the instances. Growing either one later would leave those pointers
  // dangling.
  std::vector<Viewpoint> blocks(scene.size());
  std::vector<Object3dInstance> instances(scene.size());
  initialise_object_buffer();
  // Gear, mount and pylons; a rack's four missiles and a rail's two each
  // take an empty flame slot after their pod.
  const int32_t variables[32] = {623, 0, 624, 630, 136, 0, 0, 0, 0, 671, 0, 0, 0, 630, 136, 0, 0, 0, 0, 671, 0, 0, 0};
  for (std::size_t i = 0; i < scene.size(); ++i) {
    blocks[i].x = eye.x + static_cast<int32_t>(scene[i].x_feet * 256);
    blocks[i].y = eye.y + static_cast<int32_t>(scene[i].y_feet * 256);
    blocks[i].z = 0;
    // A heading in turns is scaled by 2^32, so 0.25 becomes 0x40000000. Keep headings at 0 or
    // above and below 1, or the conversion leaves the 32-bit range.
    get_transformation_matrix(static_cast<BinaryAngle>(scene[i].heading * 4294967296.0), 0, 0,
                              blocks[i].matrix);
    // The default list uses 23 of its 32 entries: three for gear and mount, then ten for each
    // wing. A wing's ten are 630, then 136 with four flame slots, 671 with two, and an empty
    // fourth pylon.
    construct_3d_object(scene[i].number, &instances[i], &blocks[i],
                        scene[i].variables ? scene[i].variables : variables);
    instances[i].flags = scene[i].flags;
    ObjectBufferEntry* e = get_object_buffer_space();
    e->type = OBJECT_BUFFER_MOBILE_OBJECT;
    // The range from the eye has to be set before distance_sort_object, which places the entry by
    // it.
    e->range = get_approx_3d_range(blocks[i].x - eye.x, blocks[i].y - eye.y, blocks[i].z - eye.z);
    e->payload.instance = &instances[i];
    distance_sort_object(e);
  }
  // These instances take their position from their own world pointer and still belong to the
  // caller, so they are queued here but not destructed.
  for (Object3dInstance* instance : built) {
    ObjectBufferEntry* e = get_object_buffer_space();
    e->type = OBJECT_BUFFER_MOBILE_OBJECT;
    const Viewpoint& at = *instance->world;
    e->range = get_approx_3d_range(at.x - eye.x, at.y - eye.y, at.z - eye.z);
    e->payload.instance = instance;
    distance_sort_object(e);
  }
  // Entries hold pointers to the instances, so the buffer is flushed before any instance is
  // destructed.
  flush_object_buffer();
  for (auto& instance : instances) destruct_3d_object(&instance);
  destroy_screen(screen);
  return pixels;
}

class SampleScene : public SampleObjects {
 protected:
  // The base class puts the files in place and loads the library first. The palette is built after
  // that, and the solid colours after the palette.
  void SetUp() override {
    SampleObjects::SetUp();
    compute_trig_tables();
    initialise_3d_palette();
    initialise_solid_colours();
  }
  void check_and_keep(const std::vector<uint8_t>& pixels, const std::string& name) {
    // Counts the distinct colour indices in the picture. The backdrop asks for one sky colour and
    // at most ten ground colours, so more than 20 has to come from the objects.
    std::map<uint8_t, int> counts;
    for (uint8_t p : pixels) ++counts[p];
    EXPECT_GT(counts.size(), 20u) << name;  // shaded, textured objects in many colours
    test_support::write_test_picture(test_support::test_picture_name(name), pixels.data(), 640, 480,
                                     640, original_rgb_values);
  }
};

TEST_F(SampleScene, AirfieldAtCloseRange) {
  // The first entry reads as object 607, 8 feet left and 75 feet ahead, turned 0.15 of a turn, or
  // 54 degrees.
  const std::vector<Placed> scene = {
      {607, -8, 75, 0.15},   {990, 45, 150, 0.6, INSTANCE_ALTERNATIVE_LIVERY},
      {700, -60, 130, 0.1},  {703, 30, 95, 0.8},    {704, 75, 200, 0.3},
      {127, -110, 250, 0.05}, {482, 40, 340, 0.0},  {483, -40, 380, 0.0},
      {505, 140, 280, 0},    {906, -170, 320, 0},   {890, 170, 400, 0.25},
      {387, -80, 190, 0},    {441, -140, 150, 0},   {442, 100, 130, 0},
      {387, 200, 250, 0},    {441, -200, 450, 0},   {125, 0, 45, 0},
      {640, 14, 50, 0.5},    {743, 20, 52, 0.4},    {384, -30, 100, 0},
      {257, 55, 110, 0},     {908, -40, 225, 0.0}};
  check_and_keep(draw_scene(scene, 22, -8, 3), "airfield");
}

TEST_F(SampleScene, ObjectsReadFromAFewHundredMetres) {
  // Three to four hundred metres away, through a narrower look down.
  const std::vector<Placed> scene = {{607, -60, 1000, 0.2}, {700, 20, 1050, 0.1},
                                     {703, 70, 1000, 0.8},  {127, -20, 1250, 0.05},
                                     {387, 120, 1150, 0},   {441, -140, 1200, 0}};
  check_and_keep(draw_scene(scene, 60, -3, 3), "distant");
  // The same scene without textures or Gouraud shading still draws.
  check_and_keep(draw_scene(scene, 60, -3, 0), "distant-flat");
}

TEST_F(SampleScene, HelicopterAndTankCloseUp) {
  const std::vector<Placed> scene = {{607, -14, 62, 0.18}, {700, 30, 70, 0.85}, {640, 6, 40, 0.5}};
  check_and_keep(draw_scene(scene, 14, -6, 3), "close");
}

// A rifleman of the forces posed from the sample movement files as the game
// poses him: walking, kneeling to aim high, and fallen.
TEST_F(SampleScene, ASoldierWalksKneelsToAimAndFalls) {
  const auto files = files_by_name();
  for (int32_t i = 0; i < MANIPULATOR_SEQUENCES; ++i) {
    const Bytes& text = files.at(std::string("3DDATA\\") + manipulator_filenames[i] + ".ROT");
    // parse_movement_file returns null on success. Every sequence is loaded because a pose below
    // picks one by its index in `manipulator`.
    ASSERT_EQ(parse_movement_file(reinterpret_cast<const char*>(text.data()), text.size(), &manipulator[i]), nullptr);
  }
  // The drone headers are set up before create_drone and set_drone_object_number are used.
  initialise_drone_headers();
  Task* task = create_task();
  set_task_side(task, SIDE_ENEMY);
  Drone* rifleman = create_drone(task);
  set_drone_object_number(rifleman, 916);
  // Installs the routine that poses a drone as it is drawn. It is a global hook, so it must be
  // taken out again before the test ends.
  shoe_horn_user_object_routine_into_3d_visual(articulate_because_visible);
  const struct {
    const char* name;
    int32_t sequence, phase;
    double heading;  // turns; the eye looks north
    uint32_t checksum;
  } poses[] = {
      {"soldier-walking", 6, 300, 0.75, 0x8d45d688},
      {"soldier-kneeling", 32, 4000, 0.6, 0xc3a81643},
      {"soldier-fallen", 23, 1400, 0.85, 0x6778223c},
  };
  // Each checksum pins the exact picture, so a change to the figure, its movement data, the
  // palette, the lighting or the renderer shows up here. The printed sum is the value the table
  // would need after an intended change.
  for (const auto& pose : poses) {
    // Stands him 14 feet ahead of the eye that draw_scene uses, on the ground.
    set_drone_position(rifleman, 0x2000000, 0x2000000 + 14 * 256, 0);
    rifleman->heading = static_cast<BinaryAngle>(pose.heading * 4294967296.0);
    HumanData* h = rifleman->human_data;
    h->sequence = pose.sequence;
    h->animation_phase = pose.phase;
    // Marks the new sequence and phase as not yet applied. Drawing clears the flag, and the check
    // after draw_scene uses that to show that the hook ran for this pose.
    h->flags |= HUMAN_POSE_CHANGED;
    const std::vector<uint8_t> pixels = draw_scene({}, 4, -8, 3, {&rifleman->instance});
    EXPECT_FALSE(h->flags & HUMAN_POSE_CHANGED) << pose.name;  // posed as he was drawn
    const uint32_t sum = test_support::picture_checksum(pixels.data(), 640, 480, 640);
    EXPECT_EQ(sum, pose.checksum) << pose.name << " " << std::hex << sum;
    test_support::write_test_picture(test_support::test_picture_name(pose.name), pixels.data(), 640, 480, 640,
                                     original_rgb_values);
  }
  // The hook goes first, then the drones, then the movement data they were posed from, so nothing
  // is left pointing at released data.
  shoe_horn_user_object_routine_into_3d_visual(nullptr);
  destroy_all_tasks();
  release_manipulation_data();
}

// The variant parts of the forces and the ground objects the game names.
constexpr int32_t FORCES_VARIANTS[] = {856, 857, 858, 859, 862, 614, 620, 707, 787, 869, 870, 929,
                                       944, 947, 958, 964, 971, 974, 979, 981, 1009};
constexpr int32_t GROUND_NUMBERS[] = {13, 19, 141, 144, 680, 710, 712, 720, 994, 995, 215, 341};

TEST_F(SampleObjects, HoldEveryObjectTheForcesAndTheObjectTableName) {
  initialise_drone_headers();
  int32_t drone_types = 0;
  for (int32_t n = 0; n < DRONE_HEADER_COUNT; ++n) {
    // The header table also has entries that are not drones; these are neither counted nor
    // required to have an object.
    if (!(get_drone_header(n).flags & DRONE_HEADER_IS_DRONE)) continue;
    ++drone_types;
    ASSERT_TRUE(is_3d_object_number_valid(n)) << n;
    EXPECT_NE(object_3d_headers[n]->long_name[0], 0) << n;
  }
  // Pins the number of drone types, so adding or removing one in the header table means changing
  // this figure.
  EXPECT_EQ(drone_types, 104);
  EXPECT_TRUE(is_3d_object_number_valid(34));  // every new drone's first object
  for (int32_t n : FORCES_VARIANTS) EXPECT_TRUE(is_3d_object_number_valid(n)) << n;
  for (int32_t n : GROUND_NUMBERS) EXPECT_TRUE(is_3d_object_number_valid(n)) << n;
  // Every object the game's object table and formations name.
  for (const ObjectPatch& row : patch_info) {
    // Rows with object number 0 name no object.
    if (row.object_number == 0) continue;
    EXPECT_TRUE(is_3d_object_number_valid(row.object_number)) << row.object_number;
  }
  // Formation 0 is left out; the checks begin with number 1.
  for (int32_t f = 1; f < FORMATION_COUNT; ++f) {
    const Formation* formation = get_formation(f);
    for (int32_t m = 0; m < formation->member_count; ++m) {
      EXPECT_TRUE(is_3d_object_number_valid(formation->members[m].object_number))
          << "formation " << f << " member " << m << " object " << formation->members[m].object_number;
    }
  }
  // A house razed on the map becomes its ruin.
  EXPECT_EQ(object_3d_headers[680]->destroyed_form, 710);
  EXPECT_EQ(object_3d_headers[712]->destroyed_form, 720);
}

TEST_F(SampleObjects, CarriersHaveEmptyDeckSpots) {
  Viewpoint world{};
  for (int i = 0; i < 3; ++i) world.matrix.m[i][i] = 0x7fffffff;
  // A list of zeros leaves the variable sub-objects empty.
  const int32_t cleared[20] = {};
  const struct {
    int32_t ship, spots;
  } ships[] = {{130, 8}, {320, 1}, {489, 1}, {571, 0}};
  for (const auto& s : ships) {
    Object3dInstance ship{};
    construct_3d_object(s.ship, &ship, &world, cleared);
    int32_t empty = 0;
    // The comparison adds 1 for each null slot. With the two checks below it shows that the ship
    // has no sub-objects besides its empty spots: for 130 both counts must be 8, and for 571 both
    // 0.
    for (int32_t i = 0; i < ship.sub_instance_count; ++i) empty += ship.sub_instances[i] == nullptr;
    EXPECT_EQ(empty, s.spots) << s.ship;
    EXPECT_EQ(ship.sub_instance_count, s.spots) << s.ship;
    destruct_3d_object(&ship);
  }
  EXPECT_TRUE(object_3d_headers[130]->flags & OBJECT_HAS_DECK);
}

// Every object shows from all four sides, drawn alone at a distance to suit
// its size: nothing drawn inside out, nothing left empty.
TEST_F(SampleScene, EveryObjectShowsFromEverySide) {
  const int32_t cleared[20] = {};
  const std::vector<uint8_t> empty = draw_scene({}, 10, -10, 3);
  for (int32_t n = 1; n < num_3d_objects; ++n) {
    const Object3dHeader* h = object_3d_headers[n];
    if (!h || n == 152) continue;  // the sky dome is seen from inside
    // The largest of the collision radius, the height and one foot, turned from 1/256 foot into
    // feet. The floor of 256 keeps the eye from coming too close to tiny objects: a radius of 1
    // puts the object 3 * 1 + 4 = 7 feet away.
    const double radius = std::max({h->collision_radius, h->max_z - h->min_z, 256}) / 256.0;
    for (double heading : {0.0, 0.25, 0.5, 0.75}) {
      const std::vector<uint8_t> pixels =
          draw_scene({{n, 0, 3 * radius + 4, heading, 0, cleared}}, radius, -18, 3);
      int32_t drawn = 0;
      for (std::size_t i = 0; i < pixels.size(); ++i) drawn += pixels[i] != empty[i];
      EXPECT_GT(drawn, 400) << n << " " << h->long_name << " from " << heading;
    }
  }
}

// The types that wear the alternative colours as enemies show them.
TEST_F(SampleScene, AlternativeColoursChangeHowEveryTypeWithThemLooks) {
  initialise_drone_headers();
  const int32_t cleared[20] = {};
  for (int32_t n = 0; n < DRONE_HEADER_COUNT; ++n) {
    // Only types whose header carries the flag are drawn; the others have no second set of colours
    // to show.
    if (!(get_drone_header(n).flags & DRONE_HEADER_ALTERNATIVE_COLOURS)) continue;
    const Object3dHeader* h = object_3d_headers[n];
    const double radius = std::max(h->collision_radius, 256) / 256.0;
    const std::vector<Placed> own = {{n, 0, 3 * radius + 4, 0.1, 0, cleared}};
    const std::vector<Placed> enemy = {{n, 0, 3 * radius + 4, 0.1, INSTANCE_ALTERNATIVE_LIVERY, cleared}};
    // The two scenes differ in nothing but the livery flag, so any pixel that changes comes from
    // the colours.
    EXPECT_NE(draw_scene(own, radius, -18, 3), draw_scene(enemy, radius, -18, 3)) << n << " " << h->long_name;
  }
}

TEST_F(SampleScene, ArmourAndAircraftAtCloseRange) {
  // construct_3d_object is given no length, so a list has to cover the variable entries its object
  // takes. The lists differ by type: 932 is given two parts, 964 and 958, where the others here
  // are given one.
  const int32_t shilka[] = {862, 0}, fulcrum_down[] = {857, 0}, antonov_down[] = {964, 958, 0};
  const int32_t vrel_gear[] = {859, 0}, gun[] = {981, 0};
  const std::vector<Placed> scene = {
      {93, -40, 120, 0.1},          {93, -10, 140, 0.1, INSTANCE_ALTERNATIVE_LIVERY},
      {99, 30, 130, 0.9, 0, shilka}, {54, 60, 170, 0.85},
      {84, -70, 190, 0.2},          {71, -20, 230, 0.05},
      {216, 80, 120, 0.7},          {422, 50, 95, 0.6},
      {234, -120, 330, 0.15, 0, fulcrum_down}, {932, 140, 460, 0.8, 0, antonov_down},
      {222, 10, 300, 0.55, INSTANCE_ALTERNATIVE_LIVERY, vrel_gear}, {307, -60, 420, 0.3},
      {852, 5, 60, 0.5, 0, gun},     {204, 30, 75, 0.4},
      {13, -140, 260, 0},           {144, 170, 280, 0}};
  check_and_keep(draw_scene(scene, 24, -7, 3), "forces");
}

TEST_F(SampleScene, ShipsAHouseAndABridge) {
  // Both ships get zeros so that their deck spots stay empty. With no list they would take the
  // helicopter's pods and gear from draw_scene.
  const int32_t cleared[20] = {};
  const std::vector<Placed> scene = {{130, -420, 1400, 0.2, 0, cleared}, {320, 380, 1300, 0.8, 0, cleared},
                                     {215, 0, 520, 0.25},               {712, -150, 420, 0.1},
                                     {710, 140, 380, 0.3},              {994, -40, 300, 0},
                                     {1016, 200, 700, 0.6}};
  check_and_keep(draw_scene(scene, 60, -6, 3), "ships");
}

TEST_F(SampleScene, AircraftAndHelicoptersOnTheApron) {
  const int32_t fulcrum_down[] = {857, 0}, frogfoot_down[] = {858, 0};
  const std::vector<Placed> scene = {{234, -45, 130, 0.1, 0, fulcrum_down}, {237, 40, 150, 0.9, 0, frogfoot_down},
                                     {3, -110, 240, 0.2},   {225, 110, 260, 0.75},
                                     {64, -30, 75, 0.3},    {507, 30, 80, 0.6},
                                     {686, -80, 360, 0.15}, {34, 150, 520, 0.7}};
  check_and_keep(draw_scene(scene, 30, -9, 3), "aircraft");
}

TEST_F(SampleScene, BuildingsTowersAndStores) {
  const std::vector<Placed> scene = {{150, -260, 700, 0.05}, {370, 200, 1100, 0},   {4, -700, 1500, 0},
                                     {57, 160, 480, 0},      {43, -90, 420, 0.5},   {270, 330, 760, 0},
                                     {519, -420, 1000, 0.1}, {134, 40, 620, 0.2},   {108, -200, 330, 0.25},
                                     {681, 60, 300, 0.3},    {722, -20, 220, 0},    {390, 120, 230, 0.1}};
  check_and_keep(draw_scene(scene, 80, -6, 3), "buildings");
}

TEST(SampleObjectPalette, LaysOutTheColoursTheEngineNames) {
  const auto files = files_by_name();
  const Bytes& rgb = files.at("3DDATA\\3DPAL.RGB");
  // 224 colours of three bytes each.
  ASSERT_EQ(rgb.size(), 672u);
  // 39 bytes are 13 colours of three bytes each.
  EXPECT_EQ(files.at("3DDATA\\CLEAR.RGB").size(), 39u);
  EXPECT_EQ(files.at("3DDATA\\OVERCAST.RGB").size(), 39u);
  EXPECT_EQ(files.at("3DDATA\\GLASS.CMP").size(), 256u);
  // Adds red, green and blue as ints, so the sum cannot overflow a byte. The highest colour asked
  // for below is 223, the last one the file holds.
  auto brightness = [&](int c) { return rgb[3 * c] + rgb[3 * c + 1] + rgb[3 * c + 2]; };
  // Each shading ramp runs dark to light, so shade falls towards its first colour.
  const int ramps[][2] = {{2, 3}, {5, 16}, {21, 16}, {37, 16}, {53, 8}, {61, 8}, {69, 7}, {76, 7}};
  // Each pair is a first colour and a count: {21, 16} covers colours 21 to 36. Comparison starts
  // at the second colour, so one ramp is never measured against the next.
  for (const auto& r : ramps) {
    for (int i = 1; i < r[1]; ++i) EXPECT_GT(brightness(r[0] + i), brightness(r[0] + i - 1)) << r[0] + i;
  }
  // The infra-red levels rise too, and the sky fades from haze to blue.
  for (int c = 209; c <= 223; ++c) EXPECT_GT(brightness(c), brightness(c - 1)) << c;
  EXPECT_GT(brightness(155), brightness(167));
  // The swatch is drawn only when the variable is set; its value is not used here.
  if (const char* dir = std::getenv("VREL_TEST_PICTURES")) {
    (void)dir;
    // A swatch of the palette: 16 by 14 cells.
    Bytes swatch(16 * 8 * 14 * 8);
    // The picture takes 256 colours but the file gives 224, so the last 32 stay black.
    Bytes palette(768, 0);
    std::copy(rgb.begin(), rgb.end(), palette.begin());
    // Cells are 8 dots square, 16 to a row, and each is filled with its own colour number: dot
    // (20, 9) is in row 1, column 2, so it gets 1 * 16 + 2 = 18.
    for (int y = 0; y < 14 * 8; ++y)
      for (int x = 0; x < 16 * 8; ++x) swatch[y * 128 + x] = static_cast<uint8_t>(y / 8 * 16 + x / 8);
    test_support::write_test_picture(test_support::test_picture_name(), swatch.data(), 128, 112, 128,
                                     palette.data());
  }
}

// Builds the whole tree twice in one process, so state carried over from the first build, such as
// a random generator that is not reseeded, would show as a difference in these two files.
TEST(SampleObjectBytes, AreTheSameOnEveryRun) {
  const auto first = files_by_name(), second = files_by_name();
  EXPECT_EQ(first.at("3DDATA\\3DOBJS.BIN"), second.at("3DDATA\\3DOBJS.BIN"));
  EXPECT_EQ(first.at("3DDATA\\OBJTEXT.BIN"), second.at("3DDATA\\OBJTEXT.BIN"));
}

}  // namespace
}  // namespace vrel
