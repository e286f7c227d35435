/*
 * Declares a dispatch method for each navigator event it handles and routes the call to the host
 * window or, for help and web commands, to the server application. All declarations go through
 * Event, which hands the answer to the host's AnswerEvent with a flag telling whether the report
 * may change. The small lambdas adapt the control's argument lists to the handlers, dropping what
 * those do not take. The constructor declares everything, while the host is looked up when an
 * event arrives, so an event without a host is ignored.
 */
#include "server/excel/navigator_event_sink.h"

#include "server/automation/zvxlsrv_app.h"
#include "server/excel/navigator_control.h"
#include "server/excel/navigator_host_wnd.h"

using namespace ole;

namespace {

using Host = CNavigatorHostWnd;
using Long = std::int32_t;

// The selection of a range event: anchor row, anchor column, end row, end column.
CellRect Selection(Long top, Long left, Long bottom, Long right) {
  // The event names rows first, but CellRect takes the column first. Rows 3 to 5 in columns 2 to 4
  // arrive as 3, 2, 5, 4 and become {2, 3, 4, 5}.
  return CellRect{left, top, right, bottom};
}

// Whether the answer to an event may change the report: all but the grid's requests for what it
// shows and the questions that only read the report.
bool ChangesReport(DISPID dispid) {
  // Events not listed count as changing the report, so a new one that only reads has to be added
  // here. The help commands and the two menu requests also fall under the default.
  switch (dispid) {
    case kEvGetData:
    case kEvCursorCellChange:
    case kEvVerifyAction:
    case kEvGetNodeInfo:
    case kEvLoadContext:
    case kEvGetColWidth:
    case kEvOLEDragOverGrid:
    case kEvCanReturn: return false;
    default: return true;
  }
}

}  // namespace

template <VARTYPE... params, class Answer>
void CNavigatorEventSink::Event(const char* name, DISPID dispid, Answer answer) {
  // Settled once, at declaration, and captured by value; only the host pointer is read anew for
  // each event.
  const bool changes = ChangesReport(dispid);
  // The VARTYPE list fixes the number and types of the arguments, and the answer lambda must
  // accept exactly these after the host. A mismatch between the two fails to compile, but one
  // between the list and the control's own event does not.
  Method(name, dispid, Returns<VT_EMPTY>, Params<params...>,
         [this, answer, changes](const auto&... args) {
           // The inner lambda holds the arguments by reference, so AnswerEvent must run it before
           // returning and may not keep it for later.
           if (host_) host_->AnswerEvent(changes, [&] { answer(*host_, args...); });
         });
}

