/*
 * Runs a modal file chooser in which a name has two forms: text in the system's character set,
 * which the controls show, and the bytes the file system uses. ListFiles stores both in listed_,
 * the list and the edit carry only the text, and FileNameOf leads back to the bytes when OnOK
 * reads the edit. OnOK completes the name, checks it against the flags and only then fills path_
 * and file_path_, which the getters read. Title and folder in m_ofn must be set before the dialog
 * runs, because OnInitDialog reads them.
 */
#include "ui/file_dialog.h"

#include <fnmatch.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>

#include "ui/controls/list_box.h"
#include "ui/resources.h"
#include "win/code_page.h"
#include "win/modal.h"

namespace ui {

namespace {

constexpr const char* kTemplateName = "#FileDialog";

// Each label stands directly before its control, since the driver finds a control by the label
// just before it in tab order; keep these pairs together.
void AddFileDialogTemplate() {
  AddDialogTemplate(
      {0,
       kTemplateName,
       "",
       WS_CAPTION,
       0,
       {0, 0, 272, 126},
       {{"Static", kFileNameLabel, "File &name:", WS_VISIBLE, {7, 8, 57, 18}},
        {"Edit", kFileNameEdit, "", WS_VISIBLE | WS_TABSTOP, {60, 6, 210, 18}},
        {"Static", kFileTypeLabel, "Files of &type:", WS_VISIBLE, {7, 26, 57, 36}},
        {"ComboBox", kFileTypeCombo, "", WS_VISIBLE | WS_TABSTOP, {60, 24, 210, 84}},
        {"ListBox", kFileList, "", WS_VISIBLE | WS_TABSTOP, {7, 42, 127, 120}},
        {"ListBox", kFolderList, "", WS_VISIBLE | WS_TABSTOP, {130, 42, 210, 120}},
        {"Button", IDOK, "&Open", WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, {215, 6, 265, 20}},
        {"Button", IDCANCEL, "Cancel", WS_VISIBLE | WS_TABSTOP, {215, 24, 265, 38}}}});
}

// Cuts at each bar, then takes the parts two by two up to the first empty name. "A|*.a|B|*.b||"
// splits into A, *.a, B, *.b and an empty part, which gives two pairs; a last name without
// patterns is dropped.
std::vector<std::pair<std::string, std::string>> ParseFilter(std::string_view filter) {
  std::vector<std::string> parts;
  for (std::size_t start = 0; start < filter.size();) {
    const std::size_t bar = std::min(filter.find('|', start), filter.size());
    parts.emplace_back(filter.substr(start, bar - start));
    start = bar + 1;
  }
  std::vector<std::pair<std::string, std::string>> pairs;
  for (std::size_t i = 0; i + 1 < parts.size() && !parts[i].empty(); i += 2)
    pairs.emplace_back(parts[i], parts[i + 1]);
  return pairs;
}

// The one extension the patterns name ("mdc" of "*.mdc"); nothing for several patterns or a
// pattern that names no single extension ("*.*", "*.md?").
std::string SingleExtension(std::string_view patterns) {
  if (!patterns.starts_with("*.")) return {};
  const std::string_view extension = patterns.substr(2);
  if (extension.empty() || extension.find_first_of("*?[;.") != std::string_view::npos) return {};
  return std::string(extension);
}

// Tries the patterns from left to right on the name's raw bytes, not on its listed text; fnmatch
// without flags tells upper case from lower.
bool Matches(const std::string& name, std::string_view patterns) {
  for (std::size_t start = 0; start <= patterns.size();) {
    const std::size_t end = std::min(patterns.find(';', start), patterns.size());
    const std::string pattern(patterns.substr(start, end - start));
    // "*.*" names every file, with or without a dot, as the platform reads it.
    if (pattern == "*.*" || fnmatch(pattern.c_str(), name.c_str(), 0) == 0) return true;
    start = end + 1;
  }
  return false;
}

// The byte as the system's text may show it: not a control byte, not one the set leaves undefined.
bool IsShownAsItIs(char byte) {
  const auto value = static_cast<std::uint8_t>(byte);
  return value >= 0x20 && value != 0x7F && value != '\\' &&
         win::Windows1252CodePoint(value) != win::kReplacementCharacter;
}

// The length of the UTF-8 sequence a lead byte begins; 1 for any other byte.
std::size_t SequenceLength(char lead) {
  const auto value = static_cast<std::uint8_t>(lead);
  if (value >= 0xF0) return 4;
  if (value >= 0xE0) return 3;
  if (value >= 0xC0) return 2;
  return 1;
}

void AppendEscaped(std::string& out, char byte) {
  if (byte == '\\') {
    out += "\\\\";
    return;
  }
  // Holds the backslash, the x, two digits and the terminator. Without the cast to an unsigned
  // byte, a negative char would widen to eight digits.
  char hex[5];
  std::snprintf(hex, sizeof hex, "\\x%02X", static_cast<unsigned>(static_cast<std::uint8_t>(byte)));
  out += hex;
}

}  // namespace

std::string ListedFileName(std::string_view name) {
  const std::optional<std::string> exact = win::ExactWindows1252(name);
  if (exact && std::ranges::all_of(*exact, IsShownAsItIs)) return *exact;
  // The name as a whole did not pass, so each character is judged alone. E4 B8 AD, a character
  // outside the set, has its lead byte escaped first; B8 and AD are then no valid sequences by
  // themselves, and the result is \xE4\xB8\xAD.
  std::string out;
  for (std::size_t pos = 0; pos < name.size();) {
    // A sequence cut off by the end of the name comes out shorter than its lead byte promises,
    // fails the UTF-8 check and is escaped.
    const std::string_view sequence = name.substr(pos, SequenceLength(name[pos]));
    const std::optional<std::string> character =
        win::IsValidUtf8(sequence) ? win::ExactWindows1252(sequence) : std::nullopt;
    if (character && character->size() == 1 && IsShownAsItIs(character->front())) {
      out += *character;
      pos += sequence.size();
    } else {
      AppendEscaped(out, name[pos]);
      ++pos;
    }
  }
  return out;
}

CFileDialog::CFileDialog(bool open, std::string default_extension, std::string file_name,
                         std::uint32_t flags, std::string filter, CWnd* parent)
    : CDialog(std::string_view(kTemplateName), parent),
      m_bOpenFileDialog(open),
      default_extension_(std::move(default_extension)),
      file_name_(std::move(file_name)),
      filters_(ParseFilter(filter)) {
  m_ofn.Flags = flags;
  AddFileDialogTemplate();
  // Choosing a file puts its name in the edit; choosing a type lists its files.
  MapControl(LBN_SELCHANGE, kFileList,
             [this] { SetDlgItemText(kFileNameEdit, files_.GetText(files_.GetCurSel())); });
  MapControl(CBN_SELCHANGE, kFileTypeCombo, [this] { ListFiles(); });
}

BOOL CFileDialog::OnInitDialog() {
  CDialog::OnInitDialog();
  SetWindowText(!m_ofn.lpstrTitle.empty() ? m_ofn.lpstrTitle
                : m_bOpenFileDialog       ? "Open"
                                          : "Save As");
  SetDlgItemText(IDOK, m_bOpenFileDialog ? "&Open" : "&Save");
  SetDlgItemText(kFileNameEdit, file_name_);
  // The members must be attached to their controls before anything is added to them, and the type
  // must be selected before ListFiles, which reads the selection.
  types_.SubclassDlgItem(kFileTypeCombo, this);
  files_.SubclassDlgItem(kFileList, this);
  folders_.SubclassDlgItem(kFolderList, this);
  for (const auto& [name, patterns] : filters_) types_.AddString(name);
  types_.SetCurSel(filters_.empty() ? -1 : 0);
  folders_.AddString(Folder());
  ListFiles();
  return TRUE;
}

// When the current directory cannot be read the result is empty, and ListFiles then lists nothing.
std::string CFileDialog::Folder() const {
  if (!m_ofn.lpstrInitialDir.empty()) return m_ofn.lpstrInitialDir;
  std::error_code error;
  return std::filesystem::current_path(error).string();
}

void CFileDialog::ListFiles() {
  files_.ResetContent();
  const int type = types_.GetCurSel();
  const std::string patterns =
      type >= 0 && type < static_cast<int>(filters_.size()) ? filters_[type].second : "*.*";
  listed_.clear();
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(Folder(), error)) {
    // The limit counts matching files in the order the directory yields them, before the sort, so
    // a full list is not necessarily the alphabetically first 500.
    if (listed_.size() == kMaxListedFiles) break;
    std::string name = entry.path().filename().string();
    if (entry.is_regular_file(error) && Matches(name, patterns))
      listed_.emplace_back(ListedFileName(name), std::move(name));
  }
  std::sort(listed_.begin(), listed_.end());
  for (const auto& [text, name] : listed_) files_.AddString(text);
}

