#include "library/ui/ui_kinds.h"

namespace vrel {

// notify, draw, auto size, scroll
const UiKindRoutines ui_kind_routines[UI_KIND_COUNT] = {
    {nullptr, draw_ui_area, nullptr, nullptr},     // area
    {nullptr, nullptr, nullptr, nullptr},          // block
    {nullptr, draw_ui_box, nullptr, nullptr},      // box
    {nullptr, nullptr, nullptr, nullptr},          // button
    {nullptr, nullptr, nullptr, nullptr},          // close box
    {nullptr, draw_ui_graphic, nullptr, nullptr},  // graphic
    {nullptr, nullptr, nullptr, nullptr},          // menu
    {nullptr, nullptr, nullptr, nullptr},          // menu line
    {nullptr, nullptr, nullptr, nullptr},          // menu text
    {nullptr, nullptr, nullptr, nullptr},          // push button
    {nullptr, nullptr, nullptr, nullptr},          // radio button
    {nullptr, nullptr, nullptr, nullptr},          // resize box
    {nullptr, nullptr, auto_size_text, nullptr},   // text
    {nullptr, nullptr, nullptr, nullptr},          // vertical scroll bar
    {nullptr, nullptr, nullptr, nullptr},          // horizontal scroll bar
    {nullptr, nullptr, nullptr, nullptr},          // number
    {nullptr, nullptr, nullptr, nullptr},          // picture
    {nullptr, draw_ui_sprite, nullptr, nullptr},   // sprite
};

}  // namespace vrel
