// A sheet without a worksheet: undo snapshots and working copies of a crosstab. Every worksheet
// operation does nothing (and a dialog or protection asked of it is refused); everything else is
// the sheet engine's.
#pragma once

#include "nodes/cube/zvds_cube.h"
#include "nodes/sheet/sheet_manager.h"

// Lets the inherited engine code run with no worksheet behind it: calls that would write, format
// or prompt end here in empty bodies or fixed answers. The only state added is the cube pointer,
// which ties the object's lifetime to the cube's list of working sheets. Construction enters the
// sheet in that list and destruction takes it out, so a cube passed in has to outlive the sheet.
class CUndoSheet : public CSheetManager {
public:
  // Listed with the cube while it lives, so that a cube opened again rebinds the copy too.
  explicit CUndoSheet(ZVDSCube* cube = nullptr) : CSheetManager(cube), cube_(cube) {
    if (cube_) cube_->AddWorkingSheet(this);
  }
  ~CUndoSheet() override {
    // Runs before the base destructor, so the cube drops its entry while this object's engine part
    // is still intact.
    if (cube_) cube_->RemoveWorkingSheet(this);
  }
  // A member-by-member copy would carry the cube pointer without being listed, yet its destructor
  // would still ask the cube to remove it.
  CUndoSheet(const CUndoSheet&) = delete;
  // Assigns the engine's part only. cube_ keeps its value, so the destructor unlists this sheet
  // from the same cube the constructor listed it with.
  CUndoSheet& operator=(CUndoSheet& other) {
    CSheetManager::operator=(other);
    return *this;
  }

  bool SetBreakWarning() override { return false; }
  std::int16_t SetSheet(ole::Dispatch*) override { return kNotDone; }
  std::int16_t ClearSheet() override { return kNotDone; }
  bool Validate() override { return false; }
  // The references stay unwritten, so a caller may use them only after a true result.
  bool GetXStart(std::int32_t&, std::int32_t&) override { return false; }
  bool GetYStart(std::int32_t&, std::int32_t&) override { return false; }
  void DisplayQueryContext(ZVDSCube*) override {}
  bool ScreenUpdating(bool) override { return false; }
  bool IsProtected() override { return false; }
  bool ProtectSheet(bool, bool&) override { return false; }
  void WriteOutLabel(bool, std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                     std::int32_t, const std::string&, CLabelNode*, ZVDSCube*, ole::SafeArray&,
                     bool) override {}
  void AutoSizeCols(std::int32_t, std::int32_t) override {}
  void WriteOutLabelSafeArray(std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                              std::int32_t, const ole::SafeArray&, bool) override {}
  void SetManualRecalc() override {}
  std::int32_t GetRecalcState() override { return 0; }
  // The state is dropped: after SetRecalcState(2), GetRecalcState still answers 0.
  void SetRecalcState(std::int32_t) override {}
  void SetStatusBar(const char*) override {}
  void WriteOutData(const std::vector<ZVDS_RESULT>&) override {}
  void WriteOutZVQ(const std::vector<CResult>&, const std::vector<std::string>&, const CellRect*,
                   bool) override {}
  // Reports no failure and writes nothing, so callers must initialise the four values first.
  void GetQueryRange(bool, std::int32_t&, std::int32_t&, std::int32_t&, std::int32_t&) override {}
  void GetLabelRange(bool visible, std::int32_t& first_row, std::int32_t& first_column,
                     std::int32_t& end_row, std::int32_t& end_column) override {
    // Changes nothing either: 5, 2, 9, 4 passed in come back as 5, 2, 9, 4.
    GetQueryRange(visible, first_row, first_column, end_row, end_column);
  }
  void ApplyXLabelFormats(std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                          std::int32_t, const std::vector<std::string>&) override {}
  void ApplyYLabelFormats(std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                          std::int32_t, const std::vector<std::string>&) override {}
  void ApplyIndent(std::int32_t, const std::string&) override {}
  void ClearYLabelFormats() override {}
  void SetGridlines() override {}
  std::int32_t MessageBoxA(const std::string&, std::uint32_t) override { return 1; }
  std::string FormatForXl(const std::string& format) override { return format; }
  CRankDefinition::RANK_STATUS ShowRankDialog(CRankDefinition*, std::int32_t&, std::int32_t,
                                              std::int32_t, std::int16_t, bool, bool, bool, bool,
                                              win::HWND) override {
    return CRankDefinition::kRankNotShown;
  }

private:
  // What the worksheet operations that answer a status give: there is no worksheet.
  static constexpr std::int16_t kNotDone = 3;

  ZVDSCube* cube_;
};
