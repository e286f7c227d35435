// A cell's value keeps what a Variant written to a cell held, and gives it back as that Variant.
#include "excel/cell_value.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "excel/excel_error.h"
#include "ole/ole_exception.h"

namespace excel {
namespace {

using ole::Variant;

TEST(CellValue, KeepsEveryKindACellHolds) {
  struct Case {
    Variant written;
    ole::VARTYPE vt;
    std::string shown;
  };
  const std::vector<Case> cases = {
      {Variant(), ole::VT_EMPTY, ""},
      {Variant::Null(), ole::VT_EMPTY, ""},
      {Variant::Missing(), ole::VT_EMPTY, ""},
      {Variant(1250.5), ole::VT_R8, "1250.5"},
      {Variant(std::int32_t{-7}), ole::VT_R8, "-7"},
      {Variant(std::int16_t{3}), ole::VT_R8, "3"},
      {Variant("North"), ole::VT_BSTR, "North"},
      {Variant(""), ole::VT_BSTR, ""},
      {Variant::Bool(true), ole::VT_BOOL, "TRUE"},
      {ErrorValue(kErrNA), ole::VT_ERROR, "#N/A"},
      // No cell holds a number that is not finite: a workbook file could not keep it.
      {Variant(std::numeric_limits<double>::quiet_NaN()), ole::VT_ERROR, "#NUM!"},
      {Variant(std::numeric_limits<double>::infinity()), ole::VT_ERROR, "#NUM!"},
      {Variant(-std::numeric_limits<double>::infinity()), ole::VT_ERROR, "#NUM!"},
      // Nor an error code other than the spreadsheet's error values.
      {Variant::Error(static_cast<ole::SCODE>(0x80004005)), ole::VT_ERROR, "#VALUE!"},
      {Variant::Error(static_cast<ole::SCODE>(0x800A07D1)), ole::VT_ERROR, "#VALUE!"},
  };
  for (const Case& c : cases) {
    const CellValue value(c.written);
    const CellValue copy = value;
    EXPECT_EQ(copy.Vt(), c.vt) << c.shown;
    EXPECT_EQ(ShownText(copy), c.shown);
    EXPECT_EQ(ShownText(copy.ToVariant()), c.shown);
    EXPECT_EQ(copy.ToVariant().Vt(), c.vt);
  }
}

TEST(CellValue, AnotherKindIsRefused) {
  EXPECT_THROW(CellValue(Variant(ole::SafeArray(ole::VT_VARIANT, {1, 1}))), ole::OleException);
  const CellValue number(2.0);
  EXPECT_THROW(number.Text(), ole::OleException);
  EXPECT_THROW(CellValue(CellText("x")).AsR8(), ole::OleException);
}

}  // namespace
}  // namespace excel
