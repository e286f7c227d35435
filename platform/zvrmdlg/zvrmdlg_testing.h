// The user's choice in the connection dialogs, for tests: given when the dialog is answered OK.
#pragma once

#include <string>

namespace zvrmdlg::testing {

void SetConnectionChoice(std::string connection);

}  // namespace zvrmdlg::testing
