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
    app->Log().Record(kind_, *name, put, args);
    if (app->GetFaults().Fails(kind_, *name)) {
      Raise(kind_ + "." + *name + " failed.");
    }
  } catch (const ole::DispatchException& e) {
    if (excep_info) *excep_info = e.Info();
    return ole::DISP_E_EXCEPTION;
  }
  const auto optional = optional_.find(dispid);
  if (!put && optional != optional_.end() && args.size() < optional->second) {
    std::vector<ole::Variant> padded(args.begin(), args.end());
    padded.resize(optional->second, ole::Variant::Missing());
    return DispatchObject::Invoke(dispid, flags, padded, result, excep_info, arg_err);
  }
  return DispatchObject::Invoke(dispid, flags, args, result, excep_info, arg_err);
}

void ExcelObject::ObjectProperty(std::string name, ole::DISPID dispid,
                                 std::function<ole::DispatchPtr()> get) {
  if (version_ == Version::kExcel95) {
    Property(std::move(name), dispid, ole::OfType<ole::VT_VARIANT>,
             [get] { return InVariant(get()); });
  } else {
    Property(std::move(name), dispid, ole::OfType<ole::VT_DISPATCH>, std::move(get));
  }
}

ole::Variant ExcelObject::InVariant(ole::DispatchPtr object) {
  return object ? ole::Variant(std::move(object)) : ole::Variant();
}

}  // namespace excel
