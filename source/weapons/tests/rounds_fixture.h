// Rounds over flat ground at height 0: an object library of every round
// object of the weapon table (rockets and missiles with a flame slot), the
// flames, and plain boxes for the drones and ground objects they meet.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "library/3dvisual/craters.h"
#include "library/3dvisual/effects_support.h"
#include "library/3dvisual/explosions.h"
#include "library/3dvisual/fragments.h"
#include "library/3dvisual/ground_objects.h"
#include "library/3dvisual/mobile_objects.h"
#include "library/3dvisual/object_library.h"
#include "library/3dvisual/terrain.h"
#include "library/maths/matrix.h"
#include "library/maths/random.h"
#include "library/maths/trig_tables.h"
#include "library/testkit/test_theatre.h"
#include "source/avionics/cockpits.h"
#include "source/avionics/comms_panel.h"
#include "source/avionics/views.h"
#include "source/drone/drone_tasks.h"
#include "source/game_loop.h"
#include "source/game_state.h"
#include "source/menus/game_flow.h"
#include "source/menus/top_ten.h"
#include "source/time_of_day.h"
#include "source/weapons/damage.h"
#include "source/weapons/round_flight.h"
#include "source/weapons/weapon_rounds.h"
#include "source/weapons/weapon_table.h"
#include "source/zknet/serial_link.h"
#include "tools/data_builder/data_3d_model.h"

namespace vrel {

inline constexpr int32_t TANK = 34;        // a plain drone box
inline constexpr int32_t SOLDIER = 916;
inline constexpr int32_t BUNKER = 54;      // a ground object
// Sectors are 2^22 units wide, so a coordinate shifted right by 22 gives its sector and the low 22
// bits its place inside it. MID is the corner of sector 32 on both axes.
inline constexpr int32_t SECTOR = 1 << 22;
// The middle of the theatre, where the tests fly.
inline constexpr int32_t MID = 32 * SECTOR;
// What the player's weapons are fought against.
inline constexpr int32_t TRUCK = 219, T62 = 90, HIP = 686;

// The object library is built once per suite, while SetUp resets the world for each test. Tests
// then fire rounds at drones made by make_drone or at a ground object from place_ground_object,
// and read the global state back. Changes a test makes to the weapon table or the object headers
// are not undone here, so a derived fixture has to restore them.
class Rounds : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { install_models(round_models()); }
  // The library of the suite: every round object, the flames, and boxes.
  static std::vector<data_builder::ObjectModel> round_models() {
    using namespace data_builder;
    compute_trig_tables();
    // The rows must be filled before the loop below can read their round_object numbers.
    // install_models fills them again once the headers exist.
    initialise_weapon_data();
    std::vector<int32_t> round_objects;
    for (const WeaponData& w : weapons_data) {
      if (w.round_object > 0) round_objects.push_back(w.round_object);
    }
    std::vector<ObjectModel> models;
    for (int32_t number : round_objects) {
      // Weapon rows may share a round object, but the library gets each number once, so repeats
      // are skipped.
      bool seen = false;
      for (const ObjectModel& m : models) seen |= m.number == number;
      if (seen) continue;
      models.push_back(box_model(number, 64, 64, false));
      // Undoes the OBJECT_ON_MAP that box_model gives every box.
      models.back().game_flags = 0;
      // An empty slot (object 0) on the tail face: the box reaches from -64 to 64 along y and the
      // nose points to +y.
      models.back().subs.push_back({0, {0, -64, 0}});
      models.back().destroyed_form = 872;
    }
    models.push_back(box_model(872, 16, 16, false));
    models.push_back(box_model(873, 8, 8, false));
    for (int32_t number : {TANK, VREL_HELICOPTER_OBJECT, SOLDIER, 990, 1013, 852})
      models.push_back(box_model(number, 1024, 1024, true));
    models.push_back(box_model(BUNKER, 2048, 2048, true));
    return models;
  }

