// The search page of the find dialogs: which dimension is searched (or all of them) and whether
// long or short names are. It lives as a modeless child of its find dialog.
#pragma once

#include <cstdint>
#include <vector>

#include "dialogs/help_dialog.h"
#include "ui/controls/list_box.h"

class DFindInCube;
class ZVDSCategory;
class ZVDSCube;

class DCubeTab : public HelpDialog {
public:
  enum { IDD = 528 };
  enum : int { IDC_DIMENSIONS = 1220, IDC_NAMES = 1221 };

  // `dimension` (may be null) is preselected; without `choice_enabled` it cannot be changed.
  DCubeTab(CSettings* settings, ZVDSCategory* dimension, bool choice_enabled, DFindInCube* owner);

  ui::BOOL OnInitDialog() override;

  // Adds the long-names bit when "Long name" is chosen, else clears it.
  void GetFlags(std::uint32_t* flags);
  // The dimensions searched: every dimension of the cube (the measures too) for "All
  // dimensions", else the one chosen.
  void GetDims(std::vector<ZVDSCategory*>& dimensions);

private:
  ZVDSCube* Cube() const;

  ui::CComboBox m_cbDimensions;
  ui::CComboBox m_cbNames;
  ZVDSCategory* m_pDimension;
  bool m_bChoiceEnabled;
  DFindInCube* m_pOwner;
};
