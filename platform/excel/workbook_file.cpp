#include "excel/workbook_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <zlib.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <utility>
#include <vector>

#include "excel/application.h"
#include "excel/dispids.h"
#include "excel/excel_error.h"
#include "excel/formula.h"
#include "excel/workbook.h"
#include "excel/worksheet.h"
#include "ole/number_text.h"
#include "ole/ole_exception.h"
#include "win/error_codes.h"
#include "win/file_status.h"
#include "win/home.h"

namespace excel {

using namespace ole;

namespace {

constexpr std::string_view kMagic = "ZVXL-WORKBOOK\t1";
// The beginnings of other files a person may take for a workbook: an xlsx copy, a cube.
constexpr std::string_view kZipMagic = "PK\x03\x04";
constexpr std::string_view kSqliteMagic{"SQLite format 3\0", 16};
constexpr std::size_t kMaxSheets = 1024;
constexpr std::size_t kMaxFieldLength = kMaxModuleText;

// Tabs, line ends, backslashes and other control bytes are written as escapes, so a record is
// one line of tab-separated fields whatever its texts hold.
std::string Escaped(std::string_view text) {
  std::string out;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\\') {
      out += "\\\\";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c == '\n') {
      out += "\\n";
    } else if (byte < 0x20 || byte == 0x7F) {
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02X", byte);
      out += hex;
    } else {
      out += c;
    }
  }
  return out;
}

std::uint32_t Checksum(std::string_view text) {
  uLong crc = crc32(0L, Z_NULL, 0);
  while (!text.empty()) {
    const auto chunk = static_cast<uInt>(std::min<std::size_t>(text.size(), 1u << 30));
    crc = crc32(crc, reinterpret_cast<const Bytef*>(text.data()), chunk);
    text.remove_prefix(chunk);
  }
  return static_cast<std::uint32_t>(crc);
}

// Why a workbook beyond the reader's limits is not written; the message names the file, when
// there is one.
struct Refusal {
  std::string why;
};

[[noreturn]] void RefuseToWrite(const std::string& why) { throw Refusal{why}; }

// Writes the records within the limits the reader keeps, so that every file written can be read
// again; a workbook beyond them raises before anything is written.
class RecordWriter {
public:
  template <class... Fields>
  void Line(std::string_view kind, const Fields&... fields) {
    text_ += kind;
    ((text_ += '\t', text_ += Field(fields)), ...);
    text_ += '\n';
    if (text_.size() > kMaxWorkbookFile - kEndLineLength)
      RefuseToWrite("its file would be larger than 64 MiB");
  }
  std::string Finish() {
    char end[16];
    std::snprintf(end, sizeof end, "%08X", Checksum(text_));
    return text_ + "end\t" + end + "\n";
  }

private:
  static constexpr std::size_t kEndLineLength = 13;  // "end", a tab, 8 hex digits, a line feed

  static std::string Field(std::string_view text) {
    if (text.size() > kMaxFieldLength) RefuseToWrite("a text is longer than 1 MiB");
    return Escaped(text);
  }
  static std::string Field(const std::string& text) { return Field(std::string_view(text)); }
  static std::string Field(const char* text) { return Field(std::string_view(text)); }
  static std::string Field(std::int32_t number) { return std::to_string(number); }
  static std::string Field(bool flag) { return flag ? "1" : "0"; }
  static std::string Field(double number) { return FormatDouble(number); }

  std::string text_;
};

// A cell's value as kind and text: "n" number, "t" text, "b" BOOL, "e" error number, "-" none.
std::pair<std::string, std::string> ValueFields(const CellValue& value) {
  switch (value.Vt()) {
    case VT_R8: return {"n", FormatDouble(value.AsR8())};
    case VT_BSTR: return {"t", value.Text()};
    case VT_BOOL: return {"b", value.AsBool() ? "1" : "0"};
    case VT_ERROR: return {"e", std::to_string(value.AsError() & 0xFFFF)};
    default: return {"-", ""};
  }
}

std::string BorderField(const Cell& cell) {
  std::string text;
  for (const std::int32_t style : cell.borders) {
    text += (text.empty() ? "" : ",") + std::to_string(style);
  }
  return text;
}

// Reads the records into a workbook nobody sees until the whole file has been read.
class WorkbookReader {
public:
  WorkbookReader(Application& app, std::string_view text, std::string name)
      : text_(text), book_(MakeRef<Workbook>(app, std::move(name))) {}

