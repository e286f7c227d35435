/*
 * Reads optional VARIANT arguments, giving the caller's default for a missing one and otherwise
 * coercing to the wanted type.
 */
#include "excel/arguments.h"

#include "excel/excel_error.h"
#include "ole/coercion.h"

namespace excel {

namespace {

// The expected kind opens the message, as in "A number was expected."
ole::Variant Converted(const ole::Variant& arg, ole::VARTYPE vt, const char* expected) {
  ole::Variant value;
  if (ole::Coerce(arg, vt, value) != ole::S_OK) Raise(std::string(expected) + " was expected.");
  return value;
}

}  // namespace

std::int32_t NumberArg(const ole::Variant& arg, std::int32_t omitted) {
  return arg.IsMissing() ? omitted : Converted(arg, ole::VT_I4, "A number").AsI4();
}

bool FlagArg(const ole::Variant& arg, bool omitted) {
  return arg.IsMissing() ? omitted : Converted(arg, ole::VT_BOOL, "True or False").AsBool();
}

std::string TextArg(const ole::Variant& arg, std::string omitted) {
  return arg.IsMissing() ? omitted : Converted(arg, ole::VT_BSTR, "A text").AsBStr().Text();
}

// The missing case is caught first, so the empty default passed to TextArg is never used.
std::string RequiredText(const ole::Variant& arg) {
  if (arg.IsMissing()) Raise("A text was expected.");
  return TextArg(arg, "");
}

}  // namespace excel
