// A range of one or more rectangular areas of a worksheet, and the members the server calls on
// it: values, formulas, formats, fonts, borders, comments, addresses, searches.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "excel/cell_ref.h"
#include "excel/excel_object.h"
#include "excel/worksheet.h"
#include "ole/ref.h"

namespace excel {

class Range : public ExcelObject {
public:
  // The areas must lie inside the sheet (Worksheet::CheckInside).
  Range(Worksheet& sheet, std::vector<Rect> areas);
  ~Range() override;

  Application* App() const override { return sheet_->App(); }
  Worksheet& Sheet() const { return *sheet_; }
  const std::vector<Rect>& Areas() const { return areas_; }
  CellPos TopLeft() const { return areas_.front().first; }

  // Visits every cell of every area, stored or not: the caller writes them all.
  void ForEachCell(const std::function<void(CellPos)>& visit) const;

private:
  ole::Variant Value() const;
  void SetValue(const ole::Variant& value);
  ole::Variant Formula() const;
  void SetFormula(const ole::Variant& value);
  ole::Variant FormulaArray() const;
  void SetFormulaArray(const ole::Variant& value);
  ole::Variant NumberFormat() const;
  void SetNumberFormat(const ole::Variant& value);
  ole::BStr Address(const ole::Variant& row_absolute, const ole::Variant& column_absolute,
                    const ole::Variant& style, const ole::Variant& external) const;
  void Clear();
  ole::DispatchPtr EntireColumn();
  void AutoFit();
  void BorderAround(const ole::Variant& line_style);
  ole::DispatchPtr AddComment(const ole::Variant& text);
  void ClearComments();
  ole::BStr NoteText(const ole::Variant& text, const ole::Variant& start,
                     const ole::Variant& length);
  ole::DispatchPtr Borders(const ole::Variant& index);
  // range_search.cpp
  ole::DispatchPtr Find(const ole::Variant& what, const ole::Variant& after,
                        const ole::Variant& look_in, const ole::Variant& look_at,
                        const ole::Variant& order, const ole::Variant& direction,
                        const ole::Variant& match_case);
  bool Replace(const ole::Variant& what, const ole::Variant& replacement,
               const ole::Variant& look_at, const ole::Variant& match_case);

  // A 2-D array (1-based) of what each cell of the first area answers, or that answer alone for
  // one cell.
  ole::Variant PerCell(const std::function<ole::Variant(const Cell*)>& read) const;
  // The members every range of the version shares; none captures its range.
  void ListMembers();
  void AddSearchMembers();
  // Clear and AutoFit answer nothing in Excel 97 and a VARIANT otherwise.
  template <class Action>
  void ActionMethod(std::string name, ole::DISPID dispid, Action action);

  ole::Ref<Worksheet> sheet_;
  std::vector<Rect> areas_;
};

// A range over the areas, checked against the sheet's limits (raises past them).
ole::Ref<Range> MakeRange(Worksheet& sheet, std::vector<Rect> areas);

}  // namespace excel
