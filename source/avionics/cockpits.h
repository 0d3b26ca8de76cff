// The panoramic cockpits, their pictures and lamps, and the player's
// helicopter fault word.
#pragma once
#include <array>
#include <cstdint>
#include <string_view>

#include "library/graphics/palette.h"
#include "library/graphics/screen.h"
#include "library/graphics/sprites.h"
#include "library/maths/fixed.h"

namespace vrel {

// The fault word: three bytes of fault bits (byte 0 lowest); the top byte
// survives a reset.
extern uint32_t vrel_faults;
inline constexpr uint32_t FAULT_RESET_MASK = 0x00FFFFFF;
enum FaultBit : uint32_t {
  FAULT_IR_JAMMER = 0x00000010,
  FAULT_THREAT_WARNING = 0x00000020,
  FAULT_HUD = 0x00000040,
  FAULT_LLTV = 0x00000080,
  FAULT_LASER = 0x00000200,
  FAULT_LOW_FUEL = 0x00000400,
  FAULT_HEAVY_DAMAGE = 0x00000800,
  FAULT_FLIR = 0x00001000,
  FAULT_COMMS = 0x00002000,
  FAULT_NAVIGATION = 0x00004000,
  FAULT_HELMET_SIGHT = 0x00008000,
  FAULT_TURRET_GUN = 0x00010000,
  FAULT_HYDRAULICS = 0x00020000,
  FAULT_LOW_ROTOR_RPM = 0x00040000,
  FAULT_LANDING_GEAR = 0x00080000,
  FAULT_LEFT_ENGINE_FAILED = 0x00100000,
  FAULT_RIGHT_ENGINE_FAILED = 0x00200000,
  FAULT_LEFT_ENGINE_FIRE = 0x00400000,
  FAULT_RIGHT_ENGINE_FIRE = 0x00800000,
};

// The panoramic pictures: three flat faces of 640 columns, the window one
// face wide.
constexpr int32_t PANORAMIC_WIDTH = 1920;
constexpr int32_t PANORAMIC_HEIGHT = 480;
constexpr int32_t COCKPIT_WINDOW_WIDTH = 640;
constexpr int32_t COCKPIT_WINDOW_LAST = PANORAMIC_WIDTH - COCKPIT_WINDOW_WIDTH;  // 1280
inline constexpr const char* PILOTS_COCKPIT_FILE = "COCKPITS\\PILOT.LBM";
inline constexpr const char* GUNNERS_COCKPIT_FILE = "COCKPITS\\GUNNER.LBM";
inline constexpr const char* COCKPIT_PALETTE_FILE = "COCKPITS.RGB";

// The cockpit's palette range and the colours with a fixed use in it.
constexpr int32_t COCKPIT_FIRST_COLOUR = 224;
constexpr int32_t COCKPIT_COLOURS = 32;
constexpr int32_t MAP_FIRST_COLOUR = 192;   // the moving map, 16 colours
constexpr int32_t MAP_COLOURS = 16;
constexpr uint8_t SHADING_MASK_BASE = 238;  // a mask pixel that changes nothing
constexpr uint8_t SHADING_SKIP_COLOUR = 230;
constexpr int32_t NUMERICS_FIRST_COLOUR = 250;  // 3 colours, lit by the lights
constexpr int32_t DIAL_FACE_FIRST_COLOUR = 253;  // 3 colours, dimmed by the lights

// One opaque rectangle of a panoramic picture.
enum PanelMask : int32_t {
  PANEL_MASK_LEFT = 0,   // each row from its left end up to its first colour 0
  PANEL_MASK_RIGHT = 1,  // each row from its right end leftwards up to its first colour 0
  PANEL_MASK_ALL = 2,    // every colour-0 pixel skipped
};
struct CockpitPanel {
  int32_t x, y, width, height;
  int32_t masked;     // 0 copied as it is
  int32_t mask_kind;  // PanelMask, when masked
};
constexpr int32_t NUM_PILOTS_PANELS = 23;
constexpr int32_t NUM_GUNNERS_PANELS = 30;
extern const std::array<CockpitPanel, NUM_PILOTS_PANELS> initial_pilots_panels;
extern const std::array<CockpitPanel, NUM_GUNNERS_PANELS> initial_gunners_panels;

// The headerless instrument pictures under "COCKPITS\": `count` pictures of
// width by height bytes one after another.
struct InstrumentPicture {
  const char* name;  // file name within "COCKPITS\"
  int32_t width, height, count;
  uint8_t* pixels;   // null until loaded
};
constexpr int32_t NUM_INSTRUMENT_PICTURES = 59;
extern std::array<InstrumentPicture, NUM_INSTRUMENT_PICTURES> instrument_pictures;
// The picture of that file name, or null.
InstrumentPicture* find_instrument_picture(std::string_view name);
// The file's data name, "COCKPITS\" and the picture's name.
std::string instrument_picture_file_name(const InstrumentPicture& picture);
// Loads one picture whole; fatal, naming the file, when it is missing or its
// length is not width x height x count.
void load_instrument_picture(InstrumentPicture& picture);

// Where one instrument sits in the panoramic picture and what it draws.
struct Dial {
  int32_t x, y, width, height;
  int32_t overlay_x, overlay_y;
  const uint8_t* background;  // copied as it is
  const uint8_t* second;      // a bezel drawn masked, or the moving part
  Sprite shade_mask;          // for apply_shading_mask
  Sprite overlay;
};
constexpr int32_t NUM_DIALS = 22;
// Which pictures each dial takes (null for none).
struct DialLayout {
  int32_t x, y, width, height;
  int32_t overlay_x, overlay_y;
  const char* background;
  const char* second;
  const char* shade_mask;
  const char* overlay;
};
extern const std::array<DialLayout, NUM_DIALS> dial_layouts;
// Which seat's picture holds a dial.
bool is_gunners_dial(int32_t dial);

// Kept for the program: pictures and dials are loaded on the first flight;
// the instrument-light faders are made on first use.
struct CockpitGraphics {
  int32_t graphics_loaded;
  std::array<Dial, NUM_DIALS> dial_data;
  Fader* instrument_lights_fader_background;
  Fader* instrument_lights_fader_numerics;
  int32_t instrument_lights_status;
};
extern CockpitGraphics cockpit_graphics;

// Made at flight start, released at flight end.
struct CockpitFlight {
  Screen* pilots_panoramic_cockpit;
  Screen* gunners_panoramic_cockpit;
  int32_t pilots_panoramic_cockpit_offset;
  int32_t gunners_panoramic_cockpit_offset;
  int32_t panoramic_cockpit_centred;
  int32_t cockpit_scrolled;
  std::array<CockpitPanel, NUM_PILOTS_PANELS> calculated_pilots_panels;
  int32_t num_pilots_panels_to_draw;
  std::array<CockpitPanel, NUM_GUNNERS_PANELS> calculated_gunners_panels;
  int32_t num_gunners_panels_to_draw;
  Fader* cockpit_fader;
  Fader* map_fader;
};
extern CockpitFlight cockpit;

// The quit prompt, 248 by 40, from "COCKPITS\ENDMISS.640" (colour 0
// transparent).
constexpr int32_t END_MISSION_WIDTH = 248;
constexpr int32_t END_MISSION_HEIGHT = 40;
inline constexpr const char* END_MISSION_FILE = "COCKPITS\\ENDMISS.640";
extern Sprite end_mission_yn;

void initialise_vrel_fault_status();
void initialise_cockpits();
void deinitialise_cockpits();
void initialise_cockpit_palette();
// Per frame after the instruments: the current seat's panels over the scene.
void draw_cockpit();
void set_cockpit_requires_scroll();
void update_cockpit_scroll();
// The window's left column (0 to 1280) for a head heading.
int32_t get_cockpit_window_column(BinaryAngle heading);
// The table's panels that the window at column `offset` shows, clipped to
// it; returns how many.
int32_t calculate_visible_panels(const CockpitPanel* panels, int32_t count, int32_t offset,
                                 CockpitPanel* visible);
void calculate_new_pilots_cockpit_graphics();
void calculate_new_gunners_cockpit_graphics();
void register_cockpit_keys();
void toggle_panoramic_cockpit_look_forward();
void initialise_cockpit_instrument_lights();
void toggle_instrument_lights();
void deinitialise_instrument_lights();
// Shifts the active screen's pixels under the mask's non-zero pixels by
// (mask pixel - base) along the palette, leaving `skip` pixels alone.
void apply_shading_mask(int32_t base, int32_t y, int32_t skip, int32_t x, const Sprite& mask);

// The rotation by `angle` about the forward axis.
void get_roll_only_transformation_matrix(BinaryAngle angle, Matrix3& matrix);

}  // namespace vrel
