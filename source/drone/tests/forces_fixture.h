// The forces over a small object library of plain boxes: the default drone
// object, the objects with variant lists and their variants, and a soldier.
#pragma once
#include <gtest/gtest.h>

#include <vector>

#include "library/3dvisual/ground_objects.h"
#include "library/3dvisual/mobile_objects.h"
#include "library/3dvisual/object_library.h"
#include "library/maths/random.h"
#include "source/avionics/views.h"
#include "source/drone/drone_tasks.h"
#include "source/drone/soldiers.h"
#include "source/game_state.h"
#include "source/menus/gameplay_grid.h"
#include "source/time_of_day.h"
#include "source/weapons/targets.h"
#include "tools/data_builder/data_3d_model.h"

namespace vrel {

// Builds one object library for the whole suite, in which the listed object numbers share a box
// and differ in how many sub-object slots they have. SetUp() then empties the object map and the
// tasks and clears the waypoint, camera subject and player pointers, so tests share the models but
// not the forces.
class Forces : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    using namespace data_builder;
    const NodePtr body = part(box(-256, 256, -512, 512, 0, 256), Paint{});
    // Makes slots of object number 0, spaced 256 apart in z: a count of three puts them at 0, 256
    // and 512.
    const auto variable_slots = [](int count) {
      std::vector<SubObject> subs;
      for (int i = 0; i < count; ++i) subs.push_back({0, {0, 0, 256.0 * i}});
      return subs;
    };
    std::vector<ObjectModel> models;
    const auto add = [&](int32_t number, int variables) {
      models.push_back({number, 0, "Box", "Plain box", body, variable_slots(variables)});
      // The flag goes onto the model just added, so the boxes can be collided with.
      models.back().flags = OBJECT_COLLIDABLE;
    };
    add(DEFAULT_DRONE_OBJECT, 0);
    for (int32_t number : {99, 222, 234, 237, 990}) add(number, 1);
    add(607, 3);
    add(932, 2);
    add(916, 2);
    for (int32_t number : {54, 93, 201}) add(number, 0);
    for (int32_t number : {614, 620, 707, 856, 857, 858, 859, 862, 944, 947, 958, 964, 979, 1009}) add(number, 0);
    const std::vector<uint8_t> objects = encode_object_library(models);
    const std::vector<uint8_t> textures = encode_texture_library({});
    install_3d_object_library(objects.data(), objects.size(), textures.data(), textures.size(), "forces");
    initialise_drone_headers();
  }
  static void TearDownTestSuite() { release_3d_object_library(); }

  void SetUp() override {
    initialise_mobile_object_map();
    destroy_all_tasks();
    set_current_waypoint(nullptr);
    set_drone_camera_subject(nullptr);
    user_drone = nullptr;
    game_clock_time = 0;
    forces_type = 0;
  }
  void TearDown() override {
    destroy_all_tasks();
    set_current_waypoint(nullptr);
    user_drone = nullptr;
  }

  // A task of the side with `drones` lead drones.
  static Task* make_task(int32_t side, int drones, int32_t type = 9) {
    Task* task = create_task();
    set_task_side(task, side);
    set_task_type(task, type);
    for (int i = 0; i < drones; ++i) create_drone(task);
    return task;
  }
  // Follows the task's list from its first drone, index 0; an index past the end gives null.
  static Drone* drone_at(const Task* task, int index) {
    Drone* d = get_task_drone(task);
    for (int i = 0; i < index && d; ++i) d = d->next;
    return d;
  }
  // An empty slot reads as 0, so a test can compare numbers without checking the pointer. The slot
  // must lie within sub_instances.
  static int32_t sub_object(const Drone* drone, int slot) {
    const Object3dInstance* sub = drone->instance.sub_instances[slot];
    return sub ? sub->object_number : 0;
  }
};

}  // namespace vrel
