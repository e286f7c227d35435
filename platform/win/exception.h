// Common base of every exception the platform's class library raises (automation errors, out of
// memory, resource failures), so that callers can catch "any exception of the class library" in
// one place, as the update cycle of the sheet engine does.
#pragma once

#include <exception>
#include <string>
#include <utility>

namespace win {

class PlatformException : public std::exception {
public:
  explicit PlatformException(std::string what) : what_(std::move(what)) {}
  ~PlatformException() override;

  const char* what() const noexcept override { return what_.c_str(); }

private:
  std::string what_;
};

// Raised where the platform would run out of memory; allocation failures injected by tests
// surface as this exception.
class MemoryException : public PlatformException {
public:
  MemoryException() : PlatformException("out of memory") {}
  ~MemoryException() override;
};

}  // namespace win
