// The receive dispatcher of one machine among four: what each message does,
// and every hostile one dropped and counted without effect.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "library/network/tests/network_nodes.h"
#include "library/system/clock.h"
#include "source/drone/drone_tasks.h"
#include "source/drone/player_drone.h"
#include "source/game_loop.h"
#include "source/game_state.h"
#include "source/menus/game_flow.h"
#include "source/warmodel/war_model.h"
#include "source/zknet/kill_lists.h"
#include "source/zknet/net_messages.h"
#include "source/zknet/net_server.h"

namespace vrel {
namespace {

constexpr int32_t ME = 2;  // the others sort around this machine: 0, 1 and 3

// Every test starts in a cooperative network flight without a server, with four players in the
// list and no helicopter given to them. Messages go straight to the dispatcher through `deliver`,
// and the tests then read the global state it changed.
class Dispatch : public ::testing::Test {
 protected:
  void SetUp() override {
    test::set_clock(4000);
    nodes.add(hub, 0x0A000010);
    register_self(network_transport().own_address);
    // The last bytes 0x01, 0x02 and 0x20 lie on both sides of this machine's 0x10, so sorting by
    // address gives these three the numbers 0, 1 and 3 and leaves 2 for this machine.
    for (uint32_t host : {0x0A000001u, 0x0A000002u, 0x0A000020u}) {
      IpxAddress a;
      a.node[0] = static_cast<uint8_t>(host >> 24), a.node[3] = static_cast<uint8_t>(host);
      register_connection(a);
    }
    // The peer numbers written into the tests hold only with this numbering, so a different one
    // stops the set-up here.
    ASSERT_EQ(get_my_connection(), ME);
    register_network_receive(zknet_receive);
    reset();
  }
  // Runs before each test and again before each case of the hostile table, so that what one case
  // arranges cannot reach the next. Replacing `net_game` also zeroes the drop counts. The
  // registered connections stay as they are.
  void reset() {
    clear_multi_player_list();
    for (int32_t c = 0; c < 4; ++c) multi_player_list[c].connection_number = static_cast<int8_t>(c);
    net_game = NetGameSession{};
    server_state = ServerState{};
    kill_lists = KillLists{};
    network_active = 1;
    my_connection_number = ME;
    server_connection_number = 0;
    client_server = 0;
    game_loop_active = 1;
    game_mode = GAME_MODE_COOPERATIVE;
    connection_mode = CONNECTION_NETWORK;
    game_flow = GAME_FLOW_NETWORK_DEATHMATCH;
    die_flag = DIE_FLYING;
    rank_mode = RANK_WINGMAN;  // the partner leads the set-up
    user_drone = nullptr;
    for (int32_t c = 0; c < 4; ++c) {
      drones[c] = Drone{};
      // The assignment above overwrites this pointer too, so it has to be set after it.
      drones[c].instance.world = &drones[c].viewpoint;
    }
  }
  // The globals outlive the test, and after `give_drones` the player list points into this
  // object's drones, so the list is cleared before they go.
  void TearDown() override {
    network_active = 0;
    game_loop_active = 0;
    clear_multi_player_list();
  }

