// The sample missions: for each theatre a quick start, and the training
// missions (Saratov) or the single missions and a campaign of levels 1 to
// 10 (the three combat theatres; a failure takes it below its first day, 3), drawn over the theatre's own land: the
// player's helicopter from the first airfield's pads, the enemy about the
// towns and the other airfield, boats on the lakes.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "tools/data_builder/data_builder.h"
#include "tools/data_builder/data_theatre.h"

namespace vrel::data_builder {

namespace {

constexpr double FOOT = UNITS_PER_FOOT;
constexpr int32_t KNOT = 432;  // world units per second
constexpr int32_t TICKS_PER_SECOND = 200;
constexpr double TURN = 4294967296.0;
constexpr uint8_t LAKE_COLOUR = COLOUR_LAKE;
constexpr uint8_t SURFACE_SEA = 3;  // the feature faces' surface of open sea

// The carrier group's speed; the single mission of this variant is flown
// from the LHA's deck.
constexpr int32_t SHIP_KNOTS = 12;
constexpr int DECK_VARIANT = 6;
constexpr double TIME_OVER_TARGET = 120.0;  // seconds, in the deck's reckoning

constexpr const char* MAP_LETTERS[] = {"VURAV", "KOREA", "AFGHN", "SARAT"};
constexpr const char* THEATRE_NAMES[] = {"Vurav", "Korea", "Afghanistan", "Saratov"};
enum Flow { QUICK_START = 1, TRAINING = 2, SINGLE = 3, CAMPAIGN = 4, DEATHMATCH = 5, CAPTURE_THE_FLAG = 6 };
constexpr char FLOW_LETTERS[] = "QTSCMMLV";

// Waypoint types and target categories the routes use.
enum { DEPARTURE = 1, TURNING = 2, TARGET = 4, LANDING = 7, INITIAL_POINT = 9 };
enum { HUMAN_TURN = 10, HUMAN_ATTACK = 12, HUMAN_BOARDING = 14, SOLDIERS_DEPLOY = 15 };
// The soldiers' squad (a rifleman leading three), their load and the event
// they board and leave on.
constexpr int32_t RIFLEMAN = 916, SQUAD_FORMATION = 90, SQUAD_LOAD = 1, NOTIFY_LANDED = 3;
// The player's helicopter tells its riders when it stands landed with its
// doors open.
constexpr int32_t NOTIFY_LANDED_DOORS_OPEN = 7;
// The training missions; the last carries troops.
constexpr int TRAINING_MISSIONS = 4, TROOP_LIFT = 4;
enum { CAT_AIRCRAFT = 1, CAT_AAA_SAM = 2, CAT_TANKS = 5, CAT_ARTILLERY = 6, CAT_TRUCKS = 11 };
// Task types.
enum {
  TASK_INTERDICTION = 1, TASK_DEFENCE_SUPPRESSION = 4, TASK_STRIKE = 5, TASK_TANKS = 8, TASK_VEHICLE = 9,
  TASK_CAP = 15, TASK_BOATS = 17, TASK_AIR_DEFENCE = 19,
};

// The forces a theatre's missions draw on: object numbers of the drone
// header table, formations of the formation table (0 none).
struct Forces {
  int32_t allied_helicopter, allied_jet, allied_tank, allied_defence;
  int32_t enemy_helicopter, enemy_jet, enemy_tank, enemy_apc, enemy_aaa, enemy_sam, enemy_boat, enemy_truck;
  int32_t enemy_armour_formation, enemy_defence_formation, allied_armour_formation;
};
constexpr Forces THEATRE_FORCES[] = {
    // Vurav: green hills against a western-armed army.
    {686, 237, 93, 99, 507, 231, 456, 96, 211, 469, 514, 219, 0, 0, 1},
    // Korea: mountains, the Americans' armour and air defence.
    {686, 228, 90, 84, 307, 225, 244, 208, 211, 80, 316, 219, 19, 37, 0},
    // Afghanistan: desert; the rebels' trucks and guns, their allies' jets.
    {686, 228, 90, 87, 507, 231, 240, 201, 99, 203, 0, 219, 0, 38, 0},
    // Saratov: the training ground's targets, unarmed.
    {686, 237, 90, 99, 686, 237, 90, 54, 99, 84, 514, 219, 0, 0, 0},
};

struct Place {
  double x, y;
};

class MissionMaker {
 public:
  MissionMaker(int32_t map, const Land& land) : map_(map), land_(land), forces_(THEATRE_FORCES[map - 1]) {
    const std::size_t airfields = land.runway_angles.size();
    for (std::size_t k = 0; k < land.places.size(); ++k)
      (k < airfields ? airfields_ : towns_).push_back({land.places[k].x, land.places[k].y});
    for (const Shape& s : land.shapes) {
      if (s.colour1 != LAKE_COLOUR || s.points.empty()) continue;
      Place c{0, 0};
      for (const Point2& p : s.points) c.x += p.x / s.points.size(), c.y += p.y / s.points.size();
      lakes_.push_back(c);
    }
  }

  void add(std::vector<DataFile>& files, int flow, int number, int level, int variant, const std::string& title) {
    const std::string name = std::string("missdata\\") + MAP_LETTERS[map_ - 1] + FLOW_LETTERS[flow - 1] +
                             two_digits(flow == QUICK_START ? 1 : number);
    files.push_back({name + ".txt", bytes(text_file(flow, level, variant, title))});
    files.push_back({name + ".mis", bytes(flow_file_war_zone(flow, level))});
    files.push_back({name + ".dta", bytes(data_file(flow, level, variant))});
  }

 private:
  static std::string two_digits(int n) {
    char b[8];
    std::snprintf(b, sizeof b, "%02d", n);
    return b;
  }
  static std::vector<uint8_t> bytes(const std::string& s) { return {s.begin(), s.end()}; }

