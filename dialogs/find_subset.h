// The find dialog of a sheet: searches the cube, lists what it found and saves it as a find
// subset of the sheet (any number of times), or edits an existing find subset.
#pragma once

#include <cstdint>
#include <vector>

#include "dialogs/find_in_cube.h"

class CSheetManager;

class DFindSubset : public DFindInCube {
public:
  // `finds` are the sheet's find subsets, in list order. A definition with a find text is edited;
  // without one the dialog searches.
  DFindSubset(CSettings* settings, CSheetManager* sheet, ZVDSCube* cube,
              CFindSetDefinition* definition, const std::vector<CFindSetDefinition*>& finds,
              ui::CWnd* parent, bool options_shown);

protected:
  void CreateTabs() override;
  void ResetControlData() override;
  void SaveSubset() override;
  void SetupButtons() override;
  void DfltBtnClicked() override;
  void AddFindRestriction(CSetDefinition* definition, std::uint32_t flags,
                          const std::vector<ZVDSCategory*>& dimensions, const std::string& text,
                          const std::string& title) override;

private:
  // Searches with the fields and shows what was found.
  void OnFindAll();
  void ShowResults(CFindSetDefinition& found);

  CSheetManager* m_pSheet;
  CFindSetDefinition* m_pFind;
  std::vector<CFindSetDefinition*> m_finds;
};
