// The add-in's commands, as a person types them at the shell: each a name, its arguments and a
// one-line help.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace addin {

class AddInSession;
class WindowOutcomes;

struct CommandContext {
  AddInSession& session;
  std::ostream& out;
  bool quit = false;
  // A person answers at a terminal: quit asks before changes not saved are dropped.
  bool at_terminal = false;
  // While a command runs: what the windows it opened were answered.
  const WindowOutcomes* windows = nullptr;
};

// Runs one command, its name first; raises CommandError, or the platform's exception of a
// request that failed.
void RunCommand(CommandContext& context, const std::vector<std::string>& words);

}  // namespace addin
