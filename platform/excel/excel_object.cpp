/*
 * Puts the checks common to the spreadsheet's objects in front of the dispatch: a call is resolved
 * to a member name, logged, tested against injected faults, padded with missing arguments and then
 * handed to DispatchObject.
 */
#include "excel/excel_object.h"

#include <vector>

#include "excel/application.h"
#include "excel/excel_error.h"
#include "ole/ole_exception.h"

namespace excel {

ExcelObject::ExcelObject(std::string kind, Version version)
    : kind_(std::move(kind)), version_(version) {}

ExcelObject::~ExcelObject() = default;

ole::HRESULT ExcelObject::Invoke(ole::DISPID dispid, std::uint16_t flags,
                                 std::span<const ole::Variant> args, ole::Variant* result,
                                 ole::ExcepInfo* excep_info, std::uint32_t* arg_err) {
  const std::string* name = MemberName(dispid);
  if (!name) return ole::DISP_E_MEMBERNOTFOUND;
  const bool put = (flags & (ole::DISPATCH_PROPERTYPUT | ole::DISPATCH_PROPERTYPUTREF)) != 0;
  try {
    Application* app = App();
    if (!app) Raise("The object has been deleted.");
    // Recorded before the fault check, so a call that is made to fail still appears in the log,
    // with its arguments as the caller gave them, before padding.
    app->Log().Record(kind_, *name, put, args);
    if (app->GetFaults().Fails(kind_, *name)) {
      Raise(kind_ + "." + *name + " failed.");
    }
  } catch (const ole::DispatchException& e) {
    if (excep_info) *excep_info = e.Info();
    return ole::DISP_E_EXCEPTION;
  }
  // A property put is not padded. For other calls, one argument given where three are optional
  // grows to three, the last two missing.
  const std::uint32_t optional = put ? 0 : OptionalArguments(dispid);
  if (args.size() < optional) {
    std::vector<ole::Variant> padded(args.begin(), args.end());
    padded.resize(optional, ole::Variant::Missing());
    return DispatchObject::Invoke(dispid, flags, padded, result, excep_info, arg_err);
  }
  return DispatchObject::Invoke(dispid, flags, args, result, excep_info, arg_err);
}

ole::Variant ExcelObject::InVariant(ole::DispatchPtr object) {
  return object ? ole::Variant(std::move(object)) : ole::Variant();
}

}  // namespace excel
