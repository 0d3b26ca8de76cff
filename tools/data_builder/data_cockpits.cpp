// The cockpits: the pilot's and the gunner's panoramic pictures, their
// palette and the instrument pictures the dials and lamps are made of.
// Everything is drawn in the cockpit's 32 colours:
//   224, 226 the master horizon's sky and ground
//   225, 227, 228 lamps lit (red, amber, green); 229 a lamp unlit
//   230     instrument ink, left alone by the shading masks, and the
//           helmet sight's day colour: a deep phosphor green
//   231-249 the panels' metal, dark to light (238 the mid tone)
//   250-252 markings and needles (lit by the instrument lights)
//   253-255 dial faces and bezels (dimmed by the instrument lights)
// Colour 0 is the glass the scene shows through.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "library/graphics/picture.h"
#include "source/avionics/cockpits.h"
#include "tools/data_builder/data_builder.h"

namespace vrel::data_builder {

namespace {

constexpr uint8_t GLASS = 0;
constexpr uint8_t LAMP_RED = 225, LAMP_AMBER = 227, LAMP_GREEN = 228, LAMP_UNLIT = 229;
constexpr uint8_t INK = SHADING_SKIP_COLOUR;
constexpr uint8_t METAL = 231;  // 19 shades
constexpr int METAL_SHADES = 19;
constexpr uint8_t MARK_WHITE = 250, MARK_YELLOW = 251, NEEDLE = 252;
constexpr uint8_t FACE = 253, FACE_INNER = 254, BEZEL = 255;
constexpr double PI = 3.141592653589793;

uint8_t metal(int shade) { return static_cast<uint8_t>(METAL + std::clamp(shade, 0, METAL_SHADES - 1)); }

// A 3 by 5 font for the lamp labels and the read-outs: five rows of three
// bits, top row first.
struct TinyGlyph {
  char c;
  uint16_t rows;
};
constexpr TinyGlyph tiny_font[] = {
    {'A', 0b010101111101101}, {'B', 0b110101110101110}, {'C', 0b011100100100011},
    {'D', 0b110101101101110}, {'E', 0b111100110100111}, {'F', 0b111100110100100},
    {'G', 0b011100101101011}, {'H', 0b101101111101101}, {'I', 0b111010010010111},
    {'J', 0b001001001101010}, {'K', 0b101101110101101}, {'L', 0b100100100100111},
    {'M', 0b101111111101101}, {'N', 0b110101101101101}, {'O', 0b010101101101010},
    {'P', 0b110101110100100}, {'Q', 0b010101101110011}, {'R', 0b110101110101101},
    {'S', 0b011100010001110}, {'T', 0b111010010010010}, {'U', 0b101101101101111},
    {'V', 0b101101101101010}, {'W', 0b101101111111101}, {'X', 0b101101010101101},
    {'Y', 0b101101010010010}, {'Z', 0b111001010100111}, {'0', 0b111101101101111},
    {'1', 0b010110010010111}, {'2', 0b110001010100111}, {'3', 0b110001010001110},
    {'4', 0b101101111001001}, {'5', 0b111100110001110}, {'6', 0b011100111101111},
    {'7', 0b111001010010010}, {'8', 0b111101111101111}, {'9', 0b111101111001110},
    {'-', 0b000000111000000}, {'/', 0b001001010100100},
};

uint16_t tiny_rows(char c) {
  for (const TinyGlyph& g : tiny_font)
    if (g.c == c) return g.rows;
  return 0;
}

// A picture being drawn, clipped to its size.
struct Art {
  int32_t width, height;
  std::vector<uint8_t> pixels;
  Art(int32_t w, int32_t h, uint8_t colour) : width(w), height(h), pixels(w * h, colour) {}
  uint8_t& at(int32_t x, int32_t y) { return pixels[y * width + x]; }
  void dot(int32_t x, int32_t y, uint8_t colour) {
    if (x >= 0 && y >= 0 && x < width && y < height) at(x, y) = colour;
  }
  void box(int32_t x, int32_t y, int32_t w, int32_t h, uint8_t colour) {
    for (int32_t j = y; j < y + h; ++j)
      for (int32_t i = x; i < x + w; ++i) dot(i, j, colour);
  }
  // A raised (or, with `sunk`, a recessed) frame around a box.
  void bevel(int32_t x, int32_t y, int32_t w, int32_t h, bool sunk) {
    const uint8_t top = sunk ? metal(2) : metal(15), bottom = sunk ? metal(15) : metal(2);
    box(x, y, w, 1, top);
    box(x, y, 1, h, top);
    box(x, y + h - 1, w, 1, bottom);
    box(x + w - 1, y, 1, h, bottom);
  }
  // Pixels whose centre lies within the ring between radii r1 and r2.
  void ring(double cx, double cy, double r1, double r2, uint8_t colour) {
    for (int32_t y = 0; y < height; ++y)
      for (int32_t x = 0; x < width; ++x) {
        const double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
        if (d >= r1 && d < r2) at(x, y) = colour;
      }
  }
  void line(double x1, double y1, double x2, double y2, uint8_t colour) {
    const int32_t steps = static_cast<int32_t>(std::max(std::fabs(x2 - x1), std::fabs(y2 - y1))) + 1;
    for (int32_t s = 0; s <= steps; ++s) {
      const double t = static_cast<double>(s) / steps;
      dot(static_cast<int32_t>(std::floor(x1 + (x2 - x1) * t)),
          static_cast<int32_t>(std::floor(y1 + (y2 - y1) * t)), colour);
    }
  }
  void text(const char* s, int32_t x, int32_t y, uint8_t colour) {
    for (; *s; ++s, x += 4) {
      const uint16_t rows = tiny_rows(*s);
      for (int32_t r = 0; r < 5; ++r)
        for (int32_t c = 0; c < 3; ++c)
          if (rows & (1u << (14 - r * 3 - c))) dot(x + c, y + r, colour);
    }
  }
  void centred_text(const char* s, int32_t y, uint8_t colour) {
    const auto n = static_cast<int32_t>(std::strlen(s));
    text(s, (width - (n * 4 - 1)) / 2, y, colour);
  }
  // Copies another picture in at (x, y); `masked`: its colour 0 left out.
  void paste(const Art& a, int32_t x, int32_t y, bool masked) {
    for (int32_t j = 0; j < a.height; ++j)
      for (int32_t i = 0; i < a.width; ++i) {
        const uint8_t p = a.pixels[j * a.width + i];
        if (!masked || p != 0) dot(x + i, y + j, p);
      }
  }
};

// A round dial face on the panel: the bezel ring, the face, `ticks` marks
// over `sweep` degrees from `start` (clockwise from the top), every
// `major`-th long and light.
Art round_gauge(int32_t w, int32_t h, int ticks, int major, double start, double sweep,
                const char* label) {
  Art a(w, h, metal(7));
  const double cx = w / 2.0, cy = h / 2.0, r = std::min(w, h) / 2.0;
  a.ring(cx, cy, 0, r, BEZEL);
  a.ring(cx, cy, r - 1, r, metal(3));
  a.ring(cx, cy, 0, r - 2.5, FACE);
  a.ring(cx, cy, 0, r * 0.18, FACE_INNER);
  for (int k = 0; k < ticks; ++k) {
    const double angle = (start + sweep * k / (sweep >= 360 ? ticks : ticks - 1)) * PI / 180;
    const bool big = k % major == 0;
    const double r1 = r - (big ? 8.5 : 5.5), r2 = r - 3;
    a.line(cx + r1 * std::sin(angle), cy - r1 * std::cos(angle), cx + r2 * std::sin(angle),
           cy - r2 * std::cos(angle), big ? MARK_WHITE : MARK_YELLOW);
  }
  if (label) a.centred_text(label, static_cast<int32_t>(cy + r * 0.35), MARK_YELLOW);
  return a;
}

// A bezel around a round window: colour 0 inside, where the instrument shows.
Art round_bezel(int32_t w, int32_t h) {
  Art a(w, h, metal(7));
  const double cx = w / 2.0, cy = h / 2.0, r = std::min(w, h) / 2.0;
  a.ring(cx, cy, 0, r, BEZEL);
  a.ring(cx, cy, r - 1, r, metal(3));
  a.ring(cx, cy, 0, r - 3, GLASS);
  // The aircraft symbol and the bank marks stay on the glass.
  a.line(cx - r * 0.5, cy, cx - r * 0.15, cy, NEEDLE);
  a.line(cx + r * 0.15, cy, cx + r * 0.5, cy, NEEDLE);
  a.dot(static_cast<int32_t>(cx), static_cast<int32_t>(cy), NEEDLE);
  for (int k = -2; k <= 2; ++k) {
    const double angle = k * 30 * PI / 180;
    a.line(cx + (r - 3) * std::sin(angle), cy - (r - 3) * std::cos(angle),
           cx + (r - 6) * std::sin(angle), cy - (r - 6) * std::cos(angle), MARK_WHITE);
  }
  return a;
}

// A rectangular frame with a window (colour 0) `border` pixels in.
Art frame_bezel(int32_t w, int32_t h, int32_t border) {
  Art a(w, h, BEZEL);
  a.bevel(0, 0, w, h, false);
  a.box(border, border, w - 2 * border, h - 2 * border, GLASS);
  a.bevel(border - 1, border - 1, w - 2 * border + 2, h - 2 * border + 2, true);
  return a;
}

// The attitude ball as at rest: light sky over dark ground.
Art attitude_ball(int32_t w, int32_t h) {
  Art a(w, h, metal(7));
  const double cx = w / 2.0, cy = h / 2.0, r = std::min(w, h) / 2.0;
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x)
      if (std::hypot(x + 0.5 - cx, y + 0.5 - cy) < r - 2)
        a.at(x, y) = y < cy ? metal(14 - static_cast<int>(4 * (cy - y) / r)) : metal(3);
  a.line(cx - r, cy, cx + r, cy, MARK_WHITE);
  for (int k = 1; k <= 2; ++k) {
    a.line(cx - r * 0.2, cy - k * r * 0.25, cx + r * 0.2, cy - k * r * 0.25, MARK_WHITE);
    a.line(cx - r * 0.2, cy + k * r * 0.25, cx + r * 0.2, cy + k * r * 0.25, MARK_WHITE);
  }
  return a;
}

// A shading mask: the mid tone over the middle, darker towards the edges
// (a curved glass); 0 outside an ellipse when `round`.
Art shading_mask(int32_t w, int32_t h, bool round) {
  Art a(w, h, 0);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      const double u = (x + 0.5) / w * 2 - 1, v = (y + 0.5) / h * 2 - 1;
      const double d = round ? std::hypot(u, v) : std::fabs(u);
      if (d >= 1) continue;
      a.at(x, y) = static_cast<uint8_t>(SHADING_MASK_BASE - static_cast<int>(d * d * 5));
    }
  return a;
}

