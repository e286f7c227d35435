/*
 * Asks the user for a news item name and some switches, has the caller's callback produce the
 * document, and stores it as an XML file in the portal folder below the home folder.
 * zvPublishToMarqen runs these steps in order and leaves an outcome text for each way it can end.
 * Its calls are kept in one static list, which the testing functions expose and clear. ListPortal
 * reads back what Store has written, with paths in the same form.
 */
#include "outside/publishing_utility.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "outside/publishing_utility_testing.h"
#include "ui/dialog.h"
#include "ui/resource_file.h"
#include "win/code_page.h"
#include "win/home.h"
#include "win/modal.h"

namespace outside {

namespace {

// These numbers stand again as literals in the template text of EnterTemplate; the two must be
// changed together.
constexpr int kNewsItemEdit = 1001;
constexpr int kCurrencyCheck = 1002;
constexpr int kLongNamesCheck = 1003;
constexpr int kSuppressionCheck = 1004;
constexpr int kSwapCheck = 1005;
constexpr int kTargetStatic = 1006;

// A file name the portal stores is one part of a path, of a length every file system takes.
constexpr std::size_t kMaxNameBytes = 200;

std::vector<testing::PublishCall>& Calls() {
  static std::vector<testing::PublishCall> calls;
  return calls;
}

void EnterTemplate() {
  // A static initializer runs once, so the template is loaded at the first publish and not again.
  // It must be in place before a PublishDialog is shown, which finds it by name.
  static const bool entered =
      ui::LoadResources(
          "dialog 0 ZVCPublish \"Publish to Marqen\" 0 0 260 120\n"
          "  Static 1006 \"\" 7 7 246 8\n"
          "  Static IDC_STATIC \"&News item:\" 7 23 60 8\n"
          "  Edit 1001 \"\" 70 21 183 12 WS_TABSTOP WS_BORDER\n"
          "  Button 1002 \"&Convert currencies\" 7 41 150 10 BS_AUTOCHECKBOX WS_TABSTOP\n"
          "  Button 1003 \"&Long names\" 7 53 150 10 BS_AUTOCHECKBOX WS_TABSTOP\n"
          "  Button 1004 \"&Suppress empty rows and columns\" 7 65 150 10 BS_AUTOCHECKBOX "
          "WS_TABSTOP\n"
          "  Button 1005 \"S&wap rows and columns\" 7 77 150 10 BS_AUTOCHECKBOX WS_TABSTOP\n"
          "  Button IDOK \"Publish\" 149 99 50 14 BS_DEFPUSHBUTTON WS_TABSTOP\n"
          "  Button IDCANCEL \"Cancel\" 203 99 50 14 WS_TABSTOP\n"
          "end\n")
          .empty();
  (void)entered;
}

// The switches of a deployment record, each with its check box.
constexpr std::pair<int, std::uint32_t ZVCDeployment::*> kSwitches[] = {
    {kCurrencyCheck, &ZVCDeployment::currency},
    {kLongNamesCheck, &ZVCDeployment::long_short_names},
    {kSuppressionCheck, &ZVCDeployment::suppression},
    {kSwapCheck, &ZVCDeployment::swap_row_column},
};

// Works on copies of the name and the switches. Only OnOK changes them, so a cancelled dialog
// leaves the caller's values alone.
class PublishDialog : public ui::CDialog {
public:
  PublishDialog(ui::CWnd* parent, std::string target, std::string news_item,
                const ZVCDeployment& deployment)
      : CDialog("ZVCPublish", parent),
        target_(std::move(target)),
        news_item_(std::move(news_item)),
        deployment_(deployment) {}

  ui::BOOL OnInitDialog() override {
    SetDlgItemText(kTargetStatic, target_);
    SetDlgItemText(kNewsItemEdit, news_item_);
    // Any non-zero switch shows as checked, and OnOK writes back plain 1 or 0: a value of 5 left
    // checked returns as 1.
    for (const auto& [id, field] : kSwitches) CheckDlgButton(id, deployment_.*field ? 1 : 0);
    return CDialog::OnInitDialog();
  }

  void OnOK() override {
    news_item_ = GetDlgItemText(kNewsItemEdit);
    for (const auto& [id, field] : kSwitches) deployment_.*field = IsDlgButtonChecked(id) ? 1 : 0;
    CDialog::OnOK();
  }

