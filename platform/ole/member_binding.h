// How the member table of a DispatchObject ties declared automation types to typed C++ handlers:
// the tags a table line is written with, and the compile-time mapping between a declared type
// and what the handler takes or returns.
//
//   parameter type              handler takes           result type        handler returns
//   VT_I2 / VT_I4 / VT_R8       int16_t/int32_t/double  (same)             (same)
//   VT_BOOL                     bool                    VT_BOOL            bool
//   VT_ERROR                    SCODE                   VT_ERROR           SCODE
//   VT_BSTR                     const BStr&             VT_BSTR            BStr
//   VT_DISPATCH                 const DispatchPtr&      VT_DISPATCH        DispatchPtr
//   VT_VARIANT                  const Variant&          VT_VARIANT         Variant
//   VT_ARRAY | t                const SafeArray&        VT_ARRAY | t       SafeArray
//   VT_BYREF | t                T& (caller's storage;   VT_EMPTY           void
//                               VARIANT_BOOL& for BOOL, SafeArray& for arrays)
#pragma once

#include <type_traits>
#include <utility>

#include "ole/hresult.h"
#include "ole/safe_array.h"
#include "ole/variant.h"
#include "ole/vartype.h"

namespace ole {

template <VARTYPE vt>
struct ReturnsTag {};
template <VARTYPE... vts>
struct ParamsTag {};
template <VARTYPE vt>
struct OfTypeTag {};

// Written in a table line: Method("Connect", 1, Returns<VT_I4>, Params<VT_BSTR>, &Server::Connect).
template <VARTYPE vt>
inline constexpr ReturnsTag<vt> Returns{};
template <VARTYPE... vts>
inline constexpr ParamsTag<vts...> Params{};
template <VARTYPE vt>
inline constexpr OfTypeTag<vt> OfType{};

namespace binding {

template <class>
inline constexpr bool kUnsupported = false;

template <VARTYPE vt>
constexpr bool IsValueType() {
  if ((vt & ~VT_TYPEMASK) == VT_ARRAY) return SafeArray::IsElementType(vt & VT_TYPEMASK);
  return SafeArray::IsElementType(vt);
}

template <VARTYPE vt>
constexpr bool IsParamType() {
  return IsValueType<static_cast<VARTYPE>(vt & ~VT_BYREF)>();
}

// What a by-reference argument of type VT_BYREF | vt points at.
template <VARTYPE vt>
auto TargetTypeOf() {
  if constexpr ((vt & VT_ARRAY) != 0) return std::type_identity<SafeArray>{};
  else if constexpr (vt == VT_I2 || vt == VT_BOOL) return std::type_identity<std::int16_t>{};
  else if constexpr (vt == VT_I4 || vt == VT_ERROR) return std::type_identity<std::int32_t>{};
  else if constexpr (vt == VT_R8) return std::type_identity<double>{};
  else if constexpr (vt == VT_BSTR) return std::type_identity<BStr>{};
  else if constexpr (vt == VT_DISPATCH) return std::type_identity<DispatchPtr>{};
  else if constexpr (vt == VT_VARIANT) return std::type_identity<Variant>{};
  else static_assert(kUnsupported<std::integral_constant<VARTYPE, vt>>);
}
template <VARTYPE vt>
using TargetType = typename decltype(TargetTypeOf<vt>())::type;

// The argument as the handler receives it, from a variant already checked to have type vt.
template <VARTYPE vt>
decltype(auto) HandlerArgument(const Variant& arg) {
  if constexpr (vt == VT_VARIANT) return (arg);
  else if constexpr ((vt & VT_BYREF) != 0) return *arg.Target<TargetType<vt & ~VT_BYREF>>();
  else if constexpr ((vt & VT_ARRAY) != 0) return arg.AsArray();
  else if constexpr (vt == VT_I2) return arg.AsI2();
  else if constexpr (vt == VT_I4) return arg.AsI4();
  else if constexpr (vt == VT_R8) return arg.AsR8();
  else if constexpr (vt == VT_BOOL) return arg.AsBool();
  else if constexpr (vt == VT_ERROR) return arg.AsError();
  else if constexpr (vt == VT_BSTR) return arg.AsBStr();
  else if constexpr (vt == VT_DISPATCH) return arg.AsDispatch();
  else static_assert(kUnsupported<std::integral_constant<VARTYPE, vt>>);
}

// What a handler with result type vt returns, converted to that type.
template <VARTYPE vt>
auto ResultTypeOf() {
  if constexpr (vt == VT_BOOL) return std::type_identity<bool>{};
  else if constexpr (vt == VT_ERROR) return std::type_identity<SCODE>{};
  else if constexpr (vt == VT_VARIANT) return std::type_identity<Variant>{};
  else return std::type_identity<TargetType<vt>>{};
}
template <VARTYPE vt>
using ResultType = typename decltype(ResultTypeOf<vt>())::type;

// Stores what a handler returned as a variant of its declared type. A variant result is read
// through, so that no reference to the handler's own storage leaves the call; an array must have
// the declared element type, else DISP_E_TYPEMISMATCH.
template <VARTYPE vt>
HRESULT StoreResult(ResultType<vt> value, Variant& result) {
  if constexpr (vt == VT_VARIANT) {
    return value.CopyInd(result);
  } else {
    if constexpr (vt == VT_BOOL) result = Variant::Bool(value);
    else if constexpr (vt == VT_ERROR) result = Variant::Error(value);
    else result = Variant(std::move(value));
    return result.Vt() == vt ? S_OK : DISP_E_TYPEMISMATCH;
  }
}

// A callable that takes the object it is called on first, as a member function does, so that it
// needs not capture the object (ole::OnSelf makes one).
template <class Owner, class Function>
struct SelfHandler {
  Function function;
  template <class... Args>
  decltype(auto) operator()(Owner& self, Args&&... args) {
    return function(self, std::forward<Args>(args)...);
  }
};

// The class whose member function a handler is (or whose object it takes first), or void for a
// plain callable.
template <class Handler>
struct OwnerOf {
  using type = void;
};
template <class Function, class Owner>
struct OwnerOf<Function Owner::*> {
  using type = Owner;
};
template <class Owner, class Function>
struct OwnerOf<SelfHandler<Owner, Function>> {
  using type = Owner;
};

}  // namespace binding

// A handler called with the object as its first argument: `OnSelf<Range>([](Range& self) {...})`.
template <class Owner, class Function>
binding::SelfHandler<Owner, Function> OnSelf(Function function) {
  return {std::move(function)};
}

}  // namespace ole
