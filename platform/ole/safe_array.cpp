/*
 * Keeps the cells of an array of one or two dimensions in one flat vector of variants. The private
 * constructor and Redim check the same limits, the upper bound and the total count, before they
 * touch the storage; the first throws, the second returns a code. Get and Put reach a cell through
 * Offset, which refuses bad indices. Construction and Redim keep the vector's size equal to the
 * product of the counts, which is what makes a checked offset valid.
 */
#include "ole/safe_array.h"

#include <limits>

#include "ole/ole_exception.h"
#include "ole/variant.h"
#include "win/exception.h"

namespace ole {

namespace {

// Computed in 64 bits, since lower + count can pass the 32-bit range. Lower 2147483647 with count
// 1 fits, with count 2 it does not. An empty dimension ends at lower - 1.
bool UpperBoundFits(SafeArray::Bound bound) {
  const std::int64_t upper = std::int64_t{bound.lower} + bound.count - 1;
  return upper >= std::numeric_limits<std::int32_t>::min() &&
         upper <= std::numeric_limits<std::int32_t>::max();
}

// The filler carries the element type itself, so that Get on a cell never written still returns
// that type. VT_VARIANT takes the default branch and starts empty.
Variant EmptyElement(VARTYPE vt) {
  switch (vt) {
    case VT_I2: return Variant(std::int16_t{0});
    case VT_I4: return Variant(std::int32_t{0});
    case VT_R8: return Variant(0.0);
    case VT_BOOL: return Variant::Bool(false);
    case VT_ERROR: return Variant::Error(S_OK);
    case VT_BSTR: return Variant(BStr());
    case VT_DISPATCH: return Variant(DispatchPtr());
    default: return Variant();
  }
}

}  // namespace

SafeArray::SafeArray(VARTYPE element_type, Bound dim1) : SafeArray(element_type, 1, {dim1, {}}) {}

SafeArray::SafeArray(VARTYPE element_type, Bound dim1, Bound dim2)
    : SafeArray(element_type, 2, {dim1, dim2}) {}

SafeArray::SafeArray(VARTYPE element_type, std::uint32_t dims, std::array<Bound, 2> bounds)
    : element_type_(element_type), dims_(dims), bounds_(bounds) {
  if (!IsElementType(element_type)) throw OleException(DISP_E_BADVARTYPE);
  for (std::uint32_t d = 0; d < dims_; ++d) {
    if (!UpperBoundFits(bounds_[d])) throw OleException(E_INVALIDARG);
  }
  // The product stays in 64 bits until it has been compared with the limit.
  const std::uint64_t total = CountWithLast(bounds_[dims_ - 1].count);
  if (total > kMaxElements) throw win::MemoryException();
  elements_.assign(total, EmptyElement(element_type));
}

SafeArray::SafeArray(const SafeArray& other) = default;
SafeArray::SafeArray(SafeArray&& other) noexcept = default;
SafeArray& SafeArray::operator=(const SafeArray& other) = default;
SafeArray& SafeArray::operator=(SafeArray&& other) noexcept = default;
SafeArray::~SafeArray() = default;

HRESULT SafeArray::GetLBound(std::uint32_t dim, std::int32_t& lower) const {
  if (dim < 1 || dim > dims_) return DISP_E_BADINDEX;
  lower = bounds_[dim - 1].lower;
  return S_OK;
}

HRESULT SafeArray::GetUBound(std::uint32_t dim, std::int32_t& upper) const {
  if (dim < 1 || dim > dims_) return DISP_E_BADINDEX;
  const Bound& bound = bounds_[dim - 1];
  upper = static_cast<std::int32_t>(std::int64_t{bound.lower} + bound.count - 1);
  return S_OK;
}

std::uint32_t SafeArray::ElementCount() const noexcept {
  return static_cast<std::uint32_t>(elements_.size());
}

HRESULT SafeArray::Get(Index index, Variant& out) const {
  std::size_t offset = 0;
  if (!Offset(index, offset)) return DISP_E_BADINDEX;
  // Copied before assigning: out may be the variant that owns this very array.
  Variant element = elements_[offset];
  out = std::move(element);
  return S_OK;
}

HRESULT SafeArray::Put(Index index, const Variant& value) {
  std::size_t offset = 0;
  if (!Offset(index, offset)) return DISP_E_BADINDEX;
  Variant stored;
  if (const HRESULT hr = value.CopyInd(stored); FAILED(hr)) return hr;
  // Checked on the copy, because a by-reference value has VT_BYREF in its type and would not
  // match.
  if (element_type_ != VT_VARIANT && stored.Vt() != element_type_) return DISP_E_TYPEMISMATCH;
  elements_[offset] = std::move(stored);
  return S_OK;
}

HRESULT SafeArray::Redim(Bound last) {
  if (!UpperBoundFits(last)) return E_INVALIDARG;
  const std::uint64_t total = CountWithLast(last.count);
  if (total > kMaxElements) return E_OUTOFMEMORY;
  // Resized before the bounds change, so a throw here leaves the old bounds in force.
  elements_.resize(total, EmptyElement(element_type_));
  bounds_[dims_ - 1] = last;
  return S_OK;
}

// With lower bounds 1 and 0 and counts 2 and 3, index (2, 1) gives relative 1 and 1, strides 1 and
// 2, position 3.
bool SafeArray::Offset(Index index, std::size_t& offset) const {
  if (index.Dims() != dims_) return false;
  std::size_t position = 0;
  std::size_t stride = 1;
  for (std::uint32_t d = 0; d < dims_; ++d) {
    const std::int64_t relative = std::int64_t{index[d]} - bounds_[d].lower;
    if (relative < 0 || relative >= bounds_[d].count) return false;
    position += static_cast<std::size_t>(relative) * stride;
    stride *= bounds_[d].count;
  }
  offset = position;
  return true;
}

// In one dimension bounds_[0] is itself the last one, so its old count must not be multiplied in.
std::uint64_t SafeArray::CountWithLast(std::uint32_t last_count) const {
  return dims_ == 1 ? last_count : std::uint64_t{bounds_[0].count} * last_count;
}

}  // namespace ole
