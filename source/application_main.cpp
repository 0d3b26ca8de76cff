#include "source/application_main.h"

#include <cstdio>

#include "library/os/window.h"

namespace vrel {

const char application_name[] = "Vrel Class";
const char application_title[] = "Vrel for Win95";

// Stand-in until the real start-up order lands: the banner alone.
int application_main(int, char**) {
  print_user_message(nullptr);
  print_user_message("Vrel '96");
  print_user_message(nullptr);
  char built[64];
  std::snprintf(built, sizeof built, "%s %s", __TIME__, __DATE__);
  print_user_message(built);
  print_user_message(nullptr);
  print_user_message("Loading ...");
  return 0;
}

}  // namespace vrel
