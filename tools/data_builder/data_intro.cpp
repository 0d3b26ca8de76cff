// The intro's animations and pictures, the goodbye picture and the text
// files of the text kind. The animations are drawn frame by frame on a
// 320 by 200 canvas and stored as the player reads them: a whole first
// frame, then 8 by 8 blocks in whichever mode is smallest, now and then a
// bitmask delta, with full palettes and run-list palettes.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "library/graphics/fonts.h"
#include "tools/data_builder/data_builder.h"

namespace vrel::data_builder {

namespace {

// Both sides divide by 8, so a frame splits into 40 by 25 whole blocks and a mask of one bit a
// pixel fills exactly 8000 bytes.
constexpr int32_t W = 320, H = 200;
using Canvas = std::vector<uint8_t>;

// Draws into a canvas it does not own. The canvas must outlive the painter and hold at least width
// times height pixels, since the bounds tests use those two numbers and not the vector's size.
struct Painter {
  Canvas& pixels;
  int32_t width, height;

  void dot(int32_t x, int32_t y, uint8_t c) {
    // Points off the canvas are dropped, so shapes may start or end outside it, as the helicopters
    // do when they fly in and out.
    if (x >= 0 && y >= 0 && x < width && y < height) pixels[y * width + x] = c;
  }
  // Both corners are included, so equal y values give a one-pixel line. The loops are clipped to
  // the canvas, and corners in the wrong order draw nothing.
  void rect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint8_t c) {
    for (int32_t y = std::max(y1, 0); y <= std::min(y2, height - 1); ++y)
      for (int32_t x = std::max(x1, 0); x <= std::min(x2, width - 1); ++x) pixels[y * width + x] = c;
  }
  // A radius of 0 still paints the centre pixel; a negative one paints nothing.
  void disc(int32_t cx, int32_t cy, int32_t r, uint8_t c) {
    for (int32_t y = -r; y <= r; ++y)
      for (int32_t x = -r; x <= r; ++x)
        if (x * x + y * y <= r * r) dot(cx + x, cy + y, c);
  }
  // A convex quadrilateral or triangle, by half-plane tests.
  void convex(const std::vector<std::array<double, 2>>& p, uint8_t c) {
    // The bounding box limits the pixels to test. It starts inside out, so an empty list of points
    // leaves the loops with nothing to do.
    double x1 = 1e9, y1 = 1e9, x2 = -1e9, y2 = -1e9;
    for (const auto& v : p) {
      x1 = std::min(x1, v[0]); x2 = std::max(x2, v[0]);
      y1 = std::min(y1, v[1]); y2 = std::max(y2, v[1]);
    }
    for (int32_t y = static_cast<int32_t>(std::floor(y1)); y <= static_cast<int32_t>(std::ceil(y2)); ++y)
      for (int32_t x = static_cast<int32_t>(std::floor(x1)); x <= static_cast<int32_t>(std::ceil(x2)); ++x) {
        bool inside = true, positive = false, negative = false;
        for (std::size_t i = 0; i < p.size(); ++i) {
          const auto& a = p[i];
          const auto& b = p[(i + 1) % p.size()];
          // The sign tells on which side of edge a-b the pixel's centre lies. Zero, exactly on the
          // edge, sets neither flag, so border pixels count as inside.
          const double cross = (b[0] - a[0]) * (y + 0.5 - a[1]) - (b[1] - a[1]) * (x + 0.5 - a[0]);
          if (cross > 0) positive = true;
          if (cross < 0) negative = true;
        }
        // A pixel is inside when no two edges disagree about its side. This accepts corners listed
        // in either direction, but holds only for convex shapes.
        inside = !(positive && negative);
        if (inside) dot(x, y, c);
      }
  }
  // The game's 5 by 9 glyphs, each cell pixel `scale` pixels wide.
  void text(const std::string& s, int32_t x, int32_t y, int32_t scale, uint8_t c) {
    for (char ch : s) {
      // Dropping the top bit keeps the index within 128 glyphs of nine rows each, whatever byte
      // the string holds.
      const int32_t code = static_cast<uint8_t>(ch) & 0x7F;
      for (int32_t row = 0; row < 9; ++row) {
        const uint8_t bits = character_cells_5x9[code * 9 + row];
        // The leftmost column is the highest bit, and each set bit becomes a square of `scale` by
        // `scale` pixels.
        for (int32_t col = 0; col < 5; ++col)
          if (bits & (0x80 >> col)) rect(x + col * scale, y + row * scale, x + col * scale + scale - 1, y + row * scale + scale - 1, c);
      }
      // Five columns and one blank column to the next letter.
      x += 6 * scale;
    }
  }
  // Takes off the blank column after the last letter so that centring comes out even: "VREL" at
  // scale 5 is 4 * 30 - 5 = 115 pixels wide and starts at (320 - 115) / 2 = 102.
  int32_t text_width(const std::string& s, int32_t scale) const {
    return static_cast<int32_t>(s.size()) * 6 * scale - scale;
  }
};

// --- Writing ".q3" -----------------------------------------------------------

void put16(std::vector<uint8_t>& b, uint32_t v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}
void put32(std::vector<uint8_t>& b, uint32_t v) {
  put16(b, v & 0xFFFF);
  put16(b, v >> 16);
}

// The block of `now` at (bx, by) in the smallest of the eight modes.
void encode_block(const Canvas& before, const Canvas& now, int32_t bx, int32_t by,
                  std::vector<uint8_t>& out) {
  uint8_t block[64];
  std::vector<uint8_t> colours;
  int32_t changed = 0, changed_rows = 0;
  uint8_t masks[8] = {};
  for (int32_t y = 0; y < 8; ++y) {
    for (int32_t x = 0; x < 8; ++x) {
      const std::size_t at = static_cast<std::size_t>(by + y) * W + bx + x;
      block[y * 8 + x] = now[at];
      // Colours are gathered from all 64 pixels, not just the changed ones, because modes 0 to 4
      // rewrite the whole block.
      if (std::find(colours.begin(), colours.end(), now[at]) == colours.end()) colours.push_back(now[at]);
      if (now[at] != before[at]) {
        // Here the leftmost pixel is the lowest bit, the reverse of the whole-frame mask in
        // AnimationWriter::add.
        masks[y] |= static_cast<uint8_t>(1 << x);
        ++changed;
      }
    }
    if (masks[y]) ++changed_rows;
  }
  // An unchanged block is the mode byte alone, which makes still areas cost one byte for 64
  // pixels.
  if (changed == 0) {
    out.push_back(5);
    return;
  }
  std::sort(colours.begin(), colours.end());
  const int32_t k = static_cast<int32_t>(colours.size());
  // Costs are in bytes and include the mode byte. Ten changed pixels on two rows cost 1 + 8 + 10 =
  // 19 in mode 7 and 1 + 1 + 2 + 10 = 14 in mode 6; if the block has just two colours, mode 1 wins
  // with 1 + 2 + 8 = 11.
  int32_t best_mode = 7, best_cost = 1 + 8 + changed;
  // Mode 6 leaves out the masks of unchanged rows but pays for a row mask, so it wins only with
  // six changed rows or fewer; at seven the two tie and mode 7 stays.
  if (1 + 1 + changed_rows + changed < best_cost) {
    best_mode = 6;
    best_cost = 1 + 1 + changed_rows + changed;
  }
  if (k == 1 && 2 <= best_cost) {
    best_mode = 0;
    best_cost = 2;
  }
  // Each further bit doubles the colour table and adds eight bytes of indexes: 11, 21, 33 and 49
  // bytes for 1 to 4 bits. Blocks of more than 16 colours can't use these modes.
  for (int32_t bits = 1; bits <= 4; ++bits) {
    const int32_t cost = 1 + (1 << bits) + 8 * bits;
    if (k <= (1 << bits) && cost < best_cost && k > 1) {
      best_mode = bits;
      best_cost = cost;
    }
  }
  out.push_back(static_cast<uint8_t>(best_mode));
  if (best_mode == 0) {
    out.push_back(colours[0]);
  } else if (best_mode <= 4) {
    const int32_t bits = best_mode;
    // The table is written at its full length of 2, 4, 8 or 16 entries, as the cost assumed; spare
    // entries repeat the first colour and no index points to them.
    for (int32_t c = 0; c < (1 << bits); ++c) out.push_back(c < k ? colours[c] : colours[0]);
    for (int32_t y = 0; y < 8; ++y) {
      uint32_t row = 0;
      for (int32_t x = 0; x < 8; ++x) {
        const auto index = static_cast<uint32_t>(
            std::find(colours.begin(), colours.end(), block[y * 8 + x]) - colours.begin());
        // The leftmost pixel takes the lowest bits. With 2 bits, indexes 1, 0, 0, 3 and then zeros
        // give 1 + (3 << 6) = 0xC1. Eight pixels of 4 bits just fill the 32-bit row.
        row |= index << (x * bits);
      }
      // Eight pixels of `bits` bits are exactly `bits` bytes, written low byte first.
      for (int32_t b = 0; b < bits; ++b) out.push_back(static_cast<uint8_t>(row >> (8 * b)));
    }
  } else if (best_mode == 6) {
    // Bit y is set when row y has changes. The row masks that follow and then the new pixels keep
    // the same top to bottom, left to right order, which is what ties each pixel to its place.
    uint8_t row_mask = 0;
    for (int32_t y = 0; y < 8; ++y)
      if (masks[y]) row_mask |= static_cast<uint8_t>(1 << y);
    out.push_back(row_mask);
    for (int32_t y = 0; y < 8; ++y)
      if (masks[y]) out.push_back(masks[y]);
    for (int32_t y = 0; y < 8; ++y)
      for (int32_t x = 0; x < 8; ++x)
        if (masks[y] & (1 << x)) out.push_back(block[y * 8 + x]);
  } else {
    // Mode 7 writes all eight masks, zero ones too, so it needs no row mask.
    for (int32_t y = 0; y < 8; ++y) out.push_back(masks[y]);
    for (int32_t y = 0; y < 8; ++y)
      for (int32_t x = 0; x < 8; ++x)
        if (masks[y] & (1 << x)) out.push_back(block[y * 8 + x]);
  }
}

// Builds one animation in memory: construct it with the palette, call add once per frame in
// playing order, then take the bytes from finish. Each frame after the first is stored as a
// difference from the one before.
struct AnimationWriter {
  std::vector<uint8_t> file;
  Canvas previous = Canvas(W * H, 0);
  int32_t frames = 0;
  // Kept in step with the glow changes, so that it holds the colours in force after the latest
  // frame.
  std::vector<uint8_t> palette6;  // the full palette, 6-bit

