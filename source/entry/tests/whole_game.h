// What the whole-game scenarios share: the program in a forked process on a
// sample tree built afresh, the pictures of set moments checked against the
// references, and a sortie flown by the keys from the take-off to the landing
// at base (the route's target and back, a fight at the target).
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "library/testkit/test_support.h"
#include "source/drone/drone.h"
#include "source/game_loop.h"
#include "source/game_state.h"
#include "source/models/flight_model.h"
#include "source/tests/scripted_pilot.h"
#include "source/tests/scripted_player.h"
#include "source/weapons/damage.h"
#include "source/weapons/player_weapons.h"
#include "source/weapons/silicon_gunner.h"
#include "source/weapons/weapon_rounds.h"
#include "source/weapons/weapon_table.h"
#include "tools/data_builder/data_builder.h"

namespace vrel::whole_game {

using scripted_player::ScriptedPlayer;

constexpr double FOOT = 256.0;

// The checksums of the pictures seen at the scenario's moments, in order.
struct Moments {
  std::vector<std::pair<std::string, uint32_t>> seen;

  // The picture presented now (written when VREL_TEST_PICTURES is set).
  void see(const std::string& name) {
    seen.emplace_back(name, ScriptedPlayer::screen_checksum());
    ScriptedPlayer::write_picture(test_support::test_picture_name(name));
  }
  void see(const std::string& name, uint32_t checksum) { seen.emplace_back(name, checksum); }

  std::string text() const {
    std::ostringstream out;
    char hex[16];
    for (const auto& [name, checksum] : seen) {
      std::snprintf(hex, sizeof hex, "%08x", checksum);
      out << "moment " << name << " " << hex << "\n";
    }
    return out.str();
  }
};

// The reference of a scenario: source/entry/tests/references/game_<name>.txt.
inline std::string reference_path(const std::string& scenario) {
  return std::string(VREL_SOURCE_DIR) + "/source/entry/tests/references/game_" + scenario + ".txt";
}

// Compares the moments with the reference, or records them anew when
// VREL_REWRITE_FLIGHT_REFERENCES is set.
inline void expect_moments_as_recorded(const std::string& scenario, const std::string& moments) {
  const std::string path = reference_path(scenario);
  if (const char* rewrite = std::getenv("VREL_REWRITE_FLIGHT_REFERENCES"); rewrite && *rewrite) {
    test_support::write_text_file(path, "# The whole game, " + scenario +
                                            " (scripts/rewrite-flight-references): each moment's picture checksum\n" +
                                            moments);
    std::printf("rewrote %s\n", path.c_str());
    return;
  }
  std::map<std::string, std::string> want, got;
  std::vector<std::string> order;
  const auto read = [](const std::string& text, std::map<std::string, std::string>& into,
                       std::vector<std::string>* names) {
    std::istringstream in(text);
    std::string word, name, checksum;
    while (in >> word) {
      if (word != "moment") {
        std::getline(in, word);
        continue;
      }
      in >> name >> checksum;
      into[name] = checksum;
      if (names) names->push_back(name);
    }
  };
  read(test_support::read_text_file(path), want, nullptr);
  read(moments, got, &order);
  ASSERT_FALSE(want.empty()) << "no reference at " << path << "; record it with scripts/rewrite-flight-references";
  EXPECT_EQ(got.size(), want.size()) << "the scenario saw other moments than recorded";
  for (const std::string& name : order) {
    EXPECT_EQ(got[name], want[name]) << "the picture at " << name << " differs from the reference";
  }
}

// One weapon class fired at the fight: its rounds before and after, and the
// player's kills while it was the one selected.
struct WeaponUse {
  int32_t type = 0;
  int32_t rounds_before = 0, rounds_after = 0;
  int32_t kills = 0;
};

// A sortie of the arcade model: out along the route to its target waypoint
// at a fast cruise (the long legs under time acceleration), the computer gunner
// on at the target, each weapon selected in turn (Enter) and fired at the
// target it holds (Space), then home to the route's last waypoint, the
// let-down and the landing; the quit question the landing asks is answered
// Y. It records what the fight did.
class Sortie {
 public:
  enum Stage { OUTBOUND, FIGHT, HOMEBOUND, LANDING };