  // The ground's height under a point, in world units.
  int32_t ground(double x, double y) const {
    const int i = std::clamp(static_cast<int>(std::lround(x / CELL_UNITS)), 0, THEATRE_CELLS);
    const int j = std::clamp(static_cast<int>(std::lround(y / CELL_UNITS)), 0, THEATRE_CELLS);
    return static_cast<int32_t>(land_.at(i, j) * FOOT);
  }

  const Place& home() const { return airfields_[0]; }
  static double feet_between(Place a, Place b) { return std::hypot(a.x - b.x, a.y - b.y) / FOOT; }
  // The mission's objective: by a town near home (the variant picks among
  // the nearest), between `nearest_feet` and `farthest_feet` away.
  Place objective(int variant, double nearest_feet = 30000.0, double farthest_feet = 70000.0) const {
    std::vector<Place> near = towns_;
    std::sort(near.begin(), near.end(),
              [&](Place a, Place b) { return feet_between(a, home()) < feet_between(b, home()); });
    const Place town = near[static_cast<std::size_t>(variant) % std::min<std::size_t>(3, near.size())];
    const double feet = std::clamp(feet_between(town, home()), nearest_feet, farthest_feet);
    const double turn = (variant % 5 - 2) * 0.25;  // towns in line with home lie apart
    const double dx = town.x - home().x, dy = town.y - home().y, d = std::max(1.0, std::hypot(dx, dy));
    const double ux = (dx * std::cos(turn) - dy * std::sin(turn)) / d, uy = (dx * std::sin(turn) + dy * std::cos(turn)) / d;
    return clamp_to_map({home().x + ux * feet * FOOT, home().y + uy * feet * FOOT});
  }
  // The enemy's rear, beyond the objective.
  Place enemy_base(Place target) const { return clamp_to_map(toward(target, home(), -30000)); }

  // A helicopter pad of the first airfield (as the ground objects place them).
  Place pad(int k, double* heading) const {
    const double angle = land_.runway_angles[0], ux = std::cos(angle), uy = std::sin(angle), nx = -uy, ny = ux;
    const double along = -1500.0 + 250.0 * k, across = -420.0;
    *heading = std::atan2(ux, uy);
    return {home().x + (ux * along + nx * across) * FOOT, home().y + (uy * along + ny * across) * FOOT};
  }

  // A point `feet` from `p` towards `q`, shifted `side` feet to the right.
  static Place toward(Place p, Place q, double feet, double side = 0) {
    const double dx = q.x - p.x, dy = q.y - p.y, d = std::max(1.0, std::hypot(dx, dy));
    return {p.x + (dx / d * feet + dy / d * side) * FOOT, p.y + (dy / d * feet - dx / d * side) * FOOT};
  }
  static Place clamp_to_map(Place p) {
    constexpr double EDGE = 4.0 * CELL_UNITS, LIMIT = double(THEATRE_CELLS) * CELL_UNITS - EDGE;
    return {std::clamp(p.x, EDGE, LIMIT), std::clamp(p.y, EDGE, LIMIT)};
  }

  struct Leg {
    int type;
    Place at;
    double feet_up;
    int32_t knots;
    int32_t radius_feet = 0;
    int category = 0;
    int32_t delay_seconds = 0;  // held there before the next leg
  };

  std::string waypoint_lines(const std::vector<Leg>& legs) const {
    std::string out = ":WAYPOINT\n";
    for (const Leg& l : legs) {
      const Place p = clamp_to_map(l.at);
      char b[256];
      std::snprintf(b, sizeof b, "%d,%d,%d,%d,0,%d,0,0,%d,%d,%d,0,0,0,0,0,0,%d,0\n", l.type, static_cast<int>(p.x),
                    static_cast<int>(p.y), ground(p.x, p.y) + static_cast<int>(l.feet_up * FOOT), l.knots * KNOT,
                    static_cast<int>(l.radius_feet * FOOT), l.category, l.category ? CAT_TRUCKS : 0,
                    l.delay_seconds * TICKS_PER_SECOND);
      out += b;
    }
    return out;
  }

  std::string drone(int32_t object, int32_t formation, Place at, double heading, double feet_up, int32_t knots,
                    const std::vector<Leg>& route, const std::string& extra = "") const {
    const Place p = clamp_to_map(at);
    char b[256];
    std::snprintf(b, sizeof b, ":DRONE\n:DRONE TYPE\n%d\n", object);
    std::string out = b;
    if (formation) out += ":FORMATION TYPE\n" + std::to_string(formation) + "\n";
    std::snprintf(b, sizeof b, ":DRONE START\n%d,%d,%d,%d,0,0,%d\n", static_cast<int>(p.x), static_cast<int>(p.y),
                  ground(p.x, p.y) + static_cast<int>(feet_up * FOOT),
                  static_cast<int32_t>(static_cast<uint32_t>(static_cast<int64_t>(heading / (2 * M_PI) * TURN))),
                  knots * KNOT);
    return out + b + extra + waypoint_lines(route);
  }

  static std::string task(int side, int type, const std::string& drones, bool user = false, int battle_cell = 0) {
    return std::string(":TASK\n") + (user ? ":USER TASK\n" : "") + ":SIDE\n" + std::to_string(side) +
           "\n:TASK TYPE\n" + std::to_string(type) + "\n" +
           (battle_cell ? ":BATTLE CELL\n" + std::to_string(battle_cell) + "\n" : "") + drones;
  }

  // A drone that holds its ground: two waypoints a few feet apart.
  std::string post(int32_t object, int32_t formation, Place at, Place facing, const std::string& extra = "") const {
    const double heading = std::atan2(facing.x - at.x, facing.y - at.y);
    return drone(object, formation, at, heading, 0, 0,
                 {{DEPARTURE, at, 0, 0}, {TURNING, toward(at, facing, 40), 0, 5}}, extra);
  }

