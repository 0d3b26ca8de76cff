// The sample data builder: every file of the data tree is drawn here, in the
// formats the game reads. Nothing comes from outside; the same bytes come out
// on every run.
#pragma once
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "library/graphics/fonts.h"

namespace vrel::data_builder {

// Writes the whole tree under `directory` (created when missing). Returns
// the number of files written, or -1 with a message on standard error.
int build_data_tree(const std::string& directory);

// One file of the tree: its data name and its bytes.
struct DataFile {
  std::string name;  // as the game names it, '\' between directories
  std::vector<uint8_t> bytes;
};
// Every file of the tree; throws BuildError when built-in art is malformed.
std::vector<DataFile> make_data_files();

// A fault in the builder's own art or tables, reported by vrel-data.
struct BuildError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Each topic adds its files to the tree (called in order by make_data_files).
void add_toolkit_files(std::vector<DataFile>& files);
void add_sound_files(std::vector<DataFile>& files);
void add_music_files(std::vector<DataFile>& files);
void add_speech_files(std::vector<DataFile>& files);
// The narration of the missions and campaigns among `files`, mono at the
// speech streams' rate: "speech\<CODE><L|C|D|E|S><nn>.raw" and
// "speech\SARATT<nn>.raw".
void add_narration_files(std::vector<DataFile>& files);

// Where spoken clips are kept between runs of the builder: the text-to-
// speech engine is the slow part. VREL_SPEECH_CACHE names the folder; by
// default "speech-cache" beside the builder's program. Empty: no cache.
std::string speech_cache_directory();

// The title music: stereo unsigned 8-bit at the title's rate.
std::vector<uint8_t> make_title_music();
// The theatres with their missions.
void add_theatre_files(std::vector<DataFile>& files);
// The missions alone (their theatres' land planned again), for readers'
// tests.
std::vector<DataFile> make_mission_files();
// "missdata\missions.blk" of the missions among `files`: number, text and
// flow file of each, ended by -1.
DataFile make_mission_block(const std::vector<DataFile>& files);
void add_intro_files(std::vector<DataFile>& files);
void add_flight_screens_files(std::vector<DataFile>& files);
// The front end's screen and button pictures under "menuscrn\".
void add_menu_screen_files(std::vector<DataFile>& files);
// The pilot log screen's medals (add_menu_screen_files adds them).
void add_log_screen_files(std::vector<DataFile>& files);
// The joystick diagram's pictures of the preferences screen's controls.
void add_control_device_files(std::vector<DataFile>& files);
// The manual's pages and its strip of buttons.
void add_manual_files(std::vector<DataFile>& files);
// The recognition viewer's backdrop behind the turning objects.
void add_recognition_files(std::vector<DataFile>& files);
// The campaign cut-scenes under "anims\".
void add_cut_scene_files(std::vector<DataFile>& files);
// The object library, its textures and the 3D palette files.
void add_3d_object_files(std::vector<DataFile>& files);
void add_effects_files(std::vector<DataFile>& files);
// The cockpits' panoramic pictures, their palette and instrument pictures.
void add_cockpit_files(std::vector<DataFile>& files);

// The 3D palette's colours the effect sprites are drawn in, both in the
// luminous range (168 to 191) that night does not darken: the stars' grey
// ramp, dark to light, for smoke (its first 13 colours), and above it fire,
// deep red through orange and yellow to white.
constexpr int EFFECT_SMOKE_FIRST = 168;  // 13 colours
constexpr int EFFECT_FIRE_FIRST = 181;
constexpr int EFFECT_FIRE_COUNT = 10;
static_assert(EFFECT_FIRE_FIRST + EFFECT_FIRE_COUNT <= 192, "fire beyond the luminous colours");

// A 640 by 480 picture file in the menu form (ByteRun1, `palette` 768 bytes).
std::vector<uint8_t> picture_file(const std::vector<uint8_t>& pixels, const uint8_t* palette);

// The menu palette (768 bytes): 0 to 245 as the pictures use them, the
// toolkit's own colours and the pointer colours above, for viewers.
void make_menu_palette(uint8_t* rgb);

// Menu palette entries the drawings use.
constexpr uint8_t MENU_BLACK = 16;   // the grey ramp runs 16 (black) to 47 (white)
constexpr uint8_t MENU_WHITE = 47;
constexpr uint8_t MENU_RED = 4;      // 3 to 15: plain colours for small marks
constexpr uint8_t MENU_GREEN = 6;
constexpr uint8_t MENU_YELLOW = 9;
constexpr uint8_t MENU_SHEET_GRID = 1;
constexpr uint8_t MENU_SHEET_INK = 2;
constexpr int MENU_RAMP_FIRST = 48;  // 12 ramps of 16 shades, dark to light
constexpr int MENU_RAMP_SHADES = 16;
enum MenuRamp : int {
  RAMP_RED, RAMP_ORANGE, RAMP_YELLOW, RAMP_OLIVE, RAMP_GREEN, RAMP_TEAL,
  RAMP_CYAN, RAMP_SKY, RAMP_BLUE, RAMP_PURPLE, RAMP_SAND, RAMP_BROWN,
};
constexpr uint8_t menu_ramp_colour(MenuRamp ramp, int shade) {
  return static_cast<uint8_t>(MENU_RAMP_FIRST + ramp * MENU_RAMP_SHADES + shade);
}

// Glyphs for `codes`: rows of art, the glyphs side by side between '|', '#'
// ink and '.' paper. draw_glyph_group draws them into their cells of the
// sheet; false when the art is malformed (other characters, a glyph too
// wide for its cell, more or fewer glyphs in a row than codes).
struct GlyphGroup {
  const char* codes;
  const char* rows[GLYPH_CELL_SIZE - 1];
};
bool draw_glyph_group(const GlyphGroup& group, std::vector<uint8_t>& sheet);

// The glyph sheet of the menu font: 640 by 480, ink in colour 2 on 0, the
// cell grid in colour 1. Returns 0 when the glyph art is malformed.
bool draw_menu_glyph_sheet(std::vector<uint8_t>& sheet);

// The size of the full-screen pictures the game loads whole.
constexpr int32_t PICTURE_WIDTH = 640;
constexpr int32_t PICTURE_HEIGHT = 480;

// The pointer picture: 640 by 480, each shape in its place, 0 transparent.
void draw_pointer_picture(std::vector<uint8_t>& picture);

// The toolkit's 16 by 16 sprites, as stored: each colour less 4.
enum UiSprite : int { UI_CLOSE_ON, UI_CLOSE_OFF, UI_RESIZE, UI_RESIZING };
std::vector<uint8_t> make_ui_sprite_file(UiSprite sprite);

}  // namespace vrel::data_builder
