#include <SDL.h>
#include <glob.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "library/os/application.h"
#include "library/os/command_line.h"
#include "library/os/display_device.h"
#include "library/os/message_box.h"
#include "library/os/platform_hooks.h"
#include "library/os/sdl_event_hooks.h"
#include "library/os/startup_window.h"
#include "library/os/timer.h"
#include "library/os/window.h"
#include "library/os/window_requests.h"

namespace vrel {

std::atomic<int> window_screen{0};
std::atomic<int> windows_deinitialised{0};
int32_t system_width = 0;
int32_t system_height = 0;
std::string main_command_line;
ApplicationEntry application_entry{nullptr, nullptr, nullptr};

namespace {

enum WindowEventCode : Sint32 { WINDOW_WAKE = 1, WINDOW_STOP = 2, WINDOW_END_PROCESS = 3 };

constexpr Uint32 NO_EVENT_TYPE = static_cast<Uint32>(-1);
std::atomic<Uint32> window_event_type{NO_EVENT_TYPE};
// Set while a wake event is queued, so that senders do not flood the queue.
std::atomic<bool> wake_pending{false};
bool message_loop_stopped = false;
// How long a thread that ends the process waits for the window thread.
constexpr auto END_PROCESS_GRACE = std::chrono::seconds(2);
// Between checks for a waiting request, should a wake event be lost.
constexpr int MESSAGE_LOOP_TIMEOUT_MS = 100;
// How often a queue that cannot be woken (no display, the dummy driver) is
// polled: every event of ours that goes into it signals the loop, as
// requests do, so the poll only catches what SDL queues by itself.
constexpr int MESSAGE_POLL_MS = MESSAGE_LOOP_TIMEOUT_MS;

SDL_Cursor* cursors[CURSOR_3D + 1];
SDL_Texture* startup_texture = nullptr;
uint32_t startup_pixels[STARTUP_WINDOW_WIDTH * STARTUP_WINDOW_HEIGHT];
int drawn_user_strings = -1;

bool push_window_event(Sint32 code, void* data = nullptr) {
  const Uint32 type = window_event_type.load();
  if (type == NO_EVENT_TYPE) return false;
  SDL_Event event{};
  event.type = type;
  event.user.code = code;
  event.user.data1 = data;
  if (SDL_PushEvent(&event) != 1) return false;
  signal_window_thread();
  return true;
}

bool video_started() { return SDL_WasInit(SDL_INIT_VIDEO) != 0; }

// A device the graphics card renders through: a DRM render node or the
// NVIDIA driver's control device, usable by this user.
bool graphics_card_usable() {
  const char* software = std::getenv("LIBGL_ALWAYS_SOFTWARE");
  if (software && *software && std::strcmp(software, "0") != 0) return false;
  glob_t nodes{};
  bool usable = false;
  if (glob("/dev/dri/renderD*", 0, nullptr, &nodes) == 0) {
    for (std::size_t i = 0; i < nodes.gl_pathc && !usable; ++i)
      usable = access(nodes.gl_pathv[i], R_OK | W_OK) == 0;
  }
  globfree(&nodes);
  return usable || access("/dev/nvidiactl", R_OK | W_OK) == 0;
}

// SDL's first choice of renderer is OpenGL. Without a graphics card that
// is a software OpenGL stack (tens of megabytes, a thread per core) only to
// scale one 640 by 480 picture, which SDL's own software renderer does at
// a fraction of the cost; the window's own pixels, which that renderer
// draws into, must not become an OpenGL texture either. SDL_RENDER_DRIVER
// and SDL_FRAMEBUFFER_ACCELERATION in the environment still win.
void choose_renderer() {
  if (graphics_card_usable()) return;
  SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
}

// The dummy and offscreen drivers have no screen to show a box on.
bool real_display() {
  if (!video_started()) return false;
  const char* driver = SDL_GetCurrentVideoDriver();
  return driver && std::strcmp(driver, "dummy") != 0 && std::strcmp(driver, "offscreen") != 0;
}

void present_startup_window(int outline) {
  if (!main_renderer || !startup_texture) return;
  draw_startup_window(startup_pixels, outline);
  SDL_UpdateTexture(startup_texture, nullptr, startup_pixels,
                    STARTUP_WINDOW_WIDTH * static_cast<int>(sizeof(uint32_t)));
  SDL_RenderClear(main_renderer);
  SDL_RenderCopy(main_renderer, startup_texture, nullptr, nullptr);
  SDL_RenderPresent(main_renderer);
}

void update_user_window(bool force) {
  if (window_screen) return;
  const int count = number_of_user_strings.load();
  if (!force && count == drawn_user_strings) return;
  drawn_user_strings = count;
  present_startup_window(1);
}

void load_cursors() {
  static constexpr SDL_SystemCursor shapes[CURSOR_3D + 1] = {
      SDL_SYSTEM_CURSOR_ARROW,     SDL_SYSTEM_CURSOR_ARROW,     SDL_SYSTEM_CURSOR_SIZEALL,
      SDL_SYSTEM_CURSOR_HAND,      SDL_SYSTEM_CURSOR_SIZENWSE,  SDL_SYSTEM_CURSOR_WAIT,
      SDL_SYSTEM_CURSOR_CROSSHAIR, SDL_SYSTEM_CURSOR_CROSSHAIR, SDL_SYSTEM_CURSOR_SIZEALL,
      SDL_SYSTEM_CURSOR_IBEAM,     SDL_SYSTEM_CURSOR_CROSSHAIR,
  };
  for (int id = CURSOR_ARROW; id <= CURSOR_3D; ++id) cursors[id] = SDL_CreateSystemCursor(shapes[id]);
}

// Display pixels to window pixels, through the display's scaling if it set one.
void display_to_window(int32_t x, int32_t y, int* window_x, int* window_y) {
  *window_x = x;
  *window_y = y;
  if (main_renderer) {
    // The renderer's logical size can differ from the display mode's (the
    // 320 by 200 mode is shown at 4:3), so go through it first.
    int logical_w = 0, logical_h = 0;
    SDL_RenderGetLogicalSize(main_renderer, &logical_w, &logical_h);
    int32_t display_w = 0, display_h = 0;
    get_display_extent(&display_w, &display_h);
    if (logical_w > 0 && logical_h > 0 && display_w > 0 && display_h > 0) {
      x = static_cast<int32_t>(static_cast<int64_t>(x) * logical_w / display_w);
      y = static_cast<int32_t>(static_cast<int64_t>(y) * logical_h / display_h);
    }
    SDL_RenderLogicalToWindow(main_renderer, static_cast<float>(x), static_cast<float>(y), window_x,
                              window_y);
  }
}

intptr_t store_result(intptr_t param, int32_t result) {
  if (param) *reinterpret_cast<int32_t*>(param) = result;
  return result;
}

// Steps 1 to 4 of the entry: cursors, desktop size, the start-up window,
// the timer.
bool initialise_windows() {
  system_width = 640;
  system_height = 480;
  // Without video there is no window either, but the program goes on to the
  // display start, which fails and says so in its own words.
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "No display: %s\n", SDL_GetError());
    window_screen = 0;
    initialise_windows_timer();
    windows_deinitialised = 0;
    return true;
  }
  load_cursors();
  SDL_DisplayMode desktop;
  if (SDL_GetDesktopDisplayMode(0, &desktop) == 0) {
    system_width = desktop.w;
    system_height = desktop.h;
  }
  main_window = SDL_CreateWindow(application_entry.title ? application_entry.title : "",
                                 system_width / 2 - STARTUP_WINDOW_WIDTH / 2,
                                 system_height / 2 - STARTUP_WINDOW_HEIGHT / 2, STARTUP_WINDOW_WIDTH,
                                 STARTUP_WINDOW_HEIGHT, SDL_WINDOW_BORDERLESS | SDL_WINDOW_HIDDEN);
  if (!main_window) {
    std::fprintf(stderr, "No window can be opened: %s\n", SDL_GetError());
    return false;
  }
  main_renderer = SDL_CreateRenderer(main_window, -1, 0);
  if (!main_renderer) main_renderer = SDL_CreateRenderer(main_window, -1, SDL_RENDERER_SOFTWARE);
  if (main_renderer) {
    startup_texture = SDL_CreateTexture(main_renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                        STARTUP_WINDOW_WIDTH, STARTUP_WINDOW_HEIGHT);
  }
  window_screen = 0;
  initialise_windows_timer();
  SDL_ShowWindow(main_window);
  SDL_RaiseWindow(main_window);
  if (cursors[CURSOR_ARROW]) SDL_SetCursor(cursors[CURSOR_ARROW]);
  windows_deinitialised = 0;
  update_user_window(true);
  return true;
}

