// The key buffer of the pilot and gunner game.
#include <gtest/gtest.h>

#include "source/game_state.h"
#include "source/zknet/two_player_packets.h"

namespace vrel {
namespace {

TEST(TwoPlayerKeys, QueuedOnlyInThePilotAndGunnerGameOncePerFrameUpToTen) {
  game_mode = GAME_MODE_SINGLE;
  EXPECT_EQ(notify_two_player_key_event(0x2010), 0);
  EXPECT_EQ(two_player_key_count, 0);

  game_mode = GAME_MODE_PILOT_GUNNER;
  EXPECT_EQ(notify_two_player_key_event(0x2010), 0);
  EXPECT_EQ(notify_two_player_key_event(0x2010), 1);  // already queued
  for (KeyCode key = 1; key < TWO_PLAYER_KEYS_PER_FRAME; ++key) {
    EXPECT_EQ(notify_two_player_key_event(key), 0);
  }
  EXPECT_EQ(notify_two_player_key_event(0x39), 1);  // the eleventh
  EXPECT_EQ(two_player_key_count, TWO_PLAYER_KEYS_PER_FRAME);
  // The frame's packet takes them.
  control_mode = CONTROL_PILOT;
  tx_serial_packet();
  EXPECT_EQ(two_player.tx_pilot_gunner_packet.key_count, TWO_PLAYER_KEYS_PER_FRAME);
  EXPECT_EQ(two_player.tx_pilot_gunner_packet.keys[0], 0x2010);
  EXPECT_EQ(two_player_key_count, 0);
  EXPECT_EQ(notify_two_player_key_event(0x2010), 0);
}

}  // namespace
}  // namespace vrel