  Ref<Workbook> Read() {
    CheckKind();
    CheckEnd();
    std::string_view rest = text_.substr(0, end_at_);
    while (!rest.empty()) {
      const std::size_t eol = rest.find('\n');
      ++line_;
      ReadRecord(rest.substr(0, eol));
      rest.remove_prefix(eol + 1);
    }
    if (line_ == 0) Fail("it is not a workbook file");
    if (book_->Sheets().empty()) Fail("a workbook has at least one sheet");
    if (active_ > static_cast<std::int32_t>(book_->Sheets().size()))
      Fail("the active sheet " + std::to_string(active_) + " is not one of the workbook's");
    book_->SetActiveSheet(*book_->Sheet(active_));
    return book_;
  }

private:
  // Names the line of a record at fault; a fault of the whole file (its checksum) has none.
  [[noreturn]] void Fail(const std::string& why) const {
    const std::string line = line_ == 0 ? "" : " (line " + std::to_string(line_) + ")";
    Raise("The workbook file " + book_->Name() + " cannot be read" + line + ": " + why + ".");
  }

  // A file of another kind is named as such, not taken for a workbook file cut short: its
  // first line is looked at before the checksum.
  void CheckKind() const {
    const std::string_view head = text_.substr(0, kMagic.size());
    if (!text_.empty() && head == kMagic.substr(0, head.size())) return;
    std::string why = "is no workbook file: it does not begin as one";
    if (text_.empty())
      why = "is empty: it holds no workbook";
    else if (text_.starts_with(kZipMagic))
      why =
          "is no workbook file but a zip package, as an xlsx copy is: such copies are written "
          "for other spreadsheet programs and never read back";
    else if (text_.starts_with(kSqliteMagic))
      why = "is no workbook file but an SQLite database, such as a cube file";
    Raise("The file " + book_->Name() + " " + why + ".");
  }

  // The last line holds the checksum of everything before it: a cut or changed file fails here.
  void CheckEnd() {
    if (text_.empty() || text_.back() != '\n') Fail("it is cut short");
    const std::size_t start = text_.rfind('\n', text_.size() - 2);
    end_at_ = start == std::string_view::npos ? 0 : start + 1;
    const std::string_view last = text_.substr(end_at_, text_.size() - end_at_ - 1);
    char expected[16];
    std::snprintf(expected, sizeof expected, "%08X", Checksum(text_.substr(0, end_at_)));
    if (last != std::string("end\t") + expected) Fail("it is cut short or was changed");
  }

  std::vector<std::string> Fields(std::string_view line) const {
    std::vector<std::string> fields(1);
    for (std::size_t i = 0; i < line.size(); ++i) {
      const char c = line[i];
      if (c == '\t') {
        CheckLength(fields.back());
        fields.emplace_back();
        continue;
      }
      if (c != '\\') {
        fields.back() += c;
        continue;
      }
      if (++i == line.size()) Fail("a text ends in a lone backslash");
      switch (line[i]) {
        case '\\': fields.back() += '\\'; break;
        case 't': fields.back() += '\t'; break;
        case 'n': fields.back() += '\n'; break;
        case 'x': {
          unsigned value = 0;
          const char* hex = line.data() + i + 1;
          if (i + 2 >= line.size() ||
              std::from_chars(hex, hex + 2, value, 16).ptr != hex + 2) {
            Fail("a text holds a bad escape");
          }
          fields.back() += static_cast<char>(value);
          i += 2;
          break;
        }
        default: Fail("a text holds a bad escape");
      }
    }
    CheckLength(fields.back());
    return fields;
  }

  void CheckLength(const std::string& field) const {
    if (field.size() > kMaxFieldLength) Fail("a text is too long");
  }

  std::int32_t Number(const std::string& field, std::int32_t low, std::int32_t high) const {
    std::int32_t value = 0;
    const char* end = field.data() + field.size();
    if (field.empty() || std::from_chars(field.data(), end, value).ptr != end || value < low ||
        value > high) {
      Fail("\"" + field + "\" is not a number from " + std::to_string(low) + " to " +
           std::to_string(high));
    }
    return value;
  }

  bool Flag(const std::string& field) const { return Number(field, 0, 1) == 1; }

  void Expect(const std::vector<std::string>& fields, std::size_t count) const {
    if (fields.size() != count + 1) Fail(fields[0] + " takes " + std::to_string(count) + " fields");
  }