void deinitialise_windows() {
  if (windows_deinitialised) return;
  send_window_request(WindowRequest::RELEASE_SOUND, 0);
  send_window_request(WindowRequest::RELEASE_DISPLAY, 0);
  deinitialise_windows_timer();
  windows_deinitialised = 1;
}

[[noreturn]] void shut_down_and_exit(int code) {
  if (on_window_thread() && SDL_WasInit(0)) SDL_Quit();
  std::fflush(nullptr);
  std::_Exit(code);
}

void handle_window_event(const SDL_Event& event) {
  switch (event.user.code) {
    case WINDOW_WAKE:
      wake_pending = false;
      break;
    case WINDOW_STOP:
      message_loop_stopped = true;
      break;
    case WINDOW_END_PROCESS:
      shut_down_and_exit(static_cast<int>(reinterpret_cast<intptr_t>(event.user.data1)));
  }
}

void handle_event(const SDL_Event& event) {
  if (event.type == window_event_type.load()) {
    handle_window_event(event);
    return;
  }
  // SDL_QUIT and the close button are ignored: the window lives as long as
  // the program, which ends only through its own exit path.
  if (event.type == SDL_WINDOWEVENT) {
    switch (event.window.event) {
      case SDL_WINDOWEVENT_FOCUS_GAINED:
        handle_application_activation(1);
        break;
      case SDL_WINDOWEVENT_FOCUS_LOST:
        handle_application_activation(0);
        break;
      case SDL_WINDOWEVENT_EXPOSED:
        update_user_window(true);
        break;
    }
  }
  call_sdl_event_hooks(event);
}