// Glyphs side by side in one picture of `count` cells stored one after
// another: each cell w by h with the glyph at (gx, gy).
Art glyph_cells(const char* glyphs, int32_t w, int32_t h, int32_t gx, int32_t gy, uint8_t ink,
                uint8_t paper) {
  const auto count = static_cast<int32_t>(std::strlen(glyphs));
  Art a(w, h * count, paper);
  for (int32_t i = 0; i < count; ++i) {
    const char s[2] = {glyphs[i], 0};
    a.text(s, gx, i * h + gy, ink);
  }
  return a;
}

// A lamp of w by h: a lit or unlit colour in a dark rim, its label in the
// other tone.
Art lamp(int32_t w, int32_t h, uint8_t colour, bool lit, const char* label) {
  Art a(w, h, INK);
  a.box(1, 1, w - 2, h - 2, lit ? colour : LAMP_UNLIT);
  if (label) a.centred_text(label, (h - 5) / 2, lit ? INK : metal(9));
  return a;
}

Art slip_tube(int32_t w, int32_t h) {
  Art a(w, h, metal(6));
  a.box(2, 2, w - 4, h - 4, FACE_INNER);
  a.bevel(1, 1, w - 2, h - 2, true);
  a.box(w / 2 - 4, 2, 1, h - 4, MARK_WHITE);
  a.box(w / 2 + 4, 2, 1, h - 4, MARK_WHITE);
  return a;
}

