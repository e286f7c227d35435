/*
 * Calls an automation object through a plain pointer, dispatch_, which is set whether the object
 * is owned or borrowed; kept_ holds a reference only when it is owned. Property reads and writes
 * both end in InvokeHelperV, which turns failure codes into exceptions.
 */
#include "ole/dispatch_driver.h"

#include "ole/ole_exception.h"

namespace ole {

DispatchDriver::DispatchDriver(DispatchPtr dispatch, bool auto_release) {
  AttachDispatch(std::move(dispatch), auto_release);
}

DispatchDriver::DispatchDriver(DispatchDriver&& other) noexcept
    : dispatch_(std::exchange(other.dispatch_, nullptr)), kept_(std::move(other.kept_)) {}

DispatchDriver& DispatchDriver::operator=(DispatchDriver&& other) noexcept {
  dispatch_ = std::exchange(other.dispatch_, nullptr);
  kept_ = std::move(other.kept_);
  return *this;
}

void DispatchDriver::AttachDispatch(DispatchPtr dispatch, bool auto_release) {
  // Read before the move below empties dispatch. When borrowing, the parameter's own reference
  // ends with this call, so the caller must hold another.
  dispatch_ = dispatch.Get();
  kept_ = auto_release ? std::move(dispatch) : DispatchPtr();
}

DispatchPtr DispatchDriver::DetachDispatch() {
  // A borrowed object gains a reference here, so the caller gets a counted one either way.
  DispatchPtr detached = kept_ ? std::move(kept_) : DispatchPtr(dispatch_);
  kept_.Reset();
  dispatch_ = nullptr;
  return detached;
}

void DispatchDriver::ReleaseDispatch() {
  dispatch_ = nullptr;
  kept_.Reset();
}

Variant DispatchDriver::InvokeHelperV(DISPID dispid, std::uint16_t flags, VARTYPE result_type,
                                      std::vector<Variant> args) {
  if (!dispatch_) throw OleException(E_POINTER);
  // Held for the call, in case the member lets go of the driver's own reference.
  const DispatchPtr callee(dispatch_);
  Variant result;
  ExcepInfo info;
  std::uint32_t arg_err = 0;
  const HRESULT hr = callee->Invoke(dispid, flags, args,
                                    result_type == VT_EMPTY ? nullptr : &result, &info, &arg_err);
  if (hr == DISP_E_EXCEPTION) throw DispatchException(std::move(info));
  if (FAILED(hr)) throw OleException(hr);
  // VT_EMPTY returns the variant as it was constructed, and VT_VARIANT the answer as it came.
  if (result_type != VT_EMPTY && result_type != VT_VARIANT) {
    if (const HRESULT changed = result.ChangeType(result_type); FAILED(changed)) {
      throw OleException(changed);
    }
  }
  return result;
}

Variant DispatchDriver::GetProperty(DISPID dispid, VARTYPE type) {
  return InvokeHelperV(dispid, DISPATCH_PROPERTYGET, type, {});
}

void DispatchDriver::SetProperty(DISPID dispid, Variant value) {
  InvokeHelperV(dispid, DISPATCH_PROPERTYPUT, VT_EMPTY, {std::move(value)});
}

}  // namespace ole
