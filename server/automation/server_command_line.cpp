/*
 * Splits each parameter into a switch mark and a name and passes it to the record's virtual
 * ParseParam, where the server's own switches are handled before the platform's.
 */
#include "server/automation/server_command_line.h"

#include "win/ascii_case.h"

void CCommandLineInfo::ParseParam(const std::string& param, bool flag, bool) {
  if (!flag) return;
  if (win::SameName(param, "Embedding")) run_embedded = true;
  if (win::SameName(param, "Automation")) run_automated = true;
}

void CServerCommandLineInfo::ParseParam(const std::string& param, bool flag, bool last) {
  if (flag) {
    // For "/register /Embedding" the second switch clears register_server again, while
    // run_embedded, which the base only ever sets, becomes true.
    unregister = param == "unregister";
    register_server = param == "register";
  }
  CCommandLineInfo::ParseParam(param, flag, last);
}

void ParseCommandLine(CCommandLineInfo& info, std::span<const std::string> params) {
  for (std::size_t i = 0; i < params.size(); ++i) {
    const std::string& param = params[i];
    const bool flag = !param.empty() && (param.front() == '/' || param.front() == '-');
    info.ParseParam(flag ? param.substr(1) : param, flag, i + 1 == params.size());
  }
}
