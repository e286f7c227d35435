// Cells as a person reads them at the terminal: number formats, alignment, Windows-1252 text.
#include "addin/sheet_table.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>

#include "excel/number_format.h"
#include "excel/application.h"
#include "excel/workbook.h"
#include "excel/worksheet.h"
#include "win/interrupt.h"

namespace {

// The worksheet as `show` prints it.
std::string Table(const excel::Worksheet& sheet) {
  std::ostringstream out;
  // PrintSheetTable answers false when interrupted, so an interrupt left pending by another test
  // would show up here. The check is not fatal: the text written so far is still returned.
  EXPECT_TRUE(addin::PrintSheetTable(out, sheet, addin::TableContent::kValues));
  return out.str();
}

TEST(NumberFormat, ShowsNumbersAsTheFormatsTheWritersSetDo) {
  const struct {
    double value;
    const char* format;
    const char* shown;
  } cases[] = {
      {1234.5, "", "1234.5"},
      {1234.5, "General", "1234.5"},
      {1234.5, "#,##0.00", "1,234.50"},
      {-1234567.891, "#,##0.00", "-1,234,567.89"},
      {0.5, "0.00%", "50.00%"},
      {0.125, "0%", "13%"},
      {1234.5, "$#,##0", "$1,235"},
      {-3, "#,##0;(#,##0)", "(3)"},
      {0, "#,##0;(#,##0);\"-\"", "-"},
      {1500000, "#,##0,,\"M\"", "2M"},
      {0.25, "#.##", ".25"},
      {7, "0.0#", "7.0"},
      {-0.001, "0.00", "0.00"},
      {12, "[Red]0.00", "12.00"},
      {12, "0.00_)", "12.00 "},
      {1e300, "0.00E+00", "1.00E+300"},
      {1234567.89, "#,##0.0,", "1,234.6"},
      {203623.34399999995, "", "203623.344"},
      {0.1 + 0.2, "General", "0.3"},
      {-1.0 / 3, "", "-0.33333333"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(excel::FormatNumber(c.value, c.format), c.shown) << c.format;
}

TEST(NumberFormat, ShowsTextThroughATextSection) {
  // An underscore takes the character after it and leaves a space, so four underscores make two
  // pairs and two spaces.
  EXPECT_EQ(excel::FormatText("Ontario", "____@"), "  Ontario");
  // The fourth section is the one for text. The next format has no text section, so there the text
  // passes through unchanged.
  EXPECT_EQ(excel::FormatText("Ontario", "0.00;0.00;0;\"<\"@\">\""), "<Ontario>");
  EXPECT_EQ(excel::FormatText("Ontario", "#,##0.00"), "Ontario");
  // Digit placeholders beside "@" are nothing a text can fill: they show as they stand.
  EXPECT_EQ(excel::FormatText("Ontario", "0@"), "0Ontario");
  EXPECT_EQ(excel::FormatText("Ontario", "#@~0"), "#Ontario~0");
}

// However often a format repeats "@", and however long the text or the format's literals, a cell
// shows at most the spreadsheet's 32,767 characters of a cell's text.
TEST(NumberFormat, ACellShowsAtMostTheSpreadsheetsLimitOfText) {
  // Uncapped, 5000 characters through 5000 "@" would make 25,000,000 characters.
  const std::string a(5000, 'A');
  const std::string quoted = "\"" + std::string(40000, 'q') + "\"";
  const struct {
    const char* what;
    std::string shown;
    std::string starts;
  } cases[] = {
      {"a text through 5000 \"@\"", excel::FormatText(a, std::string(5000, '@')), a + a},
      {"a text longer than the limit", excel::FormatText(std::string(40000, 'B'), ""), "BBB"},
      {"a long literal before the text", excel::FormatText("x", quoted + "@"), "qqq"},
      {"a number after a long literal", excel::FormatNumber(5, quoted + "0"), "qqq"},
  };
  for (const auto& c : cases) {
    // The size must equal the limit exactly, so a result cut too early fails as well as one left
    // too long.
    EXPECT_EQ(c.shown.size(), excel::kMaxShownText) << c.what;
    EXPECT_TRUE(c.shown.starts_with(c.starts)) << c.what;
  }
  EXPECT_EQ(excel::FormatText("Ontario", "@@"), "OntarioOntario");
}

TEST(SheetTable, AlignsTheUsedRangeUnderColumnLettersBesideRowNumbers) {
  auto app = ole::MakeRef<excel::Application>(excel::Version::kExcel2000);
  excel::Worksheet& sheet = *app->AddWorkbook()->Sheets().front();
  EXPECT_EQ(Table(sheet), "(empty)\n");
  // Byte FC is ü in Windows-1252 and is printed as the two UTF-8 bytes C3 BC. Padding has to count
  // characters, not bytes: Zürich is six wide, as is #NAME? below it.
  sheet.Enter({2, 2}, ole::Variant("Z\xFCrich"));
  sheet.Enter({3, 2}, ole::Variant("=NoSuchFunction()"));
  sheet.Cells().At({2, 3}).number_format = "#,##0.00";
  sheet.Enter({2, 3}, ole::Variant(1234567.5));
  sheet.Enter({3, 3}, ole::Variant(7.0));
  // The used range starts at B2, so neither column A nor row 1 is printed. Text is aligned left
  // and numbers right: the 7 is padded to the 12 characters of 1,234,567.50.
  EXPECT_EQ(Table(sheet),
            "   B       C\n"
            "2  Z\xC3\xBCrich  1,234,567.50\n"
            "3  #NAME?             7\n");
}

TEST(SheetTable, ShowsABoundedViewOfAHugeUsedRangeAndSaysWhatIsCut) {
  auto app = ole::MakeRef<excel::Application>(excel::Version::kExcel2000);
  excel::Worksheet& sheet = *app->AddWorkbook()->Sheets().front();
  sheet.Enter({1, 1}, ole::Variant(1.0));
  // Two cells in opposite corners are enough to stretch the used range over the whole worksheet,
  // 65536 rows by 256 columns.
  sheet.Enter({65536, 256}, ole::Variant(2.0));
  const std::string table = Table(sheet);
  // One line of column letters, 4096 rows and three closing notes make 4100 lines; the rows left
  // out are 65536 - 4096 = 61440.
  EXPECT_EQ(std::count(table.begin(), table.end(), '\n'), 1 + 4096 + 3);
  EXPECT_THAT(table, ::testing::EndsWith(
                         "\n4096\n"
                         "(rows 4097 to 65536 are not shown: 61440 more rows)\n"
                         "(the worksheet ends at row 65536: rows of the report beyond it are cut)\n"
                         "(the worksheet ends at column IV: columns of the report beyond it are "
                         "cut)\n"));
}

// A workbook of 100 KB: a row of 256 cells, each a 181-character text under a format of 181 "@".
// Each cell shows what the widest column shows, 255 characters, not the 32,767 its format makes.
TEST(SheetTable, AHostileCellShowsNoMoreThanAColumnCan) {
  auto app = ole::MakeRef<excel::Application>(excel::Version::kExcel2000);
  excel::Worksheet& sheet = *app->AddWorkbook()->Sheets().front();
  for (std::int32_t column = 1; column <= 256; ++column) {
    sheet.Cells().At({1, column}).number_format = std::string(181, '@');
    sheet.EnterText({1, column}, std::string(181, 'A'));
  }
  const std::string table = Table(sheet);
  // Adding 4 steps over the newline, the row number and the two spaces after it, to the first
  // character of column A.
  const std::size_t start = table.find("\n1  ") + 4;
  const std::string row = table.substr(start, table.find('\n', start) - start);
  EXPECT_TRUE(row.starts_with(std::string(255, 'A') + "  A")) << row.substr(0, 300);
  // 256 cells of 255 characters and the 255 two-space gaps between them come to 65,790.
  EXPECT_EQ(row.size(), 256 * 255 + 255 * 2);
}

// Ctrl-C stops a table between two rows, laid out or written.
TEST(SheetTable, CtrlCStopsTheTable) {
  auto app = ole::MakeRef<excel::Application>(excel::Version::kExcel2000);
  excel::Worksheet& sheet = *app->AddWorkbook()->Sheets().front();
  sheet.Enter({1, 1}, ole::Variant(1.0));
  // The interrupt is already pending when printing starts, so the table stops before its first row
  // and not even the column letters are written.
  win::RequestInterrupt();
  std::ostringstream out;
  EXPECT_FALSE(addin::PrintSheetTable(out, sheet, addin::TableContent::kValues));
  // The request is not tied to this sheet or stream, so it is withdrawn here to keep it from
  // stopping tables printed by later tests in the same process.
  win::ClearInterrupt();
  EXPECT_EQ(out.str(), "");
}

}  // namespace
