/*
 * Keeps a bounded log of member calls with their arguments as text. Record turns the arguments
 * into text at once through ArgumentText, so the log holds no references to objects passed in, and
 * Count searches what is still kept.
 */
#include "excel/call_log.h"

#include <algorithm>

#include "excel/excel_error.h"
#include "ole/number_text.h"

namespace excel {

namespace {

// Bounds are inclusive and dimensions count from 1: bounds 0 to 2 and 1 to 5 give "<array 3x5>".
std::string ArrayShape(const ole::SafeArray& array) {
  std::string shape;
  for (std::uint32_t dim = 1; dim <= array.GetDim(); ++dim) {
    std::int32_t lower = 0;
    std::int32_t upper = 0;
    array.GetLBound(dim, lower);
    array.GetUBound(dim, upper);
    shape += (dim > 1 ? "x" : "") + std::to_string(upper - lower + 1);
  }
  return "<array " + shape + ">";
}

}  // namespace

std::string ArgumentText(const ole::Variant& value) {
  // Tested before the switch because a missing argument is itself a VT_ERROR.
  if (value.IsMissing()) return "<missing>";
  if ((value.Vt() & ole::VT_ARRAY) != 0) return ArrayShape(value.AsArray());
  switch (value.Vt() & ~ole::VT_BYREF) {
    case ole::VT_EMPTY: return "<empty>";
    case ole::VT_NULL: return "<null>";
    case ole::VT_I2: return std::to_string(value.AsI2());
    case ole::VT_I4: return std::to_string(value.AsI4());
    case ole::VT_R8: return ole::FormatDouble(value.AsR8());
    case ole::VT_BOOL: return value.AsBool() ? "True" : "False";
    case ole::VT_BSTR: return value.AsBStr().Text();
    case ole::VT_DISPATCH: return "<object>";
    case ole::VT_ERROR: return "<error " + std::to_string(value.AsError() & 0xFFFF) + ">";
    default: return "<other>";
  }
}

void CallLog::Record(std::string_view object, std::string_view member, bool put,
                     std::span<const ole::Variant> args) {
  if (!recording_) return;
  // The oldest call makes room, so Count does not see calls already pushed out.
  if (calls_.size() == kKeptCalls) calls_.pop_front();
  // A property put is logged as "Name=", and Count finds it only under that spelling.
  MemberCall call{std::string(object), std::string(member) + (put ? "=" : ""), {}};
  call.args.reserve(args.size());
  for (const ole::Variant& arg : args) call.args.push_back(ArgumentText(arg));
  calls_.push_back(std::move(call));
}

std::size_t CallLog::Count(std::string_view object, std::string_view member) const {
  return static_cast<std::size_t>(std::count_if(calls_.begin(), calls_.end(), [&](const auto& c) {
    return c.object == object && c.member == member;
  }));
}

}  // namespace excel
