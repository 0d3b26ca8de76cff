// The pilot log screen's medals: each a ribbon over a struck metal badge at
// the size the screen places it, on colour 0 so that the log's panel shows
// around it.
#include <algorithm>
#include <cmath>
#include <vector>

#include "library/graphics/picture.h"
#include "tools/data_builder/data_canvas.h"

namespace vrel::data_builder {

namespace {

// The width and height are the whole picture's; draw_medal_picture derives the ribbon and the
// badge from them.
struct Medal {
  const char* file;
  int32_t width, height;
  MenuRamp ribbon, stripe, metal;
  int32_t points;  // of the badge's star; 0 a plain disc with a rim
};

// A star of `points` points filled by the even-odd rule over its corners.
void draw_star(Canvas& c, double cx, double cy, double outer, double inner, int32_t points,
               uint8_t colour) {
  // Outer and inner corners take turns, the first straight up since y grows downwards. Five points
  // give ten corners, 36 degrees apart.
  std::vector<double> xs, ys;
  for (int32_t k = 0; k < 2 * points; ++k) {
    const double a = -1.5707963 + k * 3.14159265 / points, d = k % 2 ? inner : outer;
    xs.push_back(cx + d * std::cos(a));
    ys.push_back(cy + d * std::sin(a));
  }
  const int32_t n = static_cast<int32_t>(xs.size());
  for (int32_t y = static_cast<int32_t>(cy - outer); y <= cy + outer; ++y)
    for (int32_t x = static_cast<int32_t>(cx - outer); x <= cx + outer; ++x) {
      bool inside = false;
      for (int32_t i = 0, j = n - 1; i < n; j = i++) {
        // The test is made at the pixel's centre. The two comparisons differ only where the edge
        // crosses that row, so the division below never meets ys[j] equal to ys[i].
        if ((ys[i] > y + 0.5) != (ys[j] > y + 0.5) &&
            x + 0.5 < (xs[j] - xs[i]) * (y + 0.5 - ys[i]) / (ys[j] - ys[i]) + xs[i])
          inside = !inside;
      }
      if (inside) c.put(x, y, colour);
    }
}

std::vector<uint8_t> draw_medal_picture(const Medal& m) {
  std::vector<uint8_t> pixels(static_cast<std::size_t>(m.width) * m.height, 0);
  Canvas c{pixels, m.width, m.height};
  // For the 73 by 76 medal the ribbon ends at row 30 and spans 24 columns either side of column
  // 36. The badge's radius is then min(34, 22) = 22 and its centre row 52, so its top just meets
  // the ribbon's end.
  const int32_t cx = m.width / 2, ribbon_bottom = m.height * 2 / 5;
  const int32_t half = m.width / 3;
  for (int32_t y = 0; y <= ribbon_bottom; ++y)
    for (int32_t x = cx - half; x <= cx + half; ++x) {
      // Dividing by the full column count keeps the band within 0 to 4. With half = 24 there are
      // 49 columns, and the plain stripe takes offsets 20 to 29.
      const int32_t band = (x - cx + half) * 5 / (2 * half + 1);
      c.put(x, y, band == 2 ? menu_ramp_colour(m.stripe, 12) : dithered_shade(m.ribbon, 8, x, y));
    }
  c.fill(cx - half, ribbon_bottom, cx + half, ribbon_bottom + 1, menu_ramp_colour(m.metal, 5));
  const int32_t radius = std::min(m.width / 2 - 2, (m.height - ribbon_bottom) / 2 - 1);
  const int32_t cy = m.height - radius - 2;
  if (m.points == 0) {
    c.ellipse(cx, cy, radius, radius, menu_ramp_colour(m.metal, 5));
    c.ellipse(cx, cy, radius - 3, radius - 3, menu_ramp_colour(m.metal, 12));
    c.ellipse(cx, cy, radius - 7, radius - 7, menu_ramp_colour(m.metal, 9));
  } else {
    // The dark copy, one pixel right and down, has to come first: the light star then covers all
    // but its edge, which is left as a shadow.
    draw_star(c, cx + 1, cy + 1, radius, radius * 0.45, m.points, menu_ramp_colour(m.metal, 4));
    draw_star(c, cx, cy, radius, radius * 0.45, m.points, menu_ramp_colour(m.metal, 12));
  }
  draw_star(c, cx, cy, radius * 0.4, radius * 0.17, 5, MENU_RED);
  return pixels;
}

}  // namespace

void add_log_screen_files(std::vector<DataFile>& files) {
  uint8_t palette[PICTURE_PALETTE_BYTES];
  make_menu_palette(palette);
  const Medal medals[] = {
      {"menuscrn\\med_red.bbm", 73, 76, RAMP_RED, RAMP_YELLOW, RAMP_YELLOW, 5},
      {"menuscrn\\med_leni.bbm", 56, 85, RAMP_SAND, RAMP_RED, RAMP_SAND, 0},
      {"menuscrn\\med_gold.bbm", 49, 85, RAMP_RED, RAMP_RED, RAMP_YELLOW, 5},
  };
  for (const Medal& m : medals) {
    const std::vector<uint8_t> pixels = draw_medal_picture(m);
    files.push_back({m.file, encode_picture({pixels.data(), m.width, m.height, m.width, palette,
                                             PICTURE_BYTERUN1, 0})});
  }
}

}  // namespace vrel::data_builder