  // A squad flown out to the line: the helicopter lands it beside the
  // armour, waits at home and comes back for it; the men leave, gather, go
  // forward to shoot up the enemy's fuel trucks parked beyond the line, walk
  // back to the landing zone and board when it lands again.
  std::string troops(Place line, Place target) const {
    double heading = 0;
    const Place from = pad(2, &heading);
    const Place zone = toward(line, home(), 1500, -1200);
    const Place gather = toward(zone, target, 150);
    const Place forward = toward(zone, target, 1800);
    const Place trucks = toward(forward, target, 700);
    const std::string load = std::to_string(SQUAD_LOAD);
    const auto approach = [&](Place to) { return Leg{TURNING, toward(to, from, 1500), 150, 100}; };
    std::string out = task(1, TASK_STRIKE,
                           drone(forces_.allied_helicopter, 0, from, heading, 0, 0,
                                 {{DEPARTURE, from, 0, 0},
                                  {TURNING, toward(from, zone, 3000), 200, 100},
                                  approach(zone),
                                  {LANDING, zone, 0, 30, 0, 0, 15},
                                  approach(from),
                                  {LANDING, from, 0, 30, 0, 0, 180},
                                  approach(zone),
                                  {LANDING, zone, 0, 30, 0, 0, 30},
                                  approach(from),
                                  {LANDING, from, 0, 30}},
                                 ":DRONE CARGO\n" + load + "\n"));
    out += task(1, TASK_VEHICLE,
                drone(RIFLEMAN, SQUAD_FORMATION, zone, heading, 0, 0,
                      {{SOLDIERS_DEPLOY, gather, 0, 8, 0, 0, 10},
                       {HUMAN_ATTACK, forward, 0, 8, 0, 0, 60},
                       {HUMAN_TURN, toward(forward, zone, 900), 0, 8},
                       {HUMAN_BOARDING, zone, 0, 8}},
                      ":DRONE ONBOARD\n" + load + "\n:DRONE NOTIFY\n" + std::to_string(NOTIFY_LANDED) + "\n"));
    out += task(2, TASK_VEHICLE,
                post(forces_.enemy_truck, 0, trucks, zone) + post(forces_.enemy_truck, 0, toward(trucks, zone, 0, 120), zone));
    return out;
  }

  // The troop lift of the training ground: the player flies the squad to a
  // landing zone short of the range's trucks and sets it down there; the
  // men go forward, shoot the trucks up and walk back to a pick-up point
  // beside the way home, where he lands again to take them aboard.
  std::string troop_lift_file() const {
    double heading = 0;
    const Place start = pad(0, &heading);
    const Place range = objective(1);
    const Place zone = toward(start, range, 4000);
    const Place forward = toward(zone, range, 900);
    const Place trucks = toward(forward, range, 700);
    // Beside the zone, and as it is beyond the home field's landing range,
    // landing there does not ask to end the mission.
    const Place pick_up = toward(zone, start, 300, 600);
    // Beside the waiting squad, not on top of it.
    const Place beside = toward(pick_up, zone, 250);
    std::string out = "# Saratov sample troop lift\n";
    out += ":TIME\n10:30\n:WIND DIRECTION\n45\n:WIND SPEED\n5\n:WEATHER CONDITION\n0\n";
    out += ":WEAPON\n0,16\n1,16\n2,9\n3,9\n4,18\n5,18\n6,18\n7,18\n8,19\n9,7\n10,8\n:GUN\n1470\n";
    out += ":INFINITE WEAPONS\n1\n";
    const std::string load = std::to_string(SQUAD_LOAD);
    out += task(1, TASK_STRIKE,
                drone(607, 0, start, heading, 0, 0,
                      {{DEPARTURE, start, 0, 0},
                       {TURNING, toward(start, zone, 2000), 150, 60},
                       {LANDING, zone, 0, 30},
                       {LANDING, beside, 0, 20},
                       {LANDING, start, 0, 40}},
                      ":DRONE CARGO\n" + load + "\n:KILL FAILURE\n"),
                true);
    out += task(1, TASK_VEHICLE,
                drone(RIFLEMAN, SQUAD_FORMATION, zone, heading, 0, 0,
                      {{SOLDIERS_DEPLOY, toward(zone, range, 150), 0, 10, 0, 0, 5},
                       {HUMAN_ATTACK, forward, 0, 10, 0, 0, 20},
                       {HUMAN_TURN, toward(forward, pick_up, 400), 0, 10},
                       {HUMAN_BOARDING, pick_up, 0, 10}},
                      ":DRONE ONBOARD\n" + load + "\n:DRONE NOTIFY\n" + std::to_string(NOTIFY_LANDED_DOORS_OPEN) +
                          "\n"));
    out += task(2, TASK_VEHICLE,
                post(forces_.enemy_truck, 0, trucks, zone, ":DRONE UNARMED\n1\n") +
                    post(forces_.enemy_truck, 0, toward(trucks, zone, 0, 120), zone, ":DRONE UNARMED\n1\n"));
    const Place base = enemy_base(range);
    out += ":GAMEPLAY\n:GAMEPLAY SIDES\n" + sector(home()) + " 1\n" + sector(range) + " 2\n" + sector(base) + " 2\n";
    return out + ":GAMEPLAY AAA\n" + position(clamp_to_map(toward(range, base, 2000, 1800))) + "\n:EOF\n";
  }
  static std::string sector(Place p) {
    return std::to_string(static_cast<int>(p.x) >> 22) + "," + std::to_string(static_cast<int>(p.y) >> 22);
  }
  static std::string position(Place p) {
    return std::to_string(static_cast<int>(p.x)) + "," + std::to_string(static_cast<int>(p.y));
  }

  // The player's helicopter from a pad of the airfield, and back to it.
  std::string pad_strike(Place start, double heading, Place target, const char* ending) const {
    const Place ip = toward(target, home(), 9000, 3000);
    return drone(607, 0, start, heading, 0, 0,
                 {{DEPARTURE, start, 0, 0},
                  {TURNING, toward(start, ip, 6000), 150, 110},
                  {INITIAL_POINT, ip, 100, 100},
                  {TARGET, toward(target, home(), 2500), 60, 60, 3000, CAT_TANKS},
                  {TURNING, toward(home(), target, 5000, -2000), 150, 120},
                  {LANDING, start, 0, 40}},
                 ending);
  }

