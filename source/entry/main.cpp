#include "library/graphics/display.h"
#include "library/os/keyboard_sdl.h"
#include "library/os/window.h"
#include "library/sound/sound.h"
#include "source/application_main.h"

int main(int argc, char** argv) {
  // The window thread's own work, plugged in before it starts.
  vrel::install_display_requests();
  vrel::install_sound_requests();
  vrel::install_sdl_keyboard();
  return vrel::windows_main(argc, argv,
                            {vrel::application_name, vrel::application_title, vrel::application_main});
}
