/*
 * Turns solids described in code into the bytes of the 3D object library and the texture library.
 * Shapes start as rings of points that `loft` joins into a `Solid`; `part` and `flat_face` give
 * their faces a winding and an outward normal, and the other node builders combine those parts
 * into a drawing tree. For each model an `Encoder` first measures the whole tree, then walks it
 * again to write the display program, gathering shared vertices and normals as it goes.
 * `encode_object_library` then lays out header, lists and program behind a table of offsets.
 * Whatever does not fit the format's small fields, such as too many vertices or a distant point,
 * mostly ends in a `BuildError`.
 */
#include "tools/data_builder/data_3d_model.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <tuple>

#include "library/3dvisual/face_record.h"
#include "library/3dvisual/object_library_format.h"
#include "tools/data_builder/data_builder.h"

namespace vrel::data_builder {

namespace {

V3 operator+(V3 a, V3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
V3 operator-(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
V3 operator*(V3 a, double s) { return {a.x * s, a.y * s, a.z * s}; }
double dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
double length(V3 a) { return std::sqrt(dot(a, a)); }

double coordinate(V3 p, int axis) { return axis == 0 ? p.x : axis == 1 ? p.y : p.z; }

// The plain mean of the points, not weighted by area. It needs at least one point, as the count is
// a divisor.
V3 centroid(const std::vector<V3>& points) {
  V3 c{0, 0, 0};
  for (const V3& p : points) c = c + p;
  return c * (1.0 / static_cast<double>(points.size()));
}

// Newell's normal: right-handed about the points' order.
V3 newell(const std::vector<V3>& points) {
  // The sum's length is twice the polygon's area, so a collapsed face gives about zero, which
  // `part` tests for. The unit square (0,0), (1,0), (1,1), (0,1) at z 0 gives (0, 0, 2):
  // counter-clockwise seen from above points up.
  V3 n{0, 0, 0};
  for (std::size_t i = 0; i < points.size(); ++i) {
    const V3& a = points[i];
    const V3& b = points[(i + 1) % points.size()];
    n.x += (a.y - b.y) * (a.z + b.z);
    n.y += (a.z - b.z) * (a.x + b.x);
    n.z += (a.x - b.x) * (a.y + b.y);
  }
  return n;
}

}  // namespace

// A tree node of the display program.
struct Node {
  // One struct serves every kind. PART uses the face lists and `paint`; SEQUENCE its `children`;
  // SPLIT `axis`, `value` and the children back, front; GOSUB `slot`; WHEN `mask` and the children
  // then and, if there is one, else.
  enum Kind { PART, SEQUENCE, SPLIT, GOSUB, WHEN } kind;
  // Parts: faces as point lists (already in drawing order) with their outward normals.
  std::vector<std::vector<V3>> faces;
  // Runs parallel to `faces`, as `smooth_from` does: `emit` reads all three with one index, so a
  // builder must add to them together. The normals are of unit length.
  std::vector<V3> outward;
  std::vector<V3> smooth_from;  // Gouraud: per face, the solid's centre
  Paint paint;
  std::vector<NodePtr> children;
  int axis = 0;
  double value = 0;
  int slot = 0;
  uint32_t mask = 0;
};

// Joins each ring to the next with a band of faces and closes the two ends. It needs at least one
// ring and no empty ring. The faces' winding is left as it falls, because `part` turns them later.
// Two rings of four points give four sides and two caps, six faces over eight points.
Solid loft(const std::vector<std::vector<V3>>& rings) {
  Solid s;
  std::vector<std::vector<int>> index;
  for (const auto& ring : rings) {
    std::vector<int> ids;
    for (const V3& p : ring) {
      ids.push_back(static_cast<int>(s.points.size()));
      s.points.push_back(p);
    }
    index.push_back(ids);
  }
  for (std::size_t r = 0; r + 1 < rings.size(); ++r) {
    const auto& a = index[r];
    const auto& b = index[r + 1];
    // The larger ring sets the number of faces and `at` wraps round the smaller one. A ring of a
    // single point is added once per face, so a square and a point give four triangles.
    const std::size_t n = std::max(a.size(), b.size());
    for (std::size_t j = 0; j < n; ++j) {
      std::vector<int> face;
      auto at = [&](const std::vector<int>& ring, std::size_t k) { return ring[k % ring.size()]; };
      face.push_back(at(a, j));
      if (a.size() > 1) face.push_back(at(a, j + 1));
      if (b.size() > 1) face.push_back(at(b, j + 1));
      face.push_back(at(b, j));
      s.faces.push_back(face);
    }
  }
  // An end ring of one or two points has no area and gets no cap.
  if (index.front().size() >= 3) s.faces.push_back(index.front());
  if (index.back().size() >= 3) s.faces.push_back(index.back());
  return s;
}

Solid box(double x0, double x1, double y0, double y1, double z0, double z1) {
  return loft({{{x0, y0, z0}, {x1, y0, z0}, {x1, y1, z0}, {x0, y1, z0}},
               {{x0, y0, z1}, {x1, y0, z1}, {x1, y1, z1}, {x0, y1, z1}}});
}

namespace {

// `r` reaches to the corners, not to the sides. The half-step phase turns an even-sided ring so
// that flat sides face the axes when n is 4: the first corner lies at 45 degrees, and radius 10
// gives a square about 14.1 wide.
std::vector<std::array<double, 2>> polygon(double r, int n, double phase = 0.5) {
  std::vector<std::array<double, 2>> ring;
  for (int i = 0; i < n; ++i) {
    const double a = 2 * M_PI * (i + phase) / n;
    ring.push_back({r * std::cos(a), r * std::sin(a)});
  }
  return ring;
}

}  // namespace

namespace {

// Builds a point from its coordinate along `axis` and two across it, in the
// order the other two axes come (x: y, z; y: x, z; z: x, y).
V3 on_axis(int axis, double along, double a, double b) {
  switch (axis) {
    case 0: return {along, a, b};
    case 1: return {a, along, b};
    default: return {a, b, along};
  }
}

// A regular n-gon around (ca, cb) from `from` to `to` along `axis`; radius r0
// at the start and r1 at the end (0: a cone).
Solid cylinder_along(int axis, double ca, double cb, double from, double to, double r0, double r1,
                     int n) {
  std::vector<V3> a, b;
  // Both ends scale the same unit ring, so corner i of one end faces corner i of the other and the
  // sides do not twist.
  for (const auto& p : polygon(1, n)) {
    a.push_back(on_axis(axis, from, ca + r0 * p[0], cb + r0 * p[1]));
    b.push_back(on_axis(axis, to, ca + r1 * p[0], cb + r1 * p[1]));
  }
  // Folding the end into one point makes `loft` build triangles and leave out that cap: with n =
  // 6, six triangles and the base. Only `r1` is treated this way, so a cone has its tip at `to`.
  if (r1 <= 0) b = {on_axis(axis, to, ca, cb)};
  return loft({a, b});
}

}  // namespace

Solid cylinder_z(double cx, double cy, double z0, double z1, double r0, double r1, int n) {
  return cylinder_along(2, cx, cy, z0, z1, r0, r1, n);
}

Solid cylinder_y(double cx, double cz, double y0, double y1, double r0, double r1, int n) {
  return cylinder_along(1, cx, cz, y0, y1, r0, r1, n);
}

Solid cylinder_x(double cy, double cz, double x0, double x1, double r0, double r1, int n) {
  return cylinder_along(0, cy, cz, x0, x1, r0, r1, n);
}

// The profile's pairs are y and z. Each cap becomes one polygon over the whole profile.
Solid extrude_x(const std::vector<std::array<double, 2>>& profile, double x0, double x1) {
  std::vector<V3> a, b;
  for (const auto& p : profile) {
    a.push_back({x0, p[0], p[1]});
    b.push_back({x1, p[0], p[1]});
  }
  return loft({a, b});
}

// As `extrude_x`, but the profile's pairs are x and y.
Solid extrude_z(const std::vector<std::array<double, 2>>& profile, double z0, double z1) {
  std::vector<V3> a, b;
  for (const auto& p : profile) {
    a.push_back({p[0], p[1], z0});
    b.push_back({p[0], p[1], z1});
  }
  return loft({a, b});
}

// Finds each face's outside by comparing its normal with the direction from the solid's centre to
// the face. That holds for convex solids; a face whose outside looks back towards the centre would
// be turned the wrong way.
NodePtr part(const Solid& solid, const Paint& paint) {
  auto node = std::make_shared<Node>();
  node->kind = Node::PART;
  node->paint = paint;
  const V3 centre = centroid(solid.points);
  for (const auto& face : solid.faces) {
    std::vector<V3> points;
    for (int i : face) points.push_back(solid.points[i]);
    V3 n = newell(points);
    // Drops faces without area, such as the cap of a ring shrunk to a point; they have no
    // direction, and the division by the length below would fail.
    if (length(n) < 1e-9) continue;
    const V3 out = centroid(points) - centre;
    // Facing faces run clockwise on the screen: their right-handed normal
    // points into the solid.
    if (dot(n, out) > 0) {
      // The normal is negated along with the order, so `n` points inward on both paths and the
      // minus sign below makes it outward. A box's top starts with its normal up and is reversed;
      // its bottom also starts with up, which is already inward, and is kept.
      std::reverse(points.begin(), points.end());
      n = n * -1.0;
    }
    node->faces.push_back(points);
    node->outward.push_back(n * (-1.0 / length(n)));
    node->smooth_from.push_back(centre);
  }
  return node;
}

// A single face has no solid to tell its outside, so the caller gives it. `outward` may have any
// length but zero; the points are reversed if needed to follow the same winding as in `part`.
NodePtr flat_face(const std::vector<V3>& points, V3 outward, const Paint& paint) {
  auto node = std::make_shared<Node>();
  node->kind = Node::PART;
  node->paint = paint;
  std::vector<V3> p = points;
  if (dot(newell(p), outward) > 0) std::reverse(p.begin(), p.end());
  node->faces.push_back(p);
  node->outward.push_back(outward * (1.0 / length(outward)));
  // Puts the smoothing centre behind the face by the length of `outward` as given. For a face
  // centred on (0,0,5) with outward (0,0,1) the centre is (0,0,4), and a corner at (1,0,5) gets
  // the normal (1,0,1). A longer `outward` gives flatter shading.
  node->smooth_from.push_back(centroid(p) - outward);
  return node;
}

// The children are drawn in the order given; a null one adds nothing to the program.
NodePtr sequence(std::vector<NodePtr> nodes) {
  auto node = std::make_shared<Node>();
  node->kind = Node::SEQUENCE;
  node->children = std::move(nodes);
  return node;
}

// The order of the children matters: `emit` writes the back list first and the front list second,
// and turns the plane's triangle to face increasing `axis`. A null side becomes an empty list.
NodePtr split(int axis, double value, NodePtr back, NodePtr front) {
  auto node = std::make_shared<Node>();
  node->kind = Node::SPLIT;
  node->axis = axis;
  node->value = value;
  node->children = {std::move(back), std::move(front)};
  return node;
}

// The slot is written as one byte, so it must lie in 0 to 255.
NodePtr gosub(int slot) {
  auto node = std::make_shared<Node>();
  node->kind = Node::GOSUB;
  node->slot = slot;
  return node;
}

NodePtr when(uint32_t mask, NodePtr then, NodePtr otherwise) {
  auto node = std::make_shared<Node>();
  node->kind = Node::WHEN;
  node->mask = mask;
  node->children = {std::move(then)};
  // A missing `otherwise` is not stored, and the number of children later chooses between the two
  // forms of the instruction.
  if (otherwise) node->children.push_back(std::move(otherwise));
  return node;
}

namespace {

using Bytes = std::vector<uint8_t>;

// Low byte first, whatever machine the builder runs on. The cast to unsigned makes the shifts of a
// negative value plain bit moves.
void put_32(Bytes& b, int32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
}
// Keeps the low 16 bits without a check; the callers pass small counts or values already bounded
// by `to_16_units`.
void put_16(Bytes& b, int32_t v) {
  b.push_back(static_cast<uint8_t>(v & 0xFF));
  b.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
}
// Fills in a field reserved earlier, once the length of what follows it is known. An offset too
// large for the field stops the build instead of wrapping to a wrong place.
void patch_16(Bytes& b, std::size_t at, int64_t v) {
  if (v < -32768 || v > 32767) throw BuildError("a display list offset does not fit 16 bits");
  b[at] = static_cast<uint8_t>(v & 0xFF);
  b[at + 1] = static_cast<uint8_t>((v >> 8) & 0xFF);
}
void patch_32(Bytes& b, std::size_t at, int64_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(static_cast<uint64_t>(v) >> (8 * i));
}

// Vertices are stored in steps of 16 units, rounded to the nearest: 100 becomes 6, which stands
// for 96. The reach is from -524288 to 524272.
int16_t to_16_units(double v) {
  const double r = std::round(v / 16.0);
  if (r < -32768 || r > 32767) throw BuildError("an object vertex lies too far from its origin");
  return static_cast<int16_t>(r);
}

// One object's vertices, normals and program bytes.
class Encoder {
 public:
  // Keeps a reference to the model, which must outlive the encoder.
  explicit Encoder(const ObjectModel& model) : model_(model) {}

  void run() {
    // The bounds must be complete before the first byte is written, since a SPLIT node spans its
    // triangle across the whole object's box.
    collect_bounds(model_.root);
    emit(model_.root, program_);
    program_.push_back(FACE_END);
  }

  std::vector<std::array<int16_t, 3>> vertices;
  std::vector<std::array<int8_t, 3>> normals;
  Bytes program_;
  // Inverted at the start, so the first point sets both. A model with neither faces nor `reach`
  // corners keeps these values, and rounding its box then throws.
  double min[3] = {1e30, 1e30, 1e30}, max[3] = {-1e30, -1e30, -1e30};

 private:
  // Points are compared after rounding, so neighbours may become one vertex: x of 100 and 103 both
  // give 6. Shared corners are stored once, which helps to keep within 256, the most a one-byte
  // index can name.
  uint8_t vertex(V3 p) {
    const std::array<int16_t, 3> key{to_16_units(p.x), to_16_units(p.y), to_16_units(p.z)};
    auto it = vertex_index_.find(key);
    if (it != vertex_index_.end()) return it->second;
    if (vertices.size() >= 256) throw BuildError(model_.short_name + ": more than 256 vertices");
    vertices.push_back(key);
    const auto id = static_cast<uint8_t>(vertices.size() - 1);
    vertex_index_[key] = id;
    return id;
  }

  // Scales to length 127 to fit signed bytes, then shares equal results as `vertex` does. (1,0,1)
  // becomes (90,0,90). `n` must not be zero, as its length is a divisor.
  uint8_t normal(V3 n) {
    const double l = length(n);
    const std::array<int8_t, 3> key{static_cast<int8_t>(std::lround(127 * n.x / l)),
                                    static_cast<int8_t>(std::lround(127 * n.y / l)),
                                    static_cast<int8_t>(std::lround(127 * n.z / l))};
    auto it = normal_index_.find(key);
    if (it != normal_index_.end()) return it->second;
    if (normals.size() >= 256) throw BuildError(model_.short_name + ": more than 256 normals");
    normals.push_back(key);
    const auto id = static_cast<uint8_t>(normals.size() - 1);
    normal_index_[key] = id;
    return id;
  }

  // Takes the exact coordinates, before rounding. What a GOSUB node draws is not counted, as the
  // node has no faces of its own; a model widens its box for that with `reach`.
  void collect_bounds(const NodePtr& node) {
    if (!node) return;
    for (const auto& face : node->faces) {
      for (const V3& p : face) {
        for (int a = 0; a < 3; ++a) {
          min[a] = std::min(min[a], coordinate(p, a));
          max[a] = std::max(max[a], coordinate(p, a));
        }
      }
    }
    for (const auto& child : node->children) collect_bounds(child);
  }

  // Each face is an opcode, a render type, its point count and the fields of that type, in an
  // order that differs from look to look. `centre` matters for Gouraud faces alone.
  void emit_face(const std::vector<V3>& points, V3 outward, V3 centre, const Paint& paint,
                 Bytes& out) {
    out.push_back(FACE_PRIMARY);
    const auto n = static_cast<uint8_t>(points.size());
    std::vector<uint8_t> ids;
    for (const V3& p : points) ids.push_back(vertex(p));
    auto uv = [&](const V3& p, int which) {
      // The face's two widest axes carry the texture.
      const double ax = std::fabs(outward.x), ay = std::fabs(outward.y), az = std::fabs(outward.z);
      // Drops the axis the face looks along most. A roof facing up uses x and y; a wall facing x
      // uses y across and z up the texture.
      const int drop = ax >= ay && ax >= az ? 0 : ay >= az ? 1 : 2;
      const int axes[3][2] = {{1, 2}, {0, 2}, {0, 1}};
      const int axis = axes[drop][which];
      // Stretched over the face.
      double lo = 1e30, hi = -1e30;
      for (const V3& q : points) {
        lo = std::min(lo, coordinate(q, axis));
        hi = std::max(hi, coordinate(q, axis));
      }
      // A face with no extent along the axis would divide by zero, so it takes the first texel.
      const double t = hi > lo ? (coordinate(p, axis) - lo) * (TEXTURE_SIDE - 1) / (hi - lo) : 0;
      // Turned over so that the highest point gets row 0. On a wall from z 0 to 160, with textures
      // 32 texels wide, z 160 gives row 0 and z 0 gives row 31.
      const double flipped = which == 1 ? TEXTURE_SIDE - 1 - t : t;
      return static_cast<uint8_t>(std::clamp<double>(std::round(flipped), 0, TEXTURE_SIDE - 1));
    };
    switch (paint.look) {
      case Look::SHADED:
        out.insert(out.end(), {RENDER_SHADED_FLAT, n, paint.colour, normal(outward)});
        out.insert(out.end(), ids.begin(), ids.end());
        break;
      case Look::FLAT:
        out.insert(out.end(), {RENDER_FLAT, n, paint.colour});
        out.insert(out.end(), ids.begin(), ids.end());
        break;
      case Look::TWO_COLOUR:
        out.insert(out.end(), {RENDER_TWO_COLOUR, n, paint.colour, paint.colour2});
        out.insert(out.end(), ids.begin(), ids.end());
        break;
      case Look::GLASS:
        out.insert(out.end(), {RENDER_GLASS, n});
        out.insert(out.end(), ids.begin(), ids.end());
        break;
      case Look::MESHED:
        out.insert(out.end(), {RENDER_FINE_MESHED, n, paint.colour});
        out.insert(out.end(), ids.begin(), ids.end());
        break;
      case Look::LINES:
        // The outline is closed by repeating the first vertex, so the count is one more than the
        // face has: vertices 5, 6, 7 are written as 4 points, 5, 6, 7, 5.
        out.insert(out.end(), {RENDER_LINES, static_cast<uint8_t>(n + 1), paint.colour});
        out.insert(out.end(), ids.begin(), ids.end());
        out.push_back(ids.front());
        break;
      case Look::TEXTURED_SHADED:
        out.insert(out.end(), {RENDER_CONSTANT_SHADED_TEXTURED, n, paint.colour, paint.colour2,
                               normal(outward), paint.texture});
        for (std::size_t i = 0; i < points.size(); ++i) {
          out.insert(out.end(), {ids[i], uv(points[i], 0), uv(points[i], 1)});
        }
        break;
      case Look::GOURAUD:
        out.insert(out.end(), {RENDER_GOURAUD, n, paint.colour, normal(outward)});
        for (std::size_t i = 0; i < points.size(); ++i) {
          // Each corner's normal points away from the solid's centre, as on a ball. Faces of one
          // part that share a corner get the same normal there, so the shading runs on across the
          // edge. A corner on the centre itself has no direction and takes the face's normal.
          const V3 smooth = points[i] - centre;
          out.insert(out.end(), {ids[i], length(smooth) > 0 ? normal(smooth) : normal(outward)});
        }
        break;
    }
  }

  // A list: the node's operations and an end.
  void emit_list(const NodePtr& node, Bytes& out) {
    emit(node, out);
    out.push_back(FACE_END);
  }

  // Writes a node and, by recursion, its children into the same buffer. A null node writes
  // nothing, which lets optional children pass straight through.
  void emit(const NodePtr& node, Bytes& out) {
    if (!node) return;
    switch (node->kind) {
      case Node::PART:
        for (std::size_t i = 0; i < node->faces.size(); ++i) {
          emit_face(node->faces[i], node->outward[i], node->smooth_from[i], node->paint, out);
        }
        break;
      case Node::SEQUENCE:
        for (const auto& child : node->children) emit(child, out);
        break;
      case Node::GOSUB:
        out.insert(out.end(), {FACE_GOSUB, static_cast<uint8_t>(node->slot)});
        break;
      case Node::SPLIT: {
        // A triangle on the plane across the object, facing the front side.
        const int a = node->axis, b = (a + 1) % 3, c = (a + 2) % 3;
        auto at = [&](double vb, double vc) {
          double p[3];
          p[a] = node->value;
          p[b] = vb;
          p[c] = vc;
          return V3{p[0], p[1], p[2]};
        };
        // The triangle's corners go into the object's own vertex list, so they count towards the
        // 256 and the plane is rounded to 16 units like any vertex.
        std::vector<V3> tri = {at(min[b], min[c]), at(max[b], min[c]), at(min[b], max[c])};
        V3 front{0, 0, 0};
        (a == 0 ? front.x : a == 1 ? front.y : front.z) = 1;
        if (dot(newell(tri), front) > 0) std::reverse(tri.begin(), tri.end());
        out.insert(out.end(), {FACE_DECISION_PLANE, 3});
        for (const V3& p : tri) out.push_back(vertex(p));
        const std::size_t fields = out.size();
        // Room for three 16-bit offsets, to the end, the back list and the front list. They are
        // known only once both lists are written.
        out.resize(out.size() + 6);
        const std::size_t list_a = out.size();
        emit_list(node->children[0], out);
        const std::size_t list_b = out.size();
        emit_list(node->children[1], out);
        // Each offset counts from the byte after its own field. With lists of 10 and 20 bytes, end
        // marks included, the fields hold 34, 2 and 10. Being relative, they stay right inside
        // nested lists and when the program is copied into the file.
        patch_16(out, fields, static_cast<int64_t>(out.size()) - int64_t(fields + 2));
        patch_16(out, fields + 2, static_cast<int64_t>(list_a) - int64_t(fields + 4));
        patch_16(out, fields + 4, static_cast<int64_t>(list_b) - int64_t(fields + 6));
        break;
      }
      case Node::WHEN: {
        const bool has_else = node->children.size() > 1;
        out.push_back(has_else ? FACE_IF_ELSE : FACE_IF);
        put_32(out, static_cast<int32_t>(node->mask));
        const std::size_t fields = out.size();
        // Two offsets without an else list, three with one, counted as in SPLIT. A lone then list
        // of 10 bytes gives 12 to the end and 0 to the list, which starts right after the fields.
        out.resize(out.size() + (has_else ? 6 : 4));
        const std::size_t then_list = out.size();
        emit_list(node->children[0], out);
        std::size_t else_list = 0;
        if (has_else) {
          else_list = out.size();
          emit_list(node->children[1], out);
        }
        patch_16(out, fields, static_cast<int64_t>(out.size()) - int64_t(fields + 2));
        patch_16(out, fields + 2, static_cast<int64_t>(then_list) - int64_t(fields + 4));
        if (has_else) patch_16(out, fields + 4, static_cast<int64_t>(else_list) - int64_t(fields + 6));
        break;
      }
    }
  }

  const ObjectModel& model_;
  std::map<std::array<int16_t, 3>, uint8_t> vertex_index_;
  std::map<std::array<int8_t, 3>, uint8_t> normal_index_;
};

// The heading is in whole turns, 0.25 being a quarter turn about z. Position and matrix take 48
// bytes.
void put_viewpoint(Bytes& out, V3 position, double heading) {
  put_32(out, static_cast<int32_t>(std::lround(position.x)));
  put_32(out, static_cast<int32_t>(std::lround(position.y)));
  put_32(out, static_cast<int32_t>(std::lround(position.z)));
  const double a = heading * 2 * M_PI;
  // Scales by the largest 32-bit value, not by 2 to the 31st, so that 1.0 still fits. A heading of
  // 0.25 gives 0, -2147483647, 0 as the first row.
  auto fixed = [](double v) { return static_cast<int32_t>(std::lround(v * 2147483647.0)); };
  const int32_t m[9] = {fixed(std::cos(a)), fixed(-std::sin(a)), 0, fixed(std::sin(a)),
                        fixed(std::cos(a)), 0, 0, 0, fixed(1.0)};
  for (int32_t v : m) put_32(out, v);
}

void pad_to_4(Bytes& b) {
  while (b.size() % 4) b.push_back(0);
}

}  // namespace

// The file starts with a count and a table of offsets indexed by the model's number, which must
// not be negative. Unused numbers keep offset 0: models 0 and 5 give a count of 6 and a table
// ending at byte 28. Two models with one number would both be written, but the table would name
// the later.
std::vector<uint8_t> encode_object_library(const std::vector<ObjectModel>& models) {
  int32_t count = 0;
  for (const ObjectModel& m : models) count = std::max(count, m.number + 1);
  Bytes file(4 + 4 * static_cast<std::size_t>(count), 0);
  patch_32(file, 0, count);
  for (const ObjectModel& model : models) {
    Encoder encoder(model);
    encoder.run();
    pad_to_4(file);
    const std::size_t header_at = file.size();
    patch_32(file, 4 + 4 * static_cast<std::size_t>(model.number), static_cast<int64_t>(header_at));
    Object3dHeader header{};
    header.kind = model.kind;
    header.switch_range = model.switch_range;
    header.next_level = model.next_level;
    for (const V3& corner : model.reach) {
      const double c[3] = {corner.x, corner.y, corner.z};
      for (int a = 0; a < 3; ++a) {
        encoder.min[a] = std::min(encoder.min[a], c[a]);
        encoder.max[a] = std::max(encoder.max[a], c[a]);
      }
    }
    // Replaces the top outright, so it can lower the box as well as raise it, and must come after
    // `reach`.
    if (model.box_top) encoder.max[2] = *model.box_top;
    int32_t box[6];
    for (int a = 0; a < 3; ++a) {
      // Rounded exactly as the vertices are, so the box agrees with them and divides by 16 without
      // a remainder in the corner lists below.
      box[2 * a] = to_16_units(encoder.min[a]) * 16;
      box[2 * a + 1] = to_16_units(encoder.max[a]) * 16;
    }
    header.min_x = box[0];
    header.max_x = box[1];
    header.min_y = box[2];
    header.max_y = box[3];
    header.min_z = box[4];
    header.max_z = box[5];
    // Measured from the object's origin, not from the middle of its box. With x from -30 to 40 and
    // y from -20 to 30 the radius is 50.
    const double rx = std::max(-encoder.min[0], encoder.max[0]);
    const double ry = std::max(-encoder.min[1], encoder.max[1]);
    header.collision_radius = static_cast<int32_t>(std::lround(std::sqrt(rx * rx + ry * ry)));
    header.height = box[5];
    // Longer names are cut. Copying one byte less than the field leaves the zero that `header{}`
    // put at its end.
    std::strncpy(header.short_name, model.short_name.c_str(), sizeof header.short_name - 1);
    std::strncpy(header.long_name, model.long_name.c_str(), sizeof header.long_name - 1);
    header.flags = model.flags;
    header.destroyed_form = model.destroyed_form;
    header.game_flags = model.game_flags;
    // Reserves the header's place. It is filled in a local copy, as the growing file may move in
    // memory and its list offsets are not known yet.
    file.resize(header_at + sizeof header);

    // Offsets inside an object count from its header, unlike those in the table, which count from
    // the start of the file.
    auto offset = [&]() { return static_cast<int32_t>(file.size() - header_at); };
    if (!model.subs.empty()) {
      header.sub_object_list = offset();
      put_32(file, static_cast<int32_t>(model.subs.size()));
      for (const SubObject& s : model.subs) {
        put_32(file, s.number);
        put_viewpoint(file, s.position, s.heading);
      }
    }
    header.corner_list = offset();
    // The bits of `corner` choose the maximum of x, y and z in turn: corner 5 is maximum x,
    // minimum y, maximum z.
    for (int corner = 0; corner < 8; ++corner) {
      put_16(file, box[(corner & 1) ? 1 : 0] / 16);
      put_16(file, box[(corner & 2) ? 3 : 2] / 16);
      put_16(file, box[(corner & 4) ? 5 : 4] / 16);
    }
    header.vertex_list = offset();
    put_16(file, static_cast<int32_t>(encoder.vertices.size()));
    for (const auto& v : encoder.vertices) {
      for (int16_t c : v) put_16(file, c);
    }
    if (!encoder.normals.empty()) {
      header.normal_list = offset();
      put_16(file, static_cast<int32_t>(encoder.normals.size()));
      put_16(file, static_cast<int32_t>(encoder.normals.size()));
      for (const auto& n : encoder.normals) {
        for (int8_t c : n) file.push_back(static_cast<uint8_t>(c));
      }
    }
    if (model.outline) {
      header.plan_outline = offset();
      put_16(file, 1);
      put_16(file, 4);
      // The outline is the box's rectangle, not the object's true shape, and runs clockwise seen
      // from above.
      const int32_t corners[4][2] = {{box[0], box[2]}, {box[0], box[3]}, {box[1], box[3]},
                                     {box[1], box[2]}};
      for (const auto& c : corners) {
        put_16(file, c[0] / 16);
        put_16(file, c[1] / 16);
      }
    }
    header.face_list = offset();
    file.insert(file.end(), encoder.program_.begin(), encoder.program_.end());
    // Must come last: only now are all the list offsets set.
    std::memcpy(file.data() + header_at, &header, sizeof header);
  }
  return file;
}

// An empty texture keeps its number but has offset 0 and no data. Each stored one takes 12 + 1024
// bytes, so offsets stay multiples of 4 without padding: with three textures, the second empty,
// the first lies at 16 and the third at 1052.
std::vector<uint8_t> encode_texture_library(const std::vector<std::vector<uint8_t>>& textures) {
  Bytes file(4 + 4 * textures.size(), 0);
  patch_32(file, 0, static_cast<int64_t>(textures.size()));
  for (std::size_t t = 0; t < textures.size(); ++t) {
    if (textures[t].empty()) continue;
    if (textures[t].size() != TEXTURE_SIDE * TEXTURE_SIDE) throw BuildError("a texture is not 32 by 32");
    patch_32(file, 4 + 4 * t, static_cast<int64_t>(file.size()));
    put_32(file, 1);  // rows 32 texels apart
    put_32(file, TEXTURE_SIDE);
    put_32(file, 0);
    file.insert(file.end(), textures[t].begin(), textures[t].end());
  }
  return file;
}

}  // namespace vrel::data_builder
