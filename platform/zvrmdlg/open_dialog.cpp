/*
 * Runs the open dialog for a caller that passes a parameter block and gets one back. The request
 * is checked and copied, the location is asked for, and the answer is kept in a process-wide state
 * until the caller hands its address to zvdsReleaseDialogAnswer. The testing functions preset that
 * state and read it back.
 */
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "zvds/param_block.h"
#include "zvds/zvds.h"
#include "zvrmdlg/choice_dialog.h"
#include "zvrmdlg/zvrmdlg.h"
#include "zvrmdlg/zvrmdlg_testing.h"

namespace {

constexpr std::uint8_t kRequestType = 9;
constexpr std::uint8_t kAnswerType = 11;
constexpr std::uint32_t kVersion = 1;

struct OpenDialogState {
  std::string location;
  bool first_flag = false;
  bool second_flag = false;
  std::vector<std::uint8_t> last_request;
  std::vector<std::uint8_t> raw_answer;
  // Answers handed out, by the address of their first byte.
  std::map<const std::uint8_t*, std::unique_ptr<std::vector<std::uint8_t>>> answers;
};

OpenDialogState& State() {
  static OpenDialogState state;
  return state;
}

// A copy of the request's own bytes, once its frame, type and version are checked.
bool CopyRequest(const std::uint8_t* request, std::vector<std::uint8_t>& copy) {
  copy.clear();
  // No request is accepted too and leaves the copy empty, as a refused one does.
  if (!request) return true;
  zvds::ParamBlockReader reader;
  std::string explanation;
  if (!reader.Open(request, kRequestType, kVersion, explanation)) return false;
  std::size_t length = 0;
  // The block's first four bytes give its whole length, these four included, high byte first: 00
  // 00 01 02 is 258. They are relied on only after Open has accepted the block.
  for (int i = 0; i < 4; ++i) length = (length << 8) | request[i];
  copy.assign(request, request + length);
  return true;
}

// The bytes stay on the heap where they are while the unique_ptr moves into the map, so `first` is
// both the caller's pointer and the key that releases it.
const std::uint8_t* KeepAnswer(std::vector<std::uint8_t> bytes) {
  auto kept = std::make_unique<std::vector<std::uint8_t>>(std::move(bytes));
  const std::uint8_t* first = kept->data();
  State().answers.emplace(first, std::move(kept));
  return first;
}

}  // namespace

namespace zvrmdlg::testing {

void SetOpenDialogChoice(std::string location, bool first_flag, bool second_flag) {
  OpenDialogState& state = State();
  state.location = std::move(location);
  state.first_flag = first_flag;
  state.second_flag = second_flag;
}

void SetOpenDialogRawAnswer(std::vector<std::uint8_t> bytes) {
  State().raw_answer = std::move(bytes);
}

std::vector<std::uint8_t> LastOpenDialogRequest() { return State().last_request; }

std::size_t LiveDialogAnswers() { return State().answers.size(); }

}  // namespace zvrmdlg::testing

std::uint16_t zvdsOpenDialog(win::HWND parent, const std::uint8_t* request,
                             const std::uint8_t** answer) {
  if (!answer) return ZVDS_E_INVALID_ARGUMENT;
  OpenDialogState& state = State();
  if (!CopyRequest(request, state.last_request)) return ZVDS_E_BAD_PARAMETERS;
  const auto location = zvrmdlg::AskChoice("zvdsOpenDialog", parent, state.location);
  if (!location) return ZVDS_E_CANCELLED;
  // A raw answer replaces the built block, typed location included, and serves once, since the
  // exchange empties it. A cancelled dialog returns earlier and leaves it for the next call.
  if (!state.raw_answer.empty()) {
    *answer = KeepAnswer(std::exchange(state.raw_answer, {}));
    return ZVDS_OK;
  }
  zvds::ParamBlockWriter block(kAnswerType, kVersion);
  block.UserMark(0);
  block.String(*location);
  block.Flag(state.first_flag);
  block.Flag(state.second_flag);
  *answer = KeepAnswer(block.Close());
  return ZVDS_OK;
}

// Erasing the entry frees the bytes; an address that is not a key changes nothing.
void zvdsReleaseDialogAnswer(const std::uint8_t* answer) { State().answers.erase(answer); }
