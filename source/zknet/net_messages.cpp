/*
 * Turns the events of a network game into messages, and arriving messages into changes to players'
 * slots, drones and lobby screens. zknet_receive decodes a packet, checks its claimed sender
 * against the connection it came by and its type against that sender's role, and only then lets
 * handle act on it. The senders fill a message, encode it and pass it to the transport. The sync
 * waits poll until the counters raised by handle reach the number of players. multi_player_list,
 * indexed by connection number, and net_game are the state that all of these share.
 */
#include "source/zknet/net_messages.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

#include "library/3dvisual/ground_objects.h"
#include "library/3dvisual/mobile_objects.h"
#include "library/3dvisual/object_library.h"
#include "library/config/preferences.h"
#include "library/debug/debug_log.h"
#include "library/install/install_lib.h"
#include "library/system/clock.h"
#include "library/system/exit_list.h"
#include "library/system/input.h"
#include "library/system/threads.h"
#include "library/ui/ui_object.h"
#include "source/avionics/comms_panel.h"
#include "source/drone/drone_tasks.h"
#include "source/drone/drone_weapons.h"
#include "source/drone/player_drone.h"
#include "source/game_loop.h"
#include "source/game_state.h"
#include "source/menus/game_flow.h"
#include "source/menus/map_screen.h"
#include "source/menus/menu_screens.h"
#include "source/menus/mission_select.h"
#include "source/menus/modem_screen.h"
#include "source/menus/network_screen.h"
#include "source/models/arcade_model.h"
#include "source/models/flight_model.h"
#include "source/warmodel/war_model.h"
#include "source/weapons/silicon_gunner.h"
#include "source/weapons/targets.h"
#include "source/weapons/weapon_table.h"
#include "source/weapons/weapon_rounds.h"
#include "source/zknet/kill_lists.h"
#include "source/zknet/links.h"
#include "source/zknet/net_server.h"

