// Finding a target's file and the target's per-run log: members of CDrillTarget.
#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>

#include "drillthrough/drill_target.h"
#include "drillthrough/dt_module.h"
#include "drillthrough/path_parts.h"
#include "drillthrough/search_roots.h"
#include "win/ascii_case.h"
#include "win/code_page.h"
#include "win/home.h"
#include "win/search_path.h"
#include "win/string_table.h"
#include "win/temp_file.h"

namespace {

// Log names count up to this; past it a run has no log.
constexpr int kMaxLogNumber = 99999;

// A target's path as the file system reads it: UTF-8, and "\" (how targets defined elsewhere
// write paths) a folder separator.
std::string NativePath(const std::string& path) {
  std::string native = win::Windows1252ToUtf8(path);
  std::ranges::replace(native, '\\', '/');
  return native;
}

}  // namespace

void CDrillTarget::GetSearchDirectories(std::vector<std::string>& directories,
                                        std::intptr_t workbook) {
  win::ModuleStateSwitch module(kDTModule);
  if (server_) {
    // The answer is the workbook's folder itself, without a trailing separator.
    const std::string folder = server_->GetDefaultDirectory(workbook);
    if (!folder.empty())
      directories.push_back(CPathParts(WithSeparator(folder)).DriveAndDirectory());
  }
  if (preferences_ && preferences_->GetReplaceDefaultTargetLocation() &&
      !preferences_->GetTargetLocationPath().empty())
    directories.push_back(preferences_->GetTargetLocationPath());
}

int CDrillTarget::ResolveFilename(const std::vector<std::string>& directories,
                                  const std::string& file, std::string& found, int ask_user) {
  const CPathParts parts(file);
  const std::string name = parts.NameAndExtension();
  if (FileExists(file, found)) return true;
  for (const std::string& directory : directories)
    if (!directory.empty() && FileExists(WithSeparator(directory) + name, found)) return true;
  if (FileExists(name, found)) return true;
  char searched[win::MAX_PATH] = {};
  const std::uint32_t length =
      win::SearchPath(nullptr, NativePath(name).c_str(), win::MAX_PATH, searched, nullptr);
  if (length > 0 && length < win::MAX_PATH) {
    found = win::Utf8ToWindows1252(searched);
    return true;
  }
  for (const std::string& root : DrillThroughSearchRoots())
    if (FileExists(root + parts.directory + name, found)) return true;
  if (!ask_user || !server_) return false;
  const std::string picked = server_->LocateFile(name);
  if (picked.empty() || !FileExists(picked, found)) return false;
  if (win::SameName(CPathParts(picked).NameAndExtension(), name)) return true;
  win::ModuleStateSwitch module(kDTModule);
  server_->ShowError(win::LoadString(IDS_DT_INVALID_SELECTION));
  return false;
}

int CDrillTarget::FileExists(const std::string& path, std::string& full_path) {
  if (path.empty()) return false;
  const std::string native = NativePath(path);
  struct stat info {};
  if (::stat(native.c_str(), &info) != 0) return false;
  char resolved[PATH_MAX];
  if (!::realpath(native.c_str(), resolved)) return false;
  full_path = win::Utf8ToWindows1252(resolved);
  return true;
}

std::string CDrillTarget::CreateLogFileName(const std::string& base, const std::string& extension) {
  for (int n = 1; n <= kMaxLogNumber; ++n) {
    char number[16];
    std::snprintf(number, sizeof number, "%03d", n);
    const std::string name = base + number + "." + extension;
    win::UniqueFd file;
    const std::uint32_t status = win::OpenHomeFile(name, win::HomeFileMode::kCreateNew, file);
    if (status == win::ERROR_SUCCESS) return name;
    if (status != win::ERROR_FILE_EXISTS) break;
  }
  return {};
}

CBlackBox* CDrillTarget::GetLogFile() {
  if (!log_) {
    win::ModuleStateSwitch module(kDTModule);
    log_ = std::make_unique<CBlackBox>();
    log_file_name_ = CreateLogFileName(win::LoadString(IDS_DT_LOG_BASE_NAME),
                                       win::LoadString(IDS_DT_LOG_EXTENSION));
    if (!log_file_name_.empty()) log_->OpenLogFile(log_file_name_);
  }
  return log_.get();
}

void CDrillTarget::DeleteLogFile() {
  log_.reset();
  if (preferences_ && preferences_->GetDeleteLogFile() && !log_file_name_.empty())
    win::DeleteHomeFile(log_file_name_);
}

bool CDrillTarget::FindTargetFile(int ask_user, std::intptr_t workbook) {
  std::vector<std::string> directories;
  GetSearchDirectories(directories, workbook);
  std::string found;
  if (!ResolveFilename(directories, identifier_, found, ask_user)) return false;
  identifier_ = found;
  return true;
}

void CDrillTarget::LogRun(const std::string& context) {
  CBlackBox* log = GetLogFile();
  log->LogMessage(link_ ? link_->GetTarget() : std::string());
  log->LogMessage(description_);
  log->LogMessage(context);
  log->CloseLogFile();
  DeleteLogFile();
}
