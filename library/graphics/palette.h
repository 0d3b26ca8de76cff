// The palette: the base palette the program sets, the faders that derive the
// loaded palette from it, and the colour tables the rasterisers read.
#pragma once
#include <cstdint>

namespace vrel {

// Four palette indices; a plain fill in colour c is c x 0x01010101.
using FillPattern = uint32_t;
// Row c, column i: the colour to draw for colour c at intensity i.
using ShadeTable = uint8_t[256][256];

constexpr int32_t FADER_LEVEL_FULL = 0x7FFFFFFF;  // 1.31

enum FaderMode : int32_t {
  FADER_TOWARDS_COLOUR = 0,  // any other value turns the range to grey
  FADER_MONOCHROME = 1,
};

struct Fader {
  int32_t mode;
  int32_t priority;      // lower first in the list
  int32_t first_colour;
  int32_t count;
  int32_t saved_level;   // kept by clear_all_faders
  int32_t level;         // 1.31; 0 or less leaves the fader out
  int32_t r, g, b;       // towards a colour: target in 16.16; grey: channel on/off
  Fader* next;
};

extern uint8_t original_rgb_values[256 * 3];
extern uint8_t modified_rgb_values[256 * 3];
extern int32_t palette_modified;
extern Fader* fader_list;
extern ShadeTable colour_intensity;
extern FillPattern solid_colours[256];

void initialise_palette();
void set_palette_colours(const uint8_t* rgb, int32_t first, int32_t count, int32_t update);
void load_palette_colours(const char* file_name, int32_t first, int32_t count, int32_t update);
void update_palette_registers();

Fader* create_fader(int32_t mode, int32_t priority, int32_t first, int32_t count,
                    int32_t level, int32_t r, int32_t g, int32_t b);
void destroy_fader(Fader* fader);
void set_fader_level(Fader* fader, int32_t level, int32_t update);
void set_fader_rgb(Fader* fader, int32_t r, int32_t g, int32_t b, int32_t update);
void clear_all_faders();
void restore_all_faders();

// Straight to the loaded palette, past the base palette and the faders.
void quick_set_palette_registers(const uint8_t* rgb6, int32_t first, int32_t count);
// A run list: a byte of run count, then per run a first colour byte, a count
// byte and count triples of 6-bit components. Returns the byte after it.
const uint8_t* quick_set_palette_registers_using_run_list(const uint8_t* runs);
void get_palette_registers(uint8_t* rgb, int32_t first, int32_t count);
void set_windows_palette_registers(const uint8_t* rgb, int32_t first, int32_t count);

void initialise_colour_intensity();
void initialise_solid_colours();
// Row `colour` becomes a ramp from `start` rising `step` / 256 per intensity.
void spread_colour_intensity(int32_t colour, int32_t start, int32_t step);

}  // namespace vrel
