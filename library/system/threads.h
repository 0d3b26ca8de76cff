// Cooperative threads: one runs at a time, chosen by stride scheduling when
// the running one yields. Data shared only between cooperative threads needs
// no locks; forbid/permit make a longer stretch atomic.
//
// The Idle thread's turns run on the thread that yields to it (its own OS
// thread only sets it up), and while every other thread waits such a turn
// sleeps in the kernel until the nearest wake time or until
// wake_idle_thread: a program at rest takes no processor time between its
// clock ticks. On virtual ticks Idle never sleeps.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <thread>


namespace vrel {

constexpr int MAX_THREADS = 24;
constexpr int THREAD_NAME_SIZE = 16;  // 15 characters and a terminator
constexpr uint32_t DEFAULT_THREAD_PRIORITY = 100;
constexpr uint32_t IDLE_THREAD_PRIORITY = 1000000;
constexpr uint32_t LOW_THREAD_PRIORITY = 10000;
constexpr uint32_t HIGHER_THREAD_PRIORITY = 10;
constexpr uint32_t HIGH_THREAD_PRIORITY = 1;
// Longest run charged to a thread at one switch, in clock steps.
constexpr uint32_t MAX_CHARGED_STEPS = 0x1234;

using ThreadFunction = void (*)();

// What a switch keeps for each thread that draws: the modules that hold
// drawing state (the active screen, the 2D world, the clip) each add a part;
// parts are restored by rank, lowest first. `begin` fills a new thread's part.
constexpr std::size_t THREAD_CONTEXT_BYTES = 160;
using ThreadContextSave = void (*)(void* part);
using ThreadContextRestore = void (*)(const void* part);
void add_thread_context_part(int rank, std::size_t bytes, ThreadContextSave save,
                             ThreadContextRestore restore, ThreadContextSave begin);

struct ThreadRecord {
  uint32_t id;               // 0 marks a free slot
  std::thread::native_handle_type handle;  // the OS thread, detached
  uint32_t priority;         // stride charged per switch; smaller runs more often
  uint32_t base_priority;    // the stride the priority drifts back to
  uint32_t pass;             // the runnable thread whose pass reaches 0 runs next
  uint32_t ticks_run;        // clock steps charged in total
  uint32_t ticks_and_switches;
  int32_t* wait_flag;        // while set, runnable only when the word is non-zero
  const std::atomic<int32_t>* wait_counter;  // the same for a counter kept as an atomic
  int32_t wake_time;         // fast_clock value before which it is not runnable; 0: none
  uint32_t non_graphics;     // 1: switches leave the graphics context alone
  alignas(8) unsigned char saved_context[THREAD_CONTEXT_BYTES];
  char name[THREAD_NAME_SIZE];
  // The thread's own semaphore (count 0 or 1): 1 once it was given the
  // processor, taken back to 0 as it starts to run.
  std::atomic<uint32_t> turn;
};

extern ThreadRecord thread[MAX_THREADS];
extern int32_t current_thread;     // slot of the running thread, -1 before start-up
extern int32_t number_of_threads;  // one more than the highest used slot
extern int32_t tasking_count;      // forbid nesting depth
extern std::atomic<int> thread_rescheduled;  // 1 while a switch is asked for
// Set by a fatal report: no thread is woken after it.
extern std::atomic<int> end_threading;
// Set each time the Idle thread runs; waiters clear it first.
extern int32_t has_been_idle;
extern int32_t thread_quick_time;  // clock steps between quick_yield switches
extern int32_t last_timer_count;   // fast_clock at the last reschedule

// Makes the caller slot 0 "System" and starts "Idle".
void create_system_thread();
// Starts `function` in a free slot; returns the thread's id (0 if out of
// slots and the fatal report returned). Stack size and reserved are ignored.
uint32_t create_thread(const char* name, ThreadFunction function,
                       uint32_t stack_size = 0, uint32_t reserved = 0);
// Ends the calling cooperative thread for good; does not return.
[[noreturn]] void end_system_thread();

// Returns when the thread is chosen again. Returns at once inside forbid, on
// a thread the system did not start (where sleep, sleep_on and the priority
// calls do nothing too), and on the thread finishing a fatal exit.
void yield();
// Yields only when more than thread_quick_time steps have passed since the
// last reschedule; 1 if it yielded.
int quick_yield();
void sleep(int32_t steps);
// The flag stays in force for every later yield until the next sleep_on;
// null ends the waiting. A word set from another OS thread must be written
// atomically (std::atomic_ref).
void sleep_on(int32_t* flag);
// The same wait on a counter that other OS threads change (the input block's
// events-pending count); it replaces any word waited on, and vice versa.
void sleep_on(const std::atomic<int32_t>* counter);
inline void sleep_on(std::nullptr_t) { sleep_on(static_cast<int32_t*>(nullptr)); }
void one_shot_sleep_on(int32_t* flag);
void sleep_on_idle();

// Something outside the cooperative threads (the window thread, the timer)
// may have made one of them runnable: an event posted, a word written. A
// resting Idle thread looks again. Any thread, any time; cheap when nothing
// rests.
void wake_idle_thread();

void forbid();
void permit();

void set_priority(uint32_t priority);
void set_low_priority();
void set_thread_higher_priority(uint32_t id);
void set_thread_high_priority(uint32_t id);
// The thread's priority drops to LOW_THREAD_PRIORITY, drifting back as usual.
void set_thread_low_priority(uint32_t id);
void set_thread_non_graphics();
// Threads cannot be killed: always a fatal report.
void kill_thread(uint32_t id);

// Id of the calling thread (0 for a thread the system did not start).
uint32_t get_current_thread_id();

// The table as before start-up, for a program that starts the threads more
// than once (a test program running its cases in one process): every thread
// but the caller, each waiting for its turn, leaves for good; the caller is
// no cooperative thread any more. Called from the running thread, or from
// one the system did not start while no cooperative thread runs.
void close_cooperative_threads();

}  // namespace vrel
