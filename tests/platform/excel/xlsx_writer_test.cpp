// Workbooks written as Office Open XML and read back by a library made for the format
// (python3-openpyxl, through read_xlsx.py): every cell, look, width and comment as the workbook
// held it, and what the format cannot hold refused with nothing written.
#include "excel/xlsx_writer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>

#include "excel/excel_error.h"
#include "excel_fixture.h"
#include "support/child_process.h"
#include "win/home.h"

namespace excel_test {
namespace {

using namespace ole;
using ::testing::HasSubstr;

// Tests fill the workbook's cells directly, save it with SaveXlsxFile and compare the text that
// read_xlsx.py prints for the file. HomeFiles then shows whether the save left anything else
// behind.
class XlsxWriterTest : public SpreadsheetFixture, public ::testing::Test {
protected:
  XlsxWriterTest() : SpreadsheetFixture(Version::kExcel2000) {}

  // Reaches the stored cell without going through the range wrappers, so a test can set states
  // such as a formula with no value yet. The name must parse, as the result is dereferenced
  // unchecked.
  excel::Cell& At(const std::string& name) {
    return SheetObject().Cells().At(*ParseCellName(name));
  }
  // The cell holding the value, in the number format.
  excel::Cell& Put(const std::string& name, Variant value, std::string format = "") {
    // Replaces the value and the number format, which becomes empty when none is given; a formula,
    // border or comment already there stays.
    excel::Cell& cell = At(name);
    cell.value = std::move(value);
    cell.number_format = std::move(format);
    return cell;
  }

  // What read_xlsx.py prints for the file, or its error.
  static std::string ReadBack(const std::string& path) {
    // Errors are sent to the same pipe, so a script that fails shows its message in the failed
    // comparison. The path is put between single quotes and so must hold none itself.
    const std::string command =
        std::string("'" ZVXL_PYTHON3 "' '" ZVXL_READ_XLSX "' '") + path + "' 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return "cannot run " ZVXL_PYTHON3;
    std::string out;
    char chunk[4096];
    while (const std::size_t got = std::fread(chunk, 1, sizeof chunk, pipe)) out.append(chunk, got);
    ::pclose(pipe);
    return out;
  }

  static std::string Home(const std::string& name) { return win::HomeFolder() + "/" + name; }

  // Only what the test put there: the writer's work folders are gone.
  static std::vector<std::string> HomeFiles() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(win::HomeFolder()))
      names.push_back(entry.path().filename().string());
    // A directory is listed in no particular order, so the names are sorted to be comparable.
    std::sort(names.begin(), names.end());
    return names;
  }
};

