/*
 * Holds the sprites of the close and resize boxes, the draw routines of several simple kinds, and
 * the checked lookup into ui_kind_routines. The install routines load the sprites into static
 * pixels, from which the draw routines in ui_boxes.cpp pick by the object's on state.
 */
#include "library/ui/ui_kinds.h"

#include "library/graphics/blocks.h"
#include "library/graphics/palette.h"
#include "library/graphics/screen.h"
#include "library/graphics/sprites.h"
#include "library/system/exit_list.h"
#include "library/ui/ui_clipped_drawing.h"
#include "library/ui/ui_widgets.h"

namespace vrel {

Sprite close_box_on_sprite, close_box_off_sprite;
Sprite resize_box_on_sprite, resize_box_off_sprite;

namespace {

uint8_t sprite_pixels[4][UI_SPRITE_SIZE * UI_SPRITE_SIZE];

void make_sprite(Sprite* sprite, uint8_t* pixels, const char* file_name) {
  *sprite = Sprite{UI_SPRITE_SIZE, UI_SPRITE_SIZE, 0, 0, pixels};
  load_sprite_pixels(file_name, sprite, UI_SPRITE_COLOUR_OFFSET);
}

void free_box_sprites() {
  for (Sprite* s : {&close_box_on_sprite, &close_box_off_sprite, &resize_box_on_sprite,
                    &resize_box_off_sprite}) {
    // Only the pointers are cleared, since the pixels are static storage; the draw routines test
    // for null and then skip the sprite.
    s->pixels = nullptr;
  }
}

}  // namespace

void install_close_box_sprites() {
  make_sprite(&close_box_on_sprite, sprite_pixels[0], CLOSE_ON_SPRITE_FILE);
  make_sprite(&close_box_off_sprite, sprite_pixels[1], CLOSE_OFF_SPRITE_FILE);
  // This one registration covers all four sprites, the resize box's two included.
  register_exit(free_box_sprites);
}

void install_resize_box_sprites() {
  make_sprite(&resize_box_on_sprite, sprite_pixels[2], RESIZE_ON_SPRITE_FILE);
  make_sprite(&resize_box_off_sprite, sprite_pixels[3], RESIZE_OFF_SPRITE_FILE);
}

void draw_ui_area(UiObject* o) {
  if (!(o->flags & UI_CLEAR)) fill_clipped_block(o->x1, o->y1, o->x2, o->y2, o->colour);
}

void draw_ui_box(UiObject* o) {
  if (!(o->flags & UI_CLEAR)) fill_clipped_block(o->x1, o->y1, o->x2, o->y2, o->colour);
  if (o->on) {
    draw_clipped_inv_surround(o->x1, o->y1, o->x2, o->y2);
  } else {
    draw_clipped_surround(o->x1, o->y1, o->x2, o->y2);
  }
}

void draw_ui_graphic(UiObject* o) {
  const Screen* own = static_cast<const Screen*>(o->screen_or_sprite);
  if (!own || !own->pixels) {
    fill_clipped_block(o->x1, o->y1, o->x2, o->y2, 0);
    return;
  }
  // The private screen is the object's size; copy no more than it holds.
  int32_t x2 = o->x1 + own->width - 1;
  int32_t y2 = o->y1 + own->height - 1;
  if (x2 > o->x2) x2 = o->x2;
  if (y2 > o->y2) y2 = o->y2;
  // The modulo makes up for columns cut off on the right: a screen 100 wide with modulo 0, shown
  // 80 wide, needs 20 to reach its next row.
  set_clipped_block(o->x1, o->y1, x2, y2, own->pixels, own->width + own->modulo - (x2 - o->x1 + 1));
}

void draw_ui_sprite(UiObject* o) {
  if (const Sprite* sprite = static_cast<const Sprite*>(o->screen_or_sprite)) {
    if (sprite->pixels) draw_sprite(o->x1, o->y1, sprite);
  }
}

const UiKindRoutines* get_kind_routines(int32_t kind) {
  // Keeps a kind outside the table from indexing past it; callers must expect null.
  if (kind < 0 || kind >= UI_KIND_COUNT) return nullptr;
  return &ui_kind_routines[kind];
}

}  // namespace vrel
