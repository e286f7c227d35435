// Dispatch identifiers of the members the server calls, per object.
#pragma once

#include "ole/dispatch.h"

namespace excel::dispid {

using ole::DISPID;

// Application
inline constexpr DISPID kActiveCell = 305;
inline constexpr DISPID kActiveSheet = 307;
inline constexpr DISPID kActiveWindow = 759;
inline constexpr DISPID kSelection = 147;
inline constexpr DISPID kScreenUpdating = 382;
inline constexpr DISPID kStatusBar = 386;
inline constexpr DISPID kCalculation = 316;
inline constexpr DISPID kDefaultFilePath = 1038;

// Shared by workbooks and worksheets
inline constexpr DISPID kApplication = 148;
// For workbooks and worksheets only; a command bar and its controls answer their parents under
// kBarParent and kControlParent.
inline constexpr DISPID kParent = 150;
inline constexpr DISPID kName = 110;

// Workbook
inline constexpr DISPID kPath = 291;
inline constexpr DISPID kWorksheets = 494;
inline constexpr DISPID kOnSave = 1178;
inline constexpr DISPID kSaved = 298;

// Worksheets, Borders
inline constexpr DISPID kAdd = 181;
inline constexpr DISPID kCount = 118;
// Not for command bar controls, whose collection has its own identifiers for adding, counting and
// picking an item.
inline constexpr DISPID kItem = 170;

// Worksheet
inline constexpr DISPID kIndex = 486;
inline constexpr DISPID kRange = 197;
inline constexpr DISPID kUsedRange = 412;
inline constexpr DISPID kActivate = 304;
inline constexpr DISPID kDelete = 117;
inline constexpr DISPID kProtect = 282;
inline constexpr DISPID kUnprotect = 285;
inline constexpr DISPID kProtectContents = 292;
inline constexpr DISPID kOnDoubleClick = 628;
inline constexpr DISPID kOnSheetActivate = 1031;
inline constexpr DISPID kOnSheetDeactivate = 1081;

// Range
inline constexpr DISPID kValue = 6;
inline constexpr DISPID kFormula = 261;
inline constexpr DISPID kFormulaArray = 586;
inline constexpr DISPID kNumberFormat = 193;
inline constexpr DISPID kAddress = 236;
inline constexpr DISPID kFind = 398;
inline constexpr DISPID kReplace = 226;
inline constexpr DISPID kClear = 111;
inline constexpr DISPID kEntireColumn = 246;
inline constexpr DISPID kAutoFit = 237;
inline constexpr DISPID kFont = 146;
inline constexpr DISPID kBorders = 435;
inline constexpr DISPID kBorderAround = 1067;
inline constexpr DISPID kAddComment = 1389;
inline constexpr DISPID kClearComments = 1390;
inline constexpr DISPID kNoteText = 1127;

// Font, Border, Window
inline constexpr DISPID kBold = 96;
inline constexpr DISPID kLineStyle = 119;
inline constexpr DISPID kDisplayGridlines = 645;

// Command bar
inline constexpr DISPID kBarControls = 0x60040003;
// The same number as kControlDelete: an identifier has a meaning only together with the object it
// is sent to. Sent to a control, this one would delete it instead of searching.
inline constexpr DISPID kBarFindControl = 0x60040007;
// Equal to kControlEnabled, so a bar and a control must not be mixed up when reading an index; a
// control's is kControlIndex.
inline constexpr DISPID kBarIndex = 0x6004000A;
inline constexpr DISPID kBarParent = 0x60040012;
// Command bar controls
inline constexpr DISPID kControlsAdd = 0x60030000;
inline constexpr DISPID kControlsCount = 0x60030001;
// Zero is a real identifier here, automation's DISPID_VALUE for an object's default member, so it
// must not be taken as "no member".
inline constexpr DISPID kControlsItem = 0;
// Command bar control
inline constexpr DISPID kControlBeginGroup = 0x60040000;
// Equal to kBarControls: the bar and control groups number their members independently, and equal
// values across them are no mistake.
inline constexpr DISPID kControlCaption = 0x60040003;
inline constexpr DISPID kControlDelete = 0x60040007;
inline constexpr DISPID kControlDescriptionText = 0x60040008;
inline constexpr DISPID kControlEnabled = 0x6004000A;
inline constexpr DISPID kControlIndex = 0x60040014;
inline constexpr DISPID kControlOnAction = 0x6004001A;
inline constexpr DISPID kControlParent = 0x6004001C;
inline constexpr DISPID kControlTag = 0x60040023;
// Sent to a popup control, whereas kBarControls is sent to a bar; both lead to a controls
// collection.
inline constexpr DISPID kPopupControls = 0x60050001;

}  // namespace excel::dispid
