#include "addin/file_question.h"

#include "addin/addin_session.h"
#include "ui/file_dialog.h"

namespace addin {

std::string AskFile(const char* command, const FileQuestion& question) {
  const std::uint32_t flags = ui::OFN_LONGNAMES | ui::OFN_HIDEREADONLY |
                              (question.open ? ui::OFN_FILEMUSTEXIST : ui::OFN_OVERWRITEPROMPT);
  ui::CFileDialog dialog(question.open, question.extension, question.name, flags, question.filter);
  if (dialog.DoModal() != ui::IDOK)
    throw CommandError(std::string(command) + ": no file was chosen");
  // The dialog holds the system's text; the file system takes the bytes a person types, or those
  // of the file the person picked from the list.
  return dialog.GetFilePath();
}

}  // namespace addin
