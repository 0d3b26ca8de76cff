/*
 * Draws small hand-built objects through the real instance and render code, then checks which
 * colours or exact pixels reach the picture. A test installs a library image, clears the picture,
 * calls draw with an object number and a place, and reads colours() or pixels_. The library,
 * visual configuration, viewpoint and user hook are shared state, so they must be set before the
 * draw that depends on them. Limits on nesting are checked in child processes, since passing them
 * ends the process.
 */
#include <gtest/gtest.h>

#include "library/3dvisual/face_record.h"
#include "library/3dvisual/object_render.h"
#include "library/3dvisual/tests/render_test_support.h"
#include "library/3dvisual/visual_3d_hooks.h"
#include "library/debug/debug_log.h"
#include "library/maths/matrix.h"

namespace vrel {
namespace {

using test::Bytes;
using test::TestObject;
using test::SCREEN_H;
using test::SCREEN_W;

// One square face of the given record (after its mode byte come n = 4 and
// the mode's data); normal 0 faces the eye.
TestObject square_object(int32_t number, Bytes face) {
  // Wraps one face record between the primary opcode and the end code. A single normal is
  // supplied, so the record may use normal number 0 and no other.
  TestObject o{number};
  o.vertices = test::facing_square(40);
  o.normals = {{0, -127, 0}};
  o.box = {-40, 40, -1, 1, -40, 40};
  o.program = {FACE_PRIMARY};
  o.program.insert(o.program.end(), face.begin(), face.end());
  o.program.push_back(FACE_END);
  return o;
}

using RenderFaces = test::RenderFixture;

TEST_F(RenderFaces, EveryModeAndItsFallbacks) {
  // Texture 2 is all colour 3; the face normal lights at 253 of 255, which
  // the test's shade table turns into colour + 3.
  const Bytes uv = {0, 0, 0, 1, 15, 0, 2, 15, 15, 3, 0, 15};
  // Entries of uv are vertex, u, v; here a normal number follows the vertex, as the Gouraud
  // textured modes expect. The 15 is the last texel of a 16 by 16 texture, so the whole texture is
  // spread over the square.
  const Bytes normal_uv = {0, 0, 0, 0, 1, 0, 15, 0, 2, 0, 15, 15, 3, 0, 0, 15};
  // Takes head by value, so the appended bytes go into a copy and the shared tails can serve many
  // rows.
  auto with = [](Bytes head, const Bytes& tail) {
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
  };
  // The colours are the exact set expected, so a stray colour fails the row as surely as a missing
  // one; an empty set means that nothing is drawn.
  struct Case {
    const char* what;
    Bytes face;
    int32_t detail;
    int32_t visual_mode;
    std::set<uint8_t> colours;
  };
  // Texture 2 holds 2 + 1 = 3, and full light adds 3, so plain textures show 3, shaded ones 6, and
  // colours 40 and 50 become 43 and 53. Textured rows show texels at detail 1 and 3 and fall back
  // to their two colours at 2; infra-red falls back too, even at 3.
  const std::vector<Case> cases = {
      {"flat", {RENDER_FLAT, 4, 10, 0, 1, 2, 3}, 3, 0, {10}},
      {"two-colour", {RENDER_TWO_COLOUR, 4, 10, 20, 0, 1, 2, 3}, 3, 0, {10, 20}},
      {"fine mesh", {RENDER_FINE_MESHED, 4, 10, 0, 1, 2, 3}, 3, 0, {10}},
      {"coarse mesh", {RENDER_COARSE_MESHED, 4, 10, 0, 1, 2, 3}, 3, 0, {10}},
      {"glass", {RENDER_GLASS, 4, 0, 1, 2, 3}, 3, 0, {0x80}},
      {"glass in infra-red", {RENDER_GLASS, 4, 0, 1, 2, 3}, 3, 2, {}},
      {"textured", with({RENDER_TEXTURED, 4, 10, 20, 2}, uv), 3, 0, {3}},
      {"textured without textures", with({RENDER_TEXTURED, 4, 10, 20, 2}, uv), 2, 0, {10, 20}},
      {"masked textured", with({RENDER_MASKED_TEXTURED, 4, 10, 20, 2}, uv), 1, 0, {3}},
      {"shaded flat", {RENDER_SHADED_FLAT, 4, 40, 0, 0, 1, 2, 3}, 3, 0, {43}},
      {"shaded two-colour", {RENDER_SHADED_TWO_COLOUR, 4, 40, 50, 0, 0, 1, 2, 3}, 3, 0, {43, 53}},
      {"shaded fine mesh", {RENDER_SHADED_FINE_MESHED, 4, 40, 0, 0, 1, 2, 3}, 3, 0, {43}},
      {"constant-shaded textured", with({RENDER_CONSTANT_SHADED_TEXTURED, 4, 40, 50, 0, 2}, uv), 1, 0, {6}},
      {"constant-shaded without textures", with({RENDER_CONSTANT_SHADED_TEXTURED, 4, 40, 50, 0, 2}, uv), 2, 0, {43, 53}},
      {"constant-shaded masked", with({RENDER_CONSTANT_SHADED_MASKED_TEXTURED, 4, 40, 50, 0, 2}, uv), 3, 0, {6}},
      {"Gouraud", {RENDER_GOURAUD, 4, 40, 0, 0, 0, 1, 0, 2, 0, 3, 0}, 2, 0, {43}},
      {"Gouraud without Gouraud", {RENDER_GOURAUD, 4, 40, 0, 0, 0, 1, 0, 2, 0, 3, 0}, 1, 0, {43}},
      {"Gouraud two-colour", {RENDER_GOURAUD_TWO_COLOUR, 4, 40, 50, 0, 0, 0, 1, 0, 2, 0, 3, 0}, 2, 0, {43, 53}},
      {"Gouraud textured at 0", with({RENDER_GOURAUD_TEXTURED, 4, 40, 50, 0, 2}, normal_uv), 0, 0, {43, 53}},
      {"Gouraud textured at 1", with({RENDER_GOURAUD_TEXTURED, 4, 40, 50, 0, 2}, normal_uv), 1, 0, {6}},
      {"Gouraud textured at 2", with({RENDER_GOURAUD_TEXTURED, 4, 40, 50, 0, 2}, normal_uv), 2, 0, {43, 53}},
      {"Gouraud textured at 3", with({RENDER_GOURAUD_TEXTURED, 4, 40, 50, 0, 2}, normal_uv), 3, 0, {6}},
      {"Gouraud textured at 4", with({RENDER_GOURAUD_TEXTURED, 4, 40, 50, 0, 2}, normal_uv), 4, 0, {}},
      {"Gouraud masked at 3", with({RENDER_GOURAUD_MASKED_TEXTURED, 4, 40, 50, 0, 2}, normal_uv), 3, 0, {6}},
      {"textured in infra-red", with({RENDER_TEXTURED, 4, 10, 20, 2}, uv), 3, 2, {10, 20}},
      {"points", {RENDER_POINTS, 4, 10, 0, 1, 2, 3}, 3, 0, {10}},
      {"lines", {RENDER_LINES, 4, 10, 0, 1, 2, 3}, 3, 0, {10}},
      {"one-point line", {RENDER_LINES, 1, 10, 0}, 3, 0, {}},
  };
  for (const Case& c : cases) {
    // Object 1 needs a table of two slots, and four textures make the number 2 used by the
    // textured rows valid.
    test::install_images(test::object_image({square_object(1, c.face)}, 2), test::texture_image(4));
    // The copy keeps the other settings, while both fields the rows depend on are set each time,
    // so nothing carries over from the row before.
    VisualConfig config = visual_configuration;
    config.object_detail = c.detail;
    config.visual_mode = c.visual_mode;
    set_3d_visual_configuration(config);
    clear();
    draw(1, 0, 2000, 10000);
    // Only the colours are compared, because the number of pixels differs from mode to mode.
    std::set<uint8_t> drawn;
    for (const auto& [colour, n] : colours()) drawn.insert(colour);
    EXPECT_EQ(drawn, c.colours) << c.what;
    picture(c.what);
  }
  // Points draw one pixel per vertex; a lines face of 4 vertices 3 segments.
  test::install_images(test::object_image({square_object(1, {RENDER_POINTS, 4, 10, 0, 1, 2, 3})}, 2),
                       test::texture_image(4));
  // The configuration is still that of the last row, detail 3 and visual mode 0.
  clear();
  draw(1, 0, 2000, 10000);
  EXPECT_EQ(colours()[10], 4);
}

TEST_F(RenderFaces, BothVisibilityVariantsDrawTheSamePixels) {
  const Bytes face = {RENDER_SHADED_TWO_COLOUR, 4, 40, 50, 0, 0, 1, 2, 3};
  TestObject inside = square_object(1, face);
  TestObject crossing = square_object(2, face);
  // Only the box differs from the other object. Vertices and face are the same, so the pixels must
  // match whichever way the visibility test sorts the object.
  crossing.box = {-400, 400, -200, 200, -40, 40};  // reaches behind the eye: partly visible
  test::install_images(test::object_image({inside, crossing}, 3), test::texture_image(1));
  clear();
  draw(1, 0, 2000, 10000);
  // A copy is needed, as the next clear and draw reuse pixels_.
  const std::vector<uint8_t> complete = pixels_;
  clear();
  draw(2, 0, 2000, 10000);
  EXPECT_EQ(pixels_, complete);
  // Two empty pictures would also compare equal; this makes sure that the square was really drawn.
  EXPECT_GT(colours()[43] + colours()[53], 400);
  picture();
}

TEST_F(RenderFaces, FacingAwayFacesAndTheirSecondariesAreSkipped) {
  // The same square wound the other way faces away; a secondary face after
  // it is skipped, one after a facing primary is drawn.
  TestObject o{1};
  o.vertices = test::facing_square(40);
  o.box = {-40, 40, -1, 1, -40, 40};
  // The vertex order 3, 2, 1, 0 reverses the square's winding. The 7 after the secondary opcode is
  // the length of its record, from the mode byte to the last vertex, and lets the face be stepped
  // over.
  o.program = {FACE_PRIMARY, RENDER_FLAT, 4, 10, 3, 2, 1, 0,     // away
               FACE_SECONDARY, 7, RENDER_FLAT, 4, 11, 0, 1, 2, 3,  // skipped
               7};
  TestObject p = o;
  p.number = 2;
  // Triangles 0, 1, 2 and 0, 2, 3 are the two halves of the square, so the secondary has pixels of
  // its own that the primary does not cover.
  p.program = {FACE_PRIMARY, RENDER_FLAT, 3, 10, 0, 1, 2,            // facing triangle
               FACE_SECONDARY, 6, RENDER_FLAT, 3, 12, 0, 2, 3,       // drawn without a test
               7};
  TestObject degenerate = o;
  degenerate.number = 3;
  // Three points on one line enclose no area, which gives the winding of 0 tested below.
  degenerate.vertices = {{-40, 0, 0}, {0, 0, 0}, {40, 0, 0}};
  degenerate.program = {FACE_PRIMARY, RENDER_FLAT, 3, 13, 0, 1, 2, 7};
  test::install_images(test::object_image({o, p, degenerate}, 4), test::texture_image(1));
  clear();
  draw(1, 0, 2000, 10000);
  EXPECT_TRUE(colours().empty());
  // No clear is needed here, since the picture has just been found empty.
  draw(2, 0, 2000, 10000);
  EXPECT_GT(colours()[10], 0);
  EXPECT_GT(colours()[12], 0);
  clear();
  draw(3, 0, 2000, 10000);  // a winding of exactly 0 counts as facing
  EXPECT_GT(colours()[13], 0);

  // In infra-red a glass face is not drawn, but its winding still decides
  // the secondary face after it.
  TestObject glass = o;
  // The object takes number 1 again because a new library with a single object replaces the old
  // one.
  glass.number = 1;
  // These vertices run 0, 1, 2, 3, so the glass faces the eye and the secondary in colour 14 must
  // appear although the glass itself does not.
  glass.program = {FACE_PRIMARY, RENDER_GLASS, 4, 0, 1, 2, 3,
                   FACE_SECONDARY, 7, RENDER_FLAT, 4, 14, 0, 1, 2, 3, 7};
  test::install_images(test::object_image({glass}, 2), test::texture_image(1));
  VisualConfig config = visual_configuration;
  config.visual_mode = VISUAL_MODE_INFRA_RED;
  set_3d_visual_configuration(config);
  clear();
  draw(1, 0, 2000, 10000);
  EXPECT_EQ(colours().count(0x80), 0u);
  EXPECT_GT(colours()[14], 0);
}

TEST_F(RenderFaces, DecisionPlanesOrderTheirListsByTheEyesSide) {
  // Two overlapping squares, the far one (y + 2) red 10, the near one
  // green 20. The plane at y = 1 faces south: seen from the south, A (far)
  // then B (near).
  TestObject o{1};
  // Numbers by row are 0 to 3, 4 to 7, 8 to 10, 11 to 14 and 15 to 18. Each square is given twice
  // with opposite windings, as a face seen from behind is not drawn and both views need it.
  o.vertices = {{-20, 2, 20}, {20, 2, 20}, {20, 2, -20}, {-20, 2, -20},   // far, facing south
                {-40, 0, 40}, {0, 0, 40}, {0, 0, 0}, {-40, 0, 0},           // near
                {-40, 1, 40}, {40, 1, 40}, {-40, 1, -40},                   // plane, facing south
                {20, 2, 20}, {-20, 2, 20}, {-20, 2, -20}, {20, 2, -20},     // far, facing north
                {0, 0, 40}, {-40, 0, 40}, {-40, 0, 0}, {0, 0, 0}};          // near, facing north
  o.box = {-40, 40, -1, 3, -40, 40};
  // The opcode, the count of 3 and vertices 8, 9 and 10 take five bytes; the six zeros are the
  // 16-bit offsets of the end, list A and list B, filled in once the lists are placed.
  o.program = {FACE_DECISION_PLANE, 3, 8, 9, 10, 0, 0, 0, 0, 0, 0};
  const std::size_t fields = 5;
  const Bytes list_a = {FACE_PRIMARY, RENDER_FLAT, 4, 10, 0, 1, 2, 3,
                        FACE_PRIMARY, RENDER_FLAT, 4, 10, 11, 12, 13, 14, FACE_END};
  const Bytes list_b = {FACE_PRIMARY, RENDER_FLAT, 4, 20, 4, 5, 6, 7,
                        FACE_PRIMARY, RENDER_FLAT, 4, 20, 15, 16, 17, 18, FACE_END};
  const std::size_t a_at = o.program.size();
  o.program.insert(o.program.end(), list_a.begin(), list_a.end());
  const std::size_t b_at = o.program.size();
  o.program.insert(o.program.end(), list_b.begin(), list_b.end());
  const std::size_t end_at = o.program.size();
  o.program.push_back(FACE_END);
  // Offsets count from the byte after their own field. List A starts at 11, B at 28 and the end at
  // 45, which gives 45 - 7 = 38, 11 - 9 = 2 and 28 - 11 = 17. Only the low bytes are written, so
  // each must stay below 256.
  o.program[fields] = static_cast<uint8_t>(end_at - (fields + 2));
  o.program[fields + 2] = static_cast<uint8_t>(a_at - (fields + 4));
  o.program[fields + 4] = static_cast<uint8_t>(b_at - (fields + 6));
  test::install_images(test::object_image({o}, 2), test::texture_image(1));
  // From the south the near square covers part of the far one.
  clear();
  draw(1, 0, 2000, 10000);
  // A pixel 3 left of and 3 above the centre lies where the squares overlap, so its colour tells
  // which of them was drawn last.
  const int32_t centre_left = (SCREEN_H / 2 - 3) * SCREEN_W + SCREEN_W / 2 - 3;
  EXPECT_EQ(pixels_[centre_left], 20);
  picture("south");
  // From the north (the eye turned round) the far square is the nearer one.
  Viewpoint north = test::identity_viewpoint(0, 4000 + 64, 10000);
  // Negating right and forward is a half turn about the vertical. It also mirrors the view, so the
  // overlap now lies right of the centre and the check below uses + 3.
  north.matrix.m[0][0] = -0x7fffffff;
  north.matrix.m[1][1] = -0x7fffffff;
  initialise_3d_viewpoint(north);
  clear();
  draw(1, 0, 2000, 10000);
  EXPECT_EQ(pixels_[(SCREEN_H / 2 - 3) * SCREEN_W + SCREEN_W / 2 + 3], 10);
  picture("north");
}

TEST_F(RenderFaces, LevelOfDetailSwitchesOneUnitPastItsRange) {
  TestObject near = square_object(1, {RENDER_FLAT, 4, 10, 0, 1, 2, 3});
  // The fifth argument of draw is compared with this range: 1000 still gives object 1 and 1001
  // gives object 2, which keeps the default range and so ends the chain.
  near.switch_range = 1000;
  near.next_level = 2;
  TestObject far = square_object(2, {RENDER_FLAT, 4, 20, 0, 1, 2, 3});
  test::install_images(test::object_image({near, far}, 3), test::texture_image(1));
  clear();
  draw(1, 0, 2000, 10000, 1000);
  EXPECT_GT(colours()[10], 0);
  clear();
  draw(1, 0, 2000, 10000, 1001);
  EXPECT_EQ(colours()[10], 0);
  EXPECT_GT(colours()[20], 0);
}

Object3dInstance* hooked_instance = nullptr;
// Starts at -1, a level the test does not expect, so the 0 checked later must have come from a
// call of the hook.
int32_t hooked_level = -1;
uint8_t remap_during_draw = 0;
const TextureDescriptor* texture_during_draw = nullptr;
// The exchange of colours and textures lasts only for the draw, so the hook copies what it sees at
// that moment into globals that the test can read afterwards.
void record_hook(Object3dInstance* instance, int32_t level) {
  hooked_instance = instance;
  hooked_level = level;
  remap_during_draw = remap_visual_colours.colour[21];
  texture_during_draw = object_textures[14];
}

TEST_F(RenderFaces, LiveryIsExchangedForTheDrawAndRestoredAfter) {
  test::install_images(test::object_image({square_object(1, {RENDER_FLAT, 4, 21, 0, 1, 2, 3})}, 2),
                       test::texture_image(207));
  // Both pointers are taken before the draw, to check that each texture is back in its own slot
  // and not merely that the two differ.
  const TextureDescriptor* texture_14 = object_textures[14];
  const TextureDescriptor* texture_56 = object_textures[56];
  shoe_horn_user_object_routine_into_3d_visual(record_hook);
  clear();
  draw(1, 0, 2000, 10000, 0, INSTANCE_ALTERNATIVE_LIVERY);
  // During the draw colour 21 stands for 37 and texture slot 14 holds texture 56; the face of
  // colour 21 therefore leaves pixels of 37 and none of 21.
  EXPECT_EQ(remap_during_draw, 37);
  EXPECT_EQ(texture_during_draw, texture_56);
  EXPECT_GT(colours()[37], 0);
  EXPECT_EQ(colours()[21], 0);
  EXPECT_EQ(remap_visual_colours.colour[21], 21);
  EXPECT_EQ(remap_visual_colours.colour[37], 37);
  EXPECT_EQ(object_textures[14], texture_14);
  EXPECT_EQ(object_textures[56], texture_56);
  EXPECT_EQ(hooked_level, 0);
  // The hook is global, so it is taken out again to keep it from running in later draws.
  shoe_horn_user_object_routine_into_3d_visual(nullptr);
}

TEST_F(RenderFaces, LightingFollowsTheNormal) {
  // Light from the south lights the south face fully and the north one not.
  TestObject o = square_object(1, {RENDER_SHADED_FLAT, 4, 40, 0, 0, 1, 2, 3});
  // All three objects share one set of vertices and face the eye; only the stored normals differ,
  // so differences in shade come from the normal and not from the winding.
  o.normals = {{0, -127, 0}};
  TestObject away = square_object(2, {RENDER_SHADED_FLAT, 4, 40, 0, 0, 1, 2, 3});
  away.normals = {{0, 127, 0}};
  TestObject side = square_object(3, {RENDER_SHADED_FLAT, 4, 40, 0, 0, 1, 2, 3});
  // The normal has a length of about 127, and 90 / 127 gives the 0.71 noted below; it adds 2 to
  // colour 40, where full light adds 3 and no light adds 0.
  side.normals = {{90, -90, 0}};
  test::install_images(test::object_image({o, away, side}, 4), test::texture_image(1));
  clear();
  draw(1, 0, 2000, 10000);
  EXPECT_GT(colours()[43], 0);
  clear();
  draw(2, 0, 2000, 10000);
  EXPECT_GT(colours()[40], 0);
  clear();
  draw(3, 0, 2000, 10000);
  EXPECT_GT(colours()[42], 0);  // 45 degrees: 0.71 of full light
}

TEST_F(RenderFaces, GosubsDrawSubInstancesAndRestoreTheState) {
  // The parent's back-facing face leaves face_cyclic negative; its
  // secondary face after the gosub must still be skipped.
  Viewpoint place = test::identity_viewpoint(0, -16, 0);
  TestObject parent{1};
  parent.vertices = test::facing_square(40);
  parent.box = {-40, 40, -1, 1, -40, 40};
  parent.subs = {{2, place}, {0, place}};
  // Gosub 0 draws the child. Gosub 1 names the variable slot, left empty by the 0 in the list
  // below, and gosub 9 a slot past the two there are; the draw must pass over both and go on to
  // the secondary face.
  parent.program = {FACE_PRIMARY, RENDER_FLAT, 4, 10, 3, 2, 1, 0,  // away
                    FACE_GOSUB, 0, FACE_GOSUB, 1, FACE_GOSUB, 9,
                    FACE_SECONDARY, 7, RENDER_FLAT, 4, 11, 0, 1, 2, 3, FACE_END};
  // The child's face does face the eye, so if its winding were left behind after the gosub, the
  // parent's secondary in colour 11 would be drawn.
  TestObject child = square_object(2, {RENDER_FLAT, 4, 20, 0, 1, 2, 3});
  test::install_images(test::object_image({parent, child}, 3), test::texture_image(1));
  // The instance keeps a pointer to world_, so it must stay in place until the instance is
  // destructed.
  world_ = test::identity_viewpoint(0, 2000, 10000);
  Object3dInstance instance{};
  const int32_t variables[] = {0};
  construct_3d_object(1, &instance, &world_, variables);
  clear();
  draw_3d_object(&instance);
  EXPECT_GT(colours()[20], 0);   // the child
  EXPECT_EQ(colours()[11], 0);   // the secondary after the gosub
  // Back at 0, which shows that each object pushed during the draw was popped again.
  EXPECT_EQ(object_stack_item, 0);
  destruct_3d_object(&instance);
}

TEST_F(RenderFaces, NestingLimitsAreFatal) {
  install_debug_log();
  // A chain of six nested sub-instances: the sixth push is refused.
  std::vector<TestObject> chain;
  Viewpoint place = test::identity_viewpoint();
  // Object n contains n + 1 up to object 7. Drawing object 1 therefore needs six pushes and
  // drawing object 2 needs five.
  for (int32_t n = 1; n <= 7; ++n) {
    TestObject o = square_object(n, {RENDER_FLAT, 4, 10, 0, 1, 2, 3});
    if (n < 7) {
      o.subs = {{n + 1, place}};
      // Placed at the front, the gosub is reached before the object's own face, so the draw goes
      // down the whole chain first.
      o.program.insert(o.program.begin(), {FACE_GOSUB, 0});
    }
    chain.push_back(o);
  }
  test::install_images(test::object_image(chain, 8), test::texture_image(1));
  EXPECT_EXIT(draw(1, 0, 2000, 10000), testing::ExitedWithCode(10),
              "Error - object complexity exceeded normal limits\\.");
  // Nothing has been pushed at this point, so a single pop is already one too many.
  EXPECT_EXIT(pop_3d_object(), testing::ExitedWithCode(10),
              "Error - attempted to recurse back past start of object stack\\.");
  // The failed draw ran in a child process, so the object stack here is still empty and all five
  // pushes are available.
  draw(2, 0, 2000, 10000);  // five levels fit
}

}  // namespace
}  // namespace vrel