Art ball(int32_t size) {
  Art a(size, size, 0);
  a.ring(size / 2.0, size / 2.0, 0, size / 2.0, INK);
  a.dot(size / 2 - 1, size / 2 - 1, metal(12));
  return a;
}

// The radar warning display: a dark face with the bearing rings.
Art rwr_background() {
  Art a(79, 75, metal(5));
  a.box(2, 2, 75, 71, FACE);
  a.ring(39.5, 33, 27, 28, metal(9));
  a.ring(39.5, 33, 14, 15, metal(9));
  a.line(39.5, 5, 39.5, 61, metal(8));
  a.line(11, 33, 68, 33, metal(8));
  a.text("RWR", 3, 3, MARK_YELLOW);
  a.bevel(0, 0, 79, 75, true);
  return a;
}

Art rwr_lock() {
  Art a(33, 17, 0);
  a.box(0, 0, 33, 1, LAMP_RED);
  a.box(0, 16, 33, 1, LAMP_RED);
  a.box(0, 0, 1, 17, LAMP_RED);
  a.box(32, 0, 1, 17, LAMP_RED);
  a.text("LOCK", 9, 6, LAMP_RED);
  return a;
}

// Two engine bars and the rotor's, filled upwards from the bottom row.
Art engine_gauges() {
  Art a(28, 53, FACE);
  for (int32_t x : {0, 9, 26}) a.box(x, 0, 2, 53, FACE_INNER);
  for (int32_t k = 0; k <= 10; ++k) {
    const int32_t y = 52 - k * 5;
    a.box(3, y, k % 5 == 0 ? 4 : 2, 1, MARK_WHITE);
    a.box(12, y, k % 5 == 0 ? 4 : 2, 1, MARK_WHITE);
    a.box(22, y, k % 5 == 0 ? 3 : 2, 1, MARK_WHITE);
  }
  a.box(3, 52 - 44, 13, 1, LAMP_RED);  // over-speed
  a.text("L", 3, 1, MARK_YELLOW);
  a.text("R", 12, 1, MARK_YELLOW);
  a.text("N", 19, 1, MARK_YELLOW);
  return a;
}

