/*
 * Runs the automation server object: it starts the data server, keeps the list of workbook cubes,
 * and finds cubes, sheets and nodes by name, by Excel object or by the handle a client passes. It
 * also keeps the list of workbooks with unsaved changes. The lookups that ask Excel for a sheet's
 * parent or a workbook's name need a version from 7 to 9, so SetExcelVersion has to come before
 * them; without it they find nothing or compare by pointer alone.
 */
#include "server/automation/xl_server.h"

#include <algorithm>
#include <array>

#include "drillthrough/drill_through.h"
#include "excel/wrappers.h"
#include "nodes/cube/bes_stream.h"
#include "nodes/cube/zvds_category.h"
#include "nodes/sheet/sheet_manager.h"
#include "ole/class_registry.h"
#include "ole/ole_exception.h"
#include "server/automation/ole_object_factory.h"
#include "server/automation/server_module.h"
#include "server/automation/server_registration.h"
#include "server/automation/zvxlsrv_app.h"
#include "server/excel/workbook_cube.h"
#include "win/ascii_case.h"
#include "win/modal.h"
#include "zvds/zvds.h"

using namespace ole;

namespace {

// Multiple use: the Application object's CreateServer makes its servers in this process.
const COleObjectFactory kXLServerFactory(XLServerClsid(), kXLServerVersionedProgId,
                                         IDS_XLSERVER_FRIENDLY_NAME, ClassUse::MultipleUse,
                                         [] { return DispatchPtr(MakeRef<XLServer>()); });

// The data server versions the server works with: major 27, minor 0 or 1.
constexpr std::uint32_t kDataServerMajor = 27;
constexpr std::uint32_t kDataServerMaxMinor = 1;

constexpr std::uint16_t kInvalidHandleCode = 3;

}  // namespace

XLServer::XLServer() : drill_through_(std::make_unique<CDrillThrough>()) {
  ServerApp().LockApp();
  DeclareMethods();
  StartDataServer();
}

// The cubes are let go before zvdsFinal, while the data server's session still exists. UnlockApp
// comes last and pairs with the constructor's LockApp.
XLServer::~XLServer() {
  win::SetMainWindow(win::kNoWindow);
  cubes_.clear();
  if (data_server_ != 0) zvdsFinal(data_server_);
  ServerApp().UnlockApp();
}

void XLServer::StartDataServer() {
  ZVDS_VERSION version{};
  // A data server that cannot say its version is neither judged nor started.
  if (zvdsGetVersionInfo(&version) != 0) return;
  // Version 27.1 passes, while 27.2 and 28.0 bring up the message. The message does not end
  // start-up: the data server is initialised after it too.
  if (version.major != kDataServerMajor || version.minor > kDataServerMaxMinor) {
    win::AfxMessageBox(
        FormatServerString(IDS_WRONG_DATA_SERVER_VERSION, {std::to_string(kDataServerMajor),
                                                           std::to_string(kDataServerMajor + 1)}),
        win::MB_ICONERROR | win::MB_OK);
  }
  // Zeroed because ReadInstallType parses the answer whatever zvdsInitialEx returned.
  std::array<std::uint8_t, ZVDS_INIT_ANSWER_SIZE> answer{};
  data_server_ = zvdsInitialEx(0, answer.data());
  ReadInstallType(answer.data());
}

void XLServer::ReadInstallType(const std::uint8_t* answer) {
  BESStream stream(std::span(answer, ZVDS_INIT_ANSWER_SIZE));
  if (stream.Validate(6, 1) != BESStream::kOk || stream.ReadMark() != 2) return;
  std::uint32_t type = 0;
  if (stream.ReadUnsigned(type) != BESStream::kOk) return;
  // Types other than 1 and 2 become 0. An answer that fails the checks above leaves
  // `install_type_` as it was.
  install_type_ = type == 1 || type == 2 ? static_cast<std::int32_t>(type) : 0;
}

// Lookups.

CWorkbookCube* XLServer::FindCube(const std::string& name, Dispatch* workbook) {
  // Cubes in different workbooks may share a title, so the name alone does not decide and a null
  // workbook finds nothing.
  if (!workbook) return nullptr;
  for (const CubeRef& cube : cubes_) {
    if (win::SameName(cube->GetTitle(), name) && cube->IsWorkbookOpen() &&
        cube->IsWorkbook(workbook))
      return cube.get();
  }
  return nullptr;
}

