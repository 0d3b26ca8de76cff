// Toolkit objects: every menu screen, dialog, button and picture is a
// UiObject in one tree, and the "Object Manager" thread routes input to them.
#pragma once
#include <cstdint>

namespace vrel {

struct UiObject;

constexpr uint32_t OBJECT_MANAGER_PRIORITY = 50;

// Starts the toolkit during the library's installation. For now only the
// "Object Manager" thread: key events go to the key bindings, other input
// is dropped until there are objects to receive it.
void install_object_manager();

// Shows (non-zero) or hides an object with its children.
void set_object_displayable(UiObject* object, int32_t displayable);

}  // namespace vrel
