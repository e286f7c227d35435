// The formatting objects of a range: its font (bold), its borders and one border edge.
#pragma once

#include <cstdint>

#include "excel/excel_object.h"
#include "excel/range.h"
#include "ole/ref.h"

namespace excel {

class Font : public ExcelObject {
public:
  explicit Font(Range& range);

  Application* App() const override { return range_->App(); }

private:
  // True or False when every cell agrees, else Null.
  ole::Variant Bold() const;
  void SetBold(bool bold);

  ole::Ref<Range> range_;
};

// Edge numbers: left 7, top 8, bottom 9, right 10; Excel 95: left 1, right 2, top 3, bottom 4.
// Raises for another number.
Edge EdgeOfIndex(Version version, std::int32_t index);

class Border : public ExcelObject {
public:
  Border(Range& range, Edge edge);

  Application* App() const override { return range_->App(); }

private:
  ole::Variant LineStyle() const;
  void SetLineStyle(std::int32_t style);

  ole::Ref<Range> range_;
  Edge edge_;
};

class Borders : public ExcelObject {
public:
  explicit Borders(Range& range);

  Application* App() const override { return range_->App(); }

private:
  ole::Ref<Range> range_;
};

// Sets the edge's line style on the cells along that side of every area of the range.
void SetEdge(Range& range, Edge edge, std::int32_t style);

}  // namespace excel
