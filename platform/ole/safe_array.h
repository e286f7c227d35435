// An automation array of one or two dimensions, each with its own lower bound and element count.
// Arrays are values: copying one copies every element (strings copied, dispatch references
// counted, variants copied deeply).
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "ole/hresult.h"
#include "ole/vartype.h"

namespace ole {

class Variant;

class SafeArray {
public:
  struct Bound {
    std::int32_t lower = 0;
    std::uint32_t count = 0;
  };

  // The indices of one element, first dimension first: a(i) or a(i, j).
  class Index {
  public:
    Index(std::int32_t i) : values_{i, 0}, dims_(1) {}
    Index(std::int32_t i, std::int32_t j) : values_{i, j}, dims_(2) {}

    std::uint32_t Dims() const { return dims_; }
    std::int32_t operator[](std::uint32_t d) const { return values_[d]; }

  private:
    std::array<std::int32_t, 2> values_;
    std::uint32_t dims_;
  };

  // The types an array's elements can have.
  static constexpr bool IsElementType(VARTYPE vt) noexcept {
    switch (vt) {
      case VT_I2: case VT_I4: case VT_R8: case VT_BOOL: case VT_ERROR:
      case VT_BSTR: case VT_DISPATCH: case VT_VARIANT:
        return true;
      default:
        return false;
    }
  }
  // Room for every cell of the largest sheet the spreadsheet has (65536 rows by 256 columns).
  static constexpr std::uint32_t kMaxElements = 1u << 24;

  // Elements start as 0, false, null strings, null dispatch references or empty variants.
  // Throws OleException (DISP_E_BADVARTYPE for another element type, E_INVALIDARG for an upper
  // bound past the 32-bit range) and win::MemoryException beyond kMaxElements elements.
  SafeArray(VARTYPE element_type, Bound dim1);
  SafeArray(VARTYPE element_type, Bound dim1, Bound dim2);
  SafeArray(const SafeArray& other);
  SafeArray(SafeArray&& other) noexcept;
  SafeArray& operator=(const SafeArray& other);
  SafeArray& operator=(SafeArray&& other) noexcept;
  ~SafeArray();

  VARTYPE ElementType() const noexcept { return element_type_; }
  std::uint32_t GetDim() const noexcept { return dims_; }
  // Dimensions are numbered from 1; DISP_E_BADINDEX for another number.
  HRESULT GetLBound(std::uint32_t dim, std::int32_t& lower) const;
  HRESULT GetUBound(std::uint32_t dim, std::int32_t& upper) const;
  std::uint32_t ElementCount() const noexcept;

  // A copy of the element; for an array of another type than VT_VARIANT, a variant of that type.
  // DISP_E_BADINDEX (out unchanged) for an index outside the bounds or of the wrong dimensions.
  HRESULT Get(Index index, Variant& out) const;
  // Stores a copy of the value, by-reference values read through. An array of variants takes any
  // value; another array only a value of its element type, else DISP_E_TYPEMISMATCH. Nothing
  // changes on failure.
  HRESULT Put(Index index, const Variant& value);

  // Gives the last dimension new bounds; the elements whose indices remain keep their values.
  // E_INVALIDARG for an upper bound past the 32-bit range, E_OUTOFMEMORY beyond kMaxElements;
  // nothing changes on failure.
  HRESULT Redim(Bound last);

private:
  SafeArray(VARTYPE element_type, std::uint32_t dims, std::array<Bound, 2> bounds);
  // Where the element lives in elements_: the first index varies fastest, so that changing the
  // last dimension only adds or drops elements at the end.
  bool Offset(Index index, std::size_t& offset) const;
  std::uint64_t CountWithLast(std::uint32_t last_count) const;

  VARTYPE element_type_;
  std::uint32_t dims_;
  std::array<Bound, 2> bounds_;
  std::vector<Variant> elements_;
};

}  // namespace ole
