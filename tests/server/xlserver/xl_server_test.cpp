// The server object as the add-in reaches it: its dispatch interface, the Excel version, the
// workbook cubes it keeps and finds, and the requests that need no worksheet writer.
#include "server/automation/xl_server.h"

#include <gtest/gtest.h>

#include "dialogs/explain_dialog.h"
#include "nodes/support/fact_sums.h"
#include "ole/class_registry.h"
#include "server/automation/ole_object_factory.h"
#include "server/automation/server_registration.h"
#include "server/automation/zvxlsrv_app.h"
#include "server/excel/workbook_cube.h"
#include "server_fixture.h"
#include "support/shown_windows.h"
#include "ui/messages.h"
#include "ui/modal_loop.h"
#include "ui/user_input.h"
#include "ui/window_api.h"
#include "zvds/zvds.h"

namespace xlserver_test {
namespace {

using ole::BStr;
using ole::DispatchException;
using ole::Variant;

// The interface's methods in dispatch-identifier order, from 1.
const char* const kMethods[] = {
    "ShowNavigator",
    "ZVDrill",
    "ZVQ",
    "ZVQLabel",
    "SetQueryContext",
    "GetContextInfo",
    "DeleteLevel",
    "DeleteCategory",
    "BeginDrag",
    "EndDrag",
    "CanDrop",
    "GetNumConnections",
    "DeleteConnection",
    "SetExcelVersion",
    "AttachSheet",
    "ShowConnectionProperties",
    "Serialize",
    "ShowPreferences",
    "GetWorkbookTitle",
    "AddLabel",
    "AddMapEntry",
    "UnDo",
    "UpDateUnDo",
    "SetEncodedQueryContext",
    "InitCube",
    "UpdateSheet",
    "SetSheetProperties",
    "SetCubeProperties",
    "Explain",
    "RefreshSheet",
    "Save",
    "GetFileNameAtIndex",
    "ZVError",
    "SaveAs",
    "Open",
    "SetFormat",
    "GetSheetDisp",
    "UpdateFormulasInWBook",
    "GetClientInstallType",
    "UpdateWBAdHocQueries",
    "AttachExcel8CommandBar",
    "SetActiveWorksheet",
    "SetInactiveWorksheet",
    "GetDefaultSheetName",
    "ConvertToQuery",
    "PurgeConnections",
    "ExplainDataOnly",
    "OverWriteWarning",
    "OnUnprotectSheet",
    "UndoUsed",
    "SetCrossTabParams",
    "WriteZVX",
    "LoadPopup",
    "GetDirty",
    "InitialiseAttachSheet",
    "ExecuteXML",
    "AppendXML",
    "DrillThrough",
    "DrillThroughToDefault",
    "ReadZVX",
    "PublishToMarqen",
    "GetSheetProperties",
    "GetSheetCube",
    "IsSheetCubeOpen",
    "PurgeWorkbookConnections",
    "GetKeptReportCube",
};

using XLServerTest = ServerFixture;

TEST_F(XLServerTest, EveryMethodHasItsDispatchIdentifier) {
  // Guards the table itself: a name lost or added by mistake would otherwise shift the expected
  // numbers without a clear message.
  ASSERT_EQ(std::size(kMethods), 66u);
  for (std::size_t i = 0; i < std::size(kMethods); ++i) {
    ole::DISPID dispid = ole::DISPID_UNKNOWN;
    EXPECT_EQ(server_->GetIDsOfNames(kMethods[i], dispid), ole::S_OK) << kMethods[i];
    // The identifier is the position plus one: "InitCube" stands at index 24 and has identifier
    // 25. A name put in the middle of the table changes the identifier of every name after it, so
    // new methods belong at its end.
    EXPECT_EQ(dispid, static_cast<ole::DISPID>(i + 1)) << kMethods[i];
  }
}

TEST_F(XLServerTest, TheClassMakesServersThatKeepTheProcessAlive) {
  // The counts are compared with this starting value, not with zero, because the fixture already
  // holds a server.
  const int locks = ServerApp().LockCount();
  ASSERT_TRUE(COleObjectFactory::RegisterAll());
  ole::DispatchPtr made;
  EXPECT_EQ(ole::CoCreateInstance(XLServerClsid(), made), ole::S_OK);
  // The class is withdrawn before the object is used, which shows that a server already made does
  // not depend on its factory's registration.
  COleObjectFactory::RevokeAll();
  ASSERT_NE(made, nullptr);
  ole::DISPID dispid = 0;
  EXPECT_EQ(made->GetIDsOfNames("InitCube", dispid), ole::S_OK);
  EXPECT_EQ(dispid, 25);
  EXPECT_EQ(ServerApp().LockCount(), locks + 1);
  // Dropping the last reference destroys the server, which gives back the one lock it added.
  made = nullptr;
  EXPECT_EQ(ServerApp().LockCount(), locks);
}

TEST_F(XLServerTest, OnlyVersions7To9AreAccepted) {
  for (std::int32_t bad : {6, 10}) {
    ExpectRaises([&] { CallLong("SetExcelVersion", {bad}); }, 3,
                 "Invalid Excel version (must use 7.0, 7.0a, 8.0 or 9.0).");
  }
  EXPECT_EQ(server_->GetExcelVersion(), -1);
  EXPECT_EQ(CallLong("SetExcelVersion", {8}), 8);
  // A refused version must not disturb one already accepted: after this call the server still
  // reports 8, not -1.
  ExpectRaises([&] { CallLong("SetExcelVersion", {10}); }, 3,
               "Invalid Excel version (must use 7.0, 7.0a, 8.0 or 9.0).");
  EXPECT_EQ(server_->GetExcelVersion(), 8);
}

TEST_F(XLServerTest, TakesTheInstallTypeTheDataServerReports) {
  EXPECT_EQ(CallLong("GetClientInstallType", {}), 1);
  for (const auto& [reported, kept] : {std::pair{2u, 2}, {3u, 0}}) {
    zvds::testing::SetInstallType(reported);
    // A new server is made for each reported type, after the type is set. Type 2 is kept as it is,
    // while 3 becomes 0, the same answer a server gives when the data server did not start.
    auto server = ole::MakeRef<XLServer>();
    EXPECT_EQ(server->GetClientInstallType(), kept) << reported;
  }
}

TEST_F(XLServerTest, ADataServerThatCannotSayItsVersionIsNotStarted) {
  EXPECT_NE(server_->GetDataServerHandle(), 0u);
  // Set just before the server is constructed, so the failure meets the data server call made
  // while it starts. The fixture's own server was made earlier and keeps its handle.
  zvds::testing::FailNextCall(ZVDS_E_INVALID_ARGUMENT, "no version");
  auto server = ole::MakeRef<XLServer>();
  EXPECT_EQ(server->GetDataServerHandle(), 0u);
  EXPECT_EQ(server->GetClientInstallType(), 0);
  EXPECT_TRUE(win::AskedModals().empty());
}

TEST_F(XLServerTest, BeforeTheVersionIsSetNoWorksheetHasAWorkbook) {
  EXPECT_EQ(server_->GetSheetWorkbook(Sheet().Get()), nullptr);
  // No SetVersion comes first here. InitCube is accepted all the same, but the worksheet's
  // workbook cannot be found, so the requests below that need it come to nothing: UpdateSheet
  // answers 3, the other two 0.
  CallLong("InitCube", {BStr("sales.mdc"), Book()});
  EXPECT_EQ(CallLong("AttachSheet", {BStr("sales.mdc"), Sheet(), Variant::Bool(true)}), 0);
  EXPECT_EQ(CallLong("UpdateSheet", {BStr("sales.mdc"), Sheet()}), 3);
  EXPECT_EQ(CallLong("RefreshSheet", {BStr("sales.mdc"), Sheet()}), 0);
  // Both start at -1, so the zeros show that the call wrote them.
  std::int32_t columns = -1, rows = -1;
  server_->GetSheetLimits(columns, rows);
  EXPECT_EQ(columns, 0);
  EXPECT_EQ(rows, 0);
}

TEST_F(XLServerTest, InitCubeKeepsOneCubePerNameAndWorkbook) {
  SetVersion(excel::Version::kExcel97);
  const std::int32_t first = CallLong("InitCube", {BStr("sales.mdc"), Book()});
  EXPECT_NE(first, 0);
  // Returns the first handle: the name is compared without regard to case, and the workbook is the
  // same. The same name in the other workbook gets a cube of its own, so the count stands at 2
  // after three calls.
  EXPECT_EQ(CallLong("InitCube", {BStr("SALES.MDC"), Book()}), first);
  const std::int32_t other = CallLong("InitCube", {BStr("sales.mdc"), OtherBook()});
  EXPECT_NE(other, first);
  EXPECT_EQ(CallLong("GetNumConnections", {}), 2);
  // A null workbook matches nothing, so each call makes a cube.
  const ole::DispatchPtr none;
  CallLong("InitCube", {BStr("sales.mdc"), none});
  CallLong("InitCube", {BStr("sales.mdc"), none});
  EXPECT_EQ(CallLong("GetNumConnections", {}), 4);

  CWorkbookCube* cube = server_->FindCube("Sales.MDC", OtherBook().Get());
  ASSERT_NE(cube, nullptr);
  EXPECT_EQ(cube->GetHandle(), other);
  // Two cubes with a null workbook exist by now, yet a null workbook finds neither of them.
  EXPECT_EQ(server_->FindCube("sales.mdc", nullptr), nullptr);
  // The index counts from zero in the order of making: 1 is the second cube, which belongs to the
  // other workbook.
  EXPECT_EQ(Call("GetWorkbookTitle", {1}).AsBStr().Text(), other_book_->Name());
}

TEST_F(XLServerTest, AttachSheetNeedsACubeMadeFirst) {
  SetVersion(excel::Version::kExcel97);
  // AttachSheet does not make the cube it is asked for; the version is set, so the missing
  // InitCube alone accounts for the 0.
  EXPECT_EQ(CallLong("AttachSheet", {BStr("sales.mdc"), Sheet(), Variant::Bool(false)}), 0);
}

TEST_F(XLServerTest, PurgeConnectionsDropsTheCubesNoWorkbookUses) {
  SetVersion(excel::Version::kExcel97);
  CallLong("InitCube", {BStr("sales.mdc"), Book()});
  CallLong("InitCube", {BStr("staff.mdc"), Book()});
  CallLong("InitCube", {BStr("staff.mdc"), OtherBook()});
  other_book_->Sheets().front()->Enter({1, 1}, Variant("=ZVQuery(GetWB(), \"staff.mdc\")"));
  // Three cubes exist and one is named by a formula. The first workbook's staff.mdc goes too,
  // although the other workbook uses a cube of that name: use is judged within the cube's own
  // workbook. That drops 2, leaves 1, and gives a second purge nothing to do.
  EXPECT_EQ(CallLong("PurgeConnections", {}), 2);
  EXPECT_EQ(CallLong("GetNumConnections", {}), 1);
  EXPECT_EQ(CallLong("PurgeConnections", {}), 0);
}

// A workbook's purge leaves another workbook's cube alone, in use or not.
TEST_F(XLServerTest, PurgeWorkbookConnectionsDropsOnlyThatWorkbooksUnusedCubes) {
  SetVersion(excel::Version::kExcel97);
  CallLong("InitCube", {BStr("sales.mdc"), Book()});
  CallLong("InitCube", {BStr("staff.mdc"), OtherBook()});
  CallLong("InitCube", {BStr("sales.mdc"), OtherBook()});
  other_book_->Sheets().front()->Enter({1, 1}, Variant("=ZVQuery(GetWB(), \"staff.mdc\")"));
  // Of the other workbook's two cubes, staff.mdc is held by a formula and sales.mdc is not, so 1
  // goes and 2 of the 3 remain. The first workbook's sales.mdc is unused as well and still has to
  // stay.
  EXPECT_EQ(CallLong("PurgeWorkbookConnections", {OtherBook()}), 1);
  EXPECT_EQ(CallLong("GetNumConnections", {}), 2);
  EXPECT_NE(server_->FindCube("sales.mdc", Book().Get()), nullptr);
  EXPECT_EQ(CallLong("PurgeWorkbookConnections", {OtherBook()}), 0);
}

TEST_F(XLServerTest, SetCrossTabParamsTellsWhenNoCubeHasTheName) {
  SetVersion(excel::Version::kExcel97);
  CallLong("InitCube", {BStr("sales.mdc"), Book()});
  // A known cube and an unknown one both answer 3. The box is what tells them apart, so its
  // absence is checked before the second call.
  EXPECT_EQ(CallLong("SetCrossTabParams", {BStr("sales.mdc"), Book(), 0}), 3);
  EXPECT_TRUE(win::AskedModals().empty());
  EXPECT_EQ(CallLong("SetCrossTabParams", {BStr("other.mdc"), Book(), 0}), 3);
  ASSERT_EQ(AskedTexts().size(), 1u);
  EXPECT_EQ(AskedTexts()[0], "Could not find a reference to the cube other.mdc.");
}

TEST_F(XLServerTest, SimpleAnswers) {
  SetVersion(excel::Version::kExcel97);
  EXPECT_EQ(CallLong("UndoUsed", {5}), -1);
  EXPECT_EQ(CallLong("UndoUsed", {0}), 3);
  EXPECT_EQ(CallLong("UnDo", {2}), 0);
  EXPECT_EQ(CallLong("UpDateUnDo", {0}), 3);
  EXPECT_EQ(CallLong("DeleteConnection", {4}), 1);
  // The string is null, not merely empty; the two can be told apart in a BSTR.
  EXPECT_TRUE(Call("Serialize", {Book()}).AsBStr().IsNull());
  EXPECT_EQ(CallLong("CanDrop", {}), 0);
  EXPECT_EQ(CallLong("BeginDrag", {Variant(7)}), 0);
  // Asked again after BeginDrag: a drag under way does not change the answer.
  EXPECT_EQ(CallLong("CanDrop", {}), 0);
  EXPECT_EQ(CallLong("EndDrag", {0, 0, 0, 0}), 0);
  EXPECT_EQ(CallLong("OverWriteWarning", {Sheet(), Book()}), 1);
  EXPECT_EQ(CallLong("OnUnprotectSheet", {Sheet(), Book()}), 1);
  EXPECT_TRUE(win::AskedModals().empty());
}

TEST_F(XLServerTest, HandlesFromOutsideAreLookedUpByKind) {
  SetVersion(excel::Version::kExcel97);
  const std::int32_t cube = CallLong("InitCube", {BStr("sales.mdc"), Book()});
  // Three kinds of wrong handle: zero, a live handle that belongs to a cube instead of a sheet,
  // and a number that was never handed out. Each must raise the same error, so a caller's number
  // is never taken for a sheet without a lookup.
  for (std::int32_t handle : {0, cube, 0x7FFFFFF0}) {
    ExpectRaises(
        [&] {
          CallLong("SetQueryContext", {handle, handle});
        },
        3, "Invalid sheet ID (pointer).");
    ExpectRaises(
        [&] {
          // The arrays are passed by reference, so they have to be locals that outlive the call.
          ole::SafeArray ids(ole::VT_I4, {0, 0}), titles(ole::VT_BSTR, {0, 0}),
              flags(ole::VT_I4, {0, 0});
          CallLong("GetContextInfo",
                   {handle, Variant::ByRef(&ids), Variant::ByRef(&titles), Variant::ByRef(&flags)});
        },
        3, "Invalid sheet ID (pointer).");
    ExpectRaises(
        [&] {
          Call("LoadPopup", {handle, ole::DispatchPtr()});
        },
        3, "Invalid sheet ID (pointer).");
  }
  // This method takes the worksheet itself instead of a handle; a null one gets the same error.
  ExpectRaises([&] { CallLong("PublishToMarqen", {ole::DispatchPtr()}); }, 3,
               "Invalid sheet ID (pointer).");
}

// The value is what the caller's double holds after the call. It starts at -1.0, so -1.0 in a row
// means the call left it alone.
struct CachedCase {
  std::string cached;
  std::int32_t status;
  double value;
};

TEST_F(XLServerTest, ZVQOfAClosedCubeAnswersFromTheFormulasCache) {
  SetVersion(excel::Version::kExcel97);
  CallLong("InitCube", {BStr("sales.mdc"), Book()});
  // A text the server never writes shows an error: "!" alone would show whatever value the
  // caller held.
  const CachedCase cases[] = {{"!3", 3, -1.0}, {"!", 8, 0.0},  {"!12", 12, -1.0}, {"", 1, 0.0},
                              {"!1", 8, 0.0},  {"!x", 8, 0.0}, {"1 5", 8, 0.0},   {"00", 8, 0.0}};
  // "!" and a number returns that number as the status and leaves the value alone, as "!3" gives 3
  // and "!12" gives 12. "!1" is the exception and counts as unreadable. An empty cache answers 1
  // with 0.0; the texts that cannot be read answer 8, and the value is set to 0.0.
  for (const CachedCase& c : cases) {
    double value = -1.0;
    EXPECT_EQ(CallLong("ZVQ", {BStr("sales.mdc"), BStr("1!2"), BStr("3!4"), Book(), BStr(c.cached),
                               Variant::ByRef(&value), BStr("")}),
              c.status)
        << c.cached;
    EXPECT_EQ(value, c.value) << c.cached;
  }
  EXPECT_TRUE(win::AskedModals().empty());
}

// A cube the workbook does not know stands behind no number, whatever the formula cached.
TEST_F(XLServerTest, ZVQOfACubeTheWorkbookLacksIsAnError) {
  SetVersion(excel::Version::kExcel97);
  // The cube is made for the other workbook only, so its name is known to the server but not to
  // the workbook that asks.
  CallLong("InitCube", {BStr("sales.mdc"), OtherBook()});
  // For a known closed cube, "" would answer 1 and "!3" would answer 3. Here the cache is not
  // consulted: the status is 8 and the value 0.0 for each text.
  for (const char* cached : {"", "12", "!3"}) {
    double value = -1.0;
    EXPECT_EQ(CallLong("ZVQ", {BStr("sales.mdc"), BStr("1!2"), BStr("3!4"), Book(), BStr(cached),
                               Variant::ByRef(&value), BStr("")}),
              8)
        << cached;
    EXPECT_EQ(value, 0.0) << cached;
  }
  // A formula that hands over no workbook at all ends in the same error.
  double value = -1.0;
  EXPECT_EQ(CallLong("ZVQ", {BStr("sales.mdc"), BStr("1!2"), BStr("3!4"), ole::DispatchPtr(),
                             BStr(""), Variant::ByRef(&value), BStr("")}),
            8);
}

TEST_F(XLServerTest, ZVQLabelFallsBackToTheCachedLabel) {
  SetVersion(excel::Version::kExcel97);
  BStr label("untouched");
  const auto ask = [&](const std::string& cached) {
    return CallLong("ZVQLabel", {BStr("sales.mdc"), BStr("Region"), BStr("North"), Book(),
                                 BStr(cached), Variant::ByRef(&label)});
  };
  // "!" and a number gives the number as the status and leaves the label alone. Another text is
  // itself the label, with status 0, so "North East" comes back unchanged. A bare "!" answers 3
  // here, where ZVQ answers 8.
  EXPECT_EQ(ask("!5"), 5);
  EXPECT_EQ(label.Text(), "untouched");
  EXPECT_EQ(ask("!"), 3);
  EXPECT_EQ(ask("North East"), 0);
  EXPECT_EQ(label.Text(), "North East");
}

TEST_F(XLServerTest, ZVErrorGivesTheCellErrorText) {
  BStr text;
  Call("ZVError", {2, Variant::ByRef(&text)});
  EXPECT_FALSE(text.IsNull());
  // Starts as "x" so that the empty text is seen to be written by the call and not just left over.
  BStr valid("x");
  Call("ZVError", {1, Variant::ByRef(&valid)});
  EXPECT_EQ(valid.Text(), "");
}

// Reads the texts of each Explain dialog that opens and closes it; leaves a box to the modal
// answers, which note it.
class ExplainReader : public ui::InputSource {
public:
  // Returning false passes the modal on, so the reader can stay active while message boxes are
  // asked. The texts are read before Escape is pressed, since closing the dialog takes its
  // controls away.
  bool Step(const ui::ModalRun& run) override {
    if (run.request.text != "DExplain") return false;
    ++shown;
    filter = ui::GetWindowText(ui::GetDlgItem(run.window, DExplain::kFilterText));
    cell = ui::GetWindowText(ui::GetDlgItem(run.window, DExplain::kCellText));
    currency_line = ui::GetWindowText(ui::GetDlgItem(run.window, DExplain::kCurrencyLine));
    return ui::PressKey(run.window, ui::VK_ESCAPE);
  }

