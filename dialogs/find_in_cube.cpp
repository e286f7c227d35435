/*
 * Runs the shared part of the find dialogs: it fills the fields, sizes the window with or without
 * its search options and turns the fields into a find. Opening goes through the subclass hooks
 * SetupButtons, CreateTabs and ResetControlData before the loaded members are shown in the
 * controls. On the way out UpdateSetDefFromCtrls reads the controls back, packs them into
 * find_flag bits with a title and hands them to the subclass's AddFindRestriction. The found list
 * and the search page share one place, so they take turns being visible.
 */
#include "dialogs/find_in_cube.h"

#include "dialogs/cube_tab.h"
#include "dialogs/dialogs_module.h"
#include "nodes/cube/zvds_category.h"
#include "nodes/sets/find_set_definition.h"
#include "nodes/sets/query_byte_array.h"
#include "ui/data_exchange.h"
#include "win/modal.h"

namespace {

constexpr int kSearchOptions[] = {DFindInCube::IDC_MATCH_CASE, DFindInCube::IDC_MATCH_WHOLE,
                                  DFindInCube::IDC_WILDCARDS};

}  // namespace

DFindInCube::DFindInCube(CSettings* settings, ZVDSCube* cube, CSetDefinition* definition,
                         ui::CWnd* parent, bool options_shown)
    : HelpDialog(settings, IDD, parent),
      m_pDefinition(definition),
      m_pCube(cube),
      // ShowOptions toggles once as the dialog opens.
      m_bOptions(!options_shown) {
  MapControl(ui::BN_CLICKED, IDC_OPTIONS_BUTTON, [this] { ShowOptions(); });
  MapControl(ui::BN_CLICKED, IDC_MATCH_WHOLE, [this] { OnFindCheck(m_bMatchWhole, true); });
  MapControl(ui::BN_CLICKED, IDC_WILDCARDS, [this] { OnFindCheck(m_bWildcards, false); });
  MapControl(ui::BN_CLICKED, IDC_MATCH_CASE, [this] { OnFindCheck(m_bMatchCase, false); });
  MapControl(ui::CBN_EDITCHANGE, IDC_FIND_TEXT, [this] { SetDefaultBtnState(false); });
  // A selection change arrives before the edit shows the new entry, so the text is taken from the
  // list; the other handlers read the edit.
  MapControl(ui::CBN_SELCHANGE, IDC_FIND_TEXT, [this] { SetDefaultBtnState(true); });
  MapControl(ui::CBN_SELCHANGE, IDC_PATTERNS, [this] { SetDefaultBtnState(false); });
  MapControl(ui::BN_CLICKED, IDC_SAVE_SUBSET, [this] { OnFindBtnSave(); });
  MapControl(ui::BN_CLICKED, IDC_DEFAULT_BUTTON, [this] { DfltBtnClicked(); });
}

// Defined here, where DCubeTab is a complete type, as the unique_ptr needs to delete it. The
// page's window goes first, while its object is still whole.
DFindInCube::~DFindInCube() {
  if (m_pCubeTab) m_pCubeTab->DestroyWindow();
}

void DFindInCube::DoDataExchange(ui::CDataExchange* exchange) {
  ui::DDX_Control(exchange, IDC_FOUND_LIST, m_lcFound);
  ui::DDX_Control(exchange, IDC_FIND_TEXT, m_cbFindText);
  ui::DDX_Control(exchange, IDC_PATTERNS, m_cbPatterns);
  ui::DDX_Check(exchange, IDC_MATCH_CASE, m_bMatchCase);
  ui::DDX_Check(exchange, IDC_MATCH_WHOLE, m_bMatchWhole);
  ui::DDX_Check(exchange, IDC_WILDCARDS, m_bWildcards);
}