TEST_F(XlsxWriterTest, EveryKindOfCellAndLookReadsBackAsTheWorkbookHeldIt) {
  // Texts in the workbook are single bytes: \xE4 must come back as ä and \x80 as €, in sheet
  // names, number formats and comments as well as in cells.
  sheet_object_->SetName("Ums\xE4tze");
  Put("A1", Variant(1250.5), "#,##0.00").bold = true;
  Put("A2", Variant(-0.25), "0.00%");
  Put("A3", Variant(1e300));
  // The file has no number for an infinity; A4 is expected back as the error #NUM!.
  Put("A4", Variant(std::numeric_limits<double>::infinity()));
  Put("A5", Variant(3.0), "#,##0 \x80");
  Put("B1", Variant("Ums\xE4tze \x80"));
  // The control character is written in octal, which ends after three digits; as \x01 it would
  // take the following c as another hex digit.
  Put("B2", Variant("line\nbreak\ttab\001ctl\r"));
  // The format writes characters it cannot hold as _xHHHH_, so a text that already looks like such
  // an escape must itself be escaped, or B3 would come back as "A is no escape".
  Put("B3", Variant("_x0041_ is no escape, _x00 and _X0041_ neither"));
  // Only the formula field makes a formula; a value that begins with = stays text.
  Put("B4", Variant("=not a formula"));
  Put("C1", Variant::Bool(true));
  Put("C2", Variant::Bool(false));
  const std::int32_t errors[] = {kErrNull, kErrDiv0, kErrValue, kErrRef, kErrName, kErrNum, kErrNA};
  for (int i = 0; i < 7; ++i) Put("D" + std::to_string(i + 1), ErrorValue(errors[i]));
  // Formulas are not expected in the copy: E1 to E3 read back as their last values, a number, a
  // text and an error.
  Put("E1", Variant(1250.5), "#,##0").formula = "=ZVQuery(GetWB(), \"Sales.mdc\", \"\", \"P1\")";
  Put("E2", Variant("Years")).formula = "=ZVQueryLabel(GetWB(), \"Sales.mdc\")";
  Put("E3", ErrorValue(kErrNA)).formula = "=ZVQuery(GetWB(), \"Gone.mdc\")";
  At("E4").formula = "=ZVQuery(GetWB())";  // never computed: no value yet
  At("E4").dirty = true;
  At("E4").bold = true;
  // The four styles read back in the order given here.
  Put("F1", Variant(1.0)).borders = {xlContinuous, xlDash, xlDot, xlDouble};
  // F2 has no value but must still be written for its borders. The plain 2 reads back as thin, the
  // same as xlContinuous.
  At("F2").borders = {xlDashDot, xlDashDotDot, xlSlantDashDot, 2};
  // Both xlLineStyleNone and 0 mean no line and read back as "-".
  Put("F3", Variant(2.0)).borders = {xlLineStyleNone, 0, xlContinuous, 0};
  At("G1").comment = "Filter Information:\nAll \x80";
  Put("G2", Variant("noted")).comment = "a\001b _x0041_";
  // The second number read back is the stored width, which includes 5 pixels of padding at 7
  // pixels a character: 14 gives (14*7+5)/7 = 14.714, cut to a 256th, 14.7109. Column E is held at
  // 255, the most the format takes, so it reads back as 255 - 5/7 = 254.29.
  for (const auto& [column, width] :
       {std::pair{1, 14.0}, {2, 8.43}, {3, 0.0}, {4, 0.5}, {5, 255.0}}) {
    SheetObject().SetColumnWidth(column, width);
  }
  SheetObject().SetDisplayGridlines(false);
  // The literal is split because c is a hex digit, and \xE9c would be read as one escape.
  SheetObject().Protect(
      "s\xE9"
      "cret",
      true);
  book_->AddSheet()->SetName("Empty");
  auto third = book_->AddSheet();
  third->SetName("Q1 \x80");
  third->Cells().At({2, 3}).value = Variant("last");
  third->Protect("", true);
  // The active sheet is not the first, so a writer that left it out would be noticed in the first
  // line read back.
  book_->SetActiveSheet(*third);
  book_->SetName("book.zvw");

  // The folder "out" does not exist yet; a relative path is taken from the home folder and the
  // save creates it.
  SaveXlsxFile(*book_, "out/book.xlsx");

  // Cells are listed row by row, each as address, kind (n, t, b or e), value, number format,
  // weight, four borders and comment, with "-" for what is absent. A change to what read_xlsx.py
  // prints has to be made here too.
  EXPECT_EQ(
      ReadBack(Home("out/book.xlsx")),
      "active Q1 €\n"
      "sheet Umsätze\n"
      "gridlines off\n"
      "protected with a password\n"
      "width A 14 14.7109\n"
      "width B 8.43 9.14062\n"
      "width C 0 0\n"
      "width D 0.5 0.855469\n"
      "width E 254.29 255\n"
      "A1 n 1250.5 | #,##0.00 | bold | -,-,-,- | -\n"
      "B1 t 'Umsätze €' | General | plain | -,-,-,- | -\n"
      "C1 b True | General | plain | -,-,-,- | -\n"
      "D1 e #NULL! | General | plain | -,-,-,- | -\n"
      "E1 n 1250.5 | #,##0 | plain | -,-,-,- | -\n"
      "F1 n 1 | General | plain | thin,dashed,dotted,double | -\n"
      "G1 - | General | plain | -,-,-,- | 'Filter Information:\\nAll €'\n"
      "A2 n -0.25 | 0.00% | plain | -,-,-,- | -\n"
      "B2 t 'line\\nbreak\\ttab\\x01ctl\\r' | General | plain | -,-,-,- | -\n"
      "C2 b False | General | plain | -,-,-,- | -\n"
      "D2 e #DIV/0! | General | plain | -,-,-,- | -\n"
      "E2 t 'Years' | General | plain | -,-,-,- | -\n"
      "F2 - | General | plain | dashDot,dashDotDot,slantDashDot,thin | -\n"
      "G2 t 'noted' | General | plain | -,-,-,- | 'a\\x01b _x0041_'\n"
      "A3 n 1e+300 | General | plain | -,-,-,- | -\n"
      "B3 t '_x0041_ is no escape, _x00 and _X0041_ neither' | General | plain | -,-,-,- | -\n"
      "D3 e #VALUE! | General | plain | -,-,-,- | -\n"
      "E3 e #N/A | General | plain | -,-,-,- | -\n"
      "F3 n 2 | General | plain | -,-,thin,- | -\n"
      "A4 e #NUM! | General | plain | -,-,-,- | -\n"
      "B4 t '=not a formula' | General | plain | -,-,-,- | -\n"
      "D4 e #REF! | General | plain | -,-,-,- | -\n"
      "E4 - | General | bold | -,-,-,- | -\n"
      "A5 n 3 | #,##0 € | plain | -,-,-,- | -\n"
      "D5 e #NAME? | General | plain | -,-,-,- | -\n"
      "D6 e #NUM! | General | plain | -,-,-,- | -\n"
      "D7 e #N/A | General | plain | -,-,-,- | -\n"
      "sheet Empty\n"
      "sheet Q1 €\n"
      "protected\n"
      "C2 t 'last' | General | plain | -,-,-,- | -\n");
  // A copy only: the workbook keeps its own file.
  EXPECT_EQ(book_->Name(), "book.zvw");
  EXPECT_EQ(book_->Path(), "");
  EXPECT_EQ(HomeFiles(), std::vector<std::string>{"out"});
}

