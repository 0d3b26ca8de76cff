// The four theatres the front end offers, each drawn from its own seed and
// style: green hills, a snowy range, a desert and a training plain.
#include "tools/data_builder/data_builder.h"
#include "tools/data_builder/data_theatre.h"

namespace vrel::data_builder {

namespace {

// Ramps: ground, greens, rock and concrete, high ground, water (dark to bright).
const TheatreStyle THEATRE_STYLES[] = {
    {"vurav.wz", 0x7a1e5u,
     {{30, 52, 20}, {18, 38, 14}, {48, 46, 42}, {50, 38, 40}, {12, 28, 58}},
     {{112, 156, 66}, {150, 172, 78}, {172, 168, 158}, {150, 116, 122}, {74, 124, 176}},
     LAND_HILLS, 3200, 3, 6, 1, 2, 4, 1, 700, 9, 12},
    {"korea.wz", 0x6b0e1u,
     {{40, 44, 30}, {10, 24, 18}, {42, 42, 50}, {104, 112, 134}, {10, 22, 46}},
     {{132, 128, 94}, {88, 118, 94}, {154, 154, 166}, {250, 252, 255}, {62, 98, 142}},
     LAND_RANGE, 9600, 2, 4, 1, 1, 2, 2, 900, 8, 11},
    {"afghan.wz", 0xaf6a7u,
     {{96, 72, 40}, {40, 44, 20}, {64, 44, 34}, {48, 34, 28}, {20, 40, 52}},
     {{226, 194, 142}, {150, 142, 80}, {196, 152, 118}, {142, 110, 90}, {82, 132, 142}},
     LAND_DESERT, 13500, 1, 4, 0, 2, 1, 0, 1200, 10, 13},
    {"saratov.wz", 0x5a2a7u,
     {{38, 60, 24}, {36, 50, 16}, {56, 54, 50}, {60, 44, 28}, {16, 36, 66}},
     {{130, 174, 80}, {198, 188, 92}, {178, 174, 166}, {152, 114, 76}, {80, 132, 182}},
     LAND_PLAIN, 600, 1, 5, 1, 3, 2, 0, 600, 9, 12},
};

}  // namespace

// The terrain textures and their colour map are shared, so they go out once. The loop then adds
// nine files under the theatre's directory, followed by whatever add_theatre_missions appends for
// it.
void add_theatre_files(std::vector<DataFile>& files) {
  const std::vector<uint8_t> textures = make_terrain_texture_file();
  // The colour map is computed from the same texture bytes that are written out next, so a change
  // to the textures reaches both files together.
  files.push_back({"3DDATA\\TERRTEXT.CMP", make_terrain_colour_map_file(textures)});
  files.push_back({"3DDATA\\TERRTEXT.BMP", textures});
  for (const TheatreStyle& style : THEATRE_STYLES) {
    const std::string dir = std::string(style.directory) + "\\";
    Land land;
    // Both calls work on one Land, scenery plan first. make_mission_files repeats the pair in this
    // order, so a change to the order here has to be made there too.
    plan_scenery(style, land);
    make_land(style, land);
    files.push_back({dir + "GRIDPOST.BIN", make_grid_file(style, land)});
    files.push_back({dir + "TERRAIN.RGB", make_terrain_palette_file(style)});
    // Two bytes only: the ground colour, then the horizon colour.
    files.push_back({dir + "TERRCOLS.BIN", {style.ground_colour, style.horizon_colour}});
    DataFile features{dir + "FEATURES.BIN", {}}, layer{dir + "FEATURE1.LYR", {}};
    DataFile super_features{dir + "SUPER.BIN", {}}, super_layer{dir + "SUPER1.LYR", {}};
    // Fills the four byte vectors through references, so it has to run before the files are moved
    // into the list.
    make_feature_files(land, features.bytes, layer.bytes, super_features.bytes, super_layer.bytes);
    files.push_back(std::move(features));
    files.push_back(std::move(layer));
    files.push_back(std::move(super_features));
    files.push_back(std::move(super_layer));
    files.push_back({dir + "STARMAP.BIN", make_star_map_file(style)});
    files.push_back({dir + "GNDOBJS.BIN", make_ground_object_file(style, land)});
    // The theatre number counts from 1 and comes from the style's place in the table: korea.wz is
    // element 1, so its number is 2. The subtraction needs `style` to be a reference into
    // THEATRE_STYLES; a copy would give a meaningless number.
    add_theatre_missions(static_cast<int32_t>(&style - THEATRE_STYLES) + 1, land, files);
  }
}

// Plans and makes the land again for each theatre but adds only what add_theatre_missions
// produces, leaving out the textures and the other theatre files.
std::vector<DataFile> make_mission_files() {
  std::vector<DataFile> files;
  for (const TheatreStyle& style : THEATRE_STYLES) {
    Land land;
    plan_scenery(style, land);
    make_land(style, land);
    add_theatre_missions(static_cast<int32_t>(&style - THEATRE_STYLES) + 1, land, files);
  }
  return files;
}

}  // namespace vrel::data_builder
