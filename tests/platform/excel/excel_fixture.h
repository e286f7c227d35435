// A spreadsheet of one version with one workbook, reached through the typed wrappers as the
// system reaches it.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "excel/application.h"
#include "excel/workbook.h"
#include "excel/worksheet.h"
#include "excel/wrappers.h"
#include "ole/ole_exception.h"

namespace excel_test {

using namespace excel;

// Builds an application of the given version with one workbook and keeps its first sheet, both as
// C++ objects and as typed wrappers over the same objects. Tests write through sheet_ and xl_ and
// look behind them through SheetObject or app_. The members are declared in the order they depend
// on each other, since each is made from ones before it.
class SpreadsheetFixture {
protected:
  explicit SpreadsheetFixture(Version version)
      : app_(ole::MakeRef<Application>(version)),
        book_(app_->AddWorkbook()),
        sheet_object_(book_->Sheets().front()),
        sheet_(ole::DispatchPtr(sheet_object_), version),
        xl_(ole::DispatchPtr(app_), version) {}

  Worksheet& SheetObject() { return *sheet_object_; }
  XlRange Cell(const std::string& name) { return sheet_.Range(name, name); }
  ole::Variant ValueOf(const std::string& name) { return Cell(name).Value(); }
  std::string TextOf(const std::string& name) { return Cell(name).Value().AsBStr().Text(); }

  ole::Ref<Application> app_;
  ole::Ref<Workbook> book_;
  ole::Ref<Worksheet> sheet_object_;
  XlWorksheet sheet_;
  XlApplication xl_;
};

// The same fixture for each of the three versions.
class EachVersion : public SpreadsheetFixture, public ::testing::TestWithParam<Version> {
protected:
  EachVersion() : SpreadsheetFixture(GetParam()) {}
};

// The name comes from the enum's number, as test names may hold letters, digits and underscores
// but no spaces or punctuation.
inline std::string VersionName(const ::testing::TestParamInfo<Version>& info) {
  return "Excel" + std::to_string(static_cast<int>(info.param));
}

// Goes in the suite's own file, where Version and VersionName can be seen without a qualifier.
#define ZV_FOR_EACH_VERSION(suite)                                                          \
  INSTANTIATE_TEST_SUITE_P(Versions, suite,                                                 \
                           ::testing::Values(Version::kExcel95, Version::kExcel97,          \
                                             Version::kExcel2000),                          \
                           VersionName)

// A 2-D array of texts, 1-based, row by row.
inline ole::SafeArray TextArray(const std::vector<std::vector<std::string>>& rows) {
  // The column count comes from the first row, so rows must not be empty and no row may be longer
  // than the first.
  ole::SafeArray array(ole::VT_BSTR, {1, static_cast<std::uint32_t>(rows.size())},
                       {1, static_cast<std::uint32_t>(rows.front().size())});
  for (std::size_t i = 0; i < rows.size(); ++i) {
    for (std::size_t j = 0; j < rows[i].size(); ++j) {
      // Vectors count from 0 and the array from 1: rows[0][2] goes to element 1, 3.
      array.Put({static_cast<std::int32_t>(i + 1), static_cast<std::int32_t>(j + 1)},
                ole::Variant(rows[i][j]));
    }
  }
  return array;
}

}  // namespace excel_test
