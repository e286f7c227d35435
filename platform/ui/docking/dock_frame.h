// A frame window that docks bars along its sides and gives its view what is left. Bars (toolbars,
// dialog bars, any child window) are its children while docked; each side holds bands, counted
// from the edge inward, as thick as their thickest bar, and the bars of a band share its length.
// A floating bar moves into a mini dock frame of its own. The status bar (AFX_IDW_STATUS_BAR)
// lies along the bottom and the view (AFX_IDW_PANE_FIRST) fills the rest. A person moves the bars
// with the mouse: a docked bar by its gripper, a floating one by its window's caption.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/docking/dock_state.h"
#include "ui/docking/mini_dock_frame.h"
#include "ui/wnd.h"

namespace ui {

inline constexpr UINT CBRS_ALIGN_LEFT = 0x1000;
inline constexpr UINT CBRS_ALIGN_TOP = 0x2000;
inline constexpr UINT CBRS_ALIGN_RIGHT = 0x4000;
inline constexpr UINT CBRS_ALIGN_BOTTOM = 0x8000;
inline constexpr UINT CBRS_ALIGN_ANY = 0xF000;
inline constexpr int AFX_IDW_TOOLBAR = 0xE800;
inline constexpr int AFX_IDW_PANE_FIRST = 0xE900;

inline constexpr const char* kDockFrameClass = "AfxFrameOrView";

class CDockFrameWnd : public CWnd {
public:
  CDockFrameWnd();
  ~CDockFrameWnd() override;

  // A visible child of the parent covering `rect`.
  bool Create(CWnd* parent, std::string_view title, const RECT& rect);

  // The sides of the frame that take bars.
  void EnableDocking(UINT sides) { sides_ = sides; }
  // Makes the bar the frame's to dock, at the sides given; its size now is its docked size.
  void EnableBarDocking(CWnd& bar, UINT sides);
  // False for a bar not enabled here or a side that the bar or the frame does not take.
  bool DockControlBar(CWnd& bar, const BarPlacement& placement);
  // Moves a docked bar into a new floating window at the screen point, or moves the floating
  // window of a bar that floats already.
  bool FloatControlBar(CWnd& bar, POINT screen);
  // A floating bar is shown and hidden with its floating window.
  void ShowControlBar(CWnd& bar, bool show);
  void RecalcLayout();

  // The mouse on a bar's gripper (docked) or on its floating window's caption, `grip` the window
  // pressed: the press starts a drag that the captured mouse's moves and release carry on. A
  // release over an edge the bar may dock at docks it there (unless Ctrl is held); elsewhere the
  // bar floats, its window's corner moved as far as the mouse moved.
  void BeginBarDrag(CWnd& bar, HWND grip, POINT screen);
  // False when no drag holds the mouse of that window.
  bool TrackBarDrag(HWND grip, UINT message, POINT screen, UINT keys);
  // A double click on the gripper or the caption: a floating bar docks where it was docked last,
  // a docked one floats where it floated last (the first time: where it lies).
  void ToggleDocking(CWnd& bar);
  // The frame that docks the window, a bar or a floating window; null for none.
  static CDockFrameWnd* DockingFrameOf(HWND window);
  // The bar of this frame in that window: the window itself or the bar a floating window holds.
  CWnd* BarOf(HWND window);

  bool IsFloating(const CWnd& bar) const;
  bool IsBarVisible(const CWnd& bar) const;
  CMiniDockFrameWnd* FloatingFrame(const CWnd& bar) const;

  // The screen's line for each bar: its id, its title and where it lies, docked or floating.
  std::vector<std::string> ScreenLines() const override;
  // The steps of a person's mouse on the bars: float, dock, close-float (dock_driver.cpp).
  std::optional<std::string> TakeDriverStep(const std::vector<std::string>& words) override;
  std::vector<std::string> DriverStepHelp() const override;

  void GetDockState(CDockState& state) const;
  // Applies a saved arrangement; a state naming a bar the frame does not have is not taken and
  // answers false, leaving the bars where they are.
  bool SetDockState(const CDockState& state);

  // Answers its toolbars' tip requests from the commands' strings.
  LRESULT WindowProc(UINT message, WPARAM wparam, LPARAM lparam) override;

protected:
  // The string of a command, from the resources of the frame's module; by default the process's.
  virtual std::string CommandString(UINT id) const;
  // The floating window class of this frame.
  virtual std::unique_ptr<CMiniDockFrameWnd> NewFloatingFrame() const;

private:
  struct Bar {
    CWnd* window = nullptr;
    UINT sides = 0;
    SIZE size;
    BarPlacement docked;
    std::unique_ptr<CMiniDockFrameWnd> floating;
    std::optional<POINT> floated;  // where its floating window was last
  };
  struct BarDrag {
    CWnd* bar = nullptr;
    HWND grip = kNoWindow;
    POINT start;   // the press
    POINT corner;  // of the window pressed, then
  };

  Bar* Find(const CWnd& bar);
  const Bar* Find(const CWnd& bar) const;
  Bar* FindById(int id);
  // The client area without the status bar: the room of the bars and the view.
  RECT DockRoom() const;
  // How thick the bar lies along a side: across the top or bottom, or down the left or right.
  static std::int32_t Thickness(const Bar& bar, bool across);
  void LayOutSide(UINT side, RECT& room);
  void DestroyFloatingFrames();
  // The side whose edge of the frame lies under the screen point: as deep as its bands, at least
  // a few pixels; 0 for none.
  UINT DockSideAt(POINT screen) const;
  // Back where it was docked when that was on this side, else a band of its own innermost there.
  bool DockAtSide(Bar& bar, UINT side);
  void EndBarDrag(POINT screen, UINT keys);
  // Where a step's words name a bar: its id or its title; null for none.
  Bar* FindNamed(std::string_view name);
  POINT GripPoint(const Bar& bar) const;
  // The side is one the bar and the frame both take.
  bool TakesSide(const Bar& bar, UINT side) const;

  UINT sides_ = 0;
  std::vector<Bar> bars_;
  std::optional<BarDrag> drag_;
};

}  // namespace ui
