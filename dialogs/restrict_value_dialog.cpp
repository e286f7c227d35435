/*
 * Turns one value restriction into control states and back. OnInitDialog splits the definition's
 * context categories into a measure combo and a list of settings for the other dimensions, then
 * SetCurSelection loads the kind and its bounds. The handlers change just the dialog's own state;
 * the definition is written when OnOK reaches WriteDefinition, which builds a complete replacement
 * and assigns it over the old one, so cancelling needs no undo. m_ContextList and m_Settings run
 * in parallel: entry i of one belongs to entry i of the other, so both must change together.
 */
#include "dialogs/restrict_value_dialog.h"

#include <array>
#include <charconv>
#include <cmath>

#include "dialogs/dialogs_module.h"
#include "dialogs/modify_dimension_dialog.h"
#include "nodes/cube/zvds_category.h"
#include "nodes/cube/zvds_result.h"
#include "nodes/sets/value_set_definition.h"
#include "ui/data_exchange.h"
#include "win/modal.h"

namespace {

enum : int {
  IDC_DIMENSION = 1170,
  IDC_RADIO_TOP = 1174,
  IDC_COUNT = 1176,
  IDC_SPIN = 1177,
  IDC_RANK = 1178,
  IDC_LIMIT = 1180,
  IDC_FIRST = 1181,
  IDC_SETTINGS = 1183,
  IDC_MEASURE = 1185,
  IDC_SECOND = 1186,
  IDC_AND = 1190,
  IDC_EDIT_SETTING = 1169,
  IDC_RADIO_VALUES = 1175,
};

using Kind = CSetDefinition::VALUE_RESTRICTION_TYPE;

// The comparison entries in list order with their kinds.
constexpr std::array<Kind, 6> kComparisons = {
    CSetDefinition::VALUE_RESTRICTION_TYPE(3), CSetDefinition::VALUE_RESTRICTION_TYPE(4),
    CSetDefinition::VALUE_RESTRICTION_TYPE(5), CSetDefinition::VALUE_RESTRICTION_TYPE(6),
    CSetDefinition::VALUE_RESTRICTION_TYPE(7), CSetDefinition::VALUE_RESTRICTION_TYPE(8)};
constexpr Kind kLargest = CSetDefinition::VALUE_RESTRICTION_TYPE(1);
constexpr Kind kSmallest = CSetDefinition::VALUE_RESTRICTION_TYPE(2);
constexpr Kind kBetween = CSetDefinition::VALUE_RESTRICTION_TYPE(5);

// The position in kComparisons, or -1 for a kind that compares with no number: kBetween (5) gives
// 2, kLargest (1) gives -1. SetCurSelection uses the sign to choose between the two radios.
int ComparisonEntry(Kind kind) {
  for (std::size_t i = 0; i < kComparisons.size(); ++i)
    if (kComparisons[i] == kind) return static_cast<int>(i);
  return -1;
}

// Relies on the string ids running on from IDS_GREATER_THAN in the order of kComparisons; a kind
// added or moved there needs its string in the same place.
std::string ComparisonText(std::size_t entry) {
  return DlgsString(static_cast<DLGS_STRING_ID>(IDS_GREATER_THAN + entry));
}

}  // namespace

namespace dialogs {

std::string DbleToString(double x) {
  // Only a whole number within 32 bits is written as one: a cast from outside that range is
  // undefined.
  if (std::isfinite(x) && x >= -2147483648.0 && x <= 2147483647.0 && x == std::trunc(x))
    return std::to_string(static_cast<std::int32_t>(x));
  // Fixed notation of the largest double takes 309 digits, and with a sign, a point and six
  // decimals that is 317 characters, so the buffer cannot run out.
  char text[400];
  const auto written = std::to_chars(text, text + sizeof text, x, std::chars_format::fixed, 6);
  std::string result(text, written.ptr);
  // 2.5 is written as 2.500000 and cut back to 2.5. The test for a point leaves texts such as
  // "inf" and "nan" as they are.
  if (result.find('.') != std::string::npos) result.erase(result.find_last_not_of('0') + 1);
  return result;
}

}  // namespace dialogs

