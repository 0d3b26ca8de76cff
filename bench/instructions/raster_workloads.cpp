// The rasteriser and presentation workloads on a 640 by 480 8-bit screen,
// and the memset and memcpy baselines they are read against.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "bench/instructions/workloads.h"
#include "library/graphics/lines.h"
#include "bench/clockwise_triangle.h"
#include "library/graphics/palette.h"
#include "library/graphics/polygon.h"
#include "library/graphics/screen.h"
#include "library/graphics/texture_spans.h"
#include "library/os/cpu_features.h"
#include "library/os/palette_convert.h"

namespace vrel::bench {
namespace {

// Registers rasteriser, line and frame-conversion workloads along with the plain memory writes and
// copies they are compared with. Each preparation fills data shared at file scope (the screen
// quad, the small triangles, the lines, the palette frame) and returns how many units one run
// handles; the run then works on that data. Several preparations write to the same quad, so a run
// is only meaningful straight after its own preparation. Generators are reseeded with fixed values
// each time, which keeps the work identical from one execution to the next.
constexpr int32_t WIDTH = 640, HEIGHT = 480;
// The 64 bytes beyond WIDTH make the converter step its source by pitch rather than by width.
constexpr int32_t PITCH = 704;  // as the display's surfaces have
constexpr int TRIANGLES = 2000, LINES = 10000;

// The vector is never resized, so the pointer given to assign_screen stays valid.
std::vector<uint8_t>& pixels() {
  static std::vector<uint8_t> memory(static_cast<size_t>(WIDTH) * HEIGHT);
  return memory;
}

// The screen is assigned once, on the first call, but made active again on every call. The shade
// table gets random bytes from a fixed seed, so shaded fills write arbitrary but repeatable
// colours.
void use_screen() {
  static Screen* screen = assign_screen(WIDTH, HEIGHT, 0, pixels().data());
  set_active_screen(screen);
  std::mt19937 random(5);
  for (int c = 0; c < 256; ++c) {
    for (int i = 0; i < 256; ++i) colour_intensity[c][i] = static_cast<uint8_t>(random());
  }
}

// Pixels the fast fill's scan tables cover, after converting `first`.
int64_t covered_pixels() {
  int64_t n = 0;
  for (int32_t y = scan_tables.scan_y_min; y <= scan_tables.scan_y_max; ++y) {
    // Both ends of a row count, and either edge may be the larger: 10 and 14 give 5 pixels, and
    // equal edges give 1. The tables hold one polygon's result, so this must be called before the
    // next conversion.
    n += std::abs(scan_tables.rhs_scan_x_crt[y] - scan_tables.lhs_scan_x_crt[y]) + 1;
  }
  return n;
}

// The whole screen as one clockwise quad.
struct Quad {
  PolygonVertex v[4];
  Quad() {
    // Corners name the last column and row, 639 and 479, not the size. Indices 1 and 2 are the
    // right-hand corners, which the shading preparations rely on.
    const int32_t xs[4] = {0, WIDTH - 1, WIDTH - 1, 0}, ys[4] = {0, 0, HEIGHT - 1, HEIGHT - 1};
    for (int k = 0; k < 4; ++k) {
      v[k] = PolygonVertex{};
      v[k].screen_x = xs[k];
      v[k].screen_y = ys[k];
      // The links point into this very object, so a copied Quad would still chain to the
      // original's vertices.
      v[k].next = k < 3 ? &v[k + 1] : nullptr;
    }
  }
};
Quad screen_quad;

// 2000 random clockwise triangles, each inside a 24-pixel box.
std::vector<PolygonVertex> small_triangles;

// Converts every triangle once just to count its pixels, and returns the sum, with overlapping
// triangles counted separately. Workloads measured per polygon call this for the data and return
// TRIANGLES instead.
int64_t prepare_small_triangles() {
  use_screen();
  std::mt19937 random(2);
  auto below = [&random](int32_t n) {
    return static_cast<int32_t>(random() % static_cast<uint32_t>(n));
  };
  // Sized in full before any linking, because growing the vector later would move vertices that
  // next pointers refer to.
  small_triangles.assign(3 * TRIANGLES, PolygonVertex{});
  int64_t covered = 0;
  for (int t = 0; t < TRIANGLES; ++t) {
    PolygonVertex* v = &small_triangles[3 * t];
    // The origin is at most 615 across and 455 down, and the offsets below are at most 23, so no
    // corner passes 638 or 478 and nothing needs clipping.
    const int32_t x0 = below(WIDTH - 24), y0 = below(HEIGHT - 24);
    for (int k = 0; k < 3; ++k) {
      v[k].screen_x = x0 + below(24);
      v[k].screen_y = y0 + below(24);
    }
    // The random corners come in either turning order and with null links, so this has to precede
    // the conversion.
    bench::link_clockwise(v);
    scan_convert_polygon(v);
    covered += covered_pixels();
  }
  return covered;
}

void fill_small_triangles() {
  for (int t = 0; t < TRIANGLES; ++t) fill_polygon(&small_triangles[3 * t], 0x2A2A2A2A);
}

// The shared last step of the full-screen preparations: they set intensity or texture coordinates
// first, then this converts the quad and counts it.
int64_t prepare_screen_quad() {
  use_screen();
  scan_convert_polygon(screen_quad.v);
  return covered_pixels();
}

// Intensity 0 on the left to full on the right: the shade column changes
// every two or three pixels along every row.
int64_t prepare_gouraud_ramp() {
  // The range of 0x80000000 spans 256 shade columns of 0x800000 each, and 640 / 256 is 2.5 pixels
  // a column.
  for (int k = 0; k < 4; ++k) screen_quad.v[k].intensity = (k == 1 || k == 2) ? 0x7FFFFFFF : 0;
  return prepare_screen_quad();
}

// Sixteen shade columns across the screen: runs of 40 pixels, as lit faces
// mostly are.
int64_t prepare_gouraud_slow() {
  for (int k = 0; k < 4; ++k) {
    // The difference of 0x08000000 is sixteen columns of 0x800000, and 640 / 16 gives the runs of
    // 40.
    screen_quad.v[k].intensity = (k == 1 || k == 2) ? 0x28000000 : 0x20000000;
  }
  return prepare_screen_quad();
}

// A 64-texel texture mapped turned, so that u and v both change along rows.
std::vector<uint8_t> texels(64 * 64);
// Keeps a raw pointer into texels, which must therefore be defined above it and only be
// overwritten in place.
const TextureDescriptor texture{2, 64, texels.data()};

int64_t prepare_textured() {
  std::mt19937 random(9);
  for (uint8_t& t : texels) t = static_cast<uint8_t>(random());
  // Along the top row u goes from 0 to 63 while v goes from 0 to 20; down the left edge only v
  // changes, from 0 to 43. The limit of 63 is the last texel, and the shifts below put whole
  // texels in the upper 16 bits.
  const int32_t us[4] = {0, 63, 63, 0}, vs[4] = {0, 20, 63, 43};
  for (int k = 0; k < 4; ++k) {
    screen_quad.v[k].u = us[k] << 16;
    screen_quad.v[k].v = vs[k] << 16;
  }
  return prepare_screen_quad();
}

struct Line {
  int32_t x1, y1, x2, y2;
};
std::vector<Line> lines;

int64_t prepare_lines() {
  use_screen();
  uint32_t seed = 1;
  auto next = [&seed] {
    // The product wraps at 32 bits by design. Bits 16 to 30 are kept, giving 0 to 32767, since the
    // low bits of such a generator repeat after short periods.
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) & 0x7fff;
  };
  lines.clear();
  int64_t n = 0;
  for (int i = 0; i < LINES; ++i) {
    Line l;
    // Separate statements fix the order of the four draws; as arguments of one call they could be
    // evaluated in any order.
    l.x1 = static_cast<int32_t>(next() % WIDTH);
    l.y1 = static_cast<int32_t>(next() % HEIGHT);
    l.x2 = static_cast<int32_t>(next() % WIDTH);
    l.y2 = static_cast<int32_t>(next() % HEIGHT);
    lines.push_back(l);
    // A line lights one pixel per step of its longer axis, plus the first: from (10, 10) to (14,
    // 12) is 5.
    n += std::max(std::abs(l.x2 - l.x1), std::abs(l.y2 - l.y1)) + 1;
  }
  return n;
}

void draw_lines() {
  // Restarts at 1 so that each run draws the same picture; the byte wraps from 255 to 0 along the
  // way.
  uint8_t colour = 1;
  for (const Line& l : lines) draw_line(colour++, l.x1, l.y1, l.x2, l.y2);
}

// A display frame of random pixels, rows PITCH apart, and its 32-bit image.
std::vector<uint8_t> frame(static_cast<size_t>(PITCH) * HEIGHT);
std::vector<uint32_t> argb(static_cast<size_t>(WIDTH) * HEIGHT);
uint32_t lookup[256];

int64_t prepare_frame() {
  std::mt19937 random(3);
  for (uint8_t& p : frame) p = static_cast<uint8_t>(random());
  uint8_t rgb[768];
  for (uint8_t& c : rgb) c = static_cast<uint8_t>(random());
  build_palette_lookup(rgb, lookup);
  // Counts visible pixels only, leaving out the 64 padding bytes of each row.
  return int64_t{WIDTH} * HEIGHT;
}

// The same workload at another vector level: the portable path, for
// processors without AVX2, or AVX2 with the gathers that save instructions
// but, on the processors measured, not time.
Workload at_level(Workload w, VectorLevel level, const char* suffix) {
  w.name += suffix;
  // The capture copies the original preparation before the member is replaced, so the wrapper
  // calls that one and not itself. The level is set when the workload is prepared, not when it is
  // registered, as otherwise the last registration would decide it for all. It stays set for the
  // run that follows.
  w.prepare = [prepare = w.prepare, level] {
    set_vector_level(level);
    return prepare();
  };
  return w;
}
Workload portable(const Workload& w) { return at_level(w, VectorLevel::portable, "_portable"); }
Workload gather(const Workload& w) { return at_level(w, VectorLevel::avx2_gather, "_gather"); }

// Must be at least as long as argb, whose size decides how much memcpy_frame32 copies.
std::vector<uint32_t> copy_source(static_cast<size_t>(WIDTH) * HEIGHT, 0x12345678u);

const Workload flat_screen{"flat_screen", "pixel", prepare_screen_quad,
                           [] { fill_polygon(screen_quad.v, 0x2A2A2A2A); }, "memset_bulk"};
// A named constant can be listed twice, as it stands and through gather(). It has to be defined
// above the registration that copies it.
const Workload gouraud_ramp{"gouraud_ramp", "pixel", prepare_gouraud_ramp,
                            [] { fill_gouraud_shaded_polygon(screen_quad.v, 0x2A2A2A2A); },
                            "memset_bulk"};
const Workload gouraud_slow{"gouraud_slow_ramp", "pixel", prepare_gouraud_slow,
                            [] { fill_gouraud_shaded_polygon(screen_quad.v, 0x2A2A2A2A); },
                            "memset_bulk"};
const Workload textured_affine{"textured_affine", "pixel", prepare_textured,
                               [] { fill_textured_polygon(screen_quad.v, texture); },
                               "memset_bulk"};
const Workload gouraud_textured{
    "gouraud_textured", "pixel",
    [] {
      // Intensity comes first because prepare_textured ends by converting the quad; it writes only
      // u and v there, so these values survive.
      for (int k = 0; k < 4; ++k) {
        screen_quad.v[k].intensity = k == 1 || k == 2 ? 0x7FFFFFFF : 0;
      }
      return prepare_textured();
    },
    [] { fill_gouraud_shaded_textured_polygon(screen_quad.v, texture); }, "memset_bulk"};
const Workload scan_small{"scan_small_triangles_per_polygon", "polygon",
                          [] {
                            prepare_small_triangles();
                            return int64_t{TRIANGLES};
                          },
                          [] {
                            for (int t = 0; t < TRIANGLES; ++t) {
                              scan_convert_polygon(&small_triangles[3 * t]);
                            }
                          }};
const Workload lines_across{"lines_across", "pixel", prepare_lines, draw_lines, "memset_bulk"};
const Workload present_convert{
    "present_convert", "pixel", prepare_frame,
    [] { convert_palette_frame(frame.data(), WIDTH, HEIGHT, PITCH, lookup, argb.data()); },
    "memcpy_frame32"};

// Construction copies the entries into the common list before main starts. Names must be unique,
// since main runs the first match and stops.
const WorkloadRegistration raster{
    {"memset_bulk", "byte", [] { return int64_t{WIDTH} * HEIGHT; },
     [] { std::memset(pixels().data(), 7, pixels().size()); }},
    {"memset_rows", "byte", [] { return int64_t{WIDTH} * HEIGHT; },
     [] {
       // The same byte total as memset_bulk in 480 calls, which brings out the cost per call.
       // memset keeps the low byte of y, so row 256 is written with 0.
       for (int32_t y = 0; y < HEIGHT; ++y) std::memset(pixels().data() + y * WIDTH, y, WIDTH);
     }},
    {"memcpy_frame32", "pixel", [] { return int64_t{WIDTH} * HEIGHT; },
     [] { std::memcpy(argb.data(), copy_source.data(), argb.size() * sizeof(uint32_t)); }},
    {"flat_screen", "pixel", prepare_screen_quad, [] { fill_polygon(screen_quad.v, 0x2A2A2A2A); },
     "memset_bulk"},
    {"flat_small_triangles", "pixel", prepare_small_triangles, fill_small_triangles, "memset_bulk"},
    {"flat_small_triangles_per_polygon", "polygon",
     [] {
       prepare_small_triangles();
       return int64_t{TRIANGLES};
     },
     fill_small_triangles},
    {"textured_small_triangles_per_polygon", "polygon",
     [] {
       prepare_small_triangles();
       // Must follow the preparation, which resets every vertex. Column 130 becomes texel 2, held
       // in the upper 16 bits.
       for (PolygonVertex& v : small_triangles) {
         v.u = (v.screen_x % 64) << 16;
         v.v = (v.screen_y % 64) << 16;
       }
       return int64_t{TRIANGLES};
     },
     [] {
       for (int t = 0; t < TRIANGLES; ++t) fill_textured_polygon(&small_triangles[3 * t], texture);
     }},
    scan_small,
    portable(scan_small),
    gouraud_ramp,
    gather(gouraud_ramp),
    gouraud_slow,
    portable(gouraud_slow),
    textured_affine,
    portable(textured_affine),
    gouraud_textured,
    portable(gouraud_textured),
    lines_across,
    portable(lines_across),
    present_convert,
    gather(present_convert),
};

}  // namespace
}  // namespace vrel::bench
