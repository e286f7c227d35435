/*
 * Answers every message box and modal dialog through one process-wide service. AskModal rejects
 * unknown button sets, fills in the default owner and caption, and either keeps an OK-only box in
 * the innermost HeldBoxes or passes the request to Answer. Answer records it, then tries the
 * installed presenter, the queued script and the default button, in that order. HeldBoxes guards
 * nest by swapping the service's pointer to the current hold.
 */
#include "win/modal.h"

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <span>
#include <utility>
#include <vector>

#include "win/error_codes.h"
#include "win/last_error.h"
#include "win/modal_testing.h"
#include "win/terminal_text.h"

namespace win {

namespace {

struct ModalService {
  ModalPresenter presenter = nullptr;
  HWND main_window = kNoWindow;
  std::string application_name;
  std::deque<std::int32_t> script;
  std::deque<ModalRequest> asked;
  std::vector<ModalRequest>* held = nullptr;  // the boxes of the innermost HeldBoxes
};

// Built on first use, so a presenter or a name set while another file's statics initialise finds
// it ready.
ModalService& Service() {
  static ModalService service;
  return service;
}

}  // namespace

// The spans point into static arrays, so they stay valid after the call. Only the low four bits
// choose: style 0x124 masks to 0x4, which gives Yes and No.
std::span<const std::int32_t> MessageBoxButtons(std::uint32_t style) {
  static constexpr std::int32_t kOk[] = {IDOK};
  static constexpr std::int32_t kOkCancel[] = {IDOK, IDCANCEL};
  static constexpr std::int32_t kAbortRetryIgnore[] = {IDABORT, IDRETRY, IDIGNORE};
  static constexpr std::int32_t kYesNoCancel[] = {IDYES, IDNO, IDCANCEL};
  static constexpr std::int32_t kYesNo[] = {IDYES, IDNO};
  static constexpr std::int32_t kRetryCancel[] = {IDRETRY, IDCANCEL};
  switch (style & MB_TYPEMASK) {
    case MB_OK: return kOk;
    case MB_OKCANCEL: return kOkCancel;
    case MB_ABORTRETRYIGNORE: return kAbortRetryIgnore;
    case MB_YESNOCANCEL: return kYesNoCancel;
    case MB_YESNO: return kYesNo;
    case MB_RETRYCANCEL: return kRetryCancel;
    default: return {};
  }
}

std::int32_t DefaultMessageBoxButton(std::uint32_t style) {
  const std::span<const std::int32_t> buttons = MessageBoxButtons(style);
  if (buttons.empty()) return 0;
  // The default-button bits become an index: 0x104 gives 1, the No of a Yes/No box. With 0x204 the
  // index is 2, past both buttons, so the first one, Yes, is answered.
  const std::size_t index = (style & MB_DEFMASK) >> 8;
  return index < buttons.size() ? buttons[index] : buttons.front();
}

namespace {

// The answer by its button where it is one.
std::string AnswerText(std::int32_t answer) {
  switch (answer) {
    case IDOK: return "OK";
    case IDCANCEL: return "Cancel";
    case IDABORT: return "Abort";
    case IDRETRY: return "Retry";
    case IDIGNORE: return "Ignore";
    case IDYES: return "Yes";
    case IDNO: return "No";
    default: return std::to_string(answer);
  }
}

// The window as a person sees it, on one line: its title in brackets, as zvxl draws a window,
// and a box's text.
std::string Describe(const ModalRequest& request, std::string_view title) {
  std::string line = "[" + std::string(title) + "]";
  if (request.kind == ModalKind::Dialog) return line;
  std::string text = request.text;
  std::replace(text.begin(), text.end(), '\n', ' ');
  return line + " " + text;
}

// The title of a window the service shows no window for: a box's caption, a dialog's name.
std::string_view Title(const ModalRequest& request) {
  return request.kind == ModalKind::Dialog ? request.text : request.caption;
}

void Record(const ModalRequest& request) {
  auto& asked = Service().asked;
  if (asked.size() == kModalRecordLimit) asked.pop_front();
  asked.push_back(request);
}

// The script must not be empty; both callers test that first.
std::int32_t ScriptedAnswer(const ModalRequest& request, std::span<const std::int32_t> buttons) {
  auto& script = Service().script;
  const std::int32_t answer = script.front();
  script.pop_front();
  // Only boxes are checked: a dialog from AskDialog has style 0, whose set is OK alone, so the
  // check would reject a scripted IDCANCEL.
  if (request.kind == ModalKind::MessageBox &&
      std::find(buttons.begin(), buttons.end(), answer) == buttons.end()) {
    WriteDiagnosticLine("scripted answer " + std::to_string(answer) +
                        " is not a button of the box " + Describe(request, Title(request)));
    std::abort();
  }
  return answer;
}

std::int32_t DefaultAnswer(const ModalRequest& request) {
  const std::int32_t answer =
      request.kind == ModalKind::Dialog ? IDCANCEL : DefaultMessageBoxButton(request.style);
  LogUnattendedAnswer(request, answer);
  return answer;
}

std::int32_t Answer(const ModalRequest& request) {
  ModalService& service = Service();
  // Recorded before anyone answers, so a request comes ahead of those its presenter brings up.
  Record(request);
  if (service.presenter)
    if (const std::optional<std::int32_t> answer = service.presenter(request)) return *answer;
  return service.script.empty() ? DefaultAnswer(request)
                                : ScriptedAnswer(request, MessageBoxButtons(request.style));
}

// Takes the list by value, so a box brought up while these show cannot change what the loop walks.
// The answers are dropped because the callers were already told IDOK.
void AnswerAll(std::vector<ModalRequest> requests) {
  for (const ModalRequest& request : requests) Answer(request);
}

}  // namespace

std::int32_t AskModal(ModalRequest request) {
  ModalService& service = Service();
  // Tested first, so a box with an unknown set is not recorded, uses up no scripted answer and
  // leaves a hold as it is.
  if (request.kind == ModalKind::MessageBox && MessageBoxButtons(request.style).empty()) {
    SetLastError(ERROR_INVALID_MSGBOX_STYLE);
    return 0;
  }
  // Filled in before the box may be held, so a held box keeps the main window and application name
  // of the moment it was asked.
  if (request.owner == kNoWindow) request.owner = service.main_window;
  if (request.caption.empty()) request.caption = service.application_name;
  if (service.held) {
    if (request.kind == ModalKind::MessageBox && (request.style & MB_TYPEMASK) == MB_OK) {
      service.held->push_back(std::move(request));
      return IDOK;
    }
    // The hold is emptied before its boxes show, while it stays in force: an OK-only box they
    // bring up lands in the fresh list instead of being shown twice.
    AnswerAll(std::exchange(*service.held, {}));
  }
  return Answer(request);
}

HeldBoxes::HeldBoxes() : outer_(std::exchange(Service().held, &boxes_)) {}

// Restoring the outer hold is right only if guards end in the reverse order of their making, as
// scoped ones do.
HeldBoxes::~HeldBoxes() { Service().held = outer_; }

// Not holding while they show: a box they bring up is the outer hold's, or shown.
void HeldBoxes::Show() {
  std::vector<ModalRequest>* const holding = std::exchange(Service().held, outer_);
  AnswerAll(std::exchange(boxes_, {}));
  // Puts back the hold found on entry, not this one, so calling Show on an outer guard leaves an
  // inner one in force.
  Service().held = holding;
}

std::int32_t MessageBox(HWND owner, std::string_view text, std::string_view caption,
                        std::uint32_t style) {
  return AskModal({ModalKind::MessageBox, owner, std::string(text), std::string(caption), style});
}

std::int32_t AfxMessageBox(std::string_view text, std::uint32_t style) {
  return MessageBox(kNoWindow, text, {}, style);
}

// The name travels as the text, since AskModal fills the empty caption with the application name;
// Title therefore reads a dialog's text.
std::int32_t AskDialog(std::string_view name, HWND owner) {
  return AskModal({ModalKind::Dialog, owner, std::string(name), {}, 0});
}

void SetModalPresenter(ModalPresenter presenter) { Service().presenter = presenter; }

std::optional<std::int32_t> TakeScriptedAnswer(const ModalRequest& request) {
  if (Service().script.empty()) return std::nullopt;
  return ScriptedAnswer(request, MessageBoxButtons(request.style));
}

void LogUnattendedAnswer(const ModalRequest& request, std::int32_t answer, std::string_view title) {
  WriteDiagnosticLine(Describe(request, title.empty() ? Title(request) : title) + " -> " +
                      AnswerText(answer));
}

void SetMainWindow(HWND window) { Service().main_window = window; }
HWND MainWindow() { return Service().main_window; }

void SetApplicationName(std::string name) { Service().application_name = std::move(name); }
const std::string& ApplicationName() { return Service().application_name; }

void QueueModalAnswer(std::int32_t answer) { Service().script.push_back(answer); }
std::size_t PendingModalAnswers() { return Service().script.size(); }

// Returns a copy, so later requests or ClearAskedModals do not touch a list already taken.
std::vector<ModalRequest> AskedModals() {
  const auto& asked = Service().asked;
  return {asked.begin(), asked.end()};
}

// Forgets the record only; queued answers stay in the script.
void ClearAskedModals() { Service().asked.clear(); }

}  // namespace win
