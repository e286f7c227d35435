// A worksheet: its cells, protection, handlers, column widths, gridlines and selection. Every
// write to a cell goes through here, so that limits and protection are checked in one place.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "excel/cell_store.h"
#include "excel/excel_object.h"

namespace excel {

class Workbook;

class Worksheet : public ExcelObject {
public:
  Worksheet(Workbook& book, std::string name);
  ~Worksheet() override;

  Application* App() const override;
  Workbook* Book() const { return book_; }
  // Leaves the sheet dead: every member raises from now on.
  void Detach() { book_ = nullptr; }
  // Removes the sheet from its workbook, which must keep one; the sheet is dead after.
  void Delete();

  const std::string& Name() const { return name_; }
  // Raises for an empty name, one over 31 characters, one holding : \ / ? * [ ], one beginning or
  // ending with an apostrophe, "History", or one that another sheet of the workbook has.
  void SetName(const std::string& name);
  // A name read from a workbook file: files saved before the apostrophes and "History" were
  // refused may hold them, and still open (their xlsx copy says why it cannot be made).
  void SetStoredName(const std::string& name);
  std::int32_t MaxRows() const { return excel::MaxRows(GetVersion()); }

  CellStore& Cells() { return cells_; }
  const CellStore& Cells() const { return cells_; }
  // Raises for a rectangle past the sheet's rows or columns.
  void CheckInside(const Rect& rect) const;
  // Raises while the contents are protected.
  void CheckWritable() const;
  // Before a cell is written: raises while the contents are protected, else the workbook holds a
  // change from now on (it is not Saved).
  void BeginChange();

  // Writes as a person typing: "=..." is a formula, a number text a number, "#N/A" and the other
  // error names error values, "" empties the cell; numbers, BOOLs and error values are kept.
  void Enter(CellPos pos, const ole::Variant& value);
  // Writes the text as it stands, never read as a number or formula (the data pump's texts).
  void EnterText(CellPos pos, CellText text);
  void EnterNumber(CellPos pos, double number);

  bool ProtectContents() const { return protect_contents_; }
  const std::string& Password() const { return password_; }
  void Protect(const std::string& password, bool contents);
  void Unprotect(const std::string& password);

  bool DisplayGridlines() const { return gridlines_; }
  void SetDisplayGridlines(bool on);
  double ColumnWidth(std::int32_t column) const;
  const std::map<std::int32_t, double>& ColumnWidths() const { return widths_; }
  void SetColumnWidth(std::int32_t column, double width);
  void AutoFitColumns(std::int32_t first, std::int32_t last);

  const std::vector<Rect>& SelectionAreas() const { return selection_; }
  CellPos ActiveCell() const { return active_cell_; }
  void Select(std::vector<Rect> areas, CellPos active_cell);

  std::string& Handler(ole::DISPID dispid) { return handlers_[dispid]; }
  const std::map<ole::DISPID, std::string>& Handlers() const { return handlers_; }

  // The standard width of a column nobody fitted, and the widest a column can be.
  static constexpr double kStandardWidth = 8.43;
  static constexpr double kMaxWidth = 255;

private:
  ole::DispatchPtr Range(const ole::Variant& cell1, const ole::Variant& cell2);
  ole::DispatchPtr UsedRange();
  void ProtectMember(const ole::Variant& password, const ole::Variant& contents);
  void HandlerProperty(std::string name, ole::DISPID dispid);
  void SetContent(CellPos pos, CellValue value, std::string formula);
  // Raises for a name another sheet of the workbook has.
  void Rename(const std::string& name);
  void Changed();

  Workbook* book_;
  std::string name_;
  CellStore cells_;
  bool protect_contents_ = false;
  std::string password_;
  bool gridlines_ = true;
  std::map<std::int32_t, double> widths_;
  std::vector<Rect> selection_{Rect{}};
  CellPos active_cell_;
  std::map<ole::DISPID, std::string> handlers_;
};

}  // namespace excel
