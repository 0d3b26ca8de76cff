// What the 3D data files of the builder share: texture numbers and colours.
#pragma once
#include <cstdint>
#include <vector>

#include "tools/data_builder/data_builder.h"

namespace vrel::data_builder {

// Textures 0..206 all exist; the pairs 14/56, 92/206 and 98/200 are the
// helicopter's two liveries.
inline constexpr int OBJECT_TEXTURE_COUNT = 207;
inline constexpr uint8_t TEXTURE_HELICOPTER_SIDE = 14;
inline constexpr uint8_t TEXTURE_HELICOPTER_PLAIN = 92;
inline constexpr uint8_t TEXTURE_HELICOPTER_TAIL = 98;
inline constexpr uint8_t TEXTURE_WINDOWS = 20;
inline constexpr uint8_t TEXTURE_BRICK = 21;
inline constexpr uint8_t TEXTURE_PLANKS = 22;
inline constexpr uint8_t TEXTURE_VEHICLE_CAMO = 23;
inline constexpr uint8_t TEXTURE_HANGAR = 24;

// The brightest colour of the ramp that starts at `first` (shaded faces
// name it, and fall towards `first` in shadow).
uint8_t ramp_top(int first);

std::vector<std::vector<uint8_t>> make_object_textures();
// "3DPAL.RGB", "CLEAR.RGB", "OVERCAST.RGB" and "GLASS.CMP".
void add_3d_palette_files(std::vector<DataFile>& files);

}  // namespace vrel::data_builder
