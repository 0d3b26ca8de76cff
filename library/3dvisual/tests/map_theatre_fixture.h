// A small made-up theatre for the map renderer: rolling ground with every
// terrain class, a lake and a road as features, a coastline super feature,
// and a palette for the pictures.
#pragma once
#include <cmath>
#include <cstdint>
#include <vector>

#include "library/3dvisual/terrain.h"
#include "library/3dvisual/features.h"
#include "library/3dvisual/sector_scan.h"

namespace vrel::test_support {

struct MapTheatre {
  std::vector<GridPost> grid = std::vector<GridPost>(GRID_POSTS * GRID_POSTS);
  std::vector<uint8_t> lake_vertices, lake_faces, coast_vertices, coast_faces;
  FeatureRecord lake{}, coast{};

  MapTheatre() {
    for (int i = 0; i < GRID_POSTS; ++i)
      for (int j = 0; j < GRID_POSTS; ++j) {
        GridPost& p = grid[i * GRID_POSTS + j];
        const double hill = 2000.0 * std::exp(-((i - 90) * (i - 90) + (j - 150) * (j - 150)) / 900.0) +
                            600.0 * std::exp(-((i - 190) * (i - 190) + (j - 60) * (j - 60)) / 400.0);
        p.height = static_cast<uint16_t>(hill);
        const int class_1 = (i / 24 + j / 40) % 7, class_2 = (i / 24 + j / 40 + (i + j) % 2) % 7;
        p.classes = static_cast<uint8_t>(class_1 | class_2 << 3 | ((i + j) % 3 == 0 ? 0x40 : 0));
        p.texture1 = p.texture2 = 0x7f;
      }
    // A cell of drawn-at-once ground with nothing on it: the background shows.
    grid[20 * GRID_POSTS + 200].texture1 |= 0x80;
    grid[20 * GRID_POSTS + 200].texture2 |= 0x80;

    // The lake of sector (10, 40): a hexagon of large-grid vertices, and a
    // road line through the sector.
    const uint8_t hexagon[][2] = {{140, 132}, {142, 136}, {140, 140}, {132, 140}, {130, 136}, {132, 132}};
    lake_vertices = {8, 0};
    for (const auto& v : hexagon) lake_vertices.insert(lake_vertices.end(), {0, v[0], v[1]});
    lake_vertices.insert(lake_vertices.end(), {0, 129, 129, 0, 143, 143});
    lake_faces = {2, 0, 2, 2, 6, 106, 0, 1, 2, 3, 4, 5, 1, 4, 2, 126, 6, 7};
    lake = {lake_vertices.data(), lake_faces.data(), nullptr};
    feature_layer_1[10][40] = &lake;

    // The sea west of the theatre, in the super-sector west of it.
    coast_vertices = {4, 0};
    const uint8_t corners[][4] = {{8, 8, 128, 128}, {8, 8, 128, 255}, {9, 8, 0, 255}, {9, 8, 0, 128}};
    for (const auto& c : corners) coast_vertices.insert(coast_vertices.end(), {0, c[0], c[1], c[2], c[3]});
    coast_faces = {1, 0, 2, 3, 4, 154, 0, 1, 2, 3};
    coast = {coast_vertices.data(), coast_faces.data(), nullptr};
    super_feature_layer_1[5][6] = &coast;

    terrain_grid = grid.data();
  }
  ~MapTheatre() {
    terrain_grid = nullptr;
    feature_layer_1[10][40] = nullptr;
    super_feature_layer_1[5][6] = nullptr;
  }
  MapTheatre(const MapTheatre&) = delete;
  MapTheatre& operator=(const MapTheatre&) = delete;
};

// Map colours 192 to 207 for looking at pictures; everything else grey.
inline std::vector<uint8_t> map_picture_palette() {
  std::vector<uint8_t> rgb(768);
  for (int i = 0; i < 256; ++i) rgb[3 * i] = rgb[3 * i + 1] = rgb[3 * i + 2] = static_cast<uint8_t>(i);
  const uint8_t map[16][3] = {{20, 30, 60},   {120, 150, 80}, {110, 140, 70}, {170, 160, 100},
                              {160, 150, 90}, {90, 120, 60},  {80, 110, 50},  {60, 40, 20},
                              {200, 200, 200}, {60, 90, 200}, {90, 90, 90},   {0, 0, 0},
                              {0, 0, 0},      {40, 90, 220},  {220, 40, 40},  {230, 230, 60}};
  for (int i = 0; i < 16; ++i)
    for (int c = 0; c < 3; ++c) rgb[3 * (192 + i) + c] = map[i][c];
  return rgb;
}

}  // namespace vrel::test_support
