// A scripted player of the menus for whole-game tests. It starts the program
// on a sample tree as the shell does, intro and title included (it presses
// Space through them as an impatient player would), then works the real
// menus only by what a player gives: pointer moves, button presses and
// releases at the centre of a control it found by the text or picture shown,
// and keys. Between its actions the cooperative threads run on the virtual
// clock until the screen settles.
//
//   ScriptedPlayer player;              // a sample tree built afresh
//   ASSERT_TRUE(player.started());
//   ASSERT_TRUE(player.click("menuscrn\\flight.bbm"));  // a picture button
//   ASSERT_TRUE(player.click("Exit"));                   // a text button
//   player.key(KEY_ALT_BIT | KEY_X);    // Alt+X: the process ends
//
// A flight forbids every other thread while it lasts: the script flies it
// from the frame hook (on_frame), which runs after each frame was drawn.
// PlayerProcess runs a script in a forked process, for exits and for
// programs talking to each other.
#pragma once
#include <gtest/gtest.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "library/animplay/animation_player.h"
#include "library/graphics/text.h"
#include "library/os/audio.h"
#include "library/os/display_device.h"
#include "library/os/mouse_device.h"
#include "library/os/timer.h"
#include "library/os/window_requests.h"
#include "library/graphics/mouse.h"
#include "library/graphics/tests/display_test_support.h"
#include "library/sound/sound.h"
#include "library/system/clock.h"
#include "library/system/exit_list.h"
#include "library/system/input.h"
#include "library/system/keys.h"
#include "library/system/threads.h"
#include "library/testkit/test_support.h"
#include "library/ui/ui_object.h"
#include "library/ui/ui_repaint.h"
#include "source/application_main.h"
#include "source/game_loop.h"
#include "source/game_state.h"
#include "source/sound/music.h"
#include "source/tests/program_surroundings.h"
#include "tools/data_builder/data_builder.h"

namespace vrel::scripted_player {

// The game clock counts 200 steps a second; the timer ticks every 2 steps.
constexpr int32_t CLOCK_STEPS_PER_TICK = 2;
constexpr int32_t TICKS_PER_SECOND = 100;
// A flight's frame takes 10 clock steps: 20 frames a second.
constexpr int32_t FRAME_TICKS = 5;
// The screen has settled once nothing was left to route, draw or show for
// this many ticks in a row.
constexpr int32_t SETTLED_TICKS = 10;
// How long a wait for the screen to settle may take at most: 30 seconds.
constexpr int32_t SETTLE_LIMIT_TICKS = 30 * TICKS_PER_SECOND;
// The impatient player's Space during the intro, every quarter second.
constexpr int32_t INTRO_PRESS_TICKS = 25;
constexpr int32_t MIXER_RATE = 22050;

// The preferences a player has after a first run: the menus start on the
// main screen, music off so that the menus make no stream.
inline const char* const PLAYED_BEFORE_PREFERENCES =
    "Sound effects=1\nSound Speech=1\nSound Music=0\nQuick Start Game Runs=1\nVisual Detail=9\n";

// Where a control shows on the screen: the object and the point a player
// would press (its centre, or the middle of a line of a list).
struct Spot {
  UiObject* object = nullptr;
  int32_t x = 0, y = 0;
};

namespace detail {

inline bool shown(UiObject& o) {
  return o.magic == UI_OBJECT_MAGIC && get_object_displayed(&o) && o.x1 <= o.x2 && o.y1 <= o.y2;
}

// A line of a text as shown: without its line break and trailing spaces.
inline std::string line_of(const UiObject& o, int32_t line) {
  const int32_t start = o.text.line_table[line];
  const int32_t end = line + 1 < o.text.line_count ? o.text.line_table[line + 1]
                                                   : static_cast<int32_t>(std::strlen(o.text.text));
  std::string s(o.text.text + start, o.text.text + end);
  while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
  return s;
}

inline std::string trimmed(std::string s) {
  while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
  return s;
}

}  // namespace detail

class ScriptedPlayer {
 public:
  // Called after each frame of a flight was drawn, with its number from 1.
  using FrameHook = std::function<void(int32_t frame)>;

