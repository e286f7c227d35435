// The user's choices in the dialogs, for tests: given when a dialog is answered OK.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace zvrmdlg::testing {

void SetConnectionChoice(std::string connection);

// What the open dialog answers on OK: the location and its two flags.
void SetOpenDialogChoice(std::string location, bool first_flag, bool second_flag);
// The bytes the next OK answers instead of a well-formed block (once; empty: none).
void SetOpenDialogRawAnswer(std::vector<std::uint8_t> bytes);
// The bytes of the last request the open dialog was given (empty: none, or a null request).
std::vector<std::uint8_t> LastOpenDialogRequest();
// Answers not given back yet.
std::size_t LiveDialogAnswers();

}  // namespace zvrmdlg::testing
