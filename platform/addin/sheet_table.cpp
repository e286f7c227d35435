#include "addin/sheet_table.h"

#include <algorithm>
#include <string>
#include <vector>

#include "excel/cell_ref.h"
#include "excel/number_format.h"
#include "excel/worksheet.h"
#include "win/interrupt.h"
#include "win/terminal_text.h"

namespace addin {

namespace {

struct Shown {
  std::string text;  // UTF-8
  bool right = false;
};

// A worksheet column is at most 255 characters wide: no cell shows more of its text, however
// long the text or however often its format repeats it.
constexpr std::size_t kMaxCellWidth = 255;

Shown ShowCell(const excel::Cell& cell, TableContent content) {
  if (content == TableContent::kFormulas && !cell.formula.empty())
    return {win::TerminalText(std::string_view(cell.formula).substr(0, kMaxCellWidth)), false};
  // Texts to the left, everything else to the right, as the spreadsheet aligns them.
  return {win::TerminalText(excel::DisplayedText(cell, kMaxCellWidth)),
          cell.value.Vt() != ole::VT_BSTR};
}

// Characters a terminal shows for the UTF-8 text: every byte but continuation bytes.
std::size_t Width(const std::string& utf8) {
  return std::count_if(utf8.begin(), utf8.end(),
                       [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; });
}

void Pad(std::string& line, const Shown& cell, std::size_t width) {
  const std::string blanks(width - Width(cell.text), ' ');
  line += cell.right ? blanks + cell.text : cell.text + blanks;
}

// Most cells one table lays out; of a larger used range the top rows are shown.
constexpr std::size_t kMaxShownCells = std::size_t{1} << 20;

// What the table leaves out, and where the worksheet itself cut the report: a crosstab longer or
// wider than the worksheet ends at its last row or column.
std::string Notes(const excel::Worksheet& sheet, const excel::Rect& used, std::int32_t shown_rows) {
  std::string notes;
  if (shown_rows < used.Rows())
    notes += "(rows " + std::to_string(used.first.row + shown_rows) + " to " +
             std::to_string(used.last.row) +
             " are not shown: " + std::to_string(used.Rows() - shown_rows) + " more rows)\n";
  if (used.last.row == sheet.MaxRows())
    notes += "(the worksheet ends at row " + std::to_string(sheet.MaxRows()) +
             ": rows of the report beyond it are cut)\n";
  if (used.last.column == excel::kMaxColumns)
    notes += "(the worksheet ends at column " + excel::ColumnLetters(excel::kMaxColumns) +
             ": columns of the report beyond it are cut)\n";
  return notes;
}

// The cells' notes (comments) below the table: "Note A1:", then the note's lines indented.
std::string CellNotes(const std::vector<std::pair<excel::CellPos, std::string>>& notes) {
  std::string shown;
  for (const auto& [pos, note] : notes) {
    shown += "Note " + excel::ColumnLetters(pos.column) + std::to_string(pos.row) + ":\n";
    for (std::size_t start = 0; start < note.size();) {
      const std::size_t end = std::min(note.find('\n', start), note.size());
      shown += "  " + win::TerminalText(note.substr(start, end - start)) + "\n";
      start = end + 1;
    }
  }
  return shown;
}

void EndLine(std::ostream& out, std::string line) {
  line.erase(line.find_last_not_of(' ') + 1);
  out << line << "\n";
}

}  // namespace

bool PrintSheetTable(std::ostream& out, const excel::Worksheet& sheet, TableContent content) {
  const std::optional<excel::Rect> used = sheet.Cells().UsedRect();
  if (!used) {
    out << "(empty)\n";
    return true;
  }
  const auto columns = static_cast<std::size_t>(used->Columns());
  const auto rows = std::min(static_cast<std::size_t>(used->Rows()),
                             std::max<std::size_t>(1, kMaxShownCells / columns));
  excel::Rect shown = *used;
  shown.last.row = used->first.row + static_cast<std::int32_t>(rows) - 1;

  std::vector<std::vector<Shown>> grid(rows + 1, std::vector<Shown>(columns + 1));
  for (std::size_t c = 1; c <= columns; ++c)
    grid[0][c] = {excel::ColumnLetters(used->first.column + static_cast<int>(c) - 1), false};
  for (std::size_t r = 1; r <= rows; ++r)
    grid[r][0] = {std::to_string(used->first.row + static_cast<int>(r) - 1), true};
  std::vector<std::pair<excel::CellPos, std::string>> notes;
  for (std::int32_t row = shown.first.row; row <= shown.last.row; ++row) {
    if (win::InterruptRequested()) return false;
    const excel::Rect cells{{row, shown.first.column}, {row, shown.last.column}};
    sheet.Cells().ForEach(cells, [&](excel::CellPos pos, const excel::Cell& cell) {
      grid[pos.row - used->first.row + 1][pos.column - used->first.column + 1] =
          ShowCell(cell, content);
      if (cell.comment) notes.emplace_back(pos, *cell.comment);
    });
  }

  std::vector<std::size_t> widths(columns + 1, 0);
  for (const auto& row : grid)
    for (std::size_t c = 0; c <= columns; ++c) widths[c] = std::max(widths[c], Width(row[c].text));

  for (const auto& row : grid) {
    if (win::InterruptRequested()) return false;
    std::string line;
    for (std::size_t c = 0; c <= columns; ++c) {
      if (c > 0) line += "  ";
      Pad(line, row[c], widths[c]);
    }
    EndLine(out, std::move(line));
  }
  out << Notes(sheet, *used, static_cast<std::int32_t>(rows)) << CellNotes(notes);
  return true;
}

}  // namespace addin
