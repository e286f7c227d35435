// zvxl's standard output and error, written through their descriptors so that a stop ends a
// write nobody takes.
#pragma once

#include <streambuf>
#include <string_view>

namespace addin {

// A descriptor's output. A write that cannot go on (a pipe nobody reads, a terminal held with
// Ctrl-S) waits only until a stop is asked, although the stop signals' handler lets calls go on
// (SA_RESTART): then the rest is dropped, and zvxl goes on to end as the stop asks. A write that
// fails (a full disk, a closed descriptor) is kept as the output's error, and the stream fails.
class InterruptibleOutput : public std::streambuf {
public:
  explicit InterruptibleOutput(int fd);
  ~InterruptibleOutput() override;
  InterruptibleOutput(const InterruptibleOutput&) = delete;
  InterruptibleOutput& operator=(const InterruptibleOutput&) = delete;

  // The errno of the first write that failed; 0 while none has.
  int Error() const { return error_; }

protected:
  int_type overflow(int_type c) override;
  int sync() override;

private:
  // Writes what the buffer holds and empties it; false once a write failed.
  bool Flush();
  void Write(std::string_view bytes);

  int fd_;
  int error_ = 0;
  char buffer_[4096];
};

}  // namespace addin
