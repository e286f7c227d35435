// The platform's window calls over the window table: making and destroying windows, their
// attributes, geometry and focus. Changes made here are the program's own and stay silent, except
// where the platform notifies: an edit's text set by code sends EN_CHANGE (single-line edits),
// and moving or sizing sends WM_MOVE and WM_SIZE.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ui/types.h"

namespace ui {

class CWnd;

struct CreateParams {
  std::uint32_t ex_style = 0;
  std::string class_name;
  std::string text;
  std::uint32_t style = 0;
  RECT rect;
  HWND parent = kNoWindow;  // the parent of a WS_CHILD window, else the owner
  int id = 0;
};

// Makes the window; `object` (may be null) is attached before WM_NCCREATE and WM_CREATE, so its
// handlers see them. Answers kNoWindow when a WS_CHILD window names no live parent.
HWND CreateWindowEx(const CreateParams& params, CWnd* object = nullptr);
// Destroys the window and its children: WM_DESTROY goes to the window and then to each child,
// WM_NCDESTROY last; their timers stop. The main window is never destroyed.
bool DestroyWindow(HWND window);

HWND GetParent(HWND window);  // the parent of a child, the owner of a top-level window
// Moves a child window under another parent, last in its z-order; its rectangle keeps its values,
// now in the new parent's client coordinates. Answers the old parent; kNoWindow, with nothing
// changed, when either window is not live or the window is not a child.
HWND SetParent(HWND window, HWND parent);
HWND GetOwner(HWND window);
HWND GetDlgItem(HWND dialog, int id);
int GetDlgCtrlID(HWND window);
std::vector<HWND> GetChildren(HWND window);
// The shown windows with a caption that the window owns, as a person sees them beside it (a
// docking frame's floating windows), in the order they were made.
std::vector<HWND> GetShownOwnedWindows(HWND owner);
// A window that only holds others (a frame, a docked bar, a control's own window): no state of a
// control of its own, and children.
bool HoldsOthersOnly(HWND window);
std::string GetClassName(HWND window);

std::string GetWindowText(HWND window);
bool SetWindowText(HWND window, std::string_view text);

std::uint32_t GetStyle(HWND window);
std::uint32_t GetExStyle(HWND window);
void ModifyStyle(HWND window, std::uint32_t remove, std::uint32_t add);
void ModifyStyleEx(HWND window, std::uint32_t remove, std::uint32_t add);

// The window's rectangle on the screen, and its client area (origin 0, 0).
RECT GetWindowRect(HWND window);
RECT GetClientRect(HWND window);
POINT ClientToScreen(HWND window, POINT point);
POINT ScreenToClient(HWND window, POINT point);
RECT ScreenToClient(HWND window, RECT rect);
// Position in the parent's client coordinates (on the screen for a top-level window).
bool MoveWindow(HWND window, std::int32_t x, std::int32_t y, std::int32_t width,
                std::int32_t height);
// As the platform's: SWP_NOMOVE, SWP_NOSIZE, SWP_NOZORDER, SWP_SHOWWINDOW and SWP_HIDEWINDOW;
// without SWP_NOZORDER the window goes right after `insert_after` (kNoWindow: to the top).
bool SetWindowPos(HWND window, HWND insert_after, std::int32_t x, std::int32_t y,
                  std::int32_t width, std::int32_t height, UINT flags);

bool ShowWindow(HWND window, int command);  // answers whether it was visible before
// Answers whether it was disabled before; WM_ENABLE goes out when the state changes.
bool EnableWindow(HWND window, bool enable);
bool IsWindowVisible(HWND window);  // itself and every parent
bool IsWindowEnabled(HWND window);

HWND SetFocus(HWND window);  // answers the window that had the focus
HWND GetFocus();

// The help context id of the window itself, 0 for none; false for no window.
bool SetWindowContextHelpId(HWND window, std::uint32_t context_id);
std::uint32_t GetWindowContextHelpId(HWND window);

// What's This? mode (SC_CONTEXTHELP enters it): the window whose next click asks for help on what
// it clicks. kNoWindow ends the mode, as does the window's going; one window at a time.
void SetContextHelpMode(HWND window);
HWND GetContextHelpMode();

// Marks a modal window ended; it stays readable until the modal loop sees the mark, after the
// handler that called this returns.
bool EndDialog(HWND dialog, int result);

}  // namespace ui
