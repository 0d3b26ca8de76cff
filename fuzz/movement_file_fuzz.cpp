// libFuzzer target for the soldiers' movement files "3DDATA\<name>.ROT": any
// text is either refused, with nothing allocated, or taken as a sequence that
// plays and interpolates at every phase without reading past its frames.
#include <cstdint>
#include <cstdlib>
#include <initializer_list>

#include "library/system/memory.h"
#include "source/drone/soldiers.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  vrel::ManipulatorSequence sequence{};
  const char* fault = vrel::parse_movement_file(reinterpret_cast<const char*>(data), size, &sequence);
  if (fault) {
    if (sequence.frames) std::abort();
    return 0;
  }
  if (!sequence.frames || sequence.frame_count < 1 || sequence.total_time < sequence.frame_count) std::abort();
  const int32_t total = sequence.total_time;
  // Phases across the sequence and past it, as an aim elevation can hold.
  for (int32_t phase : {0, 1, total / 3, total / 2, total - 1, total, total + 1, 10000, INT32_MAX}) {
    vrel::Man_Move(&sequence, phase);
  }
  for (int32_t phase = 0, step = 0; step < 64; ++step) {
    vrel::Manip_Cycle(&sequence, total / 7 + 1, &phase);
    if (phase < 0 || phase > total) std::abort();
    vrel::Man_Move(&sequence, phase);
  }
  VREL_FREE(sequence.frames);
  return 0;
}
