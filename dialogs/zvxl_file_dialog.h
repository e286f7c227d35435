// The library's open and save dialog: cube files (".mdc") unless told otherwise, and the window
// beneath repainted where the dialog was when it moves.
#pragma once

#include <cstdint>
#include <string>

#include "ui/file_dialog.h"

class ZVXLFileDialog : public ui::CFileDialog {
public:
  // Long names, an existing file, no read-only box.
  static constexpr std::uint32_t kDefaultFlags =
      ui::OFN_LONGNAMES | ui::OFN_FILEMUSTEXIST | ui::OFN_HIDEREADONLY;

  ZVXLFileDialog(bool open, std::string filter, ui::CWnd* parent);
  ZVXLFileDialog(bool open, std::string default_extension, std::string file_name,
                 std::string filter, std::uint32_t flags, ui::CWnd* parent);

  // The full path the person chose.
  std::string GetTrueFileName() const { return GetPathName(); }

  ui::BOOL OnInitDialog() override;

protected:
  void OnMove();
};
