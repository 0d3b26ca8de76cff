/*
 * Keeps two parallel records of one list: the text on screen and a table with one entry for each
 * row, so that a click on a row leads back to the task or drone it names. update_map_task_box
 * rebuilds both together from the drone chain of the mission's first task. notify_map_task_text
 * turns a click into a row, makes that entry the current selection, refreshes the routes and
 * rebuilds the list. initialise_task_box has to run before the rest, since they work on the
 * objects it creates.
 */
#include "source/menus/map_task_box.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "library/3dvisual/effects_support.h"
#include "library/3dvisual/object_library_format.h"
#include "library/debug/debug_log.h"
#include "library/system/input.h"
#include "library/ui/ui_object.h"
#include "source/drone/drone_tasks.h"
#include "source/drone/formation_table.h"
#include "source/drone/waypoints.h"
#include "source/menus/map_layers.h"
#include "source/menus/map_waypoints.h"
#include "source/menus/menu_fonts.h"
#include "source/menus/pilot_log.h"
#include "source/weapons/silicon_gunner.h"

namespace vrel {

// Static storage starts it zeroed, so map_task_text is null until it is created, which
// notify_map_task_box tests for.
TaskBox task_box;

namespace {

constexpr int32_t TASK_BOX_WIDTH = 300, TASK_BOX_LINE_HEIGHT = 15, TASK_BOX_MARGIN = 22;
// The pilot's name is padded to this many characters; a wingman's "Wingman "
// takes one less, so its colon moves with a longer name.
constexpr std::size_t PILOT_NAME_PLACES = 9, WINGMAN_PLACES = 8;

// A drone's words in the list: its formation's name, or its object's long
// name after "Wingman " for a wingman.
std::string drone_text(const Drone* d, std::size_t name_overflow) {
  // A formation number takes precedence: the object is looked up only when it is 0.
  if (d->formation != 0) return std::string("  Formation : ") + get_formation_name(d->formation);
  const int32_t object = d->instance.object_number;
  // Object number 0 is not looked up and takes the same fatal path as a number without a header.
  const Object3dHeader* header = object ? find_3d_object_header(object) : nullptr;
  if (!header) {
    VREL_FATAL("Unknown Drone Object Number");
    return "";
  }
  std::string text;
  // A name of 10 characters gives an overflow of 2, so "Wingman " plus two spaces puts the colon
  // at column 10, just after the name. Number 0 gets no prefix.
  if (d->number != 0) text = "Wingman " + std::string(name_overflow, ' ') + ": ";
  return text + header->long_name;
}

// Any first place of the player's first target list left undefined takes
// the computer gunner's defaults.
void fill_default_attack_priorities(Task* user) {
  const Drone* lead = user ? get_task_drone(user) : nullptr;
  Waypoint* first = lead ? lead->first_waypoint : nullptr;
  // The first place stands for the whole list: if it is set nothing changes, if it is undefined
  // every place is overwritten.
  if (!first || first->attack_priorities[0] != TARGET_CATEGORY_UNDEFINED) return;
  const int32_t* defaults = get_default_sg_priorities();
  for (int32_t i = 0; i < ATTACK_PRIORITIES; ++i) set_waypoint_attack_priority(first, i, defaults[i]);
}

}  // namespace

void initialise_task_box(UiObject* parent) {
  TaskBox& t = task_box;
  t.map_task_box = create_object(UI_BOX, parent, "Task Box", TAG_MOVE, 10, 10, TAG_CLOSE_BOX, TAG_DISPLAYABLE, 0,
                                 TAG_NOTIFY_ONLY, EVENT_RESIZED, TAG_NOTIFY, notify_map_task_box, 0);
  // The text does not exist yet, so a resize event from this call finds map_task_text null and is
  // ignored.
  resize_object(t.map_task_box, 160, 100);
  create_object(UI_TEXT, t.map_task_box, "Task Box Title", TAG_MOVE, 20, 4, TAG_SIZE, 200, 20, TAG_FONT,
                &menu_11x15, TAG_TEXT, "Task Box", TAG_INTERACTION, 0, 0);
  t.map_task_text = create_object(UI_TEXT, t.map_task_box, "Task Text", TAG_MOVE, 20, 40, TAG_SIZE, 100, 100,
                                  TAG_FONT, &menu_11x15, TAG_SELECTABLE, 1, TAG_TEXT_START_LINE, 0,
                                  TAG_TEXT_SELECTED_LINE, 0, TAG_TEXT, "Wibble", TAG_NOTIFY, notify_map_task_text, 0);
}

void update_map_task_box(int32_t select) {
  TaskBox& t = task_box;
  Task* user = get_user_task();
  Task* first = get_first_task();
  fill_default_attack_priorities(user);
  // Rows past the new list become TASK_BOX_EMPTY, and no drone pointer from the previous list
  // survives.
  std::fill(std::begin(t.task_box_data), std::end(t.task_box_data), TaskBoxLine{});
  const int32_t drones = first ? first->drone_count : 0;
  // Four lines more than the drones: 3 drones give 15 * 7 = 105 pixels.
  resize_object(t.map_task_box, TASK_BOX_WIDTH, TASK_BOX_LINE_HEIGHT * (std::min(drones, TASK_BOX_LINES) + 4));
  if (!first) {
    set_object_text(t.map_task_text, "");
    return;
  }
  // The leading newline leaves row 0 blank to stand for the task, so the first drone falls on row
  // 1 and text rows match table indices.
  std::string text = "\n";
  t.task_box_data[0] = {TASK_BOX_TASK, first, nullptr};
  std::size_t name_overflow = 0;
  // The name goes in before the loop, so it shares row 1 with the first drone's words.
  if (first == user) {
    std::string name = get_log_name(current_log);
    name_overflow = name.size() > WINGMAN_PLACES ? name.size() - WINGMAN_PLACES : 0;
    if (name.size() < PILOT_NAME_PLACES) name.resize(PILOT_NAME_PLACES, ' ');
    text += name + ": ";
  }
  const Drone* current_drone = get_current_drone();
  const bool showing_selection = select && first == get_current_task();
  // -1 leaves the text's selected line alone. Row 0 is lit when the task is current but no drone
  // is.
  int32_t lit = showing_selection && !current_drone ? 0 : -1;
  int32_t line = 1;
  for (Drone* d = get_task_drone(first); d && line < TASK_BOX_LINES; d = d->next, ++line) {
    t.task_box_data[line] = {TASK_BOX_DRONE, first, d};
    text += drone_text(d, name_overflow) + "\n";
    if (showing_selection && d == current_drone) lit = line;
  }
  set_object_text(t.map_task_text, text.c_str());
  if (lit >= 0) set_object_text_selected_line(t.map_task_text, lit);
}

void open_map_task_box() {
  update_map_task_box(1);
  set_object_displayable(task_box.map_task_box, 1);
  object_top(task_box.map_task_box);
}

void notify_map_task_box(UiObject* box, InputEvent* event) {
  if (!event || event->type != EVENT_RESIZED || !task_box.map_task_text) return;
  resize_object(task_box.map_task_text, get_object_width(box) - TASK_BOX_MARGIN,
                get_object_height(box) - TASK_BOX_MARGIN);
}

void notify_map_task_text(UiObject* text, InputEvent* event) {
  if (!event || event->type != EVENT_MOUSE_BUTTON) return;
  const Font* font = get_object_font(text);
  // Without a font the rows count as one pixel high, which keeps the divisor below from being
  // zero.
  const int32_t height = font ? font->cell_height + 1 : 1;
  const int32_t line = get_object_relative_y(text, event->y) / height + get_object_text_start_line(text);
  if (line < 0 || line >= TASK_BOX_LINES) return;
  const TaskBoxLine& entry = task_box.task_box_data[line];
  // This value only moves the highlight; the current task and drone stay as they are.
  if (event->z == 2) {
    set_object_text_selected_line(text, line);
    return;
  }
  if (event->z != 1 || entry.kind == TASK_BOX_EMPTY) return;
  if (line != 0 || get_object_text_selected_line(text) == 0) set_object_text_selected_line(text, line);
  // Choosing the task also makes its first drone current.
  if (entry.kind == TASK_BOX_TASK) {
    set_current_task(entry.task);
    set_current_drone(get_task_drone(entry.task));
  } else {
    set_current_drone(entry.drone);
  }
  // The routes of the new selection.
  update_waypoint_path();
  // The rebuild clears the table that `entry` refers to, so `entry` must not be read after it.
  // With 0 it sets no highlight of its own.
  update_map_task_box(0);
}

}  // namespace vrel
