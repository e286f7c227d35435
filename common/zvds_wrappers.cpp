/*
 * Calls the data server and its dialogs with character buffers and copies what comes back into the
 * caller's strings. The outcome of the dialogs is mapped to the three codes below, while the other
 * two functions pass the server's status through.
 */
#include "common/zvds_wrappers.h"

#include <unistd.h>

#include <array>

#include "common/text.h"
#include "zvds/zvds.h"
#include "zvrmdlg/zvrmdlg.h"

namespace {

constexpr std::size_t kDialogBufferSize = 4096;
constexpr std::size_t kListBufferSize = 1024;

constexpr std::uint16_t kChosen = 0;
constexpr std::uint16_t kFailed = 2;
constexpr std::uint16_t kNothingChosen = 3;

// The data server takes the texts as writable buffers.
std::vector<char> WritableText(const std::string& text) {
  std::vector<char> buffer(text.begin(), text.end());
  buffer.push_back('\0');
  return buffer;
}

}  // namespace

std::uint16_t GetConnectionStringFromZVDS(std::string& connection, bool flag, win::HWND parent) {
  std::array<char, kDialogBufferSize> result{};
  std::array<char, kDialogBufferSize> start_folder{};
  // After a failure the buffer's content is unspecified, so the start folder becomes an empty
  // text.
  if (!::getcwd(start_folder.data(), start_folder.size())) start_folder[0] = '\0';
  start_folder.back() = '\0';
  std::int32_t cause = 0;
  if (zvdsConnectionDialogs(parent, result.data(), result.size(), start_folder.data(),
                            start_folder.size(), &cause, flag ? 1 : 0) != 0) {
    // Ends the text inside the buffer even when the dialogs filled all 4096 bytes.
    result.back() = '\0';
    connection = result.data();
    return connection.empty() ? kNothingChosen : kChosen;
  }
  // With a cause, `connection` keeps what the caller passed in.
  if (cause != 0) return kNothingChosen;
  connection.clear();
  return kFailed;
}

std::uint16_t GetDBList(win::HWND window, const std::string& dbms, const std::string& server,
                        std::vector<std::string>& names) {
  std::vector<char> dbms_buffer = WritableText(dbms);
  std::vector<char> server_buffer = WritableText(server);
  std::array<char, kListBufferSize> list{};
  // The server is offered one byte less than the buffer holds, so a list that fills the space
  // still ends in the zero from the initialisation.
  const std::uint16_t status = zvdsGetDBMSList(window, dbms_buffer.data(), server_buffer.data(),
                                               list.data(), kListBufferSize - 1);
  if (status == ZVDS_OK) ChopIntoStrings(list.data(), kListBufferSize, '\t', names);
  return status;
}

std::uint16_t GetCategoryText(std::uint16_t connection, std::uint32_t category_id,
                              std::uint16_t kind, std::string& text) {
  std::uint16_t length = 0;
  if (const std::uint16_t status = zvdsGetTextLength(connection, category_id, kind, &length))
    return status;
  // The extra byte stays zero as terminator, and a length of 0 still gives a valid buffer.
  std::vector<char> buffer(std::size_t{length} + 1, '\0');
  const std::uint16_t status = zvdsGetText(connection, category_id, kind, buffer.data(), length);
  if (status == ZVDS_OK) text = buffer.data();
  return status;
}
