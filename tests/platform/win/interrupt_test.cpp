// The wait for a stop that has no descriptor to poll: it ends at a request made after its caller
// looked, from whatever thread, and never misses one made before it slept.
#include "win/interrupt.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

using std::chrono::milliseconds;
using std::chrono::minutes;

TEST(WaitForInterrupt, EndsAtARequestMadeSinceTheCallerLooked) {
  // Made on another thread, before or during the sleep: either ends the wait at once, however
  // long it may last.
  std::uint32_t seen = win::InterruptCount();
  std::thread request([] { win::RequestInterrupt(); });
  EXPECT_TRUE(win::WaitForInterrupt(seen, minutes(10)));
  request.join();

  // One made before the look is not waited for again; the time allowed then passes.
  seen = win::InterruptCount();
  EXPECT_FALSE(win::WaitForInterrupt(seen, milliseconds(1)));
  win::ClearInterrupt();
}

}  // namespace
