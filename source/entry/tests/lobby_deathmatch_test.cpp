// Three copies of the program on one machine meet in the network lobby over
// UDP on the loopback and fly a deathmatch, each driven only as a player
// drives it: from the main menu to Flight and Network, a name typed, the
// deathmatch chosen, Takeoff; a minute of flying, missiles fired at whoever
// the sight holds, Ctrl+Q and Y; then the lobby's scores. A stranger floods
// the game's socket meanwhile. Every copy must keep flying, end with the
// same kill list and show the same debrief.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "library/maths/random.h"
#include "library/network/ipx.h"
#include "library/network/net.h"
#include "library/os/datagrams.h"
#include "library/network/tests/network_nodes.h"
#include "library/system/input.h"
#include "library/system/keys.h"
#include "library/ui/ui_object.h"
#include "source/drone/player_drone.h"
#include "source/game_loop.h"
#include "source/game_state.h"
#include "source/menus/network_screen.h"
#include "source/models/flight_model.h"
#include "source/tests/scripted_pilot.h"
#include "source/tests/scripted_player.h"
#include "source/weapons/player_weapons.h"
#include "source/weapons/silicon_gunner.h"
#include "source/weapons/weapon_table.h"
#include "source/zknet/net_messages.h"
#include "source/zknet/net_server.h"
#include "source/zknet/tests/net_flood.h"

namespace vrel {
namespace {

using scripted_player::PlayerProcess;
using scripted_player::ProcessEnd;
using scripted_player::ScriptedPlayer;

constexpr int32_t PLAYERS = 3;
constexpr int32_t FRAMES_PER_SECOND = 20;
constexpr int32_t FLIGHT_FRAMES = 60 * FRAMES_PER_SECOND;
// The server stays until the others have gone, or this much longer.
constexpr int32_t SERVER_EXTRA_FRAMES = 5 * FRAMES_PER_SECOND;
const char* const NAMES[PLAYERS] = {"Anna", "Boris", "Chen"};
constexpr int32_t LOBBY_ROUNDS_TICKS = 2 * FIND_PLAYERS_PERIOD_TICKS / 2 + 50;

// What one copy saw: its number, how its flight went, the kill list and the
// lobby's rows after the flight.
struct Seen {
  int32_t number = -1;
  int32_t frames = 0;
  int32_t rounds_fired = 0;
  std::array<int32_t, MAX_CONNECTIONS> scores{};
  std::vector<std::string> rows;   // "name|aircraft|score"
  std::vector<std::string> notes;  // how it went, shown when it fails
};

std::ostream& operator<<(std::ostream& out, const Seen& seen) {
  out << "number " << seen.number << ", " << seen.frames << " frames, " << seen.rounds_fired << " rounds";
  for (const std::string& note : seen.notes) out << "; " << note;
  return out;
}

void write_seen(const std::string& file, const Seen& seen) {
  std::ofstream out(file);
  out << "number " << seen.number << "\nframes " << seen.frames << "\nrounds " << seen.rounds_fired << '\n';
  for (int32_t c = 0; c < MAX_CONNECTIONS; ++c) out << "score " << c << ' ' << seen.scores[c] << '\n';
  for (const std::string& row : seen.rows) out << "row " << row << '\n';
  for (const std::string& note : seen.notes) out << "note " << note << '\n';
}

bool read_seen(const std::string& file, Seen& seen) {
  std::ifstream in(file);
  std::string kind;
  bool any = false;
  while (in >> kind) {
    any = true;
    if (kind == "number") {
      in >> seen.number;
    } else if (kind == "frames") {
      in >> seen.frames;
    } else if (kind == "rounds") {
      in >> seen.rounds_fired;
    } else if (kind == "score") {
      int32_t c = 0;
      in >> c;
      if (c >= 0 && c < MAX_CONNECTIONS) in >> seen.scores[static_cast<size_t>(c)];
    } else {
      std::string rest;
      std::getline(in, rest);
      if (!rest.empty() && rest[0] == ' ') rest.erase(0, 1);
      (kind == "row" ? seen.rows : seen.notes).push_back(rest);
    }
  }
  return any;
}

// The copies run side by side: in the lobby each lets its clock go no
// faster than about the real one, so that none thinks another fell silent
// while that one was merely slower to get its turns.
void pass_a_moment(int32_t ticks = 1) {
  for (int32_t i = 0; i < ticks; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ScriptedPlayer::wait_ticks(1);
  }
}

// In flight a wait for the others does the same.
void wait_for_the_others() {
  std::this_thread::sleep_for(std::chrono::milliseconds(5));
  advance_virtual_ticks(1);
}

std::string text_of(const UiObject* object) { return object && object->text.text ? object->text.text : ""; }

// The lobby's rows as the player sees them.
std::vector<std::string> lobby_rows() {
  std::vector<std::string> rows;
  for (const LoginSlot& s : network_lobby.login_slots) {
    if (!get_object_displayable(s.login_slot_graphic)) continue;
    rows.push_back(text_of(s.login_slot_text) + "|" + text_of(s.login_slot_aircraft) + "|" +
                   text_of(s.login_slot_score));
  }
  return rows;
}

bool lobby_shows_everyone() {
  std::set<std::string> names;
  for (const std::string& row : lobby_rows()) names.insert(row.substr(0, row.find('|')));
  return names == std::set<std::string>(std::begin(NAMES), std::end(NAMES));
}

bool others_gone() {
  for (int32_t c = 0; c < MAX_CONNECTIONS; ++c)
    if (c != my_connection_number && multi_player_list[c].connection_number >= 0) return false;
  return true;
}

// The player's other hand, once the helicopter is off the ground: the
// computer gunner on, Enter until the R60s are chosen, then bursts at
// whatever the sight holds until well before the minute is up, so that
// every kill reaches every copy before the flights end.
class Gunner {
 public:
  void work(int32_t frame) {
    keys_.let_go_of_taps();
    const bool ready = frame > ARM_FRAME && !vrel_landed;
    if (ready && frame % 10 == 0 && !get_silicon_gunner_state()) keys_.tap(KEY_S);
    if (ready && frame % 10 == 5 && current_weapon != WEAPON_R60_AAM) keys_.tap(KEY_ENTER);
    const bool target = silicon_gunner.current_target.kind != TARGET_NONE;
    frames_with_target += target ? 1 : 0;
    if (ready && current_weapon == WEAPON_R60_AAM && frame < CEASE_FIRE_FRAME && target && frame % 40 < 20) {
      keys_.hold(KEY_SPACE);
    } else {
      keys_.let_go(KEY_SPACE);
    }
  }
  int32_t frames_with_target = 0;