  // `data`: a sample tree built already (one is built here by default);
  // `preferences`: the prefs.cfg the program finds.
  // `cwd`: where the program runs (a scratch directory made here by default).
  explicit ScriptedPlayer(const std::string& data = "",
                          const std::string& preferences = PLAYED_BEFORE_PREFERENCES,
                          const std::string& cwd = "") {
    if (cwd.empty()) tree_ = std::make_unique<test_support::TemporaryTree>();
    cwd_ = cwd.empty() ? tree_->cwd() : cwd;
    if (!cwd.empty() && chdir(cwd.c_str()) != 0) return;
    const std::string root = data.empty() && tree_ ? tree_->rop() : data;
    if (!test_support::prepare_program_surroundings(root, data.empty(), cwd_ + "/prefs.cfg",
                                                    preferences, MIXER_RATE))
      return;
    capture_presented_frames(true);
    running_ = this;
    // No real retrace or film frame comes on the virtual clock: waiting for
    // one lets a tick pass.
    ui_vertical_retrace = retrace;
    anim_wait = film_frame_wait;
    // The music's fade before a flight waits with every other thread
    // stopped: on the virtual clock its wait lets the time pass itself.
    set_music_waits({[](int32_t steps) { sleep(steps); },
                     [](int32_t steps) { advance_virtual_ticks(steps / CLOCK_STEPS_PER_TICK + 1); }});
    impatient_ = true;
    std::vector<char*> argv{const_cast<char*>("vrel"), nullptr};
    start_up_application(1, argv.data());
    impatient_ = false;
    started_ = settle();
  }

  ScriptedPlayer(const ScriptedPlayer&) = delete;
  ScriptedPlayer& operator=(const ScriptedPlayer&) = delete;
  ~ScriptedPlayer() {
    finish_answer();
    set_game_loop_frame_hooks({});
    if (running_ == this) running_ = nullptr;
  }

  bool started() const { return started_; }
  // The directory the program runs in, where it leaves its files.
  const std::string& cwd() const { return cwd_; }
  // What the player saw at each Space press of the intro.
  const std::vector<uint32_t>& intro_checksums() const { return intro_checksums_; }

  // --- Time -------------------------------------------------------------

  // Until every other thread waits: what was posted is routed, drawn and shown.
  // The other threads run first, the Idle flag as they left it (a screen
  // being pushed polls it); once all of them wait, Idle gets its turn, and
  // whatever that woke runs too.
  static void rest() {
    for (;;) {
      while (another_could_run()) yield();
      has_been_idle = 0;
      one_shot_sleep_on(&has_been_idle);
      if (!another_could_run()) return;
    }
  }

  // Lets `ticks` ticks pass, the program at rest after each.
  static void wait_ticks(int32_t ticks) {
    rest();
    for (int32_t i = 0; i < ticks; ++i) {
      advance_virtual_ticks(1);
      rest();
    }
  }

  // Runs until nothing is left to route, draw or show for SETTLED_TICKS
  // ticks; false when that did not come within `limit_ticks`.
  static bool settle(int32_t limit_ticks = SETTLE_LIMIT_TICKS) {
    int32_t quiet = 0;
    for (int32_t i = 0; i < limit_ticks; ++i) {
      rest();
      const bool idle = db_16bit.events_pending.load() == 0 && !repaint_head &&
                        !redisplay_screen_semaphore;
      quiet = idle ? quiet + 1 : 0;
      if (!idle) unsettled_by() = db_16bit.events_pending.load() ? "events waiting to be routed"
                                  : repaint_head ? "areas waiting to be drawn"
                                                 : "a band waiting to be shown";
      if (quiet >= SETTLED_TICKS) return true;
      advance_virtual_ticks(1);
    }
    return false;
  }

  // What kept the screen from settling last.
  static std::string& unsettled_by() {
    static std::string reason;
    return reason;
  }

  // --- The pointer and the keys -------------------------------------------

  static void move_pointer(int32_t x, int32_t y, int32_t buttons = 0) {
    set_relative_cursor_pos(x, y);
    windows_mouse_move(static_cast<uintptr_t>(buttons), 0);
  }
  static void press(int32_t x, int32_t y, int32_t button = MOUSE_BUTTON_LEFT) {
    move_pointer(x, y);
    rest();
    set_relative_cursor_pos(x, y);
    windows_mouse_click(static_cast<uintptr_t>(button), 0);
    rest();
  }
  static void release(int32_t x, int32_t y) {
    set_relative_cursor_pos(x, y);
    windows_mouse_click(0, 0);
    rest();
  }
  // A press and release at one point, then the screen settles.
  static bool click_at(int32_t x, int32_t y, int32_t button = MOUSE_BUTTON_LEFT) {
    press(x, y, button);
    release(x, y);
    return settle();
  }

