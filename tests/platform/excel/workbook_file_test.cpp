// Workbooks saved and reopened, and files that are refused whole.
#include "excel/workbook_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>

#include "excel/dispids.h"
#include "excel_fixture.h"
#include "ole/dispatch_driver.h"
#include "support/child_process.h"
#include "win/home.h"

namespace excel_test {
namespace {

using namespace ole;

constexpr std::size_t kMaxField = std::size_t{1} << 20;

class WorkbookFileTest : public SpreadsheetFixture, public ::testing::Test {
protected:
  WorkbookFileTest() : SpreadsheetFixture(Version::kExcel97) {}

  // A workbook holding one of everything the format keeps.
  void FillReport() {
    app_->RegisterFunction("ZVQuery", [](std::span<const Variant>) { return Variant(1250.5); });
    book_->SetOnSave("OnZVXLSaveHandler");
    sheet_.SetName("Sales\x80");
    sheet_.SetHandler(dispid::kOnDoubleClick, "OnZVXLDoubleClickHandler");
    Cell("A1").SetValue("tab\there\nand \\ back");
    Cell("A1").SetComment("Filter Information:\nAll");
    Cell("A1").SetBold(true);
    Cell("B2").SetFormula("=ZVQuery(GetWB(), \"Sales.mdc\")");
    Cell("B2").SetNumberFormat("#,##0");
    Cell("B2").BorderAround(2, xlColorIndexAutomatic);
    Cell("C3").SetValue("#N/A");
    Cell("D4").SetValue(Variant::Bool(true));
    Cell("A1").EntireColumn().AutoFit();
    XlWorksheets(XlWorkbook(DispatchPtr(book_), Version::kExcel97).Worksheets(),
                 Version::kExcel97)
        .Add()
        .Protect("pw");
    book_->Modules().push_back({"Module1", "Sub Auto_Open()\r\nEnd Sub\r\n"});
    book_->Modules().push_back({"Module2", "Sub OpenCube0()\r\nEnd Sub\r\n", true});
  }

