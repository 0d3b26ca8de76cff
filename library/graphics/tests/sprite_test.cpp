/*
 * Checks sprite drawing against clipping, holes and recolouring, and the loading of sprite pixels
 * from files. The drawing tests start from a screen filled with a sentinel value, so untouched
 * pixels can be told from drawn ones. Expected pictures come from arithmetic on the sprite's
 * pixels or from a plain reference draw on the same screen. The file test writes its own inputs,
 * then checks the stored colours and the blank result of a failed load.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <vector>

#include "library/graphics/sprites.h"
#include "library/graphics/tests/block_test_support.h"
#include "library/testkit/test_support.h"

namespace vrel {
namespace {

using test_support::TemporaryTree;
using test_support::SENTINEL;
using test_support::TestRandom;
using test_support::SentinelScreen;

// The sprite's pointer is set in the constructor body to the vector's storage. A copy would still
// point at the original's pixels, so use the object in place and pass the address of its sprite.
struct OwnedSprite {
  std::vector<uint8_t> pixels;
  Sprite sprite;
  OwnedSprite(int32_t width, int32_t height, int32_t hot_x, int32_t hot_y)
      : pixels(std::size_t(width) * height), sprite{width, height, hot_x, hot_y, nullptr} {
    sprite.pixels = pixels.data();
  }
};

// With the hot spot at (8, 8) and a draw at (0, 0), the sprite's top left lands at (-8, -8).
// Screen (1, 0) therefore shows sprite row 8, column 9: 1 + 137 % 250 = 138.
TEST(SpriteClip, HotSpotAtTheCornerDrawsTheLowerRightQuarter) {
  SentinelScreen screen(20, 20);
  OwnedSprite s(16, 16, 8, 8);
  for (int32_t r = 0; r < 16; ++r)
    for (int32_t k = 0; k < 16; ++k)
      s.pixels[r * 16 + k] = static_cast<uint8_t>(1 + (r * 16 + k) % 250);
  s.pixels[8 * 16 + 8] = 0;  // a hole stays unchanged
  draw_sprite(0, 0, &s.sprite);
  for (int32_t y = 0; y < 20; ++y) {
    for (int32_t x = 0; x < 20; ++x) {
      uint8_t expected = SENTINEL;
      if (x < 8 && y < 8 && !(x == 0 && y == 0))
        expected = static_cast<uint8_t>(1 + ((y + 8) * 16 + x + 8) % 250);
      ASSERT_EQ(screen.at(x, y), expected) << x << "," << y;
    }
  }
}

TEST(SpriteClip, FastDrawsMatchThePlainOneAroundTheExtent) {
  TestRandom random(11);
  OwnedSprite s(13, 9, 4, 2);
  for (uint8_t& p : s.pixels) p = random.byte_with_holes(4);
  uint8_t map[256];
  // The map turns 0 into 255, so recolouring a hole instead of skipping it would show up against
  // the reference.
  for (int i = 0; i < 256; ++i) map[i] = static_cast<uint8_t>(255 - i);
  for (const bool recolour : {false, true}) {
    // Every position from wholly outside on one side to wholly outside on
    // the other, against an extent inside the screen.
    for (int32_t y = -12; y <= 32; y += 1) {
      for (int32_t x = -16; x <= 44; x += 3) {
        SentinelScreen screen(40, 28);
        set_screen_extent(5, 4, 30, 20);
        if (recolour)
          draw_recoloured_sprite(x, y, &s.sprite, map);
        else
          draw_sprite(x, y, &s.sprite);
        // This must be a copy, since the same screen is refilled for the reference draw, with the
        // extent still in force.
        const std::vector<uint8_t> got = screen.memory();
        screen.fill(SENTINEL);
        draw_sprite_reference(x, y, &s.sprite, recolour ? map : nullptr);
        ASSERT_EQ(got, screen.memory()) << "at " << x << "," << y << " recolour " << recolour;
      }
    }
  }
}

// The extent is inclusive. At x = -2 the four columns end at 1 and miss it; at x = -1 they end at
// 2 and just touch.
TEST(SpriteClip, SpritesJustOutsideTheExtentDrawNothing) {
  OwnedSprite s(4, 3, 0, 0);
  std::fill(s.pixels.begin(), s.pixels.end(), 5);
  struct Case {
    int32_t x, y;
    bool drawn;
  };
  // Extent 2..9 by 3..7.
  for (const Case c : {Case{-2, 3, false}, Case{-1, 3, true}, Case{10, 3, false},
                       Case{9, 3, true}, Case{2, 0, false}, Case{2, 1, true}, Case{2, 8, false},
                       Case{2, 7, true}}) {
    SentinelScreen screen(12, 10);
    set_screen_extent(2, 3, 9, 7);
    draw_sprite(c.x, c.y, &s.sprite);
    int drawn = 0;
    for (int32_t y = 0; y < 10; ++y)
      for (int32_t x = 0; x < 12; ++x) {
        if (screen.at(x, y) != SENTINEL) {
          ++drawn;
          EXPECT_TRUE(x >= 2 && x <= 9 && y >= 3 && y <= 7) << x << "," << y;
        }
      }
    EXPECT_EQ(drawn > 0, c.drawn) << "at " << c.x << "," << c.y;
  }
}

TEST(SpriteFile, ColoursAreStoredLessFourAndMissingFilesLeaveItBlank) {
  TemporaryTree scratch;
  std::vector<uint8_t> bytes(256);
  for (int i = 0; i < 256; ++i) bytes[i] = static_cast<uint8_t>(i);
  std::ofstream("closeon.bm", std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), 256);
  std::ofstream("short.bm", std::ios::binary).write("abc", 3);

  OwnedSprite s(UI_SPRITE_SIZE, UI_SPRITE_SIZE, 0, 0);
  ASSERT_EQ(load_sprite_pixels("CLOSEON.BM", &s.sprite, UI_SPRITE_COLOUR_OFFSET), 1);
  // Loading adds 4 to each byte and wraps at 256: 0 becomes 4, 251 becomes 255, 252 becomes 0 and
  // 255 becomes 3.
  EXPECT_EQ(s.pixels[0], 4);
  EXPECT_EQ(s.pixels[251], 255);
  EXPECT_EQ(s.pixels[252], 0);  // transparent
  EXPECT_EQ(s.pixels[255], 3);

  for (const char* name : {"missing.bm", "short.bm"}) {
    // Filling with 9 first proves that a failed load clears the pixels, including any read from
    // the three-byte file.
    std::fill(s.pixels.begin(), s.pixels.end(), 9);
    EXPECT_EQ(load_sprite_pixels(name, &s.sprite, UI_SPRITE_COLOUR_OFFSET), 0) << name;
    for (uint8_t p : s.pixels) ASSERT_EQ(p, 0) << name;
  }
}

}  // namespace
}  // namespace vrel
