// One-pixel lines: into the active screen, and exclusive-or lines onto the
// locked display overlay for the toolkit's rubber bands.
//
// The screen lines do not clip: both ends must lie inside the active screen
// (debug builds check every line). The display lines clip themselves to the
// display extent, whatever their ends, and draw exactly the pixels of the
// unclipped line that fall inside it.
#pragma once
#include <cstdint>

namespace vrel {

// Every touched display pixel is XORed with this, so a line drawn twice
// leaves the display as it was.
constexpr uint8_t DISPLAY_XOR_COLOUR = 0xB9;

// Stipple of the patterned display line, one bit per pixel from bit 31, kept
// rotated across lines so the next one continues the sequence. 0xAAAAAAAA at
// start: the first pixel on, the next off.
extern uint32_t line_texture;

// Bresenham, both ends drawn; 45-degree lines step along y. The pixels
// depend on the direction only where a step falls on a tie.
void draw_line(uint8_t colour, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
// Row y from the smaller to the larger x, both included.
void draw_hline(uint8_t colour, int32_t x1, int32_t x2, int32_t y);
// Column x from the smaller to the larger y, both included.
void draw_vline(uint8_t colour, int32_t x, int32_t y1, int32_t y2);

// Display coordinates; valid only while the window thread holds the display
// locked and has set windows_primary_buffer and windows_primary_buffer_pitch.
void draw_xored_video_line(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
// The same, for the pixels whose stipple bit is 1.
void draw_textured_xored_video_line(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
// One display pixel, if it lies inside the display extent.
void xor_video_point(int32_t x, int32_t y);

// Plain per-pixel versions of the fast routines, to check them against and
// to measure them by.
void draw_line_reference(uint8_t colour, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
void draw_xored_video_line_reference(int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                                        bool patterned);

}  // namespace vrel
