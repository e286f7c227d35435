/*
 * Reads lines from a descriptor in a way that Ctrl-C can end. InterruptibleInput answers a stop, a
 * failed read and the end of the input alike with eof, so ReadLine tells them apart by comparing
 * win::InterruptCount() with its value at the start and by asking InputError. PromptForLine makes
 * the same comparison to choose between a fresh prompt and giving up.
 */
#include "addin/line_reader.h"

#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "addin/interrupt.h"
#include "win/interrupt.h"

namespace addin {

InterruptibleInput::int_type InterruptibleInput::underflow() {
  if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
  ssize_t got = -1;
  while (got < 0 && error_ == 0) {
    if (!WaitForInput(fd_)) return traits_type::eof();
    got = ::read(fd_, buffer_, sizeof buffer_);
    if (got < 0 && errno != EINTR && errno != EAGAIN) error_ = errno;
  }
  if (got <= 0) return traits_type::eof();
  setg(buffer_, buffer_, buffer_ + got);
  return traits_type::to_int_type(*gptr());
}

bool InterruptibleInput::Resumes() const { return ::isatty(fd_) == 1; }

bool InputResumes(const std::istream& in) {
  const auto* input = dynamic_cast<const ResumableInput*>(in.rdbuf());
  return input && input->Resumes();
}

int InputError(const std::istream& in) {
  const auto* input = dynamic_cast<const InterruptibleInput*>(in.rdbuf());
  return input ? input->Error() : 0;
}

bool ReadLine(std::istream& in, std::string& line) {
  const std::uint32_t seen = win::InterruptCount();
  line.clear();
  std::streambuf& input = *in.rdbuf();
  for (int c = input.sbumpc(); c != '\n'; c = input.sbumpc()) {
    if (c == std::char_traits<char>::eof()) {
      if (win::InterruptCount() != seen || InputError(in) != 0) {
        line.clear();
        return false;
      }
      // The stream buffer is read past the istream, so eofbit has to be set by hand. A last line
      // without a line feed still counts: "abc" and then the end gives true.
      in.setstate(std::ios::eofbit);
      return !line.empty();
    }
    // With <= the line may reach 65537 bytes, one over the limit, which shows the caller that it
    // was too long.
    if (line.size() <= kMaxLineLength) {
      line += static_cast<char>(c);
    } else if (win::InterruptCount() != seen) {
      // An endless line (a script that is /dev/zero) is skipped only until a stop is asked.
      line.clear();
      return false;
    }
  }
  return true;
}

bool PromptForLine(std::istream& in, std::ostream& out, std::string_view prompt,
                   std::string& line) {
  for (;;) {
    out << prompt << std::flush;
    const std::uint32_t seen = win::InterruptCount();
    if (ReadLine(in, line)) return true;
    if (win::InterruptCount() == seen || EndingSignal()) return false;
    out << "\n";
  }
}

}  // namespace addin
