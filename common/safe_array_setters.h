// Setting one element of an automation array, as ranges and the navigator controls are filled.
// Indices are in the array's own bounds; an element the array cannot take is not stored.
#pragma once

#include <cstdint>
#include <string>

#include "ole/safe_array.h"

// A string element of a two-dimensional array of strings; nothing is stored when either index is
// above its dimension's upper bound.
void SafeArraySetStringElement(std::int32_t first, std::int32_t second, const std::string& text,
                               ole::SafeArray& array);

// A string element of a one-dimensional array of strings; nothing is stored when the index is
// above the upper bound.
void SafeArraySet1DStringElement(std::int32_t index, const std::string& text,
                                 ole::SafeArray& array);

// A 4-byte integer element of a one-dimensional array of them.
void SafeArraySetLongInVariantElement(std::int32_t index, std::int32_t value,
                                      ole::SafeArray& array);

// A number (VT_R8) in a two-dimensional array of variants.
void SafeArraySetDoubleInVariantElement(std::int32_t first, std::int32_t second, double value,
                                        ole::SafeArray& array);

// A string (VT_BSTR) in a two-dimensional array of variants.
void SafeArraySetStringInVariantElement(std::int32_t first, std::int32_t second,
                                        const std::string& text, ole::SafeArray& array);
