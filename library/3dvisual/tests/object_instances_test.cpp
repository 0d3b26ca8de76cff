/*
 * Builds trees of object instances from a small library made in memory and checks how they are
 * filled, refused, placed and taken down. The library and tallest_object are shared by the whole
 * process, so a test installs or releases the library before it relies on it. A tree is then
 * constructed, read or moved, maintained so that world places follow the relative ones, and
 * destructed. The last test goes through real files instead, to show when they are read.
 */
#include <gtest/gtest.h>

#include <cstdio>

#include "library/3dvisual/object_library.h"
#include "library/3dvisual/tests/object_image_test_support.h"
#include "library/debug/debug_log.h"
#include "library/testkit/test_support.h"

namespace vrel {
namespace {

using test::identity_viewpoint;
using test::TestObject;

// A quarter turn about z: right (0, -1, 0), forward (1, 0, 0).
Matrix3 facing_east() {
  // Row 0 is the right axis, row 1 forward and row 2 up; the entries not set here must be 0, which
  // the braces ensure.
  Matrix3 m{};
  m.m[0][1] = -0x7fffffff;
  m.m[1][0] = 0x7fffffff;
  m.m[2][2] = 0x7fffffff;
  return m;
}

// 1: subs [variable, variable, 3]; 2: sub [variable]; 3: sub [variable];
// 4, 5, 6 plain.
void install_tree_library() {
  Viewpoint place = identity_viewpoint(100, 0, 0);
  std::vector<TestObject> objects;
  TestObject one{1};
  // A sub-object number of 0 marks a variable slot, whose object comes from the caller's list at
  // construction; 3 is fixed and takes nothing from that list.
  one.subs = {{0, place}, {0, place}, {3, place}};
  one.height = 300;
  TestObject two{2};
  two.subs = {{0, place}};
  TestObject three{3};
  three.subs = {{0, place}};
  three.height = 900;
  // The table has 8 slots, so 0 and 7 are in range but have no object.
  objects = {one, two, three, TestObject{4}, TestObject{5}, TestObject{6}};
  test::install_images(test::object_image(objects, 8), test::texture_image(1));
}

TEST(ObjectInstances, PlainObjectInCallerMemoryAllocatesNothing) {
  install_tree_library();
  Object3dInstance instance{};
  instance.owner_kind = INSTANCE_OWNER_DRONE;
  instance.flags = INSTANCE_ALTERNATIVE_LIVERY | INSTANCE_DESTROYED;
  Viewpoint world = identity_viewpoint();
  // The caller supplies both the instance and its world place, and object 4 has no sub-objects, so
  // there is nothing to allocate and a null variable list does no harm.
  EXPECT_EQ(construct_3d_object(4, &instance, &world, nullptr), &instance);
  EXPECT_EQ(instance.allocation, nullptr);
  EXPECT_EQ(instance.sub_instances, nullptr);
  EXPECT_EQ(instance.sub_instance_count, 0);
  EXPECT_EQ(instance.world, &world);
  EXPECT_EQ(instance.relative, nullptr);
  EXPECT_EQ(instance.owner_kind, INSTANCE_OWNER_DRONE);  // the top keeps the caller's
  EXPECT_EQ(instance.flags, INSTANCE_DESTROYED);         // livery bit cleared
  destruct_3d_object(&instance);
  // The 900 is the height of object 3, while the instance was of object 4 with height 0: the value
  // belongs to the installed library, not to what was constructed.
  EXPECT_EQ(tallest_object, 900);
}

TEST(ObjectInstances, VariableListIsConsumedDepthFirst) {
  install_tree_library();
  // Slot 0 of object 1 takes 2, whose own variable slot takes 6 before the walk returns; slot 1
  // takes 0. Slot 2 is fixed, so only the slot inside object 3 takes a number, 5. The 99 is left
  // over, and would be refused as unknown if it were read.
  const int32_t variables[] = {2, 6, 0, 5, 99};
  Object3dInstance* top = construct_3d_object(1, nullptr, nullptr, variables);
  ASSERT_NE(top->allocation, nullptr);
  ASSERT_EQ(top->sub_instance_count, 3);
  ASSERT_NE(top->sub_instances[0], nullptr);
  EXPECT_EQ(top->sub_instances[0]->object_number, 2);
  EXPECT_EQ(top->sub_instances[0]->sub_instances[0]->object_number, 6);
  EXPECT_EQ(top->sub_instances[1], nullptr);  // a 0 leaves the slot empty
  EXPECT_EQ(top->sub_instances[2]->object_number, 3);
  EXPECT_EQ(top->sub_instances[2]->sub_instances[0]->object_number, 5);
  EXPECT_EQ(top->sub_instances[2]->relative->x, 100);
  EXPECT_EQ(top->sub_instances[2]->owner_kind, INSTANCE_OWNER_NONE);
  destruct_3d_object(top);
}

TEST(ObjectInstances, NullVariableListIsFatal) {
  install_tree_library();
  install_debug_log();
  // The first slot of object 1 is variable, so a list is needed at once. EXPECT_EXIT runs the call
  // in a child process and matches the exit code and the error output.
  EXPECT_EXIT(construct_3d_object(1, nullptr, nullptr, nullptr), testing::ExitedWithCode(10),
              "Variable sub-object list is a NULL pointer\\.");
}

TEST(ObjectInstances, NumbersWithoutObjectsAreRefused) {
  install_tree_library();
  install_debug_log();
  EXPECT_FALSE(is_3d_object_number_valid(7));   // in range, no header
  EXPECT_FALSE(is_3d_object_number_valid(8));   // past the table
  EXPECT_FALSE(is_3d_object_number_valid(-1));
  EXPECT_TRUE(is_3d_object_number_valid(6));
  for (int32_t bad : {7, 8, -1, 0x7fffffff}) {
    EXPECT_EXIT(construct_3d_object(bad, nullptr, nullptr, nullptr), testing::ExitedWithCode(10),
                "Unknown 3D object number") << bad;
  }
  // A variable list naming a missing object is refused the same way.
  const int32_t variables[] = {7, 0, 0};
  EXPECT_EXIT(construct_3d_object(1, nullptr, nullptr, variables), testing::ExitedWithCode(10),
              "Unknown 3D object number 7");
}

TEST(ObjectInstances, MaintenancePlacesSubInstancesInTheirParentsAxes) {
  install_tree_library();
  test::compute_sine_table_3d();
  // Object 4 fills slot 0 and is the child; 5 goes to the variable slot inside object 3 and is the
  // grandchild.
  const int32_t variables[] = {4, 0, 5};
  Object3dInstance* top = construct_3d_object(1, nullptr, nullptr, variables);
  *top->world = identity_viewpoint(1000, 2000, 3000);
  top->world->matrix = facing_east();
  Object3dInstance* child = top->sub_instances[0];
  *child->relative = identity_viewpoint(100, 40, -8);
  child->relative->matrix = facing_east();
  Object3dInstance* grandchild = top->sub_instances[2]->sub_instances[0];
  // The grandchild's place depends on its parent's new one, so a single call on the top must carry
  // the move down both levels.
  maintain_3d_object(top);
  // (100, 40, -8) along right (0, -1, 0), forward (1, 0, 0) and up.
  EXPECT_EQ(child->world->x, 1040);
  EXPECT_EQ(child->world->y, 1900);
  EXPECT_EQ(child->world->z, 2992);
  // Two quarter turns: facing south.
  EXPECT_EQ(child->world->matrix.m[1][1], -0x7ffffffe);
  // One unit short of full scale: 0x7fffffff squared and divided by 2^31 is just above 0x7ffffffe,
  // and the fraction is dropped.
  EXPECT_EQ(child->world->matrix.m[0][0], -0x7ffffffe);
  // The grandchild sits 100 right of its parent, which sits 100 right of the top.
  EXPECT_EQ(grandchild->world->x, 1000);
  // Object 3 stands at y 2000 - 100 = 1900, and its own right axis, turned with the top, takes the
  // grandchild another 100 to 1800.
  EXPECT_EQ(grandchild->world->y, 1800);
  EXPECT_EQ(top->world->x, 1000);  // the top is not moved

  // A scaled offset; a zero offset lands on the parent whatever the scale.
  child->scaled = 1;
  // Scales apply to the offset before it is turned into the parent's axes: (100, 40, -8) becomes
  // (200, 20, -24), which gives x 1000 + 20, y 2000 - 200 and z 3000 - 24.
  child->x_scale = 2 * INSTANCE_SCALE_ONE;
  child->y_scale = INSTANCE_SCALE_ONE / 2;
  child->z_scale = 3 * INSTANCE_SCALE_ONE;
  maintain_3d_object(top);
  EXPECT_EQ(child->world->x, 1020);
  EXPECT_EQ(child->world->y, 1800);
  EXPECT_EQ(child->world->z, 2976);
  child->relative->x = child->relative->y = child->relative->z = 0;
  child->x_scale = 0x7fffffff;
  maintain_3d_object(top);
  EXPECT_EQ(child->world->x, 1000);
  EXPECT_EQ(child->world->y, 2000);
  EXPECT_EQ(child->world->z, 3000);
  destruct_3d_object(top);
}

TEST(ObjectInstances, LibraryIsReadOnce) {
  test_support::TemporaryTree tree;
  test_support::make_directories(tree.in_cwd("3DDATA"));
  test_support::write_bytes(tree.in_cwd("3DDATA/3DOBJS.BIN"),
                            test::object_image({TestObject{2}}, 3));
  test_support::write_bytes(tree.in_cwd("3DDATA/OBJTEXT.BIN"), test::texture_image(2));
  // A library left in memory by an earlier test would keep the files from being read.
  release_3d_object_library();
  initialise_3d_objects();
  EXPECT_EQ(num_3d_objects, 3);
  EXPECT_EQ(num_object_textures, 2);
  // With the file gone, a second read would end the process, so getting past the next call shows
  // that none took place.
  std::remove(tree.in_cwd("3DDATA/3DOBJS.BIN").c_str());
  initialise_3d_objects();  // the library is in memory: no read, no fatal report
  EXPECT_TRUE(is_3d_object_number_valid(2));
  release_3d_object_library();
}

}  // namespace
}  // namespace vrel
