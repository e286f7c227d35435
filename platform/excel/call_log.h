// The record of member calls that tests read: which object, which member, with which arguments.
#pragma once

#include <cstddef>
#include <deque>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ole/variant.h"

namespace excel {

struct MemberCall {
  std::string object;  // "Range", "Worksheet", ...
  std::string member;  // "FormulaArray"; a property put ends in "=" ("StatusBar=")
  std::vector<std::string> args;
};

// An argument as the log shows it: texts as they are, numbers in their shortest form, True and
// False, "<missing>", "<empty>", "<object>", "<error N>", "<array RxC>".
std::string ArgumentText(const ole::Variant& value);

class CallLog {
public:
  // The last calls are kept, so that a long session does not grow without bound.
  static constexpr std::size_t kKeptCalls = 20000;

  // Nothing is recorded while recording is off (a session that no test reads: the record of a
  // large crosstab's tens of thousands of calls cost it more than some of the calls).
  void SetRecording(bool on) { recording_ = on; }
  void Record(std::string_view object, std::string_view member, bool put,
              std::span<const ole::Variant> args);
  const std::deque<MemberCall>& Calls() const { return calls_; }
  std::size_t Count(std::string_view object, std::string_view member) const;
  void Clear() { calls_.clear(); }

private:
  std::deque<MemberCall> calls_;
  bool recording_ = true;
};

}  // namespace excel