  // Hands the message to the dispatcher as from `peer`; the reason it was
  // dropped for, or NET_ACCEPTED.
  NetDropReason deliver(const NetMessage& m, int32_t peer, int32_t length = -1) {
    // Large enough for server data, whose 516 bytes exceed the 404 of an ordinary packet.
    uint8_t bytes[SERVER_DATA_BYTES] = {};
    const int32_t n = encode_net_message(m, bytes);
    // With `length` left at -1 the message goes out at its own length; another value delivers the
    // same bytes under a false length.
    return deliver_bytes(bytes, length < 0 ? n : length, peer);
  }
  // Finds the reason by comparing the drop counts before and after the call. `bytes` must hold
  // `length` bytes, up to the payload's size.
  NetDropReason deliver_bytes(const uint8_t* bytes, int32_t length, int32_t peer) {
    TransportPacket packet;
    packet.peer_index = peer;
    // The copy stops at the payload's room, while `packet.length` below keeps the length claimed.
    std::memcpy(packet.payload, bytes, static_cast<size_t>(std::min(length, TRANSPORT_PAYLOAD_BYTES)));
    packet.length = length;
    packet.receive_time = clock();
    const NetMessageCounts before = net_game.counts;
    // Called directly and not through the hub, so that a test can name a peer index the transport
    // would not give, such as -1 or 16.
    zknet_receive(&packet);
    // A datagram counts as received whether or not it is then dropped.
    EXPECT_EQ(net_game.counts.received, before.received + 1);
    // Starts at 1 because 0 is NET_ACCEPTED, which is no drop.
    for (int32_t r = 1; r < NET_DROP_REASONS; ++r)
      if (net_game.counts.dropped[r] != before.dropped[r]) return static_cast<NetDropReason>(r);
    return NET_ACCEPTED;
  }
  static NetMessage from(int32_t type, int32_t sender) {
    NetMessage m;
    m.type = type;
    std::strcpy(m.name, sender == 0 ? "Alpha" : "Bravo");
    m.sender = sender;
    return m;
  }
  static NetMessage position_from(int32_t sender, int32_t x) {
    NetMessage m = from(NET_POSITION, sender);
    m.position[0] = x, m.position[1] = 0x01000000, m.position[2] = 20000;
    // The identity attitude, with the largest 32-bit value standing for 1.
    m.attitude = Matrix3{{{0x7FFFFFFF, 0, 0}, {0, 0x7FFFFFFF, 0}, {0, 0, 0x7FFFFFFF}}};
    m.airspeed = 80;
    return m;
  }
  // Separate from `reset` because some cases need players without a helicopter, whose positions
  // and chaff are dropped.
  void give_drones() {
    for (int32_t c = 0; c < 4; ++c) multi_player_list[c].drone = &drones[c];
  }

