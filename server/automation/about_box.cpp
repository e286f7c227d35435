#include "server/automation/about_box.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string_view>

#include "server/automation/server_bitmaps.h"
#include "server/automation/server_module.h"
#include "server/automation/server_resources.h"
#include "server/automation/server_settings.h"
#include "win/last_error.h"
#include "win/launcher.h"
#include "win/modal.h"
#include "win/registry.h"

namespace {

constexpr const char* kSystemInfoKey = "SOFTWARE\\MICROSOFT\\SHARED TOOLS\\MSINFO";
constexpr std::uint32_t kSystemInfoPathSize = 512;

// The registry's path of the system information program; empty when it has none that fits.
std::string SystemInfoPathValue() {
  win::HKEY key = nullptr;
  if (win::RegOpenKeyEx(win::HKEY_LOCAL_MACHINE, kSystemInfoKey, 0, win::KEY_READ, &key) !=
      win::ERROR_SUCCESS)
    return {};
  // A path that does not fit the 512 bytes makes the query fail, so it counts as none rather than
  // being cut.
  std::uint8_t buffer[kSystemInfoPathSize] = {};
  std::uint32_t size = sizeof buffer;
  const bool read =
      win::RegQueryValueEx(key, "Path", nullptr, nullptr, buffer, &size) == win::ERROR_SUCCESS;
  win::RegCloseKey(key);
  if (!read) return {};
  const auto* text = reinterpret_cast<const char*>(buffer);
  // The stored data need not end in a zero, so the length stops at the first zero or at the size
  // read.
  return std::string(text, strnlen(text, size));
}

}  // namespace

std::string VersionText(CProductInfo& info) {
  std::int32_t major = 0, minor = 0, release = 0, build = 0;
  info.GetVersion(major, minor, release, build);
  char text[64];
  // Version 6.6, release 2, build 41 gives 'a' + 2 - 1 = 'b', so "6.6b 41".
  if (release != 0)
    std::snprintf(text, sizeof text, "%d.%d%c %d", major, minor, 'a' + release - 1, build);
  else
    std::snprintf(text, sizeof text, "%d.%d %d", major, minor, build);
  const std::string suffix = info.GetVersionSuffix();
  return suffix.empty() ? text : text + (" - " + suffix);
}

CAboutBox::CAboutBox(CSettings* settings, ui::CWnd* parent) : HelpDialog(settings, IDD, parent) {
  server::EnterResources();
  MapCommand(IDC_SYSTEM_INFO, [this] { OnSystemInfo(); });
  MapCommand(IDC_COPYRIGHT, [this] { OnCopyright(); });
}

CAboutBox::~CAboutBox() = default;

ui::BOOL CAboutBox::OnInitDialog() {
  // Made here and not in the constructor, where a call of the pure virtual method would not reach
  // the subclass.
  m_pProductInfo = CreateProductInfo();
  m_pBitmap = std::make_unique<CTransparentBitmap>(IDB_ABOUT);
  if (!m_pBitmap->SubclassDlgItem(IDC_PICTURE, this)) return ui::FALSE;
  GetDlgItem(IDC_SYSTEM_INFO)->EnableWindow(FindSystemInfoPath());
  if (m_pProductInfo) {
    FillControls();
    SetWindowText(m_pProductInfo->GetAboutTitle());
  }
  return HelpDialog::OnInitDialog();
}

bool CAboutBox::FindSystemInfoPath() {
  // Only a found path is kept; after a failure the next call reads the registry again.
  if (!m_strSystemInfoPath.empty()) return true;
  const std::string path = SystemInfoPathValue();
  std::error_code error;
  // With the error code given, a path that cannot be examined answers false instead of throwing.
  if (path.empty() || !std::filesystem::is_regular_file(path, error)) return false;
  m_strSystemInfoPath = path;
  return true;
}

void CAboutBox::FillControls() {
  CProductInfo& info = *m_pProductInfo;
  std::int32_t year = 0, month = 0, day = 0;
  info.GetBuildDate(year, month, day);
  char date[32];
  std::snprintf(date, sizeof date, "%4d-%02d-%02d", year, month, day);
  SetDlgItemText(IDC_DATE, date);
  SetDlgItemText(IDC_VERSION, VersionText(info));
  const std::string suffix = info.GetProductNameSuffix();
  SetDlgItemText(IDC_NAME, info.GetProductName() + (suffix.empty() ? "" : " - " + suffix));
  SetDlgItemText(IDC_COPYRIGHT_NOTICE, info.GetCopyrightNotice());
  SetDlgItemText(IDC_TRADEMARK_NOTICE, info.GetTrademarkNotice());
  SetDlgItemText(IDC_LEGAL_NOTICE, ServerString(IDS_LEGAL_NOTICE));
}

// No other program runs beside the model, so the system information program is never found
// already open: it is started.
void CAboutBox::OnSystemInfo() {
  if (!FindSystemInfoPath()) return;
  if (win::CreateProcess(m_strSystemInfoPath, win::SW_SHOW)) return;
  win::AfxMessageBox("The system information program could not be started (error " +
                         std::to_string(win::GetLastError()) + ").",
                     win::MB_OK | win::MB_ICONINFORMATION);
}

void CAboutBox::OnCopyright() {
  auto* settings = dynamic_cast<CServerSettings*>(m_pSettings);
  // Settings that are null or of another class give no folder, and the button then does nothing.
  const std::string folder = settings ? settings->GetDocumentationFolder() : std::string();
  if (folder.empty()) return;
  const std::string file =
      (std::filesystem::path(folder) / ServerString(IDS_COPYRIGHT_FILE)).string();
  const std::int32_t result = win::ShellExecute(m_hWnd, "open", file, "", "", win::SW_SHOWNORMAL);
  // ShellExecute reports success as a value above 32; lower ones are error codes.
  if (result > 32) return;
  SERVER_STRING_ID message = IDS_COPYRIGHT_FAILED;
  if (result == win::SE_ERR_FNF) message = IDS_COPYRIGHT_NOT_FOUND;
  if (result == win::SE_ERR_PNF) message = IDS_COPYRIGHT_PATH_NOT_FOUND;
  win::AfxMessageBox(ServerString(message), win::MB_OK | win::MB_ICONEXCLAMATION);
}
