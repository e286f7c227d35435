// The options dialog: a property sheet of five pages over the user's preferences, read through
// CSettings and written back through its setters when the sheet closes with OK.
#pragma once

#include <cstdint>
#include <memory>

class CSettings;
class DDrillThroughPrefs;
class DFormatting;
class DGeneral;
class DRankPrefs;
class DSuppression;
class HelpPropertySheet;

namespace ui {
class CWnd;
}

class DPreferences {
public:
  // Keeps both and creates nothing yet.
  DPreferences(CSettings* settings, ui::CWnd* parent);
  ~DPreferences();
  DPreferences(const DPreferences&) = delete;
  DPreferences& operator=(const DPreferences&) = delete;

  // 1 when the sheet closed with OK and the settings were written, 0 otherwise. The argument is
  // not read.
  std::int16_t DoModal(std::int16_t unused = 0);

private:
  void CreatePages();
  void AddPages();
  void DestroyPages();
  void WriteSettings();

  CSettings* m_pSettings;
  ui::CWnd* m_pParent;
  std::unique_ptr<HelpPropertySheet> m_pSheet;
  std::unique_ptr<DGeneral> m_pGeneral;
  std::unique_ptr<DFormatting> m_pFormatting;
  std::unique_ptr<DSuppression> m_pSuppression;
  std::unique_ptr<DDrillThroughPrefs> m_pDrillThrough;
  std::unique_ptr<DRankPrefs> m_pRank;
};
