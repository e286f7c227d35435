// The dispatch interface "XLServer": every method by name and dispatch identifier, in the order
// the add-in numbers them.
#include "server/automation/xl_server.h"

using namespace ole;

namespace {

// Binds the names and dispatch identifiers that Automation callers use to the methods of XLServer.
// Each entry gives the name, the identifier, the result type, the argument types in order and the
// handler, and these types have to agree with the handler's C++ signature. The three constants
// describe by-reference arguments, through which a handler can write into the caller's variable.
// The identifiers cover 1 to 67 without a gap or a repeat, but the entries are not in strict
// numeric order, so look through the whole list before choosing a new number.
constexpr VARTYPE kRefI4 = VT_BYREF | VT_I4;
constexpr VARTYPE kRefR8 = VT_BYREF | VT_R8;
// VT_BYREF is a flag bit added to the base type: 0x4000 with VT_BSTR, 8, gives 0x4008. The handler
// then takes a BStr& instead of a const BStr&.
constexpr VARTYPE kRefBStr = VT_BYREF | VT_BSTR;

}  // namespace

// A client may store an identifier instead of looking the name up on each call, so renumbering an
// entry would send such a client to another method.
void XLServer::DeclareMethods() {
  Method("ShowNavigator", 1, Returns<VT_I4>, Params<VT_BSTR, VT_DISPATCH>,
         &XLServer::ShowNavigator);
  // The handler ignores the cube name and finds the cube through the worksheet, but the argument
  // has to stay for callers that pass four.
  Method("ZVDrill", 2, Returns<VT_I4>, Params<VT_BSTR, VT_DISPATCH, VT_I4, VT_I4>,
         &XLServer::ZVDrill);
  // The number comes back through the kRefR8 argument, while the result is a cell status that says
  // whether it counts.
  Method("ZVQ", 3, Returns<VT_I4>,
         Params<VT_BSTR, VT_BSTR, VT_BSTR, VT_DISPATCH, VT_BSTR, kRefR8, VT_BSTR>, &XLServer::ZVQ);
  // The label text is written back only when the status is 0; otherwise the caller's string is
  // left alone.
  Method("ZVQLabel", 4, Returns<VT_I4>,
         Params<VT_BSTR, VT_BSTR, VT_BSTR, VT_DISPATCH, VT_BSTR, kRefBStr>, &XLServer::ZVQLabel);
  Method("SetQueryContext", 5, Returns<VT_I4>, Params<VT_I4, VT_I4>, &XLServer::SetQueryContext);
  // The three variants must hold by-reference, one-dimensional arrays. The type list cannot
  // express that, so the handler checks it and raises the codes 1001 to 1006.
  Method("GetContextInfo", 6, Returns<VT_I4>, Params<VT_I4, VT_VARIANT, VT_VARIANT, VT_VARIANT>,
         &XLServer::GetContextInfo);
  Method("DeleteLevel", 7, Returns<VT_I4>, Params<VT_BSTR, VT_DISPATCH, VT_I4, VT_I4>,
         &XLServer::DeleteLevel);
  Method("DeleteCategory", 8, Returns<VT_I4>, Params<VT_BSTR, VT_DISPATCH, VT_I4, VT_I4>,
         &XLServer::DeleteCategory);
  // A plain variant lets the caller pass any form of ids; the handler keeps its own copy until
  // EndDrag clears it.
  Method("BeginDrag", 9, Returns<VT_I4>, Params<VT_VARIANT>, &XLServer::BeginDrag);
  Method("EndDrag", 10, Returns<VT_I4>, Params<VT_I4, VT_I4, VT_I4, VT_I4>, &XLServer::EndDrag);
  Method("CanDrop", 11, Returns<VT_I4>, Params<>, &XLServer::CanDrop);
  Method("GetNumConnections", 12, Returns<VT_I4>, Params<>, &XLServer::GetNumConnections);
  Method("DeleteConnection", 13, Returns<VT_I4>, Params<VT_I4>, &XLServer::DeleteConnection);
  Method("SetExcelVersion", 14, Returns<VT_I4>, Params<VT_I4>, &XLServer::SetExcelVersion);
  Method("AttachSheet", 15, Returns<VT_I4>, Params<VT_BSTR, VT_DISPATCH, VT_BOOL>,
         &XLServer::AttachSheet);
  Method("ShowConnectionProperties", 16, Returns<VT_I4>, Params<VT_DISPATCH>,
         &XLServer::ShowConnectionProperties);
  Method("Serialize", 17, Returns<VT_BSTR>, Params<VT_DISPATCH>, &XLServer::Serialize);
  Method("ShowPreferences", 18, Returns<VT_EMPTY>, Params<>, &XLServer::ShowPreferences);
  Method("GetWorkbookTitle", 19, Returns<VT_BSTR>, Params<VT_I4>, &XLServer::GetWorkbookTitle);
  // The three numbers after the workbook are sheet, parent and node index. They share one type, so
  // swapping them would still pass the type check.
  Method("AddLabel", 20, Returns<VT_I4>,
         Params<VT_BSTR, VT_DISPATCH, VT_I4, VT_I4, VT_I4, VT_BSTR, VT_BSTR, VT_I4>,
         &XLServer::AddLabel);
  Method("AddMapEntry", 21, Returns<VT_I4>, Params<VT_BSTR, VT_DISPATCH, VT_BSTR, VT_BSTR>,
         &XLServer::AddMapEntry);
  Method("UnDo", 22, Returns<VT_I4>, Params<VT_I4>, &XLServer::UnDo);
  // Bound to the same handler as identifier 22, so both names do the same.
  Method("UpDateUnDo", 23, Returns<VT_I4>, Params<VT_I4>, &XLServer::UnDo);
  // There is no result to test: when no sheet matches, the handler shows a message box.
  Method("SetEncodedQueryContext", 24, Returns<VT_EMPTY>, Params<VT_BSTR, VT_DISPATCH, VT_BSTR>,
         &XLServer::SetEncodedQueryContext);
  Method("InitCube", 25, Returns<VT_I4>, Params<VT_BSTR, VT_DISPATCH>, &XLServer::InitCube);
  Method("UpdateSheet", 26, Returns<VT_I4>, Params<VT_BSTR, VT_DISPATCH>, &XLServer::UpdateSheet);
  Method("SetSheetProperties", 27, Returns<VT_I4>, Params<VT_BSTR, VT_DISPATCH, VT_I4>,
         &XLServer::SetSheetProperties);
  Method("SetCubeProperties", 28, Returns<VT_I4>, Params<VT_BSTR, VT_DISPATCH, VT_I4, VT_I4>,
         &XLServer::SetCubeProperties);
  Method("Explain", 29, Returns<VT_I4>, Params<VT_BSTR, VT_DISPATCH, VT_BSTR>, &XLServer::Explain);
  Method("RefreshSheet", 30, Returns<VT_I4>, Params<VT_BSTR, VT_DISPATCH>, &XLServer::RefreshSheet);
  Method("Save", 31, Returns<VT_I4>, Params<VT_DISPATCH>, &XLServer::Save);
  Method("GetFileNameAtIndex", 32, Returns<VT_BSTR>, Params<VT_I4>, &XLServer::GetFileNameAtIndex);
  // The text is returned through the argument, not as the result.
  Method("ZVError", 33, Returns<VT_EMPTY>, Params<VT_I4, kRefBStr>, &XLServer::ZVError);
  Method("SaveAs", 34, Returns<VT_I4>, Params<VT_DISPATCH, VT_DISPATCH>, &XLServer::SaveAs);
  Method("Open", 35, Returns<VT_I4>, Params<kRefBStr, VT_DISPATCH, VT_I4>, &XLServer::Open);
  Method("SetFormat", 36, Returns<VT_EMPTY>, Params<VT_BSTR, VT_DISPATCH, VT_BSTR>,
         &XLServer::SetFormat);
  Method("GetSheetDisp", 37, Returns<VT_DISPATCH>, Params<VT_I4, VT_I4>, &XLServer::GetSheetDisp);
  Method("UpdateFormulasInWBook", 38, Returns<VT_I4>, Params<VT_DISPATCH>,
         &XLServer::UpdateFormulasInWBook);
  Method("GetClientInstallType", 39, Returns<VT_I4>, Params<>, &XLServer::GetClientInstallType);
  Method("UpdateWBAdHocQueries", 40, Returns<VT_I4>, Params<VT_BSTR, VT_DISPATCH>,
         &XLServer::UpdateWBAdHocQueries);
  // Has to come before the two worksheet requests below, which return 1 on Excel 8 and 9 while no
  // bar is attached.
  Method("AttachExcel8CommandBar", 41, Returns<VT_I4>, Params<VT_DISPATCH>,
         &XLServer::AttachExcel8CommandBar);
  Method("SetActiveWorksheet", 42, Returns<VT_I4>, Params<VT_DISPATCH>,
         &XLServer::SetActiveWorksheet);
  Method("SetInactiveWorksheet", 43, Returns<VT_I4>, Params<VT_DISPATCH>,
         &XLServer::SetInactiveWorksheet);
  Method("ConvertToQuery", 45, Returns<VT_I4>, Params<VT_DISPATCH>, &XLServer::ConvertToQuery);
  Method("PurgeConnections", 46, Returns<VT_I4>, Params<>, &XLServer::PurgeConnections);
  // Takes 65 although it stands beside 46: the entries are grouped by subject here, not by number.
  Method("PurgeWorkbookConnections", 65, Returns<VT_I4>, Params<VT_DISPATCH>,
         &XLServer::PurgeWorkbookConnections);
  Method("ExplainDataOnly", 47, Returns<VT_I4>, Params<VT_DISPATCH, VT_I4, VT_I4>,
         &XLServer::ExplainDataOnly);
  Method("OverWriteWarning", 48, Returns<VT_I4>, Params<VT_DISPATCH, VT_DISPATCH>,
         &XLServer::OverWriteWarning);
  Method("OnUnprotectSheet", 49, Returns<VT_I4>, Params<VT_DISPATCH, VT_DISPATCH>,
         &XLServer::OnUnprotectSheet);
  Method("UndoUsed", 50, Returns<VT_I4>, Params<VT_I4>, &XLServer::UndoUsed);
  Method("SetCrossTabParams", 51, Returns<VT_I4>, Params<VT_BSTR, VT_DISPATCH, VT_I4>,
         &XLServer::SetCrossTabParams);
  // Returns nothing, so a failure reaches the caller as a dispatch exception with code 3.
  Method("LoadPopup", 53, Returns<VT_EMPTY>, Params<VT_I4, VT_DISPATCH>, &XLServer::LoadPopup);
  Method("GetDirty", 54, Returns<VT_BOOL>, Params<>, &XLServer::GetDirty);
  Method("InitialiseAttachSheet", 55, Returns<VT_I4>, Params<VT_DISPATCH, VT_BOOL>,
         &XLServer::InitialiseAttachSheet);
  Method("PublishToMarqen", 61, Returns<VT_I4>, Params<VT_DISPATCH>, &XLServer::PublishToMarqen);
  // The properties travel through the kRefI4 argument, which leaves the result free for a status.
  Method("GetSheetProperties", 62, Returns<VT_I4>, Params<VT_BSTR, VT_DISPATCH, kRefI4>,
         &XLServer::GetSheetProperties);
  Method("GetSheetCube", 63, Returns<VT_BSTR>, Params<VT_DISPATCH>, &XLServer::GetSheetCube);
  Method("IsSheetCubeOpen", 64, Returns<VT_BOOL>, Params<VT_DISPATCH>, &XLServer::IsSheetCubeOpen);
  Method("GetKeptReportCube", 66, Returns<VT_BSTR>, Params<VT_DISPATCH>,
         &XLServer::GetKeptReportCube);
  Method("CanReplaceFile", 67, Returns<VT_BOOL>, Params<VT_BSTR>, &XLServer::CanReplaceFile);
  // Fills the number 44 that is passed over between SetInactiveWorksheet and ConvertToQuery; 52
  // and 56 to 60 follow below in the same way.
  Method("GetDefaultSheetName", 44, Returns<VT_I4>, Params<VT_DISPATCH, VT_BSTR, kRefBStr>,
         &XLServer::GetDefaultSheetName);
  Method("WriteZVX", 52, Returns<VT_I4>, Params<VT_DISPATCH, VT_VARIANT>, &XLServer::WriteZVX);
  Method("ExecuteXML", 56, Returns<VT_EMPTY>, Params<VT_DISPATCH, VT_VARIANT>,
         &XLServer::ExecuteXML);
  Method("AppendXML", 57, Returns<VT_EMPTY>, Params<VT_VARIANT>, &XLServer::AppendXML);
  Method("DrillThrough", 58, Returns<VT_I4>, Params<VT_DISPATCH, VT_BSTR, VT_BSTR>,
         &XLServer::DrillThrough);
  Method("DrillThroughToDefault", 59, Returns<VT_I4>, Params<VT_DISPATCH, VT_BSTR, VT_BSTR>,
         &XLServer::DrillThroughToDefault);
  Method("ReadZVX", 60, Returns<VT_I4>, Params<VT_DISPATCH, VT_VARIANT, VT_VARIANT>,
         &XLServer::ReadZVX);
}
