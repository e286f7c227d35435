// The find dialog of an advanced subset: adds find restrictions to the Advanced Subset dialog's
// copy of the working definition (each handed back to that dialog at once), or edits one.
#pragma once

#include <cstdint>

#include "dialogs/find_in_cube.h"
#include "nodes/sets/set_definition.h"

class CAdvSetDefinition;

// What the find dialog needs of the dialog that runs it: the Advanced Subset dialog takes each
// new find restriction into its history and lists.
class CFindRestrictionOwner {
public:
  virtual ~CFindRestrictionOwner() = default;
  // The definition has just gained a find restriction, its last. 64 for no definition, else 0.
  virtual CSetDefinition::SET_STATUS SaveSubset(CAdvSetDefinition* definition) = 0;
};

class DAdvancedFind : public DFindInCube {
public:
  // Edits find restriction `index` of the definition when it lies among its find restrictions,
  // else adds new ones.
  DAdvancedFind(CSettings* settings, CFindRestrictionOwner* owner, ZVDSCube* cube,
                CAdvSetDefinition* definition, ui::CWnd* parent, bool options_shown,
                std::int32_t index);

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
  // The edited restriction; null when adding.
  CFindSetDefinition* EditedRestriction() const;

  CFindRestrictionOwner* m_pOwner;
  CAdvSetDefinition* m_pAdvanced;
  std::int32_t m_nIndex;
};
