// Lines a person or a script gives the shell, read with bounded memory.
#pragma once

#include <cstddef>
#include <istream>
#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>

namespace addin {

// The longest line the shell takes; a longer one is refused whole.
inline constexpr std::size_t kMaxLineLength = 64 * 1024;

// Reads the next line without its line feed, keeping at most one byte more than a line may hold
// (enough to refuse it) and dropping the rest, so that no line takes more memory than that.
// Answers false at the end of the input, and when Ctrl-C came while it waited for the line or
// skipped the rest of one too long (the line so far is dropped, as the terminal drops it), or
// the input failed (a line cut short by a failed read is not run).
bool ReadLine(std::istream& in, std::string& line);

// Shows the prompt and reads the person's next line. Ctrl-C drops the line typed so far and shows
// the prompt again on a line of its own, as a shell does. False at the end of the input, and once
// SIGTERM or SIGHUP came.
bool PromptForLine(std::istream& in, std::ostream& out, std::string_view prompt,
                   std::string& line);

// Input that may go on after its end: at a terminal Ctrl-D ends one read, and the person types
// on.
class ResumableInput : public std::streambuf {
public:
  // Whether more may come after the end just read; false once nobody can type any more.
  virtual bool Resumes() const = 0;
};

// Whether the input's end just read was one read's (Ctrl-D at a terminal), not the input's.
bool InputResumes(const std::istream& in);

// The errno of the read that failed and ended the input (a folder read as a script: EISDIR); 0
// when it ended as inputs do, or is not read from a descriptor.
int InputError(const std::istream& in);

// A descriptor's input (zvxl's standard input) for ReadLine. A wait for more ends when Ctrl-C
// comes, although SIGINT's handler lets other calls go on (SA_RESTART): a person at the prompt
// gets a fresh one, a script read from a pipe stops.
class InterruptibleInput : public ResumableInput {
public:
  explicit InterruptibleInput(int fd) : fd_(fd) {}

  // At a terminal that is still there (one hung up is a terminal no more).
  bool Resumes() const override;
  // The errno of the read that failed; 0 while none has.
  int Error() const { return error_; }

protected:
  int_type underflow() override;

private:
  int fd_;
  int error_ = 0;
  char buffer_[4096];
};

}  // namespace addin