// Every number reads back as the very double the cell held, the largest one and the smallest
// included, in a number format or not.
TEST_F(XlsxWriterTest, NumbersReadBackAsTheSameDoubles) {
  // Fifteen digits would not do: 0.1 + 0.2 would come back as 0.3 instead of 0.30000000000000004.
  // The last number is no double itself; the nearest one, 123456789012345680, is what the cell
  // holds and what reads back.
  const double numbers[] = {210.60000000000605,
                            0.1 + 0.2,
                            std::numeric_limits<double>::max(),
                            -std::numeric_limits<double>::denorm_min(),
                            -1.0 / 3,
                            123456789012345678.0};
  for (std::size_t i = 0; i < std::size(numbers); ++i)
    Put("A" + std::to_string(i + 1), Variant(numbers[i]), i == 0 ? "#,##0.00" : "");

  SaveXlsxFile(*book_, "numbers.xlsx");

  EXPECT_EQ(ReadBack(Home("numbers.xlsx")),
            "active Sheet1\n"
            "sheet Sheet1\n"
            "A1 n 210.60000000000605 | #,##0.00 | plain | -,-,-,- | -\n"
            "A2 n 0.30000000000000004 | General | plain | -,-,-,- | -\n"
            "A3 n 1.7976931348623157e+308 | General | plain | -,-,-,- | -\n"
            "A4 n -5e-324 | General | plain | -,-,-,- | -\n"
            "A5 n -0.3333333333333333 | General | plain | -,-,-,- | -\n"
            "A6 n 123456789012345680 | General | plain | -,-,-,- | -\n");
}

TEST_F(XlsxWriterTest, WhatTheFormatCannotHoldIsRefusedAndTheFileStaysAsItWas) {
  const std::string kLongest(32767, 'x');
  // Each limit is tried one character past its end; for the cell text the longest length allowed
  // is tried as well, and must be written.
  const struct {
    const char* what;
    std::function<void()> fill;
    std::string message;  // "" where the workbook is written
  } cases[] = {
      {"a text of the longest length", [&] { At("B2").value = Variant(kLongest); }, ""},
      {"a longer text", [&] { At("B2").value = Variant(kLongest + "x"); },
       "the text in Sheet1!B2 is longer than 32767 characters"},
      {"a longer comment", [&] { At("C3").comment = kLongest + "x"; },
       "the comment of Sheet1!C3 is longer than 32767 characters"},
      {"a longer number format", [this] { At("A1").number_format = std::string(256, '0'); },
       "the number format of Sheet1!A1 is longer than 255 characters"},
      {"a number format with a control character", [this] { At("A1").number_format = "0\x01"; },
       "the number format of Sheet1!A1 holds a control character"},
      {"a sheet name with a line break", [this] { SheetObject().SetName("Q1\nQ2"); },
       "the sheet name \"Q1\nQ2\" holds a control character"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts on a fresh sheet, or the cell refused in one case would make the next fail
    // too. The name is set again because the messages quote it.
    book_->DeleteSheet(*sheet_object_);
    sheet_object_ = book_->AddSheet();
    sheet_object_->SetName("Sheet1");
    c.fill();
    // An earlier file is there in every case: a save must replace it, a refusal must leave its
    // bytes alone.
    std::ofstream(Home("kept.xlsx")) << "the earlier file";
    if (c.message.empty()) {
      SaveXlsxFile(*book_, "kept.xlsx");
      EXPECT_THAT(ReadBack(Home("kept.xlsx")), HasSubstr("sheet Sheet1\n"));
    } else {
      try {
        SaveXlsxFile(*book_, "kept.xlsx");
        ADD_FAILURE() << "saved";
      } catch (const DispatchException& e) {
        EXPECT_THAT(e.Description(),
                    HasSubstr("The workbook cannot be saved as Office Open XML: " + c.message));
      }
      std::ifstream kept(Home("kept.xlsx"));
      EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "the earlier file");
    }
    // Whether saved or refused, no work folder may be left beside the file.
    EXPECT_EQ(HomeFiles(), std::vector<std::string>{"kept.xlsx"});
  }
}

