// Find in Cube: searches a cube's categories by text. The base holds the search fields, the found
// list and the search page; the subclasses decide what a search becomes (a find subset of the
// sheet, or a find restriction of an advanced subset) and which buttons the dialog shows.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "dialogs/help_dialog.h"
#include "ui/controls/list_box.h"
#include "ui/controls/list_view.h"

class CFindSetDefinition;
class CSetDefinition;
class DCubeTab;
class ZVDSCategory;
class ZVDSCube;

class DFindInCube : public HelpDialog {
public:
  enum { IDD = 526 };
  enum : int {
    IDC_NOT_FOUND = 1023,
    IDC_FIND_TEXT = 1207,
    IDC_PATTERNS = 1209,
    IDC_OPTIONS_BUTTON = 1210,
    IDC_MATCH_CASE = 1211,
    IDC_MATCH_WHOLE = 1212,
    IDC_WILDCARDS = 1213,
    IDC_OPTIONS_LABEL = 1226,
    IDC_OPTIONS_TEXT = 1227,
    IDC_SAVE_SUBSET = 1228,
    IDC_DEFAULT_BUTTON = 1231,
    IDC_FOUND_LIST = 1241,
  };
  // What the dialog is for.
  enum MODE : std::int32_t { kSearch = 0, kNewRestriction = 1, kEdit = 2 };
  // The entries of the pattern list, in order.
  enum PATTERN : int { kContains = 0, kBeginsWith = 1, kEndsWith = 2 };

  // The options start shown exactly when `options_shown` is true.
  DFindInCube(CSettings* settings, ZVDSCube* cube, CSetDefinition* definition, ui::CWnd* parent,
              bool options_shown);
  ~DFindInCube() override;

  ui::BOOL OnInitDialog() override;
  void DoDataExchange(ui::CDataExchange* exchange) override;
  // The dialog has no button 1: Enter or an answer of OK presses the default button when it is
  // enabled.
  void OnOK() override;

  // Whether the search options were shown when the dialog ended.
  bool GetLastOptionsState() const { return m_bOptions; }
  ZVDSCube* GetCube() const { return m_pCube; }
  bool SearchDimensionSet() const { return true; }

protected:
  virtual void CreateTabs() = 0;
  // Fills the find-text list and, when editing, the fields from the edited find.
  virtual void ResetControlData() = 0;
  virtual void SaveSubset() = 0;
  virtual void SetupButtons() = 0;
  virtual void DfltBtnClicked() = 0;
  virtual void AddFindRestriction(CSetDefinition* definition, std::uint32_t flags,
                                  const std::vector<ZVDSCategory*>& dimensions,
                                  const std::string& text, const std::string& title) = 0;

  // The search page over the found list's place.
  void CreateCubeTab(ZVDSCategory* dimension, bool enabled);
  // The find's only search dimension; null when it searches several or none.
  static ZVDSCategory* OnlyDimension(const CFindSetDefinition& find);
  // In `mode` the default button reads `text`; in any other it reads "OK" and Close "Cancel".
  // "Save Subset" stays (hidden until a search) only for a new find restriction.
  void LabelButtons(MODE mode, const std::string& text);
  // The fields from a find: its text, pattern and options.
  void LoadControls(const CFindSetDefinition& find);
  // A find built from the fields goes to AddFindRestriction; a find subset takes its title as
  // alias.
  void UpdateSetDefFromCtrls(CSetDefinition* definition);
  // The default button is enabled exactly when the find text (the list's selected entry, or the
  // edit's text) is not empty.
  void SetDefaultBtnState(bool from_list);
  // Shows or hides the search options (a toggle); false when the user kept the results.
  bool ShowOptions();
  void SetWindowMaxSize();
  // Selects the find-text entry equal to `text` (case-sensitive), else entry 0.
  void SelectFindText(const std::string& text);
  void ShowControl(int id, bool show);
  // The three option boxes and the search page.
  void ShowSearchOptions(bool show);

  ui::CListCtrl m_lcFound;
  ui::CComboBox m_cbFindText;
  ui::CComboBox m_cbPatterns;
  int m_bMatchCase = 0;
  int m_bMatchWhole = 0;
  int m_bWildcards = 0;
  CSetDefinition* m_pDefinition;
  ZVDSCube* m_pCube;
  bool m_bOptions;
  std::unique_ptr<DCubeTab> m_pCubeTab;
  MODE m_nMode = kSearch;

private:
  void CreateFoundList();
  void SetOptionsText();
  void SetCheckUIState();
  void OnFindCheck(int& flag, bool whole);
  void OnFindBtnSave();

  ui::RECT m_rcFull;
};