  // The single mission flown from the LHA's deck, where the theatre has a
  // sea for the carrier group.
  bool from_deck(int flow, int variant) const {
    Place from{}, to{};
    return flow == SINGLE && variant == DECK_VARIANT && sea_course(variant, &from, &to);
  }
  // The target of a mission from the deck: by the town nearest the group's
  // course, for the shortest flight in.
  Place coastal_objective(int variant) const {
    Place from{}, to{};
    sea_course(variant, &from, &to);
    Place best = towns_.front();
    for (const Place& t : towns_)
      if (feet_between(t, from) < feet_between(best, from)) best = t;
    return clamp_to_map(best);
  }
  // Where the LHA sails `seconds` after the start: out along its course and
  // back, then at rest where it began.
  static Place ship_at(Place from, Place to, double seconds) {
    const double length = std::hypot(to.x - from.x, to.y - from.y);
    double run = std::min(seconds * SHIP_KNOTS * KNOT, 2 * length);
    if (run > length) run = 2 * length - run;
    return {from.x + (to.x - from.x) * run / length, from.y + (to.y - from.y) * run / length};
  }
  // The player's helicopter on the LHA's deck, nose with the ship's: out
  // over the coast to the target and back to the deck, where the ship will
  // be by then at the route's speeds.
  std::string deck_strike(int variant, Place target) const {
    Place from{}, to{};
    sea_course(variant, &from, &to);
    const Place ip = toward(target, from, 9000, 3000);
    const Place coast_out = toward(from, ip, 6000);
    const Place attack = toward(target, from, 2500);
    const auto seconds = [](Place a, Place b, int32_t knots) { return std::hypot(a.x - b.x, a.y - b.y) / (knots * KNOT); };
    const double outbound = seconds(from, coast_out, 110) + seconds(coast_out, ip, 100) + seconds(ip, attack, 60);
    // About the target for a couple of minutes, then home at 120 knots.
    const Place guess = ship_at(from, to, outbound + TIME_OVER_TARGET + seconds(attack, from, 120));
    const Place back_in = toward(guess, target, 5000);
    const Place deck = ship_at(from, to, outbound + TIME_OVER_TARGET + seconds(attack, back_in, 120) +
                                             seconds(back_in, guess, 40));
    return drone(607, 0, from, M_PI / 2, 0, 0,
                 {{DEPARTURE, from, 0, 0},
                  {TURNING, coast_out, 150, 110},
                  {INITIAL_POINT, ip, 100, 100},
                  {TARGET, attack, 60, 60, 3000, CAT_TANKS},
                  {TURNING, back_in, 150, 120},
                  {LANDING, deck, 0, 40}},
                 ":KILL FAILURE\n");
  }

  // How much the enemy has: from 5 its helicopters and jets fly.
  int mission_strength(int flow, int level, int variant) const {
    return map_ == 4 ? 1 : flow == CAMPAIGN ? level : flow == SINGLE ? 3 + variant : 4;
  }

  // A network game's arena: a helicopter for each of the sixteen players,
  // numbered as their connections, in a ring about the airfield, each
  // lifting off outward; nothing else flies or shoots.
  std::string network_file(int flow) const {
    std::string out = "# " + std::string(THEATRE_NAMES[map_ - 1]) + " sample network game\n";
    out += ":TIME\n12:00\n:WIND DIRECTION\n0\n:WIND SPEED\n0\n:WEATHER CONDITION\n0\n";
    // Rockets inboard, R60s outboard, 9M114s on the wingtips.
    out += ":WEAPON\n0,16\n1,16\n2,9\n3,9\n4,18\n5,18\n6,18\n7,18\n8,19\n9,7\n10,8\n:GUN\n1470\n";
    const Place centre = home();
    std::string players;
    for (int k = 0; k < 16; ++k) {
      const double a = k * M_PI / 8;
      const Place at{centre.x + std::sin(a) * (flow == CAPTURE_THE_FLAG ? 2400 : 1600) * FOOT,
                     centre.y + std::cos(a) * (flow == CAPTURE_THE_FLAG ? 2400 : 1600) * FOOT};
      const Place out_to{centre.x + std::sin(a) * 9000 * FOOT, centre.y + std::cos(a) * 9000 * FOOT};
      players += drone(607, 0, at, a, 0, 0, {{DEPARTURE, at, 0, 0}, {TURNING, out_to, 200, 100}});
    }
    out += task(1, TASK_STRIKE, players, true);
    return out + ":EOF\n";
  }

