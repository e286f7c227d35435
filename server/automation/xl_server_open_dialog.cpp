// The cube and report open dialog of the data server's dialog library, and the question for a
// cube that is not where a workbook knew it.
#include <unistd.h>

#include <algorithm>
#include <span>

#include "nodes/cube/bes_stream.h"
#include "server/automation/server_module.h"
#include "server/automation/xl_server.h"
#include "server/automation/xl_server_dialogs.h"
#include "win/modal.h"
#include "win/temp_file.h"
#include "zvds/zvds.h"
#include "zvrmdlg/zvrmdlg.h"

namespace {

constexpr std::uint8_t kRequestType = 9;
constexpr std::uint8_t kAnswerType = 11;
constexpr std::uint16_t kStatusBadAnswer = 3;
constexpr std::uint16_t kStatusNotChosen = 2;

// The process's current directory, as the dialog starts in it.
std::string CurrentFolder() {
  char folder[win::MAX_PATH + 1] = {};
  if (!::getcwd(folder, sizeof folder)) return {};
  return folder;
}

// A block the other side gives: as long as its first bytes say, never longer than a block may be.
std::span<const std::uint8_t> ReceivedBlock(const std::uint8_t* bytes) {
  std::size_t length = 0;
  for (int i = 0; i < 4; ++i) length = (length << 8) | bytes[i];
  return std::span(bytes, std::min(length, BESStream::kMaxLength));
}

// The group of cube files: where to look and what the data server can open.
void WriteCubeGroup(BESStream& request, std::string_view title) {
  request.WriteUserMark(2);
  request.WriteString(CurrentFolder());
  request.WriteString("");
  request.WriteString(title);
}

// The answer handed back to the dialog library whichever way it is read.
class DialogAnswer {
public:
  explicit DialogAnswer(const std::uint8_t* bytes) : bytes_(bytes) {}
  ~DialogAnswer() { zvdsReleaseDialogAnswer(bytes_); }
  DialogAnswer(const DialogAnswer&) = delete;
  DialogAnswer& operator=(const DialogAnswer&) = delete;

  BESStream Stream() const { return BESStream(ReceivedBlock(bytes_)); }

private:
  const std::uint8_t* bytes_;
};

}  // namespace

std::vector<std::uint8_t> XLServer::BuildOpenDialogRequest(bool offer_reports) const {
  BESStream request(kRequestType, 1);
  if (install_type_ == 2) {
    WriteCubeGroup(request, ServerString(IDS_ENTERPRISE_SERVER));
  } else {
    if (offer_reports) {
      request.WriteUserMark(0);
      request.WriteUserMark(3);
      request.WriteString(ServerString(IDS_CHOOSE_A_REPORT));
      request.WriteString(ServerString(IDS_PORTABLE_REPORTS) + " (*.zvx)|*.zvx");
      request.WriteFlag(1);
      request.WriteUserMark(1);
    }
    WriteCubeGroup(request, ServerString(IDS_CUBES_GROUP) + " (*.mdc)");
  }
  const std::uint8_t* file_types = nullptr;
  if (zvdsGetFileTypes(0, &file_types) == ZVDS_OK && file_types)
    request.Append(ReceivedBlock(file_types));
  request.Close();
  return {request.GetData(), request.GetData() + request.GetLength()};
}

std::uint16_t XLServer::ShowOpenDialog(std::string& location, bool offer_reports,
                                       bool& second_flag) {
  const std::vector<std::uint8_t> request = BuildOpenDialogRequest(offer_reports);
  const std::uint8_t* answer = nullptr;
  const std::uint16_t status =
      zvdsOpenDialog(win::MainWindow(), request.empty() ? nullptr : request.data(), &answer);
  if (status != 0) return status;
  if (!answer) return kStatusBadAnswer;
  const DialogAnswer held(answer);
  BESStream stream = held.Stream();
  // An answer that cannot be read chose nothing.
  if (stream.Validate(kAnswerType, 1) != BESStream::kOk || stream.ReadMark() != 0)
    return kStatusBadAnswer;
  std::string chosen;
  std::int32_t first = 0, second = 0;
  if (stream.ReadString(chosen) != BESStream::kOk || stream.ReadFlag(first) != BESStream::kOk ||
      stream.ReadFlag(second) != BESStream::kOk)
    return kStatusBadAnswer;
  location = std::move(chosen);
  second_flag = first == 0 && second != 0;
  return 0;
}

std::uint16_t XLServer::FindMissingCube(std::string& location, bool& report) {
  std::uint16_t status = 0;
  if (!location.empty()) {
    location = RunMissingCubeDialog(location, install_type_ == 2);
    if (location.empty()) status = kStatusBadAnswer;
  } else {
    bool second_flag = false;
    status = ShowOpenDialog(location, true, second_flag);
    if (second_flag) report = true;
  }
  if (status == kStatusBadAnswer) {
    location.clear();
    status = kStatusNotChosen;
  }
  return status;
}