 private:
  static constexpr int32_t ARM_FRAME = 5 * FRAMES_PER_SECOND;
  static constexpr int32_t CEASE_FIRE_FRAME = 40 * FRAMES_PER_SECOND;
  flight_test::pilot_detail::PilotKeys keys_;
};

// Ctrl+Q asks whether to end the flight and waits for the answer while the
// world stands still: the player's Y comes from outside the loop, as the
// window thread would give it.
class QuitAnswer {
 public:
  ~QuitAnswer() { stop(); }
  // Ctrl+Q again now and then, in case the first came while the flight
  // could not be left (the crash view).
  void ask(int32_t frame) {
    if (frame % 40 == 0) ScriptedPlayer::tap_key(KEY_CTRL_BIT | KEY_Q);
    if (hand_.joinable()) return;
    hand_ = std::thread([this] {
      while (!done_.load()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (std::atomic_ref<int32_t>(prompt_for_game_quit).load()) ScriptedPlayer::tap_key(KEY_Y);
      }
    });
  }
  void stop() {
    done_.store(true);
    if (hand_.joinable()) hand_.join();
  }

 private:
  std::thread hand_;
  std::atomic<bool> done_{false};
};

// A stranger on the loopback: while every copy flies it sends the game's
// socket 1000 datagrams a second, broadcast, from one endpoint of its own:
// random bytes, carrier headers now and then spoilt, messages of the game's
// types at their lengths with their fields random and their senders forged.
class Flood {
 public:
  Flood(int32_t socket, std::function<bool()> all_flying, std::function<bool()> any_landed)
      : hand_([=, this] { run(socket, all_flying, any_landed); }) {}
  ~Flood() {
    done_.store(true);
    hand_.join();
  }
  int32_t sent() const { return sent_.load(); }

