// What the 3D data files of the builder share: texture numbers and colours.
#pragma once
#include <cstdint>
#include <vector>

#include "library/3dvisual/object_library_format.h"
#include "tools/data_builder/data_3d_model.h"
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

// The road bridges laid over the theatres' rivers, and their lengths.
inline constexpr uint16_t ROAD_BRIDGE = 215;
inline constexpr uint16_t LONG_ROAD_BRIDGE = 341;
inline constexpr double BRIDGE_LENGTH = 440;  // feet, with a ramp at each end
inline constexpr double LONG_BRIDGE_LENGTH = 700;
inline constexpr double BRIDGE_RAMP = 50;

// Every object of the sample library.
std::vector<ObjectModel> make_object_models();

// The brightest colour of the ramp that starts at `first` (shaded faces
// name it, and fall towards `first` in shadow).
uint8_t ramp_top(int first);

// The top colours of the world's ramps, and the paints made of them.
inline uint8_t grey() { return ramp_top(2); }
inline uint8_t olive() { return ramp_top(5); }
inline uint8_t livery() { return ramp_top(21); }
inline uint8_t sand() { return ramp_top(37); }
inline uint8_t concrete() { return ramp_top(53); }
inline uint8_t roof() { return ramp_top(61); }
inline uint8_t foliage() { return ramp_top(69); }
inline uint8_t bark() { return ramp_top(76); }

inline Paint shaded(int colour) { return {Look::SHADED, static_cast<uint8_t>(colour), 0, 0}; }
inline Paint flat(int colour) { return {Look::FLAT, static_cast<uint8_t>(colour), 0, 0}; }
inline Paint checker(int c1, int c2) {
  return {Look::TWO_COLOUR, static_cast<uint8_t>(c1), static_cast<uint8_t>(c2), 0};
}
inline Paint textured(uint8_t texture, int dark, int light) {
  return {Look::TEXTURED_SHADED, static_cast<uint8_t>(dark), static_cast<uint8_t>(light), texture};
}
inline Paint smooth(int colour) { return {Look::GOURAUD, static_cast<uint8_t>(colour), 0, 0}; }
inline Paint glass() { return {Look::GLASS, 0, 0, 0}; }

inline constexpr int32_t SHADOW_AND_COLLIDE = OBJECT_CASTS_SHADOW | OBJECT_COLLIDABLE;

std::vector<std::vector<uint8_t>> make_object_textures();
// A crater of the given radius; a burning one glows on its floor.
NodePtr crater(double radius, bool burning);

// The forces' aircraft, vehicles, guns, ships and trains, their variant
// parts, and the trees, houses, flags and bridges of the ground.
void add_forces_objects(std::vector<ObjectModel>& models);
// Every model of the sample object library.
std::vector<ObjectModel> make_object_models();
// The articulated soldiers, and the movement files they are posed from.
void add_soldier_models(std::vector<ObjectModel>& models);
void add_movement_files(std::vector<DataFile>& files);

// "3DPAL.RGB", "CLEAR.RGB", "OVERCAST.RGB" and "GLASS.CMP".
void add_3d_palette_files(std::vector<DataFile>& files);

}  // namespace vrel::data_builder
