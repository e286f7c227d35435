#include "addin/query_functions.h"

#include <span>
#include <string>

#include "addin/xl_server_driver.h"
#include "excel/application.h"
#include "ole/ole_exception.h"

namespace addin {

using ole::Variant;

namespace {

// ZVQuery(GetWB(), cube, context, measure, cached value, currency)
constexpr std::size_t kQueryArgs = 6;
// ZVQueryLabel(GetWB(), cube, dimension, category, cached label)
constexpr std::size_t kLabelArgs = 5;
// Status of a valid value (ZVQ) and of a found label (ZVQLabel).
constexpr std::int32_t kValueValid = 1;
constexpr std::int32_t kLabelFound = 0;

void CheckCount(std::span<const Variant> args, std::size_t count) {
  if (args.size() != count) throw ole::OleException(ole::DISP_E_BADPARAMCOUNT);
}

ole::DispatchPtr WorkbookOf(const Variant& arg) {
  return arg.Vt() == ole::VT_DISPATCH ? arg.AsDispatch() : ole::DispatchPtr();
}

// A number typed where a text belongs is read as its text, as the spreadsheet would pass it.
std::string Text(const Variant& arg) {
  Variant text = arg;
  const ole::HRESULT hr = text.ChangeType(ole::VT_BSTR);
  if (ole::FAILED(hr)) throw ole::OleException(hr);
  return text.AsBStr().Text();
}

}  // namespace

void RegisterQueryFunctions(excel::Application& spreadsheet, XLServerDriver& server) {
  spreadsheet.RegisterFunction("ZVQuery", [&server](std::span<const Variant> args) {
    CheckCount(args, kQueryArgs);
    double value = 0.0;
    const std::int32_t status =
        server.ZVQ(Text(args[1]), Text(args[2]), Text(args[3]), WorkbookOf(args[0]), Text(args[4]),
                   value, Text(args[5]));
    return status == kValueValid ? Variant(value) : Variant(server.ZVError(status));
  });
  spreadsheet.RegisterFunction("ZVQueryLabel", [&server](std::span<const Variant> args) {
    CheckCount(args, kLabelArgs);
    std::string label;
    const std::int32_t status = server.ZVQLabel(Text(args[1]), Text(args[2]), Text(args[3]),
                                                WorkbookOf(args[0]), Text(args[4]), label);
    return status == kLabelFound ? Variant(label) : Variant(server.ZVError(status));
  });
}

}  // namespace addin