// The definition is kept by pointer and read without a null check, so it must exist and outlive
// the dialog. A null category is accepted here and leaves the dimension root null.
DRestrictValue::DRestrictValue(CSettings* settings, ZVDSCategory* category,
                               CValueSetDefinition* definition, ui::CWnd* parent)
    : HelpDialog(settings, IDD, parent),
      m_pDimensionRoot(category ? category->GetDimensionRoot() : nullptr),
      m_pDefinition(definition) {
  MapControl(ui::BN_CLICKED, IDC_RADIO_TOP, [this] { OnRestrictRadio(); });
  MapControl(ui::BN_CLICKED, IDC_RADIO_VALUES, [this] { OnRestrictRadio(); });
  MapControl(ui::LBN_SELCHANGE, IDC_SETTINGS, [this] { OnSelchangeContext(); });
  MapControl(ui::LBN_DBLCLK, IDC_SETTINGS, [this] { OnRestrictBtnEdit(); });
  MapControl(ui::BN_CLICKED, IDC_EDIT_SETTING, [this] { OnRestrictBtnEdit(); });
  MapControl(ui::CBN_SELCHANGE, IDC_LIMIT, [this] { OnSelchangeLimitCombo(); });
}

void DRestrictValue::DoDataExchange(ui::CDataExchange* exchange) {
  ui::DDX_Control(exchange, IDC_RANK, m_RankCombo);
  ui::DDX_Control(exchange, IDC_LIMIT, m_LimitCombo);
  ui::DDX_Control(exchange, IDC_SETTINGS, m_ContextList);
  ui::DDX_Control(exchange, IDC_MEASURE, m_MeasureCombo);
  ui::DDX_Control(exchange, IDC_SPIN, m_Spin);
  ui::DDX_Control(exchange, IDC_COUNT, m_CountEdit);
  // Gives 0 for the top or bottom count and 1 for the comparison, by position in the radio group.
  // It comes before the numbers, so OnRestrictRadio has the new choice even when one of them
  // cannot be read.
  ui::DDX_Radio(exchange, IDC_RADIO_TOP, m_nRadio);
  ui::DDX_Text(exchange, IDC_COUNT, m_nCount);
  ui::DDX_Text(exchange, IDC_FIRST, m_dFirst);
  ui::DDX_Text(exchange, IDC_SECOND, m_dSecond);
}

ui::BOOL DRestrictValue::OnInitDialog() {
  HelpDialog::OnInitDialog();
  // Limits what the arrows can reach, not what is typed; WriteDefinition checks a typed count for
  // being above 0.
  m_Spin.SetRange32(1, 32767);
  std::vector<ZVDSCategory*> categories = m_pDefinition->GetContextCats();
  // A definition without context starts from the top category of each dimension, so every other
  // dimension has a setting to edit.
  if (categories.empty() && m_pDimensionRoot) {
    NodeArray roots;
    m_pDimensionRoot->GetRootNode()->CountChildren(BaseTypeNode::kCategory, &roots);
    for (BaseTypeNode* root : roots) categories.push_back(static_cast<ZVDSCategory*>(root));
  }
  FillDimensionSettings(categories);
  GetDlgItem(IDC_EDIT_SETTING)->EnableWindow(false);
  SetDlgItemText(IDC_DIMENSION, m_pDimensionRoot ? m_pDimensionRoot->GetTitle() : "");
  m_RankCombo.AddString(DlgsString(IDS_LARGEST));
  m_RankCombo.AddString(DlgsString(IDS_SMALLEST));
  for (std::size_t i = 0; i < kComparisons.size(); ++i) m_LimitCombo.AddString(ComparisonText(i));
  // Must follow the filling of the combos, since it selects entries in them, and precede
  // UpdateData(false), which shows the count and bounds it loads into the members.
  SetCurSelection();
  UpdateData(false);
  // The arrows beside the count step it.
  m_Spin.SetBuddy(&m_CountEdit);
  m_Spin.SetPos32(m_nCount);
  // Without a measure no value can be read: nothing to accept.
  GetDlgItem(ui::IDOK)->EnableWindow(m_MeasureCombo.GetCount() > 0);
  return ui::TRUE;
}

