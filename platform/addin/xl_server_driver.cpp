/*
 * Turns typed C++ calls into Automation calls on two objects, the Application object and the
 * report server it creates. Each method hands InvokeHelper a dispatch identifier, the result type
 * it expects and the arguments in the order the member takes them, then unpacks the answer into a
 * number, text, bool or object pointer. Nothing is cached or checked beforehand, so state and
 * order of calls are matters for the objects behind the interface. Results beyond the return value
 * come back through by-reference arguments, which point at locals or at the caller's own variable
 * for the length of the call.
 */
#include "addin/xl_server_driver.h"

namespace addin {

using namespace ole;

namespace {

// The Application object's members, by the position of each in its dispatch map.
enum ApplicationDispid : DISPID {
  // These numbers are what goes over the interface, so a constant may be renamed freely, but a
  // changed number calls a different member. The enum is unscoped with DISPID beneath it, which
  // lets its names be passed as identifiers without a cast.
  kMainWindowHandle = 1,
  kCreateServer = 2,
  kAttachDataPump = 3,
  kDetachDataPump = 4,
  kRunHelp = 5,
  kRunBooksOnLine = 6,
  kRunQuickTour = 7,
  kShowValtraneWeb = 8,
  kAbout = 9,
};

// The report server's members the add-in calls, by dispatch identifier.
enum XLServerDispid : DISPID {
  // The identifiers have gaps and are not listed in numeric order, so a new entry needs the
  // server's own number and not the next free one. They are separate from the Application
  // object's: 1 is ShowNavigator here and the main window handle there.
  kShowNavigator = 1,
  kZVDrill = 2,
  kZVQ = 3,
  kZVQLabel = 4,
  kSetQueryContext = 5,
  kDeleteLevel = 7,
  kDeleteCategory = 8,
  kGetNumConnections = 12,
  kSetExcelVersion = 14,
  kShowConnectionProperties = 16,
  kPublishToMarqen = 61,
  kGetSheetProperties = 62,
  kGetSheetCube = 63,
  kIsSheetCubeOpen = 64,
  kPurgeWorkbookConnections = 65,
  kGetKeptReportCube = 66,
  kCanReplaceFile = 67,
  kAttachSheet = 15,
  kInitCube = 25,
  kUpdateSheet = 26,
  kSetSheetProperties = 27,
  kShowPreferences = 18,
  kExplain = 29,
  kRefreshSheet = 30,
  kSave = 31,
  kGetFileNameAtIndex = 32,
  kZVError = 33,
  kSaveAs = 34,
  kOpen = 35,
  kGetSheetDisp = 37,
  kUpdateFormulasInWBook = 38,
  kAttachExcel8CommandBar = 41,
  kSetActiveWorksheet = 42,
  kSetInactiveWorksheet = 43,
  kConvertToQuery = 45,
  kExplainDataOnly = 47,
  kWriteZVX = 52,
  kLoadPopup = 53,
  kExecuteXML = 56,
  kAppendXML = 57,
  kDrillThrough = 58,
  kDrillThroughToDefault = 59,
  kReadZVX = 60,
};

// Every InvokeHelper call in both drivers is a method call; the one property, the main window
// handle, goes through SetProperty.
constexpr std::uint16_t kMethod = DISPATCH_METHOD;

// Each call wrapped in this asks InvokeHelper for VT_I4, the type AsI4 reads; keep the two in
// step. The number is passed on untouched, whether it is a status, a count or, from Open, a cube.
std::int32_t Status(const Variant& answer) { return answer.AsI4(); }

}  // namespace

void ApplicationDriver::SetMainWindowHandle(std::int32_t window) {
  // A property put, not a method call, so it takes neither kMethod nor a result type.
  SetProperty(kMainWindowHandle, window);
}

DispatchPtr ApplicationDriver::CreateServer() {
  // Asking for VT_VARIANT keeps whatever type the server answered with, so an answer that holds no
  // object can be told apart. It becomes an empty DispatchPtr, which the caller must test for
  // before using the result.
  const Variant server = InvokeHelper(kCreateServer, kMethod, VT_VARIANT);
  return server.Vt() == VT_DISPATCH ? server.AsDispatch() : DispatchPtr();
}

void ApplicationDriver::AttachDataPump(DispatchPtr pump) {
  // The caller's reference moves into the argument list, as with the other object arguments here;
  // a caller that still needs the object passes a copy.
  InvokeHelper(kAttachDataPump, kMethod, VT_I4, std::move(pump));
}

// VT_EMPTY as the result type says that no answer is expected, here and in the other methods that
// return nothing.
void ApplicationDriver::DetachDataPump() { InvokeHelper(kDetachDataPump, kMethod, VT_EMPTY); }

void ApplicationDriver::About() { InvokeHelper(kAbout, kMethod, VT_EMPTY); }
bool ApplicationDriver::RunHelp() { return InvokeHelper(kRunHelp, kMethod, VT_BOOL).AsBool(); }
void ApplicationDriver::RunBooksOnLine() { InvokeHelper(kRunBooksOnLine, kMethod, VT_EMPTY); }
void ApplicationDriver::RunQuickTour() { InvokeHelper(kRunQuickTour, kMethod, VT_EMPTY); }
void ApplicationDriver::ShowValtraneWeb() { InvokeHelper(kShowValtraneWeb, kMethod, VT_EMPTY); }

void XLServerDriver::ShowPreferences() { InvokeHelper(kShowPreferences, kMethod, VT_EMPTY); }

std::int32_t XLServerDriver::SetExcelVersion(std::int32_t version) {
  return Status(InvokeHelper(kSetExcelVersion, kMethod, VT_I4, version));
}

std::int32_t XLServerDriver::InitCube(const std::string& cube, DispatchPtr workbook) {
  return Status(InvokeHelper(kInitCube, kMethod, VT_I4, cube, std::move(workbook)));
}

std::int32_t XLServerDriver::Open(std::string& location, DispatchPtr workbook) {
  // The location travels both ways: the server reads this string and may replace it through the
  // reference. It is a named local because it must stay alive until the call has returned.
  BStr path(location);
  const std::int32_t cube = Status(InvokeHelper(kOpen, kMethod, VT_I4, Variant::ByRef(&path),
                                                std::move(workbook), std::int32_t{1}));
  // Copied back whatever number came back, unlike the results of GetSheetProperties and ZVQLabel,
  // so the caller's location may change even when the open did not succeed.
  location = path.Text();
  return cube;
}

std::int32_t XLServerDriver::AttachSheet(const std::string& cube, DispatchPtr worksheet,
                                         bool update) {
  // The flag is wrapped by Variant::Bool so that it goes as an Automation boolean, not as a
  // number.
  return Status(InvokeHelper(kAttachSheet, kMethod, VT_I4, cube, std::move(worksheet),
                             Variant::Bool(update)));
}

std::int32_t XLServerDriver::GetNumConnections() {
  return Status(InvokeHelper(kGetNumConnections, kMethod, VT_I4));
}

DispatchPtr XLServerDriver::GetSheetDisp(std::int32_t cube_index, std::int32_t sheet_index) {
  // Handled as in CreateServer: an answer that is not an object gives an empty pointer, not an
  // error.
  const Variant sheet = InvokeHelper(kGetSheetDisp, kMethod, VT_VARIANT, cube_index, sheet_index);
  return sheet.Vt() == VT_DISPATCH ? sheet.AsDispatch() : DispatchPtr();
}

std::string XLServerDriver::GetSheetCube(DispatchPtr worksheet) {
  return InvokeHelper(kGetSheetCube, kMethod, VT_BSTR, std::move(worksheet)).AsBStr().Text();
}

std::string XLServerDriver::GetKeptReportCube(DispatchPtr worksheet) {
  return InvokeHelper(kGetKeptReportCube, kMethod, VT_BSTR, std::move(worksheet)).AsBStr().Text();
}

bool XLServerDriver::CanReplaceFile(const std::string& path) {
  return InvokeHelper(kCanReplaceFile, kMethod, VT_BOOL, BStr(path)).AsBool();
}

bool XLServerDriver::IsSheetCubeOpen(DispatchPtr worksheet) {
  return InvokeHelper(kIsSheetCubeOpen, kMethod, VT_BOOL, std::move(worksheet)).AsBool();
}

std::int32_t XLServerDriver::UpdateSheet(const std::string& cube, DispatchPtr worksheet) {
  return Status(InvokeHelper(kUpdateSheet, kMethod, VT_I4, cube, std::move(worksheet)));
}

std::int32_t XLServerDriver::SetSheetProperties(const std::string& cube, DispatchPtr worksheet,
                                                std::int32_t properties) {
  return Status(
      InvokeHelper(kSetSheetProperties, kMethod, VT_I4, cube, std::move(worksheet), properties));
}

std::int32_t XLServerDriver::GetSheetProperties(const std::string& cube, DispatchPtr worksheet,
                                                std::int32_t& properties) {
  // The server writes into this local, so the caller's variable is touched only on status 0. If
  // properties holds 5 and the call answers 3, the caller gets 3 back and properties is still 5.
  std::int32_t word = 0;
  const std::int32_t status = Status(InvokeHelper(kGetSheetProperties, kMethod, VT_I4, cube,
                                                  std::move(worksheet), Variant::ByRef(&word)));
  if (status == 0) properties = word;
  return status;
}

std::int32_t XLServerDriver::WriteZVX(DispatchPtr worksheet, const std::string& path) {
  return Status(InvokeHelper(kWriteZVX, kMethod, VT_I4, std::move(worksheet), BStr(path)));
}

std::int32_t XLServerDriver::SaveAs(DispatchPtr worksheet, DispatchPtr workbook) {
  return Status(InvokeHelper(kSaveAs, kMethod, VT_I4, std::move(worksheet), std::move(workbook)));
}

// The worksheet goes as a reference to it, or as an empty VARIANT for a new worksheet.
std::int32_t XLServerDriver::ReadZVX(DispatchPtr workbook, DispatchPtr worksheet,
                                     const std::string& path) {
  // The pointer is tested before it is moved from. Both forms fill the second argument, so the
  // path stays third even when there is no worksheet.
  const Variant into = worksheet ? Variant(std::move(worksheet)) : Variant();
  return Status(InvokeHelper(kReadZVX, kMethod, VT_I4, std::move(workbook), into, BStr(path)));
}

std::int32_t XLServerDriver::ShowNavigator(const std::string& cube, DispatchPtr worksheet) {
  return Status(InvokeHelper(kShowNavigator, kMethod, VT_I4, BStr(cube), std::move(worksheet)));
}

std::int32_t XLServerDriver::UpdateFormulasInWBook(DispatchPtr workbook) {
  return Status(InvokeHelper(kUpdateFormulasInWBook, kMethod, VT_I4, std::move(workbook)));
}

std::int32_t XLServerDriver::RefreshSheet(const std::string& cube, DispatchPtr worksheet) {
  return Status(InvokeHelper(kRefreshSheet, kMethod, VT_I4, cube, std::move(worksheet)));
}

std::int32_t XLServerDriver::Save(DispatchPtr workbook) {
  return Status(InvokeHelper(kSave, kMethod, VT_I4, std::move(workbook)));
}

std::string XLServerDriver::GetFileNameAtIndex(std::int32_t index) {
  return InvokeHelper(kGetFileNameAtIndex, kMethod, VT_BSTR, index).AsBStr().Text();
}

std::int32_t XLServerDriver::PurgeWorkbookConnections(DispatchPtr workbook) {
  return Status(InvokeHelper(kPurgeWorkbookConnections, kMethod, VT_I4, std::move(workbook)));
}

void XLServerDriver::AppendXML(Variant strings) {
  InvokeHelper(kAppendXML, kMethod, VT_EMPTY, std::move(strings));
}

// The worksheet is a Variant here, not a DispatchPtr, so the caller decides what type of value the
// server receives.
void XLServerDriver::ExecuteXML(DispatchPtr workbook, Variant worksheet) {
  InvokeHelper(kExecuteXML, kMethod, VT_EMPTY, std::move(workbook), std::move(worksheet));
}

// Row comes before column, as in DeleteLevel and DeleteCategory. For cell C7 the last two
// arguments are 7 and 3.
std::int32_t XLServerDriver::ZVDrill(const std::string& cube, DispatchPtr worksheet,
                                     std::int32_t row, std::int32_t column) {
  return Status(InvokeHelper(kZVDrill, kMethod, VT_I4, cube, std::move(worksheet), row, column));
}

std::int32_t XLServerDriver::DeleteLevel(const std::string& cube, DispatchPtr worksheet,
                                         std::int32_t row, std::int32_t column) {
  return Status(
      InvokeHelper(kDeleteLevel, kMethod, VT_I4, cube, std::move(worksheet), row, column));
}

std::int32_t XLServerDriver::DeleteCategory(const std::string& cube, DispatchPtr worksheet,
                                            std::int32_t row, std::int32_t column) {
  return Status(
      InvokeHelper(kDeleteCategory, kMethod, VT_I4, cube, std::move(worksheet), row, column));
}

std::int32_t XLServerDriver::SetQueryContext(std::int32_t sheet, std::int32_t node) {
  return Status(InvokeHelper(kSetQueryContext, kMethod, VT_I4, sheet, node));
}

std::int32_t XLServerDriver::ShowConnectionProperties(DispatchPtr workbook) {
  return Status(InvokeHelper(kShowConnectionProperties, kMethod, VT_I4, std::move(workbook)));
}

std::int32_t XLServerDriver::PublishToMarqen(DispatchPtr worksheet) {
  return Status(InvokeHelper(kPublishToMarqen, kMethod, VT_I4, std::move(worksheet)));
}

std::int32_t XLServerDriver::Explain(const std::string& cube, DispatchPtr workbook,
                                     const std::string& formula) {
  return Status(InvokeHelper(kExplain, kMethod, VT_I4, cube, std::move(workbook), formula));
}

// Column comes before row here, the reverse of ZVDrill: cell C7 is passed as 3, 7. Both are plain
// integers, so the compiler does not notice a swap.
std::int32_t XLServerDriver::ExplainDataOnly(DispatchPtr worksheet, std::int32_t column,
                                             std::int32_t row) {
  return Status(InvokeHelper(kExplainDataOnly, kMethod, VT_I4, std::move(worksheet), column, row));
}

std::int32_t XLServerDriver::ConvertToQuery(DispatchPtr worksheet) {
  return Status(InvokeHelper(kConvertToQuery, kMethod, VT_I4, std::move(worksheet)));
}

std::int32_t XLServerDriver::DrillThrough(DispatchPtr worksheet, bool to_default,
                                          const std::string& context, const std::string& measure) {
  // The flag is not sent; it picks the member, 59 when true and 58 when false. Both take the same
  // three arguments.
  return Status(InvokeHelper(to_default ? kDrillThroughToDefault : kDrillThrough, kMethod, VT_I4,
                             std::move(worksheet), context, measure));
}

void XLServerDriver::LoadPopup(std::int32_t sheet, DispatchPtr popup) {
  InvokeHelper(kLoadPopup, kMethod, VT_EMPTY, sheet, std::move(popup));
}

std::int32_t XLServerDriver::AttachExcel8CommandBar(DispatchPtr bar) {
  return Status(InvokeHelper(kAttachExcel8CommandBar, kMethod, VT_I4, std::move(bar)));
}

std::int32_t XLServerDriver::SetActiveWorksheet(DispatchPtr worksheet) {
  return Status(InvokeHelper(kSetActiveWorksheet, kMethod, VT_I4, std::move(worksheet)));
}

std::int32_t XLServerDriver::SetInactiveWorksheet(DispatchPtr worksheet) {
  return Status(InvokeHelper(kSetInactiveWorksheet, kMethod, VT_I4, std::move(worksheet)));
}

// The server writes straight into the caller's value, with no local between them as in ZVQLabel.
// The status therefore has to be looked at before the value is used. The currency follows the
// by-reference argument, and that order must be kept.
std::int32_t XLServerDriver::ZVQ(const std::string& cube, const std::string& context,
                                 const std::string& measure, DispatchPtr workbook,
                                 const std::string& cached, double& value,
                                 const std::string& currency) {
  return Status(InvokeHelper(kZVQ, kMethod, VT_I4, cube, context, measure, std::move(workbook),
                             cached, Variant::ByRef(&value), currency));
}

std::int32_t XLServerDriver::ZVQLabel(const std::string& cube, const std::string& dimension,
                                      const std::string& category, DispatchPtr workbook,
                                      const std::string& cached, std::string& label) {
  // Receives the label by reference, since the return value is taken up by the status.
  BStr text;
  const std::int32_t status =
      Status(InvokeHelper(kZVQLabel, kMethod, VT_I4, cube, dimension, category, std::move(workbook),
                          cached, Variant::ByRef(&text)));
  // On any other status the caller's label keeps its former text, and the status can be turned
  // into a text with ZVError.
  if (status == 0) label = text.Text();
  return status;
}

std::string XLServerDriver::ZVError(std::int32_t status) {
  BStr text;
  // The member returns nothing; its text arrives through the second argument, so the result type
  // is VT_EMPTY although this method answers a string.
  InvokeHelper(kZVError, kMethod, VT_EMPTY, status, Variant::ByRef(&text));
  return text.Text();
}

}  // namespace addin
