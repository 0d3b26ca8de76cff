// The front end's pictures: every screen a 640 by 480 picture in one look
// (olive-drab camouflage, riveted steel panels, stencilled labels in the
// menu font), and each picture button the lit face of the plate its screen
// draws at the button's rectangle, so that pressing it lights the plate.
#include <algorithm>
#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include "library/graphics/picture.h"
#include "tools/data_builder/data_canvas.h"

namespace vrel::data_builder {

namespace {

// Both corners belong to the rectangle, hence the + 1 in the sizes. An empty initialiser {} is
// therefore one pixel at the origin, not a rectangle of no size.
struct Rect {
  int32_t x1, y1, x2, y2;
  int32_t width() const { return x2 - x1 + 1; }
  int32_t height() const { return y2 - y1 + 1; }
};

// A plate a button lies over; `lit` names the button's picture.
struct Plate {
  Rect at;
  const char* label;
  // Null when the plate has no button picture; add_lit_faces then passes over it.
  const char* lit;
};

enum class Art {
  NONE, DUSK, STEPPE, DESERT, RANGE, WORLD, MEDAL_RED, MEDAL_LENIN, MEDAL_GOLD,
  RANK_LIEUTENANT, RANK_CAPTAIN, RANK_MAJOR, RANK_LIEUTENANT_COLONEL
};

// menu_pictures fills these fields by position, so a new field belongs at the end with a default,
// or each entry there has to change.
struct MenuPicture {
  const char* file;
  const char* title;
  // Null for a screen without one.
  const char* subtitle;
  // The row the subtitle is centred on, which also sets its size: above row 440 it is drawn
  // double, from there down at normal size.
  int32_t subtitle_y;
  Art art;
  Rect art_at;
  std::vector<Plate> plates;
  std::vector<Rect> wells;  // dark recesses for the screen's own texts and lists
  bool slim_title = false;  // a thin title band, for screens whose controls start high
  std::vector<Rect> guides = {};  // faint outlines inside the wells: where moving marks travel
  // The lowest colour the screen's palette part holds: a screen that leaves
  // the colours below to the 3D world is drawn in its own part only.
  int first_colour = 0;
};

// These are offsets into the grey run that make_menu_palette lays out from MENU_BLACK, where a
// higher offset is lighter.
const uint8_t STEEL_DARK = MENU_BLACK + 5;
const uint8_t STEEL = MENU_BLACK + 11;
const uint8_t STEEL_LIGHT = MENU_BLACK + 19;
const uint8_t STEEL_EDGE = MENU_BLACK + 24;
// Shades above 11 lean towards white, so both paints are paler than their ramps' full colours.
const uint8_t PAINT = menu_ramp_colour(RAMP_SAND, 13);
const uint8_t PAINT_LIT = menu_ramp_colour(RAMP_YELLOW, 14);

// Camouflage: a few large blobs of olive, brown and dark green, dithered.
void draw_camouflage(Canvas& c) {
  for (int32_t y = 0; y < c.height; ++y)
    for (int32_t x = 0; x < c.width; ++x) {
      // The sum of two sines lies between -2 and 2, and the inner sines bend the blobs so that no
      // regular grid shows. At x = 0, y = 0 it is 0, which falls between the two limits and gives
      // olive.
      const double a = std::sin(x * 0.021 + std::sin(y * 0.017) * 2.1) +
                       std::sin(y * 0.027 + std::sin(x * 0.013) * 1.7);
      const MenuRamp ramp = a > 0.9 ? RAMP_BROWN : a < -0.7 ? RAMP_GREEN : RAMP_OLIVE;
      // Olive moves between shades 2.6 and 3.8, the other two between 1.8 and 3.0. Keeping the
      // backdrop this dark leaves the pale lettering and steel edges readable over it.
      const double shade = (ramp == RAMP_OLIVE ? 3.2 : 2.4) + 0.6 * std::sin(x * 0.11 + y * 0.07);
      c.put(x, y, dithered_shade(ramp, shade, x, y));
    }
}

// Takes three by three pixels with (x, y) as the top left corner: a bright head and one dark pixel
// as its shadow.
void draw_rivet(Canvas& c, int32_t x, int32_t y) {
  c.fill(x, y, x + 1, y + 1, STEEL_EDGE);
  c.put(x + 2, y + 2, STEEL_DARK);
}

// A riveted steel panel with a bevelled edge.
void draw_panel(Canvas& c, const Rect& r, uint8_t face = STEEL) {
  // Each fill covers most of the one before. What stays visible is a dark line at the right and
  // bottom, a bright edge inside it and the face, so the panel seems raised and lit from the top
  // left.
  c.fill(r.x1, r.y1, r.x2, r.y2, STEEL_DARK);
  c.fill(r.x1, r.y1, r.x2 - 1, r.y2 - 1, STEEL_EDGE);
  c.fill(r.x1 + 2, r.y1 + 2, r.x2 - 2, r.y2 - 2, face);
  // The rows step by three, so y % 2 alternates from one to the next and shifts every second row
  // of flecks by a pixel.
  for (int32_t y = r.y1 + 2; y <= r.y2 - 2; y += 3)
    for (int32_t x = r.x1 + 2 + (y % 2); x <= r.x2 - 2; x += 7) c.put(x, y, STEEL_LIGHT);
  // Small pieces get no rivets. The slim title band is exactly 20 rows high and stays plain, while
  // the 31-row band has them.
  if (r.width() > 20 && r.height() > 20) {
    draw_rivet(c, r.x1 + 5, r.y1 + 5);
    draw_rivet(c, r.x2 - 7, r.y1 + 5);
    draw_rivet(c, r.x1 + 5, r.y2 - 7);
    draw_rivet(c, r.x2 - 7, r.y2 - 7);
  }
}

// The rectangle is the usable inside; the bevel is drawn two pixels beyond it on each side, so
// neighbours must leave that room. Dark at the top and left and bright at the far edges, it is the
// reverse of draw_panel's and makes the well look sunk.
void draw_well(Canvas& c, const Rect& r) {
  c.fill(r.x1 - 2, r.y1 - 2, r.x2 + 2, r.y2 + 2, STEEL_EDGE);
  c.fill(r.x1 - 2, r.y1 - 2, r.x2 + 1, r.y2 + 1, STEEL_DARK);
  c.fill(r.x1, r.y1, r.x2, r.y2, MENU_BLACK + 2);
}

// Stencilled paint in the menu font, `scale` times its height (and width;
// condensed bold when the full width would not fit), cut by a bridge along
// its middle row, with a dark shadow.
void draw_stencil(Canvas& c, const std::string& s, int32_t cx, int32_t cy, int32_t scale,
                  uint8_t colour, int32_t room = PICTURE_WIDTH) {
  // A horizontal scale of 0 asks the menu font for its condensed bold form. Text at scale 1 is
  // never condensed, even when it is wider than the room, so small labels have to be short enough
  // as written.
  const int32_t scale_x = scale > 1 && menu_text_width(s, scale) > room ? 0 : scale;
  const int32_t w = menu_text_width(s, scale_x) - std::max(scale_x, 1);
  const int32_t x = cx - w / 2 - std::max(scale_x, 1), y = cy - 7 * scale;
  // The shadow goes down first, one pixel right and below, so that the letters cover it where the
  // two overlap.
  draw_menu_text(c, s, x + 1, y + 1, scale_x, scale, MENU_BLACK);
  draw_menu_text(c, s, x, y, scale_x, scale, colour);
  if (scale > 1) {
    // This works out to row cy, the middle of the text. Comparing with the text's colour cuts the
    // letters alone and leaves the ground between them, but a ground of the same colour would be
    // cut as well.
    const int32_t bridge = y + 7 * scale;
    for (int32_t px = x; px <= x + w + 2; ++px)
      if (c.at(px, bridge) == colour) c.put(px, bridge, STEEL_DARK);
  }
}

// A plate of a button, dark as it stands or lit as while pressed.
void draw_plate(Canvas& c, const Rect& r, const char* label, bool lit) {
  // The same routine draws the dark plate on the screen and the lit face in the button's picture,
  // so any change of layout reaches both and they still line up when one replaces the other.
  const uint8_t face = lit ? menu_ramp_colour(RAMP_OLIVE, 8) : menu_ramp_colour(RAMP_GREEN, 3);
  // Lit swaps the bright and dark edges, which turns the raised plate into a pressed one.
  c.fill(r.x1, r.y1, r.x2, r.y2, lit ? STEEL_EDGE : STEEL_DARK);
  c.fill(r.x1, r.y1, r.x2 - 1, r.y2 - 1, lit ? STEEL_DARK : STEEL_EDGE);
  c.fill(r.x1 + 2, r.y1 + 2, r.x2 - 2, r.y2 - 2, face);
  for (int32_t y = r.y1 + 3; y <= r.y2 - 3; y += 2) c.put(r.x1 + 5, y, lit ? PAINT_LIT : STEEL_LIGHT);
  draw_rivet(c, r.x1 + 6, r.y1 + 4);
  draw_rivet(c, r.x2 - 8, r.y2 - 6);
  // Plates of 40 rows or more get double-height letters; the menu's plates, some 43 or 44 rows
  // high, all do.
  const int32_t scale = r.height() >= 40 ? 2 : 1;
  // The label moves one pixel right and down with the press.
  const int32_t shift = lit ? 1 : 0;
  // The room leaves 24 columns for the edges, the light strip and the rivets. A plate from 416 to
  // 622 is 207 wide and gives its label 183; a longer one such as SINGLE MISSION is condensed if
  // it would not fit.
  draw_stencil(c, label, (r.x1 + r.x2) / 2 + shift, (r.y1 + r.y2) / 2 + 1 + shift, scale,
               lit ? PAINT_LIT : PAINT, r.width() - 24);
}

// Two ramps, the lower taking over through a dithered band.
void draw_sky(Canvas& c, const Rect& r, MenuRamp top, MenuRamp bottom, int32_t horizon) {
  // A four by four ordered dither: each number from 0 to 15 occurs once, so comparing a level with
  // it switches on that many of the sixteen pixels, evenly spread.
  static constexpr int32_t order[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
  // Nothing is painted below the horizon; the caller covers those rows with draw_ground, or passes
  // the rectangle's bottom as the horizon.
  for (int32_t y = r.y1; y <= std::min(horizon, r.y2); ++y)
    for (int32_t x = r.x1; x <= r.x2; ++x) {
      // Runs from 0 at the top to 1 at the horizon. The max keeps the divisor from being zero when
      // the two rows coincide.
      const double t = static_cast<double>(y - r.y1) / std::max(1, horizon - r.y1);
      // The upper ramp stands alone down to t = 0.45 and the lower one from t = 0.75. Halfway, at
      // t = 0.6, blend is 0.5 and eight of every sixteen pixels have changed over.
      const double blend = std::clamp((t - 0.45) / 0.3, 0.0, 1.0);
      const bool lower = blend * 16 > order[y & 3][x & 3];
      c.put(x, y, lower ? dithered_shade(bottom, 6 + 8 * t, x, y)
                        : dithered_shade(top, 2 + 14 * t, x, y));
    }
}

// A land mass: an ellipse whose edge wanders.
void draw_land(Canvas& c, int32_t cx, int32_t cy, int32_t rx, int32_t ry, MenuRamp ramp, double phase) {
  for (int32_t y = cy - ry - 20; y <= cy + ry + 20; ++y)
    for (int32_t x = cx - rx - 20; x <= cx + rx + 20; ++x) {
      // Distances are scaled by the radii, so the plain ellipse would have its edge at 1.
      const double dx = static_cast<double>(x - cx) / rx, dy = static_cast<double>(y - cy) / ry;
      const double a = std::atan2(dy, dx);
      // The edge wanders between 0.67 and 1.33. The multiples of the angle are whole numbers,
      // which makes the coast join up where atan2 jumps from pi to -pi; a fraction would leave a
      // step there. The phase gives each land its own coast.
      const double edge = 1 + 0.18 * std::sin(3 * a + phase) + 0.1 * std::sin(7 * a + 2 * phase) +
                          0.05 * std::sin(17 * a + phase);
      const double d = std::hypot(dx, dy);
      // Shade 9 in the middle falls to 4 at the coast.
      if (d <= edge) c.put(x, y, dithered_shade(ramp, 4 + 5 * (1 - d / edge), x, y));
    }
}

// Paints two ranges of hills column by column, the far one behind the near one. It covers what the
// sky left below the horizon and also whatever stands behind the hills, so the sky and the sun are
// drawn before it and the helicopters after.
void draw_ground(Canvas& c, const Rect& r, int32_t horizon, MenuRamp far, MenuRamp near,
                 double height, double phase) {
  for (int32_t x = r.x1; x <= r.x2; ++x) {
    const int32_t far_top = horizon - ridge(x, height, phase);
    // The near range starts 20 rows lower at 0.7 of the height, and its shifted phase keeps it
    // from repeating the far outline.
    const int32_t near_top = horizon + 20 - ridge(x, height * 0.7, phase + 1.4);
    for (int32_t y = std::max(far_top, r.y1); y <= r.y2; ++y) {
      const bool is_near = y >= near_top;
      // Depth counts from the top of the range the pixel is in, with 1 for 160 rows. The near
      // ground darkens from shade 7 to 1 over that distance and is held there, while the far
      // ground slowly lightens from 4.
      const double depth = (y - (is_near ? near_top : far_top)) / 160.0;
      c.put(x, y, is_near ? dithered_shade(near, std::max(1.0, 7.0 - 6 * depth), x, y)
                          : dithered_shade(far, 4.0 + 2 * depth, x, y));
    }
  }
}

// A five-pointed star of outer radius `size`: inside when the even-odd rule
// over its ten corners says so.
void draw_star(Canvas& c, int32_t cx, int32_t cy, int32_t size, uint8_t colour) {
  double corners[10][2];
  for (int32_t k = 0; k < 10; ++k) {
    // The corners are 36 degrees apart starting straight up, with the inner ones at 19/46 of the
    // size: the medal's star of 46 has them at 19.
    const double a = -1.5707963 + k * 0.62831853, d = k % 2 ? size * 19.0 / 46.0 : size;
    corners[k][0] = cx + d * std::cos(a);
    corners[k][1] = cy + d * std::sin(a);
  }
  for (int32_t y = cy - size; y <= cy + size; ++y)
    for (int32_t x = cx - size - 2; x <= cx + size + 2; ++x) {
      bool inside = false;
      for (int32_t i = 0, j = 9; i < 10; j = i++) {
        const double yi = corners[i][1], yj = corners[j][1];
        // An edge counts when its ends lie on different sides of the pixel's centre row, which
        // also rules out level edges and so a division by zero. Each counted edge to the right of
        // the centre flips the answer.
        if ((yi > y + 0.5) != (yj > y + 0.5) &&
            x + 0.5 < (corners[j][0] - corners[i][0]) * (y + 0.5 - yi) / (yj - yi) + corners[i][0])
          inside = !inside;
      }
      if (inside) c.put(x, y, colour);
    }
}

// The measures are fixed and hang from the rectangle's top and middle; its height is not used. The
// badge ends 292 rows below the top, so the rectangle must be taller than that, as the 351 rows of
// ART_CENTRE are.
void draw_medal(Canvas& c, const Rect& r, MenuRamp ribbon, MenuRamp metal) {
  const int32_t cx = (r.x1 + r.x2) / 2, top = r.y1 + 30;
  for (int32_t y = top; y < top + 120; ++y)
    for (int32_t x = cx - 40; x <= cx + 40; ++x) {
      // Stripes of ten columns, numbered from 0 at the left edge; the last, number 8, is the
      // single column at the right. Numbers 1, 4 and 7 are yellow, and the others take shade 7 or
      // 9 of the ribbon's ramp.
      const int32_t stripe = (x - cx + 40) / 10;
      c.put(x, y, stripe % 3 == 1 ? menu_ramp_colour(RAMP_YELLOW, 12)
                                  : dithered_shade(ribbon, 7 + (stripe % 2) * 2, x, y));
    }
  // The dark disc is larger and two rows lower than the bright one over it, so its rim shows
  // thickest at the bottom and gives the badge depth.
  c.ellipse(cx, top + 190, 72, 72, menu_ramp_colour(metal, 6));
  c.ellipse(cx, top + 188, 66, 66, menu_ramp_colour(metal, 11));
  c.ellipse(cx, top + 188, 50, 50, menu_ramp_colour(metal, 8));
  draw_star(c, cx, top + 188, 46, menu_ramp_colour(metal, 14));
}

void draw_art(Canvas& c, Art art, const Rect& r) {
  // Screens without art pass an empty rectangle, so this has to come before the frame is drawn
  // around it.
  if (art == Art::NONE) return;
  // The frame reaches six pixels beyond the art on each side, which the rectangles of the callers
  // have to leave free.
  draw_panel(c, {r.x1 - 6, r.y1 - 6, r.x2 + 6, r.y2 + 6});
  // Three fifths down: for ART_LEFT, 373 rows from row 48, the horizon is row 271.
  const int32_t horizon = r.y1 + r.height() * 3 / 5;
  switch (art) {
    case Art::DUSK:
      draw_sky(c, r, RAMP_PURPLE, RAMP_ORANGE, horizon);
      // The sun, largest disc first so that the smaller ones stay visible: radius 60 at shade 10
      // down to radius 12 at shade 14. The hills come afterwards and can hide its lower part.
      for (int32_t k = 5; k > 0; --k)
        c.ellipse(r.x1 + r.width() * 2 / 3, horizon - 8, k * 12, k * 12,
                  menu_ramp_colour(RAMP_ORANGE, 15 - k));
      draw_ground(c, r, horizon, RAMP_PURPLE, RAMP_OLIVE, 80, 0.7);
      draw_helicopter(c, (r.x1 + r.x2) / 2, r.y1 + r.height() / 3, MENU_BLACK, 1.2);
      break;
    case Art::STEPPE:
      draw_sky(c, r, RAMP_SKY, RAMP_SKY, horizon);
      draw_ground(c, r, horizon, RAMP_TEAL, RAMP_GREEN, 40, 2.0);
      // A river coming nearer: it gains a column on each bank for every 12 rows below the horizon
      // and drifts right while the sine makes it wind. Its banks are held to the art's edges so
      // that it does not run over the frame.
      for (int32_t y = horizon + 10; y <= r.y2; ++y) {
        const int32_t x = (r.x1 + r.x2) / 2 + static_cast<int32_t>(40 * std::sin(y * 0.05)) + (y - horizon);
        c.fill(std::max(r.x1, x - (y - horizon) / 12 - 1), y, std::min(r.x2, x + (y - horizon) / 12 + 1), y,
               menu_ramp_colour(RAMP_BLUE, 9));
      }
      draw_helicopter(c, r.x1 + r.width() / 3, r.y1 + r.height() / 4, MENU_BLACK + 3, 0.6);
      break;
    case Art::DESERT:
      draw_sky(c, r, RAMP_SKY, RAMP_ORANGE, horizon);
      draw_ground(c, r, horizon, RAMP_BROWN, RAMP_SAND, 140, 4.1);
      draw_helicopter(c, r.x1 + r.width() * 2 / 3, r.y1 + r.height() / 4, MENU_BLACK + 3, 0.6);
      break;
    case Art::RANGE:
      draw_sky(c, r, RAMP_BLUE, RAMP_SKY, horizon);
      draw_ground(c, r, horizon, RAMP_OLIVE, RAMP_SAND, 25, 1.0);
      // Four targets from 40 columns inside the left edge to about as far from the right, every
      // second one 30 rows lower.
      for (int32_t k = 0; k < 4; ++k) {
        const int32_t x = r.x1 + 40 + k * (r.width() - 80) / 3, y = horizon + 40 + (k % 2) * 30;
        // The rings go from large to small, red, white and red, flattened as if lying on the
        // ground.
        for (int32_t ring = 3; ring > 0; --ring)
          c.ellipse(x, y, ring * 9, ring * 4, ring % 2 ? MENU_RED : MENU_WHITE);
      }
      break;
    case Art::WORLD:
      for (int32_t y = r.y1; y <= r.y2; ++y)
        for (int32_t x = r.x1; x <= r.x2; ++x)
          c.put(x, y, dithered_shade(RAMP_BLUE, 3 + 2 * std::sin(x * 0.05 + y * 0.03), x, y));
      // The grid goes over the sea but before the land, which then covers it.
      for (int32_t x = r.x1; x <= r.x2; x += 32) c.fill(x, r.y1, x, r.y2, menu_ramp_colour(RAMP_BLUE, 7));
      for (int32_t y = r.y1; y <= r.y2; y += 32) c.fill(r.x1, y, r.x2, y, menu_ramp_colour(RAMP_BLUE, 7));
      // The names and the red marks below use the same centres as the two lands. Moving a land
      // means changing its three lines together.
      draw_land(c, r.x1 + r.width() / 3, r.y1 + r.height() / 3, 95, 60, RAMP_GREEN, 0.4);
      draw_land(c, r.x1 + r.width() * 2 / 3, r.y1 + r.height() * 2 / 3, 85, 62, RAMP_SAND, 2.2);
      c.ellipse(r.x1 + r.width() / 3, r.y1 + r.height() / 3 + 14, 4, 4, MENU_RED);
      c.ellipse(r.x1 + r.width() * 2 / 3, r.y1 + r.height() * 2 / 3 + 14, 4, 4, MENU_RED);
      draw_stencil(c, "VURAV", r.x1 + r.width() / 3, r.y1 + r.height() / 3, 1, MENU_WHITE);
      draw_stencil(c, "AFGHAN", r.x1 + r.width() * 2 / 3, r.y1 + r.height() * 2 / 3, 1, MENU_WHITE);
      break;
    case Art::MEDAL_RED:
    case Art::MEDAL_LENIN:
    case Art::MEDAL_GOLD:
      c.fill(r.x1, r.y1, r.x2, r.y2, MENU_BLACK + 3);
      // The three medals share the red ribbon and the drawing; the metal's ramp is what tells them
      // apart.
      draw_medal(c, r, RAMP_RED,
                 art == Art::MEDAL_RED ? RAMP_RED : art == Art::MEDAL_LENIN ? RAMP_SAND : RAMP_YELLOW);
      break;
    case Art::RANK_LIEUTENANT:
    case Art::RANK_CAPTAIN:
    case Art::RANK_MAJOR:
    case Art::RANK_LIEUTENANT_COLONEL:
      c.fill(r.x1, r.y1, r.x2, r.y2, MENU_BLACK + 3);
      {
        // A shoulder board: a gold field, one stripe for the junior
        // officers and two for the senior, small stars or big ones.
        const bool senior = art == Art::RANK_MAJOR || art == Art::RANK_LIEUTENANT_COLONEL;
        // Four stars for a captain, two for either lieutenant rank and one for a major. The size
        // and place of the stars, set by the senior flag, keep the two pairs apart.
        const int32_t stars = art == Art::RANK_CAPTAIN ? 4 : art == Art::RANK_LIEUTENANT_COLONEL ? 2
                              : art == Art::RANK_LIEUTENANT ? 2 : 1;
        const int32_t cx = (r.x1 + r.x2) / 2, top = r.y1 + 30, bottom = r.y2 - 30;
        c.fill(cx - 50, top, cx + 50, bottom, menu_ramp_colour(RAMP_YELLOW, 9));
        c.ellipse(cx, top, 50, 22, menu_ramp_colour(RAMP_YELLOW, 9));
        // Two stripes stand 22 columns either side of the middle, which leaves 33 free columns
        // between them for a big star of radius 14. A single stripe takes the middle itself.
        for (int32_t k = 0; k < (senior ? 2 : 1); ++k) {
          const int32_t x = senior ? cx - 22 + 44 * k : cx;
          c.fill(x - 5, top - 10, x + 5, bottom, MENU_RED);
        }
        c.fill(cx - 4, top - 18, cx + 4, top - 10, menu_ramp_colour(RAMP_YELLOW, 5));  // the button
        const int32_t size = senior ? 14 : 8;
        for (int32_t k = 0; k < stars; ++k) {
          // Big stars stand between the stripes, one above the other.
          const int32_t y = senior ? bottom - 60 - 60 * k : bottom - 50 - (k >= 2 ? 70 : 0);
          // Small stars stand in pairs, 30 columns either side of the stripe. The captain's third
          // and fourth form a second pair 70 rows above the first.
          const int32_t x = senior ? cx : cx - 30 + 60 * (k % 2);
          draw_star(c, x, y, size, MENU_WHITE);
        }
      }
      break;
    // Already dealt with by the return at the top; it is listed so that the switch names every
    // value of Art.
    case Art::NONE:
      break;
  }
}

// The pictures drawn in this namespace all go through here, so the packing and the palette are
// settled in one place. The pixels must hold width times height bytes, row after row.
std::vector<uint8_t> encode(const std::vector<uint8_t>& pixels, int32_t width, int32_t height,
                            const uint8_t* palette) {
  return encode_picture({pixels.data(), width, height, width, palette, PICTURE_BYTERUN1, 0});
}

// Every pixel below `first` becomes the nearest colour from `first` up to
// the toolkit's colours.
void keep_to_colours(std::vector<uint8_t>& pixels, const uint8_t* palette, int first) {
  // The default of 0 means that the screen may use the whole palette.
  if (first <= 0) return;
  // The nearest colours are worked out once for the 256 indices and then looked up for each pixel,
  // which saves a search per pixel.
  uint8_t nearest[256];
  for (int c = 0; c < 256; ++c) {
    // Colours from `first` up keep their own index, the toolkit's included. Those below are
    // replaced by one from `first` to 245.
    nearest[c] = static_cast<uint8_t>(c);
    if (c >= first) continue;
    int best = INT32_MAX;
    for (int k = first; k < 246; ++k) {
      int d = 0;
      for (int i = 0; i < 3; ++i) d += (palette[3 * c + i] - palette[3 * k + i]) * (palette[3 * c + i] - palette[3 * k + i]);
      // The strict comparison lets the lowest index win when two colours are equally near.
      if (d < best) best = d, nearest[c] = static_cast<uint8_t>(k);
    }
  }
  for (uint8_t& p : pixels) p = nearest[p];
}

// Each plate's lit face, the picture of the button over it.
void add_lit_faces(std::vector<DataFile>& files, const std::vector<Plate>& plates,
                   const uint8_t* palette, int first_colour = 0) {
  for (const Plate& p : plates) {
    if (!p.lit) continue;
    std::vector<uint8_t> face(static_cast<std::size_t>(p.at.width()) * p.at.height());
    Canvas f{face, p.at.width(), p.at.height()};
    // The plate is drawn at the origin of a picture of its own size. As the size is the same as on
    // the screen, draw_plate chooses the same letter scale and the same places for everything.
    draw_plate(f, {0, 0, p.at.width() - 1, p.at.height() - 1}, p.label, true);
    // Given the same lowest colour as the plate's screen, so that the lit face keeps within the
    // screen's part of the palette.
    keep_to_colours(face, palette, first_colour);
    files.push_back({p.lit, encode(face, p.at.width(), p.at.height(), palette)});
  }
}

// The corner the toolkit's Exit and GoTo buttons sit in.
void draw_corner(Canvas& c) { draw_panel(c, {576, 434, 639, 479}, STEEL_DARK); }

// Draws the screen from back to front: camouflage, title, art, wells, guides, plates and the
// corner. Later parts cover earlier ones, so the order matters. The screen's file is added first
// and the lit faces of its plates after it.
void add_menu_picture(std::vector<DataFile>& files, const MenuPicture& m, const uint8_t* palette) {
  std::vector<uint8_t> pixels(PICTURE_WIDTH * PICTURE_HEIGHT);
  Canvas c{pixels, PICTURE_WIDTH, PICTURE_HEIGHT};
  draw_camouflage(c);
  // The slim band takes 20 rows instead of 31 and holds the name and title as one small line.
  if (m.slim_title) {
    draw_panel(c, {0, 0, 639, 19});
    draw_stencil(c, std::string("VREL  ") + m.title, 320, 10, 1, PAINT);
  } else {
    draw_panel(c, {0, 0, 639, 30});
    draw_stencil(c, "VREL", 50, 16, 2, PAINT);
    draw_stencil(c, m.title, 250, 16, 2, PAINT);
  }
  // A subtitle at row 412 is drawn double, one at 458 at normal size under the art or well.
  if (m.subtitle) draw_stencil(c, m.subtitle, 320, m.subtitle_y, m.subtitle_y < 440 ? 2 : 1, PAINT);
  draw_art(c, m.art, m.art_at);
  for (const Rect& w : m.wells) draw_well(c, w);
  // Four lines of one pixel make an outline. They come after the wells, whose dark floor would
  // otherwise cover them.
  for (const Rect& g : m.guides) {
    const uint8_t faint = MENU_BLACK + 8;
    c.fill(g.x1, g.y1, g.x2, g.y1, faint);
    c.fill(g.x1, g.y2, g.x2, g.y2, faint);
    c.fill(g.x1, g.y1, g.x1, g.y2, faint);
    c.fill(g.x2, g.y1, g.x2, g.y2, faint);
  }
  for (const Plate& p : m.plates) draw_plate(c, p.at, p.label, false);
  draw_corner(c);
  // Comes after the last drawing step, so that no part of the screen keeps a colour below its
  // lowest.
  keep_to_colours(pixels, palette, m.first_colour);
  files.push_back({m.file, encode(pixels, PICTURE_WIDTH, PICTURE_HEIGHT, palette)});
  add_lit_faces(files, m.plates, palette, m.first_colour);
}

// The quick-start options: a panel over the main screen's plates, its own
// plates lit by their buttons.
void add_quick_start_panel(std::vector<DataFile>& files, const uint8_t* palette) {
  // The plates stand in the rows of the main screen's first three, from 43, 101 and 160. The texts
  // are centred at W / 2 + 8 = 121, which is also the middle of a plate from 18 to 225.
  constexpr int32_t W = 226, H = 322;
  const std::vector<Plate> plates = {{{18, 43, 225, 86}, "ARCADE", "menuscrn\\arcade.bbm"},
                          {{18, 101, 225, 144}, "INVINCIBLE", "menuscrn\\invin.bbm"},
                          {{18, 160, 224, 203}, "TOP TEN", "menuscrn\\topten.bbm"}};
  std::vector<uint8_t> pixels(W * H);
  Canvas c{pixels, W, H};
  draw_panel(c, {0, 0, W - 1, H - 1});
  draw_stencil(c, "QUICK START", W / 2 + 8, 22, 1, PAINT_LIT);
  for (const Plate& p : plates) draw_plate(c, p.at, p.label, false);
  draw_stencil(c, "FLY AT ONCE", W / 2 + 8, 250, 1, PAINT);
  draw_stencil(c, "IN THE THEATRE", W / 2 + 8, 270, 1, PAINT);
  draw_stencil(c, "YOU CHOOSE", W / 2 + 8, 290, 1, PAINT);
  files.push_back({"menuscrn\\quick_op.bbm", encode(pixels, W, H, palette)});
  add_lit_faces(files, plates, palette);
}

// The two-player screen's panels: behind the port rows, behind the modem's
// rows, and where the combat options stand in the other modes.
void add_two_player_panels(std::vector<DataFile>& files, const uint8_t* palette) {
  struct Panel {
    const char* file;
    int32_t w, h;
    Rect well;
    std::vector<const char*> words;
  };
  // The last entry has words and no well, the other two a well and no words.
  const Panel panels[] = {
      {"menuscrn\\2p_2.lbm", 320, 102, {17, 2, 310, 99}, {}},
      {"menuscrn\\2p_3.lbm", 325, 259, {17, 0, 310, 246}, {}},
      {"menuscrn\\2p_4.lbm", 310, 100, {}, {"ONE SKY", "TWO CREWS"}},
  };
  for (const Panel& p : panels) {
    std::vector<uint8_t> pixels(static_cast<std::size_t>(p.w * p.h));
    Canvas c{pixels, p.w, p.h};
    draw_panel(c, {0, 0, p.w - 1, p.h - 1});
    // An entry's empty {} rectangle counts as one pixel wide, so a width above 1 is what marks a
    // real well.
    if (p.well.width() > 1) draw_well(c, p.well);
    int32_t y = 34;
    for (const char* word : p.words) {
      // The condensed letters come in when a word is wider than the panel less 20 columns. The
      // lines are centred on rows 34 and 70.
      draw_stencil(c, word, p.w / 2, y, 2, PAINT, p.w - 20);
      y += 36;
    }
    files.push_back({p.file, encode(pixels, p.w, p.h, palette)});
  }
}

// Places for the art, without the six-pixel frame that draw_art adds. ART_LEFT thus ends at column
// 398 with its frame, clear of the plates that start at 415 or 416.
const Rect ART_LEFT{22, 48, 392, 420};
const Rect ART_TOP{16, 46, 623, 296};
const Rect ART_CENTRE{170, 60, 470, 410};
// The mission select screen: its lists on the left, the theatre on the right
// where the info panel opens over it.
const Rect ART_MISSIONS{358, 42, 624, 364};
const Rect MISSION_LIST_WELL{16, 32, 326, 452};

// The mission select screen's info panels, one for each theatre's pictures:
// a well for the mission's description and the Commit button below it.
void add_mission_info_panels(std::vector<DataFile>& files, const uint8_t* palette) {
  constexpr int32_t W = 283, H = 346;
  // The five pictures are drawn alike and differ in their file names alone.
  for (const char* name : {"menuscrn\\afghan_b.lbm", "menuscrn\\afghan_p.lbm", "menuscrn\\vurav_p.lbm",
                           "menuscrn\\sara_p.lbm", "menuscrn\\korea_p.lbm"}) {
    std::vector<uint8_t> pixels(W * H);
    Canvas c{pixels, W, H};
    draw_panel(c, {0, 0, W - 1, H - 1});
    // The bevel goes two pixels further out, from column 2 to 280, and so stays on the panel of
    // 283.
    draw_well(c, {4, 4, W - 5, 306});
    draw_stencil(c, "BRIEF", 126, 322, 1, PAINT);  // between New and Commit
    files.push_back({name, encode(pixels, W, H, palette)});
  }
}

// The lobby's sixteen rows of 27 pixels from y = 24.
const Rect LOGIN_SLOTS_WELL{24, 22, 316, 458};

// A login slot's plate (288 by 27): sockets where the server mark, the
// texts and the marks fall, and the side's emblem at its right end.
void add_login_slot_plate(std::vector<DataFile>& files, const char* name, bool own_side, const uint8_t* palette) {
  constexpr int32_t W = 288, H = 27;
  std::vector<uint8_t> pixels(W * H);
  Canvas c{pixels, W, H};
  draw_panel(c, {0, 0, W - 1, H - 1}, own_side ? menu_ramp_colour(RAMP_GREEN, 4) : menu_ramp_colour(RAMP_BLUE, 4));
  c.fill(8, 4, 28, 22, STEEL_DARK);      // the server mark
  c.fill(35, 4, 248, 22, MENU_BLACK + 2);  // aircraft, name, score and marks
  // The emblem's radius of 10 covers columns 258 to 278, between the dark strip that ends at 248
  // and the plate's edge.
  const int32_t ex = 268, ey = 13;
  if (own_side) {
    c.ellipse(ex, ey, 10, 10, menu_ramp_colour(RAMP_GREEN, 2));
    draw_star(c, ex, ey, 9, MENU_RED);
  } else {
    c.ellipse(ex, ey, 10, 10, MENU_WHITE);
    // Two pixels smaller than the white disc, which leaves a white ring around the blue.
    c.ellipse(ex, ey, 8, 8, menu_ramp_colour(RAMP_BLUE, 6));
    draw_star(c, ex, ey, 7, MENU_WHITE);
  }
  files.push_back({name, encode(pixels, W, H, palette)});
}

// The small marks of a login slot, each drawn whole (no see-through pixels).
void add_login_marks(std::vector<DataFile>& files, const uint8_t* palette) {
  // Each mark brings its own drawing function. The lambdas must not capture anything, or they
  // would no longer convert to the plain function pointer; they work from the canvas and the
  // shared colours.
  struct Mark {
    const char* name;
    int32_t width, height;
    void (*draw)(Canvas&);
  };
  const Mark marks[] = {
      {"menuscrn\\server.bbm", 16, 15,
       [](Canvas& c) {
         // A mast with its waves: the machine that serves the game.
         c.fill(0, 0, 15, 14, menu_ramp_colour(RAMP_YELLOW, 11));
         // One pixel smaller on each side, so the yellow fill stays as a border.
         c.fill(1, 1, 14, 13, menu_ramp_colour(RAMP_ORANGE, 5));
         c.fill(7, 4, 8, 12, MENU_WHITE);
         c.fill(5, 12, 10, 12, MENU_WHITE);
         // Two waves on either side of the mast, three pixels each; the second is two columns
         // further out.
         for (int32_t k = 0; k < 2; ++k) {
           c.put(5 - 2 * k, 3, MENU_WHITE), c.put(4 - 2 * k, 5, MENU_WHITE), c.put(5 - 2 * k, 7, MENU_WHITE);
           c.put(10 + 2 * k, 3, MENU_WHITE), c.put(11 + 2 * k, 5, MENU_WHITE), c.put(10 + 2 * k, 7, MENU_WHITE);
         }
       }},
      {"menuscrn\\takenoff.bbm", 11, 13,
       [](Canvas& c) {
         // An arrow climbing: the player is in flight.
         c.fill(0, 0, 10, 12, MENU_BLACK + 2);
         // The arrow's head widens by a pixel on each side per row, from one pixel in row 1 to
         // nine in row 5.
         for (int32_t y = 1; y <= 5; ++y) c.fill(5 - (y - 1), y, 5 + (y - 1), y, menu_ramp_colour(RAMP_GREEN, 13));
         c.fill(4, 6, 6, 11, menu_ramp_colour(RAMP_GREEN, 11));
       }},
      {"menuscrn\\redflag.bbm", 13, 13, [](Canvas& c) {
         c.fill(0, 0, 12, 12, MENU_BLACK + 2);
         c.fill(2, 1, 2, 12, MENU_WHITE);
         c.fill(3, 1, 11, 6, MENU_RED);
       }},
      {"menuscrn\\blueflag.bbm", 13, 13, [](Canvas& c) {
         c.fill(0, 0, 12, 12, MENU_BLACK + 2);
         c.fill(2, 1, 2, 12, MENU_WHITE);
         c.fill(3, 1, 11, 6, menu_ramp_colour(RAMP_BLUE, 10));
       }},
  };
  // Size, drawing and name come from the table, so a further mark needs an entry there and nothing
  // here.
  for (const Mark& m : marks) {
    std::vector<uint8_t> pixels(static_cast<std::size_t>(m.width) * m.height);
    Canvas c{pixels, m.width, m.height};
    m.draw(c);
    files.push_back({m.name, encode(pixels, m.width, m.height, palette)});
  }
  add_login_slot_plate(files, "menuscrn\\russian.bbm", true, palette);
  add_login_slot_plate(files, "menuscrn\\american.bbm", false, palette);
}

// The table behind most of the menu. A plate's rectangle gives both its place on the screen and
// the size of its button's picture, so changing one changes two files. Art::NONE goes with an
// empty rectangle. The trailing values are the slim title, the guides and the lowest colour; the
// recognition screen spells out the first two just to reach the last, 168.
std::vector<MenuPicture> menu_pictures() {
  return {
      {"menuscrn\\exit.lbm", "QUIT", "LEAVE THE GAME?", 412, Art::DUSK, {120, 50, 520, 380},
       {{{267, 429, 367, 472}, "YES", "menuscrn\\yes.bbm"},
        {{370, 429, 473, 472}, "NO", "menuscrn\\no.bbm"}},
       {}},
      {"menuscrn\\main.lbm", "MAIN MENU", nullptr, 0, Art::DUSK, ART_LEFT,
       {{{416, 43, 622, 86}, "QUICK START", "menuscrn\\quick.bbm"},
        {{416, 101, 622, 144}, "FLIGHT", "menuscrn\\flight.bbm"},
        {{416, 160, 622, 202}, "PREFERENCES", "menuscrn\\prefs.bbm"},
        {{416, 218, 622, 261}, "PILOT LOG", "menuscrn\\log.bbm"}},
       {}},
      {"menuscrn\\topten.lbm", "TOP TEN", "THE BEST QUICK-START SCORES", 458, Art::NONE, {}, {},
       {{164, 134, 476, 344}}},
      {"menuscrn\\flight.lbm", "FLIGHT", nullptr, 0, Art::STEPPE, ART_LEFT,
       {{{416, 43, 622, 85}, "TRAINING", "menuscrn\\training.bbm"},
        {{416, 101, 622, 144}, "SINGLE MISSION", "menuscrn\\single.bbm"},
        {{416, 160, 622, 203}, "CAMPAIGN", "menuscrn\\campaign.bbm"},
        {{416, 218, 622, 261}, "TWO PLAYER", "menuscrn\\2player.bbm"},
        {{416, 276, 622, 319}, "NETWORK", "menuscrn\\netplay.bbm"}},
       {}},
      {"menuscrn\\world.lbm", "THEATRE", "CHOOSE WHERE TO FLY", 458, Art::WORLD, ART_LEFT,
       {{{415, 42, 622, 86}, "VURAV", "menuscrn\\w_vurav.bbm"},
        {{415, 159, 622, 203}, "AFGHAN", "menuscrn\\w_afghan.bbm"}},
       {}},
      {"menuscrn\\c_afghan.lbm", "AFGHAN CAMPAIGN", nullptr, 0, Art::DESERT, ART_TOP, {},
       {{8, 310, 592, 458}, {608, 310, 624, 437}}},
      {"menuscrn\\c_vurav.lbm", "VURAV CAMPAIGN", nullptr, 0, Art::STEPPE, ART_TOP, {},
       {{8, 310, 592, 458}, {608, 310, 624, 437}}},
      {"menuscrn\\afghan.lbm", "AFGHAN MISSIONS", nullptr, 0, Art::DESERT, ART_MISSIONS, {}, {MISSION_LIST_WELL}},
      {"menuscrn\\korea.lbm", "KOREA MISSIONS", nullptr, 0, Art::STEPPE, ART_MISSIONS, {}, {MISSION_LIST_WELL}},
      {"menuscrn\\c_korea.lbm", "KOREA CAMPAIGN", nullptr, 0, Art::STEPPE, ART_TOP, {},
       {{8, 310, 592, 458}, {608, 310, 624, 437}}},
      {"menuscrn\\vurav.lbm", "VURAV MISSIONS", nullptr, 0, Art::STEPPE, ART_MISSIONS, {}, {MISSION_LIST_WELL}},
      {"menuscrn\\saratov.lbm", "TRAINING", nullptr, 0, Art::RANGE, ART_MISSIONS, {}, {MISSION_LIST_WELL}},
      {"menuscrn\\prefswin.lbm", "PREFERENCES", nullptr, 0, Art::NONE, {},
       {}, {{19, 23, 310, 240}, {20, 250, 310, 476}, {330, 23, 620, 106}, {330, 250, 620, 374}}, true,
       // The joystick diagram: the stick's square, the throttle's slot, the pedals' bar.
       {{441, 309, 509, 369}, {342, 304, 352, 375}, {345, 360, 429, 368}}},
      {"menuscrn\\log.lbm", "PILOT LOG", nullptr, 0, Art::NONE, {}, {},
       {{25, 50, 317, 274}, {28, 279, 320, 447}, {350, 43, 620, 118}, {350, 137, 531, 176},
        {432, 190, 616, 290}}},
      // The visual covers the left; the list and step buttons stand on the right.
      {"menuscrn\\v_recon.lbm", "RECOGNITION", nullptr, 0, Art::NONE, {},
       {{{416, 42, 518, 86}, "NEXT", "menuscrn\\rec_last.bbm"},
        {{520, 42, 623, 86}, "BACK", "menuscrn\\rec_next.bbm"},
        {{416, 100, 623, 144}, "AIRCRAFT", "menuscrn\\rec_air.bbm"},
        {{416, 159, 623, 203}, "VEHICLES", "menuscrn\\rec_vehc.bbm"},
        {{416, 217, 623, 261}, "SHIPS", "menuscrn\\rec_ship.bbm"}},
       {}, false, {}, 168},
      // The login slots fill the left from the top; the name, the options
      // and Takeoff sit in the right-hand well.
      {"menuscrn\\network.lbm", "NETWORK GAME", nullptr, 0, Art::STEPPE, {334, 32, 618, 174}, {},
       {LOGIN_SLOTS_WELL, {324, 190, 624, 394}}, true},
      // Wells behind the rows always shown: the link, the port or channel,
      // the message box and the game's options; the modem's rows have panels.
      {"menuscrn\\2p_1.lbm", "TWO PLAYER GAME", nullptr, 0, Art::NONE, {}, {},
       {{17, 18, 310, 74}, {328, 18, 621, 184}, {328, 208, 621, 388}}, true},
      {"menuscrn\\prm_lt.lbm", "PROMOTION", "PROMOTED TO LIEUTENANT", 436, Art::RANK_LIEUTENANT, ART_CENTRE, {}, {}},
      {"menuscrn\\prm_cpt.lbm", "PROMOTION", "PROMOTED TO CAPTAIN", 436, Art::RANK_CAPTAIN, ART_CENTRE, {}, {}},
      {"menuscrn\\prm_mjr.lbm", "PROMOTION", "PROMOTED TO MAJOR", 436, Art::RANK_MAJOR, ART_CENTRE, {}, {}},
      {"menuscrn\\prm_lcol.lbm", "PROMOTION", "PROMOTED TO LIEUTENANT COLONEL", 436,
       Art::RANK_LIEUTENANT_COLONEL, ART_CENTRE, {}, {}},
      {"menuscrn\\med_red.lbm", "DECORATION", "ORDER OF THE RED STAR", 436, Art::MEDAL_RED, ART_CENTRE, {}, {}},
      {"menuscrn\\med_leni.lbm", "DECORATION", "ORDER OF VALOUR", 436, Art::MEDAL_LENIN, ART_CENTRE, {}, {}},
      {"menuscrn\\med_gold.lbm", "DECORATION", "GOLD STAR", 436, Art::MEDAL_GOLD, ART_CENTRE, {}, {}},
  };
}


// The payload panel: the helicopter seen from ahead on a steel plate, its
// stub wings' pylons empty, and below them the catalogue's ten weapons drawn
// where their hot areas lie, a copy on either side.
constexpr int32_t PAYLOAD_WIDTH = 544, PAYLOAD_HEIGHT = 403;
// Three shades each for the hull and the metal: dark for outlines, middle for faces and light for
// the side that catches the light.
const uint8_t HULL_DARK = menu_ramp_colour(RAMP_OLIVE, 3);
const uint8_t HULL = menu_ramp_colour(RAMP_OLIVE, 7);
const uint8_t HULL_LIGHT = menu_ramp_colour(RAMP_OLIVE, 11);
const uint8_t GLASS = menu_ramp_colour(RAMP_SKY, 9);
const uint8_t METAL_DARK = MENU_BLACK + 8;
const uint8_t METAL = MENU_BLACK + 15;
const uint8_t METAL_LIGHT = MENU_BLACK + 24;
const uint8_t WARHEAD = menu_ramp_colour(RAMP_RED, 8);
const uint8_t BOMB = menu_ramp_colour(RAMP_GREEN, 6);
const uint8_t BOMB_LIGHT = menu_ramp_colour(RAMP_GREEN, 10);

// A weapon of the catalogue seen from the side, filling its hot area.
enum class Arm { ROCKETS_57, ROCKETS_80, R60, SPIRAL, KMGU, CANNON, FAB250, FAB500, OFAB250, FAE500 };

// Bodies, highlights and bands are scaled to the area. One of 27 by 31 gives radii of 12 and 11, a
// body raised three rows above the middle and a highlight up to the left. The fin goes first and
// shows above and below the body.
void draw_bomb_side(Canvas& c, const Rect& r, uint8_t body, uint8_t light, uint8_t band) {
  const int32_t cx = (r.x1 + r.x2) / 2, cy = (r.y1 + r.y2) / 2;
  const int32_t rx = r.width() / 2 - 1, ry = r.height() * 3 / 8;
  c.fill(cx - 2, r.y1, cx + 2, r.y2, METAL_DARK);  // the tail fin seen edge on
  c.ellipse(cx, cy - ry / 3, rx, ry, body);
  c.ellipse(cx - rx / 3, cy - ry / 2, rx / 3, ry / 3, light);
  c.fill(cx - rx + 2, cy, cx + rx - 2, cy + 1, band);
}

// Each weapon is drawn within the rectangle it is given, which is why add_payload_files can use
// the pods, the dispenser and the cannon again for the stations.
void draw_catalogue_arm(Canvas& c, Arm arm, const Rect& r) {
  const int32_t cx = (r.x1 + r.x2) / 2, cy = (r.y1 + r.y2) / 2;
  switch (arm) {
    case Arm::ROCKETS_57:
    case Arm::ROCKETS_80: {
      // A pod seen from ahead: a drum with its tubes.
      const int32_t radius = std::min(r.width(), r.height()) / 2 - 1;
      c.ellipse(cx, cy, radius, radius, METAL_DARK);
      c.ellipse(cx, cy, radius - 2, radius - 2, HULL);
      // The smaller rockets' tubes stand closer together, four pixels apart instead of five.
      const int32_t step = arm == Arm::ROCKETS_57 ? 4 : 5;
      for (int32_t y = -radius + 4; y <= radius - 4; y += step)
        for (int32_t x = -radius + 4; x <= radius - 4; x += step)
          if (x * x + y * y <= (radius - 4) * (radius - 4)) c.fill(cx + x - 1, cy + y - 1, cx + x, cy + y, MENU_BLACK);
      break;
    }
    case Arm::R60:
      c.fill(r.x1 + 4, cy - 2, r.x2 - 6, cy + 2, METAL_LIGHT);
      c.fill(r.x2 - 6, cy - 1, r.x2 - 1, cy + 1, WARHEAD);
      // Six strips, each a row taller above and below than the last, form the swept tail fins; the
      // nose is at the right.
      for (int32_t i = 0; i < 6; ++i) c.fill(r.x1 + 2 + i, cy - 2 - i, r.x1 + 3 + i, cy + 2 + i, METAL);
      c.fill(r.x2 - 12, cy - 5, r.x2 - 10, cy + 5, METAL);
      c.fill(r.x1 + 8, r.y1 + 2, r.x2 - 12, r.y1 + 4, METAL_DARK);  // the rail
      break;
    case Arm::SPIRAL:
      for (int32_t k = 0; k < 2; ++k) {
        // Two tubes of six rows, eight rows apart. They need 18 rows, and the area has 19.
        const int32_t y = r.y1 + 4 + k * 8;
        c.fill(r.x1 + 1, y, r.x2 - 1, y + 5, k ? HULL : HULL_LIGHT);
        c.fill(r.x1 + 1, y, r.x1 + 2, y + 5, MENU_BLACK);
      }
      break;
    case Arm::KMGU:
      c.fill(r.x1 + 3, r.y1 + 2, r.x2 - 3, r.y2 - 2, HULL_DARK);
      c.fill(r.x1 + 5, r.y1 + 4, r.x2 - 5, r.y2 - 4, HULL);
      for (int32_t y = r.y1 + 8; y < r.y2 - 6; y += 6) c.fill(r.x1 + 7, y, r.x2 - 7, y + 1, METAL_DARK);
      break;
    case Arm::CANNON:
      c.ellipse(cx, cy, r.width() / 2 - 2, r.height() / 2 - 2, METAL_DARK);
      c.ellipse(cx, cy, r.width() / 2 - 4, r.height() / 2 - 4, METAL);
      c.fill(cx - 5, r.y2 - 6, cx - 4, r.y2, MENU_BLACK);
      c.fill(cx + 4, r.y2 - 6, cx + 5, r.y2, MENU_BLACK);
      break;
    // The bombs share one drawing, so the body colour and the band are what tell them apart.
    case Arm::FAB250: draw_bomb_side(c, r, BOMB, BOMB_LIGHT, PAINT); break;
    case Arm::FAB500: draw_bomb_side(c, r, BOMB, BOMB_LIGHT, WARHEAD); break;
    case Arm::OFAB250: draw_bomb_side(c, r, METAL, METAL_LIGHT, WARHEAD); break;
    case Arm::FAE500: draw_bomb_side(c, r, menu_ramp_colour(RAMP_SKY, 6), menu_ramp_colour(RAMP_SKY, 11), PAINT); break;
  }
}

// Either area may come first, as the two are drawn in the same way.
struct CatalogueArt {
  Arm arm;
  Rect left, right;
  const char* label;
};

std::vector<CatalogueArt> catalogue_art() {
  // Turns a corner and a size into inclusive corners: area(77, 254, 30, 28) becomes {77, 254, 106,
  // 281}.
  const auto area = [](int32_t x, int32_t y, int32_t w, int32_t h) { return Rect{x, y, x + w - 1, y + h - 1}; };
  return {
      {Arm::ROCKETS_57, area(77, 254, 30, 28), area(437, 254, 30, 28), "57"},
      {Arm::ROCKETS_80, area(116, 253, 30, 32), area(395, 253, 30, 32), "80"},
      {Arm::R60, area(35, 294, 42, 30), area(463, 294, 42, 30), "R60"},
      {Arm::SPIRAL, area(19, 261, 47, 19), area(473, 261, 47, 19), "9M114"},
      {Arm::KMGU, area(149, 262, 28, 32), area(364, 262, 28, 32), "KMGU"},
      {Arm::CANNON, area(202, 264, 25, 33), area(315, 264, 25, 33), "UPK"},
      {Arm::FAB250, area(130, 312, 27, 31), area(392, 312, 27, 31), "250"},
      {Arm::FAB500, area(332, 308, 31, 41), area(185, 308, 31, 41), "500"},
      {Arm::OFAB250, area(81, 308, 26, 27), area(432, 308, 26, 27), "OFAB"},
      {Arm::FAE500, area(229, 325, 26, 33), area(291, 325, 26, 33), "FAE"},
  };
}

// The helicopter from ahead: rotor disc edge on, the mast, the cabin with
// its two canopies, stub wings with their pylons and the wingtip rails.
void draw_front_view(Canvas& c) {
  // Parts are laid one over another from the rotor down, so their order decides what stays in
  // sight.
  const int32_t cx = PAYLOAD_WIDTH / 2;
  c.fill(40, 58, PAYLOAD_WIDTH - 41, 61, METAL_DARK);
  c.fill(cx - 3, 58, cx + 3, 100, METAL_DARK);
  c.ellipse(cx, 96, 22, 10, HULL_DARK);
  c.ellipse(cx, 150, 52, 56, HULL_DARK);
  c.ellipse(cx, 150, 49, 53, HULL);
  // The light ellipse sits up and to the left, and the next one covers it except for a crescent,
  // which gives the cabin its highlight.
  c.ellipse(cx - 12, 140, 40, 44, HULL_LIGHT);
  c.ellipse(cx, 150, 42, 46, HULL);
  c.ellipse(cx, 126, 30, 16, GLASS);     // the gunner's canopy
  c.ellipse(cx, 104, 20, 9, GLASS);      // the pilot's, above and behind
  c.fill(cx - 30, 126, cx + 30, 127, HULL_DARK);
  c.ellipse(cx, 206, 24, 14, HULL_DARK);  // the chin turret
  c.ellipse(cx, 210, 8, 8, MENU_BLACK);
  c.fill(cx - 1, 210, cx + 1, 236, METAL_DARK);
  // Both halves come from one set of measures, with side as the sign of the offset from the
  // middle.
  for (int32_t side = -1; side <= 1; side += 2) {
    // The stub wing, with a slight droop outward.
    for (int32_t x = 44; x <= 172; ++x) {
      const int32_t px = cx + side * x;
      // The wing drops a row for every 16 columns, from row 182 at the root to 190 at the tip. Its
      // body is eight rows deep, with a light top row and a dark seam at each multiple of 24.
      const int32_t y = 180 + x / 16;
      c.fill(px, y, px, y + 7, x % 24 == 0 ? HULL_DARK : HULL);
      c.put(px, y, HULL_LIGHT);
    }
    for (int32_t offset : {64, 94}) {
      const int32_t px = cx + side * offset;
      // The shackle uses the same slope as the wing, so it starts in the row just below it: at
      // offset 64 the wing ends at row 191 and the shackle begins at 192.
      c.fill(px - 3, 188 + offset / 16, px + 3, 194 + offset / 16, METAL_DARK);  // a pylon's shackle
    }
    const int32_t tip = cx + side * 150;
    // On the left side the rail runs towards smaller columns, so min and max put its ends in the
    // order that fill is given elsewhere.
    c.fill(std::min(tip, tip + side * 26), 198, std::max(tip, tip + side * 26), 201, METAL_DARK);  // the rail
    c.ellipse(cx + side * 60, 228, 8, 6, METAL_DARK);  // the wheels
  }
}

void add_payload_files(std::vector<DataFile>& files, const uint8_t* palette) {
  std::vector<uint8_t> pixels(PAYLOAD_WIDTH * PAYLOAD_HEIGHT);
  Canvas c{pixels, PAYLOAD_WIDTH, PAYLOAD_HEIGHT};
  draw_panel(c, {0, 0, PAYLOAD_WIDTH - 1, PAYLOAD_HEIGHT - 1});
  draw_well(c, {12, 30, PAYLOAD_WIDTH - 13, 240});
  // Fills the well's floor within its bevel. The horizon is the bottom row itself, so the sky
  // reaches all the way down and no ground is needed.
  draw_sky(c, {12, 30, PAYLOAD_WIDTH - 13, 240}, RAMP_BLUE, RAMP_SKY, 240);
  draw_front_view(c);
  draw_stencil(c, "PAYLOAD", PAYLOAD_WIDTH / 2, 16, 1, PAINT);
  draw_well(c, {12, 250, PAYLOAD_WIDTH - 13, 372});
  // Draws each weapon in both its areas, with its label starting two rows below the area's bottom
  // edge.
  for (const CatalogueArt& a : catalogue_art())
    for (const Rect& r : {a.left, a.right}) {
      draw_catalogue_arm(c, a.arm, r);
      c.text(a.label, r.x1, r.y2 + 2, 1, STEEL_LIGHT);
    }
  draw_well(c, {175, 380, 379, 399});
  files.push_back({"menuscrn\\payload.lbm", encode(pixels, PAYLOAD_WIDTH, PAYLOAD_HEIGHT, palette)});

  // The loads on their stations, seen from ahead, colour 0 clear.
  struct Station {
    const char* file;
    int32_t width, height;
    Arm arm;
  };
  // The sizes matter to the drawing below: the launch tubes are placed for a width of 48 and the
  // R60 for 32 by 32, while the other loads scale with their picture.
  const Station stations[] = {
      {"menuscrn\\b-8_li.lbm", 32, 32, Arm::ROCKETS_80},    {"menuscrn\\b-8_ri.lbm", 32, 32, Arm::ROCKETS_80},
      {"menuscrn\\b-8_lo.lbm", 32, 32, Arm::ROCKETS_80},    {"menuscrn\\b-8_ro.lbm", 32, 32, Arm::ROCKETS_80},
      {"menuscrn\\kmgu_li.lbm", 32, 32, Arm::KMGU},         {"menuscrn\\kmgu_ri.lbm", 32, 32, Arm::KMGU},
      {"menuscrn\\ub32a_li.lbm", 32, 32, Arm::ROCKETS_57},  {"menuscrn\\ub32a_ri.lbm", 32, 32, Arm::ROCKETS_57},
      {"menuscrn\\ub32a_lo.lbm", 32, 32, Arm::ROCKETS_57},  {"menuscrn\\ub32a_ro.lbm", 32, 32, Arm::ROCKETS_57},
      {"menuscrn\\fb250_li.lbm", 32, 32, Arm::FAB250},      {"menuscrn\\fb250_ri.lbm", 16, 16, Arm::FAB250},
      {"menuscrn\\fb250_lo.lbm", 16, 16, Arm::FAB250},      {"menuscrn\\fb250_ro.lbm", 16, 16, Arm::FAB250},
      {"menuscrn\\fab500_l.lbm", 32, 32, Arm::FAB500},      {"menuscrn\\fab500_r.lbm", 32, 32, Arm::FAB500},
      {"menuscrn\\ofab_li.lbm", 16, 16, Arm::OFAB250},      {"menuscrn\\ofab_ri.lbm", 16, 16, Arm::OFAB250},
      {"menuscrn\\ofab_lo.lbm", 16, 16, Arm::OFAB250},      {"menuscrn\\ofab_ro.lbm", 16, 16, Arm::OFAB250},
      {"menuscrn\\fae_li.lbm", 16, 16, Arm::FAE500},        {"menuscrn\\fae_ri.lbm", 16, 16, Arm::FAE500},
      {"menuscrn\\r-60_lo.lbm", 32, 32, Arm::R60},          {"menuscrn\\r-60_ro.lbm", 32, 32, Arm::R60},
      {"menuscrn\\9m114_lw.lbm", 48, 16, Arm::SPIRAL},      {"menuscrn\\9m114_rw.lbm", 48, 16, Arm::SPIRAL},
      {"menuscrn\\9m114_lo.bbm", 48, 32, Arm::SPIRAL},      {"menuscrn\\9m114_ro.lbm", 48, 32, Arm::SPIRAL},
      {"menuscrn\\upk23_li.lbm", 16, 32, Arm::CANNON},      {"menuscrn\\upk23_ri.lbm", 16, 32, Arm::CANNON},
      {"menuscrn\\upk23_lo.lbm", 16, 32, Arm::CANNON},      {"menuscrn\\upk23_ro.lbm", 16, 32, Arm::CANNON},
  };
  for (const Station& s : stations) {
    std::vector<uint8_t> load(static_cast<std::size_t>(s.width * s.height), 0);
    Canvas l{load, s.width, s.height};
    const int32_t cx = s.width / 2;
    // Takes the three top rows; the loads drawn from a rectangle start at row 3 beneath it.
    l.fill(cx - 1, 0, cx + 1, 2, METAL_DARK);  // the shackle
    switch (s.arm) {
      case Arm::SPIRAL:
        // Two launch tubes side by side (four, two deep, on the outer pair).
        for (int32_t row = 0; row < s.height / 16; ++row)
          for (int32_t k = 0; k < 2; ++k) {
            // The tubes are centred at columns 12 and 36 and at rows 8 and 23. A picture 16 rows
            // high gets one row of tubes, one of 32 gets two.
            const int32_t tx = 12 + k * 24, ty = 8 + row * 15;
            l.ellipse(tx, ty, 7, 6, HULL_DARK);
            l.ellipse(tx, ty, 5, 4, MENU_BLACK);
            l.put(tx, ty, WARHEAD);
          }
        l.fill(6, 1, s.width - 7, 2, METAL_DARK);
        break;
      case Arm::R60:
        l.fill(cx - 6, 3, cx + 6, 6, METAL_DARK);  // the rail
        l.ellipse(cx, 16, 4, 4, METAL_LIGHT);
        // The fins cross the body in front of it, and the red dot goes on last to mark the nose.
        l.fill(cx - 12, 15, cx + 12, 17, METAL);   // the fins, edge on
        l.fill(cx - 1, 5, cx + 1, 27, METAL);
        l.put(cx, 16, WARHEAD);
        break;
      default: {
        // Starts below the shackle, so that its three rows stay visible.
        const Rect whole{0, 3, s.width - 1, s.height - 1};
        if (s.arm == Arm::CANNON || s.arm == Arm::KMGU || s.arm == Arm::ROCKETS_57 || s.arm == Arm::ROCKETS_80) {
          draw_catalogue_arm(l, s.arm, whole);
        } else {
          // A bomb from ahead: its body and the cross of its tail fins.
          const int32_t r = std::min(s.width, s.height - 3) / 2 - 1;
          const int32_t cy = 3 + (s.height - 3) / 2;
          l.fill(cx - r, cy, cx + r, cy, METAL_DARK);
          l.fill(cx, cy - r, cx, cy + r, METAL_DARK);
          l.ellipse(cx, cy, r * 2 / 3, r * 2 / 3,
                    s.arm == Arm::OFAB250 ? METAL : s.arm == Arm::FAE500 ? menu_ramp_colour(RAMP_SKY, 6) : BOMB);
          // The max keeps the highlight at least a pixel in radius should a picture be small
          // enough for r / 4 to come to 0.
          l.ellipse(cx - r / 4, cy - r / 4, std::max(1, r / 4), std::max(1, r / 4), METAL_LIGHT);
        }
        break;
      }
    }
    files.push_back({s.file, encode(load, s.width, s.height, palette)});
  }
}

}  // namespace

// Builds the palette once and hands it to the steps that need it. Each shown step appends to files
// and leaves what is there alone. The log screen's step makes its own copy with the same
// make_menu_palette, so its medals agree with the screens in colour.
void add_menu_screen_files(std::vector<DataFile>& files) {
  uint8_t palette[PICTURE_PALETTE_BYTES];
  make_menu_palette(palette);
  for (const MenuPicture& m : menu_pictures()) add_menu_picture(files, m, palette);
  add_quick_start_panel(files, palette);
  add_two_player_panels(files, palette);
  add_mission_info_panels(files, palette);
  add_login_marks(files, palette);
  add_payload_files(files, palette);
  add_log_screen_files(files);
  add_control_device_files(files);
  add_manual_files(files);
  add_recognition_files(files);
}

}  // namespace vrel::data_builder