  const std::string& news_item() const { return news_item_; }
  const ZVCDeployment& deployment() const { return deployment_; }

private:
  std::string target_;
  std::string news_item_;
  ZVCDeployment deployment_;
};

// The name as one part of a path in the portal; empty when it cannot be one.
std::string PortalName(const std::string& text) {
  // Converted first, because the length limit counts UTF-8 bytes: 100 accented letters of two
  // bytes each just fit, 101 do not.
  const std::string name = win::Windows1252ToUtf8(text);
  // Without the cast, bytes of accented letters would be negative where char is signed, and would
  // be refused as control characters. A slash would split the name into two path parts.
  const bool bad_byte = std::ranges::any_of(
      name, [](char c) { return c == '/' || static_cast<unsigned char>(c) < 0x20; });
  // "." and ".." would name a folder already on the path instead of a new entry.
  if (name.empty() || name == "." || name == ".." || bad_byte || name.size() > kMaxNameBytes)
    return {};
  return name;
}

// Stores the document; the path below the portal folder, empty when it could not be stored.
std::string Store(const std::string& server, const std::string& cube, const std::string& news_item,
                  const std::string& document) {
  const std::string parts[] = {PortalName(server), PortalName(cube), PortalName(news_item)};
  if (std::ranges::any_of(parts, &std::string::empty)) {
    win::AfxMessageBox(
        "The server, cube or news item cannot be stored in the portal: \"" + news_item + "\".",
        win::MB_OK | win::MB_ICONEXCLAMATION);
    return {};
  }
  // The portal lists no document whose file name begins with "." (its writes in progress are
  // named so), so such a news item would be stored where nobody sees it.
  if (parts[2].front() == '.') {
    win::AfxMessageBox("A news item's name cannot begin with \".\": \"" + news_item + "\".",
                       win::MB_OK | win::MB_ICONEXCLAMATION);
    return {};
  }
  // Server "s1", cube "sales" and item "May" give "s1/sales/May.xml". The portal prefix is added
  // only for writing, so the returned path is relative to the portal folder.
  const std::string path = parts[0] + "/" + parts[1] + "/" + parts[2] + ".xml";
  if (win::WriteHomeFileAtomically("portal/" + path, document) != win::ERROR_SUCCESS) {
    win::AfxMessageBox("The portal could not store the news item.",
                       win::MB_OK | win::MB_ICONEXCLAMATION);
    return {};
  }
  return path;
}

}  // namespace

// Returns 1 only when a document was stored, else 0. The pointers deployment, currency_mode and
// news_item may be null.
std::int32_t zvPublishToMarqen(win::HWND parent, const std::string& cube, const std::string& server,
                               ZVCPublishCallback callback, void* context,
                               const std::vector<std::string>& dimension_codes,
                               const std::vector<std::string>& dimension_titles,
                               ZVCDeployment* deployment, std::int32_t* currency_mode,
                               std::int32_t flag, std::string* news_item) {
  // Records the arguments as they came in, before the dialog can change them, with defaults for
  // null pointers. currency_mode and flag are recorded and used no further.
  testing::PublishCall& call = Calls().emplace_back(testing::PublishCall{
      parent, cube, server, dimension_codes, dimension_titles,
      deployment ? *deployment : ZVCDeployment{}, currency_mode ? *currency_mode : 0, flag,
      news_item ? *news_item : std::string(), std::string()});
  EnterTemplate();
  // A missing or empty news item is proposed under the cube's name.
  const std::string proposed = news_item && !news_item->empty() ? *news_item : cube;
  PublishDialog dialog(ui::CWnd::FromHandle(parent), server + " / " + cube, proposed,
                       call.deployment);
  if (dialog.DoModal() != ui::IDOK) {
    call.outcome = "cancelled";
    return 0;
  }
  // Written back before the callback runs, so that it sees the switches the user chose. The caller
  // keeps these values even if no document results or the portal refuses it.
  if (news_item) *news_item = dialog.news_item();
  if (deployment) *deployment = dialog.deployment();
  std::string document;
  // A missing callback, a false result and an empty document all end the same way, with nothing
  // stored.
  if (!callback || !callback(context, document, deployment) || document.empty()) {
    call.outcome = "no document";
    return 0;
  }
  const std::string stored = Store(server, cube, dialog.news_item(), document);
  call.outcome = stored.empty() ? "refused" : "published " + stored;
  return stored.empty() ? 0 : 1;
}

std::string PortalFolder() {
  const std::string home = win::HomeFolder();
  // Stays empty without a home folder, so that ListPortal does not search "/portal" at the root of
  // the file system.
  return home.empty() ? home : home + "/portal";
}

std::vector<std::string> ListPortal() {
  std::vector<std::string> documents;
  const std::filesystem::path folder = PortalFolder();
  std::error_code error;
  if (folder.empty() || !std::filesystem::is_directory(folder, error)) return documents;
  // The error_code overloads report failures without throwing. The walk stops at the first error
  // and keeps what it has found so far.
  for (std::filesystem::recursive_directory_iterator it(folder, error), end; !error && it != end;
       it.increment(error)) {
    // A file named just ".xml" has no extension by the library's rules. The dot test leaves out
    // names such as ".a.xml".
    if (it->is_regular_file(error) && it->path().extension() == ".xml" &&
        it->path().filename().string().front() != '.')
      documents.push_back(it->path().lexically_relative(folder).string());
  }
  // Directory order is unspecified, so sorting gives callers a stable list.
  std::ranges::sort(documents);
  return documents;
}

namespace testing {

// Returns the live list, not a snapshot: later publishes show up in it, and clearing it
// invalidates references to its entries.
const std::vector<PublishCall>& PublishCalls() { return Calls(); }
void ClearPublishCalls() { Calls().clear(); }

}  // namespace testing

}  // namespace outside
