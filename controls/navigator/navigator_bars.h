// The navigator frame's bars: two kinds of dialog bar that host one control each (the dimension
// line, and a tree as dimension viewer or subset viewer), the toolbar, the floating window and
// the saved arrangement of the bars.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "navigator/event_relay.h"
#include "ole/dispatch.h"
#include "ole/guid.h"
#include "ole/variant.h"
#include "ui/controls/tool_bar.h"
#include "ui/docking/dialog_bar.h"
#include "ui/docking/dock_state.h"
#include "ui/docking/mini_dock_frame.h"

class NavigatorFrame;

inline constexpr int kLineBarId = 203;
inline constexpr int kDimensionViewerBarId = 207;
inline constexpr int kSubsetViewerBarId = 208;
inline constexpr int kNavToolBarId = 104;
inline constexpr int kNavToolBarResource = 211;
inline constexpr std::uint32_t kParentageButton = 32801;

// A dialog bar whose one control fills it; the control's events go to the frame.
class NavigatorControlBar : public ui::CDialogBar {
public:
  ~NavigatorControlBar() override;
  const ole::DispatchPtr& Control() const { return control_; }
  win::HWND ControlWindow() const;

protected:
  explicit NavigatorControlBar(NavigatorFrame& frame);
  // Makes the bar from its template and the control of the class inside it.
  bool CreateWithControl(ui::CWnd* parent, int bar_id, const ole::CLSID& clsid, const char* name,
                         int control_id, EventRelay::Handler handler);

  NavigatorFrame& frame_;
  ole::DispatchPtr control_;

private:
  ole::Ref<EventRelay> relay_;
};

class DimensionLineBar : public NavigatorControlBar {
public:
  explicit DimensionLineBar(NavigatorFrame& frame) : NavigatorControlBar(frame) {}
  bool Create(ui::CWnd* parent);
  // The line's selected items, as its GetSelectedItems fills them: ids, texts and flags.
  void GetSelectedItems(ole::SafeArray& ids, ole::SafeArray& texts, ole::SafeArray& flags) const;
};

class NavigatorTreeBar : public NavigatorControlBar {
public:
  NavigatorTreeBar(NavigatorFrame& frame, int tree_id)
      : NavigatorControlBar(frame), tree_id_(tree_id) {}
  // Makes the tree and its root, whose title and flags the host answers.
  bool Create(ui::CWnd* parent, std::int32_t root_node);
  int TreeId() const { return tree_id_; }

  std::vector<std::int32_t> SelectedNodes() const;
  ole::SafeArray SelectedNodeArray() const;
  void DeselectAll() const;
  // The node's flags; 0 for a node the tree does not have.
  std::int32_t NodeFlags(std::int32_t node_id) const;

private:
  int tree_id_;
};

// The navigator's toolbar: its title and its buttons from the module's resources.
class CZVToolBar : public ui::CToolBar {
public:
  bool Create(ui::CWnd* parent);
  // The help context of the button at the screen point: 0x30000 and its command id for the
  // buttons that have help, else 0.
  std::uint32_t HelpContextAt(ui::POINT screen) const;
};

// The navigator's floating window: no system menu, and never above the top of the screen.
class ZVMiniDockFrameWnd : public ui::CMiniDockFrameWnd {
public:
  ZVMiniDockFrameWnd();

protected:
  std::uint32_t FrameStyle() const override { return ui::WS_POPUP | ui::WS_CAPTION; }
};

// The arrangement of the navigator's bars, kept under the module's profile as "Controls".
class NavigatorDockState : public ui::CDockState {
public:
  bool Save() const;
  bool Load();
};