// The master compass's card numerals, one a tick every 30 degrees: the
// cardinal letters, a dot between them.
Art compass_numerals(int32_t w, int32_t h) {
  Art a = glyph_cells("N  E  S  W  ", w, h, 1, 1, MARK_WHITE, 0);
  for (int32_t k = 0; k < 12; ++k)
    if (k % 3) a.dot(w / 2, k * h + h / 2, MARK_WHITE);
  return a;
}

Art cursor_bar(int32_t w, int32_t h) {
  Art a(w, h, 0);
  if (w < h) a.box(w / 2, 0, 1, h, MARK_WHITE);
  if (h < w) a.box(0, h / 2, w, 1, MARK_WHITE);
  if (w == h) {
    a.box(w / 2, 0, 1, h, MARK_WHITE);
    a.box(0, h / 2, w, 1, MARK_WHITE);
    a.dot(w / 2, h / 2, 0);
  }
  return a;
}

// The 18 warning lamps' labels, in the lamps' order.
constexpr const char* warning_labels[18] = {"NAV", "LENG", "RENG", "",    "TRQ",  "RPM",
                                            "COM", "IRJ",  "TWI",  "HUD", "LLTV", "FLIR",
                                            "GUN", "HMD",  "LSR",  "FUEL", "GEAR", "FIRE"};

Art warning_lamps() {
  Art a(20, 12 * 36, 0);
  for (int k = 0; k < 18; ++k) {
    const uint8_t colour = k == 17 || k == 1 || k == 2 ? LAMP_RED : LAMP_AMBER;
    a.paste(lamp(20, 12, colour, true, warning_labels[k]), 0, 24 * k, false);
    a.paste(lamp(20, 12, colour, false, warning_labels[k]), 0, 24 * k + 12, false);
  }
  return a;
}

Art rwr_lamps(bool lit) {
  Art a(9, 9 * 29, 0);
  for (int k = 0; k < 29; ++k) {
    Art l(9, 9, 0);
    // Bearing and elevation green, the time ring amber, the bottom row red.
    const uint8_t colour = k >= 27 ? LAMP_RED : k >= 10 && k <= 24 ? LAMP_AMBER : LAMP_GREEN;
    l.ring(4.5, 4.5, 0, 4.5, lit ? colour : INK);
    if (lit) l.ring(4.5, 4.5, 0, 1.6, MARK_WHITE);
    a.paste(l, 0, 9 * k, false);
  }
  return a;
}

