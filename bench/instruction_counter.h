// A counter of the instructions the calling thread retires in user space,
// where the kernel allows the processor's counter; stop() answers -1 when
// counting is refused (then count under valgrind's callgrind instead).
#pragma once
#include <linux/perf_event.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace vrel::bench {

struct InstructionCounter {
  int fd = -1;
  InstructionCounter() {
    perf_event_attr attr{};
    attr.type = PERF_TYPE_HARDWARE;
    attr.size = sizeof attr;
    attr.config = PERF_COUNT_HW_INSTRUCTIONS;
    attr.disabled = 1;
    attr.exclude_kernel = 1;
    attr.exclude_hv = 1;
    fd = static_cast<int>(syscall(SYS_perf_event_open, &attr, 0, -1, -1, 0));
  }
  ~InstructionCounter() {
    if (fd >= 0) close(fd);
  }
  void start() const {
    if (fd < 0) return;
    ioctl(fd, PERF_EVENT_IOC_RESET, 0);
    ioctl(fd, PERF_EVENT_IOC_ENABLE, 0);
  }
  long long stop() const {
    if (fd < 0) return -1;
    ioctl(fd, PERF_EVENT_IOC_DISABLE, 0);
    long long count = 0;
    return read(fd, &count, sizeof count) == sizeof count ? count : -1;
  }
};

}  // namespace vrel::bench
