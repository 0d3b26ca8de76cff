// Two programs linked through the two-player screen, each worked only by a
// player's clicks and keys: pilot and gunner over a pseudo-terminal pair, as
// by a cable, and leader and wingman over TCP on the loopback. The first
// player picks the port, the options and Start Game and tells the other what
// to open (the screen shows it); the second starts his program with that
// port and does the same. The hand-shake agrees the options, the leader
// chooses the theatre, a mission and takes off for both, the scripted pilot
// flies 30 seconds and quits, both machines show the debrief, and the
// leader's Exit there takes both back to the two-player screen.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "library/system/keys.h"
#include "library/system/serial_comms.h"
#include "library/ui/ui_object.h"
#include "source/game_state.h"
#include "source/menus/debrief.h"
#include "source/menus/map_screen.h"
#include "source/menus/menu_screens.h"
#include "source/menus/mission_select.h"
#include "source/menus/missions.h"
#include "source/menus/modem_control.h"
#include "source/menus/modem_screen.h"
#include "source/models/flight_model.h"
#include "source/tests/scripted_pilot.h"
#include "source/tests/scripted_player.h"
#include "source/zknet/net_messages.h"
#include "source/zknet/two_player_packets.h"
#include "tools/data_builder/data_builder.h"

namespace vrel {
namespace {

using scripted_player::PlayerProcess;
using scripted_player::ProcessEnd;
using scripted_player::ScriptedPlayer;

constexpr int32_t FLIGHT_FRAMES = 30 * 20;
constexpr int32_t FOOT = 256;

// One game of the two: its mode's clicks on the game mode button and the
// two seats' position buttons, and the port the first player opens.
struct LinkedGame {
  const char* name;
  int32_t mode_clicks;  // from "Combat"
  const char* mode_text;
  const char* first_seat;
  const char* second_seat;
  const char* first_port;
};
const LinkedGame PILOT_AND_GUNNER{"pilot and gunner", 1, "Pilot / WSO", "Pilot", "WSO", "pty"};
const LinkedGame LEADER_AND_WINGMAN{"leader and wingman", 2, "Single Missions", "Player 1", "Player 2",
                                    "listen:127.0.0.1:0"};

// What one machine saw of the flight, frame by frame: its own helicopter
// and where the partner's packets put the partner's.
struct FramePoint {
  int32_t x, y, z;
  BinaryAngle heading;
  int32_t partner_x, partner_y, partner_z;
};
struct SeatRecord {
  std::vector<FramePoint> frames;
  int32_t die_flag = -1;
  int32_t applied = 0, dropped = 0;
  int32_t mission = 0;
  std::string debrief_title;
  bool back_on_two_player_screen = false;
};

void write_record(const std::string& file, const SeatRecord& r) {
  std::ofstream out(file);
  for (const FramePoint& f : r.frames) {
    out << "frame " << f.x << ' ' << f.y << ' ' << f.z << ' ' << f.heading << ' ' << f.partner_x << ' '
        << f.partner_y << ' ' << f.partner_z << '\n';
  }
  out << "die " << r.die_flag << '\n';
  out << "packets " << r.applied << ' ' << r.dropped << '\n';
  out << "back " << (r.back_on_two_player_screen ? 1 : 0) << '\n';
  out << "mission " << r.mission << '\n';
  out << "debrief " << r.debrief_title << '\n';
}

SeatRecord read_record(const std::string& file) {
  SeatRecord r;
  std::ifstream in(file);
  std::string kind;
  while (in >> kind) {
    if (kind == "frame") {
      FramePoint& f = r.frames.emplace_back();
      in >> f.x >> f.y >> f.z >> f.heading >> f.partner_x >> f.partner_y >> f.partner_z;
    } else if (kind == "die") {
      in >> r.die_flag;
    } else if (kind == "packets") {
      in >> r.applied >> r.dropped;
    } else if (kind == "back") {
      int back = 0;
      in >> back;
      r.back_on_two_player_screen = back != 0;
    } else if (kind == "mission") {
      in >> r.mission;
    } else if (kind == "debrief") {
      in >> std::ws;
      std::getline(in, r.debrief_title);
    }
  }
  return r;
}

UiObject* top_screen() { return screen_stack_pointer > 0 ? screen_stack[screen_stack_pointer - 1] : nullptr; }

// The line of the two-player screen's message box that begins with `start`.
std::string message_line(const std::string& start) {
  for (int32_t i = 0; i < modem.message_line; ++i) {
    const std::string line = modem.message_lines[i];
    if (line.rfind(start, 0) == 0) return line;
  }
  return "";
}

// What the message box shows, for a failure's report.
std::string message_box() {
  std::string box;
  for (int32_t i = 0; i < modem.message_line; ++i) box += std::string(" | ") + modem.message_lines[i];
  return box;
}

// While the other program does its part, this one's clock moves at the
// wall's pace at most (a tick each `pace` and more), so that the link's
// waits time out when a real player's would.
bool wait_for_partner(ScriptedPlayer& player, const std::function<bool()>& done, int32_t seconds,
                      std::chrono::milliseconds pace = std::chrono::milliseconds(10)) {
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() > limit) return false;
    player.wait_ticks(1);
    std::this_thread::sleep_for(pace);
  }
  return true;
}