CNavigatorEventSink::CNavigatorEventSink(CNavigatorHostWnd& host) : host_(&host) {
  // In the four tree requests the first number is dropped; the host gets id1, id2 and the node.
  Event<VT_I4, VT_I4, VT_I4, VT_I4>(
      "GetChildren", kEvGetChildren,
      [](Host& h, Long, Long id1, Long id2, Long node) { h.OnGetChildren(id1, id2, node); });
  Event<VT_I4, VT_I4, VT_I4, VT_I4>(
      "GetFamily", kEvGetFamily,
      [](Host& h, Long, Long id1, Long id2, Long node) { h.OnGetFamily(id1, id2, node); });
  Event<VT_I4, VT_I4, VT_I4, VT_I4>(
      "GetSiblings", kEvGetSiblings,
      [](Host& h, Long, Long id1, Long id2, Long node) { h.OnGetSiblings(id1, id2, node); });
  Event<VT_I4, VT_I4, VT_I4, VT_I4>(
      "GetParents", kEvGetParents,
      [](Host& h, Long, Long id1, Long id2, Long node) { h.OnGetParents(id1, id2, node); });
  Event<VT_I4, VT_I4>("ContextChange", kEvContextChange,
                      [](Host& h, Long, Long node) { h.OnContextChange(node); });
  // The two leading numbers are dropped, so the host learns the cell but not what is being dragged
  // over it. Both variants are passed through untouched.
  Event<VT_I4, VT_I4, VT_I4, VT_I4, VT_VARIANT, VT_VARIANT>(
      "OLEDragOverGrid", kEvOLEDragOverGrid,
      [](Host& h, Long, Long, Long row, Long column, const Variant& region,
         const Variant& drop_types) { h.OnDragOverGrid(row, column, region, drop_types); });
  // Here the first number is kept and the second dropped, the reverse of most cell events, so the
  // handler can tell where the cursor moved.
  Event<VT_I4, VT_I4, VT_I4, VT_I4>(
      "CursorCellChange", kEvCursorCellChange,
      [](Host& h, Long id, Long, Long row, Long column) { h.OnCursorCellChange(id, row, column); });
  Event<VT_I4, VT_I4, VT_I4>("LoadContext", kEvLoadContext, [](Host& h, Long, Long id1, Long node) {
    h.OnLoadContext(id1, node);
  });
  // All six numbers are ignored: the handler gets no hint of the block asked for and has to find
  // out by itself what to supply.
  Event<VT_I4, VT_I4, VT_I4, VT_I4, VT_I4, VT_I4>(
      "GetData", kEvGetData, [](Host& h, Long, Long, Long, Long, Long, Long) { h.OnGetData(); });
  Event<VT_I4, VT_I4, VT_I4>("Drill", kEvDrill,
                             [](Host& h, Long, Long row, Long column) { h.OnDrill(row, column); });
  // Source comes first and type after the cell, followed by the dropped nodes as one variant; all
  // five arguments reach the host.
  Event<VT_I4, VT_I4, VT_I4, VT_I4, VT_VARIANT>(
      "DropOnGrid", kEvDropOnGrid,
      [](Host& h, Long source, Long row, Long column, Long type, const Variant& nodes) {
        h.OnDropOnGrid(source, row, column, type, nodes);
      });
  // Events are declared without a return value, so the result variant is the argument left to
  // carry the host's verdict.
  Event<VT_I4, VT_I4, VT_I4, VT_I4, VT_VARIANT>(
      "VerifyAction", kEvVerifyAction,
      [](Host& h, Long, Long row, Long column, Long action, const Variant& result) {
        h.OnVerifyAction(row, column, action, result);
      });
  // HideSelected and HideUnselected share one handler; the leading flag is true when the selection
  // itself is to be hidden and false when everything but it is.
  Event<VT_I4, VT_I4, VT_I4, VT_I4, VT_I4>("HideSelected", kEvHideSelected,
                                           [](Host& h, Long, Long t, Long l, Long b, Long r) {
                                             h.OnHideRange(true, Selection(t, l, b, r));
                                           });
  Event<VT_I4, VT_I4, VT_I4, VT_I4, VT_I4>("HideUnselected", kEvHideUnselected,
                                           [](Host& h, Long, Long t, Long l, Long b, Long r) {
                                             h.OnHideRange(false, Selection(t, l, b, r));
                                           });
  Event<VT_I4>("Unhide", kEvUnhide, [](Host& h, Long) { h.OnUnhide(); });
  Event<VT_I4, VT_I4, VT_I4>(
      "DrillToLowest", kEvDrillToLowest,
      [](Host& h, Long, Long row, Long column) { h.OnDrillToLowest(row, column); });
  Event<VT_I4>("Transpose", kEvTranspose, [](Host& h, Long) { h.OnTranspose(); });
  Event<VT_I4, VT_I4>("SuppressZeros", kEvSuppressZeros,
                      [](Host& h, Long, Long mode) { h.OnSuppressZeros(mode); });
  Event<VT_I4, VT_I4, VT_I4, VT_I4, VT_I4>("DeleteCategories", kEvDeleteCategories,
                                           [](Host& h, Long, Long t, Long l, Long b, Long r) {
                                             h.OnDeleteCategories(Selection(t, l, b, r));
                                           });
  // The event carries a whole range, but only its anchor cell is passed on: a selection from row
  // 3, column 2 to row 8, column 4 is handled as row 3, column 2.
  Event<VT_I4, VT_I4, VT_I4, VT_I4, VT_I4>(
      "DeleteLevels", kEvDeleteLevels,
      [](Host& h, Long, Long top, Long left, Long, Long) { h.OnDeleteLevels(top, left); });
  // The subset events keep the id, which the grid events mostly drop, because the host must know
  // which of the control's trees the request came from.
  Event<VT_I4, VT_VARIANT>(
      "ParentageSubset", kEvParentageSubset,
      [](Host& h, Long id, const Variant& nodes) { h.OnParentageSubset(id, nodes); });
  Event<VT_I4>("FindInCubeSubset", kEvFindInCubeSubset,
               [](Host& h, Long id) { h.OnFindInCubeSubset(id); });
  Event<VT_I4, VT_VARIANT>(
      "AdvancedSubset", kEvAdvancedSubset,
      [](Host& h, Long id, const Variant& nodes) { h.OnAdvancedSubset(id, nodes); });
  // Text and flags are both variants for the host to answer through, as with VerifyAction; the
  // first two numbers are dropped.
  Event<VT_I4, VT_I4, VT_I4, VT_VARIANT, VT_VARIANT>(
      "GetNodeInfo", kEvGetNodeInfo,
      [](Host& h, Long, Long, Long node, const Variant& text, const Variant& flags) {
        h.OnGetNodeInfo(node, text, flags);
      });
  Event<VT_I4, VT_I4, VT_I4>("Rank", kEvRank,
                             [](Host& h, Long, Long row, Long column) { h.OnRank(row, column); });
  Event<VT_I4, VT_I4>("EditSubset", kEvEditSubset,
                      [](Host& h, Long id, Long node) { h.OnEditSubset(id, node); });
  // Both the id and the tree are kept, the same pair that CNavigatorControl::DeleteNodes takes
  // ahead of its nodes.
  Event<VT_I4, VT_I4, VT_VARIANT>(
      "DeleteNodes", kEvDeleteNodes,
      [](Host& h, Long id, Long tree, const Variant& nodes) { h.OnDeleteNodes(id, tree, nodes); });
  Event<VT_I4>("Undo", kEvUndo, [](Host& h, Long) { h.OnUndo(); });
  Event<VT_I4, VT_I4, VT_I4>(
      "DeleteSubset", kEvDeleteSubset,
      [](Host& h, Long, Long row, Long column) { h.OnDeleteSubset(row, column); });
  Event<VT_I4, VT_I4, VT_I4>("Explain", kEvExplain, [](Host& h, Long, Long row, Long column) {
    h.OnExplain(row, column);
  });
  // The cell is dropped, so the conversion is not tied to the place where it was asked for.
  Event<VT_I4, VT_I4, VT_I4>("ConvertCurrency", kEvConvertCurrency,
                             [](Host& h, Long, Long, Long) { h.OnConvertCurrency(); });
  Event<VT_I4>("PublishToMarqen", kEvPublishToMarqen, [](Host& h, Long) { h.OnPublishToMarqen(); });
  Event<VT_I4>("UpdateBackground", kEvUpdateBackground,
               [](Host& h, Long) { h.OnUpdateBackground(); });
  Event<VT_I4, VT_I4>("HelpContext", kEvHelpContext,
                      [](Host& h, Long, Long info) { h.OnHelpContext(info); });
  Event<VT_I4>("GetColWidth", kEvGetColWidth, [](Host& h, Long) { h.OnGetColWidth(); });
  // The question is answered through the variant, and it is among the events that leave the report
  // unchanged.
  Event<VT_I4, VT_VARIANT>("CanReturn", kEvCanReturn,
                           [](Host& h, Long, const Variant& can) { h.OnCanReturn(can); });
  Event<VT_I4>("GetValtraneOnWebMenu", kEvGetValtraneOnWebMenu,
               [](Host& h, Long) { h.OnGetValtraneOnWebMenu(); });
  Event<VT_I4>("GetBooksForPrintingMenu", kEvGetBooksForPrintingMenu,
               [](Host& h, Long) { h.OnGetBooksForPrintingMenu(); });
  DeclareHelpEvents();
}