  Worksheet& CurrentSheet() const {
    if (!sheet_) Fail(std::string("a sheet record must come first"));
    return *sheet_;
  }

  void ReadRecord(std::string_view line) {
    const std::vector<std::string> fields = Fields(line);
    const std::string& kind = fields[0];
    if (line_ == 1) {
      if (line != kMagic) Fail("it is not a workbook file");
    } else if (kind == "workbook") {
      // Files written before the active sheet was kept have the procedure alone.
      if (fields.size() != 2) Expect(fields, 2);
      book_->SetOnSave(fields[1]);
      active_ = fields.size() == 3 ? Number(fields[2], 1, kMaxSheets) : 1;
    } else if (kind == "sheet") {
      ReadSheet(fields);
    } else if (kind == "handler") {
      Expect(fields, 2);
      const std::int32_t dispid = Number(fields[1], 0, 0x7FFFFFFF);
      if (dispid != dispid::kOnDoubleClick && dispid != dispid::kOnSheetActivate &&
          dispid != dispid::kOnSheetDeactivate) {
        Fail("no sheet handler has the number " + fields[1]);
      }
      CurrentSheet().Handler(dispid) = fields[2];
    } else if (kind == "width") {
      Expect(fields, 2);
      double width = 0;
      if (ParseDouble(fields[2], width) != S_OK || !(width >= 0 && width <= 255)) {
        Fail("a column width must be a number from 0 to 255");
      }
      CurrentSheet().SetColumnWidth(Number(fields[1], 1, kMaxColumns), width);
    } else if (kind == "cell") {
      ReadCell(fields);
    } else if (kind == "module") {
      ReadModule(fields);
    } else {
      Fail("\"" + kind + "\" is no record of a workbook");
    }
  }

  // Files written before the add-in's mark have two fields: modules of the user's own.
  void ReadModule(const std::vector<std::string>& fields) {
    if (fields.size() != 3) Expect(fields, 3);
    if (book_->Modules().size() == kMaxModules) Fail("there are too many modules");
    book_->Modules().push_back({fields[1], fields[2], fields.size() == 4 && Flag(fields[3])});
  }

  void ReadSheet(const std::vector<std::string>& fields) {
    Expect(fields, 4);
    if (book_->Sheets().size() == kMaxSheets) Fail("there are too many sheets");
    sheet_ = book_->AddSheet().Get();
    try {
      sheet_->SetStoredName(fields[1]);
    } catch (const DispatchException& e) {
      Fail(e.Description());
    }
    sheet_->Protect(fields[3], Flag(fields[2]));
    sheet_->SetDisplayGridlines(Flag(fields[4]));
  }

  void ReadCell(const std::vector<std::string>& fields) {
    Expect(fields, 10);
    Worksheet& sheet = CurrentSheet();
    const CellPos pos{Number(fields[1], 1, sheet.MaxRows()), Number(fields[2], 1, kMaxColumns)};
    Cell& cell = sheet.Cells().At(pos);
    cell = Cell{};
    cell.value = ReadValue(fields[3], fields[4]);
    if (fields[5].size() > kMaxFormulaLength) Fail("a formula is too long");
    cell.formula = fields[5];
    cell.number_format = fields[6];
    cell.bold = Flag(fields[7]);
    ReadBorders(fields[8], cell);
    if (Flag(fields[9])) cell.comment = fields[10];
    else if (!fields[10].empty()) Fail("a cell without a comment has a comment text");
    sheet.Cells().Tidy(pos);
  }

  Variant ReadValue(const std::string& kind, const std::string& text) const {
    double number = 0;
    if (kind == "n" && ParseDouble(text, number) == S_OK) return Variant(number);
    if (kind == "t") return Variant(text);
    if (kind == "b") return Variant::Bool(Flag(text));
    if (kind == "e") {
      Variant error = ErrorValue(Number(text, kErrNull, kErrNA));
      if (ErrorText(error)) return error;
    }
    if (kind == "-" && text.empty()) return Variant();
    Fail("a cell's value is not one a cell holds");
  }

  void ReadBorders(const std::string& field, Cell& cell) const {
    std::string_view rest = field;
    for (int edge = 0; edge < kEdgeCount; ++edge) {
      const std::size_t comma = edge + 1 < kEdgeCount ? rest.find(',') : rest.size();
      if (comma == std::string_view::npos) Fail("a cell needs four border styles");
      cell.borders[edge] = Number(std::string(rest.substr(0, comma)), -0x7FFFFFFF, 0x7FFFFFFF);
      rest.remove_prefix(std::min(comma + 1, rest.size()));
    }
  }