  explicit AnimationWriter(const std::vector<uint8_t>& rgb8) {
    // Takes 8-bit components down to 6 bits, 255 becoming 63. The input is 256 colours of three
    // bytes; add indexes into this copy without a check.
    for (uint8_t c : rgb8) palette6.push_back(static_cast<uint8_t>(c >> 2));
    file = {'A', 'N', 'I', 'M'};
    // Room for the frame count, at bytes 4 and 5, which finish fills in once it is known.
    put16(file, 0);
    put16(file, W);
    put16(file, H);
    put16(file, 0);
  }

  void write_frame(uint8_t flags, const std::vector<uint8_t>& palette, const std::vector<uint8_t>& image) {
    file.push_back(flags);
    // The size covers palette and image together but not the palette length field that may follow.
    put32(file, static_cast<uint32_t>(palette.size() + image.size()));
    // Only a run list states its own length. Without this flag no length is stored, so the palette
    // passed in must be the full one.
    if (flags & 0x20) put32(file, static_cast<uint32_t>(palette.size()));
    file.insert(file.end(), palette.begin(), palette.end());
    file.insert(file.end(), image.begin(), image.end());
    // Counted after writing, so add sees the number of the frame it is about to store and picks
    // the image kind from it.
    ++frames;
  }

  // `glow`: one colour's 8-bit RGB to change with this frame (run list), or
  // none for the frame's full palette.
  void add(const Canvas& now, const std::array<int, 4>* glow = nullptr) {
    std::vector<uint8_t> palette = palette6;
    uint8_t flags = 0;
    if (glow) {
      // One run of one colour: six bytes in place of the full 768.
      palette = {1, static_cast<uint8_t>((*glow)[0]), 1, static_cast<uint8_t>((*glow)[1] >> 2),
                 static_cast<uint8_t>((*glow)[2] >> 2), static_cast<uint8_t>((*glow)[3] >> 2)};
      // The change is carried into the full palette as well; otherwise the next frame with a full
      // palette would set the colour back.
      palette6[(*glow)[0] * 3] = palette[3];
      palette6[(*glow)[0] * 3 + 1] = palette[4];
      palette6[(*glow)[0] * 3 + 2] = palette[5];
      flags |= 0x20;
    }
    std::vector<uint8_t> image;
    // The first frame has nothing to differ from, so it is stored as plain pixels.
    if (frames == 0) {
      flags |= 0x01;
      image = now;
    } else if (frames % 9 == 4) {
      flags |= 0x02;
      image.assign(W * H / 8, 0);
      std::vector<uint8_t> colours;
      for (int32_t i = 0; i < W * H; ++i) {
        if (now[i] != previous[i]) {
          // The leftmost of each eight pixels is the highest bit.
          image[i / 8] |= static_cast<uint8_t>(0x80 >> (i % 8));
          colours.push_back(now[i]);
        }
      }
      // One zero byte stands between the mask and the new colours, which follow in scan order, one
      // for each set bit.
      image.push_back(0);
      image.insert(image.end(), colours.begin(), colours.end());
    } else {
      flags |= 0x10;
      // Blocks go row by row with no positions stored, so every one of the 1000 must be written,
      // even when unchanged.
      for (int32_t by = 0; by < H; by += 8)
        for (int32_t bx = 0; bx < W; bx += 8) encode_block(previous, now, bx, by, image);
    }
    write_frame(flags, palette, image);
    // Must come after encoding: the next delta is taken against exactly this picture.
    previous = now;
  }

