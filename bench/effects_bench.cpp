// Effects of one frame: 2,000 smoke puffs queued, and 100 mobile shadows
// drawn, against the same work without them.
#include <benchmark/benchmark.h>

#include <vector>

#include "library/3dvisual/effects_frame_least.h"
#include "library/3dvisual/effects_objects_least.h"
#include "library/3dvisual/effects_view_least.h"
#include "library/3dvisual/shadows.h"
#include "library/3dvisual/smoke.h"
#include "library/graphics/palette.h"
#include "library/graphics/screen.h"
#include "library/maths/random.h"
#include "library/maths/trig_tables.h"

namespace vrel {
namespace {

constexpr Matrix3 IDENTITY{{{FIXED_ONE, 0, 0}, {0, FIXED_ONE, 0}, {0, 0, FIXED_ONE}}};

void put16(std::vector<uint8_t>& out, int v) {
  out.push_back(static_cast<uint8_t>(v & 0xff));
  out.push_back(static_cast<uint8_t>((v >> 8) & 0xff));
}

void BM_QueueSmokePuffs(benchmark::State& state) {
  const int puffs = static_cast<int>(state.range(0));
  compute_trig_tables();
  initialise_random_number_generator();
  vp = {0x08000000, 0x08000000 - 50000, 20000, IDENTITY};
  a_factors = IDENTITY;
  for (SmokePuff& puff : smoke_buffer) puff.type = SMOKE_FREE;
  next_smoke = 0;
  for (int i = 0; i < puffs; ++i)
    create_single_smoke({0x08000000 + 40 * (i % 50), 0x08000000 + 40 * (i / 50), 20000}, 500, 400);
  for (auto _ : state) {
    initialise_object_buffer();
    scan_smoke();
    benchmark::DoNotOptimize(num_buffered_objects);
  }
}
BENCHMARK(BM_QueueSmokePuffs)->Arg(0)->Arg(2000);

// A box 3,200 units square casting its shadow from 2,000 units up.
void BM_DrawShadows(benchmark::State& state) {
  const int shadows = static_cast<int>(state.range(0));
  compute_trig_tables();
  initialise_solid_colours();
  std::vector<uint8_t> corners, vertices, faces;
  for (int i = 0; i < 8; ++i) put16(corners, i & 1 ? 100 : -100), put16(corners, i & 2 ? 100 : -100), put16(corners, i & 4 ? 100 : 0);
  put16(vertices, 8);
  for (int i = 0; i < 8; ++i) put16(vertices, i & 1 ? 100 : -100), put16(vertices, i & 2 ? 100 : -100), put16(vertices, i & 4 ? 100 : 0);
  const uint8_t quads[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
  for (const auto& q : quads) faces.insert(faces.end(), {0, 2, 4, 9, q[0], q[1], q[2], q[3]});
  faces.push_back(7);
  std::vector<Object3dHeader> headers(2);
  std::vector<Object3dHeader*> table = {nullptr, &headers[1]};
  headers[1].switch_range = -1;
  headers[1].flags = 1;
  headers[1].box_corners = corners.data();
  headers[1].vertex_list = vertices.data();
  headers[1].face_list = faces.data();
  object_3d_headers = table.data();
  num_3d_objects = 2;
  Screen* screen = create_screen(640, 480);
  set_active_screen(screen);
  vp = {0x08000000, 0x08000000 - 30000, 12000, IDENTITY};
  a_factors = IDENTITY;
  shadow_cast_x_factor = 1 << 26;
  std::vector<Viewpoint> blocks(100);
  std::vector<Object3dInstance> instances(100);
  for (int i = 0; i < 100; ++i) {
    blocks[i] = {0x08000000 - 20000 + 4000 * (i % 10), 0x08000000 + 4000 * (i / 10), 2000, IDENTITY};
    instances[i] = {};
    instances[i].object_number = 1;
    instances[i].world = &blocks[i];
  }
  for (auto _ : state) {
    clear_screen(0);
    for (int i = 0; i < shadows; ++i) draw_3d_object_shadow(&instances[i]);
    benchmark::DoNotOptimize(screen_line_start[240][320]);
  }
  destroy_screen(screen);
  object_3d_headers = nullptr;
  num_3d_objects = 0;
}
BENCHMARK(BM_DrawShadows)->Arg(0)->Arg(100)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vrel
