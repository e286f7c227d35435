/*
 * Reads and fills the safe arrays inside VARIANTs. ArrayOf may answer null, which ArrayCount,
 * LongAt and TextAt accept, so a reader can pass its result on unchecked. For output, ByRefArray
 * yields the caller's array and FillArray resizes and writes it; the two argument checks throw
 * instead of answering a status.
 */
#include "common/control_arrays.h"

#include "ole/bstr.h"
#include "ole/ole_exception.h"

const ole::SafeArray* ArrayOf(const ole::Variant& value) {
  if ((value.Vt() & ole::VT_ARRAY) != 0) return &value.AsArray();
  // A reference may lead to a variant that is itself a reference, so the search goes on until it
  // meets an array or something else.
  if (const ole::Variant* referenced = value.Target<ole::Variant>()) return ArrayOf(*referenced);
  return nullptr;
}

std::uint32_t ArrayCount(const ole::SafeArray* array) {
  return array && array->GetDim() == 1 ? array->ElementCount() : 0;
}

namespace {

bool ElementAt(const ole::SafeArray* array, std::uint32_t position, ole::Variant& element) {
  std::int32_t lower = 0;
  if (!array || array->GetLBound(1, lower) != ole::S_OK) return false;
  // With a lower bound of 1, position 0 reads index 1.
  return array->Get(lower + static_cast<std::int32_t>(position), element) == ole::S_OK;
}

}  // namespace

std::int32_t LongAt(const ole::SafeArray* array, std::uint32_t position, std::int32_t fallback) {
  ole::Variant element;
  if (!ElementAt(array, position, element) || element.ChangeType(ole::VT_I4) != ole::S_OK)
    return fallback;
  return element.AsI4();
}

std::string TextAt(const ole::SafeArray* array, std::uint32_t position) {
  ole::Variant element;
  if (!ElementAt(array, position, element) || element.ChangeType(ole::VT_BSTR) != ole::S_OK)
    return {};
  return element.AsBStr().Text();
}

ole::SafeArray& ByRefArray(const ole::Variant& argument, ole::VARTYPE element_type,
                           std::uint16_t code, const char* text) {
  ole::SafeArray* array = argument.Target<ole::SafeArray>();
  // The type must match exactly: a by-reference array of VT_BSTR is refused where VT_I4 is asked
  // for.
  if (!array || argument.Vt() != (ole::VT_BYREF | ole::VT_ARRAY | element_type))
    throw ole::DispatchException(code, text);
  return *array;
}

void RequireOneDimension(const ole::SafeArray& array, std::uint16_t code, const char* text) {
  if (array.GetDim() != 1) throw ole::DispatchException(code, text);
}

void FillArray(ole::SafeArray& array, const std::vector<ole::Variant>& values) {
  // Three values take the indices 0 to 2.
  array.Redim({0, static_cast<std::uint32_t>(values.size())});
  for (std::size_t i = 0; i < values.size(); ++i)
    array.Put(static_cast<std::int32_t>(i), values[i]);
}
