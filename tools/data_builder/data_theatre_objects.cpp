// The theatres' ground objects: hangars, a tower, fuel tanks and pads at each
// airfield, houses round each town with a barracks and a water tower, trees
// about them, and bridges where roads cross rivers. Ground objects stand at
// height 0, so each goes only where the scenery has levelled the land
// (ground drawn at once), clear of roads, runways and water; a bridge lies
// over the road and river it joins.
#include <algorithm>
#include <array>
#include <cmath>

#include "tools/data_builder/data_3d.h"
#include "tools/data_builder/data_theatre.h"

namespace vrel::data_builder {

namespace {

constexpr double FOOT = UNITS_PER_FOOT;
constexpr double THEATRE_UNITS = double(THEATRE_CELLS) * CELL_UNITS;

enum GroundObjectNumber : uint16_t {
  PAD = 125, HOUSE = 127, CONIFER = 387, BROADLEAF = 441, BUSH = 442, HANGAR = 482,
  CONTROL_TOWER = 483, FUEL_TANK = 505, BARRACKS = 890, WATER_TOWER = 906, WALL = 908
};
constexpr uint16_t SIDE_ONE = 1 << 1;

struct Record {
  uint16_t number, x, y, heading, animation, flags;
};

class Placer {
 public:
  explicit Placer(const Land& land) : land_(land) {}

  // True when the object went in: `clearance` feet round the point is level
  // ground, clear of all scenery and of the objects already placed.
  bool place(uint16_t number, Point2 p, double heading, double clearance, uint16_t flags = 0) {
    const double r = clearance * FOOT;
    if (p.x - r < 0 || p.y - r < 0 || p.x + r >= THEATRE_UNITS || p.y + r >= THEATRE_UNITS) return false;
    if (!is_level(p.x - r, p.y - r) || !is_level(p.x + r, p.y - r) || !is_level(p.x - r, p.y + r) ||
        !is_level(p.x + r, p.y + r))
      return false;
    for (const Shape& shape : land_.shapes)
      if (distance_to_shape(shape, p.x, p.y) < r) return false;
    return take(number, p, heading, r, flags);
  }

  // A bridge lies over the scenery it crosses, on the level ground the
  // scenery has, clear of the objects already placed.
  bool place_over_scenery(uint16_t number, Point2 p, double heading, double clearance) {
    const double r = clearance * FOOT;
    if (p.x - r < 0 || p.y - r < 0 || p.x + r >= THEATRE_UNITS || p.y + r >= THEATRE_UNITS) return false;
    if (!is_level(p.x, p.y)) return false;
    return take(number, p, heading, r, 0);
  }

  std::vector<uint8_t> file() const {
    std::vector<uint8_t> out(4 * THEATRE_SECTORS * THEATRE_SECTORS);
    for (std::size_t s = 0; s < sectors_.size(); ++s) {
      if (sectors_[s].empty()) continue;
      set_i32(out, 4 * s, static_cast<int32_t>(out.size()));
      put_i16(out, static_cast<int>(sectors_[s].size()));
      for (const Record& r : sectors_[s])
        for (uint16_t field : {r.number, r.x, r.y, r.heading, r.animation, r.flags}) put_i16(out, field);
    }
    return out;
  }

 private:
  bool take(uint16_t number, Point2 p, double heading, double r, uint16_t flags) {
    for (const auto& [q, qr] : taken_)
      if (std::hypot(q.x - p.x, q.y - p.y) < r + qr) return false;
    taken_.push_back({p, r});
    const auto sx = static_cast<int32_t>(p.x) >> 22, sy = static_cast<int32_t>(p.y) >> 22;
    const auto turn = static_cast<int32_t>(std::lround(heading / (2 * M_PI) * 65536.0));
    sectors_[static_cast<std::size_t>(sx) * THEATRE_SECTORS + sy].push_back(
        {number, static_cast<uint16_t>((static_cast<int32_t>(p.x) & 0x3fffff) >> 8),
         static_cast<uint16_t>((static_cast<int32_t>(p.y) & 0x3fffff) >> 8),
         static_cast<uint16_t>(turn & 0xffff), 0, flags});
    return true;
  }

  // The whole cell under the point at height 0.
  bool is_level(double x, double y) const {
    const int i = static_cast<int>(x / CELL_UNITS), j = static_cast<int>(y / CELL_UNITS);
    return land_.at(i, j) == 0 && land_.at(i + 1, j) == 0 && land_.at(i, j + 1) == 0 &&
           land_.at(i + 1, j + 1) == 0;
  }

