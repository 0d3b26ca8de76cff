// The sample object library: the player's helicopter with its rotors, doors,
// undercarriage and pods, vehicles, buildings, trees, soldiers, craters and
// the sky dome, each under the number the game draws it by.
#include <cmath>
#include <vector>

#include "library/3dvisual/object_library_format.h"
#include "tools/data_builder/data_3d.h"
#include "tools/data_builder/data_3d_model.h"
#include "tools/data_builder/data_builder.h"

namespace vrel::data_builder {

namespace {

// Lengths below are written in feet and scaled here, so 23 * F is 5888 world units. A bare number
// passed as a length would come out 256 times too small.
constexpr double F = FOOT;

// An elliptical ring across the y axis, centre height cz.
std::vector<V3> ring_y(double y, double half_width, double half_height, double cz, int n = 8) {
  // Angles start half a step round, so with the default eight points the ring has flat sides
  // facing up, down, left and right, and the corners reach only cos(22.5°), about 0.92, of each
  // half size. Six points put a corner at the very top and bottom instead. Rings joined in one
  // loft must share the same n.
  std::vector<V3> ring;
  for (int i = 0; i < n; ++i) {
    const double a = 2 * M_PI * (i + 0.5) / n;
    ring.push_back({half_width * std::cos(a), y, cz + half_height * std::sin(a)});
  }
  return ring;
}

// The level counterpart of ring_y, centred on the z axis with the same half-step start. Rings of
// equal n therefore line up corner for corner when loft joins them, with no twist between heights.
std::vector<V3> ring_z(double z, double radius, int n) {
  std::vector<V3> ring;
  for (int i = 0; i < n; ++i) {
    const double a = 2 * M_PI * (i + 0.5) / n;
    ring.push_back({radius * std::cos(a), radius * std::sin(a), z});
  }
  return ring;
}

Solid extrude_y_profile_box() {
  // The load bed's canvas cover: a box with a ridged top.
  return loft({{{-4 * F, -10 * F, 1.8 * F}, {4 * F, -10 * F, 1.8 * F}, {4 * F, 4.6 * F, 1.8 * F},
                {-4 * F, 4.6 * F, 1.8 * F}},
               {{-4 * F, -10 * F, 7 * F}, {4 * F, -10 * F, 7 * F}, {4 * F, 4.6 * F, 7 * F},
                {-4 * F, 4.6 * F, 7 * F}},
               {{-2.5 * F, -10 * F, 8.2 * F}, {2.5 * F, -10 * F, 8.2 * F},
                {2.5 * F, 4.6 * F, 8.2 * F}, {-2.5 * F, 4.6 * F, 8.2 * F}}});
}

// The far hangar's shape: the arch of the near hangar in four steps of 45 degrees instead of
// eight. The points run from (-30, 0) over (0, 26) to (30, 0), and the edge from the last back to
// the first closes the shape along the ground.
Solid extrude_y_half_barrel() {
  std::vector<V3> front, back;
  for (int i = 0; i <= 4; ++i) {
    const double a = M_PI * i / 4;
    front.push_back({-30 * F * std::cos(a), 40 * F, 26 * F * std::sin(a)});
    back.push_back({-30 * F * std::cos(a), -40 * F, 26 * F * std::sin(a)});
  }
  return loft({back, front});
}

// ---- The helicopter --------------------------------------------------------

// Sub-object slots of the helicopter: 0 main rotor, 1..4 cargo doors, 5 and 8
// the undercarriage, 6 the nose mount, 7 the tail rotor, 9 and 10 the engine
// exhausts, 11 and 12 the stub wings, each with four pylons (inner first).
// On the player's helicopter the undercarriage, the nose mount and the eight
// pylons come from the caller's list in that order: 0 and 2 the legs, 1 the
// mount, 3 to 6 the left pylons, 7 to 10 the right ones.
NodePtr helicopter_body(bool coarse) {
  const Paint side = textured(TEXTURE_HELICOPTER_PLAIN, livery() - 4, livery());
  // The rings run from the nose at y = 23 ft to the tail end at y = -13 ft, so +y is forward. All
  // five take the default eight points, as loft needs equal counts.
  NodePtr fuselage = part(loft({ring_y(23 * F, 0.8 * F, 0.8 * F, 4.2 * F),
                                ring_y(17 * F, 2.6 * F, 2.6 * F, 4.5 * F),
                                ring_y(6 * F, 3.6 * F, 4.2 * F, 5.2 * F),
                                ring_y(-8 * F, 3.2 * F, 3.8 * F, 5.4 * F),
                                ring_y(-13 * F, 1.8 * F, 2.0 * F, 6.0 * F)}),
                          side);
  // The canopy is a loft of its own, so its rings may have six points where the fuselage has
  // eight. Its lower part is sunk into the fuselage, and it has to be drawn after the fuselage to
  // show on top of it.
  NodePtr canopy = part(loft({ring_y(19 * F, 1.6 * F, 1.2 * F, 6.4 * F, 6),
                              ring_y(13 * F, 2.4 * F, 1.8 * F, 7.4 * F, 6),
                              ring_y(9 * F, 1.6 * F, 1.2 * F, 8.0 * F, 6)}),
                        glass());
  // The mast ends at 10.5 ft, the height at which slot 0 places the main rotor.
  NodePtr mast = part(cylinder_z(0, 0, 8.5 * F, 10.5 * F, 0.9 * F, 0.6 * F, 6), shaded(grey()));
  NodePtr boom = part(cylinder_y(0, 6.4 * F, -36 * F, -12 * F, 0.9 * F, 1.6 * F, 8),
                      textured(TEXTURE_HELICOPTER_TAIL, livery() - 4, livery()));
  NodePtr fin = part(extrude_x({{-41 * F, 5.4 * F}, {-35 * F, 6.4 * F}, {-37 * F, 13 * F},
                                {-41.5 * F, 13.5 * F}},
                               -0.35 * F, 0.35 * F),
                     textured(TEXTURE_HELICOPTER_SIDE, livery() - 4, livery()));
  NodePtr stabiliser = part(box(-5 * F, 5 * F, -32 * F, -29.5 * F, 6.2 * F, 6.6 * F),
                            shaded(livery()));
  // The far form has no gosub at all, so its model needs no sub-object list. A meshed square
  // reaching 28 ft each way, the length of a blade, stands for the turning rotor.
  if (coarse) {
    NodePtr disc = flat_face({{-28 * F, -28 * F, 10.5 * F}, {28 * F, -28 * F, 10.5 * F},
                              {28 * F, 28 * F, 10.5 * F}, {-28 * F, 28 * F, 10.5 * F}},
                             {0, 0, 1}, {Look::MESHED, grey(), 0, 0});
    NodePtr body = sequence({fuselage, canopy});
    NodePtr tail = sequence({boom, fin});
    // From above 10 ft the airframe is drawn first and the disc over it; from below, the disc
    // comes first. Inside that, an eye ahead of y = -12.5 ft gets the tail and then the body, and
    // an eye behind it the reverse.
    return split(2, 10 * F, split(1, -12.5 * F, tail, body), disc);
  }
  NodePtr doors = sequence({gosub(1), gosub(2), gosub(3), gosub(4)});
  NodePtr gear = sequence({gosub(5), gosub(8)});
  // Everything from the fuselage to the mast is one fixed sequence, with later entries painted
  // over earlier ones. The gear hangs below the plane, so an eye under 1.2 ft sees it drawn last.
  NodePtr centre = split(2, 1.2 * F, gear,
                         sequence({fuselage, doors, gosub(6), canopy, gosub(9), gosub(10), mast}));
  // Each stub wing is 6.7 ft wide and placed at 6.65 ft, so its inner edge lies exactly on the 3.3
  // ft plane. An eye at x = 10 ft gets left wing, centre, right wing; at x = 0 it gets left wing,
  // right wing, centre; at x = -10 ft, right wing, centre, left wing.
  NodePtr body = split(0, -3.3 * F, gosub(11), split(0, 3.3 * F, centre, gosub(12)));
  // The fin is 0.35 ft thick on each side of x = 0 and the tail rotor sits at 0.6 ft, so the plane
  // at 0.36 ft passes just between them. Move the fin's side or the rotor and this value must move
  // too.
  NodePtr tail = split(2, 6.2 * F, sequence({stabiliser, boom}),
                       split(0, 0.36 * F, sequence({fin}), gosub(7)));
  // The rotor plane is the outermost test because the blades sweep over both body and tail. The
  // boom and the fuselage overlap by a foot round y = -12.5 ft, and that plane cuts the overlap in
  // the middle.
  return split(2, 10.5 * F, split(1, -12.5 * F, tail, body), gosub(0));
}

// The wingman's helicopter carries its gear and its weapons for good.
std::vector<SubObject> helicopter_subs(bool fixed_parts) {
  // A number of 0 leaves the slot to the caller's list; the fixed form names real models instead.
  // The wings differ too: 621 and 622 have open pylons, 631 and 632 have their stores built in.
  const int32_t gear_left = fixed_parts ? 623 : 0, gear_right = fixed_parts ? 624 : 0;
  const int32_t mount = fixed_parts ? 616 : 0;
  const int32_t left_wing = fixed_parts ? 631 : 621, right_wing = fixed_parts ? 632 : 622;
  // The position of an entry in this list is its slot number, the one helicopter_body passes to
  // gosub. Inserting or reordering an entry shifts the slots after it, so both functions must
  // change together.
  return {{608, {0, 0, 10.5 * F}},
          {609, {-3.5 * F, 2 * F, 4.6 * F}},
          {610, {3.5 * F, 2 * F, 4.6 * F}},
          {611, {-3.4 * F, -4 * F, 4.8 * F}},
          {612, {3.4 * F, -4 * F, 4.8 * F}},
          {gear_left, {-2 * F, 10 * F, 1.6 * F}},
          {mount, {0, 20 * F, 3.2 * F}},
          {613, {0.6 * F, -40 * F, 10 * F}},
          {gear_right, {2 * F, 10 * F, 1.6 * F}},
          {615, {-1.6 * F, -6 * F, 8.4 * F}},
          {615, {1.6 * F, -6 * F, 8.4 * F}},
          {left_wing, {-6.65 * F, 0, 3.6 * F}},
          {right_wing, {6.65 * F, 0, 3.6 * F}}};
}

// A stub wing with four pylons hanging under it, inner first (`side` -1
// left, 1 right); `pods` empty: the pylons' objects come from the caller.
ObjectModel stub_wing(int32_t number, double side, const std::vector<int32_t>& pods) {
  // The wing is centred on its own origin, so one box serves both sides and only the pylon
  // positions are mirrored.
  NodePtr wing = part(box(-3.35 * F, 3.35 * F, -3 * F, 2 * F, 0, 0.6 * F), shaded(livery()));
  std::vector<SubObject> pylons;
  // For the right wing the offsets are -2.35, -0.75, 0.85 and 2.45 ft; with the wing placed at
  // 6.65 ft the pylons stand 4.3, 5.9, 7.5 and 9.1 ft from the centre line. The left wing gets the
  // mirror image. A list in `pods` that is not empty must hold at least four numbers, as pods[i]
  // is not checked.
  for (int i = 0; i < 4; ++i)
    pylons.push_back({pods.empty() ? 0 : pods[i], {-side * (2.35 - 1.6 * i) * F, 0, 0}});
  // The stores hang below z = 0 and the wing lies above it: an eye above gets the stores first and
  // the wing over them, an eye below the reverse.
  return {number, 0, "Wing", "Stub wing",
          split(2, 0, sequence({gosub(0), gosub(1), gosub(2), gosub(3)}), wing), pylons};
}

// The same four points are given twice with opposite normals, because a flat_face shows from one
// side only. Its base is at the origin and its point lies 2.5 ft ahead, so the sub-object's
// position is where the flash starts.
NodePtr muzzle_flash() {
  return sequence({flat_face({{-0.8 * F, 0, 0}, {0, 2.5 * F, 0.1 * F}, {0.8 * F, 0, 0}, {0, 0.3 * F, 0.8 * F}},
                             {0, -1, 0.3}, flat(191)),
                   flat_face({{-0.8 * F, 0, 0}, {0, 2.5 * F, 0.1 * F}, {0.8 * F, 0, 0}, {0, 0.3 * F, 0.8 * F}},
                             {0, 1, -0.3}, flat(191))});
}

// A launcher tube of `tubes` side by side under its pylon.
NodePtr tubes_under_pylon(int tubes, double length, double radius, uint8_t colour) {
  // The origin is the pylon's foot: the tubes hang with their tops 0.2 ft below it and their
  // length centred on it.
  std::vector<NodePtr> parts;
  for (int t = 0; t < tubes; ++t) {
    // This centres the row on x = 0 at a spacing of 2.1 radii, slightly more than a diameter, so
    // neighbours do not touch. Two tubes of 0.25 ft radius sit at -0.2625 and 0.2625 ft; a single
    // tube sits at 0.
    const double x = (t - (tubes - 1) / 2.0) * 2.1 * radius;
    parts.push_back(part(cylinder_y(x, -radius - 0.2 * F, -length / 2, length / 2, radius, radius, 8),
                         shaded(colour)));
  }
  return sequence(parts);
}

// What the pylons carry: the numbers the weapon load writes into the
// helicopter's list. A rack's or a rail's missiles each keep an empty flame
// slot, which the list fills with 0; the cannon pod's muzzle flash is its
// own slot.
void add_pylon_stores(std::vector<ObjectModel>& models) {
  // Makes one entry for each position, all with the same missile number. The number of positions
  // must cover the gosub slots of the model that uses the list: four for the rack, two for each
  // rail.
  const auto missiles = [](int32_t missile, std::vector<V3> at) {
    std::vector<SubObject> subs;
    for (const V3& p : at) subs.push_back({missile, {p.x, p.y, p.z}});
    return subs;
  };
  NodePtr beam = part(box(-0.25 * F, 0.25 * F, -3 * F, 3 * F, -0.35 * F, 0), shaded(grey() - 1));
  // The beam is drawn first and the missiles after it, in two rows 0.6 and 1.3 ft below the pylon.
  models.push_back({136, 0, "Rack", "Missile rack",
                    sequence({beam, gosub(0), gosub(1), gosub(2), gosub(3)}),
                    missiles(24, {{-0.4 * F, 0, -0.6 * F}, {0.4 * F, 0, -0.6 * F},
                                  {-0.4 * F, 0, -1.3 * F}, {0.4 * F, 0, -1.3 * F}})});
  // One shape and one load under two numbers, so that each rail can be named on its own; the fixed
  // wings list both.
  for (int32_t rail : {671, 677}) {
    models.push_back({rail, 0, "Rail", "Missile rail",
                      sequence({part(box(-0.3 * F, 0.3 * F, -3.5 * F, 3.5 * F, -0.4 * F, 0), shaded(grey())),
                                gosub(0), gosub(1)}),
                      missiles(670, {{-0.35 * F, 0, -0.7 * F}, {0.35 * F, 0, -0.7 * F}})});
  }
  // The plane lies at the muzzle, y = 3.5 ft, and the flash starts at 3.6 ft, wholly ahead of it.
  // From in front the pod is drawn and then the flash; from behind, the pod covers the flash.
  models.push_back({628, 0, "Cannon", "Cannon pod",
                    split(1, 3.5 * F, part(cylinder_y(0, -0.8 * F, -3 * F, 3.5 * F, 0.7 * F, 0.5 * F, 8),
                                           shaded(grey())),
                          gosub(0)),
                    {{0, {0, 3.6 * F, -0.8 * F}}}});
  models.push_back({665, 0, "Flash", "Cannon pod muzzle flash", muzzle_flash(), {}});
  // The stores from here on are plain shapes with no slots, so their sub-object lists are empty.
  // They differ in tube count, length, radius and shade.
  models.push_back({137, 0, "Pod", "Rocket pod", tubes_under_pylon(1, 6 * F, 0.8 * F, olive()), {}});
  models.push_back({619, 0, "Pod", "80mm rocket pod", tubes_under_pylon(1, 7 * F, 0.9 * F, olive() - 1), {}});
  models.push_back({618, 0, "Pod", "57mm rocket pod", tubes_under_pylon(1, 6 * F, 0.75 * F, olive() - 2), {}});
  models.push_back({147, 0, "Launcher", "Missile launcher", tubes_under_pylon(2, 5 * F, 0.25 * F, olive()), {}});
  models.push_back({666, 0, "Tubes", "Missile tubes", tubes_under_pylon(2, 6.5 * F, 0.35 * F, olive() - 3), {}});
  models.push_back({617, 0, "Tube", "Missile tube", tubes_under_pylon(1, 6.5 * F, 0.35 * F, olive() - 3), {}});
  models.push_back({667, 0, "Dispenser", "Mine dispenser",
                    part(box(-0.6 * F, 0.6 * F, -4 * F, 4 * F, -1.3 * F, -0.2 * F), shaded(olive() - 1)), {}});
}

void add_helicopter(std::vector<ObjectModel>& models) {
  // ObjectModel is filled by position: after the sub-objects come the switch range, the next
  // level, the flags, the game flags, the destroyed form and the outline switch. A field added to
  // the struct anywhere but at the end would shift these values without notice.
  models.push_back({607, 0, "Vrel", "Vrel attack helicopter", helicopter_body(false),
                    helicopter_subs(false), 384000, 1005, SHADOW_AND_COLLIDE, OBJECT_ON_MAP,
                    -1, true});
  models.push_back({990, 0, "Vrel", "Vrel wingman", helicopter_body(false), helicopter_subs(true),
                    384000, 1005, SHADOW_AND_COLLIDE, OBJECT_ON_MAP, -1, true});
  // The last level for both 607 and 990, which name it as their next level. The range of -1 ends
  // the chain.
  models.push_back({1005, 0, "Vrel", "Vrel (far)", helicopter_body(true), {}, -1, 0,
                    SHADOW_AND_COLLIDE, OBJECT_ON_MAP, -1, false});
  models.push_back(stub_wing(621, -1, {}));
  models.push_back(stub_wing(622, 1, {}));
  // Pod numbers run from the inner pylon outwards on both wings, so the same list gives a load
  // that is symmetric about the centre line.
  models.push_back(stub_wing(631, -1, {630, 136, 671, 677}));
  models.push_back(stub_wing(632, 1, {630, 136, 671, 677}));
  // The origin is at the top and the body hangs down to -1.2 ft, widest halfway, so the nose
  // slot's position is the point it is fixed at.
  models.push_back({616, 0, "Sensor", "Sighting sensor",
                    part(loft({ring_z(-1.2 * F, 0.4 * F, 6), ring_z(-0.6 * F, 0.9 * F, 6),
                               ring_z(0, 0.5 * F, 6)}),
                         shaded(grey() - 1)),
                    {}});
  // One model serves slots 9 and 10. The wider end, 0.7 ft, is at the rear because the first
  // radius belongs to the lower y.
  models.push_back({615, 0, "Exhaust", "Engine exhaust",
                    part(cylinder_y(0, 0, -2.5 * F, 1.5 * F, 0.7 * F, 0.5 * F, 6), shaded(grey() - 2)), {}});

  // Main rotor: five blades round a hub, turned by the game.
  std::vector<NodePtr> blades;
  for (int b = 0; b < 5; ++b) {
    // The blades stand 72 degrees apart. The `at` below turns a point given along and across the
    // blade by this angle about z, so all five share one set of measurements.
    const double a = 2 * M_PI * b / 5, c = std::cos(a), s = std::sin(a);
    auto at = [&](double along, double across, double z) {
      return V3{along * c - across * s, along * s + across * c, z};
    };
    blades.push_back(flat_face({at(1.2 * F, -0.7 * F, 0.2 * F), at(28 * F, -0.6 * F, 0.1 * F),
                                at(28 * F, 0.6 * F, 0.1 * F), at(1.2 * F, 0.7 * F, 0.2 * F)},
                               {0, 0, 1}, shaded(grey())));
    // The same blade again with its normal down. A flat_face is culled from behind, so without
    // this copy the rotor would vanish when seen from below.
    blades.push_back(flat_face({at(1.2 * F, -0.7 * F, 0.2 * F), at(28 * F, -0.6 * F, 0.1 * F),
                                at(28 * F, 0.6 * F, 0.1 * F), at(1.2 * F, 0.7 * F, 0.2 * F)},
                               {0, 0, -1}, shaded(grey())));
  }
  NodePtr hub = part(cylinder_z(0, 0, -0.3 * F, 0.6 * F, 1.3 * F, 0.9 * F, 6), shaded(grey()));
  // From above, the hub is drawn and then the blades; from below, the blades come first and the
  // hub covers their roots.
  models.push_back({608, 0, "Rotor", "Main rotor", split(2, 0.15 * F, hub, sequence(blades)), {}});

  std::vector<NodePtr> tail_blades;
  for (int b = 0; b < 3; ++b) {
    // Three blades, 120 degrees apart. They lie in the plane x = 0, so this rotor's axis is x, and
    // the two faces made from each blade look left and right.
    const double a = 2 * M_PI * b / 3, c = std::cos(a), s = std::sin(a);
    auto at = [&](double along, double across) {
      return V3{0, along * c - across * s, along * s + across * c};
    };
    const std::vector<V3> blade = {at(0.4 * F, -0.4 * F), at(5.5 * F, -0.3 * F),
                                   at(5.5 * F, 0.3 * F), at(0.4 * F, 0.4 * F)};
    tail_blades.push_back(flat_face(blade, {1, 0, 0}, shaded(grey())));
    tail_blades.push_back(flat_face(blade, {-1, 0, 0}, shaded(grey())));
  }
  models.push_back({613, 0, "Tail rotor", "Tail rotor", sequence(tail_blades), {}});

  // Cargo doors, hinged at their top edge.
  for (int d = 0; d < 4; ++d) {
    // Even doors are left and odd ones right, matching slots 1 to 4, and the thickness goes
    // outwards from the hinge: door 609 spans x from -0.25 to 0 ft, door 610 from 0 to 0.25 ft.
    // The min and max below put the bounds in low, high order for either side.
    const double x = d % 2 ? 0.25 * F : -0.25 * F;
    models.push_back({609 + d, 0, "Door", "Cargo door",
                      part(box(std::min(0.0, x), std::max(0.0, x), -2.5 * F, 2.5 * F, -2.6 * F, 0),
                           textured(TEXTURE_HELICOPTER_PLAIN, livery() - 4, livery())),
                      {}});
  }

  // Undercarriage: down with wheels, or up; the left leg carries the gun mount.
  auto leg = [&](bool down) {
    // The raised leg is just a shallow box above the origin. Both forms share that origin, so
    // swapping the number in the slot changes the gear without moving it.
    if (!down) return part(box(-0.7 * F, 0.7 * F, -1.5 * F, 1.5 * F, 0, 0.6 * F), shaded(livery()));
    NodePtr strut = part(box(-0.25 * F, 0.25 * F, -0.25 * F, 0.25 * F, -1 * F, 0.6 * F), shaded(grey()));
    NodePtr wheel = part(cylinder_x(0, -1.0 * F, -0.45 * F, 0.45 * F, 0.9 * F, 0.9 * F, 8),
                         shaded(ramp_top(2) - 2));
    // The strut reaches down to the wheel's centre and the two overlap. An eye above the plane
    // sees the strut drawn over the wheel, an eye below sees the wheel over the strut.
    return split(2, -0.2 * F, wheel, strut);
  };
  // The hub is listed as slot 0 but no gosub here draws it; the gun mount must stay second in the
  // list because gosub(1) finds it by position. The raised left leg, 614, keeps the same two slots
  // in the same order.
  models.push_back({623, 0, "Gear", "Undercarriage down",
                    sequence({leg(true), gosub(1)}),
                    {{625, {0, 0, -1.2 * F}}, {626, {0, 3 * F, 0}}}});
  // The right leg has no slots: hub and gun mount belong to the left leg alone.
  models.push_back({624, 0, "Gear", "Undercarriage down", leg(true), {}});
  // The gun mount stays out with the gear up.
  models.push_back({614, 0, "Gear", "Undercarriage up", sequence({leg(false), gosub(1)}),
                    {{625, {0, 0, 0}}, {626, {0, 3 * F, 0}}}});
  models.push_back({620, 0, "Gear", "Undercarriage up", leg(false), {}});
  models.push_back({625, 0, "Hub", "Wheel hub",
                    part(box(-0.1 * F, 0.1 * F, -0.1 * F, 0.1 * F, -0.1 * F, 0.1 * F), shaded(grey())),
                    {}});
  // The drum hangs below the mount's origin and the barrel starts at 0.6 ft, inside the drum's
  // radius of 0.9 ft, so no gap shows between them. From ahead the barrel is drawn over the drum,
  // from behind the drum over the barrel.
  models.push_back({626, 0, "Mount", "Turret gun mount",
                    split(1, 0.6 * F, part(cylinder_z(0, 0, -1.2 * F, 0, 0.9 * F, 0.9 * F, 8), shaded(grey())),
                          gosub(0)),
                    {{627, {0, 0.6 * F, -0.6 * F}}}});
  // Its sub-object is not drawn with it: it places the muzzle flash.
  models.push_back({627, 0, "Barrel", "Turret gun barrel",
                    part(cylinder_y(0, 0, 0, 4.5 * F, 0.2 * F, 0.15 * F, 6), shaded(grey() - 1)),
                    {{646, {0, 4.6 * F, 0}}}});

  add_pylon_stores(models);
  // The wingman's cannon pod keeps its muzzle flash for good.
  models.push_back({630, 0, "Cannon", "Cannon pod",
                    split(1, 3.5 * F, part(cylinder_y(0, -0.8 * F, -3 * F, 3.5 * F, 0.7 * F, 0.5 * F, 8),
                                           shaded(grey())),
                          gosub(0)),
                    {{646, {0, 3.6 * F, -0.8 * F}}}});
  // The same shape as 665 under another number. Here 630 and the barrel 627 name it directly,
  // while 628 leaves its flash slot to the caller.
  models.push_back({646, 0, "Flash", "Muzzle flash", muzzle_flash(), {}});
}

// ---- Vehicles --------------------------------------------------------------

void add_vehicles(std::vector<ObjectModel>& models) {
  const Paint camo = textured(TEXTURE_VEHICLE_CAMO, olive() - 5, olive());
  // Tank: sloped hull over two tracks, a turret sub-object with its gun.
  NodePtr hull = part(extrude_x({{-11 * F, 1.6 * F}, {-11 * F, 4.6 * F}, {6 * F, 4.8 * F},
                                 {11 * F, 3.2 * F}, {9 * F, 1.6 * F}},
                                -5 * F, 5 * F),
                      camo);
  NodePtr left_track = part(extrude_x({{-12 * F, 1.2 * F}, {-10.5 * F, 0}, {10.5 * F, 0},
                                       {12 * F, 1.2 * F}, {11 * F, 2.6 * F}, {-11 * F, 2.6 * F}},
                                      -6.4 * F, -5 * F),
                            shaded(grey() - 2));
  NodePtr right_track = part(extrude_x({{-12 * F, 1.2 * F}, {-10.5 * F, 0}, {10.5 * F, 0},
                                        {12 * F, 1.2 * F}, {11 * F, 2.6 * F}, {-11 * F, 2.6 * F}},
                                       5 * F, 6.4 * F),
                             shaded(grey() - 2));
  // The tracks meet the hull at x = -5 and 5 ft, which are the two inner planes. An eye at x = 0
  // gets left track, right track, hull; an eye at x = 10 ft gets left track, hull, right track.
  // The turret, placed at 4.6 ft, comes last whenever the eye is above that height.
  NodePtr tank = split(2, 4.6 * F,
                       split(0, -5 * F, left_track, split(0, 5 * F, hull, right_track)), gosub(0));
  models.push_back({700, 0, "Tank", "Main battle tank", tank, {{701, {0, -1 * F, 4.6 * F}}},
                    300000, 702, SHADOW_AND_COLLIDE, OBJECT_ON_MAP | OBJECT_HARD_TARGET});
  NodePtr turret = part(loft({ring_z(0, 4.2 * F, 8), ring_z(2.2 * F, 3.2 * F, 8)}), camo);
  NodePtr gun = part(cylinder_y(0, 1.2 * F, 3.5 * F, 17 * F, 0.35 * F, 0.3 * F, 6), shaded(olive() - 3));
  // The turret is a sub-object so that it can turn apart from the hull. This plane is in the
  // turret's own axes, where the gun points along +y.
  models.push_back({701, 0, "Turret", "Tank turret", split(1, 3.6 * F, turret, gun), {}});
  // One box with no turret slot, 12 by 22 ft, close to the near tank's plan but without its gun.
  models.push_back({702, 0, "Tank", "Main battle tank (far)",
                    part(box(-6 * F, 6 * F, -11 * F, 11 * F, 0, 6 * F), shaded(olive())), {},
                    -1, 0, SHADOW_AND_COLLIDE});

  // Truck: cab, covered load bed, wheels.
  NodePtr cab = part(extrude_x({{5 * F, 1.5 * F}, {5 * F, 7.5 * F}, {8 * F, 7.5 * F},
                                {10 * F, 4.5 * F}, {10 * F, 1.5 * F}},
                               -3.8 * F, 3.8 * F),
                     shaded(olive()));
  // The glass lies exactly in the cab's sloping front: in feet, both satisfy 3y + 2z = 39. Neither
  // is in front of the other, so only drawing it after the cab makes it show. The normal (0, 0.83,
  // 0.55) is the unit normal of that slope.
  NodePtr windscreen = flat_face({{-3.2 * F, 8.2 * F, 7.2 * F}, {3.2 * F, 8.2 * F, 7.2 * F},
                                  {3.2 * F, 9.8 * F, 4.8 * F}, {-3.2 * F, 9.8 * F, 4.8 * F}},
                                 {0, 0.83, 0.55}, glass());
  NodePtr cover = part(extrude_y_profile_box(), textured(TEXTURE_PLANKS, olive() - 6, olive() - 2));
  std::vector<NodePtr> wheels;
  for (double y : {-7.0 * F, -3.5 * F, 7.5 * F}) {
    for (double x : {-3.6 * F, 3.6 * F}) {
      // The axle is as high as the wheel's radius, 1.6 ft, so the wheels stand on the ground. Each
      // is 1.2 ft wide, centred on x.
      wheels.push_back(part(cylinder_x(y, 1.6 * F, x - 0.6 * F, x + 0.6 * F, 1.6 * F, 1.6 * F, 8),
                            shaded(grey() - 2)));
    }
  }
  // The wheels are parted from the body by height, then the cover from the cab by length. Cab and
  // windscreen stay in a plain sequence because the glass must follow the cab from every side.
  NodePtr truck = split(2, 2 * F, sequence(wheels),
                        split(1, 4.5 * F, cover, sequence({cab, windscreen})));
  models.push_back({703, 0, "Truck", "Supply truck", truck, {}, -1, 0, SHADOW_AND_COLLIDE,
                    OBJECT_ON_MAP});

  // Armoured personnel carrier: a wedge hull and a small turret.
  NodePtr apc_hull = part(loft({{{-4.5 * F, -10 * F, 1.2 * F}, {4.5 * F, -10 * F, 1.2 * F},
                                 {4.5 * F, 8 * F, 1.2 * F}, {-4.5 * F, 8 * F, 1.2 * F}},
                                {{-3.6 * F, -9.5 * F, 5.6 * F}, {3.6 * F, -9.5 * F, 5.6 * F},
                                 {3.6 * F, 4 * F, 5.6 * F}, {-3.6 * F, 4 * F, 5.6 * F}}}),
                          camo);
  NodePtr apc_turret = part(cylinder_z(0, -2 * F, 5.6 * F, 7 * F, 1.8 * F, 1.4 * F, 6), shaded(olive()));
  // The plane is the hull's roof, 5.6 ft, on which the turret stands, so neither part crosses it.
  models.push_back({704, 0, "APC", "Armoured personnel carrier", split(2, 5.6 * F, apc_hull, apc_turret),
                    {}, -1, 0, SHADOW_AND_COLLIDE, OBJECT_ON_MAP | OBJECT_HARD_TARGET});
}


// ---- Buildings and ground objects -----------------------------------------

NodePtr gabled_house(double half_x, double half_y, double wall, double ridge, uint8_t wall_texture) {
  NodePtr walls = part(box(-half_x, half_x, -half_y, half_y, 0, wall),
                       textured(wall_texture, concrete() - 4, concrete()));
  // The ridge runs along x. The roof overhangs the walls by 0.8 ft all round and its eaves hang
  // 0.6 ft below the wall top: for the house, walls of 10 and 11 ft give eaves at y = 10.8 ft and
  // z = 10.4 ft, under a ridge at 19 ft.
  NodePtr roof_part = part(extrude_x({{-half_y - 0.8 * F, wall - 0.6 * F}, {0, ridge},
                                      {half_y + 0.8 * F, wall - 0.6 * F}},
                                     -half_x - 0.8 * F, half_x + 0.8 * F),
                           textured(TEXTURE_BRICK, roof() - 4, roof()));
  // The plane is set at the eaves rather than the wall top, so that the whole roof lies above it.
  return split(2, wall - 0.6 * F, walls, roof_part);
}

void add_ground_objects(std::vector<ObjectModel>& models) {
  // Helicopter pad: flat on the ground.
  NodePtr pad = sequence(
      {flat_face({{-25 * F, -25 * F, 0}, {25 * F, -25 * F, 0}, {25 * F, 25 * F, 0}, {-25 * F, 25 * F, 0}},
                 {0, 0, 1}, flat(concrete() - 3)),
       flat_face({{-12 * F, -14 * F, 0}, {-8 * F, -14 * F, 0}, {-8 * F, 14 * F, 0}, {-12 * F, 14 * F, 0}},
                 {0, 0, 1}, flat(1)),
       flat_face({{8 * F, -14 * F, 0}, {12 * F, -14 * F, 0}, {12 * F, 14 * F, 0}, {8 * F, 14 * F, 0}},
                 {0, 0, 1}, flat(1)),
       flat_face({{-8 * F, -2 * F, 0}, {8 * F, -2 * F, 0}, {8 * F, 2 * F, 0}, {-8 * F, 2 * F, 0}},
                 {0, 0, 1}, flat(1))});
  // All the pad's faces lie at z = 0, so their order alone decides what shows: the slab first,
  // then the two long bars and the crossbar over it. The flags are 0, unlike the buildings', so it
  // casts no shadow.
  models.push_back({125, 0, "Pad", "Helicopter pad", pad, {}, -1, 0, 0, OBJECT_ON_MAP});

  models.push_back({127, 0, "House", "House", gabled_house(14 * F, 10 * F, 11 * F, 19 * F, TEXTURE_WINDOWS),
                    {}, 500000, 1006, SHADOW_AND_COLLIDE, OBJECT_ON_MAP, -1, true});
  // The box is 15 ft high, midway between the near house's 11 ft wall and 19 ft ridge, so the
  // height changes little when the levels switch.
  models.push_back({1006, 0, "House", "House (far)",
                    part(box(-14 * F, 14 * F, -10 * F, 10 * F, 0, 15 * F), shaded(concrete())), {},
                    -1, 0, SHADOW_AND_COLLIDE});
  models.push_back({890, 0, "Barracks", "Barracks",
                    gabled_house(40 * F, 12 * F, 10 * F, 16 * F, TEXTURE_PLANKS), {}, -1, 0,
                    SHADOW_AND_COLLIDE, OBJECT_ON_MAP, -1, true});

  // Hangar: a half barrel on a concrete apron edge.
  std::vector<V3> front, back;
  // Eight steps of 22.5 degrees give nine points from one side of the base to the other: an arch
  // 60 ft wide and 26 ft high. The near and far hangars must keep the same measurements or the
  // shape would jump at the switch.
  for (int i = 0; i <= 8; ++i) {
    const double a = M_PI * i / 8;
    front.push_back({-30 * F * std::cos(a), 40 * F, 26 * F * std::sin(a)});
    back.push_back({-30 * F * std::cos(a), -40 * F, 26 * F * std::sin(a)});
  }
  NodePtr hangar = part(loft({back, front}), textured(TEXTURE_HANGAR, concrete() - 5, concrete() - 1));
  // The doors stand 0.2 ft ahead of the barrel's end and face +y only. From behind they are
  // culled, so drawing them after the barrel is right from both ends and no plane is needed.
  NodePtr doors = flat_face({{-18 * F, 40.2 * F, 0}, {18 * F, 40.2 * F, 0}, {18 * F, 40.2 * F, 18 * F},
                             {-18 * F, 40.2 * F, 18 * F}},
                            {0, 1, 0}, shaded(grey() - 1));
  models.push_back({482, 0, "Hangar", "Hangar", sequence({hangar, doors}), {}, 700000, 1007,
                    SHADOW_AND_COLLIDE, OBJECT_ON_MAP | OBJECT_HARD_TARGET, -1, true});
  models.push_back({1007, 0, "Hangar", "Hangar (far)",
                    part(extrude_y_half_barrel(), shaded(concrete())), {}, -1, 0, SHADOW_AND_COLLIDE});

  // Control tower: a shaft with a glazed cab.
  NodePtr shaft = part(box(-6 * F, 6 * F, -6 * F, 6 * F, 0, 40 * F),
                       textured(TEXTURE_WINDOWS, concrete() - 4, concrete()));
  NodePtr cab = part(loft({ring_z(40 * F, 10 * F, 8), ring_z(48 * F, 11 * F, 8)}), glass());
  NodePtr cab_roof = part(loft({ring_z(48 * F, 11.5 * F, 8), ring_z(50 * F, 10 * F, 8)}), shaded(grey()));
  // The planes are the cab's floor and ceiling. From the ground the order is roof, cab, shaft;
  // from 44 ft it is shaft, roof, cab; from above 48 ft it is shaft, cab, roof.
  models.push_back({483, 0, "Tower", "Control tower",
                    split(2, 40 * F, shaft, split(2, 48 * F, cab, cab_roof)), {}, -1, 0,
                    SHADOW_AND_COLLIDE, OBJECT_ON_MAP, -1, true});

  // Fuel tank and water tower.
  models.push_back({505, 0, "Fuel", "Fuel tank",
                    split(2, 16 * F, part(cylinder_z(0, 0, 0, 16 * F, 12 * F, 12 * F, 12), smooth(concrete())),
                          part(cylinder_z(0, 0, 16 * F, 19 * F, 12 * F, 4 * F, 12), smooth(concrete()))),
                    {}, -1, 0, SHADOW_AND_COLLIDE, OBJECT_ON_MAP, -1, true});
  std::vector<NodePtr> legs;
  for (int i = 0; i < 4; ++i) {
    // The low bit of i picks the side in x and the high bit the side in y: 0 is (-6, -6), 1 is (6,
    // -6), 2 is (-6, 6) and 3 is (6, 6) ft. The pairing in legs_ordered depends on this numbering.
    const double x = i % 2 ? 6 * F : -6 * F, y = i / 2 ? 6 * F : -6 * F;
    legs.push_back(part(box(x - 0.6 * F, x + 0.6 * F, y - 0.6 * F, y + 0.6 * F, 0, 30 * F), shaded(grey())));
  }
  // Two crossed planes put the leg nearest the eye last. An eye at x = 20, y = 20 ft gets legs 0,
  // 2, 1, 3.
  NodePtr legs_ordered = split(0, 0, split(1, 0, legs[0], legs[2]), split(1, 0, legs[1], legs[3]));
  NodePtr tank = part(cylinder_z(0, 0, 30 * F, 42 * F, 9 * F, 9 * F, 10), smooth(concrete() - 1));
  // The second radius is 0, which brings the top to a point; the first matches the tank's 9 ft so
  // that the edges meet.
  NodePtr cone = part(cylinder_z(0, 0, 42 * F, 46 * F, 9 * F, 0, 10), smooth(grey()));
  models.push_back({906, 0, "Tower", "Water tower",
                    split(2, 30 * F, legs_ordered, split(2, 42 * F, tank, cone)), {}, -1, 0,
                    SHADOW_AND_COLLIDE, OBJECT_ON_MAP, -1, true});
  models.push_back({908, 0, "Wall", "Wall",
                    part(box(-30 * F, 30 * F, -0.8 * F, 0.8 * F, 0, 7 * F),
                         textured(TEXTURE_BRICK, concrete() - 5, concrete() - 1)),
                    {}, -1, 0, SHADOW_AND_COLLIDE});

  // Trees: a conifer, a broadleaf and a bush.
  auto trunk = [](double height, double radius) {
    // The trunk tapers to 0.7 of its base radius. Callers make it a little taller than the height
    // where the foliage starts, so that its top is hidden inside.
    return part(cylinder_z(0, 0, 0, height, radius, radius * 0.7, 6), shaded(bark()));
  };
  // The trunk runs half a foot into the lower cone, and the lower cone 2 ft into the upper, so no
  // gap opens between them. From above 18 ft the order is trunk, lower, upper; from below 4 ft it
  // is upper, lower, trunk.
  NodePtr conifer = split(2, 4 * F, trunk(4.5 * F, 1 * F),
                          split(2, 18 * F, part(cylinder_z(0, 0, 4 * F, 20 * F, 9 * F, 3 * F, 8), smooth(foliage())),
                                part(cylinder_z(0, 0, 18 * F, 38 * F, 6 * F, 0, 8), smooth(foliage()))));
  // The trees and the bush carry the shadow flag alone, not the SHADOW_AND_COLLIDE that buildings
  // and vehicles use.
  models.push_back({387, 0, "Tree", "Conifer", conifer, {}, -1, 0, OBJECT_CASTS_SHADOW});
  // Four rings of eight points, widest at 13 ft up, make one convex solid, so the crown needs no
  // planes of its own.
  NodePtr crown = part(loft({ring_z(8 * F, 5 * F, 8), ring_z(13 * F, 13 * F, 8), ring_z(22 * F, 12 * F, 8),
                             ring_z(28 * F, 5 * F, 8)}),
                       smooth(foliage()));
  models.push_back({441, 0, "Tree", "Broadleaf tree", split(2, 8 * F, trunk(9 * F, 1.4 * F), crown), {},
                    -1, 0, OBJECT_CASTS_SHADOW});
  models.push_back({442, 0, "Bush", "Bush",
                    part(loft({ring_z(0, 6 * F, 7), ring_z(4 * F, 8 * F, 7), ring_z(8 * F, 3 * F, 7)}),
                         smooth(foliage() - 1)),
                    {}, -1, 0, OBJECT_CASTS_SHADOW});
}

// ---- Craters and the sky ------------------------------------------------------

}  // namespace

// Defined between the two unnamed namespaces, so it has external linkage and can be called from
// other files. Every size is a share of `radius`, so all craters have the same proportions.
NodePtr crater(double radius, bool burning) {
  NodePtr rim = part(loft({ring_z(0, radius, 10), ring_z(radius * 0.12, radius * 0.75, 10)}),
                     shaded(bark() - 1));
  // The floor lies a hair above the rim's flat top and inside its edge, and is drawn after it. For
  // a 12 ft crater the rim top is at 1.44 ft with a radius of 9 ft, the floor at 1.452 ft with a
  // radius of 8.4 ft.
  const std::vector<V3> floor = ring_z(radius * 0.121, radius * 0.7, 10);
  NodePtr scorched = flat_face(floor, {0, 0, 1}, flat(burning ? 66 : 2));
  return sequence({rim, scorched});
}

namespace {

void add_craters_and_sky(std::vector<ObjectModel>& models) {
  models.push_back({11, 0, "Crater", "Small crater", crater(6 * F, false), {}});
  models.push_back({257, 0, "Crater", "Crater", crater(12 * F, false), {}});
  models.push_back({385, 0, "Crater", "Large crater", crater(20 * F, false), {}});
  models.push_back({62, 0, "Crater", "Bomb crater", crater(30 * F, false), {}});
  // Animation bit 0: still burning.
  models.push_back({384, 0, "Crater", "Burning crater",
                    when(1, crater(12 * F, true), crater(12 * F, false)), {}});

  // Sky dome, seen from inside, standing on the eye's level: its rim lies on
  // the horizon line, so the ground fill and the far terrain drawn at once
  // keep the rows below it. From the haze (155) up to the zenith (167) each
  // sky colour has a band, and a checker of each two neighbours lies between
  // them; the bands are narrow low down, where a level view sees the sky.
  constexpr double R = 500000;
  // The number of levels must stay odd, twice the colours less one, so that the top band is a
  // plain colour and not a checker reaching past the last one.
  constexpr int SEGMENTS = 10, LEVELS = 25;  // 13 colours and 12 checkers
  std::vector<NodePtr> bands;
  // The power of 1.3 narrows the low bands: ring 1 is only about 1.4 degrees up, while the last
  // band covers about 4.6 degrees. Ring 0 gives exactly the horizon and ring 25 the zenith.
  const auto elevation = [&](int ring) { return M_PI / 2 * std::pow(double(ring) / LEVELS, 1.3); };
  for (int b = 0; b < LEVELS; ++b) {
    const double e0 = elevation(b), e1 = elevation(b + 1);
    // Integer division gives each colour two bands, the plain one and then its checker with the
    // next: b = 0 is plain 155, b = 1 mixes 155 and 156, b = 2 is plain 156. The last, b = 24, is
    // plain 167.
    const auto low = static_cast<uint8_t>(155 + b / 2);
    const Paint paint = b % 2 ? checker(low, static_cast<uint8_t>(low + 1)) : flat(low);
    for (int s = 0; s < SEGMENTS; ++s) {
      const double a0 = 2 * M_PI * s / SEGMENTS, a1 = 2 * M_PI * (s + 1) / SEGMENTS;
      auto at = [&](double a, double e) {
        return V3{R * std::cos(e) * std::cos(a), R * std::cos(e) * std::sin(a), R * std::sin(e)};
      };
      std::vector<V3> quad = {at(a0, e0), at(a1, e0), at(a1, e1)};
      // At the zenith both upper corners fall on one point, so the last band is made of triangles;
      // a fourth corner there would add an edge of no length.
      if (b + 1 < LEVELS) quad.push_back(at(a0, e1));
      V3 inward{0, 0, 0};
      // Subtracting every corner leaves a vector from the face towards the dome's centre at the
      // origin. It serves as the outward normal, so the faces are drawn for an eye inside the dome
      // and culled from outside.
      for (const V3& p : quad) inward = {inward.x - p.x, inward.y - p.y, inward.z - p.z};
      bands.push_back(flat_face(quad, inward, paint));
    }
  }
  models.push_back({152, 0, "Sky", "Sky dome", sequence(bands), {}});
}

}  // namespace

// All the calls append to one list, and models name each other by number, not by place: 607 is
// pushed before the rotor 608 and the far form 1005 that it refers to. A number changed in one
// place must be changed wherever a slot, a next level or a load names it.
std::vector<ObjectModel> make_object_models() {
  std::vector<ObjectModel> models;
  add_helicopter(models);
  add_vehicles(models);
  add_ground_objects(models);
  add_soldier_models(models);
  add_craters_and_sky(models);
  add_forces_objects(models);
  return models;
}

void add_3d_object_files(std::vector<DataFile>& files) {
  // The palette files are added before the models are encoded, so if encode_object_library throws
  // BuildError, `files` already holds them and the exception passes on to the caller.
  add_3d_palette_files(files);
  files.push_back({"3DDATA\\3DOBJS.BIN", encode_object_library(make_object_models())});
  files.push_back({"3DDATA\\OBJTEXT.BIN", encode_texture_library(make_object_textures())});
  add_movement_files(files);
}

}  // namespace vrel::data_builder
