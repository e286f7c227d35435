#include "addin/interruptible_output.h"

#include <limits.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "addin/interrupt.h"

namespace addin {

namespace {

// What is held before it is written in one go.
constexpr std::size_t kBlock = 4096;

}  // namespace

InterruptibleOutput::InterruptibleOutput(int fd, bool by_line) : fd_(fd), by_line_(by_line) {
  held_.reserve(kBlock);
}

InterruptibleOutput::~InterruptibleOutput() { sync(); }

// Without a put area every character comes here too, so that a line's end is seen however it
// came (the stream's operator for one character puts it alone).
InterruptibleOutput::int_type InterruptibleOutput::overflow(int_type c) {
  if (traits_type::eq_int_type(c, traits_type::eof()))
    return sync() == 0 ? traits_type::not_eof(c) : traits_type::eof();
  const char byte = traits_type::to_char_type(c);
  return xsputn(&byte, 1) == 1 ? c : traits_type::eof();
}

std::streamsize InterruptibleOutput::xsputn(const char* bytes, std::streamsize count) {
  if (error_ != 0) return 0;
  held_.append(bytes, static_cast<std::size_t>(count));
  // A block goes whole; by line, what ends a line goes at once and the rest waits, as in a
  // line-buffered stream.
  std::size_t due = 0;
  if (held_.size() >= kBlock) {
    due = held_.size();
  } else if (const std::size_t line_end = held_.rfind('\n');
             by_line_ && line_end != std::string::npos) {
    due = line_end + 1;
  }
  Write(std::string_view(held_).substr(0, due));
  held_.erase(0, due);
  return error_ == 0 ? count : 0;
}

int InterruptibleOutput::sync() {
  Write(held_);
  held_.clear();
  return error_ == 0 ? 0 : -1;
}

void InterruptibleOutput::Write(std::string_view bytes) {
  while (!bytes.empty() && error_ == 0) {
    if (!WaitForOutput(fd_)) return;
    // A pipe that has room takes PIPE_BUF bytes at once; more could block again half-way.
    const ssize_t written =
        ::write(fd_, bytes.data(), std::min<std::size_t>(bytes.size(), PIPE_BUF));
    if (written >= 0) {
      bytes.remove_prefix(static_cast<std::size_t>(written));
    } else if (errno != EINTR && errno != EAGAIN) {
      error_ = errno;
    }
  }
}

}  // namespace addin
