// Debug-build bounds checks for the rasterisers. The rasterisers trust their
// callers to clip; in a build without NDEBUG every write they are about to
// make outside the active screen (or outside the scan tables) ends the
// program with a report naming the failed condition. Release builds compile
// the checks out, so the inner loops pay nothing.
#pragma once

namespace vrel {

[[noreturn]] void report_range_fault(const char* condition, const char* path, int line);

}  // namespace vrel

#ifndef NDEBUG
#define VREL_RANGE_CHECKS 1
#define VREL_RANGE_CHECK(condition) \
  ((condition) ? (void)0 : ::vrel::report_range_fault(#condition, __FILE__, __LINE__))
#else
#define VREL_RANGE_CHECKS 0
#define VREL_RANGE_CHECK(condition) ((void)0)
#endif
