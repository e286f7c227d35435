// An automation value: empty, null, a missing argument, a number, a BOOL, a string, a dispatch
// reference, an error code, an array, or a reference to the caller's storage of one of these
// (VT_BYREF), through which a callee writes an out-argument.
//
// Copying works like the platform's VariantCopy: strings and arrays are copied deeply, dispatch
// references counted, by-reference values copy the reference (not what it points at).
#pragma once

#include <concepts>
#include <cstdint>
#include <string>
#include <variant>

#include "ole/bstr.h"
#include "ole/dispatch.h"
#include "ole/hresult.h"
#include "ole/safe_array.h"
#include "ole/vartype.h"

namespace ole {

class Variant {
public:
  Variant() noexcept = default;  // VT_EMPTY
  Variant(std::int16_t value) : vt_(VT_I2), value_(value) {}
  Variant(std::int32_t value) : vt_(VT_I4), value_(value) {}
  Variant(double value) : vt_(VT_R8), value_(value) {}
  Variant(BStr value) : vt_(VT_BSTR), value_(std::move(value)) {}
  Variant(const char* text) : Variant(BStr(text)) {}
  Variant(std::string text) : Variant(BStr(std::move(text))) {}
  template <std::derived_from<Dispatch> T>
  Variant(Ref<T> value) : vt_(VT_DISPATCH), value_(DispatchPtr(std::move(value))) {}
  Variant(SafeArray value) : vt_(VT_ARRAY), value_(std::move(value)) {}
  // A BOOL is made with Bool(); this keeps pointers and comparisons from becoming one unnoticed.
  Variant(bool) = delete;

  static Variant Null();
  static Variant Bool(bool value);
  static Variant Error(SCODE code);
  // What a caller passes for an optional argument it leaves out.
  static Variant Missing();

  // References to the caller's storage, which must outlive the variant and its copies. A null
  // target throws OleException(E_POINTER).
  static Variant ByRef(std::int16_t* target);
  static Variant ByRef(std::int32_t* target);
  static Variant ByRef(double* target);
  static Variant ByRef(BStr* target);
  static Variant ByRef(DispatchPtr* target);
  static Variant ByRef(Variant* target);
  static Variant ByRef(SafeArray* target);
  static Variant ByRefBool(VARIANT_BOOL* target);
  static Variant ByRefError(SCODE* target);

  // For an array, VT_ARRAY with the array's current element type (also by reference).
  VARTYPE Vt() const noexcept;
  bool IsByRef() const noexcept { return (vt_ & VT_BYREF) != 0; }
  bool IsMissing() const noexcept;

  // The value of that type, read through a reference (also through a by-reference variant).
  // Throws OleException(DISP_E_TYPEMISMATCH) when the variant holds another type.
  std::int16_t AsI2() const;
  std::int32_t AsI4() const;
  double AsR8() const;
  bool AsBool() const;
  SCODE AsError() const;
  const BStr& AsBStr() const;
  const DispatchPtr& AsDispatch() const;
  const SafeArray& AsArray() const;

  // What a by-reference variant points at, null when it is not a reference to a T. A reference
  // to a BOOL is one to VARIANT_BOOL (std::int16_t), to an error code one to SCODE.
  template <class T>
  T* Target() const noexcept {
    const auto* target = std::get_if<T*>(&value_);
    return target ? *target : nullptr;
  }

  // A copy with references read through, as the platform's VariantCopyInd. DISP_E_BADVARTYPE for
  // a by-reference variant that points at another by-reference variant.
  HRESULT CopyInd(Variant& dest) const;

  // Converts the value in place, as the platform's VariantChangeType (see ole/coercion.h); the
  // result is never by reference. On failure the variant is unchanged.
  HRESULT ChangeType(VARTYPE vt);

  void Clear() noexcept { *this = Variant(); }

private:
  using Storage = std::variant<std::monostate, std::int16_t, std::int32_t, double, BStr,
                               DispatchPtr, SafeArray, std::int16_t*, std::int32_t*, double*,
                               BStr*, DispatchPtr*, Variant*, SafeArray*>;

  Variant(VARTYPE vt, Storage value) : vt_(vt), value_(std::move(value)) {}
  template <class T>
  static Variant Reference(VARTYPE vt, T* target);
  // The variant holding the value: this one, or the one a by-reference variant points at.
  const Variant& Referenced() const noexcept;
  template <class T>
  const T& Read(VARTYPE vt) const;

  VARTYPE vt_ = VT_EMPTY;
  Storage value_;
};

}  // namespace ole