  std::string data_file(int flow, int level, int variant) const {
    if (flow == DEATHMATCH || flow == CAPTURE_THE_FLAG) return network_file(flow);
    const bool training = map_ == 4;
    if (training && variant == TROOP_LIFT) return troop_lift_file();
    // The first single mission and the campaign's first day catch the
    // armour a few miles out: the short sorties of the set.
    const bool short_sortie = (flow == SINGLE && variant == 1) || (flow == CAMPAIGN && level == 3);
    const Place target = from_deck(flow, variant)  ? coastal_objective(variant)
                         : short_sortie            ? objective(variant, 12000.0, 15000.0)
                                                   : objective(variant);
    const Place base = enemy_base(target);
    double heading = 0;
    const Place start = pad(variant % 3, &heading);
    const int strength = mission_strength(flow, level, variant);
    std::string out = "# " + std::string(THEATRE_NAMES[map_ - 1]) + " sample mission\n";
    char b[128];
    std::snprintf(b, sizeof b, ":TIME\n%d:%02d\n:WIND DIRECTION\n%d\n:WIND SPEED\n%d\n:WEATHER CONDITION\n%d\n",
                  flow == CAMPAIGN && level >= 9 ? 5 + level - 9 : 7 + (variant * 3) % 11, (variant * 17) % 60,
                  (variant * 47 + map_ * 90) % 360, training ? 5 : 5 + (variant * 7) % 20, training ? 0 : variant % 3);
    out += b;
    // Pairs as the payload screen loads them: on the inner pylons 80 mm
    // rockets, cannon pods or bombs by the mission, R60s outboard and the
    // 9M114s on the wingtips.
    constexpr int inner_codes[3] = {16, 10, 13};
    const int inner = inner_codes[variant % 3];
    std::snprintf(b, sizeof b, ":WEAPON\n0,%d\n1,%d\n2,9\n3,9\n4,18\n5,18\n6,18\n7,18\n8,19\n9,7\n10,8\n", inner, inner);
    out += b;
    out += ":GUN\n1470\n";
    if (training) out += ":INFINITE WEAPONS\n1\n";

    // The player: from the pad (or the LHA's deck) over an initial point to
    // the target, and home. Every single mission from a pad but the lone
    // dawn strike flies as a pair: the wingman (a second Vrel, the partner's
    // in a two-player game) from the next free pad on the same legs.
    const bool deck = from_deck(flow, variant);
    std::string flight = deck ? deck_strike(variant, target) : pad_strike(start, heading, target, ":KILL FAILURE\n");
    if (!deck && flow == SINGLE && variant > 1) {
      double wingman_heading = 0;
      const Place wingman = pad((variant + 2) % 3, &wingman_heading);
      flight += pad_strike(wingman, wingman_heading, target, "");
    }
    out += task(1, TASK_STRIKE, flight, true);

    // The target: armour about the town, and its air defence.
    std::string enemy_armour;
    for (int k = 0; k < std::max(1, strength / 3); ++k) {
      const Place at = toward(target, base, 800.0 * k, 500.0 * (k % 2 ? 1 : -1));
      // It drives the last few hundred feet to the battle; back to the base
      // when beaten, on to our line when it wins.
      enemy_armour += drone(forces_.enemy_tank, forces_.enemy_armour_formation, at, 0, 0, 15,
                            {{DEPARTURE, toward(at, base, 2500), 0, 15}, {TURNING, toward(at, base, 300), 0, 15},
                             {TARGET, at, 0, 15, 2000, CAT_TANKS}, {TURNING, toward(at, home(), 6000, 1500), 0, 12}},
                            ":START WAYPOINT\n1\n:KILL SUCCESS\n" + std::string(training ? ":DRONE UNARMED\n1\n" : ""));
    }
    // The armies meet in the mission's battle cell.
    const int battle = training ? 0 : 1;
    out += task(2, TASK_TANKS, enemy_armour, false, battle);
    std::string defence = post(forces_.enemy_aaa, 0, toward(target, base, 1500, 900), home(),
                               training ? ":DRONE UNARMED\n1\n" : "");
    if (!training && strength >= 4)
      defence += post(forces_.enemy_sam, forces_.enemy_defence_formation, toward(target, base, 2500, -1200), home(),
                      ":KILL OUTSTANDING\n");
    out += task(2, TASK_AIR_DEFENCE, defence);
    // Supply trucks on the road from the enemy's base.
    out += task(2, TASK_VEHICLE,
                drone(forces_.enemy_truck, 0, toward(base, target, 2000), 0, 0, 25,
                      {{DEPARTURE, toward(base, target, 2000), 0, 0},
                       {TURNING, toward(target, base, 1200), 0, 25},
                       {TURNING, toward(target, base, 300), 0, 10}}));
    if (!training && strength >= 5) {
      // The enemy's helicopters and jets over the front.
      const Place front = toward(target, home(), 12000);
      // One patrol task a side: the helicopter and the jet fly it.
      out += task(2, TASK_CAP,
                  drone(forces_.enemy_helicopter, 0, toward(base, target, 3000), 0, 200, 100,
                        {{DEPARTURE, toward(base, target, 3000), 200, 0}, {TURNING, front, 300, 110},
                         {TURNING, toward(front, base, 8000, 6000), 300, 110}}) +
                      drone(forces_.enemy_jet, 0, toward(base, target, 20000), 0, 6000, 380,
                            {{DEPARTURE, toward(base, target, 20000), 6000, 380}, {TURNING, front, 5000, 380},
                             {TURNING, toward(front, home(), 15000, 15000), 5000, 380},
                             {TURNING, toward(base, front, 10000), 6000, 380}}));
    }
    if (!training && forces_.enemy_boat && !lakes_.empty() && strength >= 3) {
      const Place lake = lakes_[static_cast<std::size_t>(variant) % lakes_.size()];
      out += task(2, TASK_BOATS,
                  drone(forces_.enemy_boat, 0, lake, 0, 0, 10,
                        {{DEPARTURE, lake, 0, 0},
                         {TURNING, {lake.x + 0.3 * CELL_UNITS, lake.y}, 0, 10},
                         {TURNING, {lake.x, lake.y + 0.3 * CELL_UNITS}, 0, 10}}));
    }

    if (!training) out += sea_group(variant);

    // Our side: armour holding the line, a gun by the airfield, and support.
    const Place line = toward(home(), target, 15000);
    out += task(1, TASK_TANKS,
                drone(forces_.allied_tank, forces_.allied_armour_formation, line, 0, 0, 12,
                      {{DEPARTURE, toward(line, home(), 2500), 0, 12}, {TURNING, toward(line, home(), 300), 0, 12},
                       {TARGET, line, 0, 12, 2000, CAT_TANKS}, {TURNING, toward(line, target, 5000), 0, 10}},
                      ":START WAYPOINT\n1\n"),
                false, battle);
    out += task(1, TASK_AIR_DEFENCE, post(forces_.allied_defence, 0, toward(home(), target, 1800, 1200), target));
    if (flow == SINGLE && variant == 3) out += troops(line, target);
    if (strength >= 4) {
      out += task(1, TASK_INTERDICTION,
                  drone(forces_.allied_helicopter, 0, pad((variant + 1) % 3, &heading), heading, 0, 0,
                        {{DEPARTURE, pad((variant + 1) % 3, &heading), 0, 0},
                         {TURNING, toward(home(), line, 6000, 2000), 200, 100},
                         {TURNING, line, 200, 100}, {LANDING, pad((variant + 1) % 3, &heading), 0, 40}}));
      out += task(1, TASK_DEFENCE_SUPPRESSION,
                  drone(forces_.allied_jet, 0, toward(home(), target, -20000), 0, 5000, 350,
                        {{DEPARTURE, toward(home(), target, -20000), 5000, 350},
                         {TARGET, toward(target, home(), 1500), 1500, 380, 4000, CAT_AAA_SAM},
                         {TURNING, toward(home(), target, -25000, 8000), 5000, 350}}));
    }
    out += ":GAMEPLAY\n:GAMEPLAY SIDES\n";
    out += sector(home()) + " 1\n" + sector(line) + " 1\n" + sector(target) + " 2\n" + sector(base) + " 2\n";
    out += ":GAMEPLAY AAA\n" + position(clamp_to_map(toward(target, base, 2000, 1800))) + "\n";
    if (flow == CAMPAIGN && level > 3) {
      // The campaign's earlier strikes left their mark.
      out += ":DESTROY\n" + position(clamp_to_map(toward(target, home(), 600))) + "\n";
    }
    return out + ":EOF\n";
  }

