/*
 * Runs the weapon loading panel, where the player picks a weapon from a picture, chooses a pair of
 * pylons from a pop-up menu, and sees the pair's sprites change. A press goes from a hot area to
 * open_payload_menu, and the entry picked there goes through choose_payload_pair and
 * set_payload_pair to update_payload. The shared state is vrel_weapons.stations, whose type codes
 * decide what is drawn and what the info line says. Tables tie it together by catalogue row and by
 * pair number, so their orders must agree. init_payload_objects has to run before the panel can be
 * shown, and the station pictures are read only at the first update.
 */
#include "source/menus/payload_screen.h"

#include <cstring>

#include "library/3dvisual/palette_3d.h"
#include "library/debug/debug_log.h"
#include "library/graphics/picture.h"
#include "library/graphics/sprites.h"
#include "library/system/input.h"
#include "library/system/threads.h"
#include "library/ui/ui_object.h"
#include "library/ui/ui_widgets.h"
#include "source/menus/menu_fonts.h"
#include "source/weapons/player_weapons.h"

namespace vrel {

// Holds null pointers until init_payload_objects fills it; the functions that touch the info line,
// the box or the station sprites test for that.
PayloadPanel payload_panel{};

namespace {

// These are the values written to a station's type. Zero is not listed because it means an empty
// pylon, which info_text_of accepts as well.
enum PayloadCode : int32_t {
  CODE_R60 = 9,
  CODE_CANNON_POD = 10,
  CODE_KMGU = 11,
  CODE_FAB500 = 12,
  CODE_FAB250 = 13,
  CODE_OFAB250 = 14,
  CODE_FAE500 = 15,
  CODE_80MM = 16,
  CODE_57MM = 17,
  CODE_9M114 = 18,
};

constexpr const char* SELECT_WEAPON = "Select Weapon";
// Indexed by pair number: 0 inner, 1 outer, 2 wingtip. fit_reports, remove_areas and
// PAIR_FIRST_STATION use the same order.
constexpr const char* PAIR_TEXTS[] = {"Inner Pylon", "Outer Pylon", "Wingtip Pylon"};
constexpr int32_t PAIR_COUNT = 3;

// Positions are relative to the payload box, since create_area makes every area a child of it.
struct Area {
  int32_t x, y, width, height;
};

// The left and right areas of a row share both handlers, so it does not matter which side is
// pressed. A row must stand at the same index as its weapon in payload_catalogue, because
// init_payload_objects and open_payload_menu read both tables with one row number.
struct HotAreas {
  Area left, right;
  UiNotifyRoutine area_handler;
  UiNotifyRoutine menu_handler;
};

// By catalogue row.
const HotAreas hot_areas[PAYLOAD_CATALOGUE_ROWS] = {
    {{77, 254, 30, 28}, {437, 254, 30, 28}, notify_payload_area_57mm_rocket, notify_payload_57mm_rocket_menu},
    {{116, 253, 30, 32}, {395, 253, 30, 32}, notify_payload_area_80mm_rocket, notify_payload_80mm_rocket_menu},
    {{35, 294, 42, 30}, {463, 294, 42, 30}, notify_payload_area_r60_missile, notify_payload_r60_missile_menu},
    {{19, 261, 47, 19}, {473, 261, 47, 19}, notify_payload_area_spiral_tube, notify_payload_spiral_tube_menu},
    {{149, 262, 28, 32}, {364, 262, 28, 32}, notify_payload_area_kmgu_dispenser, notify_payload_kmgu_dispenser_menu},
    {{202, 264, 25, 33}, {315, 264, 25, 33}, notify_payload_area_cannon_pod, notify_payload_cannon_pod_menu},
    {{130, 312, 27, 31}, {392, 312, 27, 31}, notify_payload_area_fab250_bomb, notify_payload_fab250_bomb_menu},
    {{332, 308, 31, 41}, {185, 308, 31, 41}, notify_payload_area_fab500_bomb, notify_payload_fab500_bomb_menu},
    {{81, 308, 26, 27}, {432, 308, 26, 27}, notify_payload_area_ofab250_bomb, notify_payload_ofab250_bomb_menu},
    {{229, 325, 26, 33}, {291, 325, 26, 33}, notify_payload_area_fae500_bomb, notify_payload_fae500_bomb_menu},
};

// The two areas lie over the left and right pylons of one pair. Pressing either one empties the
// whole pair, as they share a handler.
struct RemoveAreas {
  Area left, right;
  UiNotifyRoutine handler;
};
const RemoveAreas remove_areas[PAIR_COUNT] = {
    {{180, 192, 26, 28}, {342, 192, 26, 28}, notify_remove_inner_weapon},
    {{151, 198, 28, 31}, {371, 198, 28, 31}, notify_remove_outer_weapon},
    {{104, 200, 45, 30}, {400, 200, 45, 30}, notify_remove_wingtip_weapon},
};

// Each pair's first station: the one whose code the pair shows.
constexpr int32_t PAIR_FIRST_STATION[PAIR_COUNT] = {0, 2, 4};

// One buffer holds all the station pictures end to end, and each sprite points into it. The sizes
// in station_pictures add up to 24320 bytes, so STATION_PICTURE_BYTES must be at least that and
// must grow with the table. The panel's objects are given the addresses of these sprites, so the
// storage has to stay in place as long as they do.
struct StationArea {
  uint8_t pixels[STATION_PICTURE_BYTES];
  Sprite sprites[STATION_PICTURES];
  bool loaded;  // once for the program, however often the panel is made
};
StationArea station_area{};

// A null result marks a code this panel does not know, and is_payload_screen_code and
// update_weapons_text rely on it. The wording is separate from the catalogue's: code 11 reads
// "KMGU-2 area denial bomb" over a pylon but "KMGU-2 Mine dispenser" over its hot area.
const char* info_text_of(int32_t code) {
  switch (code) {
    case 0: return SELECT_WEAPON;
    case CODE_R60: return "R60 (AA8-Aphid) Missile AAM";
    case CODE_CANNON_POD: return "UBK-23/250 twin cannon pod";
    case CODE_KMGU: return "KMGU-2 area denial bomb";
    case CODE_FAB500: return "FAB500 general purpose bomb";
    case CODE_FAB250: return "FAB250 general purpose bomb";
    case CODE_OFAB250: return "OFAB250 blast fragmentation bomb";
    case CODE_FAE500: return "FAE500 fuel - air bomb";
    case CODE_80MM: return "UB-32A-24 80mm rockets";
    case CODE_57MM: return "B8V20 57mm rockets";
    case CODE_9M114: return "9M114 Shturm (AT6 - Spiral) AGM";
    default: return nullptr;
  }
}

// Does nothing until the panel is built. The size is worked out again after the text is set,
// because the texts differ in length.
void set_info_text(const char* text) {
  UiObject* info = payload_panel.payload_weapon_info_text;
  if (!info) return;
  set_object_text(info, text);
  auto_size_text(info);
}

// Fills the sprites whose addresses the station objects already hold, so it must run before any of
// those objects is made displayable. Later calls return at once.
void load_station_pictures() {
  if (station_area.loaded) return;
  std::size_t at = 0;
  for (int32_t i = 0; i < STATION_PICTURES; ++i) {
    const StationPicture& p = station_pictures[i];
    uint8_t* pixels = station_area.pixels + at;
    load_graphics(p.file, pixels, p.width, p.height, 0, nullptr);
    station_area.sprites[i] = Sprite{p.width, p.height, 0, 0, pixels};
    // One byte is kept per pixel, so a 32 by 32 picture moves the offset by 1024. The first four
    // pictures start at 0, 1024, 2048 and 3072, and the fifth at 4096.
    at += static_cast<std::size_t>(p.width * p.height);
  }
  station_area.loaded = true;
}

// Makes a child of the payload box that reports presses and the pointer entering or leaving, the
// events notify_area and notify_remove tell apart. The box must therefore exist first. The size is
// passed as one less than the table's figures, so a 30 by 28 area goes in as 29 by 27.
UiObject* create_area(int32_t kind, const char* name, const Area& a, UiNotifyRoutine handler, int32_t item) {
  UiObject* o = create_object(kind, payload_panel.map_payload_box, name, TAG_MOVE, a.x, a.y, TAG_SIZE, a.width - 1,
                              a.height - 1, TAG_CLEAR, 1, TAG_FOREGROUND, 1, TAG_ITEM, item, TAG_NOTIFY_ONLY,
                              EVENT_ACTION, TAG_NOTIFY_ALSO, EVENT_POINTER_ENTERS, TAG_NOTIFY_ALSO,
                              EVENT_POINTER_LEAVES, TAG_NOTIFY, handler, 0);
  if (o && kind == UI_PUSH_BUTTON) set_attr(o, TAG_NO_BORDER);
  return o;
}

// Shared by the ten area handlers, each passing its own catalogue row. The row is used as an index
// unchecked, so it must be below PAYLOAD_CATALOGUE_ROWS. Any event other than entering or
// pressing, such as the pointer leaving, brings back the prompt.
void notify_area(int32_t row, InputEvent* event) {
  if (!event) return;
  const PayloadWeapon& w = payload_catalogue[row];
  switch (event->type) {
    case EVENT_POINTER_ENTERS: set_info_text(w.info_text); break;
    // The menu belongs to the payload box, not to the area pressed, and opens at the event's own
    // position.
    case EVENT_ACTION: open_payload_menu(payload_panel.map_payload_box, row, event->x, event->y); break;
    default: set_info_text(SELECT_WEAPON); break;
  }
}

// The event's z is the number given to the menu entry, which open_payload_menu sets to the pair.
// It can go straight to choose_payload_pair even when the menu left out earlier pairs.
void notify_menu(int32_t row, UiObject* menu, InputEvent* event) {
  if (!menu || !event || !chosen_for(menu, event)) return;
  choose_payload_pair(row, event->z);
}

// Code 0 empties the pair. The info line is set after update_payload and reads the code back from
// the pair's first station, so it describes what the station holds by then.
void notify_remove(int32_t pair, InputEvent* event) {
  if (!event) return;
  switch (event->type) {
    case EVENT_ACTION:
      set_payload_pair(pair, 0);
      update_payload();
      update_weapons_text(vrel_weapons.stations[PAIR_FIRST_STATION[pair]].type);
      break;
    // Hovering names the weapon mounted on the pair; an empty pair gives the prompt, as code 0
    // maps to it.
    case EVENT_POINTER_ENTERS: update_weapons_text(vrel_weapons.stations[PAIR_FIRST_STATION[pair]].type); break;
    default: set_info_text(SELECT_WEAPON); break;
  }
}

}  // namespace

// The last column has one entry per pair: null means the weapon fits there, and a text is both the
// refusal and its message. The R60, for example, has null only in the middle, so it goes on the
// outer pylons alone. The row order is fixed by hot_areas and by the numbers written into the
// handlers near the end.
const PayloadWeapon payload_catalogue[PAYLOAD_CATALOGUE_ROWS] = {
    {CODE_57MM, "57mm rocket select", "B8V20 57mm rockets", "57mm rocket menu",
     {nullptr, "57mm Rockets won't fit on outer pylon", "57mm Rockets won't fit on wingtip"}},
    {CODE_80MM, "80mm rocket select", "UB-32A-24 80mm rockets", "80mm rocket menu",
     {nullptr, nullptr, "80mm Rockets won't fit on wingtip"}},
    {CODE_R60, "R60 missile select", "R60 (AA8-Aphid) Missile AAM", "r60 menu",
     {"R60 missiles won't fit on inner pylon", nullptr, "R60 missiles won't fit on wingtip"}},
    {CODE_9M114, "9M114 spiral tube select", "9M114 Shturm (AT6 - Spiral) AGM", "spiral tube menu",
     {"spiral tubes won't fit on inner pylon", nullptr, nullptr}},
    {CODE_KMGU, "KMGU pod select", "KMGU-2 Mine dispenser", "kmgu menu",
     {nullptr, "KMGU dispenser won't fit on outer pylon", "KMGU dispenser won't fit on wingtip"}},
    {CODE_CANNON_POD, "ubk 23/250 cannon pod select", "UBK-23/250 twin cannon pod", "cannon pod menu",
     {nullptr, "Cannon pod won't fit on outer pylon", "Cannon pod won't fit on wingtip"}},
    {CODE_FAB250, "FAB250 bomb select", "FAB250 general purpose bomb", "fab250 menu",
     {nullptr, nullptr, "FAB250 Bomb won't fit on wingtip"}},
    {CODE_FAB500, "FAB500 bomb select", "FAB500 general purpose bomb", "fab500 menu",
     {nullptr, "FAB500 bomb won't fit on outer pylon", "FAB500 bomb won't fit on wingtip"}},
    {CODE_OFAB250, "OFAB250 bomb select", "OFAB250 blast fragmentation bomb", "ofab250 menu",
     {nullptr, nullptr, "OFAB250 Bomb won't fit on wingtip"}},
    {CODE_FAE500, "FAE500 bomb select", "FAE500 fuel - air bomb", "fae500 menu",
     {nullptr, "ZAB500 bomb won't fit on outer pylon", "ZAB500 bomb won't fit on wingtip"}},
};

// Columns are object name, position, size, picture, pair and code. The pair and code decide when a
// row shows, not its name. Left and right rows carry the same pair and code, so they appear
// together. The index is shared with station_area.sprites and payload_panel.station_objects.
const StationPicture station_pictures[STATION_PICTURES] = {
    {"80mm inner left", 184, 197, 32, 32, "menuscrn\\b-8_li.lbm", PYLON_INNER, CODE_80MM},
    {"80mm inner right", 345, 197, 32, 32, "menuscrn\\b-8_ri.lbm", PYLON_INNER, CODE_80MM},
    {"80mm outer left", 156, 203, 32, 32, "menuscrn\\b-8_lo.lbm", PYLON_OUTER, CODE_80MM},
    {"80mm outer right", 372, 203, 32, 32, "menuscrn\\b-8_ro.lbm", PYLON_OUTER, CODE_80MM},
    {"kmgu inner left", 185, 196, 32, 32, "menuscrn\\kmgu_li.lbm", PYLON_INNER, CODE_KMGU},
    {"kmgu inner right", 347, 196, 32, 32, "menuscrn\\kmgu_ri.lbm", PYLON_INNER, CODE_KMGU},
    {"57mm inner left", 185, 197, 32, 32, "menuscrn\\ub32a_li.lbm", PYLON_INNER, CODE_57MM},
    {"57mm inner right", 347, 197, 32, 32, "menuscrn\\ub32a_ri.lbm", PYLON_INNER, CODE_57MM},
    {"57mm outer left", 158, 203, 32, 32, "menuscrn\\ub32a_lo.lbm", PYLON_OUTER, CODE_57MM},
    {"57mm outer right", 372, 203, 32, 32, "menuscrn\\ub32a_ro.lbm", PYLON_OUTER, CODE_57MM},
    {"fab250 inner left", 189, 197, 32, 32, "menuscrn\\fb250_li.lbm", PYLON_INNER, CODE_FAB250},
    {"fab250 inner right", 350, 197, 16, 16, "menuscrn\\fb250_ri.lbm", PYLON_INNER, CODE_FAB250},
    {"fab250 outer left", 161, 201, 16, 16, "menuscrn\\fb250_lo.lbm", PYLON_OUTER, CODE_FAB250},
    {"fab250 outer right", 378, 201, 16, 16, "menuscrn\\fb250_ro.lbm", PYLON_OUTER, CODE_FAB250},
    {"fab500 inner left", 185, 196, 32, 32, "menuscrn\\fab500_l.lbm", PYLON_INNER, CODE_FAB500},
    {"fab500 inner right", 347, 196, 32, 32, "menuscrn\\fab500_r.lbm", PYLON_INNER, CODE_FAB500},
    {"ofab250 inner left", 188, 197, 16, 16, "menuscrn\\ofab_li.lbm", PYLON_INNER, CODE_OFAB250},
    {"ofab250 inner right", 350, 197, 16, 16, "menuscrn\\ofab_ri.lbm", PYLON_INNER, CODE_OFAB250},
    {"ofab250 outer left", 160, 201, 16, 16, "menuscrn\\ofab_lo.lbm", PYLON_OUTER, CODE_OFAB250},
    {"ofab250 outer right", 377, 201, 16, 16, "menuscrn\\ofab_ro.lbm", PYLON_OUTER, CODE_OFAB250},
    {"fae500 inner left", 188, 197, 16, 16, "menuscrn\\fae_li.lbm", PYLON_INNER, CODE_FAE500},
    {"fae500 inner right", 348, 197, 16, 16, "menuscrn\\fae_ri.lbm", PYLON_INNER, CODE_FAE500},
    {"R60 outer left", 153, 201, 32, 32, "menuscrn\\r-60_lo.lbm", PYLON_OUTER, CODE_R60},
    {"R60 outer right", 375, 201, 32, 32, "menuscrn\\r-60_ro.lbm", PYLON_OUTER, CODE_R60},
    {"spiral wingtip left", 110, 208, 48, 16, "menuscrn\\9m114_lw.lbm", PYLON_WINGTIP, CODE_9M114},
    {"spiral wingtip right", 406, 208, 48, 16, "menuscrn\\9m114_rw.lbm", PYLON_WINGTIP, CODE_9M114},
    {"spiral wingtip left", 151, 191, 48, 32, "menuscrn\\9m114_lo.bbm", PYLON_OUTER, CODE_9M114},
    {"spiral outer right", 368, 191, 48, 32, "menuscrn\\9m114_ro.lbm", PYLON_OUTER, CODE_9M114},
    {"cannon inner left", 189, 196, 16, 32, "menuscrn\\upk23_li.lbm", PYLON_INNER, CODE_CANNON_POD},
    {"cannon inner right", 349, 196, 16, 32, "menuscrn\\upk23_ri.lbm", PYLON_INNER, CODE_CANNON_POD},
    // Read with the others; no station shows a cannon pod on the outer pair.
    {nullptr, 0, 0, 16, 32, "menuscrn\\upk23_lo.lbm", PYLON_OUTER, CODE_CANNON_POD},
    {nullptr, 0, 0, 16, 32, "menuscrn\\upk23_ro.lbm", PYLON_OUTER, CODE_CANNON_POD},
};

// True for 0 as well, so an empty pylon counts as a code the panel can show.
bool is_payload_screen_code(int32_t code) { return info_text_of(code) != nullptr; }

// A code that is not in the catalogue does not fit anywhere, and that includes 0. Code 9 gives
// true for pair 1 and false for pairs 0 and 2.
bool does_payload_fit(int32_t code, int32_t pair) {
  if (pair < 0 || pair >= PAIR_COUNT) return false;
  for (const PayloadWeapon& w : payload_catalogue)
    if (w.code == code) return w.fit_reports[pair] == nullptr;
  return false;
}

void init_payload_objects(UiObject* parent) {
  PayloadPanel& p = payload_panel;
  // Clearing comes before the parent test, so a null parent leaves every pointer null and
  // show_payload_panel then does nothing.
  p = PayloadPanel{};
  if (!parent) return;
  // Made hidden, and made first because everything below is placed inside it.
  p.map_payload_box = create_object(UI_BOX, parent, "Payload Tool Box", TAG_MOVE, 5, 5, TAG_SIZE, 546, 405,
                                    TAG_DISPLAYABLE, 0, TAG_CLEAR, 1, TAG_CLOSE_BOX, TAG_NOTIFY_ONLY,
                                    EVENT_DISPLAYABLE_CHANGED, TAG_NOTIFY, notify_payload_box, 0);
  p.payload_graphic = create_object(UI_PICTURE, p.map_payload_box, "Vrel picture", TAG_POSITION, 2, 2, 545, 404,
                                    TAG_FOREGROUND, 1, TAG_INTERACTION, 0, TAG_PART_PALETTE, 5, TAG_PICTURE_FILE,
                                    "menuscrn\\payload.lbm", 0);
  p.payload_weapon_info_box = create_object(UI_AREA, p.map_payload_box, "weapon info box", TAG_MOVE, 175, 380,
                                            TAG_SIZE, 204, 19, TAG_FOREGROUND, 1, 0);
  // The starting text is a placeholder; show_payload_panel replaces it with the prompt before the
  // box appears.
  p.payload_weapon_info_text =
      create_object(UI_TEXT, p.payload_weapon_info_box, "weapon info text", TAG_MOVE, 8, 3, TAG_FONT, &menu_11x15,
                    TAG_INTERACTION, 0, TAG_TEXT, "no weapon selected                ", 0);
  if (p.payload_weapon_info_text) auto_size_text(p.payload_weapon_info_text);
  for (int32_t i = 0; i < STATION_PICTURES; ++i) {
    const StationPicture& s = station_pictures[i];
    // A row without a name is loaded but gets no object. Its entry in station_objects stays null,
    // which update_payload allows for.
    if (!s.object_name) continue;
    // Only the sprite's address is passed here. Its size and pixels are filled in by the first
    // update_payload, and the object stays hidden until then.
    p.station_objects[i] = create_object(UI_SPRITE, p.map_payload_box, s.object_name, TAG_MOVE, s.x, s.y, TAG_SIZE,
                                         s.width - 1, s.height - 1, TAG_FOREGROUND, 1, TAG_PART_PALETTE, 5,
                                         TAG_INTERACTION, 0, TAG_DISPLAYABLE, 0, TAG_SPRITE,
                                         &station_area.sprites[i], 0);
  }
  for (int32_t pair = 0; pair < PAIR_COUNT; ++pair) {
    const RemoveAreas& r = remove_areas[pair];
    create_area(UI_PUSH_BUTTON, "remove weapon", r.left, r.handler, pair);
    create_area(UI_PUSH_BUTTON, "remove weapon", r.right, r.handler, pair);
  }
  for (int32_t row = 0; row < PAYLOAD_CATALOGUE_ROWS; ++row) {
    const HotAreas& h = hot_areas[row];
    create_area(UI_BUTTON, payload_catalogue[row].area_name, h.left, h.area_handler, row);
    create_area(UI_BUTTON, payload_catalogue[row].area_name, h.right, h.area_handler, row);
  }
}

// Brings the weapons and the pictures into line with the station types. Call it after changing
// them, since set_payload_pair only stores the codes.
void update_payload() {
  // Read when the panel first shows, as the toolkit reads its pictures.
  load_station_pictures();
  reinitialise_vrel_weapons();
  // Hiding and showing are done between forbid and permit as one change. A return added in between
  // would have to call permit first.
  forbid();
  // Everything is hidden first, so the picture of a weapon just replaced or removed does not stay
  // beside the new one.
  for (UiObject* o : payload_panel.station_objects)
    if (o) set_object_displayable(o, 0);
  for (int32_t i = 0; i < STATION_PICTURES; ++i) {
    const StationPicture& s = station_pictures[i];
    UiObject* o = payload_panel.station_objects[i];
    // With code 11 on station 0, the two "kmgu inner" rows match and show. Code 0 matches no row,
    // so an empty pair is left bare.
    if (o && vrel_weapons.stations[PAIR_FIRST_STATION[s.pair]].type == s.code) set_object_displayable(o, 1);
  }
  permit();
}

// An unknown code is reported as fatal, and the return after it keeps a null text from reaching
// set_info_text.
void update_weapons_text(int32_t code) {
  const char* text = info_text_of(code);
  if (!text) {
    VREL_FATAL("unknown weapon type on vrel pylons");
    return;
  }
  set_info_text(text);
}

// Null until the panel's info text exists, so callers must allow for that.
const char* get_payload_info_text() {
  const UiObject* info = payload_panel.payload_weapon_info_text;
  return info ? get_object_text(info) : nullptr;
}

// Writes the code to every station of the pair without asking whether it fits; choose_payload_pair
// makes that test. A pair out of range is ignored.
void set_payload_pair(int32_t pair, int32_t code) {
  if (pair < 0 || pair >= PAIR_COUNT) return;
  const int32_t first = PAIR_FIRST_STATION[pair];
  // Inner covers stations 0 and 1, outer 2 and 3. The wingtip pair runs from 4 to the last pylon,
  // however many VREL_PYLONS gives it.
  const int32_t last = pair == PYLON_WINGTIP ? VREL_PYLONS - 1 : first + 1;
  for (int32_t station = first; station <= last; ++station) vrel_weapons.stations[station].type = code;
}

// Mounts a catalogue weapon on a pair and refreshes the panel. Both refusals come before anything
// is stored, so a refused choice leaves the stations as they were.
void choose_payload_pair(int32_t row, int32_t pair) {
  if (pair < 0 || pair >= PAIR_COUNT) {
    VREL_FATAL("That pylon doesn't exist");
    return;
  }
  const PayloadWeapon& w = payload_catalogue[row];
  if (w.fit_reports[pair]) {
    // Passed through "%s" so that the message is not itself read as a format.
    VREL_FATAL("%s", w.fit_reports[pair]);
    return;
  }
  set_payload_pair(pair, w.code);
  update_payload();
}

// The menu differs by weapon, so its tag list is put together here, with entries only for the
// pairs the weapon fits.
void open_payload_menu(UiObject* owner, int32_t row, int32_t x, int32_t y) {
  const PayloadWeapon& w = payload_catalogue[row];
  // Three words for each of three pairs, then the handler tag, the handler and the end tag: at
  // most 12. An extra tag needs a larger array.
  UiTagWord tags[PAIR_COUNT * 3 + 3];
  int32_t n = 0;
  for (int32_t pair = 0; pair < PAIR_COUNT; ++pair) {
    // Skipped pairs do not renumber the rest. The spiral tube menu offers only Outer Pylon as 1
    // and Wingtip Pylon as 2.
    if (w.fit_reports[pair]) continue;
    tags[n++] = TAG_ADD_MENU_TEXT;
    tags[n++] = pair;
    tags[n++] = ui_tag_word(PAIR_TEXTS[pair]);
  }
  tags[n++] = TAG_NOTIFY;
  tags[n++] = ui_tag_word(hot_areas[row].menu_handler);
  tags[n++] = TAG_END;
  if (UiObject* menu = create_menu_with_tags(owner, x, y, tags, n)) {
    std::strncpy(menu->name, w.menu_name, UI_OBJECT_NAME_SIZE - 1);
    // strncpy adds no terminator when the name fills the space it is given, so the last byte is
    // set by hand.
    menu->name[UI_OBJECT_NAME_SIZE - 1] = '\0';
  }
}

void notify_payload_box(UiObject* box, InputEvent* event) {
  // The picture brings the menu colours into the low part of the palette;
  // the map around it is drawn in the engine's, which come back as it closes.
  if (!box || !event || event->type != EVENT_DISPLAYABLE_CHANGED || event->z) return;
  // The palette is restored only while the parent is itself displayed; if the box is hidden when
  // the parent is not on show, it is left alone.
  if (box->parent && box->parent->displayed) initialise_3d_palette();
}

// The pictures and the prompt are set while the box is still hidden, so it opens already up to
// date, and it is then raised to the top.
void show_payload_panel() {
  if (!payload_panel.map_payload_box) return;
  update_payload();
  set_info_text(SELECT_WEAPON);
  set_object_displayable(payload_panel.map_payload_box, 1);
  object_top(payload_panel.map_payload_box);
}

void notify_map_payload_tool(UiObject*, InputEvent* event) {
  if (event && event->type == EVENT_ACTION) show_payload_panel();
}

// The handlers receive only an object and an event, so each one writes in its catalogue row.
// Moving or inserting a catalogue row means changing these numbers, the menu handlers' numbers and
// hot_areas together.
void notify_payload_area_57mm_rocket(UiObject*, InputEvent* e) { notify_area(0, e); }
void notify_payload_area_80mm_rocket(UiObject*, InputEvent* e) { notify_area(1, e); }
void notify_payload_area_r60_missile(UiObject*, InputEvent* e) { notify_area(2, e); }
void notify_payload_area_spiral_tube(UiObject*, InputEvent* e) { notify_area(3, e); }
void notify_payload_area_kmgu_dispenser(UiObject*, InputEvent* e) { notify_area(4, e); }
void notify_payload_area_cannon_pod(UiObject*, InputEvent* e) { notify_area(5, e); }
void notify_payload_area_fab250_bomb(UiObject*, InputEvent* e) { notify_area(6, e); }
void notify_payload_area_fab500_bomb(UiObject*, InputEvent* e) { notify_area(7, e); }
void notify_payload_area_ofab250_bomb(UiObject*, InputEvent* e) { notify_area(8, e); }
void notify_payload_area_fae500_bomb(UiObject*, InputEvent* e) { notify_area(9, e); }
// These use the same row numbers as the area handlers above, so a weapon's menu mounts the weapon
// whose picture opened it.
void notify_payload_57mm_rocket_menu(UiObject* m, InputEvent* e) { notify_menu(0, m, e); }
void notify_payload_80mm_rocket_menu(UiObject* m, InputEvent* e) { notify_menu(1, m, e); }
void notify_payload_r60_missile_menu(UiObject* m, InputEvent* e) { notify_menu(2, m, e); }
void notify_payload_spiral_tube_menu(UiObject* m, InputEvent* e) { notify_menu(3, m, e); }
void notify_payload_kmgu_dispenser_menu(UiObject* m, InputEvent* e) { notify_menu(4, m, e); }
void notify_payload_cannon_pod_menu(UiObject* m, InputEvent* e) { notify_menu(5, m, e); }
void notify_payload_fab250_bomb_menu(UiObject* m, InputEvent* e) { notify_menu(6, m, e); }
void notify_payload_fab500_bomb_menu(UiObject* m, InputEvent* e) { notify_menu(7, m, e); }
void notify_payload_ofab250_bomb_menu(UiObject* m, InputEvent* e) { notify_menu(8, m, e); }
void notify_payload_fae500_bomb_menu(UiObject* m, InputEvent* e) { notify_menu(9, m, e); }
// These pass a pair rather than a catalogue row, so the PYLON_ values must match the order of
// PAIR_FIRST_STATION.
void notify_remove_inner_weapon(UiObject*, InputEvent* e) { notify_remove(PYLON_INNER, e); }
void notify_remove_outer_weapon(UiObject*, InputEvent* e) { notify_remove(PYLON_OUTER, e); }
void notify_remove_wingtip_weapon(UiObject*, InputEvent* e) { notify_remove(PYLON_WINGTIP, e); }

}  // namespace vrel
