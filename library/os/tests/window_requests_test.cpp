/*
 * Exercises send_window_request both ways: run directly on the caller when there is no window
 * thread, and served by run_message_loop when another thread sends. The threaded cases call
 * initialise_window_events, start their senders, pump until a sender calls stop_message_loop, then
 * join and detach, so that the test thread stops being the window thread. The shared handler
 * record_thread leaves a count and a thread id that show how often and where the work ran.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "library/os/window.h"
#include "library/os/window_requests.h"

namespace vrel {
namespace {

// Needs no atomic: in these cases the handler runs on the test thread, which is also the one that
// reads it.
std::thread::id performed_on;
std::atomic<int> performed{0};

// Returns ten times the code, so a result of 50 shows that code 5 arrived. A non-zero param is
// taken as a block, whose p[2] receives p[0] + p[1]: 3 and 4 give 7.
intptr_t record_thread(int32_t code, intptr_t param) {
  performed_on = std::this_thread::get_id();
  ++performed;
  auto* block = reinterpret_cast<WindowRequestBlock*>(param);
  if (block) block->p[2] = block->p[0] + block->p[1];
  return code * 10;
}

class WindowRequests : public ::testing::Test {
 protected:
  void SetUp() override {
    performed = 0;
    // A null handler puts the default behaviour back, which the START_DISPLAY and START_SOUND case
    // relies on.
    for (int32_t code = 0; code < WINDOW_REQUEST_COUNT; ++code) set_window_request_handler(code, nullptr);
  }
};

// A request whose work itself sends one, as the sound pause does on the
// window thread.
intptr_t send_nested(int32_t, intptr_t) {
  // Runs on the window thread, so the inner request must be performed at once; waiting for the
  // loop would block the one thread that serves it. The added 1 turns the inner 50 into 51.
  return send_window_request(WindowRequest::SET_PALETTE, 0) + 1;
}

TEST_F(WindowRequests, WithoutAWindowThreadRunOnTheCaller) {
  set_window_request_handler(WindowRequest::SET_PALETTE, record_thread);
  WindowRequestBlock block{{3, 4, 0, 0}};
  EXPECT_EQ(send_window_request(WindowRequest::SET_PALETTE, reinterpret_cast<intptr_t>(&block)), 50);
  EXPECT_EQ(performed_on, std::this_thread::get_id());
  EXPECT_EQ(block.p[2], 7);

  set_window_request_handler(WindowRequest::SET_PALETTE, nullptr);
  EXPECT_EQ(send_window_request(WindowRequest::SET_PALETTE, 0), 0);
  EXPECT_EQ(performed, 1);
}

TEST_F(WindowRequests, CodesOutsideTheTableDoNothing) {
  for (int32_t code : {23, 24, 1000, -1}) {
    // Installing must ignore these codes too: record_thread is offered for each, yet the count
    // stays 0.
    set_window_request_handler(code, record_thread);
    EXPECT_EQ(send_window_request(static_cast<WindowRequest>(code), 0), 0) << code;
  }
  EXPECT_EQ(performed, 0);
  EXPECT_EQ(send_window_request(WindowRequest::NOTHING, 0), 0);
}

TEST_F(WindowRequests, StartDisplayAndSoundByDefaultReportInTheResultWord) {
  int32_t result = -1;
  EXPECT_NE(send_window_request(WindowRequest::START_DISPLAY, reinterpret_cast<intptr_t>(&result)), 0);
  EXPECT_EQ(result, 1);
  result = -1;
  EXPECT_NE(send_window_request(WindowRequest::START_SOUND, reinterpret_cast<intptr_t>(&result)), 0);
  EXPECT_EQ(result, 1);
  EXPECT_NE(send_window_request(WindowRequest::START_DISPLAY, 0), 0);  // no word: nothing stored
}

TEST_F(WindowRequests, OtherThreadsAreServedOnTheWindowThread) {
  ASSERT_TRUE(initialise_window_events());
  set_window_request_handler(WindowRequest::SET_PALETTE, record_thread);
  set_window_request_handler(WindowRequest::READ_PALETTE, send_nested);
  intptr_t results[3] = {};
  WindowRequestBlock block{{20, 22, 0, 0}};
  std::thread::id sender_id;
  std::thread sender([&] {
    sender_id = std::this_thread::get_id();
    results[0] = send_window_request(WindowRequest::SET_PALETTE, reinterpret_cast<intptr_t>(&block));
    results[1] = send_window_request(WindowRequest::READ_PALETTE, 0);
    results[2] = send_window_request(WindowRequest(99), 0);
    // Sent only after the third request has returned, so the loop does not stop while this sender
    // still waits for an answer.
    stop_message_loop();
  });
  run_message_loop();
  // The join makes sender_id and the results, written by the sender, readable here without a race.
  sender.join();
  detach_window_thread();

  EXPECT_EQ(performed_on, std::this_thread::get_id());
  EXPECT_NE(performed_on, sender_id);
  EXPECT_EQ(results[0], 50);
  EXPECT_EQ(block.p[2], 42);
  EXPECT_EQ(results[1], 51);
  EXPECT_EQ(results[2], 0);
  // One run for the direct SET_PALETTE and one for the nested one; code 99 reaches no handler.
  EXPECT_EQ(performed, 2);
}

TEST_F(WindowRequests, ManySendersEachGetTheirOwnResult) {
  ASSERT_TRUE(initialise_window_events());
  set_window_request_handler(WindowRequest::SET_PALETTE, record_thread);
  constexpr int SENDERS = 4, EACH = 200;
  std::atomic<int> wrong{0}, finished{0};
  std::thread senders[SENDERS];
  for (int s = 0; s < SENDERS; ++s) {
    senders[s] = std::thread([&, s] {
      for (int i = 0; i < EACH; ++i) {
        WindowRequestBlock block{{s, i, 0, 0}};
        send_window_request(WindowRequest::SET_PALETTE, reinterpret_cast<intptr_t>(&block));
        // The block lives on this sender's stack, so the send must not return before the handler
        // is done. With s = 2 and i = 5 an early return could find 0 instead of 7.
        if (block.p[2] != s + i) ++wrong;
      }
      // Only the last sender to finish stops the loop; stopping sooner would strand the others in
      // their requests.
      if (++finished == SENDERS) stop_message_loop();
    });
  }
  run_message_loop();
  for (auto& sender : senders) sender.join();
  detach_window_thread();
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(performed, SENDERS * EACH);
}

}  // namespace
}  // namespace vrel