  // The key down and up as the keyboard gives it: the modifiers in `key`
  // (KEY_ALT_BIT, KEY_CTRL_BIT, KEY_SHIFT_BIT) held around it.
  static void tap_key(KeyCode key) {
    const KeyCode scan = key & 0x7f;
    if (key & KEY_SHIFT_BIT) windows_key_int(KEY_LEFT_SHIFT);
    if (key & KEY_CTRL_BIT) windows_key_int(KEY_CTRL);
    if (key & KEY_ALT_BIT) windows_key_int(KEY_ALT);
    windows_key_int(scan);
    windows_key_int(scan | KEY_RELEASE);
    if (key & KEY_ALT_BIT) windows_key_int(KEY_ALT | KEY_RELEASE);
    if (key & KEY_CTRL_BIT) windows_key_int(KEY_CTRL | KEY_RELEASE);
    if (key & KEY_SHIFT_BIT) windows_key_int(KEY_LEFT_SHIFT | KEY_RELEASE);
  }
  // The key, then the screen settles.
  static bool key(KeyCode key) {
    tap_key(key);
    return settle();
  }
  // Types letters, digits, spaces and a few signs as their keys.
  static bool type(const std::string& text) {
    for (const char c : text) {
      const KeyCode k = key_of(c);
      if (k < 0) return false;
      tap_key(k);
      rest();
    }
    return settle();
  }

  // --- Controls ------------------------------------------------------------

  // The top-most control showing `seen`: a text (whole, or one line of a
  // list), or a picture file. Only where a press at its spot would reach it.
  static std::optional<Spot> find(const std::string& seen) {
    for (UiObject& o : ui_objects) {
      if (!detail::shown(o)) continue;
      std::optional<Spot> spot;
      if (o.picture.file_name && seen == o.picture.file_name) {
        spot = Spot{&o, (o.x1 + o.x2) / 2, (o.y1 + o.y2) / 2};
      } else if (o.text.text && detail::trimmed(o.text.text) == seen) {
        spot = Spot{&o, (o.x1 + o.x2) / 2, (o.y1 + o.y2) / 2};
      } else if (o.text.text && o.text.line_table && o.text.line_count > 1) {
        spot = line_spot(o, seen);
      }
      if (spot && reached(o, *spot)) return spot;
    }
    return std::nullopt;
  }

  // A control that shows neither a text nor a picture of its own (an area
  // of a bigger picture, as the payload panel's weapons), by its name.
  static std::optional<Spot> find_named(const std::string& name) {
    for (UiObject& o : ui_objects) {
      if (!detail::shown(o) || name != o.name) continue;
      const Spot spot{&o, (o.x1 + o.x2) / 2, (o.y1 + o.y2) / 2};
      if (reached(o, spot)) return spot;
    }
    return std::nullopt;
  }

  // Every text and picture a press would reach, for a failure's message.
  static std::string shown_controls() {
    std::string all;
    for (UiObject& o : ui_objects) {
      if (!detail::shown(o) || !(o.flags & UI_INTERACTION)) continue;
      if (o.picture.file_name) all += std::string(" [") + o.picture.file_name + "]";
      if (o.text.text && *o.text.text) all += " \"" + detail::trimmed(o.text.text) + "\"";
    }
    return all.empty() ? " nothing" : all;
  }

  // Clicks the control showing `seen`; fails, naming what shows, when none does.
  static ::testing::AssertionResult click(const std::string& seen, int32_t button = MOUSE_BUTTON_LEFT) {
    return click_spot(find(seen), seen, button);
  }
  static ::testing::AssertionResult click_named(const std::string& name, int32_t button = MOUSE_BUTTON_LEFT) {
    return click_spot(find_named(name), name, button);
  }
  static ::testing::AssertionResult click_spot(const std::optional<Spot>& spot, const std::string& seen,
                                               int32_t button) {
    if (!spot) {
      return ::testing::AssertionFailure() << "no control showing \"" << seen
                                           << "\" to click; shown:" << shown_controls();
    }
    if (!click_at(spot->x, spot->y, button)) {
      return ::testing::AssertionFailure() << "the screen did not settle after clicking \"" << seen
                                           << "\": " << unsettled_by();
    }
    return ::testing::AssertionSuccess();
  }

