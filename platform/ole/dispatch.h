// An automation object: members reached by dispatch identifier, with values passed as variants.
// Objects count their references and delete themselves when the last one goes; hold them through
// DispatchPtr.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "ole/hresult.h"
#include "ole/ref.h"

namespace ole {

class Variant;
struct ExcepInfo;

using DISPID = std::int32_t;

inline constexpr DISPID DISPID_VALUE = 0;
inline constexpr DISPID DISPID_UNKNOWN = -1;
inline constexpr DISPID DISPID_PROPERTYPUT = -3;

inline constexpr std::uint16_t DISPATCH_METHOD = 1;
inline constexpr std::uint16_t DISPATCH_PROPERTYGET = 2;
inline constexpr std::uint16_t DISPATCH_PROPERTYPUT = 4;
inline constexpr std::uint16_t DISPATCH_PROPERTYPUTREF = 8;

class Dispatch {
public:
  Dispatch(const Dispatch&) = delete;
  Dispatch& operator=(const Dispatch&) = delete;

  // Both answer the new count; Release deletes the object when it reaches 0.
  std::uint32_t AddRef() noexcept;
  std::uint32_t Release() noexcept;

  // The member's identifier, the name matched without regard to case; DISP_E_UNKNOWNNAME (and
  // DISPID_UNKNOWN) for a name the object does not have.
  virtual HRESULT GetIDsOfNames(std::string_view name, DISPID& dispid) = 0;

  // Arguments come in call order (args[0] is the first parameter); a property put takes the new
  // value as its last argument. On DISP_E_EXCEPTION, *excep_info says what the member raised; on
  // DISP_E_TYPEMISMATCH or DISP_E_PARAMNOTFOUND, *arg_err is the index of the bad argument in
  // args. Either pointer, and result, may be null. *result is written only on success.
  virtual HRESULT Invoke(DISPID dispid, std::uint16_t flags, std::span<const Variant> args,
                         Variant* result, ExcepInfo* excep_info, std::uint32_t* arg_err) = 0;

protected:
  // A new object has no references yet: the first Ref to it (MakeRef) counts the first one.
  Dispatch() = default;
  virtual ~Dispatch();

private:
  std::uint32_t references_ = 0;
};

using DispatchPtr = Ref<Dispatch>;

}  // namespace ole