  // Counts the dialogs over the reader's life, while the strings keep the texts of the last one
  // only.
  int shown = 0;
  std::string filter, cell, currency_line;

private:
  // Makes the reader the input source for as long as it lives, so a test must hold it in a local
  // across its calls. Declared last, it registers after the other members are built and is removed
  // before they are destroyed.
  ui::InputSourceScope scope_{*this};
};

// A query formula of a closed cube is explained with empty texts: nothing can be decoded. One
// whose cell cannot be answered is not explained: a box names its argument at fault.
TEST_F(XLServerTest, ExplainNeedsAQueryFormulaOfAKnownCube) {
  SetVersion(excel::Version::kExcel97);
  CallLong("InitCube", {BStr("sales.mdc"), Book()});
  ExplainReader explain;
  // A formula that is not a ZVQuery call is refused without a box; the three refusals that follow
  // each add one.
  EXPECT_EQ(CallLong("Explain", {BStr("sales.mdc"), Book(), BStr("=SUM(A1:A3)")}), 3);
  EXPECT_TRUE(AskedTexts().empty());
  EXPECT_EQ(CallLong("Explain", {BStr("other.mdc"), Book(), BStr("=ZVQuery(GetWB())")}), 3);
  EXPECT_EQ(
      CallLong("Explain", {BStr("other.mdc"), Book(),
                           BStr("=ZVQuery(GetWB(), \"other.mdc\", \"\", \"c!d\", \"\", \"\")")}),
      3);
  // This formula differs from the one explained at the end in its cached text and its context. An
  // empty cache is accepted for a closed cube, but "!" is not, as in ZVQ.
  EXPECT_EQ(
      CallLong("Explain", {BStr("sales.mdc"), Book(),
                           BStr("=ZVQuery(GetWB(), \"sales.mdc\", \"\", \"c!d\", \"!\", \"\")")}),
      3);
  EXPECT_EQ(explain.shown, 0);
  const std::string cannot = "The query formula cannot be answered. ";
  // The texts pile up over the calls, so this one comparison also checks the order of the three
  // boxes and that there were no others.
  EXPECT_EQ(AskedTexts(),
            (std::vector<std::string>{
                cannot + "ZVQuery takes 6 arguments; this formula has 1.",
                cannot + "Its cube argument, \"other.mdc\", names no cube of this workbook.",
                cannot + "The cube is not open, and its cached value argument, \"!\", is not a "
                         "value the server wrote."}));
  EXPECT_EQ(
      CallLong("Explain", {BStr("sales.mdc"), Book(),
                           BStr("=ZVQuery(GetWB(), \"sales.mdc\", \"a!b\", \"c!d\", \"\", \"\")")}),
      0);
  EXPECT_EQ(explain.shown, 1);
  // The joined text is empty only if both parts are.
  EXPECT_EQ(explain.filter + explain.cell, "");
}

// A formula whose call is not closed (its last parenthesis missing, or taken into a quoted text
// left open) cannot be read: explain says so rather than name an argument guessed from it.
TEST_F(XLServerTest, ExplainOfAFormulaThatDoesNotReadSaysSo) {
  SetVersion(excel::Version::kExcel97);
  BStr location(SamplePath("sales.mdc"));
  CallLong("InitCube", {location, Book()});
  ASSERT_NE(CallLong("Open", {Variant::ByRef(&location), Book(), 1}), 0);
  ExplainReader explain;
  const std::string call = "=ZVQuery(GetWB(), \"" + location.Text() + "\", \"\", \"\", \"\", \"EUR\"";
  // The first formula lacks its last parenthesis. The second loses the quote after EUR and then
  // gains a parenthesis, so it ends in "EUR) and the parenthesis falls inside the open text.
  for (const std::string& formula : {call, call.substr(0, call.size() - 1) + ")"}) {
    SCOPED_TRACE(formula);
    // Without this, the second round would also find the box of the first.
    win::ClearAskedModals();
    EXPECT_EQ(CallLong("Explain", {location, Book(), BStr(formula)}), 3);
    EXPECT_EQ(AskedTexts(), std::vector<std::string>{"The query formula cannot be read: a "
                                                     "parenthesis or a quoted text in it is not "
                                                     "closed."});
  }
  EXPECT_EQ(explain.shown, 0);
}

// Over an open cube a typed formula's cell shows an error exactly when explain refuses it, naming
// the argument at fault; one it explains shows what each argument stands for, the currency too
// after an empty cached value, the context of an abbreviation.
TEST_F(XLServerTest, ExplainNamesTheArgumentOfAFormulaWhoseCellIsAnError) {
  SetVersion(excel::Version::kExcel97);
  BStr location(SamplePath("sales.mdc"));
  CallLong("InitCube", {location, Book()});
  ASSERT_NE(CallLong("Open", {Variant::ByRef(&location), Book(), 1}), 0);
  CWorkbookCube* cube = server_->FindCube(location.Text(), Book().Get());
  std::string norway, canada, year, revenue, abbreviation;
  // The codes are asked of the cube, because formulas are read in the codes of their own workbook
  // and a fixed text could not be relied on.
  cube->EncodeQuery("REG", "NO", norway);
  cube->EncodeQuery("REG", "CA", canada);
  cube->EncodeQuery("TIME", "2024", year);
  cube->EncodeQuery("MEAS", "REV", revenue);
  // The abbreviation stands for the joined context below. The second case passes it in place of
  // the full text and expects the same "Norway . 2024".
  ASSERT_EQ(cube->AbreviateCIQ(norway + " " + year, abbreviation), 0);
  const std::string context = norway + " " + year;

  const struct {
    // In the order of the call: cube, context, measure, cached value, currency.
    std::vector<std::string> args;  // after the workbook's
    // An empty told means that the formula is explained; otherwise it is the text of the box after
    // its common opening. Rows with a told leave out the last two members, which are then empty
    // and not compared.
    std::string workbook, told, filter, currency_line;
  } cases[] = {
      {{location.Text(), context, revenue, "", "USD"},
       "GetWB()",
       "",
       "Norway . 2024",
       "United States\t\"USD\"\t($)"},
      {{location.Text(), abbreviation, revenue, "", ""},
       "getwb ( )",
       "",
       "Norway . 2024",
       "Austria\t\"\"\t(\x80)"},
      {{location.Text(), context, "[MEAS].[COST]", "", ""},
       "GetWB()",
       "Its measure argument, \"[MEAS].[COST]\", names no cell of the cube in this workbook's "
       "codes."},
      {{location.Text(), "Z!Z", revenue, "", ""},
       "GetWB()",
       "Its context argument, \"Z!Z\", names no context of the cube in this workbook's codes."},
      {{location.Text(), norway + " " + canada, revenue, "", ""},
       "GetWB()",
       "Its context argument, \"" + norway + " " + canada +
           "\", names more than one category of one dimension."},
      {{location.Text(), context, revenue, "", "XYZ"},
       "GetWB()",
       "Its currency argument, \"XYZ\", names no currency of the cube."},
      {{location.Text(), context, revenue, "", ""},
       "\"Book1\"",
       "Its first argument, Book1, is not GetWB()."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[1] + "|" + c.args[2] + "|" + c.args[4]);
    // The workbook argument is added as it stands, not quoted like the rest. This lets one case
    // write it as "getwb ( )", which still reads as the call, and another as a quoted name, which
    // does not.
    std::string formula = "=ZVQuery(" + c.workbook;
    for (const std::string& arg : c.args) formula += ", \"" + arg + "\"";
    formula += ")";
    win::ClearAskedModals();
    // A new reader for each case, so that its count of dialogs starts at zero.
    ExplainReader explain;
    const std::int32_t explained = CallLong("Explain", {location, Book(), BStr(formula)});

    // The add-in hands the cell's workbook only for a call of GetWB().
    const ole::DispatchPtr workbook = c.workbook == "\"Book1\"" ? ole::DispatchPtr() : Book();
    double value = 0.0;
    // The same arguments go straight to the cell function. Whether its status is a value or an
    // error has to agree with what Explain did; a rule changed in one of the two and not the other
    // fails here.
    const std::int32_t status =
        CallLong("ZVQ", {BStr(c.args[0]), BStr(c.args[1]), BStr(c.args[2]), workbook,
                         BStr(c.args[3]), Variant::ByRef(&value), BStr(c.args[4])});
    if (c.told.empty()) {
      EXPECT_EQ(explained, 0);
      EXPECT_TRUE(AskedTexts().empty());
      EXPECT_EQ(explain.shown, 1);
      EXPECT_EQ(explain.filter, c.filter);
      EXPECT_EQ(explain.currency_line, c.currency_line);
      EXPECT_EQ(status, CELL_VALUE);
    } else {
      EXPECT_EQ(explained, 3);
      EXPECT_EQ(AskedTexts(),
                std::vector<std::string>{"The query formula cannot be answered. " + c.told});
      EXPECT_EQ(explain.shown, 0);
      EXPECT_EQ(status, CELL_ERROR);
    }
  }
}

TEST_F(XLServerTest, AnEncodedContextForAForeignWorksheetIsRefusedOnce) {
  SetVersion(excel::Version::kExcel97);
  CallLong("InitCube", {BStr("sales.mdc"), Book()});
  CallLong("InitCube", {BStr("sales.mdc"), OtherBook()});
  Call("SetEncodedQueryContext", {BStr("sales.mdc"), Sheet(), BStr("a!b")});
  // Two cubes carry this name, so a refusal given for each match would show two boxes. The list
  // must hold exactly one.
  EXPECT_EQ(AskedTexts(),
            std::vector<std::string>{"This worksheet was not created by Zorvane for Excel."});
}

TEST_F(XLServerTest, OpenConnectsTheCubeOnceAndMarksOnlyItsWorkbook) {
  SetVersion(excel::Version::kExcel97);
  BStr location(SamplePath("sales.mdc"));
  const std::int32_t handle = CallLong("InitCube", {location, Book()});
  // Open answers with the handle that InitCube gave, and opening again below returns it once more
  // instead of making a second connection.
  EXPECT_EQ(CallLong("Open", {Variant::ByRef(&location), Book(), 1}), handle);
  EXPECT_EQ(location.Text(), SamplePath("sales.mdc"));
  CWorkbookCube* cube = server_->FindCube(SamplePath("sales.mdc"), Book().Get());
  ASSERT_NE(cube, nullptr);
  EXPECT_TRUE(cube->IsOpen());
  // This question takes no workbook: a cube open under the name in any workbook counts, whatever
  // the case of the name.
  EXPECT_TRUE(server_->IsCubeOpen(SamplePath("SALES.mdc")));
  EXPECT_EQ(CallLong("Open", {Variant::ByRef(&location), Book(), 1}), handle);

  EXPECT_TRUE(server_->IsDirty(Book().Get()));
  EXPECT_FALSE(server_->IsDirty(OtherBook().Get()));
  EXPECT_TRUE(Call("GetDirty", {}).AsBool());
  // Clearing another workbook must leave this one marked. GetDirty takes no workbook, and turns
  // false only after the marked one has been cleared.
  server_->ClearDirty(OtherBook().Get());
  EXPECT_TRUE(server_->IsDirty(Book().Get()));
  server_->ClearDirty(Book().Get());
  EXPECT_FALSE(Call("GetDirty", {}).AsBool());
}

TEST_F(XLServerTest, UnsavedChangesOutliveThePurgeOfTheirCube) {
  SetVersion(excel::Version::kExcel97);
  BStr location(SamplePath("sales.mdc"));
  CallLong("InitCube", {location, Book()});
  ASSERT_NE(CallLong("Open", {Variant::ByRef(&location), Book(), 1}), 0);
  // Nothing of the workbook uses the cube, so the purge drops it; its changes are still unsaved.
  EXPECT_EQ(CallLong("PurgeConnections", {}), 1);
  // The cube is already gone at this point, so the mark cannot be read from the cubes still held.
  // It has to be kept for the workbook, and ClearDirty must still reach it there.
  EXPECT_TRUE(Call("GetDirty", {}).AsBool());
  EXPECT_TRUE(server_->IsDirty(Book().Get()));
  EXPECT_FALSE(server_->IsDirty(OtherBook().Get()));
  server_->ClearDirty(Book().Get());
  EXPECT_FALSE(Call("GetDirty", {}).AsBool());
}

TEST_F(XLServerTest, OpenOfAMissingCubeAsksWhereItIs) {
  SetVersion(excel::Version::kExcel97);
  BStr location("/nowhere/lost.mdc");
  zvtest::ShownWindows shown;
  // Queued before the call, because the dialog runs inside Open and the test gets no turn until it
  // has closed.
  win::QueueModalAnswer(win::IDCANCEL);
  EXPECT_EQ(CallLong("Open", {Variant::ByRef(&location), Book(), 1}), 0);
  // The location is passed by reference and could be replaced by the path the user finds. After a
  // cancel it must be left as it was, along with the 0 for no handle.
  EXPECT_EQ(location.Text(), "/nowhere/lost.mdc");
  EXPECT_EQ(shown.names, std::vector<std::string>{"DMissingCube"});
}

TEST_F(XLServerTest, RefreshSheetAsksBeforeConnectingACube) {
  SetVersion(excel::Version::kExcel97);
  // An empty cube name is refused before any question is put.
  EXPECT_EQ(CallLong("RefreshSheet", {BStr(""), Sheet()}), 3);
  EXPECT_TRUE(win::AskedModals().empty());

  const std::string name = SamplePath("sales.mdc");
  CallLong("InitCube", {BStr(name), Book()});
  win::QueueModalAnswer(win::IDCANCEL);
  // Cancel answers 3 and leaves the cube closed but still known, which is why the second attempt
  // needs no new InitCube.
  EXPECT_EQ(CallLong("RefreshSheet", {BStr(name), Sheet()}), 3);
  ASSERT_EQ(AskedTexts().size(), 1u);
  EXPECT_EQ(AskedTexts()[0], "The connection to " + name +
                                 " has not been opened. Click OK to connect to the cube, or "
                                 "Cancel to return to Excel.");
  EXPECT_FALSE(server_->IsCubeOpen(name));

  win::QueueModalAnswer(win::IDOK);
  EXPECT_EQ(CallLong("RefreshSheet", {BStr(name), Sheet()}), 0);
  EXPECT_TRUE(server_->IsCubeOpen(name));
}

TEST_F(XLServerTest, ZVQOfAnOpenCubeWhoseQueryFailsAnswers8) {
  SetVersion(excel::Version::kExcel97);
  BStr location(SamplePath("sales.mdc"));
  CallLong("InitCube", {location, Book()});
  ASSERT_NE(CallLong("Open", {Variant::ByRef(&location), Book(), 1}), 0);
  double value = 5.0;
  // For a closed cube, "!3" would answer 3 and leave the value alone. Once the cube is open the
  // cache no longer counts: the failed query gives 8, and the 5.0 is overwritten with 0.0 so that
  // no old number is shown.
  EXPECT_EQ(CallLong("ZVQ", {location, BStr("zz!zz"), BStr("yy!yy"), Book(), BStr("!3"),
                             Variant::ByRef(&value), BStr("")}),
            8);
  EXPECT_EQ(value, 0.0);
}

TEST_F(XLServerTest, FormulasOfAnOpenCubeAreAnsweredByTheCube) {
  SetVersion(excel::Version::kExcel97);
  BStr location(SamplePath("sales.mdc"));
  CallLong("InitCube", {location, Book()});
  ASSERT_NE(CallLong("Open", {Variant::ByRef(&location), Book(), 1}), 0);
  CWorkbookCube* cube = server_->FindCube(location.Text(), Book().Get());
  std::string norway, year, revenue;
  cube->EncodeQuery("REG", "NO", norway);
  cube->EncodeQuery("TIME", "2024", year);
  cube->EncodeQuery("MEAS", "REV", revenue);

  double value = 0.0;
  // The cached "!3" is there to be ignored: status 1 and a real value show that the cube itself
  // answered.
  EXPECT_EQ(CallLong("ZVQ", {location, BStr(norway + " " + year), BStr(revenue), Book(), BStr("!3"),
                             Variant::ByRef(&value), BStr("")}),
            1);
  constexpr std::uint32_t k2024 = 102, kProducts = 200, kNorway = 303, kChannels = 400;
  nodes_test::FactSums sums;
  // The formula names a region, a year and a measure; kProducts and kChannels fill the two places
  // it leaves open. The facts are held in cents, hence the division before the comparison.
  EXPECT_DOUBLE_EQ(value, sums.Sum("revenue_cents", k2024, kProducts, kNorway, kChannels) / 100);

  BStr label;
  // The label follows the same rule: "!3" would give status 3 from the cache, but the open cube
  // answers 0 and supplies the text.
  EXPECT_EQ(CallLong("ZVQLabel", {location, BStr("REG"), BStr("NO"), Book(), BStr("!3"),
                                  Variant::ByRef(&label)}),
            0);
  EXPECT_EQ(label.Text(), "Norway");
}

TEST_F(XLServerTest, DestroyingTheServerLetsTheMainWindowGo) {
  win::SetMainWindow(42);
  // Drops the fixture's reference, which destroys the server. The window number set above must not
  // outlive it, or later boxes could be given an owner that no longer exists.
  server_ = nullptr;
  EXPECT_EQ(win::MainWindow(), win::kNoWindow);
}

}  // namespace
}  // namespace xlserver_test