  // --- What the screen shows -----------------------------------------------

  // The picture presented last, its pixels and palette: what the player saw.
  static uint32_t screen_checksum() {
    PresentedFrame frame;
    if (!presented(frame)) return 0;
    uint32_t hash = test_support::picture_checksum(frame.pixels.data(), frame.width, frame.height,
                                                   frame.width);
    for (const uint8_t c : frame.palette) hash = (hash ^ c) * 16777619u;
    return hash;
  }

  // Writes the picture presented last as "<name>.ppm" when VREL_TEST_PICTURES is set.
  static void write_picture(const std::string& name) {
    PresentedFrame frame;
    if (!presented(frame)) return;
    test_support::write_test_picture(name, frame.pixels.data(), frame.width, frame.height,
                                     frame.width, frame.palette.data());
  }

  // --- Flights ---------------------------------------------------------------

  // From the next flight on: the clock moves a frame's ticks as each frame
  // starts, and `hook` runs once it is drawn. An empty hook ends it.
  void on_frame(FrameHook hook) {
    finish_answer();
    frame_hook_ = std::move(hook);
    frames_ = 0;
    if (frame_hook_) {
      set_game_loop_frame_hooks({[] { advance_virtual_ticks(FRAME_TICKS); }, frame_drawn});
    } else {
      set_game_loop_frame_hooks({});
    }
  }
  int32_t frames_flown() const { return frames_; }

  // Answers the flight's quit question (Y or N), from the frame hook of the
  // frame that asks it (prompt_for_game_quit set). The question waits for
  // the key with the world stopped and no hook running, so the answer comes
  // as the window thread would give it: from another thread, until taken.
  void answer_quit_question(KeyCode answer) {
    finish_answer();
    answering_ = std::thread([answer] {
      const auto asked = [] {
        return std::atomic_ref<int32_t>(prompt_for_game_quit).load() != 0 &&
               std::atomic_ref<int32_t>(die_flag).load() == DIE_FLYING;
      };
      for (int32_t i = 0; i < ANSWER_TRIES && asked(); ++i) {
        tap_key(answer);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
    });
  }

 private:
  // Whether a press at the spot reaches the object: the top-most one there,
  // or, while a menu holds the pointer, a line of that menu.
  static bool reached(UiObject& o, const Spot& spot) {
    if (captured_object && captured_object->kind == UI_MENU) return o.parent == captured_object;
    return get_object_at(spot.x, spot.y) == &o;
  }

  // The scheduler's own test of a thread that may run now.
  static bool another_could_run() {
    const int32_t now = fast_clock();
    for (int32_t slot = 0; slot < number_of_threads; ++slot) {
      const ThreadRecord& t = thread[slot];
      if (slot == current_thread || !t.id || std::strcmp(t.name, "Idle") == 0) continue;
      if (t.wake_time != 0 && steps_between(now, t.wake_time) > 0) continue;
      if (t.wait_counter ? t.wait_counter->load() != 0
                         : !t.wait_flag || std::atomic_ref<int32_t>(*t.wait_flag).load() != 0) {
        return true;
      }
    }
    return false;
  }

  // The window thread would show the visible surface at its next redraw;
  // without one, the picture is shown here.
  static bool presented(PresentedFrame& frame) {
    present_display();
    return read_presented_frame(&frame) && frame.width > 0 &&
           frame.pixels.size() == static_cast<std::size_t>(frame.width) * frame.height;
  }

  static std::optional<Spot> line_spot(UiObject& o, const std::string& seen) {
    if (o.text.font) set_text_font(o.text.font);
    const int32_t height = get_text_character_height();
    for (int32_t line = o.text.start_line; line < o.text.line_count; ++line) {
      const int32_t top = o.y1 + (line - o.text.start_line) * height;
      if (top + height / 2 > o.y2) break;
      if (detail::line_of(o, line) == seen) return Spot{&o, (o.x1 + o.x2) / 2, top + height / 2};
    }
    return std::nullopt;
  }

  static KeyCode key_of(char c) {
    for (int32_t scan = 1; scan < 128; ++scan) {
      if (normal_table[scan] == static_cast<uint8_t>(c)) return scan;
      if (shift_table[scan] == static_cast<uint8_t>(c)) return scan | KEY_SHIFT_BIT;
    }
    return -1;
  }

  // During the intro the player presses Space every INTRO_PRESS_TICKS.
  static void pass_a_tick() {
    advance_virtual_ticks(1);
    ScriptedPlayer* p = running_;
    if (!p || !p->impatient_ || ++p->intro_ticks_ % INTRO_PRESS_TICKS != 0) return;
    p->intro_checksums_.push_back(screen_checksum());
    tap_key(KEY_SPACE);
  }
  static void retrace() { pass_a_tick(); }
  static void film_frame_wait() { pass_a_tick(); }

  static void frame_drawn() {
    ScriptedPlayer* p = running_;
    if (!p || !p->frame_hook_) return;
    p->frame_hook_(++p->frames_);
  }

  void finish_answer() {
    if (answering_.joinable()) answering_.join();
  }

  inline static ScriptedPlayer* running_ = nullptr;
  static constexpr int32_t ANSWER_TRIES = 1000;  // ten seconds
  std::thread answering_;
  std::unique_ptr<test_support::TemporaryTree> tree_;
  std::string cwd_;
  bool started_ = false;
  bool impatient_ = false;
  int32_t intro_ticks_ = 0;
  std::vector<uint32_t> intro_checksums_;
  FrameHook frame_hook_;
  int32_t frames_ = 0;
};

// How a forked program ended.
struct ProcessEnd {
  bool exited = false;      // by its own exit (not a signal, not the time limit)
  int32_t exit_code = -1;   // its low 8 bits
  bool script_passed = false;  // the script ran without a failed expectation
};

// A script run in a forked process on a program of its own. The script may
// end the program (Alt+X: the exit list runs, then the process ends with
// the key's low 8 bits) or return (the process then ends with 0). Either
// way the child says whether its expectations held; its messages go to the
// same output as the parent's.
class PlayerProcess {
 public:
  using Script = std::function<void(ScriptedPlayer& player)>;

