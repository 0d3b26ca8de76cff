// The payload panel of the planning map: the helicopter's pylons armed pair
// by pair from a catalogue of ten weapons, with a picture of each load.
#pragma once
#include <cstdint>

#include "source/weapons/player_weapons.h"

namespace vrel {

struct UiObject;
struct InputEvent;

enum PylonPair : int32_t {
  PYLON_INNER = 0,    // stations 0, 1
  PYLON_OUTER = 1,    // stations 2, 3
  PYLON_WINGTIP = 2,  // stations 4 to 7
};

inline constexpr int32_t PAYLOAD_CATALOGUE_ROWS = 10;
inline constexpr int32_t STATION_PICTURES = 32;
inline constexpr int32_t STATION_PICTURE_BYTES = 24320;

// One weapon of the catalogue.
struct PayloadWeapon {
  int32_t code;  // WeaponType
  const char* area_name;
  const char* info_text;
  const char* menu_name;
  const char* fit_reports[3];  // by PylonPair; null where it fits
};
extern const PayloadWeapon payload_catalogue[PAYLOAD_CATALOGUE_ROWS];

// One station picture: its object (null for a picture no station shows),
// place, size and file, and the pair and code it shows.
struct StationPicture {
  const char* object_name;
  int32_t x, y, width, height;
  const char* file;
  int32_t pair;
  int32_t code;
};
extern const StationPicture station_pictures[STATION_PICTURES];

// The panel's objects, made again with the map screen's.
struct PayloadPanel {
  UiObject* map_payload_box;
  UiObject* payload_graphic;
  UiObject* payload_weapon_info_box;
  UiObject* payload_weapon_info_text;
  UiObject* station_objects[STATION_PICTURES];  // null where no station shows it
};
extern PayloadPanel payload_panel;

// The codes the panel can name on a pylon: 0 and 9 to 18.
bool is_payload_screen_code(int32_t code);
// Whether the catalogue offers the code on the pair.
bool does_payload_fit(int32_t code, int32_t pair);

// Builds the panel under `parent` (the map's area).
void init_payload_objects(UiObject* parent);
// The load rebuilt from the pylons, the station pictures shown to match
// (read on the first call only).
void update_payload();
void update_weapons_text(int32_t code);
// The information text the panel shows now.
const char* get_payload_info_text();
// The code on the pair's stations (the wingtip pair on all four).
void set_payload_pair(int32_t pair, int32_t code);
// A menu's choice: the row's code on the chosen pair; a pair it does not
// fit, or no pair at all, is fatal.
void choose_payload_pair(int32_t row, int32_t pair);
// The pop-up of the pairs a row fits, at display point (x, y).
void open_payload_menu(UiObject* owner, int32_t row, int32_t x, int32_t y);
// The Pay tool: the panel brought up to date and shown.
void show_payload_panel();
// Told of the panel being shown and hidden.
void notify_payload_box(UiObject* box, InputEvent* event);
// The planning map's Pay tool button.
void notify_map_payload_tool(UiObject* button, InputEvent* event);

void notify_payload_area_57mm_rocket(UiObject* object, InputEvent* event);
void notify_payload_area_80mm_rocket(UiObject* object, InputEvent* event);
void notify_payload_area_r60_missile(UiObject* object, InputEvent* event);
void notify_payload_area_spiral_tube(UiObject* object, InputEvent* event);
void notify_payload_area_kmgu_dispenser(UiObject* object, InputEvent* event);
void notify_payload_area_cannon_pod(UiObject* object, InputEvent* event);
void notify_payload_area_fab250_bomb(UiObject* object, InputEvent* event);
void notify_payload_area_fab500_bomb(UiObject* object, InputEvent* event);
void notify_payload_area_ofab250_bomb(UiObject* object, InputEvent* event);
void notify_payload_area_fae500_bomb(UiObject* object, InputEvent* event);
void notify_payload_57mm_rocket_menu(UiObject* menu, InputEvent* event);
void notify_payload_80mm_rocket_menu(UiObject* menu, InputEvent* event);
void notify_payload_r60_missile_menu(UiObject* menu, InputEvent* event);
void notify_payload_spiral_tube_menu(UiObject* menu, InputEvent* event);
void notify_payload_kmgu_dispenser_menu(UiObject* menu, InputEvent* event);
void notify_payload_cannon_pod_menu(UiObject* menu, InputEvent* event);
void notify_payload_fab250_bomb_menu(UiObject* menu, InputEvent* event);
void notify_payload_fab500_bomb_menu(UiObject* menu, InputEvent* event);
void notify_payload_ofab250_bomb_menu(UiObject* menu, InputEvent* event);
void notify_payload_fae500_bomb_menu(UiObject* menu, InputEvent* event);
void notify_remove_inner_weapon(UiObject* button, InputEvent* event);
void notify_remove_outer_weapon(UiObject* button, InputEvent* event);
void notify_remove_wingtip_weapon(UiObject* button, InputEvent* event);

}  // namespace vrel