CWorkbookCube* XLServer::FindCubeBySheet(Dispatch* worksheet, Dispatch* workbook) {
  // Declared outside the block so that the reference outlives the loop below, which uses the raw
  // pointer taken from it.
  DispatchPtr parent;
  if (!workbook) {
    parent = GetSheetWorkbook(worksheet);
    workbook = parent.Get();
  }
  if (!workbook) return nullptr;
  for (const CubeRef& cube : cubes_) {
    if (cube->FindSheet(worksheet) && cube->IsWorkbookOpen() && cube->IsWorkbook(workbook))
      return cube.get();
  }
  return nullptr;
}

DispatchPtr XLServer::GetSheetWorkbook(Dispatch* worksheet) {
  if (!worksheet || excel_version_ < 7 || excel_version_ > 9) return {};
  return excel::XlWorksheet(DispatchPtr(worksheet), static_cast<excel::Version>(excel_version_))
      .Parent();
}

void XLServer::GetSheetLimits(std::int32_t& columns, std::int32_t& rows) const {
  const bool known = excel_version_ >= 7 && excel_version_ <= 9;
  columns = known ? excel::kMaxColumns : 0;
  rows = known ? excel::MaxRows(static_cast<excel::Version>(excel_version_)) : 0;
}

// Unlike FindCube, this looks at the cubes of every workbook.
bool XLServer::IsCubeOpen(const std::string& name) {
  return std::ranges::any_of(cubes_, [&](const CubeRef& cube) {
    return win::SameName(cube->GetTitle(), name) && cube->IsOpen();
  });
}

// Compares addresses without dereferencing `cube`, so a pointer no longer in the list gives an
// empty reference.
XLServer::CubeRef XLServer::Hold(CWorkbookCube* cube) {
  const auto found = std::ranges::find(cubes_, cube, &CubeRef::get);
  return found != cubes_.end() ? *found : CubeRef();
}

std::pair<CWorkbookCube*, CSheetManager*> XLServer::SheetFromHandle(std::int32_t handle) {
  for (const CubeRef& cube : cubes_) {
    if (CSheetManager* sheet = cube->FindSheetByHandle(handle)) return {cube.get(), sheet};
  }
  throw DispatchException(kInvalidHandleCode, "Invalid sheet ID (pointer).");
}

// The handle comes from a client, so an unknown one raises an automation error instead of
// returning null; callers need no null test.
ZVDSCategory* XLServer::NodeFromHandle(std::int32_t handle) {
  auto* node = HandleTable::Instance().Find<ZVDSCategory>(handle);
  if (!node) throw DispatchException(kInvalidHandleCode, "Invalid node ID (pointer).");
  return node;
}

// Dirty state, kept per workbook.

bool XLServer::IsDirty(Dispatch* workbook) {
  return std::ranges::any_of(dirty_workbooks_, [&](const DispatchPtr& marked) {
    return IsSameWorkbook(marked.Get(), workbook);
  });
}

void XLServer::ClearDirty(Dispatch* workbook) {
  std::erase_if(dirty_workbooks_,
                [&](const DispatchPtr& marked) { return IsSameWorkbook(marked.Get(), workbook); });
}

// A workbook is listed once however many of its cubes change, and a cube without a workbook marks
// nothing.
void XLServer::SetDirty(const CWorkbookCube& cube) {
  Dispatch* workbook = cube.GetWorkbook();
  if (workbook && !IsDirty(workbook)) dirty_workbooks_.emplace_back(workbook);
}

bool XLServer::GetDirty() { return !dirty_workbooks_.empty(); }

// One workbook can be reached through different interface pointers, so unequal pointers are
// compared by name. Two nulls count as the same; one null never matches.
bool XLServer::IsSameWorkbook(Dispatch* one, Dispatch* other) const {
  if (one == other) return true;
  if (!one || !other || excel_version_ < 7 || excel_version_ > 9) return false;
  const auto version = static_cast<excel::Version>(excel_version_);
  try {
    return excel::XlWorkbook(DispatchPtr(one), version).Name() ==
           excel::XlWorkbook(DispatchPtr(other), version).Name();
  } catch (const win::PlatformException&) {
    return false;  // a closed workbook answers no name
  }
}

// The range test comes before the assignment, so a refused version, such as 10, leaves the earlier
// one in force.
std::int32_t XLServer::SetExcelVersion(std::int32_t version) {
  if (version < 7 || version > 9) {
    throw DispatchException(kInvalidHandleCode,
                            "Invalid Excel version (must use 7.0, 7.0a, 8.0 or 9.0).");
  }
  excel_version_ = version;
  return version;
}
