/*
 * Runs a viewer that turns one 3D object at a time in front of a backdrop and names it. The button
 * handlers pick a list or step through it and end in change_recognition_object, which rebuilds the
 * instance, places the camera and speaks the name. Showing the screen sets up the 3D system and
 * starts a thread that calls draw_vehicle_visual until vehicle_visual_thread is zero; hiding it
 * clears that id and takes the instance and the 3D system down. Handlers and thread meet in the
 * one `recognition` state, which outlives a visit to the screen.
 */
#include "source/menus/recognition_screen.h"

#include <algorithm>
#include <cstring>

#include "library/2dvisual/visual_2d.h"
#include "library/3dvisual/frame_driver.h"
#include "library/3dvisual/object_library.h"
#include "library/3dvisual/object_render.h"
#include "library/3dvisual/palette_3d.h"
#include "library/3dvisual/view_core.h"
#include "library/graphics/blocks.h"
#include "library/graphics/picture.h"
#include "library/graphics/screen.h"
#include "library/graphics/text.h"
#include "library/maths/matrix.h"
#include "library/maths/vectors.h"
#include "library/system/files.h"
#include "library/system/threads.h"
#include "library/ui/ui_object.h"
#include "library/ui/ui_repaint.h"
#include "source/game_state.h"
#include "source/menus/front_end.h"
#include "source/menus/map_view.h"
#include "source/menus/menu_fonts.h"
#include "source/menus/menu_screens.h"
#include "source/sound/music.h"
#include "source/sound/sound_effects.h"
#include "source/weapons/object_patch_table.h"
#include "source/weapons/silicon_gunner.h"