namespace vrel {
namespace {

// The 32-bit FNV-1a hash: the exclusive or comes before the multiplication, and unsigned
// arithmetic wraps as the hash requires. The order of bytes counts, so pixels that merely change
// places will, barring a collision, change the result.
uint32_t fnv1a(const std::vector<uint8_t>& bytes) {
  uint32_t h = 2166136261u;
  for (uint8_t b : bytes) h = (h ^ b) * 16777619u;
  return h;
}

// A cube of six faces in six render modes, turned and lit, drawn once whole
// in view and once across the viewport's left edge: exact pixels.
TEST_F(RenderFaces, GoldenCubeFrames) {
  TestObject cube{1};
  const int16_t s = 30;
  // Vertices 0 to 3 go round the bottom and 4 to 7 stand above them in the same order. The casts
  // are needed because -s is an int, which braces refuse to narrow to int16_t.
  cube.vertices = {{static_cast<int16_t>(-s), static_cast<int16_t>(-s), static_cast<int16_t>(-s)},
                   {s, static_cast<int16_t>(-s), static_cast<int16_t>(-s)},
                   {s, s, static_cast<int16_t>(-s)},
                   {static_cast<int16_t>(-s), s, static_cast<int16_t>(-s)},
                   {static_cast<int16_t>(-s), static_cast<int16_t>(-s), s},
                   {s, static_cast<int16_t>(-s), s},
                   {s, s, s},
                   {static_cast<int16_t>(-s), s, s}};
  // In order south, east, north, west, top and bottom, the same order as the faces below, which
  // refer to these by number.
  cube.normals = {{0, -127, 0}, {127, 0, 0}, {0, 127, 0}, {-127, 0, 0}, {0, 0, 127}, {0, 0, -127}};
  cube.box = {static_cast<int16_t>(-s), s, static_cast<int16_t>(-s), s, static_cast<int16_t>(-s), s};
  // On the west face vertex 4 carries normal 0 and the other three normal 3, so its light varies
  // across the face where the others have one shade.
  cube.program = {
      FACE_PRIMARY, RENDER_SHADED_FLAT, 4, 40, 0, 4, 5, 1, 0,                          // south
      FACE_PRIMARY, RENDER_CONSTANT_SHADED_TEXTURED, 4, 60, 70, 1, 2,                  // east
      5, 0, 0, 6, 15, 0, 2, 15, 15, 1, 0, 15,
      FACE_PRIMARY, RENDER_SHADED_TWO_COLOUR, 4, 80, 90, 2, 6, 7, 3, 2,                // north
      FACE_PRIMARY, RENDER_GOURAUD, 4, 100, 3, 7, 3, 4, 0, 0, 3, 3, 3,                 // west
      FACE_PRIMARY, RENDER_SHADED_FINE_MESHED, 4, 120, 4, 4, 7, 6, 5,                  // top
      FACE_PRIMARY, RENDER_FLAT, 4, 140, 0, 1, 2, 3,                                   // bottom
      FACE_END};
  test::install_images(test::object_image({cube}, 2), test::texture_image(4));
  VisualConfig config = visual_configuration;
  config.light_heading = 0x30000000;
  config.light_pitch = -0x18000000;
  set_3d_visual_configuration(config);
  // The eye stands 900 above the cube's centre, so the top can be seen together with two of the
  // sides.
  Viewpoint eye = test::identity_viewpoint(0, 0, 10000 + 900);
  get_transformation_matrix(0, static_cast<BinaryAngle>(-0x0a000000), 0, eye.matrix);
  initialise_3d_viewpoint(eye);
  // Places the cube at x with the same turn each time, so the two pictures differ only in where it
  // stands. The cube has no sub-objects, so it needs no variable list, and the instance in local
  // memory leaves nothing to free.
  auto draw_turned = [&](int32_t x) {
    world_ = test::identity_viewpoint(x, 2200, 10000);
    get_transformation_matrix(0x15000000, 0, 0, world_.matrix);
    Object3dInstance instance{};
    construct_3d_object(1, &instance, &world_, nullptr);
    clear();
    draw_3d_object(&instance);
  };
  draw_turned(0);
  picture("whole");
  EXPECT_EQ(colours().size(), 3u);  // three faces seen, one colour each
  // The hash is taken at once, because the second draw clears and reuses pixels_.
  const uint32_t whole = fnv1a(pixels_);
  draw_turned(-2100);
  picture("clipped");
  const uint32_t clipped = fnv1a(pixels_);
  // These values cover the background as well as the cube, so a change of even one pixel shows up;
  // after an intended change in drawing they must be worked out anew.
  EXPECT_EQ(whole, 3288008974u);
  EXPECT_EQ(clipped, 2902700437u);
}

}  // namespace
}  // namespace vrel
