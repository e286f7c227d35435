#include "addin/interruptible_output.h"

#include <limits.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "addin/interrupt.h"

namespace addin {

InterruptibleOutput::InterruptibleOutput(int fd) : fd_(fd) {
  setp(buffer_, buffer_ + sizeof buffer_);
}

InterruptibleOutput::~InterruptibleOutput() { Flush(); }

InterruptibleOutput::int_type InterruptibleOutput::overflow(int_type c) {
  if (!Flush()) return traits_type::eof();
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  *pptr() = traits_type::to_char_type(c);
  pbump(1);
  return c;
}

int InterruptibleOutput::sync() { return Flush() ? 0 : -1; }

bool InterruptibleOutput::Flush() {
  Write(std::string_view(pbase(), static_cast<std::size_t>(pptr() - pbase())));
  setp(buffer_, buffer_ + sizeof buffer_);
  return error_ == 0;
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