// Every instrument picture but the quit prompt (drawn with the flight's own
// screens), by file name.
Art instrument_art(const InstrumentPicture& p) {
  const std::string n = p.name;
  const int32_t w = p.width, h = p.height;
  if (n == "CLOCK.640") return round_gauge(w, h, 60, 5, 0, 360, nullptr);
  if (n == "MHOZBEZ.640" || n == "HOZBEZEL.640" || n == "SAIBEZ.640") return round_bezel(w, h);
  if (n == "HOZSHADE.640") return shading_mask(w, h, true);
  if (n == "COMSHADE.640" || n == "FUELSHAD.640" || n == "HSISHADS.640") return shading_mask(w, h, false);
  if (n == "HOZPITCH.640") {
    Art a(w, h, 0);
    for (int32_t y = 0; y < h; y += 5) a.box(y % 10 == 0 ? 0 : 2, y, y % 10 == 0 ? w : w - 4, 1, MARK_WHITE);
    return a;
  }
  if (n == "SAIBACK.640") return attitude_ball(w, h);
  if (n == "MAPBEZ.640") return frame_bezel(w, h, 4);
  if (n == "COMBEZEL.640") {
    Art a = frame_bezel(w, h, 3);
    a.box(w / 2, 0, 1, 4, NEEDLE);
    return a;
  }
  if (n == "ENGGAUGE.640") return engine_gauges();
  // The faces' marks follow their needles' travel.
  if (n == "RALT.640" || n == "GRALT.640") return round_gauge(w, h, 12, 2, 0, 355, "RAD");
  if (n == "ALT.640" || n == "GBARO.640") return round_gauge(w, h, 50, 5, 0, 360, "ALT");
  if (n == "VSI.640" || n == "GVSI.640") return round_gauge(w, h, 8, 2, 90, 360, "VSI");
  if (n == "AIRI.640" || n == "GAIR.640") return round_gauge(w, h, 10, 2, 0, 324, "KMH");
  if (n == "G_METER.640") return round_gauge(w, h, 7, 2, 270, 270, "G");
  if (n == "MCOMP.640") return round_gauge(w, h, 36, 3, 0, 360, nullptr);
  if (n == "HSINUMS.640") return compass_numerals(w, h);
  if (n == "HSISHADL.640") return shading_mask(w, h, false);
  if (n == "HSIBACK2.640") {
    Art a(w, h, INK);
    a.bevel(0, 0, w, h, true);
    return a;
  }
  if (n == "AWARNON.640") return lamp(w, h, LAMP_RED, true, nullptr);
  if (n == "AWARNOFF.640") return lamp(w, h, LAMP_RED, false, nullptr);
  if (n == "FUELGAUG.640") {
    Art a(w, h, INK);
    a.bevel(0, 0, w, h, true);
    a.text("FUEL", 1, 2, MARK_YELLOW);
    return a;
  }
  // Digits 0 to 9 then 0 again, so that the drum rolls over.
  // On the ink the shading masks leave alone, so only the digits curve.
  if (n == "DIGBAR.640") return glyph_cells("01234567890", w, 9, 1, 2, MARK_WHITE, INK);
  if (n == "SLIPBACK.640" || n == "GUN_SLIP.640") return slip_tube(w, h);
  if (n == "SLIPBALL.640" || n == "GUN_BALL.640") return ball(w);
  if (n == "WEAP_NOS.640") return glyph_cells("0123456789", w, h, 1, 1, LAMP_AMBER, FACE);
  if (n == "WEAPNOSL.640") return glyph_cells("0123456789", w, h, 1, 1, LAMP_GREEN, FACE);
  // Codes 0 to 25 the letters, 26 to 35 the digits, 36 '-', 37 '/', 38 blank.
  if (n == "WEAP_TXT.640")
    return glyph_cells("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-/ ", w, h, 1, 1, LAMP_GREEN, FACE);
  if (n == "LITE_ON.640" || n == "WEAP_LIT.640" || n == "AUTO_LIT.640")
    return lamp(w, h, LAMP_GREEN, true, nullptr);
  if (n == "GLITEL.640" || n == "GLITER.640" || n == "LITE_OFF.640")
    return lamp(w, h, LAMP_GREEN, false, nullptr);
  if (n == "VMAPBAR.640" || n == "HMAPBAR.640" || n == "CMAPBAR.640") return cursor_bar(w, h);
  if (n == "brakeon.640") return lamp(w, h, LAMP_AMBER, true, "BRK");
  if (n == "brakeoff.640") return lamp(w, h, LAMP_AMBER, false, "BRK");
  if (n == "uclup.640") return lamp(w, h, LAMP_RED, true, nullptr);
  if (n == "ucldown.640") return lamp(w, h, LAMP_GREEN, true, nullptr);
  if (n == "ucloff.640") return lamp(w, h, LAMP_GREEN, false, nullptr);
  if (n == "RWRBLAT.640") return rwr_background();
  if (n == "RWRLOCK.640") return rwr_lock();
  if (n == "RWR.640") return rwr_lamps(true);
  if (n == "RWROFF.640") return rwr_lamps(false);
  if (n == "WARNING.640") return warning_lamps();
  if (n == "TWION.640") return lamp(w, h, LAMP_AMBER, true, "TWI");
  if (n == "TWIOFF.640") return lamp(w, h, LAMP_AMBER, false, "TWI");
  throw BuildError("no art for the instrument picture " + n);
}