  explicit PlayerProcess(const Script& script, const std::string& data = "",
                         const std::string& preferences = PLAYED_BEFORE_PREFERENCES,
                         const std::string& cwd = "") {
    int fds[2];
    if (pipe(fds) != 0) return;
    pid_ = fork();
    if (pid_ < 0) {
      close(fds[0]);
      close(fds[1]);
      return;
    }
    if (pid_ == 0) {
      // A parent stopped by a signal takes its program with it.
      prctl(PR_SET_PDEATHSIG, SIGKILL);
      close(fds[0]);
      child_verdict_fd_ = fds[1];
      register_exit(say_verdict);
      {
        ScriptedPlayer player(data, preferences, cwd);
        if (!player.started()) ADD_FAILURE() << "the program did not start";
        else script(player);
        say_verdict();
      }
      std::_Exit(0);  // the parent's test program is not this one's to end
    }
    close(fds[1]);
    verdict_fd_ = fds[0];
  }

  PlayerProcess(const PlayerProcess&) = delete;
  PlayerProcess& operator=(const PlayerProcess&) = delete;
  ~PlayerProcess() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (verdict_fd_ >= 0) close(verdict_fd_);
  }

  pid_t pid() const { return pid_; }

  // Waits for the process to end, at most `seconds` (then it is killed).
  ProcessEnd wait(int32_t seconds) {
    ProcessEnd end;
    if (pid_ <= 0) return end;
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    int status = 0;
    pid_t got = 0;
    while ((got = waitpid(pid_, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < limit) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (got == 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    pid_ = -1;
    if (got > 0 && WIFEXITED(status)) {
      end.exited = true;
      end.exit_code = WEXITSTATUS(status);
    }
    char verdict = 0;
    end.script_passed = read(verdict_fd_, &verdict, 1) == 1 && verdict == 'P';
    return end;
  }

 private:
  // Once, in the child: whether the running test has failed so far.
  static void say_verdict() {
    if (child_verdict_fd_ < 0) return;
    const char verdict = ::testing::Test::HasFailure() ? 'F' : 'P';
    [[maybe_unused]] const ssize_t written = ::write(child_verdict_fd_, &verdict, 1);
    close(child_verdict_fd_);
    child_verdict_fd_ = -1;
  }

  inline static int child_verdict_fd_ = -1;  // the child's end
  int verdict_fd_ = -1;                       // the parent's end
  pid_t pid_ = -1;
};

}  // namespace vrel::scripted_player