  // Members are destroyed in reverse order, so the hub, declared first, outlives the nodes added
  // to it.
  DatagramHub hub;
  test::Nodes nodes;
  Drone drones[4];
};

TEST_F(Dispatch, HostileMessagesAreDroppedCountedAndChangeNothing) {
  // `arrange` alters the state `reset` has just made, and `make` then builds the message. `peer`
  // is the index the transport reports, which may differ from the sender the message claims: the
  // first case claims 1 but arrives from 0.
  struct Hostile {
    const char* name;
    std::function<void()> arrange;
    std::function<NetMessage()> make;
    int32_t peer;
    NetDropReason reason;
  };
  const std::vector<Hostile> cases = {
      {"a sender field naming another player", [] {}, [] { return from(NET_START_GAME, 1); }, 0, NET_DROP_SENDER},
      {"no transport peer", [] {}, [] { return from(NET_START_GAME, 0); }, -1, NET_DROP_SENDER},
      {"a peer slot that is free", [] {}, [] { return from(NET_START_GAME, 5); }, 5, NET_DROP_SENDER},
      {"a peer past the table", [] {}, [] { return from(NET_START_GAME, 0); }, 16, NET_DROP_SENDER},
      {"a position for a player with no helicopter", [] {}, [] { return position_from(1, 500); }, 1,
       NET_DROP_NO_DRONE},
      {"chaff from a player with no helicopter", [] {}, [] { return from(NET_CHAFF, 3); }, 3, NET_DROP_NO_DRONE},
      {"a client's start sync at a client", [] { client_server = 1; },
       [] {
         NetMessage m = from(NET_CLIENT_SYNC, 1);
         m.helicopter_object = 607;
         return m;
       },
       1, NET_DROP_ROLE},
      {"a client's report at a client", [] { client_server = 1; }, [] {
         // A client's report carries the same position, attitude and airspeed as a position
         // message, so changing the type is enough.
         NetMessage m = position_from(1, 500);
         m.type = NET_CLIENT_HERE;
         return m;
       }, 1, NET_DROP_ROLE},
      {"server data from a client", [] { client_server = 1; },
       [] {
         NetMessage m;
         m.type = NET_SERVER_DATA;
         return m;
       },
       1, NET_DROP_ROLE},
      {"a server left from a client", [] { client_server = 1; }, [] { return from(NET_SERVER_LEFT, 3); }, 3,
       NET_DROP_ROLE},
      {"a server ready from a client", [] { client_server = 1; }, [] { return from(NET_SERVER_READY, 1); }, 1,
       NET_DROP_ROLE},
      {"a server waiting from a client", [] { client_server = 1; }, [] { return from(NET_SERVER_WAITING, 1); }, 1,
       NET_DROP_ROLE},
      {"scores from a client", [] { client_server = 1; }, [] {
         NetMessage m = from(NET_SCORES, 3);
         m.scores[3] = 99;
         return m;
       }, 3, NET_DROP_ROLE},
      {"a nomination from a client", [] { client_server = 1; }, [] { return from(NET_SERVER_NOMINATION, 1); }, 1,
       NET_DROP_ROLE},
      {"server data as if from this machine", [] { client_server = 1, server_connection_number = ME; },
       [] {
         // The peer here equals the server's number, so a comparison of those two alone would let
         // the message in. It is dropped because this machine is itself the server.
         NetMessage m;
         m.type = NET_SERVER_DATA;
         return m;
       },
       ME, NET_DROP_ROLE},
      {"two-player options with two others there", [] {},
       [] {
         NetMessage m;
         m.type = NET_TWO_PLAYER_OPTIONS;
         m.two_player = {3, 0, 0, 0, 0};
         return m;
       },
       1, NET_DROP_ROLE},
      {"the network switched off by a bystander", [] {},
       [] {
         // Code 19 switches the network off when the partner sends it, as
         // MenuSelectionsFromThePartner shows, so here only the sender's standing is wrong.
         NetMessage m = from(NET_MENU_SELECTION, 3);
         m.menu_code = 19;
         return m;
       },
       3, NET_DROP_ROLE},
      {"a flag won by a player not in the game", [] { multi_player_list[3].connection_number = PLAYER_SLOT_FREE; },
       [] { return from(NET_FLAG_WON, 3); }, 3, NET_DROP_ROLE},
      {"a kill claimed in flight by a newcomer", [] { multi_player_list[3].connection_number = PLAYER_SLOT_FREE; },
       [] {
         // Names this machine as the victim; the loop below checks that `die_flag` still says
         // flying.
         NetMessage m = from(NET_KILL_USER, 3);
         m.value_a = ME;
         return m;
       },
       3, NET_DROP_ROLE},
      {"a helicopter the library does not know", [] { game_loop_active = 0; },
       [] {
         NetMessage m = from(NET_FIND_PLAYERS, 1);
         m.helicopter_object = 700;
         return m;
       },
       1, NET_DROP_FIELD},
      {"server data naming an unknown object", [] { client_server = 1; },
       [] {
         // The message comes from the server, so its role is right. One unknown object, in an
         // entry beyond the four players, is enough to have the whole datagram dropped.
         NetMessage m;
         m.type = NET_SERVER_DATA;
         m.server_data[4].object = 512;
         return m;
       },
       0, NET_DROP_FIELD},
  };
  for (const Hostile& c : cases) {
    SCOPED_TRACE(c.name);
    reset();
    c.arrange();
    // Taken after `arrange`, since some cases change these values themselves, such as the one that
    // ends the flight first.
    const int32_t loop = game_loop_active, server = server_connection_number, network = network_active;
    EXPECT_EQ(deliver(c.make(), c.peer), c.reason);
    EXPECT_EQ(game_loop_active, loop);
    EXPECT_EQ(server_connection_number, server);
    EXPECT_EQ(network_active, network);
    EXPECT_EQ(die_flag, DIE_FLYING);
    // The scores case carries 99 for connection 3, which would show here if it were taken.
    EXPECT_EQ(multi_player_kill_record[3], 0);
    // A start message that is accepted sets PLAYER_READY for its sender, so 0 shows that the one
    // claiming to be from connection 1 had no effect.
    EXPECT_EQ(multi_player_list[1].status, 0);
    EXPECT_EQ(server_state.new_server_data, 1);
    EXPECT_EQ(net_game.counts.dropped_total(), 1);
  }
}

TEST_F(Dispatch, ADatagramLongerOrShorterThanItsTypeIsDroppedEvenFromAGoodPeer) {
  const NetMessage m = from(NET_START_GAME, 1);
  EXPECT_EQ(deliver(m, 1, NET_PACKET_BYTES + 1), NET_DROP_LENGTH);
  EXPECT_EQ(deliver(m, 1, NET_PACKET_BYTES - 1), NET_DROP_LENGTH);
  EXPECT_EQ(deliver(m, 1, 2), NET_DROP_LENGTH);
  EXPECT_EQ(multi_player_list[1].status, 0);
  // The same bytes pass at their true length, so the length alone caused the three drops above.
  EXPECT_EQ(deliver(m, 1), NET_ACCEPTED);
  EXPECT_EQ(multi_player_list[1].status, PLAYER_READY);
}

TEST_F(Dispatch, PositionsCountOncePerSenderAFrame) {
  give_drones();
  EXPECT_EQ(deliver(position_from(1, 500), 1), NET_ACCEPTED);
  EXPECT_EQ(deliver(position_from(1, 900), 1), NET_ACCEPTED);  // ignored
  EXPECT_EQ(deliver(position_from(3, 700), 3), NET_ACCEPTED);
  // Three deliveries but two senders: the second position from connection 1 is neither counted nor
  // stored. Ignoring is not dropping, so its result is still NET_ACCEPTED and only the state tells
  // the difference.
  EXPECT_EQ(net_game.number_synced, 2);
  EXPECT_EQ(multi_player_list[1].x, 500);
  EXPECT_EQ(multi_player_list[3].x, 700);
  EXPECT_EQ(multi_player_list[1].airspeed, 80);
  // The frame's wait then clears the marks for the next one.
  net_game.number_of_players = 2;
  // Two senders have been counted, as many as `number_of_players` now asks for, so the wait needs
  // no further position.
  network_wait_for_sync();
  EXPECT_EQ(net_game.number_synced, 0);
  EXPECT_EQ(deliver(position_from(1, 900), 1), NET_ACCEPTED);
  EXPECT_EQ(multi_player_list[1].x, 900);
  // Outside a flight or from this machine itself: ignored.
  EXPECT_EQ(deliver(position_from(ME, 1), ME), NET_ACCEPTED);
  // Connection 3 has sent nothing since the marks were cleared, so only the ended flight can keep
  // its next position out; its x stays at the earlier 700.
  game_loop_active = 0;
  EXPECT_EQ(deliver(position_from(3, 1), 3), NET_ACCEPTED);
  EXPECT_EQ(multi_player_list[ME].x, 0);
  EXPECT_EQ(multi_player_list[3].x, 700);
}

TEST_F(Dispatch, TheStartSyncIsTakenOncePerSenderAndTheSeedsOnlyFromConnectionZero) {
  // A known seed other than the message's 999, so that a seed taken from the wrong sender would
  // show.
  set_warmodel_random_seed(11);
  NetMessage m = from(NET_INIT_GAME_SYNC, 1);
  m.position[0] = m.position[1] = m.position[2] = 4096;
  m.warmodel_seed = 999;
  EXPECT_EQ(deliver(m, 1), NET_ACCEPTED);
  EXPECT_EQ(get_warmodel_random_seed(), 11);
  // The repeat is accepted but not counted: `number_init_synced` stays at 1 until connection 0
  // sends its own.
  EXPECT_EQ(deliver(m, 1), NET_ACCEPTED);
  EXPECT_EQ(net_game.number_init_synced, 1);
  m = from(NET_INIT_GAME_SYNC, 0);
  m.warmodel_seed = 999;
  EXPECT_EQ(deliver(m, 0), NET_ACCEPTED);
  EXPECT_EQ(get_warmodel_random_seed(), 999);
  EXPECT_EQ(net_game.number_init_synced, 2);
  EXPECT_STREQ(multi_player_list[0].name, "Alpha");
}

TEST_F(Dispatch, ServerDataStoresObjectsAlwaysAndPositionsOnlyInFlight) {
  client_server = 1;
  NetMessage m;
  m.type = NET_SERVER_DATA;
  // The attitude's first row is almost full length, while the other two hold 0x4000 and -0x4000,
  // about half, to show the scaling below. The z is the largest that 24 bits can hold.
  m.server_data[3] = {0x123456, 0x100, 0xFFFFFF, -20, 607, {0, 0, 0x7FFF, 0, 0x4000, 0, -0x4000, 0, 0}};
  game_loop_active = 0;
  EXPECT_EQ(deliver(m, 0), NET_ACCEPTED);
  EXPECT_EQ(multi_player_list[3].helicopter_object, 607);
  // Outside a flight the object was stored but the position was not.
  EXPECT_EQ(multi_player_list[3].x, 0);
  game_loop_active = 1;
  // A fresh ServerState already holds 1 here, so the flag is cleared to let the check below show
  // that this delivery set it.
  server_state.new_server_data = 0;
  EXPECT_EQ(deliver(m, 0), NET_ACCEPTED);
  const PlayerListEntry& e = multi_player_list[3];
  EXPECT_EQ(e.x, 0x1234560);  // the low 4 bits are lost
  EXPECT_EQ(e.y, 0x1000);
  // 0xFFFFFF shifted left by 4: the position is read as unsigned, unlike the airspeed, which comes
  // back as -20.
  EXPECT_EQ(e.z, 0xFFFFFF0);
  EXPECT_EQ(e.airspeed, -20);
  // Each row is scaled back to unit length.
  EXPECT_GT(e.attitude.m[0][2], 0x7FFF0000);
  // Sent as 0x4000, this entry would be only 0x40000000 if its top half were just put back, so
  // passing needs the row to be scaled up.
  EXPECT_GT(e.attitude.m[1][1], 0x7FFF0000);
  EXPECT_LT(e.attitude.m[2][0], -0x7FFF0000);
  EXPECT_EQ(server_state.new_server_data, 1);
  EXPECT_EQ(server_state.time_for_server_to_answer, clock() + 2000);
}

TEST_F(Dispatch, FlightEndingMessagesFromThePlayersThemselves) {
  give_drones();
  // A flag won ends every receiver's flight, whoever won.
  EXPECT_EQ(deliver(from(NET_FLAG_WON, 3), 3), NET_ACCEPTED);
  EXPECT_EQ(game_loop_active, 0);
  // Leaving the network while its helicopter is already down frees the slot.
  game_loop_active = 1;
  drones[1].killed = 1;
  EXPECT_EQ(deliver(from(NET_LEFT_NETWORK, 1), 1), NET_ACCEPTED);
  EXPECT_EQ(multi_player_list[1].connection_number, PLAYER_SLOT_FREE);
  // With the helicopter still flying, the same message marks the slot as departed instead of free
  // and takes the helicopter down.
  drones[0].killed = 0;
  EXPECT_EQ(deliver(from(NET_LEFT_NETWORK, 0), 0), NET_ACCEPTED);
  EXPECT_EQ(multi_player_list[0].connection_number, PLAYER_SLOT_DEPARTED);
  EXPECT_EQ(drones[0].killed, 1);
  // Leaving the game in the pilot and gunner game ends the flight.
  game_mode = GAME_MODE_PILOT_GUNNER;
  // Set by hand so that the count can be seen to fall from 2 to 1, whatever the departures above
  // did to it.
  net_game.number_of_players = 2;
  EXPECT_EQ(deliver(from(NET_LEFT_GAME, 3), 3), NET_ACCEPTED);
  EXPECT_EQ(game_loop_active, 0);
  EXPECT_EQ(net_game.number_of_players, 1);
}

TEST_F(Dispatch, TheServerScoresAKillForItsSenderButNotAPlayersReportOfItsOwnDeath) {
  give_drones();
  game_mode = GAME_MODE_DEATHMATCH;
  client_server = 1;
  server_connection_number = ME;
  // `reset` leaves the kill record alone, so the scores are cleared here before they are counted.
  initialise_multi_player_kill_record();
  NetMessage kill = from(NET_KILL_USER, 1);
  // `value_a` is the victim: connection 1 claims connection 3 and scores one. The next message
  // names its own sender, 0, as the victim and scores nothing.
  kill.value_a = 3;
  EXPECT_EQ(deliver(kill, 1), NET_ACCEPTED);
  NetMessage own_death = from(NET_KILL_USER, 0);
  own_death.value_a = 0;
  EXPECT_EQ(deliver(own_death, 0), NET_ACCEPTED);
  EXPECT_EQ(multi_player_kill_record[1], 1);
  EXPECT_EQ(multi_player_kill_record[0], 0);
  // Both helicopters leave this machine's world all the same.
  EXPECT_EQ(drones[3].killed, 1);
  EXPECT_EQ(drones[0].killed, 1);
  // This machine was neither victim, so its own flight goes on.
  EXPECT_EQ(die_flag, DIE_FLYING);
}

TEST_F(Dispatch, MenuSelectionsFromThePartner) {
  // The highest number goes first, so that any closing up of the numbers after a removal cannot
  // change which machine the second call means.
  unregister_connection(3);
  unregister_connection(0);  // one other left: the partner
  // Gives 0 when this machine is number 1, and otherwise 1. That is the partner whether the
  // numbers close up, making this machine 1, or stay, leaving it 2.
  const int32_t partner = 1 - (get_my_connection() == 1);
  my_connection_number = get_my_connection();
  NetMessage line = from(NET_MENU_SELECTION, partner);
  line.menu_code = 17;
  // For code 17 the event's x carries the list line the partner has chosen.
  line.event.x = 4;
  EXPECT_EQ(deliver(line, partner), NET_ACCEPTED);
  EXPECT_EQ(net_game.last_remote_list_line, 4);
  NetMessage off = from(NET_MENU_SELECTION, partner);
  off.menu_code = 19;
  net_game.number_of_players = 1;
  EXPECT_EQ(deliver(off, partner), NET_ACCEPTED);
  EXPECT_EQ(network_active, 0);
  EXPECT_EQ(net_game.number_of_players, 0);
}

TEST_F(Dispatch, KillListsArriveAndTheirCountsAreHeld) {
  NetMessage m = from(NET_MOBILE_KILLS, 1);
  // The most one message can hold, so the check of entry 62 below reads the last one; the 28
  // ground kills further down are likewise the full number.
  m.kill_count = 63;
  for (int32_t i = 0; i < 63; ++i) m.kills[i] = {static_cast<int16_t>(i), 9, 1};
  EXPECT_EQ(deliver(m, 1), NET_ACCEPTED);
  EXPECT_EQ(kill_lists.num_their_kills, 63);
  EXPECT_EQ(kill_lists.their_kills_this_frame[62].drone_number, 62);
  EXPECT_EQ(kill_lists.their_kills_applied, 0);  // no such drones here
  NetMessage g = from(NET_GROUND_KILLS, 3);
  g.ground_kill_count = 28;
  for (int32_t i = 0; i < 28; ++i) g.ground_kills[i] = {i * 4096, 1, 2};
  EXPECT_EQ(deliver(g, 3), NET_ACCEPTED);
  EXPECT_EQ(kill_lists.num_their_gobs, 28);
  // A count above the lists' room never reaches them.
  uint8_t bytes[NET_PACKET_BYTES];
  encode_net_message(m, bytes);
  // Byte 20 is the low byte of the count. Changing it after encoding turns a valid 63 into 200 and
  // leaves the rest of the message as it was.
  bytes[20] = 200;
  // The earlier delivery left 63 here; from 0, a count that got through would show.
  kill_lists.num_their_kills = 0;
  EXPECT_EQ(deliver_bytes(bytes, NET_PACKET_BYTES, 1), NET_DROP_FIELD);
  EXPECT_EQ(kill_lists.num_their_kills, 0);
}

TEST_F(Dispatch, AFindFromAMachineThatDoesNotKnowItsNumberUsesThePeer) {
  game_loop_active = 0;
  // A sender of -1 does not contradict the peer, so the message is taken, and the name and
  // helicopter are stored under the transport's number, 3.
  NetMessage m = from(NET_FIND_PLAYERS, -1);
  std::strcpy(m.name, "Charlie");
  m.helicopter_object = 64;
  EXPECT_EQ(deliver(m, 3), NET_ACCEPTED);
  EXPECT_STREQ(multi_player_list[3].name, "Charlie");
  EXPECT_EQ(multi_player_list[3].helicopter_object, 64);
  EXPECT_STREQ(get_connection_name(3), "Charlie");
  // This machine's own find coming back changes nothing.
  m = from(NET_FIND_PLAYERS, ME);
  std::strcpy(m.name, "Echo");
  EXPECT_EQ(deliver(m, ME), NET_ACCEPTED);
  // Accepted again means only that it was not dropped; the unchanged name shows that it was
  // ignored.
  EXPECT_STRNE(multi_player_list[ME].name, "Echo");
}

}  // namespace
}  // namespace vrel