// The names the format refuses are refused as a worksheet is named, so every workbook can be
// copied; the names beside them are written.
TEST_F(XlsxWriterTest, EveryNameAWorksheetTakesIsWritten) {
  // An apostrophe at either end is refused, and so is History in any case.
  for (const char* refused : {"'Q1'", "'Q1", "Q1'", "History", "hISTORY"})
    EXPECT_THROW(SheetObject().SetName(refused), DispatchException) << refused;
  // An apostrophe inside, History as part of a longer name and a space at the end are all allowed.
  for (const char* taken : {"Q'1", "Histories", "My History", "Q1 "}) {
    SCOPED_TRACE(taken);
    SheetObject().SetName(taken);
    SaveXlsxFile(*book_, "named.xlsx");
    // The line end is part of what is sought, so the space at the end of "Q1 " must survive as
    // well.
    EXPECT_THAT(ReadBack(Home("named.xlsx")), HasSubstr("sheet " + std::string(taken) + "\n"));
  }
}

TEST_F(XlsxWriterTest, AFileThatCannotBeWrittenIsNamedInTheMessage) {
  // Unlike the relative "out/book.xlsx" above, this path's missing folders are not created: the
  // save is refused.
  const std::string path = Home("no/such/folder/book.xlsx");
  try {
    SaveXlsxFile(*book_, path);
    ADD_FAILURE() << "saved";
  } catch (const DispatchException& e) {
    EXPECT_EQ(e.Description(),
              "The workbook could not be saved as " + path + ": its folder does not exist.");
  }
  EXPECT_TRUE(HomeFiles().empty());
}

// A home folder that cannot take the work folder's mark (a file-size limit, a full disk) fails the
// save with the file saved, the work folder and the cause named, and leaves nothing behind.
TEST_F(XlsxWriterTest, AWorkFolderThatCannotBeMarkedIsNamedWithTheCause) {
  const std::string path = Home("book.xlsx");
  // The work folder's name goes on after "xlsx-" in a way the test does not know, so only the
  // start and the end of the message are compared.
  const std::string said = "The workbook could not be saved as " + path + ": its work folder " +
                           Home("xlsx-");
  // Run in a child process, because the file-size limit and the ignored signal would otherwise
  // hold for the tests that follow. It exits with 0 for the expected message, 1 if the save
  // succeeded, 2 for another message and 3 if the limit could not be set.
  const int status = zvtest::ExitStatusInChild(
      [&] {
        rlimit limit{};
        ::getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = 0;
        // Writing past the limit raises SIGXFSZ, which ends the process by default; once ignored,
        // the write fails with an error the writer can report.
        std::signal(SIGXFSZ, SIG_IGN);
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return 3;
        try {
          SaveXlsxFile(*book_, path);
          return 1;
        } catch (const DispatchException& e) {
          const std::string& text = e.Description();
          if (text.starts_with(said) &&
              text.ends_with(" could not be marked: the file is too large."))
            return 0;
          std::fprintf(stderr, "%s\n", text.c_str());
          return 2;
        }
      },
      120);
  EXPECT_EQ(status, 0);
  // The child worked in the same home folder, so anything it left behind would be seen here.
  EXPECT_TRUE(HomeFiles().empty());
}

// A bare ".xlsx" has no name before the extension and does not count, and only the last extension
// decides.
TEST(XlsxFileName, IsTheExtensionInAnyCase) {
  EXPECT_TRUE(IsXlsxFileName("/a/book.xlsx"));
  EXPECT_TRUE(IsXlsxFileName("BOOK.XLSX"));
  EXPECT_FALSE(IsXlsxFileName("book.zvw"));
  EXPECT_FALSE(IsXlsxFileName(".xlsx"));
  EXPECT_FALSE(IsXlsxFileName("book.xlsx.zvw"));
}

}  // namespace
}  // namespace excel_test
