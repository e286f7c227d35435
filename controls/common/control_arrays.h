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

// The by-reference array the caller passed for the control to fill: raises the dispatch
// exception (code, text) when the argument is anything else.
ole::SafeArray& ByRefArray(const ole::Variant& argument, ole::VARTYPE element_type,
                           std::uint16_t code, const char* text);
// Raises the dispatch exception (code, text) unless the array has one dimension.
void RequireOneDimension(const ole::SafeArray& array, std::uint16_t code, const char* text);

// Makes the caller's array hold exactly these values with lower bound 0.
void FillArray(ole::SafeArray& array, const std::vector<ole::Variant>& values);
