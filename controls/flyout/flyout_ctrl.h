// The flyout menu: a popup list of categories shown under an item of the dimension line, at most
// 12 rows at a time with scroll bands above and below for more. It highlights the row under the
// mouse and tells its container when that row changes and when a row is chosen.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/ole_control.h"
#include "ui/types.h"

// Row flags the menu draws by; the container gives them their meaning.
inline constexpr std::int32_t kRowBold = 0x01;
inline constexpr std::int32_t kRowGlyph1 = 0x02;
inline constexpr std::int32_t kRowGlyph0 = 0x04;  // with kRowBold
inline constexpr std::int32_t kRowItalic = 0x08;

inline constexpr std::int32_t kFlyoutStyleGlyphs = 0x02;

// Dispids of the events.
inline constexpr ole::DISPID kFlyoutItemSelected = 1;
inline constexpr ole::DISPID kFlyoutSelChanged = 2;
inline constexpr ole::DISPID kFlyoutHidingMenu = 3;

// Dispids of the methods, for containers that drive the menu.
inline constexpr ole::DISPID kFlyoutPopulate = 1;
inline constexpr ole::DISPID kFlyoutShow = 2;
inline constexpr ole::DISPID kFlyoutHide = 3;
inline constexpr ole::DISPID kFlyoutGetSelectedItem = 4;
inline constexpr ole::DISPID kFlyoutAddItem = 5;
inline constexpr ole::DISPID kFlyoutInitialise = 6;

inline constexpr int kFlyoutVisibleRows = 12;
inline constexpr int kFlyoutBand = 14;
inline constexpr ui::UINT kFlyoutPaintTimer = 8765;
inline constexpr ui::UINT kFlyoutScrollTimer = 1234;

struct CDimMenuItem {
  std::string text;
  std::int32_t node_id = -1;
  std::int32_t flags = 0;
};

class CZVFlyoutCtrl : public COleControl {
public:
  CZVFlyoutCtrl();

  std::int32_t Populate(const ole::Variant& node_ids, const ole::Variant& texts,
                        const ole::Variant& flags);
  void Show(std::int32_t x, std::int32_t y);
  void Hide();
  std::int32_t GetSelectedItem(const ole::Variant& node_id, const ole::Variant& flags,
                               const ole::Variant& top, const ole::Variant& left,
                               const ole::Variant& bottom, const ole::Variant& right);
  std::int32_t AddItem(std::int32_t index, std::int32_t node_id, const ole::BStr& text,
                       std::int32_t flags);
  std::int32_t Initialise(std::int32_t ctrl_id, std::int32_t style);

  // State a container or a test reads.
  const std::vector<CDimMenuItem>& Rows() const { return rows_; }
  int FirstVisible() const { return first_visible_; }
  int HotRow() const { return hot_; }
  bool IsShown() const { return shown_; }
  ui::SIZE MenuSize();
  // Where a person points to reach the row: its middle when shown, else the band that scrolls
  // toward it.
  bool IsRowShown(int row) const;
  ui::POINT PointToward(int row) const;

protected:
  ui::CreateParams WindowParams(win::HWND parent, std::string_view name, int id,
                                const ole::ControlPlace& place) const override;

private:
  struct RowSpan {
    int row;
    std::int32_t top;
    std::int32_t bottom;
  };

  bool Scrollable() const { return static_cast<int>(rows_.size()) > kFlyoutVisibleRows; }
  bool RowsBelow() const {
    return first_visible_ + kFlyoutVisibleRows < static_cast<int>(rows_.size());
  }
  std::int32_t RowHeight() const;
  // The visible rows with the vertical span of their text, in client coordinates; drawing and
  // hit-testing both lay rows out here.
  std::vector<RowSpan> VisibleRows() const;
  bool OnTopBand(std::int32_t y) const;
  bool OnBottomBand(std::int32_t y) const;

  void OnMouseMove(ui::POINT point);
  void OnLButtonDown(ui::POINT point);
  void OnRButtonDown(ui::POINT point);
  void OnTimer(ui::UINT id);
  void ScrollBy(int rows);
  void ResetRows();

  std::int32_t ctrl_id_ = -1;
  std::int32_t style_ = 0;
  std::vector<CDimMenuItem> rows_;
  int bold_row_ = -1;
  int first_visible_ = 0;
  int hot_ = -1;
  ui::RECT hot_rect_;  // on the screen
  std::int32_t width_ = -1;
  std::int32_t height_ = -1;
  bool shown_ = false;
  bool scrolling_down_ = false;
};
