#include "library/system/threads.h"

#include <pthread.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <system_error>

#include "library/debug/debug_log.h"
#include "library/os/application.h"
#include "library/os/timer.h"
#include "library/os/wake_word.h"
#include "library/system/clock.h"
#include "library/system/exit_list.h"

namespace vrel {

ThreadRecord thread[MAX_THREADS];
int32_t current_thread = -1;
int32_t number_of_threads = 1;
int32_t tasking_count = 0;
std::atomic<int> thread_rescheduled{0};
std::atomic<int> end_threading{0};
int32_t has_been_idle = 0;
int32_t thread_quick_time = 5;
int32_t last_timer_count = 0;

namespace {

constexpr auto INACTIVE_POLL = std::chrono::milliseconds(100);
constexpr auto NOTHING_RUNNABLE_POLL = std::chrono::milliseconds(1);
// The longest rest of the Idle thread, should a word that a thread waits on
// be written from outside without wake_idle_thread.
constexpr auto LONGEST_IDLE_REST = std::chrono::seconds(1);
constexpr auto CLOCK_STEP = std::chrono::milliseconds(5);
// How long a close waits for the other threads to leave.
constexpr auto CLOSE_LIMIT = std::chrono::seconds(10);
constexpr uint32_t MAX_MINIMUM_PASS = 0x7FFFFFFF;

// A turn word: no turn, the turn given, its owner asleep waiting for it.
constexpr uint32_t NO_TURN = 0, TURN_GIVEN = 1, TURN_AWAITED = 2;

// Raised by every wake_idle_thread; the Idle thread rests while it still
// holds the value read before it looked at the table.
std::atomic<uint32_t> idle_wakes{0};
std::atomic<int> idle_resting{0};
// Set by the Idle thread once it has set itself up: from then on its passes
// may run on other threads.
uint32_t idle_thread_id = 0;

uint32_t next_thread_id = 1;
thread_local uint32_t own_thread_id = 0;

// The caller's record, or null on a thread the system did not start (the
// window thread, the timer, anything before start-up): there the calls
// that switch or change the caller do nothing.
ThreadRecord* own_record() {
  if (own_thread_id == 0) return nullptr;
  return &thread[current_thread];
}

int find_slot(uint32_t id) {
  if (id == 0) return -1;
  for (int slot = 0; slot < MAX_THREADS; ++slot) {
    if (thread[slot].id == id) return slot;
  }
  return -1;
}

uint32_t allocate_thread_id() {
  uint32_t id;
  do {
    id = next_thread_id++;
  } while (id == 0 || find_slot(id) >= 0);
  return id;
}

// A wake time of 0 means none: a sleep whose time has come clears it, so a
// thread that slept once is not put back to sleep when the clock wraps.
bool is_runnable(ThreadRecord& t) {
  if (t.wake_time != 0) {
    if (steps_between(last_timer_count, t.wake_time) > 0) return false;
    t.wake_time = 0;
  }
  if (t.wait_counter) return t.wait_counter->load(std::memory_order_acquire) != 0;
  // The word may be written by the window thread.
  return t.wait_flag == nullptr ||
         std::atomic_ref<int32_t>(*t.wait_flag).load(std::memory_order_acquire) != 0;
}

// The same test at clock `now`, leaving the record alone: whether a thread
// would be runnable at a reschedule made now.
bool could_run(const ThreadRecord& t, int32_t now) {
  if (t.wake_time != 0 && steps_between(now, t.wake_time) > 0) return false;
  if (t.wait_counter) return t.wait_counter->load(std::memory_order_acquire) != 0;
  return t.wait_flag == nullptr ||
         std::atomic_ref<int32_t>(*t.wait_flag).load(std::memory_order_acquire) != 0;
}

// The turn goes to its owner, waking it only when it already sleeps.
void give_turn(ThreadRecord& t) {
  if (t.turn.exchange(TURN_GIVEN, std::memory_order_release) == TURN_AWAITED) {
    wake_word_waiters(&t.turn);
  }
}

void take_turn(ThreadRecord& t) {
  uint32_t state = t.turn.load(std::memory_order_relaxed);
  for (;;) {
    if (state == TURN_GIVEN) {
      if (t.turn.compare_exchange_weak(state, NO_TURN, std::memory_order_acquire)) return;
    } else if (state == NO_TURN) {
      t.turn.compare_exchange_weak(state, TURN_AWAITED, std::memory_order_relaxed);
    } else {
      wait_on_word(&t.turn, TURN_AWAITED);
      state = t.turn.load(std::memory_order_relaxed);
    }
  }
}

void reschedule() {
  if (current_thread >= 0) {
    ThreadRecord& running = thread[current_thread];
    int32_t now = fast_clock();
    auto elapsed = static_cast<uint32_t>(steps_between(last_timer_count, now));
    if (elapsed > MAX_CHARGED_STEPS) elapsed = MAX_CHARGED_STEPS;
    last_timer_count = now;
    running.ticks_run += elapsed;
    running.ticks_and_switches += elapsed + 1;
    // One stride per switch, plus one for each full 512 steps run.
    running.pass += running.priority * (((elapsed + 1) >> 9) + 1);
  }

  uint32_t minimum = MAX_MINIMUM_PASS;
  for (int slot = 0; slot < number_of_threads; ++slot) {
    ThreadRecord& t = thread[slot];
    if (t.id == 0) continue;
    if (t.priority < t.base_priority) {
      ++t.priority;
    } else if (t.priority > t.base_priority) {
      --t.priority;
    }
    if (is_runnable(t) && t.pass < minimum) minimum = t.pass;
  }

  int chosen = -1;
  for (int slot = 0; slot < number_of_threads; ++slot) {
    ThreadRecord& t = thread[slot];
    if (t.id == 0 || !is_runnable(t)) continue;
    // A flag raised since the first pass lets a thread in below the minimum.
    if ((t.wait_flag || t.wait_counter) && t.pass < minimum) minimum = t.pass;
    t.pass -= minimum;
    if (t.pass == 0) chosen = slot;
  }
  if (chosen >= 0) current_thread = chosen;
}

struct ContextPart {
  int rank;
  std::size_t offset;
  ThreadContextSave save;
  ThreadContextRestore restore;
  ThreadContextSave begin;
};
constexpr int MAX_CONTEXT_PARTS = 8;
// Filled while the program starts, before any thread exists.
ContextPart context_parts[MAX_CONTEXT_PARTS];
int context_part_count = 0;
std::size_t context_bytes_used = 0;

void save_graphics_context(ThreadRecord& t) {
  for (int i = 0; i < context_part_count; ++i)
    context_parts[i].save(t.saved_context + context_parts[i].offset);
}

void restore_graphics_context(const ThreadRecord& t) {
  for (int i = 0; i < context_part_count; ++i)
    context_parts[i].restore(t.saved_context + context_parts[i].offset);
}

void begin_graphics_context(ThreadRecord& t) {
  std::memset(t.saved_context, 0, sizeof t.saved_context);
  for (int i = 0; i < context_part_count; ++i)
    context_parts[i].begin(t.saved_context + context_parts[i].offset);
}

void do_reschedule() {
  int outgoing = current_thread;
  if (outgoing >= 0 && thread[outgoing].id != 0 && !thread[outgoing].non_graphics) {
    save_graphics_context(thread[outgoing]);
  }
  reschedule();
  const ThreadRecord& incoming = thread[current_thread];
  if (incoming.id != 0 && !incoming.non_graphics) restore_graphics_context(incoming);
}

// The scheduler runs on the thread giving up the processor, which owns the
// table until it wakes the next one through that thread's own semaphore: a
// switch costs one wake-up, and a thread chosen again keeps running without
// any. Returns the slot to run next, or -1 once a fatal report has stopped
// switching.
int choose_next_thread() {
  thread_rescheduled.store(1, std::memory_order_release);
  do_reschedule();
  // Only a table without the Idle thread can leave no thread runnable; an
  // ended thread cannot go on, so wait for one to become runnable.
  while (thread[current_thread].id == 0 && !end_threading.load(std::memory_order_acquire)) {
    std::this_thread::sleep_for(NOTHING_RUNNABLE_POLL);
    do_reschedule();
  }
  thread_rescheduled.store(0, std::memory_order_release);
  // While the application is in the background no cooperative thread runs
  // (and the timer counts no ticks).
  while (application_stopped() && !end_threading.load(std::memory_order_acquire)) {
    std::this_thread::sleep_for(INACTIVE_POLL);
  }
  // After a fatal report no other thread may run while it is shown.
  if (end_threading.load(std::memory_order_acquire)) return -1;
  return current_thread;
}

void recount_threads() {
  int highest = -1;
  for (int slot = 0; slot < MAX_THREADS; ++slot) {
    if (thread[slot].id != 0) highest = slot;
  }
  number_of_threads = highest + 1;
}

// The running thread's end: the next thread may take the slot again at
// once, so its turn is cleared before the next thread is woken.
void end_current_thread() {
  ThreadRecord& ending = thread[current_thread];
  ending.id = 0;
  recount_threads();
  ending.turn.store(NO_TURN, std::memory_order_relaxed);
  const int next = choose_next_thread();
  if (next >= 0) give_turn(thread[next]);
}

[[noreturn]] void park_forever() {
  for (;;) std::this_thread::sleep_for(std::chrono::hours(24));
}

// While the table is closed, every thread given its turn leaves it for good.
std::atomic<bool> closing_threads{false};
std::atomic<int> threads_left{0};

void leave_if_closing() {
  if (!closing_threads.load(std::memory_order_acquire)) return;
  threads_left.fetch_add(1, std::memory_order_acq_rel);
  park_forever();
}

// Waits for its first turn before it reads the table, which its creator may
// still be changing.
void start_thread(int slot, uint32_t id, ThreadFunction function) {
  take_turn(thread[slot]);
  leave_if_closing();
  own_thread_id = id;
  if (find_slot(id) < 0) VREL_FATAL("Thread Has No Slot Of Its Own");
  // For debuggers and top: the OS thread carries the cooperative one's name.
  pthread_setname_np(pthread_self(), thread[slot].name);
  function();
  end_current_thread();
}

// Idle's turn while every other thread waits: instead of spinning through
// the scheduler, sleep until the nearest wake time or until something from
// outside may have ended a wait (wake_idle_thread). Clock steps come every
// 5 ms, so the rest never passes a wake time; the timer's tick events wake
// it besides.
void rest_while_all_wait() {
  idle_resting.store(1);
  const uint32_t wakes = idle_wakes.load();
  const int32_t now = fast_clock();
  auto rest = std::chrono::duration_cast<std::chrono::nanoseconds>(LONGEST_IDLE_REST);
  for (int slot = 0; slot < number_of_threads; ++slot) {
    const ThreadRecord& t = thread[slot];
    if (t.id == 0 || slot == current_thread) continue;
    if (could_run(t, now)) {
      idle_resting.store(0);
      return;
    }
    if (t.wake_time != 0) {
      rest = std::min<std::chrono::nanoseconds>(rest, steps_between(now, t.wake_time) * CLOCK_STEP);
    }
  }
  wait_on_word_until(&idle_wakes, wakes, std::chrono::steady_clock::now() + rest);
  idle_resting.store(0);
}

// An exit signal is taken up by the first thread to yield, as an exit key
// would be by the thread reading the keys.
void take_exit_signal() {
  if (noted_exit_signal.load(std::memory_order_relaxed)) run_noted_exit_signal();
}

// One pass of the Idle thread's loop, before its yield.
void run_idle_pass() {
  has_been_idle = 1;
  std::fflush(nullptr);
  // On virtual ticks a thread of the test moves the clock: Idle must not
  // hold the processor while it waits for time that only the test makes.
  if (!timer_is_virtual()) rest_while_all_wait();
}

void idle_thread() {
  set_priority(IDLE_THREAD_PRIORITY);
  set_thread_non_graphics();
  idle_thread_id = get_current_thread_id();
  for (;;) {
    run_idle_pass();
    yield();
  }
}

void clear_slot(ThreadRecord& t) {
  t.id = 0;
  t.handle = {};
  t.ticks_run = 0;
  t.ticks_and_switches = 0;
  t.wait_flag = nullptr;
  t.wait_counter = nullptr;
  t.wake_time = 0;
  t.non_graphics = 0;
}

void set_name(ThreadRecord& t, const char* name) {
  std::memset(t.name, 0, sizeof t.name);
  if (name) std::strncpy(t.name, name, THREAD_NAME_SIZE - 1);
}

}  // namespace

void add_thread_context_part(int rank, std::size_t bytes, ThreadContextSave save,
                             ThreadContextRestore restore, ThreadContextSave begin) {
  const std::size_t rounded = (bytes + 7) & ~std::size_t{7};
  if (context_part_count == MAX_CONTEXT_PARTS || context_bytes_used + rounded > THREAD_CONTEXT_BYTES) {
    VREL_FATAL("Thread Context Full");
    return;
  }
  int at = context_part_count++;
  for (; at > 0 && context_parts[at - 1].rank > rank; --at) context_parts[at] = context_parts[at - 1];
  context_parts[at] = ContextPart{rank, context_bytes_used, save, restore, begin};
  context_bytes_used += rounded;
}

void create_system_thread() {
  if (thread[0].id != 0) {
    VREL_FATAL("Cannot Create System Thread");
    return;
  }
  ThreadRecord& system = thread[0];
  clear_slot(system);
  system.id = allocate_thread_id();
  system.handle = pthread_self();
  system.priority = system.base_priority = DEFAULT_THREAD_PRIORITY;
  system.pass = 0;
  begin_graphics_context(system);
  set_name(system, "System");
  system.turn.store(NO_TURN, std::memory_order_relaxed);
  own_thread_id = system.id;
  current_thread = 0;
  if (number_of_threads < 1) number_of_threads = 1;

  create_thread("Idle", idle_thread);
  yield();
}

uint32_t create_thread(const char* name, ThreadFunction function, uint32_t, uint32_t) {
  int slot = 0;
  while (slot < MAX_THREADS && thread[slot].id != 0) ++slot;
  if (slot == MAX_THREADS) {
    VREL_FATAL("Out of Threads");
    return 0;
  }
  ThreadRecord& t = thread[slot];
  clear_slot(t);
  t.id = allocate_thread_id();
  t.priority = t.base_priority = t.pass = DEFAULT_THREAD_PRIORITY;
  begin_graphics_context(t);
  set_name(t, name);
  t.turn.store(NO_TURN, std::memory_order_relaxed);
  if (number_of_threads < slot + 1) number_of_threads = slot + 1;

  // Threads are detached: the program may end while they wait, and nothing
  // joins them.
  std::thread os_thread;
  try {
    os_thread = std::thread(start_thread, slot, t.id, function);
  } catch (const std::system_error&) {
    // The system has no thread to give: as good as a full table.
    t.id = 0;
    recount_threads();
    VREL_FATAL("Out of Threads");
    return 0;
  }
  t.handle = os_thread.native_handle();
  os_thread.detach();
  return t.id;
}

void end_system_thread() {
  if (own_record()) end_current_thread();
  park_forever();
}

void yield() {
  ThreadRecord* self = own_record();
  if (!self || tasking_count != 0) return;
  take_exit_signal();
  // Once a fatal report has stopped switching, the thread finishing the exit
  // must not wait for a turn that will never come.
  if (end_threading.load(std::memory_order_acquire) &&
      already_exiting.load(std::memory_order_acquire)) {
    return;
  }
  int next = choose_next_thread();
  // Idle's turn is taken on the yielding thread: a pass of Idle's loop and
  // its yield run here, as Idle (the current slot), and its own OS thread
  // stays asleep. The same passes in the same order, without two kernel
  // hand-overs around each; at rest the thread that will run next is the
  // one that sleeps, so a tick wakes only the thread it is for.
  while (next >= 0 && &thread[next] != self && thread[next].id == idle_thread_id &&
         idle_thread_id != 0) {
    run_idle_pass();
    take_exit_signal();  // the signal may be what ended the rest
    next = choose_next_thread();
  }
  if (next >= 0 && &thread[next] == self) return;
  if (next >= 0) give_turn(thread[next]);
  take_turn(*self);
  leave_if_closing();
}

int quick_yield() {
  if (!own_record()) return 0;
  if (steps_between(last_timer_count, fast_clock()) <= thread_quick_time) return 0;
  yield();
  return 1;
}

void sleep(int32_t steps) {
  ThreadRecord* self = own_record();
  if (!self) return;
  self->wake_time =
      static_cast<int32_t>(static_cast<uint32_t>(fast_clock()) + static_cast<uint32_t>(steps));
  if (self->wake_time == 0) self->wake_time = 1;  // 0 would mean no wait at all
  yield();
}

void sleep_on(int32_t* flag) {
  ThreadRecord* self = own_record();
  if (!self) return;
  self->wait_flag = flag;
  self->wait_counter = nullptr;
  yield();
}

void sleep_on(const std::atomic<int32_t>* counter) {
  ThreadRecord* self = own_record();
  if (!self) return;
  self->wait_flag = nullptr;
  self->wait_counter = counter;
  yield();
}

void one_shot_sleep_on(int32_t* flag) {
  ThreadRecord* self = own_record();
  if (!self) return;
  int32_t* previous = self->wait_flag;
  const std::atomic<int32_t>* previous_counter = self->wait_counter;
  self->wait_flag = flag;
  self->wait_counter = nullptr;
  yield();
  self->wait_flag = previous;
  self->wait_counter = previous_counter;
}

void sleep_on_idle() { one_shot_sleep_on(&has_been_idle); }

void wake_idle_thread() {
  idle_wakes.fetch_add(1);
  if (idle_resting.load()) wake_word_waiters(&idle_wakes);
}

void forbid() { ++tasking_count; }

void permit() { --tasking_count; }

void set_priority(uint32_t priority) {
  if (ThreadRecord* self = own_record()) self->priority = self->base_priority = priority;
}

void set_low_priority() {
  if (ThreadRecord* self = own_record()) self->priority = LOW_THREAD_PRIORITY;
}

void set_thread_higher_priority(uint32_t id) {
  int slot = find_slot(id);
  if (slot >= 0) thread[slot].priority = HIGHER_THREAD_PRIORITY;
}

void set_thread_high_priority(uint32_t id) {
  int slot = find_slot(id);
  if (slot >= 0) thread[slot].priority = HIGH_THREAD_PRIORITY;
}

void set_thread_low_priority(uint32_t id) {
  int slot = find_slot(id);
  if (slot >= 0) thread[slot].priority = LOW_THREAD_PRIORITY;
}

void set_thread_non_graphics() {
  if (ThreadRecord* self = own_record()) self->non_graphics = 1;
}

void kill_thread(uint32_t) { VREL_FATAL("Threads Cannot Be Killed"); }

uint32_t get_current_thread_id() { return own_thread_id; }

void close_cooperative_threads() {
  if (own_thread_id != 0 && (current_thread < 0 || thread[current_thread].id != own_thread_id)) {
    VREL_FATAL("Threads Closed From A Waiting Thread");
    return;
  }
  // Every other thread waits for its turn (Idle's own OS thread too, its
  // passes run on the yielding threads): given it, each parks.
  closing_threads.store(true, std::memory_order_release);
  threads_left.store(0, std::memory_order_release);
  int waiting = 0;
  for (ThreadRecord& t : thread) {
    if (t.id == 0 || t.id == own_thread_id) continue;
    ++waiting;
    give_turn(t);
  }
  // One that does not leave runs outside the table's turns: its slot cannot
  // be taken from it.
  const auto deadline = std::chrono::steady_clock::now() + CLOSE_LIMIT;
  while (threads_left.load(std::memory_order_acquire) < waiting) {
    if (std::chrono::steady_clock::now() > deadline) {
      closing_threads.store(false, std::memory_order_release);
      VREL_FATAL("Threads Still Running At Close");
      return;
    }
    std::this_thread::sleep_for(NOTHING_RUNNABLE_POLL);
  }
  for (ThreadRecord& t : thread) {
    clear_slot(t);
    t.priority = t.base_priority = t.pass = 0;
    t.turn.store(NO_TURN, std::memory_order_relaxed);
    std::memset(t.name, 0, sizeof t.name);
  }
  closing_threads.store(false, std::memory_order_release);
  own_thread_id = 0;
  idle_thread_id = 0;
  current_thread = -1;
  number_of_threads = 1;
  tasking_count = 0;
  thread_rescheduled = 0;
  end_threading = 0;
  has_been_idle = 0;
  last_timer_count = 0;
}

namespace {
void stop_threading() { end_threading = 1; }
[[maybe_unused]] const bool fatal_stop_hooked = (set_fatal_stop_threads_hook(stop_threading), true);
}  // namespace

}  // namespace vrel
