/*
 * Lets the user pick one currency for the selected measures and writes it to the cube. The
 * measures list drives the currency list: a change there shows the currency the measures share,
 * and a click on a currency row decides whether Apply and Default make sense. A currency id of 0
 * stands for the data server's default and is resolved before it is compared or shown. Apply and
 * OK both go through ApplySettings, which reads the selections from the controls again, so no
 * pending choice is stored.
 */
#include "dialogs/currency_dialog.h"

#include <algorithm>
#include <cstring>

#include "nodes/cube/zvds_cube.h"
#include "nodes/sheet/sheet_manager.h"

namespace {

// Report view, selection always shown, labels editable.
constexpr std::uint32_t kCurrencyListStyles = 0x209;
constexpr std::size_t kMaxItemText = 128;

// The first root that reports itself as a measure, or null when the cube has none.
ZVDSCategory* MeasuresDimension(ZVDSCube& cube) {
  NodeArray roots;
  cube.CountChildren(BaseTypeNode::kCategory, &roots);
  for (BaseTypeNode* root : roots)
    if (auto* category = static_cast<ZVDSCategory*>(root); category->IsMeasure(false))
      return category;
  return nullptr;
}

// A text field of a data-server record, up to its terminator or its end.
template <std::size_t N>
std::string_view Field(const char (&field)[N]) {
  // Bounded by the array size because a record field that is completely full has no terminator.
  return {field, ::strnlen(field, N)};
}

std::string ItemText(std::string_view text) {
  return std::string(text.substr(0, std::min(text.size(), kMaxItemText)));
}

}  // namespace

DCurrency::DCurrency(CSettings* settings, ZVDSCube* cube, CSheetManager* sheet, ui::CWnd* parent)
    : HelpDialog(settings, IDD, parent), m_pCube(cube), m_pSheet(sheet) {
  MapCommand(kApply, [this] { OnApply(); });
  MapCommand(kDefault, [this] { OnDefault(); });
  MapControl(ui::LBN_SELCHANGE, kMeasuresList, [this] { OnSelchangeListMeasures(); });
  // The list sends this message before it updates its own current item, so the handler goes by the
  // selected row and not by GetCurSel.
  MapMessage(CCustomList::kClickMessage, [this](ui::WPARAM, ui::LPARAM) {
    OnCurrencySelChange();
    return ui::LRESULT{0};
  });
}

ui::BOOL DCurrency::OnInitDialog() {
  HelpDialog::OnInitDialog();
  m_Measures.SubclassDlgItem(kMeasuresList, this);
  m_Currencies.SubclassDlgItem(kCurrencyList, this);
  Enable(kApply, false);
  if (!m_pCube || FillMeasuresList() == 3) return ui::TRUE;
  m_Currencies.InsertColumn(0, "Country", ui::LVCFMT_LEFT, 150);
  m_Currencies.InsertColumn(1, "Code", ui::LVCFMT_LEFT, 50);
  // The symbol column takes what the first two leave: 150 + 50 = 200, so a client width of 420
  // gives it 220.
  m_Currencies.InsertColumn(2, "Symbol", ui::LVCFMT_LEFT,
                            m_Currencies.GetClientRect().Width() - 200);
  m_Currencies.ModifyStyle(0, kCurrencyListStyles | ui::WS_VISIBLE);
  // The rows must exist before the measures handler runs, as it selects the row of the current
  // currency.
  FillCurrencyList();
  OnSelchangeListMeasures();
  return ui::TRUE;
}

// Returns 3 when the cube has no measures dimension, which ends the dialog's setup early, and 0
// otherwise, even if no measure qualifies.
std::uint16_t DCurrency::FillMeasuresList() {
  ZVDSCategory* dimension = MeasuresDimension(*m_pCube);
  if (!dimension) return 3;
  NodeArray children;
  dimension->CountChildren(BaseTypeNode::kCategory, &children);
  for (BaseTypeNode* child : children) {
    auto* measure = static_cast<ZVDSCategory*>(child);
    ZVDS_MEASURE record{};
    // The tests run in this order so that the server is asked about measures only. One whose
    // record cannot be read, or that is flagged as having no currency, is not offered.
    if (!measure->IsMeasure(false) ||
        zvdsGetMeasure(m_pCube->GetConnection(), measure->GetCategoryID(), &record) != ZVDS_OK ||
        (record.flags & ZVDS_MEASURE_NO_CURRENCY))
      continue;
    const int index = m_Measures.AddString(measure->GetTitle());
    m_Measures.SetItemData(index, reinterpret_cast<std::uintptr_t>(measure));
  }
  m_Measures.SetSel(0);
  return 0;
}

void DCurrency::FillCurrencyList() {
  m_Currencies.DeleteAllItems();
  if (m_pCube->GetNumCurrencies() == 0) {
    for (int id : {static_cast<int>(ui::IDOK), static_cast<int>(kApply),
                   static_cast<int>(kMeasuresList), static_cast<int>(kCurrencyList)})
      Enable(id, false);
    return;
  }
  for (std::int32_t i = 0; i < m_pCube->GetNumCurrencies(); ++i) {
    const ZVDSCube::CCurrencyHolder& currency = m_pCube->GetCurrency(i);
    // Row numbers must equal currency indexes, since SelectedCurrency and SelectCurrencyRow use
    // one for the other. Sorting the rows would pick wrong currencies.
    const int row = m_Currencies.InsertItem(i, ItemText(Field(currency.record.name)));
    m_Currencies.SetItemText(row, 1, ItemText(Field(currency.record.code)));
    m_Currencies.SetItemText(row, 2, ItemText(currency.symbol));
  }
}

