/*
 * Lays out a modal window with a tab control, a page area and a row of buttons, and moves between
 * its pages. DoModal builds the sheet, shows the start page and runs the dialog; from then on
 * control arrives through the handlers mapped in the constructor. Page changes by tab, by wizard
 * step or by SetActivePage on an open sheet meet in Activate, which keeps the active index, the
 * visible page and the tab's selection in agreement. Pages are held by plain pointer, so the
 * caller must keep them alive while the sheet uses them.
 */
#include "ui/property_sheet.h"

#include <algorithm>

#include "ui/controls/tab_ctrl.h"
#include "ui/message_queue.h"
#include "ui/metrics.h"
#include "ui/resources.h"
#include "ui/window_table.h"
#include "win/string_table.h"

namespace ui {

namespace {

constexpr std::int32_t kMargin = 7;
constexpr std::int32_t kTabHeader = 20;

struct ButtonSpec {
  int id;
  const char* text;
};

std::string CaptionString(int caption_id) {
  return caption_id == 0 ? std::string() : win::LoadString(static_cast<std::uint32_t>(caption_id));
}

}  // namespace

CPropertyPage::CPropertyPage(int template_id, int caption_id)
    : CDialog(template_id), m_nIDCaption(caption_id), m_strCaption(CaptionString(caption_id)) {}

CPropertyPage::CPropertyPage(std::string_view template_name, int caption_id)
    : CDialog(template_name), m_nIDCaption(caption_id), m_strCaption(CaptionString(caption_id)) {}

std::string CPropertyPage::TabText() const {
  if (!m_strCaption.empty()) return m_strCaption;
  const DialogTemplate* dialog = FindTemplate();
  return dialog ? dialog->caption : std::string();
}

bool CPropertyPage::CreatePage(HWND sheet, POINT position) {
  if (!CreateFromTemplate(sheet, &position)) return false;
  // A true answer to WM_INITDIALOG means the page did not place the focus itself, so it is placed
  // here.
  if (SendMessage(WM_INITDIALOG)) NextDlgCtrl();
  return true;
}

void CPropertyPage::SetModified(bool changed) {
  // The Apply button belongs to the sheet, so it is looked up through the page's parent; the page
  // must have its window by then.
  ui::EnableWindow(ui::GetDlgItem(ui::GetParent(m_hWnd), ID_APPLY_NOW), changed);
}

CPropertySheet::CPropertySheet(std::string caption, CWnd* parent, int select_page)
    : m_strCaption(std::move(caption)), m_pParentWnd(parent), start_page_(select_page) {
  MapSheetMessages();
}

CPropertySheet::CPropertySheet(UINT caption_id, CWnd* parent, int select_page)
    : CPropertySheet(win::LoadString(caption_id), parent, select_page) {}

void CPropertySheet::MapSheetMessages() {
  MapCommand(IDOK, [this] { OnButton(IDOK); });
  MapCommand(IDCANCEL, [this] { OnButton(IDCANCEL); });
  MapCommand(ID_APPLY_NOW, [this] { OnButton(ID_APPLY_NOW); });
  MapNotify(TCN_SELCHANGING, AFX_IDC_TAB_CONTROL, [this](NMHDR&) {
    // A nonzero answer makes the tab control keep its selection. Activate asks OnKillActive again
    // when the change comes through, so a page's handler must bear being called twice for one
    // move.
    CPropertyPage* page = GetActivePage();
    return LRESULT{page && !page->OnKillActive()};
  });
  MapNotify(TCN_SELCHANGE, AFX_IDC_TAB_CONTROL, [this](NMHDR& header) {
    const auto* tab = FindState<TabState>(header.hwndFrom);
    if (tab) Activate(tab->selection);
    return LRESULT{0};
  });
  MapCommand(ID_WIZBACK, [this] { OnWizardStep(-1); });
  MapCommand(ID_WIZNEXT, [this] { OnWizardStep(+1); });
  MapCommand(ID_WIZFINISH, [this] { OnWizardFinish(); });
}

void CPropertySheet::AddPage(CPropertyPage* page) { pages_.push_back(page); }

CPropertyPage* CPropertySheet::GetPage(int index) const {
  return index >= 0 && index < GetPageCount() ? pages_[static_cast<std::size_t>(index)] : nullptr;
}

CPropertyPage* CPropertySheet::GetActivePage() const { return GetPage(active_); }

bool CPropertySheet::SetActivePage(int index) {
  if (!GetPage(index)) return false;
  // Without a window there is nothing to show yet; the index is kept for DoModal to start on.
  if (m_hWnd == kNoWindow) {
    start_page_ = index;
    return true;
  }
  return Activate(index);
}

// The order matters: the current page must agree to go before anything changes, and the active
// index moves once the new page has a window. Choosing the page already shown succeeds without
// asking it.
bool CPropertySheet::Activate(int index) {
  CPropertyPage* page = GetPage(index);
  if (!page) return false;
  if (index == active_) return true;
  if (CPropertyPage* current = GetActivePage()) {
    if (!current->OnKillActive()) return false;
    current->ShowWindow(SW_HIDE);
  }
  if (page->m_hWnd == kNoWindow) {
    if (!page->CreatePage(m_hWnd, {page_rect_.left, page_rect_.top})) return false;
    // In tab order a page comes after the tabs and before the sheet's buttons.
    ui::SetWindowPos(page->m_hWnd, ui::GetDlgItem(m_hWnd, AFX_IDC_TAB_CONTROL), 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE);
  }
  active_ = index;
  page->ShowWindow(SW_SHOW);
  // Writing the state directly sends no notification, so a change made by code does not come back
  // here through TCN_SELCHANGE.
  if (auto* tab = FindState<TabState>(ui::GetDlgItem(m_hWnd, AFX_IDC_TAB_CONTROL)))
    tab->selection = index;
  page->OnSetActive();
  return true;
}

// OK and Apply ask just the page shown to validate, since the others were asked when they were
// left. Pages without a window were not shown and have nothing to apply. Cancel skips validation,
// so bad input cannot hold the sheet open.
void CPropertySheet::OnButton(int id) {
  if (id != IDCANCEL) {
    CPropertyPage* current = GetActivePage();
    if (current && !current->OnKillActive()) return;
    for (CPropertyPage* page : pages_)
      if (page->m_hWnd != kNoWindow) page->OnOK();
    if (id == ID_APPLY_NOW) {
      ui::EnableWindow(ui::GetDlgItem(m_hWnd, ID_APPLY_NOW), false);
      return;
    }
  } else {
    for (CPropertyPage* page : pages_)
      if (page->m_hWnd != kNoWindow) page->OnCancel();
  }
  ui::EndDialog(m_hWnd, id);
}

// Picks the target from the page's answer: from page 1, Next with 0 goes to page 2, while an
// answer of 130 goes to the page whose template id is 130, wherever it stands. An unknown id
// changes nothing. Stepping past either end is harmless too: Back on page 0 gives -1, for which
// Activate finds no page.
void CPropertySheet::OnWizardStep(int direction) {
  CPropertyPage* current = GetActivePage();
  if (!current) return;
  const LRESULT answer = direction < 0 ? current->OnWizardBack() : current->OnWizardNext();
  if (answer == -1) return;
  int target = active_ + direction;
  if (answer != 0) {
    const auto page = std::ranges::find(pages_, static_cast<int>(answer),
                                        [](const CPropertyPage* p) { return p->m_nIDTemplate; });
    if (page == pages_.end()) return;
    target = static_cast<int>(page - pages_.begin());
  }
  Activate(target);
}

void CPropertySheet::OnWizardFinish() {
  CPropertyPage* current = GetActivePage();
  // The page saves its data in OnKillActive before OnWizardFinish is asked, so the latter can rely
  // on it. OnOK is not called on this path.
  if (current && (!current->OnKillActive() || !current->OnWizardFinish())) return;
  ui::EndDialog(m_hWnd, ID_WIZFINISH);
}

// Starts so that the last button ends one margin from the right edge: with three buttons and a
// client width of 300, x is 300 - 7 - 3 * 81 + 6 = 56, and the third button runs from 218 to 293.
void CPropertySheet::CreateButtons(const RECT& client, std::int32_t top) {
  std::vector<ButtonSpec> buttons;
  if (m_psh.dwFlags & PSH_WIZARD) {
    buttons = {{ID_WIZBACK, "< &Back"},
               {ID_WIZNEXT, "&Next >"},
               {ID_WIZFINISH, "Finish"},
               {IDCANCEL, "Cancel"}};
  } else {
    buttons = {{IDOK, "OK"}, {IDCANCEL, "Cancel"}};
    if (!(m_psh.dwFlags & PSH_NOAPPLYNOW)) buttons.push_back({ID_APPLY_NOW, "&Apply"});
  }
  if (m_psh.dwFlags & PSH_HASHELP) buttons.push_back({IDHELP, "Help"});
  // Right-aligned, in order from left to right.
  std::int32_t x = client.right - kMargin -
                   static_cast<std::int32_t>(buttons.size()) * (kButtonWidth + kButtonGap) +
                   kButtonGap;
  for (const ButtonSpec& button : buttons) {
    std::uint32_t style = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
    if (button.id == IDOK || button.id == ID_WIZNEXT) style |= BS_DEFPUSHBUTTON;
    if (button.id == ID_APPLY_NOW) style |= WS_DISABLED;  // until a page is changed
    // Finish starts hidden but keeps its place in the row, so showing it moves no other button.
    if (button.id == ID_WIZFINISH) style &= ~WS_VISIBLE;
    CreateWindowEx({0,
                    "Button",
                    button.text,
                    style,
                    {x, top, x + kButtonWidth, top + kButtonHeight},
                    m_hWnd,
                    button.id});
    x += kButtonWidth + kButtonGap;
  }
}

// Works from the inside out: a largest page of 200 by 100 pixels gives a tab control of 208 by 128
// and a client area of 222 by 172, to which frame and caption are added. The sheet is centred over
// its owner, or over the main window when there is none.
bool CPropertySheet::CreateSheet(HWND owner) {
  // The pages' area is as large as the largest page.
  SIZE page{};
  for (CPropertyPage* p : pages_) {
    const DialogTemplate* dialog = p->FindTemplate();
    // Checked before any window is made, so a missing template leaves nothing to undo.
    if (!dialog) return false;
    const RECT size = MapDialogRect(dialog->rect);
    page = {std::max(page.cx, size.Width()), std::max(page.cy, size.Height())};
  }
  const std::int32_t tab_width = page.cx + 8;
  const std::int32_t tab_height = page.cy + kTabHeader + 8;
  const std::int32_t width = tab_width + 2 * kMargin;
  const std::int32_t height = tab_height + kButtonHeight + 3 * kMargin;
  const RECT over = ui::GetWindowRect(IsWindow(owner) ? owner : kSpreadsheetMainWindow);
  const std::int32_t frame = 2 * GetSystemMetrics(SM_CXDLGFRAME);
  const std::int32_t left = over.left + (over.Width() - width) / 2;
  const std::int32_t top = over.top + (over.Height() - height) / 2;
  if (!CreateEx(
          {0,
           kDialogClass,
           m_strCaption,
           WS_POPUP | WS_CAPTION | WS_VISIBLE,
           {left, top, left + width + frame, top + height + frame + GetSystemMetrics(SM_CYCAPTION)},
           owner,
           0}))
    return false;
  // A wizard keeps its pages' tabs out of sight.
  const std::uint32_t tab_shown = (m_psh.dwFlags & PSH_WIZARD) ? 0 : WS_VISIBLE;
  const HWND tab_window =
      CreateWindowEx({0,
                      "SysTabControl32",
                      "",
                      WS_CHILD | tab_shown | WS_TABSTOP,
                      {kMargin, kMargin, kMargin + tab_width, kMargin + tab_height},
                      m_hWnd,
                      AFX_IDC_TAB_CONTROL});
  // Matches the 8 pixels added to the tab control's size: 4 on either side of the page, below the
  // tab header.
  page_rect_ = {kMargin + 4, kMargin + kTabHeader + 4, kMargin + 4 + page.cx,
                kMargin + kTabHeader + 4 + page.cy};
  CTabCtrl tab;
  tab.SubclassWindow(tab_window);
  for (CPropertyPage* p : pages_) tab.InsertItem(tab.GetItemCount(), p->TabText());
  // The local object lets go of the tab window before it is destroyed itself; the window stays
  // with the sheet.
  tab.UnsubclassWindow();
  CreateButtons(GetClientRect(), kMargin + tab_height + kMargin);
  return true;
}

int CPropertySheet::DoModal() {
  const HWND owner = ModalOwner(m_pParentWnd);
  if (pages_.empty() || !CreateSheet(owner)) return -1;
  // With no active page, Activate neither asks a page to leave nor takes the start page for one
  // already shown.
  active_ = -1;
  // The clamp needs at least one page, which the check above ensures. If the chosen page cannot be
  // shown, the first is tried.
  if (!Activate(std::clamp(start_page_, 0, GetPageCount() - 1))) Activate(0);
  // The pages go with the sheet; their objects stay the caller's.
  const int result = RunModalDialog(*this, owner, m_strCaption);
  active_ = -1;
  return result;
}

}  // namespace ui
