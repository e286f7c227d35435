/*
 * Holds a log file descriptor that copies of CBlackBox share. StartLogging opens it through
 * OpenLogFile, which writes the header, and LogMessage passes each line to Write. Text keeps plain
 * line feeds until Write turns them into CR LF. A null file_ means no log is open, and Write
 * relies on its callers to have ruled that out.
 */
#include "common/black_box.h"

#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <filesystem>
#include <iomanip>
#include <locale>
#include <sstream>

namespace {

constexpr std::string_view kLineEnd = "\n";
constexpr std::string_view kHeader = "Log file creation - ";
constexpr const char* kHeaderTimeFormat = "%A, %B %d, %Y, %H:%M:%S";

std::string LocalTimeText() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  std::ostringstream text;
  // The classic locale keeps the day and month names English whatever locale the process has set.
  text.imbue(std::locale::classic());
  text << std::put_time(&local, kHeaderTimeFormat);
  return text.str();
}

// The file is written as the platform's text files are: every line feed becomes CR LF.
std::string WindowsText(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 8);
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

bool FolderExists(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string_view::npos) return true;
  const std::string home = win::HomeFolder();
  if (home.empty()) return false;
  std::error_code ignored;
  const auto folder = std::filesystem::path(home) / path.substr(0, slash);
  // symlink_status does not follow a link, so a folder that is itself a symbolic link counts as
  // absent.
  return std::filesystem::is_directory(std::filesystem::symlink_status(folder, ignored));
}

}  // namespace

CBlackBox::~CBlackBox() { CloseLogFile(); }

void CBlackBox::StartLogging(std::string_view path) {
  if (file_ && path == path_) return;
  OpenLogFile(path);
}

void CBlackBox::LogMessage(std::string_view text) {
  if (!file_) return;
  std::string line(text);
  line += kLineEnd;
  Write(line);
}

bool CBlackBox::OpenLogFile(std::string_view path) {
  // Tested before the close, so an empty path leaves the current log open, while any later failure
  // leaves none.
  if (path.empty()) return false;
  CloseLogFile();
  if (!FolderExists(path)) return false;
  win::UniqueFd fd;
  if (win::OpenHomeFile(path, win::HomeFileMode::kTruncate, fd) != win::ERROR_SUCCESS)
    return false;
  file_ = std::make_shared<win::UniqueFd>(std::move(fd));
  Write(std::string(kHeader) + LocalTimeText() + std::string(kLineEnd));
  return true;
}

bool CBlackBox::CloseLogFile() {
  const std::shared_ptr<win::UniqueFd> file = std::move(file_);
  file_.reset();
  // The count includes the local pointer, so above 1 another copy still uses the descriptor and it
  // must stay open.
  if (!file || file.use_count() > 1) return true;
  return ::close(file->release()) == 0;
}

void CBlackBox::Write(std::string_view text) {
  const std::string bytes = WindowsText(text);
  std::string_view rest = bytes;
  while (!rest.empty()) {
    const ssize_t written = ::write(file_->get(), rest.data(), rest.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;  // dropped: the log never fails its caller
    rest.remove_prefix(static_cast<std::size_t>(written));
  }
}
