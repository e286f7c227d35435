// The class library's window object: a wrapper around a handle whose message map, filled in the
// constructors, takes the window's messages. A derived class's entries are added after its base's
// and win over them. Wrappers hold no state of the window: that lives in the window table.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/menu.h"
#include "ui/messages.h"
#include "ui/types.h"
#include "ui/window_api.h"

namespace ui {

class CWnd {
public:
  CWnd() = default;
  CWnd(const CWnd&) = delete;
  CWnd& operator=(const CWnd&) = delete;
  // A window still attached is destroyed with its wrapper.
  virtual ~CWnd();

  HWND m_hWnd = kNoWindow;
  HWND GetSafeHwnd() const { return m_hWnd; }

  // The wrapper attached to the window, or a temporary one that lives as long as the window;
  // null for no window.
  static CWnd* FromHandle(HWND window);

  bool CreateEx(const CreateParams& params);
  bool DestroyWindow();
  // Takes over the messages of a window made by someone else (a dialog's template item).
  bool SubclassWindow(HWND window);
  bool SubclassDlgItem(int id, CWnd* parent);
  HWND UnsubclassWindow();

  virtual LRESULT WindowProc(UINT message, WPARAM wparam, LPARAM lparam);
  // The processing the window would get without this wrapper, for the message being handled.
  LRESULT Default();

  LRESULT SendMessage(UINT message, WPARAM wparam = 0, LPARAM lparam = 0);
  bool PostMessage(UINT message, WPARAM wparam = 0, LPARAM lparam = 0);

  CWnd* GetParent() const;
  CWnd* GetOwner() const;
  CWnd* GetDlgItem(int id) const;
  int GetDlgCtrlID() const;
  void SetWindowText(std::string_view text);
  std::string GetWindowText() const;
  void SetDlgItemText(int id, std::string_view text);
  std::string GetDlgItemText(int id) const;
  void CheckDlgButton(int id, int check);
  int IsDlgButtonChecked(int id) const;

  std::uint32_t GetStyle() const;
  std::uint32_t GetExStyle() const;
  void ModifyStyle(std::uint32_t remove, std::uint32_t add);
  void ModifyStyleEx(std::uint32_t remove, std::uint32_t add);

  RECT GetWindowRect() const;
  RECT GetClientRect() const;
  RECT ScreenToClient(const RECT& rect) const;
  void MoveWindow(const RECT& rect);
  bool SetWindowPos(const CWnd* insert_after, std::int32_t x, std::int32_t y, std::int32_t width,
                    std::int32_t height, UINT flags);
  bool ShowWindow(int command);
  bool EnableWindow(bool enable = true);
  bool IsWindowVisible() const;
  bool IsWindowEnabled() const;
  CWnd* SetFocus();
  bool SetWindowContextHelpId(std::uint32_t context_id);
  std::uint32_t GetWindowContextHelpId() const;

  bool SetMenu(HMENU menu);
  HMENU GetMenu() const;
  bool DrawMenuBar();

  UINT SetTimer(UINT id, UINT elapse_ms);
  bool KillTimer(UINT id);
  void RedrawWindow(const RECT* rect, UINT flags);
  void Invalidate();

  // A window whose model lives in this object rather than in the window table (a control's own
  // nodes or items) shows it on the text screen and takes the driver's steps meant for it.
  // The screen's lines for the window: the first its own line (after its id), the others its
  // items below it; empty when the window table's state stands for it. A window that holds
  // others has them shown under its title, before its controls.
  virtual std::vector<std::string> ScreenLines() const { return {}; }
  // A step of the driver's grammar: nullopt when not meant for this window, else empty when it
  // was taken or why it failed.
  virtual std::optional<std::string> TakeDriverStep(const std::vector<std::string>&) {
    return std::nullopt;
  }
  // The lines of help of the steps this window takes, "usage   what it does".
  virtual std::vector<std::string> DriverStepHelp() const { return {}; }
  // The screen point that a step's words name inside this window (where a drag ends).
  virtual std::optional<POINT> DriverPoint(const std::vector<std::string>&) { return std::nullopt; }

protected:
  using Handler = std::function<LRESULT(WPARAM, LPARAM)>;
  // Any message.
  void MapMessage(UINT message, Handler handler);
  // WM_COMMAND from a menu, an accelerator or a button: the id, with code 0.
  void MapCommand(int id, std::function<void()> handler);
  // WM_COMMAND notification `code` from control `id`.
  void MapControl(UINT code, int id, std::function<void()> handler);
  // WM_COMMAND notification `code` of this control, reflected back to it from its parent, which
  // then takes the notification no further.
  void MapReflectedControl(UINT code, std::function<void()> handler);
  // WM_NOTIFY `code` from control `id`; the handler answers the notification's result.
  void MapNotify(UINT code, int id, std::function<LRESULT(NMHDR&)> handler);
  // WM_NOTIFY `code` of this control, reflected back to it from its parent, which then takes the
  // notification no further; the handler answers the notification's result.
  void MapReflectedNotify(UINT code, std::function<LRESULT(NMHDR&)> handler);

  // Called once the window is gone; the wrapper is detached by then.
  virtual void PostNcDestroy() {}

private:
  friend bool ui::DestroyWindow(HWND);

  struct MapEntry {
    UINT message;
    UINT code;  // WM_COMMAND and WM_NOTIFY
    int id;     // WM_COMMAND and WM_NOTIFY
    Handler handler;
  };
  struct CurrentMessage {
    UINT message;
    WPARAM wparam;
    LPARAM lparam;
  };

  const MapEntry* FindEntry(UINT message, WPARAM wparam, LPARAM lparam) const;
  bool Attach(HWND window);
  void Detached();

  std::vector<MapEntry> message_map_;
  std::vector<CurrentMessage> current_;
};

}  // namespace ui
