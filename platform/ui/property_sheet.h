// Property sheets: a modal window with a tab control over its pages and the standard buttons
// (OK 1, Cancel 2, Apply 12321, Help 9 when the sheet has help; a wizard has Back 12323, Next
// 12324, Finish 12325 and Cancel, and no tabs). A page is made the first time it is shown;
// leaving it asks its OnKillActive, which may keep it. OK applies every page made (OnOK), Cancel
// cancels them. A wizard goes from page to page in order with Back and Next, as the page shown
// lets it, and Finish ends it with ID_WIZFINISH.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ui/dialog.h"

namespace ui {

inline constexpr std::uint32_t PSH_WIZARD = 0x0020;
inline constexpr std::uint32_t PSH_NOAPPLYNOW = 0x0080;
inline constexpr std::uint32_t PSH_HASHELP = 0x0200;

inline constexpr int ID_APPLY_NOW = 12321;
inline constexpr int ID_WIZBACK = 12323;
inline constexpr int ID_WIZNEXT = 12324;
inline constexpr int ID_WIZFINISH = 12325;
inline constexpr int AFX_IDC_TAB_CONTROL = 12320;

class CPropertySheet;

class CPropertyPage : public CDialog {
public:
  // A caption id names the string that titles the page's tab in place of its template's caption;
  // it is read when the page is constructed, from the module current then.
  explicit CPropertyPage(int template_id, int caption_id = 0);
  explicit CPropertyPage(std::string_view template_name, int caption_id = 0);

  virtual BOOL OnSetActive() { return TRUE; }
  // Saves and validates the page's data; FALSE keeps the page.
  virtual BOOL OnKillActive() { return UpdateData(true); }
  // Pages apply on OK and drop their changes on Cancel; they end nothing themselves.
  void OnOK() override {}
  void OnCancel() override {}
  void SetModified(bool changed = true);

  // A wizard's buttons on the page shown: 0 goes to the page before or after, -1 stays, another
  // value goes to the page of that template id.
  virtual LRESULT OnWizardBack() { return 0; }
  virtual LRESULT OnWizardNext() { return 0; }
  // FALSE keeps the wizard open.
  virtual BOOL OnWizardFinish() { return TRUE; }

protected:
  int m_nIDCaption = 0;
  std::string m_strCaption;

private:
  friend class CPropertySheet;
  bool CreatePage(HWND sheet, POINT position);
  // The tab's text: the caption string, else the template's caption.
  std::string TabText() const;
};

class CPropertySheet : public CWnd {
public:
  explicit CPropertySheet(std::string caption = {}, CWnd* parent = nullptr, int select_page = 0);
  // The caption is the string of that id, found through the module chain.
  explicit CPropertySheet(UINT caption_id, CWnd* parent = nullptr, int select_page = 0);

  void AddPage(CPropertyPage* page);
  int GetPageCount() const { return static_cast<int>(pages_.size()); }
  CPropertyPage* GetPage(int index) const;
  CPropertyPage* GetActivePage() const;
  int GetActiveIndex() const { return active_; }
  bool SetActivePage(int index);
  void SetWizardMode() { m_psh.dwFlags |= PSH_WIZARD; }

  virtual int DoModal();

  struct Header {
    std::uint32_t dwFlags = 0;
  };
  Header m_psh;

protected:
  std::string m_strCaption;
  CWnd* m_pParentWnd = nullptr;

private:
  bool CreateSheet(HWND owner);
  void CreateButtons(const RECT& client, std::int32_t top);
  // Shows the page (making it the first time); false when the current page will not be left.
  bool Activate(int index);
  void OnButton(int id);
  // Back (-1) or Next (+1) from the page shown, as the page answers.
  void OnWizardStep(int direction);
  void OnWizardFinish();
  void MapSheetMessages();

  std::vector<CPropertyPage*> pages_;
  int start_page_ = 0;
  int active_ = -1;
  RECT page_rect_;
};

}  // namespace ui
