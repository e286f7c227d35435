// Base of every object of the spreadsheet: member calls are logged, injected faults raise, an
// object that is gone (a deleted sheet, a closed workbook) raises on every member, and trailing
// optional arguments may be left out as automation callers do.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "excel/excel_version.h"
#include "ole/dispatch_object.h"

namespace excel {

class Application;

class ExcelObject : public ole::DispatchObject {
public:
  ole::HRESULT Invoke(ole::DISPID dispid, std::uint16_t flags, std::span<const ole::Variant> args,
                      ole::Variant* result, ole::ExcepInfo* excep_info,
                      std::uint32_t* arg_err) override;

  // The application whose version, log and faults apply; null once the object is gone.
  virtual Application* App() const = 0;
  Version GetVersion() const { return version_; }

protected:
  ExcelObject(std::string kind, Version version);
  ~ExcelObject() override;


  // A member whose last arguments are optional: a call with fewer than count arguments gets
  // missing ones added; the member is declared with count VT_VARIANT parameters.
  void Optional(ole::DISPID dispid, std::uint32_t count) { optional_[dispid] = count; }

  // Members answering an object: Excel 95 answers it inside a VARIANT (empty for none), the
  // later versions as an object (null for none).
  void ObjectProperty(std::string name, ole::DISPID dispid, std::function<ole::DispatchPtr()> get);
  template <ole::VARTYPE... params, class Handler>
  void ObjectMethod(std::string name, ole::DISPID dispid, ole::ParamsTag<params...> tag,
                    Handler handler) {
    if (version_ == Version::kExcel95) {
      Method(std::move(name), dispid, ole::Returns<ole::VT_VARIANT>, tag,
             [handler](const auto&... args) { return InVariant(handler(args...)); });
    } else {
      Method(std::move(name), dispid, ole::Returns<ole::VT_DISPATCH>, tag,
             [handler](const auto&... args) { return ole::DispatchPtr(handler(args...)); });
    }
  }

private:
  static ole::Variant InVariant(ole::DispatchPtr object);

  std::string kind_;
  Version version_;
  std::map<ole::DISPID, std::uint32_t> optional_;
};

}  // namespace excel
