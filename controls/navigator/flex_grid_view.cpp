#include "navigator/flex_grid_view.h"

CFlexGridView::CFlexGridView() = default;

bool CFlexGridView::Create(ui::CWnd* parent, int id) {
  return parent && CreateEx({0, "ZVFlexGridView", "", ui::WS_CHILD | ui::WS_VISIBLE,
                             parent->GetClientRect(), parent->m_hWnd, id});
}

void CFlexGridView::SetUp(GridViewControl* control, GridViewFrame* frame, ui::CGridCtrl* grid) {
  control_ = control;
  frame_ = frame;
  grid_ = grid;
  ready_ = true;
}

void CFlexGridView::SetReportSize(std::int32_t rows, std::int32_t cols) {
  report_rows_ = rows;
  report_cols_ = cols;
}

void CFlexGridView::SetTopRow(std::int32_t row) { top_ = row; }

void CFlexGridView::SetLeftCol(std::int32_t col) { left_ = col; }

std::int32_t CFlexGridView::ViewportRows() const { return grid_ ? grid_->GetRows() : -1; }

std::int32_t CFlexGridView::ViewportCols() const { return grid_ ? grid_->GetCols() : -1; }

std::int32_t CFlexGridView::SetData(std::int32_t, std::int32_t, const ole::Variant&) { return 0; }

void CFlexGridView::ClearSheet() {
  if (grid_) grid_->Clear();
}

void CFlexGridView::SetDrillType(std::int32_t) {}

GridCell CFlexGridView::CurrentCell() const {
  return grid_ ? GridCell{grid_->GetRow() + top_, grid_->GetCol() + left_} : GridCell{};
}

std::string CFlexGridView::CurrentCellText() const { return grid_ ? grid_->GetText() : ""; }

bool CFlexGridView::GridText(std::int32_t, std::int32_t, std::string&) const { return false; }

ui::LRESULT CFlexGridView::OnGridEvent(const ui::NMHDR&) { return 0; }
void CFlexGridView::OnDblClick() {}
void CFlexGridView::OnKeyDown(std::int16_t&, std::int16_t) {}
void CFlexGridView::OnKeyUp(std::int16_t&, std::int16_t) {}
void CFlexGridView::OnMouseDown(std::int16_t, std::int16_t, std::int32_t, std::int32_t) {}
void CFlexGridView::OnMouseMove(std::int16_t, std::int16_t, std::int32_t, std::int32_t) {}
void CFlexGridView::OnMouseUp(std::int16_t, std::int16_t, std::int32_t, std::int32_t) {}
void CFlexGridView::OnSelChange() {}
void CFlexGridView::OnOLEDragOver(std::uint32_t&, std::int16_t, std::int16_t, std::int32_t,
                                  std::int32_t) {}
void CFlexGridView::OnOLEDragDrop(std::uint32_t&, std::int16_t, std::int16_t, std::int32_t,
                                  std::int32_t) {}