Art picture_art(const char* name) {
  const InstrumentPicture* p = find_instrument_picture(name);
  Art a = instrument_art(*p);
  if (a.width != p->width || a.height != p->height * p->count)
    throw BuildError(std::string("instrument picture of the wrong size: ") + name);
  return a;
}

// Where a masked panel's metal is: a pillar leaning into the picture's
// middle, an arched top edge for a wide panel, rounded corners otherwise;
// the row-masked kinds slope towards their open end.
bool panel_solid(const CockpitPanel& p, int32_t x, int32_t y) {
  if (!p.masked) return true;
  const double u = (x - p.x + 0.5) / p.width, v = (y - p.y + 0.5) / p.height;
  if (p.mask_kind == PANEL_MASK_LEFT) return u < 0.55 + 0.45 * v;
  if (p.mask_kind == PANEL_MASK_RIGHT) return u > 0.45 - 0.45 * v;
  if (p.height > 2 * p.width) {
    const bool left_half = p.x + p.width / 2 < PANORAMIC_WIDTH / 2;
    const double centre = left_half ? 0.3 + 0.4 * (1 - v) : 0.7 - 0.4 * (1 - v);
    return std::fabs(u - centre) < 0.3;
  }
  if (p.width > 2 * p.height) return v >= 0.55 * (2 * u - 1) * (2 * u - 1);
  // A large block holds a canopy strut rising towards the middle.
  if (p.height >= 100) {
    const bool left_half = p.x + p.width / 2 < PANORAMIC_WIDTH / 2;
    const double centre = left_half ? 0.85 - 0.7 * v : 0.15 + 0.7 * v;
    return std::fabs(u - centre) < 0.2;
  }
  const double r = 0.2;
  const double du = std::max({r - u, u - (1 - r), 0.0}), dv = std::max({r - v, v - (1 - r), 0.0});
  return du * du + dv * dv <= r * r;
}

constexpr int32_t bayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};

// The metal of the whole picture: every panel's solid part shaded top
// (light) to bottom (dark), outlined where it meets the glass.
template <std::size_t N>
Art panoramic_frame(const std::array<CockpitPanel, N>& panels) {
  Art a(PANORAMIC_WIDTH, PANORAMIC_HEIGHT, GLASS);
  std::vector<uint8_t> solid(a.pixels.size(), 0);
  for (const CockpitPanel& p : panels)
    for (int32_t y = p.y; y < p.y + p.height; ++y)
      for (int32_t x = p.x; x < p.x + p.width; ++x)
        if (panel_solid(p, x, y)) solid[y * PANORAMIC_WIDTH + x] = 1;
  auto is_solid = [&](int32_t x, int32_t y) {
    return x < 0 || y < 0 || x >= PANORAMIC_WIDTH || y >= PANORAMIC_HEIGHT ||
           solid[y * PANORAMIC_WIDTH + x] != 0;
  };
  for (int32_t y = 0; y < PANORAMIC_HEIGHT; ++y)
    for (int32_t x = 0; x < PANORAMIC_WIDTH; ++x) {
      if (!is_solid(x, y)) continue;
      const double shade = 12.0 - 7.0 * y / PANORAMIC_HEIGHT;
      const int s = static_cast<int>(shade) + ((shade - std::floor(shade)) * 16 > bayer[y & 3][x & 3]);
      uint8_t c = metal(s);
      if (!is_solid(x, y - 1) || !is_solid(x - 1, y)) c = metal(16);
      if (!is_solid(x, y + 1) || !is_solid(x + 1, y)) c = metal(1);
      a.at(x, y) = c;
    }
  return a;
}