  explicit Sortie(ScriptedPlayer& player) : player_(player), pilot_(FLIGHT_MODEL_ARCADE, plan()) {}

  // The frame hook's work, once a frame.
  void fly(int32_t frame) {
    frame_ = frame;
    if (!target_ && user_drone) find_route();
    count_rounds_at_the_player();
    switch (stage_) {
      case OUTBOUND: outbound(); break;
      case FIGHT: fight(); break;
      case HOMEBOUND: homebound(); break;
      case LANDING: break;
    }
    pilot_.fly(frame_time);
    if (prompt_for_game_quit) player_.answer_quit_question(KEY_Y);
  }

  Stage stage() const { return stage_; }
  int32_t stage_frame(Stage s) const { return stage_frames_[s]; }
  const std::vector<WeaponUse>& weapons_used() const { return used_; }
  // Rounds of others that passed within 500 feet of the helicopter, frames.
  int32_t frames_shot_at() const { return shot_at_; }
  const flight_test::ScriptedPilot& pilot() const { return pilot_; }
  double feet_from_home() const {
    return home_ && model_vp ? std::hypot(home_->x - model_vp->x, home_->y - model_vp->y) / FOOT : 1e9;
  }

 private:
  static constexpr double CRUISE_HEIGHT = 150, CRUISE_KNOTS = 100;
  static constexpr double FIGHT_FEET = 2000;        // where the gunner is switched on
  static constexpr double LANDING_FEET = 200;       // the pad's circle, as the landing counts it
  static constexpr int32_t FIRE_FRAMES = 200;       // each weapon's burst
  static constexpr double AIMED = 0.03;             // radians off the target's bearing
  static constexpr double UNHURRIED_FEET = 3000;    // flown at normal speed before slowing down
  static constexpr int32_t HURRIED = 4;             // the time acceleration of the long legs

  static flight_test::PilotPlan plan() {
    flight_test::PilotPlan p;
    p.circuit_height = CRUISE_HEIGHT;
    p.cruise_speed = CRUISE_KNOTS;
    p.turn_degrees = 1e9;  // the route, not the circuit's turn, ends the flying
    return p;
  }

  static int32_t player_kills() {
    return damage_state.drone_kills[KILL_BY_PLAYER] + damage_state.ground_kills[KILL_BY_PLAYER];
  }
  static double bearing_to(double x, double y) { return std::atan2(x - model_vp->x, y - model_vp->y); }
  static double feet_to(const Waypoint* w) { return std::hypot(w->x - model_vp->x, w->y - model_vp->y) / FOOT; }

  void enter(Stage s) {
    stage_ = s;
    stage_frames_[s] = frame_;
  }

  void find_route() {
    for (Waypoint* w = user_drone->first_waypoint; w; w = w->next) {
      if (w->type == WAYPOINT_TARGET) target_ = w;
      home_ = w;
    }
  }

  void count_rounds_at_the_player() {
    if (!model_vp || !user_drone) return;
    for (const WeaponRound& r : round_pool.rounds_in_flight) {
      if (!r.type || (r.shooter && r.shooter->object == &user_drone->instance)) continue;
      if (std::hypot(r.position.x - model_vp->x, r.position.y - model_vp->y) < 500 * FOOT) {
        ++shot_at_;
        return;
      }
    }
  }

  // The long legs under time acceleration (Tab doubles it a press) once
  // the climb is done, and normal speed (Esc) again for what needs care.
  void hurry(bool far) {
    const bool hurrying = far && pilot_.phase() == flight_test::PILOT_TURN;
    if (hurrying && accelerated_time < HURRIED) ScriptedPlayer::tap_key(KEY_TAB);
    if (!hurrying && accelerated_time != 1) ScriptedPlayer::tap_key(KEY_ESCAPE);
  }

