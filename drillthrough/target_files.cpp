// Finding a target's file and the target's per-run log: members of CDrillTarget.
#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "drillthrough/drill_target.h"
#include "drillthrough/dt_module.h"
#include "drillthrough/path_parts.h"
#include "drillthrough/search_roots.h"
#include "win/ascii_case.h"
#include "win/code_page.h"
#include "win/home.h"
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

// Whether the path names its own place rather than one inside a folder it is taken from: a
// drive, a path from a root, or a relative path that climbs above where it starts.
bool NamesPlaceOfItsOwn(const std::string& path) {
  if (!CPathParts(path).drive.empty() || (!path.empty() && IsPathSeparator(path.front())))
    return true;
  const std::filesystem::path normal = std::filesystem::path(NativePath(path)).lexically_normal();
  return !normal.empty() && *normal.begin() == "..";
}

// Whether the file, as the file system resolved it, lies below the folder (resolved too), so
// that neither "..", nor a link, takes a search out of the folder.
bool LiesBelow(const std::string& file, const std::string& folder) {
  std::error_code error;
  const std::filesystem::path root = std::filesystem::canonical(NativePath(folder), error);
  if (error) return false;
  const std::filesystem::path path(win::Windows1252ToUtf8(file));
  const auto [rest, in_path] = std::mismatch(root.begin(), root.end(), path.begin(), path.end());
  return rest == root.end() && in_path != path.end();
}

// The message with its "%s" replaced by the text, taken literally.
std::string WithText(std::uint32_t message, const std::string& text) {
  std::string formatted = win::LoadString(message);
  const std::size_t slot = formatted.find("%s");
  if (slot != std::string::npos) formatted.replace(slot, 2, text);
  return formatted;
}

}  // namespace

// The cube's folders first (a sub-cube's parent's too), since a cube and the files its targets
// name are handed around together; then the workbook's and the preferences' folders.
void CDrillTarget::GetSearchDirectories(std::vector<std::string>& directories,
                                        std::intptr_t workbook) {
  win::ModuleStateSwitch module(kDTModule);
  if (server_) {
    for (std::string& cube_folder : server_->GetCubeDirectories(workbook))
      if (!cube_folder.empty()) directories.push_back(std::move(cube_folder));
    // The answer is the workbook's folder itself, without a trailing separator.
    const std::string folder = server_->GetDefaultDirectory(workbook);
    if (!folder.empty())
      directories.push_back(CPathParts(WithSeparator(folder)).DriveAndDirectory());
  }
  if (preferences_ && preferences_->GetReplaceDefaultTargetLocation() &&
      !preferences_->GetTargetLocationPath().empty())
    directories.push_back(preferences_->GetTargetLocationPath());
}

bool CDrillTarget::FindBelow(const std::string& folder, const std::string& relative,
                             std::string& found) {
  std::string full;
  if (folder.empty() || !FileExists(WithSeparator(folder) + relative, full) ||
      !LiesBelow(full, folder))
    return false;
  found = full;
  return true;
}

int CDrillTarget::ResolveFilename(const std::vector<std::string>& directories,
                                  const std::string& file, std::string& found, int ask_user) {
  const CPathParts parts(file);
  const std::string name = parts.NameAndExtension();
  const bool own_place = NamesPlaceOfItsOwn(file);
  if (!own_place)
    for (const std::string& directory : directories)
      if (FindBelow(directory, file, found)) return true;
  for (const std::string& directory : directories)
    if (FindBelow(directory, name, found)) return true;
  // Below a root, the file keeps the folders its path names, without drive or leading separator.
  std::string below = parts.directory;
  below.erase(0, below.find_first_not_of("\\/"));
  for (const std::string& root : DrillThroughSearchRoots())
    if (FindBelow(root, below + name, found)) return true;
  if (!ask_user || !server_) return false;
  win::ModuleStateSwitch module(kDTModule);
  if (own_place) {
    server_->ShowError(WithText(IDS_DT_OUTSIDE_FOLDERS, file));
    return false;
  }
  // After Cancel the dialog answers the name it was given, which is no file the user picked.
  const std::string picked = server_->LocateFile(name);
  if (picked.empty() || picked == name || !FileExists(picked, found)) return false;
  if (win::SameName(CPathParts(picked).NameAndExtension(), name)) return true;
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
  if (!ResolveFilename(directories, listed_identifier_, found, ask_user)) return false;
  identifier_ = found;
  return true;
}

bool CDrillTarget::FindOrNameTargetFile(int ask_user, std::intptr_t workbook) {
  std::vector<std::string> directories;
  GetSearchDirectories(directories, workbook);
  std::string found;
  if (ResolveFilename(directories, listed_identifier_, found, 0)) {
    identifier_ = found;
    return true;
  }
  if (NamesPlaceOfItsOwn(listed_identifier_)) {
    if (ask_user && server_) server_->ShowError(WithText(IDS_DT_OUTSIDE_FOLDERS, listed_identifier_));
    return false;
  }
  if (!directories.empty()) identifier_ = WithSeparator(directories.front()) + listed_identifier_;
  return true;
}

std::string CDrillTarget::ShownFile(std::intptr_t workbook) {
  std::vector<std::string> directories;
  GetSearchDirectories(directories, workbook);
  std::string found;
  if (ResolveFilename(directories, listed_identifier_, found, 0)) return found;
  return WithText(NamesPlaceOfItsOwn(listed_identifier_) ? IDS_DT_FILE_REFUSED
                                                         : IDS_DT_FILE_NOT_FOUND,
                  listed_identifier_);
}

void CDrillTarget::FindShownFile(std::intptr_t workbook) {
  win::ModuleStateSwitch module(kDTModule);
  shown_file_ = ShownFile(workbook);
}

void CDrillTarget::LogRun(const std::string& context) {
  CBlackBox* log = GetLogFile();
  log->LogMessage(link_ ? link_->GetTarget() : std::string());
  log->LogMessage(description_);
  log->LogMessage(context);
  log->CloseLogFile();
  DeleteLogFile();
}
