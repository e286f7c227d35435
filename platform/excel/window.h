// The window showing a worksheet (its gridlines), and the comment object AddComment answers.
#pragma once

#include "excel/excel_object.h"
#include "excel/worksheet.h"
#include "ole/ref.h"

namespace excel {

class Window : public ExcelObject {
public:
  explicit Window(Worksheet& sheet);

  Application* App() const override { return sheet_->App(); }

private:
  ole::Ref<Worksheet> sheet_;
};

// Callers only release it; the text lives in the cell.
class Comment : public ExcelObject {
public:
  explicit Comment(Worksheet& sheet) : ExcelObject("Comment", sheet.GetVersion()), sheet_(&sheet) {}

  Application* App() const override { return sheet_->App(); }

private:
  ole::Ref<Worksheet> sheet_;
};

}  // namespace excel
