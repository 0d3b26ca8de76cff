// A small modelling layer for the sample object library: convex solids
// (boxes, prisms, cylinders, cones, lofts between rings) composed into a
// display program. Parts that may hide one another are ordered at draw time
// by decision planes between them, so a composed object draws correctly
// from every side.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vrel::data_builder {

// World units (1/256 foot).
struct V3 {
  double x, y, z;
};
inline constexpr double FOOT = 256.0;

// A convex polyhedron: faces are vertex index lists in any winding.
struct Solid {
  std::vector<V3> points;
  std::vector<std::vector<int>> faces;
};

// Rings of points, each convex and of the same count, joined side by side
// and capped at both ends; a ring of one point is an apex.
Solid loft(const std::vector<std::vector<V3>>& rings);
Solid box(double x0, double x1, double y0, double y1, double z0, double z1);
// A regular n-gon of radius r around (cx, cy), from z0 to z1; radius r1 at z1.
Solid cylinder_z(double cx, double cy, double z0, double z1, double r0, double r1, int n);
// The same lying along y (for barrels, booms and wheels along x use the x form).
Solid cylinder_y(double cx, double cz, double y0, double y1, double r0, double r1, int n);
Solid cylinder_x(double cy, double cz, double x0, double x1, double r0, double r1, int n);
// A profile in the y-z plane (convex, any order) extruded from x0 to x1.
Solid extrude_x(const std::vector<std::array<double, 2>>& profile_yz, double x0, double x1);
// A profile in the x-y plane extruded from z0 to z1.
Solid extrude_z(const std::vector<std::array<double, 2>>& profile_xy, double z0, double z1);

// How a face is drawn.
enum class Look {
  SHADED,            // lit flat shade of the colour
  FLAT,              // the colour as it is
  TWO_COLOUR,        // a dither of two colours
  GLASS,             // translucent through the glass remap
  TEXTURED_SHADED,   // lit texture; its two colours stand in without textures
  GOURAUD,           // lit per vertex
  MESHED,            // fine mesh of the colour (rotor discs)
  LINES,             // the outline as lines
};

struct Paint {
  Look look = Look::SHADED;
  uint8_t colour = 0;
  uint8_t colour2 = 0;
  uint8_t texture = 0;
};

// A display-program tree: parts, sequences and decision planes.
struct Node;
using NodePtr = std::shared_ptr<Node>;
NodePtr part(const Solid& solid, const Paint& paint);
// Faces drawn from both sides would be culled on one: a flat face, drawn
// only from the side its normal points to.
NodePtr flat_face(const std::vector<V3>& points, V3 outward, const Paint& paint);
NodePtr sequence(std::vector<NodePtr> nodes);
// Draws `back` then `front` when the eye is on the side of the plane
// axis = value that `front` lies on (axis 0 x, 1 y, 2 z), else the reverse.
NodePtr split(int axis, double value, NodePtr back, NodePtr front);
// Draws sub-instance `slot`.
NodePtr gosub(int slot);
// `then` when animation flags AND mask, else `otherwise` (may be null).
NodePtr when(uint32_t mask, NodePtr then, NodePtr otherwise);

struct SubObject {
  int32_t number;  // 0: from the caller's variable list
  V3 position;
  double heading = 0;  // turns, about z
};

struct ObjectModel {
  int32_t number;
  int32_t kind = 0;
  std::string short_name, long_name;
  NodePtr root;
  std::vector<SubObject> subs;
  int32_t switch_range = -1;  // -1: last level
  int32_t next_level = 0;
  int32_t flags = 0;          // casts shadow, deck, collidable
  int32_t game_flags = 0;
  int32_t destroyed_form = -1;
  bool outline = false;       // a plan outline from the box
  // Corners the box must reach besides the object's own faces: a figure
  // built wholly of sub-objects stands as tall as its limbs reach.
  std::vector<V3> reach = {};
  // Where the box's top is not the geometry's: a carrier's box ends at its
  // flight deck, the level its aircraft stand on, with the island above it.
  std::optional<double> box_top = {};
};

// The whole library file from the models; throws BuildError on a model the
// format cannot hold.
std::vector<uint8_t> encode_object_library(const std::vector<ObjectModel>& models);

// Texture file: 32 by 32 texels each (null entries for empty numbers).
std::vector<uint8_t> encode_texture_library(const std::vector<std::vector<uint8_t>>& textures);
inline constexpr int TEXTURE_SIDE = 32;

}  // namespace vrel::data_builder
