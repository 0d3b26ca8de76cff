// Damaged library files are refused with a report naming the file and the
// fault, never read past their end.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "library/3dvisual/object_library.h"
#include "library/3dvisual/tests/object_image_test_support.h"
#include "library/debug/debug_log.h"
#include "library/testkit/test_support.h"

namespace vrel {
namespace {

using test::Bytes;
using test::TestObject;

// Header fields by their offset in the record.
constexpr std::size_t KIND = 0x00, SWITCH_RANGE = 0x04, NEXT_LEVEL = 0x08, SUB_OBJECTS = 0x2c,
                      VERTICES = 0x34, NORMALS = 0x38, FACE_LIST = 0x3c, OUTLINE = 0x40;

// memcpy allows any alignment but reads in the machine's byte order, so it agrees with set_32 on a
// little-endian machine.
int32_t get_32(const Bytes& b, std::size_t at) {
  int32_t v;
  std::memcpy(&v, b.data() + at, 4);
  return v;
}

// Object 1: a lit triangle with a secondary face, a decision plane and a
// textured face; object 2 plain; object 3 a grid object.
struct Library {
  // The places are stored in the order of the objects, so index 0 is object 1: header(1) in a
  // damage case goes with a report about object 2.
  Library() {
    TestObject one{1};
    one.vertices = {{0, 0, 0}, {10, 0, 0}, {0, 0, 10}};
    // With a single normal, 0 is the one valid normal number and 1 is already out of range.
    one.normals = {{0, -127, 0}};
    // The damage cases address this program by byte. The primary face starts at 0, the secondary
    // at 8, the plane at 16, its lists A and B at 27 and 28, the textured face at 29 and the
    // closing end at 44. The secondary's length of 6 counts the bytes after the length itself, 10
    // to 15.
    one.program = {0, 11, 3, 9, 0, 0, 1, 2,              // primary shaded face
                   1, 6, 2, 3, 9, 0, 1, 2,               // secondary flat face
                   2, 3, 0, 1, 2, 6, 0, 2, 0, 1, 0,      // plane: end +6, A +2, B +1
                   7, 7,                                 // lists A and B
                   0, 7, 3, 1, 2, 5, 0, 0, 0, 1, 15, 0, 2, 0, 15,  // textured face
                   7};
    TestObject two{2};
    two.vertices = {{0, 0, 0}};
    TestObject three{3};
    three.kind = OBJECT_KIND_GRID;
    // The second vertex holds 0 and 64, both ends of the range a grid index may have, so the
    // fixture shows that the limits themselves are accepted.
    three.vertices = {{32, 32, 32}, {64, 0, 33}};
    // Slot 0 stays empty. Object 3 is written last and its program is the single byte 7, so the
    // last byte of the image is that end code.
    objects = test::object_image({one, two, three}, 4, &places);
    // Six textures make 5, the number used by object 1, the highest valid one.
    textures = test::texture_image(6);
  }
  std::size_t header(int i) const { return places[i].header; }
  // Turns a header-relative offset into a position in the image. It reads the offset from the
  // current bytes, so a case that changes the field must ask for the old list first.
  std::size_t list(int i, std::size_t field) const {
    return header(i) + get_32(objects, header(i) + field);
  }
  Bytes objects, textures;
  std::vector<test::ObjectPlace> places;
};

// Shows that the undamaged image is accepted, so that a refusal in the next test comes from its
// damage alone.
TEST(ObjectLibraryLoad, TheFixtureItselfLoads) {
  Library l;
  test::install_images(l.objects, l.textures);
  EXPECT_EQ(num_3d_objects, 4);
  EXPECT_EQ(object_3d_lists[1].vertex_count, 3);
  EXPECT_EQ(object_3d_lists[3].vertex_count, 2);
  EXPECT_EQ(object_textures[5]->texels[0], 6);
  EXPECT_EQ(object_textures[5]->size, 16);
}

TEST(ObjectLibraryLoad, CorruptFilesAreRefusedByName) {
  // The damage edits a fixture of its own, the message is matched as a regular expression against
  // the report, and what names the row when it fails.
  struct Case {
    const char* what;
    std::function<void(Library&)> damage;
    const char* message;
  };
  // Program offsets are signed 16-bit values counted from the byte after their field. List A's
  // field is at 23, so -9 gives 25 - 9 = 16, the plane itself, and a high byte of 0x70 gives a
  // target far past the image. The end field is at 21, so -10 gives 23 - 10 = 13, before the
  // plane. In the texture rows, byte 8 of the image holds the offset of texture 1.
  const std::vector<Case> cases = {
      {"no count", [](Library& l) { l.objects.resize(3); }, "3DOBJS.BIN: too short for its count"},
      {"count beyond the file", [](Library& l) { test::set_32(l.objects, 0, 0x10000000); },
       "count larger than the file"},
      {"negative count", [](Library& l) { test::set_32(l.objects, 0, -1); }, "count larger than the file"},
      {"header past the end",
       [](Library& l) { test::set_32(l.objects, 8, static_cast<int32_t>(l.objects.size() - 100)); },
       "object 1: header outside the file"},
      {"unknown kind", [](Library& l) { test::set_32(l.objects, l.header(1) + KIND, 2); },
       "object 2: unknown kind"},
      {"vertex list outside",
       [](Library& l) { test::set_32(l.objects, l.header(0) + VERTICES, 0x7fff0000); },
       "object 1: list outside the file"},
      {"vertex list before the file",
       [](Library& l) { test::set_32(l.objects, l.header(0) + VERTICES, -0x7fff0000); },
       "object 1: list outside the file"},
      {"more than 256 vertices", [](Library& l) { test::set_32(l.objects, l.list(1, VERTICES), 300); },
       "object 2: more than 256 vertices"},
      {"vertices past the end",
       [](Library& l) {
         // Moves the vertex list of object 2 onto the last four bytes of the image: the count of 1
         // takes two of them, and the two that remain cannot hold a vertex of six bytes.
         test::set_32(l.objects, l.header(1) + VERTICES,
                      static_cast<int32_t>(l.objects.size() - l.header(1) - 4));
         l.objects[l.objects.size() - 4] = 1;
         l.objects[l.objects.size() - 3] = 0;
       },
       "vertex list runs past the end"},
      {"lit normals over 256",
       [](Library& l) { l.objects[l.list(0, NORMALS)] = 0x2c; l.objects[l.list(0, NORMALS) + 1] = 1; },
       "object 1: more than 256 lit normals"},
      {"missing face list", [](Library& l) { test::set_32(l.objects, l.header(1) + FACE_LIST, 0); },
       "object 2: missing list"},
      {"sub-object count past the end",
       [](Library& l) {
         // The list starts eight bytes before the end, so after its count of 1 there are four
         // bytes left: room for the sub-object's number but not for its Viewpoint.
         const std::size_t at = l.objects.size() - 8;
         test::set_32(l.objects, l.header(1) + SUB_OBJECTS, static_cast<int32_t>(at - l.header(1)));
         test::set_32(l.objects, at, 1);
       },
       "object 2: sub-object list runs past the end"},
      {"grid index above 64", [](Library& l) { l.objects[l.list(2, VERTICES) + 2 + 6] = 65; },
       "object 3: grid vertex index above 64"},
      {"outline of 33 points",
       [](Library& l) {
         // Point the outline at the vertex list: 3 polygons, the first of 0
         // points, then one of 33.
         const std::size_t at = l.list(1, VERTICES);
         // The bytes written below form the 16-bit words 2, 0 and 33. The high byte of the first
         // word is already 0, and all of them fall within the eight bytes of the original count
         // and single vertex.
         test::set_32(l.objects, l.header(1) + OUTLINE, static_cast<int32_t>(at - l.header(1)));
         l.objects[at] = 2;
         l.objects[at + 2] = 0;
         l.objects[at + 3] = 0;
         l.objects[at + 4] = 33;
         l.objects[at + 5] = 0;
       },
       "plan outline polygon of more than 32 points"},
      {"render mode 22", [](Library& l) { l.objects[l.list(0, FACE_LIST) + 1] = 22; },
       "object 1: Illegal render mode encountered in 3D object data."},
      {"unknown opcode", [](Library& l) { l.objects[l.list(0, FACE_LIST)] = 9; },
       "object 1: Illegal face type encountered in 3D object data."},
      {"vertex number out of range", [](Library& l) { l.objects[l.list(0, FACE_LIST) + 5] = 3; },
       "object 1: vertex number out of range"},
      {"vertex twice in a face", [](Library& l) { l.objects[l.list(0, FACE_LIST) + 6] = 0; },
       "object 1: vertex used twice in one face"},
      {"normal number out of range", [](Library& l) { l.objects[l.list(0, FACE_LIST) + 4] = 1; },
       "object 1: normal number out of range"},
      {"secondary length wrong", [](Library& l) { l.objects[l.list(0, FACE_LIST) + 9] = 7; },
       "secondary face length does not match"},
      {"list offset outside the file",
       [](Library& l) { l.objects[l.list(0, FACE_LIST) + 16 + 8] = 0x70; },
       "display program offset outside the file"},
      {"list calls itself",
       [](Library& l) { l.objects[l.list(0, FACE_LIST) + 16 + 7] = static_cast<uint8_t>(-9); l.objects[l.list(0, FACE_LIST) + 16 + 8] = 0xff; },
       "display list calls itself"},
      {"end jumps backwards",
       [](Library& l) { l.objects[l.list(0, FACE_LIST) + 16 + 5] = static_cast<uint8_t>(-10); l.objects[l.list(0, FACE_LIST) + 16 + 6] = 0xff; },
       "display program continues backwards"},
      {"program runs off the end",
       [](Library& l) {
         l.objects.back() = 0;  // the closing end becomes a face cut short
       },
       "object 3: face record runs past the end of the file"},
      {"texture without a texture", [](Library& l) { l.objects[l.list(0, FACE_LIST) + 34] = 6; },
       "object 1: texture number without a texture"},
      {"texel coordinate outside", [](Library& l) { l.objects[l.list(0, FACE_LIST) + 37] = 16; },
       "texture coordinate outside its texture"},
      {"next level missing",
       [](Library& l) {
         // The range must be changed as well, since with the default one a next level of 0 is
         // accepted.
         test::set_32(l.objects, l.header(0) + SWITCH_RANGE, 100);
         test::set_32(l.objects, l.header(0) + NEXT_LEVEL, 0);
       },
       "object 1: next level of detail does not exist"},
      {"levels in a circle",
       [](Library& l) {
         // Object 1 names itself as its next level, the shortest circle there can be.
         test::set_32(l.objects, l.header(0) + SWITCH_RANGE, 100);
         test::set_32(l.objects, l.header(0) + NEXT_LEVEL, 1);
       },
       "levels of detail never end"},
      {"texture count beyond the file", [](Library& l) { test::set_32(l.textures, 0, 1000); },
       "OBJTEXT.BIN: count larger than the file"},
      {"texture size index 6", [](Library& l) { test::set_32(l.textures, get_32(l.textures, 8), 6); },
       "texture 1: bad size index"},
      {"texture larger than its rows",
       [](Library& l) { test::set_32(l.textures, get_32(l.textures, 8) + 4, 17); },
       "texture 1: size does not fit its rows"},
      {"texels past the end", [](Library& l) { l.textures.resize(l.textures.size() - 1); },
       "texture 5: texels run past the end of the file"},
  };
  install_debug_log();
  for (const Case& c : cases) {
    // A fresh fixture for each row keeps one row's damage out of the next.
    Library l;
    c.damage(l);
    // The install runs in a child process, so the parent's library is as it was when the next row
    // starts. The word test in the pattern comes from the path handed over by install_images, and
    // the wildcard skips the file name.
    EXPECT_EXIT(test::install_images(l.objects, l.textures), testing::ExitedWithCode(10),
                std::string("Bad 3D object library test.*") + c.message)
        << c.what;
  }
}

TEST(ObjectLibraryLoad, SubObjectsMustExistAndNotContainThemselves) {
  install_debug_log();
  Viewpoint place = test::identity_viewpoint();
  TestObject missing{1};
  missing.subs = {{3, place}};
  // The table has 4 slots, so 3 is in range but empty: the refusal is about a missing object, not
  // a number past the table.
  EXPECT_EXIT(test::install_images(test::object_image({missing}, 4), test::texture_image(1)),
              testing::ExitedWithCode(10), "object 1: sub-object 3 does not exist");
  // Objects 1 and 2 both exist and contain each other, so the fault shows only when the chain is
  // followed from 1 to 2 and back.
  TestObject a{1}, b{2};
  a.subs = {{2, place}};
  b.subs = {{1, place}};
  EXPECT_EXIT(test::install_images(test::object_image({a, b}, 3), test::texture_image(1)),
              testing::ExitedWithCode(10), "sub-objects contain the object itself");
}

TEST(ObjectLibraryLoad, MissingFilesAreFatal) {
  test_support::TemporaryTree tree;
  install_debug_log();
  // Without this a library still in memory would satisfy the call below and the files would not be
  // looked for.
  release_3d_object_library();
  // The dot between folder and file name matches either kind of path separator.
  EXPECT_EXIT(initialise_3d_objects(), testing::ExitedWithCode(10), "3DDATA.3DOBJS.BIN");
}

}  // namespace
}  // namespace vrel
