/*
 * Wraps each value in a Variant and hands it to the array's Put. The two setters for arrays of
 * strings first compare each index with its dimension's upper bound; the other three pass their
 * indices straight on. No setter reports whether the element was stored.
 */
#include "common/safe_array_setters.h"

#include "ole/variant.h"

namespace {

// Dimensions count from 1. With an upper bound of 4, index 4 passes and 5 does not; a failed bound
// query counts as outside.
bool WithinUpperBound(const ole::SafeArray& array, std::uint32_t dim, std::int32_t index) {
  std::int32_t upper = 0;
  return ole::SUCCEEDED(array.GetUBound(dim, upper)) && index <= upper;
}

}  // namespace

void SafeArraySetStringElement(std::int32_t first, std::int32_t second, const std::string& text,
                               ole::SafeArray& array) {
  if (WithinUpperBound(array, 1, first) && WithinUpperBound(array, 2, second))
    array.Put({first, second}, ole::Variant(text));
}

void SafeArraySet1DStringElement(std::int32_t index, const std::string& text,
                                 ole::SafeArray& array) {
  if (WithinUpperBound(array, 1, index)) array.Put(index, ole::Variant(text));
}

void SafeArraySetLongInVariantElement(std::int32_t index, std::int32_t value,
                                      ole::SafeArray& array) {
  array.Put(index, ole::Variant(value));
}

void SafeArraySetDoubleInVariantElement(std::int32_t first, std::int32_t second, double value,
                                        ole::SafeArray& array) {
  array.Put({first, second}, ole::Variant(value));
}

void SafeArraySetStringInVariantElement(std::int32_t first, std::int32_t second,
                                        const std::string& text, ole::SafeArray& array) {
  array.Put({first, second}, ole::Variant(text));
}