 private:
  void run(int32_t socket, const std::function<bool()>& all_flying, const std::function<bool()>& any_landed) {
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    const int on = 1;
    setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
    sockaddr_in own{};
    own.sin_family = AF_INET;
    own.sin_addr.s_addr = htonl(LOOPBACK_ADDRESS);
    socklen_t size = sizeof own;
    bind(fd, reinterpret_cast<sockaddr*>(&own), sizeof own);
    getsockname(fd, reinterpret_cast<sockaddr*>(&own), &size);
    const IpxAddress me = ipx_address_of({LOOPBACK_ADDRESS, ntohs(own.sin_port)});
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(LOOPBACK_BROADCAST);
    to.sin_port = htons(static_cast<uint16_t>(socket));
    uint32_t seed = 4242;
    const auto draw = [&seed] { return static_cast<uint32_t>(get_random_number(seed)); };
    while (!done_.load() && !any_landed()) {
      if (!all_flying()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        continue;
      }
      for (int32_t i = 0; i < 10; ++i) {
        const std::vector<uint8_t> datagram =
            test_support::make_flood_datagram(draw, socket, me, [](int32_t sender) { return sender; });
        sendto(fd, datagram.data(), datagram.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
        ++sent_;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    close(fd);
  }

  std::atomic<bool> done_{false};
  std::atomic<int32_t> sent_{0};
  std::thread hand_;
};

std::string preferences(int32_t socket) {
  return std::string(scripted_player::PLAYED_BEFORE_PREFERENCES) +
         "Network Broadcast=127.255.255.255\nNetwork Socket=" + std::to_string(socket) + "\n";
}

void note_how_it_went(Seen& seen, const Gunner& gunner) {
  std::ostringstream out;
  out << "server " << server_connection_number << ", failovers " << server_state.failovers << ", "
      << gunner.frames_with_target << " frames with a target, received " << net_game.counts.received
      << ", dropped";
  for (int32_t reason = 1; reason < NET_DROP_REASONS; ++reason) out << ' ' << net_game.counts.dropped[reason];
  seen.notes.push_back(out.str());
}

// One player's evening, in a process of its own.
// `file`: where it says what it saw; beside it, marks of its flight's start
// and end for the stranger.
void play(ScriptedPlayer& player, int32_t k, const std::string& file,
          const std::vector<std::string>& everyone) {
  Seen seen;
  set_network_wait_hook(wait_for_the_others);
  ASSERT_TRUE(player.click("menuscrn\\flight.bbm"));
  ASSERT_TRUE(player.click("menuscrn\\netplay.bbm"));
  ASSERT_TRUE(player.find("Takeoff")) << "the lobby";
  // The name: the button takes the keys, the old name goes, the new one is
  // typed and Return adopts it.
  ASSERT_TRUE(player.click_named("Enter name button"));
  for (int32_t i = 0; i < PLAYER_NAME_LENGTH; ++i) player.key(KEY_BACKSPACE);
  ASSERT_TRUE(player.type(NAMES[k]));
  ASSERT_TRUE(player.key(KEY_ENTER));
  ASSERT_TRUE(player.click("Deathmatch"));
  for (int32_t t = 0; t < 60 * 100 && !lobby_shows_everyone(); ++t) pass_a_moment();
  ASSERT_TRUE(lobby_shows_everyone()) << ::testing::PrintToString(lobby_rows());
  // Once everyone is there the player waits for a round or two of the
  // lobby's looks for players, so that each copy knows each name under the
  // number the others give it.
  pass_a_moment(LOBBY_ROUNDS_TICKS);

  // The players start on a ring facing out: a long turn brings the others
  // in front.
  flight_test::PilotPlan plan;
  plan.turn_degrees = 200;
  flight_test::ScriptedPilot pilot(FLIGHT_MODEL_STABLE, plan);
  Gunner gunner;
  QuitAnswer answer;
  int32_t rounds = 0, missiles = 0;
  player.on_frame([&](int32_t frame) {
    if (frame == 1) {
      test_support::write_text_file(file + "-flying", "");
      seen.number = my_connection_number;
      rounds = vrel_weapons.stations[TURRET_GUN_STATION].rounds;
      missiles = vrel_weapons.rounds_per_type[WEAPON_R60_AAM];
    }
    seen.frames = frame;
    pilot.fly(frame_time);
    gunner.work(frame);
    seen.rounds_fired = rounds - vrel_weapons.stations[TURRET_GUN_STATION].rounds + missiles -
                        vrel_weapons.rounds_per_type[WEAPON_R60_AAM];
    // The clients leave first; the server stays until they have gone.
    const bool server = is_this_machine_server();
    if (frame >= FLIGHT_FRAMES && (!server || others_gone() || frame >= FLIGHT_FRAMES + SERVER_EXTRA_FRAMES))
      answer.ask(frame);
  });
  // Takeoff, pressed again while a name is still going round; the press
  // that starts the flight returns once it is over.
  for (int32_t t = 0; t < 30 * 100 && player.frames_flown() == 0; ++t) {
    ASSERT_TRUE(player.click("Takeoff"));
    pass_a_moment(10);
  }
  answer.stop();
  test_support::write_text_file(file + "-landed", "");
  const int32_t flown = player.frames_flown();
  player.on_frame(nullptr);
  note_how_it_went(seen, gunner);
  if (flown < FLIGHT_FRAMES) write_seen(file, seen);
  ASSERT_GE(flown, FLIGHT_FRAMES);
  // Back in the lobby: the scores, once every player is shown again.
  for (int32_t t = 0; t < 90 * 100 && !lobby_shows_everyone(); ++t) pass_a_moment();
  pass_a_moment(LOBBY_ROUNDS_TICKS);
  for (int32_t c = 0; c < MAX_CONNECTIONS; ++c) seen.scores[static_cast<size_t>(c)] = multi_player_kill_record[c];
  seen.rows = lobby_rows();
  write_seen(file, seen);
  // Stay in the lobby, answering the others' looks, until each has seen
  // everyone: a copy that left at once would vanish from a slower one's rows.
  test_support::write_text_file(file + "-back", "");
  const auto all_back = [&everyone] {
    for (const std::string& f : everyone)
      if (access((f + "-back").c_str(), F_OK) != 0) return false;
    return true;
  };
  for (int32_t t = 0; t < 90 * 100 && !all_back(); ++t) pass_a_moment();
}

TEST(LobbyDeathmatch, ThreeCopiesMeetInTheLobbyFlyADeathmatchAndEndWithTheSameKillList) {
  test_support::TemporaryTree tree;
  ASSERT_GT(data_builder::build_data_tree(tree.rop()), 0);
  const int32_t socket = test::process_socket_number();
  const std::string prefs = preferences(socket);
  std::vector<std::string> files;
  std::vector<std::unique_ptr<PlayerProcess>> players;
  for (int32_t k = 0; k < PLAYERS; ++k) files.push_back(tree.in_cwd(std::string("seen-") + NAMES[k]));
  for (int32_t k = 0; k < PLAYERS; ++k) {
    players.push_back(std::make_unique<PlayerProcess>(
        [k, files](ScriptedPlayer& player) { play(player, k, files[static_cast<size_t>(k)], files); },
        tree.rop(), prefs));
  }
  const auto every = [&files](const char* mark) {
    for (const std::string& f : files)
      if (access((f + mark).c_str(), F_OK) != 0) return false;
    return true;
  };
  const auto any = [&files](const char* mark) {
    for (const std::string& f : files)
      if (access((f + mark).c_str(), F_OK) == 0) return true;
    return false;
  };
  std::optional<Flood> flood;
  flood.emplace(socket, [&] { return every("-flying"); }, [&] { return any("-landed"); });
  Seen seen[PLAYERS];
  for (int32_t k = 0; k < PLAYERS; ++k) {
    const ProcessEnd end = players[static_cast<size_t>(k)]->wait(240);
    EXPECT_TRUE(end.exited && end.exit_code == 0 && end.script_passed) << NAMES[k] << "'s program";
    EXPECT_TRUE(read_seen(files[static_cast<size_t>(k)], seen[k])) << NAMES[k] << " said nothing";
  }
  const int32_t flooded = flood->sent();
  flood.reset();
  // The Release build flies the minute in about a second of real time.
  EXPECT_GT(flooded, 200) << "a fifth of a second of the stranger's datagrams at least, while all flew";
  std::set<int32_t> numbers;
  for (int32_t k = 0; k < PLAYERS; ++k) {
    SCOPED_TRACE(::testing::PrintToString(seen[k]));
    numbers.insert(seen[k].number);
    EXPECT_GE(seen[k].frames, FLIGHT_FRAMES);
    EXPECT_EQ(seen[k].scores, seen[0].scores) << NAMES[k];
    EXPECT_EQ(seen[k].rows, seen[0].rows) << NAMES[k];
  }
  EXPECT_EQ(numbers, (std::set<int32_t>{0, 1, 2}));
  // The debrief: every player back in the lobby, with the score the kill
  // list gives once anyone has scored.
  ASSERT_EQ(seen[0].rows.size(), std::size_t{PLAYERS});
  int32_t total = 0;
  for (int32_t score : seen[0].scores) total += score;
  for (const std::string& row : seen[0].rows) {
    const std::string name = row.substr(0, row.find('|'));
    const int32_t k = static_cast<int32_t>(std::find(std::begin(NAMES), std::end(NAMES), name) - std::begin(NAMES));
    ASSERT_LT(k, PLAYERS) << row;
    const std::string score = row.substr(row.rfind('|') + 1);
    EXPECT_EQ(score, total ? std::to_string(seen[0].scores[static_cast<size_t>(seen[k].number)]) : "") << row;
  }
}

}  // namespace
}  // namespace vrel
