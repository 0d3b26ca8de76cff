// The intro: animations and pictures before the menus.
#pragma once

namespace vrel {

// Once, by the main routine before the menus are built.
void intro_sequence();

}  // namespace vrel