void DRestrictValue::FillDimensionSettings(const std::vector<ZVDSCategory*>& categories) {
  for (ZVDSCategory* category : categories) {
    // WriteDefinition stores the subset's own dimension root first in the context; skipping it
    // here keeps it out of the settings, and it is put back on the next write.
    if (!category || category == m_pDimensionRoot) continue;
    if (category->IsMeasure(false)) {
      NodeArray measures;
      category->GetDimensionRoot()->CountChildren(BaseTypeNode::kCategory, &measures);
      bool unselected = true;
      // The call stands before the && so that each measure is added even after the selected one is
      // found; swapped, the rest of the list would be lost.
      for (BaseTypeNode* measure : measures)
        unselected = FillMeasureCombo(static_cast<ZVDSCategory*>(measure), category) && unselected;
      // No entry matched, as when the context holds the measure dimension's root, which is not
      // itself listed; the first measure is taken.
      if (unselected) m_MeasureCombo.SetCurSel(0);
    } else {
      m_ContextList.AddString(category->GetTitle());
      m_Settings.push_back(category);
    }
  }
}

// Adds the category and then its descendants, depth first, and returns true while none of them is
// the selected one. The category pointer goes into the item data, where WriteDefinition reads it
// back.
bool DRestrictValue::FillMeasureCombo(ZVDSCategory* category, const ZVDSCategory* selected) {
  const int entry = m_MeasureCombo.AddString(category->GetTitle());
  m_MeasureCombo.SetItemData(entry, reinterpret_cast<std::uintptr_t>(category));
  bool unselected = category != selected;
  if (!unselected) m_MeasureCombo.SetCurSel(entry);
  NodeArray children;
  category->CountChildren(BaseTypeNode::kCategory, &children);
  for (BaseTypeNode* child : children)
    unselected = FillMeasureCombo(static_cast<ZVDSCategory*>(child), selected) && unselected;
  return unselected;
}

// Kinds that are neither a comparison nor kSmallest show as the largest N. Only the values the
// kind uses are loaded; the others keep their defaults, so a comparison still offers a count of
// 10.
void DRestrictValue::SetCurSelection() {
  const Kind kind = m_pDefinition->GetRestrictionType();
  const int comparison = ComparisonEntry(kind);
  const bool values = comparison >= 0;
  m_nRadio = values ? 1 : 0;
  m_RankCombo.SetCurSel(kind == kSmallest ? 1 : 0);
  m_LimitCombo.SetCurSel(values ? comparison : 0);
  if (kind == kLargest || kind == kSmallest) m_nCount = m_pDefinition->GetFirstBound().GetInt32();
  if (values) m_dFirst = m_pDefinition->GetFirstBound().GetFloat();
  if (kind == kBetween) m_dSecond = m_pDefinition->GetSecondBound().GetFloat();
  ShowSecondNumber(kind == kBetween);
  for (int id : {IDC_RANK, IDC_COUNT, IDC_SPIN}) GetDlgItem(id)->EnableWindow(!values);
  for (int id : {IDC_LIMIT, IDC_FIRST}) GetDlgItem(id)->EnableWindow(values);
}

void DRestrictValue::ShowSecondNumber(bool show) {
  for (int id : {IDC_AND, IDC_SECOND}) GetDlgItem(id)->ShowWindow(show ? ui::SW_SHOW : ui::SW_HIDE);
}

void DRestrictValue::OnRestrictRadio() {
  UpdateData(true);
  SetStateOnRadioChange();
}

void DRestrictValue::SetStateOnRadioChange() {
  for (int id : {IDC_RANK, IDC_COUNT, IDC_SPIN}) GetDlgItem(id)->EnableWindow(m_nRadio == 0);
  for (int id : {IDC_LIMIT, IDC_FIRST}) GetDlgItem(id)->EnableWindow(m_nRadio == 1);
  // The second number is visible only for a between comparison; while hidden it needs no change of
  // state.
  if (GetDlgItem(IDC_SECOND)->IsWindowVisible())
    for (int id : {IDC_SECOND, IDC_AND}) GetDlgItem(id)->EnableWindow(m_nRadio == 1);
}

void DRestrictValue::OnSelchangeLimitCombo() {
  const int entry = m_LimitCombo.GetCurSel();
  ShowSecondNumber(entry >= 0 && m_LimitCombo.GetLBText(entry) == DlgsString(IDS_BETWEEN));
}

