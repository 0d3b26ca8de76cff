// libFuzzer target for the animation player: any bytes as a ".q3" file
// must be refused at the header or played through the streaming reader and
// the decoders without a read or write outside the ring, the frame or the
// picture.
#include <cstdint>
#include <cstring>
#include <vector>

#include "library/animplay/animation_player.h"
#include "library/graphics/screen.h"

namespace {

std::vector<uint8_t> file;
std::size_t at = 0;

std::size_t read_bytes(void* buffer, std::size_t count) {
  const std::size_t n = count < file.size() - at ? count : file.size() - at;
  std::memcpy(buffer, file.data() + at, n);
  at += n;
  return n;
}

int32_t frames_shown = 0;
void count_frame() {
  ++frames_shown;
  // The streaming between frames, as the timed presentation does it.
  for (int i = 0; i < 8; ++i) vrel::preread_chunk();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  file.assign(data, data + size);
  vrel::AnimationHeader header{};
  if (vrel::check_animation_header(file.data(), file.size(), &header)) return 0;
  static std::vector<uint8_t> ring(vrel::ANIMATION_RING_SIZE);
  const int32_t height = header.height > 200 ? header.height : 200;
  // Exactly the picture's size, so that a stray write trips the sanitizer.
  std::vector<uint8_t> pixels(static_cast<std::size_t>(header.width) * height);
  vrel::Screen screen{header.width, height, 0, 0, 0, pixels.data(), 0};
  vrel::Animation = header;
  vrel::preread_buffer_data = ring.data();
  vrel::anim_screen = &screen;
  vrel::anim_read = read_bytes;
  vrel::CurrentIndex = 0;
  at = vrel::ANIMATION_HEADER_SIZE;
  const char* problem = nullptr;
  vrel::play_animation_frames(count_frame, &problem);
  vrel::anim_screen = nullptr;
  return 0;
}
