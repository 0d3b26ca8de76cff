// One 640 by 480 frame of 50 objects of the sample library at mixed ranges
// (20 to 1500 feet), drawn through the object buffer, beside a memset of
// the frame ("x_memset" is the frame's time over the memset's); and the
// per-face cost of the main render modes on a mid-sized face.
//
// Instructions per frame: run under callgrind with
//   valgrind --tool=callgrind --toggle-collect='*draw_sample_frame*'
//     bench/vrel-bench --benchmark_filter=frame_of_50 --benchmark_min_time=0.01s
// and divide Ir by the iterations reported.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "library/3dvisual/face_draw.h"
#include "library/3dvisual/face_record.h"
#include "library/3dvisual/object_buffer.h"
#include "library/3dvisual/object_library.h"
#include "library/3dvisual/object_render.h"
#include "library/3dvisual/palette_3d.h"
#include "library/3dvisual/view_core.h"
#include "library/graphics/screen.h"
#include "library/maths/matrix.h"
#include "library/maths/trig_tables.h"
#include "library/maths/vectors.h"
#include "tools/data_builder/data_builder.h"

namespace {

using namespace vrel;

// The screen made in set_up_library draws straight into this storage, so the vector must not be
// resized afterwards.
std::vector<uint8_t> frame(640 * 480);

// Instance i is constructed with the address of block i, so the two vectors run in parallel and
// are sized once, before any object is made.
struct Scene {
  std::vector<Viewpoint> blocks;
  std::vector<Object3dInstance> instances;
  Viewpoint eye;
};

// Either benchmark may be the first to run under a filter, so both come through here and the flag
// lets only the first call do the work.
void set_up_library() {
  static bool done = false;
  if (done) return;
  done = true;
  compute_trig_tables();
  std::vector<uint8_t> objects, textures;
  for (auto& file : data_builder::make_data_files()) {
    if (file.name == "3DDATA\\3DOBJS.BIN") objects = file.bytes;
    if (file.name == "3DDATA\\OBJTEXT.BIN") textures = file.bytes;
  }
  install_3d_object_library(objects.data(), objects.size(), textures.data(), textures.size(), "");
  set_active_screen(assign_screen(640, 480, 0, frame.data()));
  set_3d_viewport(0, 0, 640, 480);
  // Each colour maps to itself at every intensity: the tables are filled for the renderer to look
  // up, but shading leaves the colour as it was.
  for (int c = 0; c < 256; ++c) {
    remap_visual_colours.colour[c] = static_cast<uint8_t>(c);
    for (int i = 0; i < 256; ++i) colour_intensity[c][i] = static_cast<uint8_t>(c);
  }
  initialise_solid_colours();
  set_3d_visual_configuration(default_visual_config);
}

// Built on the first call and kept; a non-empty block list marks it as ready.
Scene& scene() {
  static Scene s;
  if (!s.blocks.empty()) return s;
  set_up_library();
  const int32_t kinds[] = {607, 700, 703, 704, 127, 482, 483, 505, 387, 441, 442, 890, 906, 640};
  // The fixed seed gives the same scene on every run. Each object draws twice, bearing then
  // heading, so an added or reordered draw moves all the objects after it.
  std::mt19937 random(5);
  s.eye = {};
  s.eye.x = s.eye.y = 0x2000000;
  s.eye.z = 40 * 256;
  // 11930465 is one degree where a full turn is 2^32, so the eye looks five degrees down.
  get_transformation_matrix(0, static_cast<BinaryAngle>(-5 * 11930465), 0, s.eye.matrix);
  s.blocks.resize(50);
  s.instances.resize(50);
  const int32_t variables[] = {623, 136, 630, 624, 136, 630};
  for (int i = 0; i < 50; ++i) {
    // The square spreads the objects out with distance: i = 0 stands at 20 feet, i = 25 at 390 and
    // i = 49 at about 1,441.
    const double range = 20 + 1480.0 * i * i / 2500.0;  // feet, most of them far
    // Whole degrees from -40 to 39. The cast comes before the subtraction because the generator's
    // result is unsigned and would wrap below zero.
    const double bearing = (static_cast<int32_t>(random() % 80) - 40) * M_PI / 180;
    s.blocks[i].x = s.eye.x + static_cast<int32_t>(std::sin(bearing) * range * 256);
    s.blocks[i].y = s.eye.y + static_cast<int32_t>(std::cos(bearing) * range * 256);
    get_transformation_matrix(static_cast<BinaryAngle>(random()), 0, 0, s.blocks[i].matrix);
    // Fourteen kinds over 50 objects: the first eight appear four times each, the other six three
    // times.
    construct_3d_object(kinds[i % 14], &s.instances[i], &s.blocks[i], variables);
  }
  return s;
}

// Kept out of line so that callgrind's --toggle-collect finds a function of this name to switch
// on.
__attribute__((noinline)) void draw_sample_frame(Scene& s) {
  initialise_3d_viewpoint(s.eye);
  // The clear is part of the timed frame, so x_memset already includes about one memset before any
  // object is drawn.
  std::memset(frame.data(), 160, frame.size());
  initialise_object_buffer();
  for (std::size_t i = 0; i < s.instances.size(); ++i) {
    ObjectBufferEntry* e = get_object_buffer_space();
    // Type, range and payload are filled in before the entry is handed to the sort, and nothing is
    // drawn until the flush after the loop.
    e->type = OBJECT_BUFFER_MOBILE_OBJECT;
    e->range = get_approx_3d_range(s.blocks[i].x - s.eye.x, s.blocks[i].y - s.eye.y,
                                   s.blocks[i].z - s.eye.z);
    e->payload.instance = &s.instances[i];
    distance_sort_object(e);
  }
  flush_object_buffer();
}

// Measured once, as the mean of 2,000 fills, and kept for later runs. ClobberMemory stops the
// compiler from dropping fills that the next one overwrites.
double memset_seconds() {
  static double seconds = 0;
  if (seconds > 0) return seconds;
  const int rounds = 2000;
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < rounds; ++i) {
    std::memset(frame.data(), i, frame.size());
    benchmark::ClobberMemory();
  }
  seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / rounds;
  return seconds;
}

