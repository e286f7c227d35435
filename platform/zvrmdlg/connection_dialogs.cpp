/*
 * Asks for a cube or connection and writes it to the caller's buffer as a null-terminated string,
 * returning 1, or 0 when nothing was written. The edit starts with the stored choice, and the
 * answer is resolved against the start folder before its length is checked.
 */
#include <cstring>
#include <string>

#include "zvrmdlg/choice_dialog.h"
#include "zvrmdlg/zvrmdlg.h"
#include "zvrmdlg/zvrmdlg_testing.h"

namespace {

constexpr std::int32_t kCauseTooLong = 1;

std::string& Choice() {
  static std::string choice;
  return choice;
}

// A relative file name is taken from the folder the dialogs start in.
std::string Resolve(const std::string& choice, const char* start_folder,
                    std::uint32_t folder_size) {
  if (choice.empty() || choice.front() == '/' || choice.rfind("ZVDSRemote;", 0) == 0 ||
      !start_folder || folder_size == 0)
    return choice;
  // Bounded by folder_size, so a folder that fills its buffer without a terminating null is not
  // read past its end.
  const std::string folder(start_folder, strnlen(start_folder, folder_size));
  if (folder.empty()) return choice;
  // Both "/data" and "/data/" turn "a.cub" into "/data/a.cub".
  return folder + (folder.back() == '/' ? "" : "/") + choice;
}

}  // namespace

namespace zvrmdlg::testing {
void SetConnectionChoice(std::string connection) { Choice() = std::move(connection); }
}  // namespace zvrmdlg::testing

std::int32_t zvdsConnectionDialogs(win::HWND parent, char* result, std::uint32_t result_size,
                                   char* start_folder, std::uint32_t folder_size,
                                   std::int32_t* cause, std::int32_t) {
  if (cause) *cause = 0;
  if (!result || result_size == 0) return 0;
  const auto choice = zvrmdlg::AskChoice("zvdsConnectionDialogs", parent, Choice());
  if (!choice) return 0;
  const std::string connection = Resolve(*choice, start_folder, folder_size);
  // The terminating null needs a byte too: a result_size of 10 takes at most 9 characters. A
  // longer text is refused, not cut, and `result` stays untouched.
  if (connection.size() >= result_size) {
    if (cause) *cause = kCauseTooLong;
    return 0;
  }
  std::memcpy(result, connection.c_str(), connection.size() + 1);
  return 1;
}
