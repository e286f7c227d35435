// Lines read from a descriptor as zvxl reads its standard input: Ctrl-C ends a wait for the next
// line, whichever thread SIGINT's handler runs on.
#include "addin/line_reader.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <sstream>
#include <string>
#include <thread>

#include "addin/interrupt.h"

namespace {

// SIGINT comes while the prompt waits, to another thread (as the data server's workers take it):
// the prompt starts again on a line of its own and reads the line typed next whole. The end of
// the input ends it.
TEST(PromptForLine, CtrlCWhileWaitingShowsAFreshPromptAndTheNextLineIsRead) {
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  addin::InterruptibleInput input(ends[0]);
  std::istream in(&input);
  std::ostringstream out;
  const addin::InterruptScope interrupt;
  std::thread person([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    ::pthread_kill(::pthread_self(), SIGINT);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(::write(ends[1], "sheet\n", 6), 6);
    ::close(ends[1]);
  });
  std::string line;
  EXPECT_TRUE(addin::PromptForLine(in, out, "zvxl> ", line));
  EXPECT_EQ(line, "sheet");
  EXPECT_FALSE(addin::PromptForLine(in, out, "zvxl> ", line));
  person.join();
  EXPECT_EQ(out.str(), "zvxl> \nzvxl> zvxl> ");
  ::close(ends[0]);
}

}  // namespace