 public:
  // The box is centred on its origin in x and y but stands on it in z, from 0 to height, so an
  // object placed at height 0 rests on the ground.
  static data_builder::ObjectModel box_model(int32_t number, int32_t half, int32_t height, bool collide) {
    using namespace data_builder;
    ObjectModel m{number, 0, "Box", "Plain box", part(box(-half, half, -half, half, 0, height), Paint{}), {}};
    if (collide) m.flags = OBJECT_COLLIDABLE;
    m.game_flags = OBJECT_ON_MAP;
    return m;
  }
  // A helicopter shaped as the game's: the gear with the gun mount and its
  // barrel, two stub wings of four pylons each, and the pylons' stores with
  // the missiles of racks and rails.
  static std::vector<data_builder::ObjectModel> helicopter_models(std::vector<data_builder::ObjectModel> models) {
    using namespace data_builder;
    // The plain helicopter box goes, because the body with its mounts is added below under the
    // same number.
    std::erase_if(models, [](const ObjectModel& m) { return m.number == VREL_HELICOPTER_OBJECT; });
    // Bombs hang as they fall, without a flame.
    for (ObjectModel& m : models)
      for (int32_t type = WEAPON_KMGU; type <= WEAPON_FAE500; ++type)
        if (m.number == weapons_data[type].round_object) m.subs.clear();
    const auto plain = [](int32_t number, std::vector<SubObject> subs = {}) {
      ObjectModel m = Rounds::box_model(number, 64, 64, false);
      m.subs = std::move(subs);
      return m;
    };
    ObjectModel body = Rounds::box_model(VREL_HELICOPTER_OBJECT, 1024, 1024, true);
    // Thirteen slots are filled first so that the fixed indices below exist; those not overwritten
    // keep model 873.
    for (int i = 0; i < 13; ++i) body.subs.push_back({873, {0, 0, 0}});
    body.subs[5] = {0, {-512, 2560, 0}};  // gear, the gun mount under it
    body.subs[6] = {0, {0, 5000, 0}};     // nose mount
    body.subs[8] = {0, {512, 2560, 0}};
    body.subs[11] = {621, {-1700, 0, 900}};
    body.subs[12] = {622, {1700, 0, 900}};
    models.push_back(body);
    for (int32_t wing : {621, 622}) {
      const double side = wing == 621 ? -1 : 1;
      std::vector<SubObject> pylons;
      // Pylons run outwards from the wing root at 300, 700, 1100 and 1500 units, to negative x on
      // wing 621 and positive x on 622.
      for (int i = 0; i < 4; ++i) pylons.push_back({0, {side * (300 + 400 * i), 0, -200}});
      models.push_back(plain(wing, pylons));
    }
    // The gun is a chain of 623, 626 and 627. With no rotation the offsets add up, which puts 627
    // at 800 ahead of and 150 below the origin of 623.
    models.push_back(plain(623, {{873, {0, 0, -300}}, {626, {0, 600, 0}}}));
    for (int32_t leg : {624, 614, 620}) models.push_back(plain(leg));
    models.push_back(plain(626, {{627, {0, 200, -150}}}));
    models.push_back(plain(627));
    // Taken from the weapon table, so the table must be initialised before this call; round_models
    // does that.
    const int32_t hellfire = weapons_data[WEAPON_AGM_114A].round_object;
    const int32_t r60 = weapons_data[WEAPON_R60_AAM].round_object;
    models.push_back(plain(136, {{hellfire, {-100, 0, -100}}, {hellfire, {100, 0, -100}},
                                 {hellfire, {-100, 0, -300}}, {hellfire, {100, 0, -300}}}));
    for (int32_t rail : {671, 677}) models.push_back(plain(rail, {{r60, {-100, 0, -100}}, {r60, {100, 0, -100}}}));
    models.push_back(plain(628, {{0, {0, 900, -200}}}));
    for (int32_t store : {665, 137, 147, 617, 618, 619, 666, 667}) models.push_back(plain(store));
    // What the fight is fought against: a truck, a tank, a helicopter.
    for (int32_t target : {TRUCK, T62, HIP}) models.push_back(Rounds::box_model(target, 1024, 1024, true));
    return models;
  }
 protected:
  static void install_models(const std::vector<data_builder::ObjectModel>& models) {
    using namespace data_builder;
    const std::vector<uint8_t> objects = encode_object_library(models);
    const std::vector<uint8_t> textures = encode_texture_library({});
    install_3d_object_library(objects.data(), objects.size(), textures.data(), textures.size(), "rounds");
    initialise_weapon_data();  // the game fields of the headers
    initialise_drone_headers();
    // Only the storage is filled here; SetUp points terrain_grid at it before each test.
    grid() = test_support::make_test_grid();
  }
  static void TearDownTestSuite() {
    terrain_grid = nullptr;
    release_3d_object_library();
  }
  static std::vector<uint8_t>& grid() {
    static std::vector<uint8_t> g;
    return g;
  }

  void SetUp() override {
    terrain_grid = reinterpret_cast<const GridPost*>(grid().data());
    // Drops the pointer an earlier test's place_ground_object left in its sector, so no ground
    // object carries over.
    std::fill(std::begin(static_sector_lists), std::end(static_sector_lists), nullptr);
    initialise_mobile_object_map();
    initialise_explosions_ring();
    initialise_craters();
    destroy_all_tasks();
    user_drone = nullptr;
    game_clock_time = 0;
    game_mode = GAME_MODE_SINGLE;
    game_flow = GAME_FLOW_SINGLE_MISSIONS;
    forces_type = 0;
    invulnerable = 0;
    serial_link_connected = 0;
    vrel_faults = 0;
    view_mode = VIEW_EXTERNAL;
    visual_configuration.clouds = 0;
    vp = {};
    vp.z = 100000;
    mat_identity_3x3(vp.matrix);
    set_step(0.005);
    // Fixed seeds make the tests that count random outcomes repeatable.
    random_number_seed = 12345;
    seed_runtime_random_number(1);
    initialise_die_flag();
    initialise_comms_panel();
    initialise_weapons();
    quick_start_score = 0;
  }
  void TearDown() override {
    // Rounds are cleared before the drones, since a round can hold pointers to a drone's
    // own_target.
    initialise_rounds();
    deinitialise_fragments();
    destroy_all_tasks();
    user_drone = nullptr;
  }