void frame_of_50_sample_objects(benchmark::State& state) {
  Scene& s = scene();
  // Taken before the loop, so neither this nor building the scene counts as frame time.
  const double base = memset_seconds();
  for (auto _ : state) {
    draw_sample_frame(s);
    benchmark::ClobberMemory();
  }
  // Rate and invert together give elapsed time / (iterations * base): a 500 us frame against a 10
  // us memset reads 50.
  state.counters["x_memset"] = benchmark::Counter(
      double(state.iterations()) * base, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["polygons"] = polygons_per_frame / double(state.iterations());
  // The total is divided by this run's iterations, and the library may call the function again
  // with a larger count, so it must start again from zero.
  polygons_per_frame = 0;
}
BENCHMARK(frame_of_50_sample_objects)->Unit(benchmark::kMicrosecond);

// One face drawn 1000 times at about 60 by 60 pixels, per render mode.
void face_in_mode(benchmark::State& state) {
  set_up_library();
  const uint8_t mode = static_cast<uint8_t>(state.range(0));
  PolygonVertex v[4] = {};
  const int32_t corners[4][2] = {{290, 210}, {350, 212}, {352, 270}, {288, 268}};
  for (int i = 0; i < 4; ++i) {
    v[i].screen_x = corners[i][0];
    v[i].screen_y = corners[i][1];
  }
  // A single intensity is enough because every normal index written into the face below is 0.
  int32_t intensities[1] = {0x60000000};
  // The record is built byte by byte: mode, vertex count, the mode's leading bytes, then
  // vertex_bytes for each vertex. The layout table decides the lengths, so one loop serves all the
  // modes.
  std::vector<uint8_t> face = {mode, 4};
  const FaceLayout& layout = face_layouts[mode];
  for (int i = 0; i < layout.leading; ++i) face.push_back(i == layout.texture ? 20 : i == layout.normal ? 0 : 40);
  const uint8_t uv[4][2] = {{0, 0}, {31, 0}, {31, 31}, {0, 31}};
  for (int i = 0; i < 4; ++i) {
    face.push_back(static_cast<uint8_t>(i));
    // Byte 0 is the index into v, written above. The byte at vertex_uv takes u and any other that
    // is not the normal takes v, so vertex 1 with its uv at byte 1 becomes 1, 31, 0.
    for (int b = 1; b < layout.vertex_bytes; ++b) {
      face.push_back(b == layout.vertex_normal ? 0 : uv[i][b == layout.vertex_uv ? 0 : 1]);
    }
  }
  for (auto _ : state) {
    for (int i = 0; i < 1000; ++i) draw_completely_visible_primary_face(face.data(), v, intensities);
    benchmark::ClobberMemory();
  }
  // The value is in seconds per face: 1,000 faces in 500 us give 5e-7, which is 500 ns.
  state.counters["ns_per_face"] = benchmark::Counter(
      double(state.iterations()) * 1000, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(face_in_mode)
    ->ArgName("mode")
    ->Arg(RENDER_FLAT)
    ->Arg(RENDER_SHADED_FLAT)
    ->Arg(RENDER_CONSTANT_SHADED_TEXTURED)
    ->Arg(RENDER_GOURAUD)
    ->Arg(RENDER_GOURAUD_TEXTURED)
    ->Arg(RENDER_GLASS)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
