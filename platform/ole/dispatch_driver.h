// The client side of automation: calls members of an object by dispatch identifier and turns
// failures into exceptions, as the class library's dispatch driver does. DISP_E_EXCEPTION raises
// DispatchException with what the member reported; any other failure raises OleException.
//
//   DispatchDriver sheet(workbook_sheet);
//   int32_t rows = sheet.GetProperty(kRowCount, VT_I4).AsI4();
//   sheet.InvokeHelper(kSelect, DISPATCH_METHOD, VT_EMPTY, BStr("A1"), Variant::Missing());
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "ole/dispatch.h"
#include "ole/variant.h"

namespace ole {

class DispatchDriver {
public:
  DispatchDriver() = default;
  explicit DispatchDriver(DispatchPtr dispatch, bool auto_release = true);
  DispatchDriver(const DispatchDriver&) = delete;
  DispatchDriver& operator=(const DispatchDriver&) = delete;
  DispatchDriver(DispatchDriver&& other) noexcept;
  DispatchDriver& operator=(DispatchDriver&& other) noexcept;
  ~DispatchDriver() = default;

  // With auto_release the driver keeps a reference until it lets the object go; without, it
  // only borrows the object, which the caller keeps alive by references of its own.
  void AttachDispatch(DispatchPtr dispatch, bool auto_release = true);
  // Lets the object go and hands it to the caller as a counted reference.
  DispatchPtr DetachDispatch();
  // Lets the object go, dropping the driver's reference if it kept one.
  void ReleaseDispatch();
  Dispatch* GetDispatch() const noexcept { return dispatch_; }

  // Arguments in call order, each made into a Variant. The result is converted to result_type
  // (VT_VARIANT: as answered; VT_EMPTY: none asked for). Throws OleException(E_POINTER) when no
  // object is attached.
  template <class... Args>
  Variant InvokeHelper(DISPID dispid, std::uint16_t flags, VARTYPE result_type, Args&&... args) {
    return InvokeHelperV(dispid, flags, result_type, {Variant(std::forward<Args>(args))...});
  }
  Variant InvokeHelperV(DISPID dispid, std::uint16_t flags, VARTYPE result_type,
                        std::vector<Variant> args);

  Variant GetProperty(DISPID dispid, VARTYPE type);
  void SetProperty(DISPID dispid, Variant value);

private:
  Dispatch* dispatch_ = nullptr;
  DispatchPtr kept_;  // the driver's own reference, when it releases the object itself
};

}  // namespace ole