namespace vrel {

// 0 for a peer-to-peer game, otherwise a game with a server.
int32_t client_server = 0;
// Can be -1 while this machine has no number yet, so it needs an is_index check before it is used
// as an index.
int32_t my_connection_number = 0;
int32_t server_connection_number = 0;
// Indexed by connection number. A negative connection_number inside an entry marks a slot that
// holds no player.
PlayerListEntry multi_player_list[MAX_CONNECTIONS] = {};
int32_t network_active = 0;
NetGameSession net_game;

void clear_multi_player_list() {
  for (PlayerListEntry& entry : multi_player_list) {
    // The whole entry is reset, so the next player in the slot inherits no name, status or drone
    // from the one before.
    entry = PlayerListEntry{};
    entry.connection_number = PLAYER_SLOT_FREE;
  }
}

void free_players_without_connection() {
  for (int32_t c = 0; c < MAX_CONNECTIONS; ++c) {
    PlayerListEntry& entry = multi_player_list[c];
    // Slots that hold no player are skipped, so the sweep does not turn a departed mark into a
    // free one.
    if (entry.connection_number < 0 || is_connection_valid(c)) continue;
    entry = PlayerListEntry{};
    entry.connection_number = PLAYER_SLOT_FREE;
  }
}

namespace {

// The comma expression runs the clearing during static initialisation, so that the slots read as
// free and not as connection 0 before any set-up call.
const bool multi_player_list_cleared = (clear_multi_player_list(), true);

constexpr uint32_t CHECK_NETWORK_PRIORITY = 10000;
constexpr uint32_t CHECK_NETWORK_STACK = 32000;
constexpr int32_t INIT_SYNC_RESEND_TICKS = 2000;
constexpr int32_t INIT_SYNC_SENDS = 7;
constexpr int32_t FRAME_SYNC_FIRST_TICKS = 200;
constexpr int32_t FRAME_SYNC_RESEND_TICKS = 400;
constexpr int32_t FRAME_SYNC_ATTEMPTS = 5;
constexpr int32_t SERVER_ANSWER_TICKS = 2000;

NetworkWaitHook wait_hook = nullptr;

bool in_flight() { return game_loop_active != 0; }
bool is_index(int32_t c) { return c >= 0 && c < MAX_CONNECTIONS; }
// False for -1 even while this machine has no number itself, so an unnumbered sender is not taken
// for this machine.
bool is_me(int32_t c) { return c == my_connection_number && is_index(my_connection_number); }
bool peer_to_peer() { return client_server == 0; }
bool two_player_screen_mode() {
  return game_mode == GAME_MODE_COMBAT || game_mode == GAME_MODE_COOPERATIVE ||
         game_mode == GAME_MODE_PILOT_GUNNER || game_mode == GAME_MODE_ZARNOK_COOPERATIVE;
}
bool cooperative_mode() { return game_mode == GAME_MODE_COOPERATIVE || game_mode == GAME_MODE_ZARNOK_COOPERATIVE; }
// Only clears the loop's flag; a handler that calls it carries on and may still remove drones.
void end_flight() { game_loop_active = 0; }

// Cut to the field; `from` may be `to` itself.
void copy_name(char (&to)[PLAYER_NAME_LENGTH + 1], const char* from) {
  // Going through a zeroed local buffer lets source and target overlap and fills the rest of the
  // field with zeros. A null source gives an empty name.
  char name[PLAYER_NAME_LENGTH + 1] = {};
  if (from) std::memcpy(name, from, strnlen(from, PLAYER_NAME_LENGTH));
  std::memcpy(to, name, sizeof name);
}

// The format must take exactly one string. The finished line is cut to 63 characters.
void show(const char* format, const char* text, int32_t priority, int32_t duration) {
  char line[64];
  std::snprintf(line, sizeof line, format, text);
  add_comms_panel_message(line, priority, duration);
}

void show_player_count(int32_t duration) {
  char line[32];
  if (net_game.number_of_players > 0) {
    std::snprintf(line, sizeof line, "%d players", net_game.number_of_players);
    add_comms_panel_message(line, 3, duration);
  } else {
    add_comms_panel_message("No players!", 3, duration);
  }
}

// 0 means that the product has no network helicopter; update_my_connection_number then leaves the
// slot's helicopter as it is.
int32_t own_object_number() {
  if (product_number == ZARNOK_PRODUCT_NUMBER) return ZARNOK_NET_HELICOPTER;
  if (product_number == VREL_PRODUCT_NUMBER) return VREL_NET_HELICOPTER;
  return 0;
}

// The player's own helicopter, when the slot's drone is it and it still flies.
bool is_own_live_drone(const Drone* drone) { return drone && drone == user_drone && !drone->killed; }

// Takes a departed player's helicopter out of the world.
void take_out(PlayerListEntry& entry) {
  // A repeated leave message stops here, so the helicopter is removed from the world once. The
  // departed mark set below also makes role_allows refuse the slot's later flight messages.
  if (!entry.drone || entry.drone->killed || entry.connection_number < 0) return;
  remove_mobile_object(&entry.drone->instance);
  entry.drone->killed = 1;
  entry.connection_number = PLAYER_SLOT_DEPARTED;
}

void stop_following_and_end() {
  // Losing the mate ends only a flight that was following it; otherwise the player flies on alone.
  if (!following_mate) return;
  following_mate = 0;
  end_flight();
}

// A remote report into the slot through the drones' own checks.
NetDropReason take_report(int32_t sender, const NetMessage& m, bool position) {
  // The report starts as a copy of the slot, so the fields that this message does not carry keep
  // their last values. A position fills place, attitude and speed; a shot fills weapon and target.
  PlayerListEntry report = multi_player_list[sender];
  if (position) {
    report.x = m.position[0];
    report.y = m.position[1];
    report.z = m.position[2];
    report.attitude = m.attitude;
    report.airspeed = m.airspeed;
  } else {
    report.fired_weapon_type = m.weapon_type;
    report.round_parameter = m.round_state;
    report.target_kind = m.target_kind;
    std::copy(std::begin(m.target_data), std::end(m.target_data), std::begin(report.target_data));
    // The wire names a drone target by drone then task number; the entry
    // keeps task then drone, as the remote drone's weapons look it up.
    const bool gun = m.weapon_type == WEAPON_CHAIN_GUN || m.weapon_type == WEAPON_TURRET_GUN;
    // Only the turret gun's message carries its barrel; a chain gun's burst
    // starts from the helicopter as last reported.
    if (m.weapon_type == WEAPON_CHAIN_GUN) {
      report.target_data[0] = report.x;
      report.target_data[1] = report.y;
      report.target_data[2] = report.z;
    }
    if (!gun && m.target_kind == TARGET_MOBILE_OBJECT) {
      // Drone 3 of task 12, for example, arrives as 3, 12 and is kept as 12, 3.
      report.target_data[0] = m.target_data[1];
      report.target_data[1] = m.target_data[0];
    }
  }
  return accept_remote_player_report(sender, report) ? NET_ACCEPTED : NET_DROP_FIELD;
}

void retarget(Drone* drone, const NetMessage& m) {
  // The old target goes first whatever the message names, so a target kind of 0, or an object that
  // is not found, leaves the drone without a target.
  if (drone->target) release_target_sanely(drone->target);
  drone->target = nullptr;
  if (m.target_kind == TARGET_GROUND_OBJECT) {
    const Vector3 at{m.target_data[0], m.target_data[1], m.target_data[2]};
    if (GroundObjectRecord* object = locate_ground_object(at)) drone->target = designate_ground_target(object, at);
  } else if (m.target_kind == TARGET_MOBILE_OBJECT) {
    // The lookup takes the task number first while the wire puts the drone number first, hence the
    // crossed indices.
    if (Drone* target = find_drone_given_droneid_and_taskid(m.target_data[1], m.target_data[0]))
      drone->target = get_drone_as_target(target);
  }
}

// Presses a front-end object as the partner's machine did; the event's y
// of -1 keeps its handler from sending the selection back.
void press(UiObject* object, const NetEventFields& fields) {
  // A button that does not exist at the moment is null, and the partner's press on it is ignored.
  if (!object) return;
  InputEvent event{fields.type, fields.z, fields.x, -1, fields.time};
  notify(object, &event);
}

void replay_menu_selection(const NetMessage& m) {
  NetEventFields event = m.event;
  switch (m.menu_code) {
    case MENU_SELECTION_VURAV: press(world_screen_vurav_button, event); break;
    case MENU_SELECTION_AFGHAN: press(world_screen_afghan_button, event); break;
    case MENU_SELECTION_LOAD_MISSION:
      // The load press uses the list line that was mirrored last instead of its own x, so that
      // this machine loads the mission the partner had selected.
      event.x = net_game.last_remote_list_line;
      press(mission_selection_load_button, event);
      break;
    case MENU_SELECTION_MISSION_LINE:
      // Kept for the load selection, which arrives as a message of its own.
      net_game.last_remote_list_line = event.x;
      update_mission_select_info_box(event.x);
      if (mission_selection_list) {
        InputEvent e{event.type, event.z, event.x, -1, event.time};
        notify_mission_selection_list(mission_selection_list, &e);
      }
      break;
    case MENU_SELECTION_TAKE_OFF: press(map_takeoff_button, event); break;
    case MENU_SELECTION_NETWORK_OFF:
      // The senders and polls that test this flag do nothing from here on.
      network_active = 0;
      net_game.number_of_players = 0;
      break;
    default:
      // The two-player screen's own buttons replay there.
      replay_two_player_selection(m.menu_code, event.x);
      break;
  }
}

// A client that took off while this machine, its server, is still in the
// lobby: told to wait, and counted as there once this machine takes off, so
// the players need not all take off within the server's own wait.
NetDropReason take_early_client_sync(PlayerListEntry& slot, const NetMessage& m, int32_t sender) {
  if (!is_known_net_object(m.helicopter_object)) return NET_DROP_FIELD;
  // Answered before the repeat check, so a client that asks again is told again to wait, while its
  // slot is marked only once.
  send_net_message(make_net_message(NET_SERVER_WAITING), sender);
  if (slot.status & PLAYER_SYNCHRONISED) return NET_ACCEPTED;
  slot.status |= PLAYER_SYNCHRONISED;
  slot.helicopter_object = m.helicopter_object;
  update_network_logins();
  return NET_ACCEPTED;
}

// A player left its flight while this machine is in the lobby: it is no
// longer shown in flight, nor counted when this machine takes off.
NetDropReason leave_lobby_flight(PlayerListEntry& slot) {
  // Only the two flight marks go; the player keeps its slot, name and number.
  slot.status = static_cast<uint8_t>(slot.status & ~(PLAYER_READY | PLAYER_SYNCHRONISED));
  update_network_logins();
  return NET_ACCEPTED;
}

// In flight this machine looks for nobody, but a player in the lobby that
// looks for it learns its name: its row there would otherwise stay
// "Connecting ...." and keep that player's Takeoff refused. It goes as a
// find of a machine not yet numbered, since the numbers fixed in flight
// need not be the lobby's.
void answer_find_in_flight(int32_t peer) {
  NetMessage m = make_net_message(NET_FIND_PLAYERS);
  // The receiving machine's zknet_receive replaces the -1 by the connection that the packet came
  // by.
  m.sender = -1;
  m.helicopter_object = own_object_number();
  send_net_message(m, peer);
}

// Who may send what: the server's messages from the server, the client
// messages only to a server, a partner's set-up only from the partner.
bool role_allows(const NetMessage& m, int32_t peer) {
  // In flight the players are fixed: a newcomer's slot speaks for nobody.
  const bool lobby_message = m.type >= NET_FIND_PLAYERS && m.type <= NET_MY_NAME_IS;
  // Finds and names are let through because they are how a machine not yet in the list makes
  // itself known.
  if (in_flight() && !lobby_message && multi_player_list[peer].connection_number < 0) return false;
  switch (m.type) {
    case NET_SERVER_DATA:
    case NET_SERVER_READY:
    case NET_SERVER_LEFT:
    case NET_SERVER_NOMINATION:
    case NET_SERVER_WAITING:
    case NET_SCORES:
      // The server itself takes none of these, and a client takes them only from the machine it
      // currently regards as its server.
      return client_server && peer == server_connection_number && !is_me(peer);
    case NET_CLIENT_HERE:
      return client_server && is_me(server_connection_number);
    case NET_CLIENT_SYNC:
      // A client may take off before the machine that will serve it.
      return (client_server || !in_flight()) && is_me(server_connection_number);
    case NET_TWO_PLAYER_OPTIONS:
      // With exactly one other node on the channel the sender can only be the partner.
      return count_nodes() == 1;
    case NET_MENU_SELECTION:
      // With more players on the channel, only the one at connection 0 may steer the menus.
      return count_nodes() == 1 || peer == 0;
    case NET_FLAG_WON:
      return multi_player_list[peer].connection_number >= 0;
    default:
      return true;
  }
}

// The handlers; NET_ACCEPTED also for a message whose condition did not
// hold (it is ignored, as a late or repeated one may well be).
NetDropReason handle(NetMessage& m, const TransportPacket* packet) {
  const int32_t s = m.sender;
  // Only the lobby's replies and names come from a sender not yet numbered.
  static PlayerListEntry no_player;
  // An index outside the list gets the scratch entry, so slot can be bound before the type is
  // known. What is written to that entry belongs to no player.
  PlayerListEntry& slot = is_index(s) ? multi_player_list[s] : no_player;
  const bool from_another = !is_me(s);
  switch (m.type) {
    case NET_FIND_PLAYERS:
      if (in_flight()) {
        if (from_another) answer_find_in_flight(packet->peer_index);
        return NET_ACCEPTED;
      }
      // A find that carries this machine's own number must not overwrite its own slot.
      if (s == my_connection_number && is_index(my_connection_number)) return NET_ACCEPTED;
      if (!is_known_net_object(m.helicopter_object)) return NET_DROP_FIELD;
      copy_name(slot.name, m.name);
      slot.connection_number = static_cast<int8_t>(s);
      slot.helicopter_object = m.helicopter_object;
      set_connection_name(s, m.name);
      update_network_logins();
      // The connection reply goes to the asking machine alone, while the name that follows is
      // broadcast to all.
      if (network_active) send_net_message(make_net_message(NET_I_AM_CONNECTION), packet->peer_index);
      send_my_name_is(net_game.my_current_zknet_name);
      // Only connection 0 passes on the options and the weather, so a newcomer does not get
      // differing sets from several players.
      if (my_connection_number == 0 &&
          (game_mode == GAME_MODE_DEATHMATCH || game_mode == GAME_MODE_CAPTURE_THE_FLAG)) {
        send_my_preferences_are();
        network_send_weather();
      }
      return NET_ACCEPTED;
    case NET_I_AM_CONNECTION:
      if (in_flight()) return NET_ACCEPTED;
      check_network();
      net_game.number_of_players = count_nodes();
      update_my_connection_number();
      update_network_logins();
      return NET_ACCEPTED;
    case NET_COUNT_NODES:
      if (in_flight()) return NET_ACCEPTED;
      check_network();
      net_game.number_of_players = count_nodes();
      return NET_ACCEPTED;
    case NET_MY_NAME_IS: {
      if (in_flight()) return NET_ACCEPTED;
      // The box's line goes by the count as it stood before this message; number_of_players is
      // refreshed only at the end of the case.
      const int32_t before = net_game.number_of_players;
      if (s >= 0 && from_another) {
        copy_name(slot.name, m.name);
        slot.connection_number = static_cast<int8_t>(s);
        set_connection_name(s, m.name);
        if (two_player_screen_mode()) {
          if (before == 1) add_two_player_message_once("Found one other player");
          if (before > 1) add_two_player_message_once("Found more than one other player. Select another channel");
        }
      }
      update_network_logins();
      net_game.number_of_players = count_nodes();
      return NET_ACCEPTED;
    }
    case NET_GAME_OPTIONS:
      // Options are taken only in the lobby of the two modes that use them; once in flight they
      // stay fixed.
      if (in_flight() || (game_flow != GAME_FLOW_NETWORK_DEATHMATCH && game_flow != GAME_FLOW_CAPTURE_THE_FLAG))
        return NET_ACCEPTED;
      net_game.current_preferences = m.options;
      update_preferences_buttons();
      return NET_ACCEPTED;
    case NET_MENU_SELECTION:
      if (from_another) replay_menu_selection(m);
      return NET_ACCEPTED;
    case NET_WEATHER:
      wind_strength = m.wind_strength;
      wind_direction = m.wind_direction;
      return NET_ACCEPTED;
    case NET_START_GAME:
      update_network_logins();
      slot.status |= PLAYER_READY;
      set_network_buttons(0);
      return NET_ACCEPTED;
    case NET_INIT_GAME_SYNC:
      // A start message is resent until all have answered, so each player is counted once.
      // Counting repeats would bring number_init_synced up to number_of_players while somebody was
      // still missing.
      if (!peer_to_peer() || !from_another || !in_flight() || net_game.connections_init_synced[s])
        return NET_ACCEPTED;
      net_game.connections_init_synced[s] = 1;
      ++net_game.number_init_synced;
      copy_name(slot.name, m.name);
      slot.connection_number = static_cast<int8_t>(s);
      slot.x = m.position[0];
      slot.y = m.position[1];
      slot.z = m.position[2];
      // Each peer takes the seeds of connection 0, so that the war model and weapon generators
      // start alike on the machines.
      if (s == 0) {
        set_warmodel_random_seed(m.warmodel_seed);
        set_weapon_random_seed(static_cast<uint32_t>(m.weapon_seed));
      }
      return NET_ACCEPTED;
    case NET_POSITION: {
      if (!peer_to_peer() || !from_another || !in_flight() || net_game.connections_synced[s]) return NET_ACCEPTED;
      if (!slot.drone) return NET_DROP_NO_DRONE;
      const NetDropReason taken = take_report(s, m, true);
      // A refused report returns before the player is marked, so the frame's wait stays open for a
      // better one from the same player.
      if (taken != NET_ACCEPTED) return taken;
      net_game.connections_synced[s] = 1;
      ++net_game.number_synced;
      retarget(slot.drone, m);
      return NET_ACCEPTED;
    }
    case NET_WEAPON_FIRED:
      if (!from_another || !in_flight()) return NET_ACCEPTED;
      return take_report(s, m, false);
    case NET_KILL_USER: {
      // A player who reports its own death scores nothing for it: the
      // killer's machine tells of the kill it scores.
      if (client_server && is_me(server_connection_number) && m.value_a != s) {
        show("%s Scored", slot.name, 3, 200);
        // The server keeps the count and sends the table round; the other machines copy it in the
        // NET_SCORES case.
        ++multi_player_kill_record[s];
        server_send_score();
      }
      PlayerListEntry& victim = multi_player_list[m.value_a];
      // A further report on a victim already marked killed stops here, so its drone is not removed
      // twice.
      if (!from_another || !in_flight() || !victim.drone || victim.drone->killed) return NET_ACCEPTED;
      if (is_me(m.value_a)) {
        general_user_killed();
        if (game_mode == GAME_MODE_PILOT_GUNNER) end_flight();
        return NET_ACCEPTED;
      }
      if (client_server) show("%s killed", victim.name, 3, 200);
      if (game_mode == GAME_MODE_PILOT_GUNNER) {
        end_flight();
      } else if (cooperative_mode() && following_mate) {
        stop_following_and_end();
      } else {
        // Without a server, or with one, the other players' machines take the victim out by
        // themselves; the flight goes on.
        remove_multi_drone(victim.drone);
      }
      return NET_ACCEPTED;
    }
    case NET_USER_KILLED: {
      if (!in_flight() || !from_another) return NET_ACCEPTED;
      if (game_mode == GAME_MODE_PILOT_GUNNER) end_flight();
      if (cooperative_mode()) stop_following_and_end();
      // A player's drone bears its connection number within its task, so the sender's number
      // serves as the drone number here.
      Drone* drone = find_drone_given_droneid_and_taskid(m.value_b, s);
      // A report that happens to point at this player's own flying helicopter does not remove it.
      if (drone && !is_own_live_drone(drone) && !drone->killed) remove_multi_drone(drone);
      return NET_ACCEPTED;
    }
    case NET_LEFT_GAME:
      if (!in_flight()) return leave_lobby_flight(slot);
      if (!peer_to_peer() || !from_another) return NET_ACCEPTED;
      // The sync waits compare with this count. If a player that left were not taken off it, each
      // frame would wait out its full time limit. It is held at 0 against a surplus message.
      net_game.number_of_players = std::max(0, net_game.number_of_players - 1);
      show("%s left", slot.name, 3, 400);
      show_player_count(400);
      if (game_mode == GAME_MODE_COMBAT || game_mode == GAME_MODE_PILOT_GUNNER) {
        end_flight();
        if (game_mode == GAME_MODE_PILOT_GUNNER) return NET_ACCEPTED;
      }
      if (cooperative_mode()) stop_following_and_end();
      if (slot.drone && !slot.drone->killed) {
        remove_mobile_object(&slot.drone->instance);
        slot.drone->killed = 1;
      }
      return NET_ACCEPTED;
    case NET_LEFT_NETWORK:
      if (!from_another) return NET_ACCEPTED;
      if (!in_flight()) {
        // Gone for good: its row goes now, not after the silence that the lobby purges.
        unregister_connection(packet->peer_index);
        // Must follow the unregistering, since it frees only the slots whose connection is no
        // longer valid.
        free_players_without_connection();
        net_game.number_of_players = count_nodes();
        // The rows after it moved up a number: the others tell theirs again.
        broadcast_find_connections();
        return NET_ACCEPTED;
      }
      show("%s LEFT", slot.name, 3, 400);
      show_player_count(400);
      // Free to begin with; the slot becomes departed below if its helicopter was still flying and
      // had to be taken out.
      slot.connection_number = PLAYER_SLOT_FREE;
      if (game_mode == GAME_MODE_PILOT_GUNNER) end_flight();
      if (slot.drone && !slot.drone->killed) {
        remove_mobile_object(&slot.drone->instance);
        slot.drone->killed = 1;
        slot.connection_number = PLAYER_SLOT_DEPARTED;
      }
      return NET_ACCEPTED;
    case NET_RESTARTING:
      if (!in_flight()) return NET_ACCEPTED;
      if (game_mode == GAME_MODE_PILOT_GUNNER) end_flight();
      if (!from_another || !slot.drone) return NET_ACCEPTED;
      // The restart can arrive while this machine still shows the old helicopter flying. It is
      // removed first, so that the revival does not act on a live drone.
      if (!slot.drone->killed) remove_multi_drone(slot.drone);
      slot.x = m.position[0];
      slot.y = m.position[1];
      slot.z = m.position[2];
      slot.attitude = m.attitude;
      // Slot and drone both get the new place before the revival, so that the helicopter does not
      // reappear where it was lost.
      slot.drone->viewpoint.x = m.position[0];
      slot.drone->viewpoint.y = m.position[1];
      slot.drone->viewpoint.z = m.position[2];
      slot.drone->viewpoint.matrix = m.attitude;
      revive_multi_drone(slot.drone, slot.helicopter_object);
      show("%s restored", slot.name, 2, 200);
      return NET_ACCEPTED;
    case NET_CRASHED:
      if (!in_flight() || !from_another) return NET_ACCEPTED;
      if (is_remote_players_mode(game_mode)) show("%s crashed", slot.name, 2, 200);
      // In pilot-gunner mode the partner's crash is this machine's crash as well.
      if (game_mode == GAME_MODE_PILOT_GUNNER) set_die_flag(DIE_CRASH_LANDING);
      if (cooperative_mode()) stop_following_and_end();
      if (slot.drone && !is_own_live_drone(slot.drone) && !slot.drone->killed) remove_multi_drone(slot.drone);
      return NET_ACCEPTED;
    case NET_CRASHED_INTO_YOU: {
      if (!in_flight() || !from_another) return NET_ACCEPTED;
      // value_a is the number of the drone that was hit. For a player's helicopter that equals its
      // connection number, which tells whether this machine was the one hit.
      if (is_me(m.value_a)) {
        general_user_killed();
        return NET_ACCEPTED;
      }
      show("%s collided", slot.name, 2, 200);
      Drone* drone = find_drone_given_droneid_and_taskid(m.value_b, m.value_a);
      if (drone && !is_own_live_drone(drone) && !drone->killed) remove_multi_drone(drone);
      return NET_ACCEPTED;
    }
    case NET_CHAFF:
    case NET_FLARES: {
      if (!from_another || !in_flight()) return NET_ACCEPTED;
      // In pilot-gunner mode the partner's chaff and flares leave from the helicopter in this
      // machine's own slot; in other modes from the sender's.
      const int32_t whose = game_mode == GAME_MODE_PILOT_GUNNER ? my_connection_number : s;
      if (!is_index(whose)) return NET_ACCEPTED;
      Drone* drone = multi_player_list[whose].drone;
      if (!drone) return NET_DROP_NO_DRONE;
      if (m.type == NET_CHAFF) drone_do_chaff(drone);
      else drone_do_flare(drone);
      return NET_ACCEPTED;
    }
    case NET_PILOT_GUNNER:
      if (!peer_to_peer() || !in_flight() || !from_another || die_flag != DIE_FLYING || net_game.connections_synced[s])
        return NET_ACCEPTED;
      // The mark makes a second packet within the same frame count for nothing until
      // network_wait_for_sync clears it. The packet is only stored here; general_wait_sync applies
      // it when it sees the packet counter change.
      net_game.connections_synced[s] = 1;
      ++net_game.number_synced;
      std::memcpy(net_game.received_pilot_gunner, m.pilot_gunner, PILOT_GUNNER_PACKET_BYTES);
      ++net_game.pilot_gunner_packets;
      return NET_ACCEPTED;
    case NET_MOBILE_KILLS:
      // Copied first because do_their_kills reads its records from the shared list and not from
      // the message.
      std::copy(m.kills, m.kills + m.kill_count, kill_lists.their_kills_this_frame);
      kill_lists.num_their_kills = m.kill_count;
      do_their_kills(m.kill_count);
      return NET_ACCEPTED;
    case NET_GROUND_KILLS:
      // The same order as for the mobile kills: do_their_gobs works on the shared list.
      std::copy(m.ground_kills, m.ground_kills + m.ground_kill_count, kill_lists.their_gobs_this_frame);
      kill_lists.num_their_gobs = m.ground_kill_count;
      do_their_gobs(m.ground_kill_count);
      return NET_ACCEPTED;
    case NET_FLAG_WON:
      end_flight();
      net_game.flag_shown[s] = m.value_b == 2 ? 2 : 1;
      return NET_ACCEPTED;
    case NET_CLIENT_HERE: {
      if (!in_flight() || !from_another) return NET_ACCEPTED;
      const NetDropReason taken = take_report(s, m, true);
      if (taken != NET_ACCEPTED) return taken;
      slot.client_time = m.time_figure;
      slot.status |= PLAYER_CLIENT_STATE;
      slot.last_update_time = packet->receive_time - server_state.network_ping_timer;
      return NET_ACCEPTED;
    }
    case NET_SERVER_DATA:
      take_server_data(m);
      return NET_ACCEPTED;
    case NET_SERVER_READY:
      server_state.server_in_game = 1;
      // The first wait for data starts with a full 2000 ticks.
      server_state.time_for_server_to_answer = clock() + SERVER_ANSWER_TICKS;
      set_sort_connections(0);
      return NET_ACCEPTED;
    case NET_SERVER_LEFT:
      take_server_left(packet->peer_index);
      return NET_ACCEPTED;
    case NET_CLIENT_LEFT:
      if (!in_flight()) return leave_lobby_flight(slot);
      take_out(slot);
      show("%s left", slot.name, 2, 200);
      return NET_ACCEPTED;
    case NET_SERVER_NOMINATION:
      if (!in_flight()) return NET_ACCEPTED;
      become_server(m.time_figure);
      return NET_ACCEPTED;
    case NET_SERVER_WAITING:
      take_server_waiting();
      return NET_ACCEPTED;
    case NET_SCORES:
      if (is_me(server_connection_number)) return NET_ACCEPTED;
      for (int32_t c = 0; c < MAX_CONNECTIONS; ++c) {
        // Only a count that differs from the known one is announced, so a repeated table shows
        // nothing. The copy after the comparison brings this machine level with the server.
        if (multi_player_kill_record[c] != m.scores[c]) show("%s Scored", multi_player_list[c].name, 3, 200);
        multi_player_kill_record[c] = m.scores[c];
      }
      return NET_ACCEPTED;
    case NET_CLIENT_SYNC: {
      if (!is_index(my_connection_number)) return NET_ACCEPTED;
      if (!in_flight()) return take_early_client_sync(slot, m, s);
      // In flight the server accepts a client only once it is synchronised itself, and each client
      // once. Until then the message has no effect, and the client has to send it again.
      if (!(multi_player_list[my_connection_number].status & PLAYER_SYNCHRONISED) ||
          (slot.status & PLAYER_SYNCHRONISED))
        return NET_ACCEPTED;
      if (!is_known_net_object(m.helicopter_object)) return NET_DROP_FIELD;
      slot.status |= PLAYER_SYNCHRONISED;
      slot.helicopter_object = m.helicopter_object;
      return NET_ACCEPTED;
    }
    case NET_TWO_PLAYER_OPTIONS:
      take_two_player_options(m.two_player);
      return NET_ACCEPTED;
    default:
      return NET_ACCEPTED;
  }
}

bool any_network_thread() { return net_game.network_thread_id != 0; }

}  // namespace

// ------------------------------------------------------------ the receive path

void zknet_receive(const TransportPacket* packet) {
  NetMessageCounts& counts = net_game.counts;
  ++counts.received;
  // 2 KiB, kept off the small thread stacks; the decoder writes every field
  // its type carries, and a handler reads no other.
  static NetMessage message;
  NetDropReason reason = decode_net_message(packet->payload, packet->length, &message);
  const int32_t peer = packet->peer_index;
  if (reason == NET_ACCEPTED) {
    // These two types carry no sender of their own, so it is filled in from the connection that
    // the packet came by.
    const bool no_sender_field = message.type == NET_SERVER_DATA || message.type == NET_TWO_PLAYER_OPTIONS;
    // Checked before role_allows, which uses the connection number as an index into the player
    // list.
    if (!is_index(peer) || !is_connection_valid(peer)) {
      reason = NET_DROP_SENDER;
    } else if (no_sender_field || (message.sender == -1 && message.type == NET_FIND_PLAYERS)) {
      // An unnumbered machine's find also takes the connection's number, so that handle can give
      // it a slot. For other messages a stated sender must match the connection; -1 is passed on
      // as it is.
      message.sender = peer;
    } else if (message.sender != -1 && message.sender != peer) {
      reason = NET_DROP_SENDER;
    }
  }
  if (reason == NET_ACCEPTED && !role_allows(message, peer)) reason = NET_DROP_ROLE;
  if (reason == NET_ACCEPTED) {
    // Set before the handler runs, so that it names the sender of the message being handled.
    net_game.remote_connection_number = message.sender;
    reason = handle(message, packet);
  }
  if (reason != NET_ACCEPTED) ++counts.dropped[reason];
}

void poll_network_messages() {
  if (!network_active) return;
  check_network();
  do_network_receive();
}

// ------------------------------------------------------------ start and names

void initialise_zknet() {
  if (network_active) {
    // The thread is created once; a later call finds its id and only resets the session's state.
    if (!any_network_thread())
      net_game.network_thread_id =
          static_cast<int32_t>(create_thread("Check Network", check_network_in_background, CHECK_NETWORK_STACK));
    char name[PLAYER_NAME_LENGTH + 1] = {};
    // No stored name and an empty one are treated alike, so the player always has something to
    // show in the lobby.
    if (!get_preferences_string("Network Name", name, sizeof name) || name[0] == '\0')
      std::snprintf(name, sizeof name, "%s", NO_PLAYER_NAME);
    copy_name(net_game.my_current_zknet_name, name);
    // The old number does not carry over; update_my_connection_number takes the one that the
    // transport gives.
    my_connection_number = -1;
    std::fill(std::begin(net_game.connections_synced), std::end(net_game.connections_synced), 0);
    std::fill(std::begin(net_game.connections_init_synced), std::end(net_game.connections_init_synced), 0);
    // Ready and synchronised marks of an earlier flight would otherwise count for the next one.
    for (PlayerListEntry& e : multi_player_list)
      e.status = static_cast<uint8_t>(e.status & ~(PLAYER_READY | PLAYER_SYNCHRONISED));
  }
  initialise_multi_player_data();
  register_network_receive(zknet_receive);
  // This function can run more than once, and the flag keeps the exit routine from being
  // registered a second time.
  if (!net_game.exit_callback_registered) {
    net_game.exit_callback_registered = 1;
    register_exit(notify_users_that_left_network);
  }
}

void check_network_in_background() {
  register_network_receive(zknet_receive);
  set_thread_non_graphics();
  set_priority(CHECK_NETWORK_PRIORITY);
  for (;;) {
    poll_network_messages();
    // Once a clock tick: a copy waiting in the lobby rests in between
    // rather than polling for as long as it is given the processor.
    sleep(1);
  }
}

void broadcast_find_connections() {
  if (!network_active) return;
  // Brought up to date first, because the number goes into the message as its sender.
  update_my_connection_number();
  update_network_logins();
  NetMessage m = make_net_message(NET_FIND_PLAYERS);
  // Before this machine has its number it still knows its own helicopter.
  m.helicopter_object = own_object_number();
  if (is_index(my_connection_number) && multi_player_list[my_connection_number].helicopter_object != 0)
    m.helicopter_object = multi_player_list[my_connection_number].helicopter_object;
  uint8_t bytes[NET_PACKET_BYTES];
  broadcast_packet(bytes, encode_net_message(m, bytes));
  check_network();
}

void send_my_name_is(const char* name) {
  if (network_active) {
    NetMessage m = make_net_message(NET_MY_NAME_IS);
    // make_net_message has filled in the stored name. It is overwritten here because the new name
    // is stored only by set_my_name_is below, after the broadcast.
    copy_name(reinterpret_cast<char(&)[PLAYER_NAME_LENGTH + 1]>(m.name), name ? name : NO_PLAYER_NAME);
    uint8_t bytes[NET_PACKET_BYTES];
    broadcast_packet(bytes, encode_net_message(m, bytes));
    check_network();
  }
  set_my_name_is(name);
}

void set_my_name_is(const char* name) {
  if (!network_active) return;
  update_my_connection_number();
  update_network_logins();
  // Without a number there is no slot to name. The new name is then not stored either, neither for
  // the session nor in the preferences.
  if (!is_index(my_connection_number)) return;
  // The caller may pass this very field, as network_send_weather does; copy_name allows for it.
  copy_name(net_game.my_current_zknet_name, name ? name : NO_PLAYER_NAME);
  PlayerListEntry& own = multi_player_list[my_connection_number];
  copy_name(own.name, net_game.my_current_zknet_name);
  own.connection_number = static_cast<int8_t>(my_connection_number);
  set_connection_name(my_connection_number, net_game.my_current_zknet_name);
  update_network_logins();
  set_preferences_string("Network Name", net_game.my_current_zknet_name);
}

void update_my_connection_number() {
  const int32_t mine = get_my_connection();
  // When the number changes, the slot left behind goes back to its waiting name, so that the
  // player does not appear in two rows.
  if (mine != my_connection_number && is_index(my_connection_number)) {
    copy_name(multi_player_list[my_connection_number].name, "Connecting ....");
    multi_player_list[my_connection_number].helicopter_object = 0;
  }
  my_connection_number = mine;
  if (is_index(mine) && own_object_number() != 0) multi_player_list[mine].helicopter_object = own_object_number();
}

// ------------------------------------------------------------ senders

NetMessage make_net_message(int32_t type) {
  NetMessage m;
  m.type = type;
  // The cast treats the field as an array of PLAYER_NAME_LENGTH + 1 characters, so the message's
  // name has to be that long.
  copy_name(reinterpret_cast<char(&)[PLAYER_NAME_LENGTH + 1]>(m.name), net_game.my_current_zknet_name);
  m.sender = my_connection_number;
  return m;
}

void send_net_message(const NetMessage& message, int32_t connection) {
  uint8_t bytes[SERVER_DATA_BYTES];
  const int32_t length = encode_net_message(message, bytes);
  // A length of 0 means that the encoder produced nothing, and nothing is sent.
  if (length == 0) return;
  // A negative connection addresses all the others.
  if (connection < 0) send_all_connections(bytes, length);
  else send_packet(connection, bytes, length);
  check_network();
}

void send_my_preferences_are() {
  if (!network_active) return;
  NetMessage m = make_net_message(NET_GAME_OPTIONS);
  m.options = net_game.current_preferences;
  send_net_message(m);
}

void network_send_weather() {
  if (!network_active) return;
  NetMessage m = make_net_message(NET_WEATHER);
  m.wind_strength = wind_strength;
  m.wind_direction = wind_direction;
  send_net_message(m);
  set_my_name_is(net_game.my_current_zknet_name);
}

void network_send_start_game_message() {
  if (!network_active) return;
  // The options go ahead of the start message, so that the other machines have the current ones
  // before they are told to start.
  send_my_preferences_are();
  send_net_message(make_net_message(NET_START_GAME));
}

void network_send_menu_selection(int32_t code, const InputEvent* event) {
  if (!network_active) return;
  NetMessage m = make_net_message(NET_MENU_SELECTION);
  m.menu_code = code;
  if (event) m.event = {event->type, event->z, event->x, -1, event->time};
  send_net_message(m);
}

void network_send_init_game_sync() {
  if (!network_active) return;
  // The code only labels the fatal message: 20 for this sender, 21 for the start wait and 19 for
  // the frame wait.
  not_client_server_check(20);
  if (my_connection_number == -1)
    VREL_FATAL("Network not setup correctly. Please check network connection and installation");
  NetMessage m = make_net_message(NET_INIT_GAME_SYNC);
  Task* own_task = user_drone ? user_drone->task : get_first_task();
  // The own drone is the one in the task that bears this machine's connection number. If there is
  // none, the position keeps the message's initial values.
  if (Drone* d = own_task ? find_drone_by_number(own_task, my_connection_number) : nullptr) {
    m.position[0] = d->viewpoint.x;
    m.position[1] = d->viewpoint.y;
    m.position[2] = d->viewpoint.z;
  }
  m.warmodel_seed = get_warmodel_random_seed();
  m.weapon_seed = static_cast<int32_t>(get_weapon_random_seed());
  send_net_message(m);
}

namespace {
// Describes the gunner's current target: a position for a ground object, the drone number and then
// the task number for a mobile one. Other kinds, and a mobile object that no drone owns, go out as
// 0, no target.
void fill_target(NetMessage& m) {
  const TargetRecord& t = silicon_gunner.current_target;
  m.target_kind = t.kind == TARGET_GROUND_OBJECT || t.kind == TARGET_MOBILE_OBJECT ? t.kind : 0;
  if (m.target_kind == TARGET_GROUND_OBJECT) {
    m.target_data[0] = t.position.x;
    m.target_data[1] = t.position.y;
    m.target_data[2] = t.position.z;
  } else if (m.target_kind == TARGET_MOBILE_OBJECT) {
    const auto* instance = static_cast<const Object3dInstance*>(t.object);
    const Drone* d = instance && instance->owner_kind == INSTANCE_OWNER_DRONE
                         ? static_cast<const Drone*>(instance->owner) : nullptr;
    if (!d) {
      m.target_kind = 0;
      return;
    }
    m.target_data[0] = d->number;
    m.target_data[1] = d->task ? d->task->number : 0;
  }
}
}  // namespace

void network_send_player_position() {
  if (!network_active || !model_vp) return;
  NetMessage m = make_net_message(NET_POSITION);
  m.position[0] = model_vp->x;
  m.position[1] = model_vp->y;
  m.position[2] = model_vp->z - POSITION_Z_OFFSET;
  m.attitude = model_vp->matrix;
  m.airspeed = model_airspeed;
  fill_target(m);
  send_net_message(m);
}

void network_send_player_fired(const WeaponRound* round) {
  if (!network_active || !round) return;
  NetMessage m = make_net_message(NET_WEAPON_FIRED);
  m.weapon_type = round->type;
  m.round_state = static_cast<int32_t>(round->random_state);
  fill_target(m);
  // A mobile target that has come back as 0 has no drone to name to the others, so the shot is not
  // reported at all.
  if (silicon_gunner.current_target.kind == TARGET_MOBILE_OBJECT && m.target_kind == 0) return;
  if (round->type == WEAPON_TURRET_GUN) {
    // For the turret gun the round's own position replaces the target data; the receiving side
    // takes it as the place where the burst starts.
    m.target_data[0] = round->position.x;
    m.target_data[1] = round->position.y;
    m.target_data[2] = round->position.z;
  }
  send_net_message(m);
}

void network_send_kill_user(int32_t connection) {
  trace_startup_step("network_send_kill_user");
  if (!network_active || !is_index(connection)) return;
  // This machine's own helicopter going down is told, not scored.
  if (client_server && !is_me(connection)) {
    // Only the server adds to the score here. A client's kill is added when this message reaches
    // the server, which then sends the new table round.
    if (is_me(server_connection_number) && is_index(my_connection_number)) {
      ++multi_player_kill_record[my_connection_number];
      server_send_score();
    }
    char line[32];
    // A client therefore shows the count from the last table it received, without the kill it is
    // just reporting.
    std::snprintf(line, sizeof line, "Score : %d",
                  is_index(my_connection_number) ? multi_player_kill_record[my_connection_number] : 0);
    add_comms_panel_message(line, 3, 200);
  }
  NetMessage m = make_net_message(NET_KILL_USER);
  m.value_a = connection;
  m.value_b = user_drone && user_drone->task ? user_drone->task->number : 0;
  send_net_message(m);
}

void network_send_user_left_game() {
  trace_startup_step("network_send_user_left_game");
  if (network_active) send_net_message(make_net_message(NET_LEFT_GAME));
}

void notify_users_that_left_network() {
  if (network_active) {
    // Has to go out while the other connections are still registered; the loop below takes them
    // away.
    send_net_message(make_net_message(NET_LEFT_NETWORK));
    for (int32_t c = 0; c < MAX_CONNECTIONS; ++c)
      if (is_connection_valid(c) && c != get_my_connection()) unregister_connection(c);
    // Cleared after the farewell, so that the senders which test it stay quiet while the socket is
    // being closed.
    network_active = 0;
  }
  close_socket(network_transport().socket_number);
  remove_network();
}

void network_send_restarting_player() {
  if (!network_active || !model_vp) return;
  NetMessage m = make_net_message(NET_RESTARTING);
  m.position[0] = model_vp->x;
  m.position[1] = model_vp->y;
  m.position[2] = model_vp->z;
  m.attitude = model_vp->matrix;
  send_net_message(m);
}

void network_send_player_crashed() {
  trace_startup_step("network_send_player_crashed");
  if (!network_active) return;
  NetMessage m = make_net_message(NET_CRASHED);
  if (user_drone) {
    m.value_a = static_cast<int16_t>(user_drone->number);
    m.value_b = static_cast<int16_t>(user_drone->task ? user_drone->task->number : 0);
  }
  send_net_message(m);
}

void network_send_player_crashed_into_you(int32_t drone_number, int32_t task_number) {
  if (!network_active) return;
  NetMessage m = make_net_message(NET_CRASHED_INTO_YOU);
  m.value_a = drone_number;
  m.value_b = task_number;
  send_net_message(m);
}

void network_send_player_chaffed() {
  if (network_active) send_net_message(make_net_message(NET_CHAFF));
}

void network_send_player_flared() {
  if (network_active) send_net_message(make_net_message(NET_FLARES));
}

void network_send_pilot_gunner(const uint8_t* packet) {
  if (!network_active) return;
  NetMessage m = make_net_message(NET_PILOT_GUNNER);
  if (packet) std::memcpy(m.pilot_gunner, packet, PILOT_GUNNER_PACKET_BYTES);
  send_net_message(m);
}

namespace {
// The frame's list in as many messages as it fills, then emptied.
template <class Record, size_t N>
void send_kill_list(int32_t type, const Record* list, int32_t& count, int32_t NetMessage::*message_count,
                    Record (NetMessage::*records)[N]) {
  constexpr int32_t per_message = static_cast<int32_t>(N);
  // Were per_message 16, a list of 40 kills would go out as messages of 16, 16 and 8. The network
  // flag is tested before each one, so the sending stops if the connection goes down in between.
  for (int32_t first = 0; network_active && first < count; first += per_message) {
    NetMessage m = make_net_message(type);
    m.*message_count = std::min(per_message, count - first);
    std::copy(list + first, list + first + m.*message_count, m.*records);
    send_net_message(m);
  }
  // The list is emptied even if the network was off and nothing went out; kills would otherwise
  // pile up until the list is full.
  count = 0;
}
}  // namespace

void send_network_mobile_kills() {
  send_kill_list(NET_MOBILE_KILLS, kill_lists.kills_this_frame, kill_lists.num_kills_this_frame,
                 &NetMessage::kill_count, &NetMessage::kills);
}

void send_network_ground_kills() {
  send_kill_list(NET_GROUND_KILLS, kill_lists.gobs_this_frame, kill_lists.num_gobs_this_frame,
                 &NetMessage::ground_kill_count, &NetMessage::ground_kills);
}

void network_send_capture_the_flag_won() {
  trace_startup_step("network_send_capture_the_flag_won");
  if (!network_active) return;
  if (is_index(my_connection_number)) net_game.flag_shown[my_connection_number] = 2;
  NetMessage m = make_net_message(NET_FLAG_WON);
  m.value_b = 2;
  send_net_message(m);
}

void send_modem_prefs() {
  // Built without make_net_message, as this type carries no sender; the receiving side takes the
  // sender from the connection.
  NetMessage m;
  m.type = NET_TWO_PLAYER_OPTIONS;
  m.two_player = current_two_player_options();
  send_net_message(m);
}

// The other machines learn of a destroyed ground object from the frame's
// ground kill list.
void network_send_ground_object_killed() {}

// ------------------------------------------------------------ waits

void not_client_server_check(int32_t code) {
  if (client_server) VREL_FATAL("client server games when should be peer-peer (%d)", code);
}

// A null hook takes the current one out; the wait loops then only poll.
void set_network_wait_hook(NetworkWaitHook hook) { wait_hook = hook; }
void run_network_wait_hook() {
  if (wait_hook) wait_hook();
}

// Trades start positions and random seeds with the peers before the flight. It returns when each
// expected player has been counted, or with the network switched off when they do not all answer.
void network_wait_for_init_sync() {
  not_client_server_check(21);
  if (!network_active) return;
  network_send_init_game_sync();
  int32_t sends = 1;
  int32_t next = clock() + INIT_SYNC_RESEND_TICKS;
  // handle raises number_init_synced from inside the poll, once for each player.
  while (network_active && net_game.number_init_synced < net_game.number_of_players) {
    poll_network_messages();
    run_network_wait_hook();
    // The difference is above 0 only when the clock has passed the time set; until then the loop
    // goes round again and polls.
    if (steps_between(next, clock()) <= 0) continue;
    // The count starts at 1 for the send above, and reaching 7 gives up instead of sending. So 6
    // messages go out, and the wait lasts about 12000 ticks in all.
    if (++sends == INIT_SYNC_SENDS) {
      // The flight goes on as if nobody else were there.
      net_game.number_of_players = 0;
      network_active = 0;
      break;
    }
    network_send_init_game_sync();
    next = clock() + INIT_SYNC_RESEND_TICKS;
  }
  // Only the count starts over. The players' marks stay set until initialise_zknet clears them, so
  // a start message that comes late is not counted again.
  net_game.number_init_synced = 0;
}

void network_wait_for_sync() {
  not_client_server_check(19);
  if (network_active) {
    // The first limit is 200 ticks and each later one 400. The sixth time-out ends the wait, so a
    // silent player holds the frame for about 200 + 5 * 400 = 2200 ticks.
    int32_t deadline = clock() + FRAME_SYNC_FIRST_TICKS;
    int32_t attempts = 0;
    while (network_active && net_game.number_synced < net_game.number_of_players) {
      poll_network_messages();
      run_network_wait_hook();
      if (steps_between(deadline, clock()) <= 0) continue;
      deadline = clock() + FRAME_SYNC_RESEND_TICKS;
      if (++attempts > FRAME_SYNC_ATTEMPTS) {
        add_comms_panel_message("Network Failed", 3, 100);
        add_comms_panel_message("Re-Syncing", 3, 100);
        // Unlike the wait before the flight, this one leaves the network on: the frame goes ahead
        // without the missing player and the next frame waits afresh.
        break;
      }
      network_send_init_game_sync();
    }
  }
  // Marks and count have to be cleared together. A mark left over would make handle ignore that
  // player's next report, and the count could not be reached again.
  std::fill(std::begin(net_game.connections_synced), std::end(net_game.connections_synced), 0);
  net_game.number_synced = 0;
}

// ------------------------------------------------------------ machines in one process

struct NetGameMachine {
  // There is one field for each global that exchange_net_game_state swaps. State that is to belong
  // to a machine needs both a field here and a swap there.
  PlayerListEntry list[MAX_CONNECTIONS];
  int32_t active = 0, client_server_flag = 0, mine = 0, server = 0;
  int32_t kill_record[MAX_CONNECTIONS] = {};
  NetGameSession session;
  ServerState server_record;
  KillLists kills;
};

// The caller owns the result and gives it back to destroy_net_game_machine. The slots are freed
// here because clear_multi_player_list works only on the global list.
NetGameMachine* make_net_game_machine() {
  auto* machine = new NetGameMachine;
  for (PlayerListEntry& e : machine->list) {
    e = PlayerListEntry{};
    e.connection_number = PLAYER_SLOT_FREE;
  }
  return machine;
}

void destroy_net_game_machine(NetGameMachine* machine) { delete machine; }

// Swaps the globals with the machine's record instead of copying them, so a second call with the
// same machine puts the earlier state back. Between the two calls the functions above act as that
// machine.
void exchange_net_game_state(NetGameMachine* machine) {
  std::swap_ranges(std::begin(multi_player_list), std::end(multi_player_list), std::begin(machine->list));
  std::swap(network_active, machine->active);
  std::swap(client_server, machine->client_server_flag);
  std::swap(my_connection_number, machine->mine);
  std::swap(server_connection_number, machine->server);
  std::swap_ranges(std::begin(multi_player_kill_record), std::end(multi_player_kill_record),
                   std::begin(machine->kill_record));
  std::swap(net_game, machine->session);
  std::swap(server_state, machine->server_record);
  std::swap(kill_lists, machine->kills);
}

}  // namespace vrel
