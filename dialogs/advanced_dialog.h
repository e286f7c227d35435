// The Advanced Subset dialog: creates and edits advanced subsets, the members of a dimension's
// levels under one drill-down path, restricted by parent categories, find subsets and a value
// restriction (its three tab pages). Every change is made on a copy kept in an edit history, so
// that Undo steps back.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "dialogs/advanced_find.h"
#include "dialogs/custom_list.h"
#include "dialogs/help_dialog.h"
#include "nodes/sets/adv_set_definition.h"
#include "nodes/sets/set_definition.h"
#include "ui/controls/image_list.h"
#include "ui/controls/list_box.h"
#include "ui/controls/tab_ctrl.h"

class CSheetManager;
class DAdvancedPage;
class DFindTab;
class DParentTab;
class DValueTab;
class ZVDSCategory;
class ZVDSCube;

class DAdvanced : public HelpDialog, public CFindRestrictionOwner {
public:
  static constexpr int IDD = 519;

  // What the pages and the restriction list tell the dialog (Notify, or the same numbers as
  // window messages with wParam and lParam as the two values).
  enum : std::int32_t {
    ADVN_LISTCLICK = 1690,
    ADVN_CATEGORY = 1691,  // a: 1 remove the condition, 2 include, 3 exclude; b: the category
    ADVN_FIND = 1692,      // a: checked; b: the find restriction's index
    ADVN_VALUE = 1693,     // a: the value restriction's index, -1 none; b: remove
    ADVN_ISENABLED = 1694,
    ADVN_RESETPAGES = 1695,
    ADVN_GETFIND = 1696,   // a: the find restriction to edit, -1 a new one
    ADVN_GETVALUE = 1697,  // a: a new one
    ADVN_UPDATEPARENTSEL = 1698,
    ADVN_DELETEVALUE = 1699,  // a: the value restriction's index
  };

  // Without restrictions the dialog creates subsets (each saved into the sheet); otherwise it
  // edits the definition, which it writes only on OK.
  DAdvanced(CSettings* settings, CSheetManager* sheet, ZVDSCube* cube,
            CAdvSetDefinition* definition, ui::CWnd* parent);
  ~DAdvanced() override;

  // An automation error raised by the change is told in a box; the dialog goes on.
  void Notify(std::int32_t code, std::int32_t a, std::int32_t b);
  // The find dialog's copy of the working definition with a new find restriction last. 64 for
  // none.
  CSetDefinition::SET_STATUS SaveSubset(CAdvSetDefinition* definition) override;

  ui::BOOL OnInitDialog() override;
  void OnOK() override;
  virtual void OnAdvancedDfltBtn();

  // A copy of the working definition: what OK would write, the caller's to change.
  CAdvSetDefinition GetRestrictions() const { return Working(); }
  // The category of the drill-down path chosen; null before the dialog has its controls.
  ZVDSCategory* GetDrillRoot() const { return SelectedData(m_PathCombo); }

protected:
  void DoDataExchange(ui::CDataExchange* exchange) override;

private:
  CAdvSetDefinition& Working() const { return *m_History.back(); }
  std::unique_ptr<CAdvSetDefinition> WorkingCopy() const;
  void Push(std::unique_ptr<CAdvSetDefinition> definition);
  // Pushes a copy without value restriction n, which leaves the sheet's list until Undo.
  void PushWithoutValue(std::int32_t n);
  struct CListChange;
  // Pushes a copy whose step changed the sheet's list, keeping what Undo needs to put it back.
  void PushChanged(std::unique_ptr<CAdvSetDefinition> copy, CListChange change);
  // Drops the working definition and puts back what its step changed in the sheet's list.
  void PopStep();
  // The sheet shows again what a restriction of its list holds after an edit or its undo.
  void ShowEditedInSheet(CSetDefinition* restriction, const std::string& title);
  bool LevelsPresent() const { return m_LevelList.GetCount() > 0; }
  bool HasDimension() const { return m_DimensionCombo.GetCount() > 0; }
  // OK takes the working definition only with a level to take the categories from: without one
  // the subset would place nothing wherever it is shown.
  bool CanAccept() const { return HasDimension() && !Working().GetLevelCats().empty(); }
  ZVDSCategory* SelectedData(const ui::CComboBox& combo) const;
  std::array<DAdvancedPage*, 3> Pages() const;
  DAdvancedPage* SelectedPage() const;

  void CreatePages();
  void FillDimensionCombo();
  void FillPathCombo();
  void FillLevelList();
  void SetState(bool on);
  void SetTabState(bool on);
  void EnableRestrictions();
  void ShowWithoutDimensions();
  void OnIsEnabled();
  void ResetTabPages(bool current_only);
  void ResetRestrictionList();
  void ResetControls();
  void ResetDimensionCombo();

  void OnTabSelChange();
  void OnSelchangeDimension();
  void OnSelchangePath();
  void OnSelchangeLevel();
  void OnSelchangeRestrict();
  void OnCategoryRestrict(std::int32_t operation, std::int32_t category);
  void OnFindRestrict(bool checked, std::int32_t index);
  void OnValueRestrict(std::int32_t index, bool remove);
  void OnDeleteValueRestrict(std::int32_t index);
  void OnGetFindRestriction(std::int32_t index);
  void OnGetValueRestriction(bool is_new);
  void OnUpdateParentSel();
  void OnAdvancedBtnRemove();
  void OnAdvancedBtnUndo();
  void OnAdvancedBtnSave();
  void OnAdvancedBtnClose();
  void Dispatch(std::int32_t code, std::int32_t a, std::int32_t b);

  ui::CCheckListBox m_LevelList;
  CCustomList m_RestrictList;
  ui::CComboBox m_PathCombo;
  ui::CComboBox m_DimensionCombo;
  ui::CTabCtrl m_Tab;
  CSheetManager* m_pSheet;
  ui::CImageList m_Images;
  ZVDSCube* m_pCube;
  CAdvSetDefinition* m_pDefinition;
  std::vector<std::unique_ptr<CAdvSetDefinition>> m_History;
  // What steps of the history changed in the sheet's list, each with the history position of
  // its step: undoing that step puts it back. A value restriction taken out (put back), one
  // added (taken out again), a restriction edited in place (given back what it held).
  struct CListChange {
    std::size_t step = 0;
    CAdvSetDefinition::CRemovedValue removed;
    std::int32_t added_value = -1;
    CAdvSetDefinition::CEditedRestriction edited;
  };
  std::vector<CListChange> m_ListChanges;
  std::unique_ptr<DParentTab> m_pParentTab;
  std::unique_ptr<DFindTab> m_pFindTab;
  std::unique_ptr<DValueTab> m_pValueTab;
  bool m_bEditMode = false;
};