void paste_dial_pictures(Art& a, bool gunner) {
  for (int32_t i = 0; i < NUM_DIALS; ++i) {
    const DialLayout& d = dial_layouts[i];
    if (is_gunners_dial(i) != gunner || i == 12 || i == 13 || i == 21) continue;  // never drawn
    if (d.background) {
      a.paste(picture_art(d.background), d.x, d.y, false);
    } else {
      a.paste(attitude_ball(d.width, d.height), d.x, d.y, false);
    }
    const InstrumentPicture* second = d.second ? find_instrument_picture(d.second) : nullptr;
    if (second && second->width == d.width && second->height == d.height)
      a.paste(picture_art(d.second), d.x, d.y, true);
    // A needle at rest on the round faces.
    if (d.width == d.height && d.background && i != 3) {
      const double cx = d.x + d.width / 2.0, cy = d.y + d.height / 2.0, r = d.width / 2.0 - 6;
      const double angle = (i * 47 % 360) * PI / 180;
      a.line(cx, cy, cx + r * std::sin(angle), cy - r * std::cos(angle), NEEDLE);
    }
  }
}

// Lamp positions of the pilot's warning panel, by lamp.
struct LampPlace {
  int k, x, y;
};
constexpr LampPlace warning_places[] = {
    {0, 821, 267}, {1, 694, 288}, {2, 694, 304}, {4, 694, 320},  {5, 694, 336},  {6, 821, 283},
    {11, 668, 304}, {12, 642, 304}, {15, 642, 320}, {16, 642, 336}, {17, 694, 272}, {7, 795, 267},
    {8, 796, 284}, {9, 821, 299}, {10, 668, 288}, {13, 668, 320}, {14, 668, 336},
};

void paste_pilots_lamps(Art& a) {
  const Art lamps = picture_art("WARNING.640");
  for (const LampPlace& l : warning_places) {
    Art off(20, 12, 0);
    std::copy_n(lamps.pixels.begin() + (2 * l.k + 1) * 240, 240, off.pixels.begin());
    a.paste(off, l.x, l.y, false);
  }
  a.paste(picture_art("RWRBLAT.640"), 1095, 0, false);
  a.paste(picture_art("brakeoff.640"), 604, 460, false);
  for (int32_t x : {597, 611, 625}) {
    a.paste(picture_art("ucloff.640"), x, 429, false);
    a.paste(picture_art("ucldown.640"), x, x == 611 ? 449 : 444, false);
  }
  const Art unlit = picture_art("GLITER.640");
  for (const auto& [x, y] : {std::pair{1111, 434}, {1126, 394}, {1173, 401}, {1220, 408}})
    a.paste(unlit, x, y, false);
}

// Switch rows on the side consoles, so that the faces beside the window
// are not bare metal.
void paste_console_switches(Art& a, int32_t top) {
  for (int32_t x0 : {40, 1320}) {
    for (int32_t row = 0; row < 3; ++row) {
      const int32_t y = top + 20 + row * 30;
      a.bevel(x0, y - 4, 540, 22, true);
      for (int32_t k = 0; k < 20; ++k) {
        const int32_t x = x0 + 12 + k * 26;
        a.box(x, y, 6, 12, metal(4));
        a.box(x + 2, y + (k * 7 + row * 3) % 3 * 3, 2, 5, metal(17));
        a.dot(x + 8, y + 2, (k + row) % 5 == 0 ? LAMP_GREEN : LAMP_UNLIT);
      }
    }
  }
}

