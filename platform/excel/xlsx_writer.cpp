#include "excel/xlsx_writer.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <xlsxwriter.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <map>
#include <memory>

#include "excel/cell_store.h"
#include "excel/excel_error.h"
#include "excel/workbook.h"
#include "excel/workbook_file.h"
#include "excel/worksheet.h"
#include "excel/xlsx_package.h"
#include "ole/number_text.h"
#include "win/ascii_case.h"
#include "win/code_page.h"
#include "win/file_status.h"
#include "win/home.h"

namespace excel {

using namespace ole;

namespace {

// The format's limits, in characters: a cell's text or a comment, and a number format.
constexpr std::size_t kMaxText = 32767;
constexpr std::size_t kMaxNumberFormat = 255;
// Largest file the library may leave for us to copy to its place.
constexpr std::size_t kMaxXlsxFile = std::size_t{256} * 1024 * 1024;

[[noreturn]] void Refuse(const std::string& why) {
  Raise("The workbook cannot be saved as Office Open XML: " + why + ".");
}

std::string CellName(const Worksheet& sheet, CellPos pos) {
  return sheet.Name() + "!" + ColumnLetters(pos.column) + std::to_string(pos.row);
}

// "_x" and four hex digits and "_": the format's escape for one character.
bool StartsEscape(std::string_view text) {
  return text.size() >= 7 && text.substr(0, 2) == "_x" && text[6] == '_' &&
         std::all_of(text.begin() + 2, text.begin() + 6,
                     [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; });
}

// The text in UTF-8 as the file holds it. XML cannot hold control characters, so they are written
// as the format's escapes "_xHHHH_" (tabs and line breaks stay), and an underscore that would
// start such an escape as one itself ("_x005F_"), so that the text reads back as it was.
std::string FileText(std::string_view windows1252) {
  std::string out;
  for (std::size_t i = 0; i < windows1252.size(); ++i) {
    const auto byte = static_cast<unsigned char>(windows1252[i]);
    if ((byte < 0x20 && byte != '\t' && byte != '\n') || StartsEscape(windows1252.substr(i))) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "_x%04X_", byte);
      out += escape;
    } else {
      win::AppendUtf8(out, win::Windows1252CodePoint(byte));
    }
  }
  return out;
}

// Sheet names and number formats go into the file's XML as they stand, where a control character
// (below 0x20) breaks it.
bool HoldsControlCharacter(std::string_view text) {
  return std::any_of(text.begin(), text.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x20; });
}

std::string SheetName(lxw_workbook* book, const Worksheet& sheet) {
  const std::string& name = sheet.Name();
  if (HoldsControlCharacter(name))
    Refuse("the sheet name \"" + name + "\" holds a control character");
  std::string utf8 = win::Windows1252ToUtf8(name);
  const lxw_error error = workbook_validate_sheet_name(book, utf8.c_str());
  if (error != LXW_NO_ERROR)
    Refuse("the sheet name \"" + name + "\" is refused (" + lxw_strerror(error) + ")");
  return utf8;
}

// The spreadsheet's line styles as the format draws them. The stand-in keeps no weight, so a
// style it does not know is drawn as a thin line: the edge has one.
std::uint8_t BorderOf(std::int32_t style) {
  switch (style) {
    case 0:
    case xlLineStyleNone: return LXW_BORDER_NONE;
    case xlDash: return LXW_BORDER_DASHED;
    case xlDot: return LXW_BORDER_DOTTED;
    case xlDouble: return LXW_BORDER_DOUBLE;
    case xlDashDot: return LXW_BORDER_DASH_DOT;
    case xlDashDotDot: return LXW_BORDER_DASH_DOT_DOT;
    case xlSlantDashDot: return LXW_BORDER_SLANT_DASH_DOT;
    default: return LXW_BORDER_THIN;
  }
}

// The width to hand the library for a column of `width` characters. The library adds the cell
// padding (5 pixels of a 7-pixel digit) to what it writes, so the widest column, which the file
// holds as 255 with its padding, is handed over without it.
double FileWidth(double width) {
  constexpr double kPadding = 5.0 / 7;
  return std::min(width, Worksheet::kMaxWidth - kPadding);
}

// What of a cell's look the file keeps; cells that look alike share one format.
struct Look {
  std::string number_format;
  bool bold = false;
  std::array<std::uint8_t, kEdgeCount> borders{};

