// The theatres' scenery: rivers, lakes, roads, railways and airfields laid
// out as convex outlines in world units, cut to the sectors (and for the far
// scenery to the super-sectors) and written in the feature file forms.
#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

#include "tools/data_builder/data_theatre.h"

namespace vrel::data_builder {

namespace {

constexpr double THEATRE_UNITS = double(THEATRE_CELLS) * CELL_UNITS;
constexpr double FOOT = UNITS_PER_FOOT;

// A clockwise rectangle of half width `w` around the segment a-b, lengthened
// by `extend` at both ends so that a bend leaves no gap.
Shape band(Point2 a, Point2 b, double w, double extend) {
  // The ends must differ, since the direction comes from dividing by their distance. The callers
  // keep to this: path points lie a step apart, and road pieces do not repeat the bend.
  const double dx = b.x - a.x, dy = b.y - a.y, length = std::sqrt(dx * dx + dy * dy);
  const double ux = dx / length, uy = dy / length;
  a = {a.x - ux * extend, a.y - uy * extend};
  b = {b.x + ux * extend, b.y + uy * extend};
  // Going left of a, left of b, right of b, right of a makes the outline clockwise. For a = (0,0),
  // b = (10,0), w = 1 the normal is (0,1) and the corners are (0,1), (10,1), (10,-1), (0,-1).
  const double nx = -uy * w, ny = ux * w;  // to the left of a-b
  Shape s;
  s.points = {{a.x + nx, a.y + ny}, {b.x + nx, b.y + ny}, {b.x - nx, b.y - ny}, {a.x - nx, a.y - ny}};
  return s;
}

Shape with_look(Shape s, uint8_t mode, uint8_t surface, uint8_t c1, uint8_t c2, bool approximate) {
  s.mode = mode, s.surface = surface, s.colour1 = c1, s.colour2 = c2, s.approximate = approximate;
  return s;
}

// A meandering path from one edge of the theatre to beyond another.
std::vector<Point2> meander(Random& rng, double step, double wander) {
  // The start lies on the west, south, east or north edge for 0 to 3, and the first heading points
  // straight into the theatre.
  const int side = rng.below(4);
  const double along = rng.range(0.2, 0.8) * THEATRE_UNITS;
  Point2 p{};
  double heading = 0;  // radians from +x
  switch (side) {
    case 0: p = {0, along}, heading = 0; break;
    case 1: p = {along, 0}, heading = M_PI / 2; break;
    case 2: p = {THEATRE_UNITS, along}, heading = M_PI; break;
    default: p = {along, THEATRE_UNITS}, heading = -M_PI / 2; break;
  }
  const double mean = heading + rng.range(-0.5, 0.5);
  heading = mean;
  std::vector<Point2> path{p};
  for (int k = 0; k < 600; ++k) {
    // A fifth of the drift from the mean is taken back at every step, so the heading stays within
    // 5 * wander of it: 1.75 radians for rivers (0.35), 0.4 for railways (0.08).
    heading += rng.range(-wander, wander) + 0.2 * (mean - heading);
    p = {p.x + std::cos(heading) * step, p.y + std::sin(heading) * step};
    path.push_back(p);
    // The test follows the push and waits for a full step outside, so the last band crosses the
    // edge instead of stopping short of it. A path that never leaves ends after 600 steps.
    if (p.x < -step || p.y < -step || p.x > THEATRE_UNITS + step || p.y > THEATRE_UNITS + step) break;
  }
  return path;
}

// A road between two places, bending once on its way.
std::vector<Point2> road_between(Random& rng, Point2 a, Point2 b) {
  // The midpoint is moved by up to 15% of the distance. From (0,0) to (100,0) the bend lies at x =
  // 50 with y between -15 and 15.
  const Point2 bend{(a.x + b.x) / 2 + rng.range(-0.15, 0.15) * (b.y - a.y),
                    (a.y + b.y) / 2 + rng.range(-0.15, 0.15) * (a.x - b.x)};
  std::vector<Point2> path;
  for (const auto& [from, to] : {std::pair{a, bend}, std::pair{bend, b}}) {
    const double length = std::hypot(to.x - from.x, to.y - from.y);
    // Pieces are at least 1.25 cells long unless the whole leg is shorter. A leg of 4 cells gives
    // 4 / 1.25 = 3.2, so 3 pieces of 1.33 cells.
    const int steps = std::max(1, static_cast<int>(length / (1.25 * CELL_UNITS)));
    // The second leg starts at k = 1 because the bend is already in the path. Adding it twice
    // would give band() a segment of no length.
    for (int k = path.empty() ? 0 : 1; k <= steps; ++k)
      path.push_back({from.x + (to.x - from.x) * k / steps, from.y + (to.y - from.y) * k / steps});
  }
  return path;
}

void add_path(Land& land, const std::vector<Point2>& path, double half_width, uint8_t mode,
              uint8_t surface, uint8_t c1, uint8_t c2, bool approximate) {
  // Bands are lengthened by their own half width, so neighbours overlap at a bend. A path of fewer
  // than two points adds nothing.
  for (std::size_t k = 0; k + 1 < path.size(); ++k)
    land.shapes.push_back(with_look(band(path[k], path[k + 1], half_width, half_width), mode,
                                    surface, c1, c2, approximate));
}

Point2 inland(Random& rng) {
  // The braces fix the order of the draws, x before y. As arguments of an ordinary function call
  // they could be drawn in either order, and the same seed could then give another theatre.
  return {rng.range(0.15, 0.85) * THEATRE_UNITS, rng.range(0.15, 0.85) * THEATRE_UNITS};
}

void add_airfield(Random& rng, Land& land) {
  const Point2 c = inland(rng);
  // The runway lies at 0, 45, 90 or 135 degrees from east; the opposite directions would give the
  // same strip.
  const double angle = rng.below(4) * M_PI / 4;
  const double ux = std::cos(angle), uy = std::sin(angle);
  const double half = 3000 * FOOT;
  const Point2 a{c.x - ux * half, c.y - uy * half}, b{c.x + ux * half, c.y + uy * half};
  land.shapes.push_back(with_look(band(a, b, 75 * FOOT, 0), 2, 6, COLOUR_RUNWAY, 0, true));
  // Centre-line marks: lines give no surface.
  for (int k = 0; k < 12; ++k) {
    // The 6000 feet are split into 12 slots of 500, with a mark over the middle half of each. The
    // first runs from -2875 to -2625 feet, the last from 2625 to 2875.
    const double t0 = -half + (k + 0.25) * (2 * half / 12), t1 = t0 + 0.5 * (2 * half / 12);
    Shape mark;
    // Two points are enough here, as mode 1 shapes are treated as segments by cut() and
    // make_feature_layer().
    mark.points = {{c.x + ux * t0, c.y + uy * t0}, {c.x + ux * t1, c.y + uy * t1}};
    land.shapes.push_back(with_look(mark, 1, 0, COLOUR_MARKING, 0, false));
  }
  // A parallel taxiway joined to both runway ends.
  const double off = 600 * FOOT, nx = -uy * off, ny = ux * off;
  const Point2 ta{a.x + nx, a.y + ny}, tb{b.x + nx, b.y + ny};
  land.shapes.push_back(with_look(band(ta, tb, 30 * FOOT, 0), 2, 7, COLOUR_TAXIWAY, 0, false));
  // The extra 30 feet at both ends carry the link across to the taxiway's outer edge, so the
  // corner is filled.
  land.shapes.push_back(with_look(band(a, ta, 30 * FOOT, 30 * FOOT), 2, 7, COLOUR_TAXIWAY, 0, false));
  land.shapes.push_back(with_look(band(b, tb, 30 * FOOT, 30 * FOOT), 2, 7, COLOUR_TAXIWAY, 0, false));
  // The place and its angle are pushed together, so an airfield has the same index in both lists
  // as long as no town is added before it.
  land.places.push_back(c);
  land.runway_angles.push_back(angle);
}

void add_lake(Random& rng, Land& land) {
  const Point2 c = inland(rng);
  // One axis is multiplied by the stretch and the other divided by it, so the stretch alters the
  // lake's form but not its area.
  const double r = rng.range(0.6, 1.8) * CELL_UNITS, stretch = rng.range(0.7, 1.4);
  Shape lake;
  for (int k = 0; k < 10; ++k) {  // clockwise: the angle falls
    const double a = -k * 2 * M_PI / 10;
    lake.points.push_back({c.x + std::cos(a) * r * stretch, c.y + std::sin(a) * r / stretch});
  }
  land.shapes.push_back(with_look(lake, 2, 2, COLOUR_LAKE, 0, true));
}

}  // namespace

void plan_scenery(const TheatreStyle& style, Land& land) {
  // One generator serves all the scenery in turn. An added or dropped draw, or a changed count in
  // the style, moves whatever is laid out after it.
  Random rng{style.seed ^ 0x5ce9e5u};
  for (int k = 0; k < style.rivers; ++k)
    add_path(land, meander(rng, 1.25 * CELL_UNITS, 0.35), 140 * FOOT, 2, 1, COLOUR_RIVER, 0, true);
  for (int k = 0; k < style.lakes; ++k) add_lake(rng, land);
  for (int k = 0; k < style.airfields; ++k) add_airfield(rng, land);
  const std::size_t airfields = land.places.size();
  // There are at least two towns, even in a style without roads, so the places below never run
  // short.
  for (int k = 0; k < std::max(2, style.roads); ++k) land.places.push_back(inland(rng));
  // Roads join each town to the next, the airfields among them.
  for (int k = 0; k < style.roads && land.places.size() > 1; ++k) {
    const Point2 a = land.places[k % land.places.size()];
    // The far end lies airfields + 1 places further on, wrapping round. With 2 airfields and 4
    // towns the roads join 0-3, 1-4, 2-5, 3-0 and so on. With two or more towns this step is
    // smaller than the list, so no place is joined to itself.
    const Point2 b = land.places[(k + 1 + airfields) % land.places.size()];
    if (std::hypot(a.x - b.x, a.y - b.y) > CELL_UNITS)
      add_path(land, road_between(rng, a, b), 16 * FOOT, 2, 4, COLOUR_ROAD, 0, false);
  }
  for (int k = 0; k < style.railways; ++k)
    add_path(land, meander(rng, 1.5 * CELL_UNITS, 0.08), 9 * FOOT, 3, 5, COLOUR_RAIL_1,
             COLOUR_RAIL_2, false);
  if (style.sea_side != 0) {
    // The theatre is 4 super-sectors wide, so 6 more on both sides make -6 to 10, exactly the 16
    // by 16 grid that make_feature_files() uses for the far scenery.
    constexpr double SS = SUPER_SECTOR_UNITS, LOW = -6 * SS, HIGH = THEATRE_UNITS + 6 * SS;
    Shape sea;
    // Half a cell beyond the edge, an eastern sea is cut away from all the theatre's own sectors
    // and shows up only in the super-sectors.
    const double coast = THEATRE_UNITS + 0.5 * CELL_UNITS;
    if (style.sea_side == 1)
      sea.points = {{coast, HIGH}, {HIGH, HIGH}, {HIGH, LOW}, {coast, LOW}};
    else  // a strip of open sea inside the theatre, where ships sail
      sea.points = {{LOW, SOUTH_COAST_UNITS}, {HIGH, SOUTH_COAST_UNITS}, {HIGH, LOW}, {LOW, LOW}};
    // The sea comes last, so rivers and roads stand before it in the face list of a sector they
    // share.
    land.shapes.push_back(with_look(sea, 2, 3, COLOUR_SEA, 0, true));
  }
  // These are copies, taken once all the shapes are in place; a shape added later would be missing
  // from the far scenery.
  for (const Shape& s : land.shapes)
    if (s.approximate && s.mode >= 2) land.far_shapes.push_back(s);
}

namespace {

// Convex outline cut to a square (empty when they do not meet); lines are
// cut as segments.
std::vector<Point2> cut(const Shape& shape, double x0, double y0, double x1, double y1) {
  std::vector<Point2> points = shape.points;
  // The segment is a + t * (b - a), and the four sides narrow the range of t. For a square from 0
  // to 10 and a line from (-5,5) to (15,5), t runs from 0.25 to 0.75, which gives x from 0 to 10.
  if (shape.mode == 1) {
    Point2 a = points[0], b = points[1];
    double t0 = 0, t1 = 1;
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double p[4] = {-dx, dx, -dy, dy}, q[4] = {a.x - x0, x1 - a.x, a.y - y0, y1 - a.y};
    for (int k = 0; k < 4; ++k) {
      if (p[k] == 0) {
        if (q[k] < 0) return {};
        continue;
      }
      const double r = q[k] / p[k];
      if (p[k] < 0) t0 = std::max(t0, r);
      else t1 = std::min(t1, r);
    }
    // A line that merely touches the square at a point counts as not meeting it.
    if (t0 >= t1) return {};
    return {{a.x + t0 * dx, a.y + t0 * dy}, {a.x + t1 * dx, a.y + t1 * dy}};
  }
  // One pass cuts by one side: inside corners are kept and a point is added where an edge crosses.
  // The order of the corners survives, so the piece stays clockwise, and an empty list passes
  // through unharmed.
  const auto clip = [&points](auto inside, auto meet) {
    std::vector<Point2> out;
    for (std::size_t k = 0; k < points.size(); ++k) {
      const Point2 a = points[k], b = points[(k + 1) % points.size()];
      if (inside(a)) out.push_back(a);
      if (inside(a) != inside(b)) out.push_back(meet(a, b));
    }
    points = out;
  };
  const auto at_x = [](double x) {
    // The division is sound because clip() asks for a meeting point only when the two ends lie on
    // different sides, so their x differ.
    return [x](Point2 a, Point2 b) { return Point2{x, a.y + (b.y - a.y) * (x - a.x) / (b.x - a.x)}; };
  };
  const auto at_y = [](double y) {
    return [y](Point2 a, Point2 b) { return Point2{a.x + (b.x - a.x) * (y - a.y) / (b.y - a.y), y}; };
  };
  clip([x0](Point2 p) { return p.x >= x0; }, at_x(x0));
  clip([x1](Point2 p) { return p.x <= x1; }, at_x(x1));
  clip([y0](Point2 p) { return p.y >= y0; }, at_y(y0));
  clip([y1](Point2 p) { return p.y <= y1; }, at_y(y1));
  return points.size() >= 3 ? points : std::vector<Point2>{};
}

// A vertex as grid indices: large, medium and small in x and y.
struct GridVertex {
  int l[2], m[2], s[2];
  // The order serves as the key of the vertex map, where points that round to the same grid place
  // become one vertex.
  bool operator<(const GridVertex& o) const {
    return std::tie(l[0], l[1], m[0], m[1], s[0], s[1]) <
           std::tie(o.l[0], o.l[1], o.m[0], o.m[1], o.s[0], o.s[1]);
  }
  bool operator==(const GridVertex& o) const { return !(*this < o) && !(o < *this); }
};

// Splits an offset from the origin into signed steps of `big` and of `small`
// around their centres (the small part within +-half of its range).
void split(double offset, int64_t unit, int64_t per_step, int& big, int& small) {
  const int64_t q = std::llround(offset / double(unit));
  big = static_cast<int>((q + per_step / 2) / per_step);
  // Integer division rounds towards zero, so negative values are rounded down by hand. With 4096
  // per step, q = -3000 gives big = -1 and small = 1096, while q = 3000 gives big = 1 and small =
  // -1096.
  if (q + per_step / 2 < 0) big = -static_cast<int>((-(q + per_step / 2) + per_step - 1) / per_step);
  small = static_cast<int>(q - int64_t{big} * per_step);
}

// The stored centres 128, 32 and 32 stand for zero. An offset of 300032 is 4688 units of 64: one
// large step (4096), nine medium (576) and 16 small, stored as 129, 41 and 48.
GridVertex sector_vertex(Point2 p, double ox, double oy) {
  GridVertex v{};
  const double offset[2] = {p.x - ox, p.y - oy};
  for (int a = 0; a < 2; ++a) {
    int large, rest, medium, small;
    split(offset[a], 64, 4096, large, rest);  // large steps of 2^18 in units of 64
    medium = (rest + (rest >= 0 ? 32 : -32)) / 64;
    small = rest - medium * 64;
    if (small > 32) ++medium, small -= 64;
    if (small < -32) --medium, small += 64;
    v.l[a] = 128 + large, v.m[a] = 32 + medium, v.s[a] = 32 + small;
  }
  return v;
}

GridVertex super_vertex(Point2 p, double ox, double oy) {
  GridVertex v{};
  const double offset[2] = {p.x - ox, p.y - oy};
  for (int a = 0; a < 2; ++a) {
    int huge, large;
    // Positions round to 2^18 units, or 1024 feet. The far corner of the cell, at 2^26, becomes
    // huge 1 and large 0, stored as 9 and 128; the middle becomes 9 and 0, so the values fit a
    // byte.
    split(offset[a], 1 << 18, 256, huge, large);
    v.l[a] = 8 + huge, v.m[a] = 128 + large, v.s[a] = 0;
  }
  return v;
}

struct Face {
  // Borrowed from the caller's list, which must not change or move while the faces are in use.
  const Shape* shape;
  std::vector<int> indices;
};

// One feature record: vertex list, face list, approximate face list.
std::vector<uint8_t> feature_record(const std::vector<GridVertex>& vertices,
                                    const std::vector<uint8_t>& approximate_vertex,
                                    const std::vector<Face>& faces, bool super, bool with_approximate) {
  std::vector<uint8_t> vertex_list, face_list, approx_list;
  put_i16(vertex_list, static_cast<int>(vertices.size()));
  for (std::size_t k = 0; k < vertices.size(); ++k) {
    const GridVertex& v = vertices[k];
    if (super) {
      put_u8(vertex_list, 0);
      put_u8(vertex_list, v.l[0]), put_u8(vertex_list, v.l[1]);
      put_u8(vertex_list, v.m[0]), put_u8(vertex_list, v.m[1]);
      continue;
    }
    // A small part needs the medium part before it, so small implies medium. The flags tell which
    // parts follow, and a vertex takes 3, 5 or 7 bytes.
    const bool small = v.s[0] != 32 || v.s[1] != 32, medium = small || v.m[0] != 32 || v.m[1] != 32;
    put_u8(vertex_list, (medium ? 4 : 0) | (small ? 8 : 0) | (approximate_vertex[k] ? 16 : 0));
    put_u8(vertex_list, v.l[0]), put_u8(vertex_list, v.l[1]);
    if (medium) put_u8(vertex_list, v.m[0]), put_u8(vertex_list, v.m[1]);
    if (small) put_u8(vertex_list, v.s[0]), put_u8(vertex_list, v.s[1]);
  }
  const auto write_faces = [&faces](std::vector<uint8_t>& out, bool only_approximate) {
    int count = 0;
    // This condition must match the skip in the loop below, or the count would disagree with the
    // faces written.
    for (const Face& f : faces) count += !only_approximate || f.shape->approximate;
    put_i16(out, count);
    for (const Face& f : faces) {
      if (only_approximate && !f.shape->approximate) continue;
      put_u8(out, f.shape->mode), put_u8(out, f.shape->surface);
      put_u8(out, static_cast<int>(f.indices.size()));
      put_u8(out, f.shape->colour1);
      if (f.shape->mode == 3) put_u8(out, f.shape->colour2);
      for (int index : f.indices) put_u8(out, index);
    }
  };
  write_faces(face_list, false);
  if (with_approximate) write_faces(approx_list, true);
  std::vector<uint8_t> record;
  // The record opens with three offsets counted from its own start, so it can be placed anywhere
  // in the file. With a vertex list of 20 bytes and a face list of 15 they are 12, 32 and 47; a
  // zero means no approximate list.
  put_i32(record, 12);
  put_i32(record, static_cast<int32_t>(12 + vertex_list.size()));
  put_i32(record, with_approximate ? static_cast<int32_t>(12 + vertex_list.size() + face_list.size()) : 0);
  record.insert(record.end(), vertex_list.begin(), vertex_list.end());
  record.insert(record.end(), face_list.begin(), face_list.end());
  record.insert(record.end(), approx_list.begin(), approx_list.end());
  return record;
}

// Cuts the shapes into the cells of a grid and writes the data and layer files.
void make_feature_layer(const std::vector<Shape>& shapes, int cells, double cell_units, double origin,
                        bool super, std::vector<uint8_t>& data, std::vector<uint8_t>& layer) {
  std::vector<std::vector<uint8_t>> records;
  // Zero marks a cell without scenery.
  layer.assign(static_cast<std::size_t>(cells) * cells * 4, 0);
  // Each cell's shapes, in the shapes' order (the first face found wins).
  std::vector<std::vector<const Shape*>> in_cell(static_cast<std::size_t>(cells) * cells);
  for (const Shape& shape : shapes) {
    double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
    for (const Point2& p : shape.points)
      x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
    // The range is one cell wider than the outline on both sides and held inside the grid. The
    // surplus cells cost little, since cut() returns nothing for them.
    const auto first = [&](double v) { return std::max(0, static_cast<int>(std::floor((v - origin) / cell_units)) - 1); };
    const auto last = [&](double v) { return std::min(cells - 1, static_cast<int>(std::floor((v - origin) / cell_units)) + 1); };
    for (int x = first(x0); x <= last(x1); ++x)
      for (int y = first(y0); y <= last(y1); ++y) in_cell[static_cast<std::size_t>(x) * cells + y].push_back(&shape);
  }
  for (int x = 0; x < cells; ++x)
    for (int y = 0; y < cells; ++y) {
      const double ox = origin + x * cell_units, oy = origin + y * cell_units;
      std::vector<GridVertex> vertices;
      std::vector<uint8_t> approximate_vertex;
      std::map<GridVertex, int> index_of;
      std::vector<Face> faces;
      bool any_detail = false;
      for (const Shape* listed : in_cell[static_cast<std::size_t>(x) * cells + y]) {
        const Shape& shape = *listed;
        const std::vector<Point2> piece = cut(shape, ox, oy, ox + cell_units, oy + cell_units);
        if (piece.empty()) continue;
        Face face{&shape, {}};
        for (const Point2& p : piece) {
          const GridVertex v = super ? super_vertex(p, ox, oy) : sector_vertex(p, ox, oy);
          auto found = index_of.find(v);
          int index;
          if (found != index_of.end()) {
            index = found->second;
          } else {
            // Faces name their vertices by one byte, 0 to 255.
            if (vertices.size() == 256) break;  // the list holds no more
            index = static_cast<int>(vertices.size());
            index_of[v] = index;
            vertices.push_back(v);
            approximate_vertex.push_back(0);
          }
          // Corners that rounded to the same vertex are merged, here and across the closing edge
          // below. Slivers, and pieces that only touch the cell's edge, shrink to fewer than three
          // corners and are dropped.
          if (face.indices.empty() || face.indices.back() != index) face.indices.push_back(index);
        }
        while (face.indices.size() > 1 && face.indices.front() == face.indices.back()) face.indices.pop_back();
        if (face.indices.size() < (shape.mode == 1 ? 2u : 3u)) continue;
        if (shape.approximate)
          for (int index : face.indices) approximate_vertex[index] = 1;
        // In a sector whose faces are all approximate the second list would repeat the first, so
        // it is written only when some face is not. Super-sectors never get one.
        any_detail = any_detail || !shape.approximate;
        faces.push_back(face);
      }
      if (faces.empty()) continue;
      records.push_back(feature_record(vertices, approximate_vertex, faces, super, !super && any_detail));
      // The size after the push is the record's number counted from 1, which keeps 0 free for
      // empty cells. In the 64 by 64 grid, cell x = 2, y = 3 is entry 131, at byte 524.
      set_i32(layer, static_cast<std::size_t>(cells * x + y) * 4, static_cast<int32_t>(records.size()));
    }
  data.clear();
  put_i32(data, static_cast<int32_t>(records.size()));
  // The offsets count from the start of the file, past the count and the table. With 3 records the
  // first lies at 16, and if it is 100 bytes long the second lies at 116.
  std::size_t at = 4 + 4 * records.size();
  for (const auto& r : records) {
    put_i32(data, static_cast<int32_t>(at));
    at += r.size();
  }
  for (const auto& r : records) data.insert(data.end(), r.begin(), r.end());
}

}  // namespace

void make_feature_files(const Land& land, std::vector<uint8_t>& features, std::vector<uint8_t>& layer,
                        std::vector<uint8_t>& super_features, std::vector<uint8_t>& super_layer) {
  make_feature_layer(land.shapes, THEATRE_SECTORS, SECTOR_UNITS, 0, false, features, layer);
  // With the origin at -6 super-sectors, the theatre itself fills cells 6 to 9 of this grid in x
  // and y.
  make_feature_layer(land.far_shapes, 16, SUPER_SECTOR_UNITS, -6.0 * SUPER_SECTOR_UNITS, true,
                     super_features, super_layer);
}

}  // namespace vrel::data_builder