  // A point of the open sea clear of the coast and of every river mouth
  // by a few cells.
  bool at_open_sea(Place p) const {
    constexpr double CLEAR = 3.0 * CELL_UNITS;
    bool sea = false;
    for (const Shape& s : land_.shapes) {
      const double d = distance_to_shape(s, p.x, p.y);
      if (s.surface == SURFACE_SEA) {
        sea = sea || d == 0;
      } else if (d < CLEAR) {
        return false;
      }
    }
    return sea && p.x > CLEAR && p.x < THEATRE_CELLS * CELL_UNITS - CLEAR && p.y > CLEAR / 2;
  }

  // Where the carrier group sails, east and back: a course of open sea, or
  // none in a theatre without a sea of its own.
  bool sea_course(int variant, Place* from, Place* to) const {
    constexpr double LENGTH = 8.0 * CELL_UNITS, LANE = 6.0 * CELL_UNITS;
    for (int k = 0; k < 12; ++k) {
      const double x = (0.2 + 0.05 * ((k + variant) % 12)) * THEATRE_CELLS * CELL_UNITS;
      const Place a{x, LANE}, b{x + LENGTH, LANE};
      bool clear = true;
      for (int t = 0; t <= 8 && clear; ++t) clear = at_open_sea({a.x + (b.x - a.x) * t / 8, LANE});
      if (clear) {
        *from = a, *to = b;
        return true;
      }
    }
    return false;
  }

  // The allied carrier group: the LHA with a frigate on its beam, two
  // helicopters flying from its deck to the coast and back, and a transport
  // on its way along the shore.
  std::string sea_group(int variant) const {
    Place from{}, to{};
    if (!sea_course(variant, &from, &to)) return "";
    const auto beam = [](Place p) { return Place{p.x, p.y - 1500 * FOOT}; };
    const int32_t k = SHIP_KNOTS;
    std::string ships = drone(130, 0, from, M_PI / 2, 0, k, {{DEPARTURE, from, 0, k}, {TURNING, to, 0, k}, {TURNING, from, 0, k}});
    ships += drone(320, 0, beam(from), M_PI / 2, 0, k,
                   {{DEPARTURE, beam(from), 0, k}, {TURNING, beam(to), 0, k}, {TURNING, beam(from), 0, k}});
    std::string out = task(1, TASK_BOATS, ships);
    const Place coast{from.x + 2 * CELL_UNITS, SOUTH_COAST_UNITS + 6 * CELL_UNITS};
    std::string helicopters;
    for (int k = 0; k < 2; ++k)
      helicopters += drone(forces_.allied_helicopter, 0, from, 0, 0, 0,
                           {{DEPARTURE, from, 0, 0},
                            {TURNING, {coast.x + k * 3000 * FOOT, coast.y}, 300, 90},
                            {TURNING, {to.x, coast.y - 3 * CELL_UNITS}, 300, 90},
                            {LANDING, to, 0, 40}});
    out += task(1, TASK_INTERDICTION, helicopters);
    const Place shore{from.x - 10 * CELL_UNITS, SOUTH_COAST_UNITS};
    out += task(1, TASK_INTERDICTION,
                drone(34, 0, shore, M_PI / 2, 4000, 250,
                      {{DEPARTURE, shore, 4000, 250}, {TURNING, {shore.x + 30 * CELL_UNITS, shore.y}, 4000, 250},
                       {TURNING, {shore.x + 30 * CELL_UNITS, shore.y + 20 * CELL_UNITS}, 5000, 250},
                       {TURNING, {shore.x, shore.y + 20 * CELL_UNITS}, 5000, 250}}));
    return out;
  }

  static std::string flow_file(int flow, int level) {
    std::string out = ":GAME FLOW\n" + std::to_string(flow) + "\n";
    return out + (flow == CAMPAIGN ? ":CAMPAIGN LEVEL\n" + std::to_string(level) + "\n" : "");
  }

  std::string flow_file_war_zone(int flow, int level) const {
    return ":WAR ZONE\n" + std::to_string(map_) + "\n" + flow_file(flow, level);
  }

