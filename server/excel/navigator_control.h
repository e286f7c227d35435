// The navigator control as its host sees it: created by class identifier as a child window, its
// methods called by dispatch identifier, its events received through a sink the host connects.
// The host knows nothing of the control but its dispatch and event interfaces.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ole/dispatch.h"
#include "ole/guid.h"
#include "ole/hresult.h"
#include "ole/safe_array.h"
#include "ole/variant.h"
#include "win/types.h"

// The class identifier the navigator control registers under.
const ole::CLSID& NavigatorClsid();

// The control's methods, by dispatch identifier.
enum NavigatorDispid : ole::DISPID {
  kNavTopRow = 1,
  kNavLeftCol = 2,
  kNavReportRows = 3,
  kNavReportCols = 4,
  kNavViewportRows = 5,
  kNavViewportCols = 6,
  kNavShow = 7,
  kNavGetSelectedNodes = 8,
  kNavSetDrillType = 9,
  kNavEnableAction = 10,
  kNavInitialise = 11,
  kNavPopulate = 12,
  kNavSetData = 13,
  kNavSetReportSize = 14,
  kNavDoModal = 15,
  kNavClearSheet = 16,
  kNavRefreshNode = 17,
  kNavSetDirty = 18,
  kNavDeleteNodes = 19,
  kNavGetWindow = 20,
  kNavSetColWidth = 21,
  kNavSetValtraneOnWebMenu = 22,
  kNavSetBooksForPrintingMenu = 23,
};

// The control's events, by dispatch identifier.
enum NavigatorEventDispid : ole::DISPID {
  kEvGetChildren = 1,
  kEvGetFamily = 2,
  kEvGetSiblings = 3,
  kEvGetParents = 4,
  kEvContextChange = 5,
  kEvOLEDragOverGrid = 6,
  kEvCursorCellChange = 7,
  kEvLoadContext = 8,
  kEvGetData = 9,
  kEvDrill = 10,
  kEvDropOnGrid = 11,
  kEvVerifyAction = 12,
  kEvHideSelected = 13,
  kEvHideUnselected = 14,
  kEvUnhide = 15,
  kEvDrillToLowest = 16,
  kEvTranspose = 17,
  kEvSuppressZeros = 18,
  kEvDeleteCategories = 19,
  kEvDeleteLevels = 20,
  kEvParentageSubset = 21,
  kEvFindInCubeSubset = 22,
  kEvAdvancedSubset = 23,
  kEvGetNodeInfo = 24,
  kEvRank = 25,
  kEvEditSubset = 26,
  kEvDeleteNodes = 27,
  kEvUndo = 28,
  kEvDeleteSubset = 29,
  kEvExplain = 30,
  kEvConvertCurrency = 31,
  kEvHelpContentsIndex = 32,
  kEvHelpBooksOnline = 33,
  kEvHelpQuickTour = 34,
  kEvHelpOnTheWeb = 35,
  kEvHelpAbout = 36,
  kEvPublishToMarqen = 37,
  kEvUpdateBackground = 38,
  kEvHelpContext = 39,
  kEvFAQs = 40,
  kEvDocRoadMap = 41,
  kEvTipOfTheDay = 42,
  kEvOnlineSupport = 43,
  kEvWhatsNew = 44,
  kEvServicesAndTraining = 45,
  kEvVLTNews = 46,
  kEvHomePage = 47,
  kEvGetColWidth = 48,
  kEvCanReturn = 49,
  kEvDiscoverZVXL = 50,
  kEvGetValtraneOnWebMenu = 51,
  kEvGetBooksForPrintingMenu = 52,
};

// The ids the control passes in events: its trees and its dimension line.
constexpr std::int32_t kNavDimensionLineId = 750;
constexpr std::int32_t kNavSubsetViewerId = 752;
constexpr std::int32_t kNavDimensionViewerId = 753;

class CNavigatorControl {
public:
  // Makes the control under `parent` with the window name and id, and connects `sink` to its
  // events. REGDB_E_CLASSNOTREG when no control is registered under the class identifier.
  ole::HRESULT Create(win::HWND parent, int id, ole::DispatchPtr sink);
  // Disconnects the sink and lets the control go.
  void Release();
  bool Exists() const { return static_cast<bool>(control_); }

  std::int32_t TopRow();
  std::int32_t LeftCol();
  std::int32_t ViewportRows();
  std::int32_t ViewportCols();
  void SetDrillType(std::int32_t id, std::int32_t type);
  void Initialise(std::int32_t id, std::int32_t cube, std::int32_t subset_root, std::int32_t flags);
  void Populate(std::int32_t id, std::int32_t id1, std::int32_t id2, std::int32_t node,
                const std::vector<std::int32_t>& nodes, const std::vector<std::string>& texts,
                const std::vector<std::int32_t>& flags);
  void SetData(std::int32_t top, std::int32_t left, ole::SafeArray texts);
  void SetReportSize(std::int32_t rows, std::int32_t columns);
  std::int32_t DoModal();
  void ClearSheet();
  void RefreshNode(std::int32_t id, std::int32_t tree, std::int32_t node, const std::string& title,
                   std::int32_t flags);
  void SetDirty(bool dirty);
  void DeleteNodes(std::int32_t id, std::int32_t tree, const ole::Variant& nodes);
  win::HWND GetWindow(std::int32_t id);
  void SetColWidth(std::int32_t width);
  void SetValtraneOnWebMenu(const std::string& title, const std::vector<std::string>& items);
  void SetBooksForPrintingMenu(const std::string& title, const std::vector<std::string>& items);

  // One-dimensional arrays from 0, as the control takes them.
  static ole::Variant Longs(const std::vector<std::int32_t>& values);
  static ole::Variant Texts(const std::vector<std::string>& values);

private:
  std::int32_t GetLong(ole::DISPID dispid);

  ole::DispatchPtr control_;
  ole::DispatchPtr sink_;
};