namespace vrel {

// The viewer opens on the first entry, so this list must hold one before its -1.
const int32_t aircraft_recognition_list[] = {3,   34,  237, 228, 234, 577, 225, 606,
                                             453, 932, 64,  307, 507, 607, 686, -1};
const int32_t vehicle_recognition_list[] = {54,  68,  71,  74,  77,  80,  84,  87,  90,  93,  96,
                                            99,  201, 203, 204, 208, 211, 244, 256, 299, 450, 456,
                                            460, 464, 469, 496, 526, 912, 916, 920, 984, 924, -1};
const int32_t ship_recognition_list[] = {130, 253, 316, 320, 484, 489, 514, -1};

UiObject* vehicle_recognition_visual = nullptr;
uint32_t vehicle_visual_thread = 0;

namespace {

constexpr int32_t VISUAL_WIDTH = 399, VISUAL_HEIGHT = 480;
constexpr int32_t BACKDROP_HEIGHT = 479;
constexpr int32_t SUB_OBJECTS = 20;
// A full turn is 2^32 units, so a degree is 11930464.7, rounded up; 360 steps overrun the turn by
// 104 units.
constexpr BinaryAngle ONE_DEGREE = 11930465;

// Kept for the program: the list shown, the instance, its camera and backdrop.
struct RecognitionState {
  const int32_t* current_recognition_list = aircraft_recognition_list;
  // An index into the list, not an object number.
  int32_t current_recognition_object = 0;
  Object3dInstance vehicle_instance_3d{};
  // True from construct_3d_object to destruct_3d_object; it gates both the release and the
  // drawing.
  bool instance_built = false;
  int32_t sub_objects[SUB_OBJECTS]{};
  // The object's own place and turn, handed to construct_3d_object; the camera is temp_model_vp.
  Viewpoint vehicle_vp{};
  Viewpoint temp_model_vp{};
  BinaryAngle vehicle_recognition_heading = 0;
  Screen* vehicle_recognition_backdrop = nullptr;
};
RecognitionState recognition;

struct Distance {
  int32_t distance;
  std::initializer_list<int32_t> objects;
};

// Counts up to the first negative entry: the ship list gives 7, a list holding just -1 gives 0.
int32_t list_length(const int32_t* list) {
  int32_t n = 0;
  while (list[n] >= 0) ++n;
  return n;
}

Viewpoint identity_at_origin() {
  Viewpoint v{};
  mat_identity_3x3(v.matrix);
  return v;
}

// Behind and above the object, looking down at it along `look`.
void place_camera(int32_t d, Vector3 look) {
  RecognitionState& r = recognition;
  r.temp_model_vp = identity_at_origin();
  // With d = 8000 the camera stands at y = -12000, z = 4000, the object being at the origin.
  r.temp_model_vp.y = static_cast<int32_t>(-1.5 * d);
  r.temp_model_vp.z = d / 2;
  get_3d_normalised_unit_vector(look);
  get_matrix_from_unit_vector(look, r.temp_model_vp.matrix);
}

void speak_name(int32_t object) {
  if (sound_music_enabled || !sound_speech_enabled) return;
  stop_game_sounds();
  play_target_recognition_sound_effect(object);
}

// Does nothing when no instance is built, so rebuilding and leaving the screen can both call it.
void release_instance() {
  if (!recognition.instance_built) return;
  destruct_3d_object(&recognition.vehicle_instance_3d);
  recognition.instance_built = false;
}

// With the sub-objects r.sub_objects holds.
void build_instance(int32_t object) {
  RecognitionState& r = recognition;
  release_instance();
  r.vehicle_instance_3d = Object3dInstance{};
  // Set before the validity check: draw_vehicle_visual looks the name up by this number even when
  // no model was built.
  r.vehicle_instance_3d.object_number = object;
  if (!is_3d_object_number_valid(object)) return;
  construct_3d_object(object, &r.vehicle_instance_3d, &r.vehicle_vp, r.sub_objects);
  r.instance_built = true;
}

int32_t object_size(int32_t object) {
  if (!is_3d_object_number_valid(object)) return 0;
  const Object3dHeader* h = object_3d_headers[object];
  return std::max(h->collision_radius, h->height);
}

// list[0] is passed on unchecked, so the list needs an entry before its end mark.
void show_list(const int32_t* list) {
  recognition.current_recognition_list = list;
  recognition.current_recognition_object = 0;
  change_recognition_object(list[0]);
}

void step_list(int32_t step) {
  RecognitionState& r = recognition;
  const int32_t n = list_length(r.current_recognition_list);
  if (n == 0) return;
  // Adding n keeps the remainder from going negative: one back from 0 in the 15 aircraft is (0 - 1
  // + 15) % 15 = 14.
  r.current_recognition_object = (r.current_recognition_object + step + n) % n;
  change_recognition_object(r.current_recognition_list[r.current_recognition_object]);
}

bool is_action(const InputEvent* event) { return event && event->type == EVENT_ACTION; }

// The thread's body. The id it tests is stored by the code that creates the thread, so that must
// have happened before the first test, or the loop ends without a frame.
void do_update_vehicle_visual() {
  set_priority(10000);
  sleep(100);
  yield();
  while (vehicle_visual_thread) {
    draw_vehicle_visual();
    sleep(2);
    yield();
    sleep(2);
  }
  // The drawing thread gives up the screen that draw_vehicle_visual made for it, after its last
  // frame.
  if (vehicle_recognition_visual) destroy_screen_for_object(vehicle_recognition_visual);
}

void load_backdrop() {
  RecognitionState& r = recognition;
  // One attempt for the program: the screen is created before the file is looked for, so a missing
  // file is not tried again.
  if (r.vehicle_recognition_backdrop) return;
  r.vehicle_recognition_backdrop = create_screen(VISUAL_WIDTH, BACKDROP_HEIGHT);
  const char* file = "menuscrn\\recon.LBM";
  if (!file_exists(file)) return;
  uint8_t* pixels = r.vehicle_recognition_backdrop->pixels;
  uint8_t palette[768];
  load_lbm_graphics(file, &pixels, VISUAL_WIDTH, BACKDROP_HEIGHT,
                    r.vehicle_recognition_backdrop->modulo, palette, nullptr, nullptr);
}

}  // namespace

// Clears the entries first, so that none of the previous object's carry over. 607 gives 614 in
// entry 0, 620 in entry 2 and a distance of 8000; 34 has no sub-objects and gives 16000 from the
// table.
int32_t get_recognition_distance(int32_t object, int32_t sub_objects[SUB_OBJECTS]) {
  std::fill(sub_objects, sub_objects + SUB_OBJECTS, 0);
  switch (object) {
    case 932: sub_objects[0] = 964; sub_objects[1] = 958; return 16000;
    case 607: sub_objects[0] = 614; sub_objects[2] = 620; return 8000;
    case 916: sub_objects[0] = 707; return 1500;
    case 920: sub_objects[0] = 787; return 1500;
    default: break;
  }
  static const Distance distances[] = {
      {16000, {34}},
      {10000, {64, 686}},
      {8000, {77, 507, 606}},
      {7000, {71, 460}},
      {6000, {84, 90, 93, 456}},
      {5500, {74, 450, 526}},
      {4500, {54, 87, 96, 99, 464}},
      {4000, {201, 203, 208, 211, 256, 469}},
      {3000, {912, 924}},
      {1500, {984}},
  };
  for (const Distance& d : distances)
    if (std::find(d.objects.begin(), d.objects.end(), object) != d.objects.end()) return d.distance;
  // An object in neither table, such as 3, is viewed from its own size, which is 0 for an invalid
  // number.
  return object_size(object);
}

void change_recognition_object(int32_t object) {
  RecognitionState& r = recognition;
  // Must come before build_instance, which constructs the object with the sub-objects filled in
  // here.
  const int32_t d = get_recognition_distance(object, r.sub_objects);
  build_instance(object);
  place_camera(d, Vector3{0, static_cast<int32_t>(1.5 * d), -d / 2});
  speak_name(object);
}

const int32_t* get_current_recognition_list() { return recognition.current_recognition_list; }

int32_t get_current_recognition_object() { return recognition.current_recognition_object; }

void draw_vehicle_visual() {
  RecognitionState& r = recognition;
  UiObject* visual = vehicle_recognition_visual;
  if (!visual) return;
  // Made on the first frame after the visual has none, as the thread destroys it when it ends.
  if (!visual->screen_or_sprite) create_screen_for_object(visual);
  Screen* screen = static_cast<Screen*>(visual->screen_or_sprite);
  if (!screen) return;
  Screen* was_active = get_active_screen();
  set_active_screen(screen);
  set_3d_viewport(0, 0, screen->width, screen->height);
  load_backdrop();
  // The last argument is what to skip after each copied row: just the modulo for the full 399
  // columns, 99 more for a view 300 wide.
  if (r.vehicle_recognition_backdrop)
    set_block(0, 0, std::min(screen->width, VISUAL_WIDTH), std::min(screen->height, BACKDROP_HEIGHT),
              r.vehicle_recognition_backdrop->pixels,
              r.vehicle_recognition_backdrop->width + r.vehicle_recognition_backdrop->modulo -
                  std::min(screen->width, VISUAL_WIDTH));
  initialise_3d_viewpoint(r.temp_model_vp);
  // The window runs 2^20 units either side of zero, so the text below is placed from the centre.
  set_2d_viewport_and_window(0, 0, VISUAL_WIDTH, VISUAL_HEIGHT, -1048576, -1048576, 1048576, 1048576);
  // The front end's daylight, but lit from 45 degrees up, not overhead.
  VisualConfig config = get_front_end_visual_configuration();
  config.light_pitch = static_cast<int32_t>(0xE0000000u);
  set_3d_visual_configuration(config);
  sort_infra_red_colours();
  update_3d_palette();
  if (r.instance_built) {
    r.vehicle_instance_3d.range =
        get_approx_3d_range(r.vehicle_vp.x - r.temp_model_vp.x, r.vehicle_vp.y - r.temp_model_vp.y,
                            r.vehicle_vp.z - r.temp_model_vp.z);
    maintain_3d_object(&r.vehicle_instance_3d);
    draw_3d_object(&r.vehicle_instance_3d);
  }
  r.vehicle_recognition_heading = static_cast<BinaryAngle>(r.vehicle_recognition_heading + ONE_DEGREE);
  // Takes effect in the next frame, as this one's object is already drawn. The heading wraps round
  // at a full turn.
  get_transformation_matrix(r.vehicle_recognition_heading, 0, 0, r.vehicle_vp.matrix);
  // The name up to its first bracket; the stored name stays whole.
  const char* name = get_patched_object_name(r.vehicle_instance_3d.object_number);
  // Zeroed and filled with at most 63 characters, so it stays terminated. A space before the
  // bracket is kept and counts in the centring.
  char shown[64] = {};
  if (name) {
    std::strncpy(shown, name, sizeof shown - 1);
    if (char* bracket = std::strchr(shown, '(')) *bracket = '\0';
  }
  set_text_font(&menu_11x15);
  text_colour = 1;
  // Half the text's width left of centre, at 34603.008 units a character: ten characters start at
  // -173015.
  set_2d_text_position(static_cast<int32_t>(-(std::strlen(shown) * 0.5 * 34603.008)), 838860);
  print_text_string(shown);
  set_active_screen(was_active);
  repaint_object(visual, 1);
}

void notify_vehicle_recognition_aircraft_button(UiObject*, InputEvent* event) {
  if (is_action(event)) show_list(aircraft_recognition_list);
}

void notify_vehicle_recognition_vehicle_button(UiObject*, InputEvent* event) {
  if (is_action(event)) show_list(vehicle_recognition_list);
}

void notify_vehicle_recognition_ship_button(UiObject*, InputEvent* event) {
  if (is_action(event)) show_list(ship_recognition_list);
}

void notify_vehicle_recognition_next_button(UiObject*, InputEvent* event) {
  if (is_action(event)) step_list(1);
}

void notify_vehicle_recognition_last_button(UiObject*, InputEvent* event) {
  if (is_action(event)) step_list(-1);
}

void notify_vehicle_recognition_screen(UiObject*, InputEvent* event) {
  if (!event || event->type != EVENT_DISPLAYABLE_CHANGED) return;
  RecognitionState& r = recognition;
  if (event->z) {
    initialise_3d_visual(&game_visual_init);
    // Read once a run; the front end may show the viewer before any flight.
    initialise_3d_objects();
    initialise_3d_palette();
    // The heading is not reset: after a first frame unturned, the object goes on from where it
    // last stood.
    r.vehicle_vp = identity_at_origin();
    r.current_recognition_list = aircraft_recognition_list;
    r.current_recognition_object = 0;
    const int32_t object = aircraft_recognition_list[0];
    // The first aircraft has no entry in get_recognition_distance, so no sub-objects and its own
    // size are what that would give too.
    std::fill(std::begin(r.sub_objects), std::end(r.sub_objects), 0);
    build_instance(object);
    const int32_t d = object_size(object);
    // The same direction as in change_recognition_object, 256 times as long; place_camera
    // normalises it, so the length does not matter.
    place_camera(d, Vector3{0, static_cast<int32_t>(1.5 * d * 256), -256 * d / 2});
    if (!vehicle_visual_thread) vehicle_visual_thread = create_thread("Vehicle Visual", do_update_vehicle_visual, 0x10000);
    speak_name(object);
  } else {
    // This is the request to stop; the thread sees it at its next test and ends by itself.
    vehicle_visual_thread = 0;
    release_instance();
    deinitialise_3d_visual();
  }
}

void initialise_vehicle_recognition_screen() {
  // Built hidden and told of display changes alone, so the 3D system is not started until the
  // screen is shown.
  vehicle_recognition_screen = create_object(
      UI_PICTURE, root, "Vehicle Recognition Screen", TAG_PARENT_AREA, TAG_PICTURE_FILE,
      "menuscrn\\v_recon.lbm", TAG_PART_PALETTE, 1, TAG_DISPLAYABLE, 0, TAG_NOTIFY_ONLY,
      EVENT_DISPLAYABLE_CHANGED, TAG_NOTIFY, notify_vehicle_recognition_screen, 0);
  UiObject* box = create_object(UI_AREA, vehicle_recognition_screen, "Visual Box", TAG_POSITION, 0, 0,
                                398, 479, TAG_CLEAR, 1, TAG_INTERACTION, 0, 0);
  vehicle_recognition_visual = create_object(UI_GRAPHIC, box, "Vehicle Visual", TAG_CLIENT_AREA,
                                             TAG_INTERACTION, 0, 0);
  const PictureButton buttons[] = {
      {"Next Button", 416, 42, 518, 86, "menuscrn\\rec_last.bbm", notify_vehicle_recognition_next_button},
      {"Last Button", 520, 42, 623, 86, "menuscrn\\rec_next.bbm", notify_vehicle_recognition_last_button},
      {"Aircraft", 416, 100, 623, 144, "menuscrn\\rec_air.bbm", notify_vehicle_recognition_aircraft_button},
      {"Vehicle", 416, 159, 623, 203, "menuscrn\\rec_vehc.bbm", notify_vehicle_recognition_vehicle_button},
      {"Ships", 416, 217, 623, 261, "menuscrn\\rec_ship.bbm", notify_vehicle_recognition_ship_button},
  };
  for (const PictureButton& b : buttons) create_picture_button(vehicle_recognition_screen, b);
  create_exit_button(vehicle_recognition_screen, "Vehicle Recognition Exit", "Exit");
}

}  // namespace vrel