intptr_t show_box_on_window_thread(int32_t, intptr_t param) {
  const auto* lines = reinterpret_cast<const char* const*>(param);
  if (!real_display()) return 0;
  // A box must not hide behind a full-screen window.
  if (window_screen && main_window) SDL_SetWindowFullscreen(main_window, 0);
  run_message_box(lines[0], lines[1]);
  return 0;
}

intptr_t make_window_screen(int32_t, intptr_t) {
  if (window_screen) return 0;
  present_startup_window(0);
  if (startup_texture) {
    SDL_DestroyTexture(startup_texture);
    startup_texture = nullptr;
  }
  if (main_window) {
    if (std::getenv("VREL_WINDOWED")) {
      // For development: a large resizable window on the desktop.
      SDL_Rect usable{0, 0, system_width, system_height};
      SDL_GetDisplayUsableBounds(0, &usable);
      SDL_SetWindowBordered(main_window, SDL_TRUE);
      SDL_SetWindowResizable(main_window, SDL_TRUE);
      SDL_SetWindowSize(main_window, std::min(1280, usable.w), std::min(960, usable.h));
      SDL_SetWindowPosition(main_window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    } else {
      // Covering the desktop first holds even where no window manager
      // honours the full-screen state.
      SDL_SetWindowPosition(main_window, 0, 0);
      SDL_SetWindowSize(main_window, system_width, system_height);
      SDL_SetWindowFullscreen(main_window, SDL_WINDOW_FULLSCREEN_DESKTOP);
    }
    SDL_RaiseWindow(main_window);
  }
  window_screen = 1;
  return 0;
}

}  // namespace

bool initialise_window_events() {
  SDL_SetMainReady();
  // Ctrl+C in a terminal ends the program through its own exit path (the
  // exit signals of library/system) instead of becoming a quit event that
  // the window ignores.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (application_entry.name) {
    SDL_SetHint(SDL_HINT_APP_NAME, application_entry.name);
    SDL_setenv("SDL_VIDEO_X11_WMCLASS", application_entry.name, 0);
  }
  choose_renderer();
  if (SDL_Init(SDL_INIT_EVENTS) != 0) {
    std::fprintf(stderr, "SDL cannot start: %s\n", SDL_GetError());
    return false;
  }
  if (window_event_type.load() == NO_EVENT_TYPE) window_event_type = SDL_RegisterEvents(1);
  if (window_event_type.load() == NO_EVENT_TYPE) return false;
  attach_window_thread();
  return true;
}

void run_message_loop() {
  message_loop_stopped = false;
  // Real video drivers wake SDL's wait when another thread pushes an event;
  // without one SDL's wait polls every millisecond, so wait on our own signal.
  const bool queue_wakes = real_display();
  while (!message_loop_stopped) {
    SDL_Event event;
    if (queue_wakes) {
      if (SDL_WaitEventTimeout(&event, MESSAGE_LOOP_TIMEOUT_MS)) handle_event(event);
    } else {
      while (!message_loop_stopped && SDL_PollEvent(&event)) handle_event(event);
      perform_waiting_window_request();
      if (!message_loop_stopped) wait_for_window_signal(MESSAGE_POLL_MS);
    }
    perform_waiting_window_request();
    update_user_window(false);
  }
}

