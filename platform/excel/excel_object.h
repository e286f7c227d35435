// Base of every object of the spreadsheet: member calls are logged, injected faults raise, an
// object that is gone (a deleted sheet, a closed workbook) raises on every member, and trailing
// optional arguments may be left out as automation callers do.
#pragma once

#include <cstdint>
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
  void Optional(ole::DISPID dispid, std::uint32_t count) { SetOptional(dispid, count); }

  // Members answering an object: Excel 95 answers it inside a VARIANT (empty for none), the
  // later versions as an object (null for none).
  template <class Getter>
  void ObjectProperty(std::string name, ole::DISPID dispid, Getter get) {
    const auto object = Answering(std::move(get));
    if (version_ == Version::kExcel95) {
      Property(std::move(name), dispid, ole::OfType<ole::VT_VARIANT>, InVariantOf(object));
    } else {
      Property(std::move(name), dispid, ole::OfType<ole::VT_DISPATCH>, object);
    }
  }
  template <ole::VARTYPE... params, class Handler>
  void ObjectMethod(std::string name, ole::DISPID dispid, ole::ParamsTag<params...> tag,
                    Handler handler) {
    const auto object = Answering(std::move(handler));
    if (version_ == Version::kExcel95) {
      Method(std::move(name), dispid, ole::Returns<ole::VT_VARIANT>, tag, InVariantOf(object));
    } else {
      Method(std::move(name), dispid, ole::Returns<ole::VT_DISPATCH>, tag, object);
    }
  }

private:
  static ole::Variant InVariant(ole::DispatchPtr object);
  // The handler's object as a DispatchPtr, and that in a VARIANT, as handlers on their object.
  template <class Handler>
  static auto Answering(Handler handler) {
    return ole::OnSelf<DispatchObject>(
        [handler](DispatchObject& self, const auto&... args) mutable {
          return ole::DispatchPtr(RunHandler(self, handler, args...));
        });
  }
  template <class Object>
  static auto InVariantOf(Object object) {
    return ole::OnSelf<DispatchObject>([object](DispatchObject& self, const auto&... args) mutable {
      return InVariant(object(self, args...));
    });
  }

  std::string kind_;
  Version version_;
};

}  // namespace excel
