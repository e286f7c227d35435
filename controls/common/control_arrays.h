// The arrays that cross the controls' interfaces: VARIANTs holding one-dimensional safe arrays,
// by value or by reference, read at their own lower bound plus a position.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ole/safe_array.h"
#include "ole/variant.h"
#include "ole/vartype.h"

// The array the variant holds, read through a reference; null for anything else.
const ole::SafeArray* ArrayOf(const ole::Variant& value);

// Elements of a one-dimensional array by position from its lower bound.
std::uint32_t ArrayCount(const ole::SafeArray* array);
std::int32_t LongAt(const ole::SafeArray* array, std::uint32_t position, std::int32_t fallback);
std::string TextAt(const ole::SafeArray* array, std::uint32_t position);

// The by-reference 32-bit array the caller passed for the control to fill, checked as the
// controls' array parameters are: a wrong type raises `type_code` with `type_text`, more or
// fewer dimensions than one `dims_code` with `dims_text`.
struct ArrayCheck {
  ole::VARTYPE element_type;
  std::uint16_t type_code;
  const char* type_text;
  std::uint16_t dims_code;
  const char* dims_text;
};
ole::SafeArray& ByRefArray(const ole::Variant& argument, const ArrayCheck& check);

// Makes the caller's array hold exactly these values with lower bound 0.
void FillArray(ole::SafeArray& array, const std::vector<ole::Variant>& values);