  void outbound() {
    if (!target_) return;
    const double feet = feet_to(target_);
    hurry(feet > FIGHT_FEET + UNHURRIED_FEET);
    pilot_.steer(bearing_to(target_->x, target_->y), feet > FIGHT_FEET + 1000 ? CRUISE_KNOTS : 30);
    if (feet < FIGHT_FEET) {
      ScriptedPlayer::tap_key(KEY_S);  // the computer gunner finds the target
      enter(FIGHT);
    }
  }

  // Hover facing the gunner's target; each weapon the Enter key selects in
  // turn fires a burst (the guided ones a round a press).
  void fight() {
    BinaryAngle heading = 0, pitch = 0;
    const bool target = get_heading_and_pitch_to_current_target(&heading, &pitch) != 0;
    const double off = target ? signed_angle_to_radians(heading) : 0.0;
    pilot_.steer(signed_angle_to_radians(model_heading) + off, 0);
    if (!firing_) {
      if (!target || std::fabs(off) > AIMED) return;
      if (space_) release_space();
      ScriptedPlayer::tap_key(KEY_ENTER);
      firing_ = true;
      burst_end_ = frame_ + FIRE_FRAMES;
      kills_at_start_ = player_kills();
      return;
    }
    if (used_.size() < static_cast<std::size_t>(weapon_index_ + 1) && current_weapon != WEAPON_UNARMED) {
      used_.push_back({current_weapon, get_vrel_current_weapon_rounds_left(), 0, 0});
    }
    const bool guided = current_weapon == WEAPON_ATGM_9M114 || current_weapon == WEAPON_R60_AAM;
    if (guided) {
      if (frame_ % 40 == 0) ScriptedPlayer::tap_key(KEY_SPACE);
    } else if (!space_ && current_weapon != WEAPON_UNARMED) {
      windows_key_int(KEY_SPACE);
      space_ = true;
    }
    if (frame_ < burst_end_) return;
    release_space();
    if (static_cast<int32_t>(used_.size()) == weapon_index_ + 1) {
      used_.back().rounds_after = get_vrel_current_weapon_rounds_left();
      used_.back().kills = player_kills() - kills_at_start_;
      ++weapon_index_;
    }
    firing_ = false;
    // Enter comes round to no weapon after the last.
    if (current_weapon == WEAPON_UNARMED || weapon_index_ >= MAX_WEAPONS) enter(HOMEBOUND);
  }

  void release_space() {
    if (!space_) return;
    windows_key_int(KEY_SPACE | KEY_RELEASE);
    space_ = false;
  }

  void homebound() {
    if (!home_) return;
    const double feet = feet_to(home_);
    hurry(feet > 1500 + UNHURRIED_FEET);
    pilot_.steer(bearing_to(home_->x, home_->y), feet > 1500 ? CRUISE_KNOTS : feet > LANDING_FEET ? 25 : 0);
    if (feet < LANDING_FEET && std::fabs(pilot_.sight().forward) < 3) {
      pilot_.let_down();
      enter(LANDING);
    }
  }

  static constexpr int32_t MAX_WEAPONS = 6;
  ScriptedPlayer& player_;
  flight_test::ScriptedPilot pilot_;
  Stage stage_ = OUTBOUND;
  int32_t stage_frames_[4] = {1, 0, 0, 0};
  int32_t frame_ = 0;
  Waypoint* target_ = nullptr;
  Waypoint* home_ = nullptr;
  std::vector<WeaponUse> used_;
  int32_t weapon_index_ = 0;
  bool firing_ = false, space_ = false;
  int32_t burst_end_ = 0, kills_at_start_ = 0;
  int32_t shot_at_ = 0;
};

}  // namespace vrel::whole_game
