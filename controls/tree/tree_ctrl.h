// The tree control: a tree of the client's nodes, identified by 32-bit ids, that loads children on
// demand and lets the user select several nodes under configurable rules. Expansions, selection
// changes, context-menu requests, the Delete key and drags go to the container as events.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/ole_control.h"
#include "tree/tree_node.h"
#include "ui/types.h"

// Dispids of the properties and methods.
inline constexpr ole::DISPID kTreeDeleteParent = 1;
inline constexpr ole::DISPID kTreeSelectChildren = 2;
inline constexpr ole::DISPID kTreeSelectableRoot = 3;
inline constexpr ole::DISPID kTreeSingleParentSelection = 4;
inline constexpr ole::DISPID kTreeSelectParent = 5;
inline constexpr ole::DISPID kTreeDeselectAll = 6;
inline constexpr ole::DISPID kTreeDeleteNodes = 7;
inline constexpr ole::DISPID kTreeInitialise = 8;
inline constexpr ole::DISPID kTreeAddChildren = 9;
inline constexpr ole::DISPID kTreeAddRoot = 10;
inline constexpr ole::DISPID kTreeGetSelectedNodes = 11;
inline constexpr ole::DISPID kTreeRefreshNode = 12;
inline constexpr ole::DISPID kTreeGetNodeInfo = 13;

// Dispids of the events.
inline constexpr ole::DISPID kTreeExpandChildren = 1;
inline constexpr ole::DISPID kTreeBeginDrag = 2;
inline constexpr ole::DISPID kTreeSelectionChange = 3;
inline constexpr ole::DISPID kTreeRMC = 4;
inline constexpr ole::DISPID kTreeDelete = 5;
inline constexpr ole::DISPID kTreeEndDrag = 6;

inline constexpr ui::UINT kTreeDragTimer = 101;
// Rows of the view: each level indents by one step; an item shows its expand button, its icon
// and its label in that order.
inline constexpr std::int32_t kTreeIndent = 19;
inline constexpr std::int32_t kTreeGlyph = 16;

inline constexpr ui::UINT VK_END = 0x23;
inline constexpr ui::UINT VK_HOME = 0x24;
inline constexpr ui::UINT VK_LEFT = 0x25;
inline constexpr ui::UINT VK_UP = 0x26;
inline constexpr ui::UINT VK_RIGHT = 0x27;
inline constexpr ui::UINT VK_DOWN = 0x28;
inline constexpr ui::UINT VK_DELETE = 0x2E;

class CZVTreeCtrl : public COleControl {
public:
  CZVTreeCtrl();

  bool Initialise(std::int32_t ctrl_id);
  void AddRoot(std::int32_t node_id, const ole::BStr& title, std::int32_t flags,
               std::int32_t image);
  void AddChildren(std::int32_t node_id, const ole::Variant& node_ids, const ole::Variant& texts,
                   const ole::Variant& flags, const ole::Variant& images);
  void DeleteNodes(const ole::Variant& node_ids);
  void DeselectAll();
  void GetSelectedNodes(const ole::Variant& node_ids);
  void RefreshNode(std::int32_t node_id, const ole::BStr& title, std::int32_t flags,
                   std::int32_t image);
  void GetNodeInfo(std::int32_t node_id, ole::BStr& text, std::int32_t& flags);

  // Options, as the properties set them.
  struct Options {
    bool select_parent = false;
    bool single_parent_selection = false;
    bool selectable_root = false;
    bool select_children = false;
    bool delete_parent = false;
  };
  const Options& GetOptions() const { return options_; }

  // The view, as a test or a person sees it.
  CTreeNodeData* FindNode(std::int32_t node_id) const;
  const CTreeNodeData* Root() const { return root_.get(); }
  // The items shown, top to bottom.
  std::vector<CTreeNodeData*> DisplayItems() const;
  const CTreeNodeData* Focused() const { return focused_; }
  std::int32_t ShownImage(const CTreeNodeData& node) const;
  // The client point of an item's label, for a click.
  ui::POINT LabelPoint(const CTreeNodeData& node) const;
  ui::POINT ButtonPoint(const CTreeNodeData& node) const;
  // Expands or collapses an item as the view does, with its notifications.
  void Expand(CTreeNodeData& node, bool expand);

  // The screen and the driver (tree_driver.cpp): the shown nodes with their ids, and the steps
  // "tree ID expand PATH", "tree ID select PATH [ctrl|shift]", "dblclick tree ID PATH",
  // "context-menu tree ID PATH" and "drag tree ID PATH", PATH the texts of the nodes below the
  // root joined by "/".
  std::vector<std::string> ScreenLines() const override;
  std::optional<std::string> TakeDriverStep(const std::vector<std::string>& words) override;
  std::vector<std::string> DriverStepHelp() const override;
  // What a person's hand does to a node in a driver's step.
  enum class Gesture { Expand, Click, CtrlClick, ShiftClick, DoubleClick, RightClick, Drag };

private:
  enum class HitPart { None, Button, Icon, Label };
  struct Hit {
    CTreeNodeData* node = nullptr;
    int index = -1;
    HitPart part = HitPart::None;
  };

  void SetOption(bool Options::*option, bool value);
  CTreeNodeData* InsertNode(std::int32_t node_id, const std::string& text, std::int32_t flags,
                            CTreeNodeData* parent, std::int32_t image, const CTreeNodeData* after);
  void RemoveNode(CTreeNodeData& node);
  void FireExpandChildren(CTreeNodeData& node);
  void OnItemExpanded(CTreeNodeData& node);
  void ForEachNode(const std::function<void(CTreeNodeData&)>& visit) const;
  int DisplayIndex(const CTreeNodeData* node) const;
  Hit HitTest(ui::POINT client) const;
  // No node, or the root while it is not selectable: neither clicked nor ever selected.
  bool Blocked(const CTreeNodeData* node) const;

  // Selection rules, each applied only when its option is set.
  void ApplySelectChildren(CTreeNodeData& node);
  void ApplySingleParentSelection(CTreeNodeData& node);
  void ApplySelectParent(CTreeNodeData& node);
  void ApplyRules(CTreeNodeData& node);
  void SelectOnly(CTreeNodeData& node);

  void OnPress(ui::POINT client, ui::UINT keys, bool left);
  void OnLButtonUp(ui::POINT client);
  void OnContextMenu(ui::POINT screen);
  void OnKeyDown(ui::UINT key);
  void OnDragTimer();

  static std::optional<Gesture> GestureOf(const std::vector<std::string>& words);
  // A click on the node's expand button; the gesture's mouse messages on its label (a drag's
  // press is held).
  void ClickButton(const CTreeNodeData& node);
  void HandLabel(const CTreeNodeData& node, Gesture gesture);
  // The node at the path, the way to it opened by clicks on its ancestors' buttons; null with
  // the failure told.
  CTreeNodeData* OpenPath(const std::string& path, std::string& failure);

  std::int32_t ctrl_id_ = 0;
  Options options_;
  std::unique_ptr<CTreeNodeData> root_;
  CTreeNodeData* focused_ = nullptr;
  CTreeNodeData* anchor_ = nullptr;
  int pressed_index_ = -1;
  bool drag_armed_ = false;
};