  // Call it after the last add, as the count is patched here. It has 16 bits, low byte first.
  std::vector<uint8_t> finish() {
    file[4] = static_cast<uint8_t>(frames);
    file[5] = static_cast<uint8_t>(frames >> 8);
    return file;
  }
};

// --- The animations' own palettes --------------------------------------------

void ramp(std::vector<uint8_t>& rgb, int first, int count, std::array<int, 3> from, std::array<int, 3> to) {
  for (int i = 0; i < count; ++i)
    for (int k = 0; k < 3; ++k)
      rgb[(first + i) * 3 + k] = static_cast<uint8_t>(from[k] + (to[k] - from[k]) * i / std::max(count - 1, 1));
}

// 0..63 sky, 64..95 ground, 96..111 metal, 112..127 glow, 128..143 sun.
std::vector<uint8_t> intro_palette(bool dusk) {
  std::vector<uint8_t> rgb(768, 0);
  if (dusk) {
    ramp(rgb, 0, 64, {20, 10, 60}, {250, 120, 60});
    ramp(rgb, 64, 32, {60, 30, 20}, {170, 110, 70});
  } else {
    ramp(rgb, 0, 64, {30, 70, 160}, {200, 225, 250});
    ramp(rgb, 64, 32, {110, 80, 40}, {235, 200, 140});
  }
  ramp(rgb, 96, 16, {10, 14, 12}, {120, 130, 110});
  ramp(rgb, 112, 16, {40, 20, 0}, {255, 240, 160});
  ramp(rgb, 128, 16, {255, 200, 80}, {255, 255, 230});
  return rgb;
}

void draw_sky_and_dunes(Painter& p, int32_t scroll) {
  // Fills every row, which wipes the previous frame, so callers can reuse one canvas without
  // clearing it. The sky ramp reaches its last colour at row 150.
  for (int32_t y = 0; y < H; ++y) p.rect(0, y, W - 1, y, static_cast<uint8_t>(std::min(63, y * 63 / 150)));
  for (int32_t x = 0; x < W; ++x) {
    // The far ridge moves at a third of the near one's speed, which gives the sense of depth.
    const double far = 128 + 10 * std::sin((x + scroll / 3) * 0.03) + 6 * std::sin((x + scroll / 3) * 0.011);
    const double near = 158 + 14 * std::sin((x + scroll) * 0.021) + 5 * std::sin((x + scroll) * 0.067);
    for (int32_t y = static_cast<int32_t>(far); y < H; ++y) {
      const bool front = y >= near;
      // Shades start a little into the ground ramp and are capped at 95, since 96 is already
      // metal. With the near ridge at 158, row 180 gets 72 + 22 / 2 = 83.
      const int32_t shade = front ? 72 + std::min(23, (y - static_cast<int32_t>(near)) / 2) : 66 + (y - static_cast<int32_t>(far)) / 6;
      p.dot(x, y, static_cast<uint8_t>(std::min(shade, 95)));
    }
  }
}

// A helicopter seen from the side, nose right, at (x, y), rotor at `phase`.
void draw_helicopter(Painter& p, double x, double y, int32_t phase) {
  const uint8_t dark = 97, body = 100, light = 104;
  p.convex({{x - 34, y - 3}, {x + 8, y - 5}, {x + 8, y + 1}, {x - 34, y + 1}}, dark);  // tail boom
  p.convex({{x - 40, y - 12}, {x - 34, y - 12}, {x - 30, y + 1}, {x - 38, y + 1}}, body);  // fin
  p.convex({{x - 6, y - 10}, {x + 22, y - 10}, {x + 32, y + 2}, {x + 18, y + 10}, {x - 4, y + 10}, {x - 10, y}}, body);
  p.convex({{x + 16, y - 8}, {x + 24, y - 8}, {x + 31, y + 1}, {x + 18, y + 1}}, light);  // canopy
  p.rect(static_cast<int32_t>(x - 2), static_cast<int32_t>(y - 14), static_cast<int32_t>(x + 4), static_cast<int32_t>(y - 10), dark);
  p.rect(static_cast<int32_t>(x - 8), static_cast<int32_t>(y + 13), static_cast<int32_t>(x + 26), static_cast<int32_t>(y + 14), dark);  // skid
  // The blades seem to turn because their half length alternates between 36 and 46 pixels; the
  // tail rotor cycles through 4, 7 and 10.
  const int32_t span = 36 + (phase % 2) * 10;
  p.rect(static_cast<int32_t>(x + 1 - span), static_cast<int32_t>(y - 15), static_cast<int32_t>(x + 1 + span), static_cast<int32_t>(y - 15), light);
  const int32_t tail = 4 + (phase % 3) * 3;
  p.rect(static_cast<int32_t>(x - 37), static_cast<int32_t>(y - 6 - tail), static_cast<int32_t>(x - 36), static_cast<int32_t>(y - 6 + tail), light);
}

std::vector<uint8_t> make_flyby(bool dusk) {
  AnimationWriter out(intro_palette(dusk));
  Canvas c(W * H);
  Painter p{c, W, H};
  for (int32_t f = 0; f < 60; ++f) {
    draw_sky_and_dunes(p, f * 6);
    // The sun's rings shimmer outwards.
    const int32_t sx = dusk ? 240 : 60, sy = dusk ? 118 : 34;
    for (int32_t y = -16; y <= 16; ++y)
      for (int32_t x = -16; x <= 16; ++x) {
        const int32_t d = static_cast<int32_t>(std::sqrt(static_cast<double>(x * x + y * y)));
        // The colour depends on f - d, so a shade at distance 2 in frame 3 is at distance 3 in
        // frame 4 and the rings travel outwards.
        if (d <= 16) p.dot(sx + x, sy + y, static_cast<uint8_t>(128 + (15 - d + f) % 16));
      }
    // Runs from -50 to 363, so the helicopter starts and ends wholly off the canvas.
    const double hx = -50 + f * 7.0;
    const double hy = 80 + 10 * std::sin(f * 0.15);
    draw_helicopter(p, hx, hy, f);
    // Its shadow runs over the dunes.
    p.rect(static_cast<int32_t>(hx - 20), 186, static_cast<int32_t>(hx + 24), 187, 64);
    // The name appears at frame 36 and brightens one glow colour a frame until it reaches 127 at
    // frame 51. Its dark copy, two pixels down and right, must be drawn first.
    if (f >= 36) {
      const std::string name = "VREL";
      const int32_t scale = 5;
      p.text(name, (W - p.text_width(name, scale)) / 2 + 2, 22 + 2, scale, 96);
      p.text(name, (W - p.text_width(name, scale)) / 2, 22, scale, static_cast<uint8_t>(112 + std::min(15, (f - 36))));
    }
    // Only green varies, from 200 to 242. Colour 127 is the name's final colour, so once the fade
    // ends the letters flicker; every third frame sends this change and the others a full palette.
    const std::array<int, 4> glow = {127, 255, 200 + (f % 8) * 6, 120};
    out.add(c, f % 3 == 2 ? &glow : nullptr);
  }
  return out.finish();
}

// The maker's logo: the name revealed behind a sweeping light.
std::vector<uint8_t> make_maker_logo() {
  std::vector<uint8_t> rgb(768, 0);
  ramp(rgb, 0, 32, {0, 0, 16}, {16, 40, 90});
  ramp(rgb, 112, 16, {30, 60, 90}, {255, 255, 255});
  AnimationWriter out(rgb);
  Canvas c(W * H);
  Painter p{c, W, H};
  const std::string name = "VREL";
  const int32_t scale = 8;
  const int32_t tx = (W - p.text_width(name, scale)) / 2, ty = 40;
  for (int32_t f = 0; f < 32; ++f) {
    for (int32_t y = 0; y < H; ++y) p.rect(0, y, W - 1, y, static_cast<uint8_t>(y * 31 / (H - 1)));
    // Goes from -20 to 352, so the light enters from beyond the left edge and leaves past the
    // right.
    const int32_t sweep = f * 12 - 20;
    // The name is drawn on a canvas of its own as a stencil, and only its pixels left of the light
    // are copied. While the sweep is still negative the copying loop does nothing.
    Canvas letters(W * H, 0);
    Painter lp{letters, W, H};
    lp.text(name, tx, ty, scale, 1);
    for (int32_t y = 0; y < H; ++y)
      for (int32_t x = 0; x < std::min(W, sweep); ++x)
        if (letters[y * W + x]) c[y * W + x] = static_cast<uint8_t>(112 + std::clamp(15 - std::abs(sweep - x) / 6, 6, 15));
    p.rect(std::max(0, sweep - 1), 30, std::min(W - 1, sweep + 1), 120, 127);
    if (f > 22) p.text("SIMULATIONS", (W - p.text_width("SIMULATIONS", 2)) / 2, 140, 2, static_cast<uint8_t>(112 + (f - 22)));
    out.add(c);
  }
  return out.finish();
}

// The publisher's mark: a turning rotor over the word "PRESENTS".
std::vector<uint8_t> make_publisher_logo() {
  std::vector<uint8_t> rgb(768, 0);
  ramp(rgb, 96, 16, {20, 24, 30}, {200, 210, 220});
  ramp(rgb, 112, 16, {80, 40, 0}, {255, 220, 120});
  AnimationWriter out(rgb);
  Canvas c(W * H);
  Painter p{c, W, H};
  for (int32_t f = 0; f < 30; ++f) {
    // Nothing here paints the whole background, so the last rotor position has to be cleared.
    std::fill(c.begin(), c.end(), 0);
    const double cx = 160, cy = 84, a = f * 0.21;
    p.disc(160, 84, 52, 98);
    // A disc of background colour inside the larger one leaves a ring about four pixels wide.
    p.disc(160, 84, 48, 0);
    for (int blade = 0; blade < 4; ++blade) {
      const double t = a + blade * 3.14159265 / 2;
      const double dx = std::cos(t), dy = std::sin(t);
      // (dx, dy) points along the blade and (-dy, dx) across it. The blade is 8 pixels wide at the
      // hub and 12 at the tip, and 46 long, which stays within the ring.
      p.convex({{cx - dy * 4, cy + dx * 4}, {cx + dx * 46 - dy * 6, cy + dy * 46 + dx * 6},
                {cx + dx * 46 + dy * 6, cy + dy * 46 - dx * 6}, {cx + dy * 4, cy - dx * 4}},
               static_cast<uint8_t>(104 + blade * 2));
    }
    // Drawn after the blades to cover their inner ends.
    p.disc(160, 84, 7, 120);
    if (f > 8) p.text("PRESENTS", (W - p.text_width("PRESENTS", 3)) / 2, 150, 3, static_cast<uint8_t>(112 + std::min(15, f - 8)));
    out.add(c);
  }
  return out.finish();
}

// --- The campaign cut-scenes ----------------------------------------------------

enum class Land { STEPPE, DESERT, COAST };

struct CutScene {
  const char* file;
  const char* caption;
  Land land;
  bool night;
  int32_t props;  // 0 open ground, 1 buildings, 2 a column of vehicles, 3 a blast
};

// Starts from an intro palette and replaces sky and ground. Metal, glow and sun are not dimmed, so
// captions, lit windows and blasts stay bright at night.
std::vector<uint8_t> cut_scene_palette(Land land, bool night) {
  std::vector<uint8_t> rgb = intro_palette(land == Land::DESERT && !night);
  // Night divides both ends of each ramp by four: a sky starting at 40, 70, 130 starts at 10, 17,
  // 32.
  const int dim = night ? 4 : 1;
  auto sky = [&](std::array<int, 3> a, std::array<int, 3> b) {
    ramp(rgb, 0, 64, {a[0] / dim, a[1] / dim, a[2] / dim}, {b[0] / dim, b[1] / dim, b[2] / dim});
  };
  auto ground = [&](std::array<int, 3> a, std::array<int, 3> b) {
    ramp(rgb, 64, 32, {a[0] / dim, a[1] / dim, a[2] / dim}, {b[0] / dim, b[1] / dim, b[2] / dim});
  };
  switch (land) {
    case Land::STEPPE:
      sky({40, 70, 130}, {190, 210, 230});
      ground({30, 60, 30}, {140, 160, 80});
      break;
    case Land::DESERT:
      // By day the desert keeps the dusk palette chosen above; by night it takes the same colours
      // dimmed. The comma keeps both calls under the if.
      if (night) sky({20, 10, 60}, {250, 120, 60}), ground({60, 30, 20}, {170, 110, 70});
      break;
    case Land::COAST:
      sky({60, 90, 140}, {210, 220, 235});
      ground({20, 50, 80}, {80, 140, 120});
      break;
  }
  return rgb;
}

void draw_props(Painter& p, int32_t kind, int32_t frame) {
  switch (kind) {
    case 1:
      for (int32_t k = 0; k < 6; ++k) {
        // The remainder makes the heights uneven but the same in every frame: 18, 30, 42, 29, 41
        // and 28.
        const int32_t x = 20 + k * 50, h = 18 + (k * 37) % 25;
        p.rect(x, 180 - h, x + 30, 180, static_cast<uint8_t>(98 + k % 3));
        // A window every seven rows, stopping short of the ground; a height of 18 has room for
        // two.
        for (int32_t w = 0; w < h - 6; w += 7) p.rect(x + 6, 180 - h + 4 + w, x + 9, 180 - h + 6 + w, 120);
      }
      break;
    case 2:
      for (int32_t k = 0; k < 5; ++k) {
        // Positions wrap over 360 columns, 40 more than the canvas, running from -20 to 339, so a
        // vehicle has left on the right before it returns on the left.
        const int32_t x = (k * 60 + frame * 3) % (W + 40) - 20;
        p.rect(x, 176, x + 22, 183, 97);
        p.rect(x + 6, 172, x + 14, 176, 99);
        p.rect(x + 14, 173, x + 26, 174, 99);
      }
      break;
    case 3:
      if (frame >= 8) {
        // Nothing shows before frame 8. The blast then grows four pixels a frame to 30 at frame
        // 16, while its colour fades from 127 to 112 by frame 23.
        const int32_t r = std::min(30, (frame - 8) * 4);
        p.disc(230, 172, r, static_cast<uint8_t>(112 + std::max(0, 15 - (frame - 8))));
        p.disc(230, 172, r / 2, 143);
      }
      break;
    default:
      break;
  }
}

// The index sets the flight direction, the height and where the dunes start, so that scenes
// sharing a land and props still differ.
std::vector<uint8_t> make_cut_scene(const CutScene& scene, int32_t index) {
  AnimationWriter out(cut_scene_palette(scene.land, scene.night));
  Canvas c(W * H);
  Painter p{c, W, H};
  constexpr int32_t FRAMES = 30;
  const bool left_to_right = index % 2 == 0;
  for (int32_t f = 0; f < FRAMES; ++f) {
    draw_sky_and_dunes(p, f * 5 + index * 40);
    draw_props(p, scene.props, f);
    // At 20 pixels a frame the helicopter reaches the far edge at frame 18; the remaining frames
    // show it leaving and then the empty land.
    const double hx = left_to_right ? -40 + f * 20.0 : W + 40 - f * 20.0;
    const double hy = 60 + (index * 13) % 50 + 6 * std::sin(f * 0.3);
    // Mirrored when flying left: drawn on a scratch canvas and flipped.
    Canvas heli(W * H, 0);
    Painter hp{heli, W, H};
    // For leftward flight it is drawn at W - hx and each row is read backwards. At frame 5 hx is
    // 260, so it is drawn at 60, and column 60 lands at 259. Only the helicopter is flipped, never
    // the caption.
    draw_helicopter(hp, left_to_right ? hx : W - hx, hy, f);
    for (int32_t y = 0; y < H; ++y)
      for (int32_t x = 0; x < W; ++x)
        if (const uint8_t v = heli[y * W + (left_to_right ? x : W - 1 - x)]) c[y * W + x] = v;
    const std::string caption = scene.caption;
    if (f >= 6) {
      p.text(caption, (W - p.text_width(caption, 2)) / 2 + 1, 16 + 1, 2, 96);
      // Brightens two shades a frame from frame 6 and is full at frame 14.
      p.text(caption, (W - p.text_width(caption, 2)) / 2, 16, 2,
             static_cast<uint8_t>(112 + std::min(15, (f - 6) * 2)));
    }
    out.add(c);
  }
  return out.finish();
}

// Position in this table is the index given to make_cut_scene, so inserting or moving a row
// changes the direction, height and dunes of the scenes after it.
constexpr CutScene cut_scenes[] = {
    {"anims\\kaz01.q3", "THE BORDER", Land::STEPPE, false, 0},
    {"anims\\base.q3", "FORWARD BASE", Land::STEPPE, false, 1},
    {"anims\\night.q3", "NIGHT RAID", Land::STEPPE, true, 3},
    {"anims\\bunker.q3", "THE BUNKERS", Land::STEPPE, false, 1},
    {"anims\\drop.q3", "AIR DROP", Land::STEPPE, false, 0},
    {"anims\\recon.q3", "RECONNAISSANCE", Land::STEPPE, false, 2},
    {"anims\\kazcity.q3", "THE CITY", Land::STEPPE, true, 1},
    {"anims\\dump.q3", "SUPPLY DUMP", Land::STEPPE, false, 3},
    {"anims\\cvoy.q3", "CONVOY", Land::DESERT, false, 2},
    {"anims\\scram.q3", "SCRAMBLE", Land::DESERT, false, 0},
    {"anims\\mine.q3", "MINEFIELD", Land::DESERT, false, 3},
    {"anims\\ammo.q3", "AMMUNITION", Land::DESERT, false, 1},
    {"anims\\fly.q3", "LOW LEVEL", Land::DESERT, false, 0},
    {"anims\\flyby.q3", "FLY-BY", Land::DESERT, true, 0},
    {"anims\\dead.q3", "NO SURVIVORS", Land::DESERT, true, 3},
    {"anims\\afcity.q3", "THE CAPITAL", Land::DESERT, false, 1},
    {"anims\\airport.q3", "THE AIRPORT", Land::COAST, false, 1},
    {"anims\\zrnok.q3", "ZARNOK", Land::COAST, false, 0},
    {"anims\\battle.q3", "THE BATTLE", Land::COAST, false, 2},
    {"anims\\field.q3", "AIRFIELD", Land::COAST, false, 1},
    {"anims\\radar.q3", "RADAR SITE", Land::COAST, true, 3},
    {"anims\\river.q3", "THE RIVER", Land::COAST, false, 0},
    {"anims\\tora.q3", "OPERATION TORA", Land::COAST, false, 2},
    {"anims\\water.q3", "OVER WATER", Land::COAST, true, 0},
};

// --- The pictures --------------------------------------------------------------

Canvas big_canvas() { return Canvas(static_cast<std::size_t>(PICTURE_WIDTH) * PICTURE_HEIGHT, MENU_BLACK); }

void sky(Painter& p, MenuRamp top, MenuRamp bottom, int32_t horizon) {
  for (int32_t y = 0; y < horizon; ++y) {
    // Counts through both ramps end to end, changing over halfway down: with a horizon of 300,
    // rows 0 to 149 use `top` and the rest `bottom`. As y stays below the horizon, the second ramp
    // is not overrun.
    const int shade = y * 2 * MENU_RAMP_SHADES / horizon;
    p.rect(0, y, PICTURE_WIDTH - 1, y,
           shade < MENU_RAMP_SHADES ? menu_ramp_colour(top, shade) : menu_ramp_colour(bottom, shade - MENU_RAMP_SHADES));
  }
}

std::vector<uint8_t> maker_picture(const uint8_t* palette) {
  Canvas c = big_canvas();
  Painter p{c, PICTURE_WIDTH, PICTURE_HEIGHT};
  sky(p, RAMP_BLUE, RAMP_SKY, 300);
  // One shade lighter every 12 rows, held at 15.
  for (int32_t y = 300; y < PICTURE_HEIGHT; ++y) p.rect(0, y, PICTURE_WIDTH - 1, y, menu_ramp_colour(RAMP_SAND, std::min(15, 4 + (y - 300) / 12)));
  p.text("VREL", (PICTURE_WIDTH - p.text_width("VREL", 16)) / 2 + 4, 104, 16, MENU_BLACK);
  p.text("VREL", (PICTURE_WIDTH - p.text_width("VREL", 16)) / 2, 100, 16, MENU_WHITE);
  p.text("SIMULATIONS", (PICTURE_WIDTH - p.text_width("SIMULATIONS", 4)) / 2, 270, 4, menu_ramp_colour(RAMP_YELLOW, 12));
  return picture_file(c, palette);
}

std::vector<uint8_t> title_picture(const uint8_t* palette) {
  Canvas c = big_canvas();
  Painter p{c, PICTURE_WIDTH, PICTURE_HEIGHT};
  sky(p, RAMP_PURPLE, RAMP_ORANGE, 330);
  p.disc(470, 300, 60, menu_ramp_colour(RAMP_YELLOW, 14));
  // Drawn after the sun so that the ridge hides its lower part.
  for (int32_t x = 0; x < PICTURE_WIDTH; ++x) {
    const int32_t top = 330 + static_cast<int32_t>(18 * std::sin(x * 0.012) + 7 * std::sin(x * 0.05));
    p.rect(x, top, x, PICTURE_HEIGHT - 1, menu_ramp_colour(RAMP_BROWN, 2 + (x / 40) % 3));
  }
  // A helicopter in silhouette, twice the animation's size.
  Canvas small(W * H, 0);
  Painter sp{small, W, H};
  draw_helicopter(sp, 160, 100, 1);
  // Each scratch pixel becomes a 2 by 2 square, moved 100 left and 20 down, so the helicopter at
  // (160, 100) lands around (220, 220). Any non-zero colour turns black.
  for (int32_t y = 0; y < H; ++y)
    for (int32_t x = 0; x < W; ++x)
      if (small[y * W + x]) p.rect(x * 2 - 100, y * 2 + 20, x * 2 - 99, y * 2 + 21, MENU_BLACK);
  p.text("VREL", (PICTURE_WIDTH - p.text_width("VREL", 12)) / 2 + 3, 43, 12, MENU_BLACK);
  p.text("VREL", (PICTURE_WIDTH - p.text_width("VREL", 12)) / 2, 40, 12, menu_ramp_colour(RAMP_YELLOW, 13));
  p.text("ATTACK HELICOPTER", (PICTURE_WIDTH - p.text_width("ATTACK HELICOPTER", 3)) / 2, 160, 3, MENU_WHITE);
  return picture_file(c, palette);
}

std::vector<uint8_t> goodbye_picture(const uint8_t* palette) {
  Canvas c = big_canvas();
  Painter p{c, PICTURE_WIDTH, PICTURE_HEIGHT};
  sky(p, RAMP_BLUE, RAMP_PURPLE, PICTURE_HEIGHT);
  p.text("THANK YOU", (PICTURE_WIDTH - p.text_width("THANK YOU", 8)) / 2, 150, 8, MENU_WHITE);
  p.text("FOR FLYING", (PICTURE_WIDTH - p.text_width("FOR FLYING", 6)) / 2, 250, 6, menu_ramp_colour(RAMP_YELLOW, 12));
  return picture_file(c, palette);
}

// Copies just the characters; no end marker is added.
std::vector<uint8_t> text_bytes(const std::string& text) { return {text.begin(), text.end()}; }

}  // namespace

