// zvxl's standard output and error, written through their descriptors so that a stop ends a
// write nobody takes.
#pragma once

#include <streambuf>
#include <string>
#include <string_view>

namespace addin {

// A descriptor's output. A write that cannot go on (a pipe nobody reads, a terminal held with
// Ctrl-S) waits only until a stop is asked, although the stop signals' handler lets calls go on
// (SA_RESTART): then the rest is dropped, and zvxl goes on to end as the stop asks. A write that
// fails (a full disk, a closed descriptor) is kept as the output's error, and the stream fails.
class InterruptibleOutput : public std::streambuf {
public:
  // Line by line (at a terminal, so that the person sees each line as it is done), or in blocks.
  InterruptibleOutput(int fd, bool by_line);
  ~InterruptibleOutput() override;
  InterruptibleOutput(const InterruptibleOutput&) = delete;
  InterruptibleOutput& operator=(const InterruptibleOutput&) = delete;

  // The errno of the first write that failed; 0 while none has.
  int Error() const { return error_; }

protected:
  int_type overflow(int_type c) override;
  std::streamsize xsputn(const char* bytes, std::streamsize count) override;
  int sync() override;

private:
  void Write(std::string_view bytes);

  int fd_;
  bool by_line_;
  int error_ = 0;
  std::string held_;  // what is not written yet
};

}  // namespace addin