// The set-up screens' own waits for the link give the clock a tick too.
void let_a_tick_pass() {
  advance_virtual_ticks(1);
  std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

class LinkedGameTest : public ::testing::TestWithParam<const LinkedGame*> {
 protected:
  std::string record_file(const char* seat) const { return tree_.root() + "/" + seat + ".txt"; }
  // Narration off: a stream fading out at take-off waits on the clock the
  // flight has not started moving yet.
  static std::string preferences(const std::string& port) {
    std::string p = scripted_player::PLAYED_BEFORE_PREFERENCES;
    const std::string speech = "Sound Speech=1";
    p.replace(p.find(speech), speech.size(), "Sound Speech=0");
    return p + "Model ID=1\nCOM1_DEVICE=" + port + "\n";
  }

  // One player's whole game. The first seat leads and flies; `tell` passes
  // what its screen says the other is to open.
  void play(ScriptedPlayer& player, bool first, const std::function<void(const std::string&)>& tell) {
    const LinkedGame& game = *GetParam();
    set_network_wait_hook(let_a_tick_pass);
    ASSERT_TRUE(player.click("menuscrn\\flight.bbm"));
    ASSERT_TRUE(player.click("menuscrn\\2player.bbm"));
    ASSERT_EQ(top_screen(), modem_screen);
    ASSERT_TRUE(player.click("Com 1"));
    for (int32_t i = 0; i < game.mode_clicks; ++i) {
      ASSERT_TRUE(player.click(i == 0 ? "Combat" : "Pilot / WSO"));
    }
    ASSERT_TRUE(player.find(game.mode_text));
    ASSERT_TRUE(player.click(first ? game.first_seat : game.second_seat));
    ASSERT_TRUE(player.click("Start Game"));
    if (first) {
      // The other player opens what this screen shows.
      const std::string pty = message_line("Partner's port: ");
      const std::string tcp = message_line("Taking calls on port ");
      ASSERT_FALSE(pty.empty() && tcp.empty()) << "the screen does not say what the partner opens";
      tell(!pty.empty() ? pty.substr(16) : "tcp:127.0.0.1:" + tcp.substr(21));
    }
    // The partner's program starts meanwhile: slowly until the machines link.
    const char* seat = first ? "the first player" : "the second player";
    ASSERT_TRUE(wait_for_partner(
        player, [] { return !message_line("Machines linked").empty(); }, 120, std::chrono::milliseconds(25)))
        << seat << message_box();
    ASSERT_TRUE(wait_for_partner(player, [] { return top_screen() == world_screen; }, 60))
        << seat << message_box() << " step " << modem.handshake_step;
    EXPECT_EQ(rank_mode, first ? RANK_LEADER : RANK_WINGMAN);

    SeatRecord record;
    flight_test::ScriptedPilot pilot(FLIGHT_MODEL_STABLE);
    player.on_frame([&](int32_t frame) {
      if (first && frame <= FLIGHT_FRAMES) pilot.fly(frame_time);
      if (first && frame == FLIGHT_FRAMES) ScriptedPlayer::tap_key(KEY_CTRL_BIT | KEY_Q);
      const PlayerListEntry& partner = multi_player_list[1 - my_connection_number];
      record.frames.push_back({model_vp->x, model_vp->y, model_vp->z, static_cast<BinaryAngle>(model_heading),
                               partner.x, partner.y, partner.z});
    });
    const auto debrief_shown = [] {
      return top_screen() == map_screen && map_debrief_exit_button && get_object_displayed(map_debrief_exit_button);
    };
    if (first) {
      // The leader chooses for both; the wingman's screens follow.
      EXPECT_FALSE(get_object_displayed(world_remote_controlled_box));
      ASSERT_TRUE(player.click("menuscrn\\w_vurav.bbm"));
      ASSERT_EQ(top_screen(), mission_select_screen);
      ASSERT_TRUE(mission_selection_list && mission_selection_list->text.line_count > 0);
      // Not the line both machines show first: the wingman's follows the leader's.
      ASSERT_GT(mission_selection_list->text.line_count, 1);
      ASSERT_TRUE(player.click(scripted_player::detail::line_of(*mission_selection_list, 1)));
      ASSERT_TRUE(player.click("Commit"));
      ASSERT_TRUE(wait_for_partner(player, [] { return top_screen() == map_screen; }, 60));
      EXPECT_FALSE(player.find("Exit")) << "no way out of a shared planning but together";
      ASSERT_TRUE(player.click("Takeoff"));
    } else {
      EXPECT_TRUE(get_object_displayed(world_remote_controlled_box));
      EXPECT_FALSE(player.find("menuscrn\\w_vurav.bbm")) << "the wingman does not choose";
      ASSERT_TRUE(wait_for_partner(player, [] { return top_screen() == mission_select_screen; }, 60));
      ASSERT_TRUE(wait_for_partner(player, [] { return top_screen() == map_screen; }, 60));
      EXPECT_TRUE(get_object_displayed(map_objects.map_remote_controlled_box));
      EXPECT_FALSE(player.find("Takeoff"));
    }
    // The flight, then the debrief on both machines.
    ASSERT_TRUE(wait_for_partner(player, debrief_shown, 240)) << "no debrief after the flight";
    player.on_frame({});
    record.die_flag = die_flag;
    record.mission = current_mission_number;
    record.applied = two_player.counts.packets_applied;
    record.dropped = two_player.counts.packets_dropped;
    record.debrief_title = debrief_view.title && get_object_text(debrief_view.title) ? get_object_text(debrief_view.title) : "";
    if (first) {
      ASSERT_TRUE(player.click("Exit"));
    }
    record.back_on_two_player_screen =
        wait_for_partner(player, [] { return top_screen() == modem_screen; }, 60);
    EXPECT_TRUE(get_object_displayed(start_game_button));
    write_record(record_file(first ? "first" : "second"), record);
    set_network_wait_hook(nullptr);
    // The partner has the last word of the link before this program ends.
    if (first) wait_for_partner(player, [] { return false; }, 2);
  }

  test_support::TemporaryTree tree_;
};

TEST_P(LinkedGameTest, TwoProgramsSetUpThroughTheTwoPlayerScreenFlyTogetherAndMeetAgainAtTheDebrief) {
  const LinkedGame& game = *GetParam();
  const std::string data = tree_.rop();
  ASSERT_GT(data_builder::build_data_tree(data), 0);
  int port_pipe[2];
  ASSERT_EQ(pipe(port_pipe), 0);
  PlayerProcess first(
      [&](ScriptedPlayer& player) {
        close(port_pipe[0]);
        play(player, true, [&](const std::string& port) {
          ASSERT_EQ(write(port_pipe[1], port.c_str(), port.size()), static_cast<ssize_t>(port.size()));
          close(port_pipe[1]);
        });
      },
      data, preferences(game.first_port));
  close(port_pipe[1]);
  char port[SERIAL_NAME_SIZE] = {};
  const ssize_t got = read(port_pipe[0], port, sizeof port - 1);
  close(port_pipe[0]);
  ASSERT_GT(got, 0) << "the first player never said what to open";
  PlayerProcess second([&](ScriptedPlayer& player) { play(player, false, {}); }, data, preferences(port));

  const ProcessEnd second_end = second.wait(300);
  const ProcessEnd first_end = first.wait(60);
  EXPECT_TRUE(first_end.exited && first_end.exit_code == 0 && first_end.script_passed) << "the first player's program";
  EXPECT_TRUE(second_end.exited && second_end.exit_code == 0 && second_end.script_passed)
      << "the second player's program";
  const SeatRecord leader = read_record(record_file("first"));
  const SeatRecord wingman = read_record(record_file("second"));

  for (const SeatRecord* r : {&leader, &wingman}) {
    EXPECT_EQ(r->die_flag, DIE_QUIT);
    EXPECT_GE(static_cast<int32_t>(r->frames.size()), FLIGHT_FRAMES);
    EXPECT_EQ(r->applied, static_cast<int32_t>(r->frames.size())) << "a packet each frame";
    EXPECT_EQ(r->dropped, 0);
    EXPECT_EQ(r->debrief_title.rfind("Debrief", 0), 0u) << r->debrief_title;
    EXPECT_TRUE(r->back_on_two_player_screen);
  }
  EXPECT_EQ(leader.mission, wingman.mission) << "both flew the mission the leader chose";
  EXPECT_GT(leader.mission, 0);
  ASSERT_EQ(leader.frames.size(), wingman.frames.size()) << "the two flights ended together";
  ASSERT_FALSE(leader.frames.empty());
  // The helicopter flew: it climbed away from where it started.
  const auto highest = std::max_element(leader.frames.begin(), leader.frames.end(),
                                        [](const FramePoint& a, const FramePoint& b) { return a.z < b.z; });
  EXPECT_GT(highest->z - leader.frames.front().z, 100 * FOOT);
  // Each frame the second machine shows where the first was at the end of
  // the frame before: the packet a frame sends holds the last frame's flight
  // (until the quit, after which the gunner's machine holds the helicopter).
  const bool shared = &game == &PILOT_AND_GUNNER;
  for (std::size_t i = 1; i < wingman.frames.size() && i <= std::size_t{FLIGHT_FRAMES}; ++i) {
    const FramePoint& p = leader.frames[i - 1];
    const FramePoint& w = wingman.frames[i];
    if (shared) {
      ASSERT_TRUE(w.x == p.x && w.y == p.y && w.z == p.z && w.heading == p.heading)
          << "the gunner's frame " << i + 1 << " is not the pilot's frame " << i;
    } else {
      ASSERT_TRUE(w.partner_x == p.x && w.partner_y == p.y && std::abs(w.partner_z - p.z) <= 1)
          << "the wingman's frame " << i + 1 << " does not show the leader where his frame " << i << " left him";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Linked, LinkedGameTest, ::testing::Values(&PILOT_AND_GUNNER, &LEADER_AND_WINGMAN),
                         [](const auto& info) {
                           return std::string(info.param == &PILOT_AND_GUNNER ? "PilotAndGunnerByAPseudoTerminal"
                                                                               : "LeaderAndWingmanByTcp");
                         });

}  // namespace
}  // namespace vrel