  std::string text_file(int flow, int level, int variant, const std::string& title) const {
    static const char* const TOWNS[4][6] = {
        {"Dravik", "Olsen Ford", "Kerneth", "Varno", "Stary Bor", "Luzhin"},
        {"Hwasan", "Pyokdong", "Sinchon", "Ullim", "Kangso", "Mudok"},
        {"Qalat Dar", "Sarobi", "Khost Gap", "Meshkan", "Dand", "Tezin"},
        {"Range North", "Range Centre", "Range South", "Range East", "Range West", "Old Depot"},
    };
    static const char* const TRAINING[][2] = {
        {"Lift off, fly the route at 150 feet and land on the pad you left.",
         "Learn the collective, the turns and the hover before the range."},
        {"Rockets and the turret gun on the target vehicles by the range town.",
         "Come in low, unmask, fire and turn away before you overfly them."},
        {"Guided missiles at range: lock the armour from the initial point.",
         "Keep the target in the sight until the missile arrives."},
    };
    static const char* const SINGLE_TEXTS[] = {
        "Catch the enemy armour at first light while it refuels.",
        "Armour is massing at the river crossing. Stop it there.",
        "Trucks bring fuel and shells to the front. Cut the road.",
        "Our line is thin. Break the armour before it reaches it.",
        "Strike deep behind the front and come home through the guns.",
    };
    const std::string town = TOWNS[map_ - 1][static_cast<std::size_t>(variant) % 6];
    const std::string theatre = THEATRE_NAMES[map_ - 1];
    std::string out = ":TITLE\n" + title + "\n:DESCRIPTION\n";
    if (map_ == 4 && variant == TROOP_LIFT) {
      out += "Carry the squad to the landing zone, set it down and bring it back.\n:PARA\n";
      out += "The squad clears the trucks beyond the zone and waits for you at the pick-up point.\n";
      out += "The targets will not fire back.\n";
      out += ":BRIEFING\n{TRACK Exercise}{FIT}\nA squad rides with you. Take it out, then take it home.\n";
      out += "{TRACK Route}{ZOOM}{FLY AB}\nTake off from the pad.\n{FLY BC}\nFly to the landing zone and land.\n";
      out += "{TRACK Zone}{ROTATE C}\nOpen the doors with D: the squad leaves and goes forward to the trucks.\n";
      out += "Close the doors and wait for the squad to clear the trucks.\n";
      out += "{TRACK Pick-up}{FLY CD}\nLand again beside the squad at the pick-up point and open the doors.\n";
      out += "Stay down until every man is aboard.\n";
      out += "{TRACK Home}{FLY DE}\nFly the squad home and land on the pad.\n{FIT}\n";
      out += ":SUCCESS\nThe squad is home. Well flown.\n:FAILURE\nThe squad was lost. Fly it again.\n";
      out += ":OUTSTANDING\nThe squad is home and the trucks are burning. Outstanding.\n:EOF\n";
      return out;
    }
    if (map_ == 4) {
      const int n = std::clamp(variant, 1, 3) - 1;
      out += std::string(TRAINING[n][0]) + "\n:PARA\n" + TRAINING[n][1] + "\nThe targets will not fire back.\n";
      out += ":BRIEFING\n{TRACK Exercise}{FIT}\n" + std::string(TRAINING[n][0]) + "\n";
      out += "{TRACK Route}{ZOOM}{FLY AB}\nTake off from the pad.\n{FLY BX}\nFly the route to the initial point.\n";
      out += "{TRACK Targets}{ROTATE X}{KEY E A - E S -}\nFind the vehicles by " + town + " and engage them.\n";
      out += "{TRACK Home}{FLY XC}\nReturn and land on the pad.\n{FIT}\n";
      out += ":HIT X\nTargets destroyed.\n:MISS X\nTargets missed.\n";
      out += ":SUCCESS\nExercise complete. Well flown.\n:FAILURE\nExercise failed. Fly it again.\n";
      out += ":OUTSTANDING\nEvery target down. Outstanding.\n:EOF\n";
      return out;
    }
    if (flow == DEATHMATCH || flow == CAPTURE_THE_FLAG) {
      out += std::string(flow == DEATHMATCH ? "Every pilot for himself over " : "Take the flag and hold it over ") +
             town + ".\n:BRIEFING\nLift off and find the others.\n:EOF\n";
      return out;
    }
    const bool deck = from_deck(flow, variant);
    if (deck)
      out += "The carrier group stands off the coast. Fly in from the LHA's deck, stop the armour and come back out to sea.\n";
    else if (flow == SINGLE)
      out += std::string(SINGLE_TEXTS[static_cast<std::size_t>(variant - 1) % 5]) + "\n";
    else if (flow == CAMPAIGN && level < 3)
      out += "The front has given way in " + theatre + ". The enemy has pushed up to " + town + ".\n";
    else if (flow == CAMPAIGN)
      out += "Day " + std::to_string(level - 2) + " of the war in " + theatre + ". The enemy has pushed up to " +
             town + ".\n";
    else
      out += "Enemy armour is moving on " + town + ". Take off now and stop it.\n";
    out += ":PARA\nThe armour is near " + town + ", with air defence about it";
    out += mission_strength(flow, level, variant) >= 5 ? "; enemy helicopters and jets patrol the front.\n" : ".\n";
    // The briefing walks the player's route: A the pad, B the turn, X the
    // target, C the turn home.
    const bool air_defence = mission_strength(flow, level, variant) >= 4;
    out += ":BRIEFING\n{TRACK Situation}{FIT}{KEY E A + E S +}\n";
    out += "The enemy's armour stands near " + town + (air_defence ? " under guns and missiles.\n" : " under guns.\n");
    out += std::string("{TRACK Route}{ZOOM}{FLY AB}\n") +
           (deck ? "Lift off from the LHA's deck and climb to 150 feet.\n" : "Take off from the pad and climb to 150 feet.\n");
    out += "{FLY BX}\nFly to the initial point, then low to the target at " + town + ".\n";
    out += "{TRACK Target}{ROTATE X}{PAY}\nDestroy the armour marked on your map; the guns about it if you can.\n";
    out += std::string("{TRACK Home}{FLY XC}{NOPAY}\n") +
           (deck ? "Return to the LHA, which sails on meanwhile, and land on its deck.\n{FIT}\n"
                 : "Return to the airfield and land on the pad.\n{FIT}\n");
    out += ":HIT X\nThe armour at " + town + " is destroyed.\n:MISS X\nThe armour at " + town + " got away.\n";
    out += ":SUCCESS\nWell flown. The enemy's advance on " + town + " has stopped.\n";
    out += ":FAILURE\nThe enemy holds " + town + ". We must try again.\n";
    out += ":OUTSTANDING\nOutstanding. The armour at " + town + " and the air defence about it are destroyed.\n:EOF\n";
    return out;
  }

