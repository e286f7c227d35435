#include "dialogs/rank_prefs_page.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "dialogs/dialogs_module.h"
#include "dialogs/settings.h"
#include "ui/controls/list_box.h"
#include "ui/data_exchange.h"
#include "ui/messages.h"

namespace {

constexpr std::int32_t kMostOrdinals = 9999999;

// The size of a stored count; the lowest long has none of its own and is held at the highest.
std::int32_t CountOf(std::int32_t ordinals) {
  return static_cast<std::int32_t>(
      std::min<std::int64_t>(std::abs(std::int64_t{ordinals}), INT32_MAX));
}

// Only ascending (1) and descending (2) are orders; anything else is none.
int SortOrderIndex(std::int32_t order) { return order == 1 || order == 2 ? order : 0; }

}  // namespace

DRankPrefs::DRankPrefs(CSettings* settings, ui::CWnd*)
    : COptionPage(settings, IDD),
      m_nOrdinalOne(settings->GetHighestIsOne() ? 1 : 0),
      m_nShowMode(kShowAll),
      m_nCount(CountOf(settings->GetOrdinalsToShow())),
      m_nSortOrder(SortOrderIndex(settings->GetSortOrdinalsOrder())),
      m_bAutoReRank(settings->GetAutoReRank()) {
  const std::int32_t ordinals = settings->GetOrdinalsToShow();
  if (!settings->GetShowAllOrdinals() && ordinals != 0)
    m_nShowMode = ordinals < 0 ? kShowBottom : kShowTop;
  MapControl(ui::BN_CLICKED, IDC_SHOW_ALL, [this] { EnableCount(false); });
  MapControl(ui::BN_CLICKED, IDC_SHOW_TOP, [this] { EnableCount(true); });
  MapControl(ui::BN_CLICKED, IDC_SHOW_BOTTOM, [this] { EnableCount(true); });
}

ui::BOOL DRankPrefs::OnInitDialog() {
  ui::CComboBox sort_order;
  sort_order.SubclassDlgItem(IDC_SORT_ORDER, this);
  sort_order.ResetContent();
  for (DLGS_STRING_ID id : {IDS_SORT_NONE, IDS_SORT_ASCENDING, IDS_SORT_DESCENDING})
    sort_order.AddString(DlgsString(id));
  sort_order.UnsubclassWindow();
  COptionPage::OnInitDialog();
  EnableCount(m_nShowMode != kShowAll);
  return ui::TRUE;
}

void DRankPrefs::EnableCount(bool enable) { GetDlgItem(IDC_COUNT)->EnableWindow(enable); }

std::int32_t DRankPrefs::GetShowOrdinals() const {
  return m_nShowMode == kShowBottom ? -m_nCount : m_nCount;
}

void DRankPrefs::DoDataExchange(ui::CDataExchange* exchange) {
  ui::DDX_Radio(exchange, IDC_SHOW_ALL, m_nShowMode);
  ui::DDX_Text(exchange, IDC_COUNT, m_nCount);
  // With All the count is not used (0 among them): only a top or bottom count must be one.
  if (exchange->m_bSaveAndValidate && m_nShowMode != kShowAll)
    ui::DDV_MinMaxInt(exchange, m_nCount, 1, kMostOrdinals);
  ui::DDX_Radio(exchange, IDC_LOWEST, m_nOrdinalOne);
  ui::DDX_CBIndex(exchange, IDC_SORT_ORDER, m_nSortOrder);
  if (exchange->m_bSaveAndValidate) m_nSortOrder = SortOrderIndex(m_nSortOrder);
  ui::DDX_Check(exchange, IDC_AUTO_RERANK, m_bAutoReRank);
}
