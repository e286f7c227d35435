/*
 * Shows a message box as a popup window with a label and a row of buttons, and answers the id of
 * the button that ended it. MessageBoxWindow ties each button's command to EndDialog when
 * constructed, then Run creates the window, stays in the modal loop and destroys the window.
 * PresentModal is handed to the modal service by a static initializer, so that requests made there
 * arrive at RunMessageBox.
 */
#include "ui/message_box.h"

#include <algorithm>
#include <span>
#include <string>

#include "ui/dialog.h"
#include "ui/metrics.h"
#include "ui/modal_loop.h"
#include "ui/user_input.h"
#include "ui/window_table.h"
#include "ui/wnd.h"

namespace ui {

namespace {

constexpr std::int32_t kMargin = 12;

std::string ButtonText(std::int32_t id) {
  switch (id) {
    case win::IDOK: return "OK";
    case win::IDCANCEL: return "Cancel";
    case win::IDABORT: return "&Abort";
    case win::IDRETRY: return "&Retry";
    case win::IDIGNORE: return "&Ignore";
    case win::IDYES: return "&Yes";
    // IDNO has no case of its own, so an id added to a button set needs one here or it reads
    // "&No".
    default: return "&No";
  }
}

// The widest line of the text.
std::int32_t TextWidth(std::string_view text) {
  std::int32_t widest = 0;
  // The <= lets an empty text, or the empty line after a final newline, take its turn. For
  // "ab\ncd" the lines are 0 to 2 and 3 to 5, then start is 6 and the loop ends.
  for (std::size_t start = 0; start <= text.size();) {
    const std::size_t end = std::min(text.find('\n', start), text.size());
    widest = std::max(widest, GetTextExtent(text.substr(start, end - start)).cx);
    start = end + 1;
  }
  return widest;
}

std::int32_t LineCount(std::string_view text) {
  // An empty text counts as one line and a final newline adds one, in step with the lines
  // TextWidth measures.
  return 1 + static_cast<std::int32_t>(std::count(text.begin(), text.end(), '\n'));
}

class MessageBoxWindow : public CWnd {
public:
  explicit MessageBoxWindow(const win::ModalRequest& request)
      : request_(request), buttons_(win::MessageBoxButtons(request.style)) {
    for (std::int32_t id : buttons_) MapCommand(id, [this, id] { ui::EndDialog(m_hWnd, id); });
    // Escape reaches a dialog as IDCANCEL. A box with a Cancel button has that mapped by the loop
    // above; a box with only OK gets it mapped here to answer IDOK; a Yes and No box leaves it
    // unmapped.
    if (EscapeAnswer() != 0 && EscapeAnswer() != IDCANCEL)
      MapCommand(IDCANCEL, [this] { ui::EndDialog(m_hWnd, EscapeAnswer()); });
  }

  std::int32_t Run() {
    if (!Create()) return 0;
    // The unattended answer presses the real button, so it takes the same command path as a
    // person's click.
    const ModalRun run{m_hWnd, request_, [this] { PressButton(m_hWnd, UnattendedAnswer()); }};
    const int result = RunModalLoop(run);
    DestroyWindow();
    return result;
  }

private:
  // Without a person the box takes the answer that changes nothing (Cancel, No, Abort), else its
  // one button: its default may be Yes to replacing a file.
  std::int32_t UnattendedAnswer() const {
    // The order matters: Yes, No and Cancel together give Cancel, while Yes and No give No.
    for (const std::int32_t id : {win::IDCANCEL, win::IDNO, win::IDABORT})
      if (std::ranges::find(buttons_, id) != buttons_.end()) return id;
    return buttons_.front();
  }

  std::int32_t EscapeAnswer() const {
    if (std::ranges::find(buttons_, win::IDCANCEL) != buttons_.end()) return win::IDCANCEL;
    return buttons_.size() == 1 && buttons_[0] == win::IDOK ? win::IDOK : 0;
  }

  bool Create() {
    const auto count = static_cast<std::int32_t>(buttons_.size());
    const std::int32_t row = count * kButtonWidth + (count - 1) * kButtonGap;
    const std::int32_t text_height = LineCount(request_.text) * kCharHeight;
    // The wider of text and button row decides, with a margin on each side.
    const std::int32_t width = std::max(TextWidth(request_.text), row) + 2 * kMargin;
    // Three margins: above the text, between text and buttons, and below the buttons.
    const std::int32_t height = text_height + kButtonHeight + 3 * kMargin;
    const HWND owner = ModalOwner(CWnd::FromHandle(request_.owner));
    // Centered over the owner, or over the spreadsheet's main window when there is no live owner.
    const RECT over = ui::GetWindowRect(IsWindow(owner) ? owner : kSpreadsheetMainWindow);
    const std::int32_t left = over.left + (over.Width() - width) / 2;
    const std::int32_t top = over.top + (over.Height() - height) / 2;
    // The caption's height is added to the bottom edge because `height` covers only the text and
    // buttons.
    if (!CreateEx({0,
                   kDialogClass,
                   request_.caption,
                   WS_POPUP | WS_CAPTION | WS_VISIBLE,
                   {left, top, left + width, top + height + GetSystemMetrics(SM_CYCAPTION)},
                   owner,
                   0}))
      return false;
    CreateWindowEx({0,
                    "Static",
                    request_.text,
                    WS_CHILD | WS_VISIBLE,
                    {kMargin, kMargin, width - kMargin, kMargin + text_height},
                    m_hWnd,
                    IDC_STATIC});
    // Centers the row. When the row is the widest part, width is row + 24 and x comes to 12, the
    // margin.
    std::int32_t x = (width - row) / 2;
    const std::int32_t y = text_height + 2 * kMargin;
    const std::int32_t default_id = win::DefaultMessageBoxButton(request_.style);
    for (std::int32_t id : buttons_) {
      const std::uint32_t kind = id == default_id ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
      const HWND button = CreateWindowEx({0,
                                          "Button",
                                          ButtonText(id),
                                          WS_CHILD | WS_VISIBLE | WS_TABSTOP | kind,
                                          {x, y, x + kButtonWidth, y + kButtonHeight},
                                          m_hWnd,
                                          id});
      // The default button starts with the focus as well as the default style.
      if (id == default_id) ui::SetFocus(button);
      x += kButtonWidth + kButtonGap;
    }
    return true;
  }

  win::ModalRequest request_;
  // A view only: the list of ids is stored elsewhere and must outlive the box.
  std::span<const std::int32_t> buttons_;
};

std::optional<std::int32_t> PresentModal(const win::ModalRequest& request) {
  // An empty answer tells the service that this kind of request was not shown here.
  if (request.kind != win::ModalKind::MessageBox) return std::nullopt;
  return RunMessageBox(request);
}

// The model shows the modal service's message boxes from the moment it is loaded.
[[maybe_unused]] const bool kPresenterInstalled = (win::SetModalPresenter(&PresentModal), true);

}  // namespace

std::int32_t RunMessageBox(const win::ModalRequest& request) {
  MessageBoxWindow box(request);
  return box.Run();
}

}  // namespace ui
