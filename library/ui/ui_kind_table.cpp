#include "library/ui/ui_kinds.h"
#include "library/ui/ui_widgets.h"

namespace vrel {

// notify, draw, auto size, scroll
const UiKindRoutines ui_kind_routines[UI_KIND_COUNT] = {
    {nullptr, draw_ui_area, nullptr, nullptr},
    {nullptr, draw_ui_block, nullptr, nullptr},
    {notify_box, draw_ui_box, nullptr, nullptr},
    {notify_button, draw_ui_button, nullptr, nullptr},
    {notify_close_box, draw_ui_close_box, nullptr, nullptr},
    {nullptr, draw_ui_graphic, nullptr, nullptr},
    {notify_menu, draw_ui_menu, auto_size_menu, nullptr},
    {nullptr, draw_ui_menu_line, auto_size_menu_line, nullptr},
    {nullptr, draw_ui_menu_text, auto_size_menu_text, nullptr},
    {notify_push_button, draw_ui_push_button, nullptr, nullptr},
    {notify_radio_button, draw_ui_radio_button, nullptr, nullptr},
    {notify_resize_box, draw_ui_resize_box, nullptr, nullptr},
    {nullptr, draw_ui_text, auto_size_text, scroll_text_object},
    {notify_vertical_scroll_bar, draw_ui_vertical_scroll_bar, nullptr, nullptr},
    {notify_horizontal_scroll_bar, draw_ui_horizontal_scroll_bar, nullptr, nullptr},
    {notify_number, draw_ui_number, nullptr, nullptr},
    {notify_picture, draw_ui_picture, nullptr, scroll_picture_object},
    {nullptr, draw_ui_sprite, nullptr, nullptr},
};

}  // namespace vrel
