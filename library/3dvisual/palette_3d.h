// The 3D world's colours: the palette's lower 224 entries, the shading
// ramps of the object colours, the five colour remaps and the four faders
// (sensor monochrome, night, sun glare, weather) that tint the whole world.
#pragma once
#include <cstdint>

#include "library/graphics/palette.h"
#include "library/graphics/polygon.h"

namespace vrel {

inline constexpr int32_t SKY_COLOUR_FIRST = 155;
inline constexpr int32_t SKY_COLOUR_COUNT = 13;
inline constexpr int32_t SKY_COLOUR_BYTES = SKY_COLOUR_COUNT * 3;
inline constexpr int32_t INFRA_RED_COLOUR_FIRST = 208;
inline constexpr int32_t OBJECT_PALETTE_COLOURS = 224;

extern ColourMap remap_standard_colours;
extern ColourMap remap_infra_red_colours;
extern ColourMap remap_glass_colours;
extern ColourMap remap_map_colours;
// The active remap every object, scenery and effect colour goes through.
extern ColourMap remap_visual_colours;
enum RemapChoice : int32_t { REMAP_NONE = -1, REMAP_STANDARD = 0, REMAP_INFRA_RED = 1 };
extern int32_t current_remap_visual_colours;

extern uint8_t clear_sky_colours[SKY_COLOUR_BYTES];
extern uint8_t overcast_sky_colours[SKY_COLOUR_BYTES];
// Which set is in the palette: null at start.
extern const uint8_t* current_sky_colours;

extern Fader* infra_red_fader;
extern Fader* time_of_day_fader;
extern Fader* sun_glare_fader;
extern Fader* weather_fader;
// Written by the sun drawer while the sun is in view; lasts one frame.
extern int32_t sun_glare_level;

void initialise_3d_palette();
void deinitialise_3d_palette();
void sort_infra_red_colours();
void update_3d_palette();
void sort_sky_colours();
void update_weather_fader();

// The infra-red level of a colour of brightness 0.30 R + 0.59 G + 0.11 B.
uint8_t get_infra_red_colour(uint8_t r, uint8_t g, uint8_t b);

}  // namespace vrel
