/*
 * Builds tagged values, reads them back under a type check and copies them with references
 * followed. The tag and the stored alternative have to be set together, since BOOL shares
 * std::int16_t with I2 and an error code shares std::int32_t with I4. The As methods go through
 * Read, which like CopyInd first calls Referenced to step through a reference to another variant.
 */
#include "ole/variant.h"

#include <type_traits>

#include "ole/coercion.h"
#include "ole/ole_exception.h"

namespace ole {

Variant Variant::Null() { return Variant(VT_NULL, std::monostate{}); }

Variant Variant::Bool(bool value) {
  return Variant(VT_BOOL, Storage(std::in_place_type<std::int16_t>,
                                  value ? VARIANT_TRUE : VARIANT_FALSE));
}

Variant Variant::Error(SCODE code) {
  return Variant(VT_ERROR, Storage(std::in_place_type<std::int32_t>, code));
}

Variant Variant::Missing() { return Error(DISP_E_PARAMNOTFOUND); }

Variant Variant::ByRef(std::int16_t* target) { return Reference(VT_I2, target); }
Variant Variant::ByRef(std::int32_t* target) { return Reference(VT_I4, target); }
Variant Variant::ByRef(double* target) { return Reference(VT_R8, target); }
Variant Variant::ByRef(BStr* target) { return Reference(VT_BSTR, target); }
Variant Variant::ByRef(DispatchPtr* target) { return Reference(VT_DISPATCH, target); }
Variant Variant::ByRef(Variant* target) { return Reference(VT_VARIANT, target); }
Variant Variant::ByRef(SafeArray* target) { return Reference(VT_ARRAY, target); }
// VARIANT_BOOL is std::int16_t, so an overload of ByRef could not tell it from an I2; the name has
// to.
Variant Variant::ByRefBool(VARIANT_BOOL* target) { return Reference(VT_BOOL, target); }
Variant Variant::ByRefError(SCODE* target) { return Reference(VT_ERROR, target); }

// Arrays are tagged with bare VT_ARRAY inside, and the element type is added here: an array of I4
// reports 0x2003, a reference to one 0x6003.
VARTYPE Variant::Vt() const noexcept {
  if (vt_ == VT_ARRAY) return VT_ARRAY | std::get<SafeArray>(value_).ElementType();
  if (vt_ == (VT_BYREF | VT_ARRAY)) {
    return VT_BYREF | VT_ARRAY | std::get<SafeArray*>(value_)->ElementType();
  }
  return vt_;
}

// Tests this variant's own tag, so a reference to an error code does not count as missing.
bool Variant::IsMissing() const noexcept {
  return vt_ == VT_ERROR && std::get<std::int32_t>(value_) == DISP_E_PARAMNOTFOUND;
}

std::int16_t Variant::AsI2() const { return Read<std::int16_t>(VT_I2); }
std::int32_t Variant::AsI4() const { return Read<std::int32_t>(VT_I4); }
double Variant::AsR8() const { return Read<double>(VT_R8); }
bool Variant::AsBool() const { return Read<std::int16_t>(VT_BOOL) != VARIANT_FALSE; }
SCODE Variant::AsError() const { return Read<std::int32_t>(VT_ERROR); }
const BStr& Variant::AsBStr() const { return Read<BStr>(VT_BSTR); }
const DispatchPtr& Variant::AsDispatch() const { return Read<DispatchPtr>(VT_DISPATCH); }
const SafeArray& Variant::AsArray() const { return Read<SafeArray>(VT_ARRAY); }

HRESULT Variant::CopyInd(Variant& dest) const {
  const Variant& source = Referenced();
  // Referenced takes one step only; a reference to a variant found after it is refused.
  if (source.vt_ == (VT_BYREF | VT_VARIANT)) return DISP_E_BADVARTYPE;
  // The tag loses VT_BYREF because the visitor stores the pointed-at value: 0x4003 with an
  // std::int32_t* becomes 3 with a number.
  const VARTYPE vt = source.vt_ & ~VT_BYREF;
  // Built completely before assigning: dest may be what this variant points at.
  Variant copy = std::visit(
      [vt](const auto& stored) {
        using Stored = std::decay_t<decltype(stored)>;
        if constexpr (std::is_same_v<Stored, Variant*>) {
          return Variant();  // not reached: Referenced() has read through it
        } else if constexpr (std::is_pointer_v<Stored>) {
          return Variant(vt, Storage(std::in_place_type<std::remove_pointer_t<Stored>>, *stored));
        } else {
          return Variant(vt, Storage(std::in_place_type<Stored>, stored));
        }
      },
      source.value_);
  dest = std::move(copy);
  return S_OK;
}

HRESULT Variant::ChangeType(VARTYPE vt) {
  Variant converted;
  const HRESULT hr = Coerce(*this, vt, converted);
  if (SUCCEEDED(hr)) *this = std::move(converted);
  return hr;
}

template <class T>
Variant Variant::Reference(VARTYPE vt, T* target) {
  // Vt, Read and CopyInd dereference stored pointers without a test and rely on this check.
  if (!target) throw OleException(E_POINTER);
  return Variant(VT_BYREF | vt, Storage(std::in_place_type<T*>, target));
}

const Variant& Variant::Referenced() const noexcept {
  return vt_ == (VT_BYREF | VT_VARIANT) ? *std::get<Variant*>(value_) : *this;
}

template <class T>
const T& Variant::Read(VARTYPE vt) const {
  const Variant& source = Referenced();
  // Compares the raw tag, not Vt(), whose element type would keep an array from matching VT_ARRAY.
  // The result refers into this variant or its target, so it lasts only as long as that value
  // stays.
  if ((source.vt_ & ~VT_BYREF) != vt) throw OleException(DISP_E_TYPEMISMATCH);
  return source.IsByRef() ? *std::get<T*>(source.value_) : std::get<T>(source.value_);
}

}  // namespace ole
