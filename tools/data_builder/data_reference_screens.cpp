// The reference screens' pictures. The manual: our own short manual of the
// game on cream paper, the contents page laid out under the screen's
// invisible contents lines, the strip of buttons beside the pages and their
// lit faces. The recognition viewer: the backdrop behind the turning models.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "library/graphics/picture.h"
#include "tools/data_builder/data_canvas.h"

namespace vrel::data_builder {

namespace {

// Draws the manual's pages, its button strip and the recognition viewer's backdrop as 8-bit
// pixels, and appends each one, encoded as a picture, to the caller's file list. The tables hold
// the words and positions; a page function turns them into a full buffer, starting with the paper
// because that fills the whole canvas. The manual's entry point then names and encodes each buffer
// with one shared palette. The strip is built up across the button loop, which also saves a lit
// face for each button, so it is encoded last. The backdrop is drawn separately, with no tables.
constexpr int32_t PAGE_SIZE = 600;
// The strip is as tall as a page, so its buffer is STRIPE_WIDTH by PAGE_SIZE, 200 by 600.
constexpr int32_t STRIPE_WIDTH = 200;
// Pages are shown with colours 0 to 111 of their own palette, the strip
// with 112 to 245: each keeps to its range.
const uint8_t PAPER = menu_ramp_colour(RAMP_YELLOW, 15);
// One ramp step below PAPER, so the specks scattered over the page stay faint behind the text.
const uint8_t PAPER_SHADE = menu_ramp_colour(RAMP_YELLOW, 14);
const uint8_t INK = MENU_BLACK + 2;
const uint8_t HEADING_INK = menu_ramp_colour(RAMP_RED, 7);
const uint8_t RULE = menu_ramp_colour(RAMP_OLIVE, 8);

// One text page. The number is used twice, for the file name and for the folio printed at the
// foot, so changing it renames the file as well.
struct ManualPage {
  int32_t number;
  const char* title;
  // Words are split at single spaces and paragraphs at '\n'; the literals carry no other layout.
  // Text starts at y 100 and must end above the foot rule at y 572, which leaves room for 23 lines
  // of 20 pixels in a single paragraph, and fewer when there are several.
  const char* text;  // paragraphs split by '\n'
};

// Pages by number: the hundreds are the chapter; the contents page's lines
// open the page whose number within its chapter they carry.
const ManualPage PAGES[] = {
    {3, "Getting started",
     "Vrel puts you in the seats of the KR 17 Vrel attack helicopter: pilot, gunner, or both at once.\n"
     "Start the game with scripts/play. The first run shows the preferences; leaving them starts a "
     "practice flight in which your helicopter cannot be destroyed."},
    {5, "Installing and starting",
     "The game keeps its settings in prefs.cfg and its pilot logs under log/ beside its data. "
     "Delete prefs.cfg to start again with the first run's settings.\n"
     "Press Escape to skip the introduction and the title."},
    {7, "The main menu and game types",
     "Quick Start flies a short mission at once. Training, Single Mission and Campaign lead through "
     "the mission lists to the planning map; Two Player and Network join other players.\n"
     "The GoTo button in the corner of every screen reaches the preferences, the pilot logs, the "
     "recognition viewer and the way out."},
    {8, "Pilot logs",
     "Each user keeps up to eight pilots. A pilot's log holds his rank, flying time, missions, "
     "campaign standing and medals. A pilot killed in action is retired: create another to fly on."},
    {10, "Preferences",
     "Visual detail, the flight model, the enemy's strength, the planner, cut-scenes, the rotor's "
     "turn, the collective, sound and the control devices. Every change is kept at once."},
    {13, "Quick start",
     "Arcade flies with the simple flight model and plenty of weapons; the other choices pick the "
     "theatre. The best scores enter the top ten."},
    {15, "Training",
     "Training missions teach one skill each: hovering, landing, navigation, guns, rockets and "
     "missiles. Infinite weapons and no crashes can be switched on for them."},
    {16, "Single missions and campaigns",
     "Single missions stand alone. A campaign is a war in one theatre: each mission's outcome moves "
     "the front, and the situation report before each mission tells how the war goes."},
    {19, "Flying the Vrel",
     "The collective sets the rotor's lift, the cyclic tilts the helicopter and the pedals turn it. "
     "Novice and Stable flight models hold the helicopter steady; Realistic leaves it to you."},
    {21, "Controls",
     "Keyboard: the arrow keys move the cyclic, Q and A the collective, Z and X the pedals. A joystick, "
     "throttle and pedals are chosen on the preferences screen; Ctrl+J swaps keyboard and joystick, "
     "Alt+J centres the stick."},
    {24, "Take-off and landing",
     "Raise the collective slowly until the wheels leave the ground. To land, hover low over flat "
     "ground, level the helicopter and lower the collective gently; a hard landing breaks the "
     "undercarriage."},
    {28, "Hover and nap of the earth",
     "Fly low behind hills and trees: the enemy's radar and gunners cannot see you there. Rise, "
     "fire and drop back into cover."},
    {29, "Views",
     "F1 is the pilot's cockpit, F2 the gunner's. The outside views follow the helicopter, its "
     "target or the weapon in flight. The head turns with the keypad."},
    {39, "Night vision",
     "At night V switches the optics on: low-light television or infra-red, chosen by the darkness."},
    {45, "Instruments",
     "Airspeed, altitude, heading, torque and the rotor speed sit in the middle of the panel; the "
     "warning lamps above them light for damage, low fuel, a radar lock and the enemy's early "
     "warning radar."},
    {46, "The moving map",
     "The moving map shows the ground around you, your route's waypoints and the threats you know of."},
    {47, "The helmet sight and radar warning",
     "The helmet sight shows heading, height and speed over the world, and the chosen weapon's aiming "
     "marks. The radar warning display shows each radar that sees you, and the direction of a "
     "launch."},
    {49, "Weapons",
     "The payload is chosen on the payload screen before take-off: guns, rockets, anti-tank and "
     "air-to-air missiles, bombs, fuel tanks and decoys on eleven stations."},
    {52, "Guns and rockets",
     "The turret gun follows the gunner's sight. Rockets fly straight: point the helicopter at the "
     "target and fire in salvos."},
    {54, "Missiles",
     "Guided missiles need a locked target: the gunner locks it, lases it and fires. Keep the target "
     "in sight until the missile strikes."},
    {59, "Decoys",
     "Flares lure heat-seeking missiles, chaff confuses radar. Drop them when the warning sounds, "
     "then turn hard."},
    {63, "The gunner",
     "The gunner's seat holds the sight and the weapons. When you fly alone the computer gunner "
     "takes the seat, finds targets and calls them."},
    {64, "Targets",
     "Targets are ranked by the danger they pose: air defences and fighters first, then tanks, "
     "then the rest."},
    {70, "The computer gunner",
     "S lets the computer gunner choose, T takes the next target, Backspace drops the lock."},
    {73, "Lasing and ranging",
     "The laser gives the range to the locked target and guides laser-seeking weapons."},
    {76, "Reconnaissance",
     "Some missions ask you to look at places: fly within sight of each reconnaissance waypoint."},
    {77, "Planning",
     "The planning map shows the theatre, the forces you know of and your route. Zoom, turn and "
     "move the map with the mouse."},
    {78, "Waypoints",
     "Waypoints can be added, moved and deleted on the map; the helicopter's autopilot flies them in "
     "order."},
    {84, "Briefing",
     "The briefing walks through the mission on the map. Take off from the map when ready."},
    {85, "Debrief",
     "After landing the debrief counts your kills and losses and tells whether the mission succeeded."},
    {87, "Theatres",
     "Four theatres: each with its own ground, weather, enemy and allies."},
    {91, "Vurav", "Green hills and wooded valleys running down to the sea in the east."},
    {94, "Korea", "A snowy mountain range cut by steep valleys, the sea to the south."},
    {95, "Afghanistan", "Dry mountains and dusty plains, the enemy's armour on the roads."},
    {99, "Two players and networks",
     "Two players share one helicopter as pilot and gunner, or fly two as leader and wingman, over a "
     "cable, a modem or a network. Up to sixteen play a network game."},
};

// The contents lines: the page number within its chapter and where it sits.
struct ContentsEntry {
  // Pixel position on the page, and the page number printed at the right of the line. Several
  // lines may share one number: "The main menu" and "Game types" both carry 7.
  int32_t x, y, item;
  // A heading is drawn in the heading colour and flush with x; other lines are set in by 10
  // pixels.
  bool heading;
  const char* text;
};
// Two columns, at x 78 and x 328, with each line's y set by hand. Every number here is that of a
// page in PAGES. The two tables are not linked by code, so a new or renumbered page needs its line
// here changed too.
const ContentsEntry CONTENTS[] = {
    {78, 31, 3, true, "Getting started"},       {78, 52, 5, false, "Installing and starting"},
    {78, 74, 7, true, "The main menu"},         {78, 95, 7, false, "Game types"},
    {78, 112, 8, false, "Pilot logs"},          {78, 129, 10, false, "Preferences"},
    {78, 146, 13, false, "Quick start"},        {78, 163, 15, false, "Training"},
    {78, 180, 16, false, "Single missions"},    {78, 197, 16, false, "Campaigns"},
    {78, 231, 19, true, "Flying the Vrel"},     {78, 252, 19, false, "The flight models"},
    {78, 269, 21, false, "Controls"},           {78, 286, 24, false, "Take-off and landing"},
    {78, 303, 28, false, "Nap of the earth"},   {78, 336, 29, true, "Views"},
    {78, 357, 29, false, "Cockpit and outside"}, {78, 374, 39, false, "Night vision"},
    {78, 410, 45, true, "Instruments"},         {78, 430, 45, false, "The pilot's panel"},
    {78, 447, 45, false, "Warning lamps"},      {78, 464, 46, false, "The moving map"},
    {78, 481, 47, false, "The helmet sight"},   {78, 498, 47, false, "Radar warning"},
    {328, 31, 49, true, "Weapons"},             {328, 52, 49, false, "The payload"},
    {328, 69, 52, false, "Guns and rockets"},   {328, 86, 54, false, "Missiles"},
    {328, 103, 59, false, "Decoys"},            {328, 138, 63, true, "The gunner"},
    {328, 159, 64, false, "Targets"},           {328, 176, 70, false, "The computer gunner"},
    {328, 193, 73, false, "Lasing and ranging"}, {328, 210, 76, false, "Reconnaissance"},
    {328, 245, 77, true, "Planning"},           {328, 263, 77, false, "The planning map"},
    {328, 280, 78, false, "Waypoints"},         {328, 298, 84, false, "Briefing"},
    {328, 315, 85, false, "Debrief"},           {328, 351, 87, true, "Theatres"},
    {328, 372, 91, false, "Vurav"},             {328, 393, 94, false, "Korea"},
    {328, 414, 95, false, "Afghanistan"},       {328, 435, 99, false, "Multiplayer"},
};

// A row of the control summary: the keys go in the left column, what they do in the right.
struct KeyLine {
  const char* keys;
  const char* action;
};
// Rows are printed in this order, from the top down. These words are kept apart from the
// "Controls" page in PAGES, so a changed key has to be changed in both places.
const KeyLine CONTROL_SUMMARY[] = {
    {"Arrow keys", "cyclic"},          {"Q, A", "collective up, down"},
    {"Z, X", "pedals left, right"},    {"F1, F2", "pilot's, gunner's seat"},
    {"F3 to F8", "outside views"},     {"Space", "fire the chosen weapon"},
    {"Enter", "next weapon"},          {"S, T", "gunner: search, next target"},
    {"Backspace", "gunner: drop the lock"}, {"V", "night vision"},
    {"Ctrl+J, Alt+J", "joystick on or off; centre it"}, {"P", "pause"},
    {"Ctrl+Q", "end the mission"},     {"Alt+X", "leave the game"},
};

// Lays the background, the foot rule and the page number. It overwrites the whole canvas, so it
// has to run before anything else is drawn on the page.
void draw_paper(Canvas& c, int32_t number) {
  c.fill(0, 0, PAGE_SIZE - 1, PAGE_SIZE - 1, PAPER);
  // Specks fall on every other row, 9 pixels apart, and each speckled row starts one pixel further
  // right than the last: row 0 at x 0, row 2 at x 1, row 8 at x 4, then row 10 at x 0 again. The
  // shift keeps them from lining up in columns.
  for (int32_t y = 0; y < PAGE_SIZE; y += 2)
    for (int32_t x = (y / 2) % 5; x < PAGE_SIZE; x += 9) c.put(x, y, PAPER_SHADE);
  // The fill's corners are inclusive, so this rule is one pixel high and 520 wide, the same as the
  // width given to the text.
  c.fill(40, 572, 559, 572, RULE);
  const std::string folio = std::to_string(number);
  // Centred on the page's middle at x 300: a number 20 pixels wide starts at x 290.
  draw_menu_text(c, folio, 300 - menu_text_width(folio, 1) / 2, 578, 1, 1, INK);
}

// The title and its two-pixel rule take the page down to y 73; the pages that use it start their
// own text at y 96 or 100.
void draw_title(Canvas& c, const char* title) {
  draw_menu_text(c, title, 40, 36, 2, 2, HEADING_INK);
  c.fill(40, 72, 559, 73, RULE);
}

// Wraps a paragraph into lines no wider than `width`.
int32_t draw_paragraph(Canvas& c, const std::string& text, int32_t x, int32_t y, int32_t width) {
  // Holds the words gathered so far for the current line; nothing is drawn until the line is known
  // to be full or the text ends.
  std::string line;
  std::size_t at = 0;
  // Draws the gathered line and moves the y parameter itself down, so that after the last flush y
  // is already the row below the paragraph.
  auto flush = [&] {
    draw_menu_text(c, line, x, y, 1, 1, INK);
    y += 20;
    line.clear();
  };
  while (at < text.size()) {
    std::size_t end = text.find(' ', at);
    // The last word has no space after it, so it runs to the end of the text.
    if (end == std::string::npos) end = text.size();
    const std::string word = text.substr(at, end - at);
    const std::string tried = line.empty() ? word : line + " " + word;
    // The empty test lets a single word wider than the column take a line of its own and overrun
    // it. Without the test such a word would first flush an empty line and leave a gap.
    if (!line.empty() && menu_text_width(tried, 1) > width) {
      flush();
      // The word that did not fit opens the next line, without a leading space.
      line = word;
    } else {
      line = tried;
    }
    // Steps over the space. After the last word this lands one past the end, which stops the loop.
    at = end + 1;
  }
  // The loop flushes only when a word overflows, so the last line is still waiting here. Empty
  // text draws nothing and returns y unchanged.
  if (!line.empty()) flush();
  return y;
}

// Builds a page from its table entry. The canvas draws into the vector that is returned, and y is
// handed from one paragraph to the next, so each starts below wherever the last one ended.
std::vector<uint8_t> text_page(const ManualPage& p) {
  std::vector<uint8_t> pixels(static_cast<std::size_t>(PAGE_SIZE) * PAGE_SIZE);
  Canvas c{pixels, PAGE_SIZE, PAGE_SIZE};
  draw_paper(c, p.number);
  draw_title(c, p.title);
  int32_t y = 100;
  std::string text = p.text;
  std::size_t at = 0;
  // With <= rather than <, empty text or a closing '\n' still gives one pass, for an empty
  // paragraph. The loop ends because at is set past the end after the last paragraph.
  while (at <= text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    // Paragraphs are 12 pixels apart beyond the line step: one of three lines starting at y 100
    // returns 160, and the next starts at 172.
    y = draw_paragraph(c, text.substr(at, end - at), 40, y, 520) + 12;
    at = end + 1;
  }
  return pixels;
}

// Places each line exactly where CONTENTS says and does no flowing of its own.
std::vector<uint8_t> contents_page() {
  std::vector<uint8_t> pixels(static_cast<std::size_t>(PAGE_SIZE) * PAGE_SIZE);
  Canvas c{pixels, PAGE_SIZE, PAGE_SIZE};
  draw_paper(c, 102);
  // Set small at the very top instead of through draw_title, whose title at y 36 and rule at y 72
  // would run into the contents lines, the first of which is at y 31.
  draw_menu_text(c, "Contents", 40, 6, 1, 1, HEADING_INK);
  for (const ContentsEntry& e : CONTENTS) {
    const uint8_t ink = e.heading ? HEADING_INK : INK;
    draw_menu_text(c, e.text, e.x + (e.heading ? 0 : 10), e.y, 1, 1, ink);
    const std::string page = std::to_string(e.item);
    // Numbers are aligned on their right edge, 240 pixels from the line's x. The left column's end
    // at x 318, just short of the right column's start at 328.
    draw_menu_text(c, page, e.x + 240 - menu_text_width(page, 1), e.y, 1, 1, ink);
  }
  return pixels;
}

// One row for each entry, 26 pixels apart; the fourteen entries run from y 100 to y 438.
std::vector<uint8_t> summary_page() {
  std::vector<uint8_t> pixels(static_cast<std::size_t>(PAGE_SIZE) * PAGE_SIZE);
  Canvas c{pixels, PAGE_SIZE, PAGE_SIZE};
  draw_paper(c, 101);
  draw_title(c, "Control summary");
  int32_t y = 100;
  for (const KeyLine& k : CONTROL_SUMMARY) {
    draw_menu_text(c, k.keys, 60, y, 1, 1, HEADING_INK);
    draw_menu_text(c, k.action, 240, y, 1, 1, INK);
    y += 26;
  }
  return pixels;
}

// Lists the titles of PAGES in alphabetical order with their numbers. The contents, summary and
// index pages are not in that table and so do not appear.
std::vector<uint8_t> index_page() {
  std::vector<uint8_t> pixels(static_cast<std::size_t>(PAGE_SIZE) * PAGE_SIZE);
  Canvas c{pixels, PAGE_SIZE, PAGE_SIZE};
  draw_paper(c, 4395);
  draw_title(c, "Index");
  std::vector<const ManualPage*> sorted;
  // The loop takes references so that the pointers refer to the table itself; pointers to copies
  // would dangle. Sorting pointers also leaves PAGES in its own order.
  for (const ManualPage& p : PAGES) sorted.push_back(&p);
  // One side is made a std::string so that the characters are compared; comparing two const char*
  // would order them by address.
  std::sort(sorted.begin(), sorted.end(),
            [](const ManualPage* a, const ManualPage* b) { return std::string(a->title) < b->title; });
  int32_t y = 96, x = 40;
  for (const ManualPage* p : sorted) {
    draw_menu_text(c, p->title, x, y, 1, 1, INK);
    const std::string page = std::to_string(p->number);
    draw_menu_text(c, page, x + 250 - menu_text_width(page, 1), y, 1, 1, HEADING_INK);
    y += 24;
    // The first column takes 19 titles, at y 96 to 528; the next step reaches 552 and moves on to
    // x 310. The second column holds 19 more, so the layout has room for 38 titles, and a 39th
    // would be drawn over the top of the second column.
    if (y > 540) {
      y = 96;
      x = 310;
    }
  }
  return pixels;
}

// The strip: a blue-grey panel, the manual's name, and each button's plate
// dark as it stands; the lit plate is the button's own picture.
const uint8_t STRIP = menu_ramp_colour(RAMP_BLUE, 3);
const uint8_t STRIP_EDGE = menu_ramp_colour(RAMP_BLUE, 8);
const uint8_t STRIP_LABEL = menu_ramp_colour(RAMP_SAND, 13);
const uint8_t PLATE = menu_ramp_colour(RAMP_TEAL, 4);
const uint8_t PLATE_LIT = menu_ramp_colour(RAMP_TEAL, 10);
const uint8_t MARK = menu_ramp_colour(RAMP_SAND, 14);

// One button: where its dark plate stands on the strip, and the file that holds its lit picture,
// which has the same width and height.
struct StripButton {
  const char* file;
  int32_t x, y, width, height;
  int32_t arrows;     // 0: a label; else 1 or 2 arrow heads
  int32_t direction;  // -1 back, 1 forward
  // When this is set the label is drawn and the arrow fields are ignored.
  const char* label;
};
const StripButton STRIP_BUTTONS[] = {
    {"menuscrn\\backpage.bbm", 31, 382, 31, 31, 1, -1, nullptr},
    {"menuscrn\\forpage.bbm", 68, 382, 31, 31, 1, 1, nullptr},
    {"menuscrn\\backchap.bbm", 104, 382, 31, 31, 2, -1, nullptr},
    {"menuscrn\\forchap.bbm", 142, 382, 31, 31, 2, 1, nullptr},
    {"menuscrn\\icontent.bbm", 35, 422, 132, 16, 0, 0, "Contents"},
    {"menuscrn\\iindex.bbm", 35, 442, 132, 16, 0, 0, "Index"},
    {"menuscrn\\icontrol.bbm", 35, 462, 132, 16, 0, 0, "Controls"},
};

// Draws the same button in both states. The position is passed in rather than read from the table,
// so that one routine can draw the dark plate at its place on the strip and the lit one at 0, 0 of
// its own picture.
void draw_strip_button(Canvas& c, const StripButton& b, int32_t x, int32_t y, bool lit) {
  // Three overlapping fills make a one-pixel bevel, so their order matters. The first is left
  // showing along the top and left, the second along the bottom and right, and the third is the
  // plate inside. Lighting the button swaps the two edge colours, which turns the relief over.
  c.fill(x, y, x + b.width - 1, y + b.height - 1, lit ? STRIP : STRIP_EDGE);
  c.fill(x + 1, y + 1, x + b.width - 1, y + b.height - 1, lit ? STRIP_EDGE : STRIP);
  c.fill(x + 1, y + 1, x + b.width - 2, y + b.height - 2, lit ? PLATE_LIT : PLATE);
  if (b.label) {
    // Centred across the plate: a label 60 pixels wide on a plate of 132 starts 36 pixels in.
    draw_menu_text(c, b.label, x + (b.width - menu_text_width(b.label, 1)) / 2, y + 1, 1, 1, MARK);
    return;
  }
  const int32_t cy = y + b.height / 2;
  for (int32_t k = 0; k < b.arrows; ++k) {
    // Places each arrow's point relative to the button's middle. On a button 31 wide at x 0, a
    // single forward arrow points at 20. A double one has points at 22 and 14, so the second
    // touches the base of the first. A direction of -1 mirrors this, to 8 and 16.
    const int32_t tip = x + b.width / 2 + b.direction * (b.arrows == 2 ? (k == 0 ? 7 : -1) : 5);
    // Each head is nine columns drawn from the point backwards, one pixel high at the point and 17
    // at the base.
    for (int32_t d = 0; d < 9; ++d)
      for (int32_t h = -d; h <= d; ++h) c.put(tip - b.direction * d, cy + h, MARK);
  }
}

}  // namespace

// Appends the text pages, then the three special pages, the lit button faces and finally the
// strip.
void add_manual_files(std::vector<DataFile>& files) {
  uint8_t palette[PICTURE_PALETTE_BYTES];
  make_menu_palette(palette);
  // The list receives encoded bytes, so a pixel buffer needs to live only for the call, and the
  // page functions' results can be passed straight in.
  auto add = [&](const std::string& name, const std::vector<uint8_t>& pixels, int32_t w, int32_t h) {
    files.push_back({name, encode_picture({pixels.data(), w, h, w, palette, PICTURE_BYTERUN1, 0})});
  };
  char name[32];
  for (const ManualPage& p : PAGES) {
    // Numbers are padded to four digits: page 3 becomes manual\page0003.lbm.
    std::snprintf(name, sizeof name, "manual\\page%04d.lbm", p.number);
    add(name, text_page(p), PAGE_SIZE, PAGE_SIZE);
  }
  // These three names repeat by hand the numbers that the page functions print at the foot, 101,
  // 102 and 4395, so the two must be changed together. The numbers in PAGES all lie below 100 and
  // do not clash with them.
  add("manual\\page0101.lbm", summary_page(), PAGE_SIZE, PAGE_SIZE);
  add("manual\\page0102.lbm", contents_page(), PAGE_SIZE, PAGE_SIZE);
  add("manual\\page4395.lbm", index_page(), PAGE_SIZE, PAGE_SIZE);

  std::vector<uint8_t> strip(static_cast<std::size_t>(STRIPE_WIDTH) * PAGE_SIZE);
  Canvas c{strip, STRIPE_WIDTH, PAGE_SIZE};
  // The shade deepens along the ramp from step 2.5 at the top to about 4.5 at the bottom, with
  // dithering standing in for the steps between colours. It covers the whole strip, so it comes
  // before the lettering and buttons.
  for (int32_t y = 0; y < PAGE_SIZE; ++y)
    for (int32_t x = 0; x < STRIPE_WIDTH; ++x) c.put(x, y, dithered_shade(RAMP_BLUE, 2.5 + y / 300.0, x, y));
  c.fill(0, 0, 1, PAGE_SIZE - 1, STRIP_EDGE);
  draw_menu_text(c, "VREL", 52, 60, 2, 3, STRIP_LABEL);
  draw_menu_text(c, "MANUAL", 42, 120, 2, 2, STRIP_LABEL);
  draw_helicopter(c, 100, 250, menu_ramp_colour(RAMP_BLUE, 7), 0.6);
  // Each button is drawn twice: dark on the shared strip, and lit on a small canvas of its own
  // that is saved at once.
  for (const StripButton& b : STRIP_BUTTONS) {
    draw_strip_button(c, b, b.x, b.y, false);
    std::vector<uint8_t> face(static_cast<std::size_t>(b.width) * b.height);
    Canvas f{face, b.width, b.height};
    draw_strip_button(f, b, 0, 0, true);
    add(b.file, face, b.width, b.height);
  }
  // Saved only after the loop, since that is what puts the dark plates on the strip.
  add("menuscrn\\istripe.lbm", strip, STRIPE_WIDTH, PAGE_SIZE);
}

// Appends a single picture, a brown backdrop with a horizon at row 300.
void add_recognition_files(std::vector<DataFile>& files) {
  uint8_t palette[PICTURE_PALETTE_BYTES];
  make_menu_palette(palette);
  // The 3D world's colours take the palette's lower entries while the
  // viewer runs: the backdrop keeps to the ramp above them.
  constexpr int32_t WIDTH = 399, HEIGHT = 479, HORIZON = 300;
  std::vector<uint8_t> pixels(static_cast<std::size_t>(WIDTH) * HEIGHT);
  Canvas c{pixels, WIDTH, HEIGHT};
  for (int32_t y = 0; y < HEIGHT; ++y)
    for (int32_t x = 0; x < WIDTH; ++x) {
      // The shade climbs from step 1 at the top to almost 6 just above the horizon, then drops to
      // 5.5 and falls to about 2 at the bottom row. The factors are doubles and are multiplied
      // first, so the divisions keep their fractions.
      const double shade = y < HORIZON ? 1.0 + 5.0 * y / HORIZON : 5.5 - 3.5 * (y - HORIZON) / (HEIGHT - HORIZON);
      c.put(x, y, dithered_shade(RAMP_BROWN, shade, x, y));
    }
  // Dots every second pixel along the horizon, at step 8, above anything in the gradient. They are
  // drawn after the gradient, which would otherwise cover them.
  for (int32_t x = 0; x < WIDTH; x += 2) c.put(x, HORIZON, menu_ramp_colour(RAMP_BROWN, 8));
  files.push_back({"menuscrn\\recon.LBM",
                   encode_picture({pixels.data(), WIDTH, HEIGHT, WIDTH, palette, PICTURE_BYTERUN1, 0})});
}

}  // namespace vrel::data_builder