std::vector<ZVDSCategory*> DCurrency::SelectedMeasures() const {
  std::vector<ZVDSCategory*> measures;
  for (int index : m_Measures.GetSelItems())
    measures.push_back(reinterpret_cast<ZVDSCategory*>(m_Measures.GetItemData(index)));
  return measures;
}

std::optional<std::uint32_t> DCurrency::SelectedCurrency() const {
  // The row the list shows selected, whoever selected it.
  const int row = m_Currencies.GetNextItem(-1, ui::LVNI_SELECTED);
  // The negative test comes first, so the cube is not touched when no row is selected.
  if (row < 0 || row >= m_pCube->GetNumCurrencies()) return std::nullopt;
  return m_pCube->GetCurrency(row).record.currency_id;
}

std::uint32_t DCurrency::ServerDefaultCurrency() const {
  std::uint32_t currency = 0;
  if (zvdsGetDefaultCurrency(m_pCube->GetConnection(), &currency) != ZVDS_OK) return 0;
  return currency;
}

void DCurrency::SelectCurrencyRow(std::uint32_t currency_id) {
  // Cleared first because setting the selected state of one row need not take it from the others.
  m_Currencies.SetCurSel(-1);
  for (std::int32_t i = 0; i < m_pCube->GetNumCurrencies(); ++i)
    if (m_pCube->GetCurrency(i).record.currency_id == currency_id) m_Currencies.SetCurSel(i);
  m_Currencies.Invalidate();
}

void DCurrency::OnSelchangeListMeasures() {
  Enable(kDefault, false);
  const std::vector<ZVDSCategory*> measures = SelectedMeasures();
  // Without a measure OK and Apply would convert nothing, and say nothing of it.
  Enable(ui::IDOK, !measures.empty() && m_pCube->GetNumCurrencies() > 0);
  if (measures.empty()) {
    Enable(kApply, false);
    return;
  }
  std::uint32_t answer = 0;
  std::optional<std::uint32_t> common;
  bool mixed = false;
  for (ZVDSCategory* measure : measures) {
    // A failed call leaves the previous answer in place.
    m_pCube->GetDisplayCurrency(measure->GetCategoryID(), answer);
    if (!common)
      common = answer;
    else if (answer != *common)
      mixed = true;
    // One measure with its own currency is enough. With cube default 1 and answers 0, 1 and 3,
    // only the 3 enables Default.
    if (answer != 0 && answer != m_pCube->GetDefaultCurrencyID()) Enable(kDefault, true);
  }
  if (mixed) {
    // Measures that differ have no common row to show. With no row selected, OK sets nothing until
    // the user picks a currency.
    m_Currencies.SetCurSel(-1);
    return;
  }
  SelectCurrencyRow(*common == 0 ? ServerDefaultCurrency() : *common);
}

void DCurrency::OnCurrencySelChange() {
  const std::optional<std::uint32_t> chosen = SelectedCurrency();
  if (!chosen) {
    Enable(kApply, false);
    return;
  }
  const std::uint32_t server_default = ServerDefaultCurrency();
  Enable(kDefault, *chosen != server_default);
  bool differs = false;
  for (ZVDSCategory* measure : SelectedMeasures()) {
    std::uint32_t shown = 0;
    if (m_pCube->GetDisplayCurrency(measure->GetCategoryID(), shown) != ZVDS_OK) continue;
    // A measure showing 0 counts as showing the server default. With default 2, choosing 2 makes
    // no difference to it, while choosing 5 does and enables Apply.
    if ((shown == 0 ? server_default : shown) != *chosen) {
      differs = true;
      break;
    }
  }
  Enable(kApply, differs);
}

bool DCurrency::ApplySettings() {
  const std::optional<std::uint32_t> chosen = SelectedCurrency();
  const std::vector<ZVDSCategory*> measures = SelectedMeasures();
  // An id of 0 is refused because it means "server default" here and names no currency of its own.
  if (!chosen || *chosen == 0 || measures.empty()) return false;
  for (ZVDSCategory* measure : measures) {
    // The measures before a refusal keep their new currency.
    if (m_pCube->SetDisplayCurrency(measure->GetCategoryID(), *chosen) != ZVDS_OK) {
      OnSelchangeListMeasures();
      return false;
    }
  }
  if (m_pSheet) m_pSheet->UpDate(m_pCube, nullptr, false);
  // Reads the currencies back from the cube, so the selected row and the Default button match what
  // is now set.
  OnSelchangeListMeasures();
  return true;
}

void DCurrency::OnApply() {
  ApplySettings();
  // Needed here because OnSelchangeListMeasures leaves Apply alone while measures are selected.
  Enable(kApply, false);
}

void DCurrency::OnOK() {
  ApplySettings();
  EndDialog(ui::IDOK);
}

// Only moves the selection; the cube changes on Apply or OK. The click handler is called directly
// because selecting a row from code sends no click message.
void DCurrency::OnDefault() {
  SelectCurrencyRow(m_pCube->GetDefaultCurrencyID());
  OnCurrencySelChange();
}

void DCurrency::Enable(int id, bool enable) {
  if (ui::CWnd* control = GetDlgItem(id)) control->EnableWindow(enable);
}