  int32_t map_;
  const Land& land_;
  Forces forces_;
  std::vector<Place> airfields_, towns_, lakes_;
};

// The campaign's texts between missions: file 0 its start, loss and win,
// file n what stands before a mission of level n and after one failed.
void add_situation_texts(int32_t map, std::vector<DataFile>& files) {
  static const char* const ENEMY[] = {"The Western Alliance has", "The Southern Command has", "The rebel fronts have"};
  static const char* const STAGES[] = {
      "",
      "The line barely holds. One more failure and the war is lost.",
      "The front gives way. Cover the retreat and hold what is left of it.",
      "The enemy has crossed the border in strength. Our forward units fall back on the airfield.",
      "The first strikes have slowed them. Their armour regroups for a second push.",
      "They now move at night, under their air defence. Find them before first light.",
      "Our scouts report bunkers and guns dug in along the road to the front.",
      "A drop of our own troops will retake the high ground, if the sky above it is clear.",
      "We need to see what waits beyond the river before the counter-attack.",
      "The fight has reached the city. Every street the enemy holds costs us dearly.",
      "One push more: their supply dumps feed the whole front. Burn them.",
  };
  const std::string theatre = THEATRE_NAMES[map - 1], enemy_has = ENEMY[map - 1];
  const auto name = [&](int n) {
    char b[32];
    std::snprintf(b, sizeof b, "missdata\\%sL%02d.txt", MAP_LETTERS[map - 1], n);
    return std::string(b);
  };
  std::string start = ":Description\nThe war in " + theatre + " begins. " + enemy_has +
                      " massed on the border and our squadron is all that stands in the way.\n" +
                      "You have four lives. Every mission failed costs one, and the campaign ends with the last.\n" +
                      ":Failure\nThe front has broken. " + theatre + " is lost, and the squadron is withdrawn.\n" +
                      ":Success\nThe enemy's last dumps burn and his armour has gone home. " + theatre +
                      " is ours: well done, Comrade::the war is won.\n";
  files.push_back({name(0), {start.begin(), start.end()}});
  for (int level = 1; level <= 10; ++level) {
    const std::string when =
        level >= 3 ? "Day " + std::to_string(level - 2) + " of the war in " + theatre : "The war in " + theatre + " goes badly";
    std::string text = ":Situation\n" + when + ". " + STAGES[level] + "\n:Failure\nThe mission failed, and the enemy presses on. We fall back and try again.\n";
    files.push_back({name(level), {text.begin(), text.end()}});
  }
}

}  // namespace

void add_theatre_missions(int32_t map, const Land& land, std::vector<DataFile>& files) {
  static const char* const SINGLE_TITLES[] = {"Dawn Strike", "Armour at the Crossing", "Cut the Supply Road",
                                              "Hold the Line", "Deep Raid"};
  static const char* const TRAINING_TITLES[TRAINING_MISSIONS] = {"First Flight", "Rockets and Guns", "Missiles at Range",
                                                                 "Troop Lift"};
  MissionMaker maker(map, land);
  const std::string theatre = THEATRE_NAMES[map - 1];
  maker.add(files, QUICK_START, 0, 0, 0, "Quick Start: " + theatre);
  if (map == 4) {
    for (int n = 1; n <= TRAINING_MISSIONS; ++n)
      maker.add(files, TRAINING, n, 0, n, std::string("Training: ") + TRAINING_TITLES[n - 1]);
    return;
  }
  for (int n = 1; n <= 5; ++n) maker.add(files, SINGLE, n, 0, n, SINGLE_TITLES[n - 1]);
  // Korea's carrier group has a deck to fly from.
  if (map == 2) maker.add(files, SINGLE, DECK_VARIANT, 0, DECK_VARIANT, "From the Sea");
  if (map == 2) {
    // The network games fly over Korea.
    maker.add(files, DEATHMATCH, 1, 0, 0, "Deathmatch: " + theatre);
    maker.add(files, CAPTURE_THE_FLAG, 2, 0, 1, "Capture the Flag: " + theatre);
  }
  // Below the first day the campaign falls back, and there too a mission waits.
  maker.add(files, CAMPAIGN, 1, 1, 6, theatre + " Campaign: Last Stand");
  maker.add(files, CAMPAIGN, 2, 2, 7, theatre + " Campaign: Retreat");
  for (int level = 3; level <= 10; ++level)
    maker.add(files, CAMPAIGN, level, level, level + 5, theatre + " Campaign: Day " + std::to_string(level - 2));
  add_situation_texts(map, files);
}

DataFile make_mission_block(const std::vector<DataFile>& files) {
  DataFile block{"missdata\\missions.blk", {}};
  for (const DataFile& text : files) {
    const std::size_t dot = text.name.size() - 4;
    if (text.name.rfind("missdata\\", 0) != 0 || text.name.compare(dot, 4, ".txt") != 0) continue;
    const std::string stem = text.name.substr(0, dot);
    const DataFile* flow = nullptr;
    for (const DataFile& f : files)
      if (f.name == stem + ".mis") flow = &f;
    if (!flow) continue;
    // The name's digits are the number (quick starts have none of their own).
    const int number = stem[stem.size() - 3] == 'Q' ? 0 : std::stoi(stem.substr(stem.size() - 2));
    put_i32(block.bytes, number);
    put_i32(block.bytes, static_cast<int32_t>(text.bytes.size()));
    block.bytes.insert(block.bytes.end(), text.bytes.begin(), text.bytes.end());
    put_i32(block.bytes, static_cast<int32_t>(flow->bytes.size()));
    block.bytes.insert(block.bytes.end(), flow->bytes.begin(), flow->bytes.end());
  }
  put_i32(block.bytes, -1);
  return block;
}

}  // namespace vrel::data_builder
