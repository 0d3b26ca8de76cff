// Recovery points: a cheap way out of a deep recursion (the clippers abandon
// an invisible polygon or line from their per-edge routines).
//
//   RecoverRecord clip_recover;  // zero-initialised (namespace scope or {})
//   if (set_recover(&clip_recover) != 0) return 0;  // recovered: nothing drawn
//   ... clip, where any depth may call recover(&clip_recover, 1) ...
//
// Leaving costs a register reload, not an exception unwind. The price is the
// C rule for non-local jumps, which every user must keep:
// - No object with a non-trivial destructor may be alive in any frame that
//   the jump leaves, nor in the setting function's scopes entered after
//   set_recover (their destructors would not run).
// - The function that called set_recover must still be running, on the same
//   thread; recover from anywhere else is fatal where it can be detected.
// - Locals of the setting function changed after set_recover are
//   indeterminate after a recovery unless they are volatile.
// - set_recover may only be the whole condition of an if, while or switch,
//   be compared with a constant there, or stand alone as a statement.
#pragma once
#include <csetjmp>

namespace vrel {

struct RecoverRecord {
  // Frame, stack position and return point of the setter, with the registers
  // its optimised code keeps values in, so that nothing it holds is lost.
  std::jmp_buf point;
  // The setter's frame, to refuse a jump to a function that has returned.
  void* frame;
};

// Records the setter's frame for recover's check; returns the jump buffer.
inline std::jmp_buf& arm_recover_record(RecoverRecord* record, void* frame) {
  record->frame = frame;
  return record->point;
}

// Returns control to the point stored in `record`, where set_recover then
// returns `value` (1 if given 0).
[[noreturn]] void recover(RecoverRecord* record, int value);

}  // namespace vrel

// Stores the recovery point and gives 0; gives the value passed to recover
// when control comes back through it. A macro, as setjmp must run in the
// setting function's own frame.
#define set_recover(record) \
  setjmp(::vrel::arm_recover_record((record), __builtin_frame_address(0)))
