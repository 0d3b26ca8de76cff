// libFuzzer target for the terrain grid and its colours: the first two
// bytes are "TERRCOLS.BIN", the rest is laid end to end over a whole grid
// (a short input repeats). A grid the check passes must answer every height
// query inside the posts, and a grid of any other size must be refused.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "library/3dvisual/terrain.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  const char* fault = nullptr;
  const std::vector<uint8_t> colours(data, data + 2);
  if (!vrel::check_terrain_colours(colours.data(), colours.size(), &fault) && !fault) std::abort();
  if (colours[0] <= 172 && colours[1] <= 172 && !vrel::check_terrain_colours(colours.data(), 2, &fault))
    std::abort();

  const std::vector<uint8_t> raw(data + 2, data + size);
  fault = nullptr;
  if (raw.size() != vrel::GRID_FILE_SIZE && vrel::check_terrain_grid(raw.data(), raw.size(), &fault))
    std::abort();

  std::vector<uint8_t> grid(vrel::GRID_FILE_SIZE);
  for (std::size_t k = 0; k < grid.size(); ++k) grid[k] = raw[k % raw.size()];
  fault = nullptr;
  if (!vrel::check_terrain_grid(grid.data(), grid.size(), &fault)) {
    if (!fault) std::abort();
    return 0;
  }
  vrel::terrain_grid = reinterpret_cast<const vrel::GridPost*>(grid.data());
  // Corners, edges, the far side and points the input picks.
  const int32_t edge = (vrel::GRID_POSTS - 1) << 20;
  const int32_t points[][2] = {{0, 0}, {edge - 1, edge - 1}, {edge, edge}, {edge - 1, 0},
                               {0x0fffffff, 0x0fffffff}, {-1, 5},
                               {int32_t(raw[0] << 20 | raw[raw.size() / 2] << 12),
                                int32_t(raw[raw.size() - 1] << 20 | raw[0] << 4)}};
  int64_t sum = 0;
  for (const auto& p : points) {
    sum += vrel::get_terrain_elevation(p[0], p[1]);
    sum += vrel::get_approx_terrain_elevation(p[0], p[1]);
  }
  vrel::terrain_grid = nullptr;
  if (sum == 0x7fffffffffffffff) std::abort();
  return 0;
}