  explicit Look(const Cell& cell) : number_format(cell.number_format), bold(cell.bold) {
    for (int edge = 0; edge < kEdgeCount; ++edge) borders[edge] = BorderOf(cell.borders[edge]);
  }
  bool IsDefault() const { return *this == Look(Cell{}); }
  friend auto operator<=>(const Look&, const Look&) = default;
};

constexpr std::string_view kWorkFolderPrefix = "xlsx-";
// The file that tells our work folders from a person's folder of a name like theirs.
constexpr const char* kWorkMarkName = ".zvxl-work";
constexpr std::string_view kWorkMark = "zvxl: the work folder of a save as Office Open XML\n";

// A work folder that could not be made ready fails the save: the message names the file saved,
// what failed in the home folder and the system's reason, as a save that cannot write the file.
[[noreturn]] void RefuseWork(const std::string& target, const std::string& what,
                             const std::string& path, std::uint32_t status) {
  Raise("The workbook could not be saved as " + target + ": " + what + ": " +
        win::FileStatusText(path, status) + ".");
}

// A private folder in the home folder for the library's work files and the file it writes;
// removed with everything in it. It is held locked while in use, so that another process can
// tell one a killed save left, and carries the mark, so that only ours are ever removed.
class ScratchFolder {
public:
  // For a save as `target`, which its failures name.
  explicit ScratchFolder(const std::string& target) {
    const std::string home = win::HomeFolder();
    if (home.empty())
      Raise("The workbook could not be saved as " + target + ": the home folder cannot be used.");
    std::string pattern = home + "/" + std::string(kWorkFolderPrefix) + "XXXXXX";
    if (!::mkdtemp(pattern.data()))
      RefuseWork(target, "no work folder could be made in the home folder " + home, home,
                 win::StatusFromErrno(errno));
    path_ = pattern;
    lock_ = win::UniqueFd(::open(path_.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!lock_ || ::flock(lock_.get(), LOCK_EX) != 0) {
      const std::uint32_t status = win::StatusFromErrno(errno);
      ::rmdir(path_.c_str());
      RefuseWork(target, "its work folder " + path_ + " could not be locked", path_, status);
    }
    const std::string mark_path = path_ + "/" + kWorkMarkName;
    const win::UniqueFd mark(::openat(lock_.get(), kWorkMarkName,
                                      O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    const std::uint32_t status =
        mark ? win::WriteAll(mark.get(), kWorkMark) : win::StatusFromErrno(errno);
    if (status != win::ERROR_SUCCESS) {
      std::error_code ignored;
      std::filesystem::remove_all(path_, ignored);
      RefuseWork(target, "its work folder " + path_ + " could not be marked", mark_path, status);
    }
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  ~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }

  const std::string& Path() const { return path_; }

private:
  std::string path_;
  win::UniqueFd lock_;
};

// Whether the open folder holds our mark: a regular file, not reached through a link, of exactly
// the mark's text.
bool CarriesWorkMark(int folder) {
  win::UniqueFd mark(
      ::openat(folder, kWorkMarkName, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  struct stat info {};
  if (!mark || ::fstat(mark.get(), &info) != 0 || !S_ISREG(info.st_mode) ||
      info.st_size != static_cast<off_t>(kWorkMark.size()))
    return false;
  std::string text;
  return win::ReadWholeFile(mark.get(), kWorkMark.size(), text) == win::ERROR_SUCCESS &&
         text == kWorkMark;
}

// A work folder of ours that no process holds locked, unchanged for a minute (which covers the
// moment between making a folder and locking it). A folder without the mark is a person's, or
// one a save was killed in before it marked it, and is left alone.
bool IsStaleWorkFolder(const std::filesystem::path& folder) {
  constexpr std::time_t kQuietSeconds = 60;
  const win::UniqueFd opened(
      ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  struct stat info {};
  return opened && ::fstat(opened.get(), &info) == 0 && info.st_uid == ::geteuid() &&
         std::time(nullptr) - info.st_mtime >= kQuietSeconds && CarriesWorkMark(opened.get()) &&
         ::flock(opened.get(), LOCK_EX | LOCK_NB) == 0;
}

// The library prints its faults on standard error itself, naming its work files, which mean
// nothing to a person; the save's own message says what failed. It prints through `stderr`,
// which the C library lets a program point elsewhere for the while.
class LibraryQuiet {
public:
  LibraryQuiet() : sink_(std::fopen("/dev/null", "we")), saved_(stderr) {
    if (sink_) stderr = sink_;
  }
  ~LibraryQuiet() {
    stderr = saved_;
    if (sink_) std::fclose(sink_);
  }
  LibraryQuiet(const LibraryQuiet&) = delete;
  LibraryQuiet& operator=(const LibraryQuiet&) = delete;

private:
  std::FILE* sink_;
  std::FILE* saved_;
};

// A work file that could not be written is the target's failure to the person: the system's
// reason (a file-size limit, a full disk) as a save of the target says it, else `otherwise`.
[[noreturn]] void RefuseWrite(const std::string& target, int error, const std::string& otherwise) {
  const std::uint32_t status = win::StatusFromErrno(error);
  if (status != win::ERROR_SUCCESS && status != win::ERROR_GEN_FAILURE)
    RaiseNotSaved(target, status);
  Refuse(otherwise);
}

// Builds the library's workbook from ours and has it write the file.
class XlsxWriter {
public:
  XlsxWriter(const std::string& file, std::string work_folder)
      : work_folder_(std::move(work_folder)), book_(nullptr, lxw_workbook_free) {
    lxw_workbook_options options{};
    options.tmpdir = work_folder_.data();
    book_.reset(workbook_new_opt(file.c_str(), &options));
    if (!book_) Refuse("the writer could not start");
  }

  // The copy opens on the sheet that was active, as the workbook's own file does.
  void Write(const Workbook& book) {
    for (const auto& sheet : book.Sheets()) {
      lxw_worksheet* out = WriteSheet(*sheet);
      if (sheet.Get() == book.ActiveSheet()) worksheet_activate(out);
    }
  }

  // The library frees its workbook whether or not the file was written; the system's reason is
  // taken as the library leaves it.
  void Close(const std::string& target) {
    errno = 0;
    const lxw_error error = workbook_close(book_.release());
    if (error != LXW_NO_ERROR)
      RefuseWrite(target, errno,
                  std::string("the file was not written (") + lxw_strerror(error) + ")");
  }

private:
  lxw_worksheet* WriteSheet(const Worksheet& sheet) {
    lxw_worksheet* out = workbook_add_worksheet(book_.get(), SheetName(book_.get(), sheet).c_str());
    if (!out) Refuse("the sheet " + sheet.Name() + " could not be added");
    for (const auto& [column, width] : sheet.ColumnWidths()) {
      const auto index = static_cast<lxw_col_t>(column - 1);
      Check(worksheet_set_column(out, index, index, FileWidth(width), nullptr), sheet.Name());
    }
    if (!sheet.DisplayGridlines()) worksheet_gridlines(out, LXW_HIDE_ALL_GRIDLINES);
    if (sheet.ProtectContents()) {
      const std::string password = win::Windows1252ToUtf8(sheet.Password());
      worksheet_protect(out, password.empty() ? nullptr : password.c_str(), nullptr);
    }
    sheet.Cells().ForEach(Rect{{1, 1}, {sheet.MaxRows(), kMaxColumns}},
                          [&](CellPos pos, const Cell& cell) { WriteCell(out, sheet, pos, cell); });
    return out;
  }

  void WriteCell(lxw_worksheet* out, const Worksheet& sheet, CellPos pos, const Cell& cell) {
    const auto row = static_cast<lxw_row_t>(pos.row - 1);
    const auto column = static_cast<lxw_col_t>(pos.column - 1);
    const std::string where = CellName(sheet, pos);
    lxw_format* format = FormatOf(cell, where);
    Check(WriteValue(out, row, column, cell.value, format, where), where);
    if (cell.comment) {
      const std::string comment = BoundedText(*cell.comment, "the comment of " + where);
      Check(worksheet_write_comment(out, row, column, comment.c_str()), where);
    }
  }

  // The value a formula cell shows is written, not the formula. An error value and a number
  // are handed to the library as the formula of their text alone ("=#N/A", "=0.1"), the library
  // having no error cells and cutting a number to 16 digits; FinishXlsxPackage makes them
  // values. A cell's number is always finite (CellValue makes any other #NUM!).
  lxw_error WriteValue(lxw_worksheet* out, lxw_row_t row, lxw_col_t column,
                       const CellValue& value, lxw_format* format, const std::string& where) {
    switch (value.Vt()) {
      case VT_R8:
        // The shortest text that reads back as the number.
        return WriteOwnText(out, row, column, ole::FormatDouble(value.AsR8()), format);
      case VT_BSTR: {
        const std::string text = BoundedText(value.Text(), "the text in " + where);
        return worksheet_write_string(out, row, column, text.c_str(), format);
      }
      case VT_BOOL: return worksheet_write_boolean(out, row, column, value.AsBool(), format);
      case VT_ERROR: return WriteOwnText(out, row, column, ShownText(value), format);
      default: return worksheet_write_blank(out, row, column, format);
    }
  }

  static lxw_error WriteOwnText(lxw_worksheet* out, lxw_row_t row, lxw_col_t column,
                                const std::string& text, lxw_format* format) {
    return worksheet_write_formula_str(out, row, column, ("=" + text).c_str(), format,
                                       text.c_str());
  }

  static std::string BoundedText(std::string_view windows1252, const std::string& what) {
    std::string text = FileText(windows1252);
    if (lxw_utf8_strlen(text.c_str()) > kMaxText)
      Refuse(what + " is longer than " + std::to_string(kMaxText) + " characters");
    return text;
  }

  // Nothing for a cell that looks as every cell does.
  lxw_format* FormatOf(const Cell& cell, const std::string& where) {
    Look look(cell);
    if (look.IsDefault()) return nullptr;
    const auto known = formats_.find(look);
    if (known != formats_.end()) return known->second;
    if (look.number_format.size() > kMaxNumberFormat)
      Refuse("the number format of " + where + " is longer than " +
             std::to_string(kMaxNumberFormat) + " characters");
    if (HoldsControlCharacter(look.number_format))
      Refuse("the number format of " + where + " holds a control character");
    lxw_format* format = workbook_add_format(book_.get());
    if (!look.number_format.empty())
      format_set_num_format(format, win::Windows1252ToUtf8(look.number_format).c_str());
    if (look.bold) format_set_bold(format);
    format_set_left(format, look.borders[static_cast<int>(Edge::kLeft)]);
    format_set_top(format, look.borders[static_cast<int>(Edge::kTop)]);
    format_set_bottom(format, look.borders[static_cast<int>(Edge::kBottom)]);
    format_set_right(format, look.borders[static_cast<int>(Edge::kRight)]);
    return formats_.emplace(std::move(look), format).first->second;
  }

  static void Check(lxw_error error, const std::string& where) {
    if (error != LXW_NO_ERROR)
      Refuse(where + " could not be written (" + lxw_strerror(error) + ")");
  }

  const LibraryQuiet quiet_;  // first: the library may print from its start to its end
  std::string work_folder_;
  std::unique_ptr<lxw_workbook, void (*)(lxw_workbook*)> book_;
  std::map<Look, lxw_format*> formats_;
};

}  // namespace

bool IsXlsxFileName(std::string_view path) {
  constexpr std::string_view kExtension = ".xlsx";
  return path.size() > kExtension.size() &&
         win::SameName(path.substr(path.size() - kExtension.size()), kExtension);
}

void RemoveStaleXlsxWork() {
  namespace fs = std::filesystem;
  const std::string home = win::HomeFolder();
  if (home.empty()) return;
  std::error_code error;
  for (fs::directory_iterator entry(home, error), end; !error && entry != end;
       entry.increment(error)) {
    const std::string name = entry->path().filename().string();
    // mkdtemp's pattern: the prefix and six characters.
    if (name.size() == kWorkFolderPrefix.size() + 6 && name.starts_with(kWorkFolderPrefix) &&
        IsStaleWorkFolder(entry->path())) {
      std::error_code ignored;
      fs::remove_all(entry->path(), ignored);
    }
  }
}

void SaveXlsxFile(const Workbook& book, const std::string& path) {
  const ScratchFolder work(path);
  const std::string written = work.Path() + "/book.xlsx";
  {
    XlsxWriter writer(written, work.Path());
    writer.Write(book);
    writer.Close(path);
  }
  const std::string finished = work.Path() + "/finished.xlsx";
  errno = 0;
  if (!FinishXlsxPackage(written, finished))
    RefuseWrite(path, errno, "the written file could not be finished");
  win::UniqueFd file;
  std::uint32_t status = win::OpenRegularFile(finished, file);
  std::string content;
  if (status == win::ERROR_SUCCESS) status = win::ReadWholeFile(file.get(), kMaxXlsxFile, content);
  if (status != win::ERROR_SUCCESS)
    Refuse("the written file could not be read back (error " + std::to_string(status) + ")");
  ReplaceWorkbookFile(path, content);
}

}  // namespace excel
