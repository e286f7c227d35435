// What a cell holds: nothing, a number, a text, a BOOL or an error value, in 16 bytes. A sheet
// holds its cells by the hundred thousand, and an automation Variant, which can hold much more,
// takes 64; values cross into automation only when they are read or written through it.
#pragma once

#include <string>
#include <variant>

#include "excel/cell_text.h"
#include "ole/hresult.h"
#include "ole/variant.h"
#include "ole/vartype.h"

namespace excel {

class CellValue {
public:
  CellValue() = default;  // empty
  // A number is a cell's value; one that is not finite (NaN, an infinity), which no cell holds,
  // becomes the error value #NUM!, as the spreadsheet shows it.
  CellValue(double number);                              // NOLINT: a number is a cell's value
  CellValue(CellText text) : value_(std::move(text)) {}  // NOLINT: so is a text
  // An empty, null or missing Variant is empty; a BOOL, an error code, a text or a number (also
  // a 16- or 32-bit integer) is kept, a number and an error code as their constructors keep them;
  // anything else throws OleException(DISP_E_TYPEMISMATCH).
  CellValue(const ole::Variant& value);  // NOLINT: values are written as Variants
  static CellValue Bool(bool value);
  // One of the spreadsheet's error values (#N/A, ...); any other code, which no cell holds,
  // becomes #VALUE!, as it shows.
  static CellValue Error(ole::SCODE code);

  // VT_EMPTY, VT_R8, VT_BSTR, VT_BOOL or VT_ERROR.
  ole::VARTYPE Vt() const noexcept;
  // The value of that type; throws OleException(DISP_E_TYPEMISMATCH) for another.
  double AsR8() const;
  const std::string& Text() const;
  bool AsBool() const;
  ole::SCODE AsError() const;

  ole::Variant ToVariant() const;

private:
  struct Flag {
    bool value;
  };
  struct ErrorCode {
    ole::SCODE code;
  };
  template <class T>
  const T& Read() const;

  std::variant<std::monostate, double, CellText, Flag, ErrorCode> value_;
};

// The text a cell shows: numbers in their shortest form, TRUE/FALSE, error values by name.
std::string ShownText(const CellValue& value);
// The same for a value written to a cell; "" for one no cell holds.
std::string ShownText(const ole::Variant& value);

}  // namespace excel
