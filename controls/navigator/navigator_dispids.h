// The navigator's automation face: the dispatch ids of its methods and properties and of its
// events, as hosts bind them, and the ids of its hosted controls.
#pragma once

#include "ole/dispatch.h"

// Methods and properties of the navigator.
inline constexpr ole::DISPID kNavTopRow = 1;
// These ids are numbered apart from the events below: 2 is kNavLeftCol when the host calls in and
// kNavGetFamily when the control fires out.
inline constexpr ole::DISPID kNavLeftCol = 2;
inline constexpr ole::DISPID kNavReportRows = 3;
inline constexpr ole::DISPID kNavReportCols = 4;
// The two viewport sizes can only be read; the control has no setters for them.
inline constexpr ole::DISPID kNavViewportRows = 5;
inline constexpr ole::DISPID kNavViewportCols = 6;
// Runs the same modal dialog as kNavDoModal, but gives the host no result.
inline constexpr ole::DISPID kNavShow = 7;
inline constexpr ole::DISPID kNavGetSelectedNodes = 8;
inline constexpr ole::DISPID kNavSetDrillType = 9;
inline constexpr ole::DISPID kNavEnableAction = 10;
inline constexpr ole::DISPID kNavInitialise = 11;
inline constexpr ole::DISPID kNavPopulate = 12;
inline constexpr ole::DISPID kNavSetData = 13;
inline constexpr ole::DISPID kNavSetReportSize = 14;
inline constexpr ole::DISPID kNavDoModal = 15;
inline constexpr ole::DISPID kNavClearSheet = 16;
inline constexpr ole::DISPID kNavRefreshNode = 17;
inline constexpr ole::DISPID kNavSetDirty = 18;
// A call from the host to the control; kNavDeleteNodesEvent goes the other way and carries the
// nodes selected for deletion.
inline constexpr ole::DISPID kNavDeleteNodes = 19;
inline constexpr ole::DISPID kNavGetWindow = 20;
inline constexpr ole::DISPID kNavSetColWidth = 21;
// With the next id, the host's reply to the two events that the dialog fires while its window is
// created.
inline constexpr ole::DISPID kNavSetValtraneOnWebMenu = 22;
inline constexpr ole::DISPID kNavSetBooksForPrintingMenu = 23;

// Events of the navigator.
inline constexpr ole::DISPID kNavGetChildren = 1;
// This id and the next two must stay consecutive and in the order of the line's events, because
// the frame adds the line event's offset to kNavGetFamily: offset 2 gives 2 + 2 = 4,
// kNavGetParents.
inline constexpr ole::DISPID kNavGetFamily = 2;
inline constexpr ole::DISPID kNavGetSiblings = 3;
inline constexpr ole::DISPID kNavGetParents = 4;
inline constexpr ole::DISPID kNavContextChange = 5;
inline constexpr ole::DISPID kNavOLEDragOverGrid = 6;
inline constexpr ole::DISPID kNavCursorCellChange = 7;
inline constexpr ole::DISPID kNavLoadContext = 8;
inline constexpr ole::DISPID kNavGetData = 9;
inline constexpr ole::DISPID kNavDrill = 10;
inline constexpr ole::DISPID kNavDropOnGrid = 11;
inline constexpr ole::DISPID kNavVerifyAction = 12;
inline constexpr ole::DISPID kNavHideSelected = 13;
inline constexpr ole::DISPID kNavHideUnselected = 14;
inline constexpr ole::DISPID kNavUnhide = 15;
inline constexpr ole::DISPID kNavDrillToLowest = 16;
inline constexpr ole::DISPID kNavTranspose = 17;
// Carries 8, 9 or 10 after the control's id, to tell the kinds of suppression apart.
inline constexpr ole::DISPID kNavSuppressZeros = 18;
inline constexpr ole::DISPID kNavDeleteCategories = 19;
inline constexpr ole::DISPID kNavDeleteLevels = 20;
inline constexpr ole::DISPID kNavParentageSubset = 21;
inline constexpr ole::DISPID kNavFindInCubeSubset = 22;
inline constexpr ole::DISPID kNavAdvancedSubset = 23;
inline constexpr ole::DISPID kNavGetNodeInfo = 24;
inline constexpr ole::DISPID kNavRank = 25;
inline constexpr ole::DISPID kNavEditSubset = 26;
inline constexpr ole::DISPID kNavDeleteNodesEvent = 27;
inline constexpr ole::DISPID kNavUndo = 28;
inline constexpr ole::DISPID kNavDeleteSubset = 29;
inline constexpr ole::DISPID kNavExplain = 30;
inline constexpr ole::DISPID kNavConvertCurrency = 31;
inline constexpr ole::DISPID kNavHelpContentsIndex = 32;
inline constexpr ole::DISPID kNavHelpBooksOnline = 33;
inline constexpr ole::DISPID kNavHelpQuickTour = 34;
inline constexpr ole::DISPID kNavHelpOnTheWeb = 35;
inline constexpr ole::DISPID kNavHelpAbout = 36;
inline constexpr ole::DISPID kNavPublishToMarqen = 37;
// Fired when the dialog is painted or moved and when the line hides its menu, so a host must
// expect it often.
inline constexpr ole::DISPID kNavUpdateBackground = 38;
// Carries a handle that is valid only during the event, or kNoHandle when there is no help record.
inline constexpr ole::DISPID kNavHelpContext = 39;
inline constexpr ole::DISPID kNavFAQs = 40;
inline constexpr ole::DISPID kNavDocRoadMap = 41;
inline constexpr ole::DISPID kNavTipOfTheDay = 42;
inline constexpr ole::DISPID kNavOnlineSupport = 43;
inline constexpr ole::DISPID kNavWhatsNew = 44;
inline constexpr ole::DISPID kNavServicesAndTraining = 45;
inline constexpr ole::DISPID kNavVLTNews = 46;
inline constexpr ole::DISPID kNavHomePage = 47;
inline constexpr ole::DISPID kNavGetColWidth = 48;
inline constexpr ole::DISPID kNavCanReturn = 49;
inline constexpr ole::DISPID kNavDiscoverZVXL = 50;
inline constexpr ole::DISPID kNavGetValtraneOnWebMenu = 51;
inline constexpr ole::DISPID kNavGetBooksForPrintingMenu = 52;

// The controls inside the navigator: the dimension line, the grid (as a context-menu source), the
// subset viewer and the dimension viewer.
inline constexpr int kNavLineId = 750;
// The ids of the line and the trees also name the source of a drag, where 0 means that no drag is
// under way, so none of them may become 0.
inline constexpr int kNavGridSourceId = 751;
inline constexpr int kNavSubsetTreeId = 752;
inline constexpr int kNavDimensionTreeId = 753;
