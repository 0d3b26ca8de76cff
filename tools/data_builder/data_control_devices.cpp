// The joystick diagram's pictures on the preferences screen: the hat's four
// arrows and its centre, the pedal bar and the throttle lever, each on
// colour 0 so that the controls area shows around it.
#include <cstdlib>
#include <vector>

#include "library/graphics/picture.h"
#include "tools/data_builder/data_canvas.h"

namespace vrel::data_builder {

namespace {

enum class Shape { UP, DOWN, LEFT, RIGHT, DOT, BAR, LEVER };

struct DevicePicture {
  const char* file;
  int32_t width, height;
  Shape shape;
};

// A filled arrow head pointing along the shape, lit on its leading edge.
void draw_arrow(Canvas& c, Shape shape) {
  const bool vertical = shape == Shape::UP || shape == Shape::DOWN;
  const int32_t along = vertical ? c.height : c.width, across = vertical ? c.width : c.height;
  for (int32_t a = 0; a < along; ++a) {
    // Distance from the tip, which lies at a = 0 for up and left.
    const int32_t from_tip = shape == Shape::UP || shape == Shape::LEFT ? a : along - 1 - a;
    const int32_t half = (from_tip + 1) * across / (2 * along);
    for (int32_t b = across / 2 - half; b < across - across / 2 + half; ++b) {
      const uint8_t colour = from_tip == 0 || b == across / 2 - half ? menu_ramp_colour(RAMP_YELLOW, 14)
                                                                      : menu_ramp_colour(RAMP_YELLOW, 9);
      if (vertical) c.put(b, a, colour);
      else c.put(a, b, colour);
    }
  }
}

std::vector<uint8_t> draw_device_picture(const DevicePicture& p) {
  std::vector<uint8_t> pixels(static_cast<std::size_t>(p.width) * p.height, 0);
  Canvas c{pixels, p.width, p.height};
  switch (p.shape) {
    case Shape::DOT:
      c.ellipse(p.width / 2, p.height / 2 - 1, p.width / 2 - 1, p.height / 2 - 1, menu_ramp_colour(RAMP_RED, 8));
      c.ellipse(p.width / 2 - 1, p.height / 2 - 2, 1, 1, menu_ramp_colour(RAMP_RED, 14));
      break;
    case Shape::BAR:
      c.fill(0, 0, p.width - 1, 5, menu_ramp_colour(RAMP_CYAN, 6));
      c.fill(1, 1, p.width - 2, 1, menu_ramp_colour(RAMP_CYAN, 13));
      c.fill(p.width / 2 - 1, 0, p.width / 2, 5, MENU_WHITE);
      break;
    case Shape::LEVER:
      c.fill(0, 0, p.width - 1, 10, menu_ramp_colour(RAMP_GREEN, 6));
      c.fill(1, 1, p.width - 2, 2, menu_ramp_colour(RAMP_GREEN, 13));
      c.fill(0, 5, p.width - 1, 5, MENU_WHITE);
      break;
    default:
      draw_arrow(c, p.shape);
  }
  return pixels;
}

}  // namespace

void add_control_device_files(std::vector<DataFile>& files) {
  uint8_t palette[PICTURE_PALETTE_BYTES];
  make_menu_palette(palette);
  const DevicePicture pictures[] = {
      {"menuscrn\\coolie-t.bbm", 16, 8, Shape::UP},    {"menuscrn\\coolie-b.bbm", 16, 8, Shape::DOWN},
      {"menuscrn\\coolie-l.bbm", 8, 16, Shape::LEFT},  {"menuscrn\\coolie-r.bbm", 8, 16, Shape::RIGHT},
      {"menuscrn\\coolie-c.bbm", 8, 8, Shape::DOT},    {"menuscrn\\throt-hz.bbm", 16, 8, Shape::BAR},
      {"menuscrn\\throt-vt.bbm", 8, 18, Shape::LEVER},
  };
  for (const DevicePicture& p : pictures) {
    const std::vector<uint8_t> pixels = draw_device_picture(p);
    files.push_back({p.file, encode_picture({pixels.data(), p.width, p.height, p.width, palette,
                                             PICTURE_BYTERUN1, 0})});
  }
}

}  // namespace vrel::data_builder