  std::string_view text_;
  std::size_t end_at_ = 0;
  std::size_t line_ = 0;
  Ref<Workbook> book_;
  Worksheet* sheet_ = nullptr;
  std::int32_t active_ = 1;  // the active sheet's position
};

std::string Records(const Workbook& book) {
  if (book.Sheets().size() > kMaxSheets) RefuseToWrite("it has more than 1024 sheets");
  if (book.Modules().size() > kMaxModules) RefuseToWrite("it has more than 1024 modules");
  RecordWriter out;
  out.Line("ZVXL-WORKBOOK", std::int32_t{1});
  const Worksheet* active = book.ActiveSheet();
  out.Line("workbook", book.OnSave(), active ? std::max(book.IndexOf(*active), 1) : 1);
  for (const auto& sheet : book.Sheets()) {
    out.Line("sheet", sheet->Name(), sheet->ProtectContents(), sheet->Password(),
             sheet->DisplayGridlines());
    for (const auto& [dispid, procedure] : sheet->Handlers()) {
      out.Line("handler", std::int32_t{dispid}, procedure);
    }
    for (const auto& [column, width] : sheet->ColumnWidths()) out.Line("width", column, width);
    sheet->Cells().ForEach(Rect{{1, 1}, {sheet->MaxRows(), kMaxColumns}},
                           [&](CellPos pos, const Cell& cell) {
                             if (cell.formula.size() > kMaxFormulaLength)
                               RefuseToWrite("a formula is longer than 32767 characters");
                             const auto [kind, value] = ValueFields(cell.value);
                             out.Line("cell", pos.row, pos.column, kind, value, cell.formula.str(),
                                      cell.number_format.str(), cell.bold, BorderField(cell),
                                      cell.comment.has_value(), cell.comment.value_or("").str());
                           });
  }
  for (const MacroModule& module : book.Modules())
    out.Line("module", module.name, module.text, module.from_addin);
  return out.Finish();
}

}  // namespace

std::string WorkbookText(const Workbook& book) {
  try {
    return Records(book);
  } catch (const Refusal& refusal) {
    Raise("The workbook cannot be saved: " + refusal.why + ".");
  }
}

namespace {

// The text with each CR LF line end made LF, as an editor that ends lines in CR LF received it.
// The writer escapes every CR of a text, so a CR before a line feed is never part of a field.
std::string WithLineFeeds(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r' || i + 1 == text.size() || text[i + 1] != '\n') out += text[i];
  }
  return out;
}

}  // namespace

Ref<Workbook> ReadWorkbookText(Application& app, std::string_view text, std::string name) {
  std::string lines;
  if (text.find("\r\n") != std::string_view::npos) text = lines = WithLineFeeds(text);
  Ref<Workbook> book = WorkbookReader(app, text, std::move(name)).Read();
  book->SetSaved(true);
  return book;
}

