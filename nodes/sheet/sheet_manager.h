// The crosstab sheet engine as its cube sees it: the two label axes, the sheet's property word and
// the operations the cube calls on each of its sheets (validating the worksheet, updating it,
// answering a query formula from the sheet's results, rebinding after the cube's category tree
// changed). The engine's update cycle and worksheet operations build on this class.
#pragma once

#include <cstdint>
#include <string>

#include "common/cell_range.h"
#include "nodes/labels/label_manager.h"

class CResult;
class ZVDSCube;

class CSheetManager : public CLabelManager {
public:
  // The property word.
  enum PROPERTY : std::uint32_t {
    kAutoUpdate = 0x001,
    kAutoUpdateCats = 0x002,
    kSuppressRows = 0x004,
    kSuppressColumns = 0x008,
    kFormatMeasures = 0x010,
    kFormatBorders = 0x020,
    kIndent = 0x040,
    kQueriesProperty = 0x080,
    kBoldDrillUp = 0x100,
    kDisplayContext = 0x200,
  };

  explicit CSheetManager(ZVDSCube* cube = nullptr) : CLabelManager(cube) {}
  CSheetManager(const CSheetManager&) = delete;
  CSheetManager& operator=(const CSheetManager&) = delete;
  ~CSheetManager() override = default;

  std::int32_t GetProperties() const { return static_cast<std::int32_t>(properties_); }
  void SetProperties(std::int32_t properties) {
    properties_ = static_cast<std::uint32_t>(properties);
  }
  bool GetProperty(PROPERTY bit) const { return (properties_ & bit) != 0; }
  void SetProperty(PROPERTY bit, bool on) {
    properties_ = on ? properties_ | bit : properties_ & ~bit;
  }

  bool GetSuppressRows() const { return GetProperty(kSuppressRows); }
  bool GetSuppressColumns() const { return GetProperty(kSuppressColumns); }
  // Clearing a suppression also clears the suppressed marks of the axis's root and first level
  // (deeper marks are set afresh by the next retrieval). Always 0.
  std::int16_t SetSuppressRows(bool suppress) { return SetSuppression(kSuppressRows, 0, suppress); }
  std::int16_t SetSuppressColumns(bool suppress) {
    return SetSuppression(kSuppressColumns, 1, suppress);
  }

  // Whether the bound worksheet is still usable.
  virtual bool Validate() = 0;
  // The worksheet's name.
  virtual std::string GetTitle() { return {}; }
  // Lays the crosstab out on the worksheet: the whole of it, or the data cells in `range`.
  virtual std::int16_t UpDate(ZVDSCube* cube, const CellRect* range, bool localise) = 0;
  // Answers a query formula from the sheet's results: 0 with the result, else not found.
  virtual std::int16_t ZVQ(const std::string& context, const std::string& measure,
                           const std::string& currency, CResult* result) = 0;
  // After the cube's category tree was dropped and built again: every category the sheet holds
  // is found anew in the cube (by ID and code) or let go. 3 when the cube is not open.
  virtual std::int16_t UpdateFromCube(ZVDSCube* cube) = 0;

private:
  std::int16_t SetSuppression(PROPERTY bit, int axis, bool suppress) {
    SetProperty(bit, suppress);
    if (!suppress) GetRootNode(axis)->SuppressAll(false);
    return 0;
  }

  std::uint32_t properties_ = 0;
};
