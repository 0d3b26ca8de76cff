// The forces of the sample object library: the aircraft, helicopters,
// armour, soft-skinned vehicles, guns, ships and trains the drones are
// drawn as, with their landing-gear and weapon variants, the trees, Afghan
// houses, flags and bridges of the ground, and every other object the
// game's object table names. Each model is a handful of convex parts; the
// parts are ordered for drawing by planes found between them, so a model
// needs no hand-made ordering.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "library/3dvisual/object_library_format.h"
#include "source/weapons/object_patch_table.h"
#include "tools/data_builder/data_3d.h"
#include "tools/data_builder/data_3d_model.h"

namespace vrel::data_builder {

namespace {

// Builds the object models part by part and appends them to one shared list. Shape helpers turn
// dimensions into Pieces, each a drawing node with a bounding box; an add_ function gathers the
// Pieces of one object, and model() hands them to assemble(), which cuts the list in two by
// axis-aligned planes until single parts remain. Sizes are written in feet times F, with x across,
// y towards the front and z up, mostly from a ground or waterline at 0. Sub-object slots take part
// in the ordering only through the box given for them, and the caller fills in the matching subs
// entries after model() returns. A model whose parts cannot be ordered, or a part too fine for the
// vertex grid, ends in a BuildError. The variants copy finished models, so they have to be added
// last.
constexpr double F = FOOT;

// ---- Parts and their drawing order -----------------------------------------

struct Piece {
  // What is drawn for the part. assemble() never looks inside it: it reads only the box below, so
  // the box has to cover everything the node draws or the plane chosen may run through the part.
  NodePtr node;
  // Corners of the axis-aligned box, lowest and highest value on each axis, in the model's own
  // coordinates. A flat sheet has lo equal to hi on the axis it faces along, which side_of() must
  // still place on one side.
  V3 lo, hi;
};
using Pieces = std::vector<Piece>;

// The library keeps vertices in steps of 16 units: parts too small for
// that would meet the same vertex twice in a face.
void check_vertices_stay_apart(const Solid& s) {
  // Gives the grid step a coordinate falls on, halves rounding away from zero. Nearness alone does
  // not decide: 7 and 8 units land on steps 0 and 1 and stay apart, while 8 and 23 both land on
  // step 1 and count as the same.
  const auto step = [](double v) { return std::lround(v / 16.0); };
  // Corners are compared within one face only. Two corners of different faces may share a grid
  // point without being refused, since it is a repeated vertex inside a face that the check is
  // for.
  for (const auto& face : s.faces) {
    for (std::size_t i = 0; i < face.size(); ++i) {
      for (std::size_t j = i + 1; j < face.size(); ++j) {
        const V3 &a = s.points[face[i]], &b = s.points[face[j]];
        // All three axes must agree before two corners clash; a difference of one step on a single
        // axis is enough to keep a thin part, such as a fin or a post.
        if (step(a.x) == step(b.x) && step(a.y) == step(b.y) && step(a.z) == step(b.z)) {
          char where[160];
          std::snprintf(where, sizeof where, " at %.2f, %.2f, %.2f and %.2f, %.2f, %.2f feet", a.x / F, a.y / F, a.z / F, b.x / F, b.y / F, b.z / F);
          // Thrown while a caller is still making its parts, before model() is entered, so this
          // message carries the two corner positions in feet and not the object's name. The
          // positions are the ones to search for in the shape's numbers.
          throw BuildError(std::string("a part too small for the vertex grid") + where);
        }
      }
    }
  }
}

// A rectangle at height z, for lofting blocks that narrow or lean.
std::vector<V3> rect_z(double x0, double x1, double y0, double y1, double z) {
  // The corners run round the rectangle in one direction from (x0, y0). Rings lofted together need
  // their corners in matching order, so every ring of a block should give its x and y limits in
  // the same order.
  return {{x0, y0, z}, {x1, y0, z}, {x1, y1, z}, {x0, y1, z}};
}

// The usual way to make a part: it checks the vertex grid, measures the box from the points
// themselves and wraps the shape as a drawing node. The box starts inside out at 1e30, so the
// first point replaces both corners.
Piece solid(const Solid& s, const Paint& paint) {
  check_vertices_stay_apart(s);
  V3 lo{1e30, 1e30, 1e30}, hi{-1e30, -1e30, -1e30};
  for (const V3& p : s.points) {
    lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
    hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
  }
  return {part(s, paint), lo, hi};
}

// A sub-object drawn within the box it fills.
Piece slot(int index, V3 lo, V3 hi) { return {gosub(index), lo, hi}; }

// A flat face seen from both sides (rotor discs, flags, nets).
Piece sheet(const std::vector<V3>& points, V3 normal, const Paint& paint) {
  // Measures the box as solid() does but without the vertex grid check, as there is no Solid here,
  // just one outline. For a rotor disc, lo.z and hi.z come out equal.
  V3 lo{1e30, 1e30, 1e30}, hi{-1e30, -1e30, -1e30};
  for (const V3& p : points) {
    lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
    hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
  }
  // The same outline is used twice with the normal negated, so one face answers for each side.
  // Both belong to one Piece and are never parted from each other.
  return {sequence({flat_face(points, normal, paint),
                    flat_face(points, {-normal.x, -normal.y, -normal.z}, paint)}),
          lo, hi};
}

// Axis numbers are 0 for x, 1 for y and anything else for z, the same numbering that split() is
// given in this code.
double lo_of(const Piece& p, int axis) { return axis == 0 ? p.lo.x : axis == 1 ? p.lo.y : p.lo.z; }
double hi_of(const Piece& p, int axis) { return axis == 0 ? p.hi.x : axis == 1 ? p.hi.y : p.hi.z; }

// Parts that touch or barely cross still part at a plane.
constexpr double TOUCH = 0.2 * F;

// -1 below the plane, 1 above it, 0 across it.
int side_of(const Piece& p, int axis, double v) {
  // The strict test against v puts a part that ends exactly at the plane below it, and so too a
  // flat sheet lying in the plane. With the plane at 4 ft and 0.2 ft of tolerance, a part from 3.9
  // to 6 is above, one from 0 to 4.1 is below and one from 3 to 5 lies across. The order matters
  // for a thin part from 3.9 to 4.1, which passes both tests and counts as above.
  if (lo_of(p, axis) >= v - TOUCH && hi_of(p, axis) > v) return 1;
  return hi_of(p, axis) <= v + TOUCH ? -1 : 0;
}

// Orders the parts by the most even plane that has every part wholly on
// one side (up to TOUCH), recursively. Parts that no plane parts could draw
// over one another from some side: a model made of them is refused.
NodePtr assemble(Pieces pieces) {
  // An empty list is allowed and gives an empty sequence. Craters, ground marks and deck circles
  // use this: they are made with no parts and have their root replaced afterwards.
  if (pieces.empty()) return sequence({});
  if (pieces.size() == 1) return pieces.front().node;
  int best_axis = -1;
  double best_value = 0;
  // Starts above any balance a real plane can have. With n parts and at least one on each side,
  // the worst difference is n - 2, so the first usable plane is taken whatever its balance.
  std::size_t best_balance = pieces.size();
  // The axes are tried from z down to x, and a later plane must be strictly better to win. Equal
  // balances therefore go to the horizontal plane, then to the one across y, which keeps the
  // result the same from run to run.
  for (int axis : {2, 1, 0}) {
    for (const Piece& candidate : pieces) {
      // The far sides of the parts are enough as candidates: where parts are clear of one another,
      // a plane can be slid down until it touches the highest part beneath it without changing who
      // is on which side. The candidate itself counts as below, because its own end lies exactly
      // at v.
      const double v = hi_of(candidate, axis);
      std::size_t below = 0, above = 0;
      for (const Piece& p : pieces) {
        const int side = side_of(p, axis, v);
        below += side < 0;
        above += side > 0;
      }
      // A plane is dropped if it leaves one side empty, which would recurse for ever, or if some
      // part lies across it. For tank 90 the plane at 2.6 ft, the track tops, cuts the hull, while
      // the one at 4.2 ft leaves tracks and hull below and turret and gun above: three against
      // two, a balance of 1.
      if (below == 0 || above == 0 || below + above != pieces.size()) continue;
      const std::size_t balance = below > above ? below - above : above - below;
      if (balance < best_balance) best_axis = axis, best_value = v, best_balance = balance;
    }
  }
  // No plane on any axis was usable. The boxes of just this remaining group are listed in feet, so
  // the message shows the parts that block one another and not the whole model. The usual cure is
  // to change a shape so that its box overlaps a neighbour's by no more than TOUCH.
  if (best_axis < 0) {
    std::string boxes;
    for (const Piece& p : pieces) {
      char line[160];
      std::snprintf(line, sizeof line, " [%.1f..%.1f, %.1f..%.1f, %.1f..%.1f]", p.lo.x / F, p.hi.x / F,
                    p.lo.y / F, p.hi.y / F, p.lo.z / F, p.hi.z / F);
      boxes += line;
    }
    throw BuildError("parts that no plane parts (feet):" + boxes);
  }
  Pieces below, above;
  // Uses the same test and value as the count above, so each part goes where it was counted. Both
  // groups are then non-empty and smaller than the list, which is what ends the recursion.
  for (Piece& p : pieces) (side_of(p, best_axis, best_value) < 0 ? below : above).push_back(p);
  // The lower side goes first and the upper second. The order has to match the meaning of split(),
  // as must the hand-made splits further down that put a muzzle flash beyond a barrel.
  return split(best_axis, best_value, assemble(below), assemble(above));
}

// Appends copies, so a caller can go on using the list it passed in.
void add(Pieces& to, const Pieces& more) { to.insert(to.end(), more.begin(), more.end()); }

// ---- Colours -----------------------------------------------------------------

// Camouflage in the livery ramp, which enemies of some types wear in sand.
Paint camouflage() {
  return {Look::TEXTURED_SHADED, static_cast<uint8_t>(livery() - 4), livery(), TEXTURE_HELICOPTER_PLAIN};
}
Paint dark_metal() { return shaded(grey() - 2); }
Paint metal() { return shaded(grey()); }

constexpr int32_t TARGET = OBJECT_ON_MAP;
// Mind the two defaults: model() marks an object as a hard target unless told otherwise, whereas
// named() leaves that flag out. Code that moves an object from one to the other has to pass the
// flags itself.
constexpr int32_t HARD_TARGET = OBJECT_ON_MAP | OBJECT_HARD_TARGET;

// ---- Shapes --------------------------------------------------------------------

// An elliptical ring across the y axis with a flat top and bottom edge.
std::vector<V3> section(double y, double half_width, double half_height, double cz, int n = 6) {
  // With six points the corners stand at 0, 60, 120 degrees and so on, so two of them share the
  // top height cz + 0.866 * half_height and the widest points lie at cz. jet() and helicopter()
  // compute their `top` with the sine of 60 degrees for this reason; another n would move the flat
  // edge away from it.
  std::vector<V3> ring;
  for (int i = 0; i < n; ++i) {
    const double a = 2 * M_PI * i / n;
    ring.push_back({half_width * std::cos(a), y, cz + half_height * std::sin(a)});
  }
  return ring;
}

// The half step turns the ring so that it has flat sides, and it therefore may not reach r along
// an axis. With 8 points and r = 4.2 ft the ring extends 3.88 ft along x and y. With 6 points it
// reaches the full r along y but 0.866 r along x.
std::vector<V3> disc_z(double cx, double cy, double z, double r, int n) {
  std::vector<V3> ring;
  for (int i = 0; i < n; ++i) {
    const double a = 2 * M_PI * (i + 0.5) / n;
    ring.push_back({cx + r * std::cos(a), cy + r * std::sin(a), z});
  }
  return ring;
}

// A slab whose top and bottom are the same convex outline in x-y.
Solid plate(const std::vector<std::array<double, 2>>& outline, double z0, double z1) {
  // The outline's winding may go either way: jet() mirrors its wings by changing the sign of x,
  // which reverses the order of the corners, and passes both halves here.
  return extrude_z(outline, z0, z1);
}

// Wheels along both sides: `axles` y positions, outside half width `half`.
Pieces wheels(const std::vector<double>& axles, double half, double radius, double width) {
  Pieces out;
  for (double y : axles) {
    for (double side : {-1.0, 1.0}) {
      // The wheel grows outwards from the body's side, so its inner face and the body share the
      // plane x = half. With half 3.6 ft and width 1.1 ft the left wheel spans -4.7 to -3.6 and
      // the right one 3.6 to 4.7.
      const double x0 = side < 0 ? -half - width : half, x1 = side < 0 ? -half : half + width;
      // The axle is placed one radius above the ground, which stands the wheel on z = 0 whatever
      // its size.
      out.push_back(solid(cylinder_x(y, radius, x0, x1, radius, radius, 6), dark_metal()));
    }
  }
  return out;
}

// Two tracks with a hull between them, its glacis sloping up to the front.
Pieces tracked_hull(double length, double half_width, double height, const Paint& paint) {
  // The track width is fixed, and the hull takes what is left. For a half width of 5.4 ft the
  // tracks lie from 3.2 to 5.4 ft on each side and the hull between -3.2 and 3.2, so half_width
  // has to be well above 2.2 ft.
  const double l = length / 2, track = 2.2 * F, inner = half_width - track;
  // Pairs of y and z, seen from the side. The track tops end at 2.6 ft. The callers give hull
  // heights of 3.8 ft or more, so a turret or load on the hull top may stick out sideways over the
  // tracks and still be parted from them by the plane at the hull's height.
  const std::vector<std::array<double, 2>> track_profile = {
      {-l, 0.8 * F}, {-l + 1.2 * F, 0}, {l - 1.2 * F, 0}, {l, 0.8 * F}, {l - 0.4 * F, 2.6 * F}, {-l, 2.6 * F}};
  // The three parts meet at the planes x = -inner and x = inner, which is how they are ordered.
  // The hull starts 0.6 ft off the ground and its nose reaches 0.6 ft further forward than the
  // tracks, so anything placed in front must clear half the length plus 0.6 ft.
  return {solid(extrude_x(track_profile, -half_width, -inner), dark_metal()),
          solid(extrude_x(track_profile, inner, half_width), dark_metal()),
          solid(extrude_x({{-l, 0.6 * F}, {-l, height}, {l * 0.55, height}, {l + 0.6 * F, height * 0.55},
                           {l, 0.6 * F}},
                          -inner, inner),
                paint)};
}

// A turret ring on the hull top with its gun to the front.
Pieces turret(double y, double z, double radius, double height, double gun_length, double gun_radius,
              const Paint& paint) {
  // The top ring is three quarters as wide and set back by a fifth of the radius, which gives a
  // long slope in front and a steep back. The back edge still stays within the base ring: 0.2 +
  // 0.75 * 0.924 is 0.893 of the radius against 0.924.
  Pieces out = {solid(loft({disc_z(0, y, z, radius, 8), disc_z(0, y - 0.2 * radius, z + height, radius * 0.75, 8)}),
                      paint)};
  // The gun leaves the turret at half its height.
  const double gun_z = z + height * 0.5;
  // The barrel starts a full radius ahead of the centre, while the eight-sided ring reaches only
  // 0.924 of it. This small gap lets a plane across y part gun and turret. For object 90 the
  // turret ends at 2.88 ft and the gun starts at 3.2 ft.
  out.push_back(solid(cylinder_y(0, gun_z, y + radius, y + radius + gun_length, gun_radius, gun_radius * 0.8, 6),
                      dark_metal()));
  return out;
}

// A box of missile tubes (their ends in a darker shade) on a mount.
Pieces launcher(V3 centre, double half_x, double half_y, double half_z, double mount_z) {
  // The centre and half sizes describe the box alone; mount_z is the height of the surface that
  // carries it, normally the top of the hull or turret below.
  Pieces out = {solid(box(centre.x - half_x, centre.x + half_x, centre.y - half_y, centre.y + half_y,
                          centre.z - half_z, centre.z + half_z),
                      shaded(livery() - 2))};
  // A post is added only where there is room under the box. For object 74 the underside is at 5.1
  // ft over a hull top of 4.4 ft, so a 0.7 ft post is made. For object 84 both are at 7.6 ft and
  // the box stands directly on the turret, where a post would have no height.
  if (mount_z < centre.z - half_z - 0.1 * F) {
    out.push_back(solid(cylinder_z(centre.x, centre.y, mount_z, centre.z - half_z, 0.8 * F, 0.8 * F, 6),
                        dark_metal()));
  }
  return out;
}

// The common last step for an object: it orders the parts and sets the numbers, names and flags.
// It leaves subs, destroyed_form, outline and box_top alone, so callers set these on the result. A
// caller that put a slot among the parts must add the subs entry of the same index.
ObjectModel model(int32_t number, const char* short_name, const char* long_name, Pieces pieces,
                  int32_t flags = SHADOW_AND_COLLIDE, int32_t game_flags = HARD_TARGET) {
  ObjectModel m;
  m.number = number;
  m.short_name = short_name;
  m.long_name = long_name;
  try {
    // The list came in by value and is moved on, so the caller's own Pieces stay usable after the
    // call.
    m.root = assemble(std::move(pieces));
  } catch (const BuildError& e) {
    // Puts the object's name in front of the ordering error, since the boxes listed by assemble()
    // do not say which of the many models they belong to. Faults in single parts are thrown
    // earlier and do not pass through here.
    throw BuildError(std::string(long_name) + ": " + e.what());
  }
  m.flags = flags;
  m.game_flags = game_flags;
  return m;
}

// ---- Armour ----------------------------------------------------------------------

struct TankShape {
  int32_t number;
  const char* short_name;
  const char* long_name;
  // Already in model units, as the table multiplies by F. The gun length is measured from the
  // turret's front and not from its centre.
  double length, half_width, hull_height, turret_radius, turret_height, gun;
};

void add_armour(std::vector<ObjectModel>& models) {
  const TankShape tanks[] = {
      {68, "Challnger", "Challenger (MBT)", 27 * F, 5.8 * F, 4.6 * F, 4.4 * F, 2.6 * F, 17 * F},
      {90, "T62(MBT)", "T62 (MBT)", 22 * F, 5.4 * F, 4.2 * F, 4.2 * F, 2.4 * F, 15 * F},
      {93, "T80(MBT)", "T80 (MBT)", 23 * F, 5.6 * F, 4.0 * F, 4.4 * F, 2.2 * F, 16 * F},
      {244, "M1A1(MBT)", "M1A1 Abrams (MBT)", 26 * F, 6.0 * F, 4.6 * F, 4.8 * F, 2.4 * F, 17 * F},
      {456, "Leopard", "Leopard (MBT)", 25 * F, 5.8 * F, 4.6 * F, 4.6 * F, 2.6 * F, 17 * F},
  };
  for (const TankShape& t : tanks) {
    Pieces p = tracked_hull(t.length, t.half_width, t.hull_height, camouflage());
    // The turret sits 1 ft behind the middle of the hull with its base at the hull height, so the
    // plane between them is that height. The gun may overhang the bow freely, because it too lies
    // wholly above the plane.
    add(p, turret(-1 * F, t.hull_height, t.turret_radius, t.turret_height, t.gun, 0.35 * F, camouflage()));
    models.push_back(model(t.number, t.short_name, t.long_name, p));
  }
  // The dug-in T62: the tank in a pit behind an earth bank.
  {
    Pieces p = tracked_hull(22 * F, 5.4 * F, 4.2 * F, camouflage());
    add(p, turret(-1 * F, 4.2 * F, 4.2 * F, 2.4 * F, 15 * F, 0.35 * F, camouflage()));
    const Paint earth = shaded(bark() - 1);
    // The front bank begins at 11.8 ft because the hull's nose reaches 11 + 0.6 = 11.6 ft. It is 4
    // ft high, and the gun passes over it with its underside at about 5 ft.
    p.push_back(solid(extrude_x({{11.8 * F, 0}, {17.5 * F, 0}, {11.8 * F, 4 * F}}, -8 * F, 8 * F), earth));
    // The side banks begin 5.6 ft out, just clear of the tracks, which end at 5.4 ft. They stop at
    // 11 ft to the front, so the front bank can be parted from them across y.
    p.push_back(solid(extrude_z({{-8 * F, -11 * F}, {-8 * F, 11 * F}, {-5.6 * F, 11 * F}, {-5.6 * F, -11 * F}}, 0, 3 * F),
                      earth));
    p.push_back(solid(extrude_z({{5.6 * F, -11 * F}, {5.6 * F, 11 * F}, {8 * F, 11 * F}, {8 * F, -11 * F}}, 0, 3 * F),
                      earth));
    models.push_back(model(240, "T62(MBT)", "T62 (MBT) Dug-in", p));
  }
  // M109: a big box turret at the rear, a long gun over the front.
  {
    Pieces p = tracked_hull(22 * F, 5.6 * F, 3.8 * F, camouflage());
    // The turret box ends at y = 1 ft and the barrel starts there, so the two meet at a plane. The
    // box is 4.6 ft to each side and reaches over the tracks, which is harmless as it begins at
    // the hull's top.
    p.push_back(solid(box(-4.6 * F, 4.6 * F, -10 * F, 1 * F, 3.8 * F, 8 * F), camouflage()));
    p.push_back(solid(cylinder_y(0, 6 * F, 1 * F, 20 * F, 0.45 * F, 0.35 * F, 6), dark_metal()));
    models.push_back(model(299, "M109(SPH)", "M109 Self Propelled Howitzer", p));
  }
  // Self-propelled anti-aircraft guns: a flat turret with its barrels.
  struct Spaag {
    int32_t number;
    const char* short_name;
    const char* long_name;
    int barrels;
    // True for the vehicle whose radar is a sub-object that can be seen to separately; the other
    // entry with the same name has neither the slot nor a dish.
    bool radar_slot;
  };
  for (const Spaag& s : {Spaag{99, "ZSU23(AAA)", "ZSU23 Shilka (AAA)", 4, true},
                         Spaag{100, "ZSU23(AAA)", "ZSU23 Shilka (AAA)", 4, false},
                         Spaag{211, "M163(AAA)", "M163 Vulcan", 1, false},
                         Spaag{450, "GDF (AAA)", "GDF SPAAG", 2, false}}) {
    Pieces p = tracked_hull(21 * F, 5.2 * F, 3.8 * F, camouflage());
    p.push_back(solid(box(-3.4 * F, 3.4 * F, -5 * F, 2.5 * F, 3.8 * F, 6.4 * F), camouflage()));
    for (int b = 0; b < s.barrels; ++b) {
      // A single barrel lies in the middle. Otherwise even ones go left and odd ones right, the
      // first pair 1.2 ft out and the second 2.2 ft. Four barrels thus stand at -1.2, 1.2, -2.2
      // and 2.2 ft.
      const double x = s.barrels == 1 ? 0 : (b % 2 ? 1 : -1) * (b < 2 ? 1.2 : 2.2) * F;
      // The second pair is also 0.7 ft higher. For two barrels or one only the lower height of 5.2
      // ft is used.
      const double z = b < 2 ? 5.2 * F : 5.9 * F;
      p.push_back(solid(cylinder_y(x, z, 2.5 * F, 9.5 * F, 0.18 * F, 0.15 * F, 5), dark_metal()));
    }
    // The box is room kept for object 862. That model is 3.6 ft high and 2.2 ft to each side, and
    // placed at y = -3 and z = 6.4 it tops out at 10 ft, within the box. A larger dish would need
    // a larger box here, as the ordering sees nothing else.
    if (s.radar_slot) p.push_back(slot(0, {-2.5 * F, -5 * F, 6.4 * F}, {2.5 * F, -1 * F, 10 * F}));
    ObjectModel m = model(s.number, s.short_name, s.long_name, p);
    // Entry 0 answers slot 0 above. Its object number is 0, so the place is left empty here, and
    // its position is where the sub-object's own origin will lie.
    if (s.radar_slot) m.subs = {{0, {0, -3 * F, 6.4 * F}}};
    models.push_back(m);
  }
  // The Shilka's radar dish, on a post.
  models.push_back(model(862, "Radar", "Gun-laying radar",
                         {solid(cylinder_z(0, 0, 0, 1.4 * F, 0.3 * F, 0.3 * F, 5), dark_metal()),
                          solid(box(-2.2 * F, 2.2 * F, -0.4 * F, 0.4 * F, 1.4 * F, 3.6 * F), metal())},
                         0, 0));

  // Armoured personnel carriers and command vehicles on tracks.
  struct Carrier {
    int32_t number;
    const char* short_name;
    const char* long_name;
    double length, half_width, height;
    // At most one of the three is set for each carrier in the table. With none set the vehicle
    // gets a small hatch box on the roof.
    bool turret_gun, mast, dish;
  };
  for (const Carrier& c : {Carrier{54, "BMP2(APC)", "BMP2 (APC)", 22 * F, 5.2 * F, 4.4 * F, true, false, false},
                           Carrier{96, "Warrior", "Warrior (APC)", 21 * F, 5.4 * F, 5.6 * F, true, false, false},
                           Carrier{208, "M113(APC)", "M113 (APC)", 16 * F, 4.4 * F, 6.0 * F, false, false, false},
                           Carrier{532, "MTLBU(APC)", "MT LBU Command APC", 21 * F, 4.8 * F, 4.4 * F, false, true, false},
                           Carrier{496, "MTLBUS", "MT LBUS Jamming Vehicle", 21 * F, 4.8 * F, 4.4 * F, false, false, true}}) {
    Pieces p = tracked_hull(c.length, c.half_width, c.height, camouflage());
    if (c.turret_gun) add(p, turret(1 * F, c.height, 2.2 * F, 1.6 * F, 7 * F, 0.15 * F, camouflage()));
    if (!c.turret_gun && !c.mast && !c.dish) {
      p.push_back(solid(box(-1.2 * F, 1.2 * F, 2 * F, 4 * F, c.height, c.height + 1 * F), dark_metal()));
    }
    if (c.mast || c.dish) {
      // Mast and dish both stand on this cabin, 3 ft above the hull, at y = -5, the middle of its
      // length. Raising the cabin means raising both of them, as they repeat the 3 ft.
      p.push_back(solid(box(-3 * F, 3 * F, -9 * F, -1 * F, c.height, c.height + 3 * F), camouflage()));
    }
    if (c.mast) p.push_back(solid(cylinder_z(0, -5 * F, c.height + 3 * F, c.height + 18 * F, 0.15 * F, 0.1 * F, 4), metal()));
    if (c.dish) {
      p.push_back(solid(loft({disc_z(0, -5 * F, c.height + 3 * F, 3 * F, 8), disc_z(0, -5 * F, c.height + 4.4 * F, 1 * F, 8)}),
                        smooth(grey())));
    }
    models.push_back(model(c.number, c.short_name, c.long_name, p));
  }

  // Tracked launchers, radar and engineer vehicles.
  {
    Pieces p = tracked_hull(23 * F, 5.4 * F, 4.4 * F, camouflage());
    p.push_back(solid(box(-4 * F, 4 * F, 4 * F, 10 * F, 4.4 * F, 8.5 * F), camouflage()));  // cab
    // The rocket box ends at y = 3 ft and the cab begins at 4 ft. They overlap in height, so this
    // gap is what lets them be ordered.
    add(p, launcher({0, -4 * F, 7.5 * F}, 4 * F, 7 * F, 2.4 * F, 4.4 * F));
    models.push_back(model(74, "MLRS", "MLRS AFV", p));
  }
  {
    Pieces p = tracked_hull(19 * F, 5 * F, 4 * F, camouflage());
    add(p, launcher({-3.6 * F, -2 * F, 6.5 * F}, 0.9 * F, 4 * F, 1.4 * F, 4 * F));
    add(p, launcher({3.6 * F, -2 * F, 6.5 * F}, 0.9 * F, 4 * F, 1.4 * F, 4 * F));
    p.push_back(solid(box(-1.6 * F, 1.6 * F, -3 * F, 0, 4 * F, 7 * F), camouflage()));
    models.push_back(model(469, "Rapier", "Tracked Rapier (SAM)", p));
  }
  {
    Pieces p = tracked_hull(19 * F, 5 * F, 4 * F, camouflage());
    add(p, launcher({0, -3 * F, 6.8 * F}, 3 * F, 3 * F, 1.6 * F, 4 * F));
    models.push_back(model(87, "SA13(SAM)", "SA13 Strela (SAM)", p));
  }
  {
    Pieces p = tracked_hull(25 * F, 5.4 * F, 4.8 * F, camouflage());
    p.push_back(solid(box(-4 * F, 4 * F, -6 * F, 6 * F, 4.8 * F, 9 * F), camouflage()));
    p.push_back(solid(cylinder_z(0, 0, 9 * F, 14 * F, 0.4 * F, 0.4 * F, 5), dark_metal()));
    // The antenna is much wider than the vehicle but starts at 14 ft, where the post ends, so a
    // level plane parts it from all below.
    p.push_back(solid(box(-9 * F, 9 * F, -0.6 * F, 0.6 * F, 14 * F, 18 * F), metal()));  // antenna
    models.push_back(model(526, "LongTrack", "Long Track Mobile EWR", p));
  }
  {
    Pieces p = tracked_hull(25 * F, 5.8 * F, 4.6 * F, camouflage());
    // The folded bridge starts 0.2 ft above the hull top of 4.6 ft and overhangs the vehicle on
    // all four sides; only the level plane between the two can part them.
    p.push_back(solid(box(-6.2 * F, 6.2 * F, -18 * F, 18 * F, 4.8 * F, 6.4 * F), shaded(livery() - 3)));
    models.push_back(model(460, "LeopLayer", "Leopard Biber Bridgelayer", p));
  }
  {
    Pieces p = tracked_hull(25 * F, 5.8 * F, 4.6 * F, camouflage());
    p.push_back(solid(box(-3.5 * F, 3.5 * F, -6 * F, 2 * F, 4.6 * F, 7.4 * F), camouflage()));
    p.push_back(solid(box(2.2 * F, 3.2 * F, -2 * F, 12 * F, 7.4 * F, 8.4 * F), metal()));  // crane jib
    // The hull's nose reaches 12.5 + 0.6 = 13.1 ft and the blade starts at 13 ft. The overlap of
    // 0.1 ft is within TOUCH, so the plane at 13.1 ft still counts the blade as in front.
    p.push_back(solid(box(-5.6 * F, 5.6 * F, 13 * F, 14.5 * F, 0.3 * F, 3.4 * F), dark_metal()));  // dozer blade
    models.push_back(model(464, "LeopAEV", "Leopard AEV/ARV", p));
  }
}

// ---- Wheeled vehicles -----------------------------------------------------------

// A cab at the front (+y) and a load at the back, over wheels.
Pieces lorry(double length, double half_width, double cab_length, double cab_height, const Paint& cab_paint,
             const std::vector<double>& axles, double wheel_radius) {
  // The floor lies a little above the axles. For a wheel radius of 1.6 ft it is at 1.76 ft, and
  // the bed on it ends at 2.76 ft, which is why the loads of such lorries start at 2.8 ft.
  const double l = length / 2, floor = wheel_radius * 1.1;
  Pieces p = wheels(axles, half_width, wheel_radius, 1.1 * F);
  // The cab fills the front cab_length of the vehicle, with a windscreen sloping over its last
  // foot. A load must end before half the length minus cab_length: for 24 ft and a 6 ft cab that
  // is y = 6, and the load stops at 5.8 ft.
  p.push_back(solid(extrude_x({{l - cab_length, floor}, {l - cab_length, cab_height}, {l - 1 * F, cab_height},
                               {l, cab_height * 0.6}, {l, floor}},
                              -half_width, half_width),
                    cab_paint));
  p.push_back(solid(box(-half_width, half_width, -l, l - cab_length, floor, floor + 1 * F), dark_metal()));
  return p;
}

void add_wheeled(std::vector<ObjectModel>& models) {
  const double r = 1.6 * F;
  // Trucks: a civilian box van, a military one with its canvas.
  {
    Pieces p = lorry(24 * F, 3.6 * F, 6 * F, 8 * F, shaded(roof()), {-8 * F, -4.5 * F, 8 * F}, r);
    // The body is 0.2 ft wider on each side than the chassis and so reaches over the wheels' inner
    // edge by exactly what TOUCH allows. A wider body would have to start above the wheels instead
    // of at 2.8 ft.
    p.push_back(solid(box(-3.8 * F, 3.8 * F, -12 * F, 5.8 * F, 2.8 * F, 11 * F), shaded(concrete())));
    models.push_back(model(216, "Truck", "Truck (Civilian)", p, SHADOW_AND_COLLIDE, TARGET));
  }
  {
    Pieces p = lorry(22 * F, 3.4 * F, 6 * F, 7.5 * F, shaded(sand() - 2), {-7 * F, 7 * F}, r);
    p.push_back(solid(box(-3.6 * F, 3.6 * F, -11 * F, 4.8 * F, 2.8 * F, 9.5 * F), shaded(concrete() - 2)));
    models.push_back(model(426, "Truck", "Truck (Civilian)", p, SHADOW_AND_COLLIDE, TARGET));
  }
  {
    Pieces p = lorry(24 * F, 3.6 * F, 6 * F, 7.6 * F, shaded(livery()), {-8 * F, -4.5 * F, 8 * F}, r);
    // Three rings make straight sides up to 8 ft and then a canvas top drawn in from 3.8 to 2.6
    // ft. All rings share the same ends in y, so the front and back are upright.
    p.push_back(solid(loft({rect_z(-3.8 * F, 3.8 * F, -12 * F, 5.8 * F, 2.8 * F),
                            rect_z(-3.8 * F, 3.8 * F, -12 * F, 5.8 * F, 8 * F),
                            rect_z(-2.6 * F, 2.6 * F, -12 * F, 5.8 * F, 9.4 * F)}),
                      camouflage()));
    models.push_back(model(219, "Truck", "Truck (Military)", p, SHADOW_AND_COLLIDE, TARGET));
  }
  {
    Pieces p = lorry(26 * F, 3.8 * F, 6 * F, 7.6 * F, shaded(livery()), {-9 * F, -5.5 * F, 9 * F}, r);
    // The tank's centre is 6.6 ft up with a radius of 3.6 ft, so it clears the bed, which ends at
    // 2.76 ft. Its front at 6.5 ft stays behind the cab, which begins at 7 ft.
    p.push_back(solid(cylinder_y(0, 6.6 * F, -12.5 * F, 6.5 * F, 3.6 * F, 3.6 * F, 8), smooth(livery() - 1)));
    models.push_back(model(398, "FuelBowser", "Fuel Bowser", p, SHADOW_AND_COLLIDE, TARGET));
  }
  // The Giraffe: a lorry with a folding mast and its radar head.
  {
    Pieces p = lorry(26 * F, 3.8 * F, 6 * F, 7.6 * F, camouflage(), {-9 * F, -5.5 * F, 9 * F}, r);
    p.push_back(solid(box(-3.8 * F, 3.8 * F, -13 * F, 6.5 * F, 2.8 * F, 9 * F), camouflage()));
    // The mast starts on the cabin roof at 9 ft and the radar head on the mast's end at 38 ft, so
    // level planes order the stack. A change to one height has to be carried on to the next part.
    p.push_back(solid(cylinder_z(0, -6 * F, 9 * F, 38 * F, 0.6 * F, 0.4 * F, 5), metal()));
    p.push_back(solid(box(-4 * F, 4 * F, -7 * F, -5 * F, 38 * F, 42 * F), shaded(grey() - 1)));
    models.push_back(model(77, "Giraffe", "Giraffe Mobile Radar", p));
  }
  // Launchers on wheels: the SCUD's missile, the Patriot's canisters.
  {
    Pieces p = lorry(40 * F, 4.4 * F, 8 * F, 8 * F, camouflage(), {-14 * F, -9 * F, 5 * F, 11 * F}, 1.9 * F);
    p.push_back(solid(cylinder_y(0, 6.2 * F, -19 * F, 8 * F, 1.4 * F, 1.4 * F, 8), smooth(livery() - 2)));
    // An end radius of 0 draws the cylinder out to a point. The nose joins the body at 8 ft and
    // ends at 11.5 ft, short of the cab that begins at 12 ft.
    p.push_back(solid(cylinder_y(0, 6.2 * F, 8 * F, 11.5 * F, 1.4 * F, 0, 8), smooth(livery() - 6)));
    models.push_back(model(71, "MAZ(SCUD)", "MAZ543 (SCUD)", p));
  }
  {
    Pieces p = lorry(34 * F, 4.2 * F, 7 * F, 8 * F, camouflage(), {-12 * F, -7 * F, 11 * F}, r);
    // The canisters are a slanted block seen from the side, 4 ft thick, climbing from 4 ft at the
    // back to 9 ft at the front. The front end at y = 6 stays clear of the cab at y = 10, which it
    // overlaps in height.
    p.push_back(solid(extrude_x({{-16 * F, 4 * F}, {6 * F, 9 * F}, {6 * F, 13 * F}, {-16 * F, 8 * F}}, -4 * F, 4 * F),
                      shaded(livery() - 2)));
    models.push_back(model(80, "Patriot", "Patriot Launcher", p));
  }
  {
    // Uses wheels() directly rather than lorry(), as this launcher has a bed but no cab.
    Pieces p = wheels({-6 * F, 6 * F}, 3.6 * F, r, 1 * F);
    p.push_back(solid(box(-3.6 * F, 3.6 * F, -12 * F, 12 * F, 1.8 * F, 3 * F), dark_metal()));
    p.push_back(solid(cylinder_y(0, 5.5 * F, -11 * F, 10 * F, 1.4 * F, 1.4 * F, 8), smooth(concrete() - 1)));
    p.push_back(solid(cylinder_y(0, 5.5 * F, 10 * F, 14 * F, 1.4 * F, 0, 8), smooth(concrete() - 3)));
    models.push_back(model(207, "Silkworm", "Silkworm Launcher", p));
  }
  // Scout cars: a boat hull on four wheels, with a turret, missiles or SAMs.
  struct Scout {
    int32_t number;
    const char* short_name;
    const char* long_name;
    int top;  // 0 turret, 1 anti-tank rails, 2 SAM box
  };
  for (const Scout& s : {Scout{201, "BRDM2(APC)", "BRDM2 (APC)", 0}, Scout{256, "BDRM2(SAG)", "BRDM2 with SAGGER (APC)", 1},
                         Scout{203, "SA9(SAM)", "SA9 Gaskin (SAM)", 2}}) {
    Pieces p = wheels({-5 * F, 5 * F}, 3.4 * F, r, 1 * F);
    // The hull narrows from one ring to the next, mostly at the front, which slopes back from 9 ft
    // to 4 ft. All three tops are placed on its roof at 6 ft.
    p.push_back(solid(loft({rect_z(-3.4 * F, 3.4 * F, -9 * F, 9 * F, 1.4 * F),
                            rect_z(-3.4 * F, 3.4 * F, -9 * F, 6 * F, 5 * F),
                            rect_z(-2.6 * F, 2.6 * F, -8.5 * F, 4 * F, 6 * F)}),
                      camouflage()));
    if (s.top == 0) add(p, turret(0, 6 * F, 1.6 * F, 1.4 * F, 4 * F, 0.12 * F, camouflage()));
    if (s.top == 1) p.push_back(solid(box(-2.4 * F, 2.4 * F, -4 * F, 1 * F, 6 * F, 7 * F), shaded(olive())));
    if (s.top == 2) add(p, launcher({0, -3 * F, 8 * F}, 2.6 * F, 2.4 * F, 1.2 * F, 6 * F));
    models.push_back(model(s.number, s.short_name, s.long_name, p));
  }
  // The SA8: a six-wheeled boat with its radar and six rounds on a turret.
  {
    Pieces p = wheels({-7 * F, 0, 7 * F}, 3.6 * F, r, 1 * F);
    p.push_back(solid(loft({rect_z(-3.6 * F, 3.6 * F, -14 * F, 14 * F, 1.4 * F),
                            rect_z(-3.6 * F, 3.6 * F, -14 * F, 10 * F, 5.6 * F)}),
                      camouflage()));
    p.push_back(solid(cylinder_z(0, -3 * F, 5.6 * F, 7.6 * F, 2.4 * F, 2.2 * F, 8), camouflage()));
    // The two rows of tubes stand at 7.6 ft, the top of the ring, with no post since their
    // undersides are at that height too. They begin 2.2 ft out and the radar box between them ends
    // at 1.4 ft, which leaves planes across x.
    add(p, launcher({-3 * F, -3 * F, 8.8 * F}, 0.8 * F, 3.6 * F, 1.2 * F, 7.6 * F));
    add(p, launcher({3 * F, -3 * F, 8.8 * F}, 0.8 * F, 3.6 * F, 1.2 * F, 7.6 * F));
    p.push_back(solid(box(-1.4 * F, 1.4 * F, -4.5 * F, -1.5 * F, 7.6 * F, 11 * F), metal()));
    models.push_back(model(84, "SA8(SAM)", "SA8 Romb (SAM)", p));
  }
  // Cars and jeeps.
  struct Car {
    int32_t number;
    const char* short_name;
    const char* long_name;
    double length, half_width, height;
    // A shade number for shaded(), not a Paint; the body uses it always and the upper part only
    // when `open` is set.
    int colour;
    bool open;
  };
  for (const Car& c : {Car{422, "Car", "Car", 14 * F, 2.8 * F, 4.6 * F, roof() - 1, false},
                       Car{912, "Jeep", "UAZ Jeep", 13 * F, 2.8 * F, 6 * F, livery() - 1, false},
                       Car{924, "HMMWV", "HMMWV Vehicle", 15 * F, 3.6 * F, 6 * F, sand() - 3, true}}) {
    const double l = c.length / 2;
    Pieces p = wheels({-l * 0.62, l * 0.62}, c.half_width, 1.2 * F, 0.7 * F);
    p.push_back(solid(box(-c.half_width, c.half_width, -l, l, 1.1 * F, 3 * F), shaded(c.colour)));
    // A closed car's roof runs further forward than that of the open one. With a half length of 7
    // ft the closed roof spans -4.9 to 1.75 ft; with 7.5 ft the open one spans -5.25 to -0.75 ft.
    const double roof_back = -l * 0.7, roof_front = c.open ? -l * 0.1 : l * 0.25;
    // The lower ring reaches 1.5 ft further forward than the upper one, which slopes the
    // windscreen. The upper part is glass all round on a closed car and takes the body's colour on
    // the open one.
    p.push_back(solid(loft({rect_z(-c.half_width, c.half_width, roof_back, roof_front + 1.5 * F, 3 * F),
                            rect_z(-c.half_width * 0.85, c.half_width * 0.85, roof_back, roof_front, c.height)}),
                      c.open ? shaded(c.colour) : glass()));
    models.push_back(model(c.number, c.short_name, c.long_name, p, SHADOW_AND_COLLIDE, TARGET));
  }
}

// ---- Guns, positions and stores -------------------------------------------------

void add_guns_and_stores(std::vector<ObjectModel>& models) {
  // The D30: a barrel on a low shield over its three trails.
  for (bool dug_in : {false, true}) {
    // Trail, shield and barrel follow one another along y and meet at -1.2 and 1.2 ft, so planes
    // across y are enough for them.
    Pieces p = {solid(box(-0.6 * F, 0.6 * F, -9 * F, -1.2 * F, 0, 0.8 * F), dark_metal()),
                solid(box(-2 * F, 2 * F, -1.2 * F, 1.2 * F, 0, 4.6 * F), camouflage()),
                solid(cylinder_y(0, 3.4 * F, 1.2 * F, 16 * F, 0.35 * F, 0.28 * F, 6), dark_metal())};
    add(p, wheels({-0.3 * F}, 2 * F, 1.4 * F, 0.6 * F));
    // The bags stay under 3 ft so that the barrel, whose underside is at about 3.05 ft, lies
    // wholly above them. The side walls start 4 ft out, where the front wall ends, and well clear
    // of the wheels at 2.6 ft.
    if (dug_in) {
      const Paint sandbags = shaded(sand() - 4);
      // A horseshoe of sandbags, low at the front under the barrel.
      p.push_back(solid(extrude_x({{3 * F, 0}, {6 * F, 0}, {5 * F, 2.2 * F}, {3.4 * F, 2.2 * F}}, -4 * F, 4 * F),
                        sandbags));
      p.push_back(solid(extrude_z({{-7 * F, -10 * F}, {-7 * F, 6 * F}, {-4 * F, 6 * F}, {-4 * F, -10 * F}}, 0, 2.6 * F),
                        sandbags));
      p.push_back(solid(extrude_z({{4 * F, -10 * F}, {4 * F, 6 * F}, {7 * F, 6 * F}, {7 * F, -10 * F}}, 0, 2.6 * F),
                        sandbags));
    }
    models.push_back(dug_in ? model(205, "D30", "D30 Howitzer (Dugin)", p) : model(204, "D30", "D30 Howitzer", p));
  }
  {
    Pieces p = {solid(box(-10 * F, 10 * F, -10 * F, 10 * F, 0, 5 * F), shaded(concrete() - 2)),
                solid(loft({disc_z(0, 0, 5 * F, 5 * F, 8), disc_z(0, -0.8 * F, 8.5 * F, 3.8 * F, 8)}), shaded(concrete() - 4)),
                solid(cylinder_y(0, 6.8 * F, 5 * F, 24 * F, 0.5 * F, 0.4 * F, 6), dark_metal())};
    models.push_back(model(206, "CoastalGun", "Coastal Gun Emplacement", p));
  }
  {
    // The tube leans forward from the base plate, which it leaves at 0.3 ft. The mortar is given
    // only the collidable flag and so casts no shadow.
    Pieces p = {solid(cylinder_z(0, 0, 0, 0.3 * F, 1.4 * F, 1.4 * F, 6), dark_metal()),
                solid(extrude_x({{-0.4 * F, 0.3 * F}, {0.2 * F, 0.3 * F}, {3.4 * F, 4.6 * F}, {2.9 * F, 4.9 * F}},
                                -0.3 * F, 0.3 * F),
                      shaded(livery() - 3))};
    models.push_back(model(792, "Mortar", "Mortar", p, OBJECT_COLLIDABLE));
  }
  // Earthworks, a tent, bladders and pallets.
  models.push_back(model(214, "Earthworks", "Breastwork",
                         {solid(extrude_x({{-6 * F, 0}, {6 * F, 0}, {2.5 * F, 5 * F}, {-2.5 * F, 5 * F}}, -24 * F, 24 * F),
                                shaded(bark() - 1))},
                         SHADOW_AND_COLLIDE, TARGET));
  models.push_back(model(447, "Tent", "Tent",
                         {solid(extrude_x({{-7 * F, 0}, {7 * F, 0}, {0, 8 * F}}, -10 * F, 10 * F), shaded(olive() - 2))},
                         SHADOW_AND_COLLIDE, TARGET));
  {
    Pieces p;
    for (int k = 0; k < 3; ++k) {
      // The bladders lie 9 ft apart. Their widest ring has a radius of 4.2 ft, 3.88 ft along x for
      // eight sides, so gaps of more than a foot are left between them.
      const double x = (k - 1) * 9 * F;
      p.push_back(solid(loft({disc_z(x, 0, 0, 3.8 * F, 8), disc_z(x, 0, 1.4 * F, 4.2 * F, 8), disc_z(x, 0, 2.6 * F, 3 * F, 8)}),
                        smooth(grey() - 1)));
    }
    models.push_back(model(472, "Fuel", "Fuel Bladders", p, OBJECT_CASTS_SHADOW, TARGET));
  }
  {
    Pieces p;
    for (int k = 0; k < 4; ++k) {
      // Lays the four stacks out in two columns and two rows, starting at -5 and 0.5 ft. Each is
      // 4.5 ft wide, which leaves 1 ft between them.
      const double x = (k % 2) * 5.5 * F - 5 * F, y = (k / 2) * 5.5 * F - 5 * F;
      // Heights run 3, 4, 5 and 3 ft for k from 0 to 3.
      const double h = (3 + (k % 3)) * F;
      p.push_back(solid(box(x, x + 4.5 * F, y, y + 4.5 * F, 0, h), shaded(bark() - (k % 2))));
    }
    models.push_back(model(473, "Pallets", "Supply Pallets", p, OBJECT_CASTS_SHADOW, TARGET));
  }
  // The capture-the-flag flags.
  for (bool red : {true, false}) {
    const int cloth = red ? 206 : 205;  // the map's red and blue
    // The pole is 0.2 ft thick at its foot and the cloth begins at 0.25 ft, so a plane across x
    // can part them. The cloth is a sheet, as it is seen from both sides.
    Pieces p = {solid(cylinder_z(0, 0, 0, 20 * F, 0.2 * F, 0.15 * F, 5), shaded(concrete())),
                sheet({{0.25 * F, 0, 13 * F}, {8 * F, 0, 13.5 * F}, {8 * F, 0, 18.5 * F}, {0.25 * F, 0, 19 * F}}, {0, 1, 0},
                      flat(cloth))};
    models.push_back(red ? model(994, "Red Flag", "Red Flag", p, 0, TARGET)
                         : model(995, "Blue Flag", "Blue Flag", p, 0, TARGET));
  }
}

// ---- Fixed-wing aircraft -----------------------------------------------------------

struct JetShape {
  int32_t number;
  const char* short_name;
  const char* long_name;
  double length, half_width, half_height;  // fuselage
  // wing_y is the middle of the wing root, not its front edge. sweep is how far the tip's front
  // edge lies behind the root's front edge.
  double span, wing_y, root_chord, tip_chord, sweep;
  double tail_span, fin_height;
  bool twin_fins, high_wing, propellers, rear_engines;
  int gear_slots;  // empty sub-objects for the landing gear
  bool alternative;
};

// The fuselage lies along y, its flat top at `top`; wings, tail and gear
// meet it at its sides and top so that planes part them.
Pieces jet(const JetShape& s) {
  // Sets the heights that the rest is built on. cz is the fuselage's middle, 4 ft plus its half
  // height above the ground, and top is its flat upper edge: with a half height of 2.6 ft they are
  // 6.6 and about 8.85 ft.
  const double l = s.length / 2, hw = s.half_width, hh = s.half_height;
  const double cz = 4 * F + hh, top = cz + hh * std::sin(M_PI / 3);
  const Paint skin = s.alternative ? camouflage() : shaded(concrete() - 1);
  Pieces p;
  // The nose is a single point. The last ring is smaller, and its centre is raised so that its
  // upper edge is again at `top`; the back of the fuselage is therefore level from the third ring
  // on, which is where the canopy and the fins have to stand.
  p.push_back(solid(loft({{{0, l, cz}},
                          section(l - s.length * 0.18, hw * 0.8, hh * 0.8, cz),
                          section(l - s.length * 0.3, hw, hh, cz),
                          section(-l + s.length * 0.2, hw, hh, cz),
                          section(-l, hw * 0.8, hh * 0.6, top - hh * 0.6 * std::sin(M_PI / 3))}),
                    skin));
  // The canopy on the flat top.
  const double canopy_y = l - s.length * 0.3;
  const double cw = hw * 0.45;
  // The canopy starts where the level back begins and runs 6 ft rearwards, whatever the aircraft's
  // length. Both rings give the front limit first, so their corners still match.
  p.push_back(solid(loft({rect_z(-cw, cw, canopy_y, canopy_y - 6 * F, top),
                          rect_z(-cw * 0.6, cw * 0.6, canopy_y - 1.5 * F, canopy_y - 5 * F, top + 2 * F)}),
                    glass()));
  // Wings, left and right of the fuselage's widest line.
  const double wz = s.high_wing ? top - 0.6 * F : cz - hh * 0.3;
  // For object 231, wing_y is -6 ft and the root chord 16 ft, so the root runs from 2 to -14 ft.
  // With a sweep of 10 ft and a tip chord of 4 ft the tip runs from -8 to -12 ft.
  const double root_front = s.wing_y + s.root_chord / 2, root_back = s.wing_y - s.root_chord / 2;
  for (double side : {-1.0, 1.0}) {
    // The root lies exactly at the fuselage's half width, the widest point of its six-sided
    // section. The plane x = hw then has the fuselage on one side and the wing on the other,
    // although the two share heights.
    const double x0 = side * hw, x1 = side * s.span / 2;
    const double tip_front = root_front - s.sweep, tip_back = tip_front - s.tip_chord;
    const std::vector<std::array<double, 2>> outline = {
        {x0, root_front}, {x1, tip_front}, {x1, tip_back}, {x0, root_back}};
    p.push_back(solid(plate(outline, wz, wz + 0.6 * F), skin));
    // Tailplanes.
    const double t0 = side * hw, t1 = side * s.tail_span / 2;
    // The tailplanes lie level at the fuselage's middle and take the last 12 percent of its
    // length. A wing root that reached that far back could overlap their boxes.
    p.push_back(solid(plate({{t0, -l + s.length * 0.12}, {t1, -l + s.length * 0.04}, {t1, -l}, {t0, -l + 0.5 * F}},
                            cz, cz + 0.4 * F),
                      skin));
    if (s.propellers || s.rear_engines) {
      // Counts engines on one side, since the loop over `side` runs twice: four propeller engines
      // in all, or two jet engines at the rear.
      const int engines = s.propellers ? 2 : 1;
      for (int e = 0; e < engines; ++e) {
        // Propeller engines stand at one third and two thirds of the way from the fuselage to the
        // wing tip: for object 34, half width 7 ft and half span 66 ft, at about 26.7 and 46.3 ft.
        // A rear engine stands 2 ft out from the fuselage side.
        const double ex = s.rear_engines ? side * (hw + 2 * F) : side * (hw + (e + 1) * (s.span / 2 - hw) / 3);
        if (s.rear_engines) {
          // The pod's centre is one radius above the fuselage's back, so it stays above that
          // plane, and it begins 20 percent of the length ahead of the tail, in front of the fins,
          // which end at 16 percent.
          p.push_back(solid(cylinder_y(ex, top + 1.6 * F, -l + s.length * 0.2, -l + s.length * 0.38, 1.6 * F, 1.6 * F, 6),
                            shaded(concrete() - 3)));
        } else {
          // The centre hangs one radius under the wing, so the engine comes up to the wing's
          // underside and no further. It projects 3 ft ahead of the wing root and 2 ft behind it.
          p.push_back(solid(cylinder_y(ex, wz - 1.4 * F, root_back - 2 * F, root_front + 3 * F, 1.4 * F, 1.2 * F, 6),
                            shaded(concrete() - 3)));
        }
      }
    }
  }
  // Fins on the top of the tail.
  const auto fin = [&](double x) {
    // The fin stands on the level back and leans rearwards, its tip 1 ft beyond the tail. It is
    // centred on x and 0.6 ft thick; twin fins stand at half the fuselage's half width on either
    // side.
    return solid(extrude_x({{-l, top}, {-l + s.length * 0.16, top}, {-l + s.length * 0.04, top + s.fin_height},
                            {-l - 1 * F, top + s.fin_height}},
                           x - 0.3 * F, x + 0.3 * F),
                 skin);
  };
  if (s.twin_fins) {
    p.push_back(fin(-hw * 0.5));
    p.push_back(fin(hw * 0.5));
  } else {
    p.push_back(fin(0));
  }
  for (int g = 0; g < s.gear_slots; ++g) {
    // Slot 0 takes the 8 ft behind the middle of the wing root, for the main gear; slot 1 takes 8
    // ft forward from 30 percent behind the nose. add_aircraft() repeats these two positions for
    // the subs entries and must be changed with them.
    const double y0 = g == 0 ? s.wing_y - 8 * F : l - s.length * 0.3;
    p.push_back(slot(g, {-hw, y0, 0}, {hw, y0 + 8 * F, cz - hh}));
  }
  return p;
}

// A tricycle of legs, or the closed bay doors, for the gear sub-objects.
Pieces gear_legs(double track, double nose, double height) {
  // Wheels are 1 ft in radius, or less on short legs: a height of 2.2 ft gives 0.66 ft. The legs
  // then start at two radii, the top of the wheel, and go on up to `height`.
  const double r = std::min(1.0 * F, height * 0.3);
  Pieces p;
  for (double x : {-track / 2, track / 2}) {
    p.push_back(solid(box(x - 0.2 * F, x + 0.2 * F, -0.2 * F, 0.2 * F, 2 * r, height), metal()));
    p.push_back(solid(cylinder_x(0, r, x - 0.4 * F, x + 0.4 * F, r, r, 6), dark_metal()));
  }
  // A nose position of 0 leaves the nose leg out. This serves aircraft whose main and nose gear
  // are separate sub-objects, and gear with main legs alone.
  if (nose > 0) {
    p.push_back(solid(box(-0.2 * F, 0.2 * F, nose - 0.2 * F, nose + 0.2 * F, 1.6 * r, height), metal()));
    p.push_back(solid(cylinder_x(nose, 0.8 * r, -0.3 * F, 0.3 * F, 0.8 * r, 0.8 * r, 6), dark_metal()));
  }
  return p;
}

// The doors run forward from the sub-object's origin, not to both sides of it, as the slots in
// jet() begin at that same point.
Pieces bay_doors(double half_width, double length) {
  return {solid(box(-half_width, half_width, 0, length, -0.3 * F, 0), shaded(concrete() - 2))};
}

void add_aircraft(std::vector<ObjectModel>& models) {
  const JetShape jets[] = {
      {3, "A10", "A10 Thunderbolt", 53 * F, 2.6 * F, 3 * F, 57 * F, 0, 10 * F, 7 * F, 0, 18 * F, 7 * F, true, false, false, true, 0, false},
      {225, "F15", "F15 Eagle", 63 * F, 3.2 * F, 2.8 * F, 42 * F, -8 * F, 22 * F, 5 * F, 14 * F, 26 * F, 9 * F, true, false, false, false, 0, false},
      {228, "MIG27", "MIG 27 Flogger", 56 * F, 2.6 * F, 2.8 * F, 44 * F, -4 * F, 14 * F, 5 * F, 10 * F, 22 * F, 9 * F, false, true, false, false, 0, true},
      {231, "F16", "F16 Fighting Falcon", 49 * F, 2.4 * F, 2.6 * F, 32 * F, -6 * F, 16 * F, 4 * F, 10 * F, 18 * F, 9 * F, false, false, false, false, 0, false},
      {234, "MIG29", "MIG 29 Fulcrum", 56 * F, 3 * F, 2.6 * F, 38 * F, -8 * F, 20 * F, 5 * F, 13 * F, 24 * F, 8 * F, true, false, false, false, 1, false},
      {237, "SU25", "SU 25 Frogfoot", 50 * F, 2.6 * F, 3 * F, 47 * F, -2 * F, 12 * F, 6 * F, 5 * F, 18 * F, 8 * F, false, true, false, false, 1, true},
      {453, "F18", "F18 Hornet", 56 * F, 2.8 * F, 2.8 * F, 40 * F, -6 * F, 16 * F, 5 * F, 9 * F, 22 * F, 9 * F, true, false, false, false, 0, false},
      {577, "F14", "F14a Tomcat", 62 * F, 3.4 * F, 2.8 * F, 50 * F, -4 * F, 16 * F, 6 * F, 14 * F, 32 * F, 9 * F, true, false, false, false, 0, false},
      {504, "Drone", "Unmanned Aircraft", 16 * F, 0.9 * F, 1 * F, 18 * F, -2 * F, 3 * F, 2 * F, 1 * F, 6 * F, 2.4 * F, false, true, false, false, 0, false},
      {34, "C130", "C130 Hercules", 97 * F, 7 * F, 7 * F, 132 * F, 6 * F, 16 * F, 8 * F, 4 * F, 52 * F, 20 * F, false, true, true, false, 0, true},
      {932, "AN12", "Antonov AN 12BP CUB A", 109 * F, 6.5 * F, 7 * F, 124 * F, 8 * F, 18 * F, 8 * F, 6 * F, 40 * F, 20 * F, false, true, true, false, 2, false},
  };
  // Depends on the order of the table above: index 3 has to stay the entry for object 231. A row
  // put in ahead of it would give object 606 another aircraft's shape under its own name.
  JetShape second_falcon = jets[3];
  second_falcon.number = 606;
  for (const JetShape& j : jets) {
    ObjectModel m = model(j.number, j.short_name, j.long_name, jet(j), SHADOW_AND_COLLIDE, TARGET);
    for (int g = 0; g < j.gear_slots; ++g) {
      // The entry's position repeats y0 from jet() for the same g. The object number 0 leaves the
      // place empty, to be filled with one of the gear models below.
      m.subs.push_back({0, {0, g == 0 ? j.wing_y - 8 * F : j.length / 2 - j.length * 0.3, 0}});
    }
    models.push_back(m);
  }
  models.push_back(model(606, "F16", "F16 Fighting Falcon", jet(second_falcon), SHADOW_AND_COLLIDE, TARGET));
  // The variant gear: down as legs and wheels, up as closed doors. The
  // MiG 29 and the SU 25 take one sub-object, the Antonov two (main and
  // nose), the enemy and the wingmen's helicopters one.
  models.push_back(model(857, "Gear", "Undercarriage down", gear_legs(10 * F, 28 * F, 4.2 * F), 0, 0));
  // The gear models pass 0 for both sets of flags. Without that, the defaults of model() would
  // make each leg a hard target on the map with a shadow of its own.
  models.push_back(model(856, "Gear", "Undercarriage up", bay_doors(2.4 * F, 8 * F), 0, 0));
  models.push_back(model(858, "Gear", "Undercarriage down", gear_legs(9 * F, 22 * F, 4.4 * F), 0, 0));
  models.push_back(model(964, "Gear", "Undercarriage down", gear_legs(16 * F, 0, 4 * F), 0, 0));
  models.push_back(model(958, "Gear", "Undercarriage down", gear_legs(1.6 * F, 0, 4 * F), 0, 0));
  models.push_back(model(947, "Gear", "Undercarriage up", bay_doors(5 * F, 8 * F), 0, 0));
  models.push_back(model(944, "Gear", "Undercarriage up", bay_doors(2 * F, 8 * F), 0, 0));
  models.push_back(model(859, "Gear", "Undercarriage down", gear_legs(5 * F, 14 * F, 2.2 * F), 0, 0));
  models.push_back(model(1009, "Gear", "Undercarriage up", bay_doors(1.4 * F, 6 * F), 0, 0));
}

// ---- Helicopters -------------------------------------------------------------------

struct HelicopterShape {
  int32_t number;
  const char* short_name;
  const char* long_name;
  // The boom's length is counted from the rear of the cabin, not from the middle. The rotor is a
  // radius; it has to be greater than half the cabin's length and smaller than that half plus the
  // boom less 4 ft, because the boom is cut at the rotor's rim.
  double length, half_width, half_height, boom, rotor, fin;
  bool stub_wings, gear_slot, alternative;
};

Pieces helicopter(const HelicopterShape& s) {
  const double l = s.length / 2, hw = s.half_width, hh = s.half_height;
  // The same construction as in jet() but standing lower, 1.6 ft plus the half height above the
  // ground. `top` is the level edge that the canopy, the engine deck and the mast are stacked on.
  const double cz = 1.6 * F + hh, top = cz + hh * std::sin(M_PI / 3);
  const Paint skin = s.alternative ? camouflage() : shaded(livery());
  Pieces p;
  p.push_back(solid(loft({section(l, hw * 0.3, hh * 0.3, cz - hh * 0.1),
                          section(l - s.length * 0.2, hw * 0.9, hh * 0.85, cz - hh * 0.05),
                          section(-l + s.length * 0.2, hw, hh, cz),
                          section(-l, hw * 0.5, hh * 0.5, top - hh * 0.5 * std::sin(M_PI / 3))}),
                    skin));
  const double cw = hw * 0.5;
  // The canopy ends at 45 percent of the length behind the nose and the engine deck starts at the
  // middle, so a gap of 5 percent is left between them: for a 40 ft cabin, from y = 2 down to 0.
  p.push_back(solid(loft({rect_z(-cw, cw, l - s.length * 0.22, l - s.length * 0.45, top),
                          rect_z(-cw * 0.7, cw * 0.7, l - s.length * 0.25, l - s.length * 0.42, top + 1.6 * F)}),
                    glass()));
  // The engine deck and mast under the rotor disc.
  p.push_back(solid(box(-cw, cw, -l + s.length * 0.2, l - s.length * 0.5, top, top + 1.8 * F), skin));
  const double mast_top = top + 3.4 * F;
  p.push_back(solid(cylinder_z(0, 0, top + 1.8 * F, mast_top, 0.6 * F, 0.5 * F, 5), metal()));
  // The disc lies 0.1 ft over the mast and higher than the canopy and deck, which end 1.6 and 1.8
  // ft above `top`. As a sheet its box has no thickness, and a level plane at the mast's end parts
  // it from what is below.
  p.push_back(sheet(disc_z(0, 0, mast_top + 0.1 * F, s.rotor, 8), {0, 0, 1}, {Look::MESHED, grey(), 0, 0}));
  // Boom, fin and tail rotor disc behind the cabin.
  const double tail = -l - s.boom, boom_z = top - 1.2 * F;
  // The boom in two, parted where it leaves the rotor disc.
  const double boom_start = tail + 4 * F, rim = -s.rotor;
  // Keeps the boom's taper straight through the cut, from 0.7 ft at the rear to 1.3 ft at the
  // cabin. For object 307 the rear end is at -38, the rim at -27 and the cabin at -20 ft, so 11/18
  // of the way along the radius is about 1.07 ft.
  const double rim_radius = 0.7 * F + 0.6 * F * (rim - boom_start) / (-l - boom_start);
  p.push_back(solid(cylinder_y(0, boom_z, boom_start, rim, 0.7 * F, rim_radius, 6), skin));
  p.push_back(solid(cylinder_y(0, boom_z, rim, -l, rim_radius, 1.3 * F, 6), skin));
  p.push_back(solid(extrude_x({{tail, boom_z - 1 * F}, {tail + 4 * F, boom_z - 1 * F}, {tail + 2 * F, boom_z + s.fin},
                               {tail - 1 * F, boom_z + s.fin}},
                              -0.3 * F, 0.3 * F),
                    skin));
  // The tail rotor is a square of this half side, set 1.5 ft to the right. There it clears the
  // fin, 0.3 ft thick to that side, and the outer boom, so a plane across x parts it from both.
  const double tr = s.rotor * 0.18;
  p.push_back(sheet({{1.5 * F, tail + 2 * F - tr, boom_z + s.fin * 0.6 - tr}, {1.5 * F, tail + 2 * F + tr, boom_z + s.fin * 0.6 - tr},
                     {1.5 * F, tail + 2 * F + tr, boom_z + s.fin * 0.6 + tr}, {1.5 * F, tail + 2 * F - tr, boom_z + s.fin * 0.6 + tr}},
                    {1, 0, 0}, {Look::MESHED, grey(), 0, 0}));
  if (s.stub_wings) {
    for (double side : {-1.0, 1.0}) {
      // The stub wings begin at the cabin's widest line, as the wings in jet() do, and reach 5 ft
      // further out.
      const double x0 = side * hw, x1 = side * (hw + 5 * F);
      p.push_back(solid(plate({{x0, 2 * F}, {x1, 1.5 * F}, {x1, -1.5 * F}, {x0, -2 * F}}, cz - 0.4 * F, cz + 0.2 * F), skin));
    }
  }
  // The room lies under the cabin, from 2 ft behind the middle to 6 ft ahead of it. The subs entry
  // set in add_helicopters() puts the gear's origin at y = 2, the centre of that room.
  if (s.gear_slot) p.push_back(slot(0, {-hw, -2 * F, 0}, {hw, 6 * F, cz - hh}));
  return p;
}

void add_helicopters(std::vector<ObjectModel>& models) {
  const HelicopterShape helicopters[] = {
      {64, "TX52C", "TX52C Zarnok", 40 * F, 3.2 * F, 3.8 * F, 18 * F, 24 * F, 8 * F, true, false, false},
      {103, "TX52D", "TX52D Zarnok Dremmet", 44 * F, 3.8 * F, 4.2 * F, 20 * F, 26 * F, 8 * F, false, false, false},
      {222, "KR17 Vrel", "KR 17 Vrel", 36 * F, 3.6 * F, 4.2 * F, 22 * F, 28 * F, 8 * F, true, true, true},
      {307, "UH60", "UH60 Blackhawk", 40 * F, 4 * F, 4.4 * F, 22 * F, 27 * F, 8 * F, true, false, false},
      {507, "SuperCobra", "AH1W SuperCobra", 30 * F, 1.8 * F, 3.6 * F, 18 * F, 24 * F, 7 * F, true, false, true},
      {686, "MI17 Hip H", "MI 17 Hip H", 52 * F, 4.6 * F, 5 * F, 26 * F, 35 * F, 10 * F, true, false, false},
  };
  for (const HelicopterShape& h : helicopters) {
    ObjectModel m = model(h.number, h.short_name, h.long_name, helicopter(h), SHADOW_AND_COLLIDE, TARGET);
    // Only the helicopter with gear_slot set has slot 0 among its parts, so only it gets an entry.
    if (h.gear_slot) m.subs = {{0, {0, 2 * F, 0}}};
    models.push_back(m);
  }
}

// ---- Ships ----------------------------------------------------------------------------

struct Block {
  double x0, x1, y0, y1, z0, z1;
};

// A hull with a pointed bow (+y) from the waterline to its deck, and the
// blocks, masts and guns above it.
Pieces hull(double length, double beam, double freeboard, const Paint& sides) {
  // The sides are parallel from 60 percent of the half length aft to 45 percent forward, and the
  // outline then closes to a single bow point on the centre line. It stays convex, as a single
  // part must.
  const double l = length / 2, b = beam / 2;
  return {solid(plate({{-b * 0.8, -l}, {-b, -l * 0.6}, {-b, l * 0.45}, {0, l}, {b, l * 0.45}, {b, -l * 0.6}, {b * 0.8, -l}},
                      0, freeboard),
                sides)};
}

Pieces blocks(const std::vector<Block>& list, const Paint& paint) {
  Pieces out;
  // Each block becomes a part of its own, so the blocks of one list must leave planes between
  // them; they may share faces.
  for (const Block& k : list) out.push_back(solid(box(k.x0, k.x1, k.y0, k.y1, k.z0, k.z1), paint));
  return out;
}

Piece mast(double x, double y, double z0, double z1) {
  return solid(cylinder_z(x, y, z0, z1, 0.5 * F, 0.3 * F, 4), metal());
}

Pieces gun(double y, double deck) {
  // A six-sided ring has a corner straight ahead, so the gunhouse reaches its full 4 ft forward,
  // and the barrel starts at that very point.
  return {solid(loft({disc_z(0, y, deck, 4 * F, 6), disc_z(0, y, deck + 3 * F, 3 * F, 6)}), shaded(concrete() - 1)),
          solid(cylinder_y(0, deck + 1.6 * F, y + 4 * F, y + 16 * F, 0.3 * F, 0.25 * F, 5), dark_metal())};
}

void add_ships(std::vector<ObjectModel>& models) {
  const Paint navy = shaded(concrete() - 3), upper = shaded(concrete() - 1);
  const Paint rust = shaded(roof() - 4), white = shaded(concrete());
  // The LHA: a flight deck with its island to starboard and eight spots.
  {
    const double deck = 60 * F;
    // The hull stops 4 ft under the deck height and the flight deck fills the rest as a slab, so
    // the deck can be a little wider than the hull below it.
    Pieces p = {solid(plate({{-50 * F, -410 * F}, {-52 * F, 300 * F}, {0, 410 * F}, {52 * F, 300 * F}, {50 * F, -410 * F}},
                            0, deck - 4 * F),
                      navy),
                solid(box(-53 * F, 53 * F, -410 * F, 380 * F, deck - 4 * F, deck), shaded(grey() - 1))};
    add(p, blocks({{30 * F, 50 * F, -80 * F, 90 * F, deck, deck + 40 * F}}, upper));
    p.push_back(mast(40 * F, 0, deck + 40 * F, deck + 80 * F));
    // Empty sub-objects are the deck spots aircraft stand on.
    std::vector<SubObject> spots;
    // Eight spots at steps of 92 ft, from 330 ft forward to -314 ft aft. Each box is 88 ft long,
    // which leaves 4 ft between neighbours. They end 4 ft to the right of the middle, while the
    // island begins at 30 ft.
    for (int s = 0; s < 8; ++s) {
      const double y = (330 - 92 * s) * F;
      p.push_back(slot(s, {-48 * F, y - 44 * F, deck}, {4 * F, y + 44 * F, deck + 20 * F}));
      // Pushed in the same turn as the slot, so entry s always belongs to slot s. Adding a slot
      // without its entry would shift the ones after it.
      spots.push_back({0, {-22 * F, y, deck}});
    }
    ObjectModel m = model(130, "LHA Tarawa", "LHA Tarawa", p, SHADOW_AND_COLLIDE | OBJECT_HAS_DECK, HARD_TARGET);
    m.subs = spots;
    // Holds the box at the deck's 60 ft, although island and mast rise to 140 ft.
    m.box_top = deck;
    models.push_back(m);
  }
  // Warships: a grey hull, a superstructure, masts and a gun forward.
  struct Warship {
    int32_t number;
    const char* short_name;
    const char* long_name;
    double length, beam, freeboard;
    bool helicopter_spot, forward_gun;
  };
  for (const Warship& w : {Warship{320, "Frigate", "Frigate (OHP Class)", 440 * F, 45 * F, 18 * F, true, false},
                           Warship{489, "Frigate", "Meko 200 Class Frigate", 384 * F, 48 * F, 18 * F, true, true},
                           Warship{316, "OSA MB", "OSA Missile Boat", 127 * F, 25 * F, 8 * F, false, false},
                           Warship{514, "P-Boat", "Patrol Boat", 110 * F, 22 * F, 8 * F, false, true},
                           Warship{347, "MineLayer", "Mine Layer", 240 * F, 36 * F, 14 * F, false, true},
                           Warship{401, "MineSwpr", "Mine Sweeper", 170 * F, 30 * F, 12 * F, false, false}}) {
    // The sizes of the upper works follow from the beam. For object 320, with a beam of 45 ft and
    // 18 ft of freeboard, the house ends at 33.75 ft, the bridge on it at 42.75 ft and the mast at
    // 72 ft.
    const double l = w.length / 2, b = w.beam / 2, d = w.freeboard;
    Pieces p = hull(w.length, w.beam, d, navy);
    // Ships with a helicopter spot have a shorter house: it ends at 35 percent of the half length
    // aft, and the spot's room begins at 40 percent.
    const double house_back = w.helicopter_spot ? -l * 0.35 : -l * 0.45;
    add(p, blocks({{-b * 0.7, b * 0.7, house_back, l * 0.25, d, d + w.beam * 0.35},
                   {-b * 0.45, b * 0.45, l * 0.05, l * 0.22, d + w.beam * 0.35, d + w.beam * 0.55}},
                  upper));
    p.push_back(mast(0, l * 0.13, d + w.beam * 0.55, d + w.beam * 1.2));
    // The missile boat alone gets a launcher box on each side aft. They start at half the half
    // length, behind the house, which ends at 45 percent.
    if (w.number == 316) {
      add(p, blocks({{-b * 0.9, -b * 0.4, -l * 0.8, -l * 0.5, d, d + 4 * F}, {b * 0.4, b * 0.9, -l * 0.8, -l * 0.5, d, d + 4 * F}},
                    shaded(livery() - 2)));
    }
    if (w.forward_gun) add(p, gun(l * 0.45, d));
    if (w.helicopter_spot) p.push_back(slot(0, {-b * 0.8, -l * 0.95, d}, {b * 0.8, -l * 0.4, d + 15 * F}));
    ObjectModel m = model(w.number, w.short_name, w.long_name, p, SHADOW_AND_COLLIDE | OBJECT_HAS_DECK, HARD_TARGET);
    // The comma makes both assignments depend on the condition. The spot's position is close to
    // the middle of the slot's box, which runs from 95 to 40 percent of the half length aft.
    if (w.helicopter_spot) m.subs = {{0, {0, -l * 0.68, d}}}, m.box_top = d;
    models.push_back(m);
  }
  // Submarines: a long low hull with its sail.
  for (bool romeo : {true, false}) {
    const double length = romeo ? 250 * F : 200 * F, r = romeo ? 11 * F : 10 * F, l = length / 2;
    // The hull's section, cut flat at the waterline: the widest points are at z = 0 and nothing is
    // modelled beneath. Its flat top is at 0.8 of r, the height at which the sail is set.
    const std::vector<std::array<double, 2>> round = {{-r, 0}, {r, 0}, {r * 0.8, r * 0.5}, {r * 0.4, r * 0.8},
                                                      {-r * 0.4, r * 0.8}, {-r * 0.8, r * 0.5}};
    // Scales the section both ways about the middle of the waterline, so every ring still lies
    // flat on z = 0. The stern ring is 0.3 of the full size, and the bow closes to one point.
    auto ring = [&](double y, double s) {
      std::vector<V3> out;
      for (const auto& q : round) out.push_back({q[0] * s, y, q[1] * s});
      return out;
    };
    Pieces p = {solid(loft({ring(-l, 0.3), ring(-l * 0.7, 1), ring(l * 0.7, 1), {{0, l, r * 0.3}}}), shaded(grey() - 2)),
                solid(extrude_x({{-10 * F, r * 0.8}, {12 * F, r * 0.8}, {8 * F, r * 0.8 + 14 * F}, {-8 * F, r * 0.8 + 14 * F}},
                                -2.5 * F, 2.5 * F),
                      shaded(grey() - 2))};
    models.push_back(romeo ? model(253, "RomeoSub", "Romeo class Submarine", p, OBJECT_COLLIDABLE, HARD_TARGET)
                           : model(484, "Sub T209", "Submarine (Type 209)", p, OBJECT_COLLIDABLE, HARD_TARGET));
  }
  // Merchant ships: a red-brown hull, white quarters aft.
  {
    Pieces p = hull(560 * F, 80 * F, 30 * F, rust);
    add(p, blocks({{-30 * F, 30 * F, -270 * F, -190 * F, 30 * F, 80 * F}}, white));
    p.push_back(solid(cylinder_z(0, -245 * F, 80 * F, 100 * F, 7 * F, 6 * F, 6), shaded(roof())));
    // Four holds of 80 ft with 20 ft between them, from -170 to 210 ft. The quarters end at -190
    // ft, which leaves the same gap aft of the first one.
    add(p, blocks({{-30 * F, 30 * F, -170 * F, -90 * F, 30 * F, 50 * F}, {-30 * F, 30 * F, -70 * F, 10 * F, 30 * F, 50 * F},
                   {-30 * F, 30 * F, 30 * F, 110 * F, 30 * F, 50 * F}, {-30 * F, 30 * F, 130 * F, 210 * F, 30 * F, 50 * F}},
                  shaded(livery() - 4)));
    models.push_back(model(571, "CargoShip", "Cargo Ship", p, SHADOW_AND_COLLIDE | OBJECT_HAS_DECK, TARGET));
  }
  {
    Pieces p = hull(760 * F, 110 * F, 34 * F, rust);
    add(p, blocks({{-40 * F, 40 * F, -370 * F, -300 * F, 34 * F, 90 * F}}, white));
    p.push_back(solid(cylinder_z(0, -335 * F, 90 * F, 112 * F, 8 * F, 7 * F, 6), shaded(roof())));
    // The pipe run starts 20 ft ahead of the quarters; both stand on the deck at 34 ft, and so a
    // plane across y is needed.
    p.push_back(solid(box(-2 * F, 2 * F, -280 * F, 300 * F, 34 * F, 38 * F), metal()));  // pipe run
    models.push_back(model(574, "OilTanker", "Oil Tanker", p, SHADOW_AND_COLLIDE | OBJECT_HAS_DECK, TARGET));
  }
  {
    Pieces p = hull(90 * F, 28 * F, 10 * F, shaded(roof() - 2));
    add(p, blocks({{-9 * F, 9 * F, -5 * F, 25 * F, 10 * F, 22 * F}}, white));
    p.push_back(solid(cylinder_z(0, -3 * F, 22 * F, 30 * F, 3 * F, 3 * F, 6), shaded(grey() - 2)));
    models.push_back(model(516, "Tug", "Tug", p, SHADOW_AND_COLLIDE, TARGET));
  }
  // Barges, raft and boats.
  for (bool military : {true, false}) {
    Pieces p = {solid(box(-22 * F, 22 * F, -90 * F, 90 * F, 0, 8 * F), military ? shaded(livery() - 4) : rust)};
    add(p, blocks({{-16 * F, -2 * F, -70 * F, -20 * F, 8 * F, 16 * F}, {2 * F, 16 * F, -70 * F, -20 * F, 8 * F, 14 * F},
                   {-16 * F, 16 * F, 0, 60 * F, 8 * F, 15 * F}},
                  military ? camouflage() : shaded(concrete() - 2)));
    models.push_back(military ? model(416, "Barge", "Military Supply Barge", p, SHADOW_AND_COLLIDE | OBJECT_HAS_DECK, TARGET)
                              : model(419, "Barge", "Civilian Supply Barge", p, SHADOW_AND_COLLIDE | OBJECT_HAS_DECK, TARGET));
  }
  {
    Pieces p = {solid(box(-20 * F, 20 * F, -30 * F, 30 * F, 0, 4 * F), shaded(grey() - 1))};
    for (double x : {-22 * F, 22 * F}) {
      // The floats have a radius of 2 ft and are centred 22 ft out, so they touch the deck's sides
      // at 20 ft and part from it there.
      p.push_back(solid(cylinder_y(x, 2 * F, -30 * F, 30 * F, 2 * F, 2 * F, 6), dark_metal()));
    }
    models.push_back(model(1014, "Pontoon", "Pontoon Raft", p, OBJECT_COLLIDABLE, TARGET));
  }
  {
    Pieces p = {solid(box(-11 * F, 11 * F, -36 * F, 30 * F, 0, 7 * F), shaded(livery() - 3)),
                solid(extrude_x({{30 * F, 0}, {36 * F, 2 * F}, {36 * F, 9 * F}, {30 * F, 9 * F}}, -11 * F, 11 * F), shaded(livery() - 5)),
                solid(box(-5 * F, 5 * F, -36 * F, -26 * F, 7 * F, 14 * F), shaded(livery() - 1))};
    models.push_back(model(1016, "Craft", "Landing Craft", p, SHADOW_AND_COLLIDE | OBJECT_HAS_DECK, TARGET));
  }
  {
    Pieces p = hull(26 * F, 8 * F, 3 * F, shaded(roof()));
    p.push_back(solid(box(-3 * F, 3 * F, -9 * F, 5 * F, 3 * F, 5 * F), white));
    models.push_back(model(565, "Lifeboat", "Lifeboat", p, OBJECT_COLLIDABLE, TARGET));
  }
}

// ---- Trains ----------------------------------------------------------------------------

Pieces bogies(double half_length) {
  // The bogies are 8 ft long, centred at 70 percent of the half length, and end at 3 ft. The
  // frames or bodies set on them start at that height.
  Pieces p;
  for (double y : {-half_length * 0.7, half_length * 0.7}) {
    p.push_back(solid(box(-3.6 * F, 3.6 * F, y - 4 * F, y + 4 * F, 0, 3 * F), dark_metal()));
  }
  return p;
}

void add_trains(std::vector<ObjectModel>& models) {
  {
    Pieces p = bogies(28 * F);
    p.push_back(solid(box(-4.8 * F, 4.8 * F, -29 * F, 29 * F, 3 * F, 4 * F), dark_metal()));
    p.push_back(solid(box(-4 * F, 4 * F, -27 * F, 18 * F, 4 * F, 12 * F), shaded(livery() - 2)));
    p.push_back(solid(box(-4.8 * F, 4.8 * F, 18 * F, 27 * F, 4 * F, 14 * F), shaded(roof() - 1)));
    models.push_back(model(523, "Train", "Diesel Locomotive", p, SHADOW_AND_COLLIDE, TARGET));
  }
  {
    Pieces p = bogies(22 * F);
    p.push_back(solid(box(-4.4 * F, 4.4 * F, -23 * F, 23 * F, 3 * F, 4 * F), dark_metal()));
    p.push_back(solid(cylinder_y(0, 8.2 * F, -22 * F, 22 * F, 4.2 * F, 4.2 * F, 8), smooth(grey() - 1)));
    models.push_back(model(556, "Train", "Rail Tanker", p, SHADOW_AND_COLLIDE, TARGET));
  }
  {
    Pieces p = bogies(24 * F);
    p.push_back(solid(box(-5 * F, 5 * F, -25 * F, 25 * F, 3 * F, 4 * F), dark_metal()));
    p.push_back(solid(box(-5 * F, 5 * F, -10 * F, 10 * F, 4 * F, 8 * F), camouflage()));  // the tank carried
    // Made by hand like turret(), but without a gun: the ring sits at 8 ft on the carried hull and
    // leans back the same way.
    p.push_back(solid(loft({disc_z(0, -1 * F, 8 * F, 4 * F, 8), disc_z(0, -1.6 * F, 10 * F, 3 * F, 8)}), camouflage()));
    models.push_back(model(559, "Train", "Rail Tank Transporter", p, SHADOW_AND_COLLIDE, TARGET));
  }
  {
    Pieces p = bogies(22 * F);
    p.push_back(solid(box(-4.6 * F, 4.6 * F, -23 * F, 23 * F, 3 * F, 13 * F), shaded(bark())));
    models.push_back(model(562, "Train", "Rail Wagon", p, SHADOW_AND_COLLIDE, TARGET));
  }
}

// ---- Soldiers' weapons, heavy machine guns and the casualty ------------------------------

void add_soldier_equipment(std::vector<ObjectModel>& models) {
  // Long arms are modelled along y from the hand; `tip` is what sits at the
  // muzzle (its flash, or a variable part).
  const auto stick = [](int32_t number, const char* short_name, const char* long_name, double length, double radius,
                        const Paint& paint, int32_t tip = -1) {
    // The hand is at the origin, with 30 percent of the length behind it and the rest in front: a
    // 3 ft rifle runs from -0.9 to 2.1 ft. Both sets of flags are 0, as the weapon is carried and
    // not an object of its own on the map.
    ObjectModel m = model(number, short_name, long_name,
                          {solid(cylinder_y(0, 0, -length * 0.3, length * 0.7, radius, radius, 5), paint)}, 0, 0);
    // The default of -1 means no sub-object at all. A tip of 0 does make one but leaves it empty,
    // for a part that changes, and so the test has to let 0 through.
    if (tip >= 0) {
      // model() has already ordered the parts, so the sub-object is joined on by hand: the weapon
      // lies behind the plane at its muzzle, and the tip beyond it.
      m.root = split(1, length * 0.7, m.root, gosub(0));
      m.subs = {{tip, {0, length * 0.7, 0}}};
    }
    return m;
  };
  models.push_back(stick(707, "Rifle", "Assault rifle", 3 * F, 0.12 * F, dark_metal(), 646));
  models.push_back(stick(929, "Rifle", "Rifle", 3.2 * F, 0.12 * F, dark_metal(), 646));
  models.push_back(stick(869, "Launcher", "Rocket launcher", 3.2 * F, 0.2 * F, shaded(olive() - 4), 0));
  models.push_back(stick(870, "Grenade", "Rocket grenade", 1.2 * F, 0.28 * F, shaded(olive())));
  models.push_back(stick(787, "SAM", "Shoulder-launched missile", 4.6 * F, 0.25 * F, shaded(olive() - 2)));
  models.push_back(stick(974, "Dragon", "Anti-tank missile launcher", 3.8 * F, 0.4 * F, shaded(olive() - 1)));
  models.push_back(stick(971, "SAM", "Shoulder-launched missile", 5 * F, 0.25 * F, shaded(sand() - 3)));
  models.push_back(model(979, "Pack", "Pack",
                         {solid(box(-0.6 * F, 0.6 * F, -0.35 * F, 0.35 * F, -0.8 * F, 0.8 * F), shaded(olive() - 3))}, 0, 0));

  // The heavy machine gun's body; its gun is the variant sub-object.
  {
    ObjectModel gun = model(981, "Gun", "Heavy machine gun",
                            {solid(box(-0.4 * F, 0.4 * F, -1.2 * F, 0.6 * F, -0.3 * F, 0.4 * F), dark_metal()),
                             solid(cylinder_y(0, 0, 0.6 * F, 5 * F, 0.15 * F, 0.12 * F, 5), dark_metal())},
                            0, 0);
    // The same hand-made join as for the rifles, at the barrel's end 5 ft ahead.
    gun.root = split(1, 5 * F, gun.root, gosub(0));
    gun.subs = {{646, {0, 5 * F, 0}}};  // the muzzle flash
    models.push_back(gun);
  }
  for (bool dshk : {true, false}) {
    Pieces p;
    for (int leg = 0; leg < 3; ++leg) {
      // The three feet stand 2 ft from the centre at 90, 210 and 330 degrees, the first straight
      // ahead. The legs are upright posts, so their boxes do not cross.
      const double a = 2 * M_PI * leg / 3 + M_PI / 2, x = 2 * F * std::cos(a), y = 2 * F * std::sin(a);
      p.push_back(solid(box(x - 0.15 * F, x + 0.15 * F, y - 0.15 * F, y + 0.15 * F, 0, 2.2 * F), metal()));
    }
    // Room for object 981 or another gun like it. That one runs from -1.2 to 5 ft along y and from
    // 0.3 ft below its origin to 0.4 ft above, which at the entry's height of 2.6 ft fits between
    // 2.2 and 3.2 ft.
    p.push_back(slot(0, {-0.5 * F, -1.3 * F, 2.2 * F}, {0.5 * F, 5 * F, 3.2 * F}));
    ObjectModel m = dshk ? model(852, "DSHK HMG", "DSHK Heavy Machine Gun", p, OBJECT_COLLIDABLE, TARGET)
                         : model(966, "M2 HMG", "M2 Heavy Machine Gun", p, OBJECT_COLLIDABLE, TARGET);
    m.subs = {{0, {0, 0, 2.6 * F}}};
    models.push_back(m);
  }
  // The casualty on a stretcher.
  models.push_back(model(1013, "Casualty", "Casualty",
                         {solid(box(-1.2 * F, 1.2 * F, -3.6 * F, 3.6 * F, 0.8 * F, 1 * F), shaded(olive() - 4)),
                          solid(box(-0.8 * F, 0.8 * F, -3 * F, 1.6 * F, 1 * F, 1.8 * F), shaded(olive())),
                          solid(box(-0.35 * F, 0.35 * F, 1.8 * F, 2.6 * F, 1 * F, 1.8 * F), shaded(bark() - 1))},
                         OBJECT_COLLIDABLE, TARGET));
}

// ---- Trees, houses and bridges -----------------------------------------------------------

struct TreeAt {
  double x, y, height;
  bool conifer;
};

Pieces trees(const std::vector<TreeAt>& list) {
  Pieces p;
  for (const TreeAt& t : list) {
    // All sizes follow from the height. The trunk takes 15 percent of a conifer and 30 percent of
    // a broadleaf tree, and the crown starts where it ends, so trunk and crown part at a level
    // plane.
    const double trunk = t.height * (t.conifer ? 0.15 : 0.3);
    p.push_back(solid(cylinder_z(t.x, t.y, 0, trunk, t.height * 0.035, t.height * 0.025, 5), shaded(bark())));
    if (t.conifer) {
      // A six-sided cone with a radius of 22 percent of the height: 8.8 ft for a 40 ft tree. Trees
      // in one group must stand far enough apart for these boxes to be parted.
      p.push_back(solid(cylinder_z(t.x, t.y, trunk, t.height, t.height * 0.22, 0, 6), smooth(foliage() - 1)));
    } else {
      // The crown is widest about a third of the way up. A 34 ft tree has 10.2 ft of trunk and a
      // crown radius of about 9.5 ft, reached at 18.5 ft.
      const double r = t.height * 0.28;
      p.push_back(solid(loft({disc_z(t.x, t.y, trunk, r * 0.45, 6), disc_z(t.x, t.y, trunk + (t.height - trunk) * 0.35, r, 6),
                              disc_z(t.x, t.y, trunk + (t.height - trunk) * 0.75, r * 0.85, 6), disc_z(t.x, t.y, t.height, r * 0.3, 6)}),
                        smooth(foliage())));
    }
  }
  return p;
}

// An Afghan house: mud walls with a parapet, a room on the roof and a
// walled yard; the ruin keeps the lower walls.
Pieces afghan_house(double half_x, double half_y, bool yard, bool ruined) {
  const Paint mud = shaded(sand() - 2), dark_mud = shaded(sand() - 6);
  Pieces p;
  // The ruin has the same footprint as the whole house and can take its place on the ground. What
  // is left is a base of 4 ft with two pieces of wall, which stand in opposite corners so that a
  // plane goes between them.
  if (ruined) {
    p.push_back(solid(box(-half_x, half_x, -half_y, half_y, 0, 4 * F), dark_mud));
    p.push_back(solid(box(-half_x, -half_x + 2 * F, -half_y, half_y * 0.2, 4 * F, 8 * F), mud));
    p.push_back(solid(box(half_x * 0.3, half_x, half_y - 2 * F, half_y, 4 * F, 6 * F), mud));
  } else {
    p.push_back(solid(box(-half_x, half_x, -half_y, half_y, 0, 11 * F), mud));
    // The room covers the left of the roof, up to 10 percent left of the middle, and the raised
    // slab starts 10 percent right of it. The strip between them leaves room for a plane across x.
    p.push_back(solid(box(-half_x * 0.9, -half_x * 0.1, -half_y * 0.9, half_y * 0.1, 11 * F, 18 * F), mud));
    p.push_back(solid(box(half_x * 0.1, half_x, -half_y, half_y, 11 * F, 12.5 * F), dark_mud));
  }
  if (yard) {
    const double y0 = half_y, y1 = half_y + 20 * F, h = ruined ? 3 * F : 7 * F;
    p.push_back(solid(box(-half_x, -half_x + 1.5 * F, y0, y1, 0, h), mud));
    p.push_back(solid(box(half_x - 1.5 * F, half_x, y0, y1, 0, h), mud));
    // The far wall fits between the two side walls instead of running past them. Overlapping
    // corners would leave no plane between the three.
    p.push_back(solid(box(-half_x + 1.5 * F, half_x - 1.5 * F, y1 - 1.5 * F, y1, 0, h), mud));
  }
  return p;
}

// A road bridge over water: the deck on piers, ramps down to the road at
// both ends and a rail along each side.
Pieces bridge(double length, double w = 18 * F) {
  // The deck's top is at 12 ft and the slab 3 ft thick. The ramps are solid wedges that rise from
  // the ground to the deck's top and take their length from both ends of the bridge, so the length
  // must exceed two ramps.
  const double l = length / 2, ramp = BRIDGE_RAMP * F, deck = 12 * F;
  const Paint surface = shaded(concrete() - 2), pier = shaded(concrete() - 5);
  Pieces p = {solid(box(-w, w, -l + ramp, l - ramp, deck - 3 * F, deck), surface),
              solid(extrude_x({{l - ramp, 0}, {l, 0}, {l - ramp, deck}}, -w, w), surface),
              solid(extrude_x({{-l, 0}, {-l + ramp, 0}, {-l + ramp, deck}}, -w, w), surface)};
  for (double side : {-1.0, 1.0}) {
    // The rails stand within the deck's edge, the left one from -w to 1 ft inside it and the right
    // one ending at w.
    const double x0 = side < 0 ? -w : w - 1 * F, x1 = x0 + 1 * F;
    p.push_back(solid(box(x0, x1, -l + ramp, l - ramp, deck, deck + 3.5 * F), shaded(grey())));
  }
  // One pier for each full 90 ft between the ramps, but at least two. A span of 300 ft gives 3,
  // and one of 100 ft would give 1 and is raised to 2.
  const int piers = std::max(2, static_cast<int>((length - 2 * ramp) / (90 * F)));
  for (int k = 0; k < piers; ++k) {
    // Centres each pier in its equal share of the span: three piers under 300 ft stand 50, 150 and
    // 250 ft from the ramp. None can fall on the slab's ends.
    const double y = -l + ramp + (length - 2 * ramp) * (k + 0.5) / piers;
    p.push_back(solid(box(-w * 0.7, w * 0.7, y - 3 * F, y + 3 * F, 0, deck - 3 * F), pier));
  }
  return p;
}

void add_ground_features(std::vector<ObjectModel>& models) {
  // The height and place of each tree are chosen so that the crowns stand clear. Here the two in
  // front reach at most 1.5 ft along y and the one behind begins at about 3.4 ft.
  models.push_back(model(13, "Trees", "Trees (A)",
                         trees({{-13 * F, -8 * F, 34 * F, false}, {13 * F, -8 * F, 30 * F, false}, {0, 14 * F, 38 * F, false}}),
                         OBJECT_CASTS_SHADOW, 0));
  models.push_back(model(144, "Trees", "Trees (B)",
                         trees({{-12 * F, -12 * F, 40 * F, true}, {10 * F, -12 * F, 34 * F, true},
                                {-12 * F, 10 * F, 30 * F, true}, {11 * F, 11 * F, 44 * F, true}}),
                         OBJECT_CASTS_SHADOW, 0));
  models.push_back(model(19, "Trees", "Trees (C)",
                         trees({{-18 * F, 0, 36 * F, true}, {0, -14 * F, 30 * F, false}, {16 * F, 4 * F, 40 * F, true},
                                {0, 22 * F, 28 * F, false}}),
                         OBJECT_CASTS_SHADOW, 0));
  models.push_back(model(141, "Trees", "Trees (D)",
                         trees({{-20 * F, -8 * F, 24 * F, false}, {-4 * F, -16 * F, 22 * F, false}, {14 * F, -10 * F, 26 * F, false},
                                {-10 * F, 12 * F, 22 * F, false}, {10 * F, 14 * F, 25 * F, false}}),
                         OBJECT_CASTS_SHADOW, 0));
  const struct {
    int32_t number, ruin;
    double half_x, half_y;
    bool yard;
  } houses[] = {{680, 710, 16 * F, 13 * F, false}, {712, 720, 20 * F, 14 * F, true}};
  for (const auto& h : houses) {
    ObjectModel whole = model(h.number, "house", "Afghan house", afghan_house(h.half_x, h.half_y, h.yard, false),
                              SHADOW_AND_COLLIDE, TARGET);
    // Names the ruin that is added just after the house from the same sizes and yard flag, so the
    // two always cover the same ground. The outline flag is set on the whole house only.
    whole.destroyed_form = h.ruin;
    whole.outline = true;
    models.push_back(whole);
    models.push_back(model(h.ruin, "house", "Afghan house", afghan_house(h.half_x, h.half_y, h.yard, true),
                           SHADOW_AND_COLLIDE, TARGET));
  }
  // The shared length constants are in feet, so they are scaled here; the width is left to
  // bridge()'s default of 18 ft to each side.
  ObjectModel road_bridge = model(215, "Bridge", "Road Bridge", bridge(BRIDGE_LENGTH * F), SHADOW_AND_COLLIDE, HARD_TARGET);
  road_bridge.outline = true;
  models.push_back(road_bridge);
  ObjectModel long_bridge = model(341, "Bridge", "Bridge Road Piled", bridge(LONG_BRIDGE_LENGTH * F), SHADOW_AND_COLLIDE, HARD_TARGET);
  long_bridge.outline = true;
  models.push_back(long_bridge);
}

// ---- The rest of the objects the game names -----------------------------------------
//
// Buildings, towers, tanks, shelters, markings, rounds and ships' fittings:
// plain shapes under the names of the game's object table.

ObjectModel named(int32_t number, Pieces pieces, int32_t flags = SHADOW_AND_COLLIDE, int32_t game_flags = TARGET) {
  // The names come from the game's object table. A number that the table does not hold is no
  // error: the object is still made, under the plain name "Object".
  const ObjectPatch* patch = find_object_patch(number);
  const std::string long_name = patch ? patch->long_name : "Object";
  const std::string short_name = patch ? patch->short_name : "Object";
  return model(number, short_name.c_str(), long_name.c_str(), std::move(pieces), flags, game_flags);
}

// Deterministic variety from an object number.
uint32_t variety(uint32_t n) {
  // Mixes the bits so that neighbouring numbers give unrelated values; the unsigned products
  // simply wrap. The same number gives the same result in each run, so buildings keep their size
  // from one build of the data to the next.
  n ^= n >> 16;
  n *= 0x7feb352d;
  n ^= n >> 15;
  n *= 0x846ca68b;
  return n ^ (n >> 16);
}

// A block of walls with windows under a flat roof slab, or a gabled roof.
Pieces building(double x0, double x1, double y0, double y1, double height, bool gabled, const Paint& walls) {
  Pieces p = {solid(box(x0, x1, y0, y1, 0, height), walls)};
  if (gabled) {
    // The gable's ridge runs along x and the eaves stand out 0.8 ft all round. Walls 26 ft deep
    // and 11 ft high give half = 13.8 ft and a ridge at about 19.3 ft.
    const double cy = (y0 + y1) / 2, half = (y1 - y0) / 2 + 0.8 * F;
    p.push_back(solid(extrude_x({{cy - half, height}, {cy, height + half * 0.6}, {cy + half, height}}, x0 - 0.8 * F,
                                x1 + 0.8 * F),
                      textured(TEXTURE_BRICK, roof() - 4, roof())));
  } else {
    // The flat roof is a slab 1 ft thick on top of the walls. Whatever a caller puts on such a
    // roof has to start at height + 1 ft, as the domes, masts and roof boxes below do.
    p.push_back(solid(box(x0 - 0.3 * F, x1 + 0.3 * F, y0 - 0.3 * F, y1 + 0.3 * F, height, height + 1 * F),
                      shaded(concrete() - 3)));
  }
  return p;
}

Paint windows() { return textured(TEXTURE_WINDOWS, concrete() - 4, concrete()); }
Paint sheds() { return textured(TEXTURE_HANGAR, concrete() - 5, concrete() - 1); }

// A vault along y: a half ellipse `half_x` wide and `height` high.
Piece vault(double half_x, double half_y, double height, const Paint& paint) {
  std::vector<V3> back, front;
  // Seven points in steps of 30 degrees, from the left foot over the crown to the right foot. The
  // ring closes along the ground between the feet, so the vault is a solid block and not an open
  // shell.
  for (int i = 0; i <= 6; ++i) {
    const double a = M_PI * i / 6;
    back.push_back({-half_x * std::cos(a), -half_y, height * std::sin(a)});
    front.push_back({-half_x * std::cos(a), half_y, height * std::sin(a)});
  }
  return solid(loft({back, front}), paint);
}

// A dome of radius r on a drum top at z.
Piece dome(double x, double y, double z, double r, const Paint& paint) {
  // The rings lie on a half sphere at 30 and 60 degrees: at half the radius in height it is 0.87
  // as wide, and at 0.87 it is half as wide. It closes in one point at z + r.
  return solid(loft({disc_z(x, y, z, r, 8), disc_z(x, y, z + r * 0.5, r * 0.87, 8), disc_z(x, y, z + r * 0.87, r * 0.5, 8),
                     {{x, y, z + r}}}),
               paint);
}

Piece upright(double x, double y, double z0, double z1, double r0, double r1, int sides, const Paint& paint) {
  return solid(cylinder_z(x, y, z0, z1, r0, r1, sides), paint);
}

// Walls round a square yard with a tower at each corner.
Pieces walled_yard(double half, double wall, double tower, const Paint& paint) {
  // Walls stop where the corner towers begin, so no two parts overlap. With half = 70 ft the
  // towers fill 62 to 70 ft at each corner and the walls run from -62 to 62 ft, 2 ft thick.
  const double t = 8 * F, thick = 2 * F;
  Pieces p;
  for (double s : {-1.0, 1.0}) {
    const double outer = s * half, inner = s * (half - thick);
    // On the negative side `outer` is the smaller value and on the positive side the larger, so
    // the limits are sorted before box() gets them.
    p.push_back(solid(box(-half + t, half - t, std::min(outer, inner), std::max(outer, inner), 0, wall), paint));
    p.push_back(solid(box(std::min(outer, inner), std::max(outer, inner), -half + t, half - t, 0, wall), paint));
    for (double u : {-1.0, 1.0}) {
      const double x0 = s < 0 ? -half : half - t, y0 = u < 0 ? -half : half - t;
      p.push_back(solid(box(x0, x0 + t, y0, y0 + t, 0, tower), paint));
    }
  }
  return p;
}

Pieces missile(double length, double radius, double fin, const Paint& paint) {
  // The nose is 15 percent of the length but no more than four radii. A round 9.5 ft long with a
  // radius of 0.21 ft gets 0.84 ft; a bomb 8 ft long with 0.75 ft gets 1.2 ft.
  const double l = length / 2, nose = std::min(length * 0.15, radius * 4);
  Pieces p = {solid(cylinder_y(0, 0, -l, l - nose, radius, radius, 6), paint),
              solid(cylinder_y(0, 0, l - nose, l, radius, 0, 6), paint)};
  // t is half the fins' thickness. Their length is a fifth of the round's, up to 1.5 ft, measured
  // forward from the tail.
  const double t = 0.08 * F, fl = std::min(length * 0.2, 1.5 * F);
  for (double s : {-1.0, 1.0}) {
    // One pair of limits serves two fins, the level one along x and the upright one along z. They
    // start at the body's radius, so each can be parted from the body.
    const double a = s < 0 ? -radius - fin : radius, b = s < 0 ? -radius : radius + fin;
    p.push_back(solid(box(a, b, -l, -l + fl, -t, t), paint));
    p.push_back(solid(box(-t, t, -l, -l + fl, a, b), paint));
  }
  return p;
}

NodePtr ground_mark(double x0, double x1, double y0, double y1) {
  // Lies at z = 0 with its normal up, a single face that is meant to be seen from above only.
  return flat_face(rect_z(x0, x1, y0, y1, 0), {0, 0, 1}, flat(1));
}

// Marks painted flat on the ground need no order (and no plane could part them).
ObjectModel ground_marks(int32_t number, std::vector<NodePtr> marks) {
  // model() is given no parts and its empty root is replaced, which avoids assemble(): the marks
  // all lie at height 0, and their order in the list is kept as it is.
  ObjectModel m = named(number, {}, 0, 0);
  m.root = sequence(std::move(marks));
  return m;
}

// These are object numbers. The first is also stored as destroyed_form on every round with a
// motor, so the number here and the model made under it have to stay the same.
constexpr int32_t MOTOR_FLAME = 872;
constexpr int32_t SPENT_MOTOR_GLOW = 873;

void add_patch_table_objects(std::vector<ObjectModel>& models) {
  // Rounds and decoys.
  for (int32_t n : {7, 345}) {
    models.push_back(named(n, {solid(box(-0.15 * F, 0.15 * F, -3 * F, 3 * F, -0.15 * F, 0.15 * F), flat(191))}, 0, 0));
  }
  models.push_back(named(478, {solid(box(-0.6 * F, 0.6 * F, -0.6 * F, 0.6 * F, -0.6 * F, 0.6 * F), shaded(grey()))}, 0, 0));
  models.push_back(named(477, {solid(box(-0.5 * F, 0.5 * F, -0.5 * F, 0.5 * F, -0.5 * F, 0.5 * F), flat(191))}, 0, 0));
  const struct {
    int32_t number;
    double length, radius, fin;
  } rounds[] = {{9, 9.5, 0.21, 0.6},  {24, 5.3, 0.29, 0.4}, {530, 10, 0.35, 0.6}, {138, 5, 0.12, 0.3},
                {133, 5, 0.12, 0.25}, {670, 7, 0.2, 0.5},   {723, 6, 0.22, 0.4},  {790, 4.7, 0.12, 0.25},
                {871, 3, 0.14, 0.3},  {676, 5, 0.13, 0.3},  {675, 4.6, 0.1, 0.25}, {668, 8, 0.75, 0.6},
                {669, 6.5, 0.6, 0.5}, {674, 6, 0.6, 0.5},   {673, 7, 0.8, 0.6}};
  for (const auto& r : rounds) {
    // The radius alone tells bombs from rockets in this table: the bombs are 0.6 ft and more, the
    // thickest missile 0.35 ft. It decides both the paint and whether a motor flame is attached,
    // so a new round near 0.5 ft needs care.
    const bool bomb = r.radius > 0.5;
    const Paint paint = bomb ? shaded(olive() - 2) : shaded(concrete() - 1);
    // The table is in plain feet, unlike the vehicle tables, and is scaled here.
    models.push_back(named(r.number, missile(r.length * F, r.radius * F, r.fin * F, paint), 0, 0));
    if (bomb) continue;
    // Rockets and missiles carry their motor's flame at the tail: the game
    // puts the flame object (named by the round's destroyed form) there while
    // the motor burns.
    models.back().subs.push_back({0, {0, -r.length * F / 2, 0}});
    // back() is the round pushed just before; anything pushed in between would get the flame in
    // its place.
    models.back().destroyed_form = MOTOR_FLAME;
  }
  models.push_back(named(977, missile(4.2 * F, 0.16 * F, 0.3 * F, shaded(olive())), 0, 0));
  // Half of the 4.2 ft given to missile() above, that is the tail. It has to follow if the length
  // changes.
  models.back().subs.push_back({0, {0, -2.1 * F, 0}});
  models.back().destroyed_form = MOTOR_FLAME;
  // The flame, and the glow a spent rocket motor leaves.
  const auto flame = [](double length, double radius, int colour) {
    // The flame runs backwards from its origin, which is put at the round's tail: wide there and
    // narrowed to 0.12 ft at the far end.
    return Pieces{solid(cylinder_y(0, 0, -length, 0, 0.12 * F, radius, 6), flat(colour))};
  };
  models.push_back(named(MOTOR_FLAME, flame(2.5 * F, 0.35 * F, EFFECT_FIRE_FIRST + EFFECT_FIRE_COUNT - 3), 0, 0));
  models.push_back(named(SPENT_MOTOR_GLOW, flame(1 * F, 0.3 * F, EFFECT_FIRE_FIRST + 2), 0, 0));
  models.push_back(named(741, {solid(box(-0.2 * F, 0.2 * F, -0.12 * F, 0.12 * F, 0, 0.07 * F), shaded(olive()))}, 0, 0));

  // Vegetation and craters.
  models.push_back(named(25, trees({{-6 * F, 0, 10 * F, false}, {6 * F, 2 * F, 8 * F, false}}), OBJECT_CASTS_SHADOW, 0));
  for (int32_t n : {28, 102}) {
    models.push_back(named(n, {solid(loft({disc_z(0, 0, 0, 5 * F, 6), disc_z(0, 0, 2.5 * F, 6 * F, 6), disc_z(0, 0, 4 * F, 2 * F, 6)}),
                                     smooth(n == 28 ? foliage() - 2 : bark()))},
                           0, 0));
  }
  for (const auto& [n, radius] : {std::pair{41, 8.0}, std::pair{195, 12.0}, std::pair{197, 18.0}}) {
    // crater() supplies a finished node, so the object is made without parts and given that node
    // as its root.
    ObjectModel m = named(n, {}, 0, 0);
    m.root = crater(radius * F, false);
    models.push_back(m);
  }

  // Buildings of every size, their proportions drawn from their numbers.
  std::vector<int32_t> generic = {153, 154, 155, 156};
  for (int32_t n = 157; n <= 168; ++n) generic.push_back(n);
  for (int32_t n : {185, 186, 187, 188, 769, 772, 775, 778}) generic.push_back(n);
  // Leaves out two numbers from the run; 817 is given a domed building of its own further down and
  // would otherwise be added twice.
  for (int32_t n = 797; n <= 828; ++n) if (n != 817 && n != 818) generic.push_back(n);
  for (int32_t n : generic) {
    const uint32_t v = variety(static_cast<uint32_t>(n));
    // Takes each size from other bits of the value so that they vary apart: half widths of 12 to
    // 29 ft, half depths of 10 to 25 ft and heights of 12 to 39 ft. The test on bit 15 upwards
    // gives about one building in three a gable.
    const double hx = (12 + v % 18) * F, hy = (10 + (v >> 5) % 16) * F, h = (12 + (v >> 10) % 28) * F;
    models.push_back(named(n, building(-hx, hx, -hy, hy, h, (v >> 15) % 3 == 0, windows()), SHADOW_AND_COLLIDE, TARGET));
  }
  std::vector<int32_t> city;
  for (int32_t n = 350; n <= 370; ++n) city.push_back(n);
  for (int32_t n = 374; n <= 383; ++n) city.push_back(n);
  for (int32_t n : {16, 408, 412, 121, 115}) city.push_back(n);
  for (int32_t n : city) {
    // The factor gives these blocks a different series of values from the generic buildings, as
    // the sheds' factor of 13 does for them.
    const uint32_t v = variety(static_cast<uint32_t>(n) * 7);
    const bool tower = n == 370 || n == 16 || n == 408 || n == 412;
    // Towers have a fixed half width of 40 ft and are 150 to 229 ft high. The other blocks are 45
    // to 84 ft to each side and 30 to 89 ft high. The depth is 0.8 of the width in both cases.
    const double half = tower ? 40 * F : (45 + v % 40) * F, h = tower ? (150 + v % 80) * F : (30 + (v >> 8) % 60) * F;
    Pieces p = building(-half, half, -half * 0.8, half * 0.8, h, false, windows());
    // One bit of the value decides on a roof house. It starts 1 ft above the walls because of the
    // roof slab.
    if ((v >> 16) % 2) p.push_back(solid(box(-10 * F, 10 * F, -8 * F, 8 * F, h + 1 * F, h + 10 * F), shaded(concrete() - 2)));
    models.push_back(named(n, p, SHADOW_AND_COLLIDE, TARGET));
  }
  for (int32_t n : {781, 829, 874, 879, 880, 881, 882, 883, 884, 885, 886, 887, 888, 889, 446}) {
    const uint32_t v = variety(static_cast<uint32_t>(n) * 13);
    // Sheds are 30 to 69 ft to each side, 20 to 49 ft deep each way and 20 to 44 ft high at the
    // walls, always with a gable.
    const double hx = (30 + v % 40) * F, hy = (20 + (v >> 6) % 30) * F, h = (20 + (v >> 12) % 25) * F;
    models.push_back(named(n, building(-hx, hx, -hy, hy, h, true, sheds()), SHADOW_AND_COLLIDE, TARGET));
  }
  for (int32_t n : {38, 273, 896}) {
    models.push_back(named(n, building(-45 * F, 45 * F, -13 * F, 13 * F, 11 * F, true, textured(TEXTURE_PLANKS, bark() - 4, bark())),
                           SHADOW_AND_COLLIDE, TARGET));
  }
  models.push_back(named(192, building(-60 * F, 60 * F, -35 * F, 35 * F, 24 * F, true, sheds())));
  models.push_back(named(332, building(-90 * F, 90 * F, -30 * F, 30 * F, 26 * F, false, windows()), SHADOW_AND_COLLIDE,
                         HARD_TARGET));
  models.push_back(named(832, building(-25 * F, 25 * F, -25 * F, 25 * F, 70 * F, false, sheds())));
  models.push_back(named(252, building(-10 * F, 10 * F, -4 * F, 4 * F, 9 * F, false, shaded(concrete()))));
  {
    Pieces p = building(-50 * F, 50 * F, -15 * F, 15 * F, 18 * F, true, textured(TEXTURE_BRICK, roof() - 4, roof()));
    p.push_back(solid(box(-80 * F, 80 * F, 17 * F, 35 * F, 0, 3 * F), shaded(concrete() - 2)));  // the platform
    models.push_back(named(52, p));
  }
  for (int32_t n : {817, 999, 1010, 105}) {
    Pieces p = building(-40 * F, 40 * F, -25 * F, 25 * F, 30 * F, false, windows());
    // Only 105 carries a mast; the other three get a dome. Both start at 31 ft, on the slab over
    // walls of 30 ft.
    if (n == 105) p.push_back(upright(0, 0, 31 * F, 110 * F, 1 * F, 0.5 * F, 4, metal()));
    else p.push_back(dome(0, 0, 31 * F, 14 * F, smooth(concrete() - 1)));
    models.push_back(named(n, p, SHADOW_AND_COLLIDE, HARD_TARGET));
  }
  // Houses in rows and clusters.
  for (int32_t n : {60, 134, 151}) {
    Pieces p;
    const int count = n == 60 ? 4 : 3;
    for (int k = 0; k < count; ++k) {
      // Centres the row on the origin. Four houses stand at -51, -17, 17 and 51 ft in one line;
      // three stand at -34, 0 and 34 ft, shifted 15 ft back and forth in turn. With its eaves a
      // house is 29.6 ft wide, so 4.4 ft stay free between them.
      const double x = (k - (count - 1) / 2.0) * 34 * F, y = n == 60 ? 0 : (k % 2) * 30 * F - 15 * F;
      add(p, building(x - 14 * F, x + 14 * F, y - 11 * F, y + 11 * F, 11 * F, true, windows()));
    }
    models.push_back(named(n, p));
  }
  {
    Pieces p = building(-14 * F, 14 * F, -8 * F, 8 * F, 10 * F, false, windows());
    p.push_back(solid(box(-30 * F, 30 * F, 14 * F, 34 * F, 16 * F, 17.5 * F), shaded(roof() - 1)));  // canopy
    // The posts end at 16 ft, where the canopy starts, and stand under the middle of its depth.
    for (double x : {-26.0 * F, 26.0 * F}) p.push_back(upright(x, 24 * F, 0, 16 * F, 0.8 * F, 0.8 * F, 4, metal()));
    models.push_back(named(116, p));
  }
  // Afghan houses, mosques, the caravanserai, the fort and the yurt.
  for (int32_t n : {681, 682, 696, 708, 714, 716, 718}) {
    const uint32_t v = variety(static_cast<uint32_t>(n));
    models.push_back(named(n, afghan_house((12 + v % 10) * F, (10 + (v >> 4) % 8) * F, (v >> 9) % 2, false)));
  }
  for (int32_t n : {678, 679, 150}) {
    // 150 is the large form: its hall, dome and the places and height of its towers grow by 1.6,
    // while the towers keep their thickness. It also gets a second tower on the other side.
    const double s = n == 150 ? 1.6 : 1.0;
    const Paint walls = n == 150 ? shaded(concrete()) : shaded(sand() - 2);
    Pieces p = {solid(box(-20 * s * F, 20 * s * F, -20 * s * F, 20 * s * F, 0, 18 * s * F), walls),
                dome(0, 0, 18 * s * F, 14 * s * F, smooth(n == 150 ? livery() - 2 : sand()))};
    p.push_back(upright(28 * s * F, 0, 0, 50 * s * F, 3 * F, 2.4 * F, 6, walls));
    if (n == 150) p.push_back(upright(-28 * s * F, 0, 0, 50 * s * F, 3 * F, 2.4 * F, 6, walls));
    models.push_back(named(n, p));
  }
  models.push_back(named(683, walled_yard(70 * F, 14 * F, 20 * F, shaded(sand() - 2))));
  models.push_back(named(519, walled_yard(55 * F, 18 * F, 26 * F, shaded(concrete() - 3)), SHADOW_AND_COLLIDE, HARD_TARGET));
  models.push_back(named(722, {upright(0, 0, 0, 7 * F, 9 * F, 9 * F, 8, shaded(concrete())),
                               upright(0, 0, 7 * F, 12 * F, 9 * F, 1.5 * F, 8, shaded(concrete() - 2))}));

  // Towers, masts and stacks.
  for (const auto& [n, shaft, cab] : {std::tuple{270, 40.0, 10.0}, std::tuple{305, 30.0, 9.0}, std::tuple{373, 55.0, 12.0},
                                      std::tuple{899, 25.0, 7.0}, std::tuple{901, 60.0, 13.0}}) {
    models.push_back(named(n, {solid(box(-6 * F, 6 * F, -6 * F, 6 * F, 0, shaft * F), windows()),
                               solid(loft({disc_z(0, 0, shaft * F, cab * F, 8), disc_z(0, 0, (shaft + 8) * F, (cab + 1) * F, 8)}), glass()),
                               upright(0, 0, (shaft + 8) * F, (shaft + 10) * F, (cab + 1.5) * F, cab * F, 8, metal())},
                           SHADOW_AND_COLLIDE, HARD_TARGET));
  }
  models.push_back(named(328, {upright(0, 0, 0, 60 * F, 3 * F, 2 * F, 4, metal()),
                               solid(box(-12 * F, 12 * F, -1 * F, 1 * F, 60 * F, 68 * F), shaded(grey() - 1))},
                         SHADOW_AND_COLLIDE, HARD_TARGET));
  for (int32_t n : {46, 111}) {
    Pieces p = building(-15 * F, 15 * F, -10 * F, 10 * F, 12 * F, false, shaded(concrete() - 1));
    p.push_back(upright(0, 0, 13 * F, 25 * F, 1.2 * F, 1 * F, 5, metal()));
    p.push_back(solid(box(-25 * F, 25 * F, -1.5 * F, 1.5 * F, 25 * F, 37 * F), shaded(grey())));
    models.push_back(named(n, p, SHADOW_AND_COLLIDE, HARD_TARGET));
  }
  models.push_back(named(123, {upright(0, 0, 0, 300 * F, 4 * F, 1 * F, 4, shaded(roof() - 1)),
                               solid(box(-6 * F, 6 * F, -6 * F, 6 * F, 300 * F, 304 * F), metal())}));
  for (const auto& [n, height, radius] : {std::tuple{445, 300.0, 14.0}, std::tuple{782, 150.0, 8.0}}) {
    models.push_back(named(n, {upright(0, 0, 0, height * F, radius * F, radius * 0.6 * F, 8, smooth(roof() - 2))}));
  }
  {
    Pieces p;
    // The stacks stand 22 ft apart and are 120, 140 and 160 ft high.
    for (int k = 0; k < 3; ++k) p.push_back(upright((k - 1) * 22 * F, 0, 0, (120 + 20 * k) * F, 7 * F, 5 * F, 8, smooth(roof() - 2)));
    models.push_back(named(119, p));
  }
  // Two tapered drums that meet at 90 ft with the same radius of 45 ft, which makes the waist. A
  // single loft would not do, as the waisted shape is not convex.
  models.push_back(named(4, {upright(0, 0, 0, 90 * F, 70 * F, 45 * F, 10, smooth(concrete() - 1)),
                             upright(0, 0, 90 * F, 140 * F, 45 * F, 52 * F, 10, smooth(concrete() - 1))}));
  models.push_back(named(568, {upright(0, 0, 0, 50 * F, 2 * F, 1.2 * F, 4, shaded(roof())),
                               solid(extrude_x({{2 * F, 46 * F}, {50 * F, 30 * F}, {50 * F, 32 * F}, {2 * F, 50 * F}}, -1 * F, 1 * F),
                                     shaded(roof() - 2))}));
  models.push_back(named(390, {solid(box(-3 * F, 3 * F, -8 * F, 8 * F, 0, 2 * F), dark_metal()),
                               solid(box(-0.8 * F, 0.8 * F, -1 * F, 1 * F, 2 * F, 12 * F), metal()),
                               solid(box(-0.6 * F, 0.6 * F, -9 * F, 9 * F, 12 * F, 13.5 * F), shaded(roof()))}));
  {
    Pieces p = building(-20 * F, 20 * F, -12 * F, 12 * F, 14 * F, false, sheds());
    for (double z : {2.0 * F, 7.0 * F}) p.push_back(solid(cylinder_y(24 * F, z, -40 * F, 40 * F, 1.6 * F, 1.6 * F, 6), metal()));
    models.push_back(named(331, p, SHADOW_AND_COLLIDE, HARD_TARGET));
  }
  // Water tower, fuel and oil tanks, silos.
  {
    Pieces p;
    for (int k = 0; k < 4; ++k) {
      // The low bit of k picks the side in x and the other the side in y, so the four legs stand
      // at the corners of a square. The tank starts where they end, at 34 ft.
      const double x = k % 2 ? 7 * F : -7 * F, y = k / 2 ? 7 * F : -7 * F;
      p.push_back(solid(box(x - 0.7 * F, x + 0.7 * F, y - 0.7 * F, y + 0.7 * F, 0, 34 * F), metal()));
    }
    p.push_back(upright(0, 0, 34 * F, 48 * F, 10 * F, 10 * F, 10, smooth(livery() - 2)));
    models.push_back(named(31, p, SHADOW_AND_COLLIDE, HARD_TARGET));
  }
  {
    Pieces p;
    for (int k = 0; k < 4; ++k) {
      const double x = k % 2 ? 6 * F : -6 * F, y = k / 2 ? 6 * F : -6 * F;
      p.push_back(solid(box(x - 0.6 * F, x + 0.6 * F, y - 0.6 * F, y + 0.6 * F, 0, 6 * F), metal()));
    }
    // The round tank begins and ends in a point, at 6 and 30 ft, and is widest at 18 ft. Its
    // lowest point is level with the tops of the legs, so one plane parts it from all four.
    p.push_back(solid(loft({{{0, 0, 6 * F}}, disc_z(0, 0, 10 * F, 12 * F, 8), disc_z(0, 0, 18 * F, 16 * F, 8),
                            disc_z(0, 0, 26 * F, 12 * F, 8), {{0, 0, 30 * F}}}),
                      smooth(concrete())));
    models.push_back(named(57, p, SHADOW_AND_COLLIDE, HARD_TARGET));
  }
  {
    Pieces p;
    for (double x : {-12.0 * F, 12.0 * F}) {
      p.push_back(solid(box(x - 6 * F, x + 6 * F, -20 * F, 20 * F, 0, 2 * F), shaded(concrete() - 4)));
      // The centre at 9 ft and a radius of 7 ft put the tank's underside at 2 ft, on top of its
      // bed. The two tanks reach from 5 to 19 ft on either side and leave 10 ft free between them.
      p.push_back(solid(cylinder_y(x, 9 * F, -28 * F, 28 * F, 7 * F, 7 * F, 8), smooth(concrete())));
    }
    models.push_back(named(108, p, SHADOW_AND_COLLIDE, HARD_TARGET));
  }
  for (const auto& [n, count, radius, height] : {std::tuple{114, 3, 22.0, 30.0}, std::tuple{1, 4, 14.0, 24.0},
                                                 std::tuple{841, 2, 10.0, 70.0}}) {
    Pieces p;
    for (int k = 0; k < count; ++k) {
      // Spaces the tanks by their diameter plus 6 ft and centres the row: three tanks of 22 ft
      // radius stand at -50, 0 and 50 ft.
      const double x = (k - (count - 1) / 2.0) * (2 * radius + 6) * F;
      p.push_back(upright(x, 0, 0, height * F, radius * F, radius * F, 10, smooth(concrete() - (n == 841 ? 3 : 0))));
      p.push_back(upright(x, 0, height * F, (height + radius * 0.3) * F, radius * F, radius * 0.2 * F, 10, smooth(grey())));
    }
    models.push_back(named(n, p, SHADOW_AND_COLLIDE, HARD_TARGET));
  }
  models.push_back(named(243, {solid(loft({disc_z(0, 0, 0, 4 * F, 8), disc_z(0, 0, 1.4 * F, 4.4 * F, 8), disc_z(0, 0, 2.6 * F, 3 * F, 8)}),
                                     smooth(grey() - 1))},
                         OBJECT_CASTS_SHADOW));
  models.push_back(named(312, {solid(box(-2.5 * F, 2.5 * F, -2.5 * F, 2.5 * F, 0, 4 * F), shaded(bark())),
                               solid(box(3.5 * F, 8.5 * F, -2.5 * F, 2.5 * F, 0, 3 * F), shaded(bark() - 1))},
                         OBJECT_CASTS_SHADOW));
  models.push_back(named(334, {solid(extrude_x({{-6 * F, 0}, {6 * F, 0}, {0, 7 * F}}, -8 * F, 8 * F), shaded(sand() - 3))}));
  // Shelters, hangars, bunkers and stores.
  for (int32_t n : {43, 49, 392, 476, 904}) {
    // The largest shelter is the same vault enlarged by half: 60 ft to each side, 75 ft each way
    // in length and 42 ft high.
    const double s = n == 904 ? 1.5 : 1.0;
    const Paint paint = n == 476 || n == 904 ? sheds() : shaded(concrete() - 2);
    models.push_back(named(n, {vault(40 * s * F, 50 * s * F, 28 * s * F, paint)}, SHADOW_AND_COLLIDE, HARD_TARGET));
  }
  for (int32_t n : {264, 267, 893}) {
    models.push_back(named(n, building(-35 * F, 35 * F, -45 * F, 45 * F, 26 * F, true, sheds()), SHADOW_AND_COLLIDE, HARD_TARGET));
  }
  models.push_back(named(395, {vault(20 * F, 30 * F, 12 * F, shaded(bark() - 1))}, SHADOW_AND_COLLIDE, HARD_TARGET));
  for (const auto& [n, half, height] : {std::tuple{18, 10.0, 7.0}, std::tuple{276, 22.0, 11.0}}) {
    // The top is 0.6 as wide as the foot, which gives sloping walls on all four sides.
    models.push_back(named(n, {solid(loft({rect_z(-half * F, half * F, -half * F, half * F, 0),
                                           rect_z(-half * 0.6 * F, half * 0.6 * F, -half * 0.6 * F, half * 0.6 * F, height * F)}),
                                      shaded(concrete() - 4))},
                           SHADOW_AND_COLLIDE, HARD_TARGET));
  }
  // Bridges, conveyors and runway markings.
  for (const auto& [n, length, half_width] : {std::tuple{440, 300.0, 18.0}, std::tuple{443, 500.0, 18.0},
                                              std::tuple{480, 400.0, 10.0}, std::tuple{481, 600.0, 10.0}}) {
    // Passes the half width explicitly, as two of these bridges are narrower than the default 18
    // ft.
    ObjectModel m = named(n, bridge(length * F, half_width * F), SHADOW_AND_COLLIDE, HARD_TARGET);
    m.outline = true;
    models.push_back(m);
  }
  for (int32_t n : {833, 834, 838, 844, 847, 849}) {
    // The belt climbs by 20 to 49 ft, depending on the number, over a run of 120 ft.
    const double rise = (20 + variety(static_cast<uint32_t>(n)) % 30) * F;
    // Each support stands just beyond an end of the belt and is as high as the belt's underside
    // there: 4 ft at the low end and 4 ft plus the rise at the other. The parts meet at y = -60
    // and 60 ft.
    models.push_back(named(n, {solid(box(-2 * F, 2 * F, -62 * F, -60 * F, 0, 4 * F), metal()),
                               solid(extrude_x({{-60 * F, 4 * F}, {60 * F, 4 * F + rise}, {60 * F, 7 * F + rise}, {-60 * F, 7 * F}}, -2.5 * F, 2.5 * F),
                                     shaded(concrete() - 3)),
                               solid(box(-2 * F, 2 * F, 60 * F, 62 * F, 0, 4 * F + rise), metal())}));
  }
  for (int32_t n : {279, 283, 287, 291}) {
    std::vector<NodePtr> bars;
    // Six bars 8 ft wide at steps of 14 ft, so 6 ft of ground shows between them. They run from
    // -42 to 36 ft, and the group is thus not quite centred on the origin.
    for (int k = 0; k < 6; ++k) bars.push_back(ground_mark((k - 3) * 14 * F, (k - 3) * 14 * F + 8 * F, -40 * F, 40 * F));
    models.push_back(ground_marks(n, bars));
  }
  for (int32_t n : {295, 297}) {
    std::vector<NodePtr> stripes;
    for (int k = 0; k < 5; ++k) {
      // Five dashes of 40 ft with gaps of 20 ft, centred from -120 to 120 ft. 295 lays them along
      // y and 297 along x.
      const double a = (k - 2) * 60 * F;
      stripes.push_back(n == 295 ? ground_mark(-3 * F, 3 * F, a - 20 * F, a + 20 * F)
                                 : ground_mark(a - 20 * F, a + 20 * F, -3 * F, 3 * F));
    }
    models.push_back(ground_marks(n, stripes));
  }
  // Ships' and helicopters' fittings.
  for (int32_t n : {104, 313}) {
    models.push_back(named(n, {sheet(disc_z(0, 0, 0, 26 * F, 8), {0, 0, 1}, {Look::MESHED, grey(), 0, 0})}, 0, 0));
  }
  models.push_back(named(310, {sheet(disc_z(0, 0, 0, 5 * F, 6), {0, 0, 1}, {Look::MESHED, grey(), 0, 0})}, 0, 0));
  models.push_back(named(304, {solid(box(-0.3 * F, 0.3 * F, -3 * F, 3 * F, -2.5 * F, 2.5 * F), shaded(livery()))}, 0, 0));
  for (int32_t n : {494, 415, 405}) {
    // 415 is the same fitting at twice the size, except that the mast keeps its thickness.
    const double s = n == 415 ? 2.0 : 1.0;
    models.push_back(named(n, {solid(box(-10 * s * F, 10 * s * F, -20 * s * F, 20 * s * F, 0, 18 * s * F), shaded(concrete() - 1)),
                               upright(0, 0, 18 * s * F, 40 * s * F, 0.6 * F, 0.4 * F, 4, metal())},
                           0, 0));
  }
  models.push_back(named(499, hull(100 * F, 48 * F, 18 * F, shaded(concrete() - 3)), 0, 0));
  models.push_back(named(194, {solid(box(-20 * F, 20 * F, -20 * F, 20 * F, 0, 1 * F), shaded(grey() - 1))}, 0, 0));
  // The ships' gun at the origin of its own object, with the deck at height 0.
  for (int32_t n : {429, 503}) models.push_back(named(n, gun(0, 0), 0, 0));
  for (int32_t n : {430, 431}) {
    // A deck spot's H over its circle, drawn in that order.
    ObjectModel m = named(n, {}, 0, 0);
    // The H lies only 0.1 ft over the circle, too close to rely on planes, so a sequence fixes the
    // order: circle first, then the two uprights and the bar between them. Moving the circle to
    // the end would cover the letter.
    m.root = sequence({flat_face(disc_z(0, 0, 0.1 * F, 24 * F, 8), {0, 0, 1}, flat(concrete() - 5)),
                       flat_face(rect_z(-8 * F, -5 * F, -10 * F, 10 * F, 0.2 * F),
                                 {0, 0, 1}, flat(1)),
                       flat_face(rect_z(5 * F, 8 * F, -10 * F, 10 * F, 0.2 * F),
                                 {0, 0, 1}, flat(1)),
                       flat_face(rect_z(-5 * F, 5 * F, -1.5 * F, 1.5 * F, 0.2 * F),
                                 {0, 0, 1}, flat(1))});
    models.push_back(m);
  }
  models.push_back(named(432, {solid(box(-7 * F, 7 * F, -20 * F, 18 * F, 0, 5 * F), shaded(livery() - 3)),
                               solid(extrude_x({{18 * F, 0}, {22 * F, 1.5 * F}, {22 * F, 6 * F}, {18 * F, 6 * F}}, -7 * F, 7 * F), shaded(livery() - 5))},
                         0, 0));
  models.push_back(named(433, {upright(0, 0, 0, 4 * F, 3 * F, 3 * F, 6, shaded(concrete())),
                               dome(0, 0, 4 * F, 3 * F, smooth(concrete())),
                               solid(cylinder_y(0, 5 * F, 3 * F, 10 * F, 0.3 * F, 0.3 * F, 5), dark_metal())},
                         0, 0));
  models.push_back(named(434, {solid(box(-3 * F, 3 * F, -3 * F, 3 * F, 0, 12 * F), shaded(roof())),
                               solid(box(-1 * F, 1 * F, 3 * F, 30 * F, 10 * F, 12 * F), shaded(roof() - 2))},
                         0, 0));
  models.push_back(named(439, hull(24 * F, 8 * F, 3 * F, shaded(roof())), 0, 0));
  // The twin barrels lie 0.6 ft to either side at 3.6 ft, above the pedestal, which ends at 3 ft.
  models.push_back(named(515, {upright(0, 0, 0, 3 * F, 1.4 * F, 1.2 * F, 6, shaded(concrete() - 1)),
                               solid(cylinder_y(-0.6 * F, 3.6 * F, 0, 8 * F, 0.2 * F, 0.2 * F, 5), dark_metal()),
                               solid(cylinder_y(0.6 * F, 3.6 * F, 0, 8 * F, 0.2 * F, 0.2 * F, 5), dark_metal())},
                         0, 0));
}

// Variants the missions use (markings, loads) drawn and named as the type
// they are counted under in the debrief.
void add_variants(std::vector<ObjectModel>& models) {
  const struct {
    int32_t type;
    std::initializer_list<int32_t> variants;
  } groups[] = {{99, {101}},
                {686, {687, 688, 689, 690, 691, 692, 693, 694, 695}},
                {932, {935, 938, 941, 949, 952, 955, 961}}};
  for (const auto& g : groups) {
    // Finds the first model with the number, so the type must already be in the list and its first
    // entry is the one that is copied.
    const auto type = std::find_if(models.begin(), models.end(),
                                   [&](const ObjectModel& m) { return m.number == g.type; });
    // Stops the build rather than leave variants out. It is reached if the type's number is
    // changed or this function is called too early.
    if (type == models.end()) throw BuildError("no object " + std::to_string(g.type) + " to vary");
    // A copy is needed here: push_back() may move the list's storage, after which `type` would
    // point to memory that is gone. The loop below therefore works from the copy and never from
    // the iterator.
    const ObjectModel original = *type;
    for (int32_t n : g.variants) {
      // A variant keeps everything but the number, including names, flags and sub-object entries.
      // The variants of 932 thus have both gear places and those of 99 the place for the radar.
      ObjectModel variant = original;
      variant.number = n;
      models.push_back(std::move(variant));
    }
  }
}

}  // namespace

void add_forces_objects(std::vector<ObjectModel>& models) {
  add_armour(models);
  add_wheeled(models);
  add_guns_and_stores(models);
  add_aircraft(models);
  add_helicopters(models);
  add_ships(models);
  add_trains(models);
  add_soldier_equipment(models);
  add_ground_features(models);
  add_patch_table_objects(models);
  // Has to stay after the armour, aircraft and helicopters, as it looks up 99, 932 and 686 among
  // the finished models and throws when one is not there yet.
  add_variants(models);
}

}  // namespace vrel::data_builder