ui::BOOL DFindInCube::OnInitDialog() {
  HelpDialog::OnInitDialog();
  // Taken before ShowOptions can shrink the window; SetWindowMaxSize later grows back to this
  // size.
  m_rcFull = GetClientRect();
  m_cbPatterns.ResetContent();
  for (const char* pattern : {"Contains", "Begins with", "Ends with"})
    m_cbPatterns.AddString(pattern);
  SetupButtons();
  CreateTabs();
  CreateFoundList();
  SetOptionsText();
  // Needs the search page and the found list to exist already, since it shows or hides both.
  ShowOptions();
  ResetControlData();
  ShowControl(IDC_NOT_FOUND, false);
  // The fields loaded from an edited find are in the members; the exchange shows them, and the
  // states that follow from them come after it.
  UpdateData(false);
  SetCheckUIState();
  SetOptionsText();
  return ui::TRUE;
}

void DFindInCube::OnOK() {
  // The base OnOK is not called, so Enter leaves the dialog open while the button is hidden or
  // disabled.
  ui::CWnd* button = GetDlgItem(IDC_DEFAULT_BUTTON);
  if (button && button->IsWindowVisible() && button->IsWindowEnabled()) DfltBtnClicked();
}

void DFindInCube::ShowControl(int id, bool show) {
  if (ui::CWnd* control = GetDlgItem(id)) control->ShowWindow(show ? ui::SW_SHOW : ui::SW_HIDE);
}

void DFindInCube::CreateCubeTab(ZVDSCategory* dimension, bool enabled) {
  m_pCubeTab = std::make_unique<DCubeTab>(m_pSettings, dimension, enabled, this);
  // When creation fails the page object stays but has no window, which is why ShowSearchOptions
  // checks m_hWnd as well as the pointer.
  if (!m_pCubeTab->Create(DCubeTab::IDD, this)) return;
  if (ui::CWnd* list = GetDlgItem(IDC_FOUND_LIST))
    m_pCubeTab->MoveWindow(ScreenToClient(list->GetWindowRect()));
}

ZVDSCategory* DFindInCube::OnlyDimension(const CFindSetDefinition& find) {
  const std::vector<ZVDSCategory*>& dimensions = find.GetSearchDimensions();
  return dimensions.size() == 1 ? dimensions.front() : nullptr;
}

void DFindInCube::LabelButtons(MODE mode, const std::string& text) {
  if (m_nMode == mode) {
    SetDlgItemText(IDC_DEFAULT_BUTTON, text);
  } else {
    SetDlgItemText(IDC_DEFAULT_BUTTON, DlgsString(IDS_OK));
    SetDlgItemText(ui::IDCANCEL, DlgsString(IDS_CANCEL));
  }
  if (m_nMode != kNewRestriction) ShowControl(IDC_SAVE_SUBSET, false);
}

void DFindInCube::CreateFoundList() {
  const std::int32_t width = m_lcFound.GetClientRect().Width();
  m_lcFound.InsertColumn(0, DlgsString(IDS_FOUND_HEADING), ui::LVCFMT_LEFT, width / 3);
  m_lcFound.InsertColumn(1, DlgsString(IDS_FOUND_HIERARCHY), ui::LVCFMT_LEFT, width * 2 / 3);
  m_lcFound.ModifyStyle(ui::LVS_TYPEMASK, ui::LVS_REPORT | ui::LVS_SINGLESEL);
  m_lcFound.ShowWindow(ui::SW_HIDE);
}

// Reads the boxes, not the members, so it is right only once the boxes show the current state.
// Whole category takes precedence over wildcards, and the label is hidden when no option is
// checked.
void DFindInCube::SetOptionsText() {
  std::string summary;
  if (IsDlgButtonChecked(IDC_MATCH_CASE)) summary = DlgsString(IDS_MATCH_CASE);
  std::string kind;
  if (IsDlgButtonChecked(IDC_MATCH_WHOLE))
    kind = DlgsString(IDS_WHOLE_CATEGORY);
  else if (IsDlgButtonChecked(IDC_WILDCARDS))
    kind = DlgsString(IDS_WILDCARDS);
  if (!kind.empty()) summary = summary.empty() ? kind : summary + ", " + kind;
  SetDlgItemText(IDC_OPTIONS_TEXT, summary);
  ShowControl(IDC_OPTIONS_LABEL, !summary.empty());
}

