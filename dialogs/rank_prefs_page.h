// The Rank page of the options sheet: the defaults of a new rank (which ordinals are shown, which
// value is ordinal 1, how ranked categories are sorted, and automatic re-ranking).
#pragma once

#include <cstdint>

#include "dialogs/option_page.h"

class DRankPrefs : public COptionPage {
public:
  enum { IDD = 504 };
  enum {
    IDC_SHOW_ALL = 1006,
    IDC_SHOW_TOP = 1007,
    IDC_SHOW_BOTTOM = 1008,
    IDC_COUNT = 1010,
    IDC_LOWEST = 1013,
    IDC_HIGHEST = 1014,
    IDC_SORT_ORDER = 1017,
    IDC_AUTO_RERANK = 1018,
  };
  // Show modes: the index of the radio chosen.
  enum { kShowAll = 0, kShowTop = 1, kShowBottom = 2 };

  // The parent window is not used.
  DRankPrefs(CSettings* settings, ui::CWnd* parent);

  ui::BOOL OnInitDialog() override;
  void DoDataExchange(ui::CDataExchange* exchange) override;

  bool GetHighestIsOne() const { return m_nOrdinalOne == 1; }
  bool GetShowAll() const { return m_nShowMode == kShowAll; }
  bool GetAutoReRank() const { return m_bAutoReRank; }
  std::int32_t GetSortOrder() const { return m_nSortOrder; }
  // The count, negated for the bottom ordinals.
  std::int32_t GetShowOrdinals() const;

private:
  void EnableCount(bool enable);

  int m_nOrdinalOne;
  int m_nShowMode;
  std::int32_t m_nCount;
  int m_nSortOrder;
  int m_bAutoReRank;
};
