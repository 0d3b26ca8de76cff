/*
 * Draws the cockpit as a 640-column window onto a 1920-column picture, chosen by the heading of
 * the player's head. initialise_cockpits loads the pictures, makes the faders and works out the
 * first set of visible panels; draw_cockpit then runs per frame and copies those panels to the
 * active screen. The two are tied by cockpit_scrolled: a changed window column raises it, and
 * draw_cockpit recalculates both seats' panels and clears it. The state in cockpit is released by
 * deinitialise_cockpits, while cockpit_graphics keeps its pictures and light faders for later
 * flights. Helpers for shading and rolling instruments are also here.
 */
#include "source/avionics/cockpits.h"

#include <algorithm>
#include <cstddef>
#include <string>

#include "library/3dvisual/view_core.h"
#include "library/debug/debug_log.h"
#include "library/graphics/blocks.h"
#include "library/graphics/picture.h"
#include "library/install/install_lib.h"
#include "library/maths/trig_tables.h"
#include "library/system/files.h"
#include "library/system/keys.h"
#include "library/system/memory.h"
#include "source/avionics/helmet_sight.h"
#include "source/avionics/instruments.h"
#include "source/avionics/views.h"
#include "source/game_state.h"
#include "source/weapons/silicon_gunner.h"

namespace vrel {

uint32_t vrel_faults = 0;
CockpitGraphics cockpit_graphics{};
CockpitFlight cockpit{};

namespace {
// Static storage starts as zeros, and colour 0 is transparent, so the quit prompt has valid pixels
// that show nothing until load_instrument_graphics points it at the real picture.
uint8_t end_mission_blank[END_MISSION_WIDTH * END_MISSION_HEIGHT];
// Stands for one in the rotation matrix and for full scale in the darkness sums. It is the largest
// int32_t, since 2^31 itself would not fit.
constexpr int32_t UNIT = 0x7FFFFFFF;
// A full turn is 2^32, so angles wrap around by plain unsigned overflow and a quarter turn is
// 2^30.
constexpr BinaryAngle QUARTER_TURN = 0x40000000u;
// Signed, because it is compared with a heading read as a signed number.
constexpr int32_t EIGHTH_TURN = 0x20000000;
// The distance in columns from a face's centre to its edge. At 45 degrees the tangent is 1, so the
// window moves by exactly this much.
constexpr int32_t FACE_HALF_WIDTH = 320;
// Passed where the cockpit and map faders pass 0. The colours of the light faders, 250 to 255, lie
// inside the cockpit fader's range of 224 to 255.
constexpr int32_t INSTRUMENT_LIGHTS_PRIORITY = 9000;
constexpr KeyCode LOOK_FORWARD_KEY = KEY_ANY_MODIFIERS | 0x4F;  // keypad End
constexpr KeyCode INSTRUMENT_LIGHTS_KEY = 38;                    // L
}  // namespace

Sprite end_mission_yn = {END_MISSION_WIDTH, END_MISSION_HEIGHT, 0, 0, end_mission_blank};

// Positions are in columns of the whole panorama, not of the screen, and the order of the table is
// the order of drawing. The first panel starts at row 343 and is 137 high, so it ends at row 480,
// the bottom edge. The last number has no effect where the one before it is 0.
const std::array<CockpitPanel, NUM_PILOTS_PANELS> initial_pilots_panels = {{
    {0, 343, 1920, 137, 0, 2},  {0, 278, 628, 65, 1, 2},    {701, 0, 76, 240, 1, 2},
    {628, 288, 684, 55, 0, 2},  {629, 240, 83, 48, 1, 2},   {712, 240, 431, 48, 1, 2},
    {1155, 104, 65, 136, 1, 2}, {1312, 0, 141, 343, 1, 2},  {1143, 240, 87, 48, 1, 2},
    {777, 0, 77, 80, 1, 2},     {1054, 0, 28, 31, 1, 2},    {1082, 0, 102, 98, 0, 2},
    {1083, 98, 124, 6, 1, 2},   {1184, 54, 22, 44, 1, 2},   {1453, 0, 467, 48, 0, 2},
    {1810, 48, 110, 43, 1, 2},  {1453, 278, 467, 65, 1, 2}, {848, 129, 16, 111, 0, 2},
    {1056, 129, 16, 111, 0, 2}, {864, 231, 192, 9, 1, 2},   {912, 187, 119, 5, 1, 2},
    {830, 240, 18, 48, 1, 2},   {1072, 240, 18, 48, 1, 2},
}};

// Neighbouring panels have to meet without a gap: the second starts at row 278 and is 91 high,
// which ends it at row 369, where the full-width first panel begins.
const std::array<CockpitPanel, NUM_GUNNERS_PANELS> initial_gunners_panels = {{
    {0, 369, 1920, 111, 0, 2}, {0, 278, 701, 91, 1, 0},    {1520, 278, 400, 91, 1, 1},
    {1474, 307, 46, 20, 1, 2}, {1474, 327, 46, 42, 0, 2},  {1212, 327, 262, 42, 1, 1},
    {919, 296, 112, 73, 0, 2}, {991, 288, 40, 8, 0, 2},    {1031, 328, 32, 41, 0, 2},
    {831, 360, 88, 9, 0, 2},   {1063, 360, 24, 9, 0, 2},   {747, 278, 69, 91, 1, 0},
    {701, 278, 46, 77, 1, 1},  {701, 355, 46, 14, 1, 2},   {816, 365, 15, 4, 1, 2},
    {1102, 278, 65, 91, 1, 1}, {1167, 357, 45, 12, 1, 2},  {1167, 278, 45, 79, 1, 0},
    {1087, 365, 15, 4, 1, 2},  {704, 204, 43, 74, 0, 2},   {747, 204, 10, 27, 1, 0},
    {747, 259, 7, 19, 1, 0},   {697, 204, 7, 74, 1, 1},    {702, 59, 129, 145, 1, 2},
    {876, 0, 224, 59, 1, 2},   {779, 0, 97, 59, 1, 2},     {831, 59, 29, 18, 1, 0},
    {1054, 59, 158, 145, 1, 2}, {1100, 30, 40, 29, 1, 0},  {1159, 204, 57, 74, 1, 2},
}};

// The sizes are the drawing code's; the pictures nothing draws take the size
// of their shown neighbours.
std::array<InstrumentPicture, NUM_INSTRUMENT_PICTURES> instrument_pictures = {{
    {"CLOCK.640", 50, 50, 1, nullptr},     {"MHOZBEZ.640", 60, 69, 1, nullptr},
    {"HOZBEZEL.640", 42, 42, 1, nullptr},  {"HOZSHADE.640", 42, 42, 1, nullptr},
    {"HOZPITCH.640", 8, 40, 1, nullptr},   {"SAIBACK.640", 62, 62, 1, nullptr},
    {"SAIBEZ.640", 62, 62, 1, nullptr},    {"MAPBEZ.640", 168, 120, 1, nullptr},
    {"COMBEZEL.640", 38, 18, 1, nullptr},  {"COMSHADE.640", 38, 18, 1, nullptr},
    {"ENGGAUGE.640", 28, 53, 1, nullptr},  {"RALT.640", 56, 56, 1, nullptr},
    {"ALT.640", 72, 72, 1, nullptr},       {"VSI.640", 69, 69, 1, nullptr},
    {"AIRI.640", 72, 72, 1, nullptr},      {"MCOMP.640", 61, 61, 1, nullptr},
    {"HSINUMS.640", 5, 7, 12, nullptr},    {"HSISHADS.640", 24, 9, 1, nullptr},
    {"HSISHADL.640", 27, 9, 1, nullptr},   {"AWARNON.640", 8, 8, 1, nullptr},
    {"AWARNOFF.640", 8, 8, 1, nullptr},    {"FUELGAUG.640", 32, 9, 1, nullptr},
    {"FUELSHAD.640", 32, 9, 1, nullptr},   {"DIGBAR.640", 6, 99, 1, nullptr},
    {"GBARO.640", 70, 70, 1, nullptr},     {"GVSI.640", 70, 70, 1, nullptr},
    {"GAIR.640", 70, 70, 1, nullptr},      {"GRALT.640", 56, 56, 1, nullptr},
    {"SLIPBACK.640", 56, 16, 1, nullptr},  {"SLIPBALL.640", 5, 5, 1, nullptr},
    {"G_METER.640", 46, 46, 1, nullptr},   {"GUN_SLIP.640", 46, 12, 1, nullptr},
    {"GUN_BALL.640", 5, 5, 1, nullptr},    {"WEAP_NOS.640", 6, 8, 10, nullptr},
    {"WEAPNOSL.640", 6, 8, 10, nullptr},   {"WEAP_TXT.640", 6, 8, 39, nullptr},
    {"LITE_ON.640", 5, 5, 1, nullptr},     {"GLITEL.640", 5, 5, 1, nullptr},
    {"GLITER.640", 5, 5, 1, nullptr},      {"WEAP_LIT.640", 5, 5, 1, nullptr},
    {"AUTO_LIT.640", 5, 5, 1, nullptr},    {"LITE_OFF.640", 5, 5, 1, nullptr},
    {"VMAPBAR.640", 11, 120, 1, nullptr},  {"HMAPBAR.640", 168, 11, 1, nullptr},
    {"CMAPBAR.640", 15, 15, 1, nullptr},   {"HSIBACK2.640", 54, 9, 1, nullptr},
    {"brakeon.640", 20, 12, 1, nullptr},   {"brakeoff.640", 20, 12, 1, nullptr},
    {"uclup.640", 6, 6, 1, nullptr},       {"ucldown.640", 6, 6, 1, nullptr},
    {"ucloff.640", 6, 6, 1, nullptr},      {"ENDMISS.640", 248, 40, 1, nullptr},
    {"RWRBLAT.640", 79, 75, 1, nullptr},   {"RWRLOCK.640", 33, 17, 1, nullptr},
    {"RWR.640", 9, 9, 29, nullptr},        {"RWROFF.640", 9, 9, 29, nullptr},
    {"WARNING.640", 20, 12, 36, nullptr},  {"TWION.640", 20, 12, 1, nullptr},
    {"TWIOFF.640", 20, 12, 1, nullptr},
}};

// The position in this table is the dial number that is_gunners_dial and dial_data use, so an
// entry inserted in the middle renumbers those after it. A name has to match an entry of
// instrument_pictures, letter case included, because the lookup result is used directly. Dials 12
// and 13 share one place, 784 by 464, with a different picture each.
const std::array<DialLayout, NUM_DIALS> dial_layouts = {{
    {1095, 275, 50, 50, 0, 0, "CLOCK.640", nullptr, nullptr, nullptr},
    {910, 314, 60, 69, 0, 0, nullptr, "MHOZBEZ.640", nullptr, nullptr},
    {1015, 415, 42, 42, 1032, 415, nullptr, "HOZBEZEL.640", "HOZSHADE.640", "HOZPITCH.640"},
    {725, 325, 62, 62, 0, 0, "SAIBACK.640", "SAIBEZ.640", nullptr, nullptr},
    {1104, 344, 168, 120, 0, 0, nullptr, "MAPBEZ.640", nullptr, nullptr},
    {781, 35, 38, 18, 0, 0, nullptr, "COMBEZEL.640", "COMSHADE.640", nullptr},
    {658, 415, 28, 53, 0, 0, "ENGGAUGE.640", nullptr, nullptr, nullptr},
    {728, 416, 56, 56, 0, 0, "RALT.640", nullptr, nullptr, nullptr},
    {808, 400, 72, 72, 0, 0, "ALT.640", nullptr, nullptr, nullptr},
    {1002, 322, 69, 69, 0, 0, "VSI.640", nullptr, nullptr, nullptr},
    {808, 320, 72, 72, 0, 0, "AIRI.640", nullptr, nullptr, nullptr},
    {910, 404, 61, 61, 0, 0, "MCOMP.640", "HSINUMS.640", "HSISHADS.640", "HSISHADL.640"},
    {784, 464, 8, 8, 0, 0, "AWARNON.640", nullptr, nullptr, nullptr},
    {784, 464, 8, 8, 0, 0, "AWARNOFF.640", nullptr, nullptr, nullptr},
    {664, 369, 32, 9, 0, 0, "FUELGAUG.640", nullptr, "FUELSHAD.640", "DIGBAR.640"},
    {127, 388, 70, 70, 0, 0, "GBARO.640", nullptr, nullptr, nullptr},
    {206, 388, 70, 70, 0, 0, "GVSI.640", nullptr, nullptr, nullptr},
    {285, 388, 70, 70, 0, 0, "GAIR.640", nullptr, nullptr, nullptr},
    {372, 395, 56, 56, 0, 0, "GRALT.640", nullptr, nullptr, nullptr},
    {913, 381, 56, 16, 0, 0, "SLIPBACK.640", "SLIPBALL.640", nullptr, nullptr},
    {739, 265, 46, 46, 0, 0, "G_METER.640", nullptr, nullptr, nullptr},
    {847, 442, 46, 12, 0, 0, "GUN_SLIP.640", "GUN_BALL.640", nullptr, nullptr},
}};

// The numbers are positions in dial_layouts: 15 to 18 run from GBARO to GRALT, and 21 is GUN_SLIP.
// They must be changed together with that table.
bool is_gunners_dial(int32_t dial) { return (dial >= 15 && dial <= 18) || dial == 21; }

// The comparison is exact, so "BRAKEON.640" would not find "brakeon.640". The pointer leads into
// the global table itself, which lets callers change the entry.
InstrumentPicture* find_instrument_picture(std::string_view name) {
  for (InstrumentPicture& picture : instrument_pictures)
    if (name == picture.name) return &picture;
  return nullptr;
}

std::string instrument_picture_file_name(const InstrumentPicture& picture) {
  return std::string("COCKPITS\\") + picture.name;
}

// The entry owns its pixel buffer. On a second load the old buffer is freed, so pointers taken
// from it earlier, such as those in dial_data, have to be filled in again.
void load_instrument_picture(InstrumentPicture& picture) {
  const std::string name = instrument_picture_file_name(picture);
  std::size_t size = 0;
  // The file has no header, so its length is the one check on its shape. RWR.640, for instance,
  // must hold 9 x 9 x 29 = 2349 bytes.
  const std::size_t expected = static_cast<std::size_t>(picture.width) *
                               static_cast<std::size_t>(picture.height) *
                               static_cast<std::size_t>(picture.count);
  // A longer file is fatal in the loader, before it is read.
  auto* pixels =
      static_cast<uint8_t*>(VREL_LOAD_LIMITED_FILE(name.c_str(), &size, expected));
  if (!pixels) VREL_FATAL("Instrument picture missing : %s", name.c_str());
  // Catches a file that is too short, which would otherwise let drawing read past the end of the
  // buffer.
  if (size != expected) {
    VREL_FATAL("Instrument picture %s is %zu bytes, not %zu", name.c_str(), size, expected);
  }
  // The old pixels go after the new ones have been read and checked, so the entry does not point
  // at freed memory in between.
  if (picture.pixels) VREL_FREE(picture.pixels);
  picture.pixels = pixels;
}

namespace {

// A null name means the dial has no such picture and gives null; other names must be in the table.
const uint8_t* picture_pixels(const char* name) {
  return name ? find_instrument_picture(name)->pixels : nullptr;
}

// The sprite has the size of a single picture, so for an entry that holds several it covers the
// first.
Sprite picture_sprite(const char* name) {
  if (!name) return Sprite{};
  InstrumentPicture* picture = find_instrument_picture(name);
  return Sprite{picture->width, picture->height, 0, 0, picture->pixels};
}

void load_instrument_graphics() {
  // This must come before the dials are filled, because they copy the pixel pointers and would
  // otherwise take nulls.
  for (InstrumentPicture& picture : instrument_pictures) load_instrument_picture(picture);
  for (int32_t i = 0; i < NUM_DIALS; ++i) {
    const DialLayout& layout = dial_layouts[i];
    cockpit_graphics.dial_data[i] = Dial{layout.x,
                                         layout.y,
                                         layout.width,
                                         layout.height,
                                         layout.overlay_x,
                                         layout.overlay_y,
                                         picture_pixels(layout.background),
                                         picture_pixels(layout.second),
                                         picture_sprite(layout.shade_mask),
                                         picture_sprite(layout.overlay)};
  }
  end_mission_yn.pixels = find_instrument_picture("ENDMISS.640")->pixels;
  fill_lamp_records();
  // Set last, so that initialise_cockpits skips this work on later flights once it has been done
  // in full.
  cockpit_graphics.graphics_loaded = 1;
}

// The caller owns the returned screen; deinitialise_cockpits destroys it. The file's palette lands
// in a local buffer and is dropped on return.
Screen* load_panoramic_cockpit(const char* file_name) {
  Screen* screen = create_screen(PANORAMIC_WIDTH, PANORAMIC_HEIGHT);
  if (!screen) VREL_FATAL("No screen for the cockpit %s", file_name);
  uint8_t palette[PICTURE_PALETTE_BYTES];  // the cockpit's colours come from its own file
  load_graphics(file_name, screen->pixels, PANORAMIC_WIDTH, PANORAMIC_HEIGHT, screen->modulo,
                palette);
  return screen;
}

int32_t current_darkness() { return visual_configuration.darkness; }

// Gives just under half the darkness: full scale 0x7FFFFFFF becomes 0x3FFFFFFF. The product needs
// 64 bits, as it would overflow 32.
int32_t dark_numerics_level(int32_t darkness) {
  return static_cast<int32_t>(int64_t{darkness} * 0x3FFFFFFF / UNIT);
}

// Both faders must exist. initialise_cockpit_instrument_lights makes them together, which is why
// callers test just the background one.
void set_lights_faders(int32_t background, int32_t numerics) {
  set_fader_level(cockpit_graphics.instrument_lights_fader_background, background, 1);
  set_fader_level(cockpit_graphics.instrument_lights_fader_numerics, numerics, 1);
}

// Reads from the panorama column and writes to that column less the offset: at offset 640, a panel
// at column 701 lands on screen column 61. The blocks are not clipped here, so the panels must
// already have been cut to the window.
void draw_panels(const Screen* picture, const CockpitPanel* panels, int32_t count,
                 int32_t offset) {
  const int32_t pitch = picture->width + picture->modulo;
  for (int32_t i = 0; i < count; ++i) {
    const CockpitPanel& p = panels[i];
    if (p.width <= 0 || p.height <= 0) continue;
    const uint8_t* source = picture->pixels + p.y * pitch + p.x;
    // The bytes from the end of one panel row to the start of the next. With a pitch of 1920, a
    // panel 628 wide skips 1292.
    const int32_t skip = pitch - p.width;
    const int32_t x = p.x - offset;
    if (!p.masked) {
      set_block(x, p.y, p.width, p.height, source, skip);
    } else if (p.mask_kind == PANEL_MASK_LEFT) {
      set_lhs_masked_block(x, p.y, p.width, p.height, source, skip);
    } else if (p.mask_kind == PANEL_MASK_RIGHT) {
      set_rhs_masked_block(x, p.y, p.width, p.height, source, skip);
    } else {
      set_masked_block(x, p.y, p.width, p.height, source, skip);
    }
  }
}

int look_forward_key(KeyCode, KeyBinding*) {
  toggle_panoramic_cockpit_look_forward();
  return 1;
}

int instrument_lights_key(KeyCode, KeyBinding*) {
  toggle_instrument_lights();
  return 1;
}

}  // namespace

// Clears the low three bytes: 0x01000400, with the low fuel bit set, becomes 0x01000000.
void initialise_vrel_fault_status() {
  trace_startup_step("initialise_vrel_fault_status");
  vrel_faults &= ~FAULT_RESET_MASK;
}

// Can be called again during a flight: the colours are reloaded, but faders that already exist are
// kept.
void initialise_cockpit_palette() {
  load_palette_colours(COCKPIT_PALETTE_FILE, COCKPIT_FIRST_COLOUR, COCKPIT_COLOURS, 0);
  if (!cockpit.cockpit_fader) {
    cockpit.cockpit_fader = create_fader(FADER_TOWARDS_COLOUR, 0, COCKPIT_FIRST_COLOUR,
                                         COCKPIT_COLOURS, 0, 0, 0, 0);
  }
  if (!cockpit.map_fader) {
    cockpit.map_fader =
        create_fader(FADER_TOWARDS_COLOUR, 0, MAP_FIRST_COLOUR, MAP_COLOURS, 0, 0, 0, 0);
  }
}

// Needs a call of deinitialise_cockpits before it is called again, because the two panorama
// pointers are overwritten without a look at their old values.
void initialise_cockpits() {
  trace_startup_step("initialise_cockpits");
  initialise_cockpit_instrument_lights();
  initialise_ihadss_display();
  // Column 640 is the left edge of the middle face, the same value get_cockpit_window_column gives
  // for heading 0.
  cockpit.panoramic_cockpit_centred = COCKPIT_WINDOW_WIDTH;
  cockpit.pilots_panoramic_cockpit_offset = cockpit.panoramic_cockpit_centred;
  cockpit.gunners_panoramic_cockpit_offset = cockpit.panoramic_cockpit_centred;
  // The offsets must be set before this, since the panels are clipped to them. The scroll flag is
  // cleared afterwards because panels and offsets now agree.
  calculate_new_pilots_cockpit_graphics();
  calculate_new_gunners_cockpit_graphics();
  cockpit.cockpit_scrolled = 0;
  initialise_cockpit_palette();
  cockpit.pilots_panoramic_cockpit = load_panoramic_cockpit(PILOTS_COCKPIT_FILE);
  cockpit.gunners_panoramic_cockpit = load_panoramic_cockpit(GUNNERS_COCKPIT_FILE);
  if (!cockpit_graphics.graphics_loaded) load_instrument_graphics();
  initialise_mech_map();
}

// The loops go over the addresses of the pointers so that each is null after its object is
// destroyed. That makes a second call do nothing, and makes initialise_cockpit_palette create new
// faders for the next flight.
void deinitialise_cockpits() {
  trace_startup_step("deinitialise_cockpits");
  for (Fader** fader : {&cockpit.cockpit_fader, &cockpit.map_fader}) {
    if (*fader) destroy_fader(*fader);
    *fader = nullptr;
  }
  for (Screen** screen : {&cockpit.pilots_panoramic_cockpit, &cockpit.gunners_panoramic_cockpit}) {
    if (*screen) destroy_screen(*screen);
    *screen = nullptr;
  }
}

// Forces the panels to be recalculated at the next cockpit drawing, even if the window column has
// not changed.
void set_cockpit_requires_scroll() { cockpit.cockpit_scrolled = 1; }

// Projects the heading onto three flat faces that stand at right angles, using 320 times the
// tangent of the angle from the nearest face's centre. A heading of 30 degrees gives 640 + 184 =
// 824. The faces join without a jump: just below 45 degrees the middle face gives nearly 960, and
// at 45 degrees the right face gives 640 - 320 + 640 = 960. From 90 degrees on, the clamp holds
// the window at 1280.
int32_t get_cockpit_window_column(BinaryAngle heading) {
  // Read as signed, the heading runs from minus half a turn to just under half a turn, so left and
  // right can be told apart by comparison.
  const auto h = static_cast<int32_t>(heading);
  BinaryAngle face = heading;
  int32_t centre = 0;
  if (h < -EIGHTH_TURN) {
    face = heading + QUARTER_TURN;
    centre = -COCKPIT_WINDOW_WIDTH;
  } else if (h >= EIGHTH_TURN) {
    face = heading - QUARTER_TURN;
    centre = COCKPIT_WINDOW_WIDTH;
  }
  const uint32_t index = get_angle_table_index(face);
  const int64_t sine = sin_cos_table[index];
  const int64_t cosine = sin_cos_table[index + COSINE_OFFSET];
  // Looking along a face's edge (behind the seat) has no tangent: the window
  // stops at the picture's end on that side.
  int64_t offset = 0;
  if (cosine == 0) {
    offset = sine < 0 ? -PANORAMIC_WIDTH : PANORAMIC_WIDTH;
  } else {
    // Multiplying before dividing keeps the fraction; sine / cosine alone would be cut to 0 below
    // 45 degrees. The 64-bit operands are needed because 320 times the sine does not fit in 32
    // bits.
    offset = FACE_HALF_WIDTH * sine / cosine + centre;
  }
  // The limits keep the 640 columns of the window inside the picture.
  return static_cast<int32_t>(
      std::clamp<int64_t>(COCKPIT_WINDOW_WIDTH + offset, 0, COCKPIT_WINDOW_LAST));
}

// Stores the new column for the current seat and leaves the other seat's column alone. In views
// without panels it returns before touching anything. The pitch is fetched but not used, as the
// window moves sideways only.
void update_cockpit_scroll() {
  BinaryAngle heading = 0, pitch = 0;
  int32_t* offset = nullptr;
  if (view_mode == VIEW_PILOT) {
    get_pilots_view_mode_position(&heading, &pitch);
    offset = &cockpit.pilots_panoramic_cockpit_offset;
  } else if (view_mode == VIEW_CO_PILOT) {
    get_gunners_view_mode_position(&heading, &pitch);
    offset = &cockpit.gunners_panoramic_cockpit_offset;
  } else {
    return;
  }
  const int32_t column = get_cockpit_window_column(heading);
  // A head turned by any other way than the scroll keys still moves the panels.
  if (column != *offset) cockpit.cockpit_scrolled = 1;
  *offset = column;
}

// The output array must have room for count panels. Results keep panorama columns and table order.
// At offset 640, the pilot's first panel (column 0, width 1920) becomes column 640, width 640,
// while his second, which ends before column 628, is dropped.
int32_t calculate_visible_panels(const CockpitPanel* panels, int32_t count, int32_t offset,
                                 CockpitPanel* visible) {
  int32_t shown = 0;
  for (int32_t i = 0; i < count; ++i) {
    CockpitPanel p = panels[i];
    if (p.x > offset + COCKPIT_WINDOW_WIDTH - 1 || offset >= p.x + p.width) continue;
    // Moving the left edge also moves where draw_panels starts reading, so the picture stays in
    // place. The upper clamp cuts a panel that sticks out on both sides, which is why the right
    // edge is handled in an else.
    if (p.x < offset) {
      p.width = std::clamp(p.width - (offset - p.x), 0, COCKPIT_WINDOW_WIDTH);
      p.x = offset;
    } else if (p.x + p.width - 1 > offset + COCKPIT_WINDOW_WIDTH - 1) {
      // For example, the gunner's panel at column 1212, 262 wide, is cut at offset 640 to 640 -
      // 1212 + 640 = 68 columns.
      p.width = offset - p.x + COCKPIT_WINDOW_WIDTH;
    }
    visible[shown++] = p;
  }
  return shown;
}

// The output array has the same length as the table, so it holds the result even if no panel is
// dropped.
void calculate_new_pilots_cockpit_graphics() {
  cockpit.num_pilots_panels_to_draw =
      calculate_visible_panels(initial_pilots_panels.data(), NUM_PILOTS_PANELS,
                               cockpit.pilots_panoramic_cockpit_offset,
                               cockpit.calculated_pilots_panels.data());
}

void calculate_new_gunners_cockpit_graphics() {
  cockpit.num_gunners_panels_to_draw =
      calculate_visible_panels(initial_gunners_panels.data(), NUM_GUNNERS_PANELS,
                               cockpit.gunners_panoramic_cockpit_offset,
                               cockpit.calculated_gunners_panels.data());
}

// The faders are set before the view is looked at, so the palette follows the darkness even in
// views that draw no panels. The helmet display is drawn last, over the panels.
void draw_cockpit() {
  trace_startup_step("draw_cockpit");
  if (view_mode < 0 || view_mode > VIEW_NONE) VREL_FATAL("Unknown view mode.");
  // While pnvs_status is set, the cockpit and map colours are not darkened at all.
  const int32_t darkness = pnvs_status ? 0 : current_darkness();
  // Half the darkness, rounded up. The sum is done in 64 bits because adding 1 to 0x7FFFFFFF would
  // overflow; the result there is 0x40000000.
  const auto level = static_cast<int32_t>((int64_t{darkness} + 1) / 2);
  if (cockpit.cockpit_fader) set_fader_level(cockpit.cockpit_fader, level, 1);
  if (cockpit.map_fader) set_fader_level(cockpit.map_fader, level, 1);
  if (view_mode == VIEW_TURRET || view_mode == VIEW_OPTICS) {
    if (active_screen && active_screen->width >= COCKPIT_WINDOW_WIDTH &&
        active_screen->height >= PANORAMIC_HEIGHT) {
      draw_ihadss_display();
    }
    return;
  }
  if (view_mode != VIEW_PILOT && view_mode != VIEW_CO_PILOT) return;
  const bool pilot = view_mode == VIEW_PILOT;
  const Screen* picture =
      pilot ? cockpit.pilots_panoramic_cockpit : cockpit.gunners_panoramic_cockpit;
  // The panels are laid out for a 640 by 480 screen and copied unclipped.
  if (!picture || !active_screen || active_screen->width < COCKPIT_WINDOW_WIDTH ||
      active_screen->height < PANORAMIC_HEIGHT) {
    return;
  }
  // Has to run before the flag is tested, since it may raise it for this very frame.
  update_cockpit_scroll();
  reset_screen_extent();
  if (cockpit.cockpit_scrolled) {
    // One flag serves both seats, so both lists are renewed before it is cleared. With just the
    // current seat's done, the other would keep old panels after a change of seat.
    calculate_new_pilots_cockpit_graphics();
    calculate_new_gunners_cockpit_graphics();
    cockpit.cockpit_scrolled = 0;
  }
  if (pilot) {
    draw_panels(picture, cockpit.calculated_pilots_panels.data(), cockpit.num_pilots_panels_to_draw,
                cockpit.pilots_panoramic_cockpit_offset);
  } else {
    draw_panels(picture, cockpit.calculated_gunners_panels.data(),
                cockpit.num_gunners_panels_to_draw, cockpit.gunners_panoramic_cockpit_offset);
  }
  draw_ihadss_display();
}

void register_cockpit_keys() {
  trace_startup_step("register_cockpit_keys");
  register_key(LOOK_FORWARD_KEY, look_forward_key);
  register_key(INSTRUMENT_LIGHTS_KEY, instrument_lights_key);
}

// No scroll flag is needed here: in a seat view, the next draw_cockpit turns heading 0 into column
// 640 and raises the flag itself if that differs.
void toggle_panoramic_cockpit_look_forward() {
  if (view_mode == VIEW_PILOT) {
    set_pilots_view_mode_position(0, 0);
  } else if (view_mode == VIEW_CO_PILOT || view_mode == VIEW_TURRET || view_mode == VIEW_OPTICS) {
    // Looking ahead takes the gunner's head back from the computer gunner.
    set_gunners_view_mode_position(0, 0);
    disable_silicon_gunner();
  }
}

// The faders are made once and reused on later flights. Each call returns to the unlit state: dial
// faces at level 0, numerals at about half the darkness.
void initialise_cockpit_instrument_lights() {
  const int32_t darkness = current_darkness();
  if (!cockpit_graphics.instrument_lights_fader_background) {
    cockpit_graphics.instrument_lights_fader_background =
        create_fader(FADER_TOWARDS_COLOUR, INSTRUMENT_LIGHTS_PRIORITY, DIAL_FACE_FIRST_COLOUR, 3,
                     0, 20, 20, 20);
  }
  if (!cockpit_graphics.instrument_lights_fader_numerics) {
    cockpit_graphics.instrument_lights_fader_numerics = create_fader(
        FADER_TOWARDS_COLOUR, INSTRUMENT_LIGHTS_PRIORITY, NUMERICS_FIRST_COLOUR, 3, 0, 0, 0, 0);
  }
  set_lights_faders(0, dark_numerics_level(darkness));
  cockpit_graphics.instrument_lights_status = 0;
}

// Creating the faders also sets the status to 0, so a first toggle turns the lights on. Lit, the
// numerals go to level 0 and the dial faces take the full darkness; unlit, it is the reverse, with
// the numerals at about half. The darkness is read at the moment of the toggle.
void toggle_instrument_lights() {
  if (!cockpit_graphics.instrument_lights_fader_background) initialise_cockpit_instrument_lights();
  const int32_t darkness = current_darkness();
  cockpit_graphics.instrument_lights_status = !cockpit_graphics.instrument_lights_status;
  if (cockpit_graphics.instrument_lights_status) {
    set_lights_faders(darkness, 0);
  } else {
    set_lights_faders(0, dark_numerics_level(darkness));
  }
}

// Brings both faders to level 0 but keeps them for the next flight, and does nothing to them if
// they were not made yet.
void deinitialise_instrument_lights() {
  trace_startup_step("deinitialise_instrument_lights");
  if (cockpit_graphics.instrument_lights_fader_background) set_lights_faders(0, 0);
  set_3d_visual_configuration(game_visual_config);
}

// The mask must lie wholly on the screen, as rows and columns are not clipped, and its rows must
// follow one another without a gap. With base 238, a mask pixel of 236 turns screen colour 245
// into 243. Results are kept to 8 bits, so a shift past 255 wraps round to 0.
void apply_shading_mask(int32_t base, int32_t y, int32_t skip, int32_t x, const Sprite& mask) {
  const uint8_t* m = mask.pixels;
  for (int32_t r = 0; r < mask.height; ++r) {
    uint8_t* row = screen_line_start[y + r] + x;
    for (int32_t c = 0; c < mask.width; ++c, ++m) {
      if (*m != 0 && row[c] != skip) row[c] = static_cast<uint8_t>(row[c] + *m - base);
    }
  }
}

// The middle axis is left alone and the other two turn. At a quarter turn, where the cosine is 0,
// the first row becomes (0, 0, one) and the third (minus one, 0, 0).
void get_roll_only_transformation_matrix(BinaryAngle angle, Matrix3& matrix) {
  const uint32_t index = get_angle_table_index(angle);
  const int32_t sine = sin_cos_table[index];
  const int32_t cosine = sin_cos_table[index + COSINE_OFFSET];
  matrix = Matrix3{{{cosine, 0, sine}, {0, UNIT, 0}, {-sine, 0, cosine}}};
}

}  // namespace vrel
