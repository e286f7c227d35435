/*
 * Converts between error numbers, the VT_ERROR values that carry them and their texts, with one
 * table serving both directions, and throws the exception for failing members.
 */
#include "excel/excel_error.h"

#include <array>
#include <utility>

#include "ole/ole_exception.h"

namespace excel {

namespace {

constexpr ole::SCODE kErrorFacility = static_cast<ole::SCODE>(0x800A0000);

constexpr std::array<std::pair<std::int32_t, std::string_view>, 7> kErrorTexts{{
    {kErrNull, "#NULL!"},
    {kErrDiv0, "#DIV/0!"},
    {kErrValue, "#VALUE!"},
    {kErrRef, "#REF!"},
    {kErrName, "#NAME?"},
    {kErrNum, "#NUM!"},
    {kErrNA, "#N/A"},
}};

}  // namespace

ole::Variant ErrorValue(std::int32_t number) {
  // kErrName, 2029 or 0x7ED, becomes 0x800A07ED.
  return ole::Variant::Error(kErrorFacility | number);
}

std::optional<std::string> ErrorText(const ole::Variant& value) {
  if (value.Vt() != ole::VT_ERROR) return std::nullopt;
  // Drops the facility, so 0x800A07ED gives 2029 again. A missing argument is VT_ERROR too, but
  // its low word, 4, is not in the table and gives nothing.
  const std::int32_t number = value.AsError() & 0xFFFF;
  for (const auto& [code, text] : kErrorTexts) {
    if (code == number) return std::string(text);
  }
  return std::nullopt;
}

std::optional<ole::Variant> ErrorFromText(std::string_view text) {
  for (const auto& [code, name] : kErrorTexts) {
    if (name == text) return ErrorValue(code);
  }
  return std::nullopt;
}

void Raise(std::string description) {
  ole::ExcepInfo info;
  info.source = "Spreadsheet";
  info.description = std::move(description);
  info.scode = ole::E_FAIL;
  throw ole::DispatchException(std::move(info));
}

}  // namespace excel
