// A frame window that docks bars along its sides and gives its view what is left. Bars (toolbars,
// dialog bars, any child window) are its children while docked; each side holds bands, counted
// from the edge inward, as thick as their thickest bar, and the bars of a band share its length.
// A floating bar moves into a mini dock frame of its own. The status bar (AFX_IDW_STATUS_BAR)
// lies along the bottom and the view (AFX_IDW_PANE_FIRST) fills the rest.
#pragma once

#include <memory>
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

  bool IsFloating(const CWnd& bar) const;
  bool IsBarVisible(const CWnd& bar) const;
  CMiniDockFrameWnd* FloatingFrame(const CWnd& bar) const;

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
  };

  Bar* Find(const CWnd& bar);
  const Bar* Find(const CWnd& bar) const;
  Bar* FindById(int id);
  void LayOutSide(UINT side, RECT& room);
  void DestroyFloatingFrames();

  UINT sides_ = 0;
  std::vector<Bar> bars_;
};

}  // namespace ui
