// The file a command asks a person for when its file is left out: the model's open or save file
// dialog, starting in the folder where the person works.
#pragma once

#include <string>

namespace addin {

struct FileQuestion {
  bool open = true;       // an open dialog (the file must exist), else a save dialog (asks
                          // before replacing a file)
  const char* filter;     // "name|patterns|" pairs
  const char* extension;  // given to a name typed without one
  std::string name = {};  // the name the dialog starts with, in the system's text
};

// The path picked, as the file system names it (UTF-8, as a person types it); a dialog closed
// without a file is an error of `command`.
std::string AskFile(const char* command, const FileQuestion& question);

}  // namespace addin