namespace {

// A workbook file by its full path, a relative one taken in the home folder.
std::filesystem::path FullPathOf(const std::filesystem::path& file) {
  return file.is_absolute() ? file : std::filesystem::path(win::HomeFolder()) / file;
}

std::string FolderOf(const std::filesystem::path& file) {
  return FullPathOf(file).parent_path().string();
}

std::int64_t Nanoseconds(const struct statx_timestamp& time) {
  return static_cast<std::int64_t>(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

// The version of the file `path` names from `folder` (AT_FDCWD, or the file itself with an empty
// path and AT_EMPTY_PATH); none when nothing is there. A link is not followed.
std::optional<FileVersion> VersionOf(int folder, const char* path, int flags) {
  struct statx info {};
  if (::statx(folder, path, flags | AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS | STATX_BTIME,
              &info) != 0)
    return std::nullopt;
  return FileVersion{makedev(info.stx_dev_major, info.stx_dev_minor), info.stx_ino,
                     static_cast<std::int64_t>(info.stx_size), Nanoseconds(info.stx_mtime),
                     (info.stx_mask & STATX_BTIME) != 0 ? Nanoseconds(info.stx_btime) : 0};
}

// The version of the file now at the path.
std::optional<FileVersion> VersionAt(const std::filesystem::path& file) {
  return VersionOf(AT_FDCWD, file.c_str(), 0);
}

// Which folder the system reaches by the path, through links and "..".
std::optional<std::pair<dev_t, ino_t>> FolderIdentity(const std::filesystem::path& folder) {
  struct stat info {};
  if (::stat(folder.c_str(), &info) != 0) return std::nullopt;
  return std::pair(info.st_dev, info.st_ino);
}

// Whether the path names the workbook's own file: its name in its folder, however the path
// reaches that folder (a linked folder, "dir/.."), which comparing the texts would not see.
bool IsOwnEntry(const Workbook& book, const std::filesystem::path& file) {
  if (file.filename() != book.Name()) return false;
  const auto folder = FolderIdentity(file.parent_path());
  return folder && folder == FolderIdentity(book.Path());
}

bool SameInode(const FileVersion& a, const FileVersion& b) {
  return a.device == b.device && a.inode == b.inode;
}

// Whether the file now at a path is the very file the workbook read, as a hard link reaches it.
// Its inode alone does not tell: a deleted file's goes to the next file made. The file's birth
// does, or, where the file system keeps none, the name it was read by still naming it.
bool IsFileRead(const Workbook& book, const FileVersion& now) {
  const FileVersion& read = *book.FileRead();
  if (!SameInode(now, read)) return false;
  if (now.born_ns != 0 && read.born_ns != 0) return now.born_ns == read.born_ns;
  const std::optional<FileVersion> own =
      VersionAt(std::filesystem::path(book.Path()) / book.Name());
  return own && SameInode(*own, now);
}

}  // namespace

bool ChangedSinceRead(const Workbook& book, const std::string& path) {
  if (!book.FileRead()) return false;
  const std::filesystem::path file = FullPathOf(path);
  const std::optional<FileVersion> now = VersionAt(file);
  if (!now || *now == *book.FileRead()) return false;
  return IsFileRead(book, *now) || IsOwnEntry(book, file);
}

void ReplaceWorkbookFile(const std::string& path, std::string_view content) {
  const std::uint32_t status = std::filesystem::path(path).is_absolute()
                                   ? win::WriteFileAtomically(path, content, win::kSharedFileMode)
                                   : win::WriteHomeFileAtomically(path, content);
  if (status != win::ERROR_SUCCESS) RaiseNotSaved(path, status);
}

void RaiseNotSaved(const std::string& path, std::uint32_t status) {
  switch (status) {
    case win::ERROR_FILE_READ_ONLY: Raise("'" + path + "' is read-only.");
    case win::ERROR_BAD_FILE_TYPE:
      Raise("The workbook could not be saved as " + path +
            ": it is not a regular file (a link, a FIFO, a device or a folder).");
    default:
      Raise("The workbook could not be saved as " + path + ": " +
            win::FileStatusText(path, status) + ".");
  }
}

void SaveWorkbookFile(Workbook& book, const std::string& path) {
  const std::filesystem::path file(path);
  std::string text;
  try {
    text = Records(book);
  } catch (const Refusal& refusal) {
    Raise("The workbook could not be saved as " + path + ": " + refusal.why + ".");
  }
  ReplaceWorkbookFile(path, text);
  book.SetName(file.filename().string());
  book.SetPath(FolderOf(file));
  book.SetSaved(true);
  // Taken right after the rename: another save in between would be taken for ours.
  book.SetFileRead(VersionAt(FullPathOf(file)));
}

Ref<Workbook> ReadWorkbookFile(Application& app, const std::string& path) {
  const std::filesystem::path file(path);
  win::UniqueFd fd;
  std::uint32_t status = win::ERROR_SUCCESS;
  if (file.is_absolute()) {
    status = win::OpenRegularFile(path, fd);
  } else {
    status = win::OpenHomeFile(path, win::HomeFileMode::kRead, fd);
  }
  std::string text;
  std::optional<FileVersion> version;
  if (status == win::ERROR_SUCCESS) status = win::ReadWholeFile(fd.get(), kMaxWorkbookFile, text);
  if (status == win::ERROR_SUCCESS && !(version = VersionOf(fd.get(), "", AT_EMPTY_PATH)))
    status = win::StatusFromErrno(errno);
  if (status != win::ERROR_SUCCESS) {
    Raise("The workbook " + path + " could not be read: " + win::FileStatusText(path, status) +
          ".");
  }
  auto book = ReadWorkbookText(app, text, file.filename().string());
  book->SetPath(FolderOf(file));
  book->SetFileRead(version);
  return book;
}

}  // namespace excel