  std::string Saved(const std::string& name) {
    std::ifstream file(win::HomeFolder() + "/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
  }
  // The body with the end line a good file has, so that the record checks are what refuse it.
  static std::string Sealed(const std::string& body) {
    char end[32];
    std::snprintf(end, sizeof end, "end\t%08lX\n",
                  crc32(0L, reinterpret_cast<const Bytef*>(body.data()),
                        static_cast<uInt>(body.size())));
    return body + end;
  }
  void Write(const std::string& name, const std::string& text) {
    std::ofstream(win::HomeFolder() + "/" + name, std::ios::binary) << text;
  }
};

TEST_F(WorkbookFileTest, ASavedReportReopensAsItWas) {
  FillReport();
  book_->SaveAs("reports/sales.xls");
  EXPECT_EQ(book_->Name(), "sales.xls");
  EXPECT_EQ(book_->Path(), win::HomeFolder() + "/reports");
  const std::string saved = Saved("reports/sales.xls");

  auto later = ole::MakeRef<Application>(Version::kExcel97);
  auto reopened = later->OpenWorkbook("reports/sales.xls");
  EXPECT_EQ(reopened->Name(), "sales.xls");
  EXPECT_EQ(later->ActiveWorkbook(), reopened.Get());
  EXPECT_EQ(WorkbookText(*reopened), saved);

  Worksheet& sheet = *reopened->SheetNamed("Sales\x80");
  EXPECT_EQ(sheet.Cells().Find({2, 2})->value.AsR8(), 1250.5) << "the last value is kept";
  EXPECT_EQ(sheet.Cells().Find({1, 1})->value.Text(), "tab\there\nand \\ back");
  EXPECT_TRUE(reopened->Sheets().front()->ProtectContents());
  EXPECT_EQ(reopened->Modules(), book_->Modules());
}

// Whatever value reaches a cell, by a value or a formula, the file keeps what the cell shows:
// the extremes of a double read back exactly, and NaN or an infinity, or an error code that is
// none of the spreadsheet's, which the reader refuses, is never written (the cell shows #NUM! or
// #VALUE!).
TEST_F(WorkbookFileTest, EveryValueACellShowsIsWrittenSoThatItReadsBack) {
  using Limits = std::numeric_limits<double>;
  app_->RegisterFunction("NotANumber",
                         [](std::span<const Variant>) { return Variant(Limits::quiet_NaN()); });
  const double kept[] = {Limits::max(),         -Limits::max(), Limits::denorm_min(),
                         -Limits::denorm_min(), Limits::min(),  0.1};
  std::int32_t row = 0;
  for (const double number : kept) Cell("A" + std::to_string(++row)).SetValue(Variant(number));
  Cell("B1").SetFormula("=NotANumber()");
  Cell("B2").SetValue(Variant(Limits::infinity()));
  Cell("B3").SetValue(Variant(-Limits::infinity()));
  Cell("C1").SetValue(Variant::Error(static_cast<SCODE>(0x800A07D1)));
  book_->SaveAs("numbers.xls");

  auto later = ole::MakeRef<Application>(Version::kExcel97);
  auto reopened = later->OpenWorkbook("numbers.xls");
  EXPECT_EQ(WorkbookText(*reopened), Saved("numbers.xls"));
  const Worksheet& sheet = *reopened->Sheets().front();
  row = 0;
  for (const double number : kept) EXPECT_EQ(sheet.Cells().Find({++row, 1})->value.AsR8(), number);
  for (row = 1; row <= 3; ++row)
    EXPECT_EQ(ShownText(sheet.Cells().Find({row, 2})->value), "#NUM!") << "B" << row;
  EXPECT_EQ(ShownText(sheet.Cells().Find({1, 3})->value), "#VALUE!");
}

// An editor that ends lines in CR LF, on every line or on some, changes no byte the workbook
// keeps: the file reads as the one written, texts that hold a CR included.
TEST_F(WorkbookFileTest, AFileSavedWithCrLfLineEndsReadsAsWritten) {
  FillReport();
  book_->SaveAs("lf.xls");
  const std::string saved = Saved("lf.xls");
  ASSERT_NE(saved.find("\\x0D"), std::string::npos) << "a text holds a CR";
  const auto crlf = [&](std::size_t from) {
    std::string text = saved.substr(0, from);
    for (const char c : saved.substr(from)) {
      if (c == '\n') text += '\r';
      text += c;
    }
    return text;
  };
  const struct {
    const char* what;
    std::string text;
  } cases[] = {
      {"every line", crlf(0)},
      {"from the middle on", crlf(saved.size() / 2)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Write("crlf.xls", c.text);
    auto later = ole::MakeRef<Application>(Version::kExcel97);
    EXPECT_EQ(WorkbookText(*later->OpenWorkbook("crlf.xls")), saved);
  }
}

TEST_F(WorkbookFileTest, ABadOrCutFileIsRefusedWholeWithAMessage) {
  FillReport();
  book_->SaveAs("good.xls");
  const std::string good = Saved("good.xls");
  std::string changed = good;
  changed[good.find("Sales")] = 'T';
  const std::string header = "ZVXL-WORKBOOK\t1\n";
  const std::string sheet = "sheet\tS\t0\t\t1\n";
  const std::string empty_cell = "\t\t\t\t0\t0,0,0,0\t0\t\n";
  struct Case {
    const char* what;
    std::string text;
    const char* message;
  };
  const Case cases[] = {
      {"empty", "", "bad.xls is empty: it holds no workbook."},
      {"cut", good.substr(0, good.size() / 2), "bad.xls cannot be read: it is cut short"},
      {"cut in its first line", header.substr(0, 6), "bad.xls cannot be read: it is cut short."},
      {"changed", changed, "bad.xls cannot be read: it is cut short or was changed."},
      {"no header", Sealed("hello\n" + sheet), "bad.xls is no workbook file: it does not begin"},
      // Files a person takes for a workbook are named for what they are, not as cut short.
      {"xlsx copy", std::string("PK\x03\x04\x14\0", 6) + "[Content_Types].xml",
       "a zip package, as an xlsx copy is: such copies are written for other spreadsheet "
       "programs and never read back."},
      {"cube", std::string("SQLite format 3\0\x10\0", 18), "an SQLite database"},
      {"unknown record", Sealed(header + sheet + "chart\t1\n"), "bad.xls cannot be read (line 3): \"chart\""},
      {"field count", Sealed(header + "sheet\tS\t0\n"), "takes 4 fields"},
      {"module fields", Sealed(header + sheet + "module\tM\n"), "takes 3 fields"},
      {"bad escape", Sealed(header + "sheet\tS\\q\t0\t\t1\n"), "bad escape"},
      {"row past 97", Sealed(header + sheet + "cell\t65537\t1\t-" + empty_cell),
       "not a number from 1 to 65536"},
      {"value kind", Sealed(header + sheet + "cell\t1\t1\tn\tx\t\t\t0\t0,0,0,0\t0\t\n"), "value"},
      {"borders", Sealed(header + sheet + "cell\t1\t1\t-\t\t\t\t0\t0,0\t0\t\n"), "four border"},
      {"sheet name", Sealed(header + "sheet\ta[1]\t0\t\t1\n"), "not a valid sheet name"},
      {"twice", Sealed(header + sheet + sheet), "already named"},
      {"before sheet", Sealed(header + "width\t1\t9\n" + sheet), "sheet record must come"},
      {"no sheet", Sealed(header + "workbook\t\n"), "at least one sheet"},
      {"workbook fields", Sealed(header + "workbook\t\t1\t1\n" + sheet), "takes 2 fields"},
      {"active sheet 0", Sealed(header + "workbook\t\t0\n" + sheet), "not a number from 1"},
      {"active sheet missing", Sealed(header + sheet + "workbook\t\t2\n"),
       "the active sheet 2 is not one of the workbook's"},
      {"long text without an escape",
       Sealed(header + sheet + "cell\t1\t1\t-\t\t\t\t0\t0,0,0,0\t1\t" +
              std::string(kMaxField + 1, 'a') + "\n"),
       "too long"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Write("bad.xls", c.text);
    try {
      app_->OpenWorkbook("bad.xls");
      ADD_FAILURE() << "opened";
    } catch (const DispatchException& e) {
      EXPECT_NE(e.Description().find(c.message), std::string::npos) << e.Description();
    }
  }
  EXPECT_EQ(app_->Workbooks().size(), 1u) << "nothing was opened";
}

// A file that does not open is told in words, a folder and a link apart from a refusal.
TEST_F(WorkbookFileTest, AFileThatDoesNotOpenIsToldInWords) {
  const std::string home = win::HomeFolder();
  std::filesystem::create_directory(home + "/folder.xls");
  std::filesystem::create_symlink(home + "/folder.xls", home + "/link.xls");
  const struct {
    std::string path;
    const char* message;
  } cases[] = {
      {home + "/missing.xls", "could not be read: there is no such file."},
      {home + "/folder.xls", "could not be read: it is a folder, not a file."},
      {home + "/link.xls", "could not be read: it is a symbolic link, which is not followed."},
      {home + "/no/such/book.xls", "could not be read: there is no such file."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    try {
      app_->OpenWorkbook(c.path);
      ADD_FAILURE() << "opened";
    } catch (const DispatchException& e) {
      EXPECT_EQ(e.Description(), "The workbook " + c.path + " " + c.message);
    }
  }
}

// Worksheet names the spreadsheet reserves were once taken by a rename and saved: such a file still
// opens with its names, though no sheet can be given them now.
TEST_F(WorkbookFileTest, AnOlderFileKeepsTheSheetNamesNowReserved) {
  Write("old.xls", Sealed("ZVXL-WORKBOOK\t1\nsheet\tHistory\t0\t\t1\nsheet\t'Q1'\t0\t\t1\n"));
  const auto book = app_->OpenWorkbook("old.xls");
  ASSERT_EQ(book->Sheets().size(), 2u);
  EXPECT_EQ(book->Sheets()[0]->Name(), "History");
  EXPECT_EQ(book->Sheets()[1]->Name(), "'Q1'");
  EXPECT_THROW(book->Sheets()[0]->SetName("History"), DispatchException);
}

// A workbook reopens on the worksheet active when it was saved, wherever that one stands.
TEST_F(WorkbookFileTest, AWorkbookReopensOnTheSheetActiveAtItsSave) {
  book_->AddSheet();
  book_->AddSheet();
  for (std::int32_t active = 1; active <= 3; ++active) {
    SCOPED_TRACE(active);
    book_->SetActiveSheet(*book_->Sheet(active));
    book_->SaveAs("active.xls");
    auto later = ole::MakeRef<Application>(Version::kExcel97);
    const auto book = later->OpenWorkbook("active.xls");
    EXPECT_EQ(book->IndexOf(*book->ActiveSheet()), active);
  }
}

// A file written before the active sheet was kept names only the OnSave procedure, or leaves
// the workbook record out: it opens on its first sheet. The record may follow the sheets.
TEST_F(WorkbookFileTest, AnOlderFileOpensOnItsFirstSheet) {
  const std::string sheets = "sheet\tA\t0\t\t1\nsheet\tB\t0\t\t1\n";
  const struct {
    std::string records;
    const char* active;
  } cases[] = {
      {"workbook\tOnSave\n" + sheets, "A"},
      {sheets, "A"},
      {sheets + "workbook\tOnSave\t2\n", "B"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.records);
    Write("old.xls", Sealed("ZVXL-WORKBOOK\t1\n" + c.records));
    auto later = ole::MakeRef<Application>(Version::kExcel97);
    EXPECT_EQ(later->OpenWorkbook("old.xls")->ActiveSheet()->Name(), c.active);
  }
}

TEST_F(WorkbookFileTest, AModuleOfAnOlderFileIsTheUsersOwn) {
  Write("old.xls", Sealed("ZVXL-WORKBOOK\t1\nsheet\tS\t0\t\t1\nmodule\tMine\tSub A()\n"));
  const auto book = app_->OpenWorkbook("old.xls");
  EXPECT_EQ(book->Modules(), (std::vector<MacroModule>{{"Mine", "Sub A()", false}}));
}

// Imported modules are named as the spreadsheet names them; the add-in's go, the user's stay.
TEST_F(WorkbookFileTest, ModuleFilesAreImportedAndTheAddInsRemoved) {
  Write("a.bas", "Sub A()\r\nEnd Sub\r\n");
  book_->Modules().push_back({"module1", "Sub Mine()"});
  EXPECT_EQ(book_->ImportModuleFile(win::HomeFolder() + "/a.bas", true).name, "Module2");
  EXPECT_EQ(book_->ImportModuleFile(win::HomeFolder() + "/a.bas", false).name, "Module3");
  EXPECT_EQ(book_->Modules()[1].text, "Sub A()\r\nEnd Sub\r\n");
  book_->RemoveAddInModules();
  ASSERT_EQ(book_->Modules().size(), 2u);
  EXPECT_EQ(book_->ImportModuleFile(win::HomeFolder() + "/a.bas", true).name, "Module2");

  std::filesystem::create_symlink(win::HomeFolder() + "/a.bas", win::HomeFolder() + "/link.bas");
  Write("big.bas", std::string(kMaxModuleText + 1, 'x'));
  for (const char* refused : {"link.bas", "big.bas", "missing.bas"}) {
    SCOPED_TRACE(refused);
    EXPECT_THROW(book_->ImportModuleFile(win::HomeFolder() + "/" + refused, true),
                 DispatchException);
  }
  EXPECT_EQ(book_->Modules().size(), 3u);
}

// Whatever the writer writes, the reader reads: a workbook beyond the reader's limits is refused,
// naming the file, before the file it would replace is touched.
TEST_F(WorkbookFileTest, AWorkbookTheReaderWouldRefuseIsNotSavedAndReplacesNothing) {
  book_->SaveAs("book.xls");
  const std::string kept = Saved("book.xls");
  const struct {
    const char* what;
    void (*fill)(Workbook& book);
    const char* message;
  } cases[] = {
      {"1025 sheets",
       [](Workbook& book) {
         while (book.Sheets().size() <= 1024) book.AddSheet();
       },
       "more than 1024 sheets"},
      {"a text over 1 MiB",
       [](Workbook& book) {
         book.Sheets().front()->Enter({1, 1}, Variant(std::string(kMaxField + 1, 'a')));
       },
       "longer than 1 MiB"},
      {"a file over 64 MiB",
       [](Workbook& book) {
         for (std::int32_t row = 1; row <= 65; ++row)
           book.Sheets().front()->Enter({row, 1}, Variant(std::string(kMaxField, 'a')));
       },
       "larger than 64 MiB"},
      {"a formula over 32767 characters",
       [](Workbook& book) {
         book.Sheets().front()->Cells().At({1, 1}).formula = "=" + std::string(32767, '1');
       },
       "formula is longer"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ole::Ref<Workbook> book = app_->AddWorkbook();
    c.fill(*book);
    try {
      book->SaveAs("book.xls");
      ADD_FAILURE() << "saved";
    } catch (const DispatchException& e) {
      EXPECT_NE(e.Description().find(c.message), std::string::npos) << e.Description();
      EXPECT_NE(e.Description().find("book.xls"), std::string::npos) << e.Description();
    }
    EXPECT_EQ(Saved("book.xls"), kept);
  }
}

// The spreadsheet's Saved: a new workbook and one just saved or opened hold nothing their file
// lacks; every change to what the file keeps clears it, while reading, a refused write and a
// save that failed leave it as it was.
TEST_F(WorkbookFileTest, SavedIsClearedByEveryChangeTheFileKeepsAndSetBySavingOrOpening) {
  XlWorksheets sheets(XlWorkbook(DispatchPtr(book_), Version::kExcel97).Worksheets(),
                      Version::kExcel97);
  const struct {
    const char* change;
    std::function<void()> make;
  } changes[] = {
      {"a value", [&] { Cell("A1").SetValue("x"); }},
      {"a formula", [&] { Cell("B1").SetFormula("=ZVQuery()"); }},
      {"a cell cleared", [&] { Cell("A1").Clear(); }},
      {"a number format", [&] { Cell("A1").SetNumberFormat("0.00"); }},
      {"bold", [&] { Cell("A1").SetBold(true); }},
      {"a border", [&] { Cell("A1").BorderAround(2, xlColorIndexAutomatic); }},
      {"a comment", [&] { Cell("C1").SetComment("note"); }},
      {"a column fitted", [&] { Cell("A1").EntireColumn().AutoFit(); }},
      {"the gridlines",
       [&] {
         DispatchDriver(xl_.ActiveWindow())
             .SetProperty(dispid::kDisplayGridlines, Variant::Bool(false));
       }},
      {"a worksheet renamed", [&] { sheet_.SetName("Renamed"); }},
      {"a worksheet added", [&] { sheets.Add(); }},
      {"a worksheet deleted", [&] { sheets.Item(1).Delete(); }},
  };
  EXPECT_TRUE(book_->Saved());
  for (const auto& c : changes) {
    book_->SaveAs("book.xls");
    ASSERT_TRUE(book_->Saved()) << c.change;
    c.make();
    EXPECT_FALSE(book_->Saved()) << c.change;
  }

  book_->SaveAs("book.xls");
  ValueOf("A1");
  sheet_.Protect("pw");
  EXPECT_THROW(Cell("A1").SetValue("refused"), DispatchException);
  EXPECT_TRUE(book_->Saved());

  DispatchDriver book{DispatchPtr(book_)};
  book.SetProperty(dispid::kSaved, Variant::Bool(false));
  EXPECT_FALSE(book.GetProperty(dispid::kSaved, VT_BOOL).AsBool());
  std::filesystem::create_directory(win::HomeFolder() + "/taken.xls");
  EXPECT_THROW(book_->SaveAs("taken.xls"), DispatchException);
  EXPECT_FALSE(book_->Saved());

  EXPECT_TRUE(ReadWorkbookFile(*app_, "book.xls")->Saved());
}

TEST_F(WorkbookFileTest, AFifoInPlaceOfAWorkbookIsRefusedWithoutWaiting) {
  const std::string fifo = win::HomeFolder() + "/fifo.xls";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  for (const std::string& path : {fifo, std::string("fifo.xls")}) {
    SCOPED_TRACE(path);
    EXPECT_EQ(zvtest::ExitStatusInChild([&] {
                try {
                  app_->OpenWorkbook(path);
                } catch (const DispatchException&) {
                  return 0;
                }
                return 1;
              }),
              0);
  }
}

}  // namespace
}  // namespace excel_test
