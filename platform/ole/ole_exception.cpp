/*
 * Builds the exceptions for failed automation calls and chooses their message text: the
 * description when there is one, else the status in hex.
 */
#include "ole/ole_exception.h"

#include <cstdio>

namespace ole {

namespace {

std::string StatusText(SCODE status) {
  char text[48];
  // The finished text takes 35 characters, within the buffer; the cast gives %X the unsigned value
  // it expects.
  std::snprintf(text, sizeof text, "automation call failed (0x%08X)",
                static_cast<unsigned>(status));
  return text;
}

std::string DescribeInfo(const ExcepInfo& info) {
  return info.description.empty() ? StatusText(info.scode) : info.description;
}

}  // namespace

// The method's own code says what failed, so scode stays S_OK.
DispatchException::DispatchException(std::uint16_t code, std::string description,
                                     std::uint32_t help_context)
    : DispatchException(ExcepInfo{.code = code,
                                  .source = {},
                                  .description = std::move(description),
                                  .help_context = help_context,
                                  .scode = S_OK}) {}

// The base class is initialised before info_, so the message is made before info is moved from.
DispatchException::DispatchException(ExcepInfo info)
    : win::PlatformException(DescribeInfo(info)), info_(std::move(info)) {}

// Out-of-line destructors anchor the type information in this library, so that the exceptions
// are caught by type in other libraries.
DispatchException::~DispatchException() = default;

OleException::OleException(SCODE status)
    : win::PlatformException(StatusText(status)), status_(status) {}

OleException::~OleException() = default;

}  // namespace ole