  static void initialise_explosions_ring() {
    for (ExplosionRecord& e : explosion_buffer) e = {};
    next_explosion = 0;
  }
  // Counts the slots in use, not the explosions ever made, so it can't pass the size of the
  // buffer. Compare it with an earlier count.
  static int32_t explosions_made() {
    int32_t n = 0;
    for (const ExplosionRecord& e : explosion_buffer) n += e.type != EXPLOSION_FREE;
    return n;
  }
  static int32_t craters_made() {
    int32_t n = 0;
    // A negative object_number marks a free crater slot.
    for (const CraterRecord& c : long_life_crater_buffer) n += c.object_number >= 0;
    for (const CraterRecord& c : short_life_crater_buffer) n += c.object_number >= 0;
    return n;
  }

  // One simulation step of `seconds`.
  static void set_step(double seconds) {
    frame_time = seconds;
    // The same step as a fraction of 2^31, for the fixed-point code: 0.05 becomes 107374182. Both
    // values must change together, and the step must stay below one second, as 1.0 would not fit
    // in an int32_t.
    delta_time = static_cast<int32_t>(seconds * 2147483648.0);
  }

  // A drone of the side at the point, on the mobile object map.
  static Drone* make_drone(int32_t side, int32_t object, const Vector3& at, int32_t heading = 0) {
    Task* task = create_task();
    set_task_side(task, side);
    set_task_type(task, 9);
    Drone* drone = create_drone(task);
    set_drone_object_number(drone, object);
    set_drone_attitude(drone, static_cast<BinaryAngle>(heading), 0, 0);
    set_drone_position(drone, at.x, at.y, at.z);
    // The owner fields lead from the instance on the map back to its drone, and own_target leads
    // from the drone to the instance. Tests pass own_target as a round's shooter or target.
    drone->instance.owner_kind = INSTANCE_OWNER_DRONE;
    drone->instance.owner = drone;
    drone->own_target.kind = TARGET_MOBILE_OBJECT;
    drone->own_target.object = &drone->instance;
    // Just these two objects get a class here; for others the test sets drone_class itself if it
    // matters.
    if (object == TANK) drone->drone_class = DRONE_CLASS_TRACKED;
    if (object == VREL_HELICOPTER_OBJECT) drone->drone_class = DRONE_CLASS_HELICOPTER;
    // Comes last, so that the drone enters the map at the position set above.
    place_mobile_object(&drone->instance);
    return drone;
  }

  static Viewpoint launch_point(const Vector3& at, BinaryAngle heading = 0, BinaryAngle pitch = 0) {
    Viewpoint v{};
    v.x = at.x;
    v.y = at.y;
    v.z = at.z;
    get_transformation_matrix(heading, pitch, 0, v.matrix);
    return v;
  }

  static int32_t header_strength(int32_t object) { return object_3d_headers[object]->strength; }

  // Ground objects of one sector: records kept here, listed for the engine.
  struct GroundList {
    std::vector<int16_t> words;
    // Points into words, so the result holds only until the vector is next assigned.
    GroundObjectRecord* records() { return get_ground_object_records(words.data()); }
  };
  static GroundList& ground_list() {
    static GroundList list;
    return list;
  }
  // A ground object of the side at the point (256-unit steps in its sector).
  static GroundObjectRecord* place_ground_object(int32_t object, const Vector3& at, int32_t side) {
    GroundList& list = ground_list();
    // One count word and six words for a single record. There is one shared list, so a second call
    // overwrites the object placed before.
    list.words.assign(1 + 6, 0);
    list.words[0] = 1;
    GroundObjectRecord& r = *list.records();
    r.object_number = static_cast<uint16_t>(object);
    // Keeps the offset within the sector in 256-unit steps and drops the remainder: 300000 past a
    // sector's edge is stored as 1171, which reads back as 299776. The height in at.z is not used.
    r.x = static_cast<uint16_t>((at.x & (SECTOR - 1)) >> 8);
    r.y = static_cast<uint16_t>((at.y & (SECTOR - 1)) >> 8);
    // The side sits from bit 1 upwards, leaving bit 0 clear.
    r.flags = static_cast<uint16_t>(side << 1);
    // Lists are indexed by x sector times 64 plus y sector, so a point at MID, MID uses entry 32 x
    // 64 + 32 = 2080. Nothing checks the range: the point must lie inside the 64 by 64 sectors.
    static_sector_lists[(at.x >> 22) * 64 + (at.y >> 22)] = list.words.data();
    return &r;
  }

  static int32_t count_comms(const char* text) {
    int32_t n = 0;
    // Messages whose time has run out are ignored, and the text must match exactly.
    for (const CommsMessage& m : comms.comms_panel) n += m.time_left > 0 && std::strcmp(m.text, text) == 0;
    return n;
  }
};

}  // namespace vrel
