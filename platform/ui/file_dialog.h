// The open and save file dialogs on the window model: a file-name edit (1152) with its label
// (1090), the file types of the filter in a combo (1136) with its label (1089), the files of the
// folder that match the chosen type (1120) and the folder (1121, shown as its path). A person
// types a name or path; OK checks it as the flags ask (the folder must exist, an open dialog's
// file must exist, a save dialog asks before replacing a file) and gives a name without an
// extension the default one, or, while another type than the first is chosen, the extension
// that type's pattern names ("*.mdc"; "*.*" names none).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ui/controls/list_box.h"
#include "ui/dialog.h"

namespace ui {

inline constexpr std::uint32_t OFN_READONLY = 0x00000001;
inline constexpr std::uint32_t OFN_OVERWRITEPROMPT = 0x00000002;
inline constexpr std::uint32_t OFN_HIDEREADONLY = 0x00000004;
inline constexpr std::uint32_t OFN_SHOWHELP = 0x00000010;
inline constexpr std::uint32_t OFN_ENABLETEMPLATE = 0x00000040;
inline constexpr std::uint32_t OFN_PATHMUSTEXIST = 0x00000800;
inline constexpr std::uint32_t OFN_FILEMUSTEXIST = 0x00001000;
inline constexpr std::uint32_t OFN_EXPLORER = 0x00080000;
inline constexpr std::uint32_t OFN_LONGNAMES = 0x00200000;

inline constexpr int kFileNameLabel = 1090;
inline constexpr int kFileNameEdit = 1152;
inline constexpr int kFileTypeLabel = 1089;
inline constexpr int kFileTypeCombo = 1136;
inline constexpr int kFileList = 1120;
inline constexpr int kFolderList = 1121;

// At most this many files are listed; the name edit reaches any other.
inline constexpr std::size_t kMaxListedFiles = 500;

class CFileDialog : public CDialog {
public:
  // The filter is pairs of "name|patterns|" ended by "|", patterns separated by ";".
  CFileDialog(bool open, std::string default_extension = {}, std::string file_name = {},
              std::uint32_t flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, std::string filter = {},
              CWnd* parent = nullptr);

  // The path chosen as the dialog's text holds it (the system's character set).
  std::string GetPathName() const { return path_; }
  // The same path as the file system names it: the folder's bytes, and a listed file's own name
  // or the typed one in UTF-8. A listed name that the list shows escaped is its file's exactly.
  std::string GetFilePath() const { return file_path_; }
  std::string GetFileName() const;
  std::string GetFileExt() const;

  struct Options {
    std::uint32_t Flags = 0;
    std::string lpstrInitialDir;  // empty: the current directory
    std::string lpstrTitle;       // empty: "Open" or "Save As"
  };
  Options m_ofn;

  BOOL OnInitDialog() override;
  void OnOK() override;

protected:
  bool m_bOpenFileDialog;

private:
  // The folder names are read in: the initial one, or the current directory.
  std::string Folder() const;
  void ListFiles();
  // The name of the file the text in the name edit stands for, in the file system's bytes.
  std::string FileNameOf(const std::string& text) const;
  // The extension a name typed without one is given.
  std::string ExtensionToAdd() const;

  CComboBox types_;
  CListBox files_;
  CListBox folders_;
  std::string default_extension_;
  std::string file_name_;
  std::vector<std::pair<std::string, std::string>> filters_;  // name, patterns
  std::string path_;
  std::string file_path_;
  std::vector<std::pair<std::string, std::string>> listed_;  // the list's text, the file's name
};

// A file's name as the list shows it, in the system's text: as it is when it is well-formed UTF-8
// of characters the system's set holds, with no control character and no backslash; else with
// each byte that cannot stand for itself written \xHH and a backslash \\, so that no two names
// look alike and none breaks the list's line.
std::string ListedFileName(std::string_view name);

}  // namespace ui