void DRestrictValue::OnSelchangeContext() {
  GetDlgItem(IDC_EDIT_SETTING)->EnableWindow(m_ContextList.GetCurSel() >= 0);
}

void DRestrictValue::OnRestrictBtnEdit() {
  const int entry = m_ContextList.GetCurSel();
  if (entry < 0) return;
  ZVDSCategory* category = m_Settings[static_cast<std::size_t>(entry)];
  // The dialog gets the address of a local copy, so a cancelled edit leaves m_Settings as it was.
  DModifyDimension dialog(m_pSettings, &category, this);
  if (dialog.DoModal() != ui::IDOK) return;
  // The title is replaced at the same index to keep the list in step with m_Settings. Deleting the
  // entry drops its selection, which is set again at the end.
  m_ContextList.DeleteString(entry);
  m_ContextList.InsertString(entry, category->GetTitle());
  m_Settings[static_cast<std::size_t>(entry)] = category;
  m_ContextList.SetCurSel(entry);
}

// The dialog stays open when no measure is selected, when a field cannot be read or when
// WriteDefinition refuses the count.
void DRestrictValue::OnOK() {
  const int measure_entry = m_MeasureCombo.GetCurSel();
  if (measure_entry < 0 || !UpdateData(true)) return;
  if (WriteDefinition()) EndDialog(ui::IDOK);
}

// Needs a selected measure and members fresh from UpdateData(true); OnOK sees to both.
bool DRestrictValue::WriteDefinition() {
  const int measure_entry = m_MeasureCombo.GetCurSel();
  auto* measure = reinterpret_cast<ZVDSCategory*>(m_MeasureCombo.GetItemData(measure_entry));
  const std::string measure_name = m_MeasureCombo.GetLBText(measure_entry);
  // The order is the subset's dimension root, the settings, then the measure; the context codes
  // below follow the same order.
  std::vector<ZVDSCategory*> categories{m_pDimensionRoot};
  categories.insert(categories.end(), m_Settings.begin(), m_Settings.end());
  categories.push_back(measure);

  Kind kind;
  CZVDSResult first, second;
  std::string title;
  // The rank combo is enabled exactly while the first radio is chosen, so its state selects the
  // branch.
  if (GetDlgItem(IDC_RANK)->IsWindowEnabled()) {
    if (m_nCount <= 0) {
      win::MessageBox(m_hWnd, DlgsString(IDS_INVALID_RANGE), DlgsString(IDS_APPLICATION_NAME),
                      win::MB_ICONEXCLAMATION);
      m_CountEdit.SetSel(0, -1);
      m_CountEdit.SetFocus();
      return false;
    }
    const bool smallest = m_RankCombo.GetCurSel() == 1;
    kind = smallest ? kSmallest : kLargest;
    first = m_nCount;
    title = FormatDlgsString(IDS_TOP_N_TITLE,
                             {std::to_string(m_nCount),
                              DlgsString(smallest ? IDS_SMALLEST : IDS_LARGEST), measure_name});
  } else {
    // No selection (-1) counts as the first comparison.
    const int entry = std::max(m_LimitCombo.GetCurSel(), 0);
    kind = kComparisons[static_cast<std::size_t>(entry)];
    first = m_dFirst;
    const std::string text = ComparisonText(static_cast<std::size_t>(entry));
    const std::string number = dialogs::DbleToString(m_dFirst);
    if (kind == kBetween) {
      second = m_dSecond;
      title = FormatDlgsString(IDS_BETWEEN_TITLE,
                               {measure_name, text, number, dialogs::DbleToString(m_dSecond)});
    } else {
      title = measure_name + " " + text + " " + number;
    }
  }
  CValueSetDefinition written(kind, categories, first.GetData(), second.GetData(), title);
  // The codes bind the categories again when the cube is reopened.
  for (const ZVDSCategory* category : categories)
    written.GetContextCodes().push_back({category->GetDimCode(), category->GetCatCode()});
  // Carries the CSetDefinition part of the edited definition over to the new one. It has to happen
  // before the next assignment, which overwrites the source.
  written.CSetDefinition::operator=(*m_pDefinition);
  *m_pDefinition = written;
  return true;
}