void DFindInCube::SetCheckUIState() {
  // A whole-category match leaves no choice between containing, beginning and ending, so the
  // pattern list is disabled with it.
  const bool patterns = !IsDlgButtonChecked(IDC_MATCH_WHOLE);
  for (int id : {1208, static_cast<int>(IDC_PATTERNS)})
    if (ui::CWnd* control = GetDlgItem(id)) control->EnableWindow(patterns);
}

// Keeps the member in step with a box that was just clicked. The texts and states that follow are
// read from the box itself, not from the flag.
void DFindInCube::OnFindCheck(int& flag, bool whole) {
  SetDefaultBtnState(false);
  flag = !flag;
  if (whole) SetCheckUIState();
  SetOptionsText();
}

void DFindInCube::SetDefaultBtnState(bool from_list) {
  std::string text;
  if (from_list) {
    const int selected = m_cbFindText.GetCurSel();
    if (selected >= 0) text = m_cbFindText.GetLBText(selected);
  } else {
    text = m_cbFindText.GetWindowText();
  }
  if (ui::CWnd* button = GetDlgItem(IDC_DEFAULT_BUTTON)) button->EnableWindow(!text.empty());
}

void DFindInCube::SelectFindText(const std::string& text) {
  for (int i = 0; i < m_cbFindText.GetCount(); ++i) {
    if (m_cbFindText.GetLBText(i) == text) {
      m_cbFindText.SetCurSel(i);
      return;
    }
  }
  m_cbFindText.SetCurSel(0);
}

void DFindInCube::LoadControls(const CFindSetDefinition& find) {
  const std::uint32_t flags = find.GetFlags();
  m_cbFindText.SetWindowText(find.GetFindString());
  int pattern = kContains;
  // A whole-category find carries both bits and lands on "Begins with" here; that entry has no
  // effect while m_bMatchWhole is set.
  if (flags & find_flag::kBeginsWith)
    pattern = kBeginsWith;
  else if (flags & find_flag::kEndsWith)
    pattern = kEndsWith;
  // The PATTERN value doubles as the list index, so OnInitDialog must add the entries in the order
  // of that enum.
  m_cbPatterns.SetCurSel(pattern);
  m_bMatchCase = (flags & find_flag::kMatchCase) != 0;
  const std::uint32_t whole = find_flag::kBeginsWith | find_flag::kEndsWith;
  // Both bits together mean the whole category; one alone is just a pattern. UpdateSetDefFromCtrls
  // writes the same encoding.
  m_bMatchWhole = (flags & whole) == whole;
  m_bWildcards = !m_bMatchWhole && (flags & find_flag::kWildCards) != 0;
}

void DFindInCube::ShowSearchOptions(bool show) {
  for (int id : kSearchOptions) ShowControl(id, show);
  if (m_pCubeTab && m_pCubeTab->m_hWnd) m_pCubeTab->ShowWindow(show ? ui::SW_SHOW : ui::SW_HIDE);
}

// Here m_bOptions is the state before the toggle: true means the options are showing and will be
// hidden. It flips only at the end, so a refused prompt changes nothing.
bool DFindInCube::ShowOptions() {
  ui::CWnd* save = GetDlgItem(IDC_SAVE_SUBSET);
  // A visible "Save Subset" button with entries in the list means there are results to lose, so
  // the user is asked first.
  if (save && save->IsWindowVisible() && m_lcFound.GetItemCount() > 0) {
    if (win::MessageBox(m_hWnd, DlgsString(IDS_CLEAR_RESULTS), DlgsString(IDS_APPLICATION_NAME),
                        win::MB_OKCANCEL | win::MB_ICONEXCLAMATION) != win::IDOK)
      return false;
    m_lcFound.DeleteAllItems();
  }
  if (m_bOptions) {
    SetDlgItemText(IDC_OPTIONS_BUTTON, DlgsString(IDS_SHOW_OPTIONS));
    ShowSearchOptions(false);
    // The window ends where the options began.
    const ui::RECT window = GetWindowRect();
    const std::int32_t frame = window.Height() - GetClientRect().Height();
    const ui::RECT first = ScreenToClient(GetDlgItem(IDC_MATCH_CASE)->GetWindowRect());
    // Client height becomes the top of the first option box. With a window of 430, a client area
    // of 400 and that box at 250, the frame is 30 and the new height 280.
    SetWindowPos(nullptr, 0, 0, window.Width(), frame + first.top,
                 ui::SWP_NOMOVE | ui::SWP_NOZORDER);
  } else {
    ShowControl(IDC_SAVE_SUBSET, false);
    ShowSearchOptions(true);
    SetDlgItemText(IDC_OPTIONS_BUTTON, DlgsString(IDS_HIDE_OPTIONS));
    SetWindowMaxSize();
  }
  m_lcFound.ShowWindow(ui::SW_HIDE);
  ShowControl(IDC_NOT_FOUND, false);
  m_bOptions = !m_bOptions;
  return true;
}