// Looks the text up among the listed names first, because an escaped text cannot be converted
// back: a listed "\xFFa" stands for the bytes FF 61. Text that matches no entry counts as typed
// and is converted to UTF-8.
std::string CFileDialog::FileNameOf(const std::string& text) const {
  const auto listed = std::ranges::find(listed_, text, &std::pair<std::string, std::string>::first);
  return listed != listed_.end() ? listed->second : win::Windows1252ToUtf8(text);
}

// As the platform's dialog: the first type (or none) gives the default extension, another type
// the extension its pattern names.
std::string CFileDialog::ExtensionToAdd() const {
  const int type = types_.GetCurSel();
  if (type <= 0 || type >= static_cast<int>(filters_.size())) return default_extension_;
  return SingleExtension(filters_[type].second);
}

// Builds path for display and file_path for disk access in step, so whatever is added to one must
// be added to the other. A return before CDialog::OnOK leaves the dialog open and the stored paths
// as they were.
void CFileDialog::OnOK() {
  const std::string name = GetDlgItemText(kFileNameEdit);
  if (name.empty()) return;
  std::filesystem::path path(name), file_path(FileNameOf(name));
  if (path.is_relative()) {
    path = std::filesystem::path(Folder()) / path;
    file_path = std::filesystem::path(Folder()) / file_path;
  }
  const std::string extension = ExtensionToAdd();
  // Comes before the checks, so that they and their messages concern the final name: "report" with
  // the extension "mdc" is looked for as "report.mdc".
  if (!path.has_extension() && !extension.empty()) {
    path += "." + extension;
    file_path += "." + extension;
  }
  std::error_code error;
  const bool exists = std::filesystem::exists(file_path, error);
  const std::string caption = GetWindowText();
  if ((m_ofn.Flags & OFN_PATHMUSTEXIST) &&
      !std::filesystem::is_directory(file_path.parent_path(), error)) {
    win::MessageBox(
        m_hWnd, path.string() + "\nPath does not exist.\nPlease verify the correct path was given.",
        caption, win::MB_OK | win::MB_ICONWARNING);
    return;
  }
  if (m_bOpenFileDialog && (m_ofn.Flags & OFN_FILEMUSTEXIST) && !exists) {
    win::MessageBox(m_hWnd,
                    path.filename().string() +
                        "\nFile not found.\nPlease verify the correct file name was given.",
                    caption, win::MB_OK | win::MB_ICONWARNING);
    return;
  }
  if (!m_bOpenFileDialog && (m_ofn.Flags & OFN_OVERWRITEPROMPT) && exists &&
      win::MessageBox(m_hWnd,
                      path.filename().string() + " already exists.\nDo you want to replace it?",
                      caption, win::MB_YESNO | win::MB_ICONWARNING) != win::IDYES)
    return;
  path_ = path.string();
  file_path_ = file_path.string();
  CDialog::OnOK();
}

std::string CFileDialog::GetFileName() const {
  return std::filesystem::path(path_).filename().string();
}

// The extension comes with its dot, ".mdc", and is returned as "mdc". The test for empty is needed
// because substr(1) throws on an empty string.
std::string CFileDialog::GetFileExt() const {
  const std::string extension = std::filesystem::path(path_).extension().string();
  return extension.empty() ? extension : extension.substr(1);
}

}  // namespace ui