// The help and web commands go to the server application's launchers. TipOfTheDay is never
// fired and is not sunk; DocRoadMap does nothing.
void CNavigatorEventSink::DeclareHelpEvents() {
  // One row per command. The member pointer type admits only launchers of CZVXLSrvApp that take no
  // arguments and return nothing.
  struct Launcher {
    const char* name;
    DISPID dispid;
    void (CZVXLSrvApp::*run)();
  };
  static constexpr Launcher kLaunchers[] = {
      {"HelpContentsIndex", kEvHelpContentsIndex, &CZVXLSrvApp::RunHelp},
      {"HelpBooksOnline", kEvHelpBooksOnline, &CZVXLSrvApp::RunBooksOnLine},
      {"HelpQuickTour", kEvHelpQuickTour, &CZVXLSrvApp::RunQuickTour},
      {"HelpOnTheWeb", kEvHelpOnTheWeb, &CZVXLSrvApp::ShowValtraneWeb},
      {"HelpAbout", kEvHelpAbout, &CZVXLSrvApp::OnAppAbout},
      {"FAQs", kEvFAQs, &CZVXLSrvApp::OpenFAQs},
      {"OnlineSupport", kEvOnlineSupport, &CZVXLSrvApp::OpenOnlineSupport},
      {"WhatsNew", kEvWhatsNew, &CZVXLSrvApp::OpenWhatsNew},
      {"ServicesAndTraining", kEvServicesAndTraining, &CZVXLSrvApp::OpenServicesAndTraining},
      {"VLTNews", kEvVLTNews, &CZVXLSrvApp::OpenCompanyNews},
      {"HomePage", kEvHomePage, &CZVXLSrvApp::OpenHomePage},
      {"DiscoverZVXL", kEvDiscoverZVXL, &CZVXLSrvApp::OpenDiscoverBook},
  };
  for (const Launcher& launcher : kLaunchers) {
    // The member pointer is copied into the lambda, so the answer does not depend on the loop
    // variable. The host is not used, yet Event still requires one: without a host these commands
    // do nothing, and with one they pass through AnswerEvent like the rest.
    Event<VT_I4>(launcher.name, launcher.dispid,
                 [run = launcher.run](Host&, Long) { (ServerApp().*run)(); });
  }
  // Declared with an empty answer, so the event has a method under its identifier and still passes
  // through AnswerEvent.
  Event<VT_I4>("DocRoadMap", kEvDocRoadMap, [](Host&, Long) {});
}