void DFindInCube::SetWindowMaxSize() {
  const ui::RECT client = GetClientRect();
  if (client == m_rcFull) return;
  const ui::RECT window = GetWindowRect();
  // Adds the missing client height and keeps the frame: a window of 280 with a client area of 250
  // grows to 430 when the full client height is 400.
  SetWindowPos(nullptr, 0, 0, window.Width(), window.Height() + m_rcFull.Height() - client.Height(),
               ui::SWP_NOMOVE | ui::SWP_NOZORDER);
}

void DFindInCube::UpdateSetDefFromCtrls(CSetDefinition* definition) {
  if (!definition) return;
  // Refreshes the option members from the boxes; the pattern and the text are read from their
  // controls further down.
  UpdateData(true);
  std::uint32_t flags = 0;
  std::string options;
  if (m_bMatchCase) {
    flags |= find_flag::kMatchCase;
    options = DlgsString(IDS_MATCH_CASE);
  }
  if (m_bWildcards) flags |= find_flag::kWildCards;
  std::string kind;
  if (m_bMatchWhole) {
    flags |= find_flag::kBeginsWith | find_flag::kEndsWith;
    kind = DlgsString(IDS_WHOLE_CATEGORY);
  } else {
    static constexpr std::uint32_t kPatternFlags[] = {find_flag::kContains, find_flag::kBeginsWith,
                                                      find_flag::kEndsWith};
    int pattern = m_cbPatterns.GetCurSel();
    // No selection gives an index below kContains, so it counts as "Contains" and the array and
    // list lookups below stay in range.
    if (pattern < kContains || pattern > kEndsWith) pattern = kContains;
    // Match case with "Begins with" gives kMatchCase | kBeginsWith.
    flags |= kPatternFlags[pattern];
    kind = m_cbPatterns.GetLBText(pattern);
  }
  options = options.empty() ? kind : options + ", " + kind;
  const std::string text = m_cbFindText.GetWindowText();
  std::vector<ZVDSCategory*> dimensions;
  if (m_pCubeTab) {
    // Must come before the name is chosen: kLongNames is not set above, so it can only come from
    // the page.
    m_pCubeTab->GetFlags(&flags);
    m_pCubeTab->GetDims(dimensions);
  }
  const std::string name =
      DlgsString((flags & find_flag::kLongNames) ? IDS_LONG_NAME : IDS_SHORT_NAME);
  std::string where;
  // Several dimensions are named as all of them, a single one by its title; with none the place
  // stays empty.
  if (dimensions.size() > 1)
    where = DlgsString(IDS_ALL_DIMENSIONS);
  else if (!dimensions.empty() && dimensions.front())
    where = dimensions.front()->GetTitle();
  const std::string title = FormatDlgsString(IDS_FIND_TITLE, {options, text, name, where});
  AddFindRestriction(definition, flags, dimensions, text, title);
  if (definition->GetType() == CSetDefinition::FIND_SUBSET) definition->SetUserAlias(title);
}

void DFindInCube::OnFindBtnSave() {
  // Disabled before saving so that one set of results is not saved twice by repeated clicks.
  if (ui::CWnd* save = GetDlgItem(IDC_SAVE_SUBSET)) save->EnableWindow(false);
  SaveSubset();
}