void stop_message_loop() {
  push_window_event(WINDOW_STOP);
  signal_window_thread();
}

void wake_window_thread() {
  if (!window_thread_running()) return;
  signal_window_thread();
  if (wake_pending.exchange(true)) return;
  if (!push_window_event(WINDOW_WAKE)) wake_pending = false;
}

int windows_main(int argc, char** argv, const ApplicationEntry& entry) {
  application_entry = entry;
  if (!initialise_window_events()) return 0;
  if (!initialise_windows()) {
    detach_window_thread();
    SDL_Quit();
    return 0;
  }
  main_command_line = join_command_line(argc, argv);
  if (!start_os_thread(start_application)) {
    report_platform_fatal("Out of Threads", __FILE__, __LINE__);
    deinitialise_windows();
    detach_window_thread();
    SDL_Quit();
    return 0;
  }
  run_message_loop();
  deinitialise_windows();
  detach_window_thread();
  SDL_Quit();
  return 0;
}

void start_application() {
  int32_t result = 0;
  send_window_request(WindowRequest::START_DISPLAY, reinterpret_cast<intptr_t>(&result));
  if (!result) {
    show_message_box("Error - Direct draw not available", "Zarnok Error");
    run_exit_list();
    end_process(30);
  }
  // The sound starts later, and only once a sound is wanted
  // (start_sound_output): with every sound off no audio device is opened.
  static ArgumentVector arguments;
  const int argc = build_argument_vector(main_command_line.c_str(), &arguments);
  if (application_entry.main) application_entry.main(argc, arguments.argv);
}

void set_window_screen() { call_on_window_thread(make_window_screen, 0, 0); }

void show_message_box(const char* text, const char* caption) {
  std::fprintf(stderr, "%s: %s\n", caption, text);
  std::fflush(stderr);
  const char* lines[2] = {text, caption};
  call_on_window_thread(show_box_on_window_thread, 0, reinterpret_cast<intptr_t>(lines));
}

void end_process(int code) {
  std::fflush(nullptr);
  if (!window_thread_running()) std::_Exit(code);
  // Should SDL hang on its way down, the process still ends.
  try {
    std::thread([code] {
      std::this_thread::sleep_for(END_PROCESS_GRACE);
      std::fflush(nullptr);
      std::_Exit(code);
    }).detach();
  } catch (...) {
    std::_Exit(code);
  }
  if (on_window_thread()) shut_down_and_exit(code);
  push_window_event(WINDOW_END_PROCESS, reinterpret_cast<void*>(static_cast<intptr_t>(code)));
  signal_window_thread();
  for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
}

intptr_t perform_default_window_request(int32_t code, intptr_t param) {
  switch (static_cast<WindowRequest>(code)) {
    case WindowRequest::HIDE_CURSOR:
      if (video_started()) SDL_ShowCursor(SDL_DISABLE);
      return 0;
    case WindowRequest::CONFINE_CURSOR: {
      if (!main_window) return 0;
      const auto* rectangle = reinterpret_cast<const int32_t*>(param);
      if (!rectangle) return SDL_SetWindowMouseRect(main_window, nullptr) == 0;
      int x1, y1, x2, y2;
      display_to_window(rectangle[0], rectangle[1], &x1, &y1);
      display_to_window(rectangle[2], rectangle[3], &x2, &y2);
      const SDL_Rect area{x1, y1, x2 - x1, y2 - y1};
      return SDL_SetWindowMouseRect(main_window, &area) == 0;
    }
    case WindowRequest::MOVE_CURSOR: {
      const auto* block = reinterpret_cast<const WindowRequestBlock*>(param);
      if (!main_window || !block) return 0;
      int x, y;
      display_to_window(block->p[0], block->p[1], &x, &y);
      SDL_WarpMouseInWindow(main_window, x, y);
      return 0;
    }
    case WindowRequest::START_DISPLAY:
      return store_result(param, SDL_InitSubSystem(SDL_INIT_VIDEO) == 0);
    case WindowRequest::START_SOUND:
      return store_result(param, SDL_InitSubSystem(SDL_INIT_AUDIO) == 0);
    case WindowRequest::SET_CURSOR: {
      const auto* block = reinterpret_cast<const WindowRequestBlock*>(param);
      int32_t id = block ? block->p[0] : CURSOR_ARROW;
      if (id < CURSOR_MOVE || id > CURSOR_3D) id = CURSOR_ARROW;
      if (video_started() && cursors[id]) SDL_SetCursor(cursors[id]);
      return 0;
    }
    default:
      return 0;
  }
}

}  // namespace vrel
