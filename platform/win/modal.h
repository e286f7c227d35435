// Modal answers: every message box of the system, and every dialog it runs modally, asks here.
// Tests answer from a script (win/modal_testing.h); otherwise the answer is the one a user who
// just presses Enter would give, and the request is logged as one line to standard error.
// Also the application's main window and name, the default owner and caption of a box.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "win/types.h"

namespace win {

// Button sets.
inline constexpr std::uint32_t MB_OK = 0x0;
inline constexpr std::uint32_t MB_OKCANCEL = 0x1;
inline constexpr std::uint32_t MB_ABORTRETRYIGNORE = 0x2;
inline constexpr std::uint32_t MB_YESNOCANCEL = 0x3;
inline constexpr std::uint32_t MB_YESNO = 0x4;
inline constexpr std::uint32_t MB_RETRYCANCEL = 0x5;
inline constexpr std::uint32_t MB_TYPEMASK = 0xF;
// Icons, with the older names the system uses beside them.
inline constexpr std::uint32_t MB_ICONERROR = 0x10;
inline constexpr std::uint32_t MB_ICONHAND = MB_ICONERROR;
inline constexpr std::uint32_t MB_ICONSTOP = MB_ICONERROR;
inline constexpr std::uint32_t MB_ICONQUESTION = 0x20;
inline constexpr std::uint32_t MB_ICONWARNING = 0x30;
inline constexpr std::uint32_t MB_ICONEXCLAMATION = MB_ICONWARNING;
inline constexpr std::uint32_t MB_ICONINFORMATION = 0x40;
inline constexpr std::uint32_t MB_ICONASTERISK = MB_ICONINFORMATION;
// Default buttons; the first button is the default unless one of these names another.
inline constexpr std::uint32_t MB_DEFBUTTON1 = 0x000;
inline constexpr std::uint32_t MB_DEFBUTTON2 = 0x100;
inline constexpr std::uint32_t MB_DEFBUTTON3 = 0x200;
inline constexpr std::uint32_t MB_DEFMASK = 0xF00;

// Answers.
inline constexpr std::int32_t IDOK = 1;
inline constexpr std::int32_t IDCANCEL = 2;
inline constexpr std::int32_t IDABORT = 3;
inline constexpr std::int32_t IDRETRY = 4;
inline constexpr std::int32_t IDIGNORE = 5;
inline constexpr std::int32_t IDYES = 6;
inline constexpr std::int32_t IDNO = 7;

enum class ModalKind { MessageBox, Dialog };

struct ModalRequest {
  ModalKind kind = ModalKind::MessageBox;
  HWND owner = kNoWindow;  // kNoWindow: the main window
  std::string text;        // the message, or the name of the dialog
  std::string caption;     // empty: the application name
  std::uint32_t style = 0; // MB_* bits of a message box

  friend bool operator==(const ModalRequest&, const ModalRequest&) = default;
};

// The answer to the request, which is recorded with its owner and caption filled in. Unscripted,
// a message box answers its default button and a dialog IDCANCEL. A message box whose button set
// is unknown is not shown: 0, with ERROR_INVALID_MSGBOX_STYLE.
std::int32_t AskModal(ModalRequest request);

// The buttons of a box's button set, left to right (empty for a set the platform does not know),
// and the one its style makes the default.
std::span<const std::int32_t> MessageBoxButtons(std::uint32_t style);
std::int32_t DefaultMessageBoxButton(std::uint32_t style);

// The text is shown literally, never read as a format. An empty caption is the application name.
std::int32_t MessageBox(HWND owner, std::string_view text, std::string_view caption,
                        std::uint32_t style);
// The class library's box: owned by the main window, captioned with the application name.
std::int32_t AfxMessageBox(std::string_view text, std::uint32_t style = MB_OK);

// Runs the dialog of that name modally; kNoWindow as owner: the main window.
std::int32_t AskDialog(std::string_view name, HWND owner = kNoWindow);

// While one lives, a box that only tells (OK alone) is kept back and answered OK at once: the
// step that holds them learns later whether they still say something true (a save's boxes about
// what the saved file lacks, when the file could not be saved at all). A box that asks, or a
// dialog, shows the boxes held before it first, so the order stays. What is not shown when the
// hold ends is dropped.
class HeldBoxes {
public:
  HeldBoxes();
  ~HeldBoxes();
  HeldBoxes(const HeldBoxes&) = delete;
  HeldBoxes& operator=(const HeldBoxes&) = delete;

  // Shows the boxes held so far, in order; those asked afterwards are held again.
  void Show();

private:
  std::vector<ModalRequest> boxes_;
  std::vector<ModalRequest>* outer_;
};

// A window model that shows requests as windows of its own and answers them; it answers nothing
// for a request it leaves to this service (a dialog it has not built). Installed by the model
// when it loads; null: every request is answered here.
using ModalPresenter = std::optional<std::int32_t> (*)(const ModalRequest& request);
void SetModalPresenter(ModalPresenter presenter);

// For the presenter: the next queued answer for the request, checked against a message box's
// buttons as the service checks it; none when nothing is queued.
std::optional<std::int32_t> TakeScriptedAnswer(const ModalRequest& request);
// For the presenter: the log line of a request answered without a person, as the service writes
// it: the window's title (empty: a box's caption, a dialog's name), a box's text and the answer
// by its button ("[Zorvane for Excel] Unable to open the cube. -> OK", "[Open] -> Cancel").
void LogUnattendedAnswer(const ModalRequest& request, std::int32_t answer,
                         std::string_view title = {});

// kNoWindow clears the main window.
void SetMainWindow(HWND window);
HWND MainWindow();

void SetApplicationName(std::string name);
const std::string& ApplicationName();

}  // namespace win