  const Land& land_;
  std::vector<std::pair<Point2, double>> taken_;
  std::array<std::vector<Record>, THEATRE_SECTORS * THEATRE_SECTORS> sectors_{};
};

// Headings count clockwise from north; a direction (dx, dy) faces atan2(dx, dy).
double facing(double dx, double dy) { return std::atan2(dx, dy); }

void place_airfield(Placer& placer, Point2 c, double angle) {
  const double ux = std::cos(angle), uy = std::sin(angle), nx = -uy, ny = ux;
  const auto at = [&](double along, double across) {
    return Point2{c.x + (ux * along + nx * across) * FOOT, c.y + (uy * along + ny * across) * FOOT};
  };
  // The apron beyond the taxiway: hangars facing it, the tower, the tanks.
  const double to_taxiway = facing(-nx, -ny);
  for (double along : {-1100.0, -750.0, -400.0}) placer.place(HANGAR, at(along, 1000), to_taxiway, 130, SIDE_ONE);
  placer.place(CONTROL_TOWER, at(150, 820), to_taxiway, 45, SIDE_ONE);
  placer.place(BARRACKS, at(450, 1050), to_taxiway, 90, SIDE_ONE);
  for (double along : {800.0, 900.0}) placer.place(FUEL_TANK, at(along, 900), 0, 35, SIDE_ONE);
  placer.place(WATER_TOWER, at(1150, 1050), 0, 35, SIDE_ONE);
  for (int k = 0; k < 8; ++k) placer.place(WALL, at(-1300 + 110 * k, 1250), facing(ux, uy), 50, SIDE_ONE);
  // Helicopter pads on the far side of the runway.
  for (double along : {-1500.0, -1250.0, -1000.0}) placer.place(PAD, at(along, -420), facing(ux, uy), 70, SIDE_ONE);
}

void place_town(Placer& placer, Random& rng, Point2 c) {
  const double angle = rng.range(0, M_PI / 2), ux = std::cos(angle), uy = std::sin(angle);
  bool tower = false;
  for (int gi = -5; gi <= 5; ++gi)
    for (int gj = -5; gj <= 5; ++gj) {
      if (std::hypot(gi, gj) > 5.2 || rng.unit() < 0.25) continue;
      const double along = 150.0 * gi + rng.range(-20, 20), across = 150.0 * gj + rng.range(-20, 20);
      const Point2 p{c.x + (ux * along - uy * across) * FOOT, c.y + (uy * along + ux * across) * FOOT};
      const double heading = facing(ux, uy) + (rng.below(4) * M_PI / 2);
      if (!tower && std::abs(gi) + std::abs(gj) <= 2 && placer.place(WATER_TOWER, p, 0, 35)) {
        tower = true;
      } else if (rng.below(12) == 0) {
        placer.place(BARRACKS, p, heading, 80);
      } else {
        placer.place(HOUSE, p, heading, 30);
      }
    }
}

void place_trees(Placer& placer, Random& rng, Point2 c, int count) {
  constexpr uint16_t kinds[] = {CONIFER, BROADLEAF, BROADLEAF, BUSH};
  for (int k = 0; k < count; ++k) {
    const double a = rng.range(0, 2 * M_PI), r = rng.range(700, 2600) * FOOT;
    placer.place(kinds[rng.below(4)], {c.x + std::cos(a) * r, c.y + std::sin(a) * r},
                 rng.range(0, 2 * M_PI), 15);
  }
}

// A band of add_path (a + n, b + n, b - n, a - n about its centre line).
struct CentreLine {
  Point2 a, b;
  double half_width;
};

CentreLine centre_line(const Shape& band) {
  const auto& q = band.points;
  return {{(q[0].x + q[3].x) / 2, (q[0].y + q[3].y) / 2}, {(q[1].x + q[2].x) / 2, (q[1].y + q[2].y) / 2},
          std::hypot(q[0].x - q[3].x, q[0].y - q[3].y) / 2};
}

// Road bridges where roads cross rivers, each along its road with its deck
// over the water; a crossing too slant for the longest bridge keeps its ford.
void place_bridges(Placer& placer, const Land& land) {
  constexpr uint8_t RIVER = 1, ROAD = 4;  // the scenery's surfaces
  std::vector<CentreLine> roads, rivers;
  for (const Shape& s : land.shapes) {
    if (s.mode != 2 || s.points.size() != 4) continue;
    if (s.surface == ROAD) roads.push_back(centre_line(s));
    if (s.surface == RIVER) rivers.push_back(centre_line(s));
  }
  std::vector<Point2> bridged;
  for (const CentreLine& road : roads) {
    for (const CentreLine& river : rivers) {
      const double rx = road.b.x - road.a.x, ry = road.b.y - road.a.y;
      const double vx = river.b.x - river.a.x, vy = river.b.y - river.a.y;
      const double cross = rx * vy - ry * vx;
      if (cross == 0) continue;
      const double wx = river.a.x - road.a.x, wy = river.a.y - road.a.y;
      const double t = (wx * vy - wy * vx) / cross, u = (wx * ry - wy * rx) / cross;
      if (t < 0 || t > 1 || u < 0 || u > 1) continue;
      const Point2 at{road.a.x + t * rx, road.a.y + t * ry};
      // Neighbouring bands overlap at their joints: one bridge a crossing.
      if (std::any_of(bridged.begin(), bridged.end(),
                      [&](Point2 q) { return std::hypot(q.x - at.x, q.y - at.y) < 1000 * FOOT; }))
        continue;
      const double slant = std::abs(cross) / (std::hypot(rx, ry) * std::hypot(vx, vy));
      const double span = 2 * river.half_width / slant / FOOT + 40;
      uint16_t bridge = 0;
      if (span <= BRIDGE_LENGTH - 2 * BRIDGE_RAMP) bridge = ROAD_BRIDGE;
      else if (span <= LONG_BRIDGE_LENGTH - 2 * BRIDGE_RAMP) bridge = LONG_ROAD_BRIDGE;
      if (bridge && placer.place_over_scenery(bridge, at, facing(rx, ry), river.half_width / FOOT)) {
        bridged.push_back(at);
      }
    }
  }
}

}  // namespace

std::vector<uint8_t> make_ground_object_file(const TheatreStyle& style, const Land& land) {
  Random rng{style.seed ^ 0x0b1ec75u};
  Placer placer(land);
  const std::size_t airfields = land.runway_angles.size();
  for (std::size_t k = 0; k < land.places.size(); ++k) {
    if (k < airfields) {
      place_airfield(placer, land.places[k], land.runway_angles[k]);
      place_trees(placer, rng, land.places[k], 30);
    } else {
      place_town(placer, rng, land.places[k]);
      place_trees(placer, rng, land.places[k], 70);
    }
  }
  place_bridges(placer, land);
  return placer.file();
}

}  // namespace vrel::data_builder