void add_intro_files(std::vector<DataFile>& files) {
  files.push_back({"anims\\vq.q3", make_maker_logo()});
  files.push_back({"anims\\tesmir.q3", make_publisher_logo()});
  files.push_back({"anims\\intro.q3", make_flyby(false)});
  files.push_back({"anims\\intro2.q3", make_flyby(true)});
  uint8_t palette[768];
  // The three pictures below share this palette, so it must be filled before they are made. The
  // animations above carry their own.
  make_menu_palette(palette);
  files.push_back({"menuscrn\\vq.lbm", maker_picture(palette)});
  files.push_back({"menuscrn\\title.lbm", title_picture(palette)});
  files.push_back({"menuscrn\\goodbye.lbm", goodbye_picture(palette)});
  files.push_back({"text\\credits.txt",
                   text_bytes("Vrel\r\n\r\nFlight models, terrain, front end and every picture\r\n"
                              "drawn by the Vrel team.\r\n\r\nThank you for flying.\r\n")});
  // One section a theatre by its map number, told as the builder draws its land.
  files.push_back({"text\\theatres.txt",
                   text_bytes("#MAP1 Vurav\r\nGreen hills and wooded valleys running down to the sea in the east; "
                              "rivers, lakes and small towns lie between them.\r\n"
                              "#MAP2 Korea\r\nA snowy mountain range cut by steep valleys, the sea to the south; "
                              "the passes are high and the air thin over the peaks.\r\n"
                              "#MAP3 Afghanistan\r\nSand and stone desert under high bare ridges, with one river "
                              "and few roads; hot thin air saps the lift.\r\n"
                              "#MAP4 Saratov\r\nA flat training plain of fields, farm roads and a railway, its "
                              "airfields close together.\r\n")});
}

void add_cut_scene_files(std::vector<DataFile>& files) {
  int32_t index = 0;
  // The index goes up once per scene in table order, which gives neighbouring scenes opposite
  // flight directions.
  for (const CutScene& scene : cut_scenes) files.push_back({scene.file, make_cut_scene(scene, index++)});
}

}  // namespace vrel::data_builder
