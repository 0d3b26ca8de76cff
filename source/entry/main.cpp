#include "library/os/window.h"
#include "source/application_main.h"

int main(int argc, char** argv) {
  return vrel::windows_main(argc, argv,
                            {vrel::application_name, vrel::application_title, vrel::application_main});
}