Art pilots_cockpit() {
  Art a = panoramic_frame(initial_pilots_panels);
  // The instrument panel's recess behind the dials.
  a.box(640, 300, 640, 180, metal(5));
  a.bevel(640, 300, 640, 180, true);
  a.box(644, 344, 116, 132, metal(6));
  a.bevel(644, 344, 116, 132, false);
  paste_console_switches(a, 343);
  paste_dial_pictures(a, false);
  paste_pilots_lamps(a);
  a.paste(frame_bezel(168, 120, 4), 1104, 344, false);
  a.box(1108, 348, 160, 112, FACE);
  return a;
}

Art gunners_cockpit() {
  Art a = panoramic_frame(initial_gunners_panels);
  paste_console_switches(a, 369);
  // The sight's hood in the middle and its display.
  a.box(919, 296, 112, 73, metal(3));
  a.bevel(919, 296, 112, 73, false);
  a.box(931, 306, 88, 55, FACE);
  a.bevel(930, 305, 90, 57, true);
  a.text("TADS", 967, 330, MARK_YELLOW);
  // The weapon panel under the sight: rows of keys.
  a.box(760, 384, 400, 90, metal(5));
  a.bevel(760, 384, 400, 90, true);
  for (int32_t row = 0; row < 4; ++row)
    for (int32_t k = 0; k < 16; ++k) {
      a.box(770 + k * 24, 392 + row * 20, 16, 12, metal(11));
      a.bevel(770 + k * 24, 392 + row * 20, 16, 12, false);
      if ((k + row) % 7 == 0) a.box(774 + k * 24, 395 + row * 20, 8, 3, LAMP_AMBER);
    }
  a.box(100, 378, 340, 90, metal(5));
  a.bevel(100, 378, 340, 90, true);
  paste_dial_pictures(a, true);
  return a;
}

// The cockpit's 32 colours, as listed above.
std::vector<uint8_t> cockpit_palette() {
  std::vector<uint8_t> rgb;
  auto put = [&rgb](int r, int g, int b) {
    rgb.insert(rgb.end(), {static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b)});
  };
  put(96, 150, 220);
  put(236, 44, 32);
  put(136, 92, 52);
  put(250, 184, 44);
  put(84, 236, 96);
  put(44, 34, 28);
  put(24, 96, 44);
  for (int i = 0; i < METAL_SHADES; ++i) {
    const double t = static_cast<double>(i) / (METAL_SHADES - 1);
    put(static_cast<int>(20 + t * 168), static_cast<int>(22 + t * 172), static_cast<int>(20 + t * 160));
  }
  put(236, 236, 226);
  put(236, 214, 120);
  put(244, 120, 44);
  put(18, 18, 20);
  put(34, 34, 38);
  put(70, 72, 74);
  return rgb;
}

std::vector<uint8_t> panoramic_file(const Art& a, const std::vector<uint8_t>& colours) {
  // The game reads the colours from COCKPITS.RGB; this palette is for viewers.
  uint8_t palette[PICTURE_PALETTE_BYTES] = {};
  std::copy(colours.begin(), colours.end(), palette + 3 * COCKPIT_FIRST_COLOUR);
  return encode_picture(
      {a.pixels.data(), a.width, a.height, a.width, palette, PICTURE_BYTERUN1, 0});
}

}  // namespace

void add_cockpit_files(std::vector<DataFile>& files) {
  const std::vector<uint8_t> colours = cockpit_palette();
  if (colours.size() != 3 * COCKPIT_COLOURS) throw BuildError("cockpit palette of the wrong size");
  files.push_back({COCKPIT_PALETTE_FILE, colours});
  files.push_back({PILOTS_COCKPIT_FILE, panoramic_file(pilots_cockpit(), colours)});
  files.push_back({GUNNERS_COCKPIT_FILE, panoramic_file(gunners_cockpit(), colours)});
  for (const InstrumentPicture& p : instrument_pictures) {
    const std::string name = instrument_picture_file_name(p);
    if (name == END_MISSION_FILE) continue;
    files.push_back({name, picture_art(p.name).pixels});
  }
}

}  // namespace vrel::data_builder
