/*
 * Loads the world's palette, sky sets and colour remaps, then keeps them in step with the view.
 * initialise_3d_palette has to run first, because it fills the tables and creates the faders that
 * the other calls use. update_3d_palette then installs the sky set that suits the clouds and hands
 * each fader its level, while sort_infra_red_colours separately copies the chosen remap into
 * remap_visual_colours. Both sorting calls remember their last choice and do nothing when it is
 * unchanged, so code that overwrites those palette entries or that table must also reset the
 * remembered choice.
 */
#include "library/3dvisual/palette_3d.h"

#include <cstring>
#include <string>

#include "library/3dvisual/terrain.h"
#include "library/3dvisual/view_core.h"
#include "library/debug/debug_log.h"
#include "library/maths/fixed.h"
#include "library/system/files.h"

namespace vrel {

ColourMap remap_standard_colours;
ColourMap remap_infra_red_colours;
ColourMap remap_glass_colours;
ColourMap remap_map_colours;
ColourMap remap_visual_colours;
int32_t current_remap_visual_colours = REMAP_NONE;

uint8_t clear_sky_colours[SKY_COLOUR_BYTES];
uint8_t overcast_sky_colours[SKY_COLOUR_BYTES];
const uint8_t* current_sky_colours = nullptr;

Fader* infra_red_fader = nullptr;
Fader* time_of_day_fader = nullptr;
Fader* sun_glare_fader = nullptr;
Fader* weather_fader = nullptr;
int32_t sun_glare_level = 0;

namespace {

// The sky set for each cloud mode: below, inside, above.
const uint8_t* const sky_colours_by_cloud_mode[3] = {overcast_sky_colours, overcast_sky_colours,
                                                     clear_sky_colours};

struct Ramp {
  int32_t first, length;
};
// The ramps abut, each starting where the previous one ends (5 + 16 = 21), and together cover
// entries 2 to 82. Changing one length means moving the ramps after it.
constexpr Ramp object_ramps[] = {{2, 3},  {5, 16}, {21, 16}, {37, 16},
                                 {53, 8}, {61, 8}, {69, 7},  {76, 7}};

// The two parts are joined with no separator, so common_directory must end in one, as the fallback
// does.
std::string data_name(const char* file) {
  const char* directory = visual_initialisation ? visual_initialisation->common_directory
                                                : "3DDATA\\";
  return std::string(directory) + file;
}

void load_exactly(const char* file, void* buffer, std::size_t count) {
  const std::string name = data_name(file);
  if (!VREL_LOAD_FILE(name.c_str(), buffer, count)) VREL_FATAL("File too short : %s", name.c_str());
}

// Reads original_rgb_values, so it has to follow the palette load. Entries 0, 1 and 192 upwards
// keep infra-red colour 0.
void build_remaps() {
  for (int c = 0; c < 256; ++c) {
    remap_standard_colours.colour[c] = static_cast<uint8_t>(c);
    remap_map_colours.colour[c] = 2;
    remap_infra_red_colours.colour[c] = 0;
  }
  remap_map_colours.colour[106] = 201;
  remap_map_colours.colour[126] = 202;
  remap_map_colours.colour[154] = 200;
  for (int c = 2; c <= 191; ++c) {
    const uint8_t* rgb = original_rgb_values + 3 * c;
    remap_infra_red_colours.colour[c] = get_infra_red_colour(rgb[0], rgb[1], rgb[2]);
  }
}

}  // namespace

uint8_t get_infra_red_colour(uint8_t r, uint8_t g, uint8_t b) {
  // The weights are fractions of 2^31, hence the 64-bit products. Clamping to 32..223 leaves
  // sixteen steps of 12, so results stay within 208..223: a grey of 128 gives (128 - 32) / 12 = 8
  // and colour 216, while black gives 208 and white 223.
  int32_t e = round_fixed_product(int64_t{r} * 644245094 + int64_t{g} * 1267015351 +
                                  int64_t{b} * 236223201);
  if (e < 32) e = 32;
  if (e > 223) e = 223;
  return static_cast<uint8_t>(INFRA_RED_COLOUR_FIRST + (e - 32) / 12);
}

void initialise_3d_palette() {
  load_palette_colours(data_name("3DPAL.RGB").c_str(), 0, OBJECT_PALETTE_COLOURS, 0);
  const uint8_t fixed_203[3] = {64, 64, 128};
  set_palette_colours(fixed_203, 203, 1, 0);
  for (const Ramp& ramp : object_ramps) {
    for (int32_t i = 0; i < ramp.length; ++i) {
      spread_colour_intensity(ramp.first + i, ramp.first, i + 1);
    }
  }
  load_exactly("CLEAR.RGB", clear_sky_colours, sizeof clear_sky_colours);
  load_exactly("OVERCAST.RGB", overcast_sky_colours, sizeof overcast_sky_colours);
  // The palette load above also covered the sky entries, so the remembered set is dropped and the
  // next sort_sky_colours writes its colours again.
  current_sky_colours = nullptr;
  spread_colour_intensity(SKY_COLOUR_FIRST, SKY_COLOUR_FIRST, 1);
  for (int32_t j = 0; j < 12; ++j) spread_colour_intensity(156 + j, 156, j + 1);
  initialise_terrain_palette();

  load_exactly("GLASS.CMP", remap_glass_colours.colour, sizeof remap_glass_colours.colour);
  // These entries override the loaded table: sky colours seen through glass move down one place
  // (167 becomes 166) with 155 as the floor, and 224 to 255 pass unchanged.
  remap_glass_colours.colour[155] = 155;
  for (int c = 156; c <= 167; ++c) remap_glass_colours.colour[c] = static_cast<uint8_t>(c - 1);
  for (int c = 224; c <= 255; ++c) remap_glass_colours.colour[c] = static_cast<uint8_t>(c);
  build_remaps();
  current_remap_visual_colours = REMAP_NONE;

  // The null checks let a second initialisation reuse the existing faders instead of creating
  // more.
  if (!infra_red_fader) infra_red_fader = create_fader(FADER_MONOCHROME, 4000, 2, 190, 0, 0, 1, 1);
  if (!time_of_day_fader) {
    time_of_day_fader = create_fader(FADER_TOWARDS_COLOUR, 3000, 2, 166, 0, 0, 0, 0);
  }
  if (!sun_glare_fader) {
    sun_glare_fader = create_fader(FADER_TOWARDS_COLOUR, 2000, 2, 190, 0, 255, 255, 215);
  }
  if (!weather_fader) {
    weather_fader = create_fader(FADER_TOWARDS_COLOUR, 1000, 2, 190, 0, 187, 187, 187);
  }
}

// Only the levels are cleared. The faders and their pointers stay for a later initialisation.
void deinitialise_3d_palette() {
  for (Fader* fader : {infra_red_fader, time_of_day_fader, sun_glare_fader, weather_fader}) {
    if (fader) set_fader_level(fader, 0, 0);
  }
}

void sort_infra_red_colours() {
  const int32_t choice =
      visual_configuration.visual_mode == VISUAL_MODE_INFRA_RED ? REMAP_INFRA_RED : REMAP_STANDARD;
  if (choice == current_remap_visual_colours) return;
  remap_visual_colours = choice == REMAP_INFRA_RED ? remap_infra_red_colours
                                                   : remap_standard_colours;
  current_remap_visual_colours = choice;
}

// Compares pointers, not colours, so editing a set in place does not refresh the palette. A cloud
// mode outside 0..2 is treated as 0, which is overcast.
void sort_sky_colours() {
  const uint8_t* wanted = visual_configuration.clouds == 0
                              ? clear_sky_colours
                              : sky_colours_by_cloud_mode[cloud_mode >= 0 && cloud_mode <= 2
                                                              ? cloud_mode
                                                              : 0];
  if (wanted == current_sky_colours) return;
  set_palette_colours(wanted, SKY_COLOUR_FIRST, SKY_COLOUR_COUNT, 0);
  current_sky_colours = wanted;
}

void update_weather_fader() {
  if (!weather_fader) return;
  const VisualConfig& c = visual_configuration;
  const int64_t z = vp.z;
  int64_t level = 0;
  int32_t shade = 187;
  if (c.clouds == 0) {
    level = 0;
  } else if (cloud_mode == CLOUD_MODE_BELOW) {
    // The tint grows towards the cloud base: 131072 or more below it gives 0, 65536 below gives
    // about half of the 31-bit range, and the base itself nearly all of it. Cloud settings 2 and 3
    // squeeze that range upwards, so their levels start at 0x40000000 and 0x70000000.
    const int64_t d = c.cloud_base - z;
    level = d < 131072 ? (131071 - d) * (1 << 14) : 0;
    if (c.clouds == 2) level = (level >> 1) + 0x40000000;
    if (c.clouds == 3) level = (level >> 3) + 0x70000000;
  } else if (cloud_mode == CLOUD_MODE_INSIDE) {
    const int64_t d = c.cloud_top - z;
    if (d < 65536) {
      shade = 255;
      level = (65535 - d) * (1 << 15);
    } else {
      level = 0x7fffffff;
    }
  } else {
    shade = 255;
    // Above the clouds the same slope runs the other way, with white fading out over 131072 units
    // of climb.
    const int64_t d = z - c.cloud_top;
    level = d < 131072 ? (131071 - d) * (1 << 14) : 0;
  }
  set_fader_rgb(weather_fader, shade, shade, shade, 0);
  set_fader_level(weather_fader, static_cast<int32_t>(level), 0);
}

void update_3d_palette() {
  sort_sky_colours();
  const bool sensor = visual_configuration.visual_mode == VISUAL_MODE_SENSOR;
  if (infra_red_fader) set_fader_level(infra_red_fader, sensor ? 1 : 0, 0);
  if (time_of_day_fader) {
    set_fader_level(time_of_day_fader, sensor ? 0 : visual_configuration.darkness, 0);
  }
  if (sun_glare_fader) set_fader_level(sun_glare_fader, sun_glare_level, 0);
  // Cleared only after the fader has taken it; the other order would lose the glare.
  sun_glare_level = 0;
  update_weather_fader();
}

}  // namespace vrel
