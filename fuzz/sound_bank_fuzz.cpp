// libFuzzer target for the cached sound bank: any bytes as
// "sound\maximal.blk" must load as a whole bank or be refused and built
// anew from the sample files (none here, so an empty bank), without a read
// outside the file or a row left holding a buffer of a refused bank.
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "library/os/audio.h"
#include "library/os/window_requests.h"
#include "library/sound/sound.h"
#include "source/menus/front_end.h"
#include "source/sound/sound_effects.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The sound system on a clock of its own, without a device.
  vrel::use_audio_device(vrel::AUDIO_DEVICE_MANUAL, 44100);
  vrel::install_sound_requests();
  int32_t started = 0;
  vrel::send_window_request(vrel::WindowRequest::START_SOUND, reinterpret_cast<intptr_t>(&started));
  if (!started) std::abort();
  vrel::sound_effects_enabled = 1;
  vrel::sound_effects_minimal = 0;
  mkdir("sound", 0755);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  std::FILE* file = std::fopen("sound/maximal.blk", "wb");
  if (!file) std::abort();
  if (size) std::fwrite(data, 1, size, file);
  std::fclose(file);
  vrel::reset_sound_effects_state();
  vrel::initialise_sound_data();
  if (!vrel::sound_effects.sound_data_installed) std::abort();
  vrel::deinitialise_sound_data();
  for (int32_t row = 0; row < vrel::NUMBER_OF_SOUND_EFFECTS; ++row)
    if (vrel::effect[row].buffer) std::abort();
  return 0;
}
