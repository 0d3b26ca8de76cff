// The streaming reader: the first burst, the frame table filling, the ring
// wrapping round the frame on show, and files that are damaged.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "library/animplay/tests/animation_test_support.h"
#include "library/graphics/screen.h"

namespace vrel {
namespace {

using anim_test::Bytes;
using anim_test::frame;
using anim_test::header;

// A small block frame: every block filled with one colour.
Bytes small_frame(uint8_t colour, int32_t width = 320, int32_t height = 200) {
  Bytes image;
  for (int32_t i = 0; i < (width / 8) * (height / 8); ++i) image.insert(image.end(), {0, colour});
  return frame(ANIM_BLOCKS | ANIM_RUN_PALETTE, image, {1, colour, 1, 10, 20, 30});
}

Bytes file_of(int32_t frames) {
  Bytes file = header(static_cast<uint32_t>(frames));
  for (int32_t i = 0; i < frames; ++i) {
    const Bytes f = small_frame(static_cast<uint8_t>(i));
    file.insert(file.end(), f.begin(), f.end());
  }
  return file;
}

std::vector<std::string> shown;
std::vector<uint8_t> pixels(320 * 200);
void record_present() {
  shown.push_back(std::to_string(CurrentIndex) + "/" + std::to_string(preread_state));
}

struct FakeScreen {
  Screen screen{320, 200, 0, 0, 0, pixels.data(), 0};
  FakeScreen() { anim_screen = &screen; }
  ~FakeScreen() { anim_screen = nullptr; }
};

TEST(AnimationStream, TenSmallFramesAreReadWholeAtTheStart) {
  ASSERT_EQ(anim_test::use_memory_file(file_of(10)), nullptr);
  preread_first_frames();
  EXPECT_EQ(preread_state, PREREAD_ALL_READ);
  EXPECT_EQ(NumberPreread, 10);
  EXPECT_EQ(Totalread, 10);
  EXPECT_EQ(anim_test::source_at, anim_test::source.size());
}

TEST(AnimationStream, FourHundredFramesFillTheTableAndThe301stWaitsForTheFirstShown) {
  ASSERT_EQ(anim_test::use_memory_file(file_of(400)), nullptr);
  preread_first_frames();
  EXPECT_EQ(preread_state, PREREAD_TABLE_FULL);
  EXPECT_EQ(NumberPreread, 300);
  EXPECT_EQ(CurrentPreread, 0);
  const std::size_t read_before = anim_test::source_at;
  preread_chunk();
  EXPECT_EQ(preread_state, PREREAD_TABLE_FULL);
  EXPECT_EQ(anim_test::source_at, read_before) << "no header while the table is full";
  --NumberPreread;  // the first frame has been shown
  CurrentIndex = 1;
  preread_chunk();
  EXPECT_EQ(preread_state, PREREAD_HEADER);
  preread_chunk();
  EXPECT_EQ(preread_state, PREREAD_DATA);
  EXPECT_EQ(anim_test::source_at, read_before + 9);

  FakeScreen screen;
  shown.clear();
  const char* problem = nullptr;
  anim_test::use_memory_file(file_of(400));
  EXPECT_EQ(play_animation_frames(record_present, &problem), 0) << (problem ? problem : "");
  EXPECT_EQ(shown.size(), 400u);
  EXPECT_EQ(pixels[0], 143) << "the last frame's colour (399 mod 256)";
}

TEST(AnimationStream, AFrameLargerThanTheRingsEndWaitsForItsPlaceAtTheStart) {
  // Three frames of 400 KB: the third runs past the ring's end and must go
  // to its start, where the first frame lies.
  const int32_t width = 640, height = 600;
  Bytes big(static_cast<std::size_t>(width) * height, 1);
  Bytes file = header(3, width, height);
  for (int i = 0; i < 3; ++i) {
    big[0] = static_cast<uint8_t>(i + 1);
    const Bytes f = frame(ANIM_WHOLE, big);
    file.insert(file.end(), f.begin(), f.end());
  }
  ASSERT_EQ(anim_test::use_memory_file(file), nullptr);
  preread_first_frames();
  EXPECT_EQ(preread_state, PREREAD_WAIT_FOR_SPACE);
  EXPECT_EQ(NumberPreread, 2);
  EXPECT_EQ(preframes[2].position, 0);
  // The frame on show (the first, at 0) keeps the region taken.
  preread_chunk();
  EXPECT_EQ(preread_state, PREREAD_WAIT_FOR_SPACE);
  CurrentIndex = 1;
  --NumberPreread;
  preread_chunk();
  EXPECT_EQ(preread_state, PREREAD_DATA);

  std::vector<uint8_t> frame_pixels(static_cast<std::size_t>(width) * height);
  Screen screen{width, height, 0, 0, 0, frame_pixels.data(), 0};
  anim_screen = &screen;
  shown.clear();
  anim_test::use_memory_file(file);
  const char* problem = nullptr;
  EXPECT_EQ(play_animation_frames(record_present, &problem), 0);
  // Nothing reads ahead between these presents: the waiting frame is read
  // when the table runs dry.
  EXPECT_EQ(shown, (std::vector<std::string>{"0/2", "1/2", "2/0"}));
  EXPECT_EQ(frame_pixels[0], 3);
  anim_screen = nullptr;
}

// Reads ahead as the timed presentation does while a frame is on show, and
// notes the frame's first pixel.
std::vector<uint8_t> first_pixels;
void present_and_read_ahead() {
  first_pixels.push_back(anim_screen->pixels[0]);
  for (int i = 0; i < 2000; ++i) preread_chunk();
}

TEST(AnimationStream, AFrameReadAheadNeverOverwritesFramesWaitingToBeShown) {
  // A (not drawn) fills the ring to 900000; B and C follow it; D, E and F
  // go to the ring's start while B is on show. X, a large undrawn frame,
  // does not fit after F: back at the start it would cover D, E and F,
  // which wait to be shown, though not B, the frame on show.
  auto whole = [](uint8_t colour) {
    Bytes image(320 * 200, colour);
    return frame(ANIM_WHOLE, image);
  };
  const Bytes a = frame(0, Bytes(900000 - 768 - 5, 0));
  const Bytes x = frame(0, Bytes(890000, 0xEE));
  const Bytes file = anim_test::join(
      {header(7), a, whole(2), whole(3), whole(4), whole(5), whole(6), x});
  std::vector<uint8_t> frame_pixels(320 * 200);
  Screen screen{320, 200, 0, 0, 0, frame_pixels.data(), 0};
  anim_screen = &screen;
  first_pixels.clear();
  ASSERT_EQ(anim_test::use_memory_file(file), nullptr);
  const char* problem = nullptr;
  EXPECT_EQ(play_animation_frames(present_and_read_ahead, &problem), 0) << (problem ? problem : "");
  EXPECT_EQ(first_pixels, (std::vector<uint8_t>{2, 3, 4, 5, 6}));
  anim_screen = nullptr;
}

struct CorruptCase {
  const char* what;
  Bytes file;
  const char* problem;  // null: the header itself is refused
};

TEST(AnimationStream, DamagedFilesEndTheAnimationWithAReason) {
  const Bytes ok = small_frame(3);
  Bytes huge = {ANIM_WHOLE};
  anim_test::put32(huge, ANIMATION_RING_SIZE + 1);
  Bytes short_palette = {ANIM_WHOLE};
  anim_test::put32(short_palette, 700);
  Bytes long_run = frame(ANIM_BLOCKS | ANIM_RUN_PALETTE, Bytes(2000, 0), {1, 250, 10, 1, 2, 3});
  Bytes cut = small_frame(4);
  cut.resize(cut.size() - 10);
  Bytes no_colour = frame(ANIM_BLOCKS | ANIM_RUN_PALETTE, {0}, {0});
  const std::vector<CorruptCase> cases = {
      {"a frame larger than the ring", anim_test::join({header(2), ok, huge}), "larger than the ring"},
      {"a frame shorter than its palette", anim_test::join({header(1), short_palette}), "shorter than its palette"},
      {"a run list past colour 255", anim_test::join({header(1), long_run}), "run list"},
      {"a file that ends inside a frame", anim_test::join({header(2), ok, cut}), "ends inside"},
      {"fewer frames than the header says", anim_test::join({header(3), ok}), "ends inside"},
      {"blocks past the frame's data", anim_test::join({header(1), no_colour}), "image runs past"},
  };
  std::vector<uint8_t> frame_pixels(320 * 200);
  Screen screen{320, 200, 0, 0, 0, frame_pixels.data(), 0};
  for (const CorruptCase& c : cases) {
    anim_screen = &screen;
    ASSERT_EQ(anim_test::use_memory_file(c.file), nullptr) << c.what;
    const char* problem = nullptr;
    EXPECT_EQ(play_animation_frames([] {}, &problem), -1) << c.what;
    ASSERT_NE(problem, nullptr) << c.what;
    EXPECT_NE(std::string(problem).find(c.problem), std::string::npos) << c.what << ": " << problem;
  }
  anim_screen = nullptr;
  struct HeaderCase {
    Bytes bytes;
    const char* problem;
  };
  const std::vector<HeaderCase> headers = {
      {{'A', 'N', 'I'}, "not an animation"},
      {header(1, 320, 608), "height"},
      {header(1, 320, 0), "height"},
      {header(1, 200, 200), "width"},
      {header(1, 324, 200), "width"},
      {header(1, 320, 204), "height"},
      {{'Q', 'N', 'I', 'M', 1, 0, 64, 1, 200, 0, 0, 0}, "not an animation"},
  };
  for (const HeaderCase& h : headers) {
    AnimationHeader parsed{};
    const char* problem = check_animation_header(h.bytes.data(), h.bytes.size(), &parsed);
    ASSERT_NE(problem, nullptr);
    EXPECT_NE(std::string(problem).find(h.problem), std::string::npos) << problem;
  }
}

TEST(AnimationStream, APaletteOnlyFrameIsNeitherDrawnNorTimed) {
  const Bytes file = anim_test::join({header(3), small_frame(1),
                                      frame(ANIM_RUN_PALETTE, {}, {1, 0, 1, 63, 63, 63}),
                                      small_frame(2)});
  FakeScreen screen;
  shown.clear();
  anim_test::use_memory_file(file);
  const char* problem = nullptr;
  EXPECT_EQ(play_animation_frames(record_present, &problem), 0);
  EXPECT_EQ(shown.size(), 2u);
  EXPECT_EQ(pixels[0], 2);
}

}  // namespace
}  // namespace vrel
