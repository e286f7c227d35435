// zvxl's standard output: line by line at a terminal, in blocks elsewhere.
#include "addin/interruptible_output.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <ostream>
#include <string>

namespace {

// What the pipe holds now.
std::string Drain(int fd) {
  std::string held;
  char bytes[256];
  for (ssize_t got; (got = ::read(fd, bytes, sizeof bytes)) > 0;)
    held.append(bytes, static_cast<std::size_t>(got));
  return held;
}

// A line is written once it is done, whether its end came in a string or as a character; a block
// waits for the buffer, a flush or the end.
TEST(InterruptibleOutput, ATerminalsLinesAreWrittenAsTheyAreDone) {
  for (const bool by_line : {true, false}) {
    SCOPED_TRACE(by_line);
    int ends[2];
    ASSERT_EQ(::pipe2(ends, O_NONBLOCK | O_CLOEXEC), 0);
    {
      addin::InterruptibleOutput output(ends[1], by_line);
      std::ostream out(&output);
      out << "first\nsec";
      EXPECT_EQ(Drain(ends[0]), by_line ? "first\n" : "");
      out << "ond" << '\n';
      EXPECT_EQ(Drain(ends[0]), by_line ? "second\n" : "");
      out << "third";
      EXPECT_EQ(Drain(ends[0]), "");
    }
    EXPECT_EQ(Drain(ends[0]), by_line ? "third" : "first\nsecond\nthird");
    ::close(ends[0]);
    ::close(ends[1]);
  }
}

}  // namespace
