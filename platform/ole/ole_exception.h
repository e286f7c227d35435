// What a failed automation call raises on the calling side, and what a failing method reports.
#pragma once

#include <cstdint>
#include <string>

#include "ole/hresult.h"
#include "win/exception.h"

namespace ole {

// The exception information of a call that answered DISP_E_EXCEPTION. Exactly one of code and
// scode says what went wrong: a method's own error number, or a status when code is 0.
struct ExcepInfo {
  std::uint16_t code = 0;
  std::string source;
  std::string description;
  std::uint32_t help_context = 0;
  SCODE scode = S_OK;
};

// Raised by an automation method to report its own error (code 3, "Invalid sheet ID (pointer).")
// and raised on the calling side when a call answers DISP_E_EXCEPTION.
class DispatchException : public win::PlatformException {
public:
  DispatchException(std::uint16_t code, std::string description, std::uint32_t help_context = 0);
  explicit DispatchException(ExcepInfo info);
  ~DispatchException() override;

  std::uint16_t Code() const noexcept { return info_.code; }
  const std::string& Description() const noexcept { return info_.description; }
  std::uint32_t HelpContext() const noexcept { return info_.help_context; }
  const std::string& Source() const noexcept { return info_.source; }
  SCODE Scode() const noexcept { return info_.scode; }
  const ExcepInfo& Info() const noexcept { return info_; }

private:
  ExcepInfo info_;
};

// Raised on the calling side when a call fails with a status other than DISP_E_EXCEPTION.
class OleException : public win::PlatformException {
public:
  explicit OleException(SCODE status);
  ~OleException() override;

  SCODE Status() const noexcept { return status_; }

private:
  SCODE status_;
};

}  // namespace ole
