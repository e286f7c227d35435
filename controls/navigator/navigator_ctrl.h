// The navigator control: the automation face of the navigator window. Its host creates it by
// class identifier, initialises it and runs it modally; the control owns no data of the report,
// asks the host for everything through events, and the host answers by calling its methods
// during the event. It also offers a query interface that reads the grid's cells.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string_view>

#include "common/ole_control.h"
#include "navigator/grid_view_site.h"
#include "navigator/navigator_dialog.h"
#include "ole/bstr.h"
#include "ole/dispatch_object.h"
#include "ole/variant.h"

// The query interface of the navigator: one method, and a dispatch part that reaches it by name
// and dispid through its one type information.
class IZVNavQuery {
public:
  static constexpr ole::DISPID kGetValue = 1;

  // Asked for as an interface, it counts the references of the object it belongs to.
  virtual std::uint32_t AddRef() noexcept = 0;
  virtual std::uint32_t Release() noexcept = 0;

  // The text of the grid cell at the grid position, VT_EMPTY outside the viewport; always S_OK.
  virtual ole::HRESULT GetValue(std::int32_t row, std::int32_t col, ole::Variant& value) = 0;
  // The dispatch part: index 0 is the interface's type information, any other DISP_E_BADINDEX.
  virtual ole::HRESULT GetTypeInfo(std::uint32_t index) const = 0;
  virtual ole::DispatchPtr QueryDispatch() = 0;

protected:
  ~IZVNavQuery() = default;
};

// Tree images of the viewers by node flags.
std::int32_t DimensionImageAdded(std::int32_t flags);
std::int32_t DimensionImageRefreshed(std::int32_t flags);
std::int32_t SubsetImage(std::int32_t flags);

class CZVNavigatorCtrl : public COleControl, public GridViewControl, public IZVNavQuery {
public:
  CZVNavigatorCtrl();
  ~CZVNavigatorCtrl() override;

  // _DZVNavigator.
  std::int32_t GetTopRow() const;
  void SetTopRow(std::int32_t row);
  std::int32_t GetLeftCol() const;
  void SetLeftCol(std::int32_t col);
  std::int32_t GetReportRows() const;
  void SetReportRows(std::int32_t rows);
  std::int32_t GetReportCols() const;
  void SetReportCols(std::int32_t cols);
  std::int32_t GetViewportRows() const;
  std::int32_t GetViewportCols() const;
  void Show() { dialog_.DoModal(); }
  std::int32_t SetDrillType(std::int32_t ctrl_id, std::int32_t type);
  std::int32_t Initialise(std::int32_t ctrl_id, std::int32_t cube_id, std::int32_t set_id,
                          std::int32_t flags);
  std::int32_t Populate(std::int32_t ctrl_id, std::int32_t id1, std::int32_t id2,
                        std::int32_t node_id, const ole::Variant& node_ids,
                        const ole::Variant& texts, const ole::Variant& flags);
  std::int32_t SetData(std::int32_t grid_id, std::int32_t top, std::int32_t left,
                       const ole::Variant& data);
  void SetReportSize(std::int32_t rows, std::int32_t cols);
  std::int32_t DoModal() { return dialog_.DoModal(); }
  void ClearSheet();
  void RefreshNode(std::int32_t ctrl_id, std::int32_t id, std::int32_t node_id,
                   const ole::BStr& title, std::int32_t flags);
  void SetDirty(bool dirty) { dialog_.SetDirty(dirty); }
  void DeleteNodes(std::int32_t ctrl_id, std::int32_t id, const ole::Variant& nodes);
  std::int32_t GetWindow(std::int32_t ctrl_id) const;
  void SetColWidth(std::int32_t twips) { col_width_ = twips; }
  std::int32_t SetValtraneOnWebMenu(const ole::BStr& title, const ole::Variant& sub_menu);
  std::int32_t SetBooksForPrintingMenu(const ole::BStr& title, const ole::Variant& sub_menu);

  // For the dialog, the frame and the bars.
  using COleControl::FireEvent;
  std::int32_t ControlId() const { return ctrl_id_; }
  std::int32_t CubeRoot() const { return cube_root_; }
  std::int32_t SubsetRoot() const { return subset_root_; }
  NavigatorDialog& Dialog() { return dialog_; }
  // VerifyAction for the grid's current cell, the result preset as the asking command says.
  bool VerifyAction(std::int32_t action, bool preset);
  bool CanReturn();
  void FireWithCurrentCell(ole::DISPID event);
  void FireWithSelection(ole::DISPID event);
  // The subset commands carry the subset viewer's id, and the dimension viewer's selection
  // except Find.
  void FireSubsetCommand(ole::DISPID event);

  // GridViewControl.
  std::int32_t ColumnWidth() const override { return col_width_; }
  void FireGetData() override;
  void FireCursorCellChange(std::int32_t row, std::int32_t col) override;
  void FireDrill(std::int32_t row, std::int32_t col) override;
  void FireDeleteCategories(std::int32_t top, std::int32_t left, std::int32_t bottom,
                            std::int32_t right) override;
  void FireUndo() override;
  void FireOLEDragOverGrid(std::int32_t row, std::int32_t col, std::int32_t& region,
                           std::int32_t& drop_types) override;

  // IZVNavQuery.
  std::uint32_t AddRef() noexcept override { return Dispatch::AddRef(); }
  std::uint32_t Release() noexcept override { return Dispatch::Release(); }
  ole::HRESULT GetValue(std::int32_t row, std::int32_t col, ole::Variant& value) override;
  ole::HRESULT GetTypeInfo(std::uint32_t index) const override;
  ole::DispatchPtr QueryDispatch() override;

private:
  CFlexGridView* View() { return dialog_.View(); }
  const CFlexGridView* View() const { return const_cast<CZVNavigatorCtrl*>(this)->View(); }
  void WriteSizePane();
  // The current cell in report coordinates; -1 and -1 without the grid view.
  GridCell CurrentCell() const;

  std::int32_t ctrl_id_ = -1;
  std::int32_t cube_root_ = -1;
  std::int32_t subset_root_ = 0;
  std::int32_t col_width_ = -1;
  NavigatorDialog dialog_;
  ole::DispatchPtr query_;
};
