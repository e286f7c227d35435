// The dimension line: the report's context, one category per dimension, as a row of items.
// Resting on an item opens a flyout of its family; a row of it can open a second flyout with the
// category's parents or siblings; choosing a row replaces the item's category and reports the new
// context. The container answers every question through Populate.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/ole_control.h"
#include "ole/dispatch_driver.h"
#include "ui/types.h"

// Dispids of the methods.
inline constexpr ole::DISPID kLineInitialise = 1;
inline constexpr ole::DISPID kLinePopulate = 2;
inline constexpr ole::DISPID kLineGetSelectedItem = 3;
inline constexpr ole::DISPID kLineGetSelectedItems = 4;

// Dispids of the events.
inline constexpr ole::DISPID kLineGetFamily = 1;
inline constexpr ole::DISPID kLineGetSiblings = 2;
inline constexpr ole::DISPID kLineGetParents = 3;
inline constexpr ole::DISPID kLineContextChange = 4;
inline constexpr ole::DISPID kLineBeginDrag = 5;
inline constexpr ole::DISPID kLineLoadContext = 6;
inline constexpr ole::DISPID kLineEndDrag = 7;
inline constexpr ole::DISPID kLineRMC = 8;
inline constexpr ole::DISPID kLineHidingMenu = 9;

inline constexpr int kLineMenuId = 800;
inline constexpr int kLineSubMenuId = 801;

// The scroll arrows: one item either way, or to either end.
inline constexpr int kLineScrollLeft = 10;
inline constexpr int kLineScrollHome = 11;
inline constexpr int kLineScrollRight = 12;
inline constexpr int kLineScrollEnd = 13;

inline constexpr ui::UINT kLineHoverTimer = 1;
inline constexpr ui::UINT kLineDelayTimer = 2;
inline constexpr ui::UINT kLineWatchTimer = 3;

// Node flags the line reads.
inline constexpr std::int32_t kNodeHasSiblings = 0x20;
inline constexpr std::int32_t kNodeHasChildren = 0x40;
inline constexpr std::int32_t kNodePressed = 0x80;

struct CDimensionButton {
  std::string text;
  ui::RECT rect;
  std::int32_t node_id = -1;
  std::int32_t flags = 0;
};

class CZVLineCtrl : public COleControl {
public:
  CZVLineCtrl();
  ~CZVLineCtrl() override;

  std::int32_t Initialise(std::int32_t ctrl_id);
  std::int32_t Populate(std::int32_t ctrl_id, const ole::Variant& node_ids,
                        const ole::Variant& texts, const ole::Variant& flags);
  std::int32_t GetSelectedItem() { return 0; }
  std::int32_t GetSelectedItems(const ole::Variant& nodes, const ole::Variant& texts,
                                const ole::Variant& flags);

  // State a container or a test reads.
  const std::vector<CDimensionButton>& Items() const { return items_; }
  int FirstVisible() const { return first_visible_; }
  int EndVisible() const { return end_visible_; }
  int CurrentItem() const { return current_; }
  std::int32_t Offset() const { return offset_; }
  win::HWND MenuWindow(int menu_id) const;
  bool IsMenuShown(int menu_id) const;

  // The flyouts' events, from the sink the line connects to them.
  void OnMenuSelChanged(int menu_id);
  void OnMenuItemSelected(std::int32_t node_id, const std::string& text, std::int32_t flags);
  void OnMenuHiding(int menu_id) { FireEvent(kLineHidingMenu, {menu_id}); }

  // The screen and the driver (line_driver.cpp): the items shown, numbered from 1 with the
  // current one marked, between the scroll arrows shown; the open flyouts' rows; the steps
  // "line open", "line choose", "line scroll" and "drag line".
  std::vector<std::string> ScreenLines() const override;
  std::optional<std::string> TakeDriverStep(const std::vector<std::string>& words) override;
  std::vector<std::string> DriverStepHelp() const override;

protected:
  ui::CreateParams WindowParams(win::HWND parent, std::string_view name, int id,
                                const ole::ControlPlace& place) const override;
  void OnControlCreated() override;

private:
  class MenuSink;
  struct Menu {
    ole::DispatchPtr control;
    ole::Ref<MenuSink> sink;
    bool has_rows = false;  // a Populate with rows came since the menu was asked for
  };

  int AddItem(std::string text, std::int32_t node_id, std::int32_t flags);
  void Layout();
  // The visible item under a client point (the offset added), -1 for none; hover and drag
  // find items alike.
  int HitTest(ui::POINT client) const;
  void OnScrollButton(int id);
  // What drawing does besides painting: the scroll arrows placed in the scroll areas, each pair
  // shown while there are items to scroll to on its side.
  void Redraw();
  void PlaceScrollButtons();
  bool IsScrollButtonShown(int id) const;
  void OnMouseMove(ui::POINT client);
  void OnLButtonDown(ui::POINT client);
  void OnTimer(ui::UINT id);
  void OpenFamilyMenu();
  // Asks the container for the submenu's rows by firing the event, then shows it at the point.
  void OpenSubMenu(ole::DISPID event, std::int32_t node_id, ui::POINT screen);
  void ShowMenu(int menu_id, ui::POINT screen);
  void CloseMenu(int menu_id);
  void CloseMenus();
  // The driver's steps (line_driver.cpp), each answering why it failed: a person's rest on the
  // item until its flyout opens, and on a row of that flyout until the row's second flyout opens;
  // a click on a row of either; a click on a scroll arrow; a drag of an item.
  std::string ShownItem(int index) const;
  ui::POINT ItemPoint(int index) const;
  std::string OpenItem(int index);
  std::string OpenFlyouts(int index, const std::string* row);
  // False when the menu has no row of that text.
  bool RestOnRow(int menu_id, const std::string& text);
  std::string ChooseRow(int index, const std::string* row, const std::string& text);
  std::string Scroll(const std::string& way);
  std::string DragItem(int index);
  Menu& MenuOf(int menu_id) { return menu_id == kLineMenuId ? menu_ : sub_menu_; }
  const Menu& MenuOf(int menu_id) const { return menu_id == kLineMenuId ? menu_ : sub_menu_; }

  std::int32_t ctrl_id_ = -1;
  std::vector<CDimensionButton> items_;
  int first_visible_ = 1;
  int end_visible_ = -1;
  std::int32_t offset_ = 0;
  bool overflow_ = false;
  int current_ = -1;
  bool menu_delay_ = true;
  Menu menu_;
  Menu sub_menu_;
};
